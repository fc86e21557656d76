/*
 * Compiles and runs scripts for TfsScript. Compile turns the source lines and their included units
 * into JavaScript through a front end, makes a fresh engine realm, runs the preludes and compiles
 * each unit, and Execute then runs the units. A script object is bound to the first thread that
 * uses it and works on that thread's engine context; other threads only set stop or interrupt
 * flags. Host names registered on a parent are seen by its children, and a parent run as the
 * global unit publishes its declarations and variable values for them.
 */
#include "runtime/fs_script.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "runtime/lang/front_end.h"
#include "runtime/lang/standard_front_ends.h"
#include "runtime/script_source.h"
#include "runtime/sm/js_context.h"
#include "runtime/sm/realm.h"

namespace leafcast {
namespace {

// Used as the unit name when an error or recorded unit carries none.
constexpr char16_t kGlobalUnitName[] = u"<global>";

// The module list and its lock are shared by every script in the process and are created on first
// use.
std::mutex& ModuleLock() {
  static std::mutex lock;
  return lock;
}
std::vector<TfsScript::Module>& Modules() {
  static std::vector<TfsScript::Module> modules;
  return modules;
}

// Anything that is not a regular file, such as a missing path or a directory, gives nullopt, so
// LoadUnit goes on to the next folder.
std::optional<Text> ReadTextFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return DecodeTextFileBytes(bytes.str());
}

void EnsureProcess() {
  static std::once_flag once;
  // A throw inside leaves the flag unset, so the next call tries again; BindThread turns such a
  // throw into a script error.
  std::call_once(once, [] {
    sm::EnsureEngine();
    lang::RegisterStandardFrontEnds();
  });
}

// The script object compiling, running or being called on this thread.
thread_local TfsScript* t_current = nullptr;

// Makes a script object Current() for a scope; nested scopes restore the
// outer one.
class CurrentScope {
 public:
  // The previous pointer is restored on exit, so a script that calls into another script gets
  // Current() back afterwards.
  explicit CurrentScope(TfsScript& script) : previous_(t_current) { t_current = &script; }
  ~CurrentScope() { t_current = previous_; }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  TfsScript* previous_;
};

Text Position(int line, int column) {
  return Utf8ToText(std::to_string(line) + ":" + std::to_string(column));
}

}  // namespace

// One per TfsScript. It answers the engine's callbacks (RealmOwner) and the front end's questions
// about host names (HostSignatures), and holds the realm, the host registry, the error fields and
// the flags that other threads set.
struct TfsScript::Impl final : sm::RealmOwner, lang::HostSignatures {
  explicit Impl(TfsScript& s) : self(s) {}

  TfsScript& self;
  HostRegistry registry;
  bool in_module = false;
  TfsScript* parent = nullptr;

  Text error_msg, error_pos, error_unit;

  // stop is set by Terminate from any thread. It is cleared when the outermost run ends, or
  // consumed by Execute or Call when no run was active. running counts nested runs, as when a host
  // method calls back into the script.
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  std::atomic<bool> interrupt_wanted{false};
  bool serving_interrupt = false;  // owning thread only

  // Also guards owner_thread, which is set together with the context.
  std::mutex context_lock;  // Terminate reads `context` from other threads
  std::shared_ptr<sm::JsContext> context;
  std::thread::id owner_thread;
  std::unique_ptr<sm::JsRealm> realm;
  // units and preludes are kept after compiling because RecordForChildren replays them.
  bool compiled = false;
  std::vector<SourceUnit> units;
  std::vector<std::string> preludes;

  // Children on other threads copy the shared_ptr under this lock, so a record they hold outlives
  // its replacement.
  mutable std::mutex record_lock;
  std::shared_ptr<const sm::GlobalUnitRecord> record;

  // --- RealmOwner ---------------------------------------------------------
  bool StopRequested() const override { return stop.load(std::memory_order_relaxed); }

  // The hook runs to the end before it may run again; a request made while it
  // runs (its own interrupt checks see it) is served by the loop here.
  void OnInterruptCheck() override {
    // The hook may itself run script code that reaches interrupt checks, and those calls return
    // here at once.
    if (serving_interrupt) return;
    // With no hook, a pending request is simply dropped.
    if (!self.OnInterrupt) {
      interrupt_wanted.store(false);
      return;
    }
    serving_interrupt = true;
    // exchange consumes one request per pass. A request made while the hook runs brings one more
    // pass, and a stop ends the loop.
    while (!stop.load() && interrupt_wanted.exchange(false)) {
      try {
        self.OnInterrupt(self);
      } catch (...) {
        // The hook's failures are its owner's; the script runs on.
      }
    }
    serving_interrupt = false;
  }

