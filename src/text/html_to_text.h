#pragma once

// Turning a downloaded page into plain text.

#include "text/code_page.h"

namespace leafcast {

// The text of a page. Blank input comes back unchanged; input without both
// "<" and ">" (after the named entities are decoded) is text, and only its
// entities are decoded. Otherwise scripts, styles, comments and tags go,
// block tags become line breaks and decimal references are decoded; with
// use_document the text after the tag removal is laid out as a browser
// shows the body (HtmlDocumentText) instead. Then runs of line breaks are
// shortened and blank lines tidied by free_space: 0 or less keeps them, 1
// removes empty and blank lines, 2 or more also removes indentation and
// trailing blanks (the ideographic space U+3000 counts as blank there).
// Time is linear in the size of s. Throws RegexError if the regex engine
// fails, std::runtime_error if the document parser does.
Text HtmlToText(TextView s, int free_space = 0, bool use_document = false);

}  // namespace leafcast
