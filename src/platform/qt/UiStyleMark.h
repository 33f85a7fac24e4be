/** @file UiStyleMark.h
 *  Which user-interface style is active, for windows that colour themselves by it (hints,
 *  dialogs) in layers that cannot ask the style registry: whoever activates a style names it in
 *  an application property. */
#pragma once

namespace wexo::platform::qt {

/** The application property naming the active user-interface style; unset or "Windows" is the
 *  desktop's own look. */
inline constexpr char kUiStyleProperty[] = "wexoUiStyle";

/** Whether one of the program's own interface styles is active rather than the desktop's look. */
[[nodiscard]] bool OwnUiStyleActive();

}  // namespace wexo::platform::qt
