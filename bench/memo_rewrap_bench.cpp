// Re-wrapping the 100,000,000-character document of WrapBenchDocument.h after the window's width
// changed, 80 columns against 100, in a monospaced font: the time until the window answers (the
// lines in view re-cut, the view and caret placed), the longest single step of the rest of the
// document, and the time the steps take in all while the window serves its events between them.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "WrapBenchDocument.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

void RewrapAfterResize(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  const int narrow = WrapBenchWidthFor(*memo, 81);
  const int wide = WrapBenchWidthFor(*memo, 101, narrow);
  memo->resize(narrow, 900);
  QApplication::processEvents();
  memo->SetWordWrap(true);
  // The view in the middle of the document.
  memo->SetTopLine(memo->Lines().Count() / 2);
  bool toWide = true;
  double longestStep = 0;
  double rest = 0;
  int steps = 0;
  int longSteps = 0;  // above 100 ms
  for (auto _ : state) {
    state.PauseTiming();
    memo->resize(toWide ? wide : narrow, 900);
    toWide = !toWide;
    QApplication::processEvents();
    state.ResumeTiming();
    // The settled width: the lines in view now, the window answers after this.
    memo->Rewrap().Start();
    memo->viewport()->repaint();
    state.PauseTiming();
    QElapsedTimer all;
    all.start();
    while (memo->Rewrap().Running()) {
      QElapsedTimer one;
      one.start();
      QApplication::processEvents();
      const double ms = static_cast<double>(one.nsecsElapsed()) / 1e6;
      longestStep = std::max(longestStep, ms);
      if (ms > 100) ++longSteps;
      ++steps;
    }
    rest += static_cast<double>(all.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
  }
  state.counters["rows"] = memo->Lines().Count();
  state.counters["longest_step_ms"] = longestStep;
  state.counters["rest_ms"] = rest / static_cast<double>(state.iterations());
  state.counters["steps"] = steps / static_cast<double>(state.iterations());
  state.counters["long_steps"] = longSteps;
  state.counters["visible"] = memo->VisiblePosCount();
}
BENCHMARK(RewrapAfterResize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
