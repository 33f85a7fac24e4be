/** @file ThemeColors.h
 *  Colour themes as the settings table keeps them: the colour elements and their attributes,
 *  the section and key names, the built-in defaults, and the resolver that reads one attribute of
 *  one element for one highlighter from the active theme section.
 *
 *  How to use it (one theming pass):
 *
 *    EnsureActiveThemeSection();                    // ColorThemeFile.h: fills a missing section
 *    const TThemeColors theme = TThemeColors::Active(*SettingsIni);      // or (ini, section, kind)
 *    const TColor background = theme.Background();  // "Default" "ColorBk", system colour kept
 *    const TColor comment = theme.Color(u"Cpp", ThemeElement::Comment, ThemeAttr::Color);
 *    const TColor commentBk = theme.Color(u"Cpp", ThemeElement::Comment, ThemeAttr::ColorBk);
 *    const bool bold = theme.Flag(u"Cpp", ThemeElement::Comment, ThemeAttr::Bold);
 *    const TColor group = theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 3), ThemeAttr::Color,
 *                                     GroupPaletteColor(3));
 *
 *  A value is the per-highlighter key (highlighter + "_" + element + attribute) when the section
 *  holds it, else the theme-wide key (element + attribute), else the built-in default. Pass an
 *  empty highlighter for the theme-wide value alone. Color() also replaces a token background of
 *  no colour by the theme background; ReadColor() returns the value as stored. Colours come back
 *  in the stored form (a system colour stays tagged); ResolveColor() gives red, green and blue.
 *  Nothing is cached between passes: a TThemeColors reads the table it was given on every call,
 *  so make a new one whenever the theme or the profile changes. Nothing here writes or throws. */
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

using platform::qt::TColor;

/** The attribute part of a theme key. The last three travel through theme files only. */
enum class ThemeAttr {
  Color,
  ColorBk,  // "ColorBK" of element "Text" is the same key: keys ignore letter case
  Bold,
  Italic,
  Underline,
  ColorTransparent,
  WindowEdge,
  CtrlChars,
  ColorBkT,
  ColorEnabled,
  BoldText,
  Underlined,
  Framed,
  ColorBraces,
  ColorGradient,
  Type,
  NodeType,
  BraceHighlightType,
  ErrorColor,
  ErrorColorBk,
};

enum class ThemeAttrKind { Colour, Flag, Integer };

/** The attribute's key suffix ("ColorBk") and what kind of value it holds. */
[[nodiscard]] QString ThemeAttrName(ThemeAttr attr);
[[nodiscard]] ThemeAttrKind ThemeAttrKindOf(ThemeAttr attr) noexcept;

/** The colour elements' key names. */
namespace ThemeElement {
inline constexpr QStringView Default = u"Default";
inline constexpr QStringView Selection = u"Selection";
inline constexpr QStringView Search = u"Search";
inline constexpr QStringView LineHighlight = u"LineHighlight";
inline constexpr QStringView BraceHighlight = u"BraceHighlight";
inline constexpr QStringView FoldHighlighting = u"FoldHighlighting";
inline constexpr QStringView FoldMark = u"FoldMark";
inline constexpr QStringView HighlightHTMLTag = u"HighlightHTMLTag";
inline constexpr QStringView HighlightXMLTag = u"HighlightXMLTag";
inline constexpr QStringView ControlChar = u"ControlChar";
inline constexpr QStringView SyncEdit = u"SyncEdit";
inline constexpr QStringView ASPTag = u"ASPTag";
inline constexpr QStringView PHPTag = u"PHPTag";
inline constexpr QStringView Char = u"Char";
inline constexpr QStringView String = u"String";
inline constexpr QStringView Symbol = u"Symbol";
inline constexpr QStringView SymbolWordsA = u"SymbolWordsA";
inline constexpr QStringView SymbolWordsB = u"SymbolWordsB";
inline constexpr QStringView SymbolWordsC = u"SymbolWordsC";
inline constexpr QStringView Comment = u"Comment";
inline constexpr QStringView LineComment = u"LineComment";
inline constexpr QStringView Number = u"Number";
inline constexpr QStringView HexNumber = u"HexNumber";
inline constexpr QStringView Text = u"Text";
inline constexpr QStringView URL = u"URL";
inline constexpr QStringView HTMLAttribute = u"HTMLAttribute";
inline constexpr QStringView HTMLAttributeValue = u"HTMLAttributeValue";
inline constexpr QStringView Keyword = u"Keyword";  // + group number (1-based)
inline constexpr QStringView Block = u"Block";      // + block number (1-based)
inline constexpr QStringView Gutter = u"Gutter";
inline constexpr QStringView GutterLine = u"GutterLine";
inline constexpr QStringView LineChanged = u"LineChanged";
inline constexpr QStringView Bookmark = u"Bookmark";
inline constexpr QStringView RightMarginLine = u"RightMarginLine";
inline constexpr QStringView CursorLine = u"CursorLine";
inline constexpr QStringView DocMapBackground = u"DocMapBackground";
inline constexpr QStringView DocMapPageArea = u"DocMapPageArea";
inline constexpr QStringView DiagnosticErrors = u"DiagnosticErrors";
inline constexpr QStringView DiagnosticWarnings = u"DiagnosticWarnings";
inline constexpr QStringView DiagnosticInformation = u"DiagnosticInformation";
inline constexpr QStringView DiagnosticHints = u"DiagnosticHints";
// Theme-wide only: no per-highlighter key is read for these four.
inline constexpr QStringView HexViewGutter = u"HexViewGutter";
inline constexpr QStringView HexViewHexadecimals = u"HexViewHexadecimals";
inline constexpr QStringView HexViewANSI = u"HexViewANSI";
inline constexpr QStringView HexGutterCurrentLine = u"HexGutterCurrentLine";
}  // namespace ThemeElement