  const HostRegistry::Entry* FindHost(TextView name) const override {
    // The nearest registration wins, so a child's name hides the same name in its parent.
    for (const Impl* s = this; s; s = s->parent ? s->parent->impl_.get() : nullptr) {
      if (const auto* e = s->registry.Find(name)) return e;
    }
    return nullptr;
  }

  std::vector<const HostRegistry::Entry*> HostValues() const override {
    std::vector<const Impl*> chain;
    // The chain is root first, so a child's entry replaces its ancestor's under the same
    // lower-cased name, while the name keeps the place where it first appeared. Example: the
    // parent has X and Y and the child has x, which gives the child's x, then Y.
    for (const Impl* s = this; s; s = s->parent ? s->parent->impl_.get() : nullptr) {
      chain.insert(chain.begin(), s);
    }
    std::map<Text, const HostRegistry::Entry*> by_name;
    std::vector<Text> order;
    for (const Impl* s : chain) {
      for (const auto* e : s->registry.Ordered()) {
        // Only objects and values are listed; methods, classes and types are skipped.
        if (!e->object && !e->value) continue;
        Text key = LowerAscii(e->object ? e->object_name : e->value->name);
        if (!by_name.contains(key)) order.push_back(key);
        by_name[key] = e;
      }
    }
    std::vector<const HostRegistry::Entry*> out;
    for (const auto& key : order) out.push_back(by_name[key]);
    return out;
  }

  std::shared_ptr<const sm::GlobalUnitRecord> ParentRecord() const override {
    // Null also when the parent has not yet finished a run as the global unit, or after it was
    // cleared.
    if (!parent) return nullptr;
    std::lock_guard guard(parent->impl_->record_lock);
    return parent->impl_->record;
  }

  // --- HostSignatures -----------------------------------------------------
  std::optional<std::vector<bool>> VarParams(TextView name) const override {
    const auto* e = FindHost(name);
    // Names that are not host methods give nullopt, even when the name is known.
    if (!e || !e->method) return std::nullopt;
    return e->method->var_flags;
  }

  bool Knows(TextView name) const override {
    if (FindHost(name)) return true;
    const auto record = ParentRecord();
    if (!record) return false;
    const Text lower = LowerAscii(name);
    // Names a parent declared are matched case-insensitively, as host names are.
    for (const auto& unit : record->units)
      for (const auto& declared : unit.names)
        if (LowerAscii(declared) == lower) return true;
    return false;
  }

  // A parent that has not run yet has not told its names.
  bool KnowsAll() const override { return !parent || ParentRecord() != nullptr; }

  // --- helpers ------------------------------------------------------------
  void SetError(Text message, int line, int column, Text unit) {
    error_msg = std::move(message);
    // Positions are clamped to at least 1, so an error reported at 0:0 shows as "1:1".
    error_pos = Position(std::max(line, 1), std::max(column, 1));
    error_unit = std::move(unit);
  }

  void SetError(const sm::ErrorInfo& e) { SetError(e.message, e.line, e.column, e.file); }

  void ClearError() {
    error_msg.clear();
    error_pos.clear();
    error_unit.clear();
  }

  // Binds the script object to the calling thread's context.
  bool BindThread() {
    std::lock_guard guard(context_lock);
    if (context) {
      // The first successful bind fixes the owning thread. Every later call from another thread
      // fails with an error instead of touching this context.
      if (owner_thread == std::this_thread::get_id()) return true;
      SetError(u"the script object is used from a thread other than its own", 1, 1, Text());
      return false;
    }
    try {
      EnsureProcess();
      context = sm::JsContext::ForThisThread();
    } catch (const std::exception& e) {
      SetError(Utf8ToText(e.what()), 1, 1, Text());
      return false;
    }
    owner_thread = std::this_thread::get_id();
    return true;
  }

  bool NewRealm() {
    // The old realm goes first, so a failed creation leaves realm null and EnsureRealm builds
    // again next time.
    realm.reset();
    try {
      realm = std::make_unique<sm::JsRealm>(context, *this);
    } catch (const ScriptError& e) {
      SetError(e.message(), 1, 1, Text());
      return false;
    }
    sm::ErrorInfo error;
    if (!realm->Prepare(&error)) {
      SetError(error.message, error.line, error.column,
               error.file.empty() ? Text(kGlobalUnitName) : error.file);
      realm.reset();
      return false;
    }
    return true;
  }

