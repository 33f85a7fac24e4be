// Re-colouring open editors when the colour theme changes: 20 highlighted documents (the first
// 10,000 lines of code_like_1m.cpp each) get the other of two themes and the visible one repaints;
// and, on its own, switching the application between a light and a dark user-interface style.
// Input (WEXO_BENCH_DATA): code_like_1m.cpp from gen_code_like.py. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <string>

#include "app/program/Main.h"
#include "app/themes/UiStyles.h"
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

/** Counts the paints of a widget. */
class TPaintCount : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(watched, event);
  }
};

constexpr int kDocuments = 20;
constexpr int kLines = 10'000;

std::u16string number(int value) {
  const std::string text = std::to_string(value);
  return {text.begin(), text.end()};
}

/** The window with kDocuments documents (the first kLines lines of the input each) and two
 *  themes in its settings. */
struct TThemedWindow : TWindowWithDocuments {
  TThemedWindow()
      : TWindowWithDocuments(kDocuments, CodeLikeText([](QFile& in) {
          QByteArray text;
          for (int line = 0; line < kLines && !in.atEnd(); ++line) text += in.readLine();
          return text;
        })) {
    if (!Ok) return;
    // Two themes that differ in every colour the editors draw with.
    for (const auto& [section, base] : {std::pair{u"Theme_Light", 0}, std::pair{u"Theme_Dark", 1}}) {
      const int bk = base != 0 ? 0x1E1E1E : 0xFFFFFF;
      const int fg = base != 0 ? 0xD4D4D4 : 0x000000;
      for (const char16_t* key : {u"DefaultColorBk", u"TextColorBK", u"GutterColorBk", u"LineHighlightColorBk"})
        SettingsIni->WriteString(section, key, number(bk));
      for (const char16_t* key : {u"TextColor", u"GutterColor", u"CommentColor", u"StringColor", u"NumberColor",
                                  u"Keyword1Color", u"Keyword2Color", u"SymbolColor"})
        SettingsIni->WriteString(section, key, number(fg));
      SettingsIni->WriteString(section, u"Cpp_CommentColor", number(base != 0 ? 0x55AA55 : 0x008000));
    }
  }
};

void BM_Theme_Recolour20Documents_RepaintVisible(benchmark::State& state) {
  Application();
  TThemedWindow window;
  if (!window.Ok) {
    state.SkipWithError("no input: code_like_1m.cpp (bench/gen_code_like.py) or the documents did not open");
    return;
  }
  TQXMemo* visible = window.Form->GetMemoControl(-1);
  int highlighted = 0;
  for (int page = 0; page < window.Form->GetPageCount(); ++page) {
    if (window.Form->GetMemoControl(page)->HasSyntax()) ++highlighted;
  }
  TPaintCount paints;
  visible->viewport()->installEventFilter(&paints);
  Latencies latencies(64);
  bool dark = false;
  for (auto _ : state) {
    state.PauseTiming();
    dark = !dark;
    SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", dark ? u"Dark" : u"Light");
    QCoreApplication::processEvents();
    state.ResumeTiming();
    latencies.Time([&] {
      window.Form->ApplyThemeToAllEditors();
      visible->viewport()->repaint();
    });
  }
  visible->viewport()->removeEventFilter(&paints);
  latencies.Report(state);
  state.counters["highlighted"] = highlighted;
  state.counters["paints"] = paints.Paints;
  state.counters["documents"] = window.Form->GetPageCount();
  state.counters["rows_each"] = visible->Lines().Count();
}

void BM_Theme_UiStyleSwitch(benchmark::State& state) {
  Application();
  TThemedWindow window;
  if (!window.Ok) {
    state.SkipWithError("no input: code_like_1m.cpp (bench/gen_code_like.py) or the documents did not open");
    return;
  }
  Latencies latencies(64);
  bool dark = false;
  for (auto _ : state) {
    dark = !dark;
    latencies.Time([&] {
      TUiStyles::Activate(dark ? QStringLiteral("WexoDark") : QStringLiteral("WexoLight"));
      // The palette and style changes reach every widget through events; the window repaints.
      QCoreApplication::processEvents();
      window.Form->repaint();
    });
  }
  TUiStyles::Activate(QStringLiteral("Windows"));
  latencies.Report(state);
}

}  // namespace

BENCHMARK(BM_Theme_Recolour20Documents_RepaintVisible)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Theme_UiStyleSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);
