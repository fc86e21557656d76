#include <gtest/gtest.h>

#include <atomic>

#include "runtime/script_thread/script_list_lock.h"
#include "script_thread_fixture.h"
#include "support/local_http_server.h"
#include "support/raw_server.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;
using std::chrono::seconds;

class HttpBuiltinsThreadTest : public ScriptThreadTest {
 protected:
  // Runs `script` (which logs "start" before it downloads `url`), waits until
  // `started` says the server is busy with the request, stops the thread and
  // returns how long the thread took to end.
  std::chrono::steady_clock::duration StopWhileDownloading(const Text& url,
                                                           const std::function<bool()>& started,
                                                           ThreadRun& run) {
    auto* thread = new TDoScripter(u"lg('start'); var r = down('" + url + u"'); lg('after ' + r);",
                                   u"t", u"", u"", nullptr);
    Watch(thread, run);
    thread->Start();
    EXPECT_TRUE(main_.RunUntil(started, seconds(20)));
    const auto stopped_at = std::chrono::steady_clock::now();
    {
      std::lock_guard lock(ScriptListLock());
      thread->Stop();
    }
    Finish(run, seconds(10));
    const auto took = std::chrono::steady_clock::now() - stopped_at;
    RecordProperty(
        "stop_to_end_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return took;
  }
};

// A server that never answers holds the download; a stop ends it at once
// (the request is woken, not left to its 30 s time-out) and the script ends
// before its next statement.
TEST_F(HttpBuiltinsThreadTest, StopEndsADownloadWaitingForAnAnswer) {
  RawServer server([](RawConnection& c) { c.ReadRequest(), c.Stall(600000); });
  ThreadRun run;
  auto took = StopWhileDownloading(
      Utf8ToText(server.Url("/stall")), [&] { return !server.Requests().empty(); }, run);
  EXPECT_LT(took, seconds(3));
  EXPECT_TRUE(run.by_stop);
  EXPECT_EQ(run.log, Lines{"start"});
}

// The same in the middle of a body: headers and part of the body arrived,
// then the server stalls.
TEST_F(HttpBuiltinsThreadTest, StopEndsADownloadStalledInItsBody) {
  std::atomic<bool> sent{false};
  std::atomic<bool> release{false};
  LocalHttpServer server;
  server.server().Get("/half", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000000, "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) {
                                 sink.write(std::string(1000, 'x').data(), 1000);
                                 sent = true;
                                 return true;
                               }
                               while (!release)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               return false;
                             });
  });
  server.Start();
  ThreadRun run;
  auto took = StopWhileDownloading(
      server.Url("/half"), [&] { return sent.load(); }, run);
  release = true;
  EXPECT_LT(took, seconds(3));
  EXPECT_TRUE(run.by_stop);
  EXPECT_EQ(run.log, Lines{"start"});
}

// No size limit: a 100 MB body arrives whole as text and is saved whole.
TEST_F(HttpBuiltinsThreadTest, AHundredMegabyteBodyArrivesWhole) {
  const size_t size = size_t{100} << 20;
  LocalHttpServer server;
  // A body of known length, which the server sends as it is, never packed.
  server.server().Get("/big", [size](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(size, "text/plain",
                             [](size_t, size_t length, httplib::DataSink& sink) {
                               const std::string block(std::min<size_t>(length, 1 << 20), 'a');
                               return sink.write(block.data(), block.size());
                             });
  });
  server.Start();
  const std::string file = (dir_ / "big.txt").string();
  ThreadRun whole;
  auto* thread =
      new TDoScripter(u"var s = down('" + server.Url("/big") + u"', 'CHECK', 'GET', '', '" +
                          Utf8ToText(file) + u"'); lg(s.length); lg(s.charAt(s.length - 1));",
                      u"t", u"", u"", nullptr);
  Watch(thread, whole);
  thread->Start();
  // Generous: a loaded machine moves 100 MB slowly.
  Finish(whole, seconds(300));
  EXPECT_EQ(whole.log, (Lines{std::to_string(size), "a"}));
  EXPECT_EQ(std::filesystem::file_size(file), size);
}

}  // namespace
}  // namespace leafcast::testing
