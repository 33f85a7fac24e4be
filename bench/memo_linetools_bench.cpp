// The line-set commands on a generated document of 1 M lines (fixed seed: a fifth blank, a
// third repeating earlier lines): delete duplicate lines, delete blank lines, join all lines,
// indent, toggle comment and upper-case of the whole document,
// each command and its undo timed apart. Counters: the document's text in MB, the bytes the
// record holds, and the peak resident growth over the command and its undo (and over the undo
// alone), as a multiple of the
// document's text.
//
// The sorts of the whole document in the editor (1 M numbers sorted numerically, 1 M lines of
// words in natural order) time the sort and its undo in one run each: wall and CPU time of both,
// the resident size of the editor with the document loaded, the peaks over the sort and over
// the undo, and the undo's peak as a multiple of the loaded size.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "BenchSupport.h"

using namespace wexo;

namespace {

std::u16string LineToolsDocument(int lines) {
  std::mt19937 random(1216);
  std::u16string text;
  std::vector<std::u16string> earlier;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    const unsigned pick = random() % 10;
    if (pick < 2) {
      if (pick == 1) text += u"   ";
      continue;
    }
    if (pick < 5 && !earlier.empty()) {
      text += earlier[random() % earlier.size()];
      continue;
    }
    std::u16string line = u"line " + std::u16string(1, static_cast<char16_t>(u'a' + random() % 26));
    const std::string number = std::to_string(random());
    line.append(number.begin(), number.end());
    line += u" with | some words and a tail";
    if (earlier.size() < 4096) earlier.push_back(line);
    else earlier[random() % earlier.size()] = line;
    text += line;
  }
  return text;
}

template <typename Command>
void TimeCommandAndUndo(benchmark::State& state, Command&& command, bool bUndo) {
  bench::Application();
  static const std::u16string document = LineToolsDocument(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    auto memo = std::make_unique<TQXMemo>();
    memo->SetText(document);
    memo->InternalUndoList().Clear();
    memo->SetTextCursor(0, 0, true);
    const double documentBytes = static_cast<double>(memo->Lines().TextUnits() * sizeof(char16_t));
    bench::ResetPeak();
    const double base = bench::StatusMB("VmRSS");
    double commandPeak = 0;
    if (bUndo) {
      command(*memo);
      // The undo's own growth over what the document and the record hold after the command.
      commandPeak = bench::StatusMB("VmHWM");
      bench::ResetPeak();
      const double undoBase = bench::StatusMB("VmRSS");
      state.ResumeTiming();
      memo->Undo();
      state.PauseTiming();
      state.counters["undo_growth_x_doc"] = (bench::StatusMB("VmHWM") - undoBase) * 1048576.0 / documentBytes;
    } else {
      state.ResumeTiming();
      command(*memo);
      state.PauseTiming();
      state.counters["record_MB"] = static_cast<double>(memo->InternalUndoList().MemoryBytes()) / 1e6;
      state.counters["rows_after"] = memo->Lines().Count();
    }
    state.counters["doc_MB"] = documentBytes / 1e6;
    state.counters["peak_growth_x_doc"] = (std::max(commandPeak, bench::StatusMB("VmHWM")) - base) * 1048576.0 / documentBytes;
    memo.reset();
    state.ResumeTiming();
  }
}

void BM_DeleteDuplicateLines1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.acnDeleteDuplicateLines(); }, false);
}
void BM_DeleteDuplicateLines1M_Undo(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.acnDeleteDuplicateLines(); }, true);
}
void BM_DeleteBlankLines1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.acnDeleteBlankLines(); }, false);
}
void BM_DeleteBlankLines1M_Undo(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.acnDeleteBlankLines(); }, true);
}
void BM_JoinAllLines1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.JoinAllLines(false); }, false);
}
void BM_JoinAllLines1M_Undo(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.JoinAllLines(false); }, true);
}

// The block commands over the whole document: one edit per line, applied in one pass.
void SelectAllWithComments(TQXMemo& m) {
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Bench";
  d->LineCommentA = u"//";
  d->CommentStartA = u"/*";
  d->CommentEndA = u"*/";
  m.Syntax().FreeSyntaxStyles();
  m.Syntax().Slots().SyntaxStyles = d;
  m.Syntax().Installed();
  m.SelectAll(false);
}
void BM_IndentAll1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.SelectAll(false); m.acnIndent(); }, false);
}
void BM_IndentAll1M_Undo(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.SelectAll(false); m.acnIndent(); }, true);
}
void BM_ToggleCommentAll1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { SelectAllWithComments(m); m.ToggleCommentBlock(); }, false);
}
void BM_ToggleCommentAll1M_Undo(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { SelectAllWithComments(m); m.ToggleCommentBlock(); }, true);
}
void BM_UpperCaseAll1M(benchmark::State& state) {
  TimeCommandAndUndo(state, [](TQXMemo& m) { m.SelectAll(false); m.acnUpperCase(); }, false);
}

