/*
 * Dispatches the methods a page can call. A name resolves case-insensitively to its position in
 * ExternalNames, and that position is the MethodId that Run switches on. Invoke turns anything
 * thrown into an error the page sees, except for search and _close. Arguments pass from PageValue
 * through Variant, and reading one the page did not give throws MissingArgument. A result carries
 * a value and, for matchcall, page calls that the caller makes before the call returns.
 */
#include "shell/page_methods.h"

#include <QCoreApplication>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "runtime/script_thread/script_list_lock.h"
#include "shell/application.h"
#include "text/abs_path.h"
#include "text/app_path.h"
#include "text/regex_routines.h"
#include "text/split.h"
#include "text/string_utils.h"
#include "text/url.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

// Each enumerator must sit at the same position as its name in ExternalNames; otherwise a name
// dispatches to the wrong case.
enum MethodId {
  kVer,
  kUrlEncode,
  kMatchCall,
  kRegMatch,
  kAbsPath,
  kPath,
  kSleep,
  kRun,
  kGetThreadId,
  kGetThreadName,
  kStop,
  kCfgReload,
  kCfg,
  kCfgInt,
  kCfgBool,
  kDelList,
  kListNum,
  kOpenSaveDir,
  kSearch,
  kClose,
  kMethodCount
};

// With more group names than this, matchcall still reports the match but makes no calls.
constexpr int kMaxMatchCallGroups = 9;

// A method read an argument the page did not give.
class MissingArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Integers that fit in 32 bits become int32 Variants: 5 stays 32-bit, while 3000000000 keeps 64
// bits. None becomes unassigned.
Variant ToVariant(const PageValue& value) {
  if (auto* text = std::get_if<std::u16string>(&value)) return Variant(*text);
  if (auto* integer = std::get_if<std::int64_t>(&value)) {
    if (*integer >= INT32_MIN && *integer <= INT32_MAX)
      return Variant(static_cast<int32_t>(*integer));
    return Variant(*integer);
  }
  if (auto* boolean = std::get_if<bool>(&value)) return Variant(*boolean);
  return Variant();
}

class Args {
 public:
  // Args holds references, so it must not outlive the method name and argument vector it was
  // given.
  Args(const Text& method, const std::vector<PageValue>& args) : method_(method), args_(args) {}
  size_t Count() const { return args_.size(); }
  const PageValue& At(size_t i) const {
    // The message counts from 1: IntAt(0) on an empty list reports argument 1.
    if (i >= args_.size()) {
      throw MissingArgument(TextToUtf8(method_) + ": argument " + std::to_string(i + 1) +
                            " is missing");
    }
    return args_[i];
  }
  Text TextAt(size_t i) const { return AsText(ToVariant(At(i))); }
  int32_t IntAt(size_t i) const { return AsInteger(ToVariant(At(i))); }
  bool BoolAt(size_t i) const { return AsBoolean(ToVariant(At(i))); }

 private:
  const Text& method_;
  const std::vector<PageValue>& args_;
};

// The calls of matchcall: one per match, with the named groups' texts.
std::vector<PageCall> MatchCalls(const Text& function, const Text& group_names, const Text& subject,
                                 const Text& pattern, bool& matched) {
  std::vector<PageCall> calls;
  auto reg = CreateRegExp(pattern, subject);
  // The options apply to the first match and to every MatchAgain.
  reg->SetOptions(preCaseLess | preMultiLine);
  matched = reg->Match();
  if (!matched) return calls;
  TArrStr names = SplitToStrings(group_names, u",");
  if (names.size() > kMaxMatchCallGroups) return calls;
  do {
    try {
      PageCall page_call{function, {}};
      for (const Text& name : names) {
        // Groups are looked up on every match, so a name the pattern lacks drops every call while
        // matched stays true.
        int group = reg->NamedSubExpression(TextToUtf8(name));
        if (group < 0) throw std::out_of_range("no group named " + TextToUtf8(name));
        page_call.args.emplace_back(Utf8ToText(reg->SubExpressions(group)));
      }
      calls.push_back(std::move(page_call));
    } catch (const std::exception&) {
      // A group that cannot be read skips this match's call.
    }
  } while (reg->MatchAgain());
  return calls;
}

