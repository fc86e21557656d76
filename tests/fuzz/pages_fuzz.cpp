// Pages through HtmlToText and AnalyzeContent. Image markers made in one pass
// must be what marking tag by tag gives.

#include <cstdlib>
#include <set>
#include <string>

#include "fuzz_input.h"
#include "text/abs_path.h"
#include "text/content_extraction.h"
#include "text/html_to_text.h"
#include "text/markup_patterns.h"
#include "text/string_utils.h"

using namespace leafcast;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Every distinct tag (ASCII case aside), in order, replaces all its
// occurrences in any case.
Text MarkTagByTag(const Text& unmarked, TextView abs_url) {
  const std::string utf8 = TextToUtf8(unmarked);
  Text text = unmarked;
  std::set<std::string> done;
  for (const markup::ImgTag& tag : markup::FindImgTags(utf8)) {
    std::string lower = utf8.substr(tag.begin, tag.end - tag.begin);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (!done.insert(lower).second) continue;
    const Text url = Utf8ToText(utf8.substr(tag.url_begin, tag.url_end - tag.url_begin));
    text = ReplaceText(text, Utf8ToText(utf8.substr(tag.begin, tag.end - tag.begin)),
                       u"[img=" + url + u"]" + AbsPath(abs_url, url) + u"[/img]");
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t selector = in.Byte();
  const Text page = in.TextPart();
  const Text abs_url = in.TextPart();

  (void)HtmlToText(page, selector % 3, (selector & 4) != 0);
  AnalyzeContentOptions options;
  options.write_diagnostics = false;
  const int index_pre = (selector & 8) ? -1 : 100000;
  if (abs_url.empty()) return 0;
  const Text unmarked = AnalyzeContent(page, u"", index_pre, options);
  Check(AnalyzeContent(page, abs_url, index_pre, options) == MarkTagByTag(unmarked, abs_url));
  return 0;
}
