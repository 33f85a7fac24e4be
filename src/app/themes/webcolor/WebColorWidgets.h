/** @file WebColorWidgets.h
 *  The small colour controls of the web colour dialog: the HSV colour wheel, its value bar, and the
 *  grid of palette cells (web-safe and user palette). */
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/themes/webcolor/WebColorNotation.h"

namespace wexo::webcolor {

/** A wheel of hue (angle) and saturation (radius) at one value. Set from code it does not
 *  signal; a click or drag does. */
class THsvWheel : public QWidget {
  Q_OBJECT
public:
  explicit THsvWheel(QWidget* parent = nullptr);
  [[nodiscard]] const THsv255& State() const noexcept { return FState; }
  void SetState(const THsv255& state);
  void SetValue(int value);
  [[nodiscard]] TColorValue Color() const noexcept;
  /** The colour the wheel would take if clicked at a point; none outside the wheel. */
  [[nodiscard]] std::optional<TColorValue> ColorAt(QPoint point) const;
  [[nodiscard]] QSize sizeHint() const override { return {204, 204}; }

signals:
  void Changed();
  void Pressed();
  void Hovered(TColorValue color);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  [[nodiscard]] std::optional<THsv255> StateAt(QPoint point, bool clampToEdge) const;
  void TakePoint(QPoint point);

  THsv255 FState;
  QImage FImage;
  int FImageValue = -1;
  QSize FImageSize;
};

/** A vertical bar of the wheel's colour from full value (top) to black. */
class TValueBar : public QWidget {
  Q_OBJECT
public:
  explicit TValueBar(QWidget* parent = nullptr);
  void SetHueSat(int hue, int sat);
  void SetValue(int value);
  [[nodiscard]] int Value() const noexcept { return FValue; }
  [[nodiscard]] QSize sizeHint() const override { return {22, 204}; }

signals:
  void ValueChanged(int value);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void TakeY(int y);
  int FHue = 0;
  int FSat = 0;
  int FValue = 255;
};

/** Cells of colours in rows; a cell without a colour (an entry that is no colour) is drawn
 *  crossed out. */
class TPaletteGrid : public QWidget {
  Q_OBJECT
public:
  explicit TPaletteGrid(QWidget* parent = nullptr);
  void SetColors(std::vector<std::optional<TColorValue>> colors);
  [[nodiscard]] const std::vector<std::optional<TColorValue>>& Colors() const noexcept { return FColors; }
  void SetCellSize(int size);
  [[nodiscard]] int CellSize() const noexcept { return FCell; }
  /** Cells in one row at the current width. */
  [[nodiscard]] int Columns() const noexcept;
  void SetMarked(int index);
  [[nodiscard]] int Marked() const noexcept { return FMarked; }
  [[nodiscard]] int CellAt(QPoint point) const noexcept;
  [[nodiscard]] QRect CellRect(int index) const noexcept;
  [[nodiscard]] QSize sizeHint() const override;

signals:
  void CellChosen(int index);
  void Pressed();
  void Hovered(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  std::vector<std::optional<TColorValue>> FColors;
  int FCell = 16;
  int FMarked = -1;
};

[[nodiscard]] QColor QColorOfValue(TColorValue color);
[[nodiscard]] TColorValue ValueOfQColor(const QColor& color);

}  // namespace wexo::webcolor
