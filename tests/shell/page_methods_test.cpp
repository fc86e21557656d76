/*
 * Tests the table of methods that pages call by number. PageMethodId maps a name to its index in
 * ExternalNames regardless of case. Invoke runs that method for a given page and returns a
 * PageMethodResult holding a value, an optional error, and any page calls it wants the caller to
 * make. Every call goes through the started app, so configuration writes land in data/cfg.ini and
 * list methods share the TaskList with DownloadFlow. A last block checks two page event helpers.
 */
#include "shell/page_methods.h"

#include "shell/page_events.h"

#include <gtest/gtest.h>

#include <chrono>

#include "shell_fixture.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::RecordingPage;
using testing::ServeUntil;
using testing::ShellTest;

// An id is a position in a fixed table of twenty names. An unknown name or an empty one gives -1.
TEST(PageMethodIdTest, NamesAndIdsIgnoringCase) {
  const char16_t* names[] = {u"ver",         u"urlencode",     u"matchcall", u"regmatch",
                             u"abspath",     u"_path",         u"sleep",     u"run",
                             u"getthreadid", u"getthreadname", u"stop",      u"_cfgreload",
                             u"_cfg",        u"_cfgint",       u"_cfgbool",  u"dellist",
                             u"listnum",     u"opensavedir",   u"search",    u"_close"};
  ASSERT_EQ(ExternalNames().size(), 20u);
  for (int id = 0; id < 20; ++id) {
    EXPECT_EQ(ExternalNames()[id], names[id]);
    EXPECT_EQ(PageMethodId(names[id]), id);
  }
  EXPECT_EQ(PageMethodId(u"VER"), 0);
  EXPECT_EQ(PageMethodId(u"_CfgBool"), 14);
  EXPECT_EQ(PageMethodId(u"foo"), -1);
  EXPECT_EQ(PageMethodId(u""), -1);
}

class PageMethodsTest : public ShellTest {
 protected:
  // An unknown name records a failure, but Invoke is still called, with id -1.
  PageMethodResult Call(const char16_t* method, std::vector<PageValue> args = {}) {
    int id = PageMethodId(method);
    EXPECT_GE(id, 0) << TextToUtf8(method);
    return app_->Methods().Invoke(page_, id, std::move(args));
  }
  std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
};

// Short builders that let the case tables mix texts and integers as PageValue.
PageValue S(const char16_t* text) { return Text(text); }
PageValue I(int64_t value) { return value; }

TEST_F(PageMethodsTest, ResultsOfTheSimpleMethods) {
  StartApp();
  struct Case {
    const char16_t* method;
    std::vector<PageValue> args;
    PageValue value;
  };
  // Missing trailing arguments give an empty value rather than an error, and so do surplus ones
  // (regmatch or _cfg with four). Writes go first, so the following reads of K, n and b see them.
  // urlencode escapes the space and the slash, and the CJK character becomes two escaped bytes.
  const Case cases[] = {
      {u"ver", {}, AppVersion()},
      {u"urlencode", {S(u"a b/\u4e2d")}, S(u"a%20b%2F%D6%D0")},
      {u"regmatch", {S(u"abc123"), S(u"\\d+")}, S(u"\\d+")},
      {u"regmatch", {S(u"abc123"), S(u"(\\d)(\\d)"), I(2)}, S(u"2")},
      {u"regmatch", {S(u"abc123")}, PageValue()},
      {u"regmatch", {S(u"a"), S(u"a"), I(0), I(1)}, PageValue()},
      {u"abspath", {S(u"http://h/a/b.html"), S(u"../c.html")}, S(u"http://h/c.html")},
      {u"_path", {}, AppPath()},
      {u"listnum", {}, I(0)},
      {u"getthreadid", {S(u"nobody")}, I(0)},
      {u"getthreadid", {}, PageValue()},
      {u"getthreadname", {I(12345)}, S(u"")},
      {u"getthreadname", {}, PageValue()},
      {u"_cfg", {S(u"k"), S(u"v"), true}, S(u"v")},
      {u"_cfg", {S(u"K")}, S(u"v")},
      {u"_cfg", {}, PageValue()},
      {u"_cfg", {S(u"k"), S(u"x"), true, I(4)}, PageValue()},
      {u"_cfgint", {S(u"n"), I(5), true}, I(5)},
      {u"_cfgint", {S(u"n")}, I(5)},
      {u"_cfgbool", {S(u"b"), true, true}, true},
      {u"_cfgbool", {S(u"b")}, true},
      {u"sleep", {I(0)}, PageValue()},
      {u"sleep", {I(-5)}, PageValue()},
      {u"stop", {I(999)}, PageValue()},
      {u"_cfgreload", {}, PageValue()},
      {u"dellist", {}, PageValue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.method) + " with " + std::to_string(c.args.size()) + " arguments");
    PageMethodResult result = Call(c.method, c.args);
    EXPECT_FALSE(result.error.has_value()) << TextToUtf8(result.error.value_or(u""));
    EXPECT_EQ(result.value, c.value);
    EXPECT_TRUE(result.calls.empty());
  }
  // Keys are stored upper-cased on CRLF lines, and a true value is written as -1.
  EXPECT_EQ(home_.Read("data/cfg.ini"), "K=v\r\nN=5\r\nB=-1\r\n");
  // An id outside the table does nothing.
  PageMethodResult none = app_->Methods().Invoke(page_, 20, {});
  // Id 20 is one past the last entry, so nothing runs and nothing is reported.
  EXPECT_EQ(none.value, PageValue());
  EXPECT_FALSE(none.error.has_value());
}

