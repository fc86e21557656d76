// URL and JavaScript escapes, Base64, gzip, code pages and HTML entities.
// Where a routine has an inverse, the round trip must hold.

#include <cstdlib>

#include "fuzz_input.h"
#include "text/base64.h"
#include "text/gzip.h"
#include "text/html_entities.h"
#include "text/url.h"

using namespace leafcast;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t selector = in.Byte();
  const std::string bytes(in.Part());
  const Text text = Utf8ToText(bytes);

  (void)UrlEncode(bytes, selector & 1);
  try {
    (void)UrlDecode(bytes);
  } catch (const UrlDecodeError&) {
  }
  (void)JsEscape(text);
  (void)JsUnescape(text);
  Check(JsUnescape(JsEscape(text)) == text);

  Check(Base64Decode(TextToAnsi(Base64Encode(bytes))) == bytes);
  (void)Base64Decode(bytes);

  try {
    (void)GzipDecompress(bytes, size_t{1} << 20);
  } catch (const GzipError&) {
  }
  Check(GzipDecompress(GzipCompress(bytes)) == bytes);

  for (int code_page : {kCodePageGbk, kCodePageBig5, kCodePageUtf8, kCodePageUtf16Le,
                        kCodePageUtf16Be, kCodePageAscii}) {
    const Text decoded = Decode(bytes, code_page);
    (void)Encode(decoded, code_page);
    (void)Encode(text, code_page);
  }
  Check(Utf8ToText(TextToUtf8(text)) == text);
  (void)DecodeTextFileBytes(bytes);

  Text named = text;
  DecodeNamedEntities(named);
  std::string named_utf8 = bytes;
  DecodeNamedEntities(named_utf8);
  (void)DecodeNumericEntities(text);
  // The UTF-8 form of the numeric references decodes as the UTF-16 form.
  const std::string utf8 = TextToUtf8(text);
  std::string numeric_utf8;
  DecodeNumericEntities(utf8, numeric_utf8);
  Check(numeric_utf8 == TextToUtf8(DecodeNumericEntities(Utf8ToText(utf8))));
  return 0;
}
