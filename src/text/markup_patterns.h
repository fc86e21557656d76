#pragma once

// Linear-time forms of the markup patterns that a backtracking engine can
// take quadratic or exponential time on: elements and comments that are never
// closed, long runs of blanks before a tag, and the quoted-attribute tag tail
// (?:"|'[^"]*"|'[^']*'|[^>'"]*)+> . Each routine returns exactly what
// ReplaceAll of the pattern quoted above it gives on the same UTF-8 text
// (caseless, multiline, any newline; \s, \w and \d are ASCII), in time linear
// in the size of the text. The ASCII letters of tag names are matched without
// regard to case.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace leafcast::markup {

// <(head|script|iframe|frame|noscript|noframes|option|style)[\s\S]*?<\/\1>  ->  ""
std::string RemoveElements(std::string_view s);

// \s*?<(head|script|iframe|frame|noscript|noframes|option|style|textarea)[^>]*?>[\s\S]*?<\/\1>\s*?
//   ->  ""
std::string RemoveElementsWithBlanks(std::string_view s);

// <\!\-\-\[if[^\]]*?\]>[\s\S]*?<\!\[endif\]\-\->  ->  ""
std::string RemoveConditionalComments(std::string_view s);

// <\!\-\-[\s\S]*?\-\->  ->  ""
std::string RemoveComments(std::string_view s);

// <(br|hr|li|ol|ul|dl|h\d|dd|dt|center|form|table|tr|marquee|div|pre|p|blockquote).*?>  ->  CR LF
std::string BreakAtBlockTags(std::string_view s);

// <\/?(HTML|TITLE|HEAD|BODY|H\d+|DIV|...|META|IFRAME|LABEL)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>  ->  ""
std::string RemoveListedTags(std::string_view s);

// \s*?<(meta|link)([^>]*?)>\s*?  ->  ""
std::string RemoveMetaAndLinks(std::string_view s);

// <\/(div|table|td|p|h\d+|hr|center)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>\s*?  ->  "</\1>" CR LF
std::string BreakAfterClosingBlocks(std::string_view s);

// /<((?:div|table|td|h\d|hr|center)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+)>/is  ->  CR LF "<\1>"
std::string BreakBeforeOpeningBlocks(std::string_view s);

// \s*?<(p|br)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+>\s*?  ->  "<\1>"
std::string BareParagraphAndBreakTags(std::string_view s);

// <(\w+)[^>]*?display\s*?:\s*?none[^>]*?>([\s\S]*?)<\/\1>  ->  "\3" (a group that does not
// exist, so the element goes with its content)
std::string RemoveHiddenElements(std::string_view s);

// \s{2,}  ->  " "
std::string CollapseBlankRuns(std::string_view s);

// [\s\x{3000}]+(\r\n)  ->  "$1"
std::string TrimBlanksBeforeLineBreaks(std::string_view s);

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