// A missing required argument names the method and the argument number. _cfgint and _cfgbool of a
// missing key complain about converting an empty text. A bad pattern may report any message, while
// search and _close report no error.
TEST_F(PageMethodsTest, ErrorsReachThePageExceptForSearchAndClose) {
  StartApp();
  struct Case {
    const char16_t* method;
    std::vector<PageValue> args;
    const char16_t* error_part;  // nullptr: no error
  };
  const Case cases[] = {
      {u"urlencode", {}, u"urlencode: argument 1 is missing"},
      {u"abspath", {S(u"http://h/")}, u"abspath: argument 2 is missing"},
      {u"matchcall", {S(u"f"), S(u"g"), S(u"s")}, u"matchcall: argument 4 is missing"},
      {u"run", {S(u"x"), S(u"t")}, u"run: argument 3 is missing"},
      {u"stop", {}, u"stop: argument 1 is missing"},
      {u"sleep", {}, u"sleep: argument 1 is missing"},
      {u"opensavedir", {}, u"opensavedir: argument 1 is missing"},
      {u"_cfgint", {S(u"missing")}, u"'' is not a valid integer value"},
      {u"_cfgbool", {S(u"missing")}, u"'' is not a valid boolean value"},
      {u"regmatch", {S(u"a"), S(u"(")}, u""},
      {u"search", {}, nullptr},
      {u"_close", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.method));
    PageMethodResult result = Call(c.method, c.args);
    EXPECT_EQ(result.value, PageValue());
    if (c.error_part) {
      ASSERT_TRUE(result.error.has_value());
      EXPECT_NE(result.error->find(c.error_part), Text::npos) << TextToUtf8(*result.error);
    } else {
      EXPECT_FALSE(result.error.has_value());
    }
  }
}

// matchcall calls the named page function once per match, passing the named groups' texts in the
// listed order. The second link is upper case, so matching ignores letter case. The value is true
// when anything matched, and the calls are returned in the result rather than made on page_.
TEST_F(PageMethodsTest, MatchCallMakesOnePageCallPerMatch) {
  StartApp();
  const Text subject = u"<a href='/1'>One</a><A HREF='/2'>Two</A><a href='/3'>Three</a>";
  const Text pattern = u"<a href='(?<url>[^']+)'>(?<title>[^<]+)</a>";
  PageMethodResult two = Call(u"matchcall", {S(u"add"), S(u"url,title"), subject, pattern});
  EXPECT_EQ(two.value, PageValue(true));
  ASSERT_EQ(two.calls.size(), 3u);
  EXPECT_EQ(two.calls[1].function, u"add");
  EXPECT_EQ(two.calls[1].args, (std::vector<PageValue>{S(u"/2"), S(u"Two")}));
  EXPECT_EQ(two.calls[2].args, (std::vector<PageValue>{S(u"/3"), S(u"Three")}));

  PageMethodResult one = Call(u"matchcall", {S(u"add"), S(u"title"), subject, pattern});
  ASSERT_EQ(one.calls.size(), 3u);
  EXPECT_EQ(one.calls[0].args, (std::vector<PageValue>{S(u"One")}));

  PageMethodResult none = Call(u"matchcall", {S(u"add"), S(u"title"), S(u"nothing"), pattern});
  EXPECT_EQ(none.value, PageValue(false));
  EXPECT_TRUE(none.calls.empty());

  // A name that is no group skips the calls; more than nine names call nothing.
  PageMethodResult bad = Call(u"matchcall", {S(u"add"), S(u"title,nogroup"), subject, pattern});
  EXPECT_EQ(bad.value, PageValue(true));
  EXPECT_TRUE(bad.calls.empty());
  PageMethodResult ten = Call(
      u"matchcall", {S(u"add"), S(u"url,url,url,url,url,url,url,url,url,url"), subject, pattern});
  EXPECT_EQ(ten.value, PageValue(true));
  EXPECT_TRUE(ten.calls.empty());
  EXPECT_TRUE(page_->calls.empty());
}

