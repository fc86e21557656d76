/*
 * Runs THttpGet against two kinds of local server: RawServer answers with fixed bytes and records
 * each raw request, and LocalHttpServer is a full httplib server. Each test checks what goes out
 * on the wire, meaning the request line, the default and custom headers, POST bodies, the proxy
 * form and keep-alive. It also checks what comes back: bodies, notifications, redirects, cookies,
 * error codes and timeouts. CodeOf turns a request into the code of the HttpError it throws, or 0,
 * so that failure cases fit in a table.
 */
#include "net/http_get.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "support/local_http_server.h"
#include "support/raw_server.h"
#include "text/gzip.h"

namespace leafcast {
namespace {

using testing::BodyOf;
using testing::HeaderLinesOf;
using testing::LocalHttpServer;
using testing::RawConnection;
using testing::RawServer;
using testing::RequestLineOf;
using Clock = std::chrono::steady_clock;

// RawServer gives its URLs as UTF-8 std::string, while THttpGet takes Text; LocalHttpServer URLs
// are passed directly.
Text U(const std::string& s) { return Utf8ToText(s); }

// Answers every request on a connection with `response`.
RawServer::Handler Answer(std::string response) {
  // The handler loops so that every request on a kept-alive connection gets an answer; an empty
  // read ends it.
  return [response](RawConnection& c) {
    while (!c.ReadRequest().empty()) c.Send(response);
  };
}

// Only HttpError is caught here; any other exception passes through to the caller.
int CodeOf(const std::function<void()>& request) {
  try {
    request();
  } catch (const HttpError& e) {
    return e.Code();
  }
  return 0;
}

TEST(HttpGet, FreshObjectSendsExactlyTheDefaultHeaders) {
  RawServer server(Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  THttpGet http;
  Bytes body;
  // The query keeps its %20 escaped in the request line that is sent.
  http.Get(U(server.Url("/page?x=1&y=%20")), body);
  EXPECT_EQ(body, "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_EQ(RequestLineOf(request), "GET /page?x=1&y=%20 HTTP/1.1");
  const std::vector<std::string> lines = HeaderLinesOf(request);
  const std::set<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(server.Port()),
      "Connection: Keep-Alive",
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
      "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
      "application/msword, application/x-ms-application, application/x-ms-xbap, "
      "application/vnd.ms-xpsdocument, application/xaml+xml, */*",
      "Accept-Encoding: gzip",
      "Accept-Language: zh-cn",
      "Cache-Control: no-cache",
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)",
  };
  // The set comparison ignores order, and the size check that follows rules out duplicates or
  // extra lines.
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
  EXPECT_EQ(lines.size(), expected.size());
  // Both default timeouts are 30000 ms.
  EXPECT_EQ(http.ConnectTimeout(), 30000);
  EXPECT_EQ(http.ReadTimeout(), 30000);
  EXPECT_EQ(http.ProtocolVersion(), HttpVersion::k1_1);
  EXPECT_EQ(http.Proxy().ProxyServer, u"");
}

TEST(HttpGet, ChangedFieldsCustomHeadersAndClear) {
  RawServer server(Answer("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"));
  THttpGet http;
  http.Request().Referer = u"http://ref/";
  http.Request().From = u"me@example.com";
  http.Request().AcceptCharSet = u"gbk";
  // The non-ASCII character reaches the wire as a question mark, as the check on the first
  // request's lines expects.
  http.Request().UserAgent = u"Agent 中";
  // A header with an empty value is sent as the name and colon alone.
  http.Request().CustomHeaders.SetText(u"X-A: 1\r\nX-Empty:\r\n");
  http.Request().CustomHeaders.AddValue(u"X-B", u"2");
  Bytes body;
  http.Get(U(server.Url("/1")), body);
  // Clear removes the default fields too, so the second request carries nothing but Host.
  http.Request().Clear();
  http.SetProtocolVersion(HttpVersion::k1_0);
  http.Head(U(server.Url("/2")));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto first = HeaderLinesOf(requests[0]);
  for (const char* line : {"Referer: http://ref/", "From: me@example.com", "Accept-Charset: gbk",
                           "User-Agent: Agent ?", "X-A: 1", "X-Empty:", "X-B: 2"}) {
    EXPECT_NE(std::find(first.begin(), first.end(), line), first.end()) << line;
  }
  EXPECT_EQ(RequestLineOf(requests[1]), "HEAD /2 HTTP/1.0");
  const auto second = HeaderLinesOf(requests[1]);
  ASSERT_EQ(second.size(), 1u) << requests[1];
  EXPECT_EQ(second[0].rfind("Host: ", 0), 0u);
}

TEST(HttpGet, PostSendsTheBodyWithTheRequestContentType) {
  RawServer server(Answer("HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\ndone"));
  THttpGet http;
  std::vector<std::string> events;
  // Each request first reports a write phase sized by the request body, then a read phase sized by
  // the announced response length.
  http.OnWorkBegin = [&](THttpGet&, WorkMode m, int64_t max) {
    events.push_back((m == WorkMode::kWrite ? "begin write " : "begin read ") +
                     std::to_string(max));
  };
  http.OnWorkEnd = [&](THttpGet&, WorkMode m) {
    events.push_back(m == WorkMode::kWrite ? "end write" : "end read");
  };
  // A 3 MiB body is still sent without any Expect header, as the loop over the second request's
  // lines checks.
  const std::string big(3 << 20, 'x');
  http.Request().ContentType = u"application/x-www-form-urlencoded";
  Bytes body;
  http.Post(U(server.Url("/form")), "a=1&b=2", body);
  EXPECT_EQ(body, "done");
  // With ContentType cleared, the second POST sends no Content-Type header at all.
  http.Request().ContentType.clear();
  std::ostringstream out;
  // This overload writes the response into an ostream instead of a Bytes buffer.
  http.Post(U(server.Url("/big")), big, out);
  EXPECT_EQ(out.str(), "done");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(RequestLineOf(requests[0]), "POST /form HTTP/1.1");
  EXPECT_EQ(BodyOf(requests[0]), "a=1&b=2");
  const auto lines = HeaderLinesOf(requests[0]);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Content-Type: application/x-www-form-urlencoded"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Length: 7"), lines.end());
  EXPECT_EQ(BodyOf(requests[1]), big);
  for (const std::string& line : HeaderLinesOf(requests[1])) {
    EXPECT_EQ(line.find("Content-Type"), std::string::npos);
    EXPECT_EQ(line.find("Expect"), std::string::npos);
  }
  // The number 7 is the length of a=1&b=2, and 4 is the length of done.
  const std::vector<std::string> expected = {"begin write 7",
                                             "end write",
                                             "begin read 4",
                                             "end read",
                                             "begin write " + std::to_string(big.size()),
                                             "end write",
                                             "begin read 4",
                                             "end read"};
  EXPECT_EQ(events, expected);
}

