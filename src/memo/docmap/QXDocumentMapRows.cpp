/** @file QXDocumentMapRows.cpp
 *  Map rows through the line painter, and the painter's glyph output in the map's metrics. */
#include "memo/docmap/QXDocumentMapRows.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "platform/qt/Canvas.h"
#include "platform/qt/Colors.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

// Draws editor rows in the map's small metrics by lending those metrics to the editor's own line
// painter. TMapRowPainter points the editor at them while it lives, and DrawRow finds the lexer
// state a row starts in and has the row painted from it. MapSegmentOutput turns the painter's
// buffered text into cells, and a row without a known state goes through DrawPlain instead; both
// end in drawMapCells. Each coloured row leaves its end state for the next one, so drawing rows in
// ascending order saves lookups and keeps colours going.
QColor mapRowColor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

// A no-break space and a middle dot count as blank too: they take a cell, draw nothing and end a
// word.
bool isMapBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0xB7; }

/** Draws `text` from x in map cells: words as bars or glyphs in `ink`; tabs to the next stop
 *  counted from `tabOrigin`. Stops past `right`; returns the x reached. */
int drawMapCells(QPainter& painter, const docmap::TMapRowMetrics& m, TGlyphCache* glyphs, std::u16string_view text,
                 int x, int tabOrigin, const platform::TRect& row, int right, const QColor& ink) {
  const int cell = std::max(1, m.CharWidth);
  const int tab = std::max(1, m.TabWidth);
  const int height = std::max(1, row.Height());
  // Bars leave a gap between rows: a row 4 pixels high gets a bar 2 high, one pixel down. Rows of
  // 1 or 2 pixels still get a bar of 1.
  const int thickness = std::max(1, height - 2);
  const int barTop = row.Top + (height - thickness) / 2;
  std::size_t i = 0;
  while (i < text.size() && x < right) {
    const char16_t c = text[i];
    if (c == u'\t') {
      const long long rel = static_cast<long long>(x) - tabOrigin;
      // A tab always moves on: with stops of 8 and origin 0, x 10 goes to 16 and x 16 to 24. Left
      // of the origin it goes to the origin itself. The cap leaves room to add a cell without
      // overflow.
      x = static_cast<int>(std::min<long long>(INT_MAX / 2, tabOrigin + (rel >= 0 ? rel / tab + 1 : 0) * tab));
      ++i;
      continue;
    }
    if (isMapBlank(c)) {
      x += cell;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !isMapBlank(text[j])) ++j;
    const std::u16string_view word = text.substr(i, j - i);
    const long long width = static_cast<long long>(word.size()) * cell;
    const int shown = static_cast<int>(std::min<long long>(width, static_cast<long long>(right) - x));
    if (m.Bars) {
      painter.fillRect(QRect(x, barTop, shown, thickness), ink);
    } else {
      // Rounded up, so a character cut by the right edge is still drawn: 10 pixels of 4-pixel
      // cells take 3 characters.
      const std::u16string_view part = word.substr(0, static_cast<std::size_t>((shown + cell - 1) / cell));
      const int baseline = row.Top + m.Ascent;
      if (glyphs == nullptr || !glyphs->DrawCells(painter, m.Font, x, baseline, part, cell, &ink)) {
        // Glyphs the cache still holds go out before the direct drawing, which then sets each
        // character on its own cell whatever its natural advance.
        if (glyphs != nullptr) glyphs->FlushRuns();
        painter.setPen(ink);
        painter.setFont(m.Font);
        for (std::size_t k = 0; k < part.size(); ++k)
          painter.drawText(QPoint(x + static_cast<int>(k) * cell, baseline), QString(QChar(part[k])));
      }
    }
    // Moves by the word's full width, not the part shown, so the x returned can lie past `right`.
    x = static_cast<int>(std::min<long long>(INT_MAX / 2, x + width));
    i = j;
  }
  return x;
}

}  // namespace

// ---- The painter's glyph output in the map --------------------------------------------------

int TLinePainter::MapSegmentOutput() {
  // Needs the metrics to be set, as they are while a TMapRowPainter lives; the pointer is not
  // tested.
  const docmap::TMapRowMetrics& m = *M.FMapRows;
  const std::u16string_view text(FBuffer.data(), static_cast<std::size_t>(std::max(0, FBufferLength)));
  const int right = DrawRect.Right;
  if (X >= right || text.empty()) return 0;
  const int cell = std::max(1, m.CharWidth);
  // The selected cells first, behind the words.
  if (SelLength > 0) {
    const int from = X + PreSelLength * cell;
    const int to = std::min(right, X + (PreSelLength + SelLength) * cell);
    if (to > from) Painter().fillRect(QRect(from, DrawRect.Top, to - from, DrawRect.Height()), mapRowColor(M.FSelBkColor));
  }
  // Bars are drawn at once; glyphs may be held by the cache with the row's other glyphs.
  const QColor ink = mapRowColor(m.Bars ? BlendColorsByPercent(TextColor, M.FBkColor, 50) : TextColor);
  QPainter& painter = m.Bars ? Painter() : (FPainter != nullptr ? *FPainter : DrawCanvas.Painter());
  const int reached = drawMapCells(painter, m, m.Bars ? nullptr : &M.GlyphCache(), text, X, TabOriginX, DrawRect, right, ink);
  // The left edge moves past the cells just drawn, never back and never beyond the right edge,
  // while the returned advance stays unclipped.
  DrawRect.Left = std::max(DrawRect.Left, std::min(reached, right));
  return reached - X;
}

