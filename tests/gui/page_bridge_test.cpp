/*
 * Tests PageBridge, which installs window.external in the pages of views attached to it and
 * forwards each call, with its arguments, to a C++ handler callback. The fixture's handler records
 * each call and answers from a small method table keyed by the lowercased name, so results,
 * errors, thrown exceptions and page calls can each be shown crossing into JavaScript. Two test
 * servers give two origins, and only the first is allowed when the views are attached. Later tests
 * check that each view has its own caller and token, that same-origin frames get the bridge, and
 * that foreign pages are refused even with a valid token. The last test checks that resizeBy
 * becomes a Qt signal.
 */
#include "gui/page_bridge.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <memory>

#include "gui/web_view.h"
#include "test_pages.h"
#include "web_test_support.h"

namespace leafcast {
namespace {

using testing::EvalJs;
using testing::LoadAndWait;
using testing::WaitForJs;

// Dispatch uses this lowercased copy, so VER and ListNum reach the same entries as ver and
// listnum, while the recorded call keeps the name as the page wrote it.
std::u16string Lower(std::u16string_view name) {
  return QString::fromStdU16String(std::u16string(name)).toLower().toStdU16String();
}

// A small method table standing in for the program's: enough methods to
// show every kind of result, error and page call crossing the bridge.
struct RecordedCall {
  // The page interface of the view that made the call, compared against each view's
  // page_interface().
  std::shared_ptr<Page> caller;
  std::u16string name;
  std::vector<PageValue> args;
};

class PageBridgeTest : public ::testing::Test {
 protected:
  // The bridge is created in the body, after the member initializers have built the profile and
  // both views. Its callback records the call before dispatching it, so even failing calls appear
  // in calls_.
  PageBridgeTest() {
    bridge_ = std::make_unique<PageBridge>(
        profile_.get(), [this](const std::shared_ptr<Page>& caller, std::u16string_view name,
                               std::vector<PageValue> args) {
          calls_.push_back({caller, std::u16string(name), args});
          return Handle(Lower(name), std::move(args));
        });
    bridge_->Attach(search_.get(), {server_.Origin()});
    bridge_->Attach(log_.get(), {server_.Origin()});
  }
  // Views are released before the bridge and the bridge before the profile, so nothing created on
  // the profile outlives it.
  void TearDown() override {
    search_.reset();
    log_.reset();
    bridge_.reset();
    profile_.reset();
  }

  // Fills either value, error or calls; a method that sets none of them reaches the page as
  // undefined.
  static PageMethodResult Handle(const std::u16string& name, std::vector<PageValue> args) {
    PageMethodResult result;
    if (name == u"ver") {
      result.value = std::u16string(u"1.0.0.0");
    } else if (name == u"run") {
      result.value = std::int64_t{7};
    } else if (name == u"listnum") {
      result.value = std::int64_t{12};
    } else if (name == u"_cfgbool") {
      result.value = false;
    } else if (name == u"echo") {
      // echo returns its first argument unchanged, or an empty value when called without
      // arguments.
      result.value = args.empty() ? PageValue{} : args.front();
    } else if (name == u"sleep") {
      // no result: undefined in the page
    } else if (name == u"matchcall") {
      // The second of the three page calls targets boom, which throws in the page. The third
      // carries a closing script tag, a line separator and a quote, characters that must arrive
      // unaltered.
      result.value = true;
      result.calls = {{u"hit", {std::u16string(u"a"), std::int64_t{1}}},
                      {u"boom", {}},
                      {u"hit", {std::u16string(u"</script>\u2028\"")}}};
    } else if (name == u"fail") {
      result.error = u"转换错误: 'x' is not a valid integer";
    } else if (name == u"throws") {
      // A C++ exception from the handler is turned into a page exception whose message is the
      // what() text.
      throw std::runtime_error("thrown inside");
    } else {
      result.error = u"unknown method";
    }
    return result;
  }

  // Reads the bridge script named leafcast-bridge from the view's page and extracts the hex token
  // assigned in its source. If no such script exists, value(0) yields an empty script and the
  // result is an empty string.
  QString TokenOf(WebView* view) {
    const QString source = view->page()->scripts().find("leafcast-bridge").value(0).sourceCode();
    return QRegularExpression("var token = \"([0-9a-f]+)\"").match(source).captured(1);
  }

  // Serves a page that records each hit call's arguments in log, throws from boom, and wraps calls
  // in attempt so that exceptions become an error field.
  void ServeCaller(const std::string& path) {
    server_.Serve(path,
                  "<html><head><title>caller</title><script>"
                  "window.log = [];"
                  "function hit() { log.push(Array.prototype.slice.call(arguments)); }"
                  "function boom() { throw new Error('boom'); }"
                  "function attempt(f) { try { return {value: f()}; }"
                  " catch (e) { return {error: String(e.message)}; } }"
                  "</script></head><body></body></html>");
  }

