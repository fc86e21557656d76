/*
 * Checks the gzip writer and reader against zlib and against hand-built members: the fixed header,
 * the CRC-32 and length trailer, optional header fields, joined members, the output limit and the
 * one message for bad input. The GzFile tests go through GzSaveFile and GzReadFile, which write
 * compressed files together with their folders and read files back as text, gzip or not.
 */
#include "text/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

// Reads four bytes at `at` as little-endian, the byte order of the gzip trailer: bytes 01 02 03 04
// give 0x04030201, because the loop starts at the highest byte.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// zlib's own gzip reader, as an independent check of what we write.
std::string ZlibGunzip(const std::string& gz) {
  z_stream s{};
  // Adding 16 to the window bits makes inflate expect a gzip wrapper; the 1 MiB buffer is drained
  // and reused until inflate stops returning Z_OK, which must happen at stream end.
  EXPECT_EQ(inflateInit2(&s, 16 + MAX_WBITS), Z_OK);
  std::string out(1 << 20, '\0');
  std::string result;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  s.avail_in = static_cast<uInt>(gz.size());
  int rc;
  do {
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&s, Z_NO_FLUSH);
    result.append(out.data(), out.size() - s.avail_out);
  } while (rc == Z_OK);
  EXPECT_EQ(rc, Z_STREAM_END);
  inflateEnd(&s);
  return result;
}

std::string RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(Gzip, WritesTheFixedHeaderAndAStandardMember) {
  const std::string inputs[] = {"", "abc", "\xD6\xD0\xCE\xC4", std::string(100000, 'x'),
                                RandomBytes(300000)};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    std::string gz = GzipCompress(input);
    ASSERT_GE(gz.size(), 18u);
    // Magic 1F 8B, method 8 for deflate, then zero flags, time, extra flags and OS byte.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10));
    uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size()));
    EXPECT_EQ(Le32(gz, gz.size() - 8), static_cast<uint32_t>(crc));
    EXPECT_EQ(Le32(gz, gz.size() - 4), input.size());
    EXPECT_EQ(ZlibGunzip(gz), input);
    EXPECT_EQ(GzipDecompress(gz), input);
  }
}

TEST(Gzip, ReadsOptionalHeaderFields) {
  std::string body = GzipCompress("payload");
  std::string deflate_and_trailer = body.substr(10);
  // Flags: header CRC 2, extra 4, name 8, comment 16.
  std::string header("\x1F\x8B\x08\x1E\0\0\0\0\0\x03", 10);
  header += std::string(
      "\x03\x00"
      "abc",
      5);
  header += std::string("name.txt\0", 9);
  header += std::string("a comment\0", 10);
  // These two bytes are not the header's real CRC, so the reader is expected to skip them
  // unchecked.
  header += "\x12\x34";
  EXPECT_EQ(GzipDecompress(header + deflate_and_trailer), "payload");
}

TEST(Gzip, MalformedDataIsADataError) {
  std::string good = GzipCompress("some text to compress, some text to compress");
  std::string bad_crc = good;
  bad_crc[bad_crc.size() - 8] ^= 1;
  std::string bad_length = good;
  bad_length[bad_length.size() - 1] ^= 1;
  std::string bad_deflate = good;
  // An 0xFF first deflate byte selects the reserved block type 3, which deflate does not allow.
  bad_deflate[10] = '\xFF';
  // Besides empty and short input, the cases give method 7, the reserved flag 0x20, an extra field
  // claiming 0x7FFF bytes that are not there, a name with no terminating NUL, and flipped trailer
  // or deflate bytes; each must raise GzipError saying "Data error".
  const std::string cases[] = {
      "",
      "abc",
      std::string("\x1F\x8B\x07\0\0\0\0\0\0\0", 10) + good.substr(10),
      std::string("\x1F\x8B\x08\x20\0\0\0\0\0\0", 10) + good.substr(10),
      std::string("\x1F\x8B\x08\x04\0\0\0\0\0\0\xFF\x7F", 12),
      std::string("\x1F\x8B\x08\x08\0\0\0\0\0\0no-terminator", 23),
      bad_crc,
      bad_length,
      bad_deflate,
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size());
    try {
      GzipDecompress(c);
      ADD_FAILURE() << "accepted";
    } catch (const GzipError& e) {
      EXPECT_STREQ(e.what(), "Data error");
    }
  }
  // Every truncation of a good member fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(GzipDecompress(good.substr(0, n)), GzipError) << n;
  }
}

