/*
 * Runs HTTP GET, POST and HEAD requests through one libcurl easy handle driven by a multi handle,
 * and follows redirects itself, one hop at a time. Perform makes a Transfer for each hop, points
 * the handle's options and callbacks at it, runs the poll loop in RunTransfer, turns any failure
 * into HttpError in ThrowTransferError, and asks NextHop whether another hop follows. The static
 * callbacks of Transfer fill the shared HttpResponse, feed a 2xx body to a Sink and raise the work
 * and connection notifications. They store a handler's exception so that it is rethrown after curl
 * returns. Handles keeps what lasts across requests: both curl handles, the cross-thread abort
 * flag and the running Transfer, which the close-socket callback needs.
 */
#include "net/http_get.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "net/body_buffer.h"

namespace leafcast {
namespace {

constexpr char16_t kDefaultAccept[] =
    u"image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    u"application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, "
    u"application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, "
    u"application/xaml+xml, */*";
// Used by DoInit for both the connect and the read time-out, in milliseconds.
constexpr int kDefaultTimeoutMs = 30000;
// Receive buffer size requested from curl through CURLOPT_BUFFERSIZE, 256 KiB.
constexpr long kReceiveBufferSize = 256 * 1024;

// Deleters that let unique_ptr release curl objects with curl's own cleanup functions.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// Uses the steady clock, so the read time-out is unaffected by changes to the wall clock.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whichever thread constructs the first THttpGet runs curl_global_init, once per process, before
// any handle is created.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Headers travel as ASCII; what has no ASCII form becomes "?".
std::string Ascii(TextView text) { return Encode(text, kCodePageAscii); }

// 304 is excluded, so NextHop reports it as an error status instead of following it.
bool IsRedirect(int code) { return code >= 300 && code < 400 && code != 304; }

// Strips only spaces and tabs, at both ends; an all-blank string becomes empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of a Content-Length header line, checked: a list ("5, 5") must
// repeat one number. nullopt for another header; "" for an invalid value.
std::optional<std::string> ContentLengthOf(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  // The colon is part of the compared name, so a longer name such as "Content-Lengthx:" yields
  // nullopt.
  if (line.size() < kName.size() || strncasecmp(line.data(), kName.data(), kName.size()) != 0) {
    return std::nullopt;
  }
  std::string_view rest = line.substr(kName.size());
  std::string value;
  // Example: " 5, 5" gives "5"; "5, 6", "5," (empty last item), "-5" and "5 5" all give "".
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = Trim(rest.substr(0, comma));
    // Items are compared as text, so "05, 5" counts as a conflict.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos ||
        (!value.empty() && item != value)) {
      return std::string();
    }
    value = item;
    if (comma == std::string_view::npos) return value;
    rest.remove_prefix(comma + 1);
  }
}

// The request's header lines for curl, and its cookie lines joined into one
// value, as servers read only one Cookie header.
struct RequestHeaders {
  SlistPtr list;
  std::string cookies;
};

RequestHeaders RequestHeaderLines(const HttpRequest& request) {
  RequestHeaders headers;
  // curl_slist_append returns the list head, which is new on the first append. release() comes
  // before reset() so that the unique_ptr does not free the list it now takes over. On failure the
  // old list stays owned and is freed.
  auto add = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.list.get(), line.c_str());
    if (next == nullptr) throw HttpError(-1, "Out of memory.");
    headers.list.release();
    headers.list.reset(next);
  };
  for (const Text& line : request.HeaderLines()) {
    std::string ascii = Ascii(line);
    // Cookie lines are not sent as headers. They are joined for CURLOPT_COOKIE instead: "Cookie:
    // a=1" and "Cookie: b=2" become "a=1; b=2".
    if (ascii.size() >= 7 && strncasecmp(ascii.c_str(), "Cookie:", 7) == 0) {
      const size_t value = ascii.find_first_not_of(' ', 7);
      // Only spaces are skipped after the colon; a Cookie line with nothing after them is dropped.
      if (value == std::string::npos) continue;
      if (!headers.cookies.empty()) headers.cookies += "; ";
      headers.cookies += ascii.substr(value);
      continue;
    }
    // "Name:" alone (blanks after it too) would make curl drop the header;
    // "Name;" sends it empty.
    while (!ascii.empty() && ascii.back() == ' ') ascii.pop_back();
    // Example: "X-Empty:  " becomes "X-Empty;".
    if (!ascii.empty() && ascii.back() == ':') ascii.back() = ';';
    add(ascii);
  }
  // Keep curl from adding headers of its own.
  if (request.Accept.empty()) add("Accept:");
  if (request.ContentType.empty()) add("Content-Type:");
  // Expect is always suppressed, so a POST body is sent without waiting for a 100 Continue
  // response.
  add("Expect:");
  return headers;
}

}  // namespace

