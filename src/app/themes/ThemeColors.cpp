/** @file ThemeColors.cpp */
#include "app/themes/ThemeColors.h"

#include <array>
#include <climits>
#include <string_view>
#include <utility>

#include "app/program/Main.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

using platform::qt::clNone;
using platform::qt::RGB;

// The view borrows the string's buffer and copies nothing, so it holds only while the QString
// lives unchanged. A temporary passed straight into a settings read is fine, because it lasts
// until the end of that full expression.
std::u16string_view u16View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool equal(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The numbered group an element names ("Keyword12" gives 12 with stem "Keyword"); 0 otherwise.
int groupNumber(QStringView element, QStringView stem) {
  // The element must be longer than the stem, so a bare "Keyword" gives 0 and is not taken for a
  // group.
  if (element.size() <= stem.size() || !element.startsWith(stem, Qt::CaseInsensitive)) return 0;
  bool ok = false;
  const int number = element.mid(stem.size()).toInt(&ok, 10);
  // A tail that is no number, and a number of zero or less, both give 0: "KeywordX" and "Keyword0"
  // are no groups. Callers can therefore test for a group with a plain > 0.
  return ok && number > 0 ? number : 0;
}

int anyGroupNumber(QStringView element) {
  // The stem is lost in the result: "Keyword3" and "Block3" both give 3, so both take the same
  // default palette entry.
  const int keyword = groupNumber(element, ThemeElement::Keyword);
  return keyword > 0 ? keyword : groupNumber(element, ThemeElement::Block);
}

// Elements whose "Color", "ColorBk", "Bold", "Italic" and "Underline" style a token class.
bool isStyleElement(QStringView element) {
  static constexpr std::array<QStringView, 16> kNames{
      ThemeElement::ASPTag,        ThemeElement::PHPTag,       ThemeElement::Char,          ThemeElement::String,
      ThemeElement::Symbol,        ThemeElement::SymbolWordsA, ThemeElement::SymbolWordsB,  ThemeElement::SymbolWordsC,
      ThemeElement::Comment,       ThemeElement::LineComment,  ThemeElement::Number,        ThemeElement::HexNumber,
      ThemeElement::HTMLAttribute, ThemeElement::HTMLAttributeValue, ThemeElement::Text,    ThemeElement::URL};
  for (const QStringView name : kNames) {
    if (equal(element, name)) return true;
  }
  // Numbered groups have no fixed list of names, so they are recognised by their pattern once the
  // table has failed.
  return anyGroupNumber(element) > 0;
}

// A mix of `percent` of `first` over `second`; both must already be red, green and blue.
TColor mixPlain(TColor first, TColor second, int percent) { return MixColorsByPercent(first, second, percent); }

// Mixed with the theme background for the default "CursorLine" colour and "DocMapBackground"
// background, so both follow the theme instead of being fixed colours.
constexpr TColor kDocMapGrey = RGB(160, 160, 164);

}  // namespace

QString ThemeAttrName(ThemeAttr attr) {
  // These texts form the tail of stored keys, so changing one cuts existing settings off from
  // their values. "Underline" and "Underlined" are separate attributes with separate keys. The
  // switch has no default branch, which lets a compiler warn when a new enumerator is left out.
  switch (attr) {
    case ThemeAttr::Color: return QStringLiteral("Color");
    case ThemeAttr::ColorBk: return QStringLiteral("ColorBk");
    case ThemeAttr::Bold: return QStringLiteral("Bold");
    case ThemeAttr::Italic: return QStringLiteral("Italic");
    case ThemeAttr::Underline: return QStringLiteral("Underline");
    case ThemeAttr::ColorTransparent: return QStringLiteral("ColorTransparent");
    case ThemeAttr::WindowEdge: return QStringLiteral("WindowEdge");
    case ThemeAttr::CtrlChars: return QStringLiteral("CtrlChars");
    case ThemeAttr::ColorBkT: return QStringLiteral("ColorBkT");
    case ThemeAttr::ColorEnabled: return QStringLiteral("ColorEnabled");
    case ThemeAttr::BoldText: return QStringLiteral("BoldText");
    case ThemeAttr::Underlined: return QStringLiteral("Underlined");
    case ThemeAttr::Framed: return QStringLiteral("Framed");
    case ThemeAttr::ColorBraces: return QStringLiteral("ColorBraces");
    case ThemeAttr::ColorGradient: return QStringLiteral("ColorGradient");
    case ThemeAttr::Type: return QStringLiteral("Type");
    case ThemeAttr::NodeType: return QStringLiteral("NodeType");
    case ThemeAttr::BraceHighlightType: return QStringLiteral("BraceHighlightType");
    case ThemeAttr::ErrorColor: return QStringLiteral("ErrorColor");
    case ThemeAttr::ErrorColorBk: return QStringLiteral("ErrorColorBk");
  }
  return {};
}

