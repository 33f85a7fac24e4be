/** @file ColorHint.h
 *  The colour hint: a small borderless popup beside the pointer with a swatch of the colour and
 *  the colour in web, name, rgb, hsv, hsl and decimal notation. A click on a notation writes it in
 *  place of the literal; a click on the swatch opens the host's colour dialog. */
#pragma once

#include <QWidget>

#include <functional>

#include "memo/colors/ColorLiterals.h"

class QLabel;
class QFrame;

namespace wexo {

class TColorHintForm : public QWidget {
  Q_OBJECT
public:
  /** `keyTarget` receives the keys pressed while the popup has them. */
  explicit TColorHintForm(QWidget* keyTarget);

  /** Fills the labels for colour `color` and the record; `fill` is the swatch's brush. */
  void Fill(TColorValue color, TColorValue fill, const TColorHintInfo& info);
  /** Shows the popup with its bottom edge 2 pixels below `pointer` and its left edge 50 pixels
   *  left of it, kept on the screen. */
  void ShowAt(QPoint pointer);

  std::function<void(const QString&)> OnApplyNotation;
  std::function<void()> OnOpenDialog;
  std::function<void()> OnLeave;

  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;
  QLabel* lblWeb = nullptr;
  QLabel* lblHTMLName = nullptr;
  QLabel* lblRGB = nullptr;
  QLabel* lblHSV = nullptr;
  QLabel* lblHSL = nullptr;
  QLabel* lblDec = nullptr;

  /** Whether a label is clickable (not the literal's own notation, not the decimal). */
  [[nodiscard]] bool Clickable(const QLabel* label) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void SetLabelColor(QLabel* label, const QColor& color);
  /** The background, frame and text colours of the active interface style. */
  void ApplyStyleColors();
  QWidget* FKeyTarget = nullptr;
  QColor FHighlightText;
  QColor FText;
};

}  // namespace wexo
