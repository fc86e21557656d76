// match and getmidstr over a page of up to 5 MB whose wanted values sit at
// its end, so every piece is searched across the whole page. Reports MB/s
// (of UTF-16 text) and the fitted complexity, which must be O(N).

#include <benchmark/benchmark.h>

#include "library/mask_match.h"
#include "library/mid_str.h"

namespace {

using leafcast::Text;

// `bytes` of a chapter-list page in UTF-16, its last item the one wanted.
Text Page(int64_t bytes) {
  const Text row =
      u"<li class=\"item\"><a href=\"/book/123/4567.html\" title=\"Chapter\">Chapter 4567 "
      u"\u7B2C\u56DB\u5343\u7AE0</a><span>2024-01-01</span></li>\n";
  Text page = u"<html><head><title>Book</title></head><body><ul>\n";
  while (static_cast<int64_t>(page.size() * 2) < bytes) page += row;
  page += u"<div id=\"last\"><a href=\"/book/123/9999.html\">The End</a></div></ul></body></html>";
  return page;
}

void BM_Match(benchmark::State& state) {
  const Text page = Page(state.range(0));
  for (auto _ : state) {
    Text r = leafcast::MaskMatch(page, u"<div id=\"last\"><a href=\"(*)\">(*)</a>[*]</body>", u"||",
                                 u"[*]", u"(*)");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size() * 2));
  state.SetComplexityN(state.range(0));
}

void BM_GetMidStr(benchmark::State& state) {
  const Text page = Page(state.range(0));
  for (auto _ : state) {
    Text r = leafcast::GetMidStr(page, u"<div id=\"last\">", u"</body>", false);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size() * 2));
  state.SetComplexityN(state.range(0));
}

// A page of one repeated letter and a long piece that almost matches
// everywhere: the case a naive search turns quadratic.
void BM_MatchHostile(benchmark::State& state) {
  const Text page(static_cast<size_t>(state.range(0) / 2), u'a');
  const Text pattern = Text(2000, u'a') + u"b(*)c";
  for (auto _ : state) {
    Text r = leafcast::MaskMatch(page, pattern, u"||", u"[*]", u"(*)");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

constexpr int64_t kMiB = 1 << 20;

BENCHMARK(BM_Match)->Arg(kMiB)->Arg(5 * kMiB / 2)->Arg(5 * kMiB)->Complexity(benchmark::oN);
BENCHMARK(BM_GetMidStr)->Arg(kMiB)->Arg(5 * kMiB / 2)->Arg(5 * kMiB)->Complexity(benchmark::oN);
BENCHMARK(BM_MatchHostile)->Arg(kMiB)->Arg(5 * kMiB / 2)->Arg(5 * kMiB)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
