// The theme manager: opening it over a main window, and a colour change reaching the preview
// (before Apply) and the visible rows of 20 open editors of 1 MB each of that highlighter (after
// Apply; the rest of the re-colouring follows on the editors' workers).
// Input (WEXO_BENCH_DATA): the first 1 MB of code_like_1m.cpp from gen_code_like.py. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/program/Main.h"
#include "app/themes/ColorElementView.h"
#include "app/themes/ThemesDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::app;

namespace {

constexpr int kManagerDocuments = 20;
// A lower bound, not an exact size: whole lines are added until it is reached, so a document can
// run over by part of a line, or be smaller if the input is.
constexpr qsizetype kManagerDocumentBytes = 1024 * 1024;

/** A main window over a settings folder of its own holding the shipped highlighters and themes,
 *  with `documents` documents of the first 1 MB of code_like_1m.cpp open. */
struct TManagerWindow {
  // Declared before Form, so the folder is deleted after the window that works in it.
  QTemporaryDir Folder;
  std::unique_ptr<TMainForm> Form;
  // Stays false on every early return of the constructor, so callers must check it before using
  // Form, which may be null.
  bool Ok = false;

  explicit TManagerWindow(int documents) {
    const std::string input = InputPath("code_like_1m.cpp");
    if (input.empty() || !Folder.isValid()) return;
    // The environment must point into the temporary folder before the form is built, so that its
    // settings come from there. It is changed for the whole process and not put back by the
    // destructor.
    qputenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", Folder.path().toUtf8());
    const QString settings = Folder.filePath(QStringLiteral("config/Wexo"));
    const QString shipped = QStringLiteral(WEXO_SHIPPED_DATA);
    for (const QString folder : {QStringLiteral("Syntax"), QStringLiteral("Syntax color themes")}) {
      QDirIterator it(shipped + QLatin1Char('/') + folder, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString source = it.next();
        // The mid() call cuts the shipped path, a slash and the folder name, and keeps the slash
        // after them. With shipped "/d" and folder "Syntax" it drops 9 characters, so
        // "/d/Syntax/x/A.syx" leaves "/x/A.syx".
        const QString target = settings + QLatin1Char('/') + folder + source.mid(shipped.size() + 1 + folder.size());
        // QFile::copy does not create missing folders, so the target's folder is made first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
      }
    }
    QFile::copy(shipped + QStringLiteral("/Wexo.defaults.ini"), settings + QStringLiteral("/Wexo.defaults.ini"));
    SetProgramArguments({QStringLiteral("wexo")});
    UseAppData = true;
    FinalizeMainUnit();
    Form = std::make_unique<TMainForm>();
    Form->resize(1200, 900);
    Form->show();
    // The first whole lines of about 1 MB.
    QFile in(QString::fromStdString(input));
    if (!in.open(QIODevice::ReadOnly)) return;
    QByteArray text;
    while (text.size() < kManagerDocumentBytes && !in.atEnd()) text += in.readLine();
    for (int i = 0; i < documents; ++i) {
      const QString path = Folder.filePath(QStringLiteral("doc%1.cpp").arg(i));
      QFile out(path);
      // Comparing the count also catches a short write, for example on a full disk.
      if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return;
      // Closing flushes the buffered text, so the editor opens the complete file.
      out.close();
      if (!Form->OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) return;
      Form->PageControl1Change();
    }
    // Loading needs the event loop to run; the limit of two minutes keeps a load that never ends
    // from hanging the benchmark.
    QElapsedTimer bound;
    bound.start();
    while (Form->Loading() && bound.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // An extra page counts as a failure just as a missing one does, since the figures assume
    // exactly this many documents.
    Ok = Form->GetPageCount() == documents;
  }
  ~TManagerWindow() {
    // The form goes first, while UseAppData still has the value it was built under and the folder
    // still exists.
    Form.reset();
    UseAppData = false;
    FinalizeMainUnit();
  }
};

// Returns the row's index in the element list, as ElementClicked takes it, or -1 if no row has
// that name.
int rowNamed(TThemesForm& dialog, const QString& name) {
  const auto& rows = dialog.ElementList()->Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

void BM_ThemeManager_Open(benchmark::State& state) {
  Application();
  TManagerWindow window(1);
  if (!window.Ok) {
    state.SkipWithError("no input: code_like_1m.cpp (bench/gen_code_like.py)");
    return;
  }
  Latencies latencies(32);
  for (auto _ : state) {
    // Held outside the timed lambda, so that closing and destroying the dialog is not part of the
    // latency.
    std::unique_ptr<TThemesForm> dialog;
    latencies.Time([&] {
      dialog = std::make_unique<TThemesForm>(window.Form.get());
      dialog->show();
      dialog->repaint();
    });
    state.PauseTiming();
    dialog->reject();
    dialog.reset();
    // Handles events left over from the closed dialog now, so they do not slow the next opening.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  latencies.Report(state);
}

void BM_ThemeManager_ColourChange(benchmark::State& state) {
  Application();
  TManagerWindow window(kManagerDocuments);
  if (!window.Ok) {
    state.SkipWithError("no input: code_like_1m.cpp (bench/gen_code_like.py) or the documents did not open");
    return;
  }
  TQXMemo* visible = window.Form->GetMemoControl(-1);
  TThemesForm dialog(window.Form.get());
  dialog.show();
  QCoreApplication::processEvents();
  const int comment = rowNamed(dialog, QStringLiteral("Comment"));
  if (comment < 0) {
    state.SkipWithError("no Comment row");
    return;
  }
  const bool apply = state.range(0) != 0;
  bool flip = false;
  // Replaces the colour prompt, so a click gets its colour at once without waiting for a user. It
  // reads flip by reference, so successive rounds alternate between the two colours and each one
  // is a real change.
  TThemesForm::PickColor = [&](TColor) { return std::optional<TColor>(flip ? 0x3366CC : 0x22AA22); };
  Latencies latencies(32);
  for (auto _ : state) {
    flip = !flip;
    if (apply) {
      state.PauseTiming();
      // Picking the colour is only preparation here; the timed part starts at the Apply click.
      dialog.ElementClicked(comment, 1);
      QCoreApplication::processEvents();
      state.ResumeTiming();
      latencies.Time([&] {
        dialog.ApplyButton()->click();
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // it out of the measurement.
        visible->viewport()->repaint();
      });
    } else {
      latencies.Time([&] {
        // Without Apply, the time covers the pick and the painting of the preview and the element
        // list; the editors are not repainted here.
        dialog.ElementClicked(comment, 1);
        dialog.SamplePreview()->repaint();
        dialog.ElementList()->viewport()->repaint();
      });
    }
  }
  // The hook is static and refers to local variables, so it must be cleared before they go out of
  // scope.
  TThemesForm::PickColor = nullptr;
  latencies.Report(state);
  state.counters["documents"] = window.Form->GetPageCount();
  state.counters["rows_each"] = visible->Lines().Count();
  dialog.reject();
}

}  // namespace

BENCHMARK(BM_ThemeManager_Open)->Unit(benchmark::kMillisecond)->Iterations(20);
// Argument 0 measures the preview path, 1 the Apply path.
BENCHMARK(BM_ThemeManager_ColourChange)->ArgName("apply")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);
