#include "text/content_extraction.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/abs_path.h"
#include "text/markup_patterns.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"
#include "text/string_utils.h"
#include "text/text_file.h"

namespace leafcast {
namespace {

constexpr size_t npos = std::string_view::npos;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view TrimControls(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Length in UTF-16 units, as scripts count it.
int64_t Utf16Length(std::string_view utf8) {
  int64_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

// a / b rounded to the nearest integer, halves to even (b > 0, a >= 0).
int64_t DivideRoundEven(int64_t a, int64_t b) {
  int64_t q = a / b, r = a % b;
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  return q;
}

void Replace(TRegExp& re, std::string& text, RegExOptions options, std::string_view pattern,
             std::string_view replacement) {
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(text);
  if (re.ReplaceAll(replacement)) text = re.Subject();
}

bool Matches(TRegExp& re, std::string_view subject, std::string_view pattern) {
  re.SetOptions(preCaseLess);
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  return re.Match();
}

constexpr RegExOptions kPlain = kDefaultRegExOptions;

// The page as one line per block element, lines separated by CR.
std::string Flatten(TRegExp& re, std::string text) {
  const std::string lower = LowerAscii(text);
  size_t cut = lower.find("</head>");
  if (cut == npos) cut = lower.find("<body");
  if (cut != npos) text.erase(0, cut);

  // Several of these patterns backtrack without bound on hostile pages;
  // their linear forms give the same result.
  text = markup::RemoveElementsWithBlanks(text);
  text = markup::RemoveMetaAndLinks(text);
  text = markup::RemoveConditionalComments(text);
  text = markup::RemoveComments(text);
  Replace(re, text, kPlain, "[\\r\\n]", "");
  Replace(re, text, kPlain, ">\\s+<", "><");
  text = markup::BreakAfterClosingBlocks(text);
  text = markup::BreakBeforeOpeningBlocks(text);
  text = markup::BareParagraphAndBreakTags(text);
  text = markup::RemoveHiddenElements(text);
  Replace(re, text, kPlain, "<\\/(p|td|div)>[\\r\\n\\s\\t]*?", "");
  Replace(re, text, kPlain, "<\\/?(font|strong|u|i|b|city|BIG|EM|body|html|span|h\\d)>", "");
  Replace(re, text, kPlain, "<\\/(p|td|div)>[\\r\\n\\s\\t]*?", "");
  Replace(re, text, kPlain, "[\\r\\n]+", "\r");
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (true) {
    size_t cr = text.find('\r', from);
    lines.push_back(text.substr(from, cr == npos ? npos : cr - from));
    if (cr == npos) break;
    from = cr + 1;
  }
  return lines;
}

struct Candidate {
  size_t line;
  int64_t text_len;
  int64_t score;
};

// Replaces every image tag of the result by its marker, tag by tag.
Text MarkImages(const std::string& result, TextView abs_url) {
  Text text = Utf8ToText(result);
  std::unordered_set<std::string> done;
  for (const markup::ImgTag& tag : markup::FindImgTags(result)) {
    const std::string_view whole(result.data() + tag.begin, tag.end - tag.begin);
    // A tag equal to an earlier one in any case is gone already.
    if (!done.insert(LowerAscii(whole)).second) continue;
    const Text url = Utf8ToText(result.substr(tag.url_begin, tag.url_end - tag.url_begin));
    const Text marker = u"[img=" + url + u"]" + AbsPath(abs_url, url) + u"[/img]";
    text = ReplaceText(text, Utf8ToText(whole), marker);
  }
  return text;
}

}  // namespace

bool AnalyzeContentOptions::DiagnosticsRequested() {
  const char* value = std::getenv("LEAFCAST_DEBUGANALYZE");
  return value && *value && std::string_view(value) != "0";
}

Text AnalyzeContent(TextView content, TextView abs_url, int index_pre,
                    const AnalyzeContentOptions& options) {
  if (content.empty()) return {};
  TRegExp re;
  const std::string flat = Flatten(re, TextToUtf8(content));
  const std::vector<std::string_view> lines = SplitLines(flat);

  std::string records;  // a_.txt
  std::vector<Candidate> candidates;
  int64_t total_tags = 0;
  int64_t best_len = -1;
  int64_t auto_score = -1;
  re.SetOptions(preCaseLess | preSingleLine);
  re.SetRegEx("<[^>]*?>");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (TrimControls(line).empty()) continue;
    re.SetSubject(line);
    const std::vector<std::string> pieces = re.Split(0);
    const int64_t tags = static_cast<int64_t>(pieces.size()) - 1;
    int64_t text_len = 0;
    for (const std::string& piece : pieces) text_len += 2 * Utf16Length(TrimControls(piece));
    if (text_len == 0 && LowerAscii(line).find("<img") == npos) continue;
    const int64_t score =
        text_len == 0 ? 0 : DivideRoundEven(tags * options.density_scale, text_len);
    candidates.push_back({i, text_len, score});
    if (text_len > 0) total_tags += tags;
    if (index_pre == -1 && score > 0 && score < options.auto_threshold_limit &&
        text_len > best_len) {
      best_len = text_len;
      auto_score = score;
    }
    if (options.write_diagnostics) {
      records += std::to_string(tags) + ":" + std::to_string(text_len) + ":" +
                 std::to_string(score) + ":" + std::string(line) + "\r\n";
    }
  }
  const bool automatic = index_pre == -1;
  const int64_t threshold = automatic ? auto_score : index_pre;

  std::vector<bool> picked(candidates.size(), false);
  auto pick = [&](size_t k) { picked[k] = true; };
  const int64_t stop_at = DivideRoundEven(total_tags, options.stop_divisor);
  size_t last_pick = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const std::string_view line = lines[candidates[k].line];
    if (candidates[k].score == 0) continue;
    if (automatic && last_pick > 0) {
      const auto lt = static_cast<int64_t>(std::count(line.begin(), line.end(), '<'));
      if (lt * static_cast<int64_t>(k - last_pick + 1) > stop_at) break;
    }
    if (candidates[k].score > threshold) continue;
    const std::string lower = LowerAscii(line);
    if (lower.find("copyright ") != npos || lower.find("all rights reserved") != npos ||
        lower.find("icp\xE5\xA4\x87") != npos) {
      continue;
    }
    pick(k);
    last_pick = k;
    for (int back = 1; back <= options.look_back && static_cast<size_t>(back) <= k; ++back) {
      const size_t j = k - back;
      if (picked[j]) continue;
      const std::string_view near = lines[candidates[j].line];
      if (candidates[j].score == 0 || Matches(re, near, "<(div|br|p|h\\d)>") ||
          (candidates[j].score <= options.neighbour_factor * threshold &&
           Matches(re, near, "<(div)"))) {
        pick(j);
      }
    }
  }

  std::string result;
  std::string order;  // _b.txt
  size_t prev = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (!picked[k]) continue;
    const size_t at = candidates[k].line;
    if (prev > 0 && at - prev < static_cast<size_t>(options.gap_limit)) {
      for (size_t m = prev + 1; m < at; ++m) {
        // The check compares a line number with candidate numbers.
        if (m < picked.size() && picked[m]) continue;
        result += lines[m];
        order += '_';
        order += std::to_string(m);
        order += "\r\n";
      }
    }
    order += std::to_string(at) + "\r\n";
    result += lines[at];
    prev = at;
  }

  if (options.write_diagnostics) {
    SaveTextFile(0, u"a.txt", TextToAnsi(Utf8ToText(flat)));
    SaveTextFile(0, u"a_.txt", TextToAnsi(Utf8ToText(records)));
    SaveTextFile(0, u"_b.txt", order);
  }

  if (!abs_url.empty() && LowerAscii(result).find("<img") != npos) {
    return MarkImages(result, abs_url);
  }
  return Utf8ToText(result);
}

}  // namespace leafcast
