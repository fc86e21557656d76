#pragma once

// TfsScript: one script object, compiled and run by the JavaScript engine.
//
// Threads. A script object compiles and runs on one thread, the one that first
// calls Compile, Execute, Find or GetVariables; destroy it on that thread too.
// Terminate and IsRunning may be called from any thread. Each thread has its
// own JavaScript context (sm::JsContext); each script object has its own
// global.
//
// Registration. Register names before Compile: AddMethod (a Pascal-form
// prototype text and an event), AddClass (then its members), AddObject,
// AddVariable, AddConst, AddType. Scripts see host names without regard to
// case (`LG`, `Lg`, `lg` are one function; `_get.responsecode` reads the
// property `ResponseCode`); a class name also casts (`TRegExp(o).MatchCount`)
// and constructs (`new TRegExp('a', 'b')`). Names a script declares keep the
// language's own rules.
//
// Values. Arguments and results are leafcast::Variant. A byte string handed to
// a script stays bytes (with its code page) while it is passed straight back
// to a host function, and is text for everything else. Whole numbers that the
// engine holds as doubles arrive as integers.
//
// Global unit. A script object set as Parent of others is their global unit:
// its registrations, and the functions, variables and constants its script
// declares, are visible in every child; its top-level code runs only once,
// in its own Execute. Children see its variables with the values they had when
// its last Execute ended. Set IsGlobalUnit before that Execute (SetParent sets
// it too): only a global unit records its declarations, which costs a parse.
//
// Current script. While a script object compiles, runs or is called on a
// thread, Current() on that thread is that object (the innermost one when
// runs nest), so a host event registered on the global unit can look names
// up in the script that called it.
//
// Interrupts. Another thread may ask for RequestInterrupt(): the owning
// thread then runs OnInterrupt at the engine's next interrupt check (a loop
// head or a call), also inside a loop that calls no host function, or at the
// start of its next run. Terminate wins over it.
//
// Errors. Compile returns false and fills ErrorMsg, ErrorPos ("line:column",
// both from 1) and ErrorUnit (empty for the main text, else the unit's name).
// Execute reports a run-time error the same way; an exception thrown by a host
// event is such an error (its message is the exception's). A stopped script is
// not an error.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/host_registry.h"
#include "runtime/script_call.h"
#include "runtime/script_error.h"
#include "text/variant.h"

namespace leafcast {

class TfsScript;

// Sets the engine up for the process: call once from the main thread before
// any script runs (later calls do nothing; the first script object calls it
// itself if nobody did).
void InitScriptEngine();

// The engine caps each context's own heap near 1 GiB, but not the storage of
// big arrays and strings; when the process grows past this many bytes, the
// script whose collection notices it ends with "out of memory". 0 restores the
// default (three quarters of the memory the process may use, at most 4 GiB).
void SetScriptMemoryBudget(size_t bytes);
size_t ProcessResidentBytes();

// An item found by TfsScript::Find.
class TfsItem {
 public:
  enum class Kind { kScriptProc, kHostMethod, kVariable, kConst, kClass, kObject, kType };

  Kind kind() const { return kind_; }
  const Text& Name() const { return name_; }
  bool IsScriptProc() const { return kind_ == Kind::kScriptProc; }

  // For procedures and functions: the number of declared parameters, and the
  // parameters to call with (unassigned ones take the procedure's defaults).
  int Count() const { return count_; }
  Variant& Param(int i);
  const std::vector<Variant>& Params() const { return params_; }

  // Runs a script procedure with Params() on the script's thread and returns
  // its result; arrays the procedure changed in place come back in Params().
  // Throws ScriptError when the procedure fails or the script is stopped, and
  // when the item is not a script procedure.
  Variant Call();

 private:
  friend class TfsScript;
  TfsItem(TfsScript* script, Kind kind, Text name, int count);

  TfsScript* script_;
  Kind kind_;
  Text name_;
  int count_ = 0;
  std::vector<Variant> params_;
};

enum class TfsRunResult { kDone, kStopped, kError };

class TfsScript {
 public:
  TfsScript();
  ~TfsScript();
  TfsScript(const TfsScript&) = delete;
  TfsScript& operator=(const TfsScript&) = delete;

  // Host supplies an included unit's text: (script, unit name, text out).
  // Return false when there is no such unit.
  using GetUnitEvent = std::function<bool(TfsScript& sender, const Text& unit_name, Text& text)>;

  // --- registration (see the header comment) -------------------------------
  // AddMethod throws std::invalid_argument for a text that is not a prototype.
  void AddMethod(TextView prototype, TfsMethodEvent event);
  TfsClassVariable& AddClass(TextView class_name, TextView ancestor);
  // The object's class_name must name a class registered here or in Parent.
  void AddObject(TextView name, ObjectHandle object);
  // A variable the script may read and assign; type "string" turns the value
  // into text, other types keep it.
  void AddVariable(TextView name, TextView type, Variant value);
  void AddConst(TextView name, TextView type, Variant value);
  void AddType(TextView name, TfsTypeKind kind);

  // Modules: process-wide registration callbacks. RunModules calls each once
  // against this script; what they register survives Clear.
  using Module = std::function<void(TfsScript&)>;
  static void AddModule(Module module);
  void RunModules();

  // --- properties ---------------------------------------------------------
  Text Lines;
  // "js" unless the script's first line is "#language NAME".
  Text SyntaxType = u"js";
  // Folders tried for `#include "NAME"` when OnGetUnit is not set.
  std::vector<Text> IncludePath;
  GetUnitEvent OnGetUnit;
  // Identifier characters 128..255 allowed (always true for the JS dialect).
  bool ExtendedCharset = false;
  // This script object serves as the global unit of others (see above).
  bool IsGlobalUnit = false;
  // Runs on the owning thread at an interrupt check after RequestInterrupt,
  // while the script runs; it may use Find, Call and GetVariables. It is not
  // run again inside itself: a request made meanwhile is served when it
  // returns. Its exceptions are dropped.
  std::function<void(TfsScript& script)> OnInterrupt;

  void SetParent(TfsScript* parent);
  TfsScript* Parent() const;

  const Text& ErrorMsg() const;
  const Text& ErrorPos() const;
  const Text& ErrorUnit() const;

  // --- running ------------------------------------------------------------
  // Translates, resolves units and compiles Lines. False on error.
  bool Compile();
  // Runs the compiled main block (compiling first if needed).
  TfsRunResult Execute();
  // Stops the running script at once (also inside a loop that calls no host
  // function); if it is not running, its next run stops before it starts.
  // Any thread.
  void Terminate();
  bool IsRunning() const;
  // Asks the owning thread to run OnInterrupt soon without stopping the
  // script. Any thread.
  void RequestInterrupt();
  // The script object compiling, running or being called on this thread;
  // nullptr when none.
  static TfsScript* Current();
  // Drops the code, the errors and the registrations that no module made.
  void Clear();

  // --- lookup -------------------------------------------------------------
  // The item of that name visible to the script (its own declarations, then
  // host names, then the global unit), without regard to case; nullopt when
  // none. Compiles first if needed.
  std::optional<TfsItem> Find(TextView name);
  // A script variable's current value; unassigned when there is none.
  Variant GetVariables(TextView name);

  struct Impl;

 private:
  friend class TfsItem;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leafcast
