/*
 * Runs an HTTP service on httplib: a main server for embedded pages and assets, the quillbay
 * action endpoint, send-session steps handed to a SendService, downloads of sent files and demo
 * pages, and an optional local-network server that serves only shared sent files by token. Start
 * may be called once: it sets the Impl's folder and SendService, configures and routes the main
 * server, binds it, runs it on its own thread and waits until it runs, then tries the
 * local-network listener, recording its failure instead of throwing. Stop stops the local-network
 * server first, then the main one, joining both threads.
 */
#include "service/builtin_service.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "service/demo_site.h"
#include "service/embedded_assets.h"
#include "service/send_service.h"
#include "service/service_pages.h"
#include "text/app_path.h"
#include "text/code_page.h"
#include "text/file_bytes.h"
#include "text/md5.h"
#include "text/url.h"

namespace leafcast::service {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kJson[] = "application/json; charset=utf-8";

// A multipart piece of 1 MiB with its envelope fits well within this.
constexpr size_t kMaxRequestBytes = 4 * 1024 * 1024;

std::string PageUrl(std::string_view host, std::string_view action, std::string_view version,
                    std::string_view mod) {
  return "http://" + std::string(host) + "/quillbay/?ac=" + std::string(action) +
         "&_v=" + std::string(version) + "&mod=" + std::string(mod);
}

// Query values arrive percent-decoded as bytes: UTF-8 from pages and
// scripts, GBK for the address the send dialog encodes. Short GBK texts are
// often valid UTF-8 too, so the step decides, not the bytes.
std::string GbkToUtf8(const std::string& bytes) { return TextToUtf8(Decode(bytes, kCodePageGbk)); }

// Re-encodes bytes taken as UTF-8 through Text, so pages and renderers get what Utf8ToText made of
// them.
std::string ValidUtf8(const std::string& bytes) { return TextToUtf8(Utf8ToText(bytes)); }

// Without the library's SO_REUSEPORT, so a port another program listens on
// counts as taken and two services never share one.
void ExclusivePort(socket_t sock) {
  int yes = 1;
  // SO_REUSEADDR still lets a restarted service bind a port whose earlier socket lingers in
  // TIME_WAIT.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// The first IPv4 address of an interface that is up and not loopback.
std::string FirstLanAddress() {
  ifaddrs* list = nullptr;
  // Empty on failure, which StartLan treats as having no address.
  if (getifaddrs(&list) != 0) return {};
  std::string address;
  // Stops at the first match; entries without an address or not IPv4 are skipped.
  for (ifaddrs* it = list; it != nullptr && address.empty(); it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) address = text;
  }
  // The list is freed on every path once getifaddrs has succeeded.
  freeifaddrs(list);
  return address;
}

// Sets 404 and the not-found page naming `what`; callers pass the path or query they could not
// serve.
void NotFound(httplib::Response& res, std::string_view what) {
  res.status = 404;
  res.set_content(NotFoundPage(what), kHtml);
}

}  // namespace

// State shared by the handlers, Start and Stop; handlers capture `this`, so the Impl must outlive
// both server threads, which Stop joins.
struct BuiltinService::Impl {
  httplib::Server server;
  std::thread thread;
  // host:port of the main listener; empty until Start binds, and a non-empty value is what marks
  // the service as started.
  std::string host;
  // The local-network listener: sent files by token, nothing else.
  httplib::Server lan_server;
  std::thread lan_thread;
  // host:port of the local-network listener; empty when it was not started or failed, and in the
  // failed case lan_error says why.
  std::string lan_host;
  std::string lan_error;
  int port = 0;
  std::filesystem::path app_folder;
  std::unique_ptr<SendService> send;

  std::string Absolute(const std::string& path) const { return "http://" + host + path; }

