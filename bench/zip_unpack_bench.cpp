// ZipUnpack (the routine behind the zipunpack script function) beside
// Info-ZIP's `unzip -o -q` on the same archives: 2,000 small files, and one
// 200 MB file. Both archives are made by `zip`. Prints the ratio of median
// times over alternating rounds. Aim: at most 1.2.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "text/zip_archive.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kBigFile = size_t{200} << 20;

// Words drawn at random: text that deflates about 3:1, like real content.
class WordSource {
 public:
  explicit WordSource(unsigned seed) : random_(seed) {
    static const char* kWords[] = {"chapter", "the",  "novel",  "download", "leaf", "cast",
                                   "river",   "moon", "silver", "quietly",  "and",  "of",
                                   "吗",      "天空", "书",     "\n"};
    for (const char* w : kWords) words_.emplace_back(w);
  }
  std::string Text(size_t size) {
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) {
      s += words_[random_() % words_.size()];
      s += ' ';
      if (random_() % 7 == 0) s += std::to_string(random_() % 100000);
    }
    s.resize(size);
    return s;
  }

 private:
  std::mt19937 random_;
  std::vector<std::string> words_;
};

struct Fixture {
  fs::path dir;
  fs::path small_zip;
  fs::path big_zip;

  Fixture() {
    dir = fs::temp_directory_path() / ("leafcast_zip_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "small");
    WordSource words(7);
    for (int i = 0; i < kSmallFiles; ++i) {
      std::ofstream(dir / "small" / ("chapter" + std::to_string(i) + ".txt"), std::ios::binary)
          << words.Text(1024 + static_cast<size_t>(i % 7) * 512);
    }
    {
      std::ofstream big(dir / "big.bin", std::ios::binary);
      for (size_t written = 0; written < kBigFile; written += size_t{1} << 20) {
        big << words.Text(size_t{1} << 20);
      }
    }
    small_zip = dir / "small.zip";
    big_zip = dir / "big.zip";
    Run("zip -qr small.zip small && zip -q big.zip big.bin && rm -rf small big.bin");
  }
  ~Fixture() { fs::remove_all(dir); }

  void Run(const std::string& command) const {
    const std::string line = "cd '" + dir.string() + "' && " + command;
    if (std::system(line.c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", command.c_str());
      std::exit(1);
    }
  }

  // Seconds for one unpack into a fresh folder.
  double Ours(const fs::path& archive) const {
    fs::remove_all(dir / "out");
    const auto start = std::chrono::steady_clock::now();
    leafcast::ZipUnpack(archive, dir / "out", {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double Unzip(const fs::path& archive) const {
    fs::remove_all(dir / "out");
    const auto start = std::chrono::steady_clock::now();
    Run("unzip -o -q '" + archive.string() + "' -d out");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

const fs::path& Archive(int which) { return which == 0 ? Shared().small_zip : Shared().big_zip; }

void BM_ZipUnpack(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(Shared().Ours(Archive(static_cast<int>(state.range(0)))));
}
void BM_UnzipCommand(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(Shared().Unzip(Archive(static_cast<int>(state.range(0)))));
}
// Argument 0: 2,000 small files; 1: one 200 MB file.
BENCHMARK(BM_ZipUnpack)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_UnzipCommand)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The load on a shared machine changes from second to second, so the ratio
// comes from rounds that alternate the two tools.
void PrintRatio(const char* what, int which, int rounds) {
  std::vector<double> ours, unzip;
  for (int i = 0; i < rounds; ++i) {
    ours.push_back(Shared().Ours(Archive(which)));
    unzip.push_back(Shared().Unzip(Archive(which)));
  }
  std::printf("%s: ZipUnpack %.0f ms, unzip -o -q %.0f ms, ratio %.2f (median of %d rounds)\n",
              what, Median(ours) * 1000, Median(unzip) * 1000, Median(ours) / Median(unzip),
              rounds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintRatio("2,000 small files", 0, 7);
  PrintRatio("one 200 MB file", 1, 5);
  benchmark::Shutdown();
  return 0;
}
