/*
 * Keeps one process-wide map from lowercased language name to front-end, guarded by a mutex so
 * that registering and looking up may run on any threads; registering a name again replaces the
 * earlier front-end.
 */
#include "runtime/lang/front_end.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace leafcast::lang {
namespace {

// Folds only ASCII A–Z, so "Pascal" and "PASCAL" share one key while non-ASCII letters keep their
// case.
Text Lower(TextView name) {
  Text out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; });
  return out;
}

struct Registry {
  std::mutex lock;
  std::map<Text, FrontEnd> front_ends;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterFrontEnd(TextView name, FrontEnd front_end) {
  auto& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.front_ends[Lower(name)] = front_end;
}

FrontEnd FindFrontEnd(TextView name) {
  auto& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.front_ends.find(Lower(name));
  return it == r.front_ends.end() ? nullptr : it->second;
}

}  // namespace leafcast::lang
