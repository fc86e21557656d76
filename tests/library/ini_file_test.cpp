/*
 * Exercises reading and writing single ini values on disk. Reads use case-insensitive section and
 * key names and only the first matching section. They trim blanks, remove a matched pair of outer
 * quotes and cap values at 2047 units. GBK, UTF-8 with or without BOM, and UTF-16LE files decode
 * alike. Writes keep unrelated lines, bytes, encoding and line ends, and switch the file to UTF-8
 * when GBK cannot hold the text. They fail without touching the file, and concurrent writers must
 * not lose keys.
 */
#include "library/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "library/function_error.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(IniFile, ReadsWithTheProfileRules) {
  TempFolder dir;
  // The second header differs from [Main] only in case, so it names the same section, but lookups
  // use the first one; its 'name' is never read.
  WriteBytes(dir / "a.ini",
             "top=1\r\n"
             "[Main]\r\n"
             "  Name = value with blanks  \r\n"
             "quoted=\"  q  \"\r\n"
             "single='s'\r\n"
             "half=\"open\r\n"
             "eq=a=b\r\n"
             "empty=\r\n"
             "novalue\r\n"
             "=nameless\r\n"
             "[main]\r\n"
             "name=second section is ignored\r\n"
             "[Other]\r\n"
             "name=other\r\n");
  // A lone opening quote stays in the value because only a matched pair is removed. A line splits
  // at its first '=', so 'eq' reads 'a=b'. An empty value comes back empty instead of the default.
  const struct {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  } cases[] = {
      {u"main", u"NAME", u"value with blanks"},
      {u"Main", u"quoted", u"  q  "},
      {u"Main", u"single", u"s"},
      {u"Main", u"half", u"\"open"},
      {u"Main", u"eq", u"a=b"},
      {u"Main", u"empty", u""},
      {u"Main", u"missing", u"dflt"},
      {u"Nope", u"name", u"dflt"},
      {u"other", u"name", u"other"},
      // What the profile rules never read: the lines before the first
      // section, a line without "=", an empty key name.
      {u"", u"top", u"dflt"},
      {u"Main", u"novalue", u"dflt"},
      {u"Main", u"", u"dflt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIniString(dir / "a.ini", c.section, c.key, u"dflt"), c.expected)
        << TextToUtf8(c.section) << "/" << TextToUtf8(c.key);
  }
  // A missing file gives the default with trailing blanks trimmed, as a found value would be.
  EXPECT_EQ(ReadIniString(dir / "missing.ini", u"a", u"b", u"def  "), u"def");
}

// Both a stored value and a default are cut, so a 5000-unit value and a 3000-unit default each
// come back 2047 units long.
TEST(IniFile, ValuesAreCutAt2047Units) {
  TempFolder dir;
  WriteBytes(dir / "long.ini", "[s]\nk=" + std::string(5000, 'x') + "\n");
  EXPECT_EQ(ReadIniString(dir / "long.ini", u"s", u"k", u"").size(), 2047u);
  EXPECT_EQ(ReadIniString(dir / "long.ini", u"s", u"none", Text(3000, u'd')).size(), 2047u);
}

