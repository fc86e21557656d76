// The download flow headless: how fast one page script adds rows, and how
// long the main thread stalls while ten download tasks report their speed.
//
//   rows_per_second   1,000 rows added by one script (each addition is a
//                     blocking hand-over to the main thread)
//   tasks             100 download tasks run to their end, 10 at a time, each
//                     fetching a throttled 1 MiB body from a loopback server
//   stall_max_ms      the longest gap between two turns of the main thread's
//                     event loop while the tasks ran (aim: at most 16 ms)
//   busy_max_ms       the most CPU time the main thread spent between two
//                     turns: the shell's own work, without the waits for a
//                     core that a loaded machine adds to the gap

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "shell/application.h"
#include "support/temp_folder.h"
#include "text/app_path.h"

namespace {

using leafcast::Application;
using leafcast::ApplicationOptions;

constexpr int kRows = 1000;
constexpr int kTasks = 100;
constexpr int kChunk = 64 * 1024;
constexpr int kChunks = 16;

qint64 ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return qint64{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

class NullPage : public leafcast::Page {
 public:
  void CallFunction(const std::u16string& name, const std::vector<leafcast::PageValue>&) override {
    if (name == u"over") over = true;
  }
  void Navigate(const std::u16string&) override {}
  void ShowHtml(const std::u16string&) override {}
  bool over = false;
};

// Serves /book: kChunks pieces of kChunk bytes, 40 ms apart, so each task
// runs long enough to report speeds.
class SlowServer {
 public:
  SlowServer() {
    server_.Get("/book", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        static const std::string piece(kChunk, 'a');
        if (offset >= static_cast<size_t>(kChunk) * kChunks) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~SlowServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/book"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_TaskFlow(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QCoreApplication qt(argc, argv);
  SlowServer server;
  for (auto _ : state) {
    leafcast::testing::TempFolder home;
    home.Write("app/do_rows.dst",
               "for (var i = 0; i < " + std::to_string(kRows) +
                   "; i++) AddList('', 'Book ' + i, '', url + '?' + i, 'loop');\n"
                   "_callbackrunover = 'over';\n");
    home.Write("app/down_loop.dst", "var body = down(_URL, 'UTF-8');\n");
    ApplicationOptions options;
    Application app(std::move(options));
    app.Start();
    auto page = std::make_shared<NullPage>();

    QElapsedTimer clock;
    clock.start();
    app.Flow().RunDoScript(page, u"rows", u"rows", u"url||" + leafcast::Utf8ToText(server.Url()));
    while (!page->over) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double add_seconds = clock.nsecsElapsed() / 1e9;

    // Keep the first kTasks rows; start them all (10 run, the rest wait).
    leafcast::TaskList& tasks = app.Tasks();
    for (int row = tasks.RowCount() - 1; row >= kTasks; --row) tasks.DeleteRow(row);
    app.Flow().SelectAll();
    clock.restart();
    app.Flow().StartSelected();
    qint64 last = clock.nsecsElapsed();
    qint64 last_cpu = ThreadCpuNs();
    qint64 stall = 0;
    qint64 busy = 0;
    std::vector<double> gaps;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      qint64 now = clock.nsecsElapsed();
      stall = std::max(stall, now - last);
      gaps.push_back((now - last) / 1e6);
      last = now;
      qint64 cpu = ThreadCpuNs();
      busy = std::max(busy, cpu - last_cpu);
      last_cpu = cpu;
    });
    turn.start();
    while (app.ScriptManage().ScriptCount() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turn.stop();
    double run_seconds = clock.nsecsElapsed() / 1e9;
    int over = 0;
    for (int row = 0; row < tasks.RowCount(); ++row)
      over += tasks.Cell(leafcast::kColState, row) == u"over";
    std::sort(gaps.begin(), gaps.end());

    state.counters["rows_per_second"] = kRows / add_seconds;
    state.counters["tasks_over"] = over;
    state.counters["tasks_seconds"] = run_seconds;
    state.counters["stall_max_ms"] = stall / 1e6;
    state.counters["busy_max_ms"] = busy / 1e6;
    state.counters["stall_p99_ms"] = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
  }
}
BENCHMARK(BM_TaskFlow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
