// The main window's start: from the window's creation with a file on its command line to the
// first paint of that file's editor, and without a file to the first paint of the new empty
// document; time and peak memory (VmHWM, reset before each case). Run one case per process for
// clean peaks and compare with loadsave_bench's Load/Utf8SourceLike200MB_Detected, e.g.
//   build/release/bench/window_bench --benchmark_filter=OpenFile
// Input (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py. The window uses the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTabWidget>

#include <memory>
#include <string>

#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

/** Shows a window with `arguments` and serves events until its active editor has painted. */
void untilFirstPaint(benchmark::State& state, const QStringList& arguments) {
  Application();
  double peak = 0;
  double before = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetProgramArguments(arguments);
    before = StatusMB("VmRSS");
    ResetPeak();
    state.ResumeTiming();
    auto form = std::make_unique<TMainForm>();
    form->show();
    bench::PaintWatch watch;
    TQXMemo* watched = nullptr;
    QElapsedTimer bound;
    bound.start();
    while (!watch.painted && bound.elapsed() < 120'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      TQXMemo* memo = form->GetMemoControl(-1);
      if (memo != nullptr && memo != watched && !form->Loading()) {
        watched = memo;
        memo->viewport()->installEventFilter(&watch);
        memo->viewport()->update();
      }
    }
    state.PauseTiming();
    if (!watch.painted) state.SkipWithError("the editor never painted");
    peak = StatusMB("VmHWM");
    rows = watched != nullptr ? watched->Lines().Count() : 0;
    if (watched != nullptr) watched->viewport()->removeEventFilter(&watch);
    form.reset();
    SetProgramArguments({QStringLiteral("wexo")});
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["peak_MB"] = peak;
  state.counters["rss_before_MB"] = before;
}

void BM_Window_OpenFile200MB_FirstPaint(benchmark::State& state) {
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  untilFirstPaint(state, {QStringLiteral("wexo"), QString::fromStdString(path)});
}

void BM_Window_NewDocument_FirstPaint(benchmark::State& state) { untilFirstPaint(state, {QStringLiteral("wexo")}); }

}  // namespace

BENCHMARK(BM_Window_OpenFile200MB_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Window_NewDocument_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
