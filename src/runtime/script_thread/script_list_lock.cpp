#include "runtime/script_thread/script_list_lock.h"

namespace leafcast {

std::recursive_mutex& ScriptListLock() {
  // Never destroyed: detached script threads may still take it during exit.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace leafcast
