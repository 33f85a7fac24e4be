// The column commands on a generated document of 1 M lines (fixed seed; fields of varying width
// separated by ","): aligned columns over the whole document with spaces and with tabs, running
// numbers down a column block of every row, and the statistics of a column; each command and its
// undo timed apart. Counters: the document's text in MB, the bytes the record holds, and the peak
// resident growth over the command (and over the undo alone) as a multiple of the document's text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;

namespace {

constexpr int kLines = 1000000;

std::u16string ColumnsDocument(int lines) {
  std::mt19937 random(1216);
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += u"\r\n";
    const int fields = 3 + static_cast<int>(random() % 4);
    for (int f = 0; f < fields; ++f) {
      if (f > 0) text += u',';
      const std::string number = std::to_string(random() % (1u << (4 + random() % 20)));
      text.append(number.begin(), number.end());
      if (random() % 3 == 0) text += u" item";
    }
  }
  return text;
}

template <typename Command>
void TimeCommandAndUndo(benchmark::State& state, Command&& command, bool bUndo) {
  bench::Application();
  static const std::u16string document = ColumnsDocument(kLines);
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
      commandPeak = bench::StatusMB("VmHWM");
      bench::ResetPeak();
      const double undoBase = bench::StatusMB("VmRSS");
      state.ResumeTiming();
      memo->Undo();
      state.PauseTiming();
      state.counters["undo_growth_x_doc"] = (bench::StatusMB("VmHWM") - undoBase) * 1048576.0 / documentBytes;
      if (memo->GetText() != document) state.SkipWithError("undo did not give the document back");
    } else {
      state.ResumeTiming();
      command(*memo);
      state.PauseTiming();
      state.counters["record_MB"] = static_cast<double>(memo->InternalUndoList().MemoryBytes()) / 1e6;
      state.counters["undo_steps"] = memo->InternalUndoList().Count();
    }
    state.counters["doc_MB"] = documentBytes / 1e6;
    state.counters["peak_growth_x_doc"] = (std::max(commandPeak, bench::StatusMB("VmHWM")) - base) * 1048576.0 / documentBytes;
    memo.reset();
    state.ResumeTiming();
  }
}

void AlignSpaces(TQXMemo& m) { m.acnColumnAlignText(u",", false, false, 4); }
void AlignTabs(TQXMemo& m) { m.acnColumnAlignText(u",", true, false, 4); }
void NumbersDownEveryRow(TQXMemo& m) {
  m.SetColumnMode(true);
  m.SetSelection(0, 0, 0, m.Lines().Count() - 1);
  m.acnColumnInsertNumbers(1, 1, true, false, false, false, true);
}

void BM_AlignColumnsSpaces1M(benchmark::State& state) { TimeCommandAndUndo(state, AlignSpaces, false); }
void BM_AlignColumnsSpaces1M_Undo(benchmark::State& state) { TimeCommandAndUndo(state, AlignSpaces, true); }
void BM_AlignColumnsTabs1M(benchmark::State& state) { TimeCommandAndUndo(state, AlignTabs, false); }
void BM_InsertNumbers1M(benchmark::State& state) { TimeCommandAndUndo(state, NumbersDownEveryRow, false); }
void BM_InsertNumbers1M_Undo(benchmark::State& state) { TimeCommandAndUndo(state, NumbersDownEveryRow, true); }
void BM_ColumnStatistics1M(benchmark::State& state) {
  TimeCommandAndUndo(state,
                     [](TQXMemo& m) {
                       m.SetColumnMode(true);
                       m.SetSelection(0, 0, 3, m.Lines().Count() - 1);
                       TColumnStat stat;
                       m.acnColumnStatistics(stat);
                       benchmark::DoNotOptimize(stat.nSum);
                     },
                     false);
}

BENCHMARK(BM_AlignColumnsSpaces1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignColumnsSpaces1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignColumnsTabs1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertNumbers1M)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertNumbers1M_Undo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnStatistics1M)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
