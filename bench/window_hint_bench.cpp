// The caret hint of the status bar with everything selected in a 50 MB document: the hint names
// the selection's length, which it counts instead of copying the text.
#include <benchmark/benchmark.h>

#include <string>

#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

void CaretHint_SelectAll50MB(benchmark::State& state) {
  Application();
  TQXMemo memo;
  std::u16string row(99, u'x');
  std::u16string text;
  text.reserve(50'000'000);
  while (text.size() + 101 <= 50'000'000) {
    text += row;
    text += u"\r\n";
  }
  memo.SetText(text);
  memo.SelectAll(true);
  std::size_t length = 0;
  for (auto _ : state) {
    const std::u16string hint = app::CaretHintText(memo, {});
    length = hint.size();
    benchmark::DoNotOptimize(length);
  }
  state.counters["rows"] = memo.Lines().Count();
}
BENCHMARK(CaretHint_SelectAll50MB)->Unit(benchmark::kMillisecond);

}  // namespace
