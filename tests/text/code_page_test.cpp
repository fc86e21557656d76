/*
 * Tests the code-page layer: Encode and Decode between Text and GBK, Big5, UTF-8, ASCII and both
 * UTF-16 byte orders, the UTF-8 conversions Utf8ToText and TextToUtf8 with their appending forms,
 * IsValidUtf8 and DecodeTextFileBytes. IcuPeer opens an ICU converter set to substitute '?' and
 * serves as the reference answer; InputFuzzer makes random bytes, well-formed then damaged UTF-8,
 * double-byte code-page bytes and UTF-16 with lone surrogates; ChunkBoundaryBytes puts characters
 * at the offsets where the conversions split their work. The matching tests compare each input
 * against ICU and print hex dumps of mismatches.
 */
#include "text/code_page.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace leafcast {
namespace {

// One table case: a UTF-8 literal, the code page, and the exact bytes expected in both directions.
struct RoundTrip {
  const char* utf8;
  int code_page;
  const char* bytes;
};

TEST(CodePage, EncodesAndDecodesEachCodePage) {
  const RoundTrip cases[] = {
      {"中文abc", kCodePageGbk,
       "\xD6\xD0\xCE\xC4"
       "abc"},
      {"中文", kCodePageBig5, "\xA4\xA4\xA4\xE5"},
      {"中文", kCodePageUtf8, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"plain", kCodePageAscii, "plain"},
      {"", kCodePageGbk, ""},
  };
  const std::pair<int, std::string> utf16[] = {
      {kCodePageUtf16Le, std::string("a\0-N", 4)},
      {kCodePageUtf16Be, std::string("\0aN-", 4)},
  };
  for (const auto& [code_page, bytes] : utf16) {
    EXPECT_EQ(Encode(u"a\u4E2D", code_page), bytes);
    EXPECT_EQ(Decode(bytes, code_page), u"a\u4E2D");
    EXPECT_EQ(Decode(bytes + "x", code_page), u"a\u4E2D");  // an odd last byte is dropped
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Encode(T(c.utf8), c.code_page), c.bytes);
    EXPECT_EQ(Decode(c.bytes, c.code_page), T(c.utf8));
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Encode(T("a中b"), kCodePageAscii), "a?b");
  // Only the first character is checked; what the unmappable character becomes in GBK is left
  // open.
  EXPECT_EQ(Encode(T("x😀y"), kCodePageGbk).front(), 'x');
  // A lone high surrogate has no UTF-8 form and becomes one '?'; the literal is split so 'b' is
  // not taken into the hex escape.
  EXPECT_EQ(Encode(u"a\xD800"
                   u"b",
                   kCodePageUtf8),
            "a?b");
  EXPECT_EQ(Encode(T("한"), kCodePageBig5), "?");
}

