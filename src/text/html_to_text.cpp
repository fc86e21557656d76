#include "text/html_to_text.h"

#include <string>
#include <string_view>

#include "text/html_document_text.h"
#include "text/html_entities.h"
#include "text/markup_patterns.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"

namespace leafcast {
namespace {

template <class View>
View TrimControls(View s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint32_t>(s[b]) <= 32) ++b;
  while (e > b && static_cast<uint32_t>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

void Replace(TRegExp& re, std::string& text, std::string_view pattern,
             std::string_view replacement) {
  re.SetRegEx(pattern);
  re.SetSubject(text);
  if (re.ReplaceAll(replacement)) text = re.Subject();
}

// Line breaks go and tabs become spaces: the markup alone decides the lines.
std::string JoinLines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\r' || c == '\n') continue;
    out += c == '\t' ? ' ' : c;
  }
  return out;
}

// The ideographic space U+3000 in UTF-8, for the blank classes below.
#define IDEOGRAPHIC_SPACE "\xE3\x80\x80"

}  // namespace

Text HtmlToText(TextView s, int free_space, bool use_document) {
  if (TrimControls(s).empty()) return Text(s);

  std::string text = TextToUtf8(s);
  DecodeNamedEntities(text);
  if (text.find('<') == std::string::npos || text.find('>') == std::string::npos) {
    // Plain text keeps its own characters exactly, so it is decoded as UTF-16.
    Text plain(s);
    DecodeNamedEntities(plain);
    if (plain.find(u"&#") != Text::npos) return DecodeNumericEntities(plain);
    return plain;
  }

  std::unique_ptr<TRegExp> re = CreateRegExp();
  text = JoinLines(text);
  Replace(*re, text, "\\s{2,}", " ");
  // These patterns can backtrack without bound on hostile pages; their
  // linear forms give the same result.
  text = markup::RemoveElements(text);
  text = markup::RemoveConditionalComments(text);
  text = markup::RemoveComments(text);
  text = markup::BreakAtBlockTags(text);
  text = markup::RemoveListedTags(text);

  if (use_document) {
    text = HtmlDocumentText(text);
  } else if (text.find("&#") != std::string::npos) {
    text = TextToUtf8(DecodeNumericEntities(Utf8ToText(text)));
  }
  text = std::string(TrimControls(std::string_view(text)));

  Replace(*re, text, "(\\n\\r){3,}", "\r\n\r\n");
  Replace(*re, text, "\\n{3,}", "\r\n");
  Replace(*re, text, "\\r{3,}", "\r\n");

  if (free_space == 1) {
    re->SetRegEx("(\\r\\n)[\\s" IDEOGRAPHIC_SPACE "]*(\\r\\n)");
    while (true) {
      re->SetSubject(text);
      if (!re->ReplaceAll("\r\n")) break;
      text = re->Subject();
    }
  } else if (free_space >= 2) {
    Replace(*re, text, "(\\r\\n)[\\s" IDEOGRAPHIC_SPACE "]+", "$1");
    text = markup::TrimBlanksBeforeLineBreaks(text);
    Replace(*re, text, "(^" IDEOGRAPHIC_SPACE "|" IDEOGRAPHIC_SPACE "$)+?", "");
  }
  return Utf8ToText(TrimControls(std::string_view(text)));
}

}  // namespace leafcast