// run starts do_<name>.dst bound to the page that invoked it, not to the fixture's page. Its value
// is the task id that the log callback carries first.
TEST_F(PageMethodsTest, RunBindsTheScriptToTheCallingPage) {
  home_.Write("app/do_hello.dst", "lg('hello ' + who);\n");
  home_.Write("app/do_wait.dst", "while (_Cfg('END') == '') sleep(20);\n");
  StartApp();
  auto log_page = std::make_shared<RecordingPage>();
  PageMethodResult run =
      app_->Methods().Invoke(log_page, PageMethodId(u"run"),
                             {S(u"hello"), S(u"greeter"), S(u"who||you||_callbacklog||onlog")});
  ASSERT_FALSE(run.error.has_value());
  ASSERT_TRUE(std::holds_alternative<int64_t>(run.value));
  ASSERT_TRUE(ServeUntil([&] { return !log_page->CallsOf(u"onlog").empty(); }));
  EXPECT_EQ(log_page->CallsOf(u"onlog")[0].args,
            (std::vector<PageValue>{run.value, S(u"hello you")}));
  EXPECT_TRUE(page_->calls.empty());

  // getthreadid and getthreadname translate between a running script's name and its id. After stop
  // with -1 has ended every script, the name maps to 0.
  PageMethodResult waiting = Call(u"run", {S(u"wait"), S(u"waiter"), S(u"")});
  EXPECT_EQ(Call(u"getthreadid", {S(u"waiter")}).value, waiting.value);
  EXPECT_EQ(Call(u"getthreadname", {waiting.value}).value, S(u"waiter"));
  Call(u"stop", {I(-1)});
  ASSERT_TRUE(ServeUntil([&] { return app_->ScriptManage().ScriptCount() == 0; }));
  EXPECT_EQ(Call(u"getthreadid", {S(u"waiter")}).value, I(0));
}

// dellist with no arguments empties the shared list, and opensavedir passes its path to the window
// to open.
TEST_F(PageMethodsTest, WindowMethods) {
  StartApp();
  app_->Flow().AddListRow(u"", u"t", u"s", u"u", u"");
  EXPECT_EQ(Call(u"listnum").value, I(1));
  Call(u"dellist");
  EXPECT_EQ(Call(u"listnum").value, I(0));
  Call(u"opensavedir", {S(u"/some/dir")});
  EXPECT_EQ(window_.opened, std::vector<Text>{u"/some/dir"});
  // search runs "dosearch" in the search page, whichever page called.
  Call(u"search", {S(u"query")});
  ASSERT_EQ(window_.search_page->calls.size(), 1u);
  EXPECT_EQ(window_.search_page->calls[0].function, u"dosearch");
  EXPECT_EQ(window_.search_page->calls[0].args, std::vector<PageValue>{S(u"query")});
  Call(u"_close");
  EXPECT_EQ(window_.close_requests, 1);
}

// sleep keeps serving events while it waits, so a lambda queued before a 50 ms sleep has run when
// the sleep returns.
TEST_F(PageMethodsTest, SleepKeepsTheLoopServing) {
  StartApp();
  bool served = false;
  // A queued connection means the lambda can only run when the event loop is served.
  QMetaObject::invokeMethod(
      &qt_, [&] { served = true; }, Qt::QueuedConnection);
  auto start = std::chrono::steady_clock::now();
  Call(u"sleep", {I(50)});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_TRUE(served);
}

}  // namespace
}  // namespace leafcast

namespace leafcast {
namespace {

// NavigateErrorHtml puts the failed address into a retry link. TitleBecomesCaption accepts a title
// that contains the keyword in any letter case, but rejects an address containing it and a title
// without it.
TEST(PageEventsTest, NavigationErrorAndCaption) {
  EXPECT_EQ(NavigateErrorHtml(u"http://h/a?b=1"),
            u"\u7f51\u7edc\u9519\u8bef,<a href=\"http://h/a?b=1\">\u91cd\u8bd5</a>");
  EXPECT_TRUE(TitleBecomesCaption(u"Leafcast TARVEL search"));
  EXPECT_TRUE(TitleBecomesCaption(u"tarvel"));
  EXPECT_FALSE(TitleBecomesCaption(u"http://tarvel.example/"));
  EXPECT_FALSE(TitleBecomesCaption(u"Leafcast"));
}

}  // namespace
}  // namespace leafcast
