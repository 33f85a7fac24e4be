// Applying the options to a window (OK of the options dialog) with 20 open C++ documents of 1 MB
// each: the options are read again, every editor chooses its highlighter and takes its options
// anew and is asked to rescan; timed from the call to the end of the visible editor's repaint.
// The rows not on screen are re-wrapped and re-scanned by the editors' workers afterwards.
//   build/release/bench/window_customize_bench
// Input (WEXO_BENCH_DATA): code_like_1m.cpp from gen_code_like.py. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"
#include "BenchSupport.h"
#include "DocumentsWindow.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

constexpr int kDocuments = 20;

void Customize(benchmark::State& state, bool bUpdateSyntax, bool bUpdateFolding) {
  Application();
  // The first megabyte of the input, cut at a line end, in each document.
  TWindowWithDocuments window(kDocuments, CodeLikeText([](QFile& in) {
    QByteArray text = in.read(1 << 20);
    text.truncate(text.lastIndexOf('\n') + 1);
    return text;
  }));
  if (!window.Ok) {
    state.SkipWithError("no input: code_like_1m.cpp (bench/gen_code_like.py) or the documents did not open");
    return;
  }
  TQXMemo* visible = window.Form->GetMemoControl(-1);
  Latencies latencies(64);
  int tabSize = 3;
  for (auto _ : state) {
    state.PauseTiming();
    // A changed option each time, as after a real change in the dialog.
    tabSize = tabSize == 3 ? 4 : 3;
    SettingsIni->WriteString(u"Default FontAndTabs", u"TabSize", tabSize == 3 ? u"3" : u"4");
    QCoreApplication::processEvents();
    state.ResumeTiming();
    latencies.Time([&] {
      window.Form->SetCustomize(false, bUpdateSyntax, bUpdateFolding, true);
      visible->viewport()->repaint();
    });
  }
  latencies.Report(state);
  state.counters["documents"] = window.Form->GetPageCount();
  state.counters["rows_each"] = visible->Lines().Count();
  state.counters["tab_size"] = visible->TabSize();
}

void BM_Customize_20x1MB_OptionsOnly(benchmark::State& state) { Customize(state, false, false); }
void BM_Customize_20x1MB_SyntaxAndFolding(benchmark::State& state) { Customize(state, true, true); }

}  // namespace

BENCHMARK(BM_Customize_20x1MB_OptionsOnly)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Customize_20x1MB_SyntaxAndFolding)->Unit(benchmark::kMillisecond)->Iterations(20);
