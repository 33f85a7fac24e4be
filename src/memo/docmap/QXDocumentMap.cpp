/** @file QXDocumentMap.cpp
 *  The document map strip and its preview window. The map reads only the rows it shows: its
 *  paint does not grow with the document. Scrolling repaints it at once; edits repaint it when
 *  typing pauses, so a key costs the map nothing: an editor row repainted under the strip only
 *  draws the map's kept picture again. Its rows are drawn by the editor's line painter in their
 *  syntax colours, from the lexer states the rows store (see QXDocumentMapRows.h). */
#include "memo/docmap/QXDocumentMap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/docmap/QXDocumentMapRows.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Colors.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/undo/QXUndo.h"

namespace wexo {

namespace {

QColor mapColor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

QColor blend(const QColor& a, const QColor& b, int percentB) {
  auto mix = [percentB](int x, int y) { return (x * (100 - percentB) + y * percentB) / 100; };
  return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

constexpr int kMapFirstColumn = 3;  // after two background columns and the left border
constexpr int kMapChangeBarWidth = 2;

std::uint64_t mixStamp(std::uint64_t seed, std::uint64_t value) noexcept {
  return (seed ^ (value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2))) * 0xFF51AFD7ED558CCDULL;
}

}  // namespace

// ---- The preview ------------------------------------------------------------------------------

TQXDocumentMapPreviewWindow::TQXDocumentMapPreviewWindow(TQXCustomMemo& owner)
    : QWidget(owner.window(), Qt::ToolTip | Qt::FramelessWindowHint), FOwner(owner) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  resize(100, 50);
}

void TQXDocumentMapPreviewWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const TColor background = FOwner.BkColor();
  painter.fillRect(rect(), mapColor(background));
  if (FOwner.Closing()) return;
  QFont font = FOwner.Font();
  font.setPointSize(std::max(font.pointSize() - 2, 8));
  const QFontMetrics metrics(font);
  docmap::TMapRowMetrics rows;
  rows.Font = font;
  rows.CharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
  rows.TabWidth = rows.CharWidth * std::max(1, FOwner.TabSize());
  rows.Ascent = metrics.ascent();
  rows.Bars = false;
  const int h = std::max(1, metrics.height());
  const int n = height() / h;
  const int count = FOwner.Lines().Count();
  const int first = FCurrentLine - n / 2;
  const QRect text = rect().adjusted(3, 2, -2, -2);
  // The hovered row in the middle stands out a little.
  const TColor current = BlendColorsByPercent(background, colors::RGB(128, 128, 128), 80);
  {
    painter.save();
    painter.setClipRect(text);
    std::lock_guard lock(FOwner.Lines().Lock());
    docmap::TMapRowPainter row(FOwner, painter, rows, background);
    for (int i = 0; i <= n; ++i) {
      const int line = first + i;
      const int top = text.top() + i * h;
      if (line < 0 || line >= count) continue;
      row.DrawRow(line, {text.left(), top, text.right() + 1, top + h}, line == FCurrentLine ? current : background);
    }
    painter.restore();
  }
  painter.setPen(mapColor(BlendColorsByPercent(background, colors::RGB(128, 128, 128), 80)));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TQXDocumentMapPreviewWindow::mouseMoveEvent(QMouseEvent* /*event*/) { hide(); }

// ---- The map ----------------------------------------------------------------------------------

TQXDocumentMap::TQXDocumentMap(TQXCustomMemo& memo) : QWidget(&memo), FMemo(memo), FViewport(memo.viewport()) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FPreviewTimer.setInterval(300);
  QObject::connect(&FPreviewTimer, &QTimer::timeout, this, [this] {
    FPreviewTimer.stop();
    if (underMouse()) UpdateDocumentMapPreview(FHoverY);
  });
  FIdleTimer.setSingleShot(true);
  FIdleTimer.setInterval(300);
  QObject::connect(&FIdleTimer, &QTimer::timeout, this, [this] {
    if (FWholeViewPainted) {
      FPictureStale = true;
      update();
    } else {
      RepaintWhenChanged();
    }
  });
  memo.installEventFilter(this);
  FViewport->installEventFilter(this);
  Relayout();
}

TQXDocumentMap::~TQXDocumentMap() {
  delete FPreview;
}

