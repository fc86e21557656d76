#include "text/reg_exp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/thread_sanitizer.h"
#include "text/stop_check.h"

namespace leafcast {
namespace {

TRegExp Make(std::string_view pattern, std::string_view subject, RegExOptions options = 0) {
  TRegExp re;
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  return re;
}

TEST(RegExpTest, MatchStateOffsetsAndGroups) {
  TRegExp re = Make("a(\\d)(x)?", "zz a1 a2");
  ASSERT_TRUE(re.Match());
  EXPECT_TRUE(re.FoundMatch());
  EXPECT_EQ(re.MatchedExpression(), "a1");
  EXPECT_EQ(re.MatchedExpressionOffset(), 4);
  EXPECT_EQ(re.MatchedExpressionLength(), 2);
  EXPECT_EQ(re.SubExpressionCount(), 1);  // the optional group took no part
  EXPECT_EQ(re.SubExpressions(1), "1");
  EXPECT_EQ(re.SubExpressions(2), "");
  EXPECT_EQ(re.SubExpressions(-1), "");
  EXPECT_EQ(re.Start(), 6);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedExpression(), "a2");
  EXPECT_EQ(re.MatchedExpressionOffset(), 7);
  EXPECT_FALSE(re.MatchAgain());
  EXPECT_FALSE(re.FoundMatch());
  EXPECT_EQ(re.MatchedExpression(), "");
  // Match starts over from the beginning whatever Start says.
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedExpression(), "a1");
  re.SetStart(5);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedExpression(), "a2");
}

TEST(RegExpTest, OffsetsAreUtf8Bytes) {
  TRegExp re = Make("b+",
                    "\xe4\xb8\xad\xe6\x96\x87"
                    "bb");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedExpressionOffset(), 7);
  EXPECT_EQ(re.MatchedExpressionLength(), 2);
  // UTF mode: a dot is one character, not one byte.
  TRegExp dot = Make("^.b",
                     "\xe4\xb8\xad"
                     "b");
  EXPECT_TRUE(dot.Match());
  EXPECT_EQ(dot.MatchedExpression(),
            "\xe4\xb8\xad"
            "b");
}

TEST(RegExpTest, OptionsMapToEngineFlags) {
  struct Case {
    const char* pattern;
    const char* subject;
    RegExOptions options;
    bool matches;
  };
  const Case cases[] = {
      {"ABC", "xabc", 0, false},
      {"ABC", "xabc", preCaseLess, true},
      {"^b$", "a\nb\nc", 0, false},
      {"^b$", "a\nb\nc", preMultiLine, true},
      {"^b$", "a\r\nb\r\nc", preMultiLine, true},  // any newline
      {"^b$", "a\rb\rc", preMultiLine, true},
      {"a.c", "a\nc", 0, false},
      {"a.c", "a\nc", preSingleLine, true},
      {"a b c", "abc", 0, false},
      {"a b c # comment", "abc", preExtended, true},
      {"b", "ab", preAnchored, false},
      {"a", "ab", preAnchored, true},
  };
  for (const Case& c : cases) {
    TRegExp re = Make(c.pattern, c.subject, c.options);
    EXPECT_EQ(re.Match(), c.matches) << c.pattern << " options " << c.options;
  }

  TRegExp greedy = Make("a+", "aaa", preUnGreedy);
  ASSERT_TRUE(greedy.Match());
  EXPECT_EQ(greedy.MatchedExpression(), "a");

  TRegExp no_capture = Make("(a)(?<n>b)", "ab", preNoAutoCapture);
  ASSERT_TRUE(no_capture.Match());
  EXPECT_EQ(no_capture.SubExpressionCount(), 1);
  EXPECT_EQ(no_capture.SubExpressions(1), "b");
}

TEST(RegExpTest, NamedGroups) {
  TRegExp re = Make("(?<host>\\w+)\\.(?<tld>\\w+)", "go to site.org now");
  EXPECT_EQ(re.NamedSubExpression("tld"), 2);
  EXPECT_EQ(re.NamedSubExpression("nope"), -1);
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.SubExpressions(re.NamedSubExpression("host")), "site");
}

