/*
 * Tests ZipUnpack, ZipEntryNames and ZipPack against archives written by libzip, some of them
 * patched byte by byte afterwards. MakeZip writes entries exactly as Entry describes them,
 * RandomBytes supplies seeded data that does not compress, FilesUnder lists what an unpack left on
 * disk, and UnpackError turns a ZipError into its message. Together they let each test check both
 * the error text and that no file was written, each test working inside its own TempFolder.
 */
#include "text/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct Entry {
  Entry(std::string n, std::string d, Bytes p = {}, bool s = false)
      : name(std::move(n)), data(std::move(d)), password(std::move(p)), stored(s) {}
  std::string name;  // raw bytes, stored without the UTF-8 flag
  std::string data;
  Bytes password;  // encrypted the traditional PKWARE way when not empty
  bool stored;
};

// Writes an archive with libzip exactly as given, hostile names included.
void MakeZip(const fs::path& file, const std::vector<Entry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE makes a reused path start from an empty archive.
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const Entry& e : entries) {
    // With freep set to 0, libzip does not free the buffer and reads it only when the archive is
    // closed, so each entry's data must stay alive until zip_close below, which it does here.
    zip_source_t* source = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << zip_strerror(za);
    if (e.stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    if (!e.password.empty()) {
      zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                              e.password.c_str());
    }
  }
  // Entries are compressed and written only at close, so a failure in writing shows up here.
  ASSERT_EQ(zip_close(za), 0);
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  // Each 32-bit draw is cut down to its low byte; a fixed seed gives the same bytes on every run.
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// Every regular file under `folder`, relative, sorted.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code form makes a folder that does not exist give an empty list instead of throwing,
  // which the checks for "nothing written" rely on.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  }
  // Sorting makes the comparison independent of directory iteration order.
  std::sort(files.begin(), files.end());
  return files;
}

std::string UnpackError(const fs::path& archive, const fs::path& folder,
                        const ZipUnpackOptions& options = {}) {
  try {
    // Only ZipError is caught; an empty result means the unpack finished without one.
    ZipUnpack(archive, folder, options);
  } catch (const ZipError& e) {
    return e.what();
  }
  return "";
}

TEST(ZipArchiveTest, UnpacksFoldersMasksAndTimes) {
  TempFolder dir;
  MakeZip(dir / "a.zip", {{"top.txt", "top"},
                          {"sub/", ""},
                          {"sub/deep/x.log", "log"},
                          {"./dot.txt", "dot"},
                          {"sub\\win.txt", "backslash"}});
  ZipUnpack(dir / "a.zip", dir / "out/all", {});
  // The leading "./" is dropped, the backslash acts as a folder separator, and the folder entry
  // "sub/" yields no file.
  EXPECT_EQ(FilesUnder(dir / "out/all"),
            (std::vector<std::string>{"dot.txt", "sub/deep/x.log", "sub/win.txt", "top.txt"}));
  EXPECT_EQ(ReadBytes(dir / "out/all/sub/win.txt"), "backslash");

  ZipUnpackOptions options;
  // The mask matches "x.log" regardless of case, and the matching entry still lands under its
  // folders.
  options.mask = u"*.LOG";
  ZipUnpack(dir / "a.zip", dir / "out/logs", options);
  EXPECT_EQ(FilesUnder(dir / "out/logs"), std::vector<std::string>{"sub/deep/x.log"});

  // Names come back as stored, in archive order, with the folder entry and the unnormalized forms
  // included.
  EXPECT_EQ(ZipEntryNames(dir / "a.zip"), (std::vector<Text>{u"top.txt", u"sub/", u"sub/deep/x.log",
                                                             u"./dot.txt", u"sub\\win.txt"}));
}

TEST(ZipArchiveTest, NamesLeavingTheFolderRefuseTheWholeArchive) {
  // Parent steps with either separator, an absolute path, drive-letter names with and without a
  // separator, and climbs that first enter a folder.
  const char* hostile[] = {"../x.txt",  "a/../../x.txt",    "/tmp/x.txt", "C:\\x.txt",
                           "..\\x.txt", "a\\..\\..\\x.txt", "c:x.txt",    "sub/../../x.txt"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    TempFolder dir;
    // The harmless entry comes first, so an unpacker that checked names only as it reached them
    // would already have written first.txt.
    MakeZip(dir / "evil.zip", {{"first.txt", "ok"}, {name, "evil"}});
    EXPECT_NE(UnpackError(dir / "evil.zip", dir / "a/b"), "");
    // Only regular files are listed, so this shows no file was written anywhere in the temp
    // folder, target included.
    EXPECT_EQ(FilesUnder(dir.path()), std::vector<std::string>{"evil.zip"});
  }
}