// Where a redirect chain stands: what the next request sends, and where.
struct THttpGet::Hop {
  HttpMethod method;
  Text target;
  // Body of the next request; NextHop empties it once the method is no longer POST.
  std::string_view source;
  // Redirects followed so far, compared with redirect_maximum_.
  int redirects;
};

// Everything curl needs across requests: the easy handle (with its cookie
// store), the multi handle (connection cache, wake-up) and the abort flag.
struct THttpGet::Handles {
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<CURLM, MultiDeleter> multi;
  // Set by Disconnect from any thread and cleared at the start of each Perform.
  std::atomic<bool> abort{false};
  THttpGet* owner = nullptr;
  // Set while a request runs, so that a socket closed then can report an
  // exception of a handler; cleared for destruction so no handler runs.
  Transfer* transfer = nullptr;
  // Cleared by the destructor, so sockets closed during cleanup do not call OnDisconnected.
  bool notify = true;

  static int OnCloseSocket(void* user, curl_socket_t socket);
};

// One request-response exchange (one hop of a redirect chain).
class THttpGet::Transfer {
 public:
  // Keeps references to the sink and a view of the body, so both must outlive the Transfer;
  // Perform's caller holds them.
  Transfer(THttpGet& owner, HttpMethod method, std::string_view source, const Sink& sink)
      : owner_(owner), method_(method), source_(source), sink_(sink) {}

  THttpGet& owner_;
  HttpMethod method_;
  std::string_view source_;
  const Sink& sink_;
  // Kept here because curl holds the list pointer until RunTransfer clears the option.
  RequestHeaders headers_;
  CURLcode result_ = CURLE_OK;
  // curl writes its detailed error message here.
  char error_buffer_[CURL_ERROR_SIZE] = {};
  // The first exception of a handler, or a Content-Length error found by OnHeader.
  std::exception_ptr error_;
  // Set by OnSocketOption when a fresh socket opens; OnPrerequest consumes it to tell a new
  // connection from a reused one.
  bool new_connection_ = false;
  // The read time-out is counted only once this is true.
  bool connected_ = false;
  // True only for the final 2xx response of a method other than HEAD.
  bool deliver_body_ = false;
  // These flags pair each OnWorkBegin with exactly one OnWorkEnd.
  bool read_work_begun_ = false;
  bool write_work_begun_ = false;
  bool write_work_ended_ = false;
  bool aborted_ = false;
  bool timed_out_ = false;
  int64_t received_ = 0;
  int64_t sent_ = 0;
  // Steady-clock time of the last callback; RunTransfer measures the read time-out from it.
  int64_t last_activity_ms_ = 0;
  std::string content_length_;  // of the response being read, once seen
  bool head_done_ = false;      // the final response's head has ended

  // Checked in the callbacks and on each wake-up of the loop, so the owner's stop flag also aborts
  // the transfer.
  bool AbortRequested() const {
    return owner_.handles_->abort.load() || (owner_.cancel_check_ && owner_.cancel_check_());
  }

  // Runs a handler; an exception is kept for the caller and aborts the transfer.
  template <typename F>
  bool Guard(F&& f) {
    try {
      f();
      return true;
    } catch (...) {
      // Only the first exception is kept; later ones are dropped.
      if (!error_) error_ = std::current_exception();
      return false;
    }
  }

  // Reached when every byte has been reported sent, when the response head arrives, and after the
  // transfer; the flags let it act at most once.
  void EndUpload() {
    if (write_work_begun_ && !write_work_ended_) {
      write_work_ended_ = true;
      if (owner_.OnWorkEnd) Guard([&] { owner_.OnWorkEnd(owner_, WorkMode::kWrite); });
    }
  }

