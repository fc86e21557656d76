/*
 * Checks the script-facing file helpers against a temporary folder: listing folders and files,
 * size, existence, renaming and deleting, file times, splitting paths into parts, and reading and
 * saving contents. A relative name is resolved under the program folder, which is the temporary
 * folder while it lives. That is why several checks pass both a full path built by P and a bare
 * name. Text read from a file is returned as GBK bytes when it fits and as UTF-8 otherwise.
 * SaveFileValue writes text as GBK and SaveFile2Value as UTF-8.
 */
#include "library/file_functions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "library/function_error.h"
#include "support/temp_folder.h"
#include "text/file_bytes.h"

namespace leafcast {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class FileFunctionsTest : public ::testing::Test {
 protected:
  // Builds the full path of a name inside the test folder, as Text.
  Text P(std::string_view name) const { return Utf8ToText((dir_ / name).string()); }
  TempFolder dir_;
};

TEST_F(FileFunctionsTest, ListsFoldersAndFiles) {
  std::filesystem::create_directories(dir_ / "top" / "a");
  std::filesystem::create_directories(dir_ / "top" / "b");
  std::filesystem::create_directories(dir_ / "top" / ".hidden");
  WriteBytes(dir_ / "top" / "c.txt", "x");
  WriteBytes(dir_ / "top" / ".h.txt", "x");
  const Text dirs = GetDirs(P("top"));
  // Hidden folders are left out, the rest are joined with ||, and their order is not fixed.
  EXPECT_TRUE(dirs == u"a||b" || dirs == u"b||a") << TextToUtf8(dirs);
  // The * pattern still skips the hidden file.
  EXPECT_EQ(GetFiles(P("top"), u"*"), u"c.txt");
  EXPECT_EQ(GetFiles(u"top", u"*.txt"), u"c.txt");  // relative to the program folder
  EXPECT_EQ(GetFiles(P("top"), u"*.doc"), u"");
  // A pattern without wildcards matches only that exact name, so txt matches nothing here.
  EXPECT_EQ(GetFiles(P("top"), u"txt"), u"");
  EXPECT_EQ(GetDirs(P("missing")), u"");
}

TEST_F(FileFunctionsTest, SizeExistsDeleteRename) {
  WriteBytes(dir_ / "five.bin", "12345");
  WriteBytes(dir_ / "empty", "");
  std::filesystem::create_directories(dir_ / "folder");
  EXPECT_EQ(GetFileSize(P("five.bin")), 5);
  EXPECT_EQ(GetFileSize(u"five.bin"), 5);
  // Wildcards are accepted, and the size of the matching file is reported.
  EXPECT_EQ(GetFileSize(P("fi*.b?n")), 5);
  EXPECT_EQ(GetFileSize(P("empty")), 0);
  // A folder reports 0, while anything that does not exist reports -1.
  EXPECT_EQ(GetFileSize(P("folder")), 0);
  EXPECT_EQ(GetFileSize(P("missing")), -1);
  EXPECT_EQ(GetFileSize(P("*.none")), -1);
  EXPECT_EQ(GetFileSize(u""), -1);

  EXPECT_TRUE(FileExists(P("five.bin")));
  EXPECT_TRUE(FileExists(u"five.bin"));
  EXPECT_FALSE(FileExists(P("folder")));
  EXPECT_FALSE(FileExists(P("missing")));

  // An existing target is never overwritten: the rename fails and the target keeps its content.
  EXPECT_FALSE(RenameFile(P("five.bin"), P("empty")));  // never replaces
  EXPECT_EQ(ReadBytes(dir_ / "empty"), "");
  // Renaming can move a file into another folder.
  EXPECT_TRUE(RenameFile(P("five.bin"), P("folder/moved.bin")));
  EXPECT_EQ(ReadBytes(dir_ / "folder" / "moved.bin"), "12345");
  EXPECT_FALSE(RenameFile(P("five.bin"), P("again")));

  // Folders are not deleted, and backslash separators are accepted in the name.
  EXPECT_FALSE(DeleteFile(P("folder")));
  EXPECT_TRUE(DeleteFile(u"folder\\moved.bin"));
  EXPECT_FALSE(FileExists(P("folder/moved.bin")));
  EXPECT_FALSE(DeleteFile(P("folder/moved.bin")));
}

TEST_F(FileFunctionsTest, FileTimeRoundsToDosSecondsInTodaysOffset) {
  WriteBytes(dir_ / "t", "x");
  const time_t when = 1700000001;  // odd seconds
  utimbuf times{when, when};
  ASSERT_EQ(utime((dir_ / "t").c_str(), &times), 0);
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // The file's seconds are rounded down to an even number, as DOS dates keep two-second steps,
  // then shifted by the local offset in force now rather than at the file's date; with a zero
  // offset, 1700000001 gives 1700000000.
  const int64_t expected = when + local.tm_gmtoff - 1;
  EXPECT_EQ(FileUnixTime(P("t"), 1, 0), expected);
  EXPECT_EQ(FileUnixTime(P("t"), 2, 0), expected);
  // The third argument is an hour offset added on top: -8 takes away 8 * 3600 seconds.
  EXPECT_EQ(FileUnixTime(P("t"), 1, -8), expected - 8 * 3600);
  EXPECT_EQ(FileUnixTime(P("t"), 1, 0) % 2, 0);
  EXPECT_GT(FileUnixTime(P("t"), 0, 0), 0);
  // A missing file gives 0 even with type 3, which throws for an existing file.
  EXPECT_EQ(FileUnixTime(P("missing"), 1, 0), 0);
  EXPECT_EQ(FileUnixTime(P("missing"), 3, 0), 0);
  for (int32_t type : {3, -1}) {
    try {
      FileUnixTime(P("t"), type, 0);
      FAIL();
    } catch (const FunctionError& e) {
      EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
  }
  // A time before the DOS epoch has no DOS date, so the conversion throws.
  const utimbuf old{100000, 100000};  // 1970: no DOS date
  ASSERT_EQ(utime((dir_ / "t").c_str(), &old), 0);
  EXPECT_THROW(FileUnixTime(P("t"), 1, 0), FunctionError);
}

TEST(FileNameParts, SplitAtTheLastDelimiter) {
  const struct {
    const char16_t* path;
    const char16_t* dir;
    const char16_t* ext;
    const char16_t* name;
  } cases[] = {
      {u"c:\\a\\b.txt", u"c:/a/", u".txt", u"b.txt"},
      {u"c:/a/b.txt", u"c:/a/", u".txt", u"b.txt"},
      {u"/home/u/x.tar.gz", u"/home/u/", u".gz", u"x.tar.gz"},
      {u"http://h/p/a.html?x", u"http://h/p/", u".html?x", u"a.html?x"},
      {u"noext", u"", u"", u"noext"},
      {u"a.b/noext", u"a.b/", u"", u"noext"},
      {u"c:file.txt", u"c:", u".txt", u"file.txt"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileDir(c.path), c.dir) << TextToUtf8(c.path);
    EXPECT_EQ(GetFileExt(c.path), c.ext) << TextToUtf8(c.path);
    EXPECT_EQ(GetFileName(c.path), c.name) << TextToUtf8(c.path);
  }
}

TEST_F(FileFunctionsTest, ReadFileGivesGbkBytes) {
  WriteBytes(dir_ / "bom.txt", "\xEF\xBB\xBF" + TextToUtf8(T("中文")));
  WriteBytes(dir_ / "gbk.txt", TextToAnsi(T("中文")));
  WriteBytes(dir_ / "emoji.txt", TextToUtf8(T("中😀")));
  // A UTF-8 file with a BOM is converted to GBK bytes.
  EXPECT_EQ(ReadFileValue(P("bom.txt")), (ByteString{TextToAnsi(T("中文")), kCodePageGbk}));
  EXPECT_EQ(ReadFileValue(u"gbk.txt"), (ByteString{TextToAnsi(T("中文")), kCodePageGbk}));
  // Text outside GBK keeps its UTF-8 form, and VariantToText still reads it back.
  EXPECT_EQ(VariantToText(Variant(ReadFileValue(P("emoji.txt")))), T("中😀"));
  EXPECT_EQ(ReadFileValue(P("missing")).bytes, "");
  EXPECT_EQ(ReadFileValue(P("")).bytes, "");
  // A GBK file with one damaged byte stays GBK; what cannot be kept is "?".
  // (A lead byte cut off at the end.)
  WriteBytes(dir_ / "damaged.txt", TextToAnsi(T("中文")) + "\x81");
  const ByteString damaged = ReadFileValue(P("damaged.txt"));
  EXPECT_EQ(damaged.code_page, kCodePageGbk);
  EXPECT_EQ(damaged.bytes, TextToAnsi(T("中文")) + "?");
  // A UTF-8 or UTF-16 text that needs more than GBK comes back as UTF-8.
  WriteBytes(dir_ / "emoji16.txt", "\xFF\xFE" + std::string("\x3D\xD8\x00\xDE", 4));
  EXPECT_EQ(ReadFileValue(P("emoji16.txt")), (ByteString{TextToUtf8(T("😀")), kCodePageUtf8}));
}

TEST_F(FileFunctionsTest, SaveFileWritesBytesAsTheyAre) {
  // Appending to a missing file creates it and its folder; text is written as GBK bytes.
  EXPECT_TRUE(SaveFileValue(u"sub/new.txt", Variant(T("中")), true));  // append creates
  EXPECT_EQ(ReadBytes(dir_ / "sub" / "new.txt"), TextToAnsi(T("中")));
  EXPECT_TRUE(
      SaveFileValue(P("sub/new.txt"), Variant(ByteString{"\xE4\xB8\xAD", kCodePageUtf8}), true));
  EXPECT_EQ(ReadBytes(dir_ / "sub" / "new.txt"), TextToAnsi(T("中")) + "\xE4\xB8\xAD");
  // Passing false overwrites the file instead of appending.
  EXPECT_TRUE(SaveFileValue(P("sub/new.txt"), Variant(u"x"), false));
  EXPECT_EQ(ReadBytes(dir_ / "sub" / "new.txt"), "x");
  WriteBytes(dir_ / "blocker", "");
  // A path under a regular file cannot be created, so saving returns false.
  EXPECT_FALSE(SaveFileValue(P("blocker/f.txt"), Variant(u"x"), false));

  // SaveFile2Value writes text as UTF-8 bytes.
  EXPECT_TRUE(SaveFile2Value(P("s2.txt"), Variant(T("中a")), false));
  EXPECT_EQ(ReadBytes(dir_ / "s2.txt"), TextToUtf8(T("中a")));
  EXPECT_TRUE(SaveFile2Value(P("s2.txt"), Variant(T("中b")), true));
  EXPECT_EQ(ReadBytes(dir_ / "s2.txt"), TextToUtf8(T("中a")) + "?b");
  // On the same failure, SaveFile2Value throws FileError instead of returning false.
  EXPECT_THROW(SaveFile2Value(P("blocker/f.txt"), Variant(u"x"), false), FileError);
}

}  // namespace
}  // namespace leafcast