  std::optional<Text> LoadUnit(const Text& name) {
    // When OnGetUnit is set, it replaces file lookup entirely, and false means the unit is not
    // found.
    if (self.OnGetUnit) {
      Text text;
      if (self.OnGetUnit(self, name, text)) return text;
      return std::nullopt;
    }
    // The name is tried as a path first, relative to the working directory unless it is absolute,
    // then under each IncludePath folder in order.
    std::filesystem::path path(TextToUtf8(name));
    if (auto text = ReadTextFile(path)) return text;
    for (const auto& folder : self.IncludePath) {
      if (auto text = ReadTextFile(std::filesystem::path(TextToUtf8(folder)) / path)) return text;
    }
    return std::nullopt;
  }

  bool Compile() {
    // compiled is set again only at the very end, so any failure below leaves it false and the
    // next Execute compiles again.
    compiled = false;
    ClearError();
    if (!BindThread()) return false;
    // Host code reached while the source is prepared sees this script as Current().
    CurrentScope current(self);
    PreparedSource source = PrepareSource(self.Lines, self.SyntaxType, *this,
                                          [this](const Text& name) { return LoadUnit(name); });
    if (!source.ok) {
      SetError(source.error, source.line, source.column, source.error_unit);
      return false;
    }
    if (!NewRealm()) return false;
    sm::ErrorInfo error;
    for (const auto& prelude : source.preludes) {
      if (!realm->RunPrelude(prelude, &error)) {
        SetError(error.message, error.line, error.column, u"prelude");
        return false;
      }
    }
    for (const auto& unit : source.units) {
      if (!realm->CompileUnit(unit.name, unit.js, &error)) {
        SetError(error);
        return false;
      }
    }
    // Units and preludes are replaced only after everything compiled, so a failed compile keeps
    // the last good ones.
    units = std::move(source.units);
    preludes = std::move(source.preludes);
    compiled = true;
    return true;
  }

  // Marks a run on this thread's context; the outermost run clears the stop
  // flag when it ends.
  class RunScope {
   public:
    explicit RunScope(Impl& impl) : impl_(impl), current_(impl.self) {
      // The context is told which script is running, so its stop and interrupt callbacks reach
      // this Impl.
      impl_.context->PushRunning(&impl_);
      impl_.running.fetch_add(1);
      // A request made just before the run began found nothing to interrupt.
      if (impl_.interrupt_wanted.load()) impl_.context->RequestInterrupt();
    }
    ~RunScope() {
      impl_.context->PopRunning();
      // Out-of-memory state is reset only when the outermost run ends, so a nested run's failure
      // still shows to the outer run.
      if (impl_.running.load() == 1) impl_.context->ResetOutOfMemory();
      // fetch_sub returns the old count, so 1 means this was the outermost run; the stop flag is
      // then cleared, and the next run starts fresh.
      if (impl_.running.fetch_sub(1) == 1) impl_.stop.store(false);
    }

   private:
    Impl& impl_;
    CurrentScope current_;
  };

  TfsRunResult Execute() {
    if (!compiled && !Compile()) return TfsRunResult::kError;
    if (!BindThread()) return TfsRunResult::kError;
    // A stop requested while nothing ran is consumed here, and the call returns kStopped without
    // running. Inside a nested run the flag is left for the engine.
    if (running.load() == 0 && stop.exchange(false)) return TfsRunResult::kStopped;
    sm::ErrorInfo error;
    bool ok = false;
    {
      RunScope scope(*this);
      ok = realm->RunUnits(&error);
    }
    // A stopped run is not an error, so the error fields keep their earlier content.
    if (!ok && error.stopped) return TfsRunResult::kStopped;
    if (!ok) {
      SetError(error);
      return TfsRunResult::kError;
    }
    // Only a successful run of a global unit publishes, so children see the values as they were at
    // the end of the last good run.
    if (self.IsGlobalUnit) RecordForChildren();
    return TfsRunResult::kDone;
  }

  // What children replay of this script: its declarations and the values its
  // variables hold now.
  void RecordForChildren() {
    // The record is built completely before it is published under the lock, so readers never see
    // half of one.
    auto r = std::make_shared<sm::GlobalUnitRecord>();
    r->preludes = preludes;
    for (const auto& unit : units) {
      sm::GlobalUnitRecord::Unit u{unit.name.empty() ? Text(kGlobalUnitName) : unit.name, {}, {}};
      // A unit whose declarations cannot be taken is left out of the record.
      if (!realm->Declarations(unit.js, &u.declarations, &r->variable_names)) continue;
      realm->DeclaredNames(unit.js, &u.names);
      r->units.push_back(std::move(u));
    }
    for (const auto& name : r->variable_names) {
      // Names whose value cannot be read have no entry in values.
      if (auto value = realm->ReadGlobal(name)) r->values[name] = std::move(*value);
    }
    std::lock_guard guard(record_lock);
    record = std::move(r);
  }

