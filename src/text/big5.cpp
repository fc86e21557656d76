/*
 * Converts Big5 bytes to GBK by decoding them to UTF-16, mapping traditional characters to
 * simplified ones with an ICU transliterator kept one per thread, and encoding the result.
 */
#include "text/big5.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace leafcast {
namespace {

// A transliterator is costly to build and not safe to share between threads.
icu::Transliterator& TraditionalToSimplified() {
  thread_local std::unique_ptr<icu::Transliterator> transliterator;
  // Built on a thread's first call; after a failed build the pointer is reset, so the next call
  // tries again and throws again if it still fails.
  if (!transliterator) {
    UErrorCode status = U_ZERO_ERROR;
    transliterator.reset(icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator) {
      transliterator.reset();
      throw std::runtime_error(std::string("cannot open Hant-Hans: ") + u_errorName(status));
    }
  }
  return *transliterator;
}

}  // namespace

Bytes Big5ToGbk(std::string_view big5) {
  Text text = Decode(big5, kCodePageBig5);
  // Empty input returns before any transliterator is built.
  if (text.empty()) return {};
  icu::UnicodeString buffer(reinterpret_cast<const UChar*>(text.data()),
                            static_cast<int32_t>(text.size()));
  TraditionalToSimplified().transliterate(buffer);
  return Encode(TextView(reinterpret_cast<const char16_t*>(buffer.getBuffer()),
                         static_cast<size_t>(buffer.length())),
                kCodePageGbk);
}

}  // namespace leafcast
