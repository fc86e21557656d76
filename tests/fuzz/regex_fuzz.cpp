// The regular-expression object and the routines over it.

#include <chrono>

#include "fuzz_input.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"
#include "text/split.h"
#include "text/stop_check.h"

using namespace leafcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static lambda calls SetRegexMatchBudget once per process, before the first input, instead
  // of on every call.
  static const bool configured = [] {
    SetRegexMatchBudget(std::chrono::milliseconds(200));
    return true;
  }();
  (void)configured;
  fuzz::FuzzInput in(data, size);
  // Masking with 0x7F keeps options between 0 and 127; options % 4 later picks the Split mode, and
  // options % 5 - 1 gives RegMatch an index from -1 to 3.
  const RegExOptions options = in.Byte() & 0x7F;
  const std::string pattern(in.Part());
  const std::string subject(in.Part());
  const std::string replacement(in.Part());
  try {
    TRegExp re;
    re.SetOptions(options);
    re.SetRegEx(pattern);
    re.SetSubject(subject);
    re.SetReplacement(replacement);
    if (re.Match()) {
      // Sub-expressions are requested from -1 to one past the count, so indexes outside the
      // matched groups are exercised as well.
      for (int n = -1; n <= re.SubExpressionCount() + 1; ++n) (void)re.SubExpressions(n);
      (void)re.NamedSubExpression(replacement);
      (void)re.Replace();
      // MatchAgain is limited to 16 calls, so a subject with many matches cannot make one input
      // run long.
      for (int i = 0; i < 16 && re.MatchAgain(); ++i) (void)re.MatchedExpression();
    }
    // Setting the subject again before ReplaceAll and again before Split gives each call a freshly
    // set subject rather than the state the earlier matching left behind.
    re.SetSubject(subject);
    (void)re.ReplaceAll(replacement);
    re.SetSubject(subject);
    (void)re.Split(static_cast<int>(options % 4));
  } catch (const RegexError&) {
  }
  const Text t_subject = Utf8ToText(subject);
  const Text t_pattern = Utf8ToText(pattern);
  const Text t_replacement = Utf8ToText(replacement);
  try {
    (void)RegMatch(t_subject, t_pattern, Variant(static_cast<int32_t>(options % 5) - 1));
    (void)RegMatch(t_subject, t_pattern, Variant(t_replacement));
    (void)RegMatchAny(t_subject, t_pattern + u"||" + t_replacement);
    (void)RegReplace(t_subject, t_pattern, t_replacement);
    (void)RegReplaces(t_subject, t_pattern + u"||" + t_replacement);
    (void)Split(t_subject, t_pattern);
    // ParseRegexLiteral works on the copy literal, not on t_pattern, and fills parsed with the
    // options it reads.
    Text literal = t_pattern;
    RegExOptions parsed = 0;
    (void)ParseRegexLiteral(literal, parsed);
  } catch (const RegexError&) {
  } catch (const std::runtime_error&) {
    // RegReplace raises the object's error again as a plain error.
  }
  return 0;
}