void TQXDocumentMap::Relayout() {
  const bool show = FMemo.ShowDocumentMap() && !FMemo.HexView();
  if (!show) {
    hide();
    HideDocumentMapPreview();
    return;
  }
  setGeometry(WantedGeometry());
  show ? QWidget::show() : hide();
  raise();
}

QRect TQXDocumentMap::WantedGeometry() const {
  const QRect port = FMemo.viewport()->geometry();
  const int width = std::min(port.width(), FMemo.DocumentMapStripWidth() -
                                               (FMemo.verticalScrollBar()->isVisible() ? FMemo.verticalScrollBar()->width() : 0));
  return {port.right() + 1 - width, port.top(), width, port.height()};
}

docmap::TMapBar TQXDocumentMap::Bar() const {
  docmap::TMapBar bar;
  // Rows a fold hides take no place in the map, as in the text.
  bar.Maximum = FMemo.GetVisibleRowCount();
  bar.Page = std::max(1, FMemo.VisibleRowMax());
  bar.Position = FMemo.VertScrollPosition();
  return bar;
}

TQXDocumentMap::TPictureKey TQXDocumentMap::PictureKey() const {
  TPictureKey key;
  key.Size = size();
  key.Ratio = devicePixelRatioF();
  key.MapTop = docmap::MapTopLine(Bar(), height(), MapLineHeight());
  key.Rows = FMemo.Lines().Count();
  key.Shown = FMemo.GetVisibleRowCount();
  key.Folding = FMemo.FoldingActive();
  key.TabSize = FMemo.TabSize();
  key.Dpi = FMemo.CurrentDPI();
  key.FontSize = FMemo.DocumentMapFontSize();
  key.Font = FMemo.Font().key();
  key.Background = FMemo.DocumentMapBkColor();
  key.Page1 = FMemo.DocumentMapPageColor();
  key.Page2 = FMemo.DocumentMapPageColorBk();
  return key;
}

void TQXDocumentMap::paintEvent(QPaintEvent* /*event*/) {
  const TPictureKey key = PictureKey();
  if (FPictureStale || !(key == FPictureKey) || FPicture.isNull()) {
    const QSize pixels = size() * devicePixelRatioF();
    TPictureKey moved = FPictureKey;
    moved.MapTop = key.MapTop;
    // A scroll by fewer rows than the map shows moves the picture and draws the rows it exposes.
    const int diff = key.MapTop - FPictureKey.MapTop;
    const int whole = std::min(static_cast<int>(FRowLines.size()), height() / std::max(1, FLineHeight));
    const bool shift = !FPictureStale && !FPicture.isNull() && moved == key && FPicture.size() == pixels &&
                       devicePixelRatioF() == 1.0 && diff != 0 && std::abs(diff) < whole - 1;
    if (FPicture.size() != pixels) {
      FPicture = QImage(pixels, QImage::Format_RGB32);
      FPicture.setDevicePixelRatio(devicePixelRatioF());
    }
    QPainter picture(&FPicture);
    if (shift) ShiftPicture(picture, diff);
    else PaintPicture(picture);
    FPictureKey = key;
    FPictureStale = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FPicture);
  PaintFrame(painter);
}

void TQXDocumentMap::PaintFrame(QPainter& painter) {
  // The frame around the rows in view, over the rows.
  const docmap::TMapBar bar = Bar();
  const int right = width() - 1;
  FPageStartTop = std::max(0, (bar.Position - FTopLine) * FLineHeight);
  const int pageBottom = FPageStartTop + (bar.Page + 1) * FLineHeight;
  const QColor background = mapColor(FMemo.DocumentMapBkColor());
  QColor fill = blend(background, mapColor(FMemo.DocumentMapPageColorBk()), 50);
  fill.setAlpha(70);
  const QRect frame(kMapFirstColumn, FPageStartTop, right - kMapFirstColumn, std::max(1, pageBottom - FPageStartTop));
  painter.fillRect(frame, fill);
  painter.setPen(mapColor(FMemo.DocumentMapPageColor()));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  DocumentMapRecord& info = FMemo.FDocumentMapInfo;
  info.LineHeight = FLineHeight;
  info.TopLine = FRowLines.empty() ? 0 : FRowLines.front();
  info.PageStartLine = FMemo.TopLine();
  info.PageStartTop = FPageStartTop;
  info.PageEndLine = FMemo.TopLine() + bar.Page;
}

