// Caret moves in the 200 MB standard input: a word, a row and a page to the right or down, and
// Ctrl+End, each from a random row of the document, so that the cost cannot depend on the row the
// caret starts from. Reports the median and the 99th percentile of single moves.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** One editor holding the document, shared by the runs (loading takes seconds). */
TQXMemo* Editor() {
  static const std::unique_ptr<TQXMemo> memo = EditorWithInput<TQXMemo>([](TQXMemo& m) {
    m.resize(1000, 800);
    m.SetProcessShortcuts(true);
  });
  return memo.get();
}

void RunMoves(benchmark::State& state, const std::function<void(TQXMemo&)>& move) {
  TimeAtRandomPlaces(state, Editor(), 11, 1 << 16, move);
}

void BM_CaretWordRight200MB(benchmark::State& state) {
  RunMoves(state, [](TQXMemo& m) { m.MoveCursor(1, 0, Qt::ControlModifier, false, false, false); });
}
void BM_CaretWordLeft200MB(benchmark::State& state) {
  RunMoves(state, [](TQXMemo& m) { m.MoveCursor(-1, 0, Qt::ControlModifier, false, false, false); });
}
void BM_CaretLineDown200MB(benchmark::State& state) {
  RunMoves(state, [](TQXMemo& m) { m.MoveCursor(0, 1, Qt::NoModifier, false, false, false); });
}
void BM_CaretEnd200MB(benchmark::State& state) { RunMoves(state, [](TQXMemo& m) { m.GoEnd(Qt::NoModifier, false); }); }
void BM_CaretPageDown200MB(benchmark::State& state) { RunMoves(state, [](TQXMemo& m) { m.MovePage(1, Qt::NoModifier); }); }
void BM_CaretShiftPageDown200MB(benchmark::State& state) { RunMoves(state, [](TQXMemo& m) { m.MovePage(1, Qt::ShiftModifier); }); }
void BM_CaretCtrlEnd200MB(benchmark::State& state) { RunMoves(state, [](TQXMemo& m) { m.GoEnd(Qt::ControlModifier, false); }); }
void BM_CaretCtrlHome200MB(benchmark::State& state) { RunMoves(state, [](TQXMemo& m) { m.GoHome(Qt::ControlModifier, false); }); }

BENCHMARK(BM_CaretWordRight200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretWordLeft200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretLineDown200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretEnd200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretPageDown200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretShiftPageDown200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretCtrlEnd200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretCtrlHome200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