TEST(HttpGet, ReadNotificationsCountTheBody) {
  const std::string payload(1 << 20, 'p');
  LocalHttpServer local;
  local.server().Get("/data", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(payload, "application/octet-stream");
  });
  local.Start();
  THttpGet http;
  int64_t announced = 0;
  std::vector<int64_t> counts;
  // The max passed to OnWorkBegin is the announced Content-Length of 1 MiB.
  http.OnWorkBegin = [&](THttpGet&, WorkMode, int64_t max) { announced = max; };
  http.OnWork = [&](THttpGet&, WorkMode m, int64_t count) {
    EXPECT_EQ(m, WorkMode::kRead);
    counts.push_back(count);
  };
  Bytes body;
  http.Get(local.Url("/data"), body);
  EXPECT_EQ(body, payload);
  EXPECT_EQ(announced, static_cast<int64_t>(payload.size()));
  ASSERT_FALSE(counts.empty());
  // The counts are cumulative: they never fall, and the last one equals the whole body.
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(counts.back(), static_cast<int64_t>(payload.size()));
  EXPECT_EQ(http.Response().ContentLength, static_cast<int64_t>(payload.size()));
  EXPECT_EQ(http.Response().ContentType, u"application/octet-stream");
}

TEST(HttpGet, RedirectChainEndsAtTheLastTargetAndPostBecomesGet) {
  LocalHttpServer local;
  local.server().Post(
      "/a", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/b", 302); });
  local.server().Get(
      "/b", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("c?q=1", 301); });
  local.server().Get("/c", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content("final " + q.method + " " + q.get_param_value("q"), "text/plain; charset=utf-8");
  });
  local.Start();
  THttpGet http;
  http.Request().AcceptEncoding.clear();  // the test server would compress otherwise
  std::vector<Text> targets;
  // dest arrives as an absolute URL, n counts redirects from 1, and handled is true unless the
  // handler clears it.
  http.OnRedirect = [&](THttpGet&, Text& dest, int& n, bool& handled, HttpMethod&) {
    targets.push_back(dest);
    EXPECT_EQ(n, static_cast<int>(targets.size()));
    EXPECT_TRUE(handled);
  };
  Bytes body;
  // URL() is updated along the chain, so afterwards it names the final target.
  http.SetURL(local.Url("/a"));
  http.Post(local.Url("/a"), "x=1", body);
  // The 302 turned the POST into a GET, and the relative c?q=1 from /b resolved to /c?q=1.
  EXPECT_EQ(body, "final GET 1");
  const std::vector<Text> expected = {local.Url("/b"), local.Url("/c?q=1")};
  EXPECT_EQ(targets, expected);
  EXPECT_EQ(http.URL(), local.Url("/c?q=1"));
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(http.Response().CharSet, u"utf-8");
}

