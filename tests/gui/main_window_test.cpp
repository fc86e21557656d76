/*
 * Drives the main window through a fixture that starts the program against a local test server,
 * checking the window as a user and its pages see it. The caption and the two page addresses are
 * built from the server host and the program version, and the layout of the two page strips and
 * the task grid is compared after scaling by the window's scale. Page titles, resizeBy calls and
 * window.external methods are sent from JavaScript in the real engine, and each test checks how
 * the window, the task list or the other page reacts. Every test calls Start() first.
 */
#include "gui/main_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMessageBox>
#include <QSplitter>

#include "gui/page_value_json.h"
#include "gui/task_grid.h"
#include "gui/task_menu.h"
#include "main_window_fixture.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::EvalJs;
using testing::kWaitMs;
using testing::MainWindowTest;
using testing::WaitForJs;

// Converts a design size to pixels by multiplying by the window's scale and adding 0.5 before
// truncating, which rounds halves up for the non-negative sizes used here; at scale 1.5, 53 gives
// 79.5 + 0.5 = 80.
int Scaled(const MainWindow& window, int design) {
  return static_cast<int>(design * window.scale() + 0.5);
}

TEST_F(MainWindowTest, LayoutCaptionAndPageAddresses) {
  Start();
  const QString host = server_.Host();
  // Until a page supplies a usable title, the caption is the loading text followed by the server
  // host.
  EXPECT_EQ(window_->windowTitle(), "Loading... - " + host);
  // Both page addresses end with the same query: the program version, then an empty mod parameter.
  const QString query = "&_v=" + QString::fromStdU16String(AppVersion()) + "&mod=";
  EXPECT_EQ(Search()->url(), QUrl("http://" + host + "/quillbay/?ac=search" + query));
  EXPECT_EQ(Log()->url(), QUrl("http://" + host + "/quillbay/?ac=log" + query));

  // Sizes are compared after scaling so the expectations hold at any display scale.
  EXPECT_EQ(window_->size(), QSize(Scaled(*window_, 552), Scaled(*window_, 404)));
  EXPECT_EQ(window_->search_panel()->height(), Scaled(*window_, 53));
  EXPECT_EQ(window_->log_panel()->height(), Scaled(*window_, 53));
  EXPECT_EQ(window_->search_panel()->geometry().top(), 0);
  // The log panel is mapped into window coordinates because its own geometry is relative to its
  // parent, not to the window.
  EXPECT_LT(window_->grid()->geometry().bottom(),
            window_->log_panel()->mapTo(window_.get(), QPoint(0, 0)).y());
  EXPECT_EQ(window_->font().family(), "Tahoma");
  EXPECT_EQ(window_->font().pointSize(), 8);

  // Only a search-page title with the service's word and no address names
  // the window; the log page's titles never do.
  struct Case {
    WebView* view;
    QString title;
    QString caption;
  } cases[] = {
      {Search(), QString::fromUtf8("Tarvel 小说搜索"), QString::fromUtf8("Tarvel 小说搜索")},
      {Search(), "http://tarvel.example/", QString::fromUtf8("Tarvel 小说搜索")},
      {Log(), "TARVEL log", QString::fromUtf8("Tarvel 小说搜索")},
      {Search(), "Search", QString::fromUtf8("Tarvel 小说搜索")},
      {Search(), "MY TARVEL", "MY TARVEL"},
  };
  // Cases run in order and the caption carries over, so the address, log-page and plain cases
  // expect the caption left by the case before them. Each title is set through JSON encoding so
  // that quotes and non-ASCII text reach the page intact.
  for (const Case& c : cases) {
    EvalJs(c.view,
           "document.title = " + QString::fromStdString(JsonString(c.title.toStdU16String())));
    // Waits for the engine to report the new title before looking at the caption; the assertion
    // stops the test if it never arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.view->title() == c.title; }, kWaitMs));
    // Gives the window a short time to react to the title change before the caption is read.
    QTest::qWait(50);
    EXPECT_EQ(window_->windowTitle(), c.caption) << c.title.toStdString();
  }
}

TEST_F(MainWindowTest, PagesResizeTheirStripsAndTheWindow) {
  Start();
  // resizeBy's two arguments are taken as the window width and the strip height, not as deltas:
  // 640 and 80 become those sizes.
  EvalJs(Search(), "window.resizeBy(640, 80); true");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->search_panel()->height() == 80; }, kWaitMs));
  EXPECT_EQ(window_->width(), 640);
  EvalJs(Log(), "window.resizeBy(700, 120); true");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->log_panel()->height() == 120; }, kWaitMs));
  EXPECT_EQ(window_->width(), 700);
  // Resizing from the log page leaves the search strip at the height its own page asked for.
  EXPECT_EQ(window_->search_panel()->height(), 80);
}