TEST(RegExpTest, NeverMatchesTheEmptyString) {
  TRegExp only_empty = Make("x*", "abc");
  EXPECT_FALSE(only_empty.Match());
  TRegExp lookahead = Make("(?=a)", "abc");
  EXPECT_FALSE(lookahead.Match());
  TRegExp star = Make("b*", "abbc");
  ASSERT_TRUE(star.Match());
  EXPECT_EQ(star.MatchedExpression(), "bb");
}

TEST(RegExpTest, AtMost99GroupsReported) {
  std::string pattern;
  for (int i = 0; i < 120; ++i) pattern += "(a)";
  TRegExp re = Make(pattern, std::string(120, 'a'));
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.SubExpressionCount(), 99);
  EXPECT_EQ(re.SubExpressions(99), "a");
  EXPECT_EQ(re.SubExpressions(100), "");
}

TEST(RegExpTest, CompileErrorsCarryTheirMessages) {
  TRegExp empty;
  empty.SetSubject("abc");
  try {
    empty.Match();
    FAIL() << "no error for an empty pattern";
  } catch (const RegexError& e) {
    EXPECT_STREQ(e.what(),
                 "check regex:;TPerlRegEx.Compile() - Please specify a regular expression in "
                 "RegEx first");
  }
  TRegExp bad = Make("ab(c", "abc");
  try {
    bad.Compile();
    FAIL() << "no error for a bad pattern";
  } catch (const RegexError& e) {
    EXPECT_STREQ(e.what(),
                 "TPerlRegEx.Compile() - Error in regex : ab(c; at offset 4: missing closing "
                 "parenthesis");
  }
  // The object stays usable with a good pattern.
  bad.SetRegEx("b");
  EXPECT_TRUE(bad.Match());
}

TEST(RegExpTest, SamePatternKeepsCompiledFormAndMatch) {
  TRegExp re = Make("b", "abc");
  ASSERT_TRUE(re.Match());
  re.SetRegEx("b");
  EXPECT_TRUE(re.FoundMatch());
  re.SetRegEx("c");
  EXPECT_FALSE(re.FoundMatch());
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedExpression(), "c");
  re.SetOptions(preCaseLess);
  re.SetSubject("ABC");
  EXPECT_TRUE(re.Match());
}

TEST(RegExpTest, MovedObjectKeepsItsState) {
  TRegExp re = Make("(\\d+)", "ab 42");
  ASSERT_TRUE(re.Match());
  TRegExp moved(std::move(re));
  EXPECT_EQ(moved.SubExpressions(1), "42");
  TRegExp assigned;
  assigned = std::move(moved);
  EXPECT_FALSE(assigned.MatchAgain());
  EXPECT_TRUE(assigned.Match());
}

struct ReplaceCase {
  const char* pattern;
  const char* subject;
  const char* replacement;
  const char* expected;
};

TEST(RegExpTest, ReplacementSyntax) {
  const ReplaceCase cases[] = {
      {"(b)(c)", "abcd", "[$1|\\1|$2|\\2]", "a[b|b|c|c]d"},
      {"(b)", "abc", "$0\\0", "abbc"},
      {"b", "abc", "\\\\\\$$$", "a\\$$c"},
      {"(b)", "abc", "$3\\9", "ac"},  // missing groups give nothing
      {"(?<x>b)", "abc", "${x}${1}\\g<x>\\g<1>", "abbbbc"},
      {"b", "abc", "${nope}", "ac"},
      {"b", "abc", "[$&\\&]", "a[bb]c"},
      {"b", "abc", "[$`\\`]", "a[aa]c"},
      {"b", "abc", "[$'\\']", "a[cc]c"},
      {"(a)(b)?", "ac", "[$+]", "[a]c"},  // highest group of the match
      {"b", "abc", "[$_]", "a[abc]c"},
      {"b", "abc", "$x\\q$", "a$x\\q$c"},  // unknown sequences stay
      {"(\\w+) (\\w+)", "hello WORLD", "\\U1 \\L2", "HELLO world"},
      {"(\\w+ \\w+)", "hELLO wORLD", "\\F1|\\I1", "Hello world|Hello World"},
      {"(.+)",
       "stra\xc3\x9f"
       "e",
       "\\u1", "STRASSE"},  // full upper-case mapping
      {"(b)", "abc", "\\U9\\Ux", "a\\Uxc"},
  };
  for (const ReplaceCase& c : cases) {
    TRegExp re = Make(c.pattern, c.subject);
    ASSERT_TRUE(re.Match()) << c.pattern;
    re.SetReplacement(c.replacement);
    re.Replace();
    EXPECT_EQ(re.Subject(), c.expected) << c.pattern << " -> " << c.replacement;
  }
}

