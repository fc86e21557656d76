/*
 * Converts script values to integers, booleans and numbers under one set of text rules. Text is
 * taken as UTF-8, trimmed of ASCII blanks and parsed by TextNumber. AsInteger and AsBoolean try
 * the variant's kinds in a fixed order. When no kind applies, they raise a ConversionError that
 * quotes the value's text.
 */
#include "text/variant_convert.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace leafcast {
namespace {

std::string Trimmed(TextView text) {
  std::string s = TextToUtf8(text);
  const size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// The number a text denotes, or nullopt.
std::optional<double> TextNumber(const std::string& s) {
  // An empty or all-blank text counts as 0. A sign alone, or "0x" or "$" with no digits, gives
  // nullopt.
  if (s.empty()) return 0.0;
  std::string body = s;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.erase(0, 1);
  }
  int base = 10;
  if (body.starts_with("0x") || body.starts_with("0X")) {
    body.erase(0, 2);
    base = 16;
  } else if (body.starts_with("$")) {
    body.erase(0, 1);
    base = 16;
  }
  if (body.empty()) return std::nullopt;
  char* end = nullptr;
  double value = 0;
  if (base == 16) {
    if (body.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    value = static_cast<double>(std::strtoull(body.c_str(), &end, 16));
  } else {
    // Requiring a leading digit or '.' rejects "inf", "nan" and a second sign, all of which strtod
    // would accept. Refusing x and p rejects strtod's hexadecimal floats. "1e3" still passes, as
    // 1000.
    const bool starts_numeric = std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.';
    if (!starts_numeric || body.find_first_of("xXpP") != std::string::npos) return std::nullopt;
    value = std::strtod(body.c_str(), &end);
    if (end != body.c_str() + body.size()) return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<int32_t> RoundToInt32(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  // 2.5 rounds to 2, 3.5 to 4 and -2.5 to -2. The range check uses the rounded value, so
  // 2147483647.4 still fits.
  const double r = std::nearbyint(d);  // the default rounding mode is half to even
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(r);
}

[[noreturn]] void Fail(const Variant& v, const char* kind) {
  throw ConversionError("'" + TextToUtf8(AsText(v)) + "' is not a valid " + kind + " value");
}

}  // namespace

std::optional<double> TextToNumber(TextView text) { return TextNumber(Trimmed(text)); }

int32_t AsInteger(const Variant& v) {
  if (v.IsUnassigned() || v.IsNull()) return 0;
  if (v.Is<bool>()) return v.Get<bool>() ? 1 : 0;
  if (std::optional<int64_t> i = v.IntegerValue()) {
    // An integer kind that is out of range fails rather than being rounded or wrapped.
    if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) {
      Fail(v, "integer");
    }
    return static_cast<int32_t>(*i);
  }
  std::optional<double> d;
  if (v.Is<double>()) d = v.Get<double>();
  // For example, " 7.5 " gives 8, "$FF" gives 255 and "abc" fails.
  if (v.IsText()) d = TextNumber(Trimmed(AsText(v)));
  if (d) {
    if (std::optional<int32_t> i = RoundToInt32(*d)) return *i;
  }
  Fail(v, "integer");
}

bool AsBoolean(const Variant& v) {
  if (v.IsUnassigned() || v.IsNull()) return false;
  if (v.Is<bool>()) return v.Get<bool>();
  if (std::optional<int64_t> i = v.IntegerValue()) return *i != 0;
  if (v.Is<double>()) return v.Get<double>() != 0;
  if (v.IsText()) {
    std::string s = Trimmed(AsText(v));
    // Lower-cased so that "TRUE" and "False" match. "0x0" is false by the number rule, and "yes"
    // fails.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    if (std::optional<double> d = TextNumber(s)) return *d != 0;
  }
  Fail(v, "boolean");
}

}  // namespace leafcast
