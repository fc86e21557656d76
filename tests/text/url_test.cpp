/*
 * Tests the URL and escape routines: UrlEncode percent-encodes raw bytes, UrlDecode turns a byte
 * string into Text, and JsEscape and JsUnescape convert between Text and an escaped form made of
 * UTF-16 code units. Each table test runs case by case under SCOPED_TRACE, and a seeded random
 * round trip checks that JsUnescape exactly undoes JsEscape.
 */
#include "text/url.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace leafcast {
namespace {

// Only letters, digits, '-', '.' and '_' pass through; every other byte, '~' included, becomes '%'
// and two uppercase hex digits, and space becomes '+' only when space_as_plus is set.
TEST(UrlEncode, EncodesEveryByteButTheUnreservedOnes) {
  struct Case {
    std::string bytes;
    bool space_as_plus;
    const char16_t* encoded;
  } cases[] = {
      {"AZaz09-._", false, u"AZaz09-._"},
      {"a b", false, u"a%20b"},
      {"a b", true, u"a+b"},
      {"~!*'()/?=&+%", false, u"%7E%21%2A%27%28%29%2F%3F%3D%26%2B%25"},
      {"\xD6\xD0", false, u"%D6%D0"},
      {"\xE4\xB8\xAD", false, u"%E4%B8%AD"},
      {std::string("\0\xFF", 2), false, u"%00%FF"},
      {"", true, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(UrlEncode(c.bytes, c.space_as_plus), c.encoded);
  }
}

// '+' decodes to a space, and hex digits may be either case; each escaped byte becomes one code
// unit of the same value, so the three escapes of the fourth case give three units.
TEST(UrlDecode, DecodesBytewise) {
  struct Case {
    std::string bytes;
    Text decoded;
  } cases[] = {
      {"a+b", u"a b"},
      {"a%20b%2fc%2F", u"a b/c/"},
      {"%41%61", u"Aa"},
      {"%E4%B8%AD", u"\u00E4\u00B8\u00AD"},  // one character per byte
      {"%00", Text(1, u'\0')},
      {"plain-text.html", u"plain-text.html"},
      {"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(UrlDecode(c.bytes), c.decoded);
  }
  // Bytes outside escapes are read alone in GBK: a multi-byte character does not survive.
  Text gbk = UrlDecode("x\xD6\xD0y");
  EXPECT_EQ(gbk.size(), 4u);
  EXPECT_EQ(gbk.front(), u'x');
  EXPECT_EQ(gbk.back(), u'y');
  EXPECT_NE(gbk, T("x中y"));
}

TEST(UrlDecode, MalformedEscapesThrow) {
  // Covers a '%' with no digits or one digit, a non-hex digit in either place, a '%' followed by
  // another '%', a space and a sign; every case must throw with the same message.
  for (const char* bad : {"%", "abc%", "abc%4", "%4G", "%G4", "%%41", "% 41", "%-1"}) {
    SCOPED_TRACE(bad);
    try {
      UrlDecode(bad);
      ADD_FAILURE() << "accepted";
    } catch (const UrlDecodeError& e) {
      EXPECT_STREQ(e.what(), "Invalid hex digit in URL");
    }
  }
}

// Units below 0x100 become '%' and two hex digits, higher units '%u' and four; the boundary case
// gives %FF then %u0100, and a character outside the BMP becomes one escape per surrogate.
TEST(JsEscape, EscapesAllButLettersAndDigits) {
  struct Case {
    const char* text;
    const char16_t* escaped;
  } cases[] = {
      {"A中", u"A%u4E2D"},
      {"a b", u"a%20b"},
      {"@*_+-./", u"%40%2A%5F%2B%2D%2E%2F"},
      {"é\u00FF\u0100", u"%E9%FF%u0100"},
      {"😀", u"%uD83D%uDE00"},
      {"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsEscape(T(c.text)), c.escaped);
  }
}

TEST(JsUnescape, UndoesBothFormsAndKeepsMalformedEscapes) {
  struct Case {
    const char16_t* escaped;
    const char* text;
  } cases[] = {
      {u"A%u4E2D", "A中"},
      {u"%u4e2d%E9%e9", "中éé"},
      {u"a%20b+c", "a b+c"},
      {u"%uD83D%uDE00", "😀"},
      // Incomplete or non-hex escapes stay as written.
      {u"%", "%"},
      {u"100%", "100%"},
      {u"%4", "%4"},
      {u"%zz", "%zz"},
      {u"%u12", "%u12"},
      {u"%u12G4", "%u12G4"},
      {u"%U4E2D", "%U4E2D"},
      {u"%%41", "%A"},
      {u"%u00411", "A1"},
      // "u" is no hex digit, so a failed four-digit form is not read as a two-digit one.
      {u"%uxyz!", "%uxyz!"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE takes narrow text here, so the UTF-16 input is converted first.
    SCOPED_TRACE(TextToUtf8(c.escaped));
    EXPECT_EQ(JsUnescape(c.escaped), T(c.text));
  }
}

TEST(JsUnescape, ReversesJsEscapeForAnyUnits) {
  // The fixed seed makes the run repeatable; units are drawn from the whole 16-bit range, lone
  // surrogates included, so the round trip must hold for arbitrary units and not only for valid
  // UTF-16.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Text text;
    for (int i = 0; i < 50; ++i) text.push_back(static_cast<char16_t>(rng() % 0x10000));
    ASSERT_EQ(JsUnescape(JsEscape(text)), text);
  }
}

}  // namespace
}  // namespace leafcast
