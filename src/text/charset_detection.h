#pragma once

// Turning a downloaded page body into text by the charset a script asks for.

#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Whether a page is UTF-8 by the "CHECK" rule: the head (the body read as
// GBK up to "</head>", or its first 500 characters without one; spaces
// removed, lower case) or the HTTP charset parameter decides, and a GBK or
// GB2312 declaration wins over a UTF-8 one. A quoted value
// (charset="utf-8") does not count as a declaration in the head.
bool PageIsUtf8(std::string_view body, TextView http_charset);

// The body as text, by `charset` (compared without regard to case): "" or
// "CHECK" detect with PageIsUtf8; "UTF-8" decodes UTF-8; "GBK" and "GB2312"
// decode GBK; "BIG5" reads Big5 and converts it to simplified Chinese as GBK;
// anything else decodes GBK. Where UTF-8 is decoded a byte-order mark (UTF-8,
// UTF-16 LE or BE) selects the encoding and is skipped.
Text DecodePageBody(std::string_view body, TextView charset, TextView http_charset);

}  // namespace leafcast
