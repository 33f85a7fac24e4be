/** @file Input.h
 *  The state of the mouse and the keyboard, and bringing a window to the front. */
#pragma once

class QWidget;

namespace wexo::platform::qt {

/** Whether the desktop swapped the mouse buttons. The framework already reports the primary
 *  button as the left one, so nothing needs swapping here. */
[[nodiscard]] constexpr bool mouseButtonsSwapped() noexcept { return false; }
/** True while the primary mouse button is held. */
[[nodiscard]] bool isPrimaryMouseButtonDown();
/** True while a Ctrl key is held, asked of the window system at this moment. */
[[nodiscard]] bool isControlKeyDown();

/** Restores a minimised window, raises it and asks for it to become the active window. The
 *  desktop may refuse the focus to a program the user is not using; the window then asks for
 *  attention instead. */
void bringWindowToFront(QWidget* window);

}  // namespace wexo::platform::qt
