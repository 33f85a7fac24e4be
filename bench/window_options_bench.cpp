// The options dialog from the Options command to its first paint: the first time in a run (the
// dialog is made: nine pages, every control, every text) and every time after (the controls are
// loaded again from the settings). Each iteration ends with Cancel.
//   build/release/bench/window_options_bench
// The window uses the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <memory>

#include "app/options/OptionDialog.h"
#include "app/window/MainForm.h"
#include "BenchWindow.h"

using namespace wexo;
using namespace wexo::app;

namespace {

TMainForm& OptionsWindow() {
  static const std::unique_ptr<TMainForm> form = [] {
    bench::UseOwnSettings("wexo-options-bench");
    auto made = std::make_unique<TMainForm>();
    made->resize(1200, 800);
    made->show();
    QElapsedTimer bound;
    bound.start();
    while (made->GetMemoControl(-1) == nullptr && bound.elapsed() < 60'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return made;
  }();
  return *form;
}

/** What the Options command does up to the first paint of the page shown. */
void OpenAndPaint(TMainForm& form) {
  TOptionDialog& dialog = form.OptionsDialog();
  dialog.Prepare(0);
  bench::PaintWatch watch;
  QWidget* page = dialog.Page(dialog.CurrentPage());
  page->installEventFilter(&watch);
  dialog.show();
  QElapsedTimer bound;
  bound.start();
  while (!watch.painted && bound.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  page->removeEventFilter(&watch);
}

void BM_OptionsFirstOpen(benchmark::State& state) {
  TMainForm& form = OptionsWindow();
  // The very first opening of the process also pays for what Qt loads once (styles, fonts).
  static double firstInProcess = -1;
  for (auto _ : state) {
    state.PauseTiming();
    delete form.FOptions;
    form.FOptions = nullptr;
    QCoreApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer took;
    took.start();
    OpenAndPaint(form);
    if (firstInProcess < 0) firstInProcess = static_cast<double>(took.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    form.FOptions->reject();
    state.ResumeTiming();
  }
  state.counters["first_in_process_ms"] = firstInProcess;
}

void BM_OptionsReopen(benchmark::State& state) {
  TMainForm& form = OptionsWindow();
  OpenAndPaint(form);
  form.FOptions->reject();
  for (auto _ : state) {
    OpenAndPaint(form);
    state.PauseTiming();
    form.FOptions->reject();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_OptionsFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_OptionsReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
