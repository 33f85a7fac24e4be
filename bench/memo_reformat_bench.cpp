// JSON pretty-print and minify of the 100 MB one-line JSON (oneline_100mb.json of the shared
// gen_oneline_json.py in WEXO_BENCH_DATA) in an editor: the pretty-print as the command runs it
// (the whole document selected, its text replaced as one insertion), its one Undo, and the
// minify back, which must give the document's text back unit for unit. Counters in seconds:
// pretty_s, undo_s, minify_s; lines: the pretty-printed document's rows. BM_JsonPrettyPrintEngine
// times the text work alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "text/markup/JsonReformat.h"

using namespace wexo;

namespace {

const std::u16string& OneLineJsonText() {
  static const std::u16string text = [] {
    const std::string path = bench::InputPath("oneline_100mb.json");
    return path.empty() ? std::u16string() : bench::ReadUtf8(path);
  }();
  return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_JsonPrettyPrintUndoMinify100MB(benchmark::State& state) {
  bench::Application();
  const std::u16string& json = OneLineJsonText();
  if (json.empty()) {
    state.SkipWithError("no input: python3 /work/shared/bench/gen_oneline_json.py $WEXO_BENCH_DATA/oneline_100mb.json");
    return;
  }
  for (auto _ : state) {
    auto memo = std::make_unique<TQXMemo>();
    memo->SetText(json);
    memo->InternalUndoList().Clear();
    memo->SetTextCursor(0, 0, true);
    auto start = std::chrono::steady_clock::now();
    memo->acnJSONPrettyPrint(true);
    state.counters["pretty_s"] = SecondsSince(start);
    state.counters["lines"] = memo->Lines().Count();
    start = std::chrono::steady_clock::now();
    memo->Undo();
    state.counters["undo_s"] = SecondsSince(start);
    if (memo->Lines().GetTextWithLinefeeds() != json) state.SkipWithError("undo did not give the text back");
    memo->Redo();
    start = std::chrono::steady_clock::now();
    memo->acnJSONMinify(true);
    state.counters["minify_s"] = SecondsSince(start);
    if (memo->Lines().GetTextWithLinefeeds() != json) state.SkipWithError("minify did not give the text back");
  }
}
BENCHMARK(BM_JsonPrettyPrintUndoMinify100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_JsonPrettyPrintEngine100MB(benchmark::State& state) {
  const std::u16string& json = OneLineJsonText();
  if (json.empty()) {
    state.SkipWithError("no input");
    return;
  }
  for (auto _ : state) {
    auto pretty = markup::JSONPrettyPrint(json);
    benchmark::DoNotOptimize(pretty);
  }
}
BENCHMARK(BM_JsonPrettyPrintEngine100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
