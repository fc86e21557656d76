/*
 * Find scans plainly for the needle and hands off to KmpFind once the units compared exceed its
 * budget. The border table that KmpFind needs is built once per searcher and reused by later
 * fallbacks.
 */
#include "text/text_search.h"

namespace leafcast {

size_t TextSearcher::Find(TextView haystack, size_t from) const {
  const size_t m = needle_.size();
  if (from > haystack.size() || m > haystack.size() - from) return TextView::npos;
  if (m == 0) return from;
  size_t compared = 0;
  size_t pos = from;
  while (true) {
    const size_t at = haystack.find(needle_[0], pos);
    if (at == TextView::npos || m > haystack.size() - at) return TextView::npos;
    size_t k = 1;
    while (k < m && haystack[at + k] == needle_[k]) ++k;
    if (k == m) return at;
    compared += k;
    pos = at + 1;
    // Example: needle "aaaaaaaaab" (m = 10) over all "a" compares 9 units per step; after 5 steps
    // 45 > 4·5 + 20, so KMP takes over from pos.
    if (compared > 4 * (pos - from) + 2 * m) return KmpFind(haystack, pos);
  }
}

size_t TextSearcher::KmpFind(TextView haystack, size_t from) const {
  const size_t m = needle_.size();
  if (border_.empty()) {
    border_.assign(m, 0);
    for (size_t i = 1, k = 0; i < m; ++i) {
      while (k > 0 && needle_[i] != needle_[k]) k = border_[k - 1];
      if (needle_[i] == needle_[k]) ++k;
      border_[i] = k;
    }
  }
  for (size_t i = from, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle_[k]) k = border_[k - 1];
    if (haystack[i] == needle_[k]) ++k;
    if (k == m) return i + 1 - m;
  }
  return TextView::npos;
}

size_t FindText(TextView haystack, TextView needle, size_t from) {
  return TextSearcher(needle).Find(haystack, from);
}

}  // namespace leafcast
