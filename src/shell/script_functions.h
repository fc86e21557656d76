#pragma once

// The nine functions the main window gives its scripts (AddList, DelList,
// _path, _close, UpdateReStart and the four configuration functions). Every
// TMyScript registers them, and the sub-threads it starts inherit them; the
// initial script does not get them.
//
// They run on the calling script's thread: row changes are handed to the
// main thread and waited for, _close is posted there, the configuration
// functions take the store's lock.

#include <functional>

#include "runtime/fs_script.h"
#include "shell/cfg.h"

namespace leafcast {

class DownloadFlow;

class ScriptFunctions {
 public:
  // `request_close` is called on the script thread and must only post the
  // close to the main thread.
  ScriptFunctions(DownloadFlow& flow, TCfg& cfg, std::function<void()> request_close);

  // Adds the nine prototypes to `script`, in their order, bound to Call.
  void Register(TfsScript& script);

  // Runs the function of that upper-case name with the call's arguments; an
  // unknown name does nothing and gives an unassigned value.
  Variant Call(const Text& name, TfsMethodCall& call);

  // The prototypes, in registration order.
  static const std::vector<Text>& Prototypes();

 private:
  DownloadFlow& flow_;
  TCfg& cfg_;
  std::function<void()> request_close_;
};

}  // namespace leafcast