TEST(RegExpTest, TwoDigitGroupOnlyWhenItExists) {
  std::string eleven;
  for (char c = 'a'; c <= 'k'; ++c) eleven += std::string("(") + c + ")";
  TRegExp re = Make(eleven, "abcdefghijk");
  ASSERT_TRUE(re.Match());
  re.SetReplacement("$11|$12|\\10");
  EXPECT_EQ(re.Replace(), "k|a2|j");
  TRegExp two = Make("(a)(b)", "ab");
  ASSERT_TRUE(two.Match());
  two.SetReplacement("$10");
  EXPECT_EQ(two.Replace(), "a0");
}

TEST(RegExpTest, ReplaceMovesStartByTheChangeInLength) {
  TRegExp re = Make("b+", "abbbcb");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.Start(), 5);
  re.SetReplacement("X");
  EXPECT_EQ(re.Replace(), "X");
  EXPECT_EQ(re.Subject(), "aXcb");
  EXPECT_EQ(re.Start(), 3);
  EXPECT_EQ(re.MatchedExpression(), "X");
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedExpressionOffset(), 4);
}

TEST(RegExpTest, ReplaceAll) {
  const ReplaceCase cases[] = {
      {"a", "banana", "o", "bonono"},
      {"(\\w)(\\w)", "abcd", "$2$1", "badc"},
      {"a", "aaa", "aa", "aaaaaa"},  // continues after the inserted text
      {"x", "abc", "y", "abc"},
      {"\\s+", "a  b\t\tc", " ", "a b c"},
      {"b", "abcb", "$`", "aacaac"},  // the subject before, as edited so far
      {"b", "abcb", "$_", "aabcbcaabcbcb"},
      // Each search sees the replaced text in front of it.
      {"(?<=X)b", "Xbbb", "X", "XXXX"},
      {"\\ba", "aa a", "-", "-- -"},
      {"(?<!-)a", "aaa", "-", "-a-"},
      {"(?m)^a", "a\naa", "", "\n"},
  };
  for (const ReplaceCase& c : cases) {
    TRegExp re = Make(c.pattern, c.subject);
    bool found = re.ReplaceAll(c.replacement);
    EXPECT_EQ(found, std::string(c.pattern) != "x") << c.pattern;
    EXPECT_EQ(re.Subject(), c.expected) << c.pattern << " -> " << c.replacement;
    EXPECT_EQ(re.Replacement(), c.replacement);
  }
}

TEST(RegExpTest, ReplaceAllLookbehindAcrossLongOutput) {
  // The look-behind window must hold the end of a long inserted text.
  TRegExp re = Make("a|(?<=y{6})b", "abab");
  ASSERT_TRUE(re.ReplaceAll("yyyyyyyyyy"));
  EXPECT_EQ(re.Subject(), std::string(40, 'y'));
  TRegExp not_after = Make("(?<!y{4})b", "abbab");
  ASSERT_TRUE(not_after.ReplaceAll("yyyy"));
  EXPECT_EQ(not_after.Subject(), "ayyyybayyyy");
}

// ReplaceAll must give what editing the subject in place gives: Match, then
// Replace and MatchAgain until nothing more is found.
TEST(RegExpTest, ReplaceAllEqualsEditingInPlace) {
  const char* patterns[] = {"a",    "\\ba",      "(?<=b)a",     "(?<!a)a", "(?m)^a|b$",
                            "a\\B", "(?<=\\n)b", "(?<=ab{2})a", "ab?",     "\\Ga"};
  const char* replacements[] = {"", "b", "ab", "$`", "\n", "x$'", "bb\\0"};
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 300; ++round) {
    std::string subject;
    size_t length = next() % 12;
    for (size_t i = 0; i < length; ++i) subject += "ab\n "[next() % 4];
    for (const char* pattern : patterns) {
      for (const char* replacement : replacements) {
        TRegExp in_place = Make(pattern, subject);
        in_place.SetReplacement(replacement);
        bool any = in_place.Match();
        for (bool found = any; found; found = in_place.MatchAgain()) in_place.Replace();
        TRegExp all = Make(pattern, subject);
        EXPECT_EQ(all.ReplaceAll(replacement), any);
        EXPECT_EQ(all.Subject(), in_place.Subject())
            << pattern << " on \"" << subject << "\" with " << replacement;
        EXPECT_EQ(all.Start(), any ? in_place.Start() : 1);
      }
    }
  }
}

