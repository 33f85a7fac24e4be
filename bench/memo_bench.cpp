// The editor control's life: creating an editor, and destroying one over a 1-million-row
// document while its background worker is in the middle of a pass (the worker is stopped and
// joined before the document is freed).
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "memo/worker/BkThread.h"
#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** A 1-million-row text file, generated once per run (fixed content). */
const std::string& MillionRowFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / ("wexo-memo-bench-" + std::to_string(::getpid()) + ".txt")).string();
    std::ofstream out(file, std::ios::binary);
    // A wide product: an int overflow here let the optimiser make the loop endless (a 78 GB file).
    for (int i = 0; i < 1'000'000; ++i) out << "    value_" << i << " = compute(" << (static_cast<long long>(i) * 7919) % 1000 << ");\r\n";
    std::atexit([] { std::filesystem::remove((std::filesystem::temp_directory_path() / ("wexo-memo-bench-" + std::to_string(::getpid()) + ".txt"))); });
    return file;
  }();
  return path;
}

template <typename Done>
void ServeUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void BM_CreateEditor(benchmark::State& state) {
  Application();
  std::unique_ptr<TQXMemo> warm = std::make_unique<TQXMemo>();  // fonts and styles loaded once
  warm.reset();
  for (auto _ : state) {
    auto memo = std::make_unique<TQXMemo>();
    benchmark::DoNotOptimize(memo.get());
    state.PauseTiming();
    memo.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateEditor)->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroyEditor(benchmark::State& state) {
  Application();
  for (auto _ : state) {
    auto memo = std::make_unique<TQXMemo>();
    benchmark::DoNotOptimize(memo.get());
    memo.reset();
  }
}
BENCHMARK(BM_CreateAndDestroyEditor)->Unit(benchmark::kMillisecond);

void BM_DestroyEditorMidPass(benchmark::State& state) {
  Application();
  TWorkerTiming timing;
  timing.StartDelay = std::chrono::milliseconds(1);
  TBackgroundThread::SetTiming(timing);
  const std::string& file = MillionRowFile();
  std::uint64_t rowsReadAtDestruction = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto memo = std::make_unique<TQXMemo>();
    memo->show();
    memo->Lines().LoadFromFile(file);
    memo->SetUpdateSyntax(true);
    memo->SetUpdateFolding(true);
    memo->SuspendThread(false);
    ServeUntil([&] { return memo->BkThread()->RowsRead() > 100'000; });
    rowsReadAtDestruction += memo->BkThread()->RowsRead();
    if (memo->BkThread()->FullPasses() != 0) state.SkipWithError("the pass ended before the editor was destroyed");
    state.ResumeTiming();
    memo.reset();
  }
  state.counters["rows_read_before"] = benchmark::Counter(static_cast<double>(rowsReadAtDestruction) / static_cast<double>(state.iterations()));
  TBackgroundThread::SetTiming(TWorkerTiming{});
}
BENCHMARK(BM_DestroyEditorMidPass)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
