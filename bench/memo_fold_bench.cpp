/** @file memo_fold_bench.cpp
 *  Folding over the 1 M-line C++-like document (code_like_1m.cpp from WEXO_BENCH_DATA) with the
 *  shipped C++ highlighter, after a whole fold scan committed to the rows as the worker commits
 *  it: closing every block, opening every block, and one paint of a 1400 × 900 editor whose
 *  screen shows a closed fold of 500,000 rows. Figures per operation. */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using bench::ReadUtf8;

/** The editor with the document, the C++ highlighter, every row's state stored and the fold
 *  scan committed; nullptr without the input. */
std::unique_ptr<TQXMemo> FoldedEditor() {
  const std::string path = bench::InputPath("code_like_1m.cpp");
  if (path.empty()) return nullptr;
  bench::Application();
  auto m = std::make_unique<TQXMemo>();
  bench::UseStandardScreen(*m);
  m->SetText(ReadUtf8(path));
  m->Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  static_cast<void>(loader.LoadStyleFromFile(&m->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++"));
  m->Syntax().Installed();
  TStyle state = StartOfDocumentStyle();
  for (int r = 0; r < m->Lines().Count(); ++r) {
    static_cast<void>(m->GetUpLineStyle(r, 0, -1, state, false));
    TStyle stored = state;
    stored.SetCachedValid(true);
    m->Lines().SetLineStyle(r, stored);
  }
  m->SetAllowNodes(true);
  static_cast<void>(m->GetRegionNodes());
  TFoldIdSource ids;
  TMemoFoldScanSource source(*m);
  TMemoFoldScan scan(source, FoldScanOptionsOf(*m), ids);
  static_cast<void>(scan.Scan());
  m->UpdateFoldData(false);
  return m;
}

int ClosedHeads(TQXMemo& memo) {
  int closed = 0;
  for (int r = 0; r < memo.Lines().Count(); ++r) closed += memo.Folding().IsClosedNode(r) || memo.Folding().IsClosedRegion(r);
  return closed;
}

void BM_CloseAllNodes(benchmark::State& state) {
  auto memo = FoldedEditor();
  if (!memo) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    memo->OpenAllNodes(true, false);
    state.ResumeTiming();
    memo->CloseAllNodes();
  }
  state.counters["rows"] = memo->Lines().Count();
  state.counters["visible_rows"] = memo->Lines().VisibleCount();
  state.counters["closed_heads"] = ClosedHeads(*memo);
}
BENCHMARK(BM_CloseAllNodes)->Unit(benchmark::kMillisecond)->Iterations(5);

/** Arg 1: with the node data reset, as the Unfold all command asks (the data is committed again
 *  between the runs). */
void BM_OpenAllNodes(benchmark::State& state) {
  auto memo = FoldedEditor();
  if (!memo) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  const bool reset = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    memo->UpdateFoldData(false);
    memo->CloseAllNodes();
    state.ResumeTiming();
    memo->OpenAllNodes(false, reset);
  }
  state.counters["visible_rows"] = memo->Lines().VisibleCount();
}
BENCHMARK(BM_OpenAllNodes)->Arg(0)->Arg(1)->ArgName("reset")->Unit(benchmark::kMillisecond)->Iterations(5);

/** One full repaint with a closed selection fold of 500,000 rows headed on screen: the rows
 *  below it on screen come from after its end. */
void BM_PaintClosedHugeFold(benchmark::State& state) {
  auto memo = FoldedEditor();
  if (!memo) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  memo->show();
  QCoreApplication::processEvents();
  constexpr int kTop = 200'000;
  constexpr int kHead = kTop + 10;
  constexpr int kRows = 500'000;
  memo->SetSelection(0, kHead, 0, kHead + kRows + 1);
  if (!memo->Folding().acnAddSelectionFold() || !memo->Folding().IsClosedNode(kHead)) {
    state.SkipWithError("the selection fold was refused");
    return;
  }
  memo->ResizeScrollBars(false, 0);
  memo->SetTopLine(kTop);
  memo->viewport()->repaint();
  for (auto _ : state) {
    memo->Invalidate();
    memo->viewport()->repaint();
  }
  state.counters["visible_rows"] = memo->Lines().VisibleCount();
  state.counters["top"] = memo->TopLine();
}
BENCHMARK(BM_PaintClosedHugeFold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace wexo
