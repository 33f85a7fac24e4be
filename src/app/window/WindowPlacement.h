/** @file WindowPlacement.h
 *  Where the main window opens: the rectangle stored at the last close, brought onto a monitor
 *  that is attached now. The rectangle is the client area's (without the window manager's frame),
 *  both when it is stored and when it is restored, so the window opens where it was left. */
#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace wexo::app {

/** The smallest window a settings file may give. */
inline constexpr int kMinWindowWidth = 200;
inline constexpr int kMinWindowHeight = 150;

/** The rectangle the window takes for the stored one (left, top, width, height of the client
 *  area) on the monitors `screens` (their geometries; `primary` indexes the one a window goes to
 *  when it lies on none). A window lies on a monitor when its top-left corner does and at least
 *  100 pixels of it to the right and below; otherwise each coordinate that falls outside the
 *  chosen monitor takes that monitor's edge. Width and height are bounded by the minimum above
 *  and by that monitor's size. Without monitors the stored rectangle comes back bounded only by
 *  the minimum. */
[[nodiscard]] QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens, int primary);

/** Once the window manager has framed the shown window, moves it down as far as its title bar
 *  would lie above the top of its monitor's work area, where it could not be grabbed. The frame's
 *  size is known only then, so a short watch over the window's first second does this. */
void KeepTitleBarOnScreen(QWidget& window);

}  // namespace wexo::app
