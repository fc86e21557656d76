/*
 * Splits text at a plain separator with TextSearcher or, for a slash-delimited literal, at the
 * matches TRegExp::Split finds, converting the UTF-8 pieces back to Text.
 */
#include "text/split.h"

#include <climits>

#include "text/regex_routines.h"
#include "text/text_search.h"

namespace leafcast {

TArrStr SplitToStrings(TextView text, TextView separator) {
  TArrStr pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  const TextSearcher searcher(separator);
  size_t from = 0;
  // Search resumes after each separator, so occurrences never overlap: "aaa" split at "aa" gives
  // "" and "a".
  for (size_t at = searcher.Find(text); at != TextView::npos; at = searcher.Find(text, from)) {
    pieces.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  pieces.emplace_back(text.substr(from));
  return pieces;
}

TArrStr Split(TextView source, TextView separator, TRegExp* reg_exp) {
  Text pattern(separator);
  RegExOptions options = 0;
  if (!ParseRegexLiteral(pattern, options)) return SplitToStrings(source, separator);
  // Options are 0 only when every flag letter is unknown; such a literal then gets the defaults.
  if (options == 0) options = kDefaultRegExOptions;
  std::unique_ptr<TRegExp> own;
  if (!reg_exp) {
    own = CreateRegExp(pattern, source);
    reg_exp = own.get();
  } else {
    reg_exp->SetRegEx(TextToUtf8(pattern));
    reg_exp->SetSubject(TextToUtf8(source));
  }
  reg_exp->SetOptions(options);
  TArrStr pieces;
  for (const std::string& piece : reg_exp->Split(INT_MAX)) pieces.push_back(Utf8ToText(piece));
  return pieces;
}

}  // namespace leafcast
