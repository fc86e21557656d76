#pragma once

// THttpGet: the HTTP request object of a worker thread.
//
// A fresh object sends the fixed default request headers, speaks HTTP/1.1,
// follows up to 15 redirects, keeps the cookies it receives for its own
// lifetime, verifies TLS peers against the system CA store and hands bodies
// over exactly as received (no decompression). It is used by one thread; only
// Disconnect may be called from another.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include "net/http_error.h"
#include "net/http_request.h"
#include "net/http_response.h"
#include "net/proxy_setting.h"
#include "text/code_page.h"

namespace leafcast {

enum class WorkMode { kRead, kWrite };
enum class HttpVersion { k1_0, k1_1 };
enum class HttpMethod { kGet, kPost, kHead };

class THttpGet {
 public:
  // Notifications, called on the thread that runs the request. A handler may
  // call Disconnect to abort the transfer; an exception it throws aborts the
  // request and reaches the caller of Get, Post or Head.
  using WorkBeginEvent = std::function<void(THttpGet&, WorkMode, int64_t work_count_max)>;
  using WorkEvent = std::function<void(THttpGet&, WorkMode, int64_t work_count)>;
  using WorkEndEvent = std::function<void(THttpGet&, WorkMode)>;
  using NotifyEvent = std::function<void(THttpGet&)>;
  // Called before a redirect is followed, with the absolute target in `dest`.
  // The handler may change the target or the method, or set `handled` false
  // to stop at the redirect response (which then fails as an error status).
  using RedirectEvent = std::function<void(THttpGet&, Text& dest, int& num_redirect, bool& handled,
                                           HttpMethod& method)>;

  THttpGet();
  ~THttpGet();
  THttpGet(const THttpGet&) = delete;
  THttpGet& operator=(const THttpGet&) = delete;

  // Restores the request defaults (headers, version, redirects, timeouts).
  void DoInit();

  // See ApplyProxySetting; a bad port throws std::invalid_argument.
  void SetProxy(bool use, TextView address, TextView user, TextView password);
  // SetProxy(true, "", "", ""): the system proxy (http_proxy / HTTP_PROXY).
  void LoadProxy();
  ProxyParams& Proxy() { return proxy_; }

  const Text& URL() const { return url_; }
  void SetURL(Text url) { url_ = std::move(url); }

  HttpRequest& Request() { return request_; }
  const HttpResponse& Response() const { return response_; }
  int ResponseCode() const { return response_.ResponseCode; }

  int ConnectTimeout() const { return connect_timeout_ms_; }
  void SetConnectTimeout(int ms) { connect_timeout_ms_ = ms; }
  int ReadTimeout() const { return read_timeout_ms_; }
  void SetReadTimeout(int ms) { read_timeout_ms_ = ms; }
  HttpVersion ProtocolVersion() const { return protocol_version_; }
  void SetProtocolVersion(HttpVersion version) { protocol_version_ = version; }
  bool HandleRedirects() const { return handle_redirects_; }
  void SetHandleRedirects(bool handle) { handle_redirects_ = handle; }
  int RedirectMaximum() const { return redirect_maximum_; }
  void SetRedirectMaximum(int maximum) { redirect_maximum_ = maximum; }

  // Requests. The body of a 2xx response is written to `body` as it arrives
  // (appended to a byte buffer). Each throws HttpError when the connection
  // fails, times out or is aborted (code -1, and ResponseCode -1), or when the
  // final response is not 2xx (code and ResponseCode are its status); the
  // body of an error response is not written.
  void Get(TextView url, Bytes& body);
  void Get(TextView url, std::ostream& body);
  // Sends `source` with the request's ContentType (no Content-Type header
  // when that is empty).
  void Post(TextView url, std::string_view source, Bytes& body);
  void Post(TextView url, std::string_view source, std::ostream& body);
  void Head(TextView url);

  // Aborts the transfer in progress, at once: a request blocked in connect or
  // read fails with HttpError. Safe from any thread and from a notification.
  void Disconnect();

  // Consulted whenever a transfer wakes up and before it starts; true aborts
  // it like Disconnect. The owning thread sets it to its stop flag, so that a
  // stop can never slip in between two requests.
  void SetCancelCheck(std::function<bool()> check) { cancel_check_ = std::move(check); }

  WorkBeginEvent OnWorkBegin;
  WorkEvent OnWork;
  WorkEndEvent OnWorkEnd;
  NotifyEvent OnConnected;
  NotifyEvent OnDisconnected;
  RedirectEvent OnRedirect;

 private:
  class Transfer;
  // Where a 2xx body goes, piece by piece.
  struct Sink {
    std::function<void(std::string_view)> write;
  };
  Sink BufferSink(Bytes& body);
  static Sink StreamSink(std::ostream& out);

  // A request and the redirects it follows, one Transfer per hop.
  struct Hop;
  void Perform(HttpMethod method, TextView url, std::string_view source, const Sink& sink);
  void SetTransferOptions(Transfer& t, TextView target);
  // Runs the exchange until it ends, fails, times out or is aborted.
  void RunTransfer(Transfer& t);
  // Throws the HttpError of a transfer that failed before a response ended.
  void ThrowTransferError(const Transfer& t);
  // After a complete response: false when it is the final 2xx answer; true
  // with `hop` moved on when a redirect is to be followed; throws otherwise.
  bool NextHop(Hop& hop);

  struct Handles;
  std::unique_ptr<Handles> handles_;
  Text url_;
  HttpRequest request_;
  HttpResponse response_;
  ProxyParams proxy_;
  int connect_timeout_ms_ = 0;
  int read_timeout_ms_ = 0;
  HttpVersion protocol_version_ = HttpVersion::k1_1;
  bool handle_redirects_ = true;
  int redirect_maximum_ = 15;
  std::function<bool()> cancel_check_;
};

}  // namespace leafcast
