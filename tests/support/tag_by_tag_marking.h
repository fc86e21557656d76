#pragma once

// Image markers as AnalyzeContent's contract states them, written the plain
// way: every distinct image tag of the result (ASCII case aside), in order,
// replaces all its occurrences in any case by its marker. Tests and the
// fuzzer compare the routine's faster marking with it.

#include <set>
#include <string>

#include "text/abs_path.h"
#include "text/code_page.h"
#include "text/markup_patterns.h"
#include "text/string_utils.h"

namespace leafcast::testing {

inline Text MarkTagByTag(const Text& unmarked, TextView abs_url) {
  const std::string utf8 = TextToUtf8(unmarked);
  Text text = unmarked;
  std::set<std::string> done;
  for (const markup::ImgTag& tag : markup::FindImgTags(utf8)) {
    const std::string whole = utf8.substr(tag.begin, tag.end - tag.begin);
    std::string lower = whole;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (!done.insert(lower).second) continue;
    const Text url = Utf8ToText(utf8.substr(tag.url_begin, tag.url_end - tag.url_begin));
    text = ReplaceText(text, Utf8ToText(whole),
                       u"[img=" + url + u"]" + AbsPath(abs_url, url) + u"[/img]");
  }
  return text;
}

}  // namespace leafcast::testing
