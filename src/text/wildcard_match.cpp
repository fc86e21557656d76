#include "text/wildcard_match.h"

namespace leafcast {

bool WildcardMatch(TextView name, TextView mask) {
  size_t n = 0;
  size_t m = 0;
  // Where the last star was and how much of the name it has taken: on a
  // mismatch the star takes one more character. Earlier stars never need to
  // retry, so there is no exponential backtracking.
  size_t star = TextView::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      star_name = n;
    } else if (star != TextView::npos) {
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace leafcast