// ---- Sorts and their undo -----------------------------------------------------------------------

std::u16string NumbersDocument(int lines) {
  std::mt19937 random(2026);
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    const long long cents = static_cast<long long>(random() % 200000000) - 100000000;
    const std::string number = std::to_string(cents / 100) + "." + std::to_string(std::abs(cents % 100) + 100).substr(1);
    text.append(number.begin(), number.end());
  }
  return text;
}

std::u16string WordsDocument(int lines) {
  static const char16_t* words[] = {u"alpha", u"Beta", u"gamma", u"delta", u"file", u"Item", u"value", u"zeta",
                                    u"omega", u"name", u"entry", u"log", u"x", u"data"};
  std::mt19937 random(1216);
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    for (int w = 1 + static_cast<int>(random() % 4); w > 0; --w) {
      text += words[random() % std::size(words)];
      if (random() % 3 == 0) {
        const std::string n = std::to_string(random() % 5000);
        text.append(n.begin(), n.end());
      }
      if (w > 1) text += random() % 4 == 0 ? u"_" : u" ";
    }
  }
  return text;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

/** Loads the document, sorts the whole of it and undoes the sort; the timed part is the undo. */
template <typename Sort>
void TimeSortAndItsUndo(benchmark::State& state, const std::u16string& document, Sort&& sort) {
  bench::Application();
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    auto memo = std::make_unique<TQXMemo>();
    memo->SetText(document);
    memo->InternalUndoList().Clear();
    memo->SetTextCursor(0, 0, true);
    const std::u16string before = memo->GetText();
    malloc_trim(0);
    const double loaded = bench::StatusMB("VmRSS");
    bench::ResetPeak();
    auto wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    sort(*memo);
    const double sortWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double sortCpu = CpuSeconds() - cpu;
    if (memo->InternalUndoList().Count() != 1) state.SkipWithError("the sort made no single undo step");
    const double sortPeak = bench::StatusMB("VmHWM");
    bench::ResetPeak();
    wall = std::chrono::steady_clock::now();
    cpu = CpuSeconds();
    state.ResumeTiming();
    memo->Undo();
    state.PauseTiming();
    const double undoWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double undoCpu = CpuSeconds() - cpu;
    const double undoPeak = bench::StatusMB("VmHWM");
    if (memo->GetText() != before) state.SkipWithError("the undo did not give the text back");
    state.counters["sort_ms"] = sortWall * 1e3;
    state.counters["sort_cpu_ms"] = sortCpu * 1e3;
    state.counters["undo_ms"] = undoWall * 1e3;
    state.counters["undo_cpu_ms"] = undoCpu * 1e3;
    state.counters["undo_x_sort_cpu"] = undoCpu / std::max(sortCpu, 1e-9);
    state.counters["doc_MB"] = static_cast<double>(document.size() * sizeof(char16_t)) / 1e6;
    state.counters["loaded_RSS_MB"] = loaded;
    state.counters["sort_peak_RSS_MB"] = sortPeak;
    state.counters["undo_peak_RSS_MB"] = undoPeak;
    state.counters["undo_peak_x_loaded"] = undoPeak / loaded;
    memo.reset();
    state.ResumeTiming();
  }
}

void BM_SortNumeric1M_AndUndo(benchmark::State& state) {
  static const std::u16string document = NumbersDocument(1000000);
  TimeSortAndItsUndo(state, document, [](TQXMemo& m) { m.acnSortSelectedLinesNumeric(); });
}
void BM_SortNatural1M_AndUndo(benchmark::State& state) {
  static const std::u16string document = WordsDocument(1000000);
  TimeSortAndItsUndo(state, document, [](TQXMemo& m) { m.acnSortSelectedLines(); });
}

BENCHMARK(BM_DeleteDuplicateLines1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteDuplicateLines1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteBlankLines1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteBlankLines1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinAllLines1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinAllLines1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndentAll1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndentAll1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToggleCommentAll1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToggleCommentAll1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpperCaseAll1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNumeric1M_AndUndo)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNatural1M_AndUndo)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
