/*
 * Converts page values to JSON text and parsed JSON arguments back to page values. JsonArray and
 * JsonValue build on JsonString, which escapes one UTF-16 unit at a time; PageValueFromJson maps
 * one parsed argument onto the value variant.
 */
#include "gui/page_value_json.h"

#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace leafcast {

std::string JsonString(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char16_t c : text) {
    if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f && c != u'<' && c != u'>' && c != u'&' && c != u'\'') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  out += '"';
  return out;
}

std::string JsonValue(const PageValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return JsonString(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else {
          // The remaining alternative is written with std::to_string, e.g. -42 as -42.
          return std::to_string(v);
        }
      },
      value);
}

std::string JsonArray(const std::vector<PageValue>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonValue(values[i]);
  }
  out += ']';
  return out;
}

PageValue PageValueFromJson(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double: {
      double d = value.toDouble();
      // Whole numbers inside the limit become integers, e.g. 3.0 gives 3; 2.5, or a whole number
      // past the limit, is kept as its shortest text, such as "2.5".
      if (std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15) {
        return static_cast<std::int64_t>(d);
      }
      return QString::number(d, 'g', QLocale::FloatingPointShortest).toStdU16String();
    }
    case QJsonValue::String:
      return value.toString().toStdU16String();
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  // Arrays, objects, null and undefined all end here as an empty value.
  return std::monostate{};
}

}  // namespace leafcast
