/*
 * Checks TCfg, a name=value settings file. CfgLoad binds TCfg to a path, and an empty path reloads
 * the current one. CfgStr, CfgInt and CfgBool read a name regardless of case, or store and return
 * the given value when their last argument is true. A write rewrites the file with upper-case
 * names and CRLF lines, keeps unrelated lines and the file's encoding, and refuses values with
 * line breaks. Missing or unconvertible int and bool values throw ConversionError unless they are
 * written in the same call.
 */
#include "shell/cfg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/temp_folder.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

using testing::TempFolder;

class CfgTest : public ::testing::Test {
 protected:
  // Loads cfg.ini from the data folder; File reads the same file's raw bytes through the temp
  // folder.
  void Load() { cfg_.CfgLoad(DataPath() + u"cfg.ini"); }
  std::string File() const { return home_.Read("data/cfg.ini"); }

  TempFolder home_;
  TCfg cfg_;
};

TEST_F(CfgTest, BeforeTheFirstLoadReadsGiveTheDefaultAndWriteNothing) {
  // Writing is requested, but with no file loaded nothing is stored and the default comes back.
  EXPECT_EQ(cfg_.CfgStr(u"a", u"dflt", true), u"dflt");
  EXPECT_EQ(cfg_.CfgInt(u"n", 7, true), 7);
  EXPECT_FALSE(cfg_.CfgBool(u"b", false, true));
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/cfg.ini"));
}

TEST_F(CfgTest, WritesUpperCaseNamesInCrLfLinesAndReadsIgnoringCase) {
  Load();
  EXPECT_EQ(cfg_.CfgStr(u"proxy", u"1.2.3.4:80", true), u"1.2.3.4:80");
  EXPECT_EQ(File(), "PROXY=1.2.3.4:80\r\n");
  EXPECT_EQ(cfg_.CfgStr(u"Proxy", u"", false), u"1.2.3.4:80");
  EXPECT_EQ(cfg_.CfgInt(u"n", 5, true), 5);
  EXPECT_TRUE(cfg_.CfgBool(u"b", true, true));
  EXPECT_FALSE(cfg_.CfgBool(u"off", false, true));
  // Booleans are stored as -1 for true and 0 for false.
  EXPECT_EQ(File(), "PROXY=1.2.3.4:80\r\nN=5\r\nB=-1\r\nOFF=0\r\n");
  // Writing again replaces the line in place; an empty value removes it.
  cfg_.CfgStr(u"n", u"6", true);
  cfg_.CfgStr(u"proxy", u"", true);
  EXPECT_EQ(File(), "N=6\r\nB=-1\r\nOFF=0\r\n");
  EXPECT_EQ(cfg_.CfgStr(u"proxy", u"none", false), u"none");
}

TEST_F(CfgTest, FirstMatchingLineWinsAndOtherLinesSurviveASave) {
  home_.Write("data/cfg.ini", "# comment\nkey=first\nKEY=second\n\ngarbage line\nx=1");
  Load();
  // When two lines share a name in different case, the first is read and the first is replaced.
  // Comments, blank lines and malformed lines stay, and every line ends in CRLF after the save.
  EXPECT_EQ(cfg_.CfgStr(u"Key", u"", false), u"first");
  cfg_.CfgStr(u"key", u"third", true);
  EXPECT_EQ(File(), "# comment\r\nKEY=third\r\nKEY=second\r\n\r\ngarbage line\r\nx=1\r\n");
}

TEST_F(CfgTest, ConversionErrors) {
  home_.Write("data/cfg.ini", "WORD=abc\r\nHEX=$1F\r\nYES=TRUE\r\nNUM=2\r\nEMPTY=\r\n");
  Load();
  struct Case {
    const char16_t* name;
    bool is_int;
    const char* error;  // nullptr: converts
  };
  const Case cases[] = {
      {u"missing", true, "'' is not a valid integer value"},
      {u"word", true, "'abc' is not a valid integer value"},
      {u"empty", true, "'' is not a valid integer value"},
      {u"hex", true, nullptr},
      {u"missing", false, "'' is not a valid boolean value"},
      {u"word", false, "'abc' is not a valid boolean value"},
      {u"yes", false, nullptr},
      {u"num", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.name));
    auto read = [&] {
      // Both branches yield void, so the lambda has a single return type.
      if (c.is_int) return static_cast<void>(cfg_.CfgInt(c.name, 5, false));
      static_cast<void>(cfg_.CfgBool(c.name, true, false));
    };
    if (c.error) {
      try {
        read();
        ADD_FAILURE() << "no error";
      } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      EXPECT_NO_THROW(read());
    }
  }
  // $1F reads as hexadecimal and gives 31; a boolean accepts TRUE as well as the number 2.
  EXPECT_EQ(cfg_.CfgInt(u"hex", 0, false), 31);
  EXPECT_TRUE(cfg_.CfgBool(u"yes", false, false));
  EXPECT_TRUE(cfg_.CfgBool(u"num", false, false));
  // Written in the same call, a missing entry converts.
  EXPECT_EQ(cfg_.CfgInt(u"n", 5, true), 5);
  EXPECT_TRUE(cfg_.CfgBool(u"b", true, true));
}

