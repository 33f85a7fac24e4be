/** @file QXHexViewPrint.cpp
 *  Hex rows on paper: a row's printed text and the row painter of printing, which draws the
 *  address, the hex area and the text area on a printer canvas in the hex colours the editor
 *  holds for the call (the line printing installs the print colours around it). No selection,
 *  caret or current-row mark is printed. */
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/qt/Canvas.h"

namespace wexo {

namespace {

/** The x of each of `text`'s parts (at `breaks`) printed from x as one run, when the font draws
 *  every character as wide as a "W" (a fixed-pitch font holding them all); else empty. */
std::vector<int> HexRunPositions(platform::qt::TCanvas& canvas, int x, std::u16string_view text,
                                 std::initializer_list<std::size_t> breaks) {
  const QFontMetricsF metrics(canvas.CurrentQFont(), canvas.Device());
  const qreal cell = metrics.horizontalAdvance(QLatin1Char('W'));
  const QString all = QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  // A glyph of another width (a fallback font's) shows as a run longer or shorter than its cells.
  if (std::abs(metrics.horizontalAdvance(all) - cell * static_cast<qreal>(text.size())) > std::max<qreal>(1, cell / 8)) return {};
  std::vector<int> out;
  for (const std::size_t at : breaks) out.push_back(x + static_cast<int>(std::lround(metrics.horizontalAdvance(all.left(static_cast<qsizetype>(at))))));
  return out;
}

/** `text` one character per cell `cw` wide from x. */
void PrintHexCells(platform::qt::TCanvas& canvas, int x, int y, std::u16string_view text, int cw) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u' ') canvas.TextOut(x + static_cast<int>(i) * cw, y, text.substr(i, 1));
  }
}

}  // namespace

std::u16string TQXHexView::GetTextFromLine(std::int64_t line) const {
  hexview::THexRowCursor cursor;
  std::u16string text = Units().BuildRow(std::max<std::int64_t>(0, line), Layout(), FTextAsAscii, cursor).Display;
  text += u' ';
  return text;
}

bool TQXHexView::PrintHexRow(platform::qt::TCanvas& canvas, std::int64_t row, const platform::TRect& rect, QSize cell,
                             QPoint& pt, bool bDraw) const {
  const hexview::THexLayout layout = Layout();
  hexview::THexRowCursor cursor{pt.y(), pt.x()};
  const hexview::THexRow built = Units().BuildRow(std::max<std::int64_t>(0, row), layout, FTextAsAscii, cursor);
  pt = QPoint(cursor.Column, cursor.Row);
  const bool full = built.Filled == layout.BytesPerRow;
  if (!bDraw) return full;

  const int cw = std::max(1, cell.width());
  const int w = hexview::HexAreaWidth(layout);
  const std::u16string_view d = built.Display;
  // Addresses past eight digits widen the gutter; the areas follow it.
  const std::size_t glyphs = 12 + static_cast<std::size_t>(w);
  const std::size_t extra = d.size() > glyphs + static_cast<std::size_t>(layout.BytesPerRow)
                                ? d.size() - glyphs - static_cast<std::size_t>(layout.BytesPerRow)
                                : 0;
  const int gutterCells = 10 + static_cast<int>(extra);
  canvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
  canvas.Brush().Color = FMemo.BkColor();
  canvas.FillRect(rect);
  canvas.Brush().Color = FMemo.HexGutterColor();
  canvas.FillRect({rect.Left, rect.Top, rect.Left + (gutterCells - 1) * cw + cw / 2, rect.Bottom});
  canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
  // The three areas in their colours, placed as one run of the row's text would place them, so
  // that the printed row reads as the view's text; cell by cell where the font is not even.
  const std::size_t hexAt = static_cast<std::size_t>(gutterCells), textAt = glyphs + extra;
  // The blanks between the areas are printed with the area before them: a reader of the page
  // (a PDF's text) then finds them as characters instead of guessing them from the distance.
  const std::u16string_view areas[] = {d.substr(0, hexAt), d.substr(hexAt, textAt - hexAt),
                                       d.substr(textAt, static_cast<std::size_t>(built.Filled))};
  const TColor colors[] = {FMemo.HexGutterTextColor(), FMemo.HexTextColor(), FMemo.HexAnsiColor()};
  const std::vector<int> xs = HexRunPositions(canvas, rect.Left, d, {0, hexAt, textAt});
  for (std::size_t k = 0; k < 3; ++k) {
    canvas.Font().SetColor(colors[k]);
    if (!xs.empty()) canvas.TextOut(xs[k], rect.Top, areas[k]);
    else PrintHexCells(canvas, rect.Left + static_cast<int>(k == 0 ? 0 : k == 1 ? hexAt : textAt) * cw, rect.Top, areas[k], cw);
  }
  return full;
}

}  // namespace wexo
