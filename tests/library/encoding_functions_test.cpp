/*
 * Checks the script-facing encoding helpers on Variant values: URL encoding and decoding, Base64,
 * the text cipher, UTF-8 conversion, MD5 digests and gzip. Plain text is turned into GBK bytes
 * before encoding unless a UTF-8 option is given, while a ByteString keeps its own bytes. Results
 * that are bytes come back as a ByteString tagged with a code page.
 */
#include "library/encoding_functions.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "text/gzip.h"
#include "text/url.h"

namespace leafcast {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(UrlEncodeValue, GbkUnlessUtf8) {
  // A space becomes %20, not a plus sign.
  EXPECT_EQ(UrlEncodeValue(Variant(u" "), false), u"%20");
  EXPECT_EQ(UrlEncodeValue(Variant(u"a b"), true), u"a%20b");
  EXPECT_EQ(UrlEncodeValue(Variant(T("中")), false), u"%D6%D0");
  EXPECT_EQ(UrlEncodeValue(Variant(T("中")), true), u"%E4%B8%AD");
  // A byte string keeps its bytes: utf8encode's result encodes as UTF-8.
  EXPECT_EQ(UrlEncodeValue(Variant(Utf8EncodeValue(Variant(T("中")))), false), u"%E4%B8%AD");
}

TEST(UrlDecodeValue, DecodesOrRaises) {
  // Decoding turns a plus into a space and %41 into A.
  EXPECT_EQ(UrlDecodeValue(Variant(u"a+b%41")), u"a bA");
  try {
    // A percent sign with no hex digits after it raises UrlDecodeError.
    UrlDecodeValue(Variant(u"abc%"));
    FAIL();
  } catch (const UrlDecodeError& e) {
    EXPECT_STREQ(e.what(), "Invalid hex digit in URL");
  }
}

TEST(Base64Value, EncodesBytesAndDecodesLeniently) {
  EXPECT_EQ(Base64EncodeValue(Variant(u"abc")), u"YWJj");
  EXPECT_EQ(Base64EncodeValue(Variant(u"")), u"");
  EXPECT_EQ(Base64EncodeValue(Variant(T("中"))), u"1tA=");  // GBK bytes
  // Decoding stops at the first padding, so the group after it is dropped.
  EXPECT_EQ(Base64DecodeValue(Variant(u"YQ==YWJj")), (ByteString{"a", kCodePageGbk}));
  // An incomplete last group yields nothing.
  EXPECT_EQ(Base64DecodeValue(Variant(u"YWJ")), (ByteString{"", kCodePageGbk}));
}

TEST(CipherValue, EmptyKeyIsTheDefaultKey) {
  const Text secret = EncryptValue(T("abc中文"), u"");
  // An empty key gives the same output as the key 958, and a neighbouring key gives a different
  // one.
  EXPECT_EQ(secret, EncryptValue(T("abc中文"), u"958"));
  EXPECT_NE(secret, EncryptValue(T("abc中文"), u"959"));
  EXPECT_EQ(DecryptValue(secret, u""), T("abc中文"));
  EXPECT_EQ(DecryptValue(secret, u"958"), T("abc中文"));
  EXPECT_EQ(EncryptValue(u"", u""), u"");
  EXPECT_EQ(DecryptValue(u"", u""), u"");
}

TEST(Utf8Value, RoundTripsAndMarksItsCodePage) {
  const ByteString bytes = Utf8EncodeValue(Variant(T("中文")));
  EXPECT_EQ(bytes, (ByteString{"\xE4\xB8\xAD\xE6\x96\x87", kCodePageUtf8}));
  // VariantToText reads the bytes by their UTF-8 tag and gives the text back.
  EXPECT_EQ(VariantToText(Variant(bytes)), T("中文"));
  EXPECT_EQ(Utf8DecodeValue(Variant(bytes)), T("中文"));
  EXPECT_EQ(Utf8DecodeValue(Variant(u"")), u"");
  // A text is taken as its GBK bytes, which are not UTF-8.
  EXPECT_EQ(Utf8DecodeValue(Variant(T("中"))).find(u'\xFFFD'), 0u);
}

TEST(Md5Value, LengthsAndStartingDigit) {
  // The 32-digit lowercase hex digest of abc; shorter text digests are prefixes of it.
  const Text full = u"900150983cd24fb0d6963f7d28e17f72";
  EXPECT_EQ(Md5Value(u"abc", 32), full);
  EXPECT_EQ(Md5Value(u"abc", 8), full.substr(0, 8));
  // Lengths above 32 give the full digest, and zero or negative lengths give an empty string.
  EXPECT_EQ(Md5Value(u"abc", 99), full);
  EXPECT_EQ(Md5Value(u"abc", 0), u"");
  EXPECT_EQ(Md5Value(u"abc", -3), u"");
  EXPECT_EQ(Md5Value(T("中文"), 32), Md5Value(T("日本"), 32));

  TempFolder dir;
  WriteBytes(dir / "f", "abc");
  const Text path = Utf8ToText((dir / "f").string());
  // File digests start at digit 4, so asking for 32 digits yields the 28 that remain, and asking
  // for 3 gives digits 4 to 6.
  EXPECT_EQ(Md5FileValue(path, 32), full.substr(4));
  EXPECT_EQ(Md5FileValue(path, 32).size(), 28u);
  EXPECT_EQ(Md5FileValue(path, 3), full.substr(4, 3));
  EXPECT_EQ(Md5FileValue(path, 0), u"");
  EXPECT_EQ(Md5FileValue(Utf8ToText((dir / "missing").string()), 32), u"");

  // A relative name lies under the program folder (the temporary folder
  // while it lives), where savefile writes.
  EXPECT_EQ(Md5FileValue(u"f", 32), full.substr(4));
  EXPECT_EQ(Md5FileValue(u"", 32), u"");
}

TEST(GzValue, RoundTripAndDataError) {
  const ByteString packed = GzEncodeValue(Variant(T("中文 text")));
  EXPECT_EQ(packed.code_page, kCodePageGbk);
  // The first ten bytes are a fixed gzip header, the same for every input.
  EXPECT_EQ(packed.bytes.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10));
  // Unpacking returns the GBK bytes of the original text, tagged GBK.
  EXPECT_EQ(GzDecodeValue(Variant(packed)), (ByteString{TextToAnsi(T("中文 text")), kCodePageGbk}));
  // UTF-8 content comes back byte for byte.
  const ByteString utf8 = Utf8EncodeValue(Variant(T("中文")));
  // Only the bytes are compared: they come through packing and unpacking unchanged.
  EXPECT_EQ(GzDecodeValue(Variant(GzEncodeValue(Variant(utf8)))).bytes, utf8.bytes);
  // Data that is not gzip, empty data and a bare header start all raise the same error.
  for (const Text& bad : {Text(u"abc"), Text(u""), Text(u"\x1F\x8B\x08")}) {
    try {
      GzDecodeValue(Variant(bad));
      FAIL() << TextToUtf8(bad);
    } catch (const GzipError& e) {
      EXPECT_STREQ(e.what(), "Data error");
    }
  }
}

}  // namespace
}  // namespace leafcast
