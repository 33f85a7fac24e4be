// The whole-document text passes on a generated source-like document of 1 M lines (fixed seed:
// one to three leading tabs, a tab inside every fourth line, trailing blanks on every fifth):
// tabs to spaces and trailing white space, each pass and its undo timed apart, also with word
// wrap at 80 columns. Counters: the document's text in MB, the bytes the record holds, and the
// peak resident growth over the pass (and its undo) as a multiple of the document's text.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;

namespace {

std::u16string TextPassDocument(int lines) {
  std::mt19937 random(1217);
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    if (random() % 10 == 0) continue;
    text.append(1 + random() % 3, u'\t');
    text += u"value_";
    const std::string number = std::to_string(random());
    text.append(number.begin(), number.end());
    text += i % 4 == 0 ? u" =\t call(argument, other_argument);" : u" = call(argument, other_argument);";
    if (i % 5 == 0) text += u"  \t ";
  }
  return text;
}

template <typename Command>
void TimePassAndUndo(benchmark::State& state, Command&& command, bool bUndo, bool bWrap) {
  bench::Application();
  static const std::u16string document = TextPassDocument(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    auto memo = std::make_unique<TQXMemo>();
    memo->SetTabSize(4);
    memo->SetText(document);
    if (bWrap) {
      memo->SetRightMargin(80);
      memo->SetWrapAtRightMargin(true);
      memo->SetWordWrap(true);
    }
    memo->InternalUndoList().Clear();
    memo->SetTextCursor(0, 0, true);
    const double documentBytes = static_cast<double>(memo->Lines().TextUnits() * sizeof(char16_t));
    bench::ResetPeak();
    const double base = bench::StatusMB("VmRSS");
    if (bUndo) {
      command(*memo);
      state.ResumeTiming();
      memo->Undo();
      state.PauseTiming();
    } else {
      state.ResumeTiming();
      command(*memo);
      state.PauseTiming();
      state.counters["record_MB"] = static_cast<double>(memo->InternalUndoList().MemoryBytes()) / 1e6;
    }
    state.counters["rows"] = memo->Lines().Count();
    state.counters["doc_MB"] = documentBytes / 1e6;
    state.counters["peak_growth_x_doc"] = (bench::StatusMB("VmHWM") - base) * 1048576.0 / documentBytes;
    memo.reset();
    state.ResumeTiming();
  }
}

void BM_TabsToSpaces1M(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnConvertTabsToSpaces(false); }, false, false);
}
void BM_TabsToSpaces1M_Undo(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnConvertTabsToSpaces(false); }, true, false);
}
void BM_TabsToSpaces1M_Wrapped(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnConvertTabsToSpaces(false); }, false, true);
}
void BM_TabsToSpaces1M_Wrapped_Undo(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnConvertTabsToSpaces(false); }, true, true);
}
void BM_TrailingWhiteSpace1M(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }, false, false);
}
void BM_TrailingWhiteSpace1M_Undo(benchmark::State& state) {
  TimePassAndUndo(state, [](TQXMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }, true, false);
}

BENCHMARK(BM_TabsToSpaces1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsToSpaces1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsToSpaces1M_Wrapped)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsToSpaces1M_Wrapped_Undo)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrailingWhiteSpace1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrailingWhiteSpace1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
