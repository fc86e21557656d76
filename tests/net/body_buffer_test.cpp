#include "net/body_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/http_get.h"
#include "net/raw_server.h"

namespace leafcast {
namespace {

using testing::RawConnection;
using testing::RawServer;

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
  RawServer server([&](RawConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n");
    for (size_t at = 0; at < kSize; at += 100'000)
      c.Send(std::string_view(content).substr(at, 100'000));
  });
  THttpGet http;
  Bytes body;
  http.Get(Utf8ToText(server.Url("/")), body);
  EXPECT_TRUE(body == content);
  EXPECT_EQ(body.capacity(), kSize);
}

}  // namespace
}  // namespace leafcast
