#include "runtime/script_source.h"

#include <map>
#include <set>
#include <vector>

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

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'$' || c >= 0x80;
}

// After these a "/" starts a regular expression, not a division.
bool RegexMayFollow(TextView js, size_t slash) {
  size_t i = slash;
  while (i > 0 && (IsBlank(js[i - 1]) || js[i - 1] == u'\n')) --i;
  if (i == 0) return true;
  const char16_t c = js[i - 1];
  if (c == u')' || c == u']' || c == u'}') return false;
  if (!IsWordChar(c)) return true;
  size_t begin = i;
  while (begin > 0 && IsWordChar(js[begin - 1])) --begin;
  const TextView word = js.substr(begin, i - begin);
  for (TextView keyword : {u"return", u"typeof", u"case", u"do", u"else", u"in", u"of", u"new",
                           u"delete", u"void", u"throw", u"instanceof", u"yield", u"await"}) {
    if (word == keyword) return true;
  }
  return false;
}

// For each line of a JavaScript text, whether it starts in code rather than
// inside a comment, a string, a template or a regular expression: only there
// is "#include" a directive.
std::vector<bool> CodeLineStarts(TextView js) {
  std::vector<bool> starts{true};
  enum class State { kCode, kLineComment, kBlockComment, kQuote, kTemplate, kRegex };
  State state = State::kCode;
  char16_t quote = 0;
  bool in_class = false;             // inside [...] of a regular expression
  std::vector<int> template_braces;  // open braces of each ${...} we are in
  for (size_t i = 0; i < js.size(); ++i) {
    const char16_t c = js[i];
    const char16_t next = i + 1 < js.size() ? js[i + 1] : u'\0';
    if (c == u'\n') {
      if (state == State::kLineComment || state == State::kRegex) state = State::kCode;
      starts.push_back(state == State::kCode);
      continue;
    }
    switch (state) {
      case State::kCode:
        if (c == u'/' && next == u'/') {
          state = State::kLineComment;
        } else if (c == u'/' && next == u'*') {
          state = State::kBlockComment;
          ++i;
        } else if (c == u'/' && RegexMayFollow(js, i)) {
          state = State::kRegex;
          in_class = false;
        } else if (c == u'"' || c == u'\'') {
          state = State::kQuote;
          quote = c;
        } else if (c == u'`') {
          state = State::kTemplate;
        } else if (c == u'{' && !template_braces.empty()) {
          ++template_braces.back();
        } else if (c == u'}' && !template_braces.empty()) {
          if (template_braces.back()-- == 0) {
            template_braces.pop_back();
            state = State::kTemplate;
          }
        }
        break;
      case State::kLineComment:
        break;
      case State::kBlockComment:
        if (c == u'*' && next == u'/') {
          state = State::kCode;
          ++i;
        }
        break;
      case State::kQuote:
        if (c == u'\\') {
          ++i;
          if (next == u'\n') starts.push_back(false);
        } else if (c == quote) {
          state = State::kCode;
        }
        break;
      case State::kTemplate:
        if (c == u'\\') {
          ++i;
          if (next == u'\n') starts.push_back(false);
        } else if (c == u'`') {
          state = State::kCode;
        } else if (c == u'$' && next == u'{') {
          template_braces.push_back(0);
          state = State::kCode;
          ++i;
        }
        break;
      case State::kRegex:
        if (c == u'\\') {
          ++i;
        } else if (c == u'[') {
          in_class = true;
        } else if (c == u']') {
          in_class = false;
        } else if (c == u'/' && !in_class) {
          state = State::kCode;
        }
        break;
    }
  }
  return starts;
}

// Replaces a line's characters by nothing, keeping the line break.
void BlankLine(Text& text, size_t start, size_t end) { text.erase(start, end - start); }

// The host as a translation sees it: the outer host and the symbols of the
// units the text includes, once those are translated.
class UnitsHost : public lang::HostSignatures {
 public:
  UnitsHost(const lang::HostSignatures& outer,
            std::vector<std::shared_ptr<const lang::UnitSymbols>> units, bool knows_all)
      : outer_(outer), units_(std::move(units)), knows_all_(knows_all) {}

  std::optional<std::vector<bool>> VarParams(TextView name) const override {
    return outer_.VarParams(name);
  }
  bool Knows(TextView name) const override { return outer_.Knows(name); }
  std::vector<std::shared_ptr<const lang::UnitSymbols>> Units() const override { return units_; }
  bool KnowsAll() const override { return knows_all_ && outer_.KnowsAll(); }

 private:
  const lang::HostSignatures& outer_;
  std::vector<std::shared_ptr<const lang::UnitSymbols>> units_;
  bool knows_all_;
};

// What a unit and the units it includes declare, as its includers see it.
struct Exports {
  std::vector<std::shared_ptr<const lang::UnitSymbols>> symbols;
  bool complete = true;  // false when some names cannot be known (JavaScript)
};