// UTF-8 buffers are sized from the text; text that is not well formed
// converts to more or fewer units than that and must still come out whole.
TEST(CodePage, Utf8ConversionsOfIllFormedText) {
  // Four stray continuation bytes give four replacement characters, one per byte.
  EXPECT_EQ(Decode("\x80\x80\x80\x80z", kCodePageUtf8), u"\uFFFD\uFFFD\uFFFD\uFFFDz");
  // The three bytes of an encoded surrogate give three replacement characters and the cut-short
  // two-byte prefix at the end gives one.
  EXPECT_EQ(Decode("\xED\xA0\x80\xF0\x9F", kCodePageUtf8), u"\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Decode("a\xF0\x9F\x98\x80\xC3\xA9", kCodePageUtf8), T("a😀é"));
  // A lone low surrogate, a valid pair, then a lone high surrogate last: '?', the four bytes of
  // the pair, '?'.
  EXPECT_EQ(Encode(Text(u"\xDC00\xD83D\xDE00") + char16_t(0xD800), kCodePageUtf8),
            "?\xF0\x9F\x98\x80?");
  // 3000 lone surrogates, more than one 2048-unit chunk, must give exactly 3000 '?' bytes.
  EXPECT_EQ(Encode(Text(3000, char16_t(0xDC00)), kCodePageUtf8), std::string(3000, '?'));
}

TEST(CodePage, UnknownCodePageIsAnError) {
  // A code page number the layer does not know throws instead of falling back to another code
  // page.
  EXPECT_THROW(Decode("x", 1252), std::invalid_argument);
  EXPECT_THROW(Encode(u"x", 437), std::invalid_argument);
}

TEST(CodePage, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("abc"));
  EXPECT_TRUE(IsValidUtf8("\xE4\xB8\xAD"));
  EXPECT_FALSE(IsValidUtf8("\xD6\xD0"));          // GBK
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE4\xB8"));          // truncated
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

// A byte order mark picks the encoding and is dropped; without one, valid UTF-8 is read as UTF-8
// and anything else as GBK.
TEST(CodePage, TextFileRule) {
  EXPECT_EQ(DecodeTextFileBytes(std::string_view("\xFF\xFE"
                                                 "a\0"
                                                 "-N",
                                                 6)),
            u"a\u4E2D");
  EXPECT_EQ(DecodeTextFileBytes(std::string_view("\xFE\xFF\0a", 4)), u"a");
  EXPECT_EQ(DecodeTextFileBytes("\xEF\xBB\xBF"
                                "\xE4\xB8\xAD"),
            u"\u4E2D");
  EXPECT_EQ(DecodeTextFileBytes("\xE4\xB8\xAD"), u"\u4E2D");  // valid UTF-8 without a mark
  EXPECT_EQ(DecodeTextFileBytes("\xD6\xD0"), u"\u4E2D");      // otherwise GBK
  EXPECT_EQ(DecodeTextFileBytes("ascii"), u"ascii");
  EXPECT_EQ(DecodeTextFileBytes(""), u"");
}

// ICU's converter API, called directly, set up as the system's own converters
// are: the peer for the hand-written UTF-8 conversions and the code pages
// converted in chunks.
class IcuPeer {
 public:
  // ICU calls do nothing once status holds an error, so the second check also covers a failure in
  // ucnv_setSubstChars. The substitution callback makes unmappable characters come out as '?', as
  // Encode gives them.
  explicit IcuPeer(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    conv_.reset(ucnv_open(name, &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    ucnv_setSubstChars(conv_.get(), "?", 1, &status);
    ucnv_setFromUCallBack(conv_.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }

  // Two passes: the first, with no buffer, only measures the length n and leaves an overflow
  // status, so status is reset; the second converts into n + 1 units, room for the terminating
  // zero ICU writes, and the result is cut back to n. Example: "abc" measures 3, fills 4 units,
  // returns 3. ucnv_reset before each pass drops any state left from an earlier conversion.
  Text Decode(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(conv_.get());
    const int32_t n = ucnv_toUChars(conv_.get(), nullptr, 0, bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    Text out(static_cast<size_t>(n) + 1, u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv_.get());
    ucnv_toUChars(conv_.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<size_t>(n));
    return out;
  }

  // Same two-pass scheme as Decode, from UTF-16 units to bytes, with '?' standing for what the
  // code page cannot hold.
  Bytes Encode(TextView text) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(conv_.get());
    const int32_t n = ucnv_fromUChars(conv_.get(), nullptr, 0, text.data(),
                                      static_cast<int32_t>(text.size()), &status);
    Bytes out(static_cast<size_t>(n) + 1, '\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv_.get());
    ucnv_fromUChars(conv_.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                    static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<size_t>(n));
    return out;
  }

 private:
  // Lets the unique_ptr call ucnv_close when the IcuPeer goes away.
  struct Closer {
    void operator()(UConverter* c) const { ucnv_close(c); }
  };
  std::unique_ptr<UConverter, Closer> conv_;
};

// Each byte as two uppercase hex digits and a space, so "\xE4\xB8" prints "E4 B8 ".
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
    hex += ' ';
  }
  return hex;
}

// Each UTF-16 unit as its high byte then its low byte, so u"\x4E2D" prints "4E 2D ".
std::string HexUnits(TextView text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return Hex(bytes);
}

// Random input: bytes, UTF-8 (well-formed sequences of every length, then
// damaged the ways pages are: cut short, bytes swapped, dropped or replaced,
// and the forms UTF-8 forbids spliced in), double-byte code-page bytes and
// UTF-16 with surrogates alone.
class InputFuzzer {
 public:
  // A fixed seed makes every run produce the same inputs, so a failure repeats.
  explicit InputFuzzer(unsigned seed) : rng_(seed) {}

  // Length from 0 to max_length; each byte is ASCII with chance one in four, otherwise in
  // 0x80..0xFF.
  std::string RandomBytes(size_t max_length) {
    std::string bytes(Pick(max_length + 1), '\0');
    for (char& b : bytes) b = static_cast<char>(Pick(4) == 0 ? Pick(0x80) : 0x80 + Pick(0x80));
    return bytes;
  }

  // The range is picked first, evenly among five, so four-byte characters appear as often as
  // one-byte ones; no range reaches D800..DFFF, so every character encodes to well-formed UTF-8.
  std::string WellFormed(size_t characters) {
    std::string bytes;
    for (size_t i = 0; i < characters; ++i) {
      static const char32_t kRanges[][2] = {
          {0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
      const auto& range = kRanges[Pick(5)];
      AppendCodePoint(static_cast<char32_t>(range[0] + Pick(range[1] - range[0] + 1)), bytes);
    }
    return bytes;
  }

  // One to three damages: cut at the position, swap two neighbours, delete a byte, overwrite it
  // with any byte, or insert a sequence from the table; the guards skip a change that would reach
  // past the end.
  std::string Mutated(std::string bytes) {
    static const std::string kForbidden[] = {"\xED\xA0\x80",
                                             "\xED\xBF\xBF",
                                             "\xC0\xAF",
                                             "\xC1\xBF",
                                             "\xE0\x80\xAF",
                                             "\xE0\x9F\xBF",
                                             "\xF0\x80\x80\xAF",
                                             "\xF0\x8F\xBF\xBF",
                                             "\xF4\x90\x80\x80",
                                             "\xF5\x80\x80\x80",
                                             "\xFF",
                                             "\xFE",
                                             "\x80",
                                             "\xBF",
                                             "\xF0\x9F",
                                             "\xE4\xB8"};
    const size_t mutations = 1 + Pick(3);
    for (size_t m = 0; m < mutations; ++m) {
      // at may equal the size: an insert then appends, and a cut keeps everything.
      const size_t at = Pick(bytes.size() + 1);
      switch (Pick(5)) {
        case 0:
          bytes.resize(at);
          break;
        case 1:
          if (at + 1 < bytes.size()) std::swap(bytes[at], bytes[at + 1]);
          break;
        case 2:
          if (at < bytes.size()) bytes.erase(at, 1);
          break;
        case 3:
          if (at < bytes.size()) bytes[at] = static_cast<char>(Pick(256));
          break;
        default:
          bytes.insert(at, kForbidden[Pick(std::size(kForbidden))]);
      }
    }
    return bytes;
  }

  // A surrogate pair adds two units, so the result can be one unit longer than the length picked.
  Text RandomUnits(size_t max_length) {
    Text text;
    const size_t length = Pick(max_length + 1);
    while (text.size() < length) {
      switch (Pick(7)) {
        case 0:
          text += static_cast<char16_t>(Pick(0x80));
          break;
        case 1:
          text += static_cast<char16_t>(0x80 + Pick(0x780));
          break;
        case 2:
          text += static_cast<char16_t>(0xE000 + Pick(0x2000));
          break;
        case 3:
          text += static_cast<char16_t>(0x4E00 + Pick(0x5000));
          break;
        case 4:
          text += static_cast<char16_t>(0xD800 + Pick(0x400));  // high surrogate, alone
          break;
        case 5:
          text += static_cast<char16_t>(0xDC00 + Pick(0x400));  // low surrogate, alone
          break;
        default:
          text += static_cast<char16_t>(0xD800 + Pick(0x400));
          text += static_cast<char16_t>(0xDC00 + Pick(0x400));
      }
    }
    return text;
  }

  // Runs of ASCII between double-byte characters, lead bytes followed by
  // bytes of every kind (ASCII-range trail bytes among them) and any byte.
  std::string AsciiMixedBytes(size_t max_length) {
    std::string bytes;
    const size_t length = Pick(max_length + 1);
    while (bytes.size() < length) {
      // Case 1 gives a lead byte 0x81..0xFE with a trail byte in 0x40..0x7F, which overlaps ASCII;
      // case 2 a trail in 0x80..0xFF; case 0 a run of zero to eleven printable ASCII bytes.
      switch (Pick(4)) {
        case 0:
          for (size_t n = Pick(12); n > 0; --n) bytes += static_cast<char>(0x20 + Pick(0x5F));
          break;
        case 1:
          bytes += static_cast<char>(0x81 + Pick(0x7E));
          bytes += static_cast<char>(0x40 + Pick(0x40));
          break;
        case 2:
          bytes += static_cast<char>(0x81 + Pick(0x7E));
          bytes += static_cast<char>(0x80 + Pick(0x80));
          break;
        default:
          bytes += static_cast<char>(Pick(256));
      }
    }
    return bytes;
  }

  // Alternates runs of zero to eleven ASCII units with up to four random units, so lone surrogates
  // and wide characters sit right next to ASCII.
  Text AsciiMixedUnits(size_t max_length) {
    Text text;
    const size_t length = Pick(max_length + 1);
    while (text.size() < length) {
      for (size_t n = Pick(12); n > 0; --n) text += static_cast<char16_t>(Pick(0x80));
      text += RandomUnits(4);
    }
    return text;
  }

  // Uniform over 0..n-1; each call here passes n of at least 1, since with n = 0 the bound n - 1
  // wraps to the largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

 private:
  // Plain UTF-8 encoding by bit fields. Example: U+4E2D gives 0xE0 | 0x4 = E4, 0x80 | (0x138 &
  // 0x3F) = B8, 0x80 | 0x2D = AD, the bytes used in the tables above.
  static void AppendCodePoint(char32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::mt19937 rng_;
};

// Inputs whose ASCII runs end at every offset around the conversions' 8-byte
// words and their 2048-unit and 4096-byte chunks, followed by a character or
// damage that must not be split.
std::vector<std::string> ChunkBoundaryBytes() {
  const std::string tails[] = {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9",
                               "\xF0\x9F\x98", "\xED\xA0\x80",     "\x80",
                               "\xE4\xB8"};
  std::vector<std::string> inputs;
  // Bases 0, 2048, 4096 and 6144, each with the prefix running from 12 below to 12 above (0 to 12
  // for base 0): 88 prefixes, 7 tails, two inputs each, 1232 inputs. The second form shifts the
  // tail differently: prefix 2050 gives 683 zero bytes, a three-byte character and 6 'x', so the
  // tail starts at offset 692.
  for (size_t base : {0, 2048, 4096, 3 * 2048}) {
    for (size_t prefix = base < 12 ? 0 : base - 12; prefix <= base + 12; ++prefix) {
      for (const std::string& tail : tails) {
        inputs.push_back(std::string(prefix, 'a') + tail + "bcdefghij" + tail);
        inputs.push_back(std::string(prefix / 3, '\0') + "\xE4\xB8\xAD" +
                         std::string(prefix % 7, 'x') + tail);
      }
    }
  }
  return inputs;
}

// ICU's decoding is the expected value for chunk-boundary inputs, random bytes and damaged UTF-8
// of short and long lengths alike.
TEST(CodePage, Utf8DecodingMatchesIcu) {
  IcuPeer icu("UTF-8");
  InputFuzzer fuzz(20261216);
  std::vector<std::string> inputs = ChunkBoundaryBytes();
  for (int i = 0; i < 3000; ++i) inputs.push_back(fuzz.RandomBytes(24));
  for (int i = 0; i < 6000; ++i) inputs.push_back(fuzz.Mutated(fuzz.WellFormed(1 + fuzz.Pick(12))));
  for (int i = 0; i < 40; ++i)
    inputs.push_back(fuzz.Mutated(fuzz.WellFormed(1500 + fuzz.Pick(3000))));
  int failures = 0;
  for (const std::string& bytes : inputs) {
    const Text expected = icu.Decode(bytes);
    // ++failures is reached only on a mismatch, so every mismatch is counted while only the first
    // ten are printed; inputs of 64 bytes or more show only their length.
    if (Utf8ToText(bytes) != expected && ++failures <= 10) {
      ADD_FAILURE() << "bytes " << (bytes.size() < 64 ? Hex(bytes) : std::to_string(bytes.size()))
                    << "\nICU  " << HexUnits(expected) << "\nours " << HexUnits(Utf8ToText(bytes));
    }
  }
  EXPECT_EQ(failures, 0) << "of " << inputs.size() << " inputs";
}

TEST(CodePage, Utf8EncodingMatchesIcu) {
  IcuPeer icu("UTF-8");
  InputFuzzer fuzz(7);
  std::vector<Text> inputs;
  for (int i = 0; i < 6000; ++i) inputs.push_back(fuzz.RandomUnits(20));
  for (int i = 0; i < 40; ++i) inputs.push_back(fuzz.RandomUnits(9000));
  const Text tails[] = {u"\xD83D\xDE00", u"\xD800", u"\xDC00\xD800", u"\x4E2D", u"\xE9"};
  // Tails begin at each offset from 4084 to 4108 units, around the 4096 boundary.
  for (size_t prefix = 4096 - 12; prefix <= 4096 + 12; ++prefix) {
    for (const Text& tail : tails) inputs.push_back(Text(prefix, u'a') + tail + u"bc" + tail);
  }
  int failures = 0;
  for (const Text& text : inputs) {
    const Bytes expected = icu.Encode(text);
    if (TextToUtf8(text) != expected && ++failures <= 10) {
      ADD_FAILURE() << "units " << (text.size() < 32 ? HexUnits(text) : std::to_string(text.size()))
                    << "\nICU  " << Hex(expected) << "\nours " << Hex(TextToUtf8(text));
    }
  }
  EXPECT_EQ(failures, 0) << "of " << inputs.size() << " inputs";
}

// The other code pages go through ICU in chunks, with ASCII runs converted
// by hand; long inputs cross the chunks.
TEST(CodePage, ChunkedIcuConversionsMatchWholeOnes) {
  // Each code page is paired with the ICU converter name its results are compared against.
  const std::pair<int, const char*> code_pages[] = {{kCodePageGbk, "windows-936-2000"},
                                                    {kCodePageBig5, "windows-950-2000"},
                                                    {kCodePageAscii, "US-ASCII"}};
  InputFuzzer fuzz(936);
  for (const auto& [code_page, name] : code_pages) {
    SCOPED_TRACE(name);
    IcuPeer icu(name);
    for (int i = 0; i < 60; ++i) {
      // Odd rounds decode random bytes; even rounds decode bytes that Encode made, so valid
      // code-page text is covered as well as noise. Every third round encodes up to 10000 units.
      const std::string bytes =
          i % 2 ? fuzz.RandomBytes(10000) : Encode(fuzz.RandomUnits(6000), code_page);
      EXPECT_EQ(Decode(bytes, code_page), icu.Decode(bytes));
      const Text text = fuzz.RandomUnits(i % 3 ? 100 : 10000);
      EXPECT_EQ(Encode(text, code_page), icu.Encode(text));
    }
    // ASCII runs are converted apart from the rest; what surrounds them must
    // come out as whole conversions give it.
    for (int i = 0; i < 3000; ++i) {
      // One round in a hundred is up to 9000 long, the rest up to 30; the loop stops at the first
      // mismatch of each kind.
      const std::string bytes = fuzz.AsciiMixedBytes(i % 100 ? 30 : 9000);
      const Text expected = icu.Decode(bytes);
      if (Decode(bytes, code_page) != expected) {
        ADD_FAILURE() << "bytes " << (bytes.size() < 64 ? Hex(bytes) : std::to_string(bytes.size()))
                      << "\nICU  " << HexUnits(expected) << "\nours "
                      << HexUnits(Decode(bytes, code_page));
        break;
      }
      const Text text = fuzz.AsciiMixedUnits(i % 100 ? 30 : 9000);
      if (Encode(text, code_page) != icu.Encode(text)) {
        ADD_FAILURE() << "units " << HexUnits(text);
        break;
      }
    }
  }
}

// Results of several megabytes take the way of large buffers (fresh memory,
// advised for huge pages); appending to one keeps what it held.
TEST(CodePage, LargeTextsConvertWhole) {
  // Builds at least 6 MiB (6 << 20 = 6291456 bytes) of UTF-8, mixing 40 random characters with an
  // ASCII line, enough for the large-buffer path.
  InputFuzzer fuzz(65001);
  std::string utf8;
  while (utf8.size() < (size_t{6} << 20)) {
    utf8 += fuzz.WellFormed(40);
    utf8 += "<p>&nbsp; chapter text, in ASCII as pages mostly are </p>\r\n";
  }
  IcuPeer icu_utf8("UTF-8");
  const Text text = Utf8ToText(utf8);
  EXPECT_EQ(text, icu_utf8.Decode(utf8));
  // The round trip must return the same bytes because WellFormed gives only well-formed UTF-8.
  EXPECT_EQ(TextToUtf8(text), utf8);

  const std::string gbk = Encode(text, kCodePageGbk);
  IcuPeer icu_gbk("windows-936-2000");
  EXPECT_EQ(gbk, icu_gbk.Encode(text));
  EXPECT_EQ(Decode(gbk, kCodePageGbk), icu_gbk.Decode(gbk));

  Text appended = u"held";
  AppendUtf8AsText(utf8, appended);
  EXPECT_EQ(appended, u"held" + text);
  Bytes back = "held";
  AppendTextAsUtf8(text, back);
  EXPECT_EQ(back, "held" + utf8);
}

TEST(CodePage, Utf8NotableCases) {
  // Each forbidden form gives one replacement per byte, while a valid prefix cut short gives one
  // for all its bytes: "\xF0\x9F\x98" gives one, "\xE1\x80" before a whole character gives one and
  // then that character. A zero byte and a leading mark pass through as text.
  const std::pair<std::string, Text> decoded[] = {
      {"\xC2\x80\xDF\xBF", u"\x80\x7FF"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},  // U+10FFFF
      {"\xEF\xBB\xBF"
       "a",
       u"\xFEFF"
       "a"},  // a mark is text here
      {std::string("a\0b", 3), Text(u"a\0b", 3)},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                      // overlong
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},            // overlong
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
      {"\xF5\x80\xFF", u"\xFFFD\xFFFD\xFFFD"},
      {"\xF0\x9F\x98", u"\xFFFD"},  // cut short at the end
      {"\xF0\x9F\x98z",
       u"\xFFFD"
       "z"},  // cut short inside
      {"\xE1\x80\xE2\x82\xAC", u"\xFFFD\x20AC"},
      {"\x80\xBF"
       "a",
       u"\xFFFD\xFFFD"
       "a"},
  };
  for (const auto& [bytes, text] : decoded) {
    SCOPED_TRACE(Hex(bytes));
    EXPECT_EQ(Utf8ToText(bytes), text);
  }
  // The encoded cases sit on each length boundary (0x7F, 0x80, 0x7FF, 0x800, 0xFFFF); a surrogate
  // pair becomes one four-byte sequence and each lone surrogate, high or low, one '?'.
  const std::pair<Text, std::string> encoded[] = {
      {u"\x7F\x80\x7FF\x800\xFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {Text(u"\0", 1), std::string("\0", 1)},
      {u"\xD800"
       "a",
       "?a"},
      {u"\xDC00\xD800", "??"},
      {u"a\xDBFF", "a?"},
  };
  for (const auto& [text, bytes] : encoded) {
    SCOPED_TRACE(HexUnits(text));
    EXPECT_EQ(TextToUtf8(text), bytes);
  }
}

TEST(CodePage, AppendingKeepsWhatTheBufferHeld) {
  Text text = u"keep";
  AppendUtf8AsText("\xE4\xB8\xAD\x80", text);
  EXPECT_EQ(text, u"keep\x4E2D\xFFFD");
  Bytes bytes = "keep";
  AppendTextAsUtf8(u"\x4E2D\xD800", bytes);
  EXPECT_EQ(bytes, "keep\xE4\xB8\xAD?");

  // A buffer reused for many pieces ends as the conversion of them all, and
  // emptying it between uses leaves nothing behind.
  const std::string piece = "chapter \xE7\xAC\xAC\xE4\xB8\x80 " + std::string(3000, 'x');
  Text all;
  Bytes back;
  std::string joined;
  for (int i = 0; i < 5; ++i) {
    AppendUtf8AsText(piece, all);
    AppendTextAsUtf8(Utf8ToText(piece), back);
    joined += piece;
  }
  EXPECT_EQ(all, Utf8ToText(joined));
  EXPECT_EQ(back, joined);
  // After clear the buffer may keep its capacity, but the next append must yield only the new
  // text.
  all.clear();
  AppendUtf8AsText("x", all);
  EXPECT_EQ(all, u"x");
}

}  // namespace
}  // namespace leafcast
