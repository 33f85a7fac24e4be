// Painting the gutter (numbers, change bar, fold column) of one screen of a 1-million-row
// document at its top and at its end: the cost follows the screen, not the document.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"

using wexo::bench::Application;

namespace {

class Editor : public wexo::TQXMemo {
public:
  Editor() {
    FCellSize = {8, 16};
    FCurrentDPI = 96;
    SetLineNumbers(true);
    SetAllowNodes(true);
    SetRegionNodes(true);
    wexo::TQXMemoStrings& store = Lines();
    store.Clear();
    for (int i = 0; i < 1000000; ++i) store.DoAdd(u"some row of text");
    for (int i = 0; i < 1000000; i += 7) store.GetMutableLineAttribute(i)->SetNodeHead(true);
  }
  void Top(int row) { FTopLine = row; }
};

Editor& editor() {
  Application();
  static Editor* instance = new Editor();
  return *instance;
}

void PaintScreen(benchmark::State& state, int top) {
  Editor& memo = editor();
  memo.Top(top);
  constexpr int rows = 60;
  wexo::platform::qt::TBitmap target(100, rows * 16);
  memo.Gutter().FHeight = rows * 16;
  for (auto _ : state) {
    memo.Gutter().PaintGutter(target.Canvas(), -1, -1, false);
    target.Canvas().EndPaint();
  }
}

void BM_GutterScreenAtTop(benchmark::State& state) { PaintScreen(state, 0); }
void BM_GutterScreenAtEnd(benchmark::State& state) { PaintScreen(state, 1000000 - 60); }

BENCHMARK(BM_GutterScreenAtTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GutterScreenAtEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
