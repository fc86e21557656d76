// The service's pages in the real browser engine (Qt WebEngine, offscreen),
// with a window.external that records the calls the pages make.

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdlib>
#include <memory>
#include <string>

#include "service/builtin_service.h"
#include "service_fixture.h"

namespace leafcast::testing {
namespace {

// Answers like the program's bridge for the methods the pages use and
// records every call as [name, args...] in window.__calls.
const char kRecordingBridge[] = R"JS(
window.__calls = [];
Object.defineProperty(window, 'external', {
  configurable: true,
  value: new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string' || name === 'then' || name === 'toJSON') return undefined;
      return function () {
        var args = Array.prototype.slice.call(arguments);
        window.__calls.push([name].concat(args));
        switch (name) {
          case 'run': return 7;
          case 'ver': return '0.1.0.0';
          case 'listnum': return 2;
          case '_path': return '/home/reader/';
          default: return undefined;
        }
      };
    }
  })
});
)JS";

// The QGuiApplication is created once per process and kept for all tests. argc and argv are static
// because Qt keeps references to them. setenv with 0 leaves any value already set in the
// environment in place, so the headless settings only fill gaps.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "pages_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

class PagesInBrowserTest : public ServiceTest {
 protected:
  // App() must run before any WebEngine object exists. The two site scripts give the search page
  // two sites to list.
  void SetUp() override {
    App();
    home_.Write("app/do_search.dst", "// caption: Demo novels\n");
    home_.Write("app/do_other.dst", "lg(1);\n");
    ServiceTest::SetUp();
    profile_ = std::make_unique<QWebEngineProfile>();
    QWebEngineScript bridge;
    bridge.setName("bridge");
    bridge.setSourceCode(kRecordingBridge);
    // The bridge is injected at document creation in the main world, so window.external is
    // replaced before any page script reads it.
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    profile_->scripts()->insert(bridge);
    page_ = std::make_unique<QWebEnginePage>(profile_.get());
  }

  // The page is destroyed before its profile because a profile must outlive the pages that use it.
  void TearDown() override {
    page_.reset();
    profile_.reset();
  }

  // Blocks in a local event loop until loadFinished fires or 120 seconds pass, and returns false
  // on a timeout. The connection is dropped afterwards so a later loadFinished cannot touch this
  // frame's loop or ok.
  bool Load(const std::string& url) {
    QEventLoop loop;
    bool ok = false;
    auto connection =
        QObject::connect(page_.get(), &QWebEnginePage::loadFinished, [&](bool result) {
          ok = result;
          loop.quit();
        });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    page_->load(QUrl(QString::fromStdString(url)));
    loop.exec();
    QObject::disconnect(connection);
    return ok;
  }

  // The value of a page expression, as JSON text.
  std::string Eval(const std::string& expression) {
    QEventLoop loop;
    std::string result = "<timeout>";
    page_->runJavaScript(QString::fromStdString("JSON.stringify(" + expression + ")"),
                         [&](const QVariant& value) {
                           result = value.toString().toStdString();
                           loop.quit();
                         });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
  }

  // Waits until the expression is truthy in the page.
  bool WaitFor(const std::string& expression) {
    // Polls up to 600 times with a 100 ms pause in between, about a minute plus the time each Eval
    // takes.
    for (int i = 0; i < 600; ++i) {
      if (Eval("!!(" + expression + ")") == "true") return true;
      QEventLoop loop;
      QTimer::singleShot(100, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return false;
  }

  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<QWebEnginePage> page_;
};

TEST_F(PagesInBrowserTest, SearchPageRunsTheChosenScriptAndShowsItsCallbacks) {
  ASSERT_TRUE(Load(service::BuiltinService::SearchPageUrl(host_, "0.1.0.0", "")));
  EXPECT_EQ(Eval("document.title"), "\"Leafcast - tarvel\"");
  // The site list is filled asynchronously, so the test waits for both options, one for each
  // script written in SetUp.
  ASSERT_TRUE(WaitFor("document.getElementById('site').options.length == 2"));
  EXPECT_EQ(Eval("Array.prototype.map.call(document.getElementById('site').options, "
                 "function (o) { return o.value + '=' + o.textContent; })"),
            R"(["other=other","search=Demo novels"])");
  Eval("document.getElementById('site').value = 'search'");

  // The bridge's search method calls dosearch; a query with "||" stays whole.
  EXPECT_EQ(Eval("dosearch('夜||x')"), "true");
  // Only the bridge's run calls are kept. The recorded arguments must match exactly, including the
  // whole "夜||x" query.
  EXPECT_EQ(Eval("window.__calls.filter(function (c) { return c[0] == 'run'; })"),
            "[[\"run\",\"search\",\"search:夜||x\",\"|-\\u001f-|q\\u001f夜||x\"]]");
  // 7 is the task id the recording bridge returns from run, so these callbacks address the search
  // just started.
  Eval("onSearchLog(7, '找到《青山夜话》')");
  EXPECT_EQ(Eval("document.getElementById('results').textContent"), "\"#7 找到《青山夜话》\"");
  Eval("onSearchOver(7, false, 2)");
  EXPECT_NE(Eval("document.getElementById('status').textContent").find('2'), std::string::npos);

  // An empty query runs nothing.
  Eval("window.__calls = []");
  // A query of spaces only returns false and makes no bridge call at all.
  EXPECT_EQ(Eval("dosearch('  ')"), "false");
  EXPECT_EQ(Eval("window.__calls.length"), "0");
}

TEST_F(PagesInBrowserTest, LogPageShowsLinesSpeedsAndEndsAndDrivesTheTaskList) {
  ASSERT_TRUE(Load(service::BuiltinService::LogPageUrl(host_, "0.1.0.0", "")));
  // Waits until the task count of 2, which the bridge's listnum returns, is shown.
  ASSERT_TRUE(WaitFor("document.getElementById('rows').textContent.indexOf('2') >= 0"));
  Eval("onLog(3, 'first line')");
  Eval("onSpeed(3, '12.50KB/S', '40')");
  Eval("onSpeed(3, '20.00KB/S', '60')");
  Eval("onRunOver(3, false, 'a', 5)");
  // The newest line comes first. The second onSpeed replaces the first, so only "20.00KB/S  60%"
  // remains between the end line and "first line".
  const std::string lines = Eval(
      "Array.prototype.map.call(document.querySelectorAll('#log li'), "
      "function (li) { return li.textContent; }).join('|')");
  // The word for "ended" depends on the browser's language, so the test picks the expected word
  // from navigator.language.
  const bool chinese = Eval("/^zh/i.test(navigator.language)") == "true";
  EXPECT_EQ(lines, std::string("\"#3 ") + (chinese ? "结束" : "ended") +
                       ": a, 5|#3 20.00KB/S  60%|#3 first line\"");

  Eval("window.__calls = []");
  // Clicking the buttons one by one records their bridge calls in order.
  for (const char* button : {"open", "clear", "stop", "demo"}) {
    Eval(std::string("document.getElementById('") + button + "').click()");
  }
  const std::string calls =
      Eval("window.__calls.filter(function (c) { return c[0] != 'listnum'; })");
  // open first asks _path and then opens its download subfolder. stop passes -1, and demo searches
  // for 夜. The listnum calls are filtered out above because how many refreshes happen may vary.
  EXPECT_EQ(calls,
            "[[\"_path\"],[\"opensavedir\",\"/home/reader/download/\"],[\"dellist\"],"
            "[\"stop\",-1],[\"search\",\"夜\"]]");
}

}  // namespace
}  // namespace leafcast::testing
