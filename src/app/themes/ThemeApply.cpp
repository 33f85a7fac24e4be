/** @file ThemeApply.cpp
 *  The appliers of the active colour theme: plain-text editors, style sets and highlighted
 *  editors. Each value is read in a fixed order, because later defaults are computed from values
 *  set before them (the theme background, the gutter text colour). */
#include "app/themes/ThemeApply.h"

#include <QFileInfo>

#include <array>
#include <charconv>
#include <utility>

#include "app/program/Main.h"
#include "app/themes/ThemeSource.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace colors = platform::qt;

namespace {

// Marks the absence of a colour. A theme can store this value on purpose, which differs from a
// missing key: a missing key gives the caller's default, while a stored no-colour value comes
// through Color() and has to be replaced by the caller where a real colour is needed.
constexpr TColor kNoColor = colors::clNone;

// Blanks and tabs are dropped wherever they stand, so "1 000" reads as 1000; a character outside
// ASCII fails the whole text. On failure `value` may already have been written ("12x" leaves 12
// there), so callers must test the result before they use it.
bool parseInteger(std::u16string_view text, long long& value) {
  std::string ascii;
  ascii.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u' ' || c == u'\t') continue;
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  // std::from_chars accepts a leading minus but no plus, so one plus is removed first. A text that
  // was blank or held just the plus is then empty and fails.
  if (!ascii.empty() && ascii.front() == '+') ascii.erase(0, 1);
  if (ascii.empty()) return false;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // Both tests are needed: the error code catches overflow and text without digits, and the end
  // pointer catches trailing characters such as the "x" in "12x".
  return error == std::errc() && end == ascii.data() + ascii.size();
}

// Colours are signed decimal 32-bit values; anything else is treated as missing.
bool parseColor(std::u16string_view text, TColor& color) {
  // The number is parsed in a wider type so that the range check sees the true value; a direct
  // 32-bit cast would wrap an oversized number into some unrelated colour. `color` is written only
  // on success.
  long long value = 0;
  if (!parseInteger(text, value) || !ThemeColorValueInRange(value)) return false;
  // Going through the unsigned type keeps the 32-bit pattern of negative values: -1 becomes
  // 0xFFFFFFFF.
  color = static_cast<TColor>(static_cast<std::uint32_t>(value));
  return true;
}

// The result starts with a dot and is in lower case: "notes.old.NFO" gives ".nfo", since QFileInfo
// takes the part after the last dot. A path without a suffix gives just ".".
std::string lowerSuffix(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).suffix().toLower().prepend(QLatin1Char('.')).toStdString();
}

// The three flags are looked up one by one, so an element can take Bold from the highlighter's own
// key and Italic from the shared key. `underlineDefault` is there for URLs, which are underlined
// unless the theme says otherwise.
platform::qt::TFontStyles styleOf(const TThemeReader& theme, std::u16string_view hl, std::u16string_view element,
                                  bool underlineDefault = false) {
  platform::qt::TFontStyles style = 0;
  if (theme.Bool(hl, element, u"Bold", false)) style |= colors::fsBold;
  if (theme.Bool(hl, element, u"Italic", false)) style |= colors::fsItalic;
  if (theme.Bool(hl, element, u"Underline", underlineDefault)) style |= colors::fsUnderline;
  return style;
}

// A background that resolves to no colour takes the theme background.
TColor backgroundOf(const TThemeReader& theme, std::u16string_view hl, std::u16string_view element,
                    std::u16string_view attribute, TColor background) {
  // Passing `background` as the fallback covers a missing or unreadable key; the test below covers
  // a theme that stores the no-colour value itself.
  const TColor value = theme.Color(hl, element, attribute, background);
  return value == kNoColor ? background : value;
}

// The background is protected against the no-colour value through backgroundOf, but the text
// colour is taken as read. `background` must therefore already be the resolved theme background.
void readCharStyle(const TThemeReader& theme, std::u16string_view hl, std::u16string_view element, TColor textDefault,
                   TColor background, TCharStyle& style) {
  style.BkColor = backgroundOf(theme, hl, element, u"ColorBk", background);
  style.TextColor = theme.Color(hl, element, u"Color", textDefault);
  style.Style = styleOf(theme, hl, element);
}

// Switches: the highlighter's own settings section, then "Default", then a global [EditorMisc]
// switch when one is named, then on.
bool readSwitch(const TCustomIniFile* settings, std::u16string_view section, std::u16string_view key,
                std::u16string_view global) {
  // Without settings the switches count as on, which is also the last default of the chain below.
  if (settings == nullptr) return true;
  const bool fallback = global.empty() ? true : settings->ReadBool(u"EditorMisc", global, true);
  // The reads nest from the inside out: each result is the default of the next more specific read.
  // With the global switch 1, "Default" 0 and no entry in the section, the answer is off.
  return settings->ReadBool(section, key, settings->ReadBool(u"Default", key, fallback));
}

// Decimal digits and the minus sign are ASCII, so widening char by char gives correct UTF-16.
std::u16string number(int n) {
  const std::string text = std::to_string(n);
  return {text.begin(), text.end()};
}