TEST(IniFile, ReadsEveryEncoding) {
  TempFolder dir;
  const Text value = T("中文");
  WriteBytes(dir / "gbk.ini", "[s]\r\nk=" + TextToAnsi(value) + "\r\n");
  WriteBytes(dir / "utf8.ini", "[s]\nk=" + TextToUtf8(value) + "\n");
  WriteBytes(dir / "bom.ini", "\xEF\xBB\xBF[s]\nk=" + TextToUtf8(value) + "\n");
  // The UTF-16 content holds zero bytes, so its length of 18 is given explicitly; the upper-case
  // lookups below show case folding works in every encoding.
  WriteBytes(dir / "u16.ini", std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0-N\x87\x65", 18));
  for (const char* name : {"gbk.ini", "utf8.ini", "bom.ini", "u16.ini"}) {
    EXPECT_EQ(ReadIniString(dir / name, u"S", u"K", u""), value) << name;
  }
}

// A new file gets a CRLF-terminated header and line. A new key in an existing section goes after
// that section's last key, and a new section goes at the end. Replacing a key keeps its original
// spelling and changes only the value.
TEST(IniFile, WritesNewFileSectionAndKey) {
  TempFolder dir;
  const auto file = dir / "new.ini";
  WriteIniString(file, u"Main", u"a", u"1");
  EXPECT_EQ(ReadBytes(file), "[Main]\r\na=1\r\n");
  WriteIniString(file, u"main", u"B", u"2");  // same section, any case
  WriteIniString(file, u"Two", u"c", u"3");
  WriteIniString(file, u"MAIN", u"A", u"one");  // replaces, keeps the key's spelling
  EXPECT_EQ(ReadBytes(file), "[Main]\r\na=one\r\nB=2\r\n[Two]\r\nc=3\r\n");
  EXPECT_EQ(ReadIniString(file, u"main", u"b", u""), u"2");
}

TEST(IniFile, WritingKeepsOtherLinesEncodingAndLineEnds) {
  TempFolder dir;
  const auto file = dir / "keep.ini";
  // A comment with bytes that are not valid GBK must survive byte for byte.
  const std::string odd = "; \x80\xFF odd bytes";
  WriteBytes(file, odd + "\n[s]\nx=" + TextToAnsi(T("旧")) + "\n\n[t]\ny=2\n");
  // The new key goes right after the section's last key, ahead of the blank line, with LF endings
  // and GBK bytes like the rest of the file.
  WriteIniString(file, u"s", u"new", T("新"));
  EXPECT_EQ(ReadBytes(file), odd + "\n[s]\nx=" + TextToAnsi(T("旧")) +
                                 "\nnew=" + TextToAnsi(T("新")) + "\n\n[t]\ny=2\n");

  // A UTF-8 file stays UTF-8; a UTF-16 file stays UTF-16.
  WriteBytes(dir / "u8.ini", "[s]\nk=" + TextToUtf8(T("é中")) + "\n");
  WriteIniString(dir / "u8.ini", u"s", u"k2", T("字"));
  EXPECT_EQ(ReadBytes(dir / "u8.ini"),
            "[s]\nk=" + TextToUtf8(T("é中")) + "\nk2=" + TextToUtf8(T("字")) + "\n");
  // Zero bytes again force explicit lengths, 12 and 22; the added line is UTF-16 with CRLF like
  // the existing one.
  WriteBytes(dir / "u16.ini", std::string("\xFF\xFE[\0s\0]\0\r\0\n\0", 12));
  WriteIniString(dir / "u16.ini", u"s", u"k", u"v");
  EXPECT_EQ(ReadBytes(dir / "u16.ini"),
            std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22));
}

// Writing text that GBK cannot represent switches the file to UTF-8, and the value written earlier
// must still read back after that change.
TEST(IniFile, TextThatGbkCannotHoldTurnsTheFileIntoUtf8) {
  TempFolder dir;
  const auto file = dir / "emoji.ini";
  WriteIniString(file, u"s", u"a", T("中"));
  WriteIniString(file, u"s", u"b", T("😀"));
  EXPECT_EQ(ReadIniString(file, u"s", u"a", u""), T("中"));
  EXPECT_EQ(ReadIniString(file, u"s", u"b", u""), T("😀"));
}

// A missing folder is not created, and the error names the full path.
TEST(IniFile, FailedWriteRaisesAndLeavesTheFile) {
  TempFolder dir;
  const auto file = dir / "sub" / "x.ini";
  try {
    WriteIniString(file, u"s", u"k", u"v");  // the folder is missing
    FAIL() << "no error";
  } catch (const FunctionError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  // Root ignores permission bits, so the read-only case runs only for other users.
  if (geteuid() != 0) {
    const auto ro = dir / "ro.ini";
    WriteBytes(ro, "[s]\nk=old\n");
    // Only the folder loses write permission and ro.ini itself stays writable, yet the write must
    // fail and leave the old bytes in place.
    chmod(dir.path().c_str(), 0500);
    EXPECT_THROW(WriteIniString(ro, u"s", u"k", u"new"), FunctionError);
    // Write permission is restored so the temporary folder can be cleaned up.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(ro), "[s]\nk=old\n");
  }
}

// Four threads add 25 distinct keys each to one file, and all 100 must read back; a lost update
// between concurrent writers would drop some.
TEST(IniFile, ConcurrentWritersKeepEveryKey) {
  TempFolder dir;
  const auto file = dir / "many.ini";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        WriteIniString(file, u"s", Utf8ToText(key), u"v");
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(ReadIniString(file, u"s", Utf8ToText(key), u""), u"v") << key;
    }
  }
}

}  // namespace
}  // namespace leafcast
