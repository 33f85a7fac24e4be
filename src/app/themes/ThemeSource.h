/** @file ThemeSource.h
 *  What the appliers need of the theme store: the active section (a missing theme section is
 *  filled from its colour-theme file first) and the defaults that depend on the section or the
 *  theme background. A thin layer, so that the appliers do not depend on how the store is laid
 *  out. */
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

/** The name of the active theme section ("Theme_<theme>" or "Theme_<theme> #<n>"); when the
 *  theme's own section is missing it is imported from its file first. */
[[nodiscard]] std::u16string ActiveThemeSectionPrepared(TCustomIniFile* settings);

/** The background of a transparent selection a section gives when it stores none. */
[[nodiscard]] platform::qt::TColor ThemeDefaultTransparent(std::u16string_view section);

/** The fold-highlight defaults for a theme background: `which` 1 the colour, 2 the background. */
[[nodiscard]] platform::qt::TColor ThemeDefaultFoldHighlight(int which, platform::qt::TColor background);

/** The default colour of group n in a run of numbered groups that starts at `runStart`. */
[[nodiscard]] platform::qt::TColor ThemeGroupPaletteColor(int n, int runStart);

/** The colour-theme file of a theme or of one of its profiles (profile 0: the theme's own), from
 *  the settings folder or the installation; empty when there is none or the name cannot be a
 *  file name. */
[[nodiscard]] QString ThemeFilePath(const QString& theme, int profile);

/** Whether a stored number is a colour at all (plain, no colour, or a known system colour). */
[[nodiscard]] bool ThemeColorValueInRange(long long value);

/** The themes that have a colour-theme file of their own (profiles not counted), sorted. */
[[nodiscard]] QStringList ThemesWithFiles();

/** Fills the section "Theme_<name>" from its colour-theme file when the section is missing
 *  (`name` may carry a profile: "Night #2"); false when nothing was imported. */
bool ImportThemeSectionIfMissing(TCustomIniFile* settings, const QString& name);

}  // namespace wexo::app
