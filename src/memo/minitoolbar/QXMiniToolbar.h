/** @file QXMiniToolbar.h
 *  The mini toolbar: twelve common commands over a fresh mouse selection. It closes 2 s after it
 *  shows unless the pointer enters it, stays while the pointer is inside, and closes 0.5 s after
 *  the pointer leaves. A child of its editor, made on first use and hidden (not freed) on close;
 *  its buttons run the window's actions of the same names. */
#pragma once

#include <QTimer>
#include <QWidget>

namespace wexo {

class TQXCustomMemo;

class TMiniToolbar : public QWidget {
public:
  explicit TMiniToolbar(TQXCustomMemo& memo);

  /** Shows the toolbar for a selection that ended at (x, y) of the editor. */
  void ShowAt(int x, int y);
  void CloseToolbar();
  [[nodiscard]] bool MouseOverForm() const noexcept { return FMouseOverForm; }
  [[nodiscard]] int CloseInterval() const noexcept { return FTimer1.isActive() ? FTimer1.interval() : -1; }
  /** One poll of the pointer (the 100 ms timer's step). */
  void InsideFormTimerTimer();

  /** The editor's toolbar when it was made and is shown; null otherwise. */
  static TMiniToolbar* Shown(const TQXCustomMemo& memo);
  /** After a left-button release: shows the toolbar when the editor wants it and has a selection. */
  static void AfterMouseUp(TQXCustomMemo& memo, Qt::MouseButton button, int x, int y);
  /** A key or a click in the editor closes a shown toolbar. */
  static void CloseShown(const TQXCustomMemo& memo);

private:
  TQXCustomMemo& FMemo;
  QTimer FTimer1;          // closes the toolbar
  QTimer FInsideFormTimer; // polls the pointer
  bool FMouseOverForm = false;
};

}  // namespace wexo
