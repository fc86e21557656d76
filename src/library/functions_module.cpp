/*
 * Builds the script library module: a table of function heads paired with C++ handlers, a name
 * index over that table, and the registration that installs both on a global unit. Create walks
 * Heads in table order, resolves each head's upper-case name through FindHandler once, and
 * registers a callback that captures the shared module and that handler. At call time Run passes
 * the call, together with the calling script as the scope, to the handler. Handlers read arguments
 * by position from TfsMethodCall, and those with var parameters write them back through SetVParam.
 * The head list and the dispatch index are both derived from kFunctions, each built once on first
 * use.
 */
#include "library/functions_module.h"

#include <mutex>
#include <unordered_map>

#include "library/chinese_text.h"
#include "library/cookie_store.h"
#include "library/cpu_usage.h"
#include "library/encoding_functions.h"
#include "library/file_functions.h"
#include "library/function_error.h"
#include "library/general_functions.h"
#include "library/ini_file.h"
#include "library/mask_match.h"
#include "library/mid_str.h"
#include "library/processes.h"
#include "runtime/script_error.h"
#include "text/abs_path.h"
#include "text/app_path.h"
#include "text/file_name.h"
#include "text/gzip.h"
#include "text/split.h"
#include "text/url.h"

namespace leafcast {
namespace {

using Handler = TFunctions::Handler;

// One table row: the head text exactly as it is registered with the script engine, and the routine
// behind it.
struct Function {
  const char16_t* head;
  Handler handler;  // nullptr: registered without behaviour
};

// The items are moved into the array, so the caller's vector is consumed; an empty vector gives an
// empty array.
Variant TextArray(std::vector<Text> items) {
  VariantArray array;
  array.reserve(items.size());
  for (Text& item : items) array.emplace_back(std::move(item));
  return Variant(std::move(array));
}

// A name without "/" at its start and without ":" lies under the program
// folder; only then does saveini create the file's folder.
bool IsProgramRelative(TextView name) {
  // A leading "\" counts like "/", so "\x.ini", "/x.ini" and "C:x.ini" are not program-relative
  // while "cfg/x.ini" is.
  return !name.empty() && name.front() != u'/' && name.front() != u'\\' &&
         name.find(u':') == TextView::npos;
}

std::optional<TfsItem> FindScriptProc(TfsScript& scope, TextView name) {
  std::optional<TfsItem> item = scope.Find(name);
  // Only a script procedure counts; a name that resolves to anything else gives nullopt, so
  // funexists reports false for it.
  if (!item || !item->IsScriptProc()) return std::nullopt;
  return item;
}

Variant FunCall(TfsMethodCall& call, TfsScript& scope) {
  // Argument 0 is the procedure name, so the call's parameters 1 to 5 map to the procedure's
  // parameters 0 to 4. A missing procedure returns 0 without calling anything.
  std::optional<TfsItem> proc = FindScriptProc(scope, call.TextArg(0));
  if (!proc) return Variant(int32_t{0});
  Variant result(int32_t{0});
  try {
    // Parameters past the fifth keep their own declared defaults.
    for (int i = 0; i < proc->Count() && i < 5; ++i) proc->Param(i) = call.GetVParam(i + 1);
    // If Call throws, result stays 0; if the copy-back throws afterwards, result keeps the
    // procedure's value.
    result = proc->Call();
    // Copying back is what lets the var parameters P1 to P5 see changes the procedure made.
    for (int i = 0; i < proc->Count() && i < 5; ++i) call.SetVParam(i + 1, proc->Param(i));
  } catch (const ScriptError& e) {
    // Any other script error or library exception is swallowed, so funcall makes the calling
    // script fail only through a stop.
    if (e.stopped()) throw;  // a stop is not the procedure's error
  } catch (const std::exception&) {
  }
  return result;
}

Variant CreateObject(TfsMethodCall& call, TfsScript&) {
  // Always throws. The ProgID is converted to UTF-8 to join the std::string message, so the
  // script's run-time error names it.
  throw FunctionError("Automation objects do not exist on this system, ProgID: \"" +
                      TextToUtf8(call.TextArg(0)) + "\"");
}

Variant SaveIni(TfsMethodCall& call, TfsScript&) {
  const Text name = call.TextArg(0);
  // ForceFolder gets the name before AppFilePath and only when it is program-relative;
  // WriteIniString always gets the resolved path.
  if (IsProgramRelative(name)) ForceFolder(name, true);
  WriteIniString(AppFilePath(name), call.TextArg(1), call.TextArg(2), call.TextArg(3));
  return Variant(int32_t{0});
}

Variant Run(TfsMethodCall& call, TfsScript&) {
  // Argument 1 is waitover: when true, the file is run and waited for, with hiderun passed on;
  // when false, ShellOpen receives it and hiderun is not read.
  if (call.BooleanArg(1)) {
    RunAndWait(call.TextArg(0), call.BooleanArg(2));
  } else {
    ShellOpen(call.TextArg(0));
  }
  return Variant(int32_t{0});
}

Variant IntSortCall(TfsMethodCall& call, TfsScript&) {
  // The sorted copy replaces var parameter 0, which is how the script's array changes; a procedure
  // has no result, so 0 is returned.
  call.SetVParam(0, Variant(IntSort(call.ArrayArg(0))));
  return Variant(int32_t{0});
}

// The heads in their registration order; scripts and front-ends depend on
// both the texts and the order.
const Function kFunctions[] = {
    {u"function split(Source:string;SplitStr:string='||'):ArrayString",
     [](TfsMethodCall& c, TfsScript&) { return TextArray(Split(c.TextArg(0), c.TextArg(1))); }},
    {u"function implode(SplitStr:string='||';Source:ArrayString):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Implode(c.TextArg(0), c.ArrayArg(1))); }},
    {u"function replace(Source,OldStr,ToStr:string;icase:boolean=true;iglobal:boolean=true):"
     u"string",
     [](TfsMethodCall& c, TfsScript&) {
       // Arguments are read by position, so they follow the head's order: Source, OldStr, ToStr,
       // icase, iglobal.
       return Variant(ReplaceString(c.TextArg(0), c.TextArg(1), c.TextArg(2), c.BooleanArg(3),
                                    c.BooleanArg(4)));
     }},
    {u"function urlencode(Url:string;Utf8:boolean=false):string",
     [](TfsMethodCall& c, TfsScript&) {
       // The argument variant itself is passed rather than a text, so a byte string arrives with
       // its code page.
       return Variant(UrlEncodeValue(c.GetVParam(0), c.BooleanArg(1)));
     }},
    {u"function urldecode(Url:string):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(UrlDecodeValue(c.GetVParam(0))); }},
    {u"function base64encode(Source:string):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Base64EncodeValue(c.GetVParam(0))); }},
    {u"function base64decode(Source:string):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Base64DecodeValue(c.GetVParam(0))); }},
    {u"function Encrypt(Source:string;mKey: string=''):string",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(EncryptValue(c.TextArg(0), c.TextArg(1)));
     }},
    {u"function Decrypt(Source:string;mKey: string=''):string",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(DecryptValue(c.TextArg(0), c.TextArg(1)));
     }},
    {u"function escape(Source:string):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(JsEscape(c.TextArg(0))); }},
    {u"function unescape(Source:string):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(JsUnescape(c.TextArg(0))); }},
    {u"function gzdecode(Source:string):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GzDecodeValue(c.GetVParam(0))); }},
    {u"function gzencode(Source:string):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GzEncodeValue(c.GetVParam(0))); }},
    {u"function gzsavefile(FilePath:string;FileBody:string):String",
     [](TfsMethodCall& c, TfsScript&) {
       // The file body is taken as bytes through BytesArg, not as text.
       return Variant(GzSaveFile(c.TextArg(0), c.BytesArg(1).bytes));
     }},
    {u"function gzreadfile(FilePath:string):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GzReadFile(c.TextArg(0))); }},
    {u"function sqlquto(Sql:string);",
     [](TfsMethodCall& c, TfsScript&) { return Variant(SqlQuote(c.TextArg(0))); }},
    {u"function bytelength(S:string):Integer",
     [](TfsMethodCall& c, TfsScript&) { return Variant(ByteLength(c.TextArg(0))); }},
    {u"function high(Source:ArrayString):integer",
     [](TfsMethodCall& c, TfsScript&) {
       // The size is cast to int32_t before subtracting, so an empty array gives -1 and a single
       // element gives 0.
       return Variant(static_cast<int32_t>(c.ArrayArg(0).size()) - 1);
     }},
    {u"function low(Source:ArrayString):integer",
     [](TfsMethodCall&, TfsScript&) { return Variant(int32_t{0}); }},
    {u"function rand(loworhigh:integer;high:integer=-1):integer",
     [](TfsMethodCall& c, TfsScript&) {
       // A one-argument rand arrives with the second argument at the head's default of -1, which
       // RandomValue reads as the one-argument form.
       return Variant(RandomValue(c.IntegerArg(0), c.IntegerArg(1)));
     }},
    {u"function free(O:variant);", nullptr},
    {u"function md5(Source:string;Len:integer=32):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Md5Value(c.TextArg(0), c.IntegerArg(1))); }},
    {u"function md5file(FilePath:string;Len:integer=32):string",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(Md5FileValue(c.TextArg(0), c.IntegerArg(1)));
     }},
    {u"function funexists(Func:string):boolean",
     [](TfsMethodCall& c, TfsScript& scope) {
       // The name is looked up in the scope Run supplies, the calling script when there is one.
       return Variant(FindScriptProc(scope, c.TextArg(0)).has_value());
     }},
    {u"function funcall(Func:string;var P1:Variant='';var P2:Variant='';var P3:Variant='';"
     u"var P4:Variant='';var P5:Variant=''):Variant",
     FunCall},
    {u"function createobject(ID:string):Variant", CreateObject},
    {u"function utf8decode(Source:variant):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Utf8DecodeValue(c.GetVParam(0))); }},
    {u"function utf8encode(Source:variant):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(Utf8EncodeValue(c.GetVParam(0))); }},
    {u"function isset(_var:variant):boolean",
     [](TfsMethodCall& c, TfsScript& scope) {
       const Text name = c.TextArg(0);
       // An empty name is false without a lookup; otherwise any item the scope finds counts, not
       // only variables.
       return Variant(!name.empty() && scope.Find(name).has_value());
     }},
    {u"function ansistring(Source:String):ansistring",
     [](TfsMethodCall& c, TfsScript&) { return Variant(AnsiString(c.GetVParam(0))); }},
    {u"function getmidstr(Source:variant;StartStr, OverStr:string;CanSkipOver:boolean=false):"
     u"String",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(GetMidStr(c.TextArg(0), c.TextArg(1), c.TextArg(2), c.BooleanArg(3)));
     }},
    {u"function cutstr(Source:variant;StartStrOrStrLen:variant;OverStrOrExtStr:string='';"
     u"CanSkipOver:boolean=false):String",
     [](TfsMethodCall& c, TfsScript&) {
       // The first two arguments stay variants because StartStrOrStrLen may hold a number or a
       // text.
       return Variant(CutStr(c.GetVParam(0), c.GetVParam(1), c.TextArg(2), c.BooleanArg(3)));
     }},
    {u"function match(const aSource,aPattern:String;contact:string='||';maskhide:string='[*]';"
     u"maskmatch:string='(*)'):string;",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(
           MaskMatch(c.TextArg(0), c.TextArg(1), c.TextArg(2), c.TextArg(3), c.TextArg(4)));
     }},
    {u"function gb2big(str:string=''):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GbToBig(c.TextArg(0))); }},
    {u"function big2gb(str:string=''):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(BigToGb(c.TextArg(0))); }},
    {u"function full2half(str:string=''):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(FullToHalf(c.TextArg(0))); }},
    {u"function abspath(Url,Path:Variant):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(AbsPath(c.TextArg(0), c.TextArg(1))); }},
    {u"function readini(FilePath:string;Section:string;KeyName:string;Default:string=''):String",
     [](TfsMethodCall& c, TfsScript&) {
       // The file name goes through AppFilePath here as well, but readini never creates a folder,
       // unlike saveini.
       return Variant(
           ReadIniString(AppFilePath(c.TextArg(0)), c.TextArg(1), c.TextArg(2), c.TextArg(3)));
     }},
    {u"function saveini(FilePath:string;Section:string;KeyName:string;Value:string=''):String",
     SaveIni},
    {u"function gettickcount:integer",
     [](TfsMethodCall&, TfsScript&) { return Variant(TickCount()); }},
    {u"function getguid:String", [](TfsMethodCall&, TfsScript&) { return Variant(RandomGuid()); }},
    {u"function getdirs(SourcePath: String):string;",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetDirs(c.TextArg(0))); }},
    {u"function getfiles(SourcePath: String;ext:string='*'):variant",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetFiles(c.TextArg(0), c.TextArg(1))); }},
    {u"function selfile(const StartDir,Fitter:string;Mulit:boolean=false;"
     u"CheckFileExists:boolean=true):string",
     nullptr},
    {u"function seldir(const StartDir:string):string", nullptr},
    {u"function getfilesize(const FilePath:string):integer",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetFileSize(c.TextArg(0))); }},
    {u"function replacefilenamechars(const FileName:string):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(ReplaceFileNameChars(c.TextArg(0))); }},
    {u"function fileexists(FilePath: String):boolean;",
     [](TfsMethodCall& c, TfsScript&) { return Variant(FileExists(c.TextArg(0))); }},
    {u"function deletefile(FilePath: String):boolean;",
     [](TfsMethodCall& c, TfsScript&) { return Variant(DeleteFile(c.TextArg(0))); }},
    {u"function renamefile(OldFile: String;NewFile:string):boolean;",
     [](TfsMethodCall& c, TfsScript&) { return Variant(RenameFile(c.TextArg(0), c.TextArg(1))); }},
    {u"function getfiletime(FilePath:string;TimeType:integer=1;timezone:integer=-8):integer",
     [](TfsMethodCall& c, TfsScript&) {
       // When omitted, the head's defaults give time type 1 (last write) and timezone -8.
       return Variant(FileUnixTime(c.TextArg(0), c.IntegerArg(1), c.IntegerArg(2)));
     }},
    {u"function getfiledir(FilePath: String):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetFileDir(c.TextArg(0))); }},
    {u"function getfileext(FilePath: String):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetFileExt(c.TextArg(0))); }},
    {u"function getfilename(FilePath: String):string",
     [](TfsMethodCall& c, TfsScript&) { return Variant(GetFileName(c.TextArg(0))); }},
    {u"function getcookie(Url:string):string;",
     [](TfsMethodCall& c, TfsScript&) {
       // The cookie store sits under DataPath, which is converted to a filesystem path before
       // CookieStorePath sees it.
       return Variant(ReadUrlCookie(c.TextArg(0), CookieStorePath(TextToPath(DataPath()))));
     }},
    {u"function TIMESTAMP(timezone:integer=-8):integer;",
     [](TfsMethodCall& c, TfsScript&) { return Variant(LocalTimestamp(c.IntegerArg(0))); }},
    {u"function gettasklist(TaskString:string='';include:boolean=true):ArrayString",
     [](TfsMethodCall& c, TfsScript&) {
       return TextArray(TaskList(c.TextArg(0), c.BooleanArg(1)));
     }},
    {u"function gettaskexists(TaskString:String):Integer",
     [](TfsMethodCall& c, TfsScript&) { return Variant(TaskExists(c.TextArg(0))); }},
    {u"function getcpuuseage:double",
     [](TfsMethodCall&, TfsScript&) { return Variant(GetCpuUsagePercent()); }},
    {u"function savefile(SaveFile:string;Body:string;append:boolean=false):Boolean",
     [](TfsMethodCall& c, TfsScript&) {
       // savefile hands the body variant to SaveFileValue, which writes its bytes; savefile2 hands
       // it to SaveFile2Value, which writes its text.
       return Variant(SaveFileValue(c.TextArg(0), c.GetVParam(1), c.BooleanArg(2)));
     }},
    {u"function readfile(FilePath:string):String",
     [](TfsMethodCall& c, TfsScript&) { return Variant(ReadFileValue(c.TextArg(0))); }},
    {u"function savefile2(SaveFile:string;Body:string;append:boolean=false):Boolean",
     [](TfsMethodCall& c, TfsScript&) {
       return Variant(SaveFile2Value(c.TextArg(0), c.GetVParam(1), c.BooleanArg(2)));
     }},
    {u"function run(FilePath:string;waitover:boolean=false;hiderun:boolean=true);", Run},
    {u"procedure IntSort(var arr:array of integer);", IntSortCall},
    {u"function  InArray(avar:variant;arr:array of const);",
     [](TfsMethodCall& c, TfsScript&) { return Variant(InArray(c.TextArg(0), c.ArrayArg(1))); }},
};

// The upper-case name of a head: the word after "function" or "procedure".
Text HeadName(TextView head) {
  // Trace of "function  InArray(avar:...": the first space is at 8, the loop moves on to 10, the
  // name ends at "(" and becomes "INARRAY". "function gettickcount:integer" ends at ":" and gives
  // "GETTICKCOUNT"; a head with none of "(:;" takes the rest of the text.
  size_t begin = head.find(u' ');
  while (begin < head.size() && head[begin] == u' ') ++begin;
  size_t end = head.find_first_of(u"(:;", begin);
  Text name(head.substr(begin, end - begin));
  for (char16_t& c : name) {
    // Only ASCII letters are raised, which covers every name in the table.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  }
  return name;
}

const std::unordered_map<Text, Handler>& Dispatch() {
  // Built on first use, once, under the language's rules for local statics. Rows without a handler
  // are left out, so FindHandler gives nullptr for them; if a name repeated, emplace would keep
  // the first row.
  static const std::unordered_map<Text, Handler> table = [] {
    std::unordered_map<Text, Handler> t;
    for (const Function& f : kFunctions) {
      if (f.handler != nullptr) t.emplace(HeadName(f.head), f.handler);
    }
    return t;
  }();
  return table;
}

Handler FindHandler(const Text& name) {
  const auto& table = Dispatch();
  const auto it = table.find(name);
  // The lookup is exact and case-sensitive, so callers must pass the upper-case form HeadName
  // produces.
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

const std::vector<Text>& TFunctions::Heads() {
  // Copies the head texts in table order, once; the vector lives for the rest of the process.
  static const std::vector<Text> heads = [] {
    std::vector<Text> h;
    for (const Function& f : kFunctions) h.emplace_back(f.head);
    return h;
  }();
  return heads;
}

std::shared_ptr<TFunctions> TFunctions::Create(TfsScript& global_unit) {
  // Built with new rather than make_shared because the constructor is private.
  std::shared_ptr<TFunctions> module(new TFunctions(global_unit));
  // Clear runs first, so the constants, type and methods below are added to an empty unit.
  global_unit.Clear();
  global_unit.SyntaxType = u"JS";
  // Scripts look the initial script's declarations up in their own replay of
  // it, which only a global unit records.
  global_unit.IsGlobalUnit = true;
  global_unit.AddConst(u"SplitStr", u"String", Variant(u"||"));
  global_unit.AddConst(u"UseRegStr", u"String", Variant(u"(reg)"));
  global_unit.AddConst(u"MAXINT", u"Integer", Variant(int32_t{2147483647}));
  global_unit.AddType(u"ArrayString", TfsTypeKind::kArray);
  // Each head's handler is found once here rather than by name on every
  // call: a host call is a hot path of site scripts.
  for (const Text& head : Heads()) {
    Handler handler = FindHandler(HeadName(head));
    // Each callback holds its own copy of module, so the pointer Create returns may be dropped, as
    // RegisterFunctionsModule does.
    global_unit.AddMethod(head,
                          [module, handler](void*, const Text&, const Text&, TfsMethodCall& call) {
                            return module->Run(handler, call);
                          });
  }
  return module;
}

Variant TFunctions::CallMethod(const Text& name, TfsMethodCall& call) {
  // Here the name is resolved on every call, unlike in the callbacks Create registers.
  return Run(FindHandler(name), call);
}

Variant TFunctions::Run(Handler handler, TfsMethodCall& call) {
  if (handler == nullptr) return Variant(int32_t{0});
  // Names are looked up in the script that makes the call.
  TfsScript* caller = TfsScript::Current();
  // When Current gives null, the global unit this module was created on serves as the scope.
  return handler(call, caller ? *caller : global_unit_);
}

void RegisterFunctionsModule() {
  static std::once_flag once;
  // call_once keeps a repeated or concurrent call from adding the module twice.
  std::call_once(once, [] {
    TfsScript::AddModule([](TfsScript& global_unit) { TFunctions::Create(global_unit); });
  });
}

}  // namespace leafcast