  void EndDownload() {
    if (read_work_begun_) {
      // Reset, so that the next call does not raise a second OnWorkEnd.
      read_work_begun_ = false;
      if (owner_.OnWorkEnd) Guard([&] { owner_.OnWorkEnd(owner_, WorkMode::kRead); });
    }
  }

  // curl calls this for each head line, including status lines, the blank line that ends each
  // head, and interim and redirect responses. Returning 0 instead of n makes curl fail the
  // transfer; ThrowTransferError then prefers error_.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    t.last_activity_ms_ = NowMs();
    HttpResponse& response = t.owner_.response_;
    // A status line starts a new response: BeginStatus clears the previous head, so after 1xx or
    // redirect heads only the latest remains.
    if (line.substr(0, 5) == "HTTP/") {
      response.BeginStatus(line);
      t.deliver_body_ = false;
      t.content_length_.clear();
      return n;
    }
    if (!line.empty()) {
      // Two lengths leave the body's end unknown (RFC 9112 6.3): the response
      // is invalid, whichever one curl would believe.
      if (auto length = ContentLengthOf(line)) {
        // Example: "Content-Length: 5" twice is accepted, but a 5 followed by a 6 fails the
        // response.
        if (length->empty() || (!t.content_length_.empty() && *length != t.content_length_)) {
          t.error_ = std::make_exception_ptr(
              HttpError(-1, "Invalid response: conflicting or malformed Content-Length."));
          return 0;
        }
        t.content_length_ = *length;
      }
      response.AddHeaderLine(line);
      return n;
    }
    // An empty line ends a head.
    const int code = response.ResponseCode;
    // An interim 1xx head is skipped; the next status line restarts the response.
    if (code >= 100 && code < 200) return n;
    response.ParseFields();
    t.head_done_ = true;
    // Once the server has answered, the upload is counted as finished, even when curl has not
    // reported every byte.
    t.EndUpload();
    // Bodies of redirects and error statuses are not delivered; OnBody consumes and discards them.
    t.deliver_body_ = code >= 200 && code < 300 && t.method_ != HttpMethod::kHead;
    if (t.deliver_body_) {
      t.read_work_begun_ = true;
      if (t.owner_.OnWorkBegin && !t.Guard([&] {
            t.owner_.OnWorkBegin(t.owner_, WorkMode::kRead, response.ContentLength);
          })) {
        return 0;
      }
    }
    return t.AbortRequested() || t.error_ ? 0 : n;
  }

  // Returning 0 makes curl fail the transfer with a write error.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    t.last_activity_ms_ = NowMs();
    // Undelivered bytes are still accepted, so curl can read the response to its end.
    if (!t.deliver_body_) return n;
    if (t.AbortRequested()) return 0;
    if (!t.Guard([&] { t.sink_.write(std::string_view(data, n)); })) return 0;
    // Bytes are counted only after the sink has accepted them; OnWork receives this running total.
    t.received_ += static_cast<int64_t>(n);
    if (t.owner_.OnWork &&
        !t.Guard([&] { t.owner_.OnWork(t.owner_, WorkMode::kRead, t.received_); })) {
      return 0;
    }
    return t.AbortRequested() ? 0 : n;
  }

  // Only upload progress is used; a non-zero return aborts. Example: with a 1000-byte body and
  // ulnow 400 then 1000, OnWork gets 400, then 1000, and then EndUpload runs.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.write_work_begun_ && !t.write_work_ended_ && ulnow > t.sent_) {
      t.sent_ = ulnow;
      t.last_activity_ms_ = NowMs();
      if (t.owner_.OnWork &&
          !t.Guard([&] { t.owner_.OnWork(t.owner_, WorkMode::kWrite, t.sent_); })) {
        return 1;
      }
      if (t.sent_ >= static_cast<int64_t>(t.source_.size())) t.EndUpload();
    }
    return t.AbortRequested() || t.error_ ? 1 : 0;
  }

  // curl calls this before each request is sent, whether the connection is new or reused;
  // OnConnected fires only for a new one.
  static int OnPrerequest(void* user, char*, char*, int, int) {
    auto& t = *static_cast<Transfer*>(user);
    t.connected_ = true;
    t.last_activity_ms_ = NowMs();
    if (t.new_connection_ && t.owner_.OnConnected) {
      t.Guard([&] { t.owner_.OnConnected(t.owner_); });
    }
    t.new_connection_ = false;
    // Upload work is reported only for POST with a non-empty body, with the body size as
    // work_count_max.
    if (t.method_ == HttpMethod::kPost && !t.source_.empty()) {
      t.write_work_begun_ = true;
      if (t.owner_.OnWorkBegin) {
        const auto size = static_cast<int64_t>(t.source_.size());
        t.Guard([&] { t.owner_.OnWorkBegin(t.owner_, WorkMode::kWrite, size); });
      }
    }
    return t.AbortRequested() || t.error_ ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
  }

  static int OnSocketOption(void* user, curl_socket_t, curlsocktype purpose) {
    // CURLSOCKTYPE_IPCXN marks a socket opened for a new connection.
    if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Transfer*>(user)->new_connection_ = true;
    return CURL_SOCKOPT_OK;
  }
};

