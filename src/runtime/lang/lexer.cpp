/*
 * Splits a script into tokens for the Pascal, Basic or C front-ends in one pass over UTF-16 text,
 * tracking a position, a line number and the offset where the current line starts. Run skips a
 * leading byte-order mark and a first "#language" line, then alternates SkipSpace (blanks, line
 * breaks, comments) with Lex, which picks an identifier, number, string, directive or operator
 * reader from the first character, and finally appends an Eof token. Only Basic gets kNewline
 * tokens, for line breaks and colons, because its statements end there. Any lexical error throws
 * SyntaxError with a line and column.
 */
#include <string>

#include "runtime/lang/token.h"

namespace leafcast::lang {
namespace {

// Any unit at or above 0x80 counts as a letter, so non-ASCII names lex as identifiers; SkipSpace
// has already consumed 0xA0, 0x3000 and 0xFEFF, so those never reach here.
bool IsIdentStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsIdentPart(char16_t c) { return IsIdentStart(c) || IsDigit(c); }

// `word` must already be lowercase, since only `s` is folded; `pos` must not exceed s.size().
bool StartsWithNoCase(TextView s, size_t pos, std::u16string_view word) {
  if (s.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t c = s[pos + i];
    if (c >= u'A' && c <= u'Z') c += 32;
    if (c != word[i]) return false;
  }
  return true;
}

// Longest operators first.
const char16_t* const kPascalSymbols[] = {
    u":=", u"<>", u"<=", u">=", u"..", u"+=", u"-=", u"*=", u"/=", u"+", u"-", u"*", u"/",
    u"=",  u"<",  u">",  u"(",  u")",  u"[",  u"]",  u",",  u";",  u":", u".", u"^", u"@"};
const char16_t* const kBasicSymbols[] = {u"<>", u"<=", u">=", u"+=", u"-=", u"&=", u"+", u"-",
                                         u"*",  u"/",  u"\\", u"^",  u"&",  u"=",  u"<", u">",
                                         u"(",  u")",  u",",  u".",  u":",  u"[",  u"]"};
const char16_t* const kCSymbols[] = {
    u"<<=", u">>=", u"==", u"!=", u"<=", u">=", u"&&", u"||", u"++", u"--", u"+=", u"-=",
    u"*=",  u"/=",  u"%=", u"&=", u"|=", u"^=", u"<<", u">>", u"->", u"::", u"+",  u"-",
    u"*",   u"/",   u"%",  u"&",  u"|",  u"^",  u"~",  u"!",  u"<",  u">",  u"=",  u"?",
    u":",   u";",   u",",  u".",  u"(",  u")",  u"[",  u"]",  u"{",  u"}"};

class Lexer {
 public:
  Lexer(TextView src, Language lang) : s_(src), lang_(lang) {}

  std::vector<Token> Run() {
    // Only a mark in the very first unit is skipped here; elsewhere SkipSpace treats 0xFEFF as a
    // blank.
    if (!s_.empty() && s_[0] == 0xFEFF) ++pos_;
    size_t p = pos_;
    while (p < s_.size() && (s_[p] == u' ' || s_[p] == u'\t')) ++p;
    // A first line "#language NAME" (after optional blanks, in any case) is dropped so that
    // HashLine does not reject it; its line break stays, so later tokens keep their line numbers.
    if (StartsWithNoCase(s_, p, u"#language")) SkipToLineEnd();
    while (true) {
      SkipSpace();
      if (pos_ >= s_.size()) break;
      Lex();
    }
    // Eof takes the position after the last consumed text, so an error at end of input points
    // there.
    Token eof;
    eof.kind = TokenKind::kEof;
    eof.line = line_;
    eof.column = Column();
    out_.push_back(eof);
    return std::move(out_);
  }

 private:
  // Counted from 1 in UTF-16 units, so a tab and each half of a surrogate pair add one column.
  int Column() const { return static_cast<int>(pos_ - line_start_) + 1; }

  [[noreturn]] void Fail(const char* msg, int line, int col) {
    throw SyntaxError(T(msg), line, col);
  }

