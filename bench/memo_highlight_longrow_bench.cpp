// Painting find marks over one row of 50,000,000 characters: the editor shown offscreen at
// 1400 × 900, "amet" marked as a find (it occurs every 58 characters, so the row holds some
// 860,000 hits), each frame painted at once (repaint) and timed.
//   BM_HighlightLongRowPaintStart    the view at the row's start, painted again and again
//   BM_HighlightLongRowPaintMiddle   the view scrolled to the row's middle
//   BM_HighlightLongRowScroll        a page to the right per frame, from the middle on
//   BM_HighlightLongRowExpression    the middle, with "am+et" as a highlighted expression instead
//   BM_HighlightLongRowUnmarked      the middle without marks: what the row's own painting costs
// Reports the median, 99th percentile and maximum frame time.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

constexpr std::size_t kHighlightRowLength = 50'000'000;

/** The long row alone in a shown editor, with no marks yet. */
TQXMemo* HighlightLongRowEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    bench::Application();
    auto m = std::make_unique<TQXMemo>();
    bench::UseStandardScreen(*m);
    std::u16string row;
    row.reserve(kHighlightRowLength + 100);
    while (row.size() < kHighlightRowLength) row += u"lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
    m->SetText(row);
    m->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return m;
  }();
  return memo.get();
}

enum class TMarks { Find, Expression, None };

void PaintFrames(benchmark::State& state, int startColumn, int stepColumns, TMarks marks) {
  TQXMemo* memo = HighlightLongRowEditor();
  if (marks == TMarks::Expression)
    memo->AddHighlightExpression(u"am+et", false, false, true, colors::clYellow, colors::clBlack);
  else if (marks == TMarks::Find)
    memo->AddHighlightFindToList(u"amet", false, false, false);
  bench::TimeRepaints(state, *memo, startColumn, stepColumns);
  state.counters["left_col"] = memo->LeftCol();
  if (marks == TMarks::Expression) memo->RemoveHighlightExpression(u"am+et");
  else if (marks == TMarks::Find) memo->RemoveHighlightFindsFromList();
}

constexpr int kHighlightMiddle = static_cast<int>(kHighlightRowLength / 2);

void BM_HighlightLongRowPaintStart(benchmark::State& state) { PaintFrames(state, 0, 0, TMarks::Find); }
void BM_HighlightLongRowPaintMiddle(benchmark::State& state) { PaintFrames(state, kHighlightMiddle, 0, TMarks::Find); }
void BM_HighlightLongRowScroll(benchmark::State& state) { PaintFrames(state, kHighlightMiddle, 150, TMarks::Find); }
void BM_HighlightLongRowExpression(benchmark::State& state) {
  PaintFrames(state, kHighlightMiddle, 0, TMarks::Expression);
}
void BM_HighlightLongRowUnmarked(benchmark::State& state) { PaintFrames(state, kHighlightMiddle, 0, TMarks::None); }

BENCHMARK(BM_HighlightLongRowPaintStart)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLongRowPaintMiddle)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLongRowScroll)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLongRowExpression)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLongRowUnmarked)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
