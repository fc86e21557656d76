/*
 * Implements the regex script builtins that RegexBuiltins lists. The one-shot functions run inside
 * OneShot: any std::exception becomes an empty result and stops the thread, and it logs a pattern
 * error line when the message names the regex engine. regpick and splitpick look up a script
 * procedure by name. They then call it through CallBack for each match or piece until the list
 * ends or the thread is terminated.
 */
#include "runtime/script_thread/regex_builtins.h"

#include "runtime/script_error.h"
#include "runtime/script_thread/do_script.h"
#include "text/regex_routines.h"
#include "text/split.h"

namespace leafcast {
namespace {

// A ScriptError's own message is kept as text; any other exception's what() is decoded as UTF-8.
Text MessageOf(const std::exception& e) {
  if (const auto* script_error = dynamic_cast<const ScriptError*>(&e)) {
    return script_error->message();
  }
  return Utf8ToText(e.what());
}

bool MentionsRegexEngine(const Text& message) { return message.find(u"TPerlRegEx") != Text::npos; }

// Stops the thread and, for a regex engine error, says which pattern failed.
void StopOnError(TDoScript& thread, const Text& pattern, const Text& message) {
  // The thread is stopped for every error; only engine errors are logged.
  thread.Stop();
  if (MentionsRegexEngine(message)) thread.LG(RegexErrorLine(pattern, message));
}

template <typename F>
Variant OneShot(TDoScript& thread, const Text& pattern, F&& routine) {
  try {
    return routine();
  } catch (const std::exception& e) {
    StopOnError(thread, pattern, MessageOf(e));
    return Text();
  }
}

// The mode argument goes through as a variant, unchanged.
Variant RegMatchBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const Text pattern = call.TextArg(1);
  return OneShot(thread, pattern,
                 [&] { return RegMatch(call.TextArg(0), pattern, call.GetVParam(2)); });
}

Variant RegMatchsBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const Text pattern = call.TextArg(1);
  return OneShot(thread, pattern,
                 [&] { return RegMatchAny(call.TextArg(0), pattern, call.GetVParam(2)); });
}

Variant RegReplaceBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const Text pattern = call.TextArg(1);
  return OneShot(thread, pattern,
                 [&] { return RegReplace(call.TextArg(0), pattern, call.TextArg(2)); });
}

Variant RegReplacesBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const Text pattern = call.TextArg(1);
  return OneShot(thread, pattern, [&] { return RegReplaces(call.TextArg(0), pattern); });
}

Variant CreateRegBuiltin(TDoScript& thread, TfsMethodCall& call) {
  // Nothing here catches errors. The object stays with the thread until it is freed.
  return ObjectHandle{thread.NewRegExp(call.TextArg(0), call.TextArg(1)), u"TRegExp"};
}

// The script procedure `name` of the calling script; logs and stops the
// thread when there is none.
std::optional<TfsItem> FindCallback(TDoScript& thread, const Text& name) {
  // The current script is searched first, falling back to the thread's scripter. A name that
  // exists but is not a script procedure counts as missing.
  TfsScript* script = TfsScript::Current();
  if (script == nullptr) script = &thread.Scripter();
  std::optional<TfsItem> item = script->Find(name);
  if (item && item->IsScriptProc()) return item;
  thread.LG(T("cant find callback：") + name + T("，Please Check again."));
  thread.Stop();
  return std::nullopt;
}

// Calls `callback` with (first, second) and, when it declares a third
// parameter, `para`.
void CallBack(TfsItem& callback, Variant first, Variant second, const Variant& para) {
  // Fewer than two declared parameters raises a ScriptError. RegPick catches it as a
  // std::exception, but in SplitPick it propagates to the caller.
  if (callback.Count() < 2) {
    throw ScriptError(u"Callback \"" + callback.Name() + u"\" must declare two parameters");
  }
  callback.Param(0) = std::move(first);
  callback.Param(1) = std::move(second);
  if (callback.Count() > 2) callback.Param(2) = para;
  callback.Call();
}

