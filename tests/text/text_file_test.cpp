/*
 * Tests reading and writing text files inside a TempFolder, which also serves as the program
 * folder. ReadTextFile picks its decoding from a byte order mark, or else from UTF-8 or GBK.
 * ReadStreamText decodes in a named code page and strips only that code page's own mark.
 * SaveTextFile writes raw bytes in modes that replace, recreate or append, creating missing
 * folders and returning false on failure. SaveTextFileEx takes text or bytes and throws FileError
 * instead.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

TEST(ReadTextFile, DecodesByByteOrderMarkElseUtf8OrGbk) {
  testing::TempFolder dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"le.txt", std::string("\xFF\xFE\x2D\x4E\x41\x00", 6), "中A"},
      {"be.txt", std::string("\xFE\xFF\x4E\x2D\x00\x41", 6), "中A"},
      {"bom8.txt",
       "\xEF\xBB\xBF\xE4\xB8\xAD"
       "A",
       "中A"},
      {"utf8.txt", "\xE4\xB8\xAD\xE6\x96\x87", "中文"},
      {"gbk.txt", "\xD6\xD0\xCE\xC4\r\n", "中文\r\n"},
      {"ascii.txt", "plain", "plain"},
      {"empty.txt", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    // The absolute path and the bare name must give the same text, because a bare name resolves
    // against the program folder.
    EXPECT_EQ(ReadTextFile(T((dir / c.name).string())), T(c.text));
    // A relative name is read from the program folder.
    EXPECT_EQ(ReadTextFile(T(c.name)), T(c.text));
  }
}

// A missing file and a directory both fail to read, and the FileError message must contain the
// name.
TEST(ReadTextFile, MissingOrUnreadableFileThrowsFileError) {
  testing::TempFolder dir;
  fs::create_directory(dir / "folder");
  for (const char* name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    try {
      ReadTextFile(T(name));
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(ReadStreamText, SkipsOnlyTheMarkOfItsOwnEncoding) {
  struct Case {
    std::string bytes;
    int code_page;
    const char* text;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "abc",
       kCodePageUtf8, "abc"},
      {"abc", kCodePageUtf8, "abc"},
      {std::string("\xFF\xFE"
                   "a\0b\0",
                   6),
       kCodePageUtf16Le, "ab"},
      {std::string("a\0b\0", 4), kCodePageUtf16Le, "ab"},
      {std::string("\xFE\xFF\0a\0b", 6), kCodePageUtf16Be, "ab"},
      {"\xD6\xD0", kCodePageGbk, "中"},
      {"\xA4\xA4", kCodePageBig5, "中"},
      // A UTF-16 mark is not recognised when reading UTF-8: it decodes as invalid bytes.
      {"\xFF\xFE"
       "a",
       kCodePageUtf8,
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "a"},
      {"", kCodePageGbk, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(ReadStreamText(c.bytes, c.code_page), T(c.text));
  }
  // 437 is not an accepted code page, so std::invalid_argument is expected.
  EXPECT_THROW(ReadStreamText("x", 437), std::invalid_argument);
}

class SaveTextFileTest : public ::testing::Test {
 protected:
  testing::TempFolder dir;
};

// On an existing file, modes 0 and 1 overwrite and mode 2 appends. Any other mode returns false
// and leaves the file as it was.
TEST_F(SaveTextFileTest, ModesOnAnExistingFile) {
  struct Case {
    int mode;
    bool result;
    const char* content;
  } cases[] = {
      {0, true, "new"},  {1, true, "new"},   {2, true, "oldnew"},
      {7, false, "old"}, {-1, false, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    dir.Write("f.txt", "old");
    EXPECT_EQ(SaveTextFile(c.mode, u"f.txt", "new"), c.result);
    EXPECT_EQ(dir.Read("f.txt"), c.content);
  }
}

// The hard link shows the difference. Mode 0 writes into the existing file, so the link sees
// "zero". Mode 1 puts a new file at the name, so the link keeps the old content.
TEST_F(SaveTextFileTest, ModeOneMakesANewFileAndModeZeroRewritesTheOldOne) {
  dir.Write("f.txt", "old");
  fs::create_hard_link(dir / "f.txt", dir / "link.txt");
  ASSERT_TRUE(SaveTextFile(0, u"f.txt", "zero"));
  EXPECT_EQ(dir.Read("link.txt"), "zero");
  ASSERT_TRUE(SaveTextFile(1, u"f.txt", "one"));
  EXPECT_EQ(dir.Read("f.txt"), "one");
  EXPECT_EQ(dir.Read("link.txt"), "zero");
}

TEST_F(SaveTextFileTest, MissingFileIsCreatedWithItsFolders) {
  // On a missing file every mode, even 9, creates it along with its folders.
  for (int mode : {0, 1, 2, 9}) {
    SCOPED_TRACE(mode);
    std::string name = "new/dir" + std::to_string(mode) + "/f.txt";
    EXPECT_TRUE(SaveTextFile(mode, T(name), "\xD6\xD0"));
    EXPECT_EQ(dir.Read(name), "\xD6\xD0");  // bytes as given: no mark, no conversion
  }
  // Backslashes in the path act as folder separators.
  std::string absolute = (dir / "abs\\sub\\g.txt").string();
  EXPECT_TRUE(SaveTextFile(0, T(absolute), "x"));
  EXPECT_EQ(dir.Read("abs/sub/g.txt"), "x");
}

// A regular file where a folder is needed, or a directory at the target name, makes the save
// return false.
TEST_F(SaveTextFileTest, ErrorsGiveFalse) {
  dir.Write("plain", "x");
  EXPECT_FALSE(SaveTextFile(0, u"plain/sub/f.txt", "body"));
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(SaveTextFile(0, u"folder", "body"));
  EXPECT_FALSE(SaveTextFile(2, u"folder", "body"));
}

// Three threads append 200-character lines ending in CRLF. getline drops only '\n', so each line
// must be 201 characters with its first non-tag character at 200. All 1500 lines must arrive, so
// no append was split or lost.
TEST_F(SaveTextFileTest, ConcurrentAppendsKeepEveryLineWhole) {
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (char tag : {'a', 'b', 'c'}) {
    threads.emplace_back([tag] {
      std::string line(200, tag);
      line += "\r\n";
      for (int i = 0; i < kLines; ++i) SaveTextFile(2, u"debug.log", line);
    });
  }
  for (auto& t : threads) t.join();
  std::istringstream log(dir.Read("debug.log"));
  int count = 0;
  for (std::string line; std::getline(log, line); ++count) {
    ASSERT_EQ(line.size(), 201u);
    ASSERT_EQ(line.find_first_not_of(line[0]), 200u);
  }
  EXPECT_EQ(count, 3 * kLines);
}

// Text in mode 0 is written as UTF-8. Appending with mode 2 writes ASCII, with '?' for each other
// character. The byte overload reads its body as GBK, so mode 2 writes "?x", while mode 1 writes
// the UTF-8 form of the same character.
TEST_F(SaveTextFileTest, ExWritesUtf8OrAppendsAscii) {
  EXPECT_TRUE(SaveTextFileEx(0, u"ex/u.txt", TextView(T("中文 ok"))));
  EXPECT_EQ(dir.Read("ex/u.txt"), "\xE4\xB8\xAD\xE6\x96\x87 ok");
  EXPECT_TRUE(SaveTextFileEx(2, u"ex/u.txt", TextView(T("+第2章"))));
  EXPECT_EQ(dir.Read("ex/u.txt"), "\xE4\xB8\xAD\xE6\x96\x87 ok+?2?");
  // Mode 2 on a missing file creates it; the byte form of the body is GBK.
  EXPECT_TRUE(SaveTextFileEx(2, u"ex/a.txt",
                             std::string_view("\xD6\xD0"
                                              "x")));
  EXPECT_EQ(dir.Read("ex/a.txt"), "?x");
  EXPECT_TRUE(SaveTextFileEx(1, u"ex/a.txt",
                             std::string_view("\xD6\xD0"
                                              "x")));
  EXPECT_EQ(dir.Read("ex/a.txt"),
            "\xE4\xB8\xAD"
            "x");
}

// Where SaveTextFile would return false, SaveTextFileEx throws FileError, in append mode too.
TEST_F(SaveTextFileTest, ExThrowsOnFailure) {
  dir.Write("plain", "x");
  EXPECT_THROW(SaveTextFileEx(0, u"plain/f.txt", TextView(u"a")), FileError);
  EXPECT_THROW(SaveTextFileEx(2, u"plain/f.txt", TextView(u"a")), FileError);
}

}  // namespace
}  // namespace leafcast
