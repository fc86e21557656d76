// `leafcast gui` as a user starts it: the program folder from --home, the
// service from --service-host, both pages shown with the bridge, and a page
// that closes the window ends the program.

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "leafcast_version.h"
#include "support/temp_folder.h"
#include "test_pages.h"

namespace leafcast {
namespace {

// The log page leaves a mark in the configuration through the bridge; the
// search page waits for it, writes what it saw, then closes the window.
constexpr char kLogPage[] = "<script>window.external._cfg('LOGSEEN', '1', true);</script>";
constexpr char kSearchPage[] =
    "<html><head><title>Tarvel</title><script>"
    "function done() {"
    "  if (window.external._cfg('LOGSEEN') !== '1') return setTimeout(done, 50);"
    "  window.external._cfg('SEEN', window.external.ver() + ' ' + window.external.listnum(), true);"
    "  window.external._close();"
    "}"
    "window.addEventListener('load', function () { setTimeout(done, 50); });"
    "</script></head><body></body></html>";

TEST(GuiCommandTest, StartsShowsBothPagesAndClosesFromAPage) {
  testing::TempFolder home;
  testing::TestPages server;
  server.Serve("/quillbay/?ac=search", kSearchPage);
  server.Serve("/quillbay/?ac=log", kLogPage);

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  program.setProcessEnvironment(environment);
  program.start(LEAFCAST_BINARY, {"--home", QString::fromStdString(home.path().string()),
                                  "--service-host", server.Host(), "gui"});
  ASSERT_TRUE(program.waitForStarted(30000));
  ASSERT_TRUE(program.waitForFinished(120000)) << "the window did not close";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  ASSERT_TRUE(std::filesystem::is_regular_file(home / "data/cfg.ini"));
  const QString text = QString::fromStdString(home.Read("data/cfg.ini"));
  EXPECT_TRUE(text.contains("LOGSEEN=1\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nSEEN=" + QString::fromLatin1(LEAFCAST_VERSION) + " 0\r\n"))
      << text.toStdString();
}

}  // namespace
}  // namespace leafcast