TEST(HttpGet, RedirectsStopAfterFifteenOrWhenTheHandlerSaysSo) {
  LocalHttpServer local;
  std::atomic<int> requests{0};
  local.server().Get(".*", [&](const httplib::Request&, httplib::Response& r) {
    ++requests;
    r.status = 302;
    r.set_header("Location", "/again");
    r.set_content("loop!", "application/octet-stream");
  });
  local.Start();
  THttpGet http;
  Bytes body;
  // The first request plus 15 redirects makes 16, after which the 302 is thrown and the redirect's
  // own body is not kept.
  EXPECT_EQ(CodeOf([&] { http.Get(local.Url("/start"), body); }), 302);
  EXPECT_EQ(requests, 16);
  EXPECT_EQ(http.ResponseCode(), 302);
  EXPECT_EQ(body, "");

  // Clearing handled stops at the first redirect, so only one more request reaches the server.
  http.OnRedirect = [](THttpGet&, Text&, int&, bool& handled, HttpMethod&) { handled = false; };
  EXPECT_EQ(CodeOf([&] { http.Get(local.Url("/start"), body); }), 302);
  EXPECT_EQ(requests, 17);
}

TEST(HttpGet, RedirectToAnotherSchemeFails) {
  LocalHttpServer local;
  local.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    // A redirect to a file: URL is not followed and fails with -1.
    r.status = 302;
    r.set_header("Location", "file:///etc/passwd");
  });
  local.Start();
  THttpGet http;
  Bytes body;
  EXPECT_EQ(CodeOf([&] { http.Get(local.Url("/"), body); }), -1);
  EXPECT_EQ(body, "");
}

