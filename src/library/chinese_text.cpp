#include "library/chinese_text.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <memory>

namespace leafcast {
namespace {

enum Mapping { kHansToHant, kHantToHans, kFullToHalf, kMappingCount };

// Creating a transliterator loads its rules and takes milliseconds, and one
// instance must not be shared between threads, so each thread keeps its own.
icu::Transliterator* TransliteratorFor(Mapping mapping) {
  static constexpr const char* kIds[kMappingCount] = {"Hans-Hant", "Hant-Hans",
                                                      "Fullwidth-Halfwidth"};
  thread_local std::unique_ptr<icu::Transliterator> cache[kMappingCount];
  thread_local bool failed[kMappingCount] = {};
  if (!cache[mapping] && !failed[mapping]) {
    UErrorCode status = U_ZERO_ERROR;
    cache[mapping].reset(icu::Transliterator::createInstance(
        icu::UnicodeString(kIds[mapping], -1, US_INV), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      cache[mapping].reset();
      failed[mapping] = true;
    }
  }
  return cache[mapping].get();
}

Text Transliterate(icu::Transliterator& t, TextView s) {
  icu::UnicodeString u(s.data(), static_cast<int32_t>(s.size()));
  t.transliterate(u);
  return Text(u.getBuffer(), static_cast<size_t>(u.length()));
}

// The whole text at once keeps any context the rules use; only when that
// changes the length is the text mapped character by character, keeping
// those characters whose mapping would change it.
Text SameLengthMapping(Mapping mapping, TextView s) {
  if (s.empty()) return {};
  icu::Transliterator* t = TransliteratorFor(mapping);
  if (t == nullptr) return {};
  Text whole = Transliterate(*t, s);
  if (whole.size() == s.size()) return whole;
  Text result;
  result.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t next = i + 1;
    if (U16_IS_LEAD(s[i]) && next < s.size() && U16_IS_TRAIL(s[next])) ++next;
    const TextView one = s.substr(i, next - i);
    const Text mapped = Transliterate(*t, one);
    result += mapped.size() == one.size() ? mapped : Text(one);
    i = next;
  }
  return result;
}

}  // namespace

Text GbToBig(TextView s) { return SameLengthMapping(kHansToHant, s); }

Text BigToGb(TextView s) { return SameLengthMapping(kHantToHans, s); }

Text FullToHalf(TextView s) {
  if (s.empty()) return {};
  icu::Transliterator* t = TransliteratorFor(kFullToHalf);
  if (t == nullptr) return {};
  return Transliterate(*t, s);
}

}  // namespace leafcast
