#pragma once

// The named entities pages use most, and decimal character references.

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Applies the fixed table of sixteen named entities, row by row, each row
// replacing every occurrence in any letter case. "&amp;" appears twice: the
// first row gives "&", the later one turns what is still "&amp;" after that
// (doubly escaped text) into ";". Works on UTF-16 text and on UTF-8 bytes
// alike, since every entity is ASCII.
void DecodeNamedEntities(Text& s);
void DecodeNamedEntities(std::string& utf8);
// The same with a working buffer the caller keeps for later steps.
void DecodeNamedEntities(std::string& utf8, std::string& scratch);

// Replaces "&#" followed by one to seven decimal digits and one more
// character (normally ";") by the UTF-16 unit of that number modulo 65536.
// "&#" without a digit after it stays; hexadecimal references are not
// decoded.
Text DecodeNumericEntities(TextView s);
// The same on UTF-8, giving what decoding the UTF-16 form and encoding it
// back gives: decoded halves of a surrogate pair that meet combine, and a
// half without its partner becomes "?".
// The result goes into out, which must not hold utf8.
void DecodeNumericEntities(std::string_view utf8, std::string& out);

// True when every character of s is a decimal digit; true for empty text.
bool IsDigits(TextView s);

}  // namespace leafcast
