#include "text/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "text/byte_scan.h"
#include "text/huge_pages.h"

namespace leafcast {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

const char* IcuName(int code_page) {
  switch (code_page) {
    case kCodePageGbk:
      return "windows-936-2000";
    case kCodePageBig5:
      return "windows-950-2000";
    case kCodePageAscii:
      return "US-ASCII";
    default:
      throw std::invalid_argument("unknown code page " + std::to_string(code_page));
  }
}

// ICU converters are not thread-safe; one per thread and code page is cheap.
// UTF-8 is converted by hand, faster than ICU's converter.
UConverter* ThreadConverter(int code_page) {
  thread_local ConverterPtr gbk, big5, ascii;
  ConverterPtr* slot = nullptr;
  switch (code_page) {
    case kCodePageGbk:
      slot = &gbk;
      break;
    case kCodePageBig5:
      slot = &big5;
      break;
    case kCodePageAscii:
      slot = &ascii;
      break;
    default:
      IcuName(code_page);
  }
  if (!*slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot->reset(ucnv_open(IcuName(code_page), &status));
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("cannot open converter: ") + u_errorName(status));
    }
    // Unmappable characters become the single byte "?", as the Windows default character.
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(slot->get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(slot->get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &status);
  }
  ucnv_reset(slot->get());
  return slot->get();
}

Text DecodeUtf16(std::string_view bytes, bool big_endian) {
  Text out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return out;
}

// Conversions write into a small buffer on the stack and append it to the
// output, reserved beforehand: before C++23 a string cannot grow without
// zero-filling what it adds, and zeroing a page-sized result first costs about
// as much as converting it.
constexpr size_t kChunkUnits = 2048;
constexpr size_t kChunkBytes = 4096;

constexpr uint64_t kHighBitOfEachByte = 0x8080808080808080;
constexpr uint64_t kNonAsciiBitsOfEachUnit = 0xFF80FF80FF80FF80;

// The sum of a word's four 16-bit units.
size_t SumOfUnits(uint64_t w) {
  return static_cast<size_t>((w & 0xFFFF) + (w >> 16 & 0xFFFF) + (w >> 32 & 0xFFFF) + (w >> 48));
}

// Which of a word's four units are not zero, as the low bit of each.
uint64_t NonZeroUnits(uint64_t w) {
  return ((((w & 0x7FFF7FFF7FFF7FFF) + 0x7FFF7FFF7FFF7FFF) | w) & 0x8000800080008000) >> 15;
}

// The UTF-8 length of UTF-16 whose surrogates are paired; unpaired ones
// only make it an estimate. It counts flags in the lanes of a word and adds
// the lanes up once a block, before a lane can overflow.
size_t Utf8LengthOfUtf16(TextView text) {
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  size_t n = text.size();
  // One byte a unit, one more from U+0080, one more from U+0800 except for
  // surrogates (a pair is four bytes for two units).
  while (end - p >= 4) {
    const char16_t* const block_end = p + std::min<ptrdiff_t>((end - p) & ~ptrdiff_t{3}, 4 * 16384);
    uint64_t more = 0;
    uint64_t surrogates = 0;
    for (; p < block_end; p += 4) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      more += NonZeroUnits(w & kNonAsciiBitsOfEachUnit) + NonZeroUnits(w & 0xF800F800F800F800);
      surrogates +=
          NonZeroUnits((w & 0xF800F800F800F800) ^ 0xD800D800D800D800) ^ 0x0001000100010001;
    }
    n += SumOfUnits(more) - SumOfUnits(surrogates);
  }
  for (; p < end; ++p) {
    const char16_t c = *p;
    n += c < 0x80 ? 0 : (c < 0x800 || (c >= 0xD800 && c < 0xE000)) ? 1 : 2;
  }
  return n;
}

// Reserves room for more, growing geometrically so that a buffer appended to
// in many small steps is not copied on each. A large result goes into fresh
// memory advised for huge pages before anything touches it: faulting a page's
// result in 4 KB at a time costs more than converting it.
template <typename String>
void ReserveMore(String& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed <= out.capacity()) return;
  String grown;
  grown.reserve(std::max(needed, out.capacity() * 2));
  AdviseHugePages(grown.data(), grown.capacity() * sizeof(typename String::value_type));
  grown.append(out);
  out.swap(grown);
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether second may follow the lead byte of a three-byte sequence: any
// continuation byte, but no overlong forms (E0 80..9F) and no surrogates
// (ED A0..BF). Bit 4 of an entry allows 80..9F, bit 5 allows A0..BF.
bool IsSecondOfThree(unsigned char lead, unsigned char second) {
  static constexpr unsigned char kAllowed[16] = {0x20, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
                                                 0x30, 0x30, 0x30, 0x30, 0x30, 0x10, 0x30, 0x30};
  return (kAllowed[lead & 0x0F] >> (second >> 5)) & 1;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Converts one piece through ICU into out, flushing at its end.
void AppendDecodedByIcu(UConverter* conv, std::string_view piece, Text& out) {
  const char* source = piece.data();
  const char* const source_end = source + piece.size();
  UChar chunk[kChunkUnits];
  for (;;) {
    UChar* target = chunk;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, chunk + kChunkUnits, &source, source_end, nullptr, true, &status);
    out.append(reinterpret_cast<const char16_t*>(chunk), static_cast<size_t>(target - chunk));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("decoding failed: ") + u_errorName(status));
    }
    return;
  }
}

