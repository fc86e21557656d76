#pragma once

// The text a browser shows for a page: the innerText of its body.

#include <string>
#include <string_view>

namespace leafcast {

// Parses UTF-8 markup as a browser does and lays out the text of the body:
// scripts, styles and other unrendered elements are dropped, character
// references are decoded, runs of white space (line breaks included) become
// one space except inside pre and textarea, br gives a line break, block
// elements start and end lines (a paragraph is set off by an empty line),
// table cells are separated by tabs. Line breaks are CR LF. Nesting depth is
// not limited. Throws std::runtime_error when the parser cannot allocate its
// tree.
std::string HtmlDocumentText(std::string_view html);

}  // namespace leafcast
