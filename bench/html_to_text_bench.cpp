// Throughput of HtmlToText and AnalyzeContent on generated chapter pages of
// 1 MB and 10 MB. Bytes per second are bytes of the page as UTF-8. After the
// runs it prints, for each routine, the processor time of the 10 MB page over
// that of the 1 MB page (linear cost gives about 10), taking the fastest of
// five repetitions of each, as the machine's load changes between them.
//
// With --dump-page=SIZE_MB the program writes its page to stdout instead,
// so that bench/html_compare.sh can run other tools on the same input.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "text/content_extraction.h"
#include "text/html_to_text.h"

#include "fastest_run_reporter.h"

namespace {

using leafcast::Text;

// A novel chapter as sites serve it: head, scripts, a menu, the chapter as
// paragraphs with entities, comments and an advert block between them; with
// image_every, a picture of its own after every so many paragraphs (as an
// illustrated or comic chapter has).
std::string ChapterPage(size_t bytes, size_t image_every = 0) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Chapter</title>"
      "<link rel=\"stylesheet\" href=\"/s.css\"><style>p{margin:0}</style>"
      "<script>var x = '<div>'; function f(a){return a>1;}</script></head><body>\n"
      "<div class=\"menu\"><a href=\"/\">Home</a> | <a href='/list'>List</a> | "
      "<a href=\"/top\">Top</a></div>\n<div id=\"content\" class=\"chapter\">\n";
  const char* sentences[] = {
      "&nbsp;&nbsp;&nbsp;&nbsp;The rain had not stopped for three days, and the road "
      "to the village was a river of mud.",
      "&nbsp;&nbsp;&nbsp;&nbsp;\xE9\x9B\xA8\xE5\xB7\xB2\xE7\xBB\x8F\xE4\xB8\x8B\xE4\xBA\x86"
      "\xE4\xB8\x89\xE5\xA4\xA9\xEF\xBC\x8C\xE9\x80\x9A\xE5\xBE\x80\xE6\x9D\x91\xE5\xAD\x90"
      "\xE7\x9A\x84\xE8\xB7\xAF\xE5\x8F\x98\xE6\x88\x90\xE4\xBA\x86\xE6\xB3\xA5\xE6\xB2\xB3"
      "\xE3\x80\x82&ldquo;\xE8\xB5\xB0\xE5\x90\xA7&rdquo;",
      "&nbsp;&nbsp;&nbsp;&nbsp;&ldquo;We leave at dawn,&rdquo; she said &mdash; and "
      "nobody argued &#8230;",
  };
  size_t n = 0;
  while (page.size() < bytes) {
    page += "<p>";
    page += sentences[n % 3];
    page += "</p>\n";
    if (image_every > 0 && n % image_every == 0) {
      page += "<p><img src=\"/pics/" + std::to_string(n) + ".jpg\" alt=\"\"></p>\n";
    }
    if (++n % 40 == 0) {
      page +=
          "<!-- ad --><div class=\"ad\" style=\"display:none\"><script>show(1)</script>"
          "<a href=\"/ad\"><img src=\"/ad.png\"></a></div>\n<br/>\n";
    }
  }
  page +=
      "</div>\n<div class=\"foot\">Copyright 2024 Site, all rights reserved</div>"
      "</body></html>\n";
  return page;
}

const std::string& Page(int mb) {
  static const std::string one = ChapterPage(1 << 20);
  static const std::string ten = ChapterPage(10 << 20);
  return mb == 1 ? one : ten;
}

void BM_HtmlToText(benchmark::State& state) {
  const std::string& page = Page(static_cast<int>(state.range(0)));
  const Text text = leafcast::Utf8ToText(page);
  const int free_space = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(leafcast::HtmlToText(text, free_space));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_HtmlToText)
    ->ArgsProduct({{1, 10}, {0, 1, 2}})
    ->ArgNames({"MB", "freespace"})
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// AnalyzeContent on a page, with image markers as scripts ask for them.
void RunAnalyzeContent(benchmark::State& state, const std::string& page) {
  const Text text = leafcast::Utf8ToText(page);
  leafcast::AnalyzeContentOptions options;
  options.write_diagnostics = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(leafcast::AnalyzeContent(text, u"http://h/b/1.html", -1, options));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_AnalyzeContent(benchmark::State& state) {
  RunAnalyzeContent(state, Page(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AnalyzeContent)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("MB")
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// A 1 MB chapter with a picture after every tenth paragraph: about 3,000
// distinct image tags, each of which becomes a marker.
void BM_AnalyzeContentImages(benchmark::State& state) {
  static const std::string page = ChapterPage(1 << 20, 10);
  RunAnalyzeContent(state, page);
}
BENCHMARK(BM_AnalyzeContentImages)->Unit(benchmark::kMillisecond);

// The ratios, from the fastest processor time (in ms) of each benchmark.
void PrintRatios(const std::map<std::string, double>& cpu_ms) {
  for (const auto& [name, ten_ms] : cpu_ms) {
    const size_t at = name.find("MB:10");
    if (at == std::string::npos) continue;
    const std::string one_name = name.substr(0, at) + "MB:1" + name.substr(at + 5);
    const auto one = cpu_ms.find(one_name);
    if (one == cpu_ms.end()) continue;
    const double one_mbs = static_cast<double>(Page(1).size()) / (1 << 20) / (one->second / 1e3);
    const double ten_mbs = static_cast<double>(Page(10).size()) / (1 << 20) / (ten_ms / 1e3);
    std::printf("%-40s 1 MB %7.1f ms %6.1f MB/s   10 MB %7.1f ms %6.1f MB/s   ratio %5.2f\n",
                one_name.c_str(), one->second, one_mbs, ten_ms, ten_mbs, ten_ms / one->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump-page=", 12) == 0) {
      const std::string& page = Page(std::atoi(argv[i] + 12) >= 10 ? 10 : 1);
      std::fwrite(page.data(), 1, page.size(), stdout);
      return 0;
    }
  }
  // Another output format (html_compare.sh reads CSV) goes without ratios.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
        std::strcmp(argv[i] + 19, "console") != 0) {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  FastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nProcessor time, 10 MB page over 1 MB page (fastest run of each):\n");
  PrintRatios(reporter.FastestCpuMs());
  benchmark::Shutdown();
  return 0;
}
