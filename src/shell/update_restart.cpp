/*
 * Self-update. UpdatePath makes each given path absolute and normal. CheckTempFolder refuses a
 * temporary folder whose removal would take the program. UpdateBatchText writes the sh script with
 * every path quoted by ShellQuote. WriteUpdateBatch saves the script in the data folder and starts
 * it through a double fork, so it outlives the program.
 */
#include "shell/update_restart.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "text/app_path.h"
#include "text/file_bytes.h"

namespace leafcast {
namespace {

// "\" separates like "/"; a relative path lies under the program folder.
std::filesystem::path UpdatePath(TextView path) {
  // A NUL could not survive as part of a file-system path.
  if (path.find(u'\0') != TextView::npos)
    throw std::invalid_argument("UpdateReStart: a path holds a NUL character");
  Text local(path);
  std::replace(local.begin(), local.end(), u'\\', u'/');
  std::filesystem::path p = TextToPath(local);
  if (p.is_relative()) p = TextToPath(AppPath()) / p;
  // "." and ".." are resolved on the text alone, so "up/../tmp" becomes AppPath()/tmp.
  return p.lexically_normal();
}

// The temporary folder is removed at the end, so it must be a folder of its
// own: not the root, not the program folder or a folder holding it.
void CheckTempFolder(TextView temppath, const std::filesystem::path& tmp,
                     const std::filesystem::path& app) {
  if (temppath.empty()) throw std::invalid_argument("UpdateReStart: no temporary folder given");
  auto no_slash = [](std::filesystem::path p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  // Trailing slashes are dropped so "/opt/app/" and "/opt/app" compare equal.
  std::string t = no_slash(tmp);
  std::string a = no_slash(app);
  // Appending "/" keeps "/opt/ap" from counting as a folder holding "/opt/app".
  if (t == "/" || a == t || a.starts_with(t + "/")) {
    throw std::invalid_argument("UpdateReStart: '" + tmp.string() +
                                "' holds the program and cannot be the temporary folder");
  }
}

}  // namespace

std::string ShellQuote(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'') {
      // Quotes cannot be escaped inside single quotes, so "it's" becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string UpdateBatchText(int pid, TextView exe, TextView upfile, TextView temppath,
                            TextView app) {
  std::filesystem::path exe_path = UpdatePath(exe);
  std::filesystem::path up = UpdatePath(upfile);
  std::filesystem::path tmp = UpdatePath(temppath);
  std::filesystem::path app_path = UpdatePath(app);
  CheckTempFolder(temppath, tmp, app_path);
  std::string text;
  text += "#!/bin/sh\n";
  text += "# Leafcast update: runs once the program has ended.\n";
  // "kill -0" only tests that the process exists; the script polls once a second until it has
  // ended.
  text += "while kill -0 " + std::to_string(pid) + " 2>/dev/null; do sleep 1; done\n";
  text += "rm -f -- " + ShellQuote(up.string()) + "\n";
  // "/." copies the folder's contents, hidden files included, into the program folder rather than
  // the folder itself.
  text += "nice -n 19 cp -R -f -- " + ShellQuote(tmp.string()) + "/. " +
          ShellQuote(app_path.string()) + "\n";
  text += "nice -n 19 rm -rf -- " + ShellQuote(tmp.string()) + "\n";
  // Started in the background with its streams on /dev/null, so the script can exit without
  // waiting for it.
  text += ShellQuote(exe_path.string()) + " --home " + ShellQuote(app_path.string()) +
          " </dev/null >/dev/null 2>&1 &\n";
  text += "exit 0\n";
  return text;
}

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  // An empty path when the link cannot be read.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::filesystem::path WriteUpdateBatch(TextView upfile, TextView temppath) {
  std::filesystem::path batch = TextToPath(DataPath()) / "__del.bat";
  std::string text =
      UpdateBatchText(::getpid(), PathToText(ExecutablePath()), upfile, temppath, AppPath());
  std::error_code ec;
  // A failure here is not checked; writing the file then fails instead.
  std::filesystem::create_directories(batch.parent_path(), ec);
  WriteFileBytes(batch, text, WriteMode::kReplace);

  // Detached: the child starts the script in a session of its own and
  // leaves at once, so nothing waits for the script and no zombie stays.
  const std::string script = batch.string();
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    // The middle child exits at once, so the grandchild that runs the script is not a session
    // leader and is no child of this program.
    if (::fork() != 0) ::_exit(0);
    ::close_range(3, ~0U, 0);
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
    }
    const char* argv[] = {"/bin/sh", script.c_str(), nullptr};
    ::execv("/bin/sh", const_cast<char* const*>(argv));
    ::_exit(127);
  }
  if (child > 0) {
    int status = 0;
    // Only the short-lived middle child is waited for, retrying when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return batch;
}

}  // namespace leafcast
