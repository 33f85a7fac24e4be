// Painting the editor: one full screen (1400 × 900, 10 pt monospace) of a 1-million-row
// document, a one-row scroll (the back buffer shifts; the rows drawn are counted), the one row a
// typed character changed, and the 200 MB standard input opened in an editor with its first
// screen painted, against the store's own load of it (automatic detection).
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** While it lives, counts the paints of `memo` and the rows they draw; reports rows_per_paint. */
class RowsPerPaint : public TQXCustomMemo::TPaintRecorder {
public:
  RowsPerPaint(benchmark::State& state, TQXMemo& memo) : FState(state), FMemo(memo) { FMemo.SetPaintRecorder(this); }
  ~RowsPerPaint() override {
    FState.counters["rows_per_paint"] = FPaints > 0 ? static_cast<double>(FRows) / FPaints : 0;
    FMemo.SetPaintRecorder(nullptr);
  }
  RowsPerPaint(const RowsPerPaint&) = delete;
  RowsPerPaint& operator=(const RowsPerPaint&) = delete;

  void PaintStarted(const QRect&, int) override { ++FPaints; }
  void RowPainted(int) override { ++FRows; }

private:
  benchmark::State& FState;
  TQXMemo& FMemo;
  long long FPaints = 0;
  long long FRows = 0;
};

/** An editor of 1400 × 900 in 10 pt DejaVu Sans Mono over a 1-million-row document, shown. */
std::unique_ptr<TQXMemo> MillionRowEditor() {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  std::u16string text;
  text.reserve(40'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    text += u"    value_" + QString::number(i).toStdU16String() + u" = compute(" +
            QString::number(static_cast<long long>(i) * 7919 % 1000).toStdU16String() + u");\n";
  }
  memo->SetText(text);
  memo->show();
  QCoreApplication::processEvents();
  memo->ResizeScrollBars(false, 0);
  memo->SetTopLine(500'000);
  memo->viewport()->repaint();
  return memo;
}

void BM_PaintFullScreen_MillionRows(benchmark::State& state) {
  auto memo = MillionRowEditor();
  RowsPerPaint rows(state, *memo);
  for (auto _ : state) {
    memo->Invalidate();
    memo->viewport()->repaint();
  }
}
BENCHMARK(BM_PaintFullScreen_MillionRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PaintOneRowScroll_MillionRows(benchmark::State& state) {
  auto memo = MillionRowEditor();
  RowsPerPaint rows(state, *memo);
  int direction = 1;
  for (auto _ : state) {
    memo->DoScroll(Qt::Vertical, direction);
    memo->viewport()->repaint();
    direction = -direction;
  }
}
BENCHMARK(BM_PaintOneRowScroll_MillionRows)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RepaintTypedRow_MillionRows(benchmark::State& state) {
  auto memo = MillionRowEditor();
  RowsPerPaint rows(state, *memo);
  const int row = memo->TopLine() + 10;
  memo->SetTextCursor(4, row, true);
  const int h = memo->CellSize().H;
  const platform::TRect text = memo->EditorRect(true, -1);
  const QRect band(0, text.Top + 10 * h, memo->viewport()->width(), h);
  for (auto _ : state) {
    state.PauseTiming();
    memo->InsertChar(u'x');
    state.ResumeTiming();
    memo->viewport()->repaint(band);
  }
}
BENCHMARK(BM_RepaintTypedRow_MillionRows)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

class DetectingHost : public MemoStringsHost {
public:
  bool DetectUTF8() const override { return true; }
};

/** The store's own load of the 200 MB input with automatic detection: the reference. */
void BM_Open200MB_StoreOnly(benchmark::State& state) {
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    DetectingHost host;
    auto store = std::make_unique<TQXMemoStrings>(&host);
    store->SetCodePage(50001);
    store->LoadFromFile(path, true, nullptr);
    benchmark::DoNotOptimize(store->Count());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open200MB_StoreOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

/** The same load into an editor's store, then its first screen painted; with `halted` the
 *  editor has no focus, so its background worker stays halted while the rows arrive. */
void openInEditor(benchmark::State& state, bool halted) {
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  Application();
  for (auto _ : state) {
    state.PauseTiming();
    auto memo = std::make_unique<TQXMemo>();
    if (halted) memo->setFocusPolicy(Qt::NoFocus);
    UseStandardScreen(*memo);
    memo->SetDetectUTF8(true);
    memo->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    memo->Lines().SetCodePage(50001);
    memo->Lines().LoadFromFile(path, true, nullptr);
    memo->Loaded();
    memo->viewport()->repaint();
    benchmark::DoNotOptimize(memo->Lines().Count());
    state.PauseTiming();
    memo.reset();
    state.ResumeTiming();
  }
}
void BM_Open200MB_EditorFirstScreen(benchmark::State& state) { openInEditor(state, false); }
BENCHMARK(BM_Open200MB_EditorFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
void BM_Open200MB_EditorFirstScreen_WorkerHalted(benchmark::State& state) { openInEditor(state, true); }
BENCHMARK(BM_Open200MB_EditorFirstScreen_WorkerHalted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