TEST_F(CfgTest, EncodingIsKeptAndUndecodableBytesAreWrittenBack) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // after writing A=1
  };
  const Case cases[] = {
      // GBK without a mark ("中" is D6 D0), written back as GBK.
      {"gbk", "T=\xD6\xD0\r\n", "T=\xD6\xD0\r\nA=1\r\n"},
      // UTF-8 without a mark stays UTF-8.
      {"utf8", "T=\xE4\xB8\xAD\n", "T=\xE4\xB8\xAD\r\nA=1\r\n"},
      // UTF-8 with a mark keeps it.
      {"utf8 bom", "\xEF\xBB\xBFT=x\r\n", "\xEF\xBB\xBFT=x\r\nA=1\r\n"},
      // UTF-16 LE with a mark.
      {"utf16", std::string("\xFF\xFET\0=\0x\0\r\0\n\0", 12),
       std::string("\xFF\xFET\0=\0x\0\r\0\n\0A\0=\0001\0\r\0\n\0", 22)},
      // Binary garbage is not lost.
      {"garbage", std::string("\x80\xFF\x00\x81=\x01\r\n", 8),
       std::string("\x80\xFF\x00\x81=\x01\r\nA=1\r\n", 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    home_.Write("data/cfg.ini", c.before);
    Load();
    cfg_.CfgStr(u"a", u"1", true);
    EXPECT_EQ(File(), c.after);
  }
  // A GBK file that gets a character GBK cannot hold turns UTF-8.
  home_.Write("data/cfg.ini", "T=\xD6\xD0\r\n");
  Load();
  cfg_.CfgStr(u"e", u"\U0001F600", true);
  // The GBK line is rewritten in UTF-8 together with the new emoji line, and reading it back gives
  // the same character.
  EXPECT_EQ(File(), "T=\xE4\xB8\xAD\r\nE=\xF0\x9F\x98\x80\r\n");
  Load();
  EXPECT_EQ(cfg_.CfgStr(u"t", u"", false), u"\u4E2D");
}

TEST_F(CfgTest, ReloadKeepsEveryWriteAndLoadCreatesTheFolder) {
  cfg_.CfgLoad(AppPath() + u"deep/er/cfg.ini");
  EXPECT_TRUE(std::filesystem::is_directory(home_ / "deep/er"));
  cfg_.CfgStr(u"k", u"v", true);
  // An empty path reloads the file already bound, so the earlier write is read back from disk.
  cfg_.CfgLoad(u"");
  EXPECT_EQ(cfg_.CfgFile(), AppPath() + u"deep/er/cfg.ini");
  EXPECT_EQ(cfg_.CfgStr(u"K", u"", false), u"v");
}

TEST_F(CfgTest, ALineBreakInAValueIsRefusedAndChangesNothing) {
  Load();
  cfg_.CfgStr(u"a", u"1", true);
  EXPECT_THROW(cfg_.CfgStr(u"a", u"x\r\nSERVICEHOST=evil", true), std::invalid_argument);
  // The refused write left both the file and the stored value unchanged.
  EXPECT_EQ(File(), "A=1\r\n");
  EXPECT_EQ(cfg_.CfgStr(u"a", u"", false), u"1");
}

TEST_F(CfgTest, ASaveLeavesNoTemporaryFileAndConcurrentWritersLoseNothing) {
  Load();
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        cfg_.CfgInt(Utf8ToText("t" + std::to_string(t) + "_" + std::to_string(i)), i, true);
      }
    });
  }
  std::atomic<bool> done{false};
  // A reloader keeps rereading the file while four writers each add 25 names, and all 100 values
  // must survive.
  std::thread reloader([&] {
    while (!done) cfg_.CfgLoad(u"");
  });
  for (auto& w : writers) w.join();
  done = true;
  reloader.join();
  cfg_.CfgLoad(u"");
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(
          cfg_.CfgInt(Utf8ToText("t" + std::to_string(t) + "_" + std::to_string(i)), -1, false), i);
    }
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home_ / "data")) {
    (void)entry;
    ++files;
  }
  // Only cfg.ini remains in the data folder, so saves leave no temporary file behind.
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace leafcast
