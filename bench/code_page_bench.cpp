// Throughput of Utf8ToText and TextToUtf8 on 10 MB of chapter text (Chinese
// with ASCII, as a novel site serves it) and on 10 MB of plain ASCII, and of
// AppendUtf8AsText / AppendTextAsUtf8 into a buffer reused across calls,
// beside ICU's own converter (ucnv_toUChars / ucnv_fromUChars into a buffer
// allocated once, outside the timing) on the same input; then the decode of a
// 64 MiB page in GBK and in UTF-8 into fresh memory, as a script's page fetch
// does it. Bytes per second are bytes of the encoded side. After the runs it
// prints our processor time over ICU's (below 1 is faster than ICU).

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/code_page.h"

#include "fastest_run_reporter.h"

namespace {

using leafcast::Text;

constexpr size_t kInputBytes = 10 << 20;

std::string ChapterText() {
  const char* sentences[] = {
      "\xE9\x9B\xA8\xE5\xB7\xB2\xE7\xBB\x8F\xE4\xB8\x8B\xE4\xBA\x86\xE4\xB8\x89\xE5\xA4\xA9"
      "\xEF\xBC\x8C\xE9\x80\x9A\xE5\xBE\x80\xE6\x9D\x91\xE5\xAD\x90\xE7\x9A\x84\xE8\xB7\xAF"
      "\xE5\x8F\x98\xE6\x88\x90\xE4\xBA\x86\xE6\xB3\xA5\xE6\xB2\xB3\xE3\x80\x82",
      "\xE2\x80\x9C\xE8\xB5\xB0\xE5\x90\xA7\xEF\xBC\x8C\xE2\x80\x9D Lin Feng said, "
      "\xE2\x80\x9C\xE5\xA4\xA9\xE4\xBA\xAE\xE5\x89\x8D\xE5\xBF\x85\xE9\xA1\xBB\xE5\x88\xB0"
      "\xE3\x80\x82\xE2\x80\x9D",
      "Chapter 1024 \xE7\xAC\xAC\xE4\xB8\x80\xE5\x8D\x83\xE9\x9B\xB6\xE4\xBA\x8C\xE5\x8D\x81"
      "\xE5\x9B\x9B\xE7\xAB\xA0 (www.example.com)",
  };
  std::string text;
  text.reserve(kInputBytes + 256);
  for (size_t n = 0; text.size() < kInputBytes; ++n) {
    text += "\xE3\x80\x80\xE3\x80\x80";
    text += sentences[n % 3];
    text += "\r\n";
  }
  return text;
}

std::string AsciiText() {
  const std::string line =
      "    The rain had not stopped for three days, and the road to the village was a "
      "river of mud. \"We leave at dawn,\" she said.\r\n";
  std::string text;
  text.reserve(kInputBytes + line.size());
  while (text.size() < kInputBytes) text += line;
  return text;
}

const std::string& Input(int64_t which) {
  static const std::string chapter = ChapterText();
  static const std::string ascii = AsciiText();
  return which == 0 ? chapter : ascii;
}

const char* InputName(int64_t which) { return which == 0 ? "chapter" : "ascii"; }

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU's UTF-8 converter set up as the system's own was before it wrote its
// own: "?" for what cannot be encoded.
std::unique_ptr<UConverter, ConverterCloser> OpenIcuUtf8() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  ucnv_setSubstChars(conv.get(), "?", 1, &status);
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                        &status);
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  return conv;
}

// Bytes per second of the input named by the benchmark's argument, and its name.
void ReportInput(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(InputName(state.range(0)));
}

void BM_Utf8ToText(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(leafcast::Utf8ToText(bytes));
  ReportInput(state, bytes);
}
BENCHMARK(BM_Utf8ToText)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

// A caller that reuses its buffer: no fresh memory each call, as ICU's side.
void BM_AppendUtf8AsText(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  Text out;
  for (auto _ : state) {
    out.clear();
    leafcast::AppendUtf8AsText(bytes, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportInput(state, bytes);
}
BENCHMARK(BM_AppendUtf8AsText)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

void BM_IcuToUChars(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  auto conv = OpenIcuUtf8();
  std::u16string out(bytes.size() + 1, u'\0');
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    benchmark::DoNotOptimize(ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                           bytes.data(), static_cast<int32_t>(bytes.size()),
                                           &status));
    if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
  }
  ReportInput(state, bytes);
}
BENCHMARK(BM_IcuToUChars)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

void BM_TextToUtf8(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  const Text text = leafcast::Utf8ToText(bytes);
  for (auto _ : state) benchmark::DoNotOptimize(leafcast::TextToUtf8(text));
  ReportInput(state, bytes);
}
BENCHMARK(BM_TextToUtf8)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

