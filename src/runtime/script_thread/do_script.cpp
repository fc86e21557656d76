#include "runtime/script_thread/do_script.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <set>

#include "runtime/prototype.h"
#include "runtime/script_thread/archive_builtins.h"
#include "runtime/script_thread/foreign_code.h"
#include "runtime/script_thread/http_builtins.h"
#include "runtime/script_thread/http_get_class.h"
#include "runtime/script_thread/main_thread.h"
#include "runtime/script_thread/output_builtins.h"
#include "runtime/script_thread/protected_script.h"
#include "runtime/script_thread/reg_exp_class.h"
#include "runtime/script_thread/regex_builtins.h"
#include "runtime/script_thread/script_dialogs.h"
#include "runtime/script_thread/script_list_lock.h"
#include "runtime/script_thread/sub_threads.h"
#include "runtime/script_thread/text_builtins.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/regex_routines.h"
#include "text/stop_check.h"

namespace leafcast {
namespace {

std::atomic<TfsScript*> g_global_unit{nullptr};
std::atomic<uint64_t> g_next_serial{1};

// Every script thread object from construction to destruction, so that a
// handle a script kept is checked before it is used.
struct LiveThreads {
  std::mutex mutex;
  std::condition_variable freed;
  std::set<const TDoScript*> alive;
  int count = 0;    // objects not yet freed
  int running = 0;  // bodies whose thread has not exited yet
};
LiveThreads& Live() {
  static auto* live = new LiveThreads;
  return *live;
}

// Counts a body's thread until it has exited. Made at the start of the body,
// before the thread's JavaScript context, so it is destroyed after that
// context: once it is gone the thread no longer touches the engine, and the
// process may shut the engine down.
struct ThreadExitNotice {
  ThreadExitNotice() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    ++live.running;
  }
  ~ThreadExitNotice() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    --live.running;
    live.freed.notify_all();
  }
};

int64_t TickMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Script file names are taken as written, relative to the current folder;
// "\" separates like "/".
std::filesystem::path ScriptFilePath(const Text& name) {
  Text local = name;
  std::replace(local.begin(), local.end(), u'\\', u'/');
  return TextToPath(local);
}

bool FileExists(const Text& name) {
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(ScriptFilePath(name), ec);
}

// The first include folder holding `name`, joined to it; nullopt when none.
std::optional<Text> FindInFolders(const std::vector<Text>& folders, const Text& name) {
  for (Text folder : folders) {
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
    if (FileExists(folder + name)) return folder + name;
  }
  return std::nullopt;
}

Text VariableType(const Variant& value) {
  if (value.Is<int32_t>()) return u"integer";
  if (value.Is<bool>()) return u"boolean";
  if (value.IsArray()) return u"Array";
  return u"string";
}

using BuiltinMap = std::map<Text, Variant (*)(TDoScript&, TfsMethodCall&)>;

// The built-in tables in registration order.
std::vector<const BuiltinTable*> AllBuiltinTables() {
  return {&RegexBuiltins(),           &OutputBuiltins(), &HttpBuiltins(),
          &ProtectedScriptBuiltins(), &TextBuiltins(),   &SubThreadBuiltins(),
          &ForeignCodeBuiltins(),     &ArchiveBuiltins()};
}

const BuiltinMap& Builtins() {
  static const BuiltinMap map = [] {
    BuiltinMap m;
    for (const BuiltinTable* table : AllBuiltinTables()) {
      for (const auto& f : *table) m[UpperAscii(ParsePrototype(f.prototype).name)] = f.run;
    }
    return m;
  }();
  return map;
}

}  // namespace

void SetGlobalUnit(TfsScript* global_unit) { g_global_unit.store(global_unit); }
TfsScript* GlobalUnit() { return g_global_unit.load(); }

std::vector<Text> ScriptThreadPrototypes() {
  std::vector<Text> prototypes;
  for (const BuiltinTable* table : AllBuiltinTables()) {
    for (const auto& f : *table) prototypes.emplace_back(f.prototype);
  }
  return prototypes;
}

