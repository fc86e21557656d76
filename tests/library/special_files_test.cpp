// File functions read regular files only: a device or a FIFO would never end
// (or never start), a folder has no content.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "library/encoding_functions.h"
#include "library/file_functions.h"
#include "support/temp_folder.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/gzip.h"
#include "text/md5.h"
#include "text/stop_check.h"

namespace leafcast {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// A FIFO with no writer is included because opening it for reading would wait for one; if mkfifo
// fails, the test stops before the loop.
TEST(SpecialFiles, DevicesFifosAndFoldersGiveTheEmptyResultAtOnce) {
  TempFolder dir;
  const std::filesystem::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  // Each path goes through every reader: ReadFileBytes throws, and the value, MD5 and gzip readers
  // give empty text instead.
  for (const std::filesystem::path& path :
       {std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/urandom"), fifo,
        dir / "folder"}) {
    SCOPED_TRACE(path.string());
    const Text name = PathToText(path);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(ReadFileBytes(path), FileError);
    EXPECT_EQ(ReadFileValue(name).bytes, "");
    EXPECT_EQ(Md5FileValue(name, 32), u"");
    EXPECT_EQ(Md5FileHex(path), u"");
    EXPECT_EQ(GzReadFile(name), u"");
    // The five-second bound catches a reader that waited on the FIFO or kept reading from an
    // endless device.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
  // Regular files still read as before.
  WriteBytes(dir / "a.txt", "abc");
  // A regular file read after the special ones shows the check does not turn ordinary content
  // away.
  EXPECT_EQ(ReadFileValue(PathToText(dir / "a.txt")).bytes, "abc");
  EXPECT_EQ(Md5FileValue(PathToText(dir / "a.txt"), 32), u"50983cd24fb0d6963f7d28e17f72");
}

TEST(SpecialFiles, ALongReadEndsWhenTheThreadIsToldToStop) {
  TempFolder dir;
  const std::filesystem::path big = dir / "big.bin";
  WriteBytes(big, std::string(8 << 20, 'x'));
  std::atomic<int> checks{0};
  // The counter is shared by all three reads and only rises, so once the fourth check says stop,
  // every later check says stop as well.
  ScopedStopCheck stop([&] { return ++checks > 3; });
  EXPECT_THROW(ReadFileBytes(big), FileError);
  EXPECT_THROW(Md5FileHex(big), FileError);
  EXPECT_EQ(ReadFileValue(PathToText(big)).bytes, "");  // readfile swallows every error
}

}  // namespace
}  // namespace leafcast
