#include "text/html_to_text.h"

#include <string>
#include <string_view>

#include "text/html_document_text.h"
#include "text/html_entities.h"
#include "text/markup_patterns.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"
#include "text/work_buffers.h"

namespace leafcast {
namespace {

template <class View>
View TrimControls(View s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint32_t>(s[b]) <= 32) ++b;
  while (e > b && static_cast<uint32_t>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// The replacement, skipped without a search when the text lacks `needed`,
// a piece that every match contains (setting the subject copies the text).
void Replace(TRegExp& re, std::string& text, std::string_view pattern, std::string_view replacement,
             std::string_view needed = {}) {
  if (!needed.empty() && text.find(needed) == std::string::npos) return;
  re.SetRegEx(pattern);
  re.SetSubject(text);
  if (re.ReplaceAll(replacement)) text = re.Subject();
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Line breaks go and tabs become spaces (the markup alone decides the
// lines), then every run of two or more blanks (\s{2,}) becomes one space:
// both in one pass, in place. CR and LF are gone before the runs are
// counted, so a run is the blanks between two other characters without
// them.
void JoinLinesAndCollapseBlanks(std::string& s) {
  size_t kept = 0;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (!IsBlank(c)) {
      s[kept++] = c;
      ++i;
      continue;
    }
    size_t blanks = 0;
    char first = ' ';
    for (; i < s.size() && IsBlank(s[i]); ++i) {
      if (s[i] == '\r' || s[i] == '\n') continue;
      if (blanks++ == 0) first = s[i];
    }
    if (blanks >= 2) {
      s[kept++] = ' ';
    } else if (blanks == 1) {
      s[kept++] = first == '\t' ? ' ' : first;
    }
  }
  s.resize(kept);
}

void TrimControlsInPlace(std::string& s) {
  const std::string_view kept = TrimControls(std::string_view(s));
  const size_t begin = static_cast<size_t>(kept.data() - s.data());
  s.resize(begin + kept.size());
  s.erase(0, begin);
}

// The ideographic space U+3000 in UTF-8, for the blank classes below.
#define IDEOGRAPHIC_SPACE "\xE3\x80\x80"

}  // namespace

Text HtmlToText(TextView s, int free_space, bool use_document) {
  if (TrimControls(s).empty()) return Text(s);

  WorkBuffers buffers;
  std::string& text = buffers.text();
  std::string& scratch = buffers.scratch();
  AppendTextAsUtf8(s, text);
  DecodeNamedEntities(text, scratch);
  if (text.find('<') == std::string::npos || text.find('>') == std::string::npos) {
    // Plain text keeps its own characters exactly, so it is decoded as UTF-16.
    Text plain(s);
    DecodeNamedEntities(plain);
    if (plain.find(u"&#") != Text::npos) return DecodeNumericEntities(plain);
    return plain;
  }

  std::unique_ptr<TRegExp> re = CreateRegExp();
  JoinLinesAndCollapseBlanks(text);
  // The linear forms of these patterns give the same result: the engine can
  // backtrack without bound on hostile pages, and each of its replacements
  // copies a large page several times. Two buffers serve all the steps.
  markup::Apply(markup::RemoveElements, text, scratch);
  markup::Apply(markup::RemoveConditionalComments, text, scratch);
  markup::Apply(markup::RemoveComments, text, scratch);
  markup::Apply(markup::BreakAtBlockTags, text, scratch);
  markup::Apply(markup::RemoveListedTags, text, scratch);

  if (use_document) {
    text = HtmlDocumentText(text);
  } else {
    DecodeNumericEntities(text, scratch);
    text.swap(scratch);
  }
  TrimControlsInPlace(text);

  Replace(*re, text, "(\\n\\r){3,}", "\r\n\r\n", "\n\r\n\r\n\r");
  Replace(*re, text, "\\n{3,}", "\r\n", "\n\n\n");
  Replace(*re, text, "\\r{3,}", "\r\n", "\r\r\r");

  if (free_space == 1) {
    // Until nothing matches: a pass leaves a break where it joined lines.
    do {
      markup::Apply(markup::JoinBlankLines, text, scratch);
    } while (text.size() < scratch.size());
  } else if (free_space >= 2) {
    markup::Apply(markup::DropBlanksAfterLineBreaks, text, scratch);
    markup::Apply(markup::TrimBlanksBeforeLineBreaks, text, scratch);
    Replace(*re, text, "(^" IDEOGRAPHIC_SPACE "|" IDEOGRAPHIC_SPACE "$)+?", "", IDEOGRAPHIC_SPACE);
  }
  return Utf8ToText(TrimControls(std::string_view(text)));
}

}  // namespace leafcast
