// View > Hexadecimal view on the standard 200 MB document open in the main window, the caret in
// the document's last tenth, written as UTF-8 and as GB18030: from the command (as the menu item
// runs it) to the end of the editor's next paint, each way, and the longest time the window's
// thread served no event meanwhile (a 2 ms timer's longest gap), which is what the window stalls
// for while the switch runs on its thread.
//   build/release/bench/window_hexswitch_bench
// Input (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py. The window uses the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>
#include <random>
#include <string>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "BenchWindow.h"
#include "StallProbe.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

void HexSwitch(benchmark::State& state, std::uint32_t codePage) {
  StandardDocumentWindow& window = StandardWindow();
  if (window.Memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  TQXMemo& memo = *window.Memo;
  const std::uint32_t before = memo.Lines().CodePage();
  memo.Lines().SetCodePage(codePage);
  TActions& actions = *window.Form->ActionList();
  std::mt19937 rng(65);
  Latencies toHex(8), toText(8), stalls(16);
  StallProbe probe;
  int wrong = 0;
  for (auto _ : state) {
    const int rows = memo.Lines().Count();
    const int y = rows - 1 - static_cast<int>(rng() % static_cast<unsigned>(std::max(1, rows / 10)));
    const int x = static_cast<int>(rng() % static_cast<unsigned>(memo.Lines().GetLineLength(y) + 1));
    memo.SetTextCursor(x, y, true);
    PaintedAgain(memo);
    for (Latencies* way : {&toHex, &toText}) {
      actions.UpdateAll();  // the items' states, as a menu that opens has them already
      probe.Start();
      way->Time([&] {
        if (!actions.Execute("ToggleHexViewAction")) state.SkipWithError("the action is disabled");
        PaintedAgain(memo);
      });
      stalls.Add(probe.LongestMs() * 1000);
      probe.Stop();
    }
    if (memo.HexView() || memo.CurX() != x || memo.CurY() != y) ++wrong;
  }
  const auto p50 = [&state](Latencies& l, const char* name) {
    l.Report(state);
    state.counters[name] = state.counters["p50_us"] / 1000;
  };
  p50(toHex, "to_hex_painted_ms");
  p50(toText, "to_text_painted_ms");
  stalls.Report(state);
  state.counters["longest_stall_ms"] = state.counters["max_us"] / 1000;
  state.counters["stall_p50_ms"] = state.counters["p50_us"] / 1000;
  for (const char* gone : {"p50_us", "p99_us", "max_us"}) state.counters.erase(gone);
  state.counters["caret_elsewhere"] = wrong;
  memo.Lines().SetCodePage(before);
}

void BM_WindowHexSwitchUtf8_200MB(benchmark::State& state) { HexSwitch(state, 65001); }
void BM_WindowHexSwitchGb18030_200MB(benchmark::State& state) { HexSwitch(state, 54936); }

}  // namespace

BENCHMARK(BM_WindowHexSwitchUtf8_200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowHexSwitchGb18030_200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
