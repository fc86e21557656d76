/*
 * Both functions search with FindText from the start of the source. CutStr picks between a length
 * cut and GetMidStr by the variant's type.
 */
#include "library/mid_str.h"

#include "text/text_search.h"

namespace leafcast {

Text GetMidStr(TextView source, TextView start_str, TextView over_str, bool can_skip_over) {
  if (start_str.empty()) return {};
  const size_t start = FindText(source, start_str);
  if (start == TextView::npos) return {};
  const size_t body = start + start_str.size();
  // Worked case: "a<b>c" with "<" and ">": start 1, body 2, over 3, giving "b". An over_str that
  // first occurs before body gives "" and is not searched for again.
  const size_t over = over_str.empty() ? TextView::npos : FindText(source, over_str);
  if (over != TextView::npos) {
    if (over <= body) return {};
    return Text(source.substr(body, over - body));
  }
  // The rest after the start marker loses its last unit; with nothing after the marker the result
  // is "".
  if (!can_skip_over || source.size() - body < 1) return {};
  return Text(source.substr(body, source.size() - body - 1));
}

Text CutStr(const Variant& source, const Variant& start_str_or_len, TextView over_str_or_ext,
            bool can_skip_over) {
  const Text text = VariantToText(source);
  if (!start_str_or_len.Is<int32_t>()) {
    return GetMidStr(text, VariantToText(start_str_or_len), over_str_or_ext, can_skip_over);
  }
  const int32_t n = start_str_or_len.Get<int32_t>();
  // Worked case: "hello" with 3 gives "hel" plus the extension; an n of at least the length keeps
  // everything and appends nothing.
  Text result = n <= 0 ? Text() : text.substr(0, static_cast<size_t>(n));
  if (result.size() < text.size()) result += over_str_or_ext;
  return result;
}

}  // namespace leafcast
