/*
 * Implements Variant's members and turns any variant into text or bytes. VariantToText dispatches
 * on the stored kind with a visitor and uses DoubleToText for doubles. VariantToBytes encodes that
 * text in GBK for every kind except a byte string.
 */
#include "text/variant.h"

#include <charconv>
#include <cmath>

namespace leafcast {
namespace {

Text AsciiToText(std::string_view s) { return Text(s.begin(), s.end()); }

}  // namespace

std::optional<int64_t> Variant::IntegerValue() const {
  if (Is<int32_t>()) return Get<int32_t>();
  if (Is<uint32_t>()) return Get<uint32_t>();
  if (Is<int64_t>()) return Get<int64_t>();
  return std::nullopt;
}

bool Variant::operator==(const Variant& other) const {
  // Arrays compare by their elements. Comparing the variants directly would compare shared_ptr
  // addresses, so equal arrays built separately would differ.
  if (IsArray() && other.IsArray()) return Array() == other.Array();
  return value_ == other.value_;
}

Text DoubleToText(double d) {
  if (std::isnan(d)) return u"NaN";
  if (std::isinf(d)) return d > 0 ? u"INF" : u"-INF";
  // Whole values under 1e15 print as integers: 3.0 gives "3" and -0.0 gives "0". All other values
  // go through to_chars.
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    return AsciiToText(std::to_string(static_cast<int64_t>(d)));
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return AsciiToText(std::string_view(buf, static_cast<size_t>(end - buf)));
}

Text VariantToText(const Variant& v) {
  struct Visitor {
    Text operator()(const Unassigned&) const { return {}; }
    Text operator()(const Null&) const { return {}; }
    Text operator()(bool b) const { return b ? u"True" : u"False"; }
    Text operator()(int32_t i) const { return AsciiToText(std::to_string(i)); }
    Text operator()(uint32_t u) const { return AsciiToText(std::to_string(u)); }
    Text operator()(int64_t i) const { return AsciiToText(std::to_string(i)); }
    Text operator()(double d) const { return DoubleToText(d); }
    Text operator()(const Text& t) const { return t; }
    Text operator()(const ByteString& b) const { return Decode(b.bytes, b.code_page); }
    // Arrays and objects have no text form and give an empty text.
    Text operator()(const std::shared_ptr<VariantArray>&) const { return {}; }
    Text operator()(const ObjectHandle&) const { return {}; }
  };
  return std::visit(Visitor{}, v.storage());
}

ByteString VariantToBytes(const Variant& v) {
  if (v.Is<ByteString>()) return v.Get<ByteString>();
  return ByteString{TextToAnsi(VariantToText(v)), kCodePageGbk};
}

}  // namespace leafcast
