// The word count of the standard 200 MB document in an editor: the figures alone, as the
// word-count dialog shows them when it opens, and the figures with the frequency list (case
// folded and case kept), as its List button asks for them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/tools/MemoWordCount.h"
#include "BenchSupport.h"
#include "memo/control/QXMemo.h"

using namespace wexo;

namespace {

TQXMemo* StandardEditor() {
  static const std::unique_ptr<TQXMemo> memo = bench::EditorWithInput<TQXMemo>();
  return memo.get();
}

void Count(benchmark::State& state, bool list, bool caseSensitive) {
  TQXMemo* memo = StandardEditor();
  if (memo == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  app::TWordCountData data;
  std::vector<app::TFreq> words;
  for (auto _ : state) {
    app::acnWordCount(*memo, data, list ? &words : nullptr, caseSensitive);
    benchmark::DoNotOptimize(data);
  }
  state.counters["words"] = data.nWords;
  state.counters["distinct"] = static_cast<double>(words.size());
  state.counters["rows"] = memo->Lines().Count();
}

void BM_WordCountFigures(benchmark::State& state) { Count(state, false, false); }
void BM_WordCountWithList(benchmark::State& state) { Count(state, true, false); }
void BM_WordCountWithListCaseKept(benchmark::State& state) { Count(state, true, true); }

BENCHMARK(BM_WordCountFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WordCountWithList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WordCountWithListCaseKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