namespace docmap {

TMapRowMetrics MapRowMetrics(const QFont& editorFont, int lineHeight, int tabSize, bool bars) {
  TMapRowMetrics m;
  m.Font = editorFont;
  m.Font.setPixelSize(std::max(1, lineHeight));
  m.Font.setBold(false);
  m.Font.setItalic(false);
  m.Font.setUnderline(false);
  const QFontMetrics metrics(m.Font);
  // One width serves every character, taken from the wide W; bold and italic are cleared above so
  // that the font matches it.
  m.CharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
  m.TabWidth = m.CharWidth * std::max(1, tabSize);
  m.Ascent = std::min(metrics.ascent(), std::max(1, lineHeight));
  m.Bars = bars;
  return m;
}

bool MapStartStateKnown(const TQXCustomMemo& memo, int line) {
  // The first row starts in the document's start state, and without syntax there is no state to
  // wait for. Otherwise the state stored for the row above decides.
  if (line <= 0 || !memo.HasSyntax()) return true;
  return memo.Lines().IsLineStyleValid(line - 1);
}

TMapRowPainter::TMapRowPainter(TQXCustomMemo& memo, QPainter& painter, const TMapRowMetrics& metrics,
                               std::int32_t background)
    : FMemo(memo),
      FPainter(painter),
      FCanvas(std::make_unique<platform::qt::TCanvas>(painter)),
      FMetrics(metrics),
      FSavedBackground(memo.FBkColor),
      FSavedRows(memo.FMapRows),
      FStyle(StartOfDocumentStyle()) {
  // The editor now points at the caller's metrics, not a copy, so they must outlive this object.
  // The earlier values were saved by the initialisers, and painters that nest must end in reverse
  // order.
  FMemo.FMapRows = &FMetrics;
  FMemo.FBkColor = background;
}

TMapRowPainter::~TMapRowPainter() {
  FMemo.FMapRows = FSavedRows;
  FMemo.FBkColor = FSavedBackground;
}

bool TMapRowPainter::DrawRow(int line, const platform::TRect& rect, std::int32_t background) {
  FMemo.FBkColor = background;
  const QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
  if (line < 0 || line >= FMemo.Lines().Count()) {
    FPainter.fillRect(area, mapRowColor(background));
    // No state can follow from a row outside the text; the blank area does not count as plain.
    FNext = -1;
    return false;
  }
  bool known = true;
  TStyle start = StartOfDocumentStyle();
  if (FMemo.HasSyntax() && line > 0) {
    // The state carried from the row just drawn is preferred to the stored one. If only row 99 has
    // a stored state, row 100 is coloured from it and row 101 from what row 100 left.
    if (FNext == line) start = FStyle;
    else start = FMemo.LineStyles().GetLineStyle(line - 1, known);
  }
  // The painter fills a monospaced row itself before its text.
  if (!known || !FMemo.FMonospacedFont) FPainter.fillRect(area, mapRowColor(background));
  if (!known) {
    DrawPlain(line, rect, background);
    ++FPlainRows;
    if (FFirstPlain < 0) FFirstPlain = line;
    // A plain row yields no end state, so the next row has to find a stored one or be plain as
    // well.
    FNext = -1;
    return true;
  }
  FMemo.DrawTextLine(*FCanvas, line, start, TDrawMode::dmScreen, rect, false, true);
  FMemo.FBkColor = background;  // the painter puts back what it found
  // Drawing has advanced `start` to the state at the row's end, which is where the next row
  // begins.
  FStyle = start;
  FNext = line + 1;
  return false;
}

void TMapRowPainter::DrawPlain(int line, const platform::TRect& rect, std::int32_t background) {
  TColor ink = FMemo.FMemoFonts.Font().Color();
  if (const TQXCustomMemoStyles* styles = FMemo.Syntax().Current(TSyntaxSide::Main);
      styles != nullptr && styles->TextColor != styles->TextColorBK)
    ink = styles->TextColor;
  // The same half mix as for coloured bars, so plain rows do not stand out by strength.
  if (FMetrics.Bars) ink = BlendColorsByPercent(ink, background, 50);
  const std::u16string_view row = FMemo.Lines().GetLineView(line);
  // Only what the row's width can show is read.
  const std::size_t cells = static_cast<std::size_t>(std::max(1, rect.Width() / std::max(1, FMetrics.CharWidth)));
  // Bounds the work on very long rows: 100 pixels at 2 per cell are 50 cells, so at most 464 units
  // are read.
  const std::u16string_view shown = row.substr(0, std::min(row.size(), cells * 8 + 64));
  drawMapCells(FPainter, FMetrics, nullptr, shown, rect.Left, rect.Left, rect, rect.Right, mapRowColor(ink));
}

}  // namespace docmap
}  // namespace wexo