// One run of numbered groups ("Keyword" or "Block"): group numbers first .. first + count - 1,
// and a number above `borrowAbove` without a colour of its own takes the keys of the number
// (n mod borrowBase) + 1.
template <typename Entry>
void readGroups(const TThemeReader& theme, std::u16string_view hl, std::u16string_view stem, int first,
                std::vector<std::unique_ptr<Entry>>& entries, int borrowAbove, int borrowBase, TColor background) {
  for (std::size_t index = 0; index < entries.size(); ++index) {
    Entry* entry = entries[index].get();
    // An empty slot is skipped but keeps its number. With `first` 1 and a null entry at index 2,
    // index 3 is still group 4, so the theme keys stay matched to their groups.
    if (entry == nullptr) continue;
    const int n = first + static_cast<int>(index);
    // The palette colour serves twice: as the default for a missing key, and below as the sign
    // that the group has no colour of its own. A theme that stores exactly the palette colour is
    // thus treated like one that stores none.
    const TColor palette = TThemeReader::GroupPaletteColor(n, first);
    std::u16string element = std::u16string(stem) + number(n);
    TColor color = theme.Color(hl, element, u"Color", palette);
    // With a base of 10, group 11 borrows from 2 (11 mod 10 + 1) and group 20 from 1. If the
    // lender has no colour either, the group keeps its own palette colour, not the lender's.
    if (n > borrowAbove && color == palette && borrowBase > 0) {
      element = std::u16string(stem) + number((n % borrowBase) + 1);
      color = theme.Color(hl, element, u"Color", palette);
    }
    entry->Color = color;
    // `element` may have been switched to the lender above, so background and style come from the
    // same group as the text colour, even where the borrower has keys of its own for them.
    entry->ColorBk = backgroundOf(theme, hl, element, u"ColorBk", background);
    entry->Style = styleOf(theme, hl, element);
  }
}

// Hex view colours, theme-wide only; their defaults lean on the gutter text colour just set.
void applyHexColors(TQXMemo& memo, const TThemeReader& theme, TColor background) {
  // Must run after applyGutterColors; otherwise the defaults below would be built on the gutter
  // text colour of the previous theme.
  const TColor gutterText = memo.GutterTextColor();
  // The empty highlighter name makes Lookup skip the prefixed key. The gutter text tries its own
  // key, then the colour of the first keyword group, then the editor's gutter text colour.
  memo.SetHexGutterTextColor(
      theme.Color({}, u"HexViewGutter", u"Color", theme.Color({}, u"Keyword1", u"Color", gutterText)));
  memo.SetHexGutterColor(theme.Color({}, u"HexViewGutter", u"ColorBk", background));
  memo.SetHexTextColor(theme.Color({}, u"HexViewHexadecimals", u"Color", theme.Color({}, u"Text", u"Color", gutterText)));
  memo.SetHexAnsiColor(theme.Color({}, u"HexViewANSI", u"Color", theme.Color({}, u"String", u"Color", gutterText)));
  // The default is mixed from the hex gutter colour read back from the editor, so that colour has
  // to be set first, as it is above.
  memo.SetHexGutterCurrentLineColor(theme.Color({}, u"HexGutterCurrentLine", u"ColorBk",
                                                MixColorsByPercent(memo.HexGutterColor(), colors::RGB(128, 128, 128), 50)));
}

// The type comes from a theme file, so it is checked before the cast to the enum. A number outside
// 0 to 3 leaves the editor's present line type as it is instead of resetting it.
void applyMarginLine(TQXMemo& memo, int type, bool right) {
  if (type < 0 || type > 3) return;
  const auto value = static_cast<TMarginLineType>(type);
  if (right) memo.SetRightMarginLine(value);
  else memo.SetMarginLine(value);
}

// `gradientEnd` is used only if the theme turns the gradient on; otherwise the end colour is the
// no-colour value. The gutter text colour set here is later read back by applyHexColors.
void applyGutterColors(TQXMemo& memo, const TThemeReader& theme, std::u16string_view hl, TColor gradientEnd) {
  memo.SetGutterColor(theme.Color(hl, u"Gutter", u"ColorBk", colors::clWindow));
  memo.SetGutterColorTo(theme.Bool(hl, u"Gutter", u"ColorGradient", false) ? gradientEnd : kNoColor);
  memo.SetGutterTextColor(theme.Color(hl, u"Gutter", u"Color", colors::RGB(0, 0, 0)));
}

void applyMarginColors(TQXMemo& memo, const TThemeReader& theme, std::u16string_view hl) {
  memo.SetNodeIndex(theme.Int(hl, u"GutterLine", u"NodeType", 0));
  memo.SetMarginLineColor(theme.Color(hl, u"GutterLine", u"Color", colors::RGB(192, 192, 192)));
  applyMarginLine(memo, theme.Int(hl, u"GutterLine", u"Type", 1), false);
  // One theme element carries both states: its text colour marks changed lines, and its background
  // colour marks changed lines that have been saved.
  memo.SetLineChangedColor(theme.Color(hl, u"LineChanged", u"Color", colors::RGB(255, 255, 0)));
  memo.SetLineChangedSavedColor(theme.Color(hl, u"LineChanged", u"ColorBk", colors::RGB(0, 255, 0)));
  memo.SetBookmarkColor(theme.Color(hl, u"Bookmark", u"ColorBk", colors::RGB(200, 220, 255)));
  memo.SetRightMarginColor(theme.Color(hl, u"RightMarginLine", u"Color", colors::RGB(192, 192, 192)));
  applyMarginLine(memo, theme.Int(hl, u"RightMarginLine", u"Type", 1), true);
}

// The map's default background is derived from the editor background, so callers pass the one they
// have just resolved. The page area has fixed defaults instead.
void applyDocumentMapColors(TQXMemo& memo, const TThemeReader& theme, std::u16string_view hl, TColor background) {
  memo.SetDocumentMapBkColor(theme.Color(hl, u"DocMapBackground", u"ColorBk",
                                         MixColorsByPercent(background, colors::RGB(160, 160, 164), 90)));
  memo.SetDocumentMapPageColor(theme.Color(hl, u"DocMapPageArea", u"Color", colors::RGB(0, 0, 0)));
  memo.SetDocumentMapPageColorBk(theme.Color(hl, u"DocMapPageArea", u"ColorBk", colors::RGB(128, 128, 128)));
}