TEST(Gzip, JoinsMembersAndIgnoresTrailingBytes) {
  std::string two = GzipCompress("first,") + GzipCompress("second");
  EXPECT_EQ(GzipDecompress(two), "first,second");
  // Sixteen zero bytes do not start with the gzip magic, so they are ignored as trailing data;
  // bytes that do start with it are read as a member and fail when truncated.
  EXPECT_EQ(GzipDecompress(two + std::string(16, '\0')), "first,second");
  // A second member that is broken is still an error.
  EXPECT_THROW(GzipDecompress(two + "\x1F\x8B\x08"), GzipError);
}

TEST(Gzip, OutputLimitStopsADecompressionBomb) {
  std::string bomb = GzipCompress(std::string(8 << 20, '\0'));
  // Eight MiB of zeros packs below 64 KiB, so a small input can demand a large output.
  EXPECT_LT(bomb.size(), 64u * 1024);
  try {
    GzipDecompress(bomb, 1 << 20);
    ADD_FAILURE() << "no limit";
  } catch (const GzipError& e) {
    EXPECT_STREQ(e.what(), "Decompressed data too large");
  }
  // The limit counts every member together.
  std::string two = GzipCompress(std::string(600, 'a')) + GzipCompress(std::string(600, 'b'));
  // Two members of 600 bytes make 1200: a limit of 1000 is exceeded, a limit of 1200 is met
  // exactly and allowed, and the default limit passes the whole 8 MiB.
  EXPECT_THROW(GzipDecompress(two, 1000), GzipError);
  EXPECT_EQ(GzipDecompress(two, 1200).size(), 1200u);
  EXPECT_EQ(GzipDecompress(bomb).size(), 8u << 20);
}

TEST(GzFile, SaveAndReadBack) {
  testing::TempFolder dir;
  // GzSaveFile makes the missing gz/sub folders; the stored bytes decompress to the input
  // unchanged, while GzReadFile returns them decoded as text.
  EXPECT_TRUE(GzSaveFile(u"gz/sub/novel.gz", "\xD6\xD0\xCE\xC4 text"));
  std::string stored = dir.Read("gz/sub/novel.gz");
  EXPECT_EQ(stored.substr(0, 3), "\x1F\x8B\x08");
  EXPECT_EQ(GzipDecompress(stored), "\xD6\xD0\xCE\xC4 text");
  EXPECT_EQ(GzReadFile(u"gz/sub/novel.gz"), T("中文 text"));
  EXPECT_EQ(GzReadFile(T((dir / "gz/sub/novel.gz").string())), T("中文 text"));
  // Replacing, not appending.
  EXPECT_TRUE(GzSaveFile(u"gz/sub/novel.gz", "short"));
  EXPECT_EQ(GzReadFile(u"gz/sub/novel.gz"), u"short");
}

TEST(GzFile, ReadsPlainMissingAndEmptyFiles) {
  testing::TempFolder dir;
  dir.Write("plain.txt", "just text\r\n");
  dir.Write("gbk.txt", "\xD6\xD0\xCE\xC4");
  dir.Write("utf8.txt", "\xE4\xB8\xAD\xE6\x96\x87");
  dir.Write("empty.txt", "");
  std::string broken = GzipCompress("abc").substr(0, 12);
  dir.Write("broken.gz", broken);
  // Files that are not gzip, including a truncated member, are decoded as plain text bytes; a
  // missing file gives empty text rather than an error.
  EXPECT_EQ(GzReadFile(u"plain.txt"), u"just text\r\n");
  EXPECT_EQ(GzReadFile(u"gbk.txt"), T("中文"));
  EXPECT_EQ(GzReadFile(u"utf8.txt"), T("中文"));
  EXPECT_EQ(GzReadFile(u"empty.txt"), u"");
  EXPECT_EQ(GzReadFile(u"missing.gz"), u"");
  EXPECT_EQ(GzReadFile(u"broken.gz"), DecodeTextFileBytes(broken));
}

TEST(GzFile, FailedWriteGivesFalse) {
  testing::TempFolder dir;
  dir.Write("plain", "x");
  // A path through a plain file and a path naming an existing folder both make the save report
  // false.
  EXPECT_FALSE(GzSaveFile(u"plain/f.gz", "body"));
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(GzSaveFile(u"folder", "body"));
}

}  // namespace
}  // namespace leafcast
