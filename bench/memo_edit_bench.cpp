// Typing into a large document: one character typed at a random place of the 200 MB standard
// input, editor side only (the insertion into the row, the undo record, the change mark and the
// repaint request; no painting). Reports the median and the 99th percentile of single keys.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memo/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** The standard input from $WEXO_BENCH_DATA, else the shared copy; empty when there is none. */
void BM_TypeCharAnywhere200MB(benchmark::State& state) {
  Application();
  const std::string path = InputPath();
  if (path.empty()) {
    state.SkipWithError("no input: run make bench or python3 bench/gen_source_like.py");
    return;
  }
  auto memo = std::make_unique<TQXMemo>();
  memo->Lines().LoadFromFile(path);
  memo->ClearUndoList();
  const int rows = memo->Lines().Count();
  std::mt19937 rng(7);
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
    const int length = memo->GetLineLength(row);
    memo->SetTextCursor(length == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    memo->InsertChar(u'x');
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_TypeCharAnywhere200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
