#include "text/content_extraction.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/abs_path.h"
#include "text/byte_scan.h"
#include "text/markup_patterns.h"
#include "text/string_utils.h"
#include "text/text_file.h"
#include "text/work_buffers.h"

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

// a / b rounded to the nearest integer, halves to even (b > 0, a >= 0).
int64_t DivideRoundEven(int64_t a, int64_t b) {
  int64_t q = a / b, r = a % b;
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  return q;
}

// The page as one line per block element, lines separated by CR, in place of
// the page. Each step is the linear form of a replace-all pattern
// (text/markup_patterns.h).
void Flatten(std::string& text, std::string& scratch) {
  size_t cut = markup::FindNoCase(text, 0, "</head>");
  if (cut == npos) cut = markup::FindNoCase(text, 0, "<body");
  if (cut != npos) text.erase(0, cut);

  using namespace markup;
  Apply(RemoveElementsWithBlanks, text, scratch);
  Apply(RemoveMetaAndLinks, text, scratch);
  Apply(RemoveConditionalComments, text, scratch);
  Apply(RemoveComments, text, scratch);
  Apply(RemoveLineBreakCharacters, text, scratch);
  Apply(JoinTagsAcrossBlanks, text, scratch);
  Apply(BreakAfterClosingBlocks, text, scratch);
  Apply(BreakBeforeOpeningBlocks, text, scratch);
  Apply(BareParagraphAndBreakTags, text, scratch);
  Apply(RemoveHiddenElements, text, scratch);
  Apply(RemoveBlockClosers, text, scratch);
  Apply(RemoveInlineTags, text, scratch);
  // Again: removing tags can join the pieces of another closer.
  Apply(RemoveBlockClosers, text, scratch);
  Apply(OneCrPerLineBreakRun, text, scratch);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(CountByte(text, '\r') + 1);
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

// What measuring the lines found: the lines that may be picked, the tags of
// the lines with text, the threshold chosen from the page and the records of
// a_.txt.
struct Measures {
  std::vector<Candidate> candidates;
  int64_t total_tags = 0;
  int64_t auto_score = -1;
  std::string records;
};

// The tags of a line (each "<" with a ">" after it, to that ">") and the
// UTF-16 length of the text between them, trimmed piece by piece, doubled.
struct LineCounts {
  int64_t tags = 0;
  int64_t text_len = 0;
};

LineCounts CountLine(std::string_view line) {
  LineCounts counts;
  size_t from = 0;
  while (true) {
    const size_t lt = line.find('<', from);
    const size_t gt = lt == npos ? npos : line.find('>', lt + 1);
    if (gt == npos) break;
    counts.text_len += 2 * Utf16LengthOfUtf8(TrimControls(line.substr(from, lt - from)));
    ++counts.tags;
    from = gt + 1;
  }
  counts.text_len += 2 * Utf16LengthOfUtf8(TrimControls(line.substr(from)));
  return counts;
}

// Scores every line that has text or an image by its density of tags.
Measures MeasureLines(const std::vector<std::string_view>& lines, bool automatic,
                      const AnalyzeContentOptions& options) {
  Measures m;
  m.candidates.reserve(lines.size());
  int64_t best_len = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (TrimControls(line).empty()) continue;
    const LineCounts counts = CountLine(line);
    if (counts.text_len == 0 && markup::FindNoCase(line, 0, "<img") == npos) continue;
    const int64_t score =
        counts.text_len == 0
            ? 0
            : DivideRoundEven(counts.tags * options.density_scale, counts.text_len);
    m.candidates.push_back({i, counts.text_len, score});
    if (counts.text_len > 0) m.total_tags += counts.tags;
    if (automatic && score > 0 && score < options.auto_threshold_limit &&
        counts.text_len > best_len) {
      best_len = counts.text_len;
      m.auto_score = score;
    }
    if (options.write_diagnostics) {
      m.records += std::to_string(counts.tags) + ":" + std::to_string(counts.text_len) + ":" +
                   std::to_string(score) + ":" + std::string(line) + "\r\n";
    }
  }
  return m;
}

bool IsFooterLine(std::string_view line) {
  return markup::FindNoCase(line, 0, "copyright ") != npos ||
         markup::FindNoCase(line, 0, "all rights reserved") != npos ||
         markup::FindNoCase(line, 0, "icp\xE5\xA4\x87") != npos;
}