TEST(HttpGet, CookiesLiveAsLongAsTheObject) {
  LocalHttpServer local;
  local.server().Get("/set", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("Set-Cookie", "sid=abc; Path=/");
    r.set_content("set", "text/plain");
  });
  local.server().Get("/echo", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.get_header_value("Cookie"), "text/plain");
  });
  local.Start();
  Bytes body;
  {
    THttpGet http;
    http.Request().AcceptEncoding.clear();
    http.Get(local.Url("/set"), body);
    // Set-Cookie is stored by the object as well as left in the raw headers.
    EXPECT_EQ(http.Response().RawHeaders.Values(u"Set-Cookie"), u"sid=abc; Path=/");
    body.clear();
    http.Get(local.Url("/echo"), body);
    // The stored cookie is sent back without its Path attribute.
    EXPECT_EQ(body, "sid=abc");
    // A cookie the script sets travels in the same header as the stored ones.
    http.Request().CustomHeaders.SetText(u"Cookie: k=v\r\nX-Other: 1");
    body.clear();
    http.Get(local.Url("/echo"), body);
    // The stored cookies come first and the script's value follows, joined by a semicolon into a
    // single Cookie header.
    EXPECT_EQ(body, "sid=abc; k=v");
  }
  THttpGet fresh;
  fresh.Request().AcceptEncoding.clear();
  body.clear();
  // A new object starts with no cookies, so the echo is empty.
  fresh.Get(local.Url("/echo"), body);
  EXPECT_EQ(body, "");
}

TEST(HttpGet, GzipBodiesArriveCompressed) {
  // The default Accept-Encoding asks for gzip, yet the body is handed over still compressed, byte
  // for byte.
  const Bytes compressed = GzipCompress("hello, compressed world");
  RawServer server(
      Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n"
             "Content-Encoding: gzip\r\nContent-Length: " +
             std::to_string(compressed.size()) + "\r\n\r\n" + compressed));
  THttpGet http;
  Bytes body;
  http.Get(U(server.Url("/gz")), body);
  EXPECT_EQ(body, compressed);
  EXPECT_EQ(http.Response().ContentEncoding, u"gzip");
  // CharSet is taken from the charset parameter of Content-Type.
  EXPECT_EQ(http.Response().CharSet, u"gbk");
}

TEST(HttpGet, ErrorStatusThrowsWithItsCodeAndKeepsTheBodyOut) {
  LocalHttpServer local;
  local.server().Get("/missing", [](const httplib::Request&, httplib::Response& r) {
    r.status = 404;
    r.set_content("not here", "text/plain");
  });
  local.Start();
  THttpGet http;
  Bytes body;
  try {
    http.Get(local.Url("/missing"), body);
    FAIL() << "no error";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.Code(), 404);
    // The error text is the response's status line.
    EXPECT_STREQ(e.what(), "HTTP/1.1 404 Not Found");
  }
  EXPECT_EQ(http.ResponseCode(), 404);
  // An error status keeps its body out of the caller's buffer.
  EXPECT_EQ(body, "");
  // HEAD fails with the same status code.
  EXPECT_EQ(CodeOf([&] { http.Head(local.Url("/missing")); }), 404);
}

// Every broken exchange ends as a failed request with code -1, in time.
TEST(HttpGet, BrokenExchangesFailWithMinusOne) {
  RawServer closing([](RawConnection& c) {
    // The server promises 1000 bytes, sends 10, and then closes when the handler returns.
    c.ReadRequest(), c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly ten..");
  });
  // It stalls for 10 s, far beyond the 300 ms read timeout used below.
  RawServer silent([](RawConnection& c) { c.ReadRequest(), c.Stall(10000); });
  // It announces 2^62 bytes but sends only five.
  RawServer huge_claim([](RawConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4611686018427387904\r\n\r\nsmall");
  });
  // The reply has no HTTP status line.
  RawServer garbage(Answer("SPEAK FRIEND\r\n\r\n"));
  RawServer slow_body([](RawConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
    c.Stall(10000);
  });
  testing::UnacceptingListener unreachable;
  int closed_port;
  {
    RawServer gone([](RawConnection&) {});
    closed_port = gone.Port();
  }
  struct Case {
    const char* name;
    std::string url;
    int connect_timeout_ms;
  };
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(closed_port) + "/", 2000},
      {"unreachable", unreachable.Url(), 200},
      {"invalid url", "not a url at all", 2000},
      {"unsupported scheme", "ftp://127.0.0.1/x", 2000},
      {"empty url", "", 2000},
      {"closed mid-body", closing.Url("/"), 2000},
      {"huge announced length", huge_claim.Url("/"), 2000},
      {"no answer", silent.Url("/"), 2000},
      {"stalled body", slow_body.Url("/"), 2000},
      {"not http", garbage.Url("/"), 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THttpGet http;
    http.SetConnectTimeout(c.connect_timeout_ms);
    // A 300 ms read timeout makes the stalled cases fail quickly.
    http.SetReadTimeout(300);
    Bytes body;
    const auto start = Clock::now();
    EXPECT_EQ(CodeOf([&] { http.Get(U(c.url), body); }), -1);
    // Even where a 200 status line arrived before the failure, as in the closed mid-body and
    // stalled body cases, the response code reads -1 afterwards.
    EXPECT_EQ(http.ResponseCode(), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  }
}

