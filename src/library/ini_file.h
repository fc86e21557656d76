#pragma once

#include <filesystem>

#include "text/code_page.h"

namespace leafcast {

// Ini files with the rules of the Windows profile functions: "[section]"
// lines open a section, "key=value" lines hold values, section and key names
// compare without regard to case, the first match wins, blanks around names and
// values are dropped, and a value in matching quotes loses them when read. A
// line without "=" holds no key; an empty section or key name finds nothing.
//
// The file keeps its encoding when written (UTF-16 or UTF-8 by its byte-order
// mark, UTF-8 when it already is, GBK otherwise); a new file is GBK with CRLF
// line ends, or UTF-8 when GBK cannot hold its text.

// The value, at most 2047 units, or default_value (without trailing blanks)
// when the file, section or key is missing or unreadable.
Text ReadIniString(const std::filesystem::path& file, TextView section, TextView key,
                   TextView default_value);

// Writes key=value into the section, creating the file, section or key as
// needed. The file is replaced atomically. Throws FunctionError("Unable to
// write to FILE") when it cannot be written.
void WriteIniString(const std::filesystem::path& file, TextView section, TextView key,
                    TextView value);

}  // namespace leafcast