void AppendEncodedByIcu(UConverter* conv, TextView piece, Bytes& out) {
  const auto* source = reinterpret_cast<const UChar*>(piece.data());
  const UChar* const source_end = source + piece.size();
  char chunk[kChunkBytes];
  for (;;) {
    char* target = chunk;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(conv, &target, chunk + kChunkBytes, &source, source_end, nullptr, true,
                     &status);
    out.append(chunk, static_cast<size_t>(target - chunk));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("encoding failed: ") + u_errorName(status));
    }
    return;
  }
}

// The code pages left to ICU keep ASCII as it is, and ICU's table converters
// take it a byte at a time, slowly; a page is mostly ASCII markup. So runs of
// ASCII are converted by hand (as UTF-8, which they also are) and ICU gets the
// pieces between them. A piece of bytes ends with an ASCII byte, which ends a
// character, alone or as the trail byte of a double-byte one; a piece of text
// ends before an ASCII unit, which no character continues into.
Text DecodeWithIcu(std::string_view bytes, int code_page) {
  UConverter* conv = ThreadConverter(code_page);
  Text out;
  // One unit a byte at most in the code pages served here.
  ReserveMore(out, bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    size_t run_end = at;
    while (run_end < bytes.size() && IsAscii(bytes[run_end])) ++run_end;
    AppendUtf8AsText(bytes.substr(at, run_end - at), out);
    size_t piece_end = run_end;
    while (piece_end < bytes.size() && !IsAscii(bytes[piece_end])) ++piece_end;
    if (piece_end < bytes.size()) ++piece_end;
    if (piece_end > run_end) {
      AppendDecodedByIcu(conv, bytes.substr(run_end, piece_end - run_end), out);
    }
    at = piece_end;
  }
  return out;
}

Bytes EncodeWithIcu(TextView text, int code_page) {
  UConverter* conv = ThreadConverter(code_page);
  Bytes out;
  // Two bytes a unit at most in the code pages served here.
  ReserveMore(out, text.size() * 2);
  size_t at = 0;
  while (at < text.size()) {
    size_t run_end = at;
    while (run_end < text.size() && text[run_end] < 0x80) ++run_end;
    AppendTextAsUtf8(text.substr(at, run_end - at), out);
    size_t piece_end = run_end;
    while (piece_end < text.size() && text[piece_end] >= 0x80) ++piece_end;
    if (piece_end > run_end)
      AppendEncodedByIcu(conv, text.substr(run_end, piece_end - run_end), out);
    at = piece_end;
  }
  return out;
}

}  // namespace

