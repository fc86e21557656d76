// Downloads one 256 MiB body from a loopback server with THttpGet (to
// /dev/null, to a file on disk, into memory) and with the curl command-line
// tool, and prints how the times compare.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/http_get.h"
#include "net/speed_calc.h"
#include "text/charset_detection.h"

namespace {

// 256 MiB, i.e. 268,435,456 bytes; sent as the Content-Length and checked against the size of the
// in-memory body.
constexpr int64_t kBodySize = int64_t{256} << 20;

// Answers every request with kBodySize bytes, from one connection thread each.
class BodyServer {
 public:
  // The zeroed address leaves sin_port at 0, so the kernel picks a free loopback port, which
  // getsockname then reads back into port_.
  BodyServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_fd_, 16) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t size = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // The accept thread is detached and the listening socket is never closed; the server lives as
    // long as the process.
    std::thread([this] { AcceptLoop(); }).detach();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }

 private:
  void AcceptLoop() {
    while (true) {
      int fd = accept(listen_fd_, nullptr, nullptr);
      // Any accept error ends the loop, after which no new connections are served.
      if (fd < 0) return;
      std::thread([fd] { Serve(fd); }).detach();
    }
  }

  // Keeps the connection open and answers every complete request head (up to the first blank line)
  // with the same body, whatever was asked; it stops when the peer closes or a send fails.
  static void Serve(int fd) {
    static const std::string chunk(1 << 20, 'x');
    std::string request;
    char buffer[4096];
    while (true) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
      if (request.find("\r\n\r\n") == std::string::npos) continue;
      request.clear();
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n";
      if (!SendAll(fd, head)) break;
      bool ok = true;
      // 256 sends of the 1 MiB chunk make exactly kBodySize bytes.
      for (int64_t sent = 0; ok && sent < kBodySize; sent += chunk.size()) ok = SendAll(fd, chunk);
      if (!ok) break;
    }
    close(fd);
  }

  // Loops because send may write only part of the buffer; MSG_NOSIGNAL turns a closed peer into an
  // error return instead of a SIGPIPE.
  static bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  int listen_fd_ = -1;
  int port_ = 0;
};

// A function-local static, so the server starts once, on first use, and every benchmark shares its
// port.
BodyServer& Server() {
  static BodyServer server;
  return server;
}

// Steady-clock milliseconds, which is the time base given to SpeedCalc.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// As a worker thread uses it: every chunk updates progress and speed.
void BM_THttpGetToFile(benchmark::State& state) {
  const std::u16string url = leafcast::Utf8ToText(Server().Url());
  leafcast::THttpGet http;
  leafcast::SpeedCalc speed;
  // OnWorkBegin passes the total to expect and OnWork the running count, so the speed calculation
  // runs on every chunk, as it would in a worker.
  http.OnWorkBegin = [&](leafcast::THttpGet&, leafcast::WorkMode, int64_t max) {
    speed.Begin(max, NowMs());
  };
  http.OnWork = [&](leafcast::THttpGet&, leafcast::WorkMode, int64_t count) {
    speed.Work(count, NowMs());
  };
  for (auto _ : state) {
    std::ofstream out("/dev/null", std::ios::binary);
    http.Get(url, out);
  }
  state.SetBytesProcessed(state.iterations() * kBodySize);
}

void BM_THttpGetToMemory(benchmark::State& state) {
  const std::u16string url = leafcast::Utf8ToText(Server().Url());
  leafcast::THttpGet http;
  for (auto _ : state) {
    // A new buffer each iteration, so growing it to 256 MiB is part of the measured time.
    leafcast::Bytes body;
    http.Get(url, body);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * kBodySize);
}

// As a script's page fetch uses it: the body decoded to text after the download.
void BM_THttpGetToMemoryAndDecode(benchmark::State& state) {
  const std::u16string url = leafcast::Utf8ToText(Server().Url());
  leafcast::THttpGet http;
  for (auto _ : state) {
    leafcast::Bytes body;
    http.Get(url, body);
    const leafcast::Text text = leafcast::DecodePageBody(body, u"CHECK", http.Response().CharSet);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * kBodySize);
}

void BM_CurlCommandLine(benchmark::State& state) {
  // -f makes curl exit non-zero on an HTTP error, and --noproxy '*' keeps any proxy settings in
  // the environment from rerouting the loopback request.
  const std::string command = "curl -s -f --noproxy '*' -o /dev/null " + Server().Url();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBodySize);
}

// Real time, because most of each download is spent waiting on the socket and on the server's
// threads.
BENCHMARK(BM_THttpGetToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_THttpGetToMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_THttpGetToMemoryAndDecode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The load on a shared machine changes from second to second, so the ratios
// come from rounds that alternate the downloads, and their medians.
struct Medians {
  double file = 0;
  double disk = 0;
  double memory = 0;
  double curl = 0;
};

// Takes a copy and sorts it; with an odd count, such as 9, it returns the middle value at index 4.
// It needs at least one element.
double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

Medians AlternatingMedians(int rounds) {
  const std::u16string url = leafcast::Utf8ToText(Server().Url());
  const std::string command = "curl -s -f --noproxy '*' -o /dev/null " + Server().Url();
  leafcast::THttpGet http;
  const std::filesystem::path disk_file =
      std::filesystem::temp_directory_path() / "leafcast_http_download_bench.bin";
  std::vector<double> file;
  std::vector<double> disk;
  std::vector<double> memory;
  std::vector<double> curl;
  // Times one download with the steady clock and returns seconds.
  auto seconds = [](auto&& download) {
    const auto start = std::chrono::steady_clock::now();
    download();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (int i = 0; i < rounds; ++i) {
    file.push_back(seconds([&] {
      std::ofstream out("/dev/null", std::ios::binary);
      http.Get(url, out);
    }));
    disk.push_back(seconds([&] {
      // Truncates the same file every round, so each disk run writes the full body again.
      std::ofstream out(disk_file, std::ios::binary | std::ios::trunc);
      http.Get(url, out);
    }));
    // Written back before the next download, which it would slow down.
    const int fd = open(disk_file.c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0) throw std::runtime_error("cannot flush the file");
    close(fd);
    memory.push_back(seconds([&] {
      leafcast::Bytes body;
      http.Get(url, body);
      // Rejects a short body, so a cut-off transfer is not counted as a fast one.
      if (static_cast<int64_t>(body.size()) != kBodySize) throw std::runtime_error("short body");
    }));
    curl.push_back(seconds([&] {
      if (std::system(command.c_str()) != 0) throw std::runtime_error("curl failed");
    }));
  }
  std::filesystem::remove(disk_file);
  return {Median(file), Median(disk), Median(memory), Median(curl)};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // An odd number of rounds gives a single middle value for each median.
  constexpr int kRounds = 9;
  const Medians medians = AlternatingMedians(kRounds);
  std::printf(
      "Medians of %d alternating rounds for a 256 MiB body: THttpGet to /dev/null %.0f ms, "
      "to a file on disk %.0f ms, into memory %.0f ms; curl to /dev/null %.0f ms\n",
      kRounds, medians.file * 1000, medians.disk * 1000, medians.memory * 1000,
      medians.curl * 1000);
  // Below 1 means THttpGet writing to /dev/null beat curl writing to the same place.
  std::printf("THttpGet to /dev/null / curl: %.3f (aim: at most 1.1)\n",
              medians.file / medians.curl);
  std::printf("THttpGet into memory / to /dev/null: %.3f, / to a file on disk: %.3f\n",
              medians.memory / medians.file, medians.memory / medians.disk);
  benchmark::Shutdown();
  return 0;
}
