// Caret moves in the 200 MB standard input: a word, a row and a page to the right or down, and
// Ctrl+End, each from a random row of the document, so that the cost cannot depend on the row the
// caret starts from. Reports the median and the 99th percentile of single moves.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memo/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** One editor holding the document, shared by the runs (loading takes seconds). */
TQXMemo* Editor() {
  static std::unique_ptr<TQXMemo> memo;
  if (memo) return memo.get();
  Application();
  const std::string path = InputPath();
  if (path.empty()) return nullptr;
  memo = std::make_unique<TQXMemo>();
  memo->resize(1000, 800);
  memo->SetProcessShortcuts(true);
  memo->Lines().LoadFromFile(path);
  memo->ClearUndoList();
  return memo.get();
}

void RunMoves(benchmark::State& state, const std::function<void(TQXMemo&)>& move) {
  TQXMemo* memo = Editor();
  if (memo == nullptr) {
    state.SkipWithError("no input: run make bench or python3 bench/gen_source_like.py");
    return;
  }
  const int rows = memo->Lines().Count();
  std::mt19937 rng(11);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
    const int length = memo->GetLineLength(row);
    memo->SetTextCursor(length == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    move(*memo);
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
  }
  state.counters["rows"] = rows;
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