/** Editor-level keys that are no element + attribute pair. */
namespace ThemeKey {
inline constexpr QStringView BkColor = u"BkColor";
inline constexpr QStringView SyncEditBkColor = u"SyncEditBkColor";
}  // namespace ThemeKey

/** "Keyword3", "Block1": a numbered group element. */
[[nodiscard]] QString GroupElement(QStringView stem, int number);
/** The theme-wide key (element + attribute) or, with a highlighter, highlighter + "_" + that. */
[[nodiscard]] QString ThemeKeyName(QStringView highlighter, QStringView element, ThemeAttr attr);

// The [VisualThemes] section and the theme sections.
inline constexpr QStringView kVisualThemesSection = u"VisualThemes";
inline constexpr QStringView kDefaultThemeName = u"Windows";
inline constexpr QStringView kThemeSectionPrefix = u"Theme_";

/** [VisualThemes] "ActiveTheme", "Windows" when missing or empty. */
[[nodiscard]] QString ActiveThemeName(const TCustomIniFile& ini);
/** [VisualThemes] "ActiveColorScheme"; 0 or less means the theme's own section. */
[[nodiscard]] int ActiveColorScheme(const TCustomIniFile& ini);
/** "Theme_" + theme, followed by " #" + profile when profile > 0. */
[[nodiscard]] QString ThemeSectionName(const QString& theme, int profile = 0);
/** The section every reader takes its values from now. */
[[nodiscard]] QString ActiveThemeSection(const TCustomIniFile& ini);

/** Whether a number is a colour value: red, green and blue, no colour, the default colour, or a
 *  system colour of a known index. Anything else in a settings or theme file is out of range. */
[[nodiscard]] bool IsValidColorValue(long long value) noexcept;

/** The default "ColorBkT" of "Selection" for a section name (exact, case-sensitive). */
[[nodiscard]] TColor DefaultTransparent(const QString& sTheme);
/** The fold-highlight defaults for a background: "FoldHighlighting1" and "FoldHighlighting2";
 *  no colour for any other element. ATheme is not used. */
[[nodiscard]] TColor GetDefaultThemeColor(const QString& ATheme, QStringView AElement, TColor AColorBk);

/** The default "Color" of keyword, tag or block group `number` (1-based) in a run of numbered
 *  groups that starts at `runStart`: the palette up to 10; above 10 the tenth entry once the run
 *  has passed 10, and RGB(0,0,255) for a run that starts above 10. */
[[nodiscard]] TColor GroupPaletteColor(int number, int runStart = 1) noexcept;

/** What kind of editor the values are for: two defaults differ for editors without a
 *  highlighter ("ControlChar" and "Text" backgrounds default to no colour). */
enum class ThemeEditorKind { Highlighted, PlainText };

/** Turns a stored colour into red, green and blue (system colours through a palette). */
using SystemColorResolver = std::function<TColor(TColor)>;

class TThemeColors {
public:
  /** Reads `section` of `ini`, which must outlive this object. An empty resolver resolves system
   *  colours through the application's active palette. */
  TThemeColors(const TCustomIniFile& ini, QString section, ThemeEditorKind kind = ThemeEditorKind::Highlighted,
               SystemColorResolver resolver = {});
  /** The active theme section of `ini`. */
  [[nodiscard]] static TThemeColors Active(const TCustomIniFile& ini, ThemeEditorKind kind = ThemeEditorKind::Highlighted,
                                           SystemColorResolver resolver = {});

