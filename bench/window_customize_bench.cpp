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

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

constexpr int kDocuments = 20;

/** A main window over a settings folder of its own holding the shipped highlighters, with
 *  kDocuments C++ documents of 1 MB open. */
struct TWindowWithDocuments {
  QTemporaryDir Folder;
  std::unique_ptr<TMainForm> Form;
  bool Ok = false;

  TWindowWithDocuments() {
    const std::string input = InputPath("code_like_1m.cpp");
    if (input.empty() || !Folder.isValid()) return;
    qputenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", Folder.path().toUtf8());
    const QString settings = Folder.filePath(QStringLiteral("config/Wexo"));
    const QString shipped = QStringLiteral(WEXO_SHIPPED_DATA);
    QDirIterator it(shipped + QStringLiteral("/Syntax"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      const QString target = settings + QStringLiteral("/Syntax") + source.mid(shipped.size() + 7);
      QDir().mkpath(QFileInfo(target).absolutePath());
      QFile::copy(source, target);
    }
    QFile::copy(shipped + QStringLiteral("/Wexo.defaults.ini"), settings + QStringLiteral("/Wexo.defaults.ini"));

    QFile in(QString::fromStdString(input));
    if (!in.open(QIODevice::ReadOnly)) return;
    // The first megabyte of the input, cut at a line end.
    QByteArray text = in.read(1 << 20);
    text.truncate(text.lastIndexOf('\n') + 1);

    SetProgramArguments({QStringLiteral("wexo")});
    UseAppData = true;
    FinalizeMainUnit();
    Form = std::make_unique<TMainForm>();
    Form->resize(1200, 900);
    Form->show();
    for (int i = 0; i < kDocuments; ++i) {
      const QString path = Folder.filePath(QStringLiteral("doc%1.cpp").arg(i));
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly)) return;
      out.write(text);
      out.close();
      if (!Form->OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) return;
      Form->PageControl1Change();
    }
    QElapsedTimer bound;
    bound.start();
    while (Form->Loading() && bound.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Ok = Form->GetPageCount() == kDocuments;
  }
  ~TWindowWithDocuments() {
    Form.reset();
    UseAppData = false;
    FinalizeMainUnit();
  }
};

void Customize(benchmark::State& state, bool bUpdateSyntax, bool bUpdateFolding) {
  Application();
  TWindowWithDocuments window;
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