  // Writes only the answer's fields that are set, making a url absolute first. The replace handler
  // puts replacement characters in for invalid UTF-8 instead of letting dump throw.
  void Reply(httplib::Response& res, const SendAnswer& answer) const {
    nlohmann::json json = nlohmann::json::object();
    if (answer.succ) json["succ"] = *answer.succ;
    if (answer.exists) json["exists"] = *answer.exists;
    if (answer.url) json["url"] = Absolute(*answer.url);
    if (!answer.error.empty()) json["error"] = answer.error;
    res.set_content(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
  }

  void Routes();
  void StartLan(const ServiceOptions& options);
  void Quillbay(const httplib::Request& req, httplib::Response& res);
  void SendStep(const httplib::Request& req, httplib::Response& res);
  void SentResult(const httplib::Request& req, httplib::Response& res);
};

void BuiltinService::Impl::Routes() {
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(FindAsset("home.html")->bytes), kHtml);
  });
  server.Get("/quillbay/",
             [this](const httplib::Request& req, httplib::Response& res) { Quillbay(req, res); });
  // The name pattern admits only letters, digits, underscore, dot and hyphen, so no slash reaches
  // FindAsset; unknown names get 404.
  server.Get(R"(/quillbay/static/([A-Za-z0-9_.-]+))", [](const httplib::Request& req,
                                                         httplib::Response& res) {
    const EmbeddedAsset* asset = FindAsset(req.matches[1].str());
    if (asset == nullptr) return NotFound(res, req.path);
    res.set_content(std::string(asset->bytes), std::string(AssetContentType(asset->name)).c_str());
  });
  // One handler for GET and POST, since SendStep picks the step from parameters and uploaded
  // parts, not from the method; session ids are 32 lowercase hex digits.
  auto send_step = [this](const httplib::Request& req, httplib::Response& res) {
    SendStep(req, res);
  };
  server.Get(R"(/quillbay/send/([0-9a-f]{32}))", send_step);
  server.Post(R"(/quillbay/send/([0-9a-f]{32}))", send_step);
  server.Get(R"(/quillbay/sent/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    // SentFile decides which names exist; a name it returns no path for is a 404.
    const auto file = send->SentFile(req.matches[1].str());
    if (!file) return NotFound(res, req.path);
    res.set_content(ReadFileBytes(*file), "application/octet-stream");
    // The name goes out percent-encoded as UTF-8 in filename*, so names outside ASCII keep their
    // characters.
    res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" +
                                              TextToUtf8(UrlEncode(req.matches[1].str(), false)));
  });
  server.Get(R"(/demo/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    // The q parameter is re-encoded as UTF-8 before rendering; a page the renderer does not know
    // is a 404.
    auto page = RenderDemoPage(req.matches[1].str(), ValidUtf8(req.get_param_value("q")));
    if (!page) return NotFound(res, req.path);
    res.set_content(std::move(page->body), page->content_type.c_str());
  });
  // Every other address, and handlers that set no body, get the 404 page.
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // Only empty bodies are filled, so a handler's own body is kept.
    if (res.body.empty()) {
      // Saved because NotFound overwrites the status with 404; a status such as 400 is put back
      // afterwards.
      const int status = res.status;
      NotFound(res, req.path);
      res.status = status;
    }
  });
}

// Dispatches on the ac parameter; a missing ac is an empty action and gets the 404 page.
void BuiltinService::Impl::Quillbay(const httplib::Request& req, httplib::Response& res) {
  const std::string action = req.get_param_value("ac");
  if (action == "search" || action == "log") {
    // search and log map to the embedded search.html and log.html.
    res.set_content(std::string(FindAsset(action + ".html")->bytes), kHtml);
  } else if (action == "sites") {
    res.set_content(SitesJson(app_folder), kJson);
  } else if (action == "send") {
    // Each send action opens a new session and answers with the absolute address its steps go to.
    nlohmann::json json = {{"suburl", Absolute("/quillbay/send/" + send->NewSession())}};
    res.set_content(json.dump(), kJson);
  } else if (action == "sent") {
    SentResult(req, res);
  } else {
    NotFound(res, "ac=" + action);
  }
}

