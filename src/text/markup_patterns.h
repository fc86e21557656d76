#pragma once

// Linear-time forms of the markup patterns that a backtracking engine can
// take quadratic or exponential time on: elements and comments that are never
// closed, long runs of blanks before a tag, and the quoted-attribute tag tail
// (?:"|'[^"]*"|'[^']*'|[^>'"]*)+> ; and simple patterns that a large page
// replaces faster without the engine. Each routine gives exactly what
// ReplaceAll of the pattern quoted above it gives on the same UTF-8 text
// (caseless, multiline, any newline; \s, \w and \d are ASCII), in time linear
// in the size of the text. The ASCII letters of tag names are matched without
// regard to case.
//
// Each routine writes its result into `out`, clearing it first and reusing
// its memory; `out` must not hold s. Apply chains them over two buffers.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace leafcast::markup {

// <(head|script|iframe|frame|noscript|noframes|option|style)[\s\S]*?<\/\1>  ->  ""
void RemoveElements(std::string_view s, std::string& out);

// \s*?<(head|script|iframe|frame|noscript|noframes|option|style|textarea)[^>]*?>[\s\S]*?<\/\1>\s*?
//   ->  ""
void RemoveElementsWithBlanks(std::string_view s, std::string& out);

// <\!\-\-\[if[^\]]*?\]>[\s\S]*?<\!\[endif\]\-\->  ->  ""
void RemoveConditionalComments(std::string_view s, std::string& out);

// <\!\-\-[\s\S]*?\-\->  ->  ""
void RemoveComments(std::string_view s, std::string& out);

// <(br|hr|li|ol|ul|dl|h\d|dd|dt|center|form|table|tr|marquee|div|pre|p|blockquote).*?>  ->  CR LF
void BreakAtBlockTags(std::string_view s, std::string& out);

// <\/?(HTML|TITLE|HEAD|BODY|H\d+|DIV|...|META|IFRAME|LABEL)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>  ->  ""
void RemoveListedTags(std::string_view s, std::string& out);

// \s*?<(meta|link)([^>]*?)>\s*?  ->  ""
void RemoveMetaAndLinks(std::string_view s, std::string& out);

// <\/(div|table|td|p|h\d+|hr|center)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>\s*?  ->  "</\1>" CR LF
void BreakAfterClosingBlocks(std::string_view s, std::string& out);

// /<((?:div|table|td|h\d|hr|center)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+)>/is  ->  CR LF "<\1>"
void BreakBeforeOpeningBlocks(std::string_view s, std::string& out);

// \s*?<(p|br)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>\s*?  ->  "<\1>"
void BareParagraphAndBreakTags(std::string_view s, std::string& out);

// <(\w+)[^>]*?display\s*?:\s*?none[^>]*?>([\s\S]*?)<\/\1>  ->  "\3" (a group that does not
// exist, so the element goes with its content)
void RemoveHiddenElements(std::string_view s, std::string& out);

// \s{2,}  ->  " "
void CollapseBlankRuns(std::string_view s, std::string& out);

// [\r\n]  ->  ""
void RemoveLineBreakCharacters(std::string_view s, std::string& out);

// >\s+<  ->  "><"
void JoinTagsAcrossBlanks(std::string_view s, std::string& out);

// <\/(p|td|div)>[\r\n\s\t]*?  ->  ""
void RemoveBlockClosers(std::string_view s, std::string& out);

// <\/?(font|strong|u|i|b|city|BIG|EM|body|html|span|h\d)>  ->  ""
void RemoveInlineTags(std::string_view s, std::string& out);

// [\r\n]+  ->  CR
void OneCrPerLineBreakRun(std::string_view s, std::string& out);

// (\r\n)[\s\x{3000}]+  ->  "$1"
void DropBlanksAfterLineBreaks(std::string_view s, std::string& out);

// (\r\n)[\s\x{3000}]*(\r\n)  ->  CR LF (shorter than s exactly when something matched)
void JoinBlankLines(std::string_view s, std::string& out);

// [\s\x{3000}]+(\r\n)  ->  "$1"
void TrimBlanksBeforeLineBreaks(std::string_view s, std::string& out);

// Replaces text by what routine makes of it; the old text becomes the
// scratch of the next step. A chain of routines over a large page so touches
// two buffers instead of allocating a fresh one per step (fresh memory of a
// large buffer costs a page fault per 4 KB).
inline void Apply(void (*routine)(std::string_view, std::string&), std::string& text,
                  std::string& scratch) {
  routine(text, scratch);
  text.swap(scratch);
}

// The first position at or after from that starts `word` (lower-case ASCII
// letters, other bytes as they are) in any letter case, or npos.
size_t FindNoCase(std::string_view s, size_t from, std::string_view word);

// One match of <img[\s\S]*?\bsrc\s*=\s*(\"|\'|)(?<url>[^(>|\"|\'|\s)]*)\1(?:[^>])*> :
// byte ranges of the whole match and of the url group.
struct ImgTag {
  size_t begin = 0;
  size_t end = 0;
  size_t url_begin = 0;
  size_t url_end = 0;
};

// The matches of that pattern in order, each search continuing after the
// previous match.
std::vector<ImgTag> FindImgTags(std::string_view s);

}  // namespace leafcast::markup
