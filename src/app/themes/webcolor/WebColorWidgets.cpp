/** @file WebColorWidgets.cpp
 *  The colour wheel, value bar and palette grid; see WebColorWidgets.h. */
#include "app/themes/webcolor/WebColorWidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace wexo::webcolor {

// Converts colour numbers holding red in the low byte to and from QColor, and gives three mouse
// controls their drawing and hit testing. Setters store the new state and ask for a repaint
// without a signal; the mouse handlers change the same state and then signal. The wheel and the
// bar do not know each other here, so their owner has to carry hue, saturation and value between
// them. The grid holds colours and a marked index, and derives its rows from its current width.
QColor QColorOfValue(TColorValue color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TColorValue ValueOfQColor(const QColor& color) { return colors::ColorOf(color.red(), color.green(), color.blue()); }

// ---- THsvWheel ---------------------------------------------------------------------------------

THsvWheel::THsvWheel(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(120, 120);
  FState = {0, 0, 255};
}

void THsvWheel::SetState(const THsv255& state) {
  FState = state;
  update();
}

void THsvWheel::SetValue(int value) {
  FState.Val = colors::LimitTo(value, 0, 255);
  update();
}

TColorValue THsvWheel::Color() const noexcept {
  const colors::TRgb c = colors::HsvToRgb(FState.Hue, FState.Sat, FState.Val);
  return colors::ColorOf(c.Red, c.Green, c.Blue);
}

// Measures the point from the centre with y turned upwards; the angle becomes the hue and the
// share of the radius the saturation. On a 204 by 204 wheel the radius is 100, so point (102, 42)
// lies 60 straight up and gives hue 90 and saturation 153.
std::optional<THsv255> THsvWheel::StateAt(QPoint point, bool clampToEdge) const {
  const double radius = std::min(width(), height()) / 2.0 - 2;
  if (radius <= 0) return std::nullopt;
  const double dx = point.x() - width() / 2.0;
  const double dy = height() / 2.0 - point.y();
  const double distance = std::hypot(dx, dy);
  // With clampToEdge a point outside keeps its angle and gets full saturation, so a drag may leave
  // the wheel.
  if (distance > radius && !clampToEdge) return std::nullopt;
  double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
  if (angle < 0) angle += 360;
  THsv255 state;
  // An angle such as 359.7 rounds to 360, which the remainder turns back into hue 0.
  state.Hue = colors::RoundHalfEven(angle) % 360;
  state.Sat = colors::LimitTo(colors::RoundHalfEven(std::min(distance / radius, 1.0) * 255), 0, 255);
  // The wheel has no axis for the value, so a click changes hue and saturation and keeps the
  // value.
  state.Val = FState.Val;
  return state;
}

std::optional<TColorValue> THsvWheel::ColorAt(QPoint point) const {
  const auto state = StateAt(point, false);
  if (!state) return std::nullopt;
  const colors::TRgb c = colors::HsvToRgb(state->Hue, state->Sat, state->Val);
  return colors::ColorOf(c.Red, c.Green, c.Blue);
}

void THsvWheel::paintEvent(QPaintEvent*) {
  // Converting each pixel is costly, so the image is kept until the value or the size changes; a
  // new hue or saturation moves just the marker.
  if (FImageValue != FState.Val || FImageSize != size()) {
    FImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::transparent);
    for (int y = 0; y < height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(FImage.scanLine(y));
      for (int x = 0; x < width(); ++x) {
        const auto state = StateAt(QPoint(x, y), false);
        if (!state) continue;
        const colors::TRgb c = colors::HsvToRgb(state->Hue, state->Sat, state->Val);
        // qRgb sets full alpha, so the pixel is the same in premultiplied form; skipped pixels
        // stay transparent.
        line[x] = qRgb(c.Red, c.Green, c.Blue);
      }
    }
    FImageValue = FState.Val;
    FImageSize = size();
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FImage);
  const double radius = std::min(width(), height()) / 2.0 - 2;
  const double angle = FState.Hue * std::numbers::pi / 180;
  const double r = radius * FState.Sat / 255.0;
  // The inverse of StateAt: y is subtracted because widget coordinates grow downwards.
  const QPointF marker(width() / 2.0 + r * std::cos(angle), height() / 2.0 - r * std::sin(angle));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(FState.Val > 128 ? Qt::black : Qt::white, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(marker, 4, 4);
}

void THsvWheel::TakePoint(QPoint point) {
  const auto state = StateAt(point, true);
  if (!state) return;
  FState = *state;
  update();
  emit Changed();
}

void THsvWheel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Pressed goes out before the state changes, and even when the click lies outside the wheel.
  emit Pressed();
  TakePoint(event->position().toPoint());
}

void THsvWheel::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    TakePoint(event->position().toPoint());
    return;
  }
  // Needs the mouse tracking set in the constructor. Nothing is emitted for points outside the
  // wheel.
  if (const auto color = ColorAt(event->position().toPoint())) emit Hovered(*color);
}

