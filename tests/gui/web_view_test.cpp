/*
 * Tests the WebView wrapper against a real local HTTP server and a fresh browser profile. Pages
 * are served by TestPages, loaded with LoadAndWait and inspected by running JavaScript through
 * EvalJs and WaitForJs. The checks cover how arguments are passed into page function calls, how
 * errors and a destroyed view are tolerated, and how replacement HTML and the navigation error
 * page are shown. They also cover how main and dialog page kinds differ. Both views are built on
 * one profile, and TearDown destroys them before it.
 */
#include "gui/web_view.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEngineProfile>
#include <memory>

#include "test_pages.h"
#include "web_test_support.h"

namespace leafcast {
namespace {

using testing::EvalJs;
using testing::LoadAndWait;
using testing::WaitForJs;

class WebViewTest : public ::testing::Test {
 protected:
  // Destroys the views before the profile they were built on, all while server_ is still alive,
  // since the fixture's members are destroyed only after TearDown.
  void TearDown() override {
    view_.reset();
    dialog_view_.reset();
    profile_.reset();
  }

  std::unique_ptr<QWebEngineProfile> profile_ = std::make_unique<QWebEngineProfile>();
  std::unique_ptr<WebView> view_ =
      std::make_unique<WebView>(profile_.get(), WebView::Kind::kMainPage);
  std::unique_ptr<WebView> dialog_view_ =
      std::make_unique<WebView>(profile_.get(), WebView::Kind::kDialogPage);
  testing::TestPages server_;
};

TEST_F(WebViewTest, CallFunctionPassesArgumentsInOrderWithTheirTypes) {
  server_.Serve("/",
                "<html><body><script>function rec() { window.got = "
                "Array.prototype.map.call(arguments, function (a) { return [typeof a, a]; }); "
                "}</script></body></html>");
  ASSERT_TRUE(LoadAndWait(view_.get(), server_.Url("/")));

  // Each string stresses a different part of building the call: quotes and backslashes, a closing
  // script tag, control characters, the two line separators JavaScript treats specially, non-ASCII
  // text and the empty string.
  const std::u16string tricky[] = {
      u"a\"b'c\\d",
      u"</script><script>window.injected = 1</script>",
      u"line\nbreak\r\ttab",
      u"\u2028\u2029",
      u"中文 ✓",
      u"",
  };
  std::vector<PageValue> args;
  for (const auto& text : tricky) args.emplace_back(text);
  args.emplace_back(std::int64_t{-42});
  // Larger than a 32-bit int, to check that the number is not truncated on the way.
  args.emplace_back(std::int64_t{4000000000});
  args.emplace_back(true);
  args.emplace_back(false);
  view_->page_interface()->CallFunction(u"rec", args);

  // The call runs asynchronously, so the test waits until rec has stored its array.
  ASSERT_TRUE(WaitForJs(view_.get(), "Array.isArray(window.got)"));
  QVariantList got = EvalJs(view_.get(), "window.got")->toList();
  ASSERT_EQ(got.size(), static_cast<qsizetype>(args.size()));
  for (std::size_t i = 0; i < std::size(tricky); ++i) {
    QVariantList pair = got[i].toList();
    EXPECT_EQ(pair[0].toString(), "string") << i;
    EXPECT_EQ(pair[1].toString(), QString::fromStdU16String(tricky[i])) << i;
  }
  // The six strings occupy indices 0 to 5, so the numbers start at 6 and the booleans at 8.
  EXPECT_EQ(got[6].toList()[0].toString(), "number");
  EXPECT_EQ(got[6].toList()[1].toLongLong(), -42);
  EXPECT_EQ(got[7].toList()[1].toLongLong(), 4000000000LL);
  EXPECT_EQ(got[8].toList()[0].toString(), "boolean");
  EXPECT_TRUE(got[8].toList()[1].toBool());
  EXPECT_FALSE(got[9].toList()[1].toBool());
  // Still undefined shows the script-tag string arrived as data and never ran.
  EXPECT_EQ(EvalJs(view_.get(), "typeof window.injected")->toString(), "undefined");
}

TEST_F(WebViewTest, CallFunctionOfAMissingOrThrowingFunctionIsIgnored) {
  server_.Serve("/",
                "<script>function boom() { throw new Error('x'); }"
                "function mark(v) { window.marked = v; }</script>");
  ASSERT_TRUE(LoadAndWait(view_.get(), server_.Url("/")));
  // Neither the missing function nor the throwing one may stop later calls; the final mark call
  // still running is what the wait checks.
  view_->CallFunction(u"nothing_here", {std::u16string(u"a")});
  view_->CallFunction(u"boom", {});
  view_->CallFunction(u"mark", {std::u16string(u"still alive")});
  ASSERT_TRUE(WaitForJs(view_.get(), "window.marked === 'still alive'"));
}

TEST_F(WebViewTest, PageInterfaceOutlivesTheViewAsANoOp) {
  // The shared Page handle is kept past the view's destruction; each call on it afterwards must do
  // nothing, and the test passes if none crashes.
  std::shared_ptr<Page> page = view_->page_interface();
  view_.reset();
  page->CallFunction(u"f", {std::int64_t{1}});
  page->Navigate(u"about:blank");
  page->ShowHtml(u"<b>x</b>");
  SUCCEED();
}

TEST_F(WebViewTest, ShowHtmlAndBlankReplaceTheDocument) {
  // One spy serves both loads, since each wait returns on the next loadFinished after it starts.
  QSignalSpy loaded(view_.get(), &QWebEngineView::loadFinished);
  view_->page_interface()->ShowHtml(u"<p id=p>网络 \"x\"</p>");
  ASSERT_TRUE(loaded.wait(testing::kWaitMs));
  EXPECT_EQ(EvalJs(view_.get(), "document.getElementById('p').textContent")->toString(),
            QString::fromUtf8("网络 \"x\""));
  view_->ShowBlank();
  ASSERT_TRUE(loaded.wait(testing::kWaitMs));
  EXPECT_EQ(EvalJs(view_.get(), "document.body ? document.body.innerHTML : ''")->toString(), "");
}

TEST_F(WebViewTest, FailedNavigationShowsTheErrorPageWithARetryLink) {
  // A port that was free a moment ago: nothing listens there.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  // The quote and the tag in the query check that the error page escapes the address.
  const QString url =
      QStringLiteral("http://127.0.0.1:%1/quillbay/?ac=log&x=\"<b>").arg(probe.serverPort());
  probe.close();

  QSignalSpy failed(view_.get(), &WebView::navigationFailed);
  view_->Navigate(url);
  ASSERT_TRUE(failed.wait(testing::kWaitMs));
  const QUrl failed_url = failed.first().value(0).toUrl();
  EXPECT_EQ(failed_url, QUrl(url));
  ASSERT_TRUE(
      WaitForJs(view_.get(), "document.body && document.body.textContent === '网络错误,重试'"));
  // Exactly one link, pointing back to the failed address, and no b element, so the tag stayed
  // text.
  EXPECT_EQ(EvalJs(view_.get(), "document.links.length")->toInt(), 1);
  EXPECT_EQ(QUrl(EvalJs(view_.get(), "document.links[0].href")->toString()), QUrl(url));
  EXPECT_EQ(EvalJs(view_.get(), "document.querySelectorAll('b').length")->toInt(), 0);

  // The static helper builds the same markup without loading anything, shown here for a plain
  // address.
  EXPECT_EQ(WebView::NavigationErrorHtml(QUrl("http://h/a?b=1")),
            QString::fromUtf8("网络错误,<a href=\"http://h/a?b=1\">重试</a>"));
}

TEST_F(WebViewTest, RetryLinkLoadsTheFailedAddressAgain) {
  server_.Serve("/back", "<title>back</title><p>ok</p>");
  QSignalSpy failed(view_.get(), &WebView::navigationFailed);
  view_->ShowHtml(WebView::NavigationErrorHtml(QUrl(server_.Url("/back"))));
  ASSERT_TRUE(WaitForJs(view_.get(), "document.links.length === 1"));
  // The script ends in true so EvalJs gets a value back after the click starts navigation.
  EvalJs(view_.get(), "document.links[0].click(); true");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->title() == "back"; }, testing::kWaitMs));
  // The retried address loaded, so no failure was reported.
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(WebViewTest, MainPagesHaveNoScrollBarsDialogPagesDo) {
  server_.Serve("/tall", "<body style='margin:0'><div style='height:5000px;width:5000px'></div>");
  // Both views are sized and shown so the pages are laid out in a real viewport.
  view_->resize(400, 300);
  dialog_view_->resize(400, 300);
  view_->show();
  dialog_view_->show();
  ASSERT_TRUE(LoadAndWait(view_.get(), server_.Url("/tall")));
  ASSERT_TRUE(LoadAndWait(dialog_view_.get(), server_.Url("/tall")));
  // The width of the vertical scrollbar, zero when the page shows none.
  const QString scrollbar = "window.innerWidth - document.documentElement.clientWidth";
  EXPECT_EQ(EvalJs(view_.get(), scrollbar)->toInt(), 0);
  EXPECT_GT(EvalJs(dialog_view_.get(), scrollbar)->toInt(), 0);
}

TEST_F(WebViewTest, PagesCannotOpenWindows) {
  server_.Serve("/", "<script>window.opened = window.open('about:blank');</script>");
  ASSERT_TRUE(LoadAndWait(view_.get(), server_.Url("/")));
  // window.open returns null when the view refuses to create a window.
  EXPECT_EQ(EvalJs(view_.get(), "window.opened === null")->toBool(), true);
}

}  // namespace
}  // namespace leafcast
