// Word wrap on the 100,000,000-character single-line file (LongLineDocument.h), opened as the
// program opens a file (forced rows of 8,192) in the standard 800 x 900 window of a monospaced
// font. The window's thread is watched by a 2 ms timer whose longest gap is its longest stall.
//   BM_WrapOnLongLine     View > Word wrap on: answer_ms (the switch and the repaint that
//                         follows: the rows in view cut), longest_step_ms and all_ms (until every
//                         row is cut, the window serving events between the steps), stall_ms
//   BM_KeyWrappedLongLine keys typed at random places through real key events: p50_us, p99_us,
//                         max_us of the key handler, key_paint_p50_us, key_paint_p99_us and
//                         key_paint_max_us to the end of the repaint, rows_recut per key, stall_ms
//   BM_UndoWrappedLongLine a key typed at a random place (untimed) and undone: p50_us, p99_us,
//                         max_us of the undo, undo_paint_* with its repaint, rows_recut per undo
//   BM_UndoEarlierKeysWrappedLongLine the keys of BM_KeyWrappedLongLine undone, the last first:
//                         the same figures, the view moving to each key's place
//   BM_ResizeWrappedLongLine the window 80 and 100 columns wide in turn: answer_ms (the rows in
//                         view cut and painted), longest_step_ms, all_ms and stall_ms of the rest
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "BenchSupport.h"
#include "LongLineDocument.h"
#include "StallProbe.h"
#include "WrapBenchDocument.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/** Serves events until the re-wrap's steps are done; the longest time one serving took. */
double ServeRewrap(TQXMemo& memo) {
  double longest = 0;
  while (memo.Rewrap().Running() || memo.Rewrap().Settling()) {
    const auto one = std::chrono::steady_clock::now();
    QApplication::processEvents(QEventLoop::AllEvents, 2);
    longest = std::max(longest, MillisSince(one));
  }
  return longest;
}