void TQXDocumentMap::PaintBorders(QPainter& painter) {
  const int right = width() - 1;
  painter.setPen(mapColor(BlendColorsByPercent(FMemo.DocumentMapBkColor(), colors::RGB(128, 128, 128), 80)));
  painter.drawLine(1, 0, 1, height());
  painter.drawLine(right, 0, right, height());
}

void TQXDocumentMap::PaintPicture(QPainter& painter) {
  ++FPictureCount;
  FMemo.SetUpdateDocumentMap(false);
  painter.fillRect(rect(), mapColor(FMemo.DocumentMapBkColor()));
  FLineHeight = MapLineHeight();
  FTopLine = docmap::MapTopLine(Bar(), height(), FLineHeight);
  FRowLines.clear();
  FRowPlain.clear();
  // The line painter leaves its pen and brush behind.
  painter.save();
  PaintRows(painter, 0, LineOfOrdinal(FTopLine), height() / FLineHeight + 1);
  painter.restore();
  PaintBorders(painter);
  PictureDrawn();
}

void TQXDocumentMap::ShiftPicture(QPainter& painter, int diff) {
  ++FShiftCount;
  FMemo.SetUpdateDocumentMap(false);
  const int rows = static_cast<int>(FRowLines.size());
  const int moved = std::abs(diff) * FLineHeight;
  const int bytes = static_cast<int>(FPicture.bytesPerLine());
  const int h = FPicture.height();
  painter.end();
  uchar* bits = FPicture.bits();
  if (diff > 0) std::memmove(bits, bits + static_cast<std::ptrdiff_t>(moved) * bytes, static_cast<std::size_t>(h - moved) * bytes);
  else std::memmove(bits + static_cast<std::ptrdiff_t>(moved) * bytes, bits, static_cast<std::size_t>(h - moved) * bytes);
  painter.begin(&FPicture);
  const QColor background = mapColor(FMemo.DocumentMapBkColor());
  FTopLine += diff;
  painter.save();
  if (diff > 0) {
    // The rows below the last kept one; a row the picture showed only in part is drawn again.
    const int kept = std::min(rows, height() / FLineHeight) - diff;
    FRowLines.resize(static_cast<std::size_t>(kept + diff));
    FRowPlain.resize(static_cast<std::size_t>(kept + diff));
    FRowLines.erase(FRowLines.begin(), FRowLines.begin() + diff);
    FRowPlain.erase(FRowPlain.begin(), FRowPlain.begin() + diff);
    painter.fillRect(QRect(0, kept * FLineHeight, width(), height() - kept * FLineHeight), background);
    PaintRows(painter, kept, NextShownLine(FRowLines.back()), height() / FLineHeight + 1 - kept);
  } else {
    // The rows above the first kept one: drawn apart, then put before it.
    const int count = -diff;
    std::vector<int> lines(std::move(FRowLines));
    std::vector<bool> plain(std::move(FRowPlain));
    FRowLines.clear();
    FRowPlain.clear();
    painter.fillRect(QRect(0, 0, width(), moved), background);
    PaintRows(painter, 0, LineOfOrdinal(FTopLine), count);
    const std::size_t keep = std::min(lines.size(), static_cast<std::size_t>(std::max(0, height() / FLineHeight + 1 - count)));
    FRowLines.insert(FRowLines.end(), lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keep));
    FRowPlain.insert(FRowPlain.end(), plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(keep));
  }
  painter.restore();
  PaintBorders(painter);
  PictureDrawn();
}

void TQXDocumentMap::PictureDrawn() {
  FPlainRows = static_cast<int>(std::count(FRowPlain.begin(), FRowPlain.end(), true));
  FPaintedTopLine = FMemo.TopLine();
  FPaintedRows = FMemo.Lines().Count();
  FPictureStamp = ContentStamp();
  FWholeViewPainted = false;
  // Rows drawn plain wait for the worker to store their states; it asks for the map then.
  if (FPlainRows > 0) FMemo.SetUpdateDocumentMap(true);
}

int TQXDocumentMap::MapLineHeight() const {
  const int dpi = FMemo.CurrentDPI() > 0 ? FMemo.CurrentDPI() : 96;
  return std::max(1, docmap::MapFontHeight(FMemo.DocumentMapFontSize(), width(), dpi));
}