// "<div>", "<br>", "<p>" or "<h" digit ">" anywhere in the line, in any case.
bool HasBareBlockTag(std::string_view line) {
  for (size_t lt = line.find('<'); lt != npos; lt = line.find('<', lt + 1)) {
    for (std::string_view name : {"div>", "br>", "p>"}) {
      if (markup::FindNoCase(line.substr(lt + 1, name.size()), 0, name) == 0) return true;
    }
    if (lt + 3 < line.size() && (line[lt + 1] == 'h' || line[lt + 1] == 'H') &&
        line[lt + 2] >= '0' && line[lt + 2] <= '9' && line[lt + 3] == '>') {
      return true;
    }
  }
  return false;
}

// Picks the lines of the main text: each scored line up to the threshold
// that is no footer, with the lines just before it that look like its
// neighbours. Automatic picking stops once the tags on the way to the next
// line outweigh a share of the page's tags.
std::vector<bool> PickLines(const std::vector<std::string_view>& lines, const Measures& m,
                            bool automatic, int64_t threshold,
                            const AnalyzeContentOptions& options) {
  const std::vector<Candidate>& candidates = m.candidates;
  std::vector<bool> picked(candidates.size(), false);
  const int64_t stop_at = DivideRoundEven(m.total_tags, options.stop_divisor);
  size_t last_pick = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const std::string_view line = lines[candidates[k].line];
    if (candidates[k].score == 0) continue;
    if (automatic && last_pick > 0) {
      const auto lt = static_cast<int64_t>(CountByte(line, '<'));
      if (lt * static_cast<int64_t>(k - last_pick + 1) > stop_at) break;
    }
    if (candidates[k].score > threshold || IsFooterLine(line)) continue;
    picked[k] = true;
    last_pick = k;
    for (int back = 1; back <= options.look_back && static_cast<size_t>(back) <= k; ++back) {
      const size_t j = k - back;
      if (picked[j]) continue;
      const std::string_view near = lines[candidates[j].line];
      if (candidates[j].score == 0 || HasBareBlockTag(near) ||
          (candidates[j].score <= options.neighbour_factor * threshold &&
           markup::FindNoCase(near, 0, "<div") != npos)) {
        picked[j] = true;
      }
    }
  }
  return picked;
}

// The picked lines in page order, with the lines of short gaps between two
// picks, moved to the front of the flattened page that holds them (each line
// lies after everything written before it), which is then cut after them;
// `order` receives the line numbers for _b.txt.
void KeepPicked(std::string& flat, const std::vector<std::string_view>& lines,
                const std::vector<Candidate>& candidates, const std::vector<bool>& picked,
                int gap_limit, std::string& order) {
  size_t kept = 0;
  auto keep = [&](size_t m) {
    const size_t from = static_cast<size_t>(lines[m].data() - flat.data());
    std::memmove(flat.data() + kept, flat.data() + from, lines[m].size());
    kept += lines[m].size();
  };
  size_t prev = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (!picked[k]) continue;
    const size_t at = candidates[k].line;
    if (prev > 0 && at - prev < static_cast<size_t>(gap_limit)) {
      for (size_t m = prev + 1; m < at; ++m) {
        // The check compares a line number with candidate numbers.
        if (m < picked.size() && picked[m]) continue;
        keep(m);
        order += '_';
        order += std::to_string(m);
        order += "\r\n";
      }
    }
    order += std::to_string(at) + "\r\n";
    keep(at);
    prev = at;
  }
  flat.resize(kept);
}

// An image tag (one of each in any case, in the order they come) and what
// takes its place.
struct ImageMark {
  Text tag;
  Text marker;
};

