// Giving the loaded 200 MB standard input (UTF-8) another encoding before it is saved, as
// Format > Encoding does it: the check for characters the code page cannot hold, then the
// undoable switch. Argument 0 is the code page: 1252 (Windows Western, checked) and 1200 (UTF-16
// little-endian, holds everything). The goal is at most 0.5 s each. Every iteration starts from
// UTF-8 again (undone untimed).
#include <benchmark/benchmark.h>

#include <memory>

#include "memo/control/QXMemo.h"
#include "memo/encoding/QXMemoEncoding.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

TQXMemo* LoadedDocument() {
  static std::unique_ptr<TQXMemo> memo = EditorWithInput<TQXMemo>([](TQXMemo& m) {
    m.Lines().SetCodePage(platform::kCodePageUtf8);
  });
  return memo.get();
}

void BM_ChangeEncoding200MB(benchmark::State& state) {
  TQXMemo* memo = LoadedDocument();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int codePage = static_cast<int>(state.range(0));
  std::uint64_t lost = 0;
  for (auto _ : state) {
    TTextPosition first;
    lost = CharactersLostIn(*memo, codePage, &first);
    const TEncodingSwitch done = ChangeDocumentEncoding(*memo, codePage, false);
    benchmark::DoNotOptimize(done);
    state.PauseTiming();
    memo->Undo();
    if (memo->Lines().CodePage() != platform::kCodePageUtf8) state.SkipWithError("undo did not bring back UTF-8");
    state.ResumeTiming();
  }
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["rows"] = static_cast<double>(memo->Lines().Count());
}
BENCHMARK(BM_ChangeEncoding200MB)->Arg(1252)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