  bool EnsureRealm() {
    if (realm) return BindThread();
    // With source lines present, the script is compiled but not run. With none, an empty realm is
    // made, so host items and the parent record can still be reached.
    if (!self.Lines.empty()) return Compile();
    return BindThread() && NewRealm();
  }
};

// --- TfsItem ----------------------------------------------------------------

TfsItem::TfsItem(TfsScript* script, Kind kind, Text name, int count)
    : script_(script), kind_(kind), name_(std::move(name)), count_(count), params_(count) {}

Variant& TfsItem::Param(int i) {
  // The list grows on demand: Param(3) on an item of count 1 makes four slots, and the new ones
  // are default Variants.
  if (i >= static_cast<int>(params_.size())) params_.resize(i + 1);
  return params_[i];
}

Variant TfsItem::Call() {
  if (kind_ != Kind::kScriptProc)
    throw ScriptError(u"\"" + name_ + u"\" is not a script procedure");
  auto& impl = *script_->impl_;
  // The error text comes from whatever failed: binding, compiling or making the realm.
  if (!impl.EnsureRealm()) throw ScriptError(impl.error_msg);
  // The same stop handling as Execute, but as a ScriptError marked as stopped instead of a result
  // code.
  if (impl.running.load() == 0 && impl.stop.exchange(false)) throw ScriptError(u"stopped", true);
  sm::ErrorInfo error;
  Variant result;
  bool ok = false;
  {
    TfsScript::Impl::RunScope scope(impl);
    ok = impl.realm->CallFunction(name_, params_, &result, &error);
  }
  if (!ok && error.stopped) throw ScriptError(u"stopped", true);
  if (!ok) {
    // The error is recorded on the script and also thrown, so ErrorPos and ErrorUnit stay
    // available to the caller.
    impl.SetError(error);
    throw ScriptError(error.message);
  }
  return result;
}

// --- TfsScript ---------------------------------------------------------------

void InitScriptEngine() { EnsureProcess(); }
void SetScriptMemoryBudget(size_t bytes) { sm::SetMemoryBudget(bytes); }
size_t ProcessResidentBytes() { return sm::ProcessResidentBytes(); }

// Impl keeps a reference back to this object, so a TfsScript must not be copied or moved.
TfsScript::TfsScript() : impl_(std::make_unique<Impl>(*this)) {}

TfsScript::~TfsScript() {
  // Under the lock, so a Terminate or RequestInterrupt on another thread never reads the context
  // while it is being released; the realm, made on that context, goes first.
  std::lock_guard guard(impl_->context_lock);
  impl_->realm.reset();
  impl_->context.reset();
}

void TfsScript::AddMethod(TextView prototype, TfsMethodEvent event) {
  // The in_module flag marks registrations made by RunModules, which Clear keeps.
  impl_->registry.AddMethod(MakeHostMethod(prototype, std::move(event)), impl_->in_module);
}

TfsClassVariable& TfsScript::AddClass(TextView class_name, TextView ancestor) {
  return impl_->registry.AddClass(class_name, ancestor, impl_->in_module);
}

void TfsScript::AddObject(TextView name, ObjectHandle object) {
  impl_->registry.AddObject(name, std::move(object), impl_->in_module);
}

void TfsScript::AddVariable(TextView name, TextView type, Variant value) {
  // For type "string" in any case, a non-text value is stored as the result of VariantToText.
  if (LowerAscii(type) == u"string" && !value.IsText()) value = Variant(VariantToText(value));
  impl_->registry.AddValue(name, type, std::move(value), false, impl_->in_module);
}

void TfsScript::AddConst(TextView name, TextView type, Variant value) {
  impl_->registry.AddValue(name, type, std::move(value), true, impl_->in_module);
}

void TfsScript::AddType(TextView name, TfsTypeKind kind) {
  impl_->registry.AddType(name, kind, impl_->in_module);
}

// Every script that calls RunModules afterwards receives the module, whatever thread added it.
void TfsScript::AddModule(Module module) {
  std::lock_guard guard(ModuleLock());
  Modules().push_back(std::move(module));
}

