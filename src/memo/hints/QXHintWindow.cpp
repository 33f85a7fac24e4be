/** @file QXHintWindow.cpp
 *  The hint window's drawing. */
#include "memo/hints/QXHintWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/qt/Colors.h"

namespace wexo {

namespace {

QColor ToQ(TColor color) { return platform::qt::toQColor(platform::qt::colorToRGB(color)); }

/** Text output at a top-left point, unclipped, as the window's text calls draw it. */
int DrawAt(QPainter& painter, int x, int y, std::u16string_view text) {
  // Callers measure the next piece from the returned advance, so an empty piece has to report 0
  // and draw nothing.
  if (text.empty()) return 0;
  const QString s = QString::fromStdU16String(std::u16string(text));
  const QFontMetrics metrics(painter.font());
  // The painter takes y as the baseline, so the ascent is added to keep `y` the top edge of the
  // text.
  painter.drawText(x, y + metrics.ascent(), s);
  return metrics.horizontalAdvance(s);
}

}  // namespace

// The ")" is searched only in what is left after the "(" cut, so a ")" before the first "(" does
// not count. "Foo(a, b): int" becomes "a, b)"; a line without either bracket comes back whole.
std::u16string AlternativeHintLine(std::u16string_view line) {
  const std::size_t open = line.find(u'(');
  if (open != std::u16string_view::npos) line = line.substr(open + 1);
  const std::size_t close = line.find(u')');
  if (close != std::u16string_view::npos) line = line.substr(0, close + 1);
  return std::u16string(line);
}

// Hiding the child explicitly keeps Qt from showing it together with its parent; it appears only
// when show() is called on it.
TQXHintWindow::TQXHintWindow(QWidget* owner) : QWidget(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: nothing to erase first
  setFocusPolicy(Qt::NoFocus);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(10);
  setFont(tahoma);
  hide();
}

int TQXHintWindow::TextHeight() const { return QFontMetrics(font()).height(); }

void TQXHintWindow::paintEvent(QPaintEvent* /*event*/) {
  try {
    QPainter painter(this);
    const int count = static_cast<int>(list.size());
    const int th = TextHeight();
    // Keeps the header at one line or more and, from two lines up, leaves a line for the body: 5
    // lines with HeaderNr 9 give 4. An empty list still gives 1, which is why the header loop
    // below is bounded by `count` as well. The field itself is overwritten, so the reduced value
    // also holds for later paints.
    HeaderNr = std::max(std::min(HeaderNr, count - 1), 1);
    const QRect client = rect();
    if (Active == 10) {
      const int band = (th + 4) * HeaderNr;
      painter.fillRect(QRect(0, 0, client.width(), band), ToQ(ColorHeaderBk));
      painter.fillRect(QRect(0, band + 1, client.width(), std::max(0, client.height() - band - 1)), ToQ(ColorBodyBk));
    } else {
      painter.fillRect(client, ToQ(ColorBodyBk));
    }
    painter.setPen(QPen(ToQ(ColorHeaderBk), 1));
    painter.setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel past the rectangle's size, so it is shrunk by one to
    // keep the right and bottom edges visible.
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    QFont normal = font();
    normal.setBold(false);
    QFont bold = normal;
    bold.setBold(true);
    const int ox = 3, oy = 3;
    if (Active != 10) {
      painter.setPen(ToQ(ColorBodyText));
      int x = ox;
      if (Active == 1) {
        painter.setFont(bold);
        const int w = DrawAt(painter, x, oy, part1);
        // The gap of 2 pixels is added only after a piece that has text: a bold part1 40 pixels
        // wide puts the rest at 3 + 40 + 2 = 45, an empty one leaves it at 3.
        if (!part1.empty()) x = ox + w + 2;
        painter.setFont(normal);
        DrawAt(painter, x, oy, part2 + part3);
      } else if (Active == 2) {
        painter.setFont(normal);
        const int w = DrawAt(painter, x, oy, part1);
        if (!part1.empty()) x = ox + w + 2;
        painter.setFont(bold);
        const int w2 = DrawAt(painter, x, oy, part2);
        if (!part2.empty()) x += w2 + 2;
        painter.setFont(normal);
        DrawAt(painter, x, oy, part3);
      } else {
        painter.setFont(normal);
        DrawAt(painter, x, oy, part1 + part2 + part3);
      }
      // The other signatures, each under a separator line.
      painter.setFont(normal);
      int y = th + 4;
      // Starts at 1 because the first signature is already on screen as the three parts. Each
      // further one takes th + 4 pixels, its separator at `y` and its text 2 pixels below.
      for (int i = 1; i < count; ++i) {
        const std::u16string line = AlternativeHintLine(list[static_cast<std::size_t>(i)]);
        painter.setPen(QPen(ToQ(ColorHeaderBk), 1));
        painter.drawLine(1, y, client.width(), y);
        painter.setPen(QColor(80, 80, 80));
        DrawAt(painter, ox, y + 2, line);
        y += th + 4;
      }
      return;
    }
    painter.setFont(normal);
    int y = oy;
    const int step = TextHint ? th : th + 4;
    painter.setPen(ToQ(ColorHeaderText));
    const int header = std::min(HeaderNr, count);
    for (int i = 0; i < header; ++i) {
      DrawAt(painter, ox, y, list[static_cast<std::size_t>(i)]);
      y += step;
    }
    if (TextHint) y += 2;
    painter.setPen(ToQ(ColorBodyText));
    for (int i = HeaderNr; i < count; ++i) {
      // The fill runs from this line down to the window's bottom and the pen stays changed, so
      // every later line is in the code colours too. The loop starts at HeaderNr, so a CodeStart
      // inside the header, or -1, never matches.
      if (i == CodeStart) {
        painter.setPen(ToQ(ColorCodeText));
        painter.fillRect(QRect(QPoint(ox, y), QPoint(client.right(), client.bottom())), ToQ(ColorCodeBk));
      }
      DrawAt(painter, ox, y, list[static_cast<std::size_t>(i)]);
      y += step;
    }
  } catch (...) {
    // A hint that cannot paint stays as it was.
  }
}

// The window does nothing with the click itself; TQXMemoHints connects the signal and gives the
// focus back to the editor.
void TQXHintWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit MouseDown();
}

void TQXHintWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides: the editor keeps its one window.
  event->ignore();
  hide();
}

}  // namespace wexo
