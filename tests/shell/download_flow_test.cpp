/*
 * Exercises the download list and the scripts behind it through the shell fixture. Rows are added,
 * started, stopped and deleted through DownloadFlow, and ServeUntil pumps the event loop until
 * script-driven changes reach the TaskList. A download row of site S runs app/down_S.dst, while
 * RunDoScript with name N runs app/do_N.dst and sends callbacks to a RecordingPage. Many tests
 * keep a script alive with kGatedDownload and release it by writing END plus its task id into the
 * configuration, so each check must serve the loop after that write. Run parameter texts are split
 * by ParseRunParams into name/value pairs that become script variables.
 */
#include "shell/download_flow.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::RecordingPage;
using testing::ServeUntil;
using testing::ShellTest;
using testing::TextOf;

// A download task that runs until the test writes END<task id> into the
// configuration.
const char kGatedDownload[] = "while (_Cfg('END' + _TaskID) == '') sleep(20);\n";

// The default separator is "||", and a leading "|-X-|" makes X the separator. An odd count of
// parts gets an empty value appended, so "a||1||b" gives a, 1, b, "". "|-x" lacks the closing "-|"
// and stays a plain name. "|--|ab" yields the single name "ab". Even empty input still gives one
// empty pair.
TEST(RunParamsTest, SeparatorAndOddCountRules) {
  struct Case {
    const char16_t* params;
    std::vector<Text> pairs;
  };
  const Case cases[] = {
      {u"a||1||b", {u"a", u"1", u"b", u""}},
      {u"|-;;-|a;;1", {u"a", u"1"}},
      {u"|-;;-|a;;1;;b", {u"a", u"1", u"b", u""}},
      {u"a||1", {u"a", u"1"}},
      {u"a", {u"a", u""}},
      {u"", {u"", u""}},
      {u"|-x", {u"|-x", u""}},
      {u"|--|ab", {u"ab", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.params));
    VariantArray pairs = ParseRunParams(c.params);
    std::vector<Text> texts;
    for (const Variant& v : pairs) texts.push_back(VariantToText(v));
    EXPECT_EQ(texts, c.pairs);
  }
}

// Every helper goes through app_, so each test calls StartApp before using any of them.
class DownloadFlowTest : public ShellTest {
 protected:
  DownloadFlow& Flow() { return app_->Flow(); }
  TaskList& Tasks() { return app_->Tasks(); }
  const Text& State(int row) { return Tasks().Cell(kColState, row); }
  const Text& TaskId(int row) { return Tasks().Cell(kColTaskId, row); }
  // Writes END<id>=1, which lets a kGatedDownload script with that task id leave its loop. The
  // final true is the same argument scripts pass to _Cfg to store a value.
  void EndTask(const Text& task_id) { app_->Cfg().CfgStr(u"END" + task_id, u"1", true); }
  // Serves the loop until the script manager holds no script. A false result means ServeUntil ran
  // out of time first.
  bool AllScriptsEnded() {
    return ServeUntil([&] { return app_->ScriptManage().ScriptCount() == 0; });
  }
  // Shared because running scripts call back into it. Tests that need a page to disappear make a
  // separate pointer instead.
  std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
};

