/*
 * Parses Pascal-form prototype heads: ParsePrototype reads the kind word, the name and an optional
 * parenthesised list, which it splits on semicolons outside quotes and hands group by group to
 * ParseGroup. Defaults are typed by their form through ParsePascalLiteral. Quote-aware scanning
 * keeps separators inside literals such as '||' from splitting anything, and each malformed head
 * ends in Fail, which throws std::invalid_argument quoting the head.
 */
#include "runtime/prototype.h"

#include <charconv>
#include <string>

namespace leafcast {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

TextView Trim(TextView s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

bool EqualsNoCase(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsIdentChar(char16_t c) {
  // Any code unit at or above 0x80 counts, so non-ASCII letters pass as identifier characters.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c >= 0x80;
}

[[noreturn]] void Fail(const std::string& why, TextView head) {
  throw std::invalid_argument(why + " in prototype \"" + TextToUtf8(head) + "\"");
}

// Positions of `sep` outside single-quoted literals.
std::vector<size_t> FindOutsideQuotes(TextView s, char16_t sep) {
  std::vector<size_t> at;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Each quote toggles the state, so a doubled '' inside a literal toggles twice and the literal
    // stays open.
    if (s[i] == u'\'') quoted = !quoted;
    if (!quoted && s[i] == sep) at.push_back(i);
  }
  return at;
}

std::vector<TextView> SplitOutsideQuotes(TextView s, char16_t sep) {
  std::vector<TextView> parts;
  size_t start = 0;
  for (size_t at : FindOutsideQuotes(s, sep)) {
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  // The tail after the last separator is always added: n separators give n+1 parts, and an empty
  // input gives one empty part, which ParseGroup then skips.
  parts.push_back(s.substr(start));
  return parts;
}

// Reads a leading word ("var", "const", "out") followed by a space.
bool TakeModifier(TextView& s, TextView word) {
  // The text must be longer than the word and a blank must follow it, so "variant" or a bare "var"
  // is not taken as a modifier.
  if (s.size() > word.size() && EqualsNoCase(s.substr(0, word.size()), word) &&
      IsSpace(s[word.size()])) {
    s = Trim(s.substr(word.size()));
    return true;
  }
  return false;
}

void ParseGroup(TextView group, TextView head, std::vector<PrototypeParam>& out) {
  group = Trim(group);
  if (group.empty()) return;
  PrototypeParam base;
  // "out" is read as var, and only one modifier is taken per group.
  if (TakeModifier(group, u"var") || TakeModifier(group, u"out")) {
    base.is_var = true;
  } else if (TakeModifier(group, u"const")) {
    base.is_const = true;
  }
  auto colons = FindOutsideQuotes(group, u':');
  TextView names = colons.empty() ? group : group.substr(0, colons.front());
  TextView rest = colons.empty() ? TextView() : group.substr(colons.front() + 1);
  auto equals = FindOutsideQuotes(rest.empty() ? group : rest, u'=');
  if (colons.empty() && !equals.empty()) {
    names = group.substr(0, equals.front());
  }
  // An untyped group is "variant": "x = 3" gives name x, type variant and default 3.
  TextView type = rest.empty() ? TextView(u"variant") : Trim(rest);
  if (!rest.empty() && !equals.empty()) {
    type = Trim(rest.substr(0, equals.front()));
    base.has_default = true;
    base.default_value = ParsePascalLiteral(Trim(rest.substr(equals.front() + 1)));
  } else if (rest.empty() && !equals.empty()) {
    base.has_default = true;
    base.default_value = ParsePascalLiteral(Trim(group.substr(equals.front() + 1)));
  }
  // Reached when only blanks stand between the colon and an '=', as in "a: = 1"; a bare trailing
  // colon leaves rest empty and the type variant.
  if (type.empty()) Fail("missing parameter type", head);
  base.type = Text(type);
  for (TextView name : SplitOutsideQuotes(names, u',')) {
    name = Trim(name);
    if (name.empty()) Fail("missing parameter name", head);
    for (char16_t c : name) {
      if (!IsIdentChar(c)) Fail("bad parameter name", head);
    }
    // Each name gets a copy of the group's modifier, type and default, so "a, b: integer" yields
    // two integer parameters.
    PrototypeParam p = base;
    p.name = Text(name);
    out.push_back(std::move(p));
  }
}

}  // namespace

bool Prototype::HasVarParams() const {
  for (const auto& p : params) {
    if (p.is_var) return true;
  }
  return false;
}

Variant ParsePascalLiteral(TextView literal) {
  literal = Trim(literal);
  if (literal.empty()) return Text();
  // Quoted pieces and #nn codes may alternate: 'it''s'#33 reads as it's followed by the code unit
  // 33.
  if (literal.front() == u'\'' || literal.front() == u'#') {
    Text out;
    size_t i = 0;
    while (i < literal.size()) {
      if (literal[i] == u'\'') {
        ++i;
        while (i < literal.size()) {
          if (literal[i] == u'\'') {
            if (i + 1 < literal.size() && literal[i + 1] == u'\'') {
              out += u'\'';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          out += literal[i++];
        }
      } else if (literal[i] == u'#') {
        ++i;
        unsigned code = 0;
        size_t digits = 0;
        while (i < literal.size() && literal[i] >= u'0' && literal[i] <= u'9') {
          code = code * 10 + (literal[i++] - u'0');
          ++digits;
        }
        // A # without digits or a code above 0xFFFF keeps the whole literal as text instead of
        // failing.
        if (digits == 0 || code > 0xFFFF) return Text(literal);
        out += static_cast<char16_t>(code);
      } else {
        return Text(literal);  // not a well-formed string literal
      }
    }
    return out;
  }
  if (EqualsNoCase(literal, u"true")) return true;
  if (EqualsNoCase(literal, u"false")) return false;
  if (EqualsNoCase(literal, u"nil") || EqualsNoCase(literal, u"null")) return Null{};
  std::string ascii;
  for (char16_t c : literal) {
    if (c > 0x7F) return Text(literal);
    ascii += static_cast<char>(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  int64_t whole = 0;
  auto [end, ec] = std::from_chars(first, last, whole);
  if (ec == std::errc() && end == last) {
    // Integers that fit 32 bits stay int32: 42 gives int32, 3000000000 gives int64.
    if (whole >= INT32_MIN && whole <= INT32_MAX) return static_cast<int32_t>(whole);
    return whole;
  }
  double real = 0;
  // Tried only when the whole text is not an integer: 1.5 or 2e3 become doubles, while a partial
  // parse such as 12abc stays text.
  auto [rend, rec] = std::from_chars(first, last, real);
  if (rec == std::errc() && rend == last) return real;
  return Text(literal);
}

Prototype ParsePrototype(TextView head) {
  TextView s = Trim(head);
  Prototype proto;
  size_t i = 0;
  while (i < s.size() && IsIdentChar(s[i])) ++i;
  TextView kind = s.substr(0, i);
  if (EqualsNoCase(kind, u"function")) {
    proto.kind = PrototypeKind::kFunction;
  } else if (EqualsNoCase(kind, u"procedure")) {
    proto.kind = PrototypeKind::kProcedure;
  } else if (EqualsNoCase(kind, u"constructor")) {
    proto.kind = PrototypeKind::kConstructor;
  } else {
    Fail("expected function, procedure or constructor", head);
  }
  s = Trim(s.substr(i));
  i = 0;
  while (i < s.size() && IsIdentChar(s[i])) ++i;
  if (i == 0) Fail("missing name", head);
  proto.name = Text(s.substr(0, i));
  s = Trim(s.substr(i));

  // Parameters run from '(' to the first ')' outside quotes; text after it is not checked here.
  if (!s.empty() && s.front() == u'(') {
    auto closes = FindOutsideQuotes(s, u')');
    if (closes.empty()) Fail("missing \")\"", head);
    TextView params = s.substr(1, closes.front() - 1);
    for (TextView group : SplitOutsideQuotes(params, u';')) ParseGroup(group, head, proto.params);
  } else if (!s.empty() && s.front() != u':' && s.front() != u';') {
    Fail("unexpected text after the name", head);
  }

  if (proto.kind == PrototypeKind::kFunction) {
    TextView whole = Trim(head);
    // The result type is read after the last colon outside quotes in the whole head, so
    // "...):ArrayString" gives ArrayString; with no colon it becomes variant.
    auto colons = FindOutsideQuotes(whole, u':');
    TextView type = colons.empty() ? TextView() : whole.substr(colons.back() + 1);
    // "...;hiderun:boolean=true);" declares a boolean function: drop the default.
    if (auto equals = FindOutsideQuotes(type, u'='); !equals.empty()) {
      type = type.substr(0, equals.front());
    }
    // Strips trailing blanks, ';' and ')' so a type read from inside the list, as in "function
    // f(a:string);", comes out as string.
    while (!type.empty() && (IsSpace(type.back()) || type.back() == u';' || type.back() == u')')) {
      type.remove_suffix(1);
    }
    type = Trim(type);
    proto.result_type = type.empty() ? Text(u"variant") : Text(type);
  }
  return proto;
}

}  // namespace leafcast