  // Declared before the views, whose initializers use profile_.get(), so the profile exists when
  // they are built.
  std::unique_ptr<QWebEngineProfile> profile_ = std::make_unique<QWebEngineProfile>();
  std::unique_ptr<PageBridge> bridge_;
  std::unique_ptr<WebView> search_ =
      std::make_unique<WebView>(profile_.get(), WebView::Kind::kMainPage);
  std::unique_ptr<WebView> log_ =
      std::make_unique<WebView>(profile_.get(), WebView::Kind::kMainPage);
  testing::TestPages server_;
  // A second server with a different origin, one that is never attached to the bridge.
  testing::TestPages foreign_;
  std::vector<RecordedCall> calls_;
};

TEST_F(PageBridgeTest, ResultsArriveWithTheirJavaScriptTypes) {
  ServeCaller("/");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  struct Case {
    const char* call;
    const char* type;
    QVariant value;
  } cases[] = {
      {"window.external.ver()", "string", "1.0.0.0"},
      {"window.external.VER()", "string", "1.0.0.0"},
      {"window.external.ListNum()", "number", 12},
      {"window.external._cfgbool('b')", "boolean", false},
      {"window.external.sleep(0)", "undefined", QVariant()},
      {"window.external.echo('中文\\u2028</script>\"\\'\\n')", "string",
       QString::fromUtf8("中文\u2028</script>\"'\n")},
      {"window.external.echo(-7)", "number", -7},
      {"window.external.echo(true)", "boolean", true},
      {"window.external.echo(1.5)", "string", "1.5"},
      {"window.external.echo(null)", "undefined", QVariant()},
  };
  // Each case returns typeof together with the value, so 1.5 is seen coming back as the string
  // "1.5" and null as undefined.
  for (const Case& c : cases) {
    const QString script = QStringLiteral("(function () { var r = %1; return [typeof r, r]; })()")
                               .arg(QString::fromUtf8(c.call));
    std::optional<QVariant> got = EvalJs(search_.get(), script);
    ASSERT_TRUE(got) << c.call;
    QVariantList pair = got->toList();
    EXPECT_EQ(pair.value(0).toString(), QString::fromUtf8(c.type)) << c.call;
    if (c.value.isValid()) {
      EXPECT_EQ(pair.value(1), c.value) << c.call;
    }
  }
}

TEST_F(PageBridgeTest, ArgumentsReachTheHandlerInOrderWithTheNameAsWritten) {
  ServeCaller("/");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  // The arguments cover a non-ASCII string, a number, a boolean, undefined and a string with an
  // embedded NUL. The handler's answer for run is 7.
  EXPECT_EQ(EvalJs(search_.get(),
                   "window.external.Run('search', '线程 1', 'a||1||b', 42, false, undefined, "
                   "'x\\u0000y')")
                ->toInt(),
            7);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].name, u"Run");
  const std::vector<PageValue> expected = {std::u16string(u"search"),
                                           std::u16string(u"线程 1"),
                                           std::u16string(u"a||1||b"),
                                           std::int64_t{42},
                                           false,
                                           std::monostate{},
                                           std::u16string(u"x\0y", 3)};
  // undefined arrives as std::monostate, and the embedded NUL is kept: the last string has length
  // 3.
  EXPECT_EQ(calls_[0].args, expected);
  EXPECT_EQ(calls_[0].caller, search_->page_interface());
}

TEST_F(PageBridgeTest, FailuresBecomeExceptionsInThePage) {
  ServeCaller("/");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  struct Case {
    const char* call;
    QString message;
  } cases[] = {
      {"window.external.foo()", "unknown method"},
      {"window.external.fail()", QString::fromUtf8("转换错误: 'x' is not a valid integer")},
      {"window.external.throws()", "thrown inside"},
  };
  // Each route to failure, whether an unknown name, a returned error or a thrown exception, ends
  // as a page exception carrying that message.
  for (const Case& c : cases) {
    const QString script =
        QStringLiteral("attempt(function () { return %1; }).error").arg(QString::fromUtf8(c.call));
    EXPECT_EQ(EvalJs(search_.get(), script).value_or(QVariant()).toString(), c.message) << c.call;
  }
}

TEST_F(PageBridgeTest, PageCallsOfAMethodRunBeforeItReturns) {
  ServeCaller("/");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  // log.length is read inside the same script as the call, so the page calls must have run before
  // matchcall returned.
  std::optional<QVariant> got = EvalJs(search_.get(),
                                       "(function () { var r = window.external.matchcall("
                                       "'hit', 'g', 's', 'p'); return [r, log.length, log]; })()");
  ASSERT_TRUE(got);
  QVariantList result = got->toList();
  EXPECT_EQ(result.value(0), QVariant(true));
  // The throwing call in between is skipped; the others ran, in order.
  EXPECT_EQ(result.value(1).toInt(), 2);
  QVariantList log = result.value(2).toList();
  EXPECT_EQ(log.value(0).toList(), (QVariantList{"a", 1}));
  EXPECT_EQ(log.value(1).toList(), (QVariantList{QString::fromUtf8("</script>\u2028\"")}));
}