// This replaces curl's own close. OnDisconnected fires for every socket curl closes, including
// cached connections closed during a later request. A handler's exception goes to the running
// transfer, if there is one.
int THttpGet::Handles::OnCloseSocket(void* user, curl_socket_t socket) {
  auto& handles = *static_cast<Handles*>(user);
  const int result = close(socket);
  THttpGet& owner = *handles.owner;
  if (handles.notify && owner.OnDisconnected) {
    if (handles.transfer != nullptr) {
      handles.transfer->Guard([&] { owner.OnDisconnected(owner); });
    } else {
      try {
        owner.OnDisconnected(owner);
      } catch (...) {
        // Outside a request there is no caller to hand the error to.
      }
    }
  }
  return result;
}

THttpGet::THttpGet() : handles_(std::make_unique<Handles>()) {
  GlobalInit();
  handles_->owner = this;
  handles_->easy.reset(curl_easy_init());
  handles_->multi.reset(curl_multi_init());
  if (!handles_->easy || !handles_->multi) throw HttpError(-1, "Cannot create an HTTP handle.");
  CURL* easy = handles_->easy.get();
  // An empty cookie file turns on the in-memory cookie store of this handle.
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  // Keeps curl from using signals, which matters on worker threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  // Bodies are passed on as received, still compressed.
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Heads of a proxy's CONNECT reply are not passed to OnHeader, so only the server's responses
  // are parsed.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Redirects are followed by NextHop, not by curl.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Progress must be on for curl to call the XFERINFOFUNCTION.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Handles::OnCloseSocket);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, handles_.get());
  DoInit();
}

THttpGet::~THttpGet() {
  // Turned off first, because closing cached sockets during cleanup would otherwise call
  // OnDisconnected on an object being destroyed.
  handles_->notify = false;
  handles_->multi.reset();
  handles_->easy.reset();
}

// Only these fields are set; other request fields, custom headers, the proxy and the handlers keep
// their values.
void THttpGet::DoInit() {
  handle_redirects_ = true;
  redirect_maximum_ = 15;
  protocol_version_ = HttpVersion::k1_1;
  request_.Connection = u"Keep-Alive";
  request_.Accept = kDefaultAccept;
  request_.AcceptEncoding = u"gzip";
  request_.AcceptLanguage = u"zh-cn";
  request_.CacheControl = u"no-cache";
  request_.UserAgent = kDefaultUserAgent;
  connect_timeout_ms_ = kDefaultTimeoutMs;
  read_timeout_ms_ = kDefaultTimeoutMs;
}

void THttpGet::SetProxy(bool use, TextView address, TextView user, TextView password) {
  ApplyProxySetting(proxy_, use, address, user, password);
}

void THttpGet::LoadProxy() { SetProxy(true, u"", u"", u""); }

void THttpGet::Disconnect() {
  handles_->abort = true;
  // The wake-up makes the poll in RunTransfer return at once instead of after its wait.
  curl_multi_wakeup(handles_->multi.get());
}

THttpGet::Sink THttpGet::BufferSink(Bytes& body) {
  // start is the buffer size before this request, so the limit passed to AppendBody is an absolute
  // size: with 100 bytes already in body and a Content-Length of 50, the limit is 150. It is -1
  // when the length is unknown.
  const auto start = static_cast<int64_t>(body.size());
  return {[this, &body, start](std::string_view data) {
    const int64_t length = response_.ContentLength;
    try {
      AppendBody(body, data, length < 0 ? -1 : start + length);
    } catch (const std::bad_alloc&) {
      throw HttpError(-1, "Out of memory: the response body is too large (" +
                              std::to_string(body.size()) + " bytes received).");
    }
  }};
}