void BM_AppendTextAsUtf8(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  const Text text = leafcast::Utf8ToText(bytes);
  leafcast::Bytes out;
  for (auto _ : state) {
    out.clear();
    leafcast::AppendTextAsUtf8(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportInput(state, bytes);
}
BENCHMARK(BM_AppendTextAsUtf8)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

void BM_IcuFromUChars(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  const Text text = leafcast::Utf8ToText(bytes);
  auto conv = OpenIcuUtf8();
  std::string out(bytes.size() + 1, '\0');
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    benchmark::DoNotOptimize(ucnv_fromUChars(conv.get(), out.data(),
                                             static_cast<int32_t>(out.size()), text.data(),
                                             static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
  }
  ReportInput(state, bytes);
}
BENCHMARK(BM_IcuFromUChars)->Arg(0)->Arg(1)->ArgName("ascii")->Unit(benchmark::kMillisecond);

// A script's page fetch: a 64 MiB chapter page (HTML, Chinese and ASCII) in
// GBK or UTF-8 decoded whole. A result this large is fresh memory on every
// call (the allocator maps and unmaps it), so its page faults count. ICU's
// side is what the decode did before it converted UTF-8 by hand: a string of
// the result's size (or its bound) filled with zeros, then ucnv_toUChars into it.
const std::string& LargePage(int64_t code_page) {
  static const auto make = [](int code_page) {
    const std::string piece = leafcast::Encode(
        leafcast::T("<p>&nbsp;&nbsp;\u96E8\u5DF2\u7ECF\u4E0B\u4E86\u4E09\u5929\uFF0C\u901A"
                    "\u5F80\u6751\u5B50\u7684\u8DEF\u53D8\u6210\u4E86\u6CE5\u6CB3\u3002"
                    "&ldquo;\u8D70\u5427&rdquo;</p>\n<p>The rain had not stopped for three "
                    "days.</p>\n"),
        code_page);
    std::string page;
    page.reserve((size_t{64} << 20) + piece.size());
    while (page.size() < (size_t{64} << 20)) page += piece;
    return page;
  };
  static const std::string gbk = make(leafcast::kCodePageGbk);
  static const std::string utf8 = make(leafcast::kCodePageUtf8);
  return code_page == leafcast::kCodePageGbk ? gbk : utf8;
}

void BM_DecodeLargePage(benchmark::State& state) {
  const std::string& page = LargePage(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(leafcast::Decode(page, static_cast<int>(state.range(0))).data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DecodeLargePage)
    ->Arg(leafcast::kCodePageGbk)
    ->Arg(leafcast::kCodePageUtf8)
    ->ArgName("cp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_IcuLargePageFreshBuffer(benchmark::State& state) {
  const std::string& page = LargePage(state.range(0));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> conv(
      ucnv_open(state.range(0) == leafcast::kCodePageGbk ? "windows-936-2000" : "UTF-8", &status));
  // The sizes the decode gave its buffer: the bytes' count for GBK, the exact
  // length (counted in a pass of its own, left out here) for UTF-8.
  const size_t units = state.range(0) == leafcast::kCodePageGbk
                           ? page.size()
                           : leafcast::Decode(page, leafcast::kCodePageUtf8).size();
  for (auto _ : state) {
    Text out(units + 1, u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    const int32_t n = ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                    page.data(), static_cast<int32_t>(page.size()), &status);
    if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
    out.resize(static_cast<size_t>(n));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_IcuLargePageFreshBuffer)
    ->Arg(leafcast::kCodePageGbk)
    ->Arg(leafcast::kCodePageUtf8)
    ->ArgName("cp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The ratios, from the fastest processor time (in ms) of each benchmark.
void PrintRatios(const std::map<std::string, double>& cpu_ms) {
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_Utf8ToText", "BM_IcuToUChars"},
      {"BM_AppendUtf8AsText", "BM_IcuToUChars"},
      {"BM_TextToUtf8", "BM_IcuFromUChars"},
      {"BM_AppendTextAsUtf8", "BM_IcuFromUChars"},
  };
  for (const auto& [ours, icu] : pairs) {
    for (int which = 0; which < 2; ++which) {
      const std::string suffix = std::string("/ascii:") + std::to_string(which);
      const auto a = cpu_ms.find(ours + suffix);
      const auto b = cpu_ms.find(icu + suffix);
      if (a == cpu_ms.end() || b == cpu_ms.end()) continue;
      const double mb = static_cast<double>(Input(which).size()) / (1 << 20);
      std::printf("%-19s %-8s ours %6.2f ms %7.1f MB/s   ICU %6.2f ms %7.1f MB/s   ratio %5.2f\n",
                  ours + 3, InputName(which), a->second, mb / (a->second / 1e3), b->second,
                  mb / (b->second / 1e3), a->second / b->second);
    }
  }
  for (int code_page : {leafcast::kCodePageGbk, leafcast::kCodePageUtf8}) {
    const std::string suffix = "/cp:" + std::to_string(code_page) + "/iterations:5";
    const auto a = cpu_ms.find("BM_DecodeLargePage" + suffix);
    const auto b = cpu_ms.find("BM_IcuLargePageFreshBuffer" + suffix);
    if (a == cpu_ms.end() || b == cpu_ms.end()) continue;
    const double mb = static_cast<double>(LargePage(code_page).size()) / (1 << 20);
    std::printf("%-19s %-8d ours %6.1f ms %7.1f MB/s   ICU %6.1f ms %7.1f MB/s   ratio %5.2f\n",
                "Decode 64 MiB page", code_page, a->second, mb / (a->second / 1e3), b->second,
                mb / (b->second / 1e3), a->second / b->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nProcessor time, ours over ICU's (fastest run of each):\n");
  PrintRatios(reporter.FastestCpuMs());
  benchmark::Shutdown();
  return 0;
}