ThemeAttrKind ThemeAttrKindOf(ThemeAttr attr) noexcept {
  switch (attr) {
    case ThemeAttr::Color:
    case ThemeAttr::ColorBk:
    case ThemeAttr::ColorBkT:
    case ThemeAttr::ErrorColor:
    case ThemeAttr::ErrorColorBk: return ThemeAttrKind::Colour;
    case ThemeAttr::Type:
    case ThemeAttr::NodeType:
    case ThemeAttr::BraceHighlightType: return ThemeAttrKind::Integer;
    // An attribute not listed above counts as a flag, so a new colour or integer attribute must be
    // added to its group here.
    default: return ThemeAttrKind::Flag;
  }
}

QString GroupElement(QStringView stem, int number) { return stem.toString() + QString::number(number); }

QString ThemeKeyName(QStringView highlighter, QStringView element, ThemeAttr attr) {
  QString key;
  // The underscore is written only with a highlighter: "Cpp", "Comment" and Bold give
  // "Cpp_CommentBold", while an empty highlighter gives "CommentBold".
  if (!highlighter.isEmpty()) key = highlighter.toString() + QLatin1Char('_');
  return key + element.toString() + ThemeAttrName(attr);
}

QString ActiveThemeName(const TCustomIniFile& ini) {
  // The literals repeat kVisualThemesSection and kDefaultThemeName, so a change to those constants
  // must be made here as well.
  const std::u16string name = ini.ReadString(u"VisualThemes", u"ActiveTheme", u"Windows");
  return QString::fromStdU16String(name);
}

int ActiveColorScheme(const TCustomIniFile& ini) { return ini.ReadInteger(u"VisualThemes", u"ActiveColorScheme", 0); }

QString ThemeSectionName(const QString& theme, int profile) {
  QString section = kThemeSectionPrefix.toString() + theme;
  // Theme "Windows" with profile 2 gives "Theme_Windows #2"; with profile 0 or a negative one it
  // stays "Theme_Windows".
  if (profile > 0) section += QStringLiteral(" #") + QString::number(profile);
  return section;
}

QString ActiveThemeSection(const TCustomIniFile& ini) { return ThemeSectionName(ActiveThemeName(ini), ActiveColorScheme(ini)); }

bool IsValidColorValue(long long value) noexcept {
  if (value == clNone || value == platform::qt::clDefault) return true;
  // Plain colours fill 24 bits, so anything above 0xFFFFFF is no red, green and blue value.
  if (value >= 0 && value <= 0xFFFFFF) return true;
  // System colours are stored signed: the tag FF in the high byte makes them negative.
  const long long systemBase = static_cast<long long>(static_cast<TColor>(platform::qt::kSystemColorTag));
  // Both ends are included, which admits the system colour indexes 0 to 30.
  return value >= systemBase && value <= systemBase + 30;
}

TColor DefaultTransparent(const QString& sTheme) {
  // Only the fallback theme keeps a colour of its own; every theme we ship stores its key.
  if (sTheme == QStringLiteral("Theme_Windows")) return RGB(203, 245, 188);
  // The comparison above is with a whole section name, so a profile section such as "Theme_Windows
  // #1" also gets this colour.
  return RGB(61, 89, 141);
}

