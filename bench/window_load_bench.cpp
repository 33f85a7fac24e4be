// Opening the 200 MB standard document into a running window (File > Open's way: the window is
// up and shows its blank document) with a stall probe on the window's thread: a precise 2 ms
// timer whose longest gap between two ticks is the longest time the window did not serve its
// events. Reports the load's time, the longest stall during the load (from the open command to
// the opener's return) and after it (the first paint and whatever follows, for half a second).
// A baseline reads the same probe on an idle window. Run one case per process, e.g.
//   build/release/bench/window_load_bench --benchmark_filter=OpenInto
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>

#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

/** The longest time between two ticks of a 2 ms timer of the main thread. */
class StallProbe {
public:
  StallProbe() {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(2);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    FLongest = 0;
    FOver20 = 0;
    FClock.start();
    FTimer.start();
  }
  /** The longest gap so far, the time since the last tick included. */
  double LongestMs() {
    Tick();
    return static_cast<double>(FLongest) / 1e6;
  }
  void Stop() { FTimer.stop(); }
  /** How many gaps were longer than 20 ms. */
  [[nodiscard]] int Over20() const noexcept { return FOver20; }

private:
  void Tick() {
    const qint64 now = FClock.nsecsElapsed();
    FLongest = std::max(FLongest, now - FLast);
    if (now - FLast > 20'000'000) ++FOver20;
    FLast = now;
  }
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FLast = 0;
  qint64 FLongest = 0;
  int FOver20 = 0;
};

void BM_Window_OpenIntoRunningWindow200MB(benchmark::State& state) {
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  Application();
  double during = 0;
  double after = 0;
  int over20 = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetProgramArguments({QStringLiteral("wexo")});
    auto form = std::make_unique<TMainForm>();
    form->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    StallProbe probe;
    probe.Start();
    state.ResumeTiming();
    const bool opened = form->OpenDocument(QString::fromStdString(path), platform::kCodePageAutoDetect, false, false,
                                           false, false, {}, false);
    state.PauseTiming();
    during = probe.LongestMs();
    over20 = probe.Over20();
    probe.Start();
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    after = probe.LongestMs();
    probe.Stop();
    if (!opened) state.SkipWithError("the document did not open");
    TQXMemo* memo = form->GetMemoControl(-1);
    rows = memo != nullptr ? memo->Lines().Count() : 0;
    form.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["stall_during_ms"] = during;
  state.counters["stall_after_ms"] = after;
  state.counters["stalls_over_20ms"] = over20;
}
BENCHMARK(BM_Window_OpenIntoRunningWindow200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

/** The same probe on the same window for three seconds with nothing to do: what the machine
 *  itself adds (a busy machine schedules the window's thread late now and then). */
void BM_Window_IdleStallBaseline(benchmark::State& state) {
  Application();
  double idle = 0;
  int over20 = 0;
  for (auto _ : state) {
    SetProgramArguments({QStringLiteral("wexo")});
    auto form = std::make_unique<TMainForm>();
    form->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    StallProbe probe;
    probe.Start();
    QElapsedTimer idleTime;
    idleTime.start();
    while (idleTime.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    idle = probe.LongestMs();
    over20 = probe.Over20();
    probe.Stop();
    form.reset();
  }
  state.counters["stall_idle_ms"] = idle;
  state.counters["stalls_over_20ms"] = over20;
}
BENCHMARK(BM_Window_IdleStallBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
