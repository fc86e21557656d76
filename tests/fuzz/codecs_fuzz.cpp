// URL and JavaScript escapes, Base64, gzip, code pages, HTML entities and
// the word-at-a-time byte scans. Where a routine has an inverse, the round
// trip must hold; a scan must agree with its byte-by-byte form.

#include <algorithm>

#include "fuzz_input.h"
#include "text/base64.h"
#include "text/byte_scan.h"
#include "text/gzip.h"
#include "text/html_entities.h"
#include "text/url.h"

using namespace leafcast;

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
  fuzz::Check(JsUnescape(JsEscape(text)) == text);

  fuzz::Check(Base64Decode(TextToAnsi(Base64Encode(bytes))) == bytes);
  (void)Base64Decode(bytes);

  try {
    (void)GzipDecompress(bytes, size_t{1} << 20);
  } catch (const GzipError&) {
  }
  fuzz::Check(GzipDecompress(GzipCompress(bytes)) == bytes);

  for (int code_page : {kCodePageGbk, kCodePageBig5, kCodePageUtf8, kCodePageUtf16Le,
                        kCodePageUtf16Be, kCodePageAscii}) {
    const Text decoded = Decode(bytes, code_page);
    (void)Encode(decoded, code_page);
    (void)Encode(text, code_page);
  }
  fuzz::Check(Utf8ToText(TextToUtf8(text)) == text);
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
  fuzz::Check(numeric_utf8 == TextToUtf8(DecodeNumericEntities(Utf8ToText(utf8))));

  const char c = static_cast<char>(selector);
  fuzz::Check(CountByte(bytes, c) ==
              static_cast<size_t>(std::count(bytes.begin(), bytes.end(), c)));
  const size_t either = FindEitherByte(bytes, selector % 8, c, '\r');
  fuzz::Check(either == std::min(bytes.find(c, selector % 8), bytes.find('\r', selector % 8)));
  size_t units = 0;
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    units += ((u & 0xC0) != 0x80) + (u >= 0xF0);
  }
  fuzz::Check(Utf16LengthOfUtf8(bytes) == units);
  return 0;
}
