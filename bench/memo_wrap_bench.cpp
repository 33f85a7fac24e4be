// Word wrap of a 100,000,000-character document of paragraphs 200 to 2,000 characters long in
// mixed Latin, Cyrillic and CJK (WrapBenchDocument.h, from a fixed seed): switching word wrap on at an
// 80-column window in a monospaced font, and off again. Each benchmark times one direction; the
// other runs untimed to get back to the start.
//   WrapOn   the switch and the repaint after it (the lines in view cut: the window answers);
//            longest_step_ms and all_ms: the steps that cut the rest while the window serves
//            events, the longest of them and the time until every row is cut
//   WrapOff  the switch back
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>

#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "WrapBenchDocument.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

void WrapOn(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  int lastPercent = -1;
  memo->Rewrap().SetProgress([&lastPercent](int percent) { lastPercent = percent; });
  const int lines = memo->Lines().Count();
  double longest = 0;
  double all = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    memo->SetWordWrap(true);
    memo->viewport()->repaint();
    state.PauseTiming();
    while (memo->Rewrap().Running()) {
      const auto one = std::chrono::steady_clock::now();
      QApplication::processEvents(QEventLoop::AllEvents, 2);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - one).count());
    }
    all += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["rows"] = memo->Lines().Count();
    memo->SetWordWrap(false);
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.counters["visible"] = memo->VisiblePosCount();
  state.counters["progress"] = lastPercent;
  state.counters["longest_step_ms"] = longest;
  state.counters["all_ms"] = all / static_cast<double>(state.iterations());
}
BENCHMARK(WrapOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void WrapOff(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  for (auto _ : state) {
    state.PauseTiming();
    memo->SetWordWrap(true);
    while (memo->Rewrap().Running()) QApplication::processEvents(QEventLoop::AllEvents, 2);
    state.ResumeTiming();
    memo->SetWordWrap(false);
  }
  state.counters["lines"] = memo->Lines().Count();
}
BENCHMARK(WrapOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
