// The window's HTML and RTF exports of a 20 MB slice of the standard document with the shipped
// C++ highlighter, to a sink that counts the output (no encoding, no disk), after a first export
// that stored every row's state: the time is the tokenizer's and the segment writers'. The
// figures are MB of UTF-8 input per second and the output's characters. WEXO_BENCH_HASH=1 also
// hashes the output, to tell two builds' outputs apart (the hash costs time of its own).
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "ExportBenchSink.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

using namespace wexo;

namespace {

void BM_ExportWriters(benchmark::State& state) {
  bench::Application();
  const bool rtf = state.range(0) != 0;
  const std::string slice = bench::InputSlice(bench::kStandardInputName, 20'000'000);
  if (slice.empty()) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  TQXMemo memo;
  const QString text = QString::fromUtf8(slice.data(), static_cast<qsizetype>(slice.size()));
  memo.SetText(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  memo.SetAllowURLClick(true);
  {
    TQXCustomMemo::HaltScope halt(memo);
    TQXSyntax loader;
    if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok())
      std::abort();
    memo.Syntax().Installed();
  }
  const auto run = [&](bench::TExportHashSink& sink) {
    if (rtf) memo.Export().OutputRTF(false, sink);
    else memo.Export().OutputHTML(false, sink);
  };
  // The first export scans and stores every row's state, as the window's worker would have.
  bench::TExportHashSink first;
  run(first);
  double seconds = 0;
  std::uint64_t hash = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bench::TExportHashSink sink;
    run(sink);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hash = sink.FHash;
    state.SetIterationTime(seconds);
  }
  state.counters["MB_per_s"] = seconds > 0 ? static_cast<double>(slice.size()) / 1e6 / seconds : 0;
  state.counters["out_chars"] = static_cast<double>(first.FChars);
  if (first.FHashing) std::fprintf(stderr, "%s output hash %016llx\n", rtf ? "RTF" : "HTML", static_cast<unsigned long long>(hash));
}
BENCHMARK(BM_ExportWriters)->Arg(0)->Arg(1)->ArgNames({"rtf"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