TDoScript::TDoScript(const Text& source, Text thread_name, Text start_callback, Text end_callback,
                     TDoScript* parent)
    : thread_name_(std::move(thread_name)),
      start_callback_(std::move(start_callback)),
      end_callback_(std::move(end_callback)),
      parent_(parent),
      serial_(g_next_serial.fetch_add(1)) {
  SetFreeOnTerminate(true);
  scripter_ = std::make_unique<TfsScript>();
  scripter_->ExtendedCharset = true;
  // A script busy in a loop that calls no built-in serves handed-over work
  // at its script object's next interrupt check. The queue calls this under
  // its lock and never after Close, which the destructor calls before the
  // script object goes.
  requests_->SetOnQueued([this] {
    std::lock_guard lock(scripter_mutex_);
    if (scripter_) scripter_->RequestInterrupt();
  });
  THttpThread::OnTerminate = [this](THttpThread&) {
    if (OnTerminateNotify) InvokeOnMainThread([this] { OnTerminateNotify(*this); });
  };
  {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    live.alive.insert(this);
    ++live.count;
  }
  if (FileExists(source)) {
    LoadFile(source);
  } else {
    source_ = source;
  }
}

TDoScript::~TDoScript() {
  // Deleted by another thread (never started, or not freeing itself): the
  // body must be over before its members go.
  if (!OnOwnThread()) StopAndWait();
  EndWithParent();
  {
    // From here on a handle a script kept to this thread reads as gone.
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    live.alive.erase(this);
  }
  requests_->Close();
  {
    std::lock_guard lock(scripter_mutex_);
    scripter_.reset();
  }
  {
    std::lock_guard lock(ScriptListLock());
    for (TDoScript* sub : all_thread_) {
      sub->parent_ = nullptr;
      sub->listed_in_ = nullptr;
    }
    all_thread_.clear();
  }
  regexp_.reset();
  all_regexp_.clear();
  auto& live = Live();
  std::lock_guard lock(live.mutex);
  --live.count;
  live.freed.notify_all();
}

int TDoScript::LiveCount() {
  auto& live = Live();
  std::lock_guard lock(live.mutex);
  return live.count + live.running;
}

bool TDoScript::WaitAllFreed(std::chrono::milliseconds timeout) {
  auto& live = Live();
  std::unique_lock lock(live.mutex);
  return live.freed.wait_for(lock, timeout, [&] { return live.count + live.running == 0; });
}

void TDoScript::StopAll() {
  auto& live = Live();
  // Held across the walk: a thread leaves `alive` under it before its
  // members go, so every listed one can be stopped. The call is not virtual:
  // a listed thread may be inside a derived class's destructor, whose vtable
  // is being rewritten, while this class's members are still whole. The list
  // lock comes first, as Stop takes it for sub-threads and a thread can be
  // created while it is held: the other order could deadlock.
  std::lock_guard list_lock(ScriptListLock());
  std::lock_guard lock(live.mutex);
  for (const TDoScript* thread : live.alive) const_cast<TDoScript*>(thread)->TDoScript::Stop();
}

void TDoScript::LoadFile(Text file) {
  if (!FileExists(file) && file.find(u':') == Text::npos) {
    if (auto found = FindInFolders(scripter_->IncludePath, file)) file = *found;
  }
  now_file_path_ = file;
  if (OnDecryptScript) {
    OnDecryptScript(file, source_);
    return;
  }
  if (!FileExists(file)) return;
  try {
    source_ = OpenScriptBytes(ReadFileBytes(ScriptFilePath(file)));
  } catch (const FileError&) {
    // Unreadable: Source keeps its value, as for a missing file.
  }
}

