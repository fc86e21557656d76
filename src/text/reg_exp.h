#pragma once

// The one regular-expression object of the system.
//
// Pattern, subject and replacement are UTF-8; offsets and Start are byte
// positions in the subject, counted from 1. Every pattern is compiled in UTF
// mode with the any-newline convention, and no match is ever the empty string.
// A TRegExp belongs to one thread at a time; a moved-from one may only be
// assigned to or destroyed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace leafcast {

// Every failure of a TRegExp: a pattern that does not compile, an empty
// pattern, a match that runs into the engine's backtracking or memory limits
// or past the processor time one call may take, a replacement whose result
// would pass 128 MB. The message is the text scripts see. A search whose
// thread is told to stop (text/stop_check.h) ends with StoppedError instead.
class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The option set: a combination of RegExOption flags.
enum RegExOption : unsigned {
  preCaseLess = 1u << 0,       // caseless
  preMultiLine = 1u << 1,      // ^ and $ at line breaks
  preSingleLine = 1u << 2,     // dot matches newlines too
  preExtended = 1u << 3,       // white space and comments in the pattern
  preAnchored = 1u << 4,       // match only at the search start
  preUnGreedy = 1u << 5,       // quantifiers lazy by default
  preNoAutoCapture = 1u << 6,  // plain parentheses do not capture
};
using RegExOptions = unsigned;

// At most this many groups are reported per match.
inline constexpr int kMaxSubExpressions = 99;

// The processor time one call (Match, MatchAgain, ReplaceAll, Split) may
// spend searching, for the whole process; 10 s unless set.
void SetRegexMatchBudget(std::chrono::milliseconds budget);

class TRegExp {
 public:
  TRegExp();
  ~TRegExp();
  TRegExp(TRegExp&& other) noexcept;
  TRegExp& operator=(TRegExp&& other) noexcept;
  TRegExp(const TRegExp&) = delete;
  TRegExp& operator=(const TRegExp&) = delete;

  // Setting a different pattern discards the compiled form and the match;
  // setting the same one again keeps both.
  const std::string& RegEx() const;
  void SetRegEx(std::string_view pattern);

  // Setting the subject clears the match and puts Start back to 1.
  const std::string& Subject() const;
  void SetSubject(std::string_view subject);

  // Changing the options discards the compiled form.
  RegExOptions Options() const;
  void SetOptions(RegExOptions options);

  // Where MatchAgain continues: byte position from 1.
  int Start() const;
  void SetStart(int start);

  // The replacement text Replace expands.
  const std::string& Replacement() const;
  void SetReplacement(std::string_view replacement);

  // Compiles the pattern if it is not compiled yet. Throws RegexError.
  void Compile();

  // Searches the subject from its start. Throws RegexError.
  bool Match();
  // Searches again from Start. Throws RegexError.
  bool MatchAgain();

  // Replaces the current match in the subject by Replacement expanded, moves
  // Start by the change in length and returns the inserted text. Without a
  // current match nothing changes and the result is empty.
  std::string Replace();

  // Replaces every match, each search continuing after the text just
  // inserted; returns false and leaves the subject unchanged when nothing
  // matches. On a RegexError the subject is left unchanged.
  bool ReplaceAll(std::string_view replace_to);

  // The texts before, between and after the matches; the whole subject when
  // nothing matches. A limit above 1 stops after limit - 1 matches; 1 gives
  // the whole subject; 0 or less means no limit.
  std::vector<std::string> Split(int limit);

  bool FoundMatch() const;
  std::string MatchedExpression() const;
  int MatchedExpressionOffset() const;  // from 1; 0 without a match
  int MatchedExpressionLength() const;

  // Group n of the current match (0: the whole match); empty when n is out of
  // range, the group did not take part or there is no match.
  std::string SubExpressions(int n) const;
  int SubExpressionCount() const;

  // The number of the group with that name; -1 when there is none. Compiles
  // the pattern if needed (throws RegexError).
  int NamedSubExpression(std::string_view name);

  // Discards the compiled form and the match state; pattern, subject and
  // options stay.
  void Reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leafcast
