// View switches with the standard 200 MB document open in the main window: from the command (as
// the menu item runs it) to the end of the editor's next paint, for line numbers, white space
// marks, the ruler, zoom and word wrap. Each iteration is one switch, alternating on and off.
//   build/release/bench/window_viewtoggle_bench
// Input (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py. The window uses the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <memory>
#include <string>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "BenchWindow.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

bool untilPainted(TQXMemo& memo) { return PaintedAgain(memo); }

void Toggle(benchmark::State& state, std::string_view action) {
  StandardDocumentWindow& window = StandardWindow();
  if (window.Memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  TActions& actions = *window.Form->ActionList();
  for (auto _ : state) {
    if (!actions.Execute(action)) {
      state.SkipWithError("the action is disabled");
      break;
    }
    if (!untilPainted(*window.Memo)) {
      state.SkipWithError("the editor never painted");
      break;
    }
  }
  // Back as it was when the count of switches is odd (the timing has ended with the loop).
  if (state.iterations() % 2 == 1) {
    static_cast<void>(actions.Execute(action));
    untilPainted(*window.Memo);
  }
  state.counters["rows"] = window.Memo->Lines().Count();
}

void BM_ViewToggle_LineNumbers(benchmark::State& state) { Toggle(state, "ShowLineNumbersAction"); }
void BM_ViewToggle_WhiteSpaces(benchmark::State& state) { Toggle(state, "ShowWhiteSpacesAction"); }
void BM_ViewToggle_LineBreaks(benchmark::State& state) { Toggle(state, "ShowLineBreaksAction"); }
void BM_ViewToggle_Ruler(benchmark::State& state) { Toggle(state, "ShowRulerAction"); }
void BM_ViewToggle_ZoomIn(benchmark::State& state) {
  Toggle(state, "ZoomInAction");
  if (StandardWindow().Memo != nullptr) static_cast<void>(StandardWindow().Form->ActionList()->Execute("ZoomResetAction"));
}
void BM_ViewToggle_WordWrap(benchmark::State& state) { Toggle(state, "WordwrapModeAction"); }

}  // namespace

BENCHMARK(BM_ViewToggle_LineNumbers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ViewToggle_WhiteSpaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ViewToggle_LineBreaks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ViewToggle_Ruler)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_ViewToggle_ZoomIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_ViewToggle_WordWrap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(2);
