// Colour swatches in painted frames: the editor shown offscreen at the standard screen with the
// css definition, colour names answered, and each frame painted at once (repaint) and timed.
//   BM_SwatchesMinifiedCssStart    one 5 MB minified style-sheet row (a colour every ~25 characters,
//                                  some 200,000 literals), the view at the row's start
//   BM_SwatchesMinifiedCssMiddle   the same row scrolled to its middle
//   BM_SwatchesMinifiedCssScroll   a page to the right per frame from the middle
//   BM_Stylesheet10kSwatchesOn     a 10,000-row style sheet with a colour on every third row, a
//   BM_Stylesheet10kSwatchesOff    screen in its middle, with swatches on and off (the ratio is
//                                  what the swatches add)
// Inputs are generated here from a fixed pattern. Reports the median, 99th percentile and maximum
// frame time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "common/CssColorNames.h"
#include "memo/colors/QXMemoColors.h"
#include "memo/control/QXMemo.h"
#include "platform/qt/Canvas.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

constexpr std::size_t kMinifiedLength = 5'000'000;
constexpr int kSheetRows = 10'000;

std::u16string HexOf(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out;
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xFu];
  return out;
}

std::unique_ptr<TQXMemo> CssEditor(const std::u16string& text) {
  bench::Application();
  auto m = std::make_unique<TQXMemo>();
  bench::UseStandardScreen(*m);
  m->Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  static_cast<void>(loader.LoadStyleFromFile(&m->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/css.syx", u"css"));
  m->Syntax().Installed();
  m->OnGetHTMLColor = [](TQXCustomMemo*, const std::u16string& name, std::u16string& value) {
    value = colors::CssColorLookUp(name);
  };
  m->SetHighlightColorValues(true);
  m->SetText(text);
  m->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return m;
}

TQXMemo* MinifiedEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    std::u16string row;
    row.reserve(kMinifiedLength + 200);
    unsigned n = 0;
    while (row.size() < kMinifiedLength) {
      const std::u16string id = HexOf(n * 2654435761u);
      row += u".c" + id + u"{color:#" + id + u";background:rgba(" + std::u16string(1, u'1' + n % 9) +
             u",20,30,0.5);border-color:teal}";
      ++n;
    }
    return CssEditor(row);
  }();
  return memo.get();
}

TQXMemo* SheetEditor() {
  static std::unique_ptr<TQXMemo> memo = [] {
    std::u16string text;
    for (int r = 0; r < kSheetRows; ++r) {
      if (r % 3 == 0) text += u".rule" + HexOf(static_cast<unsigned>(r)) + u" {";
      else if (r % 3 == 1) text += u"  color: #" + HexOf(static_cast<unsigned>(r) * 2654435761u) + u"; margin: 0 4px;";
      else text += u"  padding: 2px 6px; }";
      text += u"\n";
    }
    return CssEditor(text);
  }();
  return memo.get();
}

void PaintFrames(benchmark::State& state, TQXMemo* memo, int startColumn, int stepColumns) {
  bench::TimeRepaints(state, *memo, startColumn, stepColumns);
}

TQXMemo* Minified(bool swatches) {
  TQXMemo* memo = MinifiedEditor();
  memo->SetHighlightColorValues(swatches);
  return memo;
}
void BM_SwatchesMinifiedCssStart(benchmark::State& state) { PaintFrames(state, Minified(true), 0, 0); }
void BM_SwatchesMinifiedCssMiddle(benchmark::State& state) {
  PaintFrames(state, Minified(true), static_cast<int>(kMinifiedLength / 2), 0);
}
void BM_SwatchesMinifiedCssScroll(benchmark::State& state) {
  PaintFrames(state, Minified(true), static_cast<int>(kMinifiedLength / 2), 150);
}
void BM_MinifiedCssMiddleSwatchesOff(benchmark::State& state) {
  PaintFrames(state, Minified(false), static_cast<int>(kMinifiedLength / 2), 0);
}

/** The swatch pass alone over the long row's visible part, on an image of one row. */
void BM_SwatchPassMinifiedMiddle(benchmark::State& state) {
  TQXMemo* memo = Minified(true);
  memo->SetLeftCol(static_cast<int>(kMinifiedLength / 2));
  const platform::TRect area = memo->EditorRect(true, -1);
  const platform::TRect band{area.Left, 0, area.Right, memo->CellSize().H};
  QImage image(area.Right + 1, band.Bottom + 1, QImage::Format_RGB32);
  bench::Latencies latencies(64);
  for (auto _ : state) {
    platform::qt::TCanvas canvas(&image);
    latencies.Time([&] { memo->ColorValues().DrawColorValues(canvas, 0, band, false); });
  }
  latencies.Report(state);
}

void SheetFrames(benchmark::State& state, bool swatches) {
  TQXMemo* memo = SheetEditor();
  memo->SetHighlightColorValues(swatches);
  memo->SetTopLine(kSheetRows / 2);
  PaintFrames(state, memo, 0, 0);
}
void BM_Stylesheet10kSwatchesOn(benchmark::State& state) { SheetFrames(state, true); }
void BM_Stylesheet10kSwatchesOff(benchmark::State& state) { SheetFrames(state, false); }

BENCHMARK(BM_SwatchesMinifiedCssStart)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchesMinifiedCssMiddle)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchesMinifiedCssScroll)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinifiedCssMiddleSwatchesOff)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchPassMinifiedMiddle)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stylesheet10kSwatchesOn)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stylesheet10kSwatchesOff)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
