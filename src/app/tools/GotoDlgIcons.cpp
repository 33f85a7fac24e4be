/** @file GotoDlgIcons.cpp */
#include "app/tools/GotoDlgIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace wexo::app {

namespace {

/** Draws the picture on a 16 x 16 grid scaled to the size asked for, so that no size blurs. */
class TGotoIconEngine final : public QIconEngine {
public:
  explicit TGotoIconEngine(TGotoIconKind kind) : FKind(kind) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    const bool disabled = mode == QIcon::Disabled;
    const auto tone = [disabled](QColor color) { return disabled ? QColor(160, 160, 160) : color; };
    switch (FKind) {
      case TGotoIconKind::Function: {
        // A box seen from a corner: a unit of code.
        QPainterPath top;
        top.moveTo(8, 1.5);
        top.lineTo(14, 4.5);
        top.lineTo(8, 7.5);
        top.lineTo(2, 4.5);
        top.closeSubpath();
        QPainterPath left;
        left.moveTo(2, 4.5);
        left.lineTo(8, 7.5);
        left.lineTo(8, 14.5);
        left.lineTo(2, 11.5);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(8, 7.5);
        right.lineTo(14, 4.5);
        right.lineTo(14, 11.5);
        right.lineTo(8, 14.5);
        right.closeSubpath();
        painter->setPen(QPen(tone(QColor(74, 40, 120)), 0.8));
        painter->setBrush(tone(QColor(196, 160, 240)));
        painter->drawPath(top);
        painter->setBrush(tone(QColor(142, 92, 204)));
        painter->drawPath(left);
        painter->setBrush(tone(QColor(110, 64, 170)));
        painter->drawPath(right);
        break;
      }
      case TGotoIconKind::Bookmark: {
        // A ribbon with a notch, as a bookmark hangs from a book.
        QPainterPath ribbon;
        ribbon.moveTo(4, 1.5);
        ribbon.lineTo(12, 1.5);
        ribbon.lineTo(12, 14.5);
        ribbon.lineTo(8, 10.5);
        ribbon.lineTo(4, 14.5);
        ribbon.closeSubpath();
        painter->setPen(QPen(tone(QColor(20, 60, 130)), 0.8));
        painter->setBrush(tone(QColor(52, 120, 220)));
        painter->drawPath(ribbon);
        break;
      }
      case TGotoIconKind::Linemark: {
        // A marked line: a bar with a dot at its start.
        painter->setPen(Qt::NoPen);
        painter->setBrush(tone(QColor(120, 120, 120)));
        painter->drawRoundedRect(QRectF(5, 6.5, 10, 3), 1.2, 1.2);
        painter->setPen(QPen(tone(QColor(150, 70, 0)), 0.8));
        painter->setBrush(tone(QColor(250, 150, 30)));
        painter->drawEllipse(QPointF(4.5, 8), 3.5, 3.5);
        break;
      }
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }

  [[nodiscard]] QIconEngine* clone() const override { return new TGotoIconEngine(FKind); }

private:
  TGotoIconKind FKind;
};

}  // namespace

QIcon GotoListIcon(TGotoIconKind kind) {
  static const QIcon icons[] = {QIcon(new TGotoIconEngine(TGotoIconKind::Function)),
                                QIcon(new TGotoIconEngine(TGotoIconKind::Bookmark)),
                                QIcon(new TGotoIconEngine(TGotoIconKind::Linemark))};
  return icons[static_cast<int>(kind)];
}

}  // namespace wexo::app
