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

QColor hexColor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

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

void TQXHexView::Init() {
  const QFontMetrics metrics(hexFont(FMemo));
  LayoutAreas(std::max(1, metrics.horizontalAdvance(QLatin1Char('F'))), std::max(1, metrics.height()));
}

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

int TQXHexView::RowsInView() const {
  if (FCharHeight <= 0) return 1;
  return std::max(1, (FMemo.viewport()->height() - FRulerHeight) / FCharHeight);
}

void TQXHexView::UpdateScrollBars() {
  QScrollBar* bar = FMemo.verticalScrollBar();
  const QSignalBlocker block(bar);
  // Rows beyond an int's range scroll in steps of several rows.
  const std::int64_t rows = RowCount();
  const int page = RowsInView();
  const std::int64_t maximum = std::max<std::int64_t>(0, rows - page);
  bar->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, INT32_MAX)));
  bar->setPageStep(page);
  bar->setSingleStep(1);
  bar->setValue(static_cast<int>(std::min<std::int64_t>(FTopRow, INT32_MAX)));
  FMemo.setVerticalScrollBarPolicy(maximum > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TQXHexView::Wheel(int rows) { SetTopRow(FTopRow + rows); }

QRect TQXHexView::CaretCellRect() const {
  const int left = FAnsiActive ? FAnsiRect.left() + FAnsiCurX * FCharWidth : FHexRect.left() + FHexCurX * FCharWidth;
  const int top = static_cast<int>(FAnsiCurY - FTopRow) * FCharHeight + FRulerHeight;
  return {left - FMemo.LeftCol() * FCharWidth, top, FCharWidth, FCharHeight};
}

void TQXHexView::Paint(QPainter& painter, const QRect& clip) {
  const QFont font = hexFont(FMemo);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  LayoutAreas(std::max(1, metrics.horizontalAdvance(QLatin1Char('F'))), std::max(1, metrics.height()));
  if (FUpdateSelection) {
    FUpdateSelection = false;
    SetSelection();
  }
  const QColor background = hexColor(FMemo.BkColor());
  const QColor gutter = hexColor(FMemo.HexGutterColor());
  const QColor gutterText = hexColor(FMemo.HexGutterTextColor());
  const QColor hexText = hexColor(FMemo.HexTextColor());
  const QColor ansiText = hexColor(FMemo.HexAnsiColor());
  const QColor selBk = hexColor(FMemo.SelBkColor());
  const QColor selText = hexColor(FMemo.SelColor());
  // The area without the caret shows its selection paler.
  QColor selBkOther = selBk;
  selBkOther.setAlpha(110);
  const int cw = FCharWidth, ch = FCharHeight, ascent = metrics.ascent();
  const int shift = FMemo.LeftCol() * cw;
  const QRect whole = FMemo.viewport()->rect();
  painter.fillRect(whole.intersected(clip), background);
  painter.fillRect(QRect(0, FRect.top(), 9 * cw + cw / 2, whole.height()), gutter);

  const hexview::THexLayout layout = Layout();
  const hexview::TQXHexUnits units = Units();
  const int w = hexview::HexAreaWidth(layout);
  const std::int64_t a = std::min(SelStartOffset(), SelEndOffset());
  const std::int64_t b = std::max(SelStartOffset(), SelEndOffset());
  hexview::THexRowCursor cursor;
  const int rows = RowsInView() + 1;
  for (int i = 0; i < rows; ++i) {
    const std::int64_t row = FTopRow + i;
    const int y = FRect.top() + i * ch;
    const hexview::THexRow built = units.BuildRow(row, layout, FTextAsAscii, cursor);
    if (built.Filled == 0 && row * FBytesPerRow > units.Count()) break;
    if (row == FAnsiCurY) painter.fillRect(QRect(0, y, 9 * cw + cw / 2, ch), hexColor(FMemo.HexGutterCurrentLineColor()));
    const std::u16string& d = built.Display;
    const std::size_t hexStart = 10, glyphStart = 12 + static_cast<std::size_t>(w);
    const std::size_t extra = d.size() > glyphStart + static_cast<std::size_t>(FBytesPerRow)
                                  ? d.size() - glyphStart - static_cast<std::size_t>(FBytesPerRow)
                                  : 0;  // addresses wider than eight digits
    painter.setPen(gutterText);
    painter.drawText(0, y + ascent, QString::fromStdU16String(d.substr(0, hexStart + extra)));
    // Selected units of this row.
    const std::int64_t first = row * FBytesPerRow;
    const int s0 = static_cast<int>(std::clamp<std::int64_t>(a - first, 0, FBytesPerRow));
    const int s1 = static_cast<int>(std::clamp<std::int64_t>(b - first, 0, FBytesPerRow));
    QRect selectedHex;
    if (s1 > s0) {
      const int h1 = hexview::HexColumnFromUnit(layout, s0);
      const int h2 = s1 >= FBytesPerRow ? w + 1 : hexview::HexColumnFromUnit(layout, s1);
      selectedHex = QRect(FHexRect.left() + h1 * cw - shift, y, (h2 - h1) * cw, ch);
      painter.fillRect(selectedHex, FAnsiActive ? selBkOther : selBk);
      painter.fillRect(QRect(FAnsiRect.left() + s0 * cw - shift, y, (s1 - s0) * cw, ch), FAnsiActive ? selBk : selBkOther);
    }
    const QString hexArea = QString::fromStdU16String(d.substr(hexStart + extra, static_cast<std::size_t>(w)));
    painter.setPen(hexText);
    painter.drawText(FHexRect.left() - shift, y + ascent, hexArea);
    if (!selectedHex.isEmpty() && !FAnsiActive) {
      // Selected digits in the selection's text colour.
      painter.save();
      painter.setClipRect(selectedHex);
      painter.setPen(selText);
      painter.drawText(FHexRect.left() - shift, y + ascent, hexArea);
      painter.restore();
    }
    // One glyph per cell: a proportional fallback glyph must not push the others.
    for (int k = 0; k < built.Filled; ++k) {
      painter.setPen(k >= s0 && k < s1 && FAnsiActive ? selText : ansiText);
      painter.drawText(FAnsiRect.left() + k * cw - shift, y + ascent, QString(QChar(d[glyphStart + extra + static_cast<std::size_t>(k)])));
    }
    if (built.Filled < FBytesPerRow) break;
  }

  // The ruler row.
  painter.fillRect(QRect(0, 0, whole.width(), FRulerHeight), gutter);
  painter.setPen(gutterText);
  painter.drawText(0, 3 + ascent, layout.Binary ? QStringLiteral(" 8bit") : QStringLiteral(" 16bit"));
  painter.drawText(FHexRect.left() - shift, 3 + ascent, QString::fromStdU16String(FRulerString));
  painter.drawText(FAnsiRect.left() - shift, 3 + ascent, FTextAsAscii ? QStringLiteral("ASCII") : QStringLiteral("ANSI"));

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
      painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
}

void TQXHexView::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  if (Button != Qt::LeftButton) return;
  FX = X, FY = Y;
  const int cw = std::max(1, FCharWidth);
  const int x = X + FMemo.LeftCol() * cw;
  const std::int64_t row = FTopRow + std::max(0, Y - FRulerHeight) / std::max(1, FCharHeight);
  int col = 0;
  if (x >= FAnsiRect.left() - cw) {
    FAnsiActive = true;
    col = std::clamp((x - FAnsiRect.left() + cw / 2) / cw, 0, FBytesPerRow);
  } else {
    FAnsiActive = false;
    col = std::clamp(hexview::UnitFromHexColumn(Layout(), (x - FHexRect.left()) / cw), 0, FBytesPerRow);
  }
  const std::int64_t offset = std::min(row * FBytesPerRow + std::min(col, FBytesPerRow - 1) + (col == FBytesPerRow ? 1 : 0),
                                       ClampForMove(row * FBytesPerRow + col, true));
  PlaceCaret(offset, (Shift & Qt::ShiftModifier) != 0);
  FLeftButtonDown = true;
  Changed(false);
}

void TQXHexView::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
  if (!FLeftButtonDown) return;
  if (std::abs(X - FX) < 3 && std::abs(Y - FY) < 3) return;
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

void TQXHexView::MouseUp(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/, int /*X*/, int /*Y*/) {
  FLeftButtonDown = false;
  FScrollTimer.stop();
}

void TQXHexView::OnTimer() {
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
