/*
 * Reads and writes whole files through POSIX descriptors, turning each failure into a FileError
 * that carries the path and strerror's text. ReadFileChunks streams a regular file to a sink in 64
 * KiB pieces, and ReadFileBytes gathers those pieces into one Bytes. WriteFileBytes writes until
 * every byte is out, then closes explicitly. Fd owns a descriptor and closes it on destruction
 * unless Close already did.
 */
#include "text/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/stop_check.h"

namespace leafcast {
namespace {

// Builds messages of the form: Cannot open file "x.txt". followed by strerror's text for err.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int err) {
  throw FileError(std::string(what) + " \"" + path.string() + "\". " + std::strerror(err));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing can report a delayed write error, so writers close explicitly.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

void ReadFileChunks(const std::filesystem::path& path,
                    const std::function<void(std::string_view)>& sink) {
  // Non-blocking, so that opening a FIFO without a writer does not wait.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) Fail("Cannot open file", path, errno);
  // fstat on the open descriptor checks the file actually opened. A folder can be opened
  // read-only, so it is caught here and reported with EISDIR.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail("Cannot read file", path, errno);
  if (S_ISDIR(st.st_mode)) Fail("Cannot read file", path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    throw FileError("Cannot read file \"" + path.string() + "\". It is not a regular file");
  }
  // The buffer is reused on every read, so each view handed to sink is valid only during that
  // call.
  char buffer[64 * 1024];
  for (;;) {
    if (ThisThreadStopRequested()) {
      throw FileError("Cannot read file \"" + path.string() + "\". The read was stopped");
    }
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read file", path, errno);
    }
    if (n == 0) break;
    sink(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  Bytes data;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The reserve is only a hint. Reading runs to end of file, so an unknown, empty or very large
  // size still reads fully.
  if (!ec && size > 0 && size < (size_t{1} << 32)) data.reserve(static_cast<size_t>(size));
  ReadFileChunks(path, [&data](std::string_view piece) { data.append(piece); });
  return data;
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::kAppend ? O_APPEND : O_TRUNC);
  Fd fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) Fail("Cannot create file", path, errno);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", path, errno);
    }
    // write may take fewer bytes than asked, and the rest goes out on the next pass.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (fd.Close() != 0) Fail("Cannot write file", path, errno);
}

}  // namespace leafcast
