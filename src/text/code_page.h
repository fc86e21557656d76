#pragma once

// Text and bytes, and the code pages that turn one into the other.
//
// Text that a script or a page can see is UTF-16, because positions and lengths
// are counted in UTF-16 units there. Bytes are std::string. The system's "ANSI"
// code page is GBK (936).

#include <string>
#include <string_view>

namespace leafcast {

using Text = std::u16string;
using TextView = std::u16string_view;
using Bytes = std::string;

enum CodePage : int {
  kCodePageGbk = 936,
  kCodePageBig5 = 950,
  kCodePageUtf16Le = 1200,
  kCodePageUtf16Be = 1201,
  kCodePageAscii = 20127,
  kCodePageUtf8 = 65001,
  kCodePageAnsi = kCodePageGbk,
};

// Decodes bytes in a code page; bytes that are not valid there become U+FFFD
// (a trailing odd byte of UTF-16 is dropped).
// Throws std::invalid_argument for a code page the system does not know.
Text Decode(std::string_view bytes, int code_page);

// Encodes text in a code page; characters the code page has no form for become
// "?", its default character (lone surrogates too).
Bytes Encode(TextView text, int code_page);

// Appends the UTF-16 form of UTF-8 bytes to out, keeping what out held (as Decode).
void AppendUtf8AsText(std::string_view bytes, Text& out);

// Appends the UTF-8 form of text to out, keeping what out held (as Encode).
void AppendTextAsUtf8(TextView text, Bytes& out);

inline Text Utf8ToText(std::string_view bytes) { return Decode(bytes, kCodePageUtf8); }
inline Bytes TextToUtf8(TextView text) { return Encode(text, kCodePageUtf8); }
inline Text AnsiToText(std::string_view bytes) { return Decode(bytes, kCodePageAnsi); }
inline Bytes TextToAnsi(TextView text) { return Encode(text, kCodePageAnsi); }

// Literal helper for tests and fixed texts written in UTF-8 source.
inline Text T(std::string_view utf8) { return Utf8ToText(utf8); }

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// True when some byte is above 127.
bool HasNonAscii(std::string_view bytes);

// The code page the rule for text files below picks for these bytes:
// kCodePageUtf16Le, kCodePageUtf16Be, kCodePageUtf8 or kCodePageGbk.
int TextFileCodePage(std::string_view bytes);

// The rule for text files: a byte-order mark decides (UTF-16 LE, UTF-16 BE,
// UTF-8; the mark is dropped); without one, valid UTF-8 that is not plain ASCII
// is UTF-8, anything else is GBK.
Text DecodeTextFileBytes(std::string_view bytes);

}  // namespace leafcast
