#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_folder.h"
#include "text/base64.h"
#include "text/md5.h"
#include "text/text_cipher.h"

namespace leafcast {
namespace {

TEST(Base64, EncodeTable) {
  const std::pair<const char*, const char16_t*> cases[] = {
      {"abc", u"YWJj"}, {"ab", u"YWI="}, {"a", u"YQ=="}, {"", u""}, {"\xff\xfe\x00", u"//4A"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Base64Encode(std::string_view(in, in[0] == '\xff' ? 3 : std::strlen(in))), out) << in;
  }
}

TEST(Base64, LenientDecodeTable) {
  const std::pair<const char*, std::string> cases[] = {
      {"YWJj", "abc"},   {"YWI=", "ab"},    {"YQ==", "a"},
      {"YWJ", ""},       {"YQ==YWJj", "a"},  // the first padded group ends the input
      {"YWJjYQ", "abc"},                     // trailing characters beyond whole groups are ignored
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64Decode(in), out) << in;
  // An unknown character counts as all bits set instead of being skipped.
  EXPECT_EQ(Base64Decode("Y WJ").size(), 3u);
  EXPECT_NE(Base64Decode("Y WJ"), "a");
}

TEST(TextCipher, DefaultKeyRoundTripsAsciiAndChinese) {
  for (const Text& s : {Text(u"hello, world"), T("中文的文本 with ASCII"), Text()}) {
    Text c = EncryptText(s, u"958");
    EXPECT_EQ(DecryptText(c, u"958"), s);
    if (!s.empty()) {
      EXPECT_NE(c, s);
    }
  }
  EXPECT_EQ(EncryptText(u"", u"958"), u"");
  EXPECT_EQ(DecryptText(u"", u"958"), u"");
}

TEST(TextCipher, KeyIsWalkedCyclically) {
  // "ab" XOR "ab" is two zero units, which survive as zero bytes.
  EXPECT_EQ(EncryptText(u"ab", u"ab"), Base64Encode(std::string_view("\0\0", 2)));
  // Key "A" against text "AAA": zeros again; key longer than the text is cut.
  EXPECT_EQ(EncryptText(u"AAA", u"A"), u"AAAA");
  EXPECT_EQ(EncryptText(u"a", u"ab"), EncryptText(u"a", u"a"));
  EXPECT_THROW(EncryptText(u"x", u""), std::invalid_argument);
  EXPECT_THROW(DecryptText(u"x", u""), std::invalid_argument);
}

TEST(Md5, HexDigestsOfTexts) {
  EXPECT_EQ(Md5Hex(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex(u""), u"d41d8cd98f00b204e9800998ecf8427e");
  // Characters beyond ASCII hash as "?".
  EXPECT_EQ(Md5Hex(T("中文")), Md5Hex(T("汉字")));
  EXPECT_EQ(Md5Hex(T("中文")), Md5Hex(u"??"));
}

TEST(Md5, FileDigest) {
  const testing::TempFolder dir(testing::TempFolder::ProgramFolder::kUnchanged);
  auto file = dir / "abc.txt";
  std::ofstream(file, std::ios::binary) << "abc";
  EXPECT_EQ(Md5FileHex(file), u"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5FileHex(dir / "missing.txt"), u"");
  EXPECT_EQ(Md5FileHex(dir.path()), u"");  // a folder reads as an error: empty
}

}  // namespace
}  // namespace leafcast