void TDoScript::Execute() {
  thread_local ThreadExitNotice exit_notice;
  body_thread_.store(std::this_thread::get_id());
  // Long matching and file reads below the script layer end on a stop too.
  ScopedStopCheck stop_check([this] { return Terminated(); });
  run_start_time_ = TickMs();
  TfsScript& script = *scripter_;
  try {
    regexp_ = CreateRegExp();
    if (OnIncludePath) {
      std::vector<Text> folders;
      OnIncludePath(folders);
      script.IncludePath.insert(script.IncludePath.end(), folders.begin(), folders.end());
    }
    script.OnGetUnit = [this](TfsScript&, const Text& name, Text& text) {
      return GetUnit(name, text);
    };
    script.SetParent(GlobalUnit());
    RegisterBuiltins();
    script.SyntaxType = u"js";
    script.AddVariable(u"_ThreadName", u"string", thread_name_);
    script.AddVariable(u"_ScriptPath", u"string", now_file_path_);
    DefineInitVariables();
    script.Lines = source_;
  } catch (const std::exception& e) {
    // A host hook that fails leaves a script that cannot run; say why.
    run_result_ = ScriptRunResult::kRunError;
    LG(Utf8ToText(e.what()));
    return;
  }

  script.OnInterrupt = [this](TfsScript&) { ServeRequests(); };
  requests_->Open();
  bool unit_missing = false;
  if (!script.Compile()) {
    unit_missing = Terminated();
    if (!unit_missing) LG(CompileErrorLine());
    script.Terminate();
    run_result_ = ScriptRunResult::kCompileError;
  } else {
    switch (script.Execute()) {
      case TfsRunResult::kDone:
        run_result_ = ScriptRunResult::kDone;
        break;
      case TfsRunResult::kStopped:
        run_result_ = ScriptRunResult::kStopped;
        break;
      case TfsRunResult::kError:
        run_result_ = ScriptRunResult::kRunError;
        run_error_unit_ = script.ErrorUnit();
        run_error_line_ = 0;
        for (char16_t c : script.ErrorPos()) {
          if (c < u'0' || c > u'9') break;
          run_error_line_ = run_error_line_ * 10 + (c - u'0');
        }
        LG(script.ErrorMsg());
        break;
    }
  }
  requests_->Close();
  if (run_result_ != ScriptRunResult::kCompileError) ReadEndVariables();
}

void TDoScript::ReadEndVariables() {
  for (const Text& name : EndVariableNames) {
    try {
      end_variables_[name] = scripter_->GetVariables(name);
    } catch (const std::exception&) {
      end_variables_[name] = Variant();
    }
  }
}

void TDoScript::DefineInitVariables() {
  if (!InitVariable.IsArray()) return;
  const VariantArray& pairs = InitVariable.Array();
  for (size_t i = 0; i < pairs.size(); i += 2) {
    if (i + 1 >= pairs.size() || pairs[i + 1].IsUnassigned()) continue;
    const Variant& value = pairs[i + 1];
    scripter_->AddVariable(VariantToText(pairs[i]), VariableType(value), value);
  }
}

void TDoScript::RegisterBuiltins() {
  TfsScript& script = *scripter_;
  RegisterHttpGetClass(script.AddClass(u"ThttpGet", u"TObject"), *this);
  TfsClassVariable& thread_class = script.AddClass(u"TDoScripter", u"TObject");
  thread_class.AddProperty(u"ThreadName", u"string",
                           [](void* instance, const Text&, const Text&) -> Variant {
                             auto& live = Live();
                             std::lock_guard lock(live.mutex);
                             auto* target = static_cast<const TDoScript*>(instance);
                             if (!live.alive.contains(target)) return Text();
                             return target->ThreadName();
                           });
  thread_class.AddMethod(
      u"function VARS(varname:string):variant",
      [this](void* instance, const Text&, const Text& name, TfsMethodCall& call) {
        return ScripterMethod(instance, name, call);
      });
  RegisterRegExpClass(script.AddClass(u"TRegExp", u"TObject"), *this);
  auto event = [this](void* instance, const Text& class_name, const Text& name,
                      TfsMethodCall& call) { return CallMethod(instance, class_name, name, call); };
  for (const BuiltinTable* table : AllBuiltinTables()) {
    for (const auto& f : *table) script.AddMethod(f.prototype, event);
  }
  if (OnAddMethod) OnAddMethod(script);
  script.AddObject(u"_Get", ObjectHandle{this, u"ThttpGet"});
  script.AddObject(u"_RegExp", ObjectHandle{regexp_.get(), u"TRegExp"});
}