TColor GetDefaultThemeColor(const QString& ATheme, QStringView AElement, TColor AColorBk) {
  Q_UNUSED(ATheme);
  // A system colour carries an index and no channels, so it must be converted before its
  // brightness can be measured.
  const TColor plain = platform::qt::colorToRGB(AColorBk);
  // A plain integer average of the channels without weighting: RGB(255, 0, 0) gives 85 and counts
  // as dark, RGB(128, 128, 128) gives 128 and counts as light.
  const int brightness = (platform::qt::GetRValue(plain) + platform::qt::GetGValue(plain) + platform::qt::GetBValue(plain)) / 3;
  const bool dark = brightness <= 127;
  // The marks contrast with the background: white and light grey on a dark one, black and mid grey
  // on a light one. The element names are compared exactly here, unlike the case-insensitive
  // matching of theme elements elsewhere.
  if (AElement == u"FoldHighlighting1") return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
  if (AElement == u"FoldHighlighting2") return dark ? RGB(192, 192, 192) : RGB(128, 128, 128);
  return clNone;
}

TColor GroupPaletteColor(int number, int runStart) noexcept {
  static constexpr std::array<TColor, 10> kPalette{RGB(0, 0, 255),   RGB(255, 102, 51), RGB(0, 102, 255), RGB(0, 51, 153),
                                                   RGB(0, 128, 0),   RGB(128, 0, 128),  RGB(255, 0, 255), RGB(128, 128, 128),
                                                   RGB(153, 51, 51), RGB(0, 102, 255)};
  // Groups count from 1 and the array from 0, so group 10 reads index 9.
  if (number >= 1 && number <= 10) return kPalette[static_cast<std::size_t>(number - 1)];
  // Group 12 of a run from 1 takes the tenth entry, RGB(0, 102, 255); in a run that starts at 11
  // it falls through to RGB(0, 0, 255). A number below 1 falls through as well.
  if (number > 10 && runStart <= 10) return kPalette[9];
  return RGB(0, 0, 255);
}

TThemeColors::TThemeColors(const TCustomIniFile& ini, QString section, ThemeEditorKind kind, SystemColorResolver resolver)
    : FIni(&ini), FSection(std::move(section)), FKind(kind), FResolver(std::move(resolver)) {}

TThemeColors TThemeColors::Active(const TCustomIniFile& ini, ThemeEditorKind kind, SystemColorResolver resolver) {
  // The section name is worked out once, here. Values are read from the table on each call, but a
  // later switch of theme or profile does not move this object to the other section.
  return TThemeColors(ini, ActiveThemeSection(ini), kind, std::move(resolver));
}

bool TThemeColors::SectionExists() const { return FIni->SectionExists(u16View(FSection)); }

TColor TThemeColors::ResolveColor(TColor color) const {
  // Colours without the system tag come back unchanged, which is also how "no colour" passes
  // through.
  if (!platform::qt::isSystemColor(color)) return color;
  // An empty std::function tests false, so the application palette is used only when the caller
  // gave no resolver.
  return FResolver ? FResolver(color) : platform::qt::colorToRGB(color);
}

std::optional<TColor> TThemeColors::StoredColor(const QString& key) const {
  // INT_MIN is no colour value, so it can stand for "missing or not a number".
  const int value = FIni->ReadInteger(u16View(FSection), u16View(key), INT_MIN);
  // This must come before the range check. A stored -1 is a real choice of "no colour", so it
  // counts as found and stops the search for a theme-wide key or a default.
  if (value == -1) return clNone;  // the colour dialogs' spelling of "no colour"
  // An out-of-range number is treated like a missing key, so the caller moves on to the next
  // source instead of painting with it.
  if (value == INT_MIN || !IsValidColorValue(value)) return std::nullopt;
  return value;
}

bool TThemeColors::IsThemeWideOnly(QStringView element) const noexcept {
  // When this is true the readers blank the highlighter name, so a key such as
  // "Cpp_HexViewGutterColor" is not consulted. An element added here needs no other change in
  // those readers.
  return equal(element, ThemeElement::HexViewGutter) || equal(element, ThemeElement::HexViewHexadecimals) ||
         equal(element, ThemeElement::HexViewANSI) || equal(element, ThemeElement::HexGutterCurrentLine);
}

