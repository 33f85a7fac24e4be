// The syntax tokenizer's throughput, as the HTML export drives it over every row: a 20 MB slice
// of the standard document and a 10 MB slice of the generated C++ file, both with the shipped C++
// highlighter. The figures are MB of UTF-8 input per second: the first export (every row's
// state scanned and stored, as the export of a freshly loaded document) and the later ones (the
// stored states taken). The output is counted, not kept, so the time is the scanner's, the
// tokenizer's and the segment writer's. WEXO_BENCH_HASH=1 also hashes the output, to tell two
// builds' outputs apart (the hash costs time of its own).
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "BenchSupport.h"
#include "ExportBenchSink.h"

using namespace wexo;

namespace {

void BM_ExportTokenize(benchmark::State& state) {
  bench::Application();
  const bool code = state.range(0) != 0;
  const std::string slice = code ? bench::InputSlice("code_like_1m.cpp", 10'000'000)
                                 : bench::InputSlice(bench::kStandardInputName, 20'000'000);
  if (slice.empty()) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  TQXMemo memo;
  const QString text = QString::fromUtf8(slice.data(), static_cast<qsizetype>(slice.size()));
  memo.SetText(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  {
    TQXCustomMemo::HaltScope halt(memo);
    TQXSyntax loader;
    if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok())
      std::abort();
    memo.Syntax().Installed();
  }
  // The first export scans and stores every row's state, as the worker would have.
  const auto c0 = std::chrono::steady_clock::now();
  bench::TExportHashSink first;
  memo.Export().OutputHTML(false, first);
  const double cold = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
  double seconds = 0;
  std::uint64_t hash = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bench::TExportHashSink sink;
    memo.Export().OutputHTML(false, sink);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hash = sink.FHash;
    state.SetIterationTime(seconds);
  }
  state.counters["MB_per_s"] = seconds > 0 ? static_cast<double>(slice.size()) / 1e6 / seconds : 0;
  state.counters["first_MB_per_s"] = static_cast<double>(slice.size()) / 1e6 / cold;
  state.counters["out_chars"] = static_cast<double>(first.FChars);
  if (first.FHashing) std::fprintf(stderr, "output hash %016llx\n", static_cast<unsigned long long>(hash));
}
BENCHMARK(BM_ExportTokenize)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"code"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
