/** @file QXDocumentMap.cpp
 *  The document map strip and its preview window. The map reads only the rows it shows: its
 *  paint does not grow with the document. Scrolling repaints it at once; edits repaint it when
 *  typing pauses, so a key costs the map nothing: an editor row repainted under the strip only
 *  draws the map's kept picture again. */
#include "memo/docmap/QXDocumentMap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "platform/qt/Colors.h"

namespace wexo {

namespace {

QColor mapColor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

QColor blend(const QColor& a, const QColor& b, int percentB) {
  auto mix = [percentB](int x, int y) { return (x * (100 - percentB) + y * percentB) / 100; };
  return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

QColor inkOn(const QColor& background) { return background.lightness() > 128 ? QColor(60, 60, 60) : QColor(200, 200, 200); }

constexpr int kMapFirstColumn = 3;  // after two background columns and the left border
constexpr int kMapRowChars = 400;   // characters of a row the map draws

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
  const QColor background = mapColor(FOwner.BkColor());
  painter.fillRect(rect(), background);
  QFont font = FOwner.Font();
  font.setPointSize(std::max(font.pointSize() - 2, 8));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int h = std::max(1, metrics.height());
  const int rows = height() / h;
  const int count = FOwner.Lines().Count();
  const int first = std::max(0, FCurrentLine - rows / 2);
  painter.setPen(inkOn(background));
  for (int i = 0; i < rows && first + i < count; ++i) {
    const std::u16string_view row = FOwner.Lines().GetLineView(first + i);
    const std::u16string_view shown = row.substr(0, std::min<std::size_t>(row.size(), kMapRowChars));
    if (first + i == FCurrentLine) painter.fillRect(QRect(0, i * h, width(), h), blend(background, QColor(128, 128, 128), 20));
    painter.drawText(4, i * h + metrics.ascent(), QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())));
  }
  painter.setPen(blend(background, QColor(128, 128, 128), 80));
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
    FPictureStale = true;
    update();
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
  const QRect port = FMemo.viewport()->geometry();
  const int width = std::min(port.width(), FMemo.DocumentMapStripWidth() -
                                               (FMemo.verticalScrollBar()->isVisible() ? FMemo.verticalScrollBar()->width() : 0));
  setGeometry(port.right() + 1 - width, port.top(), width, port.height());
  show ? QWidget::show() : hide();
  raise();
}

docmap::TMapBar TQXDocumentMap::Bar() const {
  docmap::TMapBar bar;
  bar.Maximum = FMemo.Lines().Count();
  bar.Page = std::max(1, FMemo.VisibleRowMax());
  bar.Position = FMemo.TopLine();
  return bar;
}

TQXDocumentMap::TPictureKey TQXDocumentMap::PictureKey() const {
  TPictureKey key;
  key.Size = size();
  key.Ratio = devicePixelRatioF();
  key.TopLine = FMemo.TopLine();
  key.Page = FMemo.VisibleRowMax();
  key.Rows = FMemo.Lines().Count();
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
    FPicture = QImage(size() * devicePixelRatioF(), QImage::Format_RGB32);
    FPicture.setDevicePixelRatio(devicePixelRatioF());
    QPainter picture(&FPicture);
    PaintPicture(picture);
    FPictureKey = key;
    FPictureStale = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FPicture);
}

void TQXDocumentMap::PaintPicture(QPainter& painter) {
  const QColor background = mapColor(FMemo.DocumentMapBkColor());
  painter.fillRect(rect(), background);
  const int dpi = FMemo.CurrentDPI() > 0 ? FMemo.CurrentDPI() : 96;
  FLineHeight = std::max(1, docmap::MapFontHeight(FMemo.DocumentMapFontSize(), width(), dpi));
  const docmap::TMapBar bar = Bar();
  FTopLine = docmap::MapTopLine(bar, height(), FLineHeight);
  const int right = width() - 1;
  const QColor ink = inkOn(background);
  const int count = FMemo.Lines().Count();
  const int rows = height() / FLineHeight + 1;
  // Tiny rows draw each run of visible characters as a bar; larger ones draw the text.
  const bool asText = FLineHeight >= 6;
  QFont font = FMemo.Font();
  font.setPixelSize(FLineHeight);
  const QFontMetrics metrics(font);
  const double cell = asText ? std::max(1, metrics.horizontalAdvance(QLatin1Char('W'))) : std::max(1.0, FLineHeight * 0.6);
  painter.setFont(font);
  QColor barInk = ink;
  barInk.setAlpha(150);
  for (int i = 0; i < rows && FTopLine + i < count; ++i) {
    const int line = FTopLine + i;
    const int y = i * FLineHeight;
    const std::u16string_view row = FMemo.Lines().GetLineView(line);
    const std::u16string_view shown = row.substr(0, std::min<std::size_t>(row.size(), kMapRowChars));
    const double left = kMapFirstColumn + 2;
    if (asText) {
      painter.setPen(ink);
      painter.drawText(QPointF(left, y + metrics.ascent()), QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())));
      continue;
    }
    const int tab = std::max(1, FMemo.TabSize());
    int column = 0;
    int runStart = -1;
    const int h = std::max(1, FLineHeight - (FLineHeight > 2 ? 1 : 0));
    for (std::size_t k = 0; k <= shown.size(); ++k) {
      const bool blank = k == shown.size() || shown[k] == u' ' || shown[k] == u'\t';
      if (blank && runStart >= 0) {
        painter.fillRect(QRectF(left + runStart * cell, y, (column - runStart) * cell, h), barInk);
        runStart = -1;
      }
      if (k == shown.size()) break;
      if (!blank && runStart < 0) runStart = column;
      column = shown[k] == u'\t' ? (column / tab + 1) * tab : column + 1;
      if (left + column * cell > right) break;
    }
  }
  // The frame around the rows in view.
  FPageStartTop = std::max(0, (bar.Position - FTopLine) * FLineHeight);
  const int pageBottom = FPageStartTop + (bar.Page + 1) * FLineHeight;
  QColor fill = blend(background, mapColor(FMemo.DocumentMapPageColorBk()), 50);
  fill.setAlpha(70);
  const QRect frame(kMapFirstColumn, FPageStartTop, right - kMapFirstColumn, std::max(1, pageBottom - FPageStartTop));
  painter.fillRect(frame, fill);
  painter.setPen(mapColor(FMemo.DocumentMapPageColor()));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setPen(blend(background, QColor(128, 128, 128), 80));
  painter.drawLine(1, 0, 1, height());
  painter.drawLine(right, 0, right, height());
  FPaintedTopLine = FMemo.TopLine();
  FPaintedRows = count;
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
  const int line = FTopLine + y / std::max(1, FLineHeight);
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
    // A scroll moves the frame now; an edit waits for typing to pause.
    if (FMemo.TopLine() != FPaintedTopLine || FMemo.Lines().Count() != FPaintedRows) {
      FPictureStale = true;
      update();
    } else {
      FIdleTimer.start();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace wexo
