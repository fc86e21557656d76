#pragma once

// Substring search in linear time.
//
// The plain search (compare at each candidate) is fastest on real pages, but
// a text built against it ("aaaa..." and a marker "aaa...ab") makes it
// quadratic. A TextSearcher starts plain and, once it has compared far more
// units than it has advanced, finishes with Knuth-Morris-Pratt, so every
// search costs O(haystack + needle) whatever the input.

#include <vector>

#include "text/code_page.h"

namespace leafcast {

class TextSearcher {
 public:
  explicit TextSearcher(TextView needle) : needle_(needle) {}

  // The first occurrence of the needle at or after `from`; npos when there
  // is none. An empty needle is found at `from` (when from <= size).
  size_t Find(TextView haystack, size_t from = 0) const;

 private:
  size_t KmpFind(TextView haystack, size_t from) const;

  Text needle_;
  mutable std::vector<size_t> border_;  // built on the first fallback
};

// One search, as TextSearcher(needle).Find(haystack, from).
size_t FindText(TextView haystack, TextView needle, size_t from = 0);

}  // namespace leafcast