TEST(HttpGet, InvalidResponsesAreTheRequestsErrorWithTheirReason) {
  struct Case {
    const char* name;
    std::string response;
    const char* reason;  // nullptr: the response is valid
  };
  // Conflicting lengths, whether repeated or listed, and a non-numeric length are rejected, as is
  // a 200 KB header line. The same length given twice, in either form, is accepted.
  const Case cases[] = {
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
       "Content-Length"},
      {"a list of two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello",
       "Content-Length"},
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello",
       "Content-Length"},
      {"a header line of 200 KB",
       "HTTP/1.1 200 OK\r\nX-Long: " + std::string(200 * 1024, 'x') + "\r\n\r\n",
       "header line is longer than"},
      {"one length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length:5\r\n\r\nhello",
       nullptr},
      {"a list of one length", "HTTP/1.1 200 OK\r\nContent-Length: 5 , 5\r\n\r\nhello", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(Answer(c.response));
    THttpGet http;
    http.SetReadTimeout(5000);
    Bytes body;
    try {
      http.Get(U(server.Url("/")), body);
      // This is reached only when Get returned, so the case must have been marked as valid.
      EXPECT_EQ(c.reason, nullptr) << "accepted";
      EXPECT_EQ(body, "hello");
    } catch (const HttpError& e) {
      ASSERT_NE(c.reason, nullptr) << e.what();
      EXPECT_EQ(e.Code(), -1);
      // Each rejection must name its reason in the message, and it leaves the code and response
      // code at -1.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_EQ(http.ResponseCode(), -1);
    }
  }
}

TEST(HttpGet, AFalseLengthClaimsNoMemory) {
  // 900 MB announced, five bytes sent: the buffer grows with what arrives.
  RawServer server([](RawConnection& c) {
    c.ReadRequest();
    // It announces 900 MB and sends five bytes, then closes, so the read fails.
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 900000000\r\n\r\nsmall");
  });
  THttpGet http;
  http.SetReadTimeout(5000);
  Bytes body;
  EXPECT_EQ(CodeOf([&] { http.Get(U(server.Url("/")), body); }), -1);
  // A capacity under 1 MiB shows that the announced length was not reserved up front.
  EXPECT_LT(body.capacity(), size_t{1} << 20);
}

TEST(HttpGet, ReadTimeoutNamesItself) {
  RawServer silent([](RawConnection& c) { c.ReadRequest(), c.Stall(10000); });
  THttpGet http;
  http.SetReadTimeout(200);
  Bytes body;
  try {
    http.Get(U(silent.Url("/")), body);
    FAIL() << "no error";
  } catch (const HttpError& e) {
    // A read timeout is reported with exactly this message.
    EXPECT_STREQ(e.what(), "Read timed out.");
  }
}