// One send step, chosen by its parameter as the send script passes it on:
// md5 (announce), file_url (an address), f as an uploaded file (a piece, with
// the piece's md5 as a form field beside it) or f as a text (finish with that
// file name).
void BuiltinService::Impl::SendStep(const httplib::Request& req, httplib::Response& res) {
  const std::string session = req.matches[1].str();
  // An uploaded f is checked first, so a multipart piece wins over any query parameters; the md5
  // travels as a form part and is empty when absent.
  if (req.has_file("f")) {
    const httplib::MultipartFormData piece = req.get_file_value("f");
    return Reply(res, send->PutPiece(
                          session, piece.filename, piece.content,
                          req.has_file("md5") ? req.get_file_value("md5").content : std::string()));
  }
  // When several parameters are present the order decides the step: md5, then file_url, then f as
  // text.
  if (req.has_param("md5")) return Reply(res, send->Announce(session, req.get_param_value("md5")));
  if (req.has_param("file_url")) {
    return Reply(res, send->SendAddress(session, GbkToUtf8(req.get_param_value("file_url"))));
  }
  if (req.has_param("f")) return Reply(res, send->Finish(session, req.get_param_value("f")));
  // A request matching no step still gets JSON, with succ false.
  SendAnswer answer;
  answer.succ = false;
  answer.error = "no send step in the request";
  Reply(res, answer);
}

void BuiltinService::Impl::SentResult(const httplib::Request& req, httplib::Response& res) {
  // Two kinds of result: an address sent as link, or a file sent by name.
  if (req.has_param("link")) {
    const std::string address = ValidUtf8(req.get_param_value("link"));
    // Only http and https addresses are shown; anything else, including an empty link, is a 404.
    // substr on a shorter string returns it whole, so short values fail the test.
    if (address.substr(0, 7) != "http://" && address.substr(0, 8) != "https://") {
      return NotFound(res, "ac=sent");
    }
    return res.set_content(SentAddressPage(address), kHtml);
  }
  const std::string name = req.get_param_value("name");
  const auto file = send->SentFile(name);
  if (!file) return NotFound(res, "ac=sent&name=" + name);
  std::error_code ec;
  // A size that cannot be read is shown as 0 rather than failing the page.
  const auto size = std::filesystem::file_size(*file, ec);
  // The local-network link appears only when that listener runs, and carries the share token
  // rather than the name.
  const std::string lan_link =
      lan_host.empty() ? std::string() : "http://" + lan_host + "/s/" + send->ShareToken(name);
  res.set_content(SentFilePage(name, ec ? 0 : size, TextToUtf8(Md5FileHex(*file)),
                               "/quillbay/sent/" + TextToUtf8(UrlEncode(name, false)), lan_link),
                  kHtml);
}

void BuiltinService::Impl::StartLan(const ServiceOptions& options) {
  // An address given in the options wins; otherwise the first up, non-loopback IPv4 interface is
  // used.
  const std::string address = options.lan_address.empty() ? FirstLanAddress() : options.lan_address;
  if (address.empty()) throw std::runtime_error("no local network address to share sent files on");
  // A two-thread pool, short timeouts and a 4096-byte payload limit suit a listener that only
  // answers downloads.
  lan_server.new_task_queue = [] { return new httplib::ThreadPool(2); };
  lan_server.set_read_timeout(10);
  lan_server.set_write_timeout(30);
  lan_server.set_payload_max_length(4096);
  lan_server.set_socket_options(ExclusivePort);
  lan_server.Get(R"(/s/([0-9a-f]{32}))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   // Only a token SharedFile knows leads to a file; the download name comes from
                   // the file's path, not from the request.
                   const auto file = send->SharedFile(req.matches[1].str());
                   if (!file) {
                     res.status = 404;
                     return;
                   }
                   res.set_content(ReadFileBytes(*file), "application/octet-stream");
                   res.set_header("Content-Disposition",
                                  "attachment; filename*=UTF-8''" +
                                      TextToUtf8(UrlEncode(file->filename().string(), false)));
                 });
  // Unlike the main server's handler, this one sets the plain-text body whatever the response
  // already holds.
  lan_server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_content("not found", "text/plain");
  });
  // Any free port on that address; a non-positive result becomes an exception before a thread
  // starts, so a failed StartLan leaves lan_thread unjoinable.
  const int port = lan_server.bind_to_any_port(address.c_str());
  if (port <= 0) throw std::runtime_error("cannot listen on " + address);
  lan_host = address + ":" + std::to_string(port);
  // Serves on its own thread; the wait after it returns only once the listener reports running.
  lan_thread = std::thread([this] { lan_server.listen_after_bind(); });
  while (!lan_server.is_running()) std::this_thread::yield();
}