/** The long line in a window of 80 columns, word wrap on and every row cut. */
std::unique_ptr<TQXMemo> WrappedLongLine() {
  std::unique_ptr<TQXMemo> memo = LongLineEditor(LongLineFile());
  memo->SetUndoLimit(100'000);
  WrapBenchWidthFor(*memo, 81);
  memo->SetWordWrap(true);
  ServeRewrap(*memo);
  memo->ClearUndoList();
  LongLineDrain();
  return memo;
}

void BM_WrapOnLongLine(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = LongLineEditor(LongLineFile());
  WrapBenchWidthFor(*memo, 81);
  memo->SetTextCursor(10, memo->Lines().Count() / 2, true);
  LongLineDrain();
  double longest = 0, all = 0, stall = 0;
  StallProbe probe;
  for (auto _ : state) {
    probe.Start();
    const auto start = std::chrono::steady_clock::now();
    memo->SetWordWrap(true);
    memo->viewport()->repaint();
    state.PauseTiming();
    longest = std::max(longest, ServeRewrap(*memo));
    all += MillisSince(start);
    stall = std::max(stall, probe.LongestMs());
    probe.Stop();
    memo->SetWordWrap(false);
    LongLineDrain();
    state.ResumeTiming();
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["all_ms"] = all / static_cast<double>(state.iterations());
  state.counters["stall_ms"] = stall;
  state.counters["visible"] = memo->VisiblePosCount();
}
BENCHMARK(BM_WrapOnLongLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/** Keys typed at random places: their latencies and the rows their re-cuts wrote. The keys stay
 *  in the document for the undo benchmark. */
struct TypedKeys {
  Latencies Keys{0};
  std::vector<double> KeyPaints;
  std::uint64_t Recut = 0;
  double Stall = 0;
};

TypedKeys TypeAtRandomPlaces(TQXMemo& memo, benchmark::State& state) {
  TypedKeys typed;
  std::mt19937 random(5);
  StallProbe probe;
  probe.Start();
  for (auto _ : state) {
    state.PauseTiming();
    const int rows = memo.Lines().Count();
    const int row = static_cast<int>(random() % static_cast<unsigned>(rows));
    memo.SetTextCursor(static_cast<int>(random() % static_cast<unsigned>(memo.GetLineLength(row) + 1)), row, true);
    LongLineDrain();
    const std::uint64_t before = memo.Lines().RowsRecut();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    typed.Keys.Time([&] { QTest::keyPress(&memo, Qt::Key_X); });
    memo.viewport()->repaint();
    typed.KeyPaints.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    typed.Recut += memo.Lines().RowsRecut() - before;
    QTest::keyRelease(&memo, Qt::Key_X);
    LongLineDrain();
    state.ResumeTiming();
  }
  typed.Stall = probe.LongestMs();
  probe.Stop();
  return typed;
}

void ReportPercentiles(benchmark::State& state, std::vector<double> values, const char* prefix) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const std::string name(prefix);
  state.counters[name + "_p50_us"] = values[values.size() / 2];
  state.counters[name + "_p99_us"] = values[std::min(values.size() - 1, values.size() * 99 / 100)];
  state.counters[name + "_max_us"] = values.back();
}

std::unique_ptr<TQXMemo>& SharedWrappedLongLine() {
  static std::unique_ptr<TQXMemo> memo;
  if (!memo) memo = WrappedLongLine();
  return memo;
}

void BM_KeyWrappedLongLine(benchmark::State& state) {
  TQXMemo& memo = *SharedWrappedLongLine();
  if (!memo.WordWrap()) {
    state.SkipWithError("word wrap is not on");
    return;
  }
  TypedKeys typed = TypeAtRandomPlaces(memo, state);
  typed.Keys.Report(state);
  ReportPercentiles(state, typed.KeyPaints, "key_paint");
  state.counters["rows_recut"] = static_cast<double>(typed.Recut) / static_cast<double>(state.iterations());
  state.counters["stall_ms"] = typed.Stall;
  state.counters["rows"] = memo.Lines().Count();
}
BENCHMARK(BM_KeyWrappedLongLine)->Iterations(400)->Unit(benchmark::kMicrosecond);

/** Undo steps timed alone and with the repaint after them, and the rows their re-cuts wrote. */
class UndoTimes {
public:
  explicit UndoTimes(benchmark::State& state) : FUndos(static_cast<std::size_t>(state.max_iterations)) {}
  /** One undo step: timed by the caller's state, which this leaves running. */
  void Undo(TQXMemo& memo, benchmark::State& state) {
    const std::uint64_t before = memo.Lines().RowsRecut();
    const auto start = std::chrono::steady_clock::now();
    FUndos.Time([&] { memo.Undo(); });
    memo.viewport()->repaint();
    FPaints.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    FRecut += memo.Lines().RowsRecut() - before;
    LongLineDrain();
    state.ResumeTiming();
  }
  void Report(benchmark::State& state) {
    FUndos.Report(state);
    ReportPercentiles(state, FPaints, "undo_paint");
    state.counters["rows_recut"] = static_cast<double>(FRecut) / static_cast<double>(state.iterations());
  }

private:
  Latencies FUndos;
  std::vector<double> FPaints;
  std::uint64_t FRecut = 0;
};

void BM_UndoWrappedLongLine(benchmark::State& state) {
  TQXMemo& memo = *SharedWrappedLongLine();
  std::mt19937 random(9);
  UndoTimes times(state);
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(random() % static_cast<unsigned>(memo.Lines().Count()));
    memo.SetTextCursor(static_cast<int>(random() % static_cast<unsigned>(memo.GetLineLength(row) + 1)), row, true);
    QTest::keyClick(&memo, Qt::Key_X);
    LongLineDrain();
    state.ResumeTiming();
    times.Undo(memo, state);
  }
  times.Report(state);
}
BENCHMARK(BM_UndoWrappedLongLine)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_UndoEarlierKeysWrappedLongLine(benchmark::State& state) {
  TQXMemo& memo = *SharedWrappedLongLine();
  if (!memo.CanUndo()) {
    state.SkipWithError("no typed keys to undo (BM_KeyWrappedLongLine runs first)");
    return;
  }
  UndoTimes times(state);
  for (auto _ : state) {
    if (!memo.CanUndo()) {
      state.SkipWithError("fewer keys than undos");
      return;
    }
    times.Undo(memo, state);
  }
  times.Report(state);
}
BENCHMARK(BM_UndoEarlierKeysWrappedLongLine)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_ResizeWrappedLongLine(benchmark::State& state) {
  TQXMemo& memo = *SharedWrappedLongLine();
  const int narrow = WrapBenchWidthFor(memo, 81);
  const int wide = WrapBenchWidthFor(memo, 101, narrow);
  memo.resize(narrow, 900);
  ServeRewrap(memo);
  memo.SetTopLine(memo.Lines().Count() / 2);
  LongLineDrain();
  bool toWide = true;
  double longest = 0, all = 0, stall = 0;
  StallProbe probe;
  for (auto _ : state) {
    state.PauseTiming();
    memo.resize(toWide ? wide : narrow, 900);
    toWide = !toWide;
    probe.Start();
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    // The settled width: the rows in view now, the window answers after this.
    memo.Rewrap().Start();
    memo.viewport()->repaint();
    state.PauseTiming();
    longest = std::max(longest, ServeRewrap(memo));
    all += MillisSince(start);
    stall = std::max(stall, probe.LongestMs());
    probe.Stop();
    state.ResumeTiming();
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["all_ms"] = all / static_cast<double>(state.iterations());
  state.counters["stall_ms"] = stall;
  state.counters["rows"] = memo.Lines().Count();
}
BENCHMARK(BM_ResizeWrappedLongLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