void TQXDocumentMap::PaintRows(QPainter& painter, int firstRow, int firstLine, int rowCount) {
  const int right = width() - 1;
  const int count = FMemo.Lines().Count();
  const TColor background = FMemo.DocumentMapBkColor();
  const bool bars = FLineHeight < docmap::kMapTextMinHeight;
  const docmap::TMapRowMetrics metrics = docmap::MapRowMetrics(FMemo.Font(), FLineHeight, FMemo.TabSize(), bars);
  FMemo.FDocumentMapInfo.CharWidth = metrics.CharWidth;
  // With folding, each row keeps a column for it; then its change bar, then its text.
  const int textLeft = kMapFirstColumn + (FMemo.FoldingActive() ? 1 : 0) + kMapChangeBarWidth;
  if (textLeft >= right) return;
  const QColor saved = mapColor(FMemo.LineChangedSavedColor());
  const QColor changed = mapColor(FMemo.LineChangedColor());
  // The rows and their states are read under the store's lock, as the editor's paint reads them.
  std::lock_guard lock(FMemo.Lines().Lock());
  docmap::TMapRowPainter rows(FMemo, painter, metrics, background);
  int line = firstLine;
  for (int i = firstRow; i < firstRow + rowCount && line >= 0 && line < count; ++i) {
    const int top = i * FLineHeight;
    const TAttribute& attributes = FMemo.Lines().GetLineAttribute(line);
    const TColor rowBackground = attributes.Bookmark >= 0 || attributes.Linemark() ? FMemo.BookmarkColor() : background;
    if (attributes.ChangeSaved() || attributes.Changed())
      painter.fillRect(QRect(textLeft - kMapChangeBarWidth, top, kMapChangeBarWidth, FLineHeight),
                       attributes.ChangeSaved() ? saved : changed);
    FRowPlain.push_back(rows.DrawRow(line, {textLeft, top, right, top + FLineHeight}, rowBackground));
    FRowLines.push_back(line);
    const int next = NextShownLine(line);
    if (next != line + 1) rows.Break();
    line = next;
  }
}

int TQXDocumentMap::LineOfOrdinal(int ordinal) const {
  const int count = FMemo.Lines().Count();
  if (ordinal <= 0 || count == 0) return 0;
  if (!FMemo.FoldingActive() || FMemo.Lines().VisibleCount() >= count) return std::min(ordinal, count);
  if (ordinal >= FMemo.Lines().VisibleCount()) return count;
  return FMemo.Lines().GetNextVisibleLine(0, ordinal, true);  // row 0 is never hidden
}

int TQXDocumentMap::NextShownLine(int line) const {
  const TQXMemoStrings& lines = FMemo.Lines();
  const int count = lines.Count();
  const int next = line + 1;
  if (next >= count || !FMemo.FoldingActive() || !lines.GetLineAttribute(next).Hidden()) return next;
  // A folded block: its hidden rows are passed at once, however many.
  if (lines.VisibleRowsBefore(next) >= lines.VisibleCount()) return count;
  return lines.GetNextVisibleLine(line, next, true);
}

int TQXDocumentMap::LineAtRow(int row) const noexcept {
  return row >= 0 && row < static_cast<int>(FRowLines.size()) ? FRowLines[static_cast<std::size_t>(row)] : -1;
}

std::uint64_t TQXDocumentMap::ContentStamp() const {
  std::uint64_t stamp = mixStamp(0, FMemo.InternalUndoList().StateId());
  stamp = mixStamp(stamp, FMemo.FStoreChanges);
  stamp = mixStamp(stamp, static_cast<std::uint64_t>(FMemo.HighlightLine() ? FMemo.CurY() : -1));
  for (const int v : {FMemo.FSelStartX, FMemo.FSelStartY, FMemo.FSelEndX, FMemo.FSelEndY, FMemo.FBkColor,
                      FMemo.BookmarkColor(), FMemo.LineChangedColor(), FMemo.LineChangedSavedColor()})
    stamp = mixStamp(stamp, static_cast<std::uint32_t>(v));
  stamp = mixStamp(stamp, reinterpret_cast<std::uintptr_t>(FMemo.Syntax().Current(TSyntaxSide::Main)));
  const TQXMemoStrings& lines = FMemo.Lines();
  std::lock_guard lock(FMemo.Lines().Lock());
  const int count = lines.Count();
  for (const int line : FRowLines) {
    if (line >= count) break;
    const TAttribute& a = lines.GetLineAttribute(line);
    const std::uint64_t bits = (a.Bookmark >= 0 ? 1u : 0u) | (a.Linemark() ? 2u : 0u) | (a.Changed() ? 4u : 0u) |
                               (a.ChangeSaved() ? 8u : 0u) | (docmap::MapStartStateKnown(FMemo, line) ? 16u : 0u);
    stamp = mixStamp(stamp, (static_cast<std::uint64_t>(line) << 5) | bits);
  }
  return stamp;
}