// Replacing tag by tag (each tag every occurrence of it, in any case) in one
// pass over the text, where that provably gives the same: no marker holds
// "<" or ">", so no later tag's occurrence can begin or end inside a
// replacement; no tag holds "[img=", so none can span a whole marker; and no
// two occurrences overlap, so each replacement leaves the others whole.
// Otherwise nothing.
std::optional<Text> MarkInOnePass(TextView text, const std::vector<ImageMark>& marks) {
  std::vector<Text> upper_tags;
  upper_tags.reserve(marks.size());
  std::unordered_map<TextView, size_t> first_mark;
  size_t longest = 0;
  for (const ImageMark& mark : marks) {
    if (mark.marker.find_first_of(u"<>") != Text::npos) return std::nullopt;
    upper_tags.push_back(UpperSameLength(mark.tag));
    if (upper_tags.back().find(u"[IMG=") != Text::npos) return std::nullopt;
    longest = std::max(longest, upper_tags.back().size());
  }
  for (size_t k = 0; k < marks.size(); ++k) first_mark.emplace(upper_tags[k], k);

  // Every tag begins with "<img" in some case: only an "i", an "I" or a
  // character beyond ASCII can stand where its upper case is "I".
  struct Hit {
    size_t begin;
    size_t end;
    size_t mark;
  };
  std::vector<Hit> hits;
  for (size_t at = text.find(u'<'); at != Text::npos && text.size() - at >= 4;
       at = text.find(u'<', at + 1)) {
    const char16_t second = text[at + 1];
    if (second != u'i' && second != u'I' && second < 0x80) continue;
    if (UpperSameLength(text.substr(at, 4)) != u"<IMG") continue;
    for (size_t gt = text.find(u'>', at); gt != Text::npos && gt - at < longest;
         gt = text.find(u'>', gt + 1)) {
      const auto found = first_mark.find(UpperSameLength(text.substr(at, gt + 1 - at)));
      if (found == first_mark.end()) continue;
      if (!hits.empty() && at < hits.back().end) return std::nullopt;
      hits.push_back({at, gt + 1, found->second});
    }
  }
  size_t size = text.size();
  for (const Hit& hit : hits) size = size - (hit.end - hit.begin) + marks[hit.mark].marker.size();
  Text out;
  out.reserve(size);
  size_t copied = 0;
  for (const Hit& hit : hits) {
    out.append(text.substr(copied, hit.begin - copied));
    out.append(marks[hit.mark].marker);
    copied = hit.end;
  }
  out.append(text.substr(copied));
  return out;
}

// Replaces every image tag of the result by its marker.
Text MarkImages(const std::string& result, TextView abs_url) {
  Text text = Utf8ToText(result);
  std::vector<ImageMark> marks;
  std::unordered_set<std::string> done;
  for (const markup::ImgTag& tag : markup::FindImgTags(result)) {
    const std::string_view whole(result.data() + tag.begin, tag.end - tag.begin);
    // A tag equal to an earlier one in any case is gone already.
    if (!done.insert(LowerAscii(whole)).second) continue;
    const Text url = Utf8ToText(result.substr(tag.url_begin, tag.url_end - tag.url_begin));
    marks.push_back({Utf8ToText(whole), u"[img=" + url + u"]" + AbsPath(abs_url, url) + u"[/img]"});
  }
  if (std::optional<Text> marked = MarkInOnePass(text, marks)) return std::move(*marked);
  for (const ImageMark& mark : marks) text = ReplaceText(text, mark.tag, mark.marker);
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
  // The result is built inside the flattened page, and the lines and scores
  // go before it is converted: a large page needs less memory at its peak.
  WorkBuffers buffers;
  std::string& result = buffers.text();
  AppendTextAsUtf8(content, result);
  Flatten(result, buffers.scratch());
  {
    const std::vector<std::string_view> lines = SplitLines(result);
    const bool automatic = index_pre == -1;
    const Measures measures = MeasureLines(lines, automatic, options);
    const int64_t threshold = automatic ? measures.auto_score : index_pre;
    const std::vector<bool> picked = PickLines(lines, measures, automatic, threshold, options);
    if (options.write_diagnostics) {
      SaveTextFile(0, u"a.txt", TextToAnsi(Utf8ToText(result)));
      SaveTextFile(0, u"a_.txt", TextToAnsi(Utf8ToText(measures.records)));
    }
    std::string order;  // _b.txt
    KeepPicked(result, lines, measures.candidates, picked, options.gap_limit, order);
    if (options.write_diagnostics) SaveTextFile(0, u"_b.txt", order);
  }
  if (!abs_url.empty() && markup::FindNoCase(result, 0, "<img") != npos) {
    return MarkImages(result, abs_url);
  }
  return Utf8ToText(result);
}

}  // namespace leafcast