// Every page method through window.external in the real engine, served by
// the program's own method table.
TEST_F(MainWindowTest, PageMethodsAnswerThePageWithTheirTypes) {
  Start();
  const QString app_path = QString::fromStdU16String(AppPath());
  struct Case {
    const char* call;
    const char* type;  // "error" for an exception
    QVariant value;
  } cases[] = {
      {"ver()", "string", QString::fromStdU16String(AppVersion())},
      {"VER()", "string", QString::fromStdU16String(AppVersion())},
      {"UrlEncode('a b中')", "string", "a%20b%D6%D0"},
      // Two arguments: mode -1, the pattern itself when it matches.
      {"regmatch('ab123cd45', '\\\\d+')", "string", "\\d+"},
      {"regmatch('ab123cd45', '\\\\d+', 0)", "string", "123"},
      {"regmatch('abcd', '\\\\d+')", "string", ""},
      {"abspath('http://h/a/b.html', '../c.html')", "string", "http://h/c.html"},
      {"_path()", "string", app_path},
      {"sleep(0)", "undefined", QVariant()},
      {"sleep(-5)", "undefined", QVariant()},
      {"listnum()", "number", 0},
      {"_cfg('proxy', '1.2.3.4:80', true)", "string", "1.2.3.4:80"},
      {"_cfg('Proxy')", "string", "1.2.3.4:80"},
      {"_cfgint('n', 5, true)", "number", 5},
      {"_cfgint('missing')", "error", QVariant()},
      {"_cfgbool('b', true, true)", "boolean", true},
      {"getthreadid('nobody')", "number", 0},
      {"getthreadname(424242)", "string", ""},
      {"getthreadid()", "undefined", QVariant()},
      {"stop(424242)", "undefined", QVariant()},
      {"foo()", "error", QVariant()},
  };
  // Each call is wrapped in the page's attempt helper, so a thrown exception comes back as an
  // "error" entry instead of failing the script.
  for (const Case& c : cases) {
    const QString script =
        QStringLiteral("attempt(function () { return window.external.%1; })").arg(c.call);
    // If the script itself fails, value_or gives an empty map, and the type check below fails with
    // the call named.
    const QVariantMap got = EvalJs(Search(), script).value_or(QVariant()).toMap();
    // Error cases only require a non-empty message, not a particular text.
    if (QByteArray(c.type) == "error") {
      EXPECT_TRUE(got.contains("error")) << c.call;
      EXPECT_FALSE(got.value("error").toString().isEmpty()) << c.call;
      continue;
    }
    EXPECT_EQ(got.value("type").toString(), c.type)
        << c.call << " " << got.value("error").toString().toStdString();
    if (c.value.isValid()) {
      // The type is checked above; the value by its text.
      EXPECT_EQ(got.value("value").toString(), c.value.toString()) << c.call;
    }
  }
  // The setting written from the page as 'proxy' is read back in C++ as 'PROXY', as well as from
  // the page as 'Proxy', so setting names are matched without regard to case.
  EXPECT_EQ(QString::fromStdU16String(app_->Cfg().CfgStr(u"PROXY", u"", false)), "1.2.3.4:80");
}

TEST_F(MainWindowTest, MatchcallCallsThePageOncePerMatchBeforeItReturns) {
  Start();
  // The pattern is written in lower case, yet all three pairs, including X5Y6, produce a call, so
  // matching ignores case. Each call gets the function name followed by the groups in the listed
  // order.
  const QVariantList got =
      EvalJs(Search(),
             "(function () { var r = window.external.matchcall('hit', 'a,b', 'x1y2 x3y4 X5Y6',"
             " 'x(?<a>\\\\d)y(?<b>\\\\d)'); return [r, calls.length, calls]; })()")
          ->toList();
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0], QVariant(true));
  EXPECT_EQ(got[1].toInt(), 3);
  EXPECT_EQ(got[2].toList().value(0).toList(), (QVariantList{"hit", "1", "2"}));
  EXPECT_EQ(got[2].toList().value(2).toList(), (QVariantList{"hit", "5", "6"}));
  // With no match, matchcall returns false, and the page's calls array stays at the three entries
  // from the first call.
  EXPECT_EQ(EvalJs(Search(),
                   "window.external.matchcall('hit', 'a', 'zzz', 'x(?<a>\\\\d)') + ':' "
                   "+ calls.length")
                ->toString(),
            "false:3");
}

// run binds the new script to the page that called it; search always goes
// to the search page.
TEST_F(MainWindowTest, RunFromTheLogPageReportsToTheLogPage) {
  Start();
  // The task is started from the log page, so its log and over messages must come back to that
  // page.
  const int task_id = EvalJs(Log(), "window.external.run('search', 'finder', 'count||3')")->toInt();
  ASSERT_GT(task_id, 0);
  // Running is asynchronous; the check waits until the page has received the task's 'over' call.
  ASSERT_TRUE(WaitForJs(Log(), "calls.some(function (c) { return c[0] === 'over'; })"));
  const QVariantList log_calls = EvalJs(Log(), "calls")->toList();
  EXPECT_TRUE(log_calls.contains(QVariant(QVariantList{"log", task_id, "added 3"})));
  EXPECT_TRUE(log_calls.contains(QVariant(QVariantList{"over", task_id, false, 3, "done"})));
  // The search page got no calls, showing that results follow the page that started the task.
  EXPECT_EQ(EvalJs(Search(), "calls.length")->toInt(), 0);

  // The 'count||3' argument added three rows, which are seen alike in the task table, in the grid
  // model and through listnum.
  EXPECT_EQ(Tasks().RowCount(), 3);
  EXPECT_EQ(window_->grid()->model()->rowCount(), 3);
  EXPECT_EQ(EvalJs(Search(), "window.external.listnum()")->toInt(), 3);

  // Called from the log page, search still reaches the search page's dosearch, with quotes and
  // non-ASCII text unchanged.
  EvalJs(Log(), "window.external.search('三体 \"x\"'); true");
  ASSERT_TRUE(WaitForJs(Search(), "calls.length === 1"));
  EXPECT_EQ(EvalJs(Search(), "calls[0]")->toList(),
            (QVariantList{"dosearch", QString::fromUtf8("三体 \"x\"")}));

  // dellist empties the list synchronously: listnum, read in the same script, already reports 0.
  EXPECT_EQ(EvalJs(Log(), "window.external.dellist(); window.external.listnum()")->toInt(), 0);
  EXPECT_EQ(window_->grid()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, CloseFromAPageClosesTheWindow) {
  Start();
  EvalJs(Search(), "window.external._close(); true");
  // _close is acted on asynchronously, so the test waits for the window to be hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, kWaitMs));
}

}  // namespace
}  // namespace leafcast
