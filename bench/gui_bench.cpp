// The desktop window's costs: start-up until both pages are shown, one
// window.external round trip from a page, and the longest stall of the main
// thread while 10 tasks run over a grid of 10,000 rows and their speed and
// progress land once per tick.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "gui/main_window.h"
#include "gui/page_bridge.h"
#include "gui/task_grid.h"
#include "gui/web_view.h"
#include "shell/application.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

// Upper bound for each wait on page loads or on a script's answer; once it passes, the event loop
// quits and the benchmark reports an error instead of hanging.
constexpr int kWaitMs = 60000;

// Serves one small fixed HTML page at /quillbay/ on a loopback port chosen by bind_to_any_port;
// its Host() string is what each Session passes as service_host.
class PageServer {
 public:
  PageServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    server_.Get("/quillbay/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><head><title>page</title></head><body>page</body></html>",
                           "text/html; charset=utf-8");
    });
    // listen_after_bind blocks, so it runs on its own thread; the constructor then spins until the
    // server is running, so no benchmark connects before requests are accepted.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind return; without it, join() would block forever.
  ~PageServer() {
    server_.stop();
    thread_.join();
  }
  Text Host() const { return Utf8ToText("127.0.0.1:" + std::to_string(port_)); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// A program folder with a download task that runs until told to end.
std::filesystem::path MakeHome() {
  // Leftovers from an earlier run are removed first, so every run starts from the same folder.
  auto home = std::filesystem::temp_directory_path() / "leafcast-gui-bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "app");
  // The task script loops, sleeping 20 between checks, until the config value 'END' plus its task
  // id is non-empty; BM_MainThreadStall10kRows writes that value to end the tasks.
  std::ofstream(home / "app/down_demo.dst") << "while (_Cfg('END' + _TaskID) == '') sleep(20);\n";
  return home;
}

// Owns the window and the application for one measurement; the window is made first because the
// options hold a raw pointer to it.
struct Session {
  explicit Session(const Text& host) {
    window = std::make_unique<MainWindow>();
    ApplicationOptions options;
    options.service_host = host;
    options.window = window.get();
    app = std::make_unique<Application>(std::move(options));
  }
  // Starts and waits until both pages have loaded.
  bool Open() {
    // A real event loop: QTest's waits sleep between rounds of events.
    QEventLoop loop;
    // Counts loadFinished signals from the two views; the loop quits on the second one.
    int loaded = 0;
    for (WebView* view : {window->search_view(), window->log_view()}) {
      // The connections are made before Start(), so a load that finishes as soon as the event loop
      // runs is still counted.
      QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
        if (++loaded == 2) loop.quit();
      });
    }
    app->Start();
    window->Attach(app.get());
    window->show();
    // If a page never loads, this timer ends the loop, and Open returns false because loaded stays
    // below 2.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return loaded == 2;
  }
  // Detach runs first; the application is then destroyed before the window, whose pointer it was
  // given in the constructor.
  ~Session() {
    window->Detach();
    app.reset();
    window.reset();
  }
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<Application> app;
};

// Set in main before any benchmark runs; every Session takes its host from here.
PageServer* g_server = nullptr;

void BM_StartupToBothPagesShown(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh Session each iteration, so the measured wall time covers construction through both
    // page loads.
    Session session(g_server->Host());
    if (!session.Open()) state.SkipWithError("pages did not load");
  }
}
BENCHMARK(BM_StartupToBothPagesShown)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BridgeRoundTrip(benchmark::State& state) {
  Session session(g_server->Host());
  if (!session.Open()) {
    state.SkipWithError("pages did not load");
    return;
  }
  // One script makes all the calls, so the cost of a single runJavaScript trip is shared out; for
  // example, 200 calls in 4 ms give 20 µs per call.
  constexpr int kCalls = 200;
  for (auto _ : state) {
    QEventLoop loop;
    std::optional<double> elapsed_ms;
    // The page times its own loop with performance.now(); the callback stores the result and quits
    // the loop.
    session.window->search_view()->page()->runJavaScript(
        QStringLiteral("(function () { var t = performance.now();"
                       " for (var i = 0; i < %1; i++) window.external.ver();"
                       " return performance.now() - t; })()")
            .arg(kCalls),
        [&](const QVariant& value) {
          elapsed_ms = value.toDouble();
          loop.quit();
        });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // An empty value means the timeout fired before any answer came back.
    if (!elapsed_ms || *elapsed_ms <= 0) {
      state.SkipWithError("no answer");
      return;
    }
    // Manual time is in seconds per call: milliseconds / 1000 / kCalls.
    state.SetIterationTime(*elapsed_ms / 1000.0 / kCalls);
  }
}
BENCHMARK(BM_BridgeRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(10)->UseManualTime();

// The longest gap between 1 ms timer ticks while 10 tasks run and a tick
// writes their speed and progress (as the flow does once a second, here
// ten times a second) into a list of 10,000 rows shown sorted by title.
void BM_MainThreadStall10kRows(benchmark::State& state) {
  Session session(g_server->Host());
  if (!session.Open()) {
    state.SkipWithError("pages did not load");
    return;
  }
  DownloadFlow& flow = session.app->Flow();
  TaskList& tasks = session.app->Tasks();
  for (int i = 0; i < 10000; ++i) {
    flow.AddListRow(u"", Utf8ToText("Book " + std::to_string(i)), u"demo",
                    Utf8ToText("http://127.0.0.1:1/b/" + std::to_string(i)), u"");
  }
  session.window->grid()->sortByColumn(kColTitle, Qt::AscendingOrder);
  // Starts rows 0, 997, ..., 8973, spreading the ten running tasks across the list.
  for (int row = 0; row < 10; ++row) flow.StartRow(row * 997);

  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(1);
    // With a 1 ms interval, any gap between two probe ticks that is much longer than 1 ms is time
    // the main thread spent busy elsewhere.
    QObject::connect(&probe, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    QTimer tick;
    tick.setInterval(100);
    int n = 0;
    // Each tick rewrites the state cell and progress of the ten started rows between BeginUpdate
    // and EndUpdate; n changes the values every time, e.g. n = 150 gives "250.00KB/S" and progress
    // 0.5.
    QObject::connect(&tick, &QTimer::timeout, [&] {
      ++n;
      tasks.BeginUpdate();
      for (int row = 0; row < 10; ++row) {
        tasks.SetCell(kColState, row * 997, Utf8ToText(std::to_string(100 + n) + ".00KB/S"));
        tasks.SetProgress(row * 997, (n % 100) / 100.0);
      }
      tasks.EndUpdate();
    });
    probe.start();
    tick.start();
    QEventLoop loop;
    // Each iteration observes 3 seconds of ticks.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    // The reported iteration time is the longest stall, in seconds.
    state.SetIterationTime(static_cast<double>(longest) / 1000.0);
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
  }
  for (int row = 0; row < 10; ++row) {
    // Writes END plus each task's id, which the task script in MakeHome polls, so the ten tasks
    // end before the Session is torn down.
    session.app->Cfg().CfgStr(u"END" + tasks.Cell(kColTaskId, row * 997), u"1", true);
  }
}
BENCHMARK(BM_MainThreadStall10kRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace leafcast

int main(int argc, char** argv) {
  // An overwrite flag of 0 keeps any value already set in the environment, so these act only as
  // defaults for a headless run.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
  leafcast::PageBridge::RegisterScheme();
  QApplication app(argc, argv);
  // The home folder is rebuilt by MakeHome before any Session exists.
  leafcast::InitAppPath(leafcast::MakeHome());
  leafcast::PageServer server;
  leafcast::g_server = &server;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