TEST_F(DownloadFlowTest, AddListRowFillsTheCellsAndPicksThePicture) {
  // Places book.png under skin/icon so the row whose first argument is BOOK finds a picture,
  // although the letter case differs.
  home_.Write("skin/icon/book.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  StartApp();
  // AddListRow returns the index of the new row: 0 for the first and 1 for the second.
  EXPECT_EQ(Flow().AddListRow(u"BOOK", u"T1", u"demo", u"http://a/1", u"d1"), 0);
  EXPECT_EQ(Flow().AddListRow(u"nothing", u"T2", u"demo", u"http://a/2", u"d2"), 1);
  // The columns in order are picture index 0, the initial state text, title, address, the two
  // action captions, description, site and an empty task id, because the row has not started.
  const std::vector<Text> row0 = {u"0",          u"\u51c6\u5907", u"T1",
                                  u"http://a/1", u"\u4e0b\u8f7d", u"\u53d1\u9001",
                                  u"d1",         u"demo",         u""};
  for (int c = 0; c < kTaskColumnCount; ++c) EXPECT_EQ(Tasks().Cell(c, 0), row0[c]) << c;
  // No picture of that name and none named "oth": no picture.
  EXPECT_EQ(Tasks().Cell(kColIcon, 1), u"-1");
}

// At most ten scripts run at once. Rows beyond that get state wait and no task id, and each freed
// place goes to the first waiting row from the top.
TEST_F(DownloadFlowTest, TwelveRowsStartTenRunAndWaitingRowsFollowInRowOrder) {
  home_.Write("app/down_demo.dst", kGatedDownload);
  StartApp();
  for (int i = 0; i < 12; ++i) {
    Flow().AddListRow(u"", Utf8ToText("T" + std::to_string(i)), u"demo",
                      Utf8ToText("http://a/" + std::to_string(i)), u"");
  }
  Flow().SelectAll();
  Flow().StartSelected();
  // Rows 0 to 9 take the ten places, and each gets a task id from its script.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(State(i), u"run") << i;
    EXPECT_FALSE(TaskId(i).empty()) << i;
  }
  EXPECT_EQ(State(10), u"wait");
  EXPECT_EQ(State(11), u"wait");
  EXPECT_TRUE(TaskId(10).empty());
  // A count of ten ties each running row to exactly one live script.
  EXPECT_EQ(app_->ScriptManage().ScriptCount(), 10);

  // Starting a running row again, or clicking its DOWN cell, does nothing.
  Text id3 = TaskId(3);
  // StartRow and a DOWN click on a row that is already running keep its task id, so no second
  // script starts.
  Flow().StartRow(3);
  Flow().CellClick(kColDown, 3);
  EXPECT_EQ(TaskId(3), id3);

  // Pausing a waiting row stops it at once; pausing a running one waits for
  // its script's end.
  Flow().StopRow(11);
  EXPECT_EQ(State(11), u"stop");
  Text id0 = TaskId(0);
  // Stopping a running row only asks its script to end. The task id stays until the script has
  // finished and the loop has been served.
  Flow().StopRow(0);
  EXPECT_EQ(TaskId(0), id0);

  // Once row 0's script has ended, row 10 takes the freed place. Row 11 was stopped while waiting,
  // so it is passed over.
  ASSERT_TRUE(ServeUntil([&] { return State(0) == u"stop"; }));
  EXPECT_TRUE(TaskId(0).empty());
  // The freed place went to the first waiting row.
  EXPECT_FALSE(TaskId(10).empty());
  EXPECT_EQ(State(11), u"stop");

  // Releasing row 3's gated loop lets its script end normally: the state becomes over, the task id
  // is cleared and progress reaches 1.0.
  EndTask(id3);
  ASSERT_TRUE(ServeUntil([&] { return State(3) == u"over"; }));
  EXPECT_TRUE(TaskId(3).empty());
  EXPECT_DOUBLE_EQ(Tasks().Progress(3), 1.0);

  // Row -1 stands for every row, so all remaining scripts are asked to end, and each row still
  // running finishes in state stop.
  Flow().StopRow(-1);
  EXPECT_TRUE(AllScriptsEnded());
  for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(State(i), u"stop") << i;
}

// A download script sees the row cells as upper-case variables, plus _TaskID and a _ThreadName
// built as title:(address). The script joins them with | and stores the result in SEEN.
TEST_F(DownloadFlowTest, ADownloadTaskGetsTheRowCellsAsVariables) {
  home_.Write("app/down_demo.dst",
              "_Cfg('SEEN', [_ICON, _STATE, _TITLE, _URL, _DOWN, _SEND, _DESC, _SITE, _TASKID,"
              " _TaskID, _ThreadName].join('|'), true);\n");
  StartApp();
  Flow().AddListRow(u"", u"Title", u"demo", u"http://a/1", u"Desc");
  Flow().StartRow(0);
  Text id = TaskId(0);
  ASSERT_TRUE(ServeUntil([&] { return State(0) == u"over"; }));
  // The expected text is picture -1 (no picture for an empty name), state run, title, address, the
  // two captions, description, site, the task id twice, and finally the thread name.
  EXPECT_EQ(app_->Cfg().CfgStr(u"SEEN", u"", false),
            u"-1|run|Title|http://a/1|\u4e0b\u8f7d|\u53d1\u9001|Desc|demo|" + id + u"|" + id +
                u"|Title:(http://a/1)");
}