bool TThemeColors::HasKey(QStringView highlighter, QStringView element, ThemeAttr attr) const {
  // Tests one exact key, without falling back to the theme-wide one, and looks at presence, not
  // content: a key holding an unusable number exists here although StoredColor treats it as
  // missing.
  return FIni->ValueExists(u16View(FSection), u16View(ThemeKeyName(highlighter, element, attr)));
}

std::optional<TColor> TThemeColors::StoredColorKey(QStringView highlighter, QStringView keyStem) const {
  if (!highlighter.isEmpty()) {
    // The highlighter's key wins only if it holds a usable value. If "Cpp_CommentColor" is out of
    // range, "CommentColor" is tried next; if it is -1, the search ends with no colour.
    if (const auto own = StoredColor(highlighter.toString() + QLatin1Char('_') + keyStem.toString())) return own;
  }
  return StoredColor(keyStem.toString());
}

TColor TThemeColors::ReadColorKey(QStringView highlighter, QStringView keyStem, TColor defaultValue) const {
  return StoredColorKey(highlighter, keyStem).value_or(defaultValue);
}

bool TThemeColors::ReadFlagKey(QStringView highlighter, QStringView keyStem, bool defaultValue) const {
  // Reads in the opposite order to the colours: the theme-wide value comes first and then serves
  // as the default of the highlighter's read. With "CommentBold" on and "Cpp_CommentBold" off, the
  // result for "Cpp" is off.
  bool value = FIni->ReadBool(u16View(FSection), u16View(keyStem.toString()), defaultValue);
  if (!highlighter.isEmpty()) {
    value = FIni->ReadBool(u16View(FSection), u16View(highlighter.toString() + QLatin1Char('_') + keyStem.toString()), value);
  }
  return value;
}

int TThemeColors::ReadIntegerKey(QStringView highlighter, QStringView keyStem, int defaultValue) const {
  // The same layering as ReadFlagKey: the theme-wide number becomes the default for the
  // highlighter's own key.
  int value = FIni->ReadInteger(u16View(FSection), u16View(keyStem.toString()), defaultValue);
  if (!highlighter.isEmpty()) {
    value = FIni->ReadInteger(u16View(FSection), u16View(highlighter.toString() + QLatin1Char('_') + keyStem.toString()), value);
  }
  return value;
}

TColor TThemeColors::Background(QStringView highlighter) const {
  // An editor cannot be painted on no colour: such a background counts as missing.
  const auto usable = [](std::optional<TColor> colour) { return colour && *colour != clNone ? colour : std::nullopt; };
  if (!highlighter.isEmpty()) {
    // StoredColorKey would not do here, since it stops at a highlighter key that says "no colour".
    // With "Cpp_DefaultColorBk" at -1 the search has to go on to "DefaultColorBk" and then to
    // clWindow.
    if (const auto own = usable(StoredColor(highlighter.toString() + QStringLiteral("_DefaultColorBk")))) return *own;
  }
  // The result may still be a tagged system colour, so code that mixes it or measures its
  // brightness resolves it first.
  return usable(StoredColor(QStringLiteral("DefaultColorBk"))).value_or(platform::qt::clWindow);
}

