// HTML cleaning through RegReplace (PCRE2 with the JIT, one lent object)
// against the same replacements with std::regex, on a generated page.
//
// Both run over the same 5 MB page. std::regex recurses once per character of
// a match, so the page keeps its scripts short (as real pages mostly do); one
// long inline script would overflow std::regex's stack, not ours.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/reg_exp.h"
#include "text/regex_routines.h"

namespace leafcast {
namespace {

constexpr size_t kPageBytes = 5 * 1024 * 1024;

// One block of a typical chapter page, repeated up to the size asked for.
std::string MakePage(size_t bytes) {
  const std::string block =
      "<div class=\"nav\"><a href=\"/book/1.html\">Prev</a>&nbsp;|&nbsp;<a "
      "href=\"/book/3.html\">Next</a></div>\r\n"
      "<script type=\"text/javascript\">var ad = {slot: 42, size: '300x250'};\r\n"
      "if (ad.slot > 1) { document.write('<div>' + ad.size + '</div>'); }</script>\r\n"
      "<style type=\"text/css\">.content p { margin: 0 0 1em; color: #333; }</style>\r\n"
      "<div id=\"content\"><p>\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0 The first chapter begins "
      "here,&nbsp;&nbsp;with a line of text.</p>\r\n   \r\n"
      "<p>\xe4\xbb\x96\xe8\xaf\xb4\xef\xbc\x9a\xe2\x80\x9c\xe4\xbd\xa0\xe5\xa5\xbd\xe2\x80\x9d "
      "Another paragraph<br/>with a break<BR>and more words.</p>\r\n\r\n"
      "<SCRIPT>track('page');</SCRIPT><img src=\"/i/a.png\" alt=\"\"></div>\r\n";
  std::string page = "<html><head><title>Chapter</title></head><body>\r\n";
  while (page.size() + block.size() < bytes) page += block;
  page += "</body></html>\r\n";
  return page;
}

struct Cleaning {
  const char* literal;  // for RegReplace: slash-delimited with its flags
  const char* ecma;     // the same for std::regex, which has no dot-all
  const char* target;
};

const std::vector<Cleaning>& Cleanings() {
  static const std::vector<Cleaning> list = {
      {"/<script[^>]*?>.*?</script>/is", "<script[^>]*?>[\\s\\S]*?</script>", ""},
      {"/<style[^>]*?>.*?</style>/is", "<style[^>]*?>[\\s\\S]*?</style>", ""},
      {"/<br\\s*/?>/is", "<br\\s*/?>", "\r\n"},
      {"/<[^>]*?>/is", "<[^>]*?>", ""},
      {"/&nbsp;/is", "&nbsp;", " "},
      {"/\\r\\n\\s*\\r\\n/is", "\\r\\n\\s*\\r\\n", "\r\n"},
  };
  return list;
}

void BM_RegReplacePcre2(benchmark::State& state) {
  const Text page = Utf8ToText(MakePage(kPageBytes));
  std::vector<std::pair<Text, Text>> steps;
  for (const Cleaning& c : Cleanings()) steps.emplace_back(T(c.literal), T(c.target));
  TRegExp lent;
  Text out;
  for (auto _ : state) {
    Text text = page;
    for (const auto& [pattern, target] : steps) text = RegReplace(text, pattern, target, &lent);
    benchmark::DoNotOptimize(text);
    out = std::move(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kPageBytes));
  // Equal to std::regex's out_bytes when both did the same work.
  state.counters["out_bytes"] = static_cast<double>(TextToUtf8(out).size());
}

void BM_StdRegex(benchmark::State& state) {
  const std::string page = MakePage(kPageBytes);
  std::vector<std::pair<std::regex, std::string>> steps;
  for (const Cleaning& c : Cleanings()) {
    steps.emplace_back(std::regex(c.ecma, std::regex::ECMAScript | std::regex::icase), c.target);
  }
  size_t out_size = 0;
  for (auto _ : state) {
    std::string text = page;
    for (const auto& [re, target] : steps) text = std::regex_replace(text, re, target);
    out_size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kPageBytes));
  state.counters["out_bytes"] = static_cast<double>(out_size);
}

BENCHMARK(BM_RegReplacePcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdRegex)->Unit(benchmark::kMillisecond);

// Prints the throughput ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates_[run.run_name.function_name] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double ours = rates_["BM_RegReplacePcre2"];
    double theirs = rates_["BM_StdRegex"];
    if (ours > 0 && theirs > 0) {
      std::printf("RegReplace (PCRE2 JIT) is %.1fx the throughput of std::regex\n", ours / theirs);
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace
}  // namespace leafcast

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  leafcast::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