// The editor keeps its own copy of a few colours the style set holds, so that the gutter and the
// fold marker draw with the theme's colours whichever language is in force.
void copyStyleColorsToEditor(TQXMemo& memo, const TQXCustomMemoStyles& styles) {
  // Has to follow LoadThemeColors, which fills `styles`. The line highlight and sync edit colours
  // written here replace those that ApplyHighlighterEditorColors set earlier from the editor-level
  // keys.
  memo.SetFoldHighlightColors(styles.FoldHighlightColor, styles.FoldHighlightColor2);
  memo.SetFoldMarkStyle(styles.FoldMarkStyle.TextColor, styles.FoldMarkStyle.BkColor, styles.FoldMarkStyle.Style);
  memo.SetLineHighlightColor(styles.LineHighlightColor);
  memo.SetLineHighlightBorderColor(styles.LineHighlightBorderColor);
  memo.SetBraceHighlightColor(styles.BraceHighlightColor);
  memo.SetBraceHighlightTextColor(styles.BraceHighlightTextColor);
  memo.SetBraceHighlightColorE(styles.BraceHighlightColorE);
  memo.SetBraceHighlightTextColorE(styles.BraceHighlightTextColorE);
  memo.SetSyncEditColor(styles.SyncEditColor);
  memo.SetSyncEditBkColor(styles.SyncEditBkColor);
}

}  // namespace

// ---- The reader ------------------------------------------------------------------------------

TThemeReader::TThemeReader(const TCustomIniFile* settings, std::u16string section)
    : FSettings(settings), FSection(std::move(section)) {}

// The section name is resolved once, here, and then stays fixed in the reader. After a change of
// theme a new reader is needed. The reader keeps the settings pointer, so the settings must
// outlive it.
TThemeReader TThemeReader::Active(TCustomIniFile* settings) {
  return TThemeReader(settings, ActiveThemeSectionPrepared(settings));
}

// Tries the highlighter's own key, then the shared one: for "CSharp", "Text" and "Color" that is
// "CSharp_TextColor", then "TextColor". With no settings or an empty section nothing is found, so
// the typed readers return their fallbacks. `text` is written only when a key exists.
bool TThemeReader::Lookup(std::u16string_view highlighter, std::u16string_view element, std::u16string_view attribute,
                          std::u16string& text) const {
  if (FSettings == nullptr || FSection.empty()) return false;
  std::u16string key;
  key.reserve(highlighter.size() + 1 + element.size() + attribute.size());
  if (!highlighter.empty()) {
    key.append(highlighter).push_back(u'_');
    key.append(element).append(attribute);
    // Existence decides, not content. A highlighter key with an empty or unreadable value still
    // ends the search, and the caller then uses its fallback rather than the shared key.
    if (FSettings->ValueExists(FSection, key)) {
      text = FSettings->ReadString(FSection, key, u"");
      return true;
    }
    key.clear();
  }
  key.append(element).append(attribute);
  if (!FSettings->ValueExists(FSection, key)) return false;
  text = FSettings->ReadString(FSection, key, u"");
  return true;
}

TColor TThemeReader::Color(std::u16string_view highlighter, std::u16string_view element, std::u16string_view attribute,
                           TColor fallback) const {
  std::u16string text;
  TColor value = fallback;
  // The short circuit keeps parsing away from a text that was not found. Both failures, a missing
  // key and an unparsable or out-of-range value, lead to `fallback`.
  if (Lookup(highlighter, element, attribute, text) && parseColor(text, value)) return value;
  return fallback;
}

bool TThemeReader::Bool(std::u16string_view highlighter, std::u16string_view element, std::u16string_view attribute,
                        bool fallback) const {
  std::u16string text;
  long long value = 0;
  // Switches are numbers: 0 is off, and 1, -1 or another non-zero number is on. A word such as
  // "true" does not parse and gives the fallback.
  if (Lookup(highlighter, element, attribute, text) && parseInteger(text, value)) return value != 0;
  return fallback;
}

int TThemeReader::Int(std::u16string_view highlighter, std::u16string_view element, std::u16string_view attribute,
                      int fallback) const {
  std::u16string text;
  long long value = 0;
  // The range is checked before the narrowing cast, so 3000000000 yields the fallback and not a
  // wrapped negative number.
  if (Lookup(highlighter, element, attribute, text) && parseInteger(text, value) && value >= INT32_MIN &&
      value <= INT32_MAX) {
    return static_cast<int>(value);
  }
  return fallback;
}

// This default depends on the theme's section name, so it needs a reader instance; the two
// defaults below depend on their arguments alone and are static.
TColor TThemeReader::DefaultTransparent() const { return ThemeDefaultTransparent(FSection); }

TColor TThemeReader::DefaultFoldHighlight(int which, TColor background) {
  return ThemeDefaultFoldHighlight(which, background);
}

TColor TThemeReader::GroupPaletteColor(int n, int runStart) { return ThemeGroupPaletteColor(n, runStart); }

// ---- Plain text --------------------------------------------------------------------------------

