#include "text/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>
#include <string>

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
    case kCodePageUtf8:
      return "UTF-8";
    default:
      throw std::invalid_argument("unknown code page " + std::to_string(code_page));
  }
}

// ICU converters are not thread-safe; one per thread and code page is cheap.
UConverter* ThreadConverter(int code_page) {
  thread_local ConverterPtr gbk, big5, ascii, utf8;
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
    case kCodePageUtf8:
      slot = &utf8;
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

// The UTF-16 length of well-formed UTF-8, and the UTF-8 length of UTF-16
// whose surrogates are paired: buffers of the exact size are cheaper than
// generous ones (a large page's bound of four bytes a unit is a fresh
// allocation of that size, zeroed, on every call).
size_t Utf16LengthOfUtf8(std::string_view bytes) {
  size_t n = 0;
  for (char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    n += (c & 0xC0) != 0x80;
    n += c >= 0xF0;
  }
  return n;
}

size_t Utf8LengthOfUtf16(TextView text) {
  size_t n = 0;
  for (char16_t c : text) n += c < 0x80 ? 1 : (c < 0x800 || (c >= 0xD800 && c < 0xE000)) ? 2 : 3;
  return n;
}

}  // namespace

Text Decode(std::string_view bytes, int code_page) {
  if (code_page == kCodePageUtf16Le || code_page == kCodePageUtf16Be) {
    return DecodeUtf16(bytes, code_page == kCodePageUtf16Be);
  }
  if (bytes.empty()) {
    IcuName(code_page);
    return {};
  }
  UConverter* conv = ThreadConverter(code_page);
  Text out(code_page == kCodePageUtf8 ? Utf16LengthOfUtf8(bytes) + 1 : bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n =
      ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv);
    n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    throw std::runtime_error(std::string("decoding failed: ") + u_errorName(status));
  }
  out.resize(static_cast<size_t>(n));
  return out;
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
  if (text.empty()) {
    IcuName(code_page);
    return {};
  }
  UConverter* conv = ThreadConverter(code_page);
  Bytes out(code_page == kCodePageUtf8 ? Utf8LengthOfUtf16(text) + 1 : text.size() * 4 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  auto convert = [&] {
    return ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                           reinterpret_cast<const UChar*>(text.data()),
                           static_cast<int32_t>(text.size()), &status);
  };
  int32_t n = convert();
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, '\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv);
    n = convert();
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    throw std::runtime_error(std::string("encoding failed: ") + u_errorName(status));
  }
  out.resize(static_cast<size_t>(n));
  return out;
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
