/*
 * Converts values between the engine and leafcast::Variant in both directions. JsToVariant sets
 * one element budget per call and hands it, with a nesting depth, to ToVariant, which recurses
 * through ArrayToVariant for arrays. VariantToJs visits each Variant alternative and recurses for
 * array items. Byte strings reach the script as external strings whose character block also holds
 * the original ByteString, so ToVariant can recognise them by their callbacks and return the bytes
 * unchanged. Failures are reported on the context and return false.
 */
#include "runtime/sm/value.h"

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/String.h>
#include <jsapi.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "runtime/sm/realm.h"

namespace leafcast::sm {
namespace {

// Nesting limit for ToVariant: the top-level value is depth 0 and each array level adds one, so
// values nested more than 100 levels deep fail.
constexpr int kMaxDepth = 100;
// Array elements one conversion may hand to the host, all levels together:
// an array's length is the script's to choose (4294967295 costs one
// assignment), and the host side allocates per element.
constexpr uint32_t kMaxElements = 1u << 22;

// A byte string lives in one block: its header, then its decoded text, which
// the engine uses as the external string's characters.
struct ByteBox {
  // The bytes and code page handed back when the string returns to the host; the decoded
  // characters follow this header in the same malloc block.
  ByteString value;
};

// Steps back from the first character to the header in front of it; valid only for characters made
// by NewByteString.
ByteBox* BoxOf(const char16_t* chars) {
  return reinterpret_cast<ByteBox*>(const_cast<char16_t*>(chars)) - 1;
}

// Callbacks the engine calls for byte-string externals; their address also marks a string as a
// byte string in ToVariant.
class ByteStringCallbacks final : public JSExternalStringCallbacks {
 public:
  // Runs the ByteString destructor by hand because the box was placement-constructed in malloc'd
  // memory, then frees the whole block.
  void finalize(char16_t* chars) const override {
    ByteBox* box = BoxOf(chars);
    box->~ByteBox();
    std::free(box);
  }
  // Reports the whole block, header included, to the engine's memory accounting.
  size_t sizeOfBuffer(const char16_t* chars, mozilla::MallocSizeOf size_of) const override {
    return size_of(BoxOf(chars));
  }
};

const ByteStringCallbacks kByteStringCallbacks;

JSString* NewByteString(JSContext* cx, const ByteString& bytes) {
  Text text = Decode(bytes.bytes, bytes.code_page);
  // An empty decoded text gives the engine's shared empty string, which has no box, so it converts
  // back as text rather than as a ByteString.
  if (text.empty()) return JS_GetEmptyString(cx);
  // One allocation holds the header, then text.size() UTF-16 units; for 3 decoded characters that
  // is sizeof(ByteBox) + 6 bytes.
  void* block = std::malloc(sizeof(ByteBox) + text.size() * sizeof(char16_t));
  if (!block) {
    JS_ReportOutOfMemory(cx);
    return nullptr;
  }
  auto* box = new (block) ByteBox{bytes};
  auto* chars = reinterpret_cast<char16_t*>(box + 1);
  std::copy(text.begin(), text.end(), chars);
  JSString* str = JS_NewExternalString(cx, chars, text.size(), &kByteStringCallbacks);
  // If the engine refuses the string it never owns the block, so the finalizer runs here to
  // destroy the box and free it.
  if (!str) kByteStringCallbacks.finalize(chars);
  return str;
}

// Fractions, NaN and infinities stay doubles; whole values in int32 range become int32, those up
// to 2^53 in magnitude (where a double holds every integer exactly) become int64, larger ones stay
// doubles. For example 3.0 gives int32 3, 3e9 gives int64 3000000000 and 1e20 stays a double.
Variant NormaliseNumber(double d) {
  if (std::trunc(d) != d) return d;
  if (d >= INT32_MIN && d <= INT32_MAX) return static_cast<int32_t>(d);
  if (std::fabs(d) <= 9007199254740992.0) return static_cast<int64_t>(d);
  return d;
}

bool ToVariant(JSContext* cx, JS::HandleValue v, Variant* out, int depth, uint32_t* elements_left);

bool ArrayToVariant(JSContext* cx, JS::HandleObject obj, Variant* out, int depth,
                    uint32_t* elements_left) {
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, obj, &length)) return false;
  // Checked against the declared length before VariantArray allocates. The budget is shared by all
  // levels: [[1,2],[3]] uses 2 + 2 + 1 = 5 elements.
  if (length > *elements_left) {
    JS_ReportErrorASCII(cx,
                        "array too long to hand to a host function (%u elements; at most %u in "
                        "one call)",
                        length, kMaxElements);
    return false;
  }
  *elements_left -= length;
  VariantArray items(length);
  JS::RootedValue item(cx);
  for (uint32_t i = 0; i < length; ++i) {
    if (!JS_GetElement(cx, obj, i, &item)) return false;
    if (!ToVariant(cx, item, &items[i], depth + 1, elements_left)) return false;
  }
  *out = Variant(std::move(items));
  return true;
}

