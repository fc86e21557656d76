/*
 * Lists processes from /proc with name, resident memory and path, and starts programs with
 * posix_spawnp through SpawnAttributes, which owns the spawn attribute and file-action objects.
 * RunAndWait blocks until its child ends; ShellOpen leaves the reaping to a detached thread. No
 * shell takes part: arguments come from SplitCommandLine.
 */
#include "library/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "text/app_path.h"

extern char** environ;

namespace leafcast {
namespace {

namespace fs = std::filesystem;

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

Text AsciiLower(TextView s) {
  Text out(s);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

std::optional<std::string> ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// The exe link cannot be read for kernel threads or processes of other users, giving nullopt; the
// kernel appends " (deleted)" when the executable file was removed.
std::optional<std::string> ExecutablePath(const fs::path& proc) {
  std::error_code ec;
  std::string path = fs::read_symlink(proc / "exe", ec).string();
  if (ec || path.empty()) return std::nullopt;
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

// Resident set in KiB; pages are whole KiB, so no rounding is needed.
uint64_t WorkingSetKiB(const fs::path& proc) {
  std::ifstream in(proc / "statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

Text Number(uint64_t n) {
  const std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

// Non-copyable because the wrapped POSIX objects are initialised and destroyed in place; both are
// destroyed when it leaves scope.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with no blocked signals and SIGPIPE at its default,
  // whatever this thread had set up.
  void CleanSignals(short extra_flags) {
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr_, &empty);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    // Without these flags the mask and default set above are ignored.
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags);
  }

  // The child opens /dev/null on fd before it runs the program.
  void NullStream(int fd, int flags) {
    posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0);
  }

  // argv points into args, so args must stay alive and unchanged during the call; posix_spawnp
  // searches PATH when argv[0] has no slash and reports failure by its return value.
  std::optional<pid_t> Spawn(std::vector<Bytes>& args) {
    std::vector<char*> argv;
    for (Bytes& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions_, &attr_, argv.data(), environ) != 0) {
      return std::nullopt;
    }
    return pid;
  }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

void WaitFor(pid_t pid) {
  int status = 0;
  // Retries only on EINTR; the exit status is discarded.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<Text> TaskList(TextView filter, bool include) {
  const Text wanted = AsciiLower(filter);
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) {
      pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  // Directory order is unspecified, so the ids are sorted to give process-id order.
  std::sort(pids.begin(), pids.end());
  std::vector<Text> lines;
  for (pid_t pid : pids) {
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    const std::optional<std::string> exe = ExecutablePath(proc);
    std::optional<std::string> name;
    if (exe) {
      name = fs::path(*exe).filename().string();
    } else {
      name = ReadFirstLine(proc / "comm");
    }
    if (!name) continue;  // the process ended while we looked
    const Text name_text = Utf8ToText(*name);
    // An empty filter lists every process whatever include says.
    if (!wanted.empty()) {
      const bool contains = AsciiLower(name_text).find(wanted) != Text::npos;
      if (contains != include) continue;
    }
    const Text path = exe ? Utf8ToText(*exe) : name_text;
    lines.push_back(Number(static_cast<uint64_t>(pid)) + u"||" + name_text + u"||" +
                    Number(WorkingSetKiB(proc)) + u"||" + path);
  }
  return lines;
}

// Matches anywhere in the whole line, pid and memory included: "12" matches pid 312 or a working
// set of 1200.
bool TaskExists(TextView task_string) {
  if (task_string.empty()) return false;
  const Text wanted = AsciiLower(task_string);
  for (const Text& line : TaskList(u"", true)) {
    if (AsciiLower(line).find(wanted) != Text::npos) return true;
  }
  return false;
}

// Worked case: a "b c" \"d gives a, b c and "d. A backslash not before a quote stays literal, and
// "" gives an empty argument because in_arg is set.
std::vector<Bytes> SplitCommandLine(TextView command_line) {
  std::vector<Bytes> args;
  Text current;
  bool in_arg = false;
  bool quoted = false;
  for (size_t i = 0; i < command_line.size(); ++i) {
    const char16_t c = command_line[i];
    if (c == u'\\' && i + 1 < command_line.size() && command_line[i + 1] == u'"') {
      current += u'"';
      in_arg = true;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
      in_arg = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (in_arg) args.push_back(TextToUtf8(current));
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(TextToUtf8(current));
  return args;
}

bool RunAndWait(TextView command_line, bool hidden) {
  std::vector<Bytes> args = SplitCommandLine(command_line);
  if (args.empty() || args[0].empty()) return false;
  // As on Windows, a bare program name is looked for in the program's own
  // folder before the path.
  if (args[0].find('/') == Bytes::npos) {
    const std::filesystem::path local = AppFilePath(Utf8ToText(args[0]));
    std::error_code ec;
    // The program-folder copy is used only when it is a regular file this process may execute;
    // otherwise posix_spawnp searches PATH.
    if (std::filesystem::is_regular_file(local, ec) && ::access(local.c_str(), X_OK) == 0) {
      args[0] = local.string();
    }
  }
  SpawnAttributes spawn;
  if (hidden) {
    // POSIX_SPAWN_SETSID starts the child in a new session without a controlling terminal.
    spawn.CleanSignals(POSIX_SPAWN_SETSID);
    spawn.NullStream(0, O_RDONLY);
    spawn.NullStream(1, O_WRONLY);
    spawn.NullStream(2, O_WRONLY);
  } else {
    spawn.CleanSignals(0);
  }
  const std::optional<pid_t> pid = spawn.Spawn(args);
  if (!pid) return false;
  // True once the child started, whatever its exit status.
  WaitFor(*pid);
  return true;
}

bool ShellOpen(TextView target) {
  if (target.empty()) return false;
  Bytes operand = TextToUtf8(target);
  // An operand that begins with "-" would be read as an option.
  if (operand.front() == '-') operand = "./" + operand;
  std::vector<Bytes> args = {"xdg-open", operand};
  SpawnAttributes spawn;
  spawn.CleanSignals(0);
  // Only stdin goes to /dev/null; xdg-open shares our stdout and stderr.
  spawn.NullStream(0, O_RDONLY);
  const std::optional<pid_t> pid = spawn.Spawn(args);
  if (!pid) return false;
  // Reap it in the background so no zombie stays behind.
  std::thread([p = *pid] { WaitFor(p); }).detach();
  return true;
}

}  // namespace leafcast