BuiltinService::BuiltinService() : impl_(std::make_unique<Impl>()) {}

BuiltinService::~BuiltinService() { Stop(); }

std::string BuiltinService::Start(const ServiceOptions& options) {
  Impl& impl = *impl_;
  // The server keeps its routes and sockets; a stopped service is not reused.
  if (!impl.host.empty()) throw std::runtime_error("the built-in service was started before");
  // Without a configured folder the application's own path is used; sent files live in its sent
  // subfolder.
  impl.app_folder = options.app_folder.empty() ? std::filesystem::path(TextToPath(AppPath()))
                                               : options.app_folder;
  impl.send = std::make_unique<SendService>(impl.app_folder / "sent");
  // A zero or negative thread count means 8 workers.
  const int threads = options.threads > 0 ? options.threads : 8;
  impl.server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  impl.server.set_read_timeout(10);
  impl.server.set_write_timeout(10);
  impl.server.set_keep_alive_timeout(2);
  impl.server.set_payload_max_length(kMaxRequestBytes);
  // Without the library's SO_REUSEPORT, so a port another program listens on
  // counts as taken and two services never share one.
  impl.server.set_socket_options(ExclusivePort);
  impl.Routes();

  int port = -1;
  // The requested port is tried first; when it is 0 or cannot be bound, any free port on the same
  // host is used, so the returned host may name a different port than asked for.
  if (options.port > 0 && impl.server.bind_to_port(options.listen_host.c_str(), options.port)) {
    port = options.port;
  }
  if (port <= 0) port = impl.server.bind_to_any_port(options.listen_host.c_str());
  if (port <= 0) {
    throw std::runtime_error("the built-in service cannot listen on " + options.listen_host);
  }
  impl.port = port;
  impl.host = options.listen_host + ":" + std::to_string(port);
  // Captures the Impl by reference; the loop after this waits until the server runs, so clients
  // can connect as soon as Start returns.
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  while (!impl.server.is_running()) std::this_thread::yield();
  if (options.lan_sharing) {
    // Without a network the program still works on this machine.
    try {
      // A failure here only fills lan_error, and Start still returns the main host.
      impl.StartLan(options);
    } catch (const std::exception& e) {
      impl.lan_error = e.what();
    }
  }
  return impl.host;
}

// Stops the local-network server before the main one; after the joins the threads are no longer
// joinable, so repeated calls, including the destructor's, do nothing.
void BuiltinService::Stop() {
  Impl& impl = *impl_;
  if (impl.lan_thread.joinable()) {
    impl.lan_server.stop();
    impl.lan_thread.join();
  }
  if (!impl.thread.joinable()) return;
  impl.server.stop();
  impl.thread.join();
}

// Reflects the main server only.
bool BuiltinService::IsRunning() const { return impl_->server.is_running(); }
const std::string& BuiltinService::Host() const { return impl_->host; }
const std::string& BuiltinService::LanHost() const { return impl_->lan_host; }
const std::string& BuiltinService::LanError() const { return impl_->lan_error; }
int BuiltinService::Port() const { return impl_->port; }

SendService& BuiltinService::Send() {
  // Throws before Start has created the send service.
  if (!impl_->send) throw std::logic_error("the built-in service has not started");
  return *impl_->send;
}

// Address of the search page on `host`, built by PageUrl; LogPageUrl below differs only in its
// action.
std::string BuiltinService::SearchPageUrl(std::string_view host, std::string_view version,
                                          std::string_view mod) {
  return PageUrl(host, "search", version, mod);
}

std::string BuiltinService::LogPageUrl(std::string_view host, std::string_view version,
                                       std::string_view mod) {
  return PageUrl(host, "log", version, mod);
}

}  // namespace leafcast::service