// ---- TValueBar ---------------------------------------------------------------------------------

TValueBar::TValueBar(QWidget* parent) : QWidget(parent) { setMinimumSize(16, 100); }

void TValueBar::SetHueSat(int hue, int sat) {
  FHue = hue;
  FSat = sat;
  update();
}

void TValueBar::SetValue(int value) {
  FValue = colors::LimitTo(value, 0, 255);
  update();
}

void TValueBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // At least 1, so that a bar one pixel high does not divide by zero.
  const int h = std::max(height() - 1, 1);
  for (int y = 0; y < height(); ++y) {
    const int value = 255 - colors::RoundHalfEven(255.0 * y / h);
    const colors::TRgb c = colors::HsvToRgb(FHue, FSat, value);
    painter.setPen(QColor(c.Red, c.Green, c.Blue));
    painter.drawLine(0, y, width() - 6, y);
  }
  const int y = colors::RoundHalfEven((255 - FValue) * h / 255.0);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setBrush(palette().color(QPalette::WindowText));
  const QPoint tip(width() - 6, y);
  painter.drawPolygon(QPolygon({tip, QPoint(width() - 1, y - 4), QPoint(width() - 1, y + 4)}));
}

void TValueBar::TakeY(int y) {
  const int h = std::max(height() - 1, 1);
  // At height 205, y 51 gives 255 - 64 = 191, and painting puts 191 back at y 51. The limit
  // catches drags above or below the bar.
  FValue = colors::LimitTo(255 - colors::RoundHalfEven(255.0 * y / h), 0, 255);
  update();
  emit ValueChanged(FValue);
}

void TValueBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) TakeY(event->position().toPoint().y());
}

void TValueBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) TakeY(event->position().toPoint().y());
}

// ---- TPaletteGrid ------------------------------------------------------------------------------

TPaletteGrid::TPaletteGrid(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TPaletteGrid::SetColors(std::vector<std::optional<TColorValue>> colors) {
  FColors = std::move(colors);
  // A mark past the end of a shorter list is dropped; one still in range stays, whatever colour
  // its cell now has.
  if (FMarked >= static_cast<int>(FColors.size())) FMarked = -1;
  updateGeometry();
  update();
}

void TPaletteGrid::SetCellSize(int size) {
  // The minimum keeps the divisions by FCell valid and leaves some colour inside the cell's
  // margin.
  FCell = std::max(size, 6);
  updateGeometry();
  update();
}

int TPaletteGrid::Columns() const noexcept { return std::max(width() / FCell, 1); }

void TPaletteGrid::SetMarked(int index) {
  FMarked = index;
  update();
}

QRect TPaletteGrid::CellRect(int index) const noexcept {
  const int columns = Columns();
  return {(index % columns) * FCell, (index / columns) * FCell, FCell, FCell};
}

int TPaletteGrid::CellAt(QPoint point) const noexcept {
  // Integer division rounds towards zero, so without this test x = -5 would land in column 0.
  if (point.x() < 0 || point.y() < 0) return -1;
  const int column = point.x() / FCell;
  // The strip right of the last full column belongs to no cell: at width 100 and cell size 16, x
  // from 96 on is refused.
  if (column >= Columns()) return -1;
  const int index = (point.y() / FCell) * Columns() + column;
  return index < static_cast<int>(FColors.size()) ? index : -1;
}

QSize TPaletteGrid::sizeHint() const {
  // Asks for at least 18 columns; 234 colours then need (234 + 17) / 18 = 13 rows.
  const int columns = std::max(width() / FCell, 18);
  const int rows = (static_cast<int>(FColors.size()) + columns - 1) / std::max(columns, 1);
  return {columns * FCell, std::max(rows, 1) * FCell};
}

void TPaletteGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < static_cast<int>(FColors.size()); ++i) {
    const QRect cell = CellRect(i).adjusted(1, 1, -1, -1);
    const auto& color = FColors[static_cast<std::size_t>(i)];
    if (color) {
      painter.fillRect(cell, QColorOfValue(*color));
    } else {
      painter.fillRect(cell, palette().color(QPalette::Base));
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(cell.topLeft(), cell.bottomRight());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
  }
  if (FMarked >= 0 && FMarked < static_cast<int>(FColors.size())) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Drawn after the cells so that no neighbour paints over the thicker frame.
    painter.drawRect(CellRect(FMarked).adjusted(1, 1, -1, -1));
  }
}

void TPaletteGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  emit Pressed();
  const int index = CellAt(event->position().toPoint());
  if (index < 0) return;
  // The mark is set before CellChosen, so a receiver that reads Marked() gets the new cell.
  SetMarked(index);
  emit CellChosen(index);
}

void TPaletteGrid::mouseMoveEvent(QMouseEvent* event) { emit Hovered(CellAt(event->position().toPoint())); }

}  // namespace wexo::webcolor
