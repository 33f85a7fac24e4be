/** @file memo_match_bench.cpp
 *  The bracket partner of the caret over the 1 M-line C++-like document (code_like_1m.cpp from
 *  WEXO_BENCH_DATA) with the shipped C++ highlighter, every row's state and bracket lists stored
 *  as the worker's pass leaves them. Each iteration puts the caret next to a bracket of a random
 *  row (or at a random column of a row without one) and times the search; the figures to judge
 *  are p50/p99/max per caret move against the 10 ms budget, with how many partners were found
 *  and how many searches ran out of budget. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "StallProbe.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXMemoMatching.h"
#include "memo/worker/BkThread.h"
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

// ---- Caret moves over plain documents of long rows ----------------------------------------------
//
// The 100 MB one-line JSON of the shared gen_oneline_json.py (oneline_100mb.json in
// WEXO_BENCH_DATA, made there when missing; the load cuts it into rows of 4,096 characters) and 25,000 rows of 4,000
// characters with brackets in them and one pair around the whole document, both without a
// highlighter and shown with the worker running. Per caret move, at a random place:
// - window_us: the window's time for it, the move itself (with the bracket pair next to the
//   caret, which the window still searches when the enclosing mode is off) and the worker's two
//   calls into the window for the enclosing pair (taking the caret, handing the pair over);
// - stall_ms: the longest time the window served no event while the worker searched (a 2 ms
//   timer's longest gap), next to idle_stall_ms, the same probe over the idle window;
// - worker_ms: from the move to the pair handed over.

/** An editor shown with its worker, plain, holding `text` or the file at `path`. */
std::unique_ptr<TQXMemo> ShownPlainEditor(const std::string& path, const std::u16string& text) {
  bench::Application();
  // A short cycle: the pair is due a few milliseconds after a move instead of 600.
  TWorkerTiming timing;
  timing.StartDelay = std::chrono::milliseconds(1);
  timing.CycleWait = std::chrono::milliseconds(2);
  timing.PauseWait = std::chrono::milliseconds(5);
  timing.InactiveWait = std::chrono::milliseconds(20);
  TBackgroundThread::SetTiming(timing);
  auto memo = std::make_unique<TQXMemo>();
  bench::UseStandardScreen(*memo);
  memo->show();
  {
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Syntax().FreeSyntaxStyles();
    if (!path.empty()) memo->Lines().LoadFromFile(path);
    else memo->SetText(text);
  }
  memo->SetHighlightBraces(true);
  memo->SuspendThread(false);
  return memo;
}

/** The one-line input; empty when it was not generated (gen_oneline_json.py of the shared bench
 *  folder, GENERATORS, default /work/shared/bench, into WEXO_BENCH_DATA). */
std::string OneLineJson() {
  if (std::string found = bench::InputPath("oneline_100mb.json"); !found.empty()) return found;
  const char* generators = std::getenv("GENERATORS");
  const std::string script = std::string(generators != nullptr ? generators : "/work/shared/bench") + "/gen_oneline_json.py";
  if (!std::filesystem::exists(script)) return {};
  const std::string target = bench::DataPath("oneline_100mb.json");
  std::error_code ignored;
  std::filesystem::create_directories(bench::DataFolder(), ignored);
  const std::string command = "python3 '" + script + "' '" + target + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
}

/** 25,000 rows of 4,000 characters: words with bracket pairs, "{" first and "}" last. */
std::u16string LongRows() {
  static const char16_t* const kWords[] = {u"alpha", u"beta", u"gamma", u"delta", u"omega", u"lorem", u"ipsum", u"data"};
  std::mt19937 rng(4000);
  std::u16string text;
  text.reserve(25000 * 4002);
  for (int r = 0; r < 25000; ++r) {
    std::u16string row = r == 0 ? u"{" : u"";
    while (row.size() < 3990) {
      const unsigned pick = rng() % 12;
      if (pick == 0) row += u"f(" + std::u16string(kWords[rng() % 8]) + u", [1, 2]) ";
      else row += std::u16string(kWords[pick % 8]) + u" ";
    }
    row.resize(4000, u' ');
    if (r == 24999) row.back() = u'}';
    text += row;
    if (r + 1 < 25000) text += u"\r\n";
  }
  return text;
}

void CaretMovesOverLongRows(benchmark::State& state, TQXMemo* memo, bool enclosing) {
  if (memo == nullptr) {
    state.SkipWithError("no input");
    return;
  }
  memo->SetHighlightBracesWhenInside(enclosing);
  const double idle = bench::IdleStallMs(300);
  std::mt19937 rng(enclosing ? 57u : 58u);
  bench::Latencies window(64);
  std::vector<double> workerMs;
  double stall = 0;
  int missing = 0;
  for (auto _ : state) {
    const int row = static_cast<int>(rng() % static_cast<unsigned>(memo->Lines().Count()));
    const std::u16string_view text = memo->Lines().GetLineView(row);
    int x = text.empty() ? 0 : static_cast<int>(rng() % (text.size() + 1));
    if (!enclosing) {
      // Beside a bracket, where the window searches for its partner.
      const std::size_t b = text.find_first_of(u"()[]{}", static_cast<std::size_t>(x));
      if (b != std::u16string_view::npos) x = static_cast<int>(b);
    }
    const std::uint64_t handOvers = memo->Matching().EnclosingHandOvers();
    const auto windowBefore = memo->Matching().EnclosingWindowTime();
    bench::StallProbe probe;
    probe.Start();
    const auto start = std::chrono::steady_clock::now();
    memo->SetTextCursor(x, row, true);
    const auto moved = std::chrono::steady_clock::now();
    if (enclosing && !bench::PumpUntil([&] { return memo->Matching().EnclosingHandOvers() > handOvers; }, 10000)) ++missing;
    if (!enclosing) bench::PumpFor(20);
    const auto done = std::chrono::steady_clock::now();
    stall = std::max(stall, probe.LongestMs());
    probe.Stop();
    const auto inWindow = (moved - start) + (memo->Matching().EnclosingWindowTime() - windowBefore);
    window.Add(std::chrono::duration<double, std::micro>(inWindow).count());
    if (enclosing) workerMs.push_back(std::chrono::duration<double, std::milli>(done - moved).count());
  }
  window.Report(state);
  state.counters["stall_ms"] = stall;
  state.counters["idle_stall_ms"] = idle;
  state.counters["rows"] = memo->Lines().Count();
  if (enclosing) {
    std::sort(workerMs.begin(), workerMs.end());
    state.counters["worker_p50_ms"] = workerMs[workerMs.size() / 2];
    state.counters["worker_max_ms"] = workerMs.back();
    state.counters["no_hand_over"] = missing;
  }
}

void BM_CaretMoveOneLine100MB(benchmark::State& state) {
  static std::unique_ptr<TQXMemo> memo = [] {
    const std::string path = OneLineJson();
    return path.empty() ? std::unique_ptr<TQXMemo>() : ShownPlainEditor(path, {});
  }();
  CaretMovesOverLongRows(state, memo.get(), state.range(0) != 0);
}
BENCHMARK(BM_CaretMoveOneLine100MB)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_CaretMove25000RowsOf4000(benchmark::State& state) {
  static std::unique_ptr<TQXMemo> memo = ShownPlainEditor({}, LongRows());
  CaretMovesOverLongRows(state, memo.get(), state.range(0) != 0);
}
BENCHMARK(BM_CaretMove25000RowsOf4000)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
