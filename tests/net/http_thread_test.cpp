/*
 * Drives THttpThread through Worker, a subclass whose Execute runs a lambda from the test on the
 * worker thread. The lambdas fetch through the thread's own THttpGet, while the test thread
 * starts, stops, waits for or destroys the worker. Checks cover progress and speed readings, Stop
 * ending a stalled read or connect, destruction during a transfer, ReCreateHttpGet keeping
 * handlers while dropping cookies and proxy, OnTerminate, self-freeing, and capture of an
 * exception from the body.
 */
#include "net/http_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "support/local_http_server.h"
#include "support/raw_server.h"

namespace leafcast {
namespace {

using testing::LocalHttpServer;
using testing::RawConnection;
using testing::RawServer;
using Clock = std::chrono::steady_clock;

// A worker whose body is a function of the test.
class Worker : public THttpThread {
 public:
  explicit Worker(std::function<void(Worker&)> body) : body_(std::move(body)) {}
  // StopAndWait in the destructor ends the thread before body_ and the test locals it captures go
  // away.
  ~Worker() override { StopAndWait(); }

  // -1 when the request failed, else the status code. Bodies are asked for
  // uncompressed so that the test server sends them as they are.
  int Fetch(const std::string& url, Bytes* body = nullptr) {
    HttpGet().Request().AcceptEncoding.clear();
    Bytes scratch;
    try {
      // Without a caller buffer, the body goes into a local that is thrown away.
      HttpGet().Get(Utf8ToText(url), body ? *body : scratch);
      return HttpGet().ResponseCode();
    } catch (const HttpError& e) {
      return e.Code();
    }
  }

 protected:
  // Runs on the worker thread once Start is called.
  void Execute() override { body_(*this); }

 private:
  std::function<void(Worker&)> body_;
};

TEST(HttpThread, ProgressAndSpeedFollowTheTransfer) {
  const std::string payload(2 << 20, 'd');
  LocalHttpServer local;
  // Paced, so that the transfer spans several milliseconds and has a speed.
  local.server().Get("/file", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(payload.size(), "application/octet-stream",
                           [&](size_t offset, size_t length, httplib::DataSink& sink) {
                             // The 1 ms pause per piece of at most 256 KiB gives the 2 MiB file at
                             // least eight paced pieces, so the speed has time to measure.
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             sink.write(payload.data() + offset, std::min<size_t>(length, 1 << 18));
                             return true;
                           });
  });
  local.server().Get("/chunked", [](const httplib::Request&, httplib::Response& r) {
    // A chunked reply announces no length, which leaves progress unknown.
    r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      sink.write("abc", 3);
      sink.done();
      return true;
    });
  });
  local.Start();
  std::vector<double> progress;
  int result = 0;
  Worker worker([&](Worker& w) {
    // Before any transfer, progress is 0 and speed is empty text.
    EXPECT_EQ(w.WrokProgress(), 0);
    EXPECT_EQ(w.WrokSpeed(), u"");
    result = w.Fetch(TextToUtf8(local.Url("/file")));
  });
  // OnWork is set on the worker and forwarded from its THttpGet, so each notification records the
  // progress at that moment.
  worker.OnWork = [&](THttpGet&, WorkMode, int64_t) { progress.push_back(worker.WrokProgress()); };
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(result, 200);
  // Progress ends at 100, and speed is text ending in /S.
  EXPECT_DOUBLE_EQ(worker.WrokProgress(), 100);
  EXPECT_TRUE(worker.WrokSpeed().ends_with(u"/S")) << TextToUtf8(worker.WrokSpeed());
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The forwarded handler runs before the update, so its first call still
  // sees no progress (the last may see 100 once rounded).
  EXPECT_EQ(progress.front(), 0);

  Worker unannounced([&](Worker& w) { result = w.Fetch(TextToUtf8(local.Url("/chunked"))); });
  unannounced.Start();
  unannounced.WaitFor();
  EXPECT_EQ(result, 200);
  // Without an announced length, progress reads -1.
  EXPECT_EQ(unannounced.WrokProgress(), -1);
}

TEST(HttpThread, StopEndsAStalledReadAtOnceFromAnotherThread) {
  RawServer stalled([](RawConnection& c) {
    c.ReadRequest();
    c.Stall(20000);
  });
  std::promise<void> started;
  std::promise<void> returned;
  int result = 0;
  int after_stop = 0;
  Worker worker([&](Worker& w) {
    // This is set inside the thread so the promise fires once the connection is up.
    w.HttpGet().OnConnected = [&](THttpGet&) { started.set_value(); };
    result = w.Fetch(stalled.Url("/"));
    returned.set_value();
    // After Stop, a second fetch fails at once with -1 without reaching the server, which records
    // only one request.
    after_stop = w.Fetch(stalled.Url("/again"));
  });
  worker.Start();
  started.get_future().wait();
  // The pause lets the first fetch block in its read before Stop arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto stop_at = Clock::now();
  worker.Stop();
  returned.get_future().wait();
  // The stalled read must end within 100 ms of Stop, not after the 20 s stall.
  EXPECT_LT(Clock::now() - stop_at, std::chrono::milliseconds(100));
  worker.WaitFor();
  EXPECT_TRUE(worker.Terminated());
  EXPECT_EQ(result, -1);
  EXPECT_EQ(after_stop, -1);
  EXPECT_EQ(stalled.Requests().size(), 1u);
}