TColor TThemeColors::DefaultColor(QStringView element, ThemeAttr attr, QStringView highlighter) const {
  using namespace platform::qt;
  namespace E = ThemeElement;
  const bool color = attr == ThemeAttr::Color;
  const bool colorBk = attr == ThemeAttr::ColorBk;
  const bool plainEditor = FKind == ThemeEditorKind::PlainText;
  // Kept as a lambda so that the settings are read only in the branches whose default depends on
  // the background.
  const auto background = [&] { return Background(highlighter); };

  if (equal(element, E::Default)) return colorBk ? clWindow : clNone;
  if (equal(element, E::Selection)) {
    // "ColorBkT" is tested first because it is neither Color nor ColorBk and would otherwise end
    // as clNone on the next line.
    if (attr == ThemeAttr::ColorBkT) return DefaultTransparent(FSection);
    return colorBk ? clHighlight : color ? clHighlightText : clNone;
  }
  if (equal(element, E::Search)) return colorBk ? RGB(160, 180, 240) : color ? clHighlightText : clNone;
  if (equal(element, E::LineHighlight)) return colorBk ? RGB(255, 251, 240) : color ? RGB(0, 0, 128) : clNone;
  if (equal(element, E::BraceHighlight)) {
    switch (attr) {
      case ThemeAttr::ColorBk: return RGB(52, 103, 204);
      case ThemeAttr::Color: return RGB(255, 255, 255);
      case ThemeAttr::ErrorColor: return RGB(0, 0, 0);
      case ThemeAttr::ErrorColorBk: return RGB(255, 0, 0);
      default: return clNone;
    }
  }
  if (equal(element, E::FoldHighlighting)) {
    if (!color && !colorBk) return clNone;
    // Resolving here lets the caller's resolver decide what a system background looks like;
    // GetDefaultThemeColor would convert it through the application palette.
    return GetDefaultThemeColor(FSection, color ? u"FoldHighlighting1" : u"FoldHighlighting2", ResolveColor(background()));
  }
  if (equal(element, E::FoldMark)) {
    // The whole section name is compared, so the profile sections of this theme take the other
    // pair of defaults.
    const bool fallbackTheme = FSection == QStringLiteral("Theme_Windows");
    if (colorBk) return fallbackTheme ? clNone : RGB(102, 204, 102);
    return color ? (fallbackTheme ? RGB(51, 153, 0) : RGB(51, 51, 51)) : clNone;
  }
  if (equal(element, E::HighlightHTMLTag)) return colorBk ? RGB(204, 255, 204) : color ? RGB(220, 185, 255) : clNone;
  if (equal(element, E::HighlightXMLTag)) return colorBk ? RGB(204, 255, 204) : color ? RGB(153, 204, 255) : clNone;
  if (equal(element, E::ControlChar)) {
    // A plain editor keeps this "no colour" even through Color(), because ReplaceNoColour leaves
    // it alone for that kind.
    if (colorBk) return plainEditor ? clNone : background();
    return color ? RGB(128, 128, 128) : clNone;
  }
  if (equal(element, E::SyncEdit)) return colorBk ? RGB(224, 252, 255) : color ? RGB(0, 0, 128) : clNone;
  // "Text" and "URL" are also style elements, so they must be handled before the isStyleElement
  // branch. Behind it, "Text" would default to grey on the theme background.
  if (equal(element, E::Text)) {
    if (colorBk) return plainEditor ? clNone : RGB(255, 255, 255);
    return color ? RGB(0, 0, 0) : clNone;
  }
  // The background is left at no colour on purpose of the lookup order: Color() then replaces it
  // with the editor's own background, while ReadColor() returns it as it is.
  if (equal(element, E::URL)) return colorBk ? clNone : color ? RGB(0, 0, 255) : clNone;
  if (isStyleElement(element)) {
    if (colorBk) return background();
    if (!color) return clNone;
    // The run is taken to start at 1, so group 12 gets the tenth palette entry. A caller whose run
    // starts elsewhere passes its own default to the four-argument Color().
    if (const int number = anyGroupNumber(element); number > 0) return GroupPaletteColor(number);
    if (equal(element, E::ASPTag) || equal(element, E::PHPTag) || equal(element, E::HTMLAttributeValue)) return RGB(0, 0, 255);
    if (equal(element, E::Char) || equal(element, E::HTMLAttribute)) return RGB(255, 0, 0);
    if (equal(element, E::String)) return RGB(128, 0, 128);
    if (equal(element, E::Comment) || equal(element, E::LineComment)) return RGB(0, 128, 0);
    if (equal(element, E::Number)) return RGB(255, 0, 255);
    if (equal(element, E::HexNumber)) return RGB(0, 0, 128);
    return RGB(128, 128, 128);  // Symbol and the three symbol-word lists
  }
  if (equal(element, E::Gutter)) return colorBk ? clWindow : color ? RGB(0, 0, 0) : clNone;
  if (equal(element, E::GutterLine) || equal(element, E::RightMarginLine)) return color ? RGB(192, 192, 192) : clNone;
  if (equal(element, E::LineChanged)) return colorBk ? RGB(0, 255, 0) : color ? RGB(255, 255, 0) : clNone;
  if (equal(element, E::Bookmark)) return colorBk ? RGB(200, 220, 255) : clNone;
  // 80 percent background and 20 percent grey: on white the red channel becomes 255 * 0.8 + 160 *
  // 0.2 = 236. The background must be resolved first, as a tagged system colour has no channels to
  // mix.
  if (equal(element, E::CursorLine)) return color ? mixPlain(ResolveColor(background()), kDocMapGrey, 80) : clNone;
  // The same mix at 90 percent stays closer to the background, with a red channel of about 245 on
  // white.
  if (equal(element, E::DocMapBackground)) return colorBk ? mixPlain(ResolveColor(background()), kDocMapGrey, 90) : clNone;
  if (equal(element, E::DocMapPageArea)) return colorBk ? RGB(128, 128, 128) : color ? RGB(0, 0, 0) : clNone;
  if (equal(element, E::DiagnosticErrors)) return colorBk ? RGB(220, 80, 120) : clNone;
  if (equal(element, E::DiagnosticWarnings)) return colorBk ? RGB(250, 180, 80) : clNone;
  if (equal(element, E::DiagnosticInformation)) return colorBk ? RGB(80, 120, 250) : clNone;
  if (equal(element, E::DiagnosticHints)) return colorBk ? RGB(80, 250, 120) : clNone;
  // The hex view reads theme-wide keys only, and the editor's current gutter text colour last.
  if (equal(element, E::HexViewGutter)) {
    // The default follows the theme's first keyword group when that colour is stored, and the
    // gutter text colour set by the caller otherwise. Passing an empty highlighter keeps the read
    // theme-wide.
    if (color) return ReadColorKey({}, u"Keyword1Color", FGutterText);
    // A plain editor prefers the background set through SetEditorBackground; a highlighted one
    // goes by the theme even if that was set.
    if (colorBk) return plainEditor ? FEditorBackground.value_or(Background()) : Background();
    return clNone;
  }
  if (equal(element, E::HexViewHexadecimals)) return color ? ReadColorKey({}, u"TextColor", FGutterText) : clNone;
  if (equal(element, E::HexViewANSI)) return color ? ReadColorKey({}, u"StringColor", FGutterText) : clNone;
  if (equal(element, E::HexGutterCurrentLine)) {
    // Reads the gutter background through ReadColor, so a stored "HexViewGutterColorBk" shifts
    // this default too. Half of it is mixed with mid grey: a white gutter gives about 191 per
    // channel. The nested read goes no deeper, because the "HexViewGutter" defaults do not refer
    // back to this element.
    if (colorBk) return mixPlain(ResolveColor(ReadColor({}, E::HexViewGutter, ThemeAttr::ColorBk)), RGB(128, 128, 128), 50);
    if (color) return ReadColor({}, E::HexViewGutter, ThemeAttr::Color);
    return clNone;
  }
  return clNone;
}