Variant TDoScript::CallMethod(void*, const Text&, const Text& name, TfsMethodCall& call) {
  ServeRequests();
  const auto& builtins = Builtins();
  auto it = builtins.find(name);
  if (it == builtins.end()) return Text();
  return it->second(*this, call);
}

Variant TDoScript::ScripterMethod(void* instance, const Text& name, TfsMethodCall& call) {
  ServeRequests();
  if (name != u"VARS") return Text();
  auto* target = static_cast<TDoScript*>(instance);
  Text variable = call.TextArg(0);
  if (target == this) return scripter_->GetVariables(variable);
  std::shared_ptr<ThreadRequests> requests;
  {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    if (!live.alive.contains(target)) return Variant();
    requests = target->requests_;
  }
  // Runs on the target's own thread, which is alive while it serves.
  Variant result;
  requests->Call(
      [target, variable, &result] { result = target->scripter_->GetVariables(variable); },
      requests_.get());
  return result;
}

bool TDoScript::GetUnit(const Text& unit_name, Text& unit_text) {
  Text path = unit_name;
  if (!FileExists(path)) {
    if (auto found = FindInFolders(scripter_->IncludePath, unit_name)) path = *found;
  }
  if (path.empty()) {
    unit_text.clear();
    return true;
  }
  try {
    unit_text = DecodeTextFileBytes(ReadFileBytes(ScriptFilePath(path)));
    return true;
  } catch (const FileError&) {
    LG(path + T("：单元不存在！请检查"));
    Stop();
    return false;
  }
}

Text TDoScript::CompileErrorLine() const {
  Text line = thread_name_;
  if (!scripter_->ErrorUnit().empty()) line += u" - " + scripter_->ErrorUnit();
  Text position;
  for (char16_t c : scripter_->ErrorPos()) {
    if (c == u':') {
      position += T(" 行,第 ");
    } else {
      position += c;
    }
  }
  return line + u":" + scripter_->ErrorMsg() + T(", 在第 ") + position + T(" 个字符");
}

void TDoScript::Stop() {
  {
    // The script is told first: code that sees IsStop, or returns from a
    // sleep or a download because of the stop, must find its script stopped.
    std::lock_guard lock(scripter_mutex_);
    if (scripter_) scripter_->Terminate();
  }
  THttpThread::Stop();
  requests_->Wake();
  {
    // Held across the walk: a listed sub-thread cannot be freed meanwhile,
    // and Stop waits for nobody.
    std::lock_guard lock(ScriptListLock());
    for (auto it = all_thread_.rbegin(); it != all_thread_.rend(); ++it) {
      (*it)->parent_ = nullptr;
      try {
        (*it)->Stop();
      } catch (...) {
        // One sub-thread failing to stop does not keep the others running.
      }
    }
  }
}

void TDoScript::LG(const Text& msg) {
  if (!OnLog) return;
  tmpValue = msg;
  InvokeOnMainThread([this] { OnLog(*this, VariantToText(tmpValue)); });
}

int TDoScript::ShowMsg(const Variant& msg, int tp, int mb) {
  tmpValue = msg;
  dialogTP = tp;
  dialogMB = mb;
  dialogInt = DefaultButton(MessageButtonsOf(mb));
  InvokeOnMainThread([this] {
    if (ScriptDialogs* dialogs = GetScriptDialogs()) {
      dialogInt = dialogs->ShowMessage(VariantToText(tmpValue), MessageKindOf(dialogTP),
                                       MessageButtonsOf(dialogMB));
    }
  });
  return dialogInt;
}

