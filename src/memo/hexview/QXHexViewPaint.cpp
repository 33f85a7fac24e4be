/** @file QXHexViewPaint.cpp
 *  The hex view on screen: the ruler, the rows (each built from the line store as it is drawn,
 *  one row cursor carried down the page), the caret and focus box, the mouse and the scroll bar. */
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/qt/Colors.h"

namespace wexo {

namespace {

// Paints the hex view through a kept picture and turns mouse positions into unit offsets. A paint
// lays out the areas from the font, then compares a remembered slot for each visible row with the
// row number, selected part and caret mark it should show. Rows that differ are rebuilt into the
// picture, the clipped part is copied to the screen, and caret and focus box go on top, outside
// the picture. Mouse handling relies on the same cell sizes and rectangles, so a layout must have
// run first. Dragging and the scroll timer replay a press with Shift held.
QColor hexColor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

// A font sized in pixels reports a point size of -1; with no hex font size set, it then keeps its
// size and the font increase is not applied.
QFont hexFont(const TQXCustomMemo& memo) {
  QFont font = memo.Font();
  if (!memo.HexFontName().empty()) font.setFamily(QString::fromStdU16String(memo.HexFontName()));
  const int size = memo.HexFontSize() > 0 ? memo.HexFontSize() : font.pointSize();
  if (size > 0) font.setPointSize(std::max(1, size + memo.FontIncreaseValue()));
  font.setBold(false);
  font.setItalic(false);
  font.setStyleHint(QFont::Monospace);
  return font;
}

}  // namespace

// Both cell sizes are held at 1 or more, because later code divides by them.
void TQXHexView::Init() {
  const QFontMetrics metrics(hexFont(FMemo));
  LayoutAreas(std::max(1, metrics.horizontalAdvance(QLatin1Char('F'))), std::max(1, metrics.height()));
}

// Areas are placed in unscrolled coordinates; painting and hit testing apply LeftCol themselves.
// With cells 8 pixels wide and a hex area of 47 cells, the hex area starts at 80 and the text area
// at 80 + 49 * 8 = 472.
void TQXHexView::LayoutAreas(int charWidth, int charHeight) {
  FCharWidth = charWidth;
  FCharHeight = charHeight;
  FRulerHeight = FCharHeight + 5;
  const QRect client = FMemo.viewport()->rect();
  FRect = QRect(QPoint(0, FRulerHeight), QPoint(client.right(), client.bottom()));
  const int w = hexview::HexAreaWidth(Layout());
  FHexRect = FRect;
  FHexRect.setLeft(10 * FCharWidth);
  FHexRect.setWidth(w * FCharWidth);
  FAnsiRect = FRect;
  FAnsiRect.setLeft(FHexRect.left() + (w + 2) * FCharWidth);
  FAnsiRect.setWidth(FBytesPerRow * FCharWidth);
}

// Counts whole rows only: a viewport 405 high with a ruler of 21 and rows of 16 gives 384 / 16 =
// 24.
int TQXHexView::RowsInView() const {
  if (FCharHeight <= 0) return 1;
  return std::max(1, (FMemo.viewport()->height() - FRulerHeight) / FCharHeight);
}

void TQXHexView::UpdateScrollBars() {
  QScrollBar* bar = FMemo.verticalScrollBar();
  // Setting the range and value here must not come back as a scroll by the user, so the bar's
  // signals are held.
  const QSignalBlocker block(bar);
  // Rows beyond an int's range scroll in steps of several rows.
  const std::int64_t rows = RowCount();
  const int page = RowsInView();
  // The largest top row still fills a page: 100 rows with 24 in view give 76.
  const std::int64_t maximum = std::max<std::int64_t>(0, rows - page);
  bar->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, INT32_MAX)));
  bar->setPageStep(page);
  bar->setSingleStep(1);
  bar->setValue(static_cast<int>(std::min<std::int64_t>(FTopRow, INT32_MAX)));
  FMemo.setVerticalScrollBarPolicy(maximum > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TQXHexView::Wheel(int rows) { SetTopRow(FTopRow + rows); }

// The hex column counts digit cells while the text column counts units, but both areas take their
// row from FAnsiCurY. The row difference is narrowed to int, so callers should know the caret is
// near the view, as Paint checks first.
QRect TQXHexView::CaretCellRect() const {
  const int left = FAnsiActive ? FAnsiRect.left() + FAnsiCurX * FCharWidth : FHexRect.left() + FHexCurX * FCharWidth;
  const int top = static_cast<int>(FAnsiCurY - FTopRow) * FCharHeight + FRulerHeight;
  return {left - FMemo.LeftCol() * FCharWidth, top, FCharWidth, FCharHeight};
}

// Only the slots are marked stale; the ruler stays in the picture, and the next Paint redraws the
// rows.
void TQXHexView::InvalidateAllRows() noexcept {
  for (TPaintedRow& r : FPaintedRows) r.Valid = false;
}

// The range is half open, and a negative last means up to the end. With 16 units per row, units 20
// to 40 touch rows 20 / 16 = 1 to 39 / 16 = 2.
void TQXHexView::InvalidateUnits(std::int64_t first, std::int64_t last) noexcept {
  const std::int64_t from = std::max<std::int64_t>(0, first) / std::max(1, FBytesPerRow);
  const std::int64_t to = last < 0 ? INT64_MAX : std::max<std::int64_t>(0, last - 1) / std::max(1, FBytesPerRow);
  for (TPaintedRow& r : FPaintedRows) {
    // A blank slot below the end may fill when units are added.
    if (r.Blank ? last < 0 : r.Row >= from && r.Row <= to) r.Valid = false;
  }
}

void TQXHexView::Paint(QPainter& painter, const QRect& clip) {
  const QFont font = hexFont(FMemo);
  const QFontMetrics metrics(font);
  LayoutAreas(std::max(1, metrics.horizontalAdvance(QLatin1Char('F'))), std::max(1, metrics.height()));
  // A postponed selection update has to run before the picture key and the selection offsets are
  // read below.
  if (FUpdateSelection) {
    FUpdateSelection = false;
    SetSelection();
  }
  const QColor background = hexColor(FMemo.BkColor());
  const QColor gutter = hexColor(FMemo.HexGutterColor());
  const QColor gutterText = hexColor(FMemo.HexGutterTextColor());
  const QColor gutterCurrent = hexColor(FMemo.HexGutterCurrentLineColor());
  const QColor hexText = hexColor(FMemo.HexTextColor());
  const QColor ansiText = hexColor(FMemo.HexAnsiColor());
  const QColor selBk = hexColor(FMemo.SelBkColor());
  const QColor selText = hexColor(FMemo.SelColor());
  // The area without the caret shows its selection paler.
  QColor selBkOther = selBk;
  // The translucent colour is laid over a freshly filled row background, so repeated paints do not
  // darken it.
  selBkOther.setAlpha(110);
  const int cw = FCharWidth, ch = FCharHeight, ascent = metrics.ascent();
  const int shift = FMemo.LeftCol() * cw;
  const QRect whole = FMemo.viewport()->rect();
  const hexview::THexLayout layout = Layout();
  const int w = hexview::HexAreaWidth(layout);
  const int gutterWidth = 9 * cw + cw / 2;

  // The picture of the rows is kept between paints; what changes every row starts it afresh.
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // Whatever affects all rows or the ruler belongs in this key, or old pixels would survive a
  // change. Selection and caret row are left out because each slot records its own.
  TPictureKey key{font.key(),
                  {background.rgba(), gutter.rgba(), gutterText.rgba(), gutterCurrent.rgba(), hexText.rgba(), ansiText.rgba(),
                   selBk.rgba(), selText.rgba()},
                  cw, ch, ascent, shift, FRect.top(), whole.size(), ratio, FTopRow, layout.BytesPerRow, layout.HexChars,
                  layout.Binary, FTextAsAscii, FAnsiActive, FRulerString};
  // One slot more than the whole rows covers the row cut off at the bottom edge.
  const int rows = RowsInView() + 1;
  QPainter out;
  if (!(key == FPictureKey) || FPicture.isNull() || static_cast<int>(FPaintedRows.size()) != rows) {
    FPictureKey = std::move(key);
    // The image is sized in device pixels but drawn in logical ones: at a ratio of 1.5, a 400 by
    // 300 viewport gets 600 by 450 pixels.
    FPicture = QImage(whole.size() * ratio, QImage::Format_RGB32);
    FPicture.setDevicePixelRatio(ratio);
    FPaintedRows.assign(static_cast<std::size_t>(rows), TPaintedRow{});
    out.begin(&FPicture);
    out.setFont(font);
    // A new QImage has undefined pixels, so this fill must come first.
    out.fillRect(whole, background);
    out.fillRect(QRect(0, FRect.top(), gutterWidth, whole.height()), gutter);
    // The ruler row.
    out.fillRect(QRect(0, 0, whole.width(), FRulerHeight), gutter);
    // The ruler is drawn only when the picture starts afresh, which is why its string and the mode
    // flags are in the key.
    out.setPen(gutterText);
    out.drawText(0, 3 + ascent, layout.Binary ? QStringLiteral(" 8bit") : QStringLiteral(" 16bit"));
    out.drawText(FHexRect.left() - shift, 3 + ascent, QString::fromStdU16String(FRulerString));
    out.drawText(FAnsiRect.left() - shift, 3 + ascent, FTextAsAscii ? QStringLiteral("ASCII") : QStringLiteral("ANSI"));
  }

  const hexview::TQXHexUnits units = Units();
  const std::int64_t a = std::min(SelStartOffset(), SelEndOffset());
  const std::int64_t b = std::max(SelStartOffset(), SelEndOffset());
  FRowsBuilt.clear();
  hexview::THexRowCursor cursor;
  std::int64_t unitCount = -1;
  int i = 0;
  bool stopDrawn = false;  // the loop stopped on a row it drew or kept
  for (; i < rows; ++i) {
    const std::int64_t row = FTopRow + i;
    const int y = FRect.top() + i * ch;
    // Selected units of this row.
    const std::int64_t first = row * FBytesPerRow;
    // With 16 units per row and units 20 to 40 selected, row 1 gets 4 to 16 and row 2 gets 0 to 8.
    // Rows outside get two equal bounds. Clamping in 64 bits comes before the narrowing.
    const int s0 = static_cast<int>(std::clamp<std::int64_t>(a - first, 0, FBytesPerRow));
    const int s1 = static_cast<int>(std::clamp<std::int64_t>(b - first, 0, FBytesPerRow));
    TPaintedRow& painted = FPaintedRows[static_cast<std::size_t>(i)];
    if (painted.Valid && !painted.Blank && painted.Row == row && painted.SelFrom == s0 && painted.SelTo == s1 &&
        painted.Current == (row == FAnsiCurY)) {
      cursor = {};  // the next built row finds its units itself
      // A kept row that is not full is the last one, so nothing below it needs building.
      if (painted.Filled < FBytesPerRow) {
        stopDrawn = true;
        break;
      }
      continue;
    }
    const hexview::THexRow built = units.BuildRow(row, layout, FTextAsAscii, cursor);
    // An empty row is still drawn when it starts exactly at the end: 32 units at 16 per row leave
    // row 2 for the caret behind the last unit. The units are counted at most once per paint, and
    // only if an empty row turns up.
    if (built.Filled == 0) {
      if (unitCount < 0) unitCount = units.Count();
      if (row * FBytesPerRow > unitCount) break;
    }
    FRowsBuilt.push_back(row);
    painted = {true, false, row, s0, s1, row == FAnsiCurY, built.Filled};
    // The picture is opened only once a row needs drawing; a paint with no stale row just copies
    // it.
    if (!out.isActive()) {
      out.begin(&FPicture);
      out.setFont(font);
    }
    const QRect rowRect(0, y, whole.width(), ch);
    // Clipping keeps tall glyphs from spilling into neighbouring rows, which may be kept and not
    // redrawn.
    out.setClipRect(rowRect);
    out.fillRect(rowRect, background);
    out.fillRect(QRect(0, y, gutterWidth, ch), row == FAnsiCurY ? gutterCurrent : gutter);
    const std::u16string& d = built.Display;
    const std::size_t hexStart = 10, glyphStart = 12 + static_cast<std::size_t>(w);
    // With a hex area of 47 and 16 units, a row's text has 59 + 16 = 75 characters; 77 means two
    // extra address digits. They shift the indexes into the text, not the screen columns.
    const std::size_t extra = d.size() > glyphStart + static_cast<std::size_t>(FBytesPerRow)
                                  ? d.size() - glyphStart - static_cast<std::size_t>(FBytesPerRow)
                                  : 0;  // addresses wider than eight digits
    out.setPen(gutterText);
    out.drawText(0, y + ascent, QString::fromStdU16String(d.substr(0, hexStart + extra)));
    QRect selectedHex;
    if (s1 > s0) {
      const int h1 = hexview::HexColumnFromUnit(layout, s0);
      // A selection reaching the row's end is drawn one cell past the hex area.
      const int h2 = s1 >= FBytesPerRow ? w + 1 : hexview::HexColumnFromUnit(layout, s1);
      selectedHex = QRect(FHexRect.left() + h1 * cw - shift, y, (h2 - h1) * cw, ch);
      out.fillRect(selectedHex, FAnsiActive ? selBkOther : selBk);
      out.fillRect(QRect(FAnsiRect.left() + s0 * cw - shift, y, (s1 - s0) * cw, ch), FAnsiActive ? selBk : selBkOther);
    }
    const QString hexArea = QString::fromStdU16String(d.substr(hexStart + extra, static_cast<std::size_t>(w)));
    out.setPen(hexText);
    out.drawText(FHexRect.left() - shift, y + ascent, hexArea);
    // The whole hex text is drawn again under a narrower clip, so the selected digits land exactly
    // on the ones already there.
    if (!selectedHex.isEmpty() && !FAnsiActive) {
      // Selected digits in the selection's text colour.
      out.setClipRect(selectedHex.intersected(rowRect));
      out.setPen(selText);
      out.drawText(FHexRect.left() - shift, y + ascent, hexArea);
      // Without the row's clip back in place, the glyphs of the text area would be cut away.
      out.setClipRect(rowRect);
    }
    // One glyph per cell: a proportional fallback glyph must not push the others.
    for (int k = 0; k < built.Filled; ++k) {
      out.setPen(k >= s0 && k < s1 && FAnsiActive ? selText : ansiText);
      out.drawText(FAnsiRect.left() + k * cw - shift, y + ascent, QString(QChar(d[glyphStart + extra + static_cast<std::size_t>(k)])));
    }
    if (built.Filled < FBytesPerRow) {
      stopDrawn = true;
      break;
    }
  }
  // Slots below the last row show the background (the document may have shrunk).
  for (int j = stopDrawn ? i + 1 : i; j < rows; ++j) {
    TPaintedRow& painted = FPaintedRows[static_cast<std::size_t>(j)];
    if (painted.Valid && painted.Blank) continue;
    painted = {true, true, FTopRow + j, 0, 0, false, 0};
    if (!out.isActive()) out.begin(&FPicture);
    const int y = FRect.top() + j * ch;
    // The clip of the last drawn row is still set and would swallow these fills.
    out.setClipping(false);
    out.fillRect(QRect(0, y, whole.width(), ch), background);
    out.fillRect(QRect(0, y, gutterWidth, ch), gutter);
  }
  if (out.isActive()) out.end();

  const QRect target = whole.intersected(clip);
  // The source rectangle is in device pixels, the target in logical ones, hence the ratio.
  painter.drawImage(QPointF(target.topLeft()), FPicture, QRectF(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio));

  // Caret in the active area, focus box on the same unit in the other.
  if (FAnsiCurY >= FTopRow && FAnsiCurY < FTopRow + rows - 1) {
    const QRect cell = CaretCellRect();
    painter.fillRect(QRect(cell.left(), cell.top() + 1, 2, ch - 1), hexText);
    if (SelectionEmpty()) {
      const int top = cell.top();
      QRect box = FAnsiActive ? QRect(FHexRect.left() + hexview::HexColumnFromUnit(layout, FAnsiCurX) * cw - shift, top,
                                      (layout.Binary ? 2 : 4) * cw, ch)
                              : QRect(FAnsiRect.left() + FAnsiCurX * cw - shift, top, cw, ch);
      painter.setPen(gutterText);
      painter.setBrush(Qt::NoBrush);
      // A one-pixel pen draws on the far edges too, so the box shrinks by one to stay inside its
      // cells.
      painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
}

void TQXHexView::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  if (Button != Qt::LeftButton) return;
  FX = X, FY = Y;
  const int cw = std::max(1, FCharWidth);
  // The area rectangles are unscrolled, so the mouse position is moved into their coordinates.
  const int x = X + FMemo.LeftCol() * cw;
  const std::int64_t row = FTopRow + std::max(0, Y - FRulerHeight) / std::max(1, FCharHeight);
  int col = 0;
  if (x >= FAnsiRect.left() - cw) {
    FAnsiActive = true;
    // Rounds to the nearest gap between glyphs: with cells of 8, 9 pixels into the area gives
    // column 1 and 13 gives column 2. FBytesPerRow stands for the place behind the row's last
    // unit.
    col = std::clamp((x - FAnsiRect.left() + cw / 2) / cw, 0, FBytesPerRow);
  } else {
    FAnsiActive = false;
    col = std::clamp(hexview::UnitFromHexColumn(Layout(), (x - FHexRect.left()) / cw), 0, FBytesPerRow);
  }
  // The first value equals the row's start plus col, so ClampForMove can lower the offset but
  // never raise it.
  const std::int64_t offset = std::min(row * FBytesPerRow + std::min(col, FBytesPerRow - 1) + (col == FBytesPerRow ? 1 : 0),
                                       ClampForMove(row * FBytesPerRow + col, true));
  PlaceCaret(offset, (Shift & Qt::ShiftModifier) != 0);
  FLeftButtonDown = true;
  Changed(false);
}

void TQXHexView::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
  if (!FLeftButtonDown) return;
  // Small movements are ignored so that an unsteady click does not start a selection. The distance
  // counts from the last handled position.
  if (std::abs(X - FX) < 3 && std::abs(Y - FY) < 3) return;
  // MouseDown chooses the area from x; restoring it keeps a drag in the area where it began.
  const bool ansi = FAnsiActive;
  MouseDown(Qt::LeftButton, Shift | Qt::ShiftModifier, X, Y);
  FAnsiActive = ansi;
  FX = X, FY = Y;
  if (Y < FRulerHeight || Y > FMemo.viewport()->height()) {
    if (!FScrollTimer.isActive()) FScrollTimer.start(FTimerInterval);
  } else {
    FScrollTimer.stop();
  }
}

// Releasing any button ends the drag.
void TQXHexView::MouseUp(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/, int /*X*/, int /*Y*/) {
  FLeftButtonDown = false;
  FScrollTimer.stop();
}

void TQXHexView::OnTimer() {
  // A tick that arrives after the release only stops the timer.
  if (!FLeftButtonDown) {
    FScrollTimer.stop();
    return;
  }
  const int step = FY < FRulerHeight ? -1 : 1;
  SetTopRow(FTopRow + step);
  const bool ansi = FAnsiActive;
  MouseDown(Qt::LeftButton, Qt::ShiftModifier, FX, FY < FRulerHeight ? FRulerHeight : FMemo.viewport()->height() - 1);
  FAnsiActive = ansi;
}

}  // namespace wexo
