/*
 * Checks the shell's startup helpers and a full Application start in a scratch folder. The pure
 * functions are called directly: splitting mod.lock text, turning a version string into a number,
 * and building service page addresses. The ShellTest cases write files into the folder before
 * StartApp, since startup reads them only once. They then check what startup created, what it
 * reported, and that later steps still ran after earlier ones failed.
 */
#include <gtest/gtest.h>

#include "shell/startup_files.h"
#include "shell_fixture.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::ShellTest;

const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x0e\x08\x06\0\0\0";
// Passing the length keeps the embedded zero bytes; sizeof minus one drops only the final
// terminator.
const std::string kPngBytes(kPng, sizeof(kPng) - 1);

TEST(StartupFilesTest, ModLockFields) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* caption;
  };
  // The text splits on "||" only when it gives exactly two fields; with three fields the caption
  // is empty, and a trailing CRLF stays in the caption.
  const Case cases[] = {
      {u"abc", u"abc", u""},
      {u"abc||Novels", u"abc", u"Novels"},
      {u"abc||Novels||x", u"abc", u""},
      {u"abc||Novels\r\n", u"abc", u"Novels\r\n"},
      {u"", u"", u""},
      {u"||", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text));
    ModLock lock = ParseModLock(c.text);
    EXPECT_EQ(lock.name, c.name);
    EXPECT_EQ(lock.caption, c.caption);
  }
}

TEST(StartupFilesTest, VersionNumberAndPageAddresses) {
  // The digits are joined with the dots dropped, so "12.3" gives 123. Non-digits, empty text, or
  // eleven digits throw.
  EXPECT_EQ(VersionNumber(u"1.0.0.0"), 1000);
  EXPECT_EQ(VersionNumber(u"0.1.0.0"), 100);
  EXPECT_EQ(VersionNumber(u"12.3"), 123);
  EXPECT_THROW(VersionNumber(u"1.0-beta"), std::invalid_argument);
  EXPECT_THROW(VersionNumber(u""), std::invalid_argument);
  EXPECT_THROW(VersionNumber(u"99999999999"), std::invalid_argument);
  // The mod value goes into the address as given, with its space and ampersand unescaped.
  EXPECT_EQ(ServicePageUrl(u"h:81", u"search", u"1.0.0.0", u"a b&c"),
            u"http://h:81/quillbay/?ac=search&_v=1.0.0.0&mod=a b&c");
}

TEST_F(ShellTest, StartUpOnAnEmptyFolderCreatesItsFilesAndStartsEmpty) {
  Application& app = StartApp(u"svc:99");
  EXPECT_TRUE(app.StartupErrors().empty());
  EXPECT_TRUE(std::filesystem::is_directory(home_ / "data"));
  // On an empty folder startup writes the default include path and creates the data folder.
  EXPECT_EQ(home_.Read("include_path.txt"), "app/");
  EXPECT_EQ(app.Caption(), u"Loading... - svc:99");
  EXPECT_EQ(app.SearchPageUrl(),
            u"http://svc:99/quillbay/?ac=search&_v=" + AppVersion() + u"&mod=");
  EXPECT_EQ(app.LogPageUrl(), u"http://svc:99/quillbay/?ac=log&_v=" + AppVersion() + u"&mod=");
  EXPECT_TRUE(app.Cfg().Loaded());
  EXPECT_EQ(app.Cfg().CfgFile(), DataPath() + u"cfg.ini");
  EXPECT_TRUE(app.Icons().Pictures().empty());
  EXPECT_TRUE(app.ScriptManage().OnShowSpeed() != nullptr);
}

