// HtmlToText and AnalyzeContent against the same pipelines written with the
// regex engine running each pattern (the routines for patterns that can
// backtrack without bound stand in for those, as their own tests check
// them), on random pages made of the constructs the steps react to and on
// one large page of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/tag_by_tag_marking.h"
#include "text/content_extraction.h"
#include "text/html_entities.h"
#include "text/html_to_text.h"
#include "text/markup_patterns.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"

namespace leafcast {
namespace {

// The fragments cover line-break combinations, named and numeric entities (some malformed),
// multi-byte UTF-8 sequences, and tags that the pipeline steps remove, keep or break at.
const std::vector<std::string> kPieces = {"<",
                                          ">",
                                          "'",
                                          "\"",
                                          "/",
                                          " ",
                                          "  ",
                                          "\r\n",
                                          "\n",
                                          "\t",
                                          "\v",
                                          "a",
                                          "b",
                                          "p",
                                          "x",
                                          "9",
                                          "&",
                                          "&#",
                                          "&#65;",
                                          "&#55357;",
                                          "&#56832;",
                                          "&#20320",
                                          "&nbsp;",
                                          "&NBSP;",
                                          "&amp;",
                                          "&amp;lt;",
                                          "&lt;",
                                          "&gt;",
                                          "&ldquo;",
                                          ";",
                                          "\xF0\x9F\x98\x80",
                                          "\xE4\xBD\xA0",
                                          "\xE3\x80\x80",
                                          "\xC3\xA9",
                                          "<p>",
                                          "</p>",
                                          "<br>",
                                          "<br/>",
                                          "<div>",
                                          "</div>",
                                          "<div class='c'>",
                                          "<td>",
                                          "</td>",
                                          "<b>",
                                          "</b>",
                                          "<font>",
                                          "</FONT>",
                                          "<span>",
                                          "<h1>",
                                          "</h2>",
                                          "<script>",
                                          "</script>",
                                          "<style>",
                                          "</style>",
                                          "<!--",
                                          "-->",
                                          "<!--[if IE]>",
                                          "<![endif]-->",
                                          "<img src=a.png>",
                                          "<IMG SRC='b.jpg'>",
                                          "<img src=\"/c.gif\" alt=x>",
                                          "<div style=\"display:none\">",
                                          "<meta x>",
                                          "<link y>",
                                          "<head>",
                                          "</head>",
                                          "<body>",
                                          "copyright ",
                                          "All Rights Reserved",
                                          "<table>",
                                          "<tr>",
                                          "<center>",
                                          "<li>",
                                          "<pre>",
                                          "\r",
                                          "\r\n\r\n",
                                          "\n\r\n\r\n\r",
                                          "\n\n\n",
                                          "\r\r\r",
                                          " \r\n ",
                                          "<a href=x>",
                                          "</a>",
                                          "text text text",
                                          "\xE4\xB8\xAD\xE6\x96\x87\xE6\xAE\xB5"};

// Builds 0 to pieces random fragments; because rng is shared, each seed gives a fixed sequence of
// pages.
std::string RandomPage(std::mt19937& rng, size_t pieces) {
  std::string s;
  for (size_t n = rng() % (pieces + 1); n > 0; --n) s += kPieces[rng() % kPieces.size()];
  return s;
}

std::string Rx(const std::string& text, const char* pattern, const char* replacement,
               RegExOptions options = kDefaultRegExOptions) {
  TRegExp re;
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(text);
  // If ReplaceAll finds no match, the input is returned unchanged; regex errors propagate.
  return re.ReplaceAll(replacement) ? re.Subject() : text;
}

// Case-insensitive search, unlike Rx's default options.
bool Found(const std::string& text, const char* pattern) {
  TRegExp re;
  re.SetOptions(preCaseLess);
  re.SetRegEx(pattern);
  re.SetSubject(text);
  return re.Match();
}

// Runs an output-parameter routine into a fresh string.
std::string Linear(void (*routine)(std::string_view, std::string&), const std::string& s) {
  std::string out;
  routine(s, out);
  return out;
}

// Trims bytes up to 32 at both ends; multi-byte characters such as the ideographic space are not
// touched.
std::string TrimmedControls(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// U+3000 IDEOGRAPHIC SPACE in UTF-8.
#define IDEOGRAPHIC_SPACE "\xE3\x80\x80"

// Pages with markup only: the plain-text path is a separate branch.
Text ReferenceHtmlToText(TextView s, int free_space) {
  // Named entities are decoded here, but numeric entities only after the markup routines,
  // mirroring HtmlToText step by step.
  std::string text = TextToUtf8(s);
  DecodeNamedEntities(text);
  text = Rx(text, "[\\r\\n]", "");
  // Tabs become spaces before whitespace runs collapse, so "a\t\tb" ends as "a b".
  text = Rx(text, "\\t", " ");
  text = Rx(text, "\\s{2,}", " ");
  for (auto* routine :
       {markup::RemoveElements, markup::RemoveConditionalComments, markup::RemoveComments,
        markup::BreakAtBlockTags, markup::RemoveListedTags}) {
    text = Linear(routine, text);
  }
  text = TextToUtf8(DecodeNumericEntities(Utf8ToText(text)));
  text = TrimmedControls(text);
  // Runs of three or more "\n\r" pairs shrink to one blank line. Runs of three or more \n or \r
  // become one "\r\n", so "\n\n\n" becomes "\r\n".
  text = Rx(text, "(\\n\\r){3,}", "\r\n\r\n");
  text = Rx(text, "\\n{3,}", "\r\n");
  text = Rx(text, "\\r{3,}", "\r\n");
  if (free_space == 1) {
    // The replacement repeats until the text no longer changes.
    for (std::string before; before != text;) {
      before = text;
      text = Rx(text, "(\\r\\n)[\\s" IDEOGRAPHIC_SPACE "]*(\\r\\n)", "\r\n");
    }
  } else if (free_space >= 2) {
    // Whitespace after and before each break is removed, then ideographic spaces at the very start
    // or end.
    text = Rx(text, "(\\r\\n)[\\s" IDEOGRAPHIC_SPACE "]+", "$1");
    text = Rx(text, "[\\s" IDEOGRAPHIC_SPACE "]+(\\r\\n)", "$1");
    text = Rx(text, "(^" IDEOGRAPHIC_SPACE "|" IDEOGRAPHIC_SPACE "$)+?", "");
  }
  return Utf8ToText(TrimmedControls(text));
}

// Counts UTF-16 units: a 4-byte emoji counts 2, a 3-byte CJK character counts 1.
int64_t Utf16Length(const std::string& s) { return static_cast<int64_t>(Utf8ToText(s).size()); }

// Rounds half to even for a >= 0 and b > 0: 5/2 keeps q = 2 because q is even, while 7/2 rounds q
// = 3 up to 4.
int64_t DivideRoundEven(int64_t a, int64_t b) {
  int64_t q = a / b, r = a % b;
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  return q;
}

// Lowers ASCII letters only; UTF-8 bytes are left alone.
std::string Lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return s;
}

// With the default tuning.
Text ReferenceAnalyzeContent(TextView content, TextView abs_url, int index_pre) {
  if (content.empty()) return {};
  std::string text = TextToUtf8(content);
  // Drops everything before "</head>", or before "<body" when there is no "</head>", and keeps the
  // tag itself.
  size_t cut = Lower(text).find("</head>");
  if (cut == std::string::npos) cut = Lower(text).find("<body");
  if (cut != std::string::npos) text.erase(0, cut);
  text = Linear(markup::RemoveElementsWithBlanks, text);
  text = Linear(markup::RemoveMetaAndLinks, text);
  text = Linear(markup::RemoveConditionalComments, text);
  text = Linear(markup::RemoveComments, text);
  text = Rx(text, "[\\r\\n]", "");
  // With line breaks gone, whitespace between adjacent tags is removed too.
  text = Rx(text, ">\\s+<", "><");
  text = Linear(markup::BreakAfterClosingBlocks, text);
  text = Linear(markup::BreakBeforeOpeningBlocks, text);
  text = Linear(markup::BareParagraphAndBreakTags, text);
  text = Linear(markup::RemoveHiddenElements, text);
  text = Rx(text, "<\\/(p|td|div)>[\\r\\n\\s\\t]*?", "");
  text = Rx(text, "<\\/?(font|strong|u|i|b|city|BIG|EM|body|html|span|h\\d)>", "");
  text = Rx(text, "<\\/(p|td|div)>[\\r\\n\\s\\t]*?", "");
  // Every remaining run of breaks becomes one CR, the separator the split below uses.
  text = Rx(text, "[\\r\\n]+", "\r");

  std::vector<std::string> lines;
  // Splits on CR, always giving at least one line.
  for (size_t from = 0;;) {
    size_t cr = text.find('\r', from);
    lines.push_back(text.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
    if (cr == std::string::npos) break;
    from = cr + 1;
  }
  struct Candidate {
    size_t line;
    int64_t score;
  };
  std::vector<Candidate> candidates;
  int64_t total_tags = 0, best_len = -1, auto_score = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (TrimmedControls(lines[i]).empty()) continue;
    TRegExp re;
    re.SetOptions(preCaseLess | preSingleLine);
    re.SetRegEx("<[^>]*?>");
    re.SetSubject(lines[i]);
    const std::vector<std::string> pieces = re.Split(0);
    const auto tags = static_cast<int64_t>(pieces.size()) - 1;
    int64_t len = 0;
    // len is twice the UTF-16 length of the text between tags. For "<a href=x>text text text</a>"
    // there are 2 tags and len = 28, so the score is DivideRoundEven(2000, 28) = 71.
    for (const std::string& piece : pieces) len += 2 * Utf16Length(TrimmedControls(piece));
    // Lines with no text are kept only if they hold an <img, with score 0.
    if (len == 0 && Lower(lines[i]).find("<img") == std::string::npos) continue;
    const int64_t score = len == 0 ? 0 : DivideRoundEven(tags * 1000, len);
    candidates.push_back({i, score});
    if (len > 0) total_tags += tags;
    // In auto mode, the threshold becomes the score of the line with the most text among scores
    // 1..49. If no line qualifies it stays -1, every positive score then exceeds it, and nothing
    // is picked directly.
    if (index_pre == -1 && score > 0 && score < 50 && len > best_len) {
      best_len = len;
      auto_score = score;
    }
  }
  const int64_t threshold = index_pre == -1 ? auto_score : index_pre;
  std::vector<bool> picked(candidates.size(), false);
  // stop_at is a tenth of all tags on text lines, rounded half to even.
  const int64_t stop_at = DivideRoundEven(total_tags, 10);
  size_t last_pick = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const std::string& line = lines[candidates[k].line];
    if (candidates[k].score == 0) continue;
    // In auto mode, once last_pick is nonzero, scanning stops when the line's '<' count times its
    // distance from the last pick (plus one) exceeds stop_at.
    if (index_pre == -1 && last_pick > 0 &&
        std::count(line.begin(), line.end(), '<') * static_cast<int64_t>(k - last_pick + 1) >
            stop_at) {
      break;
    }
    const std::string lower = Lower(line);
    // Lines above the threshold are skipped, as are lines containing any of the three footer
    // markers.
    if (candidates[k].score > threshold || lower.find("copyright ") != std::string::npos ||
        lower.find("all rights reserved") != std::string::npos ||
        lower.find("icp\xE5\xA4\x87") != std::string::npos) {
      continue;
    }
    picked[k] = true;
    last_pick = k;
    // A pick also pulls in up to two earlier candidates: those with score 0 (image lines), those
    // with a bare div, br, p or heading tag, and those with a <div whose score is at most three
    // times the threshold.
    for (size_t back = 1; back <= 2 && back <= k; ++back) {
      const size_t j = k - back;
      const std::string& near = lines[candidates[j].line];
      if (!picked[j] && (candidates[j].score == 0 || Found(near, "<(div|br|p|h\\d)>") ||
                         (candidates[j].score <= 3 * threshold && Found(near, "<(div)")))) {
        picked[j] = true;
      }
    }
  }
  std::string result;
  size_t prev = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (!picked[k]) continue;
    const size_t at = candidates[k].line;
    // When consecutive picked lines are fewer than four lines apart, the lines between them are
    // considered for inclusion as well.
    if (prev > 0 && at - prev < 4) {
      for (size_t m = prev + 1; m < at; ++m) {
        if (!(m < picked.size() && picked[m])) result += lines[m];
      }
    }
    result += lines[at];
    prev = at;
  }
  // Images are marked relative to abs_url only when a URL is given and the result holds an <img.
  if (abs_url.empty() || Lower(result).find("<img") == std::string::npos) {
    return Utf8ToText(result);
  }
  return testing::MarkTagByTag(Utf8ToText(result), abs_url);
}

