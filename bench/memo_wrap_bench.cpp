// Word wrap of a 100,000,000-character document of paragraphs 200 to 2,000 characters long in
// mixed Latin, Cyrillic and CJK (WrapBenchDocument.h, from a fixed seed): switching word wrap on at an
// 80-column window in a monospaced font, with a progress callback, and off again. Each
// benchmark times one direction; the other runs untimed to get back to the start.
#include <benchmark/benchmark.h>

#include <memory>

#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoWrap.h"
#include "WrapBenchDocument.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

void WrapOn(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  int lastPercent = -1;
  memo->Wrap().SetProgress([&lastPercent](int percent) { lastPercent = percent; });
  const int lines = memo->Lines().Count();
  for (auto _ : state) {
    memo->SetWordWrap(true);
    state.PauseTiming();
    state.counters["rows"] = memo->Lines().Count();
    memo->SetWordWrap(false);
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.counters["visible"] = memo->VisiblePosCount();
  state.counters["progress"] = lastPercent;
}
BENCHMARK(WrapOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void WrapOff(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  for (auto _ : state) {
    state.PauseTiming();
    memo->SetWordWrap(true);
    state.ResumeTiming();
    memo->SetWordWrap(false);
  }
  state.counters["lines"] = memo->Lines().Count();
}
BENCHMARK(WrapOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
