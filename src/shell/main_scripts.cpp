/*
 * Keeps a main-thread-readable copy of a script's callback variables. The script thread refreshes
 * the copy during host calls. The main thread reads the copy under a mutex, or uses the start
 * values in InitVariable before the first refresh. Lookups in the start values walk flat arrays of
 * alternating names and values.
 */
#include "shell/main_scripts.h"

#include "runtime/host_registry.h"
#include "shell/script_functions.h"
#include "text/string_utils.h"

namespace leafcast {
namespace {

const Text kCallbackLog = u"_callbacklog";
const Text kCallbackSpeed = u"_callbackspeed";
const Text kReturnSpeed = u"_returnSpeed";
const Text kTaskId = u"_TaskID";

bool IsLogCall(const Text& name) { return name == u"LG" || name == u"ECHO" || name == u"PRINT"; }

}  // namespace

Variant InitVariableValue(const Variant& pairs, TextView name) {
  if (!pairs.IsArray()) return Variant();
  const VariantArray& items = pairs.Array();
  // The i + 1 bound ignores a trailing name with no value; with three items, only the first pair
  // is checked.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    if (SameTextIgnoringCase(VariantToText(items[i]), name)) return items[i + 1];
  }
  return Variant();
}

TMyScript::TMyScript(const Text& source, Text thread_name, Text start_callback, Text end_callback,
                     TDoScript* parent, ScriptFunctions* functions)
    : TSScripter(source, std::move(thread_name), std::move(start_callback), std::move(end_callback),
                 parent) {
  // The run-over handler reads these names once the script has ended, so it sees their final
  // values.
  EndVariableNames = {kTaskId, u"_callbackrunover", u"_return", kCallbackLog};
  if (functions) {
    // Sub-threads copy this event, so it must not refer to this thread.
    OnAddMethod = [functions](TfsScript& script) { functions->Register(script); };
  }
}

CallbackVariables TMyScript::Callbacks() const {
  // The flag is stored only after callbacks_ is written under the lock, so once it reads true the
  // locked copy is complete.
  if (!callbacks_taken_.load()) {
    // Nothing seen yet: the values the script starts with.
    CallbackVariables start;
    start.callback_log = VariantToText(InitVariableValue(InitVariable, kCallbackLog));
    start.callback_speed = VariantToText(InitVariableValue(InitVariable, kCallbackSpeed));
    start.return_speed = InitVariableValue(InitVariable, kReturnSpeed);
    start.task_id = InitVariableValue(InitVariable, kTaskId);
    return start;
  }
  std::lock_guard lock(callbacks_mutex_);
  return callbacks_;
}

Variant TMyScript::EndVariable(const Text& name) const {
  auto it = EndVariables().find(name);
  if (it != EndVariables().end()) return it->second;
  return InitVariableValue(InitVariable, name);
}

Variant TMyScript::CallMethod(void* instance, const Text& class_name, const Text& name,
                              TfsMethodCall& call) {
  // The exchange consumes the request, so one RequestCallbacks causes one refresh; log calls
  // always refresh so that the log handler sees the values as of that call.
  if (callbacks_wanted_.exchange(false) || IsLogCall(name)) TakeCallbacks();
  return TSScripter::CallMethod(instance, class_name, name, call);
}

void TMyScript::TakeCallbacks() {
  CallbackVariables now;
  TfsScript& script = Scripter();
  // Each text is read on its own, and a read that throws leaves only that text empty.
  auto text_of = [&script](const Text& variable) {
    try {
      return VariantToText(script.GetVariables(variable));
    } catch (const std::exception&) {
      return Text();
    }
  };
  now.callback_log = text_of(kCallbackLog);
  now.callback_speed = text_of(kCallbackSpeed);
  // Both reads share one try: if reading _returnSpeed throws, _TaskID is skipped and stays
  // unassigned.
  try {
    now.return_speed = script.GetVariables(kReturnSpeed);
    now.task_id = script.GetVariables(kTaskId);
  } catch (const std::exception&) {
    // Unreadable values count as empty.
  }
  // The copy is built outside the lock, so the main thread waits only for the move.
  std::lock_guard lock(callbacks_mutex_);
  callbacks_ = std::move(now);
  callbacks_taken_.store(true);
}

}  // namespace leafcast
