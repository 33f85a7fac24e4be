/** @file Caret.h
 *  The text caret: its size, place and visibility as the editor sets them, drawn by the owner's
 *  paint pass as a blinking inverted bar, and reported to input methods so that their windows
 *  open at the caret. Hiding counts, as the desktop caret this stands for does: each Hide needs
 *  a Show before the caret appears again; a new caret starts hidden once. */
#pragma once

#include "platform/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

class QPainter;
class QWidget;

namespace wexo::platform::qt {

class TCaret : public QObject {
  Q_OBJECT

public:
  /** Coordinates are device pixels of `owner` (logical pixels × device pixel ratio). */
  explicit TCaret(QWidget* owner);
  ~TCaret() override;

  /** A caret of this size (at least 1 × 1), hidden until Show. Replaces any earlier one. */
  void Create(int width, int height);
  void Destroy();
  [[nodiscard]] bool Exists() const noexcept { return FExists; }

  /** `rowRepainted`: the owner repaints the caret's whole row anyway (a typed character), so a
   *  move along that row asks for no repaint of its own. */
  void SetPos(int x, int y, bool rowRepainted = false);
  [[nodiscard]] platform::TPoint Pos() const noexcept { return {FRect.Left, FRect.Top}; }
  void Show();
  void Hide();
  /** Created and not hidden: the caret blinks. */
  [[nodiscard]] bool IsShown() const noexcept { return FExists && FHideCount == 0; }
  /** Whether the blink phase draws the caret now. */
  [[nodiscard]] bool IsDrawn() const noexcept { return IsShown() && FBlinkOn; }
  [[nodiscard]] platform::TRect Rect() const noexcept { return FRect; }

  /** Draws the caret when its phase is on; the painter works in the owner's logical pixels. */
  void Paint(QPainter& painter) const;
  /** The answer to the input method's query about the caret (rectangle, position), or an
   *  invalid value for other queries. */
  [[nodiscard]] QVariant InputMethodQuery(Qt::InputMethodQuery query) const;
  /** Milliseconds per half-period; 0 or less: no blinking. The desktop's setting by default. */
  void SetBlinkInterval(int milliseconds);
  [[nodiscard]] int BlinkInterval() const noexcept { return FBlinkInterval; }

private:
  void Toggle();
  void RestartBlink();
  void RepaintArea() const;
  void TellInputMethod() const;
  [[nodiscard]] QRect LogicalRect() const;

  QPointer<QWidget> FOwner;
  QTimer FTimer;
  platform::TRect FRect;
  bool FExists = false;
  int FHideCount = 0;
  bool FBlinkOn = true;
  bool FKeepNextTick = false;  // shown again since the last tick: that tick leaves it drawn
  int FBlinkInterval = 530;
};

}  // namespace wexo::platform::qt