std::u16string PlainTextThemeName(const TQXMemo& memo) {
  // The suffix is already in lower case, so "FILE.DIZ" matches too. An editor in ASCII mode is
  // "Terminal" whatever its extension.
  const std::string extension = lowerSuffix(memo.FilePath());
  return memo.IsASCII() || extension == ".nfo" || extension == ".diz" ? std::u16string(u"Terminal")
                                                                     : std::u16string(u"Text");
}

void ApplyPlainTextColors(TQXMemo& memo, const TThemeReader& theme) {
  const std::u16string name = PlainTextThemeName(memo);
  // `hl` is a view into `name`, and the lambda below refers to `name` as well, so the string must
  // stay alive and unchanged to the end of the function. The same name is the prefix of the theme
  // keys and the settings section of the switches.
  const std::u16string_view hl = name;
  const TCustomIniFile* settings = theme.Settings();
  const auto sw = [&](std::u16string_view key, std::u16string_view global = {}) {
    return readSwitch(settings, name, key, global);
  };

  memo.SetBkColor(theme.Color(hl, u"Default", u"ColorBk", colors::clWindow));
  // Read back after the setter, so the text background below rests on what the editor now holds.
  const TColor background = memo.BkColor();
  memo.SetSelColor(theme.Color(hl, u"Selection", u"Color", colors::clHighlightText));
  memo.SetSelBkColor(theme.Color(hl, u"Selection", u"ColorBk", colors::clHighlight));
  memo.SetExtendedSelection(theme.Bool(hl, u"Selection", u"WindowEdge", true));
  memo.SetTransparentSelection(theme.Bool(hl, u"Selection", u"ColorTransparent", true));
  memo.SetShowControlCharactersInSelection(theme.Bool(hl, u"Selection", u"CtrlChars", true));
  // A transparent selection has a background key of its own. This replaces the colour set from
  // "ColorBk" a few lines up, so it must come after both that setter and the one for transparency.
  if (memo.TransparentSelection()) memo.SetSelBkColor(theme.Color(hl, u"Selection", u"ColorBkT", theme.DefaultTransparent()));
  memo.SetSearchHighlightEnabled(theme.Bool(hl, u"Search", u"ColorEnabled", true));
  memo.SetSearchHighlightColor(theme.Color(hl, u"Search", u"ColorBk", colors::RGB(160, 180, 240)));
  memo.SetSearchHighlightTextColor(theme.Color(hl, u"Search", u"Color", colors::clHighlightText));
  memo.SetLineHighlightColor(theme.Color(hl, u"LineHighlight", u"ColorBk", colors::RGB(255, 251, 240)));
  memo.SetLineHighlightBorderColor(theme.Color(hl, u"LineHighlight", u"Color", colors::RGB(0, 0, 128)));
  memo.SetHighlightLine(sw(u"LineHighlightEnabled"));
  memo.SetHighlightLineBorder(sw(u"LineHighlightBorder"));
  memo.SetBraceHighlightColor(theme.Color(hl, u"BraceHighlight", u"ColorBk", colors::RGB(52, 103, 204)));
  memo.SetBraceHighlightTextColor(theme.Color(hl, u"BraceHighlight", u"Color", colors::RGB(255, 255, 255)));
  memo.SetBraceHighlightBold(theme.Bool(hl, u"BraceHighlight", u"BoldText", false));
  memo.SetBraceHighlightUnderline(theme.Bool(hl, u"BraceHighlight", u"Underlined", false));
  memo.SetBraceHighlightRectangle(theme.Bool(hl, u"BraceHighlight", u"Framed", false));
  memo.SetHighlightBraces(sw(u"BraceHighlightEnabled", u"HighlightBraces"));
  memo.SetHighlightBracesWhenInside(sw(u"AlwaysBraceHighlightEnabled", u"AlwaysHighlightBraces"));
  memo.SetMultiColorBraces(theme.Bool(hl, u"Symbol", u"ColorBraces", true));
  memo.SetHighlightWordInsideMethod(sw(u"WordHighlightEnabled"));
  // These two are fixed and not read from the theme; LoadThemeColors uses the same pair for
  // highlighted editors.
  memo.SetBraceHighlightColorE(colors::RGB(255, 0, 0));
  memo.SetBraceHighlightTextColorE(colors::RGB(0, 0, 0));
  memo.SetCtrlColor(theme.Color(hl, u"ControlChar", u"Color", colors::RGB(128, 128, 128)));
  // Here a no-colour value is passed on to the editor as it is, whereas LoadThemeColors replaces
  // it with the theme background in the style set.
  memo.SetCtrlColorBk(theme.Color(hl, u"ControlChar", u"ColorBk", kNoColor));
  memo.SetCtrlColorFollowSyntax(sw(u"ControlCharFollowSyntax"));
  memo.SetSyncEditBkColor(theme.Color(hl, u"SyncEdit", u"ColorBk", colors::RGB(224, 252, 255)));
  memo.SetSyncEditColor(theme.Color(hl, u"SyncEdit", u"Color", colors::RGB(0, 0, 128)));

  // Text colour and style: the main font and the alternative font alike.
  const TColor textColor = theme.Color(hl, u"Text", u"Color", colors::RGB(0, 0, 0));
  memo.MemoFonts().Font().SetColor(textColor);
  memo.MemoFonts().AltFont().SetColor(textColor);
  const TColor textBackground = theme.Color(hl, u"Text", u"ColorBk", kNoColor);
  // With no text background in the theme, or the no-colour value stored, rows are painted in the
  // editor background.
  memo.SetBkTextColor(textBackground == kNoColor ? background : textBackground);
  const platform::qt::TFontStyles textStyle = styleOf(theme, hl, u"Text");
  // Remembered before the two fonts are set and written back afterwards, so theming does not
  // change which of them is in use.
  const bool useAltFont = memo.UseAltFont();
  // Takes the font by value: the editor's own font is not touched, and family and size are kept
  // while the three style flags are forced to the theme's.
  const auto styled = [&](QFont font) {
    font.setBold((textStyle & colors::fsBold) != 0);
    font.setItalic((textStyle & colors::fsItalic) != 0);
    font.setUnderline((textStyle & colors::fsUnderline) != 0);
    return font;
  };
  // The font is set only if the style really changes it, so applying the same theme again makes no
  // needless font change.
  if (memo.AltFont() != styled(memo.AltFont())) memo.SetAltFont(styled(memo.AltFont()));
  if (memo.Font() != styled(memo.Font())) memo.SetFont(styled(memo.Font()));
  memo.SetUseAltFont(useAltFont);

  const TColor urlBackground = theme.Color(hl, u"URL", u"ColorBk", kNoColor);
  memo.SetUrlStyle(theme.Color(hl, u"URL", u"Color", colors::RGB(0, 0, 255)),
                   urlBackground == kNoColor ? memo.BkColor() : urlBackground, styleOf(theme, hl, u"URL", true));

  // The gutter comes before the hex colours, because their defaults use the gutter text colour.
  applyGutterColors(memo, theme, hl, memo.BkColor());
  applyHexColors(memo, theme, memo.BkColor());
  applyDocumentMapColors(memo, theme, hl, memo.BkColor());
  applyMarginColors(memo, theme, hl);
}