TEST(HttpGet, DisconnectFromAnotherThreadEndsAStalledReadAtOnce) {
  RawServer silent([](RawConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    c.Stall(20000);
  });
  THttpGet http;
  std::atomic<bool> reading{false};
  // OnWork first fires once body bytes arrive, so Disconnect comes during the stalled body read.
  http.OnWork = [&](THttpGet&, WorkMode, int64_t) { reading = true; };
  Clock::time_point stopped_at;
  std::thread stopper([&] {
    while (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The pause lets Get settle into its blocking read before the disconnect.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stopped_at = Clock::now();
    http.Disconnect();
  });
  Bytes body;
  try {
    http.Get(U(silent.Url("/")), body);
    FAIL() << "no error";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.Code(), -1);
  }
  const auto returned_at = Clock::now();
  stopper.join();
  // Get must return within 100 ms of Disconnect, not after the 20 s stall.
  EXPECT_LT(returned_at - stopped_at, std::chrono::milliseconds(100));
  // The four bytes that arrived before the disconnect stay in the body.
  EXPECT_EQ(body, "part");

  // The object stays usable after a disconnect.
  LocalHttpServer ok;
  ok.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("ok", "application/octet-stream");
  });
  ok.Start();
  body.clear();
  http.Get(ok.Url("/"), body);
  EXPECT_EQ(body, "ok");
}

TEST(HttpGet, DisconnectInsideAWorkNotificationAborts) {
  const std::string payload(4 << 20, 'z');
  LocalHttpServer local;
  local.server().Get("/big", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(payload, "application/octet-stream");
  });
  local.Start();
  THttpGet http;
  // Calling Disconnect from inside the first notification aborts the 4 MiB transfer with -1.
  http.OnWork = [](THttpGet& sender, WorkMode, int64_t) { sender.Disconnect(); };
  std::ostringstream out;
  EXPECT_EQ(CodeOf([&] { http.Get(local.Url("/big"), out); }), -1);
  EXPECT_LT(out.str().size(), payload.size());
}

TEST(HttpGet, ProxiedRequestsUseTheAbsoluteUrl) {
  RawServer proxy(Answer("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied"));
  THttpGet http;
  // The proxy is given credentials, which must come back as a Basic Proxy-Authorization header.
  http.SetProxy(true, U("127.0.0.1:" + std::to_string(proxy.Port())), u"user", u"pw");
  Bytes body;
  // The .invalid host is never contacted; the request goes to the proxy with the absolute URL in
  // its request line.
  http.Get(u"http://site.invalid/path?q=1", body);
  EXPECT_EQ(body, "proxied");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(RequestLineOf(proxy.Requests()[0]), "GET http://site.invalid/path?q=1 HTTP/1.1");
  const auto lines = HeaderLinesOf(proxy.Requests()[0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Proxy-Authorization: Basic dXNlcjpwdw=="),
            lines.end());

  // Cleared: the next request goes to its own host again.
  http.SetProxy(false, u"", u"", u"");
  RawServer direct(Answer("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect"));
  body.clear();
  http.Get(U(direct.Url("/d")), body);
  EXPECT_EQ(body, "direct");
  EXPECT_EQ(RequestLineOf(direct.Requests()[0]), "GET /d HTTP/1.1");
}

TEST(HttpGet, ConnectionNotificationsAndKeepAlive) {
  RawServer server(Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"));
  int connected = 0;
  int disconnected = 0;
  {
    THttpGet http;
    http.OnConnected = [&](THttpGet&) { ++connected; };
    http.OnDisconnected = [&](THttpGet&) { ++disconnected; };
    Bytes body;
    http.Get(U(server.Url("/1")), body);
    http.Get(U(server.Url("/2")), body);
    EXPECT_EQ(body, "11");
    // Two requests use one connection: one OnConnected call, and one connection seen by the
    // server.
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(server.Connections(), 1);
  }
  EXPECT_EQ(disconnected, 0);  // no notification from a destroyed object
}

TEST(HttpGet, HandlerExceptionsReachTheCaller) {
  LocalHttpServer local;
  local.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("1", "application/octet-stream");
  });
  local.Start();
  THttpGet http;
  http.OnWorkBegin = [](THttpGet&, WorkMode, int64_t) { throw std::logic_error("from handler"); };
  Bytes body;
  // An exception thrown by a handler passes through unchanged instead of becoming an HttpError.
  EXPECT_THROW(http.Get(local.Url("/"), body), std::logic_error);
}

}  // namespace
}  // namespace leafcast
