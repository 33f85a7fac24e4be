// Typing into the incremental find bar over the 200 MB standard document, from real key events:
// the editor shown offscreen at 1400 × 900, the bar opened as quick find opens it (Highlight on).
//   BM_FindBarTypingHit     "gamma", which occurs near the top
//   BM_FindBarTypingNoHit   "gammaz", which does not occur: the last key searches the whole document
//   BM_FindBarTypingHitUnmarked  "gamma" with Highlight off (no find marks to renew per key)
//   BM_FindBarTypingLongRow "amet, z" in one 50 MB row, which does not hold it: the row is searched
//                           in pieces between events (…Unmarked: Highlight off). Its stalls come
//                           from measuring the long row for the caret and the view, not the search.
// For every typed character the longest time the window's thread served no event, from the key
// press until the next key (keys 80 ms apart, a fast typist), the key handler included; reported as
// stall_p50_ms, stall_p99_ms, stall_max_ms, with the key handler alone (key_p50_ms, key_max_ms)
// and the time from the last key to the search's end (done_ms).
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StallProbe.h"
#include "memo/control/QXMemo.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXIncrementalSearch.h"
#include "memo/find/QXMemoFind.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using Clock = std::chrono::steady_clock;

TQXMemo* FindBarEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    auto m = bench::EditorWithInput<TQXMemo>([](TQXMemo& e) { bench::UseStandardScreen(e); });
    if (m) {
      m->LinesChanged(false, true, true);
      m->show();
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      m->Find().OnBeep = [] {};
      m->acnIncrementalSearch(u"");
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    return m;
  }();
  return memo.get();
}

TQXMemo* LongRowEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    bench::Application();
    auto m = std::make_unique<TQXMemo>();
    bench::UseStandardScreen(*m);
    std::u16string row;
    row.reserve(50'000'100);
    while (row.size() < 50'000'000) row += u"lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
    m->SetText(row);
    m->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    m->Find().OnBeep = [] {};
    m->acnIncrementalSearch(u"");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return m;
  }();
  return memo.get();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[at];
}

void TypeIntoBar(benchmark::State& state, const char* word, TQXMemo* memo) {
  if (memo == nullptr || memo->Find().FindForm() == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  TQFindForm& bar = *memo->Find().FindForm();
  TQXIncrementalSearch& search = memo->Find().Incremental();
  std::vector<double> stalls, keys, done;
  bench::StallProbe probe;
  for (auto _ : state) {
    bar.txtFind()->clear();
    bench::PumpUntil([&] { return !search.Busy(); }, 60'000);
    bench::PumpFor(20);
    for (const char* c = word; *c != 0; ++c) {
      probe.Start();
      const Clock::time_point before = Clock::now();
      QTest::keyClick(bar.txtFind(), *c);
      keys.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
      bench::PumpFor(80);
      stalls.push_back(probe.LongestMs());
      probe.Stop();
    }
    const Clock::time_point last = Clock::now();
    bench::PumpUntil([&] { return !search.Busy(); }, 60'000);
    done.push_back(std::chrono::duration<double, std::milli>(Clock::now() - last).count());
  }
  state.counters["stall_p50_ms"] = Percentile(stalls, 0.5);
  state.counters["stall_p99_ms"] = Percentile(stalls, 0.99);
  state.counters["stall_max_ms"] = Percentile(stalls, 1.0);
  state.counters["key_p50_ms"] = Percentile(keys, 0.5);
  state.counters["key_max_ms"] = Percentile(keys, 1.0);
  state.counters["done_ms"] = Percentile(done, 0.5);
  state.counters["found"] = memo->CanCopy() ? 1 : 0;
  state.counters["idle_stall_ms"] = bench::IdleStallMs(300);
}

void TypeIntoBar(benchmark::State& state, const char* word) { TypeIntoBar(state, word, FindBarEditor()); }

void BM_FindBarTypingHit(benchmark::State& state) { TypeIntoBar(state, "gamma"); }
void BM_FindBarTypingLongRow(benchmark::State& state) { TypeIntoBar(state, "amet, z", LongRowEditor()); }
void BM_FindBarTypingLongRowUnmarked(benchmark::State& state) {
  TQXMemo* memo = LongRowEditor();
  memo->Find().FindForm()->mHighlight()->setChecked(false);
  TypeIntoBar(state, "amet, z", memo);
  memo->Find().FindForm()->mHighlight()->setChecked(true);
}
void BM_FindBarTypingHitUnmarked(benchmark::State& state) {
  TQXMemo* memo = FindBarEditor();
  if (memo != nullptr && memo->Find().FindForm() != nullptr) memo->Find().FindForm()->mHighlight()->setChecked(false);
  TypeIntoBar(state, "gamma");
  if (memo != nullptr && memo->Find().FindForm() != nullptr) memo->Find().FindForm()->mHighlight()->setChecked(true);
}

void BM_FindBarTypingNoHit(benchmark::State& state) { TypeIntoBar(state, "gammaz"); }

BENCHMARK(BM_FindBarTypingHit)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarTypingHitUnmarked)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarTypingNoHit)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarTypingLongRow)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBarTypingLongRowUnmarked)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