  // Consumes one line break at pos_ if there is one.
  bool Newline() {
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == u'\r') {
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] == u'\n') ++pos_;
    } else if (s_[pos_] == u'\n') {
      ++pos_;
    } else {
      return false;
    }
    ++line_;
    line_start_ = pos_;
    return true;
  }

  void SkipToLineEnd() {
    while (pos_ < s_.size() && s_[pos_] != u'\n' && s_[pos_] != u'\r') ++pos_;
  }

  void Push(TokenKind kind, Text text, int line, int col, bool is_float = false) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.line = line;
    t.column = col;
    t.is_float = is_float;
    out_.push_back(std::move(t));
  }

  // Basic ends statements at a line break (text "") or a colon (text ":").
  void PushNewline(const char16_t* text = u"") {
    // No newline token comes before the first token, and a run of breaks and colons collapses into
    // one token whose text is ":" only if every separator in the run was a colon, because a line
    // break clears it.
    if (out_.empty()) return;
    if (out_.back().kind == TokenKind::kNewline) {
      if (*text == 0) out_.back().text.clear();
      return;
    }
    Push(TokenKind::kNewline, text, line_, Column());
  }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      char16_t c = s_[pos_];
      // No-break space, ideographic space and inner byte-order marks count as blanks too.
      if (c == u' ' || c == u'\t' || c == 0xFEFF || c == 0xA0 || c == 0x3000) {
        ++pos_;
      } else if (c == u'\n' || c == u'\r') {
        // The token is pushed before Newline advances, so it takes the line and column of the
        // break itself.
        if (lang_ == Language::kBasic) PushNewline();
        Newline();
      } else if (lang_ != Language::kBasic && c == u'/' && At(1) == u'/') {
        SkipToLineEnd();
      } else if (lang_ == Language::kC && c == u'/' && At(1) == u'*') {
        BlockComment(u"*/", 2);
      } else if (lang_ == Language::kPascal && c == u'(' && At(1) == u'*') {
        BlockComment(u"*)", 2);
      } else if (lang_ == Language::kPascal && c == u'{' && At(1) != u'$') {
        BlockComment(u"}", 1);
      } else if (lang_ == Language::kBasic && c == u'\'') {
        SkipToLineEnd();
      } else if (lang_ == Language::kBasic && c == u'_' && !IsIdentPart(At(1)) &&
                 RestOfLineBlank(pos_ + 1)) {
        // Line continuation: the statement goes on past the line break.
        SkipToLineEnd();
        // Consumes the break without pushing a newline token, so "x = 1 + _" and a next line "2"
        // form one statement; "_a" is unaffected because At(1) is an identifier character.
        Newline();
      } else {
        return;
      }
    }
  }

  // A ' counts as the end of the line since it starts a comment, so "_ ' note" still continues the
  // statement.
  bool RestOfLineBlank(size_t p) const {
    while (p < s_.size() && (s_[p] == u' ' || s_[p] == u'\t')) ++p;
    return p >= s_.size() || s_[p] == u'\n' || s_[p] == u'\r' || s_[p] == u'\'';
  }

  // Returns 0 past the end, which matches none of the characters callers look for, so lookahead
  // needs no separate bounds check.
  char16_t At(size_t ahead) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : 0; }

  // Comments do not nest: the first closing mark ends one. Breaks inside go through Newline so
  // line numbers stay right, and an unclosed comment fails at its opening position.
  void BlockComment(std::u16string_view close, size_t open_len) {
    int line = line_, col = Column();
    pos_ += open_len;
    while (pos_ < s_.size()) {
      if (s_.substr(pos_, close.size()) == close) {
        pos_ += close.size();
        return;
      }
      if (!Newline()) ++pos_;
    }
    Fail("Unterminated comment", line, col);
  }

  void Lex() {
    int line = line_, col = Column();
    char16_t c = s_[pos_];
    if (IsIdentStart(c)) {
      size_t start = pos_;
      while (pos_ < s_.size() && IsIdentPart(s_[pos_])) ++pos_;
      Text word(s_.substr(start, pos_ - start));
      // REM in any case starts a comment to the line end; the word is read whole first, so REMARK
      // stays an identifier.
      if (lang_ == Language::kBasic && LowerAscii(word) == u"rem") {
        SkipToLineEnd();
        return;
      }
      Push(TokenKind::kIdent, std::move(word), line, col);
      return;
    }
    // Only C takes a leading dot as in ".5"; in Pascal and Basic a dot is always a symbol.
    if (IsDigit(c) || (c == u'.' && IsDigit(At(1)) && lang_ == Language::kC)) {
      Number(line, col);
      return;
    }
    if (lang_ == Language::kPascal) {
      // A Pascal string can begin with a #character code as well as with a quote.
      if (c == u'\'' || c == u'#') {
        PascalString(line, col);
        return;
      }
      // "$1F" becomes the token text "0x1F", the same form C hex numbers keep and Basic's &H gets
      // below, so each front-end sees one hex spelling.
      if (c == u'$' && IsHexDigit(At(1))) {
        size_t start = ++pos_;
        while (pos_ < s_.size() && IsHexDigit(s_[pos_])) ++pos_;
        Push(TokenKind::kNumber, u"0x" + Text(s_.substr(start, pos_ - start)), line, col);
        return;
      }
      if (c == u'{' && At(1) == u'$') {
        PascalDirective(line, col);
        return;
      }
    }
    if (lang_ == Language::kBasic) {
      if (c == u'"') {
        BasicString(line, col);
        return;
      }
      // &H needs a hex digit after it; otherwise & is lexed as a symbol.
      if (c == u'&' && (At(1) == u'H' || At(1) == u'h') && IsHexDigit(At(2))) {
        pos_ += 2;
        size_t start = pos_;
        while (pos_ < s_.size() && IsHexDigit(s_[pos_])) ++pos_;
        Push(TokenKind::kNumber, u"0x" + Text(s_.substr(start, pos_ - start)), line, col);
        return;
      }
      if (c == u':') {
        ++pos_;
        PushNewline(u":");
        return;
      }
    }
    if (lang_ == Language::kC && (c == u'"' || c == u'\'')) {
      CString(line, col);
      return;
    }
    // In Basic and C a # begins a directive line; Pascal uses # in strings instead.
    if (lang_ != Language::kPascal && c == u'#') {
      HashLine(line, col);
      return;
    }
    Symbol(line, col);
  }

  void Number(int line, int col) {
    size_t start = pos_;
    // "0x" needs a hex digit after it, so "0x" alone lexes as 0 followed by the identifier x.
    if (s_[pos_] == u'0' && (At(1) == u'x' || At(1) == u'X') && IsHexDigit(At(2))) {
      pos_ += 2;
      while (pos_ < s_.size() && IsHexDigit(s_[pos_])) ++pos_;
      Push(TokenKind::kNumber, Text(s_.substr(start, pos_ - start)), line, col);
      return;
    }
    bool is_float = false;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    // "1..5" is a range, not a real number.
    if (At(0) == u'.' && At(1) != u'.' && (IsDigit(At(1)) || lang_ != Language::kPascal)) {
      // Outside Pascal a dot with no digit after it still makes a real, as in C "3."; in Pascal "x
      // := 3." leaves the dot as a symbol.
      is_float = true;
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    // An exponent needs a digit, optionally after a sign: "1e5" and "2E-3" are reals, while in
    // "1e" the e starts an identifier.
    if ((At(0) == u'e' || At(0) == u'E') &&
        (IsDigit(At(1)) || ((At(1) == u'+' || At(1) == u'-') && IsDigit(At(2))))) {
      is_float = true;
      pos_ += 2;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    Text text(s_.substr(start, pos_ - start));
    // Text ends in a dot only in cases like "3.", which becomes "3.0".
    if (text.back() == u'.') text += u'0';
    // C's float suffix and Basic's type characters carry no meaning here.
    if (pos_ < s_.size() && lang_ != Language::kPascal &&
        (s_[pos_] == u'f' || s_[pos_] == u'F' || s_[pos_] == u'#' || s_[pos_] == u'!') &&
        !IsIdentPart(At(1)))
      ++pos_;
    // The suffix is skipped after the text was taken, so "1.5f" gives "1.5"; it is kept when an
    // identifier character follows, e.g. "2fx" lexes as 2 then the identifier fx.
    Push(TokenKind::kNumber, std::move(text), line, col, is_float);
  }

  // Joins adjacent quoted parts and #codes with nothing between them into one string:
  // 'It''s'#13#10 gives It's followed by CR and LF.
  void PascalString(int line, int col) {
    Text value;
    while (pos_ < s_.size()) {
      if (s_[pos_] == u'\'') {
        int sl = line_, sc = Column();
        ++pos_;
        while (true) {
          if (pos_ >= s_.size() || s_[pos_] == u'\n' || s_[pos_] == u'\r')
            Fail("Unterminated string", sl, sc);
          if (s_[pos_] == u'\'') {
            if (At(1) == u'\'') {
              value += u'\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          value += s_[pos_++];
        }
      } else if (s_[pos_] == u'#') {
        int sc = Column();
        ++pos_;
        unsigned code = 0;
        bool any = false;
        if (At(0) == u'$') {
          ++pos_;
          while (pos_ < s_.size() && IsHexDigit(s_[pos_])) {
            char16_t h = s_[pos_++];
            // (h | 0x20) lowercases A–F, so both cases map to 10–15.
            code = code * 16 + (IsDigit(h) ? h - u'0' : (h | 0x20) - u'a' + 10);
            any = true;
          }
        } else {
          while (pos_ < s_.size() && IsDigit(s_[pos_])) {
            code = code * 10 + (s_[pos_++] - u'0');
            any = true;
          }
        }
        // A # with no digits fails, and so does a code above 0xFFFF, which does not fit one UTF-16
        // unit; e.g. #65 gives A.
        if (!any || code > 0xFFFF) Fail("Invalid character code", line_, sc);
        value += static_cast<char16_t>(code);
      } else {
        break;
      }
    }
    Push(TokenKind::kString, std::move(value), line, col);
  }

  void PascalDirective(int line, int col) {
    size_t start = pos_ + 2;
    size_t end = s_.find(u'}', start);
    if (end == TextView::npos) Fail("Unterminated comment", line, col);
    Text body(s_.substr(start, end - start));
    for (size_t i = start; i < end; ++i)
      if (s_[i] == u'\n' || (s_[i] == u'\r' && (i + 1 >= end || s_[i + 1] != u'\n'))) {
        ++line_;
        line_start_ = i + 1;
      }
    pos_ = end + 1;
    Text lower = LowerAscii(body);
    size_t name_at = 0;
    if (lower.rfind(u"include ", 0) == 0) {
      name_at = 8;
    } else if (lower.rfind(u"i ", 0) == 0) {
      name_at = 2;
    } else {
      return;  // other compiler directives carry no meaning here
    }
    Text name = Trimmed(body.substr(name_at));
    if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'')
      name = name.substr(1, name.size() - 2);
    if (name.empty()) Fail("Unit name expected", line, col);
    Push(TokenKind::kInclude, std::move(name), line, col);
  }

  static Text Trimmed(TextView s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return Text(s.substr(b, e - b));
  }

  void BasicString(int line, int col) {
    Text value;
    ++pos_;
    while (true) {
      if (pos_ >= s_.size() || s_[pos_] == u'\n' || s_[pos_] == u'\r')
        Fail("Unterminated string", line, col);
      if (s_[pos_] == u'"') {
        if (At(1) == u'"') {
          value += u'"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      value += s_[pos_++];
    }
    Push(TokenKind::kString, std::move(value), line, col);
  }

  void CString(int line, int col) {
    char16_t quote = s_[pos_++];
    Text value;
    while (true) {
      if (pos_ >= s_.size() || s_[pos_] == u'\n' || s_[pos_] == u'\r')
        Fail("Unterminated string", line, col);
      char16_t c = s_[pos_++];
      if (c == quote) break;
      if (c != u'\\') {
        value += c;
        continue;
      }
      if (pos_ >= s_.size()) Fail("Unterminated string", line, col);
      char16_t e = s_[pos_++];
      switch (e) {
        case u'n':
          value += u'\n';
          break;
        case u't':
          value += u'\t';
          break;
        case u'r':
          value += u'\r';
          break;
        case u'0':
          value += u'\0';
          break;
        case u'x': {
          unsigned code = 0;
          int n = 0;
          while (n < 4 && pos_ < s_.size() && IsHexDigit(s_[pos_])) {
            char16_t h = s_[pos_++];
            code = code * 16 + (IsDigit(h) ? h - u'0' : (h | 0x20) - u'a' + 10);
            ++n;
          }
          // Column() is now just past the x, so minus 2 points at the backslash.
          if (n == 0) Fail("Invalid escape sequence", line_, Column() - 2);
          value += static_cast<char16_t>(code);
          break;
        }
        default:
          value += e;
          break;
      }
    }
    Push(TokenKind::kString, std::move(value), line, col);
  }

  // "#include NAME" in Basic and C; any other directive would change what
  // the script means (#define, #if 0), so it is an error.
  void HashLine(int line, int col) {
    size_t start = pos_;
    SkipToLineEnd();
    // Drops the # and surrounding blanks: "#  include <io.h>" gives "include <io.h>".
    Text text = Trimmed(s_.substr(start + 1, pos_ - start - 1));
    if (LowerAscii(text).rfind(u"include", 0) != 0) {
      size_t end = 0;
      while (end < text.size() &&
             ((text[end] >= u'a' && text[end] <= u'z') || (text[end] >= u'A' && text[end] <= u'Z')))
        ++end;
      // Only the leading letters are named, so "#define X 1" reports "#define is not supported".
      throw SyntaxError(u"#" + text.substr(0, end) + u" is not supported", line, col);
    }
    // Removes quotes or angle brackets around the name; e.g. <io.h> gives io.h.
    Text name = Trimmed(TextView(text).substr(7));
    if (name.size() >= 2 && ((name.front() == u'"' && name.back() == u'"') ||
                             (name.front() == u'<' && name.back() == u'>')))
      name = name.substr(1, name.size() - 2);
    if (name.empty()) Fail("Unit name expected", line, col);
    Push(TokenKind::kInclude, std::move(name), line, col);
  }

  // Takes the first entry in the language's list that the text starts with; since longer operators
  // come first, "<<=" wins over "<<" and "<".
  void Symbol(int line, int col) {
    auto try_list = [&](const auto& list) {
      for (const char16_t* sym : list) {
        std::u16string_view v(sym);
        if (s_.substr(pos_, v.size()) == v) {
          pos_ += v.size();
          Push(TokenKind::kSymbol, Text(v), line, col);
          return true;
        }
      }
      return false;
    };
    bool ok = lang_ == Language::kPascal  ? try_list(kPascalSymbols)
              : lang_ == Language::kBasic ? try_list(kBasicSymbols)
                                          : try_list(kCSymbols);
    if (!ok) Fail("Illegal character", line, col);
  }

  // A view only, so the source must outlive the Lexer; each token copies its own text.
  TextView s_;
  Language lang_;
  // pos_ is the next unread unit; line_ (counted from 1) and line_start_ give the position that
  // tokens and errors report.
  size_t pos_ = 0;
  size_t line_start_ = 0;
  int line_ = 1;
  std::vector<Token> out_;
};

}  // namespace

// Each call builds a fresh Lexer, and a SyntaxError from it reaches the caller.
std::vector<Token> Tokenize(TextView source, Language language) {
  return Lexer(source, language).Run();
}

// Counts breaks the way Newline does, with CR LF as one: "a\r\nb\n" has 3 lines, including the
// empty one after the last break.
int CountLines(TextView s) {
  int lines = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n'))) ++lines;
  }
  return lines;
}

// Only A–Z fold; keyword checks such as REM and include rely on this.
Text LowerAscii(TextView s) {
  Text out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c += 32;
  return out;
}

}  // namespace leafcast::lang