Variant TDoScript::ShowInput(const Text& title, const Text& prompt, const Text& default_value) {
  tmpValue = title + u'\0' + prompt + u'\0' + default_value;
  bool answered = InvokeOnMainThread([this] {
    Text all = VariantToText(tmpValue);
    size_t first = std::min(all.find(u'\0'), all.size());
    size_t second = std::min(all.find(u'\0', std::min(first + 1, all.size())), all.size());
    Text caption = all.substr(0, first);
    Text text = all.substr(std::min(first + 1, all.size()), second - std::min(first + 1, second));
    Text value = all.substr(std::min(second + 1, all.size()));
    ScriptDialogs* dialogs = GetScriptDialogs();
    if (!dialogs) {
      tmpValue = value;
      return;
    }
    auto answer = dialogs->ShowInput(caption, text, value);
    tmpValue = answer ? Variant(*answer) : Variant(false);
  });
  // A main thread that no longer serves answers like no dialog at all.
  if (!answered) tmpValue = default_value;
  return tmpValue;
}

void TDoScript::SleepFor(int ms) {
  if (ms <= 0) return;
  const int64_t deadline = TickMs() + ms;
  while (!Terminated()) {
    const int64_t left = deadline - TickMs();
    if (left <= 0) return;
    requests_->WaitAndServe(std::chrono::milliseconds(std::min<int64_t>(left, 50)));
  }
}

void TDoScript::ServeRequests() { requests_->Serve(); }

TRegExp* TDoScript::NewRegExp(TextView pattern, TextView subject) {
  auto reg_exp = CreateRegExp(pattern, subject);
  TRegExp* made = reg_exp.get();
  all_regexp_.emplace(made, std::move(reg_exp));
  return made;
}

void TDoScript::FreeRegExp(const TRegExp* reg_exp) {
  if (reg_exp != nullptr && reg_exp == regexp_.get()) {
    regexp_.reset();
  } else {
    all_regexp_.erase(reg_exp);
  }
}

bool TDoScript::HoldsRegExp(const TRegExp* reg_exp) const {
  return reg_exp != nullptr && (reg_exp == regexp_.get() || all_regexp_.contains(reg_exp));
}

TDoScript* TDoScript::Parent() const {
  std::lock_guard lock(ScriptListLock());
  return parent_;
}

void TDoScript::AddSubThread(TDoScript* sub) {
  std::lock_guard lock(ScriptListLock());
  all_thread_.push_back(sub);
  sub->listed_in_ = this;
}

std::vector<TDoScript*> TDoScript::AllThread() const {
  std::lock_guard lock(ScriptListLock());
  return all_thread_;
}

void TDoScript::DropSubThreads() {
  std::lock_guard lock(ScriptListLock());
  for (TDoScript* sub : all_thread_) sub->listed_in_ = nullptr;
  all_thread_.clear();
}

void TDoScript::EndWithParent() {
  TDoScript* parent = nullptr;
  std::shared_ptr<ThreadRequests> parent_requests;
  {
    std::lock_guard lock(ScriptListLock());
    if (parent_ && !parent_->Terminated() && !end_callback_.empty()) {
      parent = parent_;
      parent_requests = parent_->requests_;
    }
  }
  if (parent_requests) {
    // Handed to the parent's thread (its script object lives there) without holding
    // the lock; meanwhile this thread answers the parent's reads of its
    // variables.
    requests_->Open();
    Text name = end_callback_;
    parent_requests->Call([parent, name, this] { parent->RunEndCallback(name, this); },
                          requests_.get());
    requests_->Close();
  }
  std::lock_guard lock(ScriptListLock());
  // Leave the list by identity, also after the parent was stopped, so that
  // the list never holds a freed thread.
  if (listed_in_) {
    auto& list = listed_in_->all_thread_;
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend()) list.erase(std::next(it).base());
    // A parent waiting in waitthread sees the change at once.
    listed_in_->requests_->Wake();
    listed_in_ = nullptr;
  }
  parent_ = nullptr;
}

void TDoScript::RunEndCallback(const Text& name, TDoScript* sub) {
  if (Terminated() || !scripter_->IsRunning()) return;
  try {
    auto item = scripter_->Find(name);
    if (!item || !item->IsScriptProc()) return;
    item->Param(0) = ObjectHandle{sub, u"TDoScripter"};
    item->Call();
  } catch (...) {
    // The end callback's errors are the parent script's own business.
  }
}

}  // namespace leafcast