AnalyzeContentOptions Quiet() {
  AnalyzeContentOptions options;
  options.write_diagnostics = false;
  return options;
}

// 2000 short pages (up to 30 fragments) and 1000 long ones (up to 300), each starting with "<p>"
// so the markup branch runs. Each is compared for free_space 0 to 2, then the concatenation of all
// pages is compared too.
TEST(HtmlToText, AgreesWithThePatternPipeline) {
  std::mt19937 rng(2026);
  std::string large;
  for (int i = 0; i < 3000; ++i) {
    std::string page = "<p>" + RandomPage(rng, i < 2000 ? 30 : 300);
    large += page;
    const Text text = Utf8ToText(page);
    for (int free_space = 0; free_space <= 2; ++free_space) {
      ASSERT_EQ(HtmlToText(text, free_space), ReferenceHtmlToText(text, free_space))
          << "free space " << free_space << ", page: " << page;
    }
  }
  const Text text = Utf8ToText(large);
  for (int free_space = 0; free_space <= 2; ++free_space) {
    EXPECT_EQ(HtmlToText(text, free_space), ReferenceHtmlToText(text, free_space));
  }
}

// Each page is checked in auto mode with a URL and with a fixed threshold of 5 without one; the
// large concatenated page uses a threshold of 40.
TEST(AnalyzeContent, AgreesWithThePatternPipeline) {
  std::mt19937 rng(2027);
  std::string large;
  for (int i = 0; i < 1500; ++i) {
    const std::string page = RandomPage(rng, i < 1000 ? 40 : 300);
    large += page;
    const Text text = Utf8ToText(page);
    ASSERT_EQ(AnalyzeContent(text, u"http://h/a/b.html", -1, Quiet()),
              ReferenceAnalyzeContent(text, u"http://h/a/b.html", -1))
        << page;
    ASSERT_EQ(AnalyzeContent(text, u"", 5, Quiet()), ReferenceAnalyzeContent(text, u"", 5)) << page;
  }
  const Text text = Utf8ToText(large);
  EXPECT_EQ(AnalyzeContent(text, u"http://h/a/b.html", -1, Quiet()),
            ReferenceAnalyzeContent(text, u"http://h/a/b.html", -1));
  EXPECT_EQ(AnalyzeContent(text, u"", 40, Quiet()), ReferenceAnalyzeContent(text, u"", 40));
}

}  // namespace
}  // namespace leafcast
