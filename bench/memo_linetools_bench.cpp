// The line-set commands on a generated document of 1 M lines (fixed seed: a fifth blank, a
// third repeating earlier lines): delete duplicate lines, delete blank lines, join all lines,
// indent, toggle comment and upper-case of the whole document,
// each command and its undo timed apart. Counters: the document's text in MB, the bytes the
// record holds, and the peak resident growth over the command and its undo (and over the undo
// alone), as a multiple of the
// document's text.
#include <benchmark/benchmark.h>

#include <algorithm>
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

}  // namespace
