#pragma once

// The one value type that crosses between scripts and the host.
//
// A byte string keeps the code page its bytes are in (GBK or UTF-8), so a value
// handed from one built-in to the next stays bytes; it reads as text only when
// used as text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

struct Unassigned {
  bool operator==(const Unassigned&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

struct ByteString {
  Bytes bytes;
  int code_page = kCodePageGbk;
  bool operator==(const ByteString&) const = default;
};

// A host or script object seen from C++: an opaque pointer and the name of its
// class. The engine decides what the pointer is.
struct ObjectHandle {
  void* object = nullptr;
  Text class_name;
  bool operator==(const ObjectHandle&) const = default;
};

class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
 public:
  using Storage = std::variant<Unassigned, Null, bool, int32_t, uint32_t, int64_t, double, Text,
                               ByteString, std::shared_ptr<VariantArray>, ObjectHandle>;

  Variant() = default;
  Variant(Null) : value_(Null{}) {}
  Variant(bool b) : value_(b) {}
  Variant(int32_t i) : value_(i) {}
  Variant(uint32_t u) : value_(u) {}
  Variant(int64_t i) : value_(i) {}
  Variant(double d) : value_(d) {}
  Variant(Text t) : value_(std::move(t)) {}
  Variant(const char16_t* t) : value_(Text(t)) {}
  Variant(ByteString b) : value_(std::move(b)) {}
  Variant(VariantArray a) : value_(std::make_shared<VariantArray>(std::move(a))) {}
  Variant(std::shared_ptr<VariantArray> a) : value_(std::move(a)) {}
  Variant(ObjectHandle o) : value_(std::move(o)) {}

  const Storage& storage() const { return value_; }
  Storage& storage() { return value_; }

  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(value_);
  }
  template <typename T>
  const T& Get() const {
    return std::get<T>(value_);
  }

  bool IsUnassigned() const { return Is<Unassigned>(); }
  bool IsNull() const { return Is<Null>(); }
  bool IsText() const { return Is<Text>() || Is<ByteString>(); }
  bool IsInteger() const { return Is<int32_t>() || Is<uint32_t>() || Is<int64_t>(); }
  bool IsNumber() const { return IsInteger() || Is<double>(); }
  bool IsArray() const { return Is<std::shared_ptr<VariantArray>>(); }

  // The array, shared: writing through it changes every copy of this value.
  VariantArray& Array() const { return *std::get<std::shared_ptr<VariantArray>>(value_); }

  // The integer value of an integer kind; nullopt for every other kind.
  std::optional<int64_t> IntegerValue() const;

  bool operator==(const Variant& other) const;

 private:
  Storage value_;
};

// As text: a text unchanged, a byte string decoded from its own code page,
// numbers and booleans in their ordinary text form, null and unassigned empty.
Text VariantToText(const Variant& v);

// As bytes: a byte string unchanged (keeping its code page); anything else as
// text encoded in GBK, unmappable characters becoming "?".
ByteString VariantToBytes(const Variant& v);

// The ordinary text form of a double: whole numbers without a fraction, others
// with the shortest digits that read back the same.
Text DoubleToText(double d);

}  // namespace leafcast
