/*
 * Table-driven tests for the regex helpers. ParseRegexLiteral turns a "/pattern/flags" literal
 * into a pattern and option bits. VariantToInteger and IsIntegerVariant pick a group index from a
 * variant. RegMatch, RegMatchAny, RegReplace and RegReplaces apply patterns with caseless
 * multiline options by default, or with the flags a literal gives. Several tests lend one TRegExp
 * to several calls and check what it holds afterwards, including after a failed call. A pattern
 * that fails to compile must reach the caller as a RegexError.
 */
#include "text/regex_routines.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

// Every case starts from preExtended. A rejected input must leave that value alone, and an
// accepted one must replace it outright rather than OR bits into it: "/a/b" ends with 0, not
// preExtended. Trace "/a/b/": the final slash cannot close, so the slash after "a" closes and the
// flags are "b/", none known, giving 0. In "/ab/" the only slash before the last character is the
// opening one, so it is not a literal.
TEST(ParseRegexLiteralTest, SlashDelimitedRules) {
  struct Case {
    const char* input;
    bool literal;
    const char* pattern;
    RegExOptions options;
  };
  const Case cases[] = {
      {"/<(div)/i", true, "<(div)", preCaseLess},
      {"/<[^>]*?>/is", true, "<[^>]*?>", preCaseLess | preSingleLine},
      {"/a/b", true, "a", 0},  // unknown letters are ignored
      {"/x/IMSXUAG", true, "x",
       preCaseLess | preMultiLine | preSingleLine | preExtended | preAnchored | preUnGreedy |
           preNoAutoCapture},
      {"/a/u", true, "a", preAnchored},  // u is anchored, a is ungreedy
      {"/a/a", true, "a", preUnGreedy},
      {"/a/b/i", true, "a/b", preCaseLess},  // the last slash in range closes
      {"/a/b/", true, "a", 0},               // the final slash is never the closing one
      {"/ab/", false, "/ab/", 0},
      {"//i", false, "//i", 0},  // empty pattern between the slashes
      {"a/b/i", false, "a/b/i", 0},
      {"/abc", false, "/abc", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    Text pattern = T(c.input);
    RegExOptions options = preExtended;
    EXPECT_EQ(ParseRegexLiteral(pattern, options), c.literal) << c.input;
    EXPECT_EQ(pattern, T(c.pattern)) << c.input;
    // Only a literal may change the options; a rejected input must still hold preExtended.
    EXPECT_EQ(options, c.literal ? c.options : preExtended) << c.input;
  }
}

// The cases fix the accepted forms: whole doubles, a leading sign, and "$" or "0x" hex prefixes.
// Hex digits up to 32 bits are read as signed, so "$FFFFFFFF" gives -1, while "$100000000" and
// decimal 2147483648 overflow and give nullopt. Surrounding spaces, a bare sign or prefix, bool
// and an empty variant also give nullopt.
TEST(IsIntegerVariantTest, IntegerParser) {
  struct Case {
    Variant value;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {Variant(int32_t{-1}), -1},
      {Variant(int64_t{7}), 7},
      {Variant(2.0), 2},
      {Variant(2.5), std::nullopt},
      {Variant(u"12"), 12},
      {Variant(u"+12"), 12},
      {Variant(u"-12"), -12},
      {Variant(u"$1F"), 31},
      {Variant(u"0x1f"), 31},
      {Variant(u"$FFFFFFFF"), -1},
      {Variant(u"2147483647"), 2147483647},
      {Variant(u"-2147483648"), INT32_MIN},
      {Variant(u"2147483648"), std::nullopt},
      {Variant(u"$100000000"), std::nullopt},
      {Variant(u" 1"), std::nullopt},
      {Variant(u"1 "), std::nullopt},
      {Variant(u"url"), std::nullopt},
      {Variant(u""), std::nullopt},
      {Variant(u"-"), std::nullopt},
      {Variant(u"$"), std::nullopt},
      {Variant(ByteString{"3", kCodePageGbk}), 3},
      {Variant(true), std::nullopt},
      {Variant(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VariantToInteger(c.value), c.expected) << TextToUtf8(VariantToText(c.value));
    // IsIntegerVariant must accept exactly the values for which VariantToInteger produces a
    // number.
    EXPECT_EQ(IsIntegerVariant(c.value), c.expected.has_value());
  }
}

// With no options given, the object gets preCaseLess | preMultiLine, so "b" matches the "B" in
// "ABC". With no arguments at all, both pattern and subject are empty.
TEST(CreateRegExpTest, DefaultsAndOptionalParts) {
  auto re = CreateRegExp(u"b", u"ABC");
  EXPECT_EQ(re->Options(), preCaseLess | preMultiLine);
  EXPECT_EQ(re->RegEx(), "b");
  ASSERT_TRUE(re->Match());
  EXPECT_EQ(re->MatchedExpression(), "B");
  auto empty = CreateRegExp();
  EXPECT_EQ(empty->RegEx(), "");
  EXPECT_EQ(empty->Subject(), "");
}

// The mode chooses the result. -1 returns the pattern itself, after literal stripping, when it
// matches. 0 returns the whole match. A positive integer, an integer string or a whole double
// returns that group, and another string returns the named group. A missing group, -2, an unknown
// name, bool or an empty variant gives empty text.
TEST(RegMatchTest, ModesAndOptions) {
  struct Case {
    const char* source;
    const char* pattern;
    Variant mode;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", "B", Variant(int32_t{-1}), "B"},  // default options are caseless
      {"abc", "/B/m", Variant(int32_t{-1}), ""},
      {"abc", "/B/i", Variant(int32_t{-1}), "B"},  // the stripped pattern marks a match
      {"abc", "x", Variant(int32_t{-1}), ""},
      {"id=42&url=z", "(\\w+)=(\\d+)", Variant(u"2"), "42"},
      {"id=42&url=z", "(\\w+)=(\\d+)", Variant(int32_t{0}), "id=42"},
      {"id=42&url=z", "(\\w+)=(\\d+)", Variant(2.0), "42"},
      {"id=42&url=z", "(\\w+)=(\\d+)", Variant(int32_t{5}), ""},
      {"id=42&url=z", "(\\w+)=(\\d+)", Variant(int32_t{-2}), ""},
      {"id=42&url=z", "url=(?<url>\\w+)", Variant(u"url"), "z"},
      {"id=42&url=z", "url=(?<url>\\w+)", Variant(u"nope"), ""},
      {"id=42&url=z", "url=(?<url>\\w+)", Variant(true), ""},
      {"id=42&url=z", "url=(?<url>\\w+)", Variant(), ""},
      {"a\nb", "^b$", Variant(int32_t{0}), "b"},  // multiline by default
      {"a\nb", "/^b$/i", Variant(int32_t{0}), ""},
      {"\xe4\xb8\xad\xe6\x96\x87", "(.)$", Variant(int32_t{1}), "\xe6\x96\x87"},
  };
  // T converts each UTF-8 literal to Text, so in the last case "(.)" captures one whole character
  // rather than a single byte.
  for (const Case& c : cases) {
    EXPECT_EQ(RegMatch(T(c.source), T(c.pattern), c.mode), T(c.expected))
        << c.source << " ~ " << c.pattern;
  }
}

// Each call sets up the lent object from its own pattern. After "/Y/s" the options are exactly
// preSingleLine: the caseless default is gone, so "Y" misses "xyz". FoundMatch and Subject then
// reflect that latest call.
TEST(RegMatchTest, LentObjectIsReused) {
  TRegExp re;
  EXPECT_EQ(RegMatch(u"abc", u"b", Variant(int32_t{0}), &re), u"b");
  EXPECT_TRUE(re.FoundMatch());
  EXPECT_EQ(re.Options(), preCaseLess | preMultiLine);
  EXPECT_EQ(RegMatch(u"xyz", u"/Y/s", Variant(int32_t{0}), &re), u"");
  EXPECT_FALSE(re.FoundMatch());
  EXPECT_EQ(re.Options(), preSingleLine);
  EXPECT_EQ(re.Subject(), "xyz");
  // Without anything after the closing slash the slashes belong to the pattern.
  EXPECT_EQ(RegMatch(u"a/y/b", u"/Y/", Variant(int32_t{0}), &re), u"/y/");
}

// A pattern that fails to compile, and an empty pattern, both raise RegexError instead of
// returning empty text.
TEST(RegMatchTest, PatternErrorsReachTheCaller) {
  try {
    RegMatch(u"abc", u"x(");
    FAIL() << "no error";
  } catch (const RegexError& e) {
    // rfind from position 0 can only find the prefix at the very start, so a result of 0 means the
    // message begins with it.
    EXPECT_EQ(
        std::string(e.what()).rfind("TPerlRegEx.Compile() - Error in regex : x(; at offset 2: ", 0),
        0u)
        << e.what();
  }
  EXPECT_THROW(RegMatch(u"abc", u""), RegexError);
}

// Items are split on "||", and empty items are skipped, even though an empty RegMatch pattern
// raises. The first item that matches decides the result: "(w)or" matches before "(h)el" is tried,
// giving "w". In the default mode a match returns the item text, so "WOR" comes back as written.
TEST(RegMatchAnyTest, FirstMatchingItemWins) {
  EXPECT_EQ(RegMatchAny(u"hello world", u"||xyz||||(w)or||(h)el", Variant(int32_t{1})), u"w");
  EXPECT_EQ(RegMatchAny(u"hello world", u"xyz||WOR"), u"WOR");
  EXPECT_EQ(RegMatchAny(u"hello world", u"xyz||abc"), u"");
  EXPECT_EQ(RegMatchAny(u"hello world", u""), u"");
  // A group that took no part still counts as a match: the search stops.
  EXPECT_EQ(RegMatchAny(u"hello", u"h(x)?||(e)", Variant(int32_t{1})), u"");
  TRegExp re;
  // Mode -1 returns the text of the first matching item, and the lent object records that match.
  EXPECT_EQ(
      RegMatchAny(u"a.png", u"(\\.\\w+?(#\\w+)?)$||\\?[^\\/]+$||\\/$", Variant(int32_t{-1}), &re),
      u"(\\.\\w+?(#\\w+)?)$");
  EXPECT_TRUE(re.FoundMatch());
  // "x" misses, so "y(" is compiled next and its error propagates.
  EXPECT_THROW(RegMatchAny(u"abc", u"x||y("), RegexError);
}

// An empty pattern or an empty source returns the source unchanged. A leading "(reg)" is dropped
// in any letter case, while "(reg)" elsewhere is ordinary regex text. "/b/", having nothing after
// its closing slash, is matched with its slashes. Replacements accept both "$2" and "\1" group
// references.
TEST(RegReplaceTest, Cases) {
  struct Case {
    const char* source;
    const char* pattern;
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"aBcAb", "b", "-", "a-cA-"},  // caseless by default
      {"aBcAb", "/b/s", "-", "aBcA-"},
      {"a/B/", "/b/", "-", "a-"},
      {"aBcAb", "(reg)b", "-", "a-cA-"},
      {"aBcAb", "(REG)b", "-", "a-cA-"},
      {"a(reg)b", "/\\(reg\\)/s", "", "ab"},  // "(reg)" not at the start stays
      {"k1 v2", "(\\w)(\\d)", "$2\\1", "1k 2v"},
      {"<B>x</b>", "/<[^>]*?>/is", "", "x"},
      {"line1\r\n  \r\nline2", "\\r\\n\\s*\\r\\n", "\n", "line1\nline2"},
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe6\x96\x87", "!", "\xe4\xb8\xad!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegReplace(T(c.source), T(c.pattern), T(c.target)), T(c.expected))
        << c.source << " ~ " << c.pattern;
  }
}