void TQXDocumentMap::RepaintWhenChanged() {
  if (!isVisible() || FMemo.Closing()) return;
  if (FPictureStale || ContentStamp() != FPictureStamp) {
    FPictureStale = true;
    update();
  } else if (FPlainRows == 0) {
    FMemo.SetUpdateDocumentMap(false);
  }
}

void TQXDocumentMap::ScrollFromDocumentMap(int y) {
  const int n = docmap::ScrollRowsForMapY(Bar(), y, height(), FLineHeight, FPageStartTop);
  if (n != 0) FMemo.DoScroll(Qt::Vertical, n);
  update();
}

void TQXDocumentMap::UpdateDocumentMapPreview(int y) {
  if (FMemo.MapHintCtrl() && !(QApplication::keyboardModifiers() & Qt::ControlModifier)) {
    HideDocumentMapPreview();
    return;
  }
  if (FPreview == nullptr) FPreview = new TQXDocumentMapPreviewWindow(FMemo);
  const int row = y / std::max(1, FLineHeight);
  const int shown = LineAtRow(row);
  // Below the document's end the rows go on one per map row.
  const int line = shown >= 0 ? shown
                              : (FRowLines.empty() ? row : FRowLines.back() + row - static_cast<int>(FRowLines.size()) + 1);
  if (line == FOldDocMapLine && FPreview->isVisible()) return;
  FOldDocMapLine = line;
  FPreview->SetCurrentLine(line);
  const int h = std::max(40, FMemo.height() / 5);
  const int w = std::max(100, FMemo.width() / 2);
  int top = std::max(0, y - h / 2);
  if (top + h > FMemo.height()) top = std::max(0, FMemo.height() - h);
  const QPoint origin = FMemo.mapToGlobal(QPoint(x() - w + 2, top));
  FPreview->setGeometry(origin.x(), origin.y(), w, h);
  if (!FPreview->isVisible()) FPreview->show();
  FPreview->update();
}

void TQXDocumentMap::HideDocumentMapPreview() {
  FPreviewTimer.stop();
  if (FPreview != nullptr && FPreview->isVisible()) FPreview->hide();
  FOldDocMapLine = -1;
}

void TQXDocumentMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  HideDocumentMapPreview();
  FDragging = true;
  ScrollFromDocumentMap(event->position().toPoint().y());
}

void TQXDocumentMap::mouseMoveEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  if (FDragging && (event->buttons() & Qt::LeftButton)) {
    ScrollFromDocumentMap(y);
    return;
  }
  FHoverY = y;
  if (FPreview != nullptr && FPreview->isVisible()) UpdateDocumentMapPreview(y);
  else FPreviewTimer.start();
}

void TQXDocumentMap::mouseReleaseEvent(QMouseEvent* /*event*/) { FDragging = false; }

void TQXDocumentMap::leaveEvent(QEvent* /*event*/) { HideDocumentMapPreview(); }

bool TQXDocumentMap::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::Paint) return false;
  if (watched == &FMemo && type != QEvent::Paint) {
    if (!FMemo.Closing()) Relayout();
  } else if (watched == FViewport && type == QEvent::Paint && isVisible() && !FMemo.Closing()) {
    // A new map width lays the view out again without resizing the editor. (A bar that comes
    // and goes as typing widens a row waits for the editor's own layout: the picture would be
    // drawn anew on a key.)
    if (WantedGeometry().width() != width()) Relayout();
    // A scroll moves the frame now; an edit waits for typing to pause.
    if (FMemo.Lines().Count() != FPaintedRows) {
      FPictureStale = true;
      update();
    } else if (FMemo.TopLine() != FPaintedTopLine) {
      update();  // the frame moves, and the rows with it when the map scrolls
    } else {
      // A paint of the whole view (a theme, a fold, states dropped below an edit) may change
      // any row's look: the map follows when typing pauses.
      if (static_cast<QPaintEvent*>(event)->region().boundingRect().contains(FViewport->rect())) FWholeViewPainted = true;
      FIdleTimer.start();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace wexo