TEST(HttpThread, StopDuringConnectEndsAtOnce) {
  testing::UnacceptingListener unreachable;
  std::promise<void> entered;
  int result = 0;
  Worker worker([&](Worker& w) {
    // A 20 s connect timeout makes sure it is Stop, not the timeout, that ends the connect within
    // 500 ms.
    w.HttpGet().SetConnectTimeout(20000);
    entered.set_value();
    result = w.Fetch(unreachable.Url());
  });
  worker.Start();
  entered.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto stop_at = Clock::now();
  worker.StopAndWait();
  EXPECT_LT(Clock::now() - stop_at, std::chrono::milliseconds(500));
  EXPECT_EQ(result, -1);
}

TEST(HttpThread, DestroyingAWorkerWithATransferInFlightDoesNotHang) {
  RawServer stalled([](RawConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nsome");
    c.Stall(20000);
  });
  std::promise<void> reading;
  auto worker = std::make_unique<Worker>([&](Worker& w) { w.Fetch(stalled.Url("/")); });
  // The promise signals that the first body bytes have arrived before the worker is destroyed.
  worker->OnWork = [&](THttpGet&, WorkMode, int64_t) { reading.set_value(); };
  worker->Start();
  reading.get_future().wait();
  const auto start = Clock::now();
  // Destruction runs StopAndWait, which must end the 20 s stall in under a second.
  worker.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST(HttpThread, ReCreateKeepsHandlersAndDropsCookiesAndProxy) {
  LocalHttpServer local;
  local.server().Get("/set", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("Set-Cookie", "k=v");
    // The cookie is set on a redirect, so it must already travel with the request that follows to
    // /echo.
    r.set_redirect("/echo", 302);
  });
  local.server().Get("/echo", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content("cookie=" + q.get_header_value("Cookie"), "text/plain");
  });
  local.Start();
  std::vector<std::string> bodies;
  std::vector<Text> urls_seen_in_handler;
  int begins = 0;
  Worker worker([&](Worker& w) {
    Bytes body;
    w.HttpGet().SetURL(local.Url("/set"));
    w.Fetch(TextToUtf8(local.Url("/set")), &body);
    bodies.push_back(body);
    // After the redirect, URL() names the target.
    EXPECT_EQ(w.HttpGet().URL(), local.Url("/echo"));

    // The proxy on port 9 and the changed agent must not survive re-creation; otherwise the next
    // fetch would go through that proxy.
    w.HttpGet().SetProxy(true, u"127.0.0.1:9", u"", u"");
    w.HttpGet().Request().UserAgent = u"changed";
    // The new object replaces the old one behind HttpGet() and starts from the defaults.
    THttpGet& fresh = w.ReCreateHttpGet();
    EXPECT_EQ(&fresh, &w.HttpGet());
    EXPECT_EQ(fresh.Proxy().ProxyServer, u"");
    EXPECT_EQ(fresh.Request().UserAgent, kDefaultUserAgent);
    body.clear();
    // The new object has no cookies, so the echo shows an empty value.
    w.Fetch(TextToUtf8(local.Url("/echo")), &body);
    bodies.push_back(body);
  });
  worker.OnRedirectURL = [&](THttpGet& sender, Text&, int&, bool&, HttpMethod&) {
    // Inside the handler, sender.URL() already names the redirect target.
    urls_seen_in_handler.push_back(sender.URL());
  };
  worker.OnBeginWork = [&](THttpGet&, WorkMode, int64_t) { ++begins; };
  worker.Start();
  worker.WaitFor();
  const std::vector<std::string> expected = {"cookie=k=v", "cookie="};
  EXPECT_EQ(bodies, expected);
  EXPECT_EQ(urls_seen_in_handler, std::vector<Text>{local.Url("/echo")});
  EXPECT_EQ(begins, 2);  // the handler set before re-creation still hears the new object
}

TEST(HttpThread, OnTerminateRunsAndASelfFreeingThreadDeletesItself) {
  std::promise<bool> terminated;
  std::atomic<bool> destroyed{false};
  struct Flagged : Worker {
    Flagged(std::atomic<bool>& flag) : Worker([](Worker&) {}), flag_(flag) {}
    // The flag lets the test see the self-deletion that FreeOnTerminate causes.
    ~Flagged() override { flag_ = true; }
    std::atomic<bool>& flag_;
  };
  auto* worker = new Flagged(destroyed);
  worker->OnTerminate = [&](THttpThread& t) {
    // FatalException is null when the body ended without throwing.
    terminated.set_value(t.FatalException() == nullptr);
  };
  // The worker deletes itself after OnTerminate, so the test never deletes it and only waits up to
  // 5 s for the flag.
  worker->SetFreeOnTerminate(true);
  worker->Start();
  EXPECT_TRUE(terminated.get_future().get());
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!destroyed && Clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(destroyed);

  // An exception from the body is kept as FatalException instead of leaving the thread, and
  // rethrowing it yields the same runtime_error type.
  Worker throwing([](Worker&) { throw std::runtime_error("body failed"); });
  throwing.Start();
  throwing.WaitFor();
  ASSERT_NE(throwing.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(throwing.FatalException()), std::runtime_error);
}

}  // namespace
}  // namespace leafcast
