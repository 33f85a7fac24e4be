// Typing inside one very long line: a 100,000,000-character single-line file (minified JSON: the
// shared oneline_100mb.json, or one generated here from a fixed seed), opened as the program
// opens a file, so that it lies in forced-wrap rows of the program's default row length (8192).
// Characters are typed at random places through real key events into the editor shown
// offscreen; each key is timed from the event to the end of its handler (the forced rows re-cut),
// and the whole run is watched by a 2 ms timer whose longest gap is the longest stall of the
// window's thread (key, re-cut and repaint together).
//   BM_KeyPressLongLine  p50_us, p99_us, max_us of the key handler; key_paint_p99_us and
//                        key_paint_max_us with the repaint that follows; stall_ms, the longest
//                        gap of the window's thread; idle_stall_ms, the same with nothing to do;
//                        keys_over_100ms, slowest_key (its number, from 0) and
//                        slowest_key_cpu_us (the processor time its handler had)
//   BM_KeyPressLongLineJs/0 and /1  the 20 MB one-line JavaScript file (minified_20mb.js, made
//                        by gen_code_like.py when missing) with the JavaScript highlighter and its
//                        worker running, forced rows of 4,096 columns: runs of keys typed near the
//                        middle (/0) or near the end (/1) of the line, the place moved untimed
//                        every 20 keys; p50_us, p99_us, max_us of the key handler, key_paint_p50_us
//                        and key_paint_p99_us to the end of the repaint, rows_recut (the rows the
//                        keys' re-cuts wrote, per key) and rows_scanned (the rows the window's
//                        thread ran the lexer over, per key)
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"
#include "LongLineDocument.h"
#include "StallProbe.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** The processor time of the calling thread: a key that took long while it got little of it
 *  waited for the machine, not for its work. */
double ThreadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_KeyPressLongLine(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = LongLineEditor(LongLineFile());
  if (!memo->ForceWrap() || memo->Lines().Count() < 2) {
    state.SkipWithError("the long line did not load as forced-wrap rows");
    return;
  }
  std::mt19937 random(5);
  Latencies keys(static_cast<std::size_t>(state.max_iterations));
  std::vector<double> keyPaints;
  int slowKeys = 0;  // keys that took more than 100 ms with their repaint
  double slowest = 0;
  int slowestKey = -1;
  double slowestCpu = 0;  // the processor time of the slowest key's handler
  keyPaints.reserve(static_cast<std::size_t>(state.max_iterations));
  StallProbe probe;
  const TQXMemoStrings& store = memo->Lines();
  const std::size_t characters = store.StreamTextLength(0, 0, store.GetLineLength(store.Count() - 1), store.Count() - 1);
  probe.Start();
  for (auto _ : state) {
    state.PauseTiming();
    const int rows = memo->Lines().Count();
    const int row = static_cast<int>(random() % static_cast<unsigned>(rows));
    memo->SetTextCursor(static_cast<int>(random() % static_cast<unsigned>(memo->GetLineLength(row) + 1)), row, true);
    LongLineDrain();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMicros();
    keys.Time([&] { QTest::keyPress(memo.get(), Qt::Key_X); });
    const double cpu = ThreadCpuMicros() - cpuStart;
    state.PauseTiming();
    LongLineDrain();
    keyPaints.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (keyPaints.back() > 100'000) ++slowKeys;
    if (keyPaints.back() > slowest) {
      slowest = keyPaints.back();
      slowestKey = static_cast<int>(keyPaints.size()) - 1;
      slowestCpu = cpu;
    }
    QTest::keyRelease(memo.get(), Qt::Key_X);
    state.ResumeTiming();
  }
  const double stall = probe.LongestMs();
  probe.Stop();
  keys.Report(state);
  if (!keyPaints.empty()) {
    std::sort(keyPaints.begin(), keyPaints.end());
    state.counters["key_paint_p99_us"] = keyPaints[std::min(keyPaints.size() - 1, keyPaints.size() * 99 / 100)];
    state.counters["key_paint_max_us"] = keyPaints.back();
  }
  state.counters["stall_ms"] = stall;
  state.counters["keys_over_100ms"] = slowKeys;
  state.counters["slowest_key"] = slowestKey;
  state.counters["slowest_key_cpu_us"] = slowestCpu;
  state.counters["rows"] = memo->Lines().Count();
  state.counters["chars"] = static_cast<double>(characters);
  state.counters["idle_stall_ms"] = IdleStallMs(300);
}
BENCHMARK(BM_KeyPressLongLine)->Iterations(600)->Unit(benchmark::kMicrosecond);

constexpr int kJsRowLength = 4096;
constexpr int kKeysPerPlace = 20;

/** The one-line JavaScript input, generated once into the data folder when missing. */
std::string OneLineJsFile() {
  if (std::string found = InputPath("minified_20mb.js"); !found.empty()) return found;
  const std::string target = DataPath("minified_20mb.js");
  std::filesystem::create_directories(DataFolder());
  const std::string generator = (std::filesystem::path(WEXO_BENCH_GENERATOR).parent_path() / "gen_code_like.py").string();
  const std::string command = "python3 '" + generator + "' js '" + target + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
}

/** Serves events until the worker has no lexer pass left to do; false after `timeoutMs`. */
bool AwaitWorker(TQXMemo& memo, std::uint64_t passes, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (memo.BkThread() == nullptr || memo.BkThread()->FullPasses() <= passes || memo.UpdateSyntax()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void BM_KeyPressLongLineJs(benchmark::State& state) {
  const bool nearEnd = state.range(0) != 0;
  const std::string path = OneLineJsFile();
  if (path.empty()) {
    state.SkipWithError("no minified_20mb.js");
    return;
  }
  const std::uint64_t passes = 0;
  const std::unique_ptr<TQXMemo> memo = LongLineEditor(path, kJsRowLength, "JavaScript.syx", u"JavaScript");
  if (!memo || !memo->HasSyntax()) {
    state.SkipWithError("the highlighter did not load");
    return;
  }
  if (!memo->ForceWrap() || memo->Lines().Count() < 2) {
    state.SkipWithError("the long line did not load as forced-wrap rows");
    return;
  }
  if (!AwaitWorker(*memo, passes, 300'000)) {
    state.SkipWithError("the worker's pass did not finish");
    return;
  }
  LongLineDrain();
  std::mt19937 random(nearEnd ? 11 : 7);
  Latencies keys(static_cast<std::size_t>(state.max_iterations));
  std::vector<double> keyPaints;
  keyPaints.reserve(static_cast<std::size_t>(state.max_iterations));
  std::int64_t recut = 0;
  std::int64_t scanned = 0;
  int typed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (typed++ % kKeysPerPlace == 0) {
      const int rows = memo->Lines().Count();
      const int row = nearEnd ? rows - 1 - static_cast<int>(random() % 2u)
                              : rows / 2 - 20 + static_cast<int>(random() % 40u);
      memo->SetTextCursor(static_cast<int>(random() % static_cast<unsigned>(memo->GetLineLength(row) + 1)), row, true);
      LongLineDrain();
    }
    const std::uint64_t recutBefore = memo->Lines().RowsRecut();
    memo->LineStyles().ResetRowsScanned();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    keys.Time([&] { QTest::keyPress(memo.get(), Qt::Key_X); });
    LongLineDrain();
    keyPaints.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    recut += static_cast<std::int64_t>(memo->Lines().RowsRecut() - recutBefore);
    scanned += memo->LineStyles().RowsScanned();
    QTest::keyRelease(memo.get(), Qt::Key_X);
    state.ResumeTiming();
  }
  keys.Report(state);
  if (!keyPaints.empty()) {
    std::sort(keyPaints.begin(), keyPaints.end());
    state.counters["key_paint_p50_us"] = keyPaints[keyPaints.size() / 2];
    state.counters["key_paint_p99_us"] = keyPaints[std::min(keyPaints.size() - 1, keyPaints.size() * 99 / 100)];
    state.counters["rows_recut"] = static_cast<double>(recut) / static_cast<double>(keyPaints.size());
    state.counters["rows_scanned"] = static_cast<double>(scanned) / static_cast<double>(keyPaints.size());
  }
  state.counters["rows"] = memo->Lines().Count();
}
BENCHMARK(BM_KeyPressLongLineJs)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
