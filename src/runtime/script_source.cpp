#include "runtime/script_source.h"

#include <set>

#include "runtime/host_registry.h"

namespace leafcast {
namespace {

constexpr int kMaxIncludeDepth = 32;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

TextView FirstLine(TextView text) {
  size_t end = text.find(u'\n');
  return end == TextView::npos ? text : text.substr(0, end);
}

// Reads `#word` at the start of a line (after blanks); returns the rest.
std::optional<TextView> Directive(TextView line, TextView word) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != u'#') return std::nullopt;
  ++i;
  if (line.size() - i < word.size() || LowerAscii(line.substr(i, word.size())) != word) {
    return std::nullopt;
  }
  i += word.size();
  if (i < line.size() && !IsBlank(line[i]) && line[i] != u'"' && line[i] != u'\'' &&
      line[i] != u'<') {
    return std::nullopt;
  }
  return line.substr(i);
}

// Replaces a line's characters by nothing, keeping the line break.
void BlankLine(Text& text, size_t start, size_t end) { text.erase(start, end - start); }

struct Preparer {
  const lang::HostSignatures& host;
  const UnitLoader& load;
  PreparedSource out;
  std::set<Text> seen;

  bool Fail(Text message, int line, int column, const Text& unit) {
    out.ok = false;
    out.error = std::move(message);
    out.line = line;
    out.column = column;
    out.error_unit = unit;
    return false;
  }

  bool Prepare(Text text, const Text& unit_name, const Text& default_language, int depth) {
    if (depth > kMaxIncludeDepth) return Fail(u"units included too deeply", 1, 1, unit_name);
    Text language = default_language;
    if (auto named = LanguageLine(text)) {
      language = *named;
      BlankLine(text, 0, FirstLine(text).size());
    }
    Text js;
    if (LowerAscii(language) == u"js") {
      js = std::move(text);
    } else {
      lang::FrontEnd front_end = lang::FindFrontEnd(language);
      if (!front_end) {
        return Fail(u"the script language \"" + language + u"\" is not available", 1, 1, unit_name);
      }
      lang::Translation t = front_end(text, host);
      if (!t.ok) return Fail(t.error, std::max(1, t.line), std::max(1, t.column), unit_name);
      js = Utf8ToText(t.js);
      if (!t.prelude.empty()) out.preludes.push_back(std::move(t.prelude));
    }
    // Includes are cut out of the text (their lines stay, empty) and compiled
    // as units of their own ahead of it.
    size_t start = 0;
    int line_no = 1;
    while (start <= js.size()) {
      size_t end = js.find(u'\n', start);
      if (end == Text::npos) end = js.size();
      TextView line(js.data() + start, end - start);
      if (auto rest = Directive(line, u"include")) {
        size_t i = 0;
        while (i < rest->size() && IsBlank((*rest)[i])) ++i;
        char16_t open = i < rest->size() ? (*rest)[i] : u'\0';
        char16_t close = open == u'<' ? u'>' : open;
        size_t stop = (open == u'"' || open == u'\'' || open == u'<') ? rest->find(close, i + 1)
                                                                      : TextView::npos;
        int column = static_cast<int>(line.size() - rest->size()) + static_cast<int>(i) + 1;
        if (stop == TextView::npos || stop == i + 1) {
          return Fail(u"#include needs a quoted unit name", line_no, column, unit_name);
        }
        Text name(rest->substr(i + 1, stop - i - 1));
        BlankLine(js, start, end);
        end = start;
        if (seen.insert(LowerAscii(name)).second) {
          auto unit_text = load(name);
          if (!unit_text) {
            return Fail(u"unit \"" + name + u"\" not found", line_no, column, unit_name);
          }
          if (!Prepare(std::move(*unit_text), name, language, depth + 1)) return false;
        }
      }
      if (end >= js.size()) break;
      start = end + 1;
      ++line_no;
    }
    out.units.push_back(SourceUnit{unit_name, std::move(js)});
    return true;
  }
};

}  // namespace

std::optional<Text> LanguageLine(TextView text) {
  auto rest = Directive(FirstLine(text), u"language");
  if (!rest) return std::nullopt;
  TextView name = *rest;
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && (IsBlank(name.back()) || name.back() == u';')) name.remove_suffix(1);
  if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') &&
      name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty()) return std::nullopt;
  return Text(name);
}

PreparedSource PrepareSource(const Text& text, const Text& default_language,
                             const lang::HostSignatures& host, const UnitLoader& load) {
  Preparer p{host, load, {}, {}};
  p.Prepare(text, Text(), default_language.empty() ? Text(u"js") : default_language, 0);
  return std::move(p.out);
}

}  // namespace leafcast
