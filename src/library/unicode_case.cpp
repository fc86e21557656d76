/*
 * Case helpers over UTF-16 text built on ICU: one upper-cases while keeping every unit's position,
 * the other compares under Unicode case folding.
 */
#include "library/unicode_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace leafcast {

Text UpperSameLength(TextView s) {
  Text out(s);
  size_t i = 0;
  while (i < s.size()) {
    const size_t begin = i;
    UChar32 c;
    // U16_NEXT reads one code point and moves i past its one or two units; an unpaired surrogate
    // comes back as itself.
    U16_NEXT(s.data(), i, s.size(), c);
    const UChar32 upper = u_toupper(c);
    // Characters without an upper case, or whose upper case needs a different number of units, are
    // left alone: 'a' becomes 'A'.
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
  // A failed comparison counts as not equal.
  return U_SUCCESS(status) && order == 0;
}

}  // namespace leafcast