void SleepKeepingLoop(int32_t ms) {
  // A zero or negative wait returns at once.
  if (ms < 1) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // Processing events in 1 ms slices keeps the window responsive during the wait, and the sleep
    // keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

const std::vector<Text>& ExternalNames() {
  static const std::vector<Text> names = SplitToStrings(
      u"ver|urlencode|matchcall|regmatch|abspath|_path|sleep|run|getthreadid|getthreadname|"
      u"stop|_cfgreload|_cfg|_cfgint|_cfgbool|dellist|listnum|opensavedir|search|_close",
      u"|");
  return names;
}

int PageMethodId(TextView name) {
  const auto& names = ExternalNames();
  // The search ignores case, so "VER" and "ver" both give 0; an unknown name gives -1, which
  // Invoke rejects.
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameTextIgnoringCase(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

PageMethodResult PageMethods::Invoke(const std::shared_ptr<Page>& caller, int id,
                                     std::vector<PageValue> args) {
  // An id out of range gives an empty result: no value, no calls and no error.
  if (id < 0 || id >= kMethodCount) return {};
  try {
    return Run(caller, id, args);
  } catch (const std::exception& e) {
    // Here search and _close fail silently; search with no argument, for example, just returns
    // none.
    if (id == kSearch || id == kClose) return {};
    PageMethodResult failed;
    failed.error = Utf8ToText(e.what());
    return failed;
  }
}

PageMethodResult PageMethods::Run(const std::shared_ptr<Page>& caller, int id,
                                  const std::vector<PageValue>& args) {
  const Text& name = ExternalNames()[id];
  Args a(name, args);
  PageMethodResult result;
  // The _cfg methods take a key, an optional default and an optional flag; any other count returns
  // none without reading an argument.
  auto cfg_arguments_fit = [&] { return a.Count() >= 1 && a.Count() <= 3; };
  switch (id) {
    case kVer:
      result.value = AppVersion();
      break;
    case kUrlEncode:
      result.value = UrlEncode(TextToAnsi(a.TextAt(0)), false);
      break;
    case kMatchCall: {
      // All four arguments are read before matching, so a missing one throws before any call is
      // built.
      Text function = a.TextAt(0), groups = a.TextAt(1), subject = a.TextAt(2),
           pattern = a.TextAt(3);
      bool matched = false;
      result.calls = MatchCalls(function, groups, subject, pattern, matched);
      result.value = matched;
      break;
    }
    case kRegMatch:
      // The count chooses the overload; any count other than 2 or 3 returns none.
      if (a.Count() == 2) {
        result.value = RegMatch(a.TextAt(0), a.TextAt(1));
      } else if (a.Count() == 3) {
        result.value = RegMatch(a.TextAt(0), a.TextAt(1), ToVariant(a.At(2)));
      }
      break;
    case kAbsPath:
      result.value = AbsPath(a.TextAt(0), a.TextAt(1));
      break;
    case kPath:
      result.value = AppPath();
      break;
    case kSleep:
      SleepKeepingLoop(a.IntAt(0));
      break;
    case kRun: {
      Text script = a.TextAt(0), thread_name = a.TextAt(1), params = a.TextAt(2);
      // The script list lock is held while the flow creates the script and while its task id is
      // read.
      std::lock_guard lock(ScriptListLock());
      TMyScript* started = app_.Flow().RunDoScript(caller, script, thread_name, params);
      result.value = int64_t{started->TaskID()};
      break;
    }
    case kGetThreadId:
      // Without an argument, getthreadid and getthreadname return none instead of throwing.
      if (a.Count() >= 1) result.value = int64_t{app_.ScriptManage().GetThreadID(a.TextAt(0))};
      break;
    case kGetThreadName:
      if (a.Count() >= 1) result.value = app_.ScriptManage().GetThreadName(a.IntAt(0));
      break;
    case kStop:
      // Here a missing id throws, and the page sees the error.
      app_.ScriptManage().StopScript(a.IntAt(0));
      break;
    case kCfgReload:
      app_.Cfg().CfgLoad(Text());
      break;
    case kCfg:
      // Omitted defaults are empty text for _cfg, 0 for _cfgint and true for _cfgbool; the third
      // argument counts as false when absent.
      if (cfg_arguments_fit()) {
        result.value = app_.Cfg().CfgStr(a.TextAt(0), a.Count() > 1 ? a.TextAt(1) : Text(),
                                         a.Count() > 2 && a.BoolAt(2));
      }
      break;
    case kCfgInt:
      if (cfg_arguments_fit()) {
        result.value = int64_t{app_.Cfg().CfgInt(a.TextAt(0), a.Count() > 1 ? a.IntAt(1) : 0,
                                                 a.Count() > 2 && a.BoolAt(2))};
      }
      break;
    case kCfgBool:
      if (cfg_arguments_fit()) {
        result.value = app_.Cfg().CfgBool(a.TextAt(0), a.Count() > 1 ? a.BoolAt(1) : true,
                                          a.Count() > 2 && a.BoolAt(2));
      }
      break;
    case kDelList:
      // With no argument, an empty URL is passed, which DelListRows takes to mean every row.
      app_.Flow().DelListRows(a.Count() >= 1 ? a.TextAt(0) : Text());
      break;
    case kListNum:
      result.value = int64_t{app_.Tasks().RowCount()};
      break;
    case kOpenSaveDir: {
      Text path = a.TextAt(0);
      // The path is read even without a window, so a missing argument still throws.
      if (AppWindow* window = app_.Window()) window->OpenWithShell(path);
      break;
    }
    case kSearch: {
      // The query goes on unconverted, keeping its page type.
      PageValue query = a.At(0);
      AppWindow* window = app_.Window();
      std::shared_ptr<Page> search_page = window ? window->SearchPage() : nullptr;
      // Without a window or a search page, the query is dropped.
      if (search_page) search_page->CallFunction(u"dosearch", {query});
      break;
    }
    case kClose:
      // Without a window, _close does nothing.
      if (AppWindow* window = app_.Window()) window->CloseWindow();
      break;
  }
  return result;
}

}  // namespace leafcast