bool ToVariant(JSContext* cx, JS::HandleValue v, Variant* out, int depth, uint32_t* elements_left) {
  if (depth > kMaxDepth) {
    JS_ReportErrorASCII(cx, "value nested too deeply to hand to the host");
    return false;
  }
  if (v.isUndefined()) {
    *out = Variant();
  } else if (v.isNull()) {
    *out = Variant(Null{});
  } else if (v.isBoolean()) {
    *out = Variant(v.toBoolean());
  } else if (v.isInt32()) {
    *out = Variant(v.toInt32());
  } else if (v.isDouble()) {
    *out = NormaliseNumber(v.toDouble());
  } else if (v.isString()) {
    JSString* str = v.toString();
    const JSExternalStringCallbacks* callbacks = nullptr;
    const char16_t* chars = nullptr;
    // Only external strings carrying these callbacks are byte strings; any other string, external
    // or not, is copied as text.
    if (JS::IsExternalString(str, &callbacks, &chars) && callbacks == &kByteStringCallbacks) {
      *out = Variant(BoxOf(chars)->value);
    } else {
      *out = Variant(StringToText(cx, str));
    }
  } else if (v.isObject()) {
    JS::RootedObject obj(cx, &v.toObject());
    // Host proxies are tested before arrays, so a proxy becomes its handle and is never read
    // element by element.
    if (auto handle = HostHandleOf(obj)) {
      *out = Variant(std::move(*handle));
      return true;
    }
    bool is_array = false;
    if (!JS::IsArrayObject(cx, obj, &is_array)) return false;
    if (is_array) return ArrayToVariant(cx, obj, out, depth, elements_left);
    // Any other object, such as a plain object or a function, becomes its ToString text, which can
    // run the object's own toString.
    JSString* str = JS::ToString(cx, v);
    if (!str) return false;
    *out = Variant(StringToText(cx, str));
  } else {
    // Remaining kinds, such as symbols and BigInts, go through ToString; for a symbol that throws,
    // so the conversion fails.
    JSString* str = JS::ToString(cx, v);
    if (!str) return false;
    *out = Variant(StringToText(cx, str));
  }
  return true;
}

}  // namespace

Text StringToText(JSContext* cx, JSString* str) {
  // Sized from the string's length, then filled in place; a failed copy returns empty text, the
  // same as an empty string gives.
  Text out(JS_GetStringLength(str), u'\0');
  if (!out.empty() &&
      !JS_CopyStringChars(cx, mozilla::Range<char16_t>(out.data(), out.size()), str)) {
    return Text();
  }
  return out;
}

JSString* TextToString(JSContext* cx, TextView text) {
  return JS_NewUCStringCopyN(cx, text.data(), text.size());
}

bool VariantToJs(JSContext* cx, JsRealm& realm, const Variant& v, JS::MutableHandleValue out) {
  struct Visitor {
    JSContext* cx;
    JsRealm& realm;
    mutable JS::MutableHandleValue out;
    bool operator()(const Unassigned&) const {
      out.setUndefined();
      return true;
    }
    bool operator()(const Null&) const {
      out.setNull();
      return true;
    }
    bool operator()(bool b) const {
      out.setBoolean(b);
      return true;
    }
    bool operator()(int32_t i) const {
      out.setInt32(i);
      return true;
    }
    bool operator()(uint32_t u) const {
      out.setNumber(u);
      return true;
    }
    // Becomes a double, exact up to 2^53 in magnitude.
    bool operator()(int64_t i) const {
      out.setNumber(static_cast<double>(i));
      return true;
    }
    bool operator()(double d) const {
      out.set(JS::NumberValue(d));
      return true;
    }
    bool operator()(const Text& t) const {
      JSString* str = TextToString(cx, t);
      if (!str) return false;
      out.setString(str);
      return true;
    }
    bool operator()(const ByteString& b) const {
      JSString* str = nullptr;
      // Decoding or copying the ByteString may throw; the exception's message becomes a script
      // error so the C++ exception does not cross into the engine.
      try {
        str = NewByteString(cx, b);
      } catch (const std::exception& e) {
        JS_ReportErrorUTF8(cx, "%s", e.what());
        return false;
      }
      if (!str) return false;
      out.setString(str);
      return true;
    }
    bool operator()(const std::shared_ptr<VariantArray>& items) const {
      // A null array pointer yields an empty script array.
      JS::RootedObject array(cx, JS::NewArrayObject(cx, items ? items->size() : 0));
      if (!array) return false;
      JS::RootedValue item(cx);
      for (size_t i = 0; items && i < items->size(); ++i) {
        if (!VariantToJs(cx, realm, (*items)[i], &item)) return false;
        if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), item)) return false;
      }
      out.setObject(*array);
      return true;
    }
    bool operator()(const ObjectHandle& o) const { return realm.WrapObject(o, out); }
  };
  return std::visit(Visitor{cx, realm, out}, v.storage());
}

bool JsToVariant(JSContext* cx, JS::HandleValue v, Variant* out) {
  // The element budget is fresh for each top-level conversion.
  uint32_t elements_left = kMaxElements;
  try {
    return ToVariant(cx, v, out, 0, &elements_left);
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
}

}  // namespace leafcast::sm
