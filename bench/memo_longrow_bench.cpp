// Caret placement on one row of 5,000,000 characters that is not plain Latin-1 (one "é" near the
// start and one "日" in the middle, no blanks, or every character CJK): a key typed at the row's
// end, with the caret scrolled into view and placed, and a click near the row's end, each timed
// from the event to the caret's new place. Reports the median, the 99th percentile and the maximum.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>
#include <memory>
#include <string>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

constexpr int kRowLength = 5'000'000;

std::u16string MixedRow() {
  std::u16string row(static_cast<std::size_t>(kRowLength), u'a');
  row[10] = u'\u00E9';
  row[kRowLength / 2] = u'\u65E5';
  return row;
}

std::u16string CjkRow() {
  std::u16string row;
  row.reserve(static_cast<std::size_t>(kRowLength));
  for (int i = 0; i < kRowLength; ++i) row.push_back(static_cast<char16_t>(0x4E00 + i % 2000));
  return row;
}

/** An editor holding the row alone, the caret at its end and the view scrolled there. */
std::unique_ptr<TQXMemo> EditorWithRow(const std::u16string& row) {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->SetKeepTrailing(true);
  memo->Lines().Clear();
  memo->Lines().DoAdd(row);
  memo->ClearUndoList();
  memo->SetTextCursor(static_cast<int>(row.size()), 0, true);
  return memo;
}

void TypeAtEnd(benchmark::State& state, const std::u16string& row) {
  const std::unique_ptr<TQXMemo> memo = EditorWithRow(row);
  Latencies latencies(64);
  bool first = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    latencies.Time([&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      QApplication::sendEvent(memo.get(), &press);
    });
    if (first) state.counters["first_us"] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    first = false;
  }
  latencies.Report(state);
  state.counters["row_length"] = memo->GetLineLength(0);
}

void ClickNearEnd(benchmark::State& state, const std::u16string& row) {
  const std::unique_ptr<TQXMemo> memo = EditorWithRow(row);
  QWidget* target = memo->viewport();
  const platform::TRect r = memo->EditorRect(true, -1);
  Latencies latencies(64);
  int step = 0;
  for (auto _ : state) {
    // Alternate between two cells so that every click moves the caret.
    const QPoint p(r.Left + (step++ % 2 == 0 ? 10 : 20) * memo->CellSize().W + 1, r.Top + memo->CellSize().H / 2);
    latencies.Time([&] {
      QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &down);
      QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &up);
    });
  }
  latencies.Report(state);
  state.counters["caret_x"] = memo->CurX();
  state.counters["row_length"] = memo->GetLineLength(0);
}

void BM_LongMixedRowTypeAtEnd(benchmark::State& state) { TypeAtEnd(state, MixedRow()); }
void BM_LongMixedRowClick(benchmark::State& state) { ClickNearEnd(state, MixedRow()); }
void BM_LongCjkRowTypeAtEnd(benchmark::State& state) { TypeAtEnd(state, CjkRow()); }
void BM_LongCjkRowClick(benchmark::State& state) { ClickNearEnd(state, CjkRow()); }

BENCHMARK(BM_LongMixedRowTypeAtEnd)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongMixedRowClick)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCjkRowTypeAtEnd)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCjkRowClick)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