THttpGet::Sink THttpGet::StreamSink(std::ostream& out) {
  return {[&out](std::string_view data) {
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The throw reaches Guard in OnBody, which keeps it and aborts the transfer.
    if (!out) throw HttpError(-1, "Cannot write the response body.");
  }};
}

void THttpGet::Get(TextView url, Bytes& body) {
  Perform(HttpMethod::kGet, url, {}, BufferSink(body));
}

void THttpGet::Get(TextView url, std::ostream& body) {
  Perform(HttpMethod::kGet, url, {}, StreamSink(body));
}

void THttpGet::Post(TextView url, std::string_view source, Bytes& body) {
  Perform(HttpMethod::kPost, url, source, BufferSink(body));
}

void THttpGet::Post(TextView url, std::string_view source, std::ostream& body) {
  Perform(HttpMethod::kPost, url, source, StreamSink(body));
}

// The empty sink is never called, because deliver_body_ is false for HEAD.
void THttpGet::Head(TextView url) { Perform(HttpMethod::kHead, url, {}, Sink{}); }

void THttpGet::Perform(HttpMethod method, TextView url, std::string_view source, const Sink& sink) {
  // An earlier Disconnect therefore does not cancel this request; cancel_check_ still can.
  handles_->abort = false;
  response_.Clear();
  Hop hop{method, Text(url), source, 0};
  while (true) {
    Transfer t(*this, hop.method, hop.source, sink);
    // Headers are rebuilt from request_ for every hop.
    t.headers_ = RequestHeaderLines(request_);
    SetTransferOptions(t, hop.target);
    RunTransfer(t);
    ThrowTransferError(t);
    if (!NextHop(hop)) return;
  }
}

// The easy handle keeps its options between requests, so every option that one request sets is set
// or reset here for each request.
void THttpGet::SetTransferOptions(Transfer& t, TextView target) {
  CURL* easy = handles_->easy.get();
  // curl copies the strings it is given; the header list and the body must
  // outlive the transfer, so the Transfer and the caller keep them.
  curl_easy_setopt(easy, CURLOPT_URL, Ascii(target).c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error_buffer_);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers_.list.get());
  // nullptr clears the cookies that an earlier request set through this option.
  curl_easy_setopt(easy, CURLOPT_COOKIE,
                   t.headers_.cookies.empty() ? nullptr : t.headers_.cookies.c_str());
  curl_easy_setopt(
      easy, CURLOPT_HTTP_VERSION,
      protocol_version_ == HttpVersion::k1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_ms_));
  // Example: server "host" with port 8080 gives "host:8080"; with port 0 it gives "host".
  const std::string proxy =
      proxy_.ProxyServer.empty()
          ? std::string()
          : Ascii(proxy_.ProxyServer) +
                (proxy_.ProxyPort > 0 ? ":" + std::to_string(proxy_.ProxyPort) : std::string());
  const std::string proxy_user = TextToUtf8(proxy_.ProxyUsername);
  const std::string proxy_password = TextToUtf8(proxy_.ProxyPassword);
  // An empty proxy also keeps curl from reading proxies from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  // An empty no-proxy list exempts no host and overrides any no_proxy setting in the environment.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy_user.empty() ? nullptr : proxy_user.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD,
                   proxy_password.empty() ? nullptr : proxy_password.c_str());
  // The handle is reset to a GET first, so a HEAD or POST setting from an earlier request does not
  // carry over.
  curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  if (t.method_ == HttpMethod::kHead) {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (t.method_ == HttpMethod::kPost) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The size is given explicitly, so a body containing zero bytes is sent whole; the caller's
    // buffer must stay alive until the transfer ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.source_.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.source_.data());
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocketOption);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &t);
}