bool TThemeColors::DefaultFlag(QStringView element, ThemeAttr attr) const {
  // Each of these attributes is on by default for a single element: the three selection switches
  // for "Selection", "Underline" for "URL", and so on. Other pairs start switched off.
  switch (attr) {
    case ThemeAttr::ColorTransparent:
    case ThemeAttr::WindowEdge:
    case ThemeAttr::CtrlChars: return equal(element, ThemeElement::Selection);
    case ThemeAttr::ColorEnabled: return equal(element, ThemeElement::Search);
    case ThemeAttr::ColorBraces: return equal(element, ThemeElement::Symbol);
    case ThemeAttr::Underline: return equal(element, ThemeElement::URL);
    default: return false;
  }
}

int TThemeColors::DefaultInteger(QStringView element, ThemeAttr attr) const {
  if (attr == ThemeAttr::Type) {
    // The three line elements start with type 1; "Type" of any other element starts with 0.
    const bool lined = equal(element, ThemeElement::GutterLine) || equal(element, ThemeElement::RightMarginLine) ||
                       equal(element, ThemeElement::CursorLine);
    return lined ? 1 : 0;
  }
  // The element is not checked here, so the default is 1 whichever element is asked for.
  if (attr == ThemeAttr::BraceHighlightType) return 1;
  return 0;
}