// When nothing matches, the source is returned as is, so even a lone surrogate, which has no valid
// UTF-8 form, survives.
TEST(RegReplaceTest, UnmatchedSourceIsReturnedUntouched) {
  const Text lone_surrogate = u"a\xD800z";
  EXPECT_EQ(RegReplace(lone_surrogate, u"q", u"x"), lone_surrogate);
}

// After a successful replace the lent object reports no match. A compile error in one call does
// not stop the same object from serving the next call.
TEST(RegReplaceTest, LentObjectIsResetEvenOnError) {
  TRegExp re;
  EXPECT_EQ(RegReplace(u"abc", u"b", u"x", &re), u"axc");
  EXPECT_FALSE(re.FoundMatch());
  EXPECT_THROW(RegReplace(u"abc", u"(", u"x", &re), RegexError);
  EXPECT_EQ(RegReplace(u"abc", u"c", u"y", &re), u"aby");
}

// Items alternate search and replacement, and each pair runs on the output of the previous pair.
// "(reg)" items and slash literals with flags are patterns: "/Y/s" is case-sensitive and misses,
// while "/y/s" replaces. Other items are plain caseless text.
TEST(RegReplacesTest, PairsInOrder) {
  EXPECT_EQ(RegReplaces(u"a c A", u"a||b||c"), u"b  b");
  EXPECT_EQ(RegReplaces(u"x1y22", u"(reg)\\d+||#||/Y/s||!"), u"x#y#");
  EXPECT_EQ(RegReplaces(u"x1y22", u"(reg)\\d+||#||/y/s||!"), u"x#!#");
  EXPECT_EQ(RegReplaces(u"\u00e9t\u00c9", u"\u00c9||e"), u"ete");  // plain items fold beyond ASCII
  EXPECT_EQ(RegReplaces(u"a.b", u".||-"), u"a-b");                 // plain items are not patterns
  EXPECT_EQ(RegReplaces(u"abc", u""), u"abc");
  TRegExp re;
  // In a pattern pair the replacement may use "$0", so each "b" becomes "bb".
  EXPECT_EQ(RegReplaces(u"abc", u"(reg)b||$0$0", &re), u"abbc");
  // A pattern item that fails to compile raises RegexError from the whole call.
  EXPECT_THROW(RegReplaces(u"abc", u"(reg)(||x"), RegexError);
}

}  // namespace
}  // namespace leafcast
