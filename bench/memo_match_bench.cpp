/** @file memo_match_bench.cpp
 *  The bracket partner of the caret over the 1 M-line C++-like document (code_like_1m.cpp from
 *  WEXO_BENCH_DATA) with the shipped C++ highlighter, every row's state and bracket lists stored
 *  as the worker's pass leaves them. Each iteration puts the caret next to a bracket of a random
 *  row (or at a random column of a row without one) and times the search; the figures to judge
 *  are p50/p99/max per caret move against the 10 ms budget, with how many partners were found
 *  and how many searches ran out of budget. */
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXMemoMatching.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {
namespace {

using bench::ReadUtf8;

/** The editor with the document, the C++ highlighter, every row's end state and its bracket
 *  lists stored; nullptr without the input. */
TQXMemo* CodeLikeEditor() {
  static TQXMemo* memo = []() -> TQXMemo* {
    const std::string path = bench::InputPath("code_like_1m.cpp");
    if (path.empty()) return nullptr;
    bench::Application();
    auto* m = new TQXMemo();
    m->SetText(ReadUtf8(path));
    m->Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    static_cast<void>(
        loader.LoadStyleFromFile(&m->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++"));
    m->Syntax().Installed();
    m->SetHighlightBracesWhenInside(false);
    m->SetHighlightBraces(true);
    TLineScanner& scanner = m->Syntax().Scanner(TSyntaxSide::Main);
    TStyle state = StartOfDocumentStyle();
    for (int r = 0; r < m->Lines().Count(); ++r) {
      const std::u16string text(m->Lines().GetLineView(r));
      TLineScanRow row;
      row.Text = text;
      row.LineNo = r;
      TLineScanMarks marks;
      static_cast<void>(scanner.Scan(row, 0, -1, state, TLineScanOptions{}, &marks));
      TStyle stored = state;
      stored.SetCachedValid(true);
      m->Lines().SetLineStyle(r, stored);
      if (marks.Braces1.empty() && marks.Braces2.empty() && marks.Braces3.empty()) continue;
      TAttribute* a = m->Lines().GetMutableLineAttribute(r);
      a->Braces1 = marks.Braces1;
      a->Braces2 = marks.Braces2;
      a->Braces3 = marks.Braces3;
    }
    return m;
  }();
  return memo;
}

/** A caret next to a bracket of a random row, else at a random column. */
std::pair<int, int> NextCaret(TQXMemo& memo, std::mt19937& rng) {
  const int row = static_cast<int>(rng() % static_cast<unsigned>(memo.Lines().Count()));
  const std::u16string_view text = memo.Lines().GetLineView(row);
  std::vector<int> places;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::u16string_view(u"(){}[]").find(text[i]) != std::u16string_view::npos) places.push_back(static_cast<int>(i));
  if (places.empty()) return {text.empty() ? 0 : static_cast<int>(rng() % (text.size() + 1)), row};
  const int i = places[rng() % places.size()];
  // Before an opener, after a closer: the caret a user leaves beside a bracket.
  const bool opener = std::u16string_view(u"({[").find(text[static_cast<std::size_t>(i)]) != std::u16string_view::npos;
  return {opener ? i : i + 1, row};
}

void BM_BracePartnerPerCaretMove(benchmark::State& state) {
  TQXMemo* memo = CodeLikeEditor();
  if (memo == nullptr) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  std::mt19937 rng(20261216);
  bench::Latencies latencies(4096);
  int pairs = 0, partnerMissing = 0, spent = 0, moves = 0, maxRows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto [x, y] = NextCaret(*memo, rng);
    state.ResumeTiming();
    latencies.Time([&] { benchmark::DoNotOptimize(memo->CheckBracesToHighlight(x, y)); });
    ++moves;
    const bool left = memo->LeftBrace().Y >= 0, right = memo->RightBrace().Y >= 0;
    if (left || right) ++pairs;
    if (left != right) ++partnerMissing;
    if (memo->Matching().LastBudgetSpent()) ++spent;
    maxRows = std::max(maxRows, memo->Matching().LastRowsVisited());
  }
  latencies.Report(state);
  state.counters["rows"] = memo->Lines().Count();
  state.counters["moves"] = moves;
  state.counters["brackets"] = pairs;
  state.counters["partner_missing"] = partnerMissing;
  state.counters["budget_spent"] = spent;
  state.counters["max_rows_read"] = maxRows;
}
BENCHMARK(BM_BracePartnerPerCaretMove)->Iterations(4000)->Unit(benchmark::kMicrosecond);

void BM_EnclosingPairPerCaretMove(benchmark::State& state) {
  TQXMemo* memo = CodeLikeEditor();
  if (memo == nullptr) {
    state.SkipWithError("no code_like_1m.cpp in WEXO_BENCH_DATA");
    return;
  }
  std::mt19937 rng(20261217);
  bench::Latencies latencies(4096);
  int found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(memo->Lines().Count()));
    const int length = memo->GetLineLength(row);
    memo->SetaCurX(length == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(length + 1)));
    memo->SetaCurY(row);
    memo->SetHasCursorMoved(true);
    state.ResumeTiming();
    latencies.Time([&] { memo->ScanEnclosingBraces(); });
    if (memo->LeftBrace().Y >= 0 && memo->RightBrace().Y >= 0) ++found;
  }
  latencies.Report(state);
  state.counters["pairs_found"] = found;
}
BENCHMARK(BM_EnclosingPairPerCaretMove)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wexo