  [[nodiscard]] const QString& Section() const noexcept { return FSection; }
  [[nodiscard]] ThemeEditorKind Kind() const noexcept { return FKind; }
  /** Whether the section holds any key at all. */
  [[nodiscard]] bool SectionExists() const;

  /** The editor's own background colour, which a "URL" background of no colour (and, for plain
   *  editors, a "Text" background of no colour) becomes. The theme background until set. */
  void SetEditorBackground(TColor color) noexcept { FEditorBackground = color; }
  /** The editor's current gutter text colour: the last default of the hex-view text colours.
   *  RGB(0,0,0) until set. */
  void SetGutterTextColor(TColor color) noexcept { FGutterText = color; }

  /** The theme background: "Default" "ColorBk" resolved for the highlighter (theme-wide for an
   *  empty one); a stored "no colour" counts as missing. The computed defaults and the replaced
   *  backgrounds use it. */
  [[nodiscard]] TColor Background(QStringView highlighter = {}) const;

  /** Stored value or built-in default, no replacement. */
  [[nodiscard]] TColor ReadColor(QStringView highlighter, QStringView element, ThemeAttr attr) const;
  /** ReadColor, then a token background of no colour becomes the theme background (a "URL" one,
   *  and a plain editor's "Text" one, the editor background). */
  [[nodiscard]] TColor Color(QStringView highlighter, QStringView element, ThemeAttr attr) const;
  /** The same with the caller's default in place of the built-in one (numbered groups take theirs
   *  from GroupPaletteColor with the run they belong to). */
  [[nodiscard]] TColor Color(QStringView highlighter, QStringView element, ThemeAttr attr, TColor defaultValue) const;
  [[nodiscard]] bool Flag(QStringView highlighter, QStringView element, ThemeAttr attr) const;
  [[nodiscard]] int Integer(QStringView highlighter, QStringView element, ThemeAttr attr) const;

  /** A whole key stem ("BkColor") with its own default, per highlighter over theme-wide. */
  [[nodiscard]] TColor ReadColorKey(QStringView highlighter, QStringView keyStem, TColor defaultValue) const;
  [[nodiscard]] bool ReadFlagKey(QStringView highlighter, QStringView keyStem, bool defaultValue) const;
  [[nodiscard]] int ReadIntegerKey(QStringView highlighter, QStringView keyStem, int defaultValue) const;
  /** The number whose keys a numbered group takes: its own, or, when `number` is above
   *  `threshold` and its colour resolves to its default, (number mod threshold) + 1. Keyword
   *  groups borrow above 10, tag groups above K + 5 (K keyword groups), blocks above 5; the
   *  borrowed colour is read with the group's own default. */
  [[nodiscard]] int BorrowedGroupNumber(QStringView highlighter, QStringView stem, int number, TColor defaultColour,
                                        int threshold) const;
  /** Whether the per-highlighter key, or with an empty highlighter the theme-wide key, is stored. */
  [[nodiscard]] bool HasKey(QStringView highlighter, QStringView element, ThemeAttr attr) const;

  /** The built-in defaults for this section and editor kind (before any replacement); the
   *  computed ones follow the highlighter's theme background. */
  [[nodiscard]] TColor DefaultColor(QStringView element, ThemeAttr attr, QStringView highlighter = {}) const;
  [[nodiscard]] bool DefaultFlag(QStringView element, ThemeAttr attr) const;
  [[nodiscard]] int DefaultInteger(QStringView element, ThemeAttr attr) const;

  /** Red, green and blue of a stored colour; no colour stays no colour. */
  [[nodiscard]] TColor ResolveColor(TColor color) const;

private:
  [[nodiscard]] std::optional<TColor> StoredColor(const QString& key) const;
  [[nodiscard]] std::optional<TColor> StoredColorKey(QStringView highlighter, QStringView keyStem) const;
  [[nodiscard]] TColor ReplaceNoColour(QStringView highlighter, QStringView element, ThemeAttr attr, TColor value) const;
  [[nodiscard]] bool IsThemeWideOnly(QStringView element) const noexcept;

  const TCustomIniFile* FIni;
  QString FSection;
  ThemeEditorKind FKind;
  SystemColorResolver FResolver;
  std::optional<TColor> FEditorBackground;
  TColor FGutterText = platform::qt::clBlack;
};

}  // namespace wexo::app
