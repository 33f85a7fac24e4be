// Macro playback over the 200 MB standard input, the editor shown offscreen at 1400 × 900 in
// 10 pt DejaVu Sans Mono and opened as the program opens a file:
//   BM_PlayMacro10k200MB   playing a 10,000-step macro of typing and caret moves (characters,
//                          line breaks, arrows, Home, End) from a row in the middle of the
//                          document, as one undo step (goal: at most 1 s)
//   BM_UndoMacro10k200MB   the one Undo that takes that playback back (goal: at most 0.5 s)
// Both include the paint of the window that follows. Each iteration plays (or undoes) once; the other half runs untimed so that every iteration
// starts from the same text.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/macro/QXMacroHolder.h"
#include "memo/macro/QXMacroPlayer.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using Clock = std::chrono::steady_clock;

void Drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TQXMemo* LargeEditor() {
  static const std::unique_ptr<TQXMemo> memo = []() -> std::unique_ptr<TQXMemo> {
    const std::string path = StandardInput();
    if (path.empty()) return nullptr;
    Application();
    auto m = std::make_unique<TQXMemo>();
    UseStandardScreen(*m);
    m->SetDetectUTF8(true);
    m->show();
    Drain();
    m->SetLetRefresh(false);
    m->SetHasLoaded(false);
    {
      const TQXCustomMemo::HaltScope halt(*m);
      m->Lines().LoadFromFile(path, true, nullptr);
    }
    m->Loaded();
    m->SetHasLoaded(true);
    m->SetLetRefresh(true);
    m->ClearUndoList();
    Drain();
    return m;
  }();
  return memo.get();
}

/** 10,000 steps: words typed, a line break now and then, arrows, Home and End. */
const TMacroHolder& TenThousandSteps() {
  static const TMacroHolder holder = [] {
    TMacroHolder h;
    const std::u16string word = u"macro ";
    while (h.ItemCount() < 10'000) {
      for (const char16_t c : word) h.AddItem(TMacroCmd::cmdInsertChar, 0, std::u16string(1, c));
      h.AddItem(TMacroCmd::cmdCaretMoveX, -2, u"");
      h.AddItem(TMacroCmd::cmdCaretMoveX, 2, u"");
      h.AddItem(TMacroCmd::cmdCaretMoveY, 1, u"");
      h.AddItem(TMacroCmd::cmdGoEnd, 0, u"");
      h.AddItem(TMacroCmd::cmdCaretMoveY, -1, u"");
      h.AddItem(TMacroCmd::cmdGoHome, 0, u"");
      h.AddItem(TMacroCmd::cmdNewLine, 0, u"");
      h.AddItem(TMacroCmd::cmdCaretMoveY, 1, u"");
    }
    std::vector<std::u16string> items = h.Items();
    items.resize(10'000);
    h.SetItems(std::move(items));
    return h;
  }();
  return holder;
}

void Run(benchmark::State& state, bool timeUndo) {
  TQXMemo* memo = LargeEditor();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const TMacroHolder& macro = TenThousandSteps();
  const int middle = memo->Lines().Count() / 2;
  const int rows = memo->Lines().Count();
  const std::u16string middleRow(memo->Lines().GetLineView(middle));
  for (auto _ : state) {
    memo->SetTextCursor(0, middle, true);
    const auto start = Clock::now();
    const TMacroPlayResult result = PlayMacro(*memo, macro, nullptr);
    memo->repaint();  // the window shows the result
    const auto played = Clock::now();
    if (result.Failed || result.StepsRun != 10'000) state.SkipWithError("the macro did not play");
    memo->Undo();
    memo->repaint();
    const auto undone = Clock::now();
    if (memo->Lines().Count() != rows || memo->Lines().GetLineView(middle) != middleRow) {
      state.SkipWithError("the undo did not restore the text");
    }
    state.SetIterationTime(std::chrono::duration<double>(timeUndo ? undone - played : played - start).count());
    Drain();
  }
  state.counters["rows"] = memo->Lines().Count();
}

void BM_PlayMacro10k200MB(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PlayMacro10k200MB)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoMacro10k200MB(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_UndoMacro10k200MB)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