// Ill-formed input becomes one U+FFFD for each maximal subpart of a sequence
// (the longest start of a well-formed sequence, or else one byte), as ICU and
// the WHATWG decoder do.
void AppendUtf8AsText(std::string_view bytes, Text& out) {
  ReserveMore(out, Utf16LengthOfUtf8(bytes));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  char16_t chunk[kChunkUnits];
  size_t n = 0;
  while (p < end) {
    if (n > kChunkUnits - 8) {
      out.append(chunk, n);
      n = 0;
    }
    // Runs of ASCII go a word at a time.
    while (end - p >= 8 && n <= kChunkUnits - 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & kHighBitOfEachByte) != 0) break;
      for (int i = 0; i < 8; ++i) chunk[n + i] = p[i];
      n += 8;
      p += 8;
    }
    if (p == end || n > kChunkUnits - 8) continue;
    // Then characters one at a time, up to the next run of ASCII.
    do {
      const unsigned char c = *p;
      if (c < 0x80) {
        chunk[n++] = c;
        ++p;
        continue;
      }
      // Most of a Chinese page: a well-formed three-byte sequence.
      if ((c & 0xF0) == 0xE0 && end - p >= 3 && IsSecondOfThree(c, p[1]) && IsContinuation(p[2])) {
        chunk[n++] = static_cast<char16_t>((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        p += 3;
        continue;
      }
      const ptrdiff_t left = end - p;
      ptrdiff_t length = 1;
      char32_t cp = 0xFFFD;
      if (c >= 0xC2 && c <= 0xDF) {
        if (left >= 2 && IsContinuation(p[1])) {
          cp = static_cast<char32_t>((c & 0x1F) << 6 | (p[1] & 0x3F));
          length = 2;
        }
      } else if (c >= 0xE0 && c <= 0xEF) {
        if (left >= 2 && IsSecondOfThree(c, p[1])) {
          length = 2;
          if (left >= 3 && IsContinuation(p[2])) {
            cp = static_cast<char32_t>((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            length = 3;
          }
        }
      } else if (c >= 0xF0 && c <= 0xF4) {
        // No overlong forms (F0 80..8F) and nothing beyond U+10FFFF (F4 90..BF).
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        if (left >= 2 && p[1] >= low && p[1] <= high) {
          length = 2;
          if (left >= 3 && IsContinuation(p[2])) {
            length = 3;
            if (left >= 4 && IsContinuation(p[3])) {
              cp = static_cast<char32_t>((c & 0x07) << 18 | (p[1] & 0x3F) << 12 |
                                         (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
              length = 4;
            }
          }
        }
      }
      p += length;
      if (cp >= 0x10000) {
        chunk[n++] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
        chunk[n++] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
      } else {
        chunk[n++] = static_cast<char16_t>(cp);
      }
    } while (p < end && *p >= 0x80 && n <= kChunkUnits - 8);
  }
  out.append(chunk, n);
}

// A surrogate without its partner has no UTF-8 form and becomes "?", as the
// other code pages' unmappable characters do.
void AppendTextAsUtf8(TextView text, Bytes& out) {
  ReserveMore(out, Utf8LengthOfUtf16(text));
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  char chunk[kChunkBytes];
  size_t n = 0;
  while (p < end) {
    if (n > kChunkBytes - 8) {
      out.append(chunk, n);
      n = 0;
    }
    // Runs of ASCII go two words (eight units) at a time.
    while (end - p >= 8 && n <= kChunkBytes - 8) {
      uint64_t w[2];
      std::memcpy(w, p, 16);
      if (((w[0] | w[1]) & kNonAsciiBitsOfEachUnit) != 0) break;
      for (int i = 0; i < 8; ++i) chunk[n + i] = static_cast<char>(p[i]);
      n += 8;
      p += 8;
    }
    if (p == end || n > kChunkBytes - 8) continue;
    // Then units one at a time, up to the next run of ASCII.
    do {
      char32_t c = *p++;
      if (c < 0x80) {
        chunk[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        chunk[n++] = static_cast<char>(0xC0 | c >> 6);
        chunk[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0xD800 || c > 0xDFFF) {
        chunk[n++] = static_cast<char>(0xE0 | c >> 12);
        chunk[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        chunk[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        chunk[n++] = static_cast<char>(0xF0 | c >> 18);
        chunk[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        chunk[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        chunk[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        chunk[n++] = '?';
      }
    } while (p < end && *p >= 0x80 && n <= kChunkBytes - 8);
  }
  out.append(chunk, n);
}

Text Decode(std::string_view bytes, int code_page) {
  if (code_page == kCodePageUtf16Le || code_page == kCodePageUtf16Be) {
    return DecodeUtf16(bytes, code_page == kCodePageUtf16Be);
  }
  if (code_page == kCodePageUtf8) {
    Text out;
    AppendUtf8AsText(bytes, out);
    return out;
  }
  if (bytes.empty()) {
    IcuName(code_page);
    return {};
  }
  return DecodeWithIcu(bytes, code_page);
}

Bytes Encode(TextView text, int code_page) {
  if (code_page == kCodePageUtf16Le || code_page == kCodePageUtf16Be) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
      auto high = static_cast<char>(c >> 8);
      auto low = static_cast<char>(c & 0xFF);
      out.push_back(code_page == kCodePageUtf16Be ? high : low);
      out.push_back(code_page == kCodePageUtf16Be ? low : high);
    }
    return out;
  }
  if (code_page == kCodePageUtf8) {
    Bytes out;
    AppendTextAsUtf8(text, out);
    return out;
  }
  if (text.empty()) {
    IcuName(code_page);
    return {};
  }
  return EncodeWithIcu(text, code_page);
}

bool HasNonAscii(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c > 127) return true;
  }
  return false;
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    p += extra + 1;
  }
  return true;
}

int TextFileCodePage(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return kCodePageUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return kCodePageUtf16Be;
  if (bytes.starts_with("\xEF\xBB\xBF")) return kCodePageUtf8;
  if (HasNonAscii(bytes) && IsValidUtf8(bytes)) return kCodePageUtf8;
  return kCodePageGbk;
}

Text DecodeTextFileBytes(std::string_view bytes) {
  switch (TextFileCodePage(bytes)) {
    case kCodePageUtf16Le:
      return DecodeUtf16(bytes.substr(2), false);
    case kCodePageUtf16Be:
      return DecodeUtf16(bytes.substr(2), true);
    case kCodePageUtf8:
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
      return Utf8ToText(bytes);
    default:
      return AnsiToText(bytes);
  }
}

}  // namespace leafcast