TEST(ZipArchiveTest, BombsAreRefusedBeforeAnythingIsWritten) {
  TempFolder dir;
  // 8 MiB of zeros shrinks to a tiny fraction when deflated; the archive must be refused even
  // though small.txt comes before it.
  MakeZip(dir / "ratio.zip", {{"small.txt", "x"}, {"zeros.bin", std::string(8 << 20, '\0')}});
  EXPECT_NE(UnpackError(dir / "ratio.zip", dir / "out").find("zip bomb"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out/small.txt"));

  // Declared sizes of 3 GiB each: the central directory is all a reader has
  // before it unpacks.
  MakeZip(dir / "huge.zip", {{"a.bin", "aaaa", {}, true}, {"b.bin", "bbbb", {}, true}});
  std::string bytes = ReadBytes(dir / "huge.zip");
  // Each central directory header starts with this signature; searching on from at + 4 finds the
  // next one.
  for (size_t at = bytes.find("PK\1\2"); at != std::string::npos;
       at = bytes.find("PK\1\2", at + 4)) {
    // Offsets 24 to 27 hold the little-endian uncompressed size, so these bytes make it
    // 0xC0000000; each entry alone stays under 4 GiB, but together they declare 6 GiB.
    bytes[at + 24] = 0;
    bytes[at + 25] = 0;
    bytes[at + 26] = 0;
    bytes[at + 27] = static_cast<char>(0xC0);
  }
  WriteBytes(dir / "huge.zip", bytes);
  EXPECT_NE(UnpackError(dir / "huge.zip", dir / "out").find("4 GiB"), std::string::npos);
  EXPECT_EQ(FilesUnder(dir / "out"), std::vector<std::string>{});
}

TEST(ZipArchiveTest, DamagedArchivesFailWithoutLeavingPartialFiles) {
  TempFolder dir;
  // 200000 random bytes stay about that large when deflated, so offset 5000 lies well inside the
  // packed data.
  const std::string data = RandomBytes(200000, 1);
  MakeZip(dir / "good.zip", {{"data.bin", data}});
  const std::string good = ReadBytes(dir / "good.zip");

  std::string flipped = good;
  // The first "data.bin" is the name in the local header, and skipping its 8 bytes reaches what
  // follows it.
  flipped[flipped.find("data.bin") + 8 + 5000] ^= 0x55;  // inside the packed data
  std::string truncated = good.substr(0, good.size() / 2);
  std::string smaller = good;  // the central directory claims fewer bytes
  const size_t central = smaller.find("PK\1\2");
  // The declared uncompressed size becomes 10 against the 200000 bytes actually packed.
  smaller[central + 24] = 10;
  smaller[central + 25] = smaller[central + 26] = smaller[central + 27] = 0;

  const std::pair<const char*, std::string> cases[] = {{"a flipped byte", flipped},
                                                       {"truncated", truncated},
                                                       {"size smaller than the data", smaller},
                                                       {"not a zip", "just text"},
                                                       {"empty", ""}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(dir / "bad.zip", bytes);
    // Removing the output left by the previous case lets each case be checked on its own.
    fs::remove_all(dir / "out");
    EXPECT_NE(UnpackError(dir / "bad.zip", dir / "out"), "");
    EXPECT_EQ(FilesUnder(dir / "out"), std::vector<std::string>{});
  }
  EXPECT_NE(UnpackError(dir / "missing.zip", dir / "out"), "");
  EXPECT_NE(UnpackError(dir.path(), dir / "out"), "");  // a folder
}

TEST(ZipArchiveTest, PasswordsAreAskedOnceAndWrongOnesFailCleanly) {
  TempFolder dir;
  MakeZip(dir / "pw.zip", {{"a.txt", "alpha", "secret"}, {"b.txt", "beta", "secret"}});
  // Reopening adds an archive comment, which the password callback is expected to receive.
  zip_t* za = zip_open((dir / "pw.zip").c_str(), 0, nullptr);
  zip_set_archive_comment(za, "the comment", 11);
  zip_close(za);

  // With neither a password nor a callback, the encrypted entries must fail with a message that
  // mentions a password.
  EXPECT_NE(UnpackError(dir / "pw.zip", dir / "none").find("password"), std::string::npos);
  EXPECT_EQ(FilesUnder(dir / "none"), std::vector<std::string>{});

  for (const char* wrong : {"wrong", "secreT", "x"}) {
    SCOPED_TRACE(wrong);
    ZipUnpackOptions options;
    // Each wrong answer, even one differing only in case, must fail without leaving any file.
    options.get_password = [&](const Text&) { return std::optional<Bytes>(wrong); };
    EXPECT_NE(UnpackError(dir / "pw.zip", dir / "wrong", options), "");
    EXPECT_EQ(FilesUnder(dir / "wrong"), std::vector<std::string>{});
  }

  std::vector<Text> comments;
  ZipUnpackOptions options;
  options.get_password = [&](const Text& comment) {
    comments.push_back(comment);
    return std::optional<Bytes>("secret");
  };
  // Both entries are encrypted, yet the callback is to be called only once.
  ZipUnpack(dir / "pw.zip", dir / "right", options);
  EXPECT_EQ(ReadBytes(dir / "right/a.txt"), "alpha");
  EXPECT_EQ(ReadBytes(dir / "right/b.txt"), "beta");
  EXPECT_EQ(comments, std::vector<Text>{u"the comment"});  // kept for the next entry

  ZipUnpackOptions given;
  // A password given up front is used without any callback.
  given.password = "secret";
  ZipUnpack(dir / "pw.zip", dir / "given", given);
  EXPECT_EQ(ReadBytes(dir / "given/b.txt"), "beta");
}

TEST(ZipArchiveTest, ProgressClimbsToAHundredAndCanAbort) {
  TempFolder dir;
  MakeZip(dir / "p.zip", {{"a.bin", RandomBytes(3 << 20, 2)}, {"b.bin", RandomBytes(1 << 20, 3)}});
  std::vector<int> seen;
  ZipUnpackOptions options;
  // Returning false lets the unpack go on; returning true cancels it.
  options.progress = [&](int percent) {
    seen.push_back(percent);
    return false;
  };
  ZipUnpack(dir / "p.zip", dir / "out", options);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  // Cancelling once progress reaches 30 percent must fail with "cancelled" and leave no file, not
  // even part of one.
  options.progress = [](int percent) { return percent >= 30; };
  EXPECT_NE(UnpackError(dir / "p.zip", dir / "aborted", options).find("cancelled"),
            std::string::npos);
  EXPECT_EQ(FilesUnder(dir / "aborted"), std::vector<std::string>{});
}

TEST(ZipArchiveTest, NamesWithoutTheUtf8FlagAreReadAsGbk) {
  TempFolder dir;
  const std::string gbk_name = "\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
  // Both names are written raw without the UTF-8 flag, and both must be listed as the texts below
  // and unpacked to files with those names.
  MakeZip(dir / "gbk.zip", {{gbk_name, "gbk"}, {"\xE4\xB8\xAD.txt", "utf8"}});
  EXPECT_EQ(ZipEntryNames(dir / "gbk.zip"), (std::vector<Text>{T("中文.txt"), T("中.txt")}));
  ZipUnpack(dir / "gbk.zip", dir / "out", {});
  EXPECT_EQ(ReadBytes(dir / "out/中文.txt"), "gbk");
  EXPECT_EQ(ReadBytes(dir / "out/中.txt"), "utf8");
}

TEST(ZipArchiveTest, PackAddsBareNamesReplacesNamesakesAndEncrypts) {
  TempFolder dir;
  dir.Write("in/a.txt", "one");
  dir.Write("in/deeper/a.txt", "two");
  // An empty password packs without encryption, and only the bare file name is stored, without
  // "in/" or "in/deeper/".
  ZipPack(dir / "p.zip", {dir / "in/a.txt"}, "");
  // Packing into an existing archive replaces the entry of the same name, so one entry is left and
  // it holds "two".
  ZipPack(dir / "p.zip", {dir / "in/deeper/a.txt"}, "");
  EXPECT_EQ(ZipEntryNames(dir / "p.zip"), std::vector<Text>{u"a.txt"});
  ZipUnpack(dir / "p.zip", dir / "out", {});
  EXPECT_EQ(ReadBytes(dir / "out/a.txt"), "two");

  dir.Write("in/中文.txt", "chinese");
  ZipPack(dir / "e.zip", {dir / "in/中文.txt"}, "pw");
  EXPECT_EQ(ZipEntryNames(dir / "e.zip"), std::vector<Text>{T("中文.txt")});
  // An archive packed with a password cannot be unpacked without one.
  EXPECT_NE(UnpackError(dir / "e.zip", dir / "locked"), "");
  ZipUnpackOptions options;
  options.password = "pw";
  ZipUnpack(dir / "e.zip", dir / "open", options);
  EXPECT_EQ(ReadBytes(dir / "open/中文.txt"), "chinese");

  // A missing input, an archive path that is a folder, and an existing file that is not a valid
  // archive all throw.
  EXPECT_THROW(ZipPack(dir / "x.zip", {dir / "in/missing.txt"}, ""), ZipError);
  EXPECT_THROW(ZipPack(dir / "in", {dir / "in/a.txt"}, ""), ZipError);
  WriteBytes(dir / "corrupt.zip", "PK\3\4 not really");
  EXPECT_THROW(ZipPack(dir / "corrupt.zip", {dir / "in/a.txt"}, ""), ZipError);
  // A failed pack must leave the existing file byte for byte as it was.
  EXPECT_EQ(ReadBytes(dir / "corrupt.zip"), "PK\3\4 not really");
}

}  // namespace
}  // namespace leafcast
