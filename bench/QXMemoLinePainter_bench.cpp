// The line painter: one full screen (1400 × 900, 10 pt monospace) of a 1-million-row document
// drawn row by row into a back buffer, plain and with a complex-script row on every third row,
// and the repaint of the one row a typed character changed.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "memo/control/QXMemo.h"
#include "platform/qt/Canvas.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** Source-like rows: indented code of varied length, some tabs, numbers and strings. */
std::u16string SourceRow(int i, bool complex) {
  static const char16_t* const words[] = {u"if",    u"return", u"value", u"count", u"=",  u"+",     u"index",
                                          u"(",     u")",      u"{",     u"}",     u";",  u"while", u"buffer",
                                          u"12345", u"\"text\"", u"->",  u"next", u"0x1F", u"// note"};
  // Rows 0, 17, 34 and so on start with a tab, ahead of the 0 to 10 spaces added next.
  std::u16string row = i % 17 == 0 ? u"\t" : u"";
  row.append(static_cast<std::size_t>((i % 6) * 2), u' ');
  // 7 * i modulo 14 is 0 for an even i and 7 for an odd one, so a row has either 6 or 13 words.
  const int n = 6 + (i * 7) % 14;
  for (int k = 0; k < n; ++k) {
    // A step of 7 through 20 words does not come back to the same word within 13 steps, so no word
    // repeats in a row. Row 1 starts at 31 % 20 = 11, the semicolon, and goes on with 38 % 20 =
    // 18, "0x1F".
    row += words[(i * 31 + k * 7) % 20];
    row += u' ';
  }
  // Arabic runs right to left and joins its letters, and Devanagari forms clusters, so these rows
  // need shaping and reordering that the plain ones do not.
  if (complex) row += u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0928\u092E\u0938\u094D\u0924\u0947";
  return row;
}

// An editor with its document loaded, and the image its rows are painted into. Rows and First are
// taken once by MakeScreen, so they hold only while the memo keeps its size, font and top line.
struct Screen {
  std::unique_ptr<TQXMemo> Memo;
  QImage Buffer;
  int Rows = 0;
  int First = 0;
};

// Builds each of the two screens on first use and keeps it for the process, because loading a
// million rows is far too slow to repeat per benchmark run. Callers share the object: a change one
// benchmark makes to the memo is seen by the next one that asks for the same screen.
Screen& MakeScreen(bool complex) {
  static std::unique_ptr<Screen> screens[2];
  auto& slot = screens[complex ? 1 : 0];
  if (slot) return *slot;
  Application();
  slot = std::make_unique<Screen>();
  Screen& s = *slot;
  s.Memo = std::make_unique<TQXMemo>();
  TQXMemo& memo = *s.Memo;
  UseStandardScreen(memo);
  memo.show();
  // Lets the pending show and resize events arrive before the viewport's size is read below.
  QCoreApplication::processEvents();
  std::u16string text;
  text.reserve(1'000'000 * 60);
  for (int i = 0; i < 1'000'000; ++i) {
    text += SourceRow(i, complex && i % 3 == 0);
    text += u"\r\n";
  }
  memo.SetText(text);
  memo.SetTopLine(500'000);
  // Read back rather than assumed, so that painting starts at the row the memo really took as its
  // top.
  s.First = memo.TopLine();
  const platform::TRect area = memo.EditorRect(false, -1);
  // Rounded up so that a row cut off by the bottom edge counts too: a height of 900 with cells of
  // 16 gives 915 / 16 = 57, which is 56 whole rows and a part of one.
  s.Rows = (memo.viewport()->height() + memo.CellSize().H - 1) / memo.CellSize().H;
  s.Buffer = QImage(area.Right, memo.viewport()->height(), QImage::Format_RGB32);
  return s;
}

void PaintScreen(Screen& s) {
  TQXMemo& memo = *s.Memo;
  const platform::TRect area = memo.EditorRect(false, -1);
  platform::qt::TCanvas canvas(&s.Buffer);
  // The style is fetched for the row above the first one, then the same variable is handed to the
  // rows from top to bottom.
  TStyle style = memo.GetUpStyle(s.First - 1, false);
  for (int line = s.First; line < s.First + s.Rows; ++line)
    memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen,
                      {area.Left, (line - s.First) * memo.CellSize().H, area.Right, (line - s.First + 1) * memo.CellSize().H},
                      false, false);
  canvas.EndPaint();
}

void BM_PaintFullScreen(benchmark::State& state) {
  Screen& s = MakeScreen(state.range(0) != 0);
  PaintScreen(s);  // the glyph faces and shaped layouts are made once
  for (auto _ : state) {
    PaintScreen(s);
    benchmark::DoNotOptimize(s.Buffer.constBits());
  }
  state.counters["rows"] = s.Rows;
}
BENCHMARK(BM_PaintFullScreen)->Arg(0)->Arg(1)->ArgNames({"complex"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintTypedRow(benchmark::State& state) {
  Screen& s = MakeScreen(false);
  TQXMemo& memo = *s.Memo;
  PaintScreen(s);
  // Ten rows below the top, so the row lies inside the buffer.
  const int line = s.First + 10;
  const platform::TRect area = memo.EditorRect(false, -1);
  memo.SetTextCursor(8, line, true);
  int n = 0;
  for (auto _ : state) {
    // A character typed and its row painted again.
    state.PauseTiming();
    // The letters run from a to z and start again. They are not taken out afterwards, so the
    // document keeps changing over the run and stays changed for later users of the plain screen.
    memo.InsertChar(static_cast<char16_t>(u'a' + (n++ % 26)));
    state.ResumeTiming();
    platform::qt::TCanvas canvas(&s.Buffer);
    // Fetching the style is inside the timed part, as a repaint has to do it as well; the
    // insertion above is not.
    TStyle style = memo.GetUpStyle(line - 1, false);
    const int top = (line - s.First) * memo.CellSize().H;
    memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen, {area.Left, top, area.Right, top + memo.CellSize().H},
                      false, false);
    canvas.EndPaint();
    benchmark::DoNotOptimize(s.Buffer.constBits());
  }
}
BENCHMARK(BM_RepaintTypedRow)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

namespace {

/** A document of one row of `length` characters: painting its screen costs the same at any length. */
void BM_PaintHugeRow(benchmark::State& state) {
  Application();
  TQXMemo memo;
  UseStandardScreen(memo);
  memo.show();
  QCoreApplication::processEvents();
  std::u16string row;
  row.reserve(static_cast<std::size_t>(state.range(0)));
  while (row.size() < static_cast<std::size_t>(state.range(0))) row += u"abc def(12) ghi; ";
  // The loop adds 17 characters at a time and can overshoot: for 1,000 it stops at 59 * 17 =
  // 1,003, and the cut brings the row to the exact length.
  row.resize(static_cast<std::size_t>(state.range(0)));
  memo.SetText(row);
  const platform::TRect area = memo.EditorRect(false, -1);
  QImage buffer(area.Right, memo.CellSize().H, QImage::Format_RGB32);
  for (auto _ : state) {
    platform::qt::TCanvas canvas(&buffer);
    // Row 0 has no row above it, so a default style is the starting point.
    TStyle style;
    memo.DrawTextLine(canvas, 0, style, TDrawMode::dmScreen, {area.Left, 0, area.Right, memo.CellSize().H}, false, false);
    canvas.EndPaint();
    benchmark::DoNotOptimize(buffer.constBits());
  }
}
BENCHMARK(BM_PaintHugeRow)->Arg(1'000)->Arg(1'000'000)->Arg(50'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
