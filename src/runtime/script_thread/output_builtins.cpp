/*
 * Builtins for logging, dialogs, saving text, waiting, stopping, and resetting or proxying the
 * request object. Each entry pairs a script declaration with a handler that forwards to the script
 * thread. Procedures return empty text as their value.
 */
#include "runtime/script_thread/output_builtins.h"

#include "runtime/script_thread/do_script.h"
#include "text/text_file.h"

namespace leafcast {
namespace {

Variant Log(TDoScript& thread, TfsMethodCall& call) {
  // lg, echo and print all share this handler.
  thread.LG(call.TextArg(0));
  return Text();
}

Variant Alert(TDoScript& thread, TfsMethodCall& call) {
  // The message goes through as a variant, not converted to text here.
  return thread.ShowMsg(call.GetVParam(0), call.IntegerArg(1), call.IntegerArg(2));
}

Variant Input(TDoScript& thread, TfsMethodCall& call) {
  return thread.ShowInput(call.TextArg(0), call.TextArg(1), call.TextArg(2));
}

// A write that fails reports false: a caller must not take a lost file for
// a saved one.
Variant Save(TDoScript&, TfsMethodCall& call) {
  Text file = call.TextArg(0);
  // An empty file name reports success without writing anything.
  if (file.empty()) return true;
  try {
    // Append true passes mode 2, otherwise 0. The body is converted to the ANSI code page before
    // writing.
    return SaveTextFile(call.BooleanArg(2) ? 2 : 0, file, TextToAnsi(call.TextArg(1)));
  } catch (const std::exception&) {
    return false;
  }
}

Variant Sleep(TDoScript& thread, TfsMethodCall& call) {
  thread.SleepFor(call.IntegerArg(0));
  return Text();
}

Variant Stop(TDoScript& thread, TfsMethodCall& call) {
  const Variant& msg = call.GetVParam(0);
  // The message is logged only when it is neither null nor empty text, and it is logged before
  // stopping.
  if (!msg.IsNull() && !(msg.IsText() && msg.Get<Text>().empty())) thread.LG(call.TextArg(0));
  thread.Stop();
  return Text();
}

Variant IsStop(TDoScript& thread, TfsMethodCall&) { return thread.Terminated(); }

Variant ClearDownCache(TDoScript& thread, TfsMethodCall&) {
  // Scripts' ThttpGet objects follow the new request object, because its getters look it up on
  // each access.
  thread.ReCreateHttpGet();
  return Text();
}

// A port that is not a number throws, which ends the script with the message
// unless it catches it.
Variant SetProxy(TDoScript& thread, TfsMethodCall& call) {
  thread.HttpGet().SetProxy(call.BooleanArg(0), call.TextArg(1), call.TextArg(2), call.TextArg(3));
  return Text();
}

}  // namespace

const BuiltinTable& OutputBuiltins() {
  static const BuiltinTable table = {
      {u"procedure lg(const msg:variant='');", Log},
      {u"procedure echo(const msg:variant='');", Log},
      {u"procedure print(const msg:variant='');", Log},
      {u"procedure sleep(time:integer);", Sleep},
      {u"function  alert(const msg:variant;tp:integer=0;mb:integer=0):integer;", Alert},
      {u"function  input(const title,text:variant;default:variant=''):variant;", Input},
      {u"function  save(const SaveFile,SaveBody:string;const Append:Boolean=false):boolean;", Save},
      {u"procedure stop(Msg:variant='');", Stop},
      {u"function  IsStop:boolean;", IsStop},
      {u"procedure cleardowncache;", ClearDownCache},
      {u"procedure setproxy(use:boolean=true;address:string='';user:string='';pass:string='');",
       SetProxy},
  };
  return table;
}

}  // namespace leafcast