struct Include {
  Text name;
  int line;
  int column;
};

struct Preparer {
  const lang::HostSignatures& host;
  const UnitLoader& load;
  PreparedSource out;
  std::set<Text> seen;
  std::map<Text, Exports> exported;  // by lower-case unit name

  bool Fail(Text message, int line, int column, const Text& unit) {
    out.ok = false;
    out.error = std::move(message);
    out.line = line;
    out.column = column;
    out.error_unit = unit;
    return false;
  }

  // Cuts the include directives out of `js` (their lines stay, empty).
  bool CutIncludes(Text& js, const Text& unit_name, std::vector<Include>* includes) {
    const std::vector<bool> code_lines = CodeLineStarts(js);
    size_t start = 0;
    int line_no = 1;
    while (start <= js.size()) {
      size_t end = js.find(u'\n', start);
      if (end == Text::npos) end = js.size();
      TextView line(js.data() + start, end - start);
      const bool in_code = static_cast<size_t>(line_no - 1) < code_lines.size() &&
                           code_lines[static_cast<size_t>(line_no - 1)];
      if (auto rest = in_code ? Directive(line, u"include") : std::nullopt) {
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
        includes->push_back(Include{Text(rest->substr(i + 1, stop - i - 1)), line_no, column});
        BlankLine(js, start, end);
        end = start;
      }
      if (end >= js.size()) break;
      start = end + 1;
      ++line_no;
    }
    return true;
  }

  // Included units are compiled as units of their own ahead of the text. A
  // text of a front-end's language that includes units is translated again
  // with what they declare, so that their routines keep their types and
  // parameter modes and an unknown name is an error.
  bool Prepare(Text text, const Text& unit_name, const Text& default_language, int depth,
               Exports* mine) {
    if (depth > kMaxIncludeDepth) return Fail(u"units included too deeply", 1, 1, unit_name);
    Text language = default_language;
    if (auto named = LanguageLine(text)) {
      language = *named;
      BlankLine(text, 0, FirstLine(text).size());
    }
    const bool is_js = LowerAscii(language) == u"js";
    lang::FrontEnd front_end = nullptr;
    lang::Translation t;
    // Most texts include no unit: translated knowing every name, that is
    // already their final translation. Where that fails, a unit may declare
    // the name, so the units are found by a translation that allows it.
    bool knew_all_names = false;
    Text js;
    if (is_js) {
      js = text;
    } else {
      front_end = lang::FindFrontEnd(language);
      if (!front_end) {
        return Fail(u"the script language \"" + language + u"\" is not available", 1, 1, unit_name);
      }
      t = front_end(text, UnitsHost(host, {}, true));
      knew_all_names = t.ok;
      if (!t.ok) t = front_end(text, UnitsHost(host, {}, false));
      if (!t.ok) return Fail(t.error, std::max(1, t.line), std::max(1, t.column), unit_name);
      js = Utf8ToText(t.js);
    }
    std::vector<Include> includes;
    if (!CutIncludes(js, unit_name, &includes)) return false;
    Exports units;
    for (const Include& include : includes) {
      const Text key = LowerAscii(include.name);
      if (seen.insert(key).second) {
        auto unit_text = load(include.name);
        if (!unit_text) {
          return Fail(u"unit \"" + include.name + u"\" not found", include.line, include.column,
                      unit_name);
        }
        Exports theirs;
        if (!Prepare(std::move(*unit_text), include.name, language, depth + 1, &theirs)) {
          return false;
        }
        exported[key] = std::move(theirs);
      }
      // A unit that includes its includer sees it before it is translated.
      auto it = exported.find(key);
      if (it == exported.end()) {
        units.complete = false;
        continue;
      }
      units.symbols.insert(units.symbols.end(), it->second.symbols.begin(),
                           it->second.symbols.end());
      units.complete = units.complete && it->second.complete;
    }
    if (is_js) {
      units.complete = false;
    } else {
      if (!includes.empty() || !knew_all_names) {
        t = front_end(text, UnitsHost(host, units.symbols, units.complete));
        if (!t.ok) return Fail(t.error, std::max(1, t.line), std::max(1, t.column), unit_name);
        js = Utf8ToText(t.js);
        std::vector<Include> again;
        if (!CutIncludes(js, unit_name, &again)) return false;
      }
      if (!t.prelude.empty()) out.preludes.push_back(std::move(t.prelude));
      units.symbols.insert(units.symbols.begin(), t.symbols);
    }
    *mine = std::move(units);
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
  Preparer p{host, load, {}, {}, {}};
  Exports exports;
  p.Prepare(text, Text(), default_language.empty() ? Text(u"js") : default_language, 0, &exports);
  return std::move(p.out);
}

}  // namespace leafcast
