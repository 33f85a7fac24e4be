// An abbreviation expanded by Tab in the editor, from the key event to the end of the paint that
// shows the result: the editor shown offscreen at 1400 × 900, a host that expands with the engine
// over the shipped snippets file as the main window does, and the expansion inserted as a clip
// with its fields.
//   BM_TabToPaint/nested   "(div>ul>li*100)*100": 10,200 elements, 10,000 fields
//   BM_TabToPaint/lorem    "lorem10000": 10,000 words
//   BM_TabToPaint/capped   "(a*1000)*1000": past the element cap; the cap's answer, no text
// Each iteration starts from a document holding only the abbreviation (untimed).
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/tools/emmet/Emmet.h"
#include "memo/control/QXMemo.h"

using namespace wexo;

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
  Fixture() {
    memo = std::make_unique<TQXMemo>();
    memo->resize(1400, 900);
    memo->show();
    engine = std::make_unique<emmet::TEmmet>(std::string(WEXO_SHIPPED_DATA) + "/Data/Snippets.ini",
                                             std::string(WEXO_SHIPPED_DATA) + "/Data/Lorem.txt");
    engine->SetRandomSeed(1);
    memo->OnExpandAbbreviationAtCursor = [this](TQXCustomMemo*, bool& expanded) {
      emmet::TExpandOptions options;
      options.AlwaysReturnIndexedTabStops = true;
      options.TrimLineMarkers = false;
      options.TabSize = memo->TabSize();
      std::u16string section;
      bool multi = false;
      const std::u16string text =
          engine->ExpandAbbreviation(memo->GetSelectionText(), u"html", u"", section, multi, options);
      if (text.empty()) return;
      memo->InsertExpandedAbbreviation(text, multi);
      expanded = true;
    };
  }
  std::unique_ptr<TQXMemo> memo;
  std::unique_ptr<emmet::TEmmet> engine;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void TabToPaint(benchmark::State& state, const char16_t* abbreviation, bool expectText) {
  Fixture& f = Shared();
  TQXMemo& memo = *f.memo;
  const std::u16string abbrev(abbreviation);
  for (auto _ : state) {
    memo.SetText(abbrev);
    memo.SetTextCursor(static_cast<int>(abbrev.size()), 0, true);
    QApplication::processEvents();
    const Clock::time_point start = Clock::now();
    QTest::keyClick(memo.viewport(), Qt::Key_Tab);
    memo.viewport()->repaint();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (expectText && memo.Lines().Count() < 2) {
      state.SkipWithError("nothing was expanded");
      break;
    }
  }
  state.counters["rows"] = memo.Lines().Count();
  state.counters["fields"] = static_cast<double>(memo.ClipTabs());
}

void BM_TabToPaint_nested(benchmark::State& state) { TabToPaint(state, u"(div>ul>li*100)*100", true); }
void BM_TabToPaint_lorem(benchmark::State& state) { TabToPaint(state, u"lorem10000", false); }
void BM_TabToPaint_capped(benchmark::State& state) { TabToPaint(state, u"(a*1000)*1000", false); }

BENCHMARK(BM_TabToPaint_nested)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_TabToPaint_lorem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_TabToPaint_capped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
