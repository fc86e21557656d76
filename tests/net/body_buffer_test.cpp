#include "net/body_buffer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "net/http_get.h"
#include "support/local_http_server.h"
#include "support/thread_sanitizer.h"

namespace leafcast {
namespace {

using testing::LocalHttpServer;

// Pieces of uneven sizes, each byte telling where it lies.
std::string Pattern(size_t size, size_t offset = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((offset + i) * 131 % 251);
  return bytes;
}

TEST(AppendBody, GrowsWithWhatArrivesAndKeepsEveryByte) {
  struct Case {
    const char* name;
    int64_t announced;
    size_t total;
    size_t piece;
    size_t final_capacity;  // 0: only bounded by twice what arrived
  };
  const Case cases[] = {
      {"no length", -1, 3'000'001, 65'537, 0},
      {"a true length", 3'000'001, 3'000'001, 65'537, 3'000'001},
      {"a true length, one piece", 70'000, 70'000, 70'000, 70'000},
      {"a length far beyond the body", int64_t{1} << 40, 3'000'001, 65'537, 0},
      {"a length short of the body", 1'000, 3'000'001, 65'537, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = "kept:";
    const size_t start = body.size();
    for (size_t at = 0; at < c.total; at += c.piece) {
      const size_t size = std::min(c.piece, c.total - at);
      AppendBody(body, Pattern(size, at),
                 c.announced < 0 ? -1 : static_cast<int64_t>(start) + c.announced);
      // Never more than twice what has arrived, whatever the length says.
      ASSERT_LE(body.capacity(), 2 * body.size());
    }
    EXPECT_EQ(body.substr(0, start), "kept:");
    EXPECT_TRUE(body.compare(start, Bytes::npos, Pattern(c.total)) == 0);
    if (c.final_capacity != 0) {
      EXPECT_EQ(body.capacity(), start + c.final_capacity);
    }
  }
}

TEST(AppendBody, ABodyOfTheAnnouncedLengthEndsInABufferOfThatSize) {
  // Not a power of two, sent in pieces that make the buffer grow many times.
  constexpr size_t kSize = 5'000'003;
  const std::string content = Pattern(kSize);
  LocalHttpServer server;
  server.server().Get("/", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(kSize, "application/octet-stream",
                           [&](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(content.data() + offset,
                                               std::min<size_t>(length, 100'000));
                           });
  });
  server.Start();
  THttpGet http;
  Bytes body;
  http.Get(server.Url("/"), body);
  EXPECT_TRUE(body == content);
  EXPECT_EQ(body.capacity(), kSize);
}

// The address space this process has mapped, from /proc.
size_t VirtualSize() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmSize:") {
      size_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

// In a child process: fetches `url`, leaving the body 64 MiB more address
// space than is in use once it begins (the connection and its threads are up
// by then), and prints the error's code, the response code and the message.
[[noreturn]] void FetchWithLittleAddressSpace(const Text& url) {
  THttpGet http;
  http.OnWorkBegin = [](THttpGet&, WorkMode, int64_t) {
    const size_t size = VirtualSize();
    const rlimit limit{size + (size_t{64} << 20), size + (size_t{64} << 20)};
    if (size == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  };
  Bytes body;
  try {
    http.Get(url, body);
  } catch (const HttpError& e) {
    std::fprintf(stderr, "%d %d: %s\n", e.Code(), http.ResponseCode(), e.what());
    std::_Exit(0);
  }
  std::_Exit(1);
}

TEST(AppendBody, RunningOutOfMemoryIsTheRequestsError) {
  if (leafcast::testing::kUnderThreadSanitizer)
    GTEST_SKIP() << "the sanitizer's own allocator fails first under an address-space limit";
  // A 1 GiB body, fetched where a 64 MiB buffer cannot be had.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int64_t kSize = int64_t{1} << 30;
  LocalHttpServer server;
  server.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(kSize, "application/octet-stream",
                           [](size_t, size_t length, httplib::DataSink& sink) {
                             static const std::string piece(1 << 20, 'x');
                             return sink.write(piece.data(), std::min(length, piece.size()));
                           });
  });
  server.Start();
  const Text url = server.Url("/");
  EXPECT_EXIT(FetchWithLittleAddressSpace(url), ::testing::ExitedWithCode(0),
              "-1 -1: Out of memory");
}

}  // namespace
}  // namespace leafcast
