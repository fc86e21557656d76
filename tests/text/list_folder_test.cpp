/*
 * Checks WildcardMatch on Text names and masks, and ListFolder, which returns the entries of a
 * folder that match a mask as one Text joined by "||". A flag picks either files or folders. Names
 * splits such a listing and sorts it so that the order of entries does not matter.
 */
#include "text/list_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "text/wildcard_match.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

// Matching is case-sensitive and covers the whole name: '*' takes any run, including an empty one,
// and '?' takes exactly one character, so each CJK character counts once.
TEST(WildcardMatch, StarsAndQuestionMarks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"a.dst", "*.dst", true},
      {"a.dst", "*", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "?", false},
      {"a.DST", "*.dst", false},
      {"a.dstx", "*.dst", false},
      {"do_init.dst", "do_*.dst", true},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"abc", "a*c", true},
      {"abcbc", "a*bc", true},
      {"abcb", "a*bc", false},
      {"a.b.c", "*.*", true},
      {"noext", "*.*", false},
      {"图标.png", "??.png", true},
      {"mississippi", "m*iss*p?i", true},
      {"x", "**?**", true},
      {"ab", "*b*b*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.mask);
    EXPECT_EQ(WildcardMatch(T(c.name), T(c.mask)), c.match);
  }
}

// 40 "a*" pieces over 20000 characters; a backtracking matcher would try a huge number of splits
// before rejecting the trailing "b".
TEST(WildcardMatch, ManyStarsDoNotBacktrackExponentially) {
  Text name(20000, u'a');
  Text mask;
  for (int i = 0; i < 40; ++i) mask += u"a*";
  EXPECT_FALSE(WildcardMatch(name, mask + u"b"));
  EXPECT_TRUE(WildcardMatch(name, mask));
}

// An empty listing gives no names rather than one empty name.
std::vector<std::string> Names(const Text& listing) {
  std::vector<std::string> names;
  std::string all = TextToUtf8(listing);
  if (all.empty()) return names;
  size_t start = 0;
  for (size_t at; (at = all.find("||", start)) != std::string::npos; start = at + 2) {
    names.push_back(all.substr(start, at - start));
  }
  names.push_back(all.substr(start));
  std::sort(names.begin(), names.end());
  return names;
}

using NameList = std::vector<std::string>;

TEST(ListFolder, ListsFilesOrFoldersMatchingTheMask) {
  testing::TempFolder dir;
  for (const char* f :
       {"app/a.dst", "app/b.dst", "app/C.DST", "app/.hidden.dst", "app/readme", "app/x.txt",
        "app/图.png", "app/sub/inner.dst", "app/.git/config", "app/sub2.dst/z"}) {
    dir.Write(f, "x");
  }
  std::string app = (dir / "app").string();
  // The expectations show that names starting with a dot are never listed. They also show that
  // "*.*" lists "readme" here, though WildcardMatch alone rejects "noext" for that mask.
  struct Case {
    bool dirs_only;
    const char* mask;
    NameList names;
  } cases[] = {
      {false, "*.dst", {"a.dst", "b.dst"}},
      {false, "*", {"C.DST", "a.dst", "b.dst", "readme", "x.txt", "图.png"}},
      {false, "*.*", {"C.DST", "a.dst", "b.dst", "readme", "x.txt", "图.png"}},
      {false, "?.*", {"C.DST", "a.dst", "b.dst", "x.txt", "图.png"}},
      {false, "none*", {}},
      {true, "*", {"sub", "sub2.dst"}},
      {true, "*.dst", {"sub2.dst"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + (c.dirs_only ? " dirs" : " files"));
    EXPECT_EQ(Names(ListFolder(T(app), c.dirs_only, T(c.mask))), c.names);
    // Trailing separator, backslashes and a relative name all reach the same folder.
    EXPECT_EQ(Names(ListFolder(T(app + "/"), c.dirs_only, T(c.mask))), c.names);
    // The relative name resolves against the current directory, which these expectations take to
    // be the temp folder.
    EXPECT_EQ(Names(ListFolder(u"app\\", c.dirs_only, T(c.mask))), c.names);
  }
  // A single entry comes back with no "||" separator.
  EXPECT_EQ(ListFolder(T(app + "/sub"), false, u"*"), u"inner.dst");
}

TEST(ListFolder, MissingFolderOrFileGivesEmpty) {
  testing::TempFolder dir;
  dir.Write("file.txt", "x");
  fs::create_directory(dir / "empty");
  EXPECT_EQ(ListFolder(u"missing", false, u"*"), u"");
  EXPECT_EQ(ListFolder(u"file.txt", false, u"*"), u"");
  EXPECT_EQ(ListFolder(u"empty", true, u"*"), u"");
  // An empty folder name lists the current directory.
  EXPECT_EQ(ListFolder(u"", false, u"*"), u"file.txt");
}

}  // namespace
}  // namespace leafcast