// ---- Style sets ----------------------------------------------------------------------------------

void LoadThemeColors(std::u16string_view syntax, TQXCustomMemoStyles& styles, TQXMemo* memo, const TThemeReader& theme) {
  // The worker's scanner reads the name: it is written only when it changes (callers halt the
  // worker around a theming that can rename).
  if (styles.SyntaxName != syntax) styles.SetSyntaxName(std::u16string(syntax));
  // The style set is filled in any case, the editor only if `memo` is given. Sets for languages
  // embedded in a page are themed with a null `memo`, so they do not overwrite the editor colours
  // of the main language.
  const std::u16string_view hl = syntax;

  const TColor background = theme.Color(hl, u"Default", u"ColorBk", colors::clWindow);
  styles.BkColor = background;
  // Set early because the URL background further down is read back from the editor.
  if (memo != nullptr) memo->SetBkColor(background);

  const TColor selColor = theme.Color(hl, u"Selection", u"Color", colors::clHighlightText);
  const TColor selBkColor = theme.Color(hl, u"Selection", u"ColorBk", colors::clHighlight);
  styles.SelColor = selColor;
  styles.SelBkColor = selBkColor;
  if (memo != nullptr) {
    memo->SetSelColor(selColor);
    memo->SetSelBkColor(selBkColor);
    memo->SetSearchHighlightColor(theme.Color(hl, u"Search", u"ColorBk", colors::RGB(160, 180, 240)));
    memo->SetSearchHighlightTextColor(theme.Color(hl, u"Search", u"Color", colors::clHighlightText));
    memo->SetTransparentSelection(theme.Bool(hl, u"Selection", u"ColorTransparent", true));
    memo->SetExtendedSelection(theme.Bool(hl, u"Selection", u"WindowEdge", true));
    memo->SetShowControlCharactersInSelection(theme.Bool(hl, u"Selection", u"CtrlChars", true));
    // A transparent selection replaces the background in both the editor and the style set, which
    // keeps the two equal. Without an editor this step is skipped and the set keeps the "ColorBk"
    // value.
    if (memo->TransparentSelection()) {
      styles.SelBkColor = theme.Color(hl, u"Selection", u"ColorBkT", theme.DefaultTransparent());
      memo->SetSelBkColor(styles.SelBkColor);
    }
  }

  styles.LineHighlightColor = theme.Color(hl, u"LineHighlight", u"ColorBk", colors::RGB(255, 251, 240));
  styles.LineHighlightBorderColor = theme.Color(hl, u"LineHighlight", u"Color", colors::RGB(0, 0, 128));

  styles.BraceHighlightColor = theme.Color(hl, u"BraceHighlight", u"ColorBk", colors::RGB(52, 103, 204));
  styles.BraceHighlightTextColor = theme.Color(hl, u"BraceHighlight", u"Color", colors::RGB(255, 255, 255));
  // Bold, underline and frame are properties of the editor, so they are set directly here; the
  // brace colours go to the style set and reach the editor through copyStyleColorsToEditor.
  if (memo != nullptr) {
    memo->SetBraceHighlightBold(theme.Bool(hl, u"BraceHighlight", u"BoldText", false));
    memo->SetBraceHighlightUnderline(theme.Bool(hl, u"BraceHighlight", u"Underlined", false));
    memo->SetBraceHighlightRectangle(theme.Bool(hl, u"BraceHighlight", u"Framed", false));
  }
  styles.BraceHighlightColorE = colors::RGB(255, 0, 0);
  styles.BraceHighlightTextColorE = colors::RGB(0, 0, 0);

  // The defaults of both fold colours are computed from `background`, so they follow a dark or
  // light theme; the first argument, 1 or 2, picks the colour.
  styles.FoldHighlightColor =
      theme.Color(hl, u"FoldHighlighting", u"Color", TThemeReader::DefaultFoldHighlight(1, background));
  styles.FoldHighlightColor2 =
      theme.Color(hl, u"FoldHighlighting", u"ColorBk", TThemeReader::DefaultFoldHighlight(2, background));

  // Only the defaults of the fold marker depend on this. Colours stored in the section still win,
  // and for this section the marker has no background by default.
  const bool classic = theme.Section() == u"Theme_Windows";
  styles.FoldMarkStyle.BkColor =
      theme.Color(hl, u"FoldMark", u"ColorBk", classic ? kNoColor : colors::RGB(102, 204, 102));
  styles.FoldMarkStyle.TextColor =
      theme.Color(hl, u"FoldMark", u"Color", classic ? colors::RGB(51, 153, 0) : colors::RGB(51, 51, 51));
  styles.FoldMarkStyle.Style = styleOf(theme, hl, u"FoldMark");

  styles.HTMLTagHighlightColor1 = theme.Color(hl, u"HighlightHTMLTag", u"Color", colors::RGB(220, 185, 255));
  styles.HTMLTagHighlightColor2 = theme.Color(hl, u"HighlightHTMLTag", u"ColorBk", colors::RGB(204, 255, 204));
  styles.HTMLTagHighlightColor3 = colors::RGB(255, 0, 0);
  styles.XMLTagHighlightColor1 = theme.Color(hl, u"HighlightXMLTag", u"Color", colors::RGB(153, 204, 255));
  styles.XMLTagHighlightColor2 = theme.Color(hl, u"HighlightXMLTag", u"ColorBk", colors::RGB(204, 255, 204));
  styles.XMLTagHighlightColor3 = colors::RGB(255, 0, 0);

  styles.ControlCharColor = theme.Color(hl, u"ControlChar", u"Color", colors::RGB(128, 128, 128));
  styles.ControlCharColorBk = backgroundOf(theme, hl, u"ControlChar", u"ColorBk", background);
  const TCustomIniFile* settings = theme.Settings();
  // Follows the same order as readSwitch without a global switch: the language's own section, then
  // "Default", then on. These are settings sections, not the theme section the colours come from.
  styles.ControlCharFollowSyntax =
      settings == nullptr
          ? true
          : settings->ReadBool(styles.SyntaxName, u"ControlCharFollowSyntax",
                               settings->ReadBool(u"Default", u"ControlCharFollowSyntax", true));

  styles.SyncEditBkColor = theme.Color(hl, u"SyncEdit", u"ColorBk", colors::RGB(224, 252, 255));
  styles.SyncEditColor = theme.Color(hl, u"SyncEdit", u"Color", colors::RGB(0, 0, 128));

  // The comparison ignores case but needs the whole name: "ASP" reads the "ASPTag" keys, while
  // "ASPX", like other names, reads "PHPTag".
  const bool asp = QString::fromStdU16String(std::u16string(syntax)).toLower() == QStringLiteral("asp");
  const std::u16string_view tag = asp ? u"ASPTag" : u"PHPTag";
  styles.TagColorBk = backgroundOf(theme, hl, tag, u"ColorBk", background);
  styles.TagColor = theme.Color(hl, tag, u"Color", colors::RGB(0, 0, 255));
  styles.TagStyle = styleOf(theme, hl, tag);

  readCharStyle(theme, hl, u"Char", colors::RGB(255, 0, 0), background, styles.CharStyle);
  readCharStyle(theme, hl, u"String", colors::RGB(128, 0, 128), background, styles.StringStyle);
  styles.SymbolsStyle.BkColor = backgroundOf(theme, hl, u"Symbol", u"ColorBk", background);
  styles.SymbolsStyle.TextColor = theme.Color(hl, u"Symbol", u"Color", colors::RGB(128, 128, 128));
  if (memo != nullptr) memo->SetMultiColorBraces(theme.Bool(hl, u"Symbol", u"ColorBraces", true));
  styles.SymbolsStyle.Style = styleOf(theme, hl, u"Symbol");
  // The three symbol word styles are read only if the language defines such words; for an empty
  // list the style keeps whatever it held before.
  if (!styles.SymbolWordsA.empty()) readCharStyle(theme, hl, u"SymbolWordsA", colors::RGB(128, 128, 128), background, styles.SymbolWordsAStyle);
  if (!styles.SymbolWordsB.empty()) readCharStyle(theme, hl, u"SymbolWordsB", colors::RGB(128, 128, 128), background, styles.SymbolWordsBStyle);
  if (!styles.SymbolWordsC.empty()) readCharStyle(theme, hl, u"SymbolWordsC", colors::RGB(128, 128, 128), background, styles.SymbolWordsCStyle);
  readCharStyle(theme, hl, u"Comment", colors::RGB(0, 128, 0), background, styles.CommentStyle);
  readCharStyle(theme, hl, u"LineComment", colors::RGB(0, 128, 0), background, styles.LineCommentStyle);
  readCharStyle(theme, hl, u"Number", colors::RGB(255, 0, 255), background, styles.NumberStyle);
  readCharStyle(theme, hl, u"HexNumber", colors::RGB(0, 0, 128), background, styles.HexNumberStyle);

  styles.TextColor = theme.Color(hl, u"Text", u"Color", colors::RGB(0, 0, 0));
  styles.TextColorBK = theme.Color(hl, u"Text", u"ColorBK", colors::RGB(255, 255, 255));
  // Must happen before the value is handed to the editor below, so the editor gets a real colour.
  if (styles.TextColorBK == kNoColor) styles.TextColorBK = background;
  styles.TextStyle = styleOf(theme, hl, u"Text");
  // The text background, as for plain-text editors: the text colour would paint every row's
  // background in it.
  if (memo != nullptr) memo->SetBkTextColor(styles.TextColorBK);

  if (memo != nullptr) {
    const TColor urlBackground = theme.Color(hl, u"URL", u"ColorBk", kNoColor);
    memo->SetUrlStyle(theme.Color(hl, u"URL", u"Color", colors::RGB(0, 0, 255)),
                      urlBackground == kNoColor ? memo->BkColor() : urlBackground, styleOf(theme, hl, u"URL", true));
  }

  readCharStyle(theme, hl, u"HTMLAttribute", colors::RGB(255, 0, 0), background, styles.AttributeName);
  readCharStyle(theme, hl, u"HTMLAttributeValue", colors::RGB(0, 0, 255), background, styles.AttributeValue);

  // Tags continue the numbering of the keywords under the same "Keyword" stem. With 10 keyword
  // groups the first tag group is Keyword11, so changing the number of keyword groups shifts the
  // theme keys the tags use.
  const int keywordCount = static_cast<int>(styles.KeyWords.size());
  readGroups(theme, hl, u"Keyword", 1, styles.KeyWords, 10, 10, background);
  // The borrowing limit moves with the keyword count. With 10 keyword groups, tags 11 to 15 stay
  // on their own keys, and number 16 without a colour borrows from 2 (16 mod 15 + 1).
  readGroups(theme, hl, u"Keyword", keywordCount + 1, styles.Tags, keywordCount + 5, keywordCount + 5, background);
  // Blocks borrow from the sixth on: 6 takes the keys of 2 (6 mod 5 + 1), and 10 those of 1.
  readGroups(theme, hl, u"Block", 1, styles.Blocks, 5, 5, background);

  // Everything below belongs to the editor alone, so a call for an embedded style set ends here.
  if (memo == nullptr) return;
  applyGutterColors(*memo, theme, hl, background);
  applyMarginColors(*memo, theme, hl);
  memo->SetCursorLineColor(theme.Color(hl, u"CursorLine", u"Color",
                                       MixColorsByPercent(background, colors::RGB(160, 160, 164), 80)));
  const int cursorType = theme.Int(hl, u"CursorLine", u"Type", 1);
  // Stricter than applyMarginLine: only 1 and 2 are taken, and another number leaves the cursor
  // line type unchanged.
  if (cursorType == 1 || cursorType == 2) memo->SetCursorLineType(static_cast<TMarginLineType>(cursorType));
  applyDocumentMapColors(*memo, theme, hl, background);
  memo->SetErrorLineColor(theme.Color(hl, u"DiagnosticErrors", u"ColorBk", colors::RGB(220, 80, 120)));
  memo->SetWarningLineColor(theme.Color(hl, u"DiagnosticWarnings", u"ColorBk", colors::RGB(250, 180, 80)));
  memo->SetInformationLineColor(theme.Color(hl, u"DiagnosticInformation", u"ColorBk", colors::RGB(80, 120, 250)));
  memo->SetHintLineColor(theme.Color(hl, u"DiagnosticHints", u"ColorBk", colors::RGB(80, 250, 120)));
  // Kept after applyGutterColors, whose gutter text colour feeds the hex defaults.
  applyHexColors(*memo, theme, background);
}

