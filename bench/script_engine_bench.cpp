// Costs of the script engine facade: a script on a fresh thread (a new
// context from the cached self-hosted code, a global, compile and run), a new
// global on a warm thread (also with a host function that shadows a standard
// global, which initialises the standard class behind it), and calls of a host
// function from a script.

#include <benchmark/benchmark.h>

#include <thread>

#include "runtime/fs_script.h"

namespace leafcast {
namespace {

TfsMethodEvent Ignore() {
  return [](void*, const Text&, const Text&, TfsMethodCall&) { return Variant(int32_t{1}); };
}

void BM_ScriptOnNewThread(benchmark::State& state) {
  InitScriptEngine();
  for (auto _ : state) {
    std::thread([] {
      TfsScript script;
      script.AddMethod(u"function f(a:integer=0):integer", Ignore());
      script.Lines = u"var x = f(1) + 1;";
      benchmark::DoNotOptimize(script.Execute());
    }).join();
  }
}
BENCHMARK(BM_ScriptOnNewThread)->Unit(benchmark::kMillisecond);

void BM_ScriptOnWarmThread(benchmark::State& state) {
  InitScriptEngine();
  TfsScript warm;
  warm.Lines = u"1";
  warm.Execute();
  for (auto _ : state) {
    TfsScript script;
    script.AddMethod(u"function f(a:integer=0):integer", Ignore());
    if (state.range(0)) script.AddMethod(u"function escape(Source:string):string", Ignore());
    script.Lines = u"var x = f(1) + 1;";
    benchmark::DoNotOptimize(script.Execute());
  }
}
BENCHMARK(BM_ScriptOnWarmThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HostCalls(benchmark::State& state) {
  TfsScript script;
  script.AddMethod(u"function f(a:integer=0;s:string='x'):integer", Ignore());
  script.Lines = u"for (var i = 0; i < 1000000; i++) f(i);";
  script.Compile();
  for (auto _ : state) benchmark::DoNotOptimize(script.Execute());
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_HostCalls)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace leafcast

BENCHMARK_MAIN();