TEST_F(PageBridgeTest, EachViewIsItsOwnCaller) {
  ServeCaller("/search");
  ServeCaller("/log");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/search")));
  ASSERT_TRUE(LoadAndWait(log_.get(), server_.Url("/log")));
  // The log view calls first, so calls_[0] must name the log view's page interface and calls_[1]
  // the search view's.
  ASSERT_TRUE(EvalJs(log_.get(), "window.external.ver()"));
  ASSERT_TRUE(EvalJs(search_.get(), "window.external.ver()"));
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].caller, log_->page_interface());
  EXPECT_EQ(calls_[1].caller, search_->page_interface());
  // Each attached view gets its own token.
  EXPECT_NE(TokenOf(search_.get()), TokenOf(log_.get()));
}

TEST_F(PageBridgeTest, SameOriginFramesGetTheBridge) {
  ServeCaller("/frame");
  // The frame has the same origin as the server, so it gets window.external, and its call reaches
  // the handler exactly once.
  server_.Serve("/", "<iframe id=own src='/frame'></iframe>");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  ASSERT_TRUE(WaitForJs(search_.get(),
                        "document.getElementById('own').contentWindow.document.readyState "
                        "=== 'complete'"));
  EXPECT_EQ(EvalJs(search_.get(), "document.getElementById('own').contentWindow.external.ver()")
                ->toString(),
            "1.0.0.0");
  EXPECT_EQ(calls_.size(), 1u);
}

// A page of another origin, shown in one of our views or framed inside our
// page, cannot reach the program even when it knows the view's token.
TEST_F(PageBridgeTest, ForeignOriginsAreRefusedEvenWithTheToken) {
  // The token can be read before any page is loaded, and is 32 hex characters.
  const QString token = TokenOf(search_.get());
  ASSERT_EQ(token.size(), 32);
  // A synchronous request to the bridge scheme, naming ver with an empty JSON argument list and
  // the given token; any failure to send is reported as refused.
  const std::string steal =
      "<script>function steal(t) { var x = new XMLHttpRequest();"
      " x.open('GET', 'leafcast-bridge://call/?n=ver&a=%5B%5D&t=' + t, false);"
      " try { x.send(); return 'answered ' + x.status + ' ' + x.responseText; }"
      " catch (e) { return 'refused'; } }</script>";

  // A foreign page in the view itself.
  foreign_.Serve("/", steal);
  ASSERT_TRUE(LoadAndWait(search_.get(), foreign_.Url("/")));
  // A foreign page shown in an attached view gets no window.external at all.
  EXPECT_EQ(EvalJs(search_.get(), "typeof window.external.ver")->toString(), "undefined");
  EXPECT_EQ(EvalJs(search_.get(), QStringLiteral("steal('%1')").arg(token))->toString(), "refused");

  // A foreign frame inside our page reports back through postMessage.
  foreign_.Serve("/framed", steal +
                                "<script>parent.postMessage({external: typeof window.external.ver,"
                                " steal: steal(location.hash.slice(1))}, '*');</script>");
  // The host page keeps the message posted by the foreign frame, which receives the real token in
  // its URL fragment.
  server_.Serve("/host",
                "<script>window.got = null; addEventListener('message', function (e)"
                " { window.got = e.data; });</script><iframe src='" +
                    foreign_.Url("/framed").toStdString() + "#" + token.toStdString() +
                    "'></iframe>");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/host")));
  ASSERT_TRUE(WaitForJs(search_.get(), "window.got !== null"));
  EXPECT_EQ(EvalJs(search_.get(), "window.got.external")->toString(), "undefined");
  EXPECT_EQ(EvalJs(search_.get(), "window.got.steal")->toString(), "refused");

  // Our own origin with a made-up token.
  server_.Serve("/guess", steal);
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/guess")));
  // A correctly formed token that was never issued is refused on our own origin.
  EXPECT_EQ(EvalJs(search_.get(), "steal('0123456789abcdef0123456789abcdef')")->toString(),
            "refused");
  // The same request with the real token is served: the refusals above were
  // the checks at work.
  EXPECT_EQ(EvalJs(search_.get(), QStringLiteral("steal('%1')").arg(token))->toString(),
            "answered 200 {\"calls\":[],\"ok\":true,\"result\":\"1.0.0.0\"}");
  // Only the request with the real token reached the handler; none of the refused requests did.
  ASSERT_EQ(calls_.size(), 1u);
}

TEST_F(PageBridgeTest, ResizeByAsksForSizes) {
  ServeCaller("/");
  ASSERT_TRUE(LoadAndWait(search_.get(), server_.Url("/")));
  QSignalSpy resized(search_.get(), &WebView::resizeRequested);
  ASSERT_TRUE(EvalJs(search_.get(), "window.resizeBy(600, 80); true"));
  // The signal may already have been emitted while the script ran, so the count is checked before
  // waiting.
  ASSERT_TRUE(resized.count() == 1 || resized.wait(testing::kWaitMs));
  // The two resizeBy arguments arrive unchanged, as the requested width and height.
  EXPECT_EQ(resized.first().value(0).toInt(), 600);
  EXPECT_EQ(resized.first().value(1).toInt(), 80);
}

}  // namespace
}  // namespace leafcast