TEST_F(ShellTest, StartUpReadsModLockKeepsIncludePathAndRunsTheInitialScript) {
  home_.Write("data/mod.lock", "novel||Novels");
  home_.Write("include_path.txt", "units/\r\nmore/");
  home_.Write("app/do_init.dst",
              "var initVersion = _version; var initMod = _mod + '/' + _Caption;\n"
              "function Greeting() { return 'hello from init'; }\n");
  Application& app = StartApp();
  EXPECT_TRUE(app.StartupErrors().empty());
  EXPECT_EQ(app.ModName(), u"novel");
  EXPECT_EQ(app.ModCaption(), u"Novels");
  EXPECT_EQ(home_.Read("include_path.txt"), "units/\r\nmore/");
  EXPECT_NE(app.SearchPageUrl().find(u"&mod=novel"), Text::npos);
  // The initial script sees _version as the number VersionNumber gives, not as the version text.
  EXPECT_EQ(app.GlobalUnit().GetVariables(u"initVersion"), Variant(VersionNumber(AppVersion())));
  EXPECT_EQ(VariantToText(app.GlobalUnit().GetVariables(u"initMod")), u"novel/Novels");
}

TEST_F(ShellTest, BadStartUpFilesAreReportedAndTheRestStillRuns) {
  // A ten MiB mod.lock is refused as too large, so no mod is set.
  home_.Write("data/mod.lock", std::string(10 * 1024 * 1024, 'm'));
  home_.Write("app/do_init.dst", "throw new Error('init failed');");
  home_.Write("skin/icon/a.png", kPngBytes);
  home_.Write("skin/icon/b.png", "GIF89a not a png");
  home_.Write("skin/icon/Oth.PNG", kPngBytes);
  home_.Write("data/cfg.ini", "KEEP=1\r\n");
  Application& app = StartApp();
  const auto& errors = app.StartupErrors();
  // Errors come in startup order: mod.lock, then the initial script's thrown error, then the bad
  // picture.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find(u"too large"), Text::npos);
  EXPECT_NE(errors[1].find(u"init failed"), Text::npos);
  EXPECT_NE(errors[2].find(u"b.png: not a PNG picture"), Text::npos);
  EXPECT_EQ(app.ModName(), u"");
  // The pictures keep their places; the bad one shows nothing.
  ASSERT_EQ(app.Icons().Pictures().size(), 3u);
  EXPECT_EQ(app.Icons().Pictures()[0].name, u"oth");
  EXPECT_FALSE(app.Icons().Pictures()[2].valid);
  // IconIndex ignores case, gives -1 for an unknown name, and still finds a picture that failed to
  // load.
  EXPECT_EQ(app.Icons().IconIndex(u"B"), 2);
  EXPECT_EQ(app.Icons().IconIndex(u"OTH"), 0);
  EXPECT_EQ(app.Icons().IconIndex(u"none"), -1);
  // The steps after the failures ran.
  EXPECT_EQ(app.Cfg().CfgStr(u"keep", u"", false), u"1");
  EXPECT_TRUE(app.ScriptManage().OnShowSpeed() != nullptr);
}

TEST_F(ShellTest, ACompileErrorInTheInitialScriptIsNotReported) {
  // Only a runtime throw is reported; a script that fails to compile adds no error.
  home_.Write("app/do_init.dst", "function (((");
  Application& app = StartApp();
  EXPECT_TRUE(app.StartupErrors().empty());
}

TEST_F(ShellTest, IconNamesStopAtTheFirstDot) {
  home_.Write("skin/icon/Book.Big.png", kPngBytes);
  home_.Write("skin/icon/noext", kPngBytes);
  Application& app = StartApp();
  ASSERT_EQ(app.Icons().Pictures().size(), 2u);
  EXPECT_EQ(app.Icons().Pictures()[0].name, u"book");
  // "noext" has no dot, and its name comes back empty; it is loaded even without a .png extension.
  EXPECT_EQ(app.Icons().Pictures()[1].name, u"");
}

TEST_F(ShellTest, ServiceHostComesFromTheOptionElseFromCfg) {
  // This reads data/cfg.ini when called, without starting the application. A non-empty option wins
  // over the file.
  EXPECT_EQ(ConfiguredServiceHost(u""), u"");
  home_.Write("data/cfg.ini", "SERVICEHOST=cfg.example:8000\r\n");
  EXPECT_EQ(ConfiguredServiceHost(u""), u"cfg.example:8000");
  EXPECT_EQ(ConfiguredServiceHost(u"opt:1"), u"opt:1");
}

}  // namespace
}  // namespace leafcast
