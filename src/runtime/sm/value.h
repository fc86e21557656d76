#pragma once

// Conversions between leafcast::Variant and engine values, in one place.

#include <js/RootingAPI.h>
#include <js/Value.h>

#include "text/variant.h"

namespace leafcast::sm {

class JsRealm;

// Text of a JS string.
Text StringToText(JSContext* cx, JSString* str);
JSString* TextToString(JSContext* cx, TextView text);

// A byte string becomes an external string that reads as its decoded text;
// handed back unchanged it converts to the same bytes and code page.
bool VariantToJs(JSContext* cx, JsRealm& realm, const Variant& v, JS::MutableHandleValue out);

// Whole numbers held as doubles become int32 (or int64 beyond that range);
// arrays convert element by element; host objects become object handles;
// other objects become their text. At most 4194304 array elements in all
// (more is an error, checked before anything is allocated). False with a
// pending exception on failure, also when memory runs out.
bool JsToVariant(JSContext* cx, JS::HandleValue v, Variant* out);

}  // namespace leafcast::sm
