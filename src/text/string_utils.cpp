/*
 * UTF-16 text helpers built on ICU. UpperSameLength maps case while keeping every position, which
 * lets ReplaceText search upper-cased copies yet copy its output from the original. The file also
 * holds case comparisons, a high-unit test and a date-time conversion.
 */
#include "text/string_utils.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cmath>
#include <stdexcept>

#include "text/text_search.h"

namespace leafcast {
namespace {

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

}  // namespace

Text UpperSameLength(TextView s) {
  Text out(s);
  size_t i = 0;
  while (i < s.size()) {
    size_t begin = i;
    UChar32 c;
    U16_NEXT(s.data(), i, s.size(), c);
    UChar32 upper = u_toupper(c);
    // A mapping that changes the unit count is skipped, so index i in the result always matches
    // index i in s.
    if (upper == c || U16_LENGTH(upper) != static_cast<int>(i - begin)) continue;
    if (U_IS_BMP(upper)) {
      out[begin] = static_cast<char16_t>(upper);
    } else {
      out[begin] = U16_LEAD(upper);
      out[begin + 1] = U16_TRAIL(upper);
    }
  }
  return out;
}

bool SameTextIgnoringCase(TextView a, TextView b) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t order =
      u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  // Any ICU error counts as not equal.
  return U_SUCCESS(status) && order == 0;
}

int IndexOfText(TextView s, std::span<const Text> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Text& item = items[i];
    if (item.size() != s.size()) continue;
    bool equal = true;
    for (size_t k = 0; k < s.size() && equal; ++k) equal = AsciiUpper(item[k]) == AsciiUpper(s[k]);
    if (equal) return static_cast<int>(i);
  }
  return -1;
}

Text ReplaceText(TextView s, TextView old_pattern, TextView new_pattern) {
  if (old_pattern.empty()) return Text(s);
  // Both sides are upper-cased position for position, so a hit at index at in upper marks the same
  // span in s. Example: "aBab" with "ab" and "x" finds 0 and 2 in "ABAB" and gives "xx".
  const Text upper = UpperSameLength(s);
  const Text upper_old = UpperSameLength(old_pattern);
  Text out;
  out.reserve(s.size());
  const TextSearcher searcher(upper_old);
  size_t from = 0;
  for (size_t at = searcher.Find(upper); at != Text::npos; at = searcher.Find(upper, from)) {
    out.append(s.substr(from, at - from));
    out.append(new_pattern);
    from = at + upper_old.size();
  }
  out.append(s.substr(from));
  return out;
}

bool HasHighChars(TextView s) {
  for (char16_t c : s) {
    if (c > 176) return true;
  }
  return false;
}

int64_t DateTimeToUnixTime(double date_time) {
  // Extended precision, as the date-time arithmetic this mirrors.
  long double seconds = (static_cast<long double>(date_time) - 25569.0L) * 86400.0L;
  // The range is checked before the cast, because converting a floating value outside int64 is
  // undefined. Example: 25569.5 gives 0.5 days, which is 43200 seconds.
  if (!std::isfinite(seconds) || seconds >= 9223372036854775807.0L ||
      seconds < -9223372036854775808.0L) {
    throw std::out_of_range("DateTimeToUnixTime: the date-time has no Unix time");
  }
  return static_cast<int64_t>(std::nearbyintl(seconds));
}

}  // namespace leafcast
