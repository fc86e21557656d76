#pragma once

// Page values as JSON text for the browser, and back from the JSON a page
// sends. The text we write is pure ASCII: every other character, and every
// character that could end a script or a string early ('<', quotes, line
// breaks, U+2028, U+2029), is a \u escape, so the same text is safe inside a
// script, inside JSON.parse and inside a URL-free reply body.

#include <string>
#include <string_view>
#include <vector>

#include "shell/page.h"

class QJsonValue;

namespace leafcast {

// A JSON string literal of `text`, lone surrogates kept as escapes.
std::string JsonString(std::u16string_view text);

// A JSON value: text, integer, boolean, or null for none.
std::string JsonValue(const PageValue& value);

// A JSON array of the values in order.
std::string JsonArray(const std::vector<PageValue>& values);

// What a page passed as one argument: null and undefined become none,
// integral numbers integers, other numbers their text.
PageValue PageValueFromJson(const QJsonValue& value);

}  // namespace leafcast