void TfsScript::RunModules() {
  std::vector<Module> modules;
  {
    std::lock_guard guard(ModuleLock());
    // The list is copied and run outside the lock, so a module may itself call AddModule without
    // deadlocking on the non-recursive mutex.
    modules = Modules();
  }
  impl_->in_module = true;
  for (const auto& m : modules) m(*this);
  impl_->in_module = false;
}

void TfsScript::SetParent(TfsScript* parent) {
  // The cycle check runs before the link is set, so a rejected parent leaves the old one in place.
  for (TfsScript* p = parent; p; p = p->Parent()) {
    if (p == this) throw std::invalid_argument("a script cannot be its own global unit");
  }
  impl_->parent = parent;
  // The global unit is marked before script threads start, so the threads
  // that share it as their parent only read the flag.
  if (parent && !parent->IsGlobalUnit) parent->IsGlobalUnit = true;
}

TfsScript* TfsScript::Parent() const { return impl_->parent; }
const Text& TfsScript::ErrorMsg() const { return impl_->error_msg; }
const Text& TfsScript::ErrorPos() const { return impl_->error_pos; }
const Text& TfsScript::ErrorUnit() const { return impl_->error_unit; }

bool TfsScript::Compile() { return impl_->Compile(); }
TfsRunResult TfsScript::Execute() { return impl_->Execute(); }

void TfsScript::Terminate() {
  // The flag is set first, so a run that starts just after this still stops: either Execute
  // consumes the flag or the engine polls StopRequested. The context is asked directly only while
  // a run is active.
  impl_->stop.store(true);
  std::lock_guard guard(impl_->context_lock);
  if (impl_->context && impl_->running.load() > 0) impl_->context->RequestStop();
}

bool TfsScript::IsRunning() const { return impl_->running.load() > 0; }

void TfsScript::RequestInterrupt() {
  // The flag stays set, so RunScope raises the request again if the run begins only after this
  // call.
  impl_->interrupt_wanted.store(true);
  std::lock_guard guard(impl_->context_lock);
  if (impl_->context && impl_->running.load() > 0) impl_->context->RequestInterrupt();
}

// Per thread: null on a thread that is not compiling, running or calling a script.
TfsScript* TfsScript::Current() { return t_current; }

void TfsScript::Clear() {
  // The thread binding and the parent link stay. Module registrations also survive, so RunModules
  // need not be called again.
  impl_->realm.reset();
  impl_->compiled = false;
  impl_->units.clear();
  impl_->preludes.clear();
  impl_->ClearError();
  impl_->registry.ClearNonModule();
  impl_->stop.store(false);
  Lines.clear();
  {
    std::lock_guard guard(impl_->record_lock);
    // Children then report KnowsAll as false until this script runs again as the global unit.
    impl_->record.reset();
  }
}

std::optional<TfsItem> TfsScript::Find(TextView name) {
  if (!impl_->EnsureRealm()) return std::nullopt;
  // Realm globals come first. A global that is also a host entry falls through, so host items keep
  // their own kind.
  if (auto found = impl_->realm->FindGlobal(name)) {
    if (found->script_function) {
      return TfsItem(this, TfsItem::Kind::kScriptProc, found->name, found->arity);
    }
    if (!impl_->FindHost(found->name)) {
      return TfsItem(this, TfsItem::Kind::kVariable, found->name, 0);
    }
  }
  // Host entries are checked in a fixed order: method, class, object, value, and otherwise type.
  const auto* e = impl_->FindHost(name);
  if (!e) return std::nullopt;
  if (e->method) {
    return TfsItem(this, TfsItem::Kind::kHostMethod, e->method->proto.name,
                   static_cast<int>(e->method->proto.params.size()));
  }
  if (e->klass) return TfsItem(this, TfsItem::Kind::kClass, e->klass->Name(), 0);
  if (e->object) return TfsItem(this, TfsItem::Kind::kObject, e->object_name, 0);
  if (e->value) {
    return TfsItem(this, e->value->is_const ? TfsItem::Kind::kConst : TfsItem::Kind::kVariable,
                   e->value->name, 0);
  }
  return TfsItem(this, TfsItem::Kind::kType, e->type_name, 0);
}

Variant TfsScript::GetVariables(TextView name) {
  if (!impl_->EnsureRealm()) return Variant();
  // The exact name is tried first, then the name FindGlobal resolves it to. A failed realm or an
  // unknown name gives an empty Variant.
  if (auto value = impl_->realm->ReadGlobal(name)) return *value;
  if (auto found = impl_->realm->FindGlobal(name)) {
    if (auto value = impl_->realm->ReadGlobal(found->name)) return *value;
  }
  return Variant();
}

}  // namespace leafcast
