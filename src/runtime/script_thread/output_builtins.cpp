#include "runtime/script_thread/output_builtins.h"

#include "runtime/script_thread/do_script.h"
#include "text/text_file.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

int IntegerParam(const TfsMethodCall& call, int i) { return AsInteger(call.GetVParam(i)); }

bool BoolParam(const TfsMethodCall& call, int i) { return AsBoolean(call.GetVParam(i)); }

Text TextParam(const TfsMethodCall& call, int i) { return VariantToText(call.GetVParam(i)); }

Variant Log(TDoScript& thread, TfsMethodCall& call) {
  const Variant& msg = call.GetVParam(0);
  thread.LG(msg.IsNull() ? Text() : VariantToText(msg));
  return Text();
}

Variant Alert(TDoScript& thread, TfsMethodCall& call) {
  return thread.ShowMsg(call.GetVParam(0), IntegerParam(call, 1), IntegerParam(call, 2));
}

Variant Input(TDoScript& thread, TfsMethodCall& call) {
  return thread.ShowInput(TextParam(call, 0), TextParam(call, 1), TextParam(call, 2));
}

// A write that fails reports false: a caller must not take a lost file for
// a saved one.
Variant Save(TDoScript&, TfsMethodCall& call) {
  Text file = TextParam(call, 0);
  if (file.empty()) return true;
  try {
    return SaveTextFile(BoolParam(call, 2) ? 2 : 0, file, TextToAnsi(TextParam(call, 1)));
  } catch (const std::exception&) {
    return false;
  }
}

Variant Sleep(TDoScript& thread, TfsMethodCall& call) {
  thread.SleepFor(IntegerParam(call, 0));
  return Text();
}

Variant Stop(TDoScript& thread, TfsMethodCall& call) {
  const Variant& msg = call.GetVParam(0);
  if (!msg.IsNull() && !(msg.IsText() && VariantToText(msg).empty())) thread.LG(VariantToText(msg));
  thread.Stop();
  return Text();
}

Variant IsStop(TDoScript& thread, TfsMethodCall&) { return thread.Terminated(); }

Variant ClearDownCache(TDoScript& thread, TfsMethodCall&) {
  thread.ReCreateHttpGet();
  return Text();
}

// A port that is not a number throws, which ends the script with the message
// unless it catches it.
Variant SetProxy(TDoScript& thread, TfsMethodCall& call) {
  thread.HttpGet().SetProxy(BoolParam(call, 0), TextParam(call, 1), TextParam(call, 2),
                            TextParam(call, 3));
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