// A site with no script, and a site name that climbs out of app with ../, both start nothing. The
// row still shows run but has no task id, and no script counts.
TEST_F(DownloadFlowTest, AMissingSiteScriptLeavesTheRowRunningWithoutATask) {
  home_.Write("app/down_demo.dst", kGatedDownload);
  home_.Write("down_escape.dst", kGatedDownload);
  StartApp();
  Flow().AddListRow(u"", u"A", u"nosuchsite", u"u", u"");
  Flow().AddListRow(u"", u"B", u"../down_escape", u"u", u"");
  Flow().StartRow(0);
  Flow().StartRow(1);
  for (int row : {0, 1}) {
    EXPECT_EQ(State(row), u"run");
    EXPECT_TRUE(TaskId(row).empty());
  }
  EXPECT_EQ(app_->ScriptManage().ScriptCount(), 0);
}

// Page scripts share the ten places. Nine do_wait scripts (five tied to a page and four to none)
// plus row 0 fill the limit, so row 1 waits.
TEST_F(DownloadFlowTest, PageAndSendScriptsCountTowardTheLimit) {
  home_.Write("app/down_demo.dst", kGatedDownload);
  home_.Write("app/do_wait.dst", "while (_Cfg('ENDPAGE') == '') sleep(20);\n");
  StartApp();
  // A null page is accepted; such a script runs with no page to call back.
  for (int i = 0; i < 9; ++i) Flow().RunDoScript(i < 5 ? page_ : nullptr, u"wait", u"w", u"");
  Flow().AddListRow(u"", u"A", u"demo", u"a", u"");
  Flow().AddListRow(u"", u"B", u"demo", u"b", u"");
  Flow().StartRow(0);
  Flow().StartRow(1);
  EXPECT_EQ(State(0), u"run");
  EXPECT_EQ(State(1), u"wait");
  // A page script's end starts the waiting row.
  app_->Cfg().CfgStr(u"ENDPAGE", u"1", true);
  ASSERT_TRUE(ServeUntil([&] { return !TaskId(1).empty(); }));
  Flow().StopRow(-1);
  EXPECT_TRUE(AllScriptsEnded());
}

// DelListRows compares addresses without regard to letter case and stops the script of any running
// row it deletes.
TEST_F(DownloadFlowTest, DelListIgnoresLetterCaseAndAnEmptyAddressTakesEveryRow) {
  home_.Write("app/down_demo.dst", kGatedDownload);
  StartApp();
  Flow().AddListRow(u"", u"A", u"demo", u"http://X/a", u"");
  Flow().AddListRow(u"", u"B", u"demo", u"http://x/b", u"");
  Flow().AddListRow(u"", u"A2", u"demo", u"HTTP://x/A", u"");
  Flow().StartRow(0);
  Text running = TaskId(0);
  Flow().DelListRows(u"http://x/A");
  ASSERT_EQ(Tasks().RowCount(), 1);
  EXPECT_EQ(Tasks().Cell(kColTitle, 0), u"B");
  // The deleted row's task was stopped.
  EXPECT_TRUE(AllScriptsEnded());
  Flow().AddListRow(u"", u"C", u"demo", u"c", u"");
  // An empty address matches every row.
  Flow().DelListRows(u"");
  EXPECT_EQ(Tasks().RowCount(), 0);
}

// OpenSelectedUrl opens only the first selected row's address, and InvertSelection flips every
// row. DeleteRows(true) removes the selected rows, and DeleteRows(false) then clears the two rows
// that were left unselected.
TEST_F(DownloadFlowTest, DeleteSelectedRowsAndTheMenuActions) {
  StartApp();
  for (const char16_t* t : {u"a", u"b", u"c", u"d"}) Flow().AddListRow(u"", t, u"s", t, u"");
  Tasks().SetSelected(1, true);
  Tasks().SetSelected(3, true);
  // Rows 1 and 3 are selected, yet only b, the first of them, is opened.
  Flow().OpenSelectedUrl();
  EXPECT_EQ(window_.opened, std::vector<Text>{u"b"});
  Flow().InvertSelection();
  EXPECT_TRUE(Tasks().Selected(0));
  EXPECT_FALSE(Tasks().Selected(1));
  Flow().DeleteRows(true);
  ASSERT_EQ(Tasks().RowCount(), 2);
  EXPECT_EQ(Tasks().Cell(kColTitle, 0), u"b");
  EXPECT_EQ(Tasks().Cell(kColTitle, 1), u"d");
  Flow().DeleteRows(false);
  EXPECT_EQ(Tasks().RowCount(), 0);
}

