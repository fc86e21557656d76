/*
 * HeaderList keeps header lines as raw text. SetText splits a block into lines, GetText joins them
 * back with CRLF, and Values finds a value by header name, with ASCII letters compared without
 * regard to case.
 */
#include "net/header_list.h"

#include <algorithm>

namespace leafcast {
namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

}  // namespace

// Only ASCII letters fold; other characters must match exactly.
bool SameHeaderName(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// Every line, the last included, ends in CRLF; no empty closing line is added.
Text HeaderList::GetText() const {
  Text out;
  for (const Text& line : lines_) {
    out += line;
    out += u"\r\n";
  }
  return out;
}

void HeaderList::SetText(TextView text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == TextView::npos) end = text.size();
    // Empty lines are dropped; a lone CR or a lone LF also ends a line.
    if (end > start) lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // Steps over the LF of a CRLF so the pair counts as one break.
    if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++start;
  }
}

// Only the first matching line counts; the name before the colon is not trimmed, so "Host :" does
// not match "Host", and trailing blanks stay in the value.
Text HeaderList::Values(TextView name) const {
  for (const Text& line : lines_) {
    size_t colon = line.find(u':');
    if (colon == Text::npos || !SameHeaderName(TextView(line).substr(0, colon), name)) continue;
    size_t value = line.find_first_not_of(u" \t", colon + 1);
    return value == Text::npos ? Text() : line.substr(value);
  }
  return Text();
}

// Appends without checking for an existing line of that name.
void HeaderList::AddValue(TextView name, TextView value) {
  Text line(name);
  line += u": ";
  line += value;
  lines_.push_back(std::move(line));
}

void HeaderList::Add(Text line) { lines_.push_back(std::move(line)); }

}  // namespace leafcast
