// The linear forms of the markup patterns against the regex engine running
// the patterns themselves, on many small random pages built from the pieces
// that make the patterns branch.

#include "text/markup_patterns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "text/reg_exp.h"

namespace leafcast {
namespace {

// Fragments chosen so that random joins hit each pattern's branches: tag names in both cases,
// half-open and closing tags, quotes, comment and conditional-comment markers, spacing variants of
// display:none and src=, vertical tab, lone CR and LF, and multi-byte UTF-8 characters, including
// the one the blank patterns list beside \s.
const std::vector<std::string> kPieces = {"<",
                                          ">",
                                          "'",
                                          "\"",
                                          "/",
                                          " ",
                                          "  ",
                                          "\r\n",
                                          "\n",
                                          "\v",
                                          "\t",
                                          "a",
                                          "b",
                                          "p",
                                          "P",
                                          "x",
                                          "_",
                                          "9",
                                          "1",
                                          "=",
                                          "]",
                                          "-",
                                          "div",
                                          "DIV",
                                          "br",
                                          "hr",
                                          "h",
                                          "td",
                                          "table",
                                          "center",
                                          "pre",
                                          "script",
                                          "SCRIPT",
                                          "style",
                                          "textarea",
                                          "</script>",
                                          "</SCRIPT>",
                                          "</div>",
                                          "</p>",
                                          "</td>",
                                          "</b>",
                                          "</divx>",
                                          "<!--",
                                          "-->",
                                          "<!--[if IE]>",
                                          "<!--[IF x]>",
                                          "<![endif]-->",
                                          "<p>",
                                          "<br>",
                                          "<div ",
                                          "<b>",
                                          "display:none",
                                          "DISPLAY : none",
                                          "display",
                                          ":none",
                                          "src",
                                          "src=",
                                          " SRC =",
                                          "srcset=",
                                          "img",
                                          "<img",
                                          "<IMG ",
                                          "meta",
                                          "link",
                                          "<meta",
                                          "</h1>",
                                          "(",
                                          "|",
                                          "\xE3\x80\x80",
                                          "\xC2\x85",
                                          "\xE2\x80\xA8",
                                          "\xC3\xA9",
                                          "\r",
                                          "&",
                                          "<font>",
                                          "</Font>",
                                          "<span>",
                                          "em>",
                                          "<h2>",
                                          "city",
                                          "</td",
                                          "</div"};

std::string RandomPage(std::mt19937& rng, size_t max_pieces) {
  // The piece count is drawn from 0 to max_pieces inclusive, so empty pages are tested too.
  std::uniform_int_distribution<size_t> count(0, max_pieces);
  std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
  std::string s;
  for (size_t n = count(rng); n > 0; --n) s += kPieces[pick(rng)];
  return s;
}

// Prints CR and LF as \r and \n and every other control or non-ASCII byte as \xHH, so a failing
// page fits on one line and shows its exact bytes; byte 0xE3 becomes \xE3.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32 || c >= 127) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One pattern with its options and replacement, paired with the hand-written function that must
// produce the same replaced text; `linear` takes the page and writes the whole result into its
// second argument.
struct Case {
  const char* name;
  const char* pattern;
  RegExOptions options;
  const char* replacement;
  void (*linear)(std::string_view, std::string&);
};

constexpr RegExOptions kPlain = preCaseLess | preMultiLine;
// Shared tail of three tag patterns: one or more runs of quotes, quoted spans or other characters
// that are not >, then the closing >. The [^>'"]* run inside the outer + gives a backtracking
// engine very many ways to split an unclosed tag.
constexpr const char* kTail = R"((?:"|'[^"]*"|'[^']*'|[^>'"]*)+>)";

std::string Listed() {
  // An opening or closing tag for any listed element name, followed by the shared tail; kTail is a
  // plain pointer, so the first part is made a std::string to concatenate.
  return std::string(
             R"(<\/?(HTML|TITLE|HEAD|BODY|H\d+|DIV|BLOCKQUOTE|EM|STRONG|CITE|CODE|SAMP|ABBR|KBD|VAR|DFN|ADDRESS|BIG|SMALL|B|I|U|S|SUB|SUP|TT|PRE|CENTER|BLINK|FONT|BASEFONT|A|MAP|IMG|AREA|EMBED|P|HR|NOBR|WBR|UL|LI|OL|DL|DT|DD|MENU|DIR|BR|FORM|INPUT|SELECT|OPTION|TEXTAREA|TABLE|TR|TD|TH|CAPTION|FRAMESET|FRAME|NOFRAMES|ISINDEX|BASE|LINK|META|IFRAME|LABEL))") +
         kTail;
}

// Reference result: the regex engine runs the pattern over the subject with ReplaceAll and returns
// the rewritten subject; it may throw RegexError when the engine gives up backtracking.
std::string Oracle(const std::string& pattern, RegExOptions options, const char* replacement,
                   const std::string& subject) {
  TRegExp re;
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  re.ReplaceAll(replacement);
  return re.Subject();
}

TEST(MarkupPatterns, EachLinearFormReplacesAsItsPatternDoes) {
  // These patterns are built at run time and held in locals because Case keeps only c_str()
  // pointers, which stay valid only while the strings live, here until the loop ends.
  const std::string closing =
      std::string(R"(<\/(div|table|td|p|h\d+|hr|center))") + kTail + R"(\s*?)";
  // This case alone uses single-line mode instead of multi-line; group 1 captures the tag name
  // with its attributes, and the replacement writes it back after a CRLF.
  const std::string opening = R"(<((?:div|table|td|h\d|hr|center)(?:"|'[^"]*"|'[^']*'|[^>'"]*)+)>)";
  const std::string bare = std::string(R"(\s*?<(p|br))") + kTail + R"(\s*?)";
  const std::string listed = Listed();
  const Case cases[] = {
      {"elements", R"(<(head|script|iframe|frame|noscript|noframes|option|style)[\s\S]*?<\/\1>)",
       kPlain, "", markup::RemoveElements},
      {"elements with blanks",
       R"(\s*?<(head|script|iframe|frame|noscript|noframes|option|style|textarea)[^>]*?>[\s\S]*?<\/\1>\s*?)",
       kPlain, "", markup::RemoveElementsWithBlanks},
      {"conditional comments", R"(<\!\-\-\[if[^\]]*?\]>[\s\S]*?<\!\[endif\]\-\->)", kPlain, "",
       markup::RemoveConditionalComments},
      {"comments", R"((<\!\-\-[\s\S]*?\-\->))", kPlain, "", markup::RemoveComments},
      {"block breaks",
       R"(<(br|hr|li|ol|ul|dl|h\d|dd|dt|center|form|table|tr|marquee|div|pre|p|blockquote).*?>)",
       kPlain, "\r\n", markup::BreakAtBlockTags},
      {"listed tags", listed.c_str(), kPlain, "", markup::RemoveListedTags},
      {"meta and link", R"(\s*?<(meta|link)([^>]*?)>\s*?)", kPlain, "", markup::RemoveMetaAndLinks},
      {"closing blocks", closing.c_str(), kPlain, "</\\1>\r\n", markup::BreakAfterClosingBlocks},
      {"opening blocks", opening.c_str(), preCaseLess | preSingleLine, "\r\n<\\1>",
       markup::BreakBeforeOpeningBlocks},
      {"p and br", bare.c_str(), kPlain, "<\\1>", markup::BareParagraphAndBreakTags},
      {"hidden elements", R"(<(\w+)[^>]*?display\s*?:\s*?none[^>]*?>([\s\S]*?)<\/\1>)", kPlain,
       "\\3", markup::RemoveHiddenElements},
      {"blanks before line breaks", "[\\s\xE3\x80\x80]+(\\r\\n)", kPlain, "$1",
       markup::TrimBlanksBeforeLineBreaks},
      {"blank runs", R"(\s{2,})", kPlain, " ", markup::CollapseBlankRuns},
      {"line break characters", R"([\r\n])", kPlain, "", markup::RemoveLineBreakCharacters},
      {"tags across blanks", R"(>\s+<)", kPlain, "><", markup::JoinTagsAcrossBlanks},
      {"block closers", R"(<\/(p|td|div)>[\r\n\s\t]*?)", kPlain, "", markup::RemoveBlockClosers},
      {"inline tags", R"(<\/?(font|strong|u|i|b|city|BIG|EM|body|html|span|h\d)>)", kPlain, "",
       markup::RemoveInlineTags},
      {"line break runs", R"([\r\n]+)", kPlain, "\r", markup::OneCrPerLineBreakRun},
      {"blanks after line breaks", "(\\r\\n)[\\s\xE3\x80\x80]+", kPlain, "$1",
       markup::DropBlanksAfterLineBreaks},
      {"blank lines", "(\\r\\n)[\\s\xE3\x80\x80]*(\\r\\n)", kPlain, "\r\n", markup::JoinBlankLines},
  };
  // A fixed seed makes failing pages repeatable; one generator is shared by all cases in order, so
  // adding or reordering a case changes the pages every later case sees.
  std::mt19937 rng(20261216);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int failures = 0;
    int skipped = 0;
    // Each case tries 4000 pages, the first half of up to 12 pieces and the rest of up to 40, and
    // stops after three failures so a broken form does not flood the output.
    for (int i = 0; i < 4000 && failures < 3; ++i) {
      std::string page = RandomPage(rng, i < 2000 ? 12 : 40);
      std::string expected;
      try {
        expected = Oracle(c.pattern, c.options, c.replacement, page);
      } catch (const RegexError&) {
        // The pattern itself gave up backtracking on this page.
        ++skipped;
        continue;
      }
      // Preset to a non-empty value so that a form which appends to its output, or leaves it
      // untouched, fails.
      std::string got = "stale";
      c.linear(page, got);
      if (got != expected) {
        ++failures;
        ADD_FAILURE() << "page: " << Escape(page) << "\nexpected: " << Escape(expected)
                      << "\ngot:      " << Escape(got);
      }
    }
    // Fewer than a tenth of the 4000 pages may be skipped, so most comparisons are real.
    EXPECT_LT(skipped, 400);
  }
}

TEST(MarkupPatterns, ImageTagsAreTheMatchesOfTheImagePattern) {
  // The \1 back-reference makes the closing quote match the opening one, or match nothing when the
  // value is unquoted; the url group holds the value.
  const char* pattern = R"(<img[\s\S]*?\bsrc\s*=\s*(\"|\'|)(?<url>[^(>|\"|\'|\s)]*)\1(?:[^>])*>)";
  std::mt19937 rng(7);
  int failures = 0;
  for (int i = 0; i < 6000 && failures < 3; ++i) {
    std::string page = RandomPage(rng, i < 3000 ? 12 : 40);
    TRegExp re;
    re.SetOptions(preCaseLess);
    re.SetRegEx(pattern);
    re.SetSubject(page);
    int url = re.NamedSubExpression("url");
    std::string expected, got;
    // Each match is recorded as its 0-based start, length and url text, taking the engine's offset
    // less one; FindImgTags' results in the same form must give the same string, so count, order
    // and every span must agree. For a page that is just <img src=a>, both sides must give
    // "0+11[a] ".
    for (bool found = re.Match(); found; found = re.MatchAgain()) {
      expected += std::to_string(re.MatchedExpressionOffset() - 1) + "+" +
                  std::to_string(re.MatchedExpressionLength()) + "[" + re.SubExpressions(url) +
                  "] ";
    }
    for (const markup::ImgTag& tag : markup::FindImgTags(page)) {
      got += std::to_string(tag.begin) + "+" + std::to_string(tag.end - tag.begin) + "[" +
             page.substr(tag.url_begin, tag.url_end - tag.url_begin) + "] ";
    }
    if (got != expected) {
      ++failures;
      ADD_FAILURE() << "page: " << Escape(page) << "\nexpected: " << expected
                    << "\ngot:      " << got;
    }
  }
}

// Hostile pages that make the patterns themselves backtrack for ages: every
// linear form finishes all of them together within a few seconds even on a
// loaded machine (the engine alone would need hours).
TEST(MarkupPatterns, HostilePagesFinish) {
  const size_t n = 400'000;
  std::vector<std::string> pages = {
      "<b" + std::string(n, '\'') + std::string(n / 4, '"'),
      "<br " + std::string(n, 'x') + "'\"'\"'\"'\"",
      [&] {
        // Repeated quote pairs inside a tag that never closes.
        std::string s = "<b ";
        for (size_t i = 0; i < n / 4; ++i) s += "'\" x";
        return s;
      }(),
      [&] {
        std::string s;
        // Many comment openers that never close, ending in a <script with no end tag.
        for (size_t i = 0; i < n / 8; ++i) s += "<!--<scr";
        return s + "ipt";
      }(),
      std::string(n, ' ') + "<x",
      [&] {
        std::string s;
        // Many tags that look hidden but have no closing element, then a vertical tab before the
        // last >.
        for (size_t i = 0; i < n / 20; ++i) s += "<a display:none>";
        return s + "\v>";
      }(),
      "<" + std::string(n, 'a') + " display:none>" + "</a>",
      [&] {
        std::string s;
        // Runs of <p< that each start a tag, with the only > at the very end.
        for (size_t i = 0; i < n / 3; ++i) s += "<p<";
        return s + "\v>";
      }(),
      std::string(n, ' ') + "x\r\n",
  };
  auto start = std::chrono::steady_clock::now();
  size_t total = 0;
  std::string out;
  // Each form runs on each page with `out` reused; adding the output sizes and the image-tag
  // counts gives the final check something that must be non-zero.
  for (const std::string& page : pages) {
    for (auto* f :
         {markup::RemoveElements, markup::RemoveElementsWithBlanks,
          markup::RemoveConditionalComments, markup::RemoveComments, markup::BreakAtBlockTags,
          markup::RemoveListedTags, markup::RemoveMetaAndLinks, markup::BreakAfterClosingBlocks,
          markup::BreakBeforeOpeningBlocks, markup::BareParagraphAndBreakTags,
          markup::RemoveHiddenElements, markup::TrimBlanksBeforeLineBreaks,
          markup::CollapseBlankRuns, markup::JoinTagsAcrossBlanks, markup::RemoveBlockClosers,
          markup::RemoveInlineTags, markup::DropBlanksAfterLineBreaks, markup::JoinBlankLines}) {
      f(page, out);
      total += out.size();
    }
    total += markup::FindImgTags(page).size();
  }
  EXPECT_GT(total, 0u);
  // The whole sweep, 9 pages by 18 forms plus the image search, must finish within one minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace leafcast
