/** @file ThemeTabColours.h
 *  The colours of the document tabs a theme gives: its own keys over the defaults of the
 *  user-interface style it names. One rule for the main window's tab bar and the theme
 *  manager's tab-colour page. */
#pragma once

#include <QString>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

using platform::qt::TColor;

struct TThemeTabColours {
  TColor Active = 0;        // "ActiveEditorTabColor": gradient start of the active tab
  TColor ActiveTo = 0;      // "ActiveEditorTabColorTo": its end
  TColor ActiveText = 0;    // "ActiveEditorTabFontColor"
  TColor InactiveText = 0;  // "EditorTabFontColor"
  TColor Capture = 0;       // "CaptureClipboardTabColor"
  TColor CaptureTo = 0;     // "CaptureClipboardTabColorTo"
  TColor InactiveBack = 0;  // the inactive tabs' background (the style's button face)
  bool Bold = false;        // "BoldFontActiveTab"
};

/** The tab colours of `theme` under the user-interface style `style` ("Windows": the desktop's
 *  own); `editorBackground` is the theme's editor background (one theme's gradient ends in it). */
[[nodiscard]] TThemeTabColours ThemeTabColours(const TCustomIniFile* settings, const QString& theme, const QString& style,
                                               TColor editorBackground);

/** Lightens each channel by `percent` of its distance to white. */
[[nodiscard]] TColor LightenTabColour(TColor colour, int percent);

}  // namespace wexo::app
