/** @file ThemeTabColours.cpp */
#include "app/themes/ThemeTabColours.h"

#include <QPalette>

#include "app/program/Main.h"
#include "app/themes/UiStyles.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {
namespace tabcolors = platform::qt;
}  // namespace

// Works out the tab colours of a theme by laying its stored keys over defaults that depend on the
// user-interface style. With the system style, an unset or an unknown one, the gradient defaults
// come from the Customize section and then from fixed colours; with a loaded style they come from
// its palette. The highlight colour is lightened for the gradient's start and darkened for its
// end. Lightening rounds to the nearest step: at 40 percent a channel of 100 becomes 100 + (155 *
// 40 + 50) / 100 = 162.
TColor LightenTabColour(TColor colour, int percent) {
  const TColor rgb = tabcolors::colorToRGB(colour);
  const auto channel = [&](int c) { return c + ((255 - c) * percent + 50) / 100; };
  return tabcolors::RGB(channel(tabcolors::GetRValue(rgb)), channel(tabcolors::GetGValue(rgb)), channel(tabcolors::GetBValue(rgb)));
}

TThemeTabColours ThemeTabColours(const TCustomIniFile* settings, const QString& theme, const QString& style,
                                 TColor editorBackground) {
  TThemeTabColours tab;
  // Built from the theme name alone, without a profile number, so all profiles of a theme share
  // one set of tab colours.
  const std::u16string section = u"Theme_" + theme.toStdU16String();
  const auto read = [&](std::u16string_view key, TColor fallback) {
    return settings != nullptr ? settings->ReadInteger(section, key, fallback) : fallback;
  };
  const auto customize = [&](std::u16string_view key, TColor fallback) {
    return settings != nullptr ? settings->ReadInteger(u"Customize", key, fallback) : fallback;
  };
  const bool boldDefault = settings != nullptr && settings->ReadBool(u"Customize", u"BoldFontActiveTab", false);
  // The theme's own key wins over the one in Customize, and bold is off when neither is stored.
  // This holds for both branches below.
  tab.Bold = settings != nullptr ? settings->ReadBool(section, u"BoldFontActiveTab", boldDefault) : boldDefault;
  if (style.isEmpty() || style == kSystemUiStyle || !TUiStyles::Exists(style)) {
    tab.Active = read(u"ActiveEditorTabColor", customize(u"ActiveEditorTabColor", tabcolors::RGB(204, 255, 204)));
    tab.ActiveTo = read(u"ActiveEditorTabColorTo", customize(u"ActiveEditorTabColorTo", tabcolors::RGB(255, 255, 255)));
    tab.ActiveText = read(u"ActiveEditorTabFontColor", tabcolors::RGB(0, 0, 0));
    tab.InactiveText = read(u"EditorTabFontColor", tabcolors::clGrayText);
    tab.Capture = read(u"CaptureClipboardTabColor", customize(u"CaptureClipboardTabColor", tabcolors::RGB(255, 200, 240)));
    tab.CaptureTo = read(u"CaptureClipboardTabColorTo", customize(u"CaptureClipboardTabColorTo", tabcolors::RGB(205, 150, 180)));
    tab.InactiveBack = tabcolors::clBtnFace;
    return tab;
  }
  const QPalette palette = TUiStyles::PaletteOf(style);
  const TColor highlight = tabcolors::fromQColor(palette.color(QPalette::Highlight));
  TColor start = LightenTabColour(highlight, 40);
  // "Darken by 20 %": the lightness lowered by a fifth of its 0 … 240 scale.
  TColor end = DarkenColor(highlight, 240 * 20 / 100);
  // This theme replaces both computed defaults, and its gradient runs into the editor background.
  // Its stored keys still win through read().
  if (theme == QStringLiteral("Charcoal Dark Slate")) {
    start = tabcolors::RGB(102, 102, 102);
    end = editorBackground;
  }
  tab.Active = read(u"ActiveEditorTabColor", start);
  tab.ActiveTo = read(u"ActiveEditorTabColorTo", end);
  tab.ActiveText = read(u"ActiveEditorTabFontColor", tabcolors::fromQColor(palette.color(QPalette::HighlightedText)));
  tab.InactiveText = read(u"EditorTabFontColor", tabcolors::fromQColor(palette.color(QPalette::Disabled, QPalette::Text)));
  tab.Capture = read(u"CaptureClipboardTabColor", tabcolors::RGB(255, 200, 240));
  tab.CaptureTo = read(u"CaptureClipboardTabColorTo", tabcolors::RGB(205, 150, 180));
  tab.InactiveBack = tabcolors::fromQColor(palette.color(QPalette::Button));
  return tab;
}

}  // namespace wexo::app
