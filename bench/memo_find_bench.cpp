/** @file memo_find_bench.cpp
 *  The editor's FindText over large documents: a forward search from the top for a text on the
 *  last row of the 200 MB standard document (every row is searched in place, none copied), with
 *  and without case; a backward search from the end for a text on the first row; and a hit near
 *  the end of one 50 MB row. The figures to judge are the times per search against the 100 ms
 *  hit-location target for the single row. */
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/find/QXMemoFind.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using TO = TQXFindOption;

TQXMemo* StandardEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    auto m = bench::EditorWithInput<TQXMemo>();
    if (m) {
      m->Lines().DoAdd(u"the zq_marker at the end");
      m->Lines().Insert(0, u"the yq_marker at the start");
      m->LinesChanged(false, true, true);
    }
    return m;
  }();
  return memo.get();
}

TQXMemo* SingleRowEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    bench::Application();
    auto m = std::make_unique<TQXMemo>();
    std::u16string row;
    row.reserve(50'000'100);
    while (row.size() < 50'000'000) row += u"lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
    row += u"needle_at_the_end";
    m->SetText(row);
    return m;
  }();
  return memo.get();
}

void Run(benchmark::State& state, TQXMemo* memo, std::u16string_view find, TQXFindOptions options, bool fromEnd) {
  if (memo == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  bool found = false;
  for (auto _ : state) {
    state.PauseTiming();
    const int last = memo->Lines().Count() - 1;
    if (fromEnd) memo->SetCursor(memo->Lines().GetLineLength(last), last, false);
    else memo->SetCursor(0, 0, false);
    state.ResumeTiming();
    found = memo->FindText(find, options, -1, -1, -1, -1, false);
  }
  state.counters["found"] = found ? 1 : 0;
  state.counters["row"] = memo->CurY();
}

void BM_FindLastRowOf200MB(benchmark::State& state) {
  Run(state, StandardEditor(), u"zq_marker", TO::frDownward | TO::frCase, false);
}
void BM_FindLastRowOf200MBIgnoringCase(benchmark::State& state) {
  Run(state, StandardEditor(), u"ZQ_Marker", TO::frDownward, false);
}
void BM_FindFirstRowOf200MBBackward(benchmark::State& state) {
  Run(state, StandardEditor(), u"yq_marker", TO::frUpward | TO::frCase, true);
}
void BM_FindEndOf50MBRow(benchmark::State& state) {
  Run(state, SingleRowEditor(), u"needle_at_the_end", TO::frDownward | TO::frCase, false);
}
void BM_FindEndOf50MBRowIgnoringCase(benchmark::State& state) {
  Run(state, SingleRowEditor(), u"Needle_At_The_End", TO::frDownward, false);
}
void BM_FindEndOf50MBRowWholeWord(benchmark::State& state) {
  Run(state, SingleRowEditor(), u"needle_at_the_end", TO::frDownward | TO::frWord, false);
}

BENCHMARK(BM_FindLastRowOf200MB)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastRowOf200MBIgnoringCase)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstRowOf200MBBackward)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEndOf50MBRow)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEndOf50MBRowIgnoringCase)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEndOf50MBRowWholeWord)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