Variant RegPick(TDoScript& thread, TfsMethodCall& call) {
  const Text fun = call.TextArg(0);
  const Text source = call.TextArg(1);
  const Text pattern = call.TextArg(2);
  // Any empty argument returns at once, with nothing logged.
  if (fun.empty() || source.empty() || pattern.empty()) return Text();
  std::optional<TfsItem> callback = FindCallback(thread, fun);
  if (!callback) return Text();
  // Recorded with the thread, so that a callback that keeps it finds it
  // freed afterwards rather than dangling.
  TRegExp* reg_exp = thread.NewRegExp(pattern, source);
  try {
    reg_exp->Match();
    // Terminated is checked before each callback, so a callback that stops the thread ends the
    // walk.
    while (reg_exp->FoundMatch() && !thread.Terminated()) {
      CallBack(*callback, ObjectHandle{reg_exp, u"TRegExp"},
               Utf8ToText(reg_exp->MatchedExpression()), call.GetVParam(3));
      reg_exp->MatchAgain();
    }
  } catch (const std::exception& e) {
    StopOnError(thread, pattern, MessageOf(e));
  }
  // Reached after an error as well, so the object is freed either way.
  thread.FreeRegExp(reg_exp);
  return Text();
}

Variant SplitPick(TDoScript& thread, TfsMethodCall& call) {
  const Text fun = call.TextArg(0);
  const Text source = call.TextArg(1);
  const Text separator = call.TextArg(2);
  if (fun.empty() || source.empty() || separator.empty()) return Text();
  std::optional<TfsItem> callback = FindCallback(thread, fun);
  if (!callback) return Text();
  TArrStr pieces;
  if (separator.starts_with(u"(reg)")) {
    // The text after the five-character "(reg)" is the pattern: "(reg)\s+" splits on "\s+".
    const Text pattern = separator.substr(5);
    try {
      auto reg_exp = CreateRegExp(pattern, source);
      for (std::string& piece : reg_exp->Split(0)) pieces.push_back(Utf8ToText(piece));
    } catch (const RegexError& e) {
      // Here a bad pattern is only logged. The thread keeps running, pieces stays empty and no
      // callback is made.
      thread.LG(RegexErrorLine(pattern, Utf8ToText(e.what())));
    }
  } else {
    pieces = Split(source, separator);
  }
  for (size_t i = 0; i < pieces.size() && !thread.Terminated(); ++i) {
    // The callback gets the piece's 0-based index, then the piece.
    CallBack(*callback, int32_t(i), pieces[i], call.GetVParam(3));
  }
  return Text();
}

}  // namespace

Text RegexErrorLine(const Text& pattern, const Text& message) {
  static constexpr TextView kCompilePrefix = u"TPerlRegEx.Compile() - ";
  Text reason = message;
  // Every occurrence is removed, and the search resumes where the text closed up. Pattern "a("
  // with "TPerlRegEx.Compile() - missing )" gives "check it regex:a(;missing )".
  for (size_t at = reason.find(kCompilePrefix); at != Text::npos;
       at = reason.find(kCompilePrefix, at)) {
    reason.erase(at, kCompilePrefix.size());
  }
  return u"check it regex:" + pattern + u";" + reason;
}

const BuiltinTable& RegexBuiltins() {
  // Built once. regcallback shares regpick's routine, and splitcallback shares splitpick's.
  static const BuiltinTable table = {
      {u"function CreateReg(regex:string='';source:String=''):TRegExp;", CreateRegBuiltin},
      {u"function  regmatch(Source,Pattern:string;mode:variant=-1):string;", RegMatchBuiltin},
      {u"function  regmatchs(Source,Pattern:string;mode:variant=-1):string;", RegMatchsBuiltin},
      {u"function  regreplace(Source,Pattern,Target:string):string;", RegReplaceBuiltin},
      {u"function  regreplaces(Source,Pattern:string):string;", RegReplacesBuiltin},
      {u"procedure regpick(Fun,Source,Pattern:string;Para:Variant='');", RegPick},
      {u"procedure regcallback(Fun,Source,Pattern:string;Para:Variant='');", RegPick},
      {u"procedure splitpick(Fun,Source:string;separator:string='||';Para:Variant='');", SplitPick},
      {u"procedure splitcallback(Fun,Source:string;separator:string='||';Para:Variant='');",
       SplitPick},
  };
  return table;
}

}  // namespace leafcast