// A multi loop with a single handle lets Disconnect wake the wait and lets the read time-out count
// from the last activity. A transfer aborted before it starts skips the request.
void THttpGet::RunTransfer(Transfer& t) {
  CURL* easy = handles_->easy.get();
  CURLM* multi = handles_->multi.get();
  handles_->transfer = &t;
  t.last_activity_ms_ = NowMs();
  if (t.AbortRequested()) {
    t.aborted_ = true;
  } else {
    curl_multi_add_handle(multi, easy);
    while (true) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (!running) break;
      if (t.AbortRequested()) {
        t.aborted_ = true;
        break;
      }
      // Waking at least once per second lets cancel_check_, which cannot wake the poll, be
      // noticed.
      int wait_ms = 1000;
      if (t.connected_ && read_timeout_ms_ > 0) {
        // Example: with a 30000 ms time-out and the last activity 29500 ms ago, left is 500 and
        // the wait shrinks to 500 ms.
        const int64_t left = read_timeout_ms_ - (NowMs() - t.last_activity_ms_);
        if (left <= 0) {
          t.timed_out_ = true;
          break;
        }
        wait_ms = static_cast<int>(std::min<int64_t>(wait_ms, left));
      }
      curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    }
    int pending = 0;
    // The result of the finished transfer; it stays CURLE_OK when the loop was left by an abort or
    // a time-out.
    while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
      if (message->msg == CURLMSG_DONE) t.result_ = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
  }
  // Both live in the Transfer, which ends before the handle does.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  handles_->transfer = nullptr;
  // Any open work notifications are closed on every path; an exception they throw still lands in
  // error_ and is thrown next.
  t.EndUpload();
  t.EndDownload();
}

void THttpGet::ThrowTransferError(const Transfer& t) {
  const auto fail = [this](const std::string& reason) {
    response_.ResponseCode = -1;
    throw HttpError(-1, reason);
  };
  // Order of precedence: a stored exception, then an abort, then a time-out, then curl's own
  // result.
  if (t.error_) {
    response_.ResponseCode = -1;
    try {
      std::rethrow_exception(t.error_);
    } catch (const std::bad_alloc&) {
      throw HttpError(-1, "Out of memory while receiving the response.");
    }
  }
  // Aborting callbacks make curl fail with its own code; while an abort is requested, that failure
  // is reported as a disconnect.
  if (t.aborted_ || (t.result_ != CURLE_OK && t.AbortRequested())) fail("Disconnected.");
  if (t.timed_out_) fail("Read timed out.");
  if (t.result_ != CURLE_OK) {
    // curl reports a head line past its limit as a memory failure.
    if (t.result_ == CURLE_OUT_OF_MEMORY && t.connected_ && !t.head_done_) {
      fail("Invalid response: a header line is longer than " +
           std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KB.");
    }
    // Prefers curl's detailed message over the generic text for the code.
    fail(t.error_buffer_[0] != '\0' ? t.error_buffer_ : curl_easy_strerror(t.result_));
  }
}

bool THttpGet::NextHop(Hop& hop) {
  const int code = response_.ResponseCode;
  // A 2xx response ends the chain.
  if (code >= 200 && code < 300) return false;
  char* location = nullptr;
  curl_easy_getinfo(handles_->easy.get(), CURLINFO_REDIRECT_URL, &location);
  // A failure status, or a redirect without a Location, throws with the status line as its
  // message.
  if (!IsRedirect(code) || location == nullptr) {
    throw HttpError(code, TextToUtf8(response_.ResponseText));
  }
  // With the maximum at 15, the 16th redirect throws.
  if (++hop.redirects > redirect_maximum_) {
    throw HttpError(
        code, "Maximum number of redirects (" + std::to_string(redirect_maximum_) + ") exceeded.");
  }
  Text dest = Utf8ToText(location);
  bool handled = handle_redirects_;
  // Example: POST with 302 becomes GET, while POST with 307 stays POST; 303 turns every method
  // except HEAD into GET.
  if (hop.method == HttpMethod::kPost && code != 307 && code != 308) hop.method = HttpMethod::kGet;
  if (code == 303 && hop.method != HttpMethod::kHead) hop.method = HttpMethod::kGet;
  // The handler sees the rewritten method and may still change dest, the method or handled.
  if (OnRedirect) OnRedirect(*this, dest, hop.redirects, handled, hop.method);
  if (!handled) throw HttpError(code, TextToUtf8(response_.ResponseText));
  url_ = dest;
  hop.target = std::move(dest);
  // The body is kept only while the method is POST.
  if (hop.method != HttpMethod::kPost) hop.source = {};
  response_.Clear();
  return true;
}

}  // namespace leafcast
