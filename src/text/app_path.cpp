/*
 * Holds the program folder, data folder and version as AppPaths records. Publish builds a record,
 * appends it to g_states and points g_current at it atomically. Readers load that pointer; the
 * first read before any InitAppPath publishes the default home once.
 */
#include "text/app_path.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>

#include "leafcast_version.h"

namespace leafcast {
namespace {

struct AppPaths {
  Text app_path;
  Text data_path;
  Text version;
};

Text FolderText(const std::filesystem::path& folder) {
  Text text = PathToText(folder);
  // An empty path becomes "/"; a text already ending in "/" is kept.
  if (text.empty() || text.back() != u'/') text.push_back(u'/');
  return text;
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to the current directory, or an empty path if that fails too.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::filesystem::path DefaultHome() {
  const char* env = std::getenv("LEAFCAST_HOME");
  // An empty variable counts as unset.
  if (env != nullptr && *env != '\0') return env;
  return ExecutableFolder();
}

// Published states are never freed, so a reference handed out stays valid even
// if a test re-initialises the paths.
std::mutex g_states_mutex;
// A deque never moves its elements on push_back, so earlier records keep their addresses.
std::deque<AppPaths> g_states;
std::atomic<const AppPaths*> g_current{nullptr};

const AppPaths* Publish(const std::filesystem::path& home) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(home, ec);
  // When it cannot be made absolute, the path is used as given.
  if (ec) absolute = home;
  AppPaths paths;
  paths.app_path = FolderText(absolute.lexically_normal());
  paths.data_path = paths.app_path + u"data/";
  paths.version = GetAppFileVersion();
  std::lock_guard lock(g_states_mutex);
  g_states.push_back(std::move(paths));
  const AppPaths* published = &g_states.back();
  // The release store pairs with the acquire loads in Current, so a reader sees the record fully
  // filled.
  g_current.store(published, std::memory_order_release);
  return published;
}

const AppPaths& Current() {
  const AppPaths* current = g_current.load(std::memory_order_acquire);
  if (current != nullptr) return *current;
  // Static initialisation runs once, even under concurrent first calls.
  static const AppPaths* initial = Publish(DefaultHome());
  // A concurrent InitAppPath may have won; prefer what is published now.
  current = g_current.load(std::memory_order_acquire);
  return current != nullptr ? *current : *initial;
}

}  // namespace

void InitAppPath(const std::filesystem::path& home) {
  Publish(home.empty() ? DefaultHome() : home);
}

const Text& AppPath() { return Current().app_path; }

const Text& DataPath() { return Current().data_path; }

const Text& AppVersion() { return Current().version; }

Text GetAppFileVersion() { return Utf8ToText(LEAFCAST_VERSION); }

std::filesystem::path TextToPath(TextView text) { return std::filesystem::path(TextToUtf8(text)); }

Text PathToText(const std::filesystem::path& path) { return Utf8ToText(path.native()); }

std::filesystem::path AppFilePath(TextView name) {
  Text local(name);
  for (char16_t& c : local) {
    if (c == u'\\') c = u'/';
  }
  bool absolute = (!local.empty() && local.front() == u'/') || local.find(u':') != Text::npos;
  if (!absolute) local = AppPath() + local;
  return TextToPath(local);
}

}  // namespace leafcast
