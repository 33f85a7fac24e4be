// Typing into a large document: one character typed at a random place of the 200 MB standard
// input, editor side only (the insertion into the row, the undo record, the change mark and the
// repaint request; no painting). Reports the median and the 99th percentile of single keys.
#include <benchmark/benchmark.h>

#include <memory>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

void BM_TypeCharAnywhere200MB(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = EditorWithInput<TQXMemo>();
  TimeAtRandomPlaces(state, memo.get(), 7, 1 << 20, [](TQXMemo& m) { m.InsertChar(u'x'); });
}
BENCHMARK(BM_TypeCharAnywhere200MB)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
