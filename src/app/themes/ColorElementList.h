/** @file ColorElementList.h
 *  The rows of the theme manager's colour element list, without widgets: which rows a theme
 *  profile shows for all languages or one highlighter (the highlighter's keyword, tag and block
 *  groups from its syntax file), their values, the controls each row carries and where they lie,
 *  what a click on one does, resetting a row to the theme-wide values and storing a row.
 *
 *    TElementListContext context{section, highlighter};
 *    std::vector<TColorElement> rows = LoadColorElements(*SettingsIni, context, syntaxFile);
 *    const TElementListMetrics metrics = ...;            // box size, column widths, text widths
 *    const int code = HitTestElement(rows[i], rowRect, point, metrics, !highlighter.isEmpty());
 *    switch (ClickElement(rows[i], code)) { ... }          // toggles change the row at once
 *    StoreElement(*SettingsIni, context, rows[i]);         // or ResetElement(...)
 *
 *  Values are read through TThemeColors, the table the editors resolve with, so the list shows
 *  what the editors draw. Nothing here shows a window or throws. Main thread only. */
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

using platform::qt::TColor;

/** What a row carries; decides the controls drawn and the keys stored. */
enum class TElementType {
  elmBackground,
  elmSyntax,
  elmColor,
  elmColorX,
  elmGutter,
  elmGutterLine,
  elmGutterFold,
  elmMarginLine,
  elmFrontColor,
  elmColorXX,
  elmColorSelection,
  elmBraceHighlight,
  elmColorStyleCheckbox,
  elmCursorLine,
};

/** One row of the list. */
struct TColorElement {
  QString Name;     // key stem: "Selection", "Keyword3", "Block1"
  QString Caption;  // the text shown
  TColor Color = 0;
  TColor ColorBk = platform::qt::clNone;
  TColor ColorBkT = 0;       // transparent-selection background (Selection)
  bool ColorBraces = false;  // Symbol
  bool ColorGradient = false;  // Gutter: gradient; Search: hits coloured ("ColorEnabled")
  bool ColorTransparent = false;
  bool WindowEdge = false;
  bool CtrlChars = false;
  TElementType ElementType = TElementType::elmSyntax;
  bool FontBold = false;       // BraceHighlight: bold text
  bool FontItalic = false;     // BraceHighlight: framed
  bool FontUnderline = false;  // BraceHighlight: underlined
  int LineStyle = 0;           // 0 none, 1 dotted, 2 solid
  int NodeStyle = 0;           // fold glyph style 0..13
  bool Individual = false;     // the highlighter has a value of its own
  bool EnableColorBk = false;
  bool ThemeWideOnly = false;  // the hex view rows and the two tag-highlight rows
  int GroupNumber = 0;         // numbered groups: the number, and where their palette run starts
  int GroupRunStart = 1;
};

/** The profile section and highlighter a list shows. */
struct TElementListContext {
  QString Section;      // "Theme_<theme>" or "Theme_<theme> #<n>"
  QString Highlighter;  // empty: all languages (the theme-wide values)
};

inline constexpr int kFoldGlyphStyleMax = 13;

/** The highlighter's syntax file: "Syntax/User defined/<hl>.syx" over "Syntax/<hl>.syx" of the
 *  settings folder or the installation; empty when there is none or the name is no plain file
 *  name. */
[[nodiscard]] QString ElementSyntaxFile(const QString& highlighter);

/** The caption of a row: language section "Options Elements", the key and an English default. */
using TElementCaption = std::function<QString(const QString& key, const QString& fallback)>;

/** The rows, in their order, with values from `context.Section` of `ini`. `syntaxFile` (may be
 *  empty or missing) gives the highlighter's group names; without it there are 10 keyword and 5
 *  block rows. An empty `caption` takes the program's language table. */
[[nodiscard]] std::vector<TColorElement> LoadColorElements(const TCustomIniFile& ini, const TElementListContext& context,
                                                           const QString& syntaxFile,
                                                           const TElementCaption& caption = {});

/** Reads the row's values again (the key stem, kind and caption stay). */
void ReadElementValues(const TCustomIniFile& ini, const TElementListContext& context, TColorElement& row);

/** Writes the row's keys for its kind: with a highlighter, its own keys (the row becomes
 *  individual) unless the row is theme-wide only. */
void StoreElement(TCustomIniFile& ini, const TElementListContext& context, TColorElement& row);

/** Removes every key of the row's own highlighter values and reads the theme-wide values again.
 *  Nothing happens without a highlighter. */
void ResetElement(TCustomIniFile& ini, const TElementListContext& context, TColorElement& row);

// ---- Controls of a row ------------------------------------------------------------------------

/** What the list needs to place the controls of a row. */
struct TElementListMetrics {
  int BoxSize = 14;    // side of a check box or radio circle
  int GlyphSize = 16;  // side of a selector's glyph cell and of the marker
  int Widths[4] = {160, 60, 80, 150};  // columns "Element", "Color", "Background", "Font" and on
  std::function<int(const QString&)> TextWidth;  // pixels of a label
};

/** The labels the rows show beside their boxes (language texts with English defaults). */
struct TElementLabels {
  QString Gradient, Enable, Transparent, WindowEdge, CtrlChars, Bold, Underline, Frame, NoStyle, HighlightBraces;
  static TElementLabels FromLanguage();
};

/** One control of a row: its hit code, where it lies and how it looks. */
struct TElementControl {
  enum class Look { Marker, Swatch, BackgroundSwatch, CheckBox, Radio, StepBack, StepForward };
  int Code = 0;
  QRect Area;
  Look Kind = Look::Swatch;
  bool Checked = false;
  QString Label;     // drawn right of a box
  QRect LabelArea;   // where the label goes (clipped)
};

/** The controls of `row` in the rectangle `rowRect`, in hit-test order. Drawing and hit testing
 *  both use this list, so a control is hit where it is drawn. */
[[nodiscard]] std::vector<TElementControl> ElementControls(const TColorElement& row, const QRect& rowRect,
                                                           const TElementListMetrics& metrics,
                                                           const TElementLabels& labels, bool highlighterChosen);

/** The hit code (1 to 25) of the control at `point`, 0 when none. */
[[nodiscard]] int HitTestElement(const TColorElement& row, const QRect& rowRect, const QPoint& point,
                                 const TElementListMetrics& metrics, const TElementLabels& labels,
                                 bool highlighterChosen);

/** The hint key ("Hints" section) of a hit code; empty for codes without one. */
[[nodiscard]] QString ElementHintKey(int code);

/** What a click asks of the list after ClickElement. */
enum class TElementClick { Nothing, Changed, PickColor, PickBackground, Reset };

/** Applies a click with hit code `code` to the row: toggles and steps change the row (Changed);
 *  colour swatches ask for a colour; the marker asks for a reset. */
[[nodiscard]] TElementClick ClickElement(TColorElement& row, int code);

}  // namespace wexo::app