// ---- Highlighted editors -------------------------------------------------------------------------

bool ApplyHighlighterEditorColors(std::u16string_view syntaxKey, std::u16string_view highlighterName, TQXMemo& memo,
                                  const TThemeReader& theme, const THighlighterForExtension& forExtension) {
  TSyntaxEditorSlots& editorSlots = memo.Syntax().Slots();
  TQXCustomMemoStyles* main = editorSlots.SyntaxStyles.get();
  // Without a main style set or a key there is nothing to theme; the check comes before the first
  // setter, so on false the editor is unchanged.
  if (main == nullptr || syntaxKey.empty()) return false;
  if (main->SyntaxName != highlighterName) main->SetSyntaxName(std::u16string(highlighterName));

  // Without a chosen theme the editor-level keys take their built-in defaults.
  const TCustomIniFile* settings = theme.Settings();
  // With no theme chosen, `editorLevel` gets an empty section, in which Lookup finds nothing, so
  // its reads give the defaults below. `theme` keeps its own section and is still what
  // LoadThemeColors reads.
  const bool chosen = settings != nullptr && !settings->ReadString(u"VisualThemes", u"ActiveTheme", u"").empty();
  const TThemeReader editorLevel(settings, chosen ? theme.Section() : std::u16string());
  const std::u16string_view q = syntaxKey;
  // Editor-level keys are passed whole as the element, with an empty attribute: for the key
  // "CSharp" the background is looked up as "CSharp_BkColor", then "BkColor".
  const auto editorColor = [&](std::u16string_view key, TColor fallback) { return editorLevel.Color(q, key, {}, fallback); };

  memo.SetBkColor(editorColor(u"BkColor", colors::RGB(255, 255, 255)));
  memo.SetSelColor(editorColor(u"SelectionColor", colors::clHighlightText));
  memo.SetSelBkColor(editorColor(u"SelectionColorBk", colors::clHighlight));
  memo.SetSearchHighlightColor(editorColor(u"SearchColorBk", colors::RGB(160, 180, 240)));
  memo.SetSearchHighlightTextColor(editorColor(u"SearchColor", colors::clHighlightText));
  memo.SetSearchHighlightEnabled(editorLevel.Bool(q, u"SearchColorEnabled", {}, true));
  memo.SetLineHighlightColor(editorColor(u"LineHighlightColorBk", colors::RGB(255, 251, 240)));
  memo.SetLineHighlightBorderColor(editorColor(u"LineHighlightColor", colors::RGB(0, 0, 128)));

  // Two names are in play: `syntaxKey` names the settings section and prefixes the editor-level
  // keys, while `highlighterName` prefixes the theme keys in LoadThemeColors. They need not be
  // equal.
  const std::u16string section(syntaxKey);
  const auto sw = [&](std::u16string_view key, std::u16string_view global) { return readSwitch(settings, section, key, global); };
  memo.SetHighlightLine(sw(u"LineHighlightEnabled", u"HighlightLine"));
  memo.SetHighlightLineBorder(sw(u"LineHighlightBorder", u"HighlightLineBorder"));
  memo.SetHighlightBraces(sw(u"BraceHighlightEnabled", u"HighlightBraces"));
  memo.SetHighlightBracesWhenInside(sw(u"AlwaysBraceHighlightEnabled", u"AlwaysHighlightBraces"));
  memo.SetHighlightWordInsideMethod(sw(u"WordHighlightEnabled", {}));
  memo.SetHighlightFoldBlock(sw(u"FoldHighlightEnabled", u"HighlightFolds"));
  memo.SetHighlightHtml(sw(u"HighlightHtmlEnabled", u"HighlightHtml"));
  memo.SetHighlightXML(sw(u"HighlightXMLEnabled", u"HighlightXML"));

  memo.SetCtrlColor(editorColor(u"ControlCharColor", colors::RGB(128, 128, 128)));
  // Falls back to the editor background, so it depends on SetBkColor having run above.
  memo.SetCtrlColorBk(editorColor(u"ControlCharColorBk", memo.BkColor()));
  memo.SetSyncEditBkColor(editorColor(u"SyncEditBkColor", colors::RGB(224, 252, 255)));
  memo.SetSyncEditColor(editorColor(u"SyncEditColor", colors::RGB(0, 0, 128)));

  // Runs after the editor-level reads and sets background, selection and search colours again, so
  // for those the theme's element keys and their defaults have the last word. The copy that
  // follows needs the filled set.
  LoadThemeColors(highlighterName, *main, &memo, theme);
  copyStyleColorsToEditor(memo, *main);

  const bool html = settings != nullptr && settings->ReadBool(section, u"Tags", false);
  memo.SetIsHtml(html);
  // Called after the main set has been themed and before the embedded sets are.
  if (html) memo.Syntax().CopyTagColours();
  if (memo.XML()) {
    memo.SetInTagHighlightColor(main->XMLTagHighlightColor1);
    memo.SetInTagHighlightColor2(main->XMLTagHighlightColor2);
    memo.SetInTagHighlightColor3(colors::RGB(255, 0, 0));
  }
  // Resets the value left by an earlier language. It stays -1 unless the page is ASPX, where the
  // setting, or 1 without one, replaces it.
  memo.SetASPXLanguage(-1);
  if (html) {
    const bool aspx = highlighterName == u"ASPX";
    if (aspx) memo.SetASPXLanguage(settings != nullptr ? settings->ReadInteger(u"EditorMisc", u"ASPLang", 1) : 1);
    const auto themeEmbedded = [&](const std::shared_ptr<TQXCustomMemoStyles>& set, const QString& extension,
                                   std::u16string_view fallback) {
      // The main set is skipped because it is already themed; running it again would rename it to
      // the embedded language. If two slots share another set, the later call decides its name and
      // colours.
      if (set == nullptr || set.get() == main) return;
      QString name = forExtension ? forExtension(extension) : QString();
      // An empty callback, an empty answer and the answer "0" all mean that no highlighter is
      // assigned to the extension, so the built-in name is used.
      if (name.isEmpty() || name == QStringLiteral("0")) name = QString::fromStdU16String(std::u16string(fallback));
      LoadThemeColors(name.toStdU16String(), *set, nullptr, theme);
    };
    if (aspx) {
      // 2 selects Visual Basic for the page's server code; other values select C#. The set in
      // HtmlStyleJS is themed as C# on ASPX pages, not as JScript.
      const bool vb = memo.ASPXLanguage() == 2;
      themeEmbedded(editorSlots.HtmlStyleASP, vb ? QStringLiteral(".vb") : QStringLiteral(".cs"), vb ? u"VBNet" : u"CSharp");
      themeEmbedded(editorSlots.HtmlStyleJS, QStringLiteral(".cs"), u"CSharp");
      themeEmbedded(editorSlots.HtmlStyleVB, QStringLiteral(".vb"), u"VBNet");
    } else {
      // This changes just the extension that is asked for; the built-in name is "ASP" for both
      // kinds of page.
      const bool jsp = memo.ASPLanguage() == u"JSP.syx";
      themeEmbedded(editorSlots.HtmlStyleASP, jsp ? QStringLiteral(".jsp") : QStringLiteral(".asp"), u"ASP");
      themeEmbedded(editorSlots.HtmlStylePHP, QStringLiteral(".php"), u"PHP");
      themeEmbedded(editorSlots.HtmlStyleJS, QStringLiteral(".js"), u"JScript");
      themeEmbedded(editorSlots.HtmlStyleVB, QStringLiteral(".vbs"), u"VBScript");
    }
    // These three are themed alike for ASPX and other pages, so they stand outside the branch.
    themeEmbedded(editorSlots.HtmlStyleCSS, QStringLiteral(".css"), u"CSS");
    themeEmbedded(editorSlots.HtmlStyleCF, QStringLiteral(".cf"), u"CFScript");
    themeEmbedded(editorSlots.HtmlStyleSVG, QStringLiteral(".svg"), u"SVG");
  }
  return true;
}

}  // namespace wexo::app
