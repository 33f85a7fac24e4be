/** @file UiStyles.h
 *  The user-interface styles a theme can name: "Windows" (the desktop's own look), Wexo's own
 *  styles, and styles described by files of the Styles folder ("<name>.vsf", a JSON object with
 *  "name", "base" and "palette"), each a Qt style with a palette of its own. Activating one
 *  changes the whole application; the editors draw with their theme colours and are not
 *  touched. Main thread only. */
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

namespace wexo::app {

/** The style that leaves the desktop's look in place. */
inline constexpr QStringView kSystemUiStyle = u"Windows";

class TUiStyles {
public:
  /** The registered style names, "Windows" first. */
  [[nodiscard]] static QStringList Names();
  /** A style of that name is registered (letter case counts, as style names do). */
  [[nodiscard]] static bool Exists(const QString& name);
  /** Makes the style the application's; false (and nothing changed) for an unknown name. */
  static bool Activate(const QString& name);
  /** The style last activated ("Windows" before any). */
  [[nodiscard]] static QString ActiveName();
  /** Whether the active style is one of Wexo's own rather than the desktop's. */
  [[nodiscard]] static bool CustomActive() { return ActiveName() != kSystemUiStyle; }
  /** Registers the style a descriptor file describes, unless a style of the name it records is
   *  registered already; returns that name, or empty for a file that is no style descriptor. */
  static QString LoadStyleFile(const QString& path);
  /** Loads every descriptor of a folder. */
  static void LoadStyleFolder(const QString& folder);
  /** The palette a style gives (the desktop's for "Windows"); an unknown name gives the desktop's. */
  [[nodiscard]] static QPalette PaletteOf(const QString& name);
  /** Whether the desktop's own look is dark (its colour-scheme hint, or its palette drawing light
   *  text on a dark window), whichever style is active now. */
  [[nodiscard]] static bool DesktopIsDark();
};

}  // namespace wexo::app