TEST(RegExpTest, ReplaceAllOverLargeSubjectIsLinear) {
  std::string page;
  for (int i = 0; i < 200000; ++i) page += "<p>x</p>";
  TRegExp re = Make("<[^>]*?>", page, preCaseLess | preSingleLine);
  ASSERT_TRUE(re.ReplaceAll(""));
  EXPECT_EQ(re.Subject(), std::string(200000, 'x'));
}

TEST(RegExpTest, Split) {
  TRegExp re = Make("\\d+", "a1b22c");
  EXPECT_EQ(re.Split(0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(re.Split(1), (std::vector<std::string>{"a1b22c"}));
  EXPECT_EQ(re.Split(2), (std::vector<std::string>{"a", "b22c"}));
  EXPECT_EQ(re.Split(3), (std::vector<std::string>{"a", "b", "c"}));
  re.SetSubject("1a2");
  EXPECT_EQ(re.Split(0), (std::vector<std::string>{"", "a", ""}));
  re.SetSubject("abc");
  EXPECT_EQ(re.Split(0), (std::vector<std::string>{"abc"}));
  re.SetSubject("");
  EXPECT_EQ(re.Split(0), (std::vector<std::string>{""}));
}

TEST(RegExpTest, CatastrophicBacktrackingEndsWithAnError) {
  const std::string subject = std::string(40, 'a') + "!";
  for (RegExOptions options : {RegExOptions{0}, RegExOptions{preCaseLess}}) {
    TRegExp re = Make("^(a+)+$", subject, options);
    auto begin = std::chrono::steady_clock::now();
    try {
      re.Match();
      FAIL() << "no error";
    } catch (const RegexError& e) {
      EXPECT_NE(std::string(e.what()).find("TPerlRegEx"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
    // A hang would take years; the limit stops it in well under a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
    // ReplaceAll keeps the subject when the search fails.
    EXPECT_THROW(re.ReplaceAll("x"), RegexError);
    EXPECT_EQ(re.Subject(), subject);
  }
}

TEST(RegExpTest, InvalidUtf8SubjectIsSafe) {
  TRegExp re = Make("b.",
                    "a\xff\xfe"
                    "bc\xe4\xb8"
                    "bd\x80");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.MatchedExpression(), "bc");
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.MatchedExpression(), "bd");
  EXPECT_FALSE(re.MatchAgain());
  // A start inside a character or beyond the end does not fail.
  re.SetSubject(
      "\xe4\xb8\xad"
      "b");
  re.SetStart(2);
  EXPECT_FALSE(re.MatchAgain());
  re.SetStart(100);
  EXPECT_FALSE(re.MatchAgain());
  re.SetRegEx("b");
  EXPECT_TRUE(re.ReplaceAll("x"));
  EXPECT_EQ(re.Subject(), "\xe4\xb8\xadx");
}

TEST(RegExpTest, LazyMatchOverHugeSubject) {
  // Far beyond the default JIT stack; must still give the answer.
  std::string body(6 * 1024 * 1024, 'x');
  for (size_t i = 0; i < body.size(); i += 100) body[i] = '\n';
  std::string page = "<script type=\"a\">" + body + "</script>tail";
  TRegExp re = Make("<script[^>]*?>(.*?)</script>", page, preCaseLess | preSingleLine);
  ASSERT_TRUE(re.ReplaceAll(""));
  EXPECT_EQ(re.Subject(), "tail");
  // One backtracking point per character of 6 MB: bounded memory, so an error
  // instead of exhausting the machine.
  TRegExp nested = Make("(?:(x)|\\n)+?</script>", page, preCaseLess | preSingleLine);
  EXPECT_THROW(nested.Match(), RegexError);
}

// Searches run over slices of start positions; what they find must not
// depend on where a slice ends.
TEST(RegExpTest, SlicedSearchesFindWhatOneSearchFinds) {
  for (size_t at : {0, 1, 255, 256, 257, 511, 512, 1023, 4095, 70000, 299999}) {
    SCOPED_TRACE(at);
    std::string subject(300000, 'x');
    subject.replace(at, 1, "y");
    TRegExp re = Make("y", subject);
    ASSERT_TRUE(re.Match());
    EXPECT_EQ(re.MatchedExpressionOffset(), static_cast<int>(at) + 1);
    // Starting far into the subject and inside a slice.
    re.SetStart(static_cast<int>(at / 2) + 1);
    ASSERT_TRUE(re.MatchAgain());
    EXPECT_EQ(re.MatchedExpressionOffset(), static_cast<int>(at) + 1);
  }
  // Multi-byte characters, lookbehind and \b across slice ends.
  std::string wide;
  for (int i = 0; i < 50000; ++i) wide += "\xe4\xb8\xad";  // 中
  TRegExp behind = Make("(?<=\xe4\xb8\xad)ab\\b", wide + "ab cd");
  ASSERT_TRUE(behind.Match());
  EXPECT_EQ(behind.MatchedExpressionOffset(), static_cast<int>(wide.size()) + 1);
  // An anchored pattern and \G try the search start only.
  TRegExp anchored = Make("y", std::string(5000, 'x') + "y", preAnchored);
  EXPECT_FALSE(anchored.Match());
  TRegExp g = Make("\\Gx", std::string(5000, 'z') + "x");
  EXPECT_FALSE(g.Match());
}

// The engine's limits count per start position, so a pattern that is slow at
// every position of a long subject would run for minutes: the whole call has
// a processor-time budget.
TEST(RegExpTest, AWholeCallIsBoundedAndAStopEndsIt) {
  // Each run of 18 "a"s costs about 2^18 steps at each of its positions, well
  // under the engine's limit: over 210 KB that is minutes of matching.
  std::string subject;
  while (subject.size() < 210 * 1024) subject += std::string(18, 'a') + "!";
  SetRegexMatchBudget(std::chrono::milliseconds(300));
  const auto started = std::chrono::steady_clock::now();
  TRegExp re = Make("(a+)+$", subject);
  try {
    re.Match();
    ADD_FAILURE() << "no error";
  } catch (const RegexError& e) {
    EXPECT_NE(std::string(e.what()).find("TPerlRegEx.Match() - Error in regex : (a+)+$; the "
                                         "search took more than 300 ms"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(re.ReplaceAll("x"), RegexError);
  EXPECT_EQ(re.Subject(), subject);
  SetRegexMatchBudget(std::chrono::seconds(10));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

  // A stop request from another thread ends the same search.
  std::atomic<bool> stop{false};
  ScopedStopCheck check([&] { return stop.load(); });
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const auto stop_started = std::chrono::steady_clock::now();
  EXPECT_THROW(re.Match(), StoppedError);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stop_started, std::chrono::seconds(8));
}

// The tokens for the text before the match and for the whole subject see the
// subject as edited so far, so each match can double the result.
TEST(RegExpTest, ReplacementResultsAreCapped) {
  if (leafcast::testing::kUnderThreadSanitizer)
    GTEST_SKIP() << "the time budget ends the slowed-down replacement before the size cap";
  const std::string subject = "b" + std::string(23, 'a');
  for (const char* replacement : {"$`$`", "$_$_", "\\`\\`x"}) {
    SCOPED_TRACE(replacement);
    TRegExp re = Make("a", subject);
    try {
      re.ReplaceAll(replacement);
      ADD_FAILURE() << "no error";
    } catch (const RegexError& e) {
      EXPECT_EQ(std::string(e.what()),
                "TPerlRegEx.Replace() - the result would be larger than 128 MB");
    }
    EXPECT_EQ(re.Subject(), subject);
  }
  // Replacing match by match in a loop grows the subject the same way.
  TRegExp re = Make("a", subject);
  re.SetReplacement("$_$_");
  EXPECT_THROW(
      {
        while (re.MatchAgain()) re.Replace();
      },
      RegexError);
  EXPECT_LE(re.Subject().size(), size_t{128} << 20);
  // Normal inputs keep the meaning of the tokens.
  TRegExp normal = Make("b", "abc");
  ASSERT_TRUE(normal.ReplaceAll("[$`|$'|$_]"));
  EXPECT_EQ(normal.Subject(), "a[a|c|abc]c");
}

}  // namespace
}  // namespace leafcast
