#pragma once

#include <mutex>

namespace leafcast {

// The one process-wide re-entrant lock over the script manager's list, a
// sub-thread's leaving of its parent and the run-over handling. Code running
// under it on the main thread may call the manager again, hence re-entrant.
// Never hold it while waiting for another thread (the main thread or a script
// thread): that thread may need it to make progress.
std::recursive_mutex& ScriptListLock();

}  // namespace leafcast
