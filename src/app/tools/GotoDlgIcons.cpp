/** @file GotoDlgIcons.cpp */
#include "app/tools/GotoDlgIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace wexo::app {

namespace {

/** The pictures of the tool buttons, after those of the lists. */
constexpr int kToolIconBase = 16;

/** Draws the picture on a 16 x 16 grid scaled to the size asked for, so that no size blurs. */
class TGotoIconEngine final : public QIconEngine {
public:
  // One number covers both sets of pictures: below kToolIconBase it is a TGotoIconKind, from there
  // on a TToolIconKind moved up by the base.
  explicit TGotoIconEngine(int kind) : FKind(kind) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The translation comes before the scaling, or the offset would be scaled too. For a 32 x 32
    // rectangle the factor is 2, so a pen of 0.8 becomes 1.6 pixels wide.
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    const bool disabled = mode == QIcon::Disabled;
    // A disabled icon has all its colours replaced by one grey. The other modes, selected
    // included, use the normal colours.
    const auto tone = [disabled](QColor color) { return disabled ? QColor(160, 160, 160) : color; };
    if (FKind >= kToolIconBase) {
      PaintToolIcon(*painter, static_cast<TToolIconKind>(FKind - kToolIconBase), tone);
      // This branch leaves early, so it needs its own restore() to match the save() above.
      painter->restore();
      return;
    }
    switch (static_cast<TGotoIconKind>(FKind)) {
      case TGotoIconKind::Function: {
        // A box seen from a corner: a unit of code.
        QPainterPath top;
        // The three faces meet at (8, 7.5). They share their edges exactly, and the shades darken
        // from the top to the right face to give depth.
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
        // The notch reaches 4 units up from the lower edge, in the middle between the two tips.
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
        // Drawn after the bar to cover its left end: the dot spans 1 to 8 across and the bar
        // starts at 5. Both are centred on a height of 8.
        painter->drawEllipse(QPointF(4.5, 8), 3.5, 3.5);
        break;
      }
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    // A new pixmap has undefined content, so it is cleared before the picture is drawn over it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }

  // The kind is the engine's whole state, so a new engine with the same number is a full copy. The
  // caller owns it.
  [[nodiscard]] QIconEngine* clone() const override { return new TGotoIconEngine(FKind); }

private:
  // A template because tone is a lambda, whose type has no name. The painter must already be
  // scaled to the 16 x 16 grid, and the caller saves and restores it.
  template <class Tone>
  static void PaintToolIcon(QPainter& painter, TToolIconKind kind, const Tone& tone) {
    switch (kind) {
      case TToolIconKind::Favorites: {
        // A five-pointed star.
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
          // Ten points, 36 degrees apart, alternate between the outer and the inner radius. The
          // first is at -90 degrees, which is the top because y grows downwards: (8, 1.6). The
          // centre lies at 8.6 and not at 8, because the lower tips reach only to about 14.3; this
          // leaves nearly equal space above and below.
          const double angle = -M_PI / 2 + i * M_PI / 5;
          const double radius = i % 2 == 0 ? 7.0 : 2.9;
          const QPointF point(8 + radius * std::cos(angle), 8.6 + radius * std::sin(angle));
          if (i == 0) star.moveTo(point);
          else star.lineTo(point);
        }
        star.closeSubpath();
        painter.setPen(QPen(tone(QColor(150, 100, 0)), 0.8));
        painter.setBrush(tone(QColor(250, 200, 40)));
        painter.drawPath(star);
        break;
      }
      case TToolIconKind::Add:
      case TToolIconKind::Remove: {
        // A plus in green, a minus in red, as thick bars with rounded ends.
        const bool add = kind == TToolIconKind::Add;
        painter.setPen(QPen(tone(add ? QColor(30, 110, 40) : QColor(140, 30, 30)), 0.8));
        painter.setBrush(tone(add ? QColor(70, 170, 80) : QColor(220, 70, 60)));
        QPainterPath bars;
        bars.addRoundedRect(QRectF(2.5, 6.5, 11, 3), 1, 1);
        if (add) bars.addRoundedRect(QRectF(6.5, 2.5, 3, 11), 1, 1);
        // The bars of the plus overlap in the middle; simplified() merges them into a path without
        // intersecting edges.
        painter.drawPath(bars.simplified());
        break;
      }
    }
  }

  int FKind;
};

}  // namespace

QIcon GotoListIcon(TGotoIconKind kind) {
  // Built at the first call and kept; each QIcon owns its engine. The value of kind is the index,
  // so the order here must follow the enumeration, and a new kind needs an entry here.
  static const QIcon icons[] = {QIcon(new TGotoIconEngine(static_cast<int>(TGotoIconKind::Function))),
                                QIcon(new TGotoIconEngine(static_cast<int>(TGotoIconKind::Bookmark))),
                                QIcon(new TGotoIconEngine(static_cast<int>(TGotoIconKind::Linemark)))};
  return icons[static_cast<int>(kind)];
}

QIcon ToolButtonIcon(TToolIconKind kind) {
  static const QIcon icons[] = {QIcon(new TGotoIconEngine(kToolIconBase + static_cast<int>(TToolIconKind::Favorites))),
                                QIcon(new TGotoIconEngine(kToolIconBase + static_cast<int>(TToolIconKind::Add))),
                                QIcon(new TGotoIconEngine(kToolIconBase + static_cast<int>(TToolIconKind::Remove)))};
  // The index is the plain kind, without kToolIconBase; the base matters only inside the engine.
  return icons[static_cast<int>(kind)];
}

}  // namespace wexo::app
