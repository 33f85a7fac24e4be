/** @file memo_foldscan_bench.cpp
 *  The fold and region scan over the 1 M-line C++-like document (code_like_1m.cpp from
 *  WEXO_BENCH_DATA) with the shipped C++ highlighter, headless: the scan reads the editor's rows
 *  directly, as the worker does for a one-language document, with every row's lexer state
 *  stored beforehand (the lexer pass runs before the fold scan). The figure to judge is the time
 *  per whole-document scan; rows and folds found are reported with it. With regions:1 every
 *  namespace of the document is wrapped in a "#pragma region" / "#pragma endregion" pair. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using bench::ReadUtf8;

/** The document with a keyword region around each namespace. */
std::u16string WithRegions(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 50);
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(u'\n', from);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view row(text.data() + from, end - from);
    if (row.starts_with(u"namespace ")) out += u"#pragma region namespace\n";
    out.append(row);
    out += u'\n';
    if (row.starts_with(u"}  // namespace")) out += u"#pragma endregion\n";
    from = end + 1;
  }
  return out;
}

/** The editor with the document, the C++ highlighter and every row's state stored; nullptr
 *  without the input. */
TQXMemo* CodeLikeEditor(bool regions) {
  static TQXMemo* editors[2] = {};
  TQXMemo*& memo = editors[regions ? 1 : 0];
  if (memo == nullptr) memo = [regions] () -> TQXMemo* {
    const std::string path = bench::InputPath("code_like_1m.cpp");
    if (path.empty()) return nullptr;
    bench::Application();
    auto* m = new TQXMemo();
    m->SetText(regions ? WithRegions(ReadUtf8(path)) : ReadUtf8(path));
    m->Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    static_cast<void>(loader.LoadStyleFromFile(&m->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++"));
    m->Syntax().Installed();
    // Every row's end state stored and valid, as the worker's lexer pass leaves them.
    TStyle state = StartOfDocumentStyle();
    for (int r = 0; r < m->Lines().Count(); ++r) {
      static_cast<void>(m->GetUpLineStyle(r, 0, -1, state, false));
      TStyle stored = state;
      stored.SetCachedValid(true);
      m->Lines().SetLineStyle(r, stored);
    }
    return m;
  }();
  return memo;
}

void BM_FoldScanCodeLike1M(benchmark::State& state) {
  TQXMemo* memo = CodeLikeEditor(state.range(1) != 0);
  if (memo == nullptr) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  TFoldScanOptions options = FoldScanOptionsOf(*memo);
  options.FoldComments = state.range(0) != 0;
  TFoldIdSource ids;
  int visited = 0;
  for (auto _ : state) {
    TMemoFoldScanSource source(*memo);
    TMemoFoldScan scan(source, options, ids);
    benchmark::DoNotOptimize(scan.Scan());
    visited = scan.RowsVisited();
  }
  state.counters["rows"] = memo->Lines().Count();
  state.counters["rows_visited"] = visited;
  const std::vector<TFoldEntry> folds = TempFolds(*memo);
  state.counters["folds"] = static_cast<double>(folds.size());
  state.counters["regions"] = static_cast<double>(
      std::count_if(folds.begin(), folds.end(), [](const TFoldEntry& f) { return f.Region && f.End > f.Head; }));
  // Folds that found no end run to the last row: a sign of a miscount.
  state.counters["to_last_row"] = static_cast<double>(
      std::count_if(folds.begin(), folds.end(), [&](const TFoldEntry& f) { return f.End == memo->Lines().Count() - 1; }));
}
BENCHMARK(BM_FoldScanCodeLike1M)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"comments", "regions"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace wexo
