// AbsPath on the links of a chapter-list page: 5,000 links of the kinds
// pages hold (relative, root-relative, with "..", query-only, absolute),
// resolved one after another on one thread, and the same on four threads at
// once. Prints the time per call.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "text/abs_path.h"

namespace {

using leafcast::Text;

std::vector<Text> Links() {
  std::vector<Text> links;
  for (int i = 0; i < 5000; ++i) {
    const std::u16string n = leafcast::Utf8ToText(std::to_string(100000 + i));
    switch (i % 5) {
      case 0:
        links.push_back(n + u".html");
        break;
      case 1:
        links.push_back(u"/book/12/" + n + u".html");
        break;
      case 2:
        links.push_back(u"../12/./" + n + u".html");
        break;
      case 3:
        links.push_back(u"?page=" + n);
        break;
      default:
        links.push_back(u"http://other.example/b/" + n + u".html");
        break;
    }
  }
  return links;
}

const Text kPage = u"http://www.example.com/book/12/index.html?x=1#top";

void BM_AbsPathPage(benchmark::State& state) {
  const std::vector<Text> links = Links();
  for (auto _ : state) {
    for (const Text& link : links) benchmark::DoNotOptimize(leafcast::AbsPath(kPage, link));
  }
  // Seconds per call ("u" is microseconds).
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(links.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AbsPathPage)->Unit(benchmark::kMillisecond);

// Script threads resolve their pages at the same time.
void BM_AbsPathPageFourThreads(benchmark::State& state) {
  const std::vector<Text> links = Links();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (const Text& link : links) benchmark::DoNotOptimize(leafcast::AbsPath(kPage, link));
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(4 * links.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AbsPathPageFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
