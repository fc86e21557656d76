#pragma once

// One script object's global in its thread's context: host names resolved
// without regard to case, host objects as proxies, compiled units, errors.
// Internal to the engine facade.

#include <js/Promise.h>
#include <jsapi.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/host_registry.h"
#include "runtime/sm/js_context.h"
#include "runtime/sm/rooted.h"

namespace leafcast::sm {

// What the realm learned from a global unit's script, for replaying it in
// every child: its units reduced to declarations (lines kept), the front-end
// preludes, and the values its variables had when its last run ended.
struct GlobalUnitRecord {
  struct Unit {
    Text name;
    Text declarations;
    std::vector<Text> names;  // declared at its top level
  };
  std::vector<std::string> preludes;
  std::vector<Unit> units;
  std::vector<Text> variable_names;
  std::map<Text, Variant> values;
};

// The script object behind a realm.
class RealmOwner : public StopSource {
 public:
  // A host name here or in the global units above, without regard to case.
  virtual const HostRegistry::Entry* FindHost(TextView name) const = 0;
  // Host objects, variables and constants to define eagerly, outermost first.
  virtual std::vector<const HostRegistry::Entry*> HostValues() const = 0;
  virtual std::shared_ptr<const GlobalUnitRecord> ParentRecord() const = 0;
};

struct ErrorInfo {
  Text message;
  int line = 0;
  int column = 0;
  Text file;
  bool stopped = false;
};

class JsRealm {
 public:
  // Throws ScriptError when the global or its prelude cannot be made.
  JsRealm(std::shared_ptr<JsContext> context, RealmOwner& owner);
  ~JsRealm();
  JsRealm(const JsRealm&) = delete;
  JsRealm& operator=(const JsRealm&) = delete;

  JSContext* cx() const { return context_->cx(); }
  JsContext& context() const { return *context_; }
  JSObject* global() const { return *global_; }
  RealmOwner& owner() const { return owner_; }

  // The realm of the code running now (natives and hooks use it).
  static JsRealm* Current(JSContext* cx);
  static JsRealm* OfObject(JSObject* obj);

  // Runs front-end preludes and the parent's replayed declarations.
  bool Prepare(ErrorInfo* error);
  // Compiles a unit, to run later in the order compiled.
  bool CompileUnit(const Text& file_name, const Text& js, ErrorInfo* error);
  void DropUnits();
  bool RunPrelude(const std::string& utf8, ErrorInfo* error);
  // Runs every compiled unit in order. False with `error` filled (or
  // error->stopped) when one fails.
  bool RunUnits(ErrorInfo* error);

  // A global name's value (let/const included); nullopt when not declared.
  // `name` must be an identifier: nothing else is evaluated.
  std::optional<Variant> ReadGlobal(TextView name);
  // What a global name is: a script function (with its parameter count), a
  // host name, or another value; case-insensitive fallback over own names.
  struct Found {
    Text name;
    bool script_function = false;
    int arity = 0;
  };
  std::optional<Found> FindGlobal(TextView name);
  // Calls a global script function with the given parameters. A parameter
  // the function takes by reference (a front-end's routine) is passed as a box
  // and its final value is read back into `params`; so are arrays the
  // function changed in place.
  bool CallFunction(const Text& name, std::vector<Variant>& params, Variant* result,
                    ErrorInfo* error);

  // Reduces a script to its declarations (see GlobalUnitRecord).
  bool Declarations(const Text& js, Text* declarations, std::vector<Text>* variable_names);
  // The names a script declares at its top level: functions, classes, variables.
  void DeclaredNames(const Text& js, std::vector<Text>* names);

  // Host objects: proxies over a handle, by class.
  bool WrapObject(const ObjectHandle& handle, JS::MutableHandleValue out);
  bool MakeIndexer(JS::HandleObject ref, JS::HandleString name, JS::MutableHandleValue out);
  const TfsClassVariable* FindClass(TextView name) const;

  // A host event's error becomes a script exception whose message is the
  // event's own; it is recognised again when it ends the run.
  void ThrowHostError(const Text& message);
  void Keep(std::shared_ptr<const void> entry) { keep_alive_.push_back(std::move(entry)); }
  void SetParentRecord(std::shared_ptr<const GlobalUnitRecord> r) { record_ = std::move(r); }
  const GlobalUnitRecord* ParentRecordData() const { return record_.get(); }

  // Stop checks for natives.
  bool StopRequested() const { return context_->AnyStopRequested() || context_->OutOfMemory(); }

  // Fills `error` from the pending exception (or marks a stop when none).
  // `source`: the text a compile error is in, to count its column in UTF-16
  // units.
  void CaptureError(ErrorInfo* error, bool compile_error, TextView source = {});

 private:
  bool DefineHostValues();
  static void OnPromiseRejection(JSContext* cx, bool muted, JS::HandleObject promise,
                                 JS::PromiseRejectionHandlingState state, void* data);
  // Marks the parameters the script function `fn` takes by reference.
  bool RefParams(JS::HandleValue fn, std::vector<bool>* by_ref);
  bool ReplayParent(ErrorInfo* error);

  std::shared_ptr<JsContext> context_;
  RealmOwner& owner_;
  // A compacting collection may move the global: always read it from its root.
  JS::PersistentRooted<JSObject*>* global_ = nullptr;
  RootList<JSObject*> objects_;
  RootList<JSScript*> scripts_;
  std::vector<Text> script_names_;
  std::vector<Text> sources_;
  RootList<JS::Value> values_;
  // Rejected promises with no handler yet, oldest first.
  RootList<JSObject*> unhandled_rejections_;
  JS::PersistentRooted<JS::Value>* last_host_error_ = nullptr;
  Text last_host_message_;
  JS::PersistentRooted<JSObject*>* wrap_ = nullptr;
  JS::PersistentRooted<JSObject*>* indexer_ = nullptr;
  JS::PersistentRooted<JSObject*>* decls_only_ = nullptr;
  JS::PersistentRooted<JSObject*>* decl_names_ = nullptr;
  JS::PersistentRooted<JSObject*>* ref_params_ = nullptr;
  std::vector<std::shared_ptr<const void>> keep_alive_;
  std::shared_ptr<const GlobalUnitRecord> record_;
  std::optional<std::vector<Text>> declared_names_;
};

// Natives and hooks (host_natives.cpp).
bool ResolveGlobal(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved);
// Host functions and classes named like a standard global (without regard to
// case) replace it under the standard spelling; other spellings resolve to
// them through ResolveGlobal.
bool DefineHostShadows(JSContext* cx, JsRealm& realm, JS::HandleObject global);
bool DefineHostNatives(JSContext* cx, JS::HandleObject global,
                       JS::MutableHandleValueVector natives);
const JSClass* HostRefClass();
// True for the natives behind host functions and host classes.
bool IsHostFunction(JSObject* fn);
// The handle behind a host proxy, when `obj` is one.
std::optional<ObjectHandle> HostHandleOf(JSObject* obj);

}  // namespace leafcast::sm
