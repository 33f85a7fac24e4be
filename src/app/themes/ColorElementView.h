/** @file ColorElementView.h
 *  The theme manager's element list as a widget: one owner-drawn row per colour element with
 *  its swatches, check boxes, radio circles and selectors (placed by ElementControls, so that a
 *  control is hit where it is drawn), a hint for the control under the mouse, and a signal for
 *  a click on a control. What a click does is the dialog's. Also the small painters the list
 *  shares with the dialog's previews. Main thread only. */
#pragma once

#include <QAbstractScrollArea>

#include <vector>

#include "app/themes/ColorElementList.h"

class QPainter;

namespace wexo::app {

/** A check box of side `cell`, ticked when `checked`. */
void DrawElementCheckBox(QPainter& painter, const QRect& cell, bool checked, const QColor& fill, const QColor& frame,
                         const QColor& mark);
/** A radio circle, dotted when `checked`. */
void DrawElementRadio(QPainter& painter, const QRect& cell, bool checked, const QColor& fill, const QColor& frame,
                      const QColor& mark);
/** A fold glyph of `style` (-1 a bare sign, 0..13 the gutter's styles) in the square `cell`;
 *  `collapsed` draws the closed form. `own` is the glyph colour of the styles that take the
 *  margin colour, `themed` the colour of those that follow the user-interface style. */
void DrawFoldGlyph(QPainter& painter, const QRect& cell, int style, bool collapsed, const QColor& own,
                   const QColor& themed);

class TColorElementListView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TColorElementListView(QWidget* parent = nullptr);

  /** Shows these rows; with `highlighterChosen` the marker column is live. */
  void SetRows(std::vector<TColorElement> rows, bool highlighterChosen);
  [[nodiscard]] std::vector<TColorElement>& Rows() noexcept { return FRows; }
  [[nodiscard]] const std::vector<TColorElement>& Rows() const noexcept { return FRows; }
  [[nodiscard]] bool HighlighterChosen() const noexcept { return FHighlighterChosen; }

  /** Column widths after "Element", which takes the rest. */
  void SetColumnWidths(int element, int color, int background, int font);
  [[nodiscard]] TElementListMetrics Metrics() const;
  [[nodiscard]] const TElementLabels& Labels() const noexcept { return FLabels; }
  [[nodiscard]] int RowHeight() const;
  /** The row's rectangle in viewport coordinates. */
  [[nodiscard]] QRect RowRect(int index) const;
  [[nodiscard]] int RowAt(const QPoint& viewportPoint) const;
  /** The viewport point at the centre of the control with hit code `code` in row `index`; an
   *  invalid point when the row has no such control. */
  [[nodiscard]] QPoint ControlCentre(int index, int code) const;
  /** Repaints one row. */
  void UpdateRow(int index);

signals:
  /** A control of a row was clicked (any mouse button). */
  void ElementClicked(int row, int code);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateScrollRange();
  void DrawRow(QPainter& painter, int index, const QRect& rect);

  std::vector<TColorElement> FRows;
  bool FHighlighterChosen = false;
  int FWidths[4] = {0, 60, 80, 190};
  TElementLabels FLabels;
  int FHintCode = -1;
};

}  // namespace wexo::app