// The send cell looks for download/<title>.txt with ':' and '?' dropped, so "Book: One?" becomes
// "Book One". If the file is missing, kSendNotReadyMessage is shown; if it is present, the full
// path goes to the window with auto-send off.
TEST_F(DownloadFlowTest, SendClickOpensTheFinishedFileOrSaysToDownloadFirst) {
  StartApp();
  Flow().AddListRow(u"", u"Book: One?", u"s", u"u", u"");
  Flow().CellClick(kColSend, 0);
  EXPECT_EQ(window_.messages, std::vector<Text>{kSendNotReadyMessage});
  home_.Write("download/Book One.txt", "text");
  Flow().CellClick(kColSend, 0);
  ASSERT_EQ(window_.send_files.size(), 1u);
  EXPECT_EQ(window_.send_files[0], AppPath() + u"download/Book One.txt");
  EXPECT_FALSE(window_.send_auto);
}

// AddList returns row indexes, and lg reaches the page's _callbacklog function with the task id
// first. The _return array follows the id and a false flag in the _callbackrunover call. Both
// callback names arrive as run parameters.
TEST_F(DownloadFlowTest, APageScriptAddsRowsLogsAndReportsItsEnd) {
  home_.Write("app/do_find.dst",
              "var a = AddList('', 'First', 'desc 1', 'http://a/1', 'demo');\n"
              "var b = AddList('', 'Second', 'desc 2', 'http://a/2', 'demo');\n"
              "lg('rows ' + a + ',' + b);\n"
              "_return = [7, 'seven', true, 4, 5, 6, 'last'];\n");
  StartApp();
  // The TaskID of the returned script is the id that every page callback carries as its first
  // argument.
  int64_t id =
      app_->Flow()
          .RunDoScript(page_, u"find", u"finder", u"_callbacklog||onlog||_callbackrunover||onover")
          ->TaskID();
  ASSERT_TRUE(ServeUntil([&] { return !page_->CallsOf(u"onover").empty(); }));
  ASSERT_EQ(Tasks().RowCount(), 2);
  EXPECT_EQ(Tasks().Cell(kColTitle, 1), u"Second");
  EXPECT_EQ(Tasks().Cell(kColDesc, 1), u"desc 2");
  EXPECT_EQ(Tasks().Cell(kColSite, 1), u"demo");
  auto logs = page_->CallsOf(u"onlog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].args, (std::vector<PageValue>{id, Text(u"rows 0,1")}));
  auto over = page_->CallsOf(u"onover");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].args,
            (std::vector<PageValue>{id, false, int64_t{7}, Text(u"seven"), true, int64_t{4},
                                    int64_t{5}, int64_t{6}, Text(u"last")}));
}

// A _return of eight values calls no runover function. A page released before its script ends gets
// no calls at all.
TEST_F(DownloadFlowTest, EightReturnValuesCallNoRunOverAndAGonePageGetsNothing) {
  home_.Write("app/do_eight.dst",
              "_callbackrunover = 'onover'; _return = [1, 2, 3, 4, 5, 6, 7, 8];\n");
  home_.Write("app/do_three.dst", "_callbackrunover = 'onover'; _return = [1, 2, 3];\n");
  StartApp();
  Flow().RunDoScript(page_, u"eight", u"e", u"");
  auto gone = std::make_shared<RecordingPage>();
  std::weak_ptr<RecordingPage> watch = gone;
  Flow().RunDoScript(gone, u"three", u"t", u"");
  // This drops the only pointer the test holds. watch expiring at once shows that the flow keeps
  // no strong hold on the page.
  gone.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(AllScriptsEnded());
  EXPECT_TRUE(page_->calls.empty());
}

