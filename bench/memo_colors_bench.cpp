// Colour swatches in painted frames: the editor shown offscreen at the standard screen with the
// css definition, colour names answered, and each frame painted at once (repaint) and timed.
//   BM_SwatchesMinifiedCssStart    one 5 MB minified style-sheet row (a colour every ~25 characters,
//                                  some 200,000 literals), the view at the row's start
//   BM_SwatchesMinifiedCssMiddle   the same row scrolled to its middle
//   BM_SwatchesMinifiedCssScroll   a page to the right per frame from the middle
//   BM_MinifiedCssMiddleFirstPaint the middle before any point was taken there: every frame until
//                                  the colours reach it (the longest frame, and frames per jump)
//   BM_SwatchPassStylesheet        the swatch pass alone over the rows of the style sheet's screen below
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
#include "memo/painter/QXMemoTokenizerResume.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

constexpr std::size_t kMinifiedLength = 5'000'000;
constexpr int kSheetRows = 10'000;
constexpr int kMinifiedMiddle = static_cast<int>(kMinifiedLength / 2);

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

/** Paints the row at `column` until its points reach the window (the paints that carry them
 *  there are BM_MinifiedCssMiddleFirstPaint's). */
void SettleAt(TQXMemo* memo, int column) {
  memo->SetLeftCol(column);
  for (int i = 0; i < 10'000; ++i) {
    const std::uint64_t before = memo->TokenizerResume().CatchUpPaints();
    memo->viewport()->repaint();
    QCoreApplication::processEvents();
    if (memo->TokenizerResume().CatchUpPaints() == before) break;
  }
}

TQXMemo* Minified(bool swatches, int settleColumn = -1) {
  TQXMemo* memo = MinifiedEditor();
  memo->SetHighlightColorValues(swatches);
  if (settleColumn >= 0) SettleAt(memo, settleColumn);
  return memo;
}
void BM_SwatchesMinifiedCssStart(benchmark::State& state) { PaintFrames(state, Minified(true), 0, 0); }
void BM_SwatchesMinifiedCssMiddle(benchmark::State& state) {
  PaintFrames(state, Minified(true, kMinifiedMiddle), kMinifiedMiddle, 0);
}
void BM_SwatchesMinifiedCssScroll(benchmark::State& state) {
  PaintFrames(state, Minified(true, kMinifiedMiddle), kMinifiedMiddle, 150);
}
void BM_MinifiedCssMiddleSwatchesOff(benchmark::State& state) {
  PaintFrames(state, Minified(false, kMinifiedMiddle), kMinifiedMiddle, 0);
}

/** The middle of the row painted before any point was taken there (after a jump, or an edit near
 *  the row's start): frames until the colours reach the window. Reports the longest frame and the
 *  frames it took. */
void BM_MinifiedCssMiddleFirstPaint(benchmark::State& state) {
  TQXMemo* memo = Minified(true);
  memo->SetLeftCol(kMinifiedMiddle);
  bench::Latencies latencies(1024);
  std::uint64_t frames = 0;
  for (auto _ : state) {
    memo->TokenizerResume().Clear();
    for (;;) {
      const std::uint64_t before = memo->TokenizerResume().CatchUpPaints();
      latencies.Time([&] { memo->viewport()->repaint(); });
      ++frames;
      QCoreApplication::processEvents();
      if (memo->TokenizerResume().CatchUpPaints() == before || frames > 100'000) break;
    }
  }
  latencies.Report(state);
  state.counters["frames_per_jump"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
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

/** The swatch pass alone over the rows of a screen of the style sheet. */
void BM_SwatchPassStylesheet(benchmark::State& state) {
  TQXMemo* memo = SheetEditor();
  memo->SetHighlightColorValues(true);
  memo->SetTopLine(kSheetRows / 2);
  const platform::TRect area = memo->EditorRect(true, -1);
  const int rowHeight = memo->CellSize().H;
  const int rows = std::max(1, (area.Bottom - area.Top) / std::max(1, rowHeight));
  QImage image(area.Right + 1, rowHeight + 1, QImage::Format_RGB32);
  bench::Latencies latencies(64);
  platform::qt::TCanvas canvas(&image);
  for (auto _ : state) {
    const platform::TRect band{area.Left, 0, area.Right, rowHeight};
    latencies.Time([&] {
      for (int r = 0; r < rows; ++r) memo->ColorValues().DrawColorValues(canvas, kSheetRows / 2 + r, band, false);
    });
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
BENCHMARK(BM_MinifiedCssMiddleFirstPaint)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchPassMinifiedMiddle)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchPassStylesheet)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stylesheet10kSwatchesOn)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stylesheet10kSwatchesOff)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wexo
