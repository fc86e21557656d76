#pragma once

// Tokens shared by the Pascal, Basic and C front-ends.

#include <stdexcept>
#include <vector>

#include "text/code_page.h"

namespace leafcast::lang {

enum class TokenKind {
  kIdent,    // text as written
  kNumber,   // text in JavaScript form ("0x1F", "1.5")
  kString,   // text is the decoded value
  kSymbol,   // operator or punctuation
  kInclude,  // text is the unit name
  kNewline,  // only where the language ends statements at line ends
  kEof,
};

struct Token {
  TokenKind kind = TokenKind::kEof;
  Text text;
  int line = 1;
  int column = 1;
  bool is_float = false;
};

enum class Language { kPascal, kBasic, kC };

// A syntax error at a source position (line and column from 1); the only
// exception the front-ends throw, turned into a failed Translation.
class SyntaxError : public std::runtime_error {
 public:
  SyntaxError(Text message, int line, int column)
      : std::runtime_error("syntax error"),
        message_(std::move(message)),
        line_(line),
        column_(column) {}
  const Text& message() const { return message_; }
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  Text message_;
  int line_;
  int column_;
};

// Splits a script into tokens. A first line "#language NAME" is skipped.
// Throws SyntaxError for an unterminated string or comment or a stray character.
std::vector<Token> Tokenize(TextView source, Language language);

// Number of lines of a text, counting "\r\n", "\n" and "\r" as one break each.
int CountLines(TextView source);

// ASCII lower case, for names compared without regard to case.
Text LowerAscii(TextView s);

}  // namespace leafcast::lang