// With no do_nothere.dst, the compile error is logged to the page with the thread name n: in its
// text, and runover still fires with only the id and false. The leading |-,-| switches the
// separator to a comma.
TEST_F(DownloadFlowTest, AMissingPageScriptReportsItsCompileErrorAndItsEnd) {
  StartApp();
  int64_t id =
      Flow()
          .RunDoScript(page_, u"nothere", u"n", u"|-,-|_callbacklog,onlog,_callbackrunover,onover")
          ->TaskID();
  ASSERT_TRUE(ServeUntil([&] { return !page_->CallsOf(u"onover").empty(); }));
  auto logs = page_->CallsOf(u"onlog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].args[0], PageValue(id));
  EXPECT_NE(TextOf(logs[0].args[1]).find(u"n:"), Text::npos);
  EXPECT_EQ(page_->CallsOf(u"onover")[0].args, (std::vector<PageValue>{id, false}));
}

// A speed callback gets the id, an unchecked text, the text 0 and then the _returnSpeed values. A
// four-value array produces no speed call at all.
TEST_F(DownloadFlowTest, SpeedCallbacksPassAtMostThreeValues) {
  home_.Write("app/do_three.dst",
              "_callbackspeed = 'speed3'; _returnSpeed = ['x', 2, true];\n"
              "while (_Cfg('ENDSPEED') == '') sleep(20);\n");
  home_.Write("app/do_four.dst",
              "_callbackspeed = 'speed4'; _returnSpeed = [1, 2, 3, 4];\n"
              "while (_Cfg('ENDSPEED') == '') sleep(20);\n");
  StartApp();
  int64_t id = Flow().RunDoScript(page_, u"three", u"t", u"")->TaskID();
  Flow().RunDoScript(page_, u"four", u"f", u"");
  // Waiting for a second call shows that speed callbacks repeat while the script runs.
  ASSERT_TRUE(ServeUntil([&] { return page_->CallsOf(u"speed3").size() >= 2; }));
  app_->Cfg().CfgStr(u"ENDSPEED", u"1", true);
  EXPECT_TRUE(AllScriptsEnded());
  EXPECT_TRUE(page_->CallsOf(u"speed4").empty());
  auto call = page_->CallsOf(u"speed3").back();
  // There are six arguments: id, a text whose content is not checked, the text 0, then x, 2 and
  // true.
  ASSERT_EQ(call.args.size(), 6u);
  EXPECT_EQ(call.args[0], PageValue(id));
  EXPECT_TRUE(std::holds_alternative<std::u16string>(call.args[1]));
  EXPECT_EQ(call.args[2], PageValue(Text(u"0")));
  EXPECT_EQ(call.args[3], PageValue(Text(u"x")));
  EXPECT_EQ(call.args[4], PageValue(int64_t{2}));
  EXPECT_EQ(call.args[5], PageValue(true));
}

// _path ignores its argument, and _Cfg returns the given default for a missing key. Key case does
// not matter (count is read back as COUNT), and _CfgBool with write true stores its false. AddList
// with no arguments adds an empty row, and _CfgInt of a missing key throws, ending the script.
TEST_F(DownloadFlowTest, MainWindowFunctionsInScripts) {
  home_.Write("app/do_funcs.dst",
              "_Cfg('PATH1', _path(), true);\n"
              "_Cfg('PATH2', _path('anything'), true);\n"
              "_Cfg('MISSING', _Cfg('nothing', 'dflt'), true);\n"
              "_CfgInt('count', 42, true);\n"
              "_Cfg('FLAG', _CfgBool('flag', false, true) ? 'yes' : 'no', true);\n"
              "var r = AddList();\n"
              "DelList('HTTP://GONE');\n"
              "_Cfg('ROW', '' + r, true);\n"
              "_CfgInt('nothing');\n"
              "_Cfg('AFTER', 'reached', true);\n");
  StartApp();
  Flow().AddListRow(u"", u"gone", u"s", u"http://gone", u"");
  Flow().RunDoScript(page_, u"funcs", u"f", u"_callbacklog||onlog");
  EXPECT_TRUE(AllScriptsEnded());
  TCfg& cfg = app_->Cfg();
  EXPECT_EQ(cfg.CfgStr(u"PATH1", u"", false), AppPath());
  EXPECT_EQ(cfg.CfgStr(u"PATH2", u"", false), AppPath());
  EXPECT_EQ(cfg.CfgStr(u"MISSING", u"", false), u"dflt");
  EXPECT_EQ(cfg.CfgInt(u"COUNT", 0, false), 42);
  EXPECT_EQ(cfg.CfgStr(u"FLAG", u"", false), u"no");
  // Added after the row "gone", which DelList then removed.
  EXPECT_EQ(cfg.CfgStr(u"ROW", u"", false), u"1");
  ASSERT_EQ(Tasks().RowCount(), 1);
  // The empty row still gets the same initial state text as any new row.
  EXPECT_EQ(Tasks().Cell(kColState, 0), u"\u51c6\u5907");
  EXPECT_EQ(Tasks().Cell(kColTitle, 0), u"");
  // _CfgInt of a missing entry ends the script with the conversion error.
  EXPECT_EQ(cfg.CfgStr(u"AFTER", u"", false), u"");
  auto logs = page_->CallsOf(u"onlog");
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(TextOf(logs.back().args[1]).find(u"is not a valid integer value"), Text::npos);
}

// Code started by runthread can call the parent's window functions, so AddList works there. Its lg
// output goes only to debug.log. waitthread makes the parent log only after the child's row
// exists.
TEST_F(DownloadFlowTest, SubThreadsInheritTheMainWindowFunctionsAndTheirLogReachesNoPage) {
  home_.Write("app/do_parent.dst",
              "runthread(\"lg('from the sub-thread'); AddList('', 'Sub row', '', 'u', 's');\", "
              "'child');\n"
              "waitthread('child');\n"
              "lg('parent done');\n");
  StartApp();
  Flow().RunDoScript(page_, u"parent", u"p", u"_callbacklog||onlog");
  EXPECT_TRUE(AllScriptsEnded());
  ASSERT_EQ(Tasks().RowCount(), 1);
  EXPECT_EQ(Tasks().Cell(kColTitle, 0), u"Sub row");
  // The sub-thread is no TMyScript: its log line reaches debug.log only.
  auto logs = page_->CallsOf(u"onlog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].args[1], PageValue(Text(u"parent done")));
  EXPECT_NE(home_.Read("debug.log").find("from the sub-thread"), std::string::npos);
}

TEST_F(DownloadFlowTest, CloseFromADownloadScriptAsksTheWindowToClose) {
  home_.Write("app/down_demo.dst", "_close();\n");
  StartApp();
  Flow().AddListRow(u"", u"A", u"demo", u"a", u"");
  Flow().StartRow(0);
  ASSERT_TRUE(ServeUntil([&] { return window_.close_requests == 1; }));
  EXPECT_TRUE(AllScriptsEnded());
}

// do_init.dst runs before any other script, and its globals stay visible to later scripts:
// hasAddList exists in the probe. AddList itself did not exist while the init script ran.
TEST_F(DownloadFlowTest, TheInitialScriptLacksTheMainWindowFunctions) {
  home_.Write("app/do_init.dst", "var hasAddList = typeof AddList;\n");
  home_.Write("app/do_probe.dst", "_Cfg('SEEN', typeof AddList + ',' + hasAddList, true);\n");
  StartApp();
  Flow().RunDoScript(page_, u"probe", u"p", u"");
  EXPECT_TRUE(AllScriptsEnded());
  EXPECT_EQ(app_->Cfg().CfgStr(u"SEEN", u"", false), u"function,undefined");
}

// A single script adds a hundred thousand rows within a two-minute wait. DelListRows with an empty
// address then clears them all in one call.
TEST_F(DownloadFlowTest, AScriptAddingAHundredThousandRows) {
  home_.Write("app/do_many.dst",
              "for (var i = 0; i < 100000; i++) AddList('', 'T' + i, '', 'u' + i, 's');\n"
              "_callbackrunover = 'done';\n");
  StartApp();
  Flow().RunDoScript(page_, u"many", u"m", u"");
  ASSERT_TRUE(ServeUntil([&] { return !page_->CallsOf(u"done").empty(); }, 120000));
  ASSERT_EQ(Tasks().RowCount(), 100000);
  EXPECT_EQ(Tasks().Cell(kColTitle, 99999), u"T99999");
  Flow().DelListRows(u"");
  EXPECT_EQ(Tasks().RowCount(), 0);
}

}  // namespace
}  // namespace leafcast