TColor TThemeColors::ReadColor(QStringView highlighter, QStringView element, ThemeAttr attr) const {
  const QStringView owner = IsThemeWideOnly(element) ? QStringView() : highlighter;
  // The default is worked out only when neither key holds a colour: some defaults read more keys.
  if (const auto stored = StoredColorKey(owner, element.toString() + ThemeAttrName(attr))) return *stored;
  // The same owner is handed on, so a default computed from the background uses the highlighter's
  // own background where it has one.
  return DefaultColor(element, attr, owner);
}

TColor TThemeColors::ReplaceNoColour(QStringView highlighter, QStringView element, ThemeAttr attr, TColor value) const {
  // Only the ColorBk attribute is replaced. A foreground or "ColorBkT" of no colour is returned
  // unchanged.
  if (value != clNone || attr != ThemeAttr::ColorBk) return value;
  if (equal(element, ThemeElement::Default)) return Background(highlighter);
  // Must precede the isStyleElement test at the end, which would give "URL" the theme background
  // and ignore the one set for the editor.
  if (equal(element, ThemeElement::URL)) return FEditorBackground.value_or(Background(highlighter));
  // For a highlighted editor "Text" passes this test by and gets the theme background as a style
  // element.
  if (equal(element, ThemeElement::Text) && FKind == ThemeEditorKind::PlainText) {
    return FEditorBackground.value_or(Background(highlighter));
  }
  // A plain editor keeps a control-character background of no colour.
  if (equal(element, ThemeElement::ControlChar)) return FKind == ThemeEditorKind::PlainText ? value : Background(highlighter);
  // Elements that style no token, such as "LineHighlight" or "Bookmark", keep a background of no
  // colour.
  return isStyleElement(element) ? Background(highlighter) : value;
}

TColor TThemeColors::Color(QStringView highlighter, QStringView element, ThemeAttr attr) const {
  // The highlighter can be passed on unblanked, since ReplaceNoColour changes none of the
  // theme-wide-only elements.
  return ReplaceNoColour(highlighter, element, attr, ReadColor(highlighter, element, attr));
}

TColor TThemeColors::Color(QStringView highlighter, QStringView element, ThemeAttr attr, TColor defaultValue) const {
  const QStringView owner = IsThemeWideOnly(element) ? QStringView() : highlighter;
  // DefaultColor is not consulted in this overload. The caller's default goes through the
  // replacement below like a stored value, so clNone given for a style element's ColorBk becomes
  // the background.
  const TColor value = ReadColorKey(owner, element.toString() + ThemeAttrName(attr), defaultValue);
  return ReplaceNoColour(owner, element, attr, value);
}

int TThemeColors::BorrowedGroupNumber(QStringView highlighter, QStringView stem, int number, TColor defaultColour,
                                      int threshold) const {
  // A threshold of zero or less turns borrowing off, which also keeps the modulo below from
  // dividing by zero.
  if (threshold <= 0 || number <= threshold) return number;
  const TColor own = ReadColorKey(highlighter, GroupElement(stem, number) + QStringLiteral("Color"), defaultColour);
  // With threshold 10, group 11 borrows from 2, group 12 from 3 and group 20 from 1, so the result
  // stays within 1 to the threshold. A stored colour equal to the default cannot be told from a
  // missing one, so that group borrows too.
  return own == defaultColour ? (number % threshold) + 1 : number;
}

bool TThemeColors::Flag(QStringView highlighter, QStringView element, ThemeAttr attr) const {
  const QStringView owner = IsThemeWideOnly(element) ? QStringView() : highlighter;
  // The default can be worked out up front, unlike in ReadColor, because DefaultFlag reads no
  // settings.
  return ReadFlagKey(owner, element.toString() + ThemeAttrName(attr), DefaultFlag(element, attr));
}

int TThemeColors::Integer(QStringView highlighter, QStringView element, ThemeAttr attr) const {
  const QStringView owner = IsThemeWideOnly(element) ? QStringView() : highlighter;
  return ReadIntegerKey(owner, element.toString() + ThemeAttrName(attr), DefaultInteger(element, attr));
}

}  // namespace wexo::app
