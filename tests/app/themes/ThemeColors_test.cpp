// The theme resolver over a settings table: which section is active, the order per highlighter
// over theme-wide over built-in, profiles that do not inherit from their theme, the computed and
// section-dependent defaults, the no-colour backgrounds that become the theme background, and
// the colour helpers' worked examples.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

#include "../AppTestSupport.h"
#include "app/program/Main.h"
#include "app/themes/ThemeColors.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
using platform::qt::clHighlight;
using platform::qt::clHighlightText;
using platform::qt::clNone;
using platform::qt::clWindow;
using platform::qt::RGB;

namespace {

// Hands each test a table of its own, held in memory, so no test sees keys that another has
// written. The resolvers read this table on later calls too, so in each test it is created before
// them and outlives them.
std::unique_ptr<TMemIniFileW> themeTable() { return std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE); }

// System colours of a fixed light desktop, so that no test depends on the platform's palette.
TColor fixedPalette(TColor color) {
  // System colours are negative codes rather than RGB values, clWindow being -16777211, and this
  // function stands in for the desktop that would give them a real colour. The last return is a
  // colour that no test here expects, so resolving some other system colour by mistake would show
  // up as a mismatch.
  if (color == clWindow) return RGB(255, 255, 255);
  if (color == clHighlight) return RGB(0, 120, 215);
  if (color == clHighlightText) return RGB(255, 255, 255);
  return RGB(1, 2, 3);
}

// Stores the number as decimal text, the form the resolver parses. RGB(30, 30, 30) is written as
// 1973790, and a clNone cast to int as 536870911.
void put(TMemIniFileW& ini, const char16_t* section, const char16_t* key, int value) {
  ini.WriteString(section, key, QString::number(value).toStdU16String());
}

TEST(ThemeSection, TheActiveSectionFollowsThemeAndProfile) {
  // With nothing stored, the theme name falls back to Windows and the section carries no profile
  // suffix.
  auto ini = themeTable();
  EXPECT_EQ(ActiveThemeName(*ini), QStringLiteral("Windows"));
  EXPECT_EQ(ActiveThemeSection(*ini), QStringLiteral("Theme_Windows"));
  ini->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  struct Case {
    const char16_t* scheme;
    const char* section;
  };
  // Only a positive scheme number selects a profile and adds " #3" to the section name. Zero, a
  // negative number and text that is no number all leave the theme's own section active.
  const Case cases[] = {{u"0", "Theme_Night"}, {u"-2", "Theme_Night"}, {u"3", "Theme_Night #3"}, {u"x", "Theme_Night"}};
  for (const Case& c : cases) {
    ini->WriteString(u"VisualThemes", u"ActiveColorScheme", c.scheme);
    EXPECT_EQ(ActiveThemeSection(*ini), QString::fromLatin1(c.section)) << QString::fromStdU16String(c.scheme).toStdString();
  }
  // The lower-case names must reach the entry written above as ActiveTheme. If case mattered, the
  // old value Night would survive and the section would still be Theme_Night.
  ini->WriteString(u"visualthemes", u"activetheme", u"");
  ini->WriteString(u"VisualThemes", u"ActiveColorScheme", u"0");
  EXPECT_EQ(ActiveThemeSection(*ini), QStringLiteral("Theme_Windows")) << "an empty name is no name";
}

TEST(ThemeResolver, PerHighlighterOverThemeWideOverBuiltIn) {
  auto ini = themeTable();
  put(*ini, u"Theme_Night", u"HTML_CommentColor", 255);
  // 32769 is RGB(1, 128, 0), one step away from the built-in green 32768. A result of 32769
  // therefore proves that the stored theme-wide value was used and not the default.
  put(*ini, u"Theme_Night", u"CommentColor", 32768 + 1);
  put(*ini, u"Theme_Night", u"cpp_stringcolor", 12345);  // keys ignore letter case
  const TThemeColors theme(*ini, QStringLiteral("Theme_Night"), ThemeEditorKind::Highlighted, fixedPalette);
  struct Case {
    const char16_t* highlighter;
    QStringView element;
    TColor expected;
  };
  // The HTML key beats the theme-wide one for HTML alone, while Cpp and the empty highlighter name
  // get 32769. The string colour stored for Cpp does not leak into HTML, which keeps the built-in
  // purple. LineComment also stays at its built-in green although CommentColor is set, so one
  // element does not fall back to a related one here.
  const Case cases[] = {
      {u"HTML", ThemeElement::Comment, 255},        {u"Cpp", ThemeElement::Comment, 32769},
      {u"", ThemeElement::Comment, 32769},          {u"Cpp", ThemeElement::String, 12345},
      {u"HTML", ThemeElement::String, RGB(128, 0, 128)}, {u"Cpp", ThemeElement::LineComment, RGB(0, 128, 0)},
      {u"Cpp", ThemeElement::Number, RGB(255, 0, 255)},  {u"Cpp", ThemeElement::HexNumber, RGB(0, 0, 128)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theme.Color(c.highlighter, c.element, ThemeAttr::Color), c.expected)
        << QString::fromStdU16String(c.highlighter).toStdString() << " " << c.element.toString().toStdString();
  }
  // A key is the highlighter name, an underscore, the element and the attribute. Without a
  // highlighter the underscore goes too, which gives the theme-wide key.
  EXPECT_EQ(ThemeKeyName(u"HTML", ThemeElement::Comment, ThemeAttr::Color), QStringLiteral("HTML_CommentColor"));
  EXPECT_EQ(ThemeKeyName({}, ThemeElement::Text, ThemeAttr::ColorBk), QStringLiteral("TextColorBk"));
}

TEST(ThemeResolver, AProfileSectionDoesNotInheritFromItsTheme) {
  auto ini = themeTable();
  put(*ini, u"Theme_Night", u"CommentColor", 255);
  // Active takes the section from these two entries, so both must be in the table before it is
  // called.
  ini->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  ini->WriteString(u"VisualThemes", u"ActiveColorScheme", u"1");
  put(*ini, u"Theme_Night #1", u"StringColor", 77);
  const TThemeColors profile = TThemeColors::Active(*ini, ThemeEditorKind::Highlighted, fixedPalette);
  EXPECT_EQ(profile.Section(), QStringLiteral("Theme_Night #1"));
  // The theme's own section stores 255 for comments, yet the profile gets the built-in green. A
  // key missing from a profile section goes straight to the default, so a profile has to store
  // every colour it wants to differ from the built-in ones.
  EXPECT_EQ(profile.Color(u"Cpp", ThemeElement::Comment, ThemeAttr::Color), RGB(0, 128, 0));
  EXPECT_EQ(profile.Color(u"Cpp", ThemeElement::String, ThemeAttr::Color), 77);
}

TEST(ThemeResolver, NoColourBackgroundsBecomeTheThemeBackgroundExceptWhereTheyStay) {
  auto ini = themeTable();
  const char16_t* s = u"Theme_Night";
  put(*ini, s, u"DefaultColorBk", RGB(30, 30, 30));
  put(*ini, s, u"Php_DefaultColorBk", RGB(40, 40, 40));
  // Each of these elements gets an explicit "no colour" background, so the checks below show how
  // Color treats a stored clNone and not how it treats a missing key. The odd spelling TextColorBK
  // works because keys ignore case.
  for (const char16_t* key : {u"CharColorBk", u"TextColorBK", u"Keyword12ColorBk", u"Block3ColorBk", u"URLColorBk",
                              u"FoldMarkColorBk", u"ControlCharColorBk", u"SelectionColorBk"}) {
    put(*ini, s, key, static_cast<int>(clNone));
  }
  // Not const, because SetEditorBackground changes it halfway through the test.
  TThemeColors theme(*ini, QString::fromStdU16String(s), ThemeEditorKind::Highlighted, fixedPalette);
  const TColor b = RGB(30, 30, 30);
  EXPECT_EQ(theme.Background(), b);
  EXPECT_EQ(theme.Background(u"Php"), RGB(40, 40, 40));
  // A highlighter's own DefaultColorBk of clNone is passed over and the theme-wide background is
  // used, so Background still yields a colour that can be painted.
  put(*ini, s, u"Css_DefaultColorBk", static_cast<int>(clNone));
  EXPECT_EQ(theme.Background(u"Css"), b) << "no colour is no background";
  EXPECT_EQ(theme.Color(u"Css", ThemeElement::Default, ThemeAttr::ColorBk), b);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Char, ThemeAttr::ColorBk), b);
  EXPECT_EQ(theme.Color(u"Php", ThemeElement::Char, ThemeAttr::ColorBk), RGB(40, 40, 40)) << "the highlighter's own background";
  // Color and ReadColor differ at this point: Color swaps a clNone token background for the theme
  // background, while ReadColor returns the stored 536870911. Code that must tell "no colour" from
  // a real one, for example to show or save a setting, needs ReadColor.
  EXPECT_EQ(theme.ReadColor(u"Cpp", ThemeElement::Char, ThemeAttr::ColorBk), clNone) << "ReadColor keeps what is stored";
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Text, ThemeAttr::ColorBk), b);
  // GroupElement joins stem and number, so this reads Keyword12ColorBk from the list above.
  // Numbered groups follow the same replacement rule as the plain elements.
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 12), ThemeAttr::ColorBk), b);
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Block, 3), ThemeAttr::ColorBk), b);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::ControlChar, ThemeAttr::ColorBk), b);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::FoldMark, ThemeAttr::ColorBk), clNone) << "a fold mark keeps no colour";
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Selection, ThemeAttr::ColorBk), clNone) << "not a token background";
  // URL takes the editor background instead of the theme background. The two are equal until
  // SetEditorBackground is called, so only the checks after that call can tell them apart.
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::URL, ThemeAttr::ColorBk), b) << "the editor background, unset";
  theme.SetEditorBackground(RGB(9, 9, 9));
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::URL, ThemeAttr::ColorBk), RGB(9, 9, 9));
  // Setting the editor background must not move the other token backgrounds, which stay with the
  // theme's RGB(30, 30, 30).
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Char, ThemeAttr::ColorBk), b);

  // Editors without a highlighter keep a control-character background of no colour, and their
  // text background of no colour is the editor's own.
  TThemeColors plain(*ini, QString::fromStdU16String(s), ThemeEditorKind::PlainText, fixedPalette);
  // The editor background differs from the theme's RGB(30, 30, 30) on purpose. The text check
  // below would otherwise pass whichever of the two was used.
  plain.SetEditorBackground(RGB(9, 9, 9));
  EXPECT_EQ(plain.Color(u"Text", ThemeElement::ControlChar, ThemeAttr::ColorBk), clNone);
  EXPECT_EQ(plain.Color(u"Text", ThemeElement::Text, ThemeAttr::ColorBk), RGB(9, 9, 9));
  auto empty = themeTable();
  // The same empty section gives different defaults per editor kind. Plain text gets clNone for
  // both backgrounds, while a highlighted editor gets white for text and clWindow for control
  // characters.
  const TThemeColors plainDefaults(*empty, QStringLiteral("Theme_Windows"), ThemeEditorKind::PlainText, fixedPalette);
  EXPECT_EQ(plainDefaults.ReadColor(u"Text", ThemeElement::ControlChar, ThemeAttr::ColorBk), clNone);
  EXPECT_EQ(plainDefaults.ReadColor(u"Text", ThemeElement::Text, ThemeAttr::ColorBk), clNone);
  const TThemeColors highlightedDefaults(*empty, QStringLiteral("Theme_Windows"), ThemeEditorKind::Highlighted, fixedPalette);
  EXPECT_EQ(highlightedDefaults.ReadColor(u"Cpp", ThemeElement::Text, ThemeAttr::ColorBk), RGB(255, 255, 255));
  // The result is the system code itself and not white, so ReadColor does not pass it through the
  // palette. A caller that needs a real colour has to use ResolveColor.
  EXPECT_EQ(highlightedDefaults.ReadColor(u"Cpp", ThemeElement::ControlChar, ThemeAttr::ColorBk), clWindow);
}

TEST(ThemeResolver, BuiltInDefaultsOfAnEmptySection) {
  auto ini = themeTable();
  const TThemeColors theme(*ini, QStringLiteral("Theme_Windows"), ThemeEditorKind::Highlighted, fixedPalette);
  struct Case {
    QStringView element;
    ThemeAttr attr;
    TColor expected;
  };
  // These values are read with ReadColor so that clNone and the system codes show up unchanged.
  // Some hold only for the section name Theme_Windows or for a light background, such as the
  // selection's ColorBkT and the fold colours. CursorLine and DocMapBackground equal white mixed
  // with RGB(160, 160, 164) at 80 and 90 percent.
  const Case colours[] = {
      {ThemeElement::Default, ThemeAttr::ColorBk, clWindow},
      {ThemeElement::Selection, ThemeAttr::Color, clHighlightText},
      {ThemeElement::Selection, ThemeAttr::ColorBk, clHighlight},
      {ThemeElement::Selection, ThemeAttr::ColorBkT, RGB(203, 245, 188)},
      {ThemeElement::Search, ThemeAttr::ColorBk, RGB(160, 180, 240)},
      {ThemeElement::Search, ThemeAttr::Color, clHighlightText},
      {ThemeElement::LineHighlight, ThemeAttr::ColorBk, RGB(255, 251, 240)},
      {ThemeElement::LineHighlight, ThemeAttr::Color, RGB(0, 0, 128)},
      {ThemeElement::BraceHighlight, ThemeAttr::ColorBk, RGB(52, 103, 204)},
      {ThemeElement::BraceHighlight, ThemeAttr::Color, RGB(255, 255, 255)},
      {ThemeElement::FoldHighlighting, ThemeAttr::Color, RGB(0, 0, 0)},
      {ThemeElement::FoldHighlighting, ThemeAttr::ColorBk, RGB(128, 128, 128)},
      {ThemeElement::FoldMark, ThemeAttr::Color, RGB(51, 153, 0)},
      {ThemeElement::FoldMark, ThemeAttr::ColorBk, clNone},
      {ThemeElement::HighlightHTMLTag, ThemeAttr::Color, RGB(220, 185, 255)},
      {ThemeElement::HighlightHTMLTag, ThemeAttr::ColorBk, RGB(204, 255, 204)},
      {ThemeElement::HighlightXMLTag, ThemeAttr::Color, RGB(153, 204, 255)},
      {ThemeElement::ControlChar, ThemeAttr::Color, RGB(128, 128, 128)},
      {ThemeElement::SyncEdit, ThemeAttr::ColorBk, RGB(224, 252, 255)},
      {ThemeElement::SyncEdit, ThemeAttr::Color, RGB(0, 0, 128)},
      {ThemeElement::ASPTag, ThemeAttr::Color, RGB(0, 0, 255)},
      {ThemeElement::PHPTag, ThemeAttr::Color, RGB(0, 0, 255)},
      {ThemeElement::Char, ThemeAttr::Color, RGB(255, 0, 0)},
      {ThemeElement::Symbol, ThemeAttr::Color, RGB(128, 128, 128)},
      {ThemeElement::SymbolWordsB, ThemeAttr::Color, RGB(128, 128, 128)},
      {ThemeElement::Text, ThemeAttr::Color, RGB(0, 0, 0)},
      {ThemeElement::URL, ThemeAttr::Color, RGB(0, 0, 255)},
      {ThemeElement::HTMLAttribute, ThemeAttr::Color, RGB(255, 0, 0)},
      {ThemeElement::HTMLAttributeValue, ThemeAttr::Color, RGB(0, 0, 255)},
      {ThemeElement::Gutter, ThemeAttr::ColorBk, clWindow},
      {ThemeElement::Gutter, ThemeAttr::Color, RGB(0, 0, 0)},
      {ThemeElement::GutterLine, ThemeAttr::Color, RGB(192, 192, 192)},
      {ThemeElement::LineChanged, ThemeAttr::Color, RGB(255, 255, 0)},
      {ThemeElement::LineChanged, ThemeAttr::ColorBk, RGB(0, 255, 0)},
      {ThemeElement::Bookmark, ThemeAttr::ColorBk, RGB(200, 220, 255)},
      {ThemeElement::RightMarginLine, ThemeAttr::Color, RGB(192, 192, 192)},
      {ThemeElement::CursorLine, ThemeAttr::Color, RGB(235, 235, 236)},
      {ThemeElement::DocMapBackground, ThemeAttr::ColorBk, RGB(244, 244, 245)},
      {ThemeElement::DocMapPageArea, ThemeAttr::Color, RGB(0, 0, 0)},
      {ThemeElement::DocMapPageArea, ThemeAttr::ColorBk, RGB(128, 128, 128)},
      {ThemeElement::DiagnosticErrors, ThemeAttr::ColorBk, RGB(220, 80, 120)},
      {ThemeElement::DiagnosticWarnings, ThemeAttr::ColorBk, RGB(250, 180, 80)},
      {ThemeElement::DiagnosticInformation, ThemeAttr::ColorBk, RGB(80, 120, 250)},
      {ThemeElement::DiagnosticHints, ThemeAttr::ColorBk, RGB(80, 250, 120)},
      {ThemeElement::HexViewGutter, ThemeAttr::Color, RGB(0, 0, 0)},
      {ThemeElement::HexViewGutter, ThemeAttr::ColorBk, clWindow},
      {ThemeElement::HexGutterCurrentLine, ThemeAttr::ColorBk, RGB(191, 191, 191)},
  };
  for (const Case& c : colours) {
    EXPECT_EQ(theme.ReadColor(u"Cpp", c.element, c.attr), c.expected)
        << c.element.toString().toStdString() << ThemeAttrName(c.attr).toStdString();
  }
  struct FlagCase {
    QStringView element;
    ThemeAttr attr;
    bool expected;
  };
  // Flags have no common default: an element's attributes start as true or false one by one, as
  // with URL, which is underlined but not bold.
  const FlagCase flags[] = {
      {ThemeElement::Selection, ThemeAttr::ColorTransparent, true}, {ThemeElement::Selection, ThemeAttr::WindowEdge, true},
      {ThemeElement::Selection, ThemeAttr::CtrlChars, true},        {ThemeElement::Search, ThemeAttr::ColorEnabled, true},
      {ThemeElement::Symbol, ThemeAttr::ColorBraces, true},         {ThemeElement::URL, ThemeAttr::Underline, true},
      {ThemeElement::URL, ThemeAttr::Bold, false},                  {ThemeElement::Comment, ThemeAttr::Italic, false},
      {ThemeElement::BraceHighlight, ThemeAttr::Framed, false},     {ThemeElement::Gutter, ThemeAttr::ColorGradient, false},
  };
  for (const FlagCase& c : flags) {
    EXPECT_EQ(theme.Flag(u"Cpp", c.element, c.attr), c.expected) << c.element.toString().toStdString() << ThemeAttrName(c.attr).toStdString();
  }
  EXPECT_EQ(theme.Integer(u"Cpp", ThemeElement::GutterLine, ThemeAttr::Type), 1);
  EXPECT_EQ(theme.Integer(u"Cpp", ThemeElement::GutterLine, ThemeAttr::NodeType), 0);
  EXPECT_EQ(theme.Integer(u"Cpp", ThemeElement::RightMarginLine, ThemeAttr::Type), 1);
  EXPECT_EQ(theme.Integer(u"Cpp", ThemeElement::CursorLine, ThemeAttr::Type), 1);
}

TEST(ThemeResolver, DefaultsThatDependOnTheSectionNameOrTheBackground) {
  auto ini = themeTable();
  // Two conditions change at once here: the name is no longer exactly Theme_Windows, and the
  // background is dark. The fold mark and the selection's ColorBkT are expected to change with the
  // name, while fold highlighting and the cursor line follow the background.
  put(*ini, u"Theme_Windows #1", u"DefaultColorBk", RGB(30, 30, 30));
  const TThemeColors profile(*ini, QStringLiteral("Theme_Windows #1"), ThemeEditorKind::Highlighted, fixedPalette);
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::FoldMark, ThemeAttr::Color), RGB(51, 51, 51));
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::FoldMark, ThemeAttr::ColorBk), RGB(102, 204, 102));
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::Selection, ThemeAttr::ColorBkT), RGB(61, 89, 141));
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::FoldHighlighting, ThemeAttr::Color), RGB(255, 255, 255));
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::FoldHighlighting, ThemeAttr::ColorBk), RGB(192, 192, 192));
  // This is the stored RGB(30, 30, 30) mixed at 80 percent with RGB(160, 160, 164), the same rule
  // that gives RGB(235, 235, 236) on white.
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::CursorLine, ThemeAttr::Color), RGB(56, 56, 57));
  // A token background that is not stored defaults to the section's DefaultColorBk, so a dark
  // profile needs to set only that one key to get dark tokens.
  EXPECT_EQ(profile.ReadColor(u"Cpp", ThemeElement::Comment, ThemeAttr::ColorBk), RGB(30, 30, 30));
}

TEST(ThemeResolver, HexViewColoursAreThemeWideAndFallBackToTheGutterText) {
  auto ini = themeTable();
  const char16_t* s = u"Theme_T";
  // This key must have no effect. If the hex view looked at highlighter keys, the first check
  // below would return 1 instead of the gutter text colour.
  put(*ini, s, u"Cpp_HexViewGutterColor", 1);
  put(*ini, s, u"DefaultColorBk", RGB(255, 255, 255));
  TThemeColors theme(*ini, QString::fromStdU16String(s), ThemeEditorKind::Highlighted, fixedPalette);
  theme.SetGutterTextColor(RGB(10, 20, 30));
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexViewGutter, ThemeAttr::Color), RGB(10, 20, 30)) << "no per-highlighter key";
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexViewHexadecimals, ThemeAttr::Color), RGB(10, 20, 30));
  // These keys are written after the resolver was built and still change its answers, so values
  // are looked up at each call and not copied in the constructor. They also come before the gutter
  // text colour: the hex gutter borrows Keyword1Color, the hexadecimals TextColor and the ANSI
  // part StringColor.
  put(*ini, s, u"Keyword1Color", 111);
  put(*ini, s, u"TextColor", 222);
  put(*ini, s, u"StringColor", 333);
  // A second trap: the ANSI column has to return the theme-wide 333, even though the call names
  // Cpp.
  put(*ini, s, u"Cpp_StringColor", 444);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexViewGutter, ThemeAttr::Color), 111);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexViewHexadecimals, ThemeAttr::Color), 222);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexViewANSI, ThemeAttr::Color), 333) << "the theme-wide string colour";
  put(*ini, s, u"HexViewGutterColorBk", RGB(0, 0, 0));
  // The current line's background derives from the hex gutter background mixed half and half with
  // RGB(128, 128, 128). Black gives 64 per channel here, and white gives the 191 listed among the
  // built-in defaults.
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::HexGutterCurrentLine, ThemeAttr::ColorBk), RGB(64, 64, 64));
}

TEST(ThemeResolver, StoredValuesThatAreNoColourReadAsTheDefault) {
  auto ini = themeTable();
  const char16_t* s = u"Theme_T";
  // The stored texts cover the separate outcomes: not a number, a number outside the valid range,
  // -1, a system colour code, and an empty highlighter value. The last one does not hide the
  // theme-wide CharColor, so Char still reads as clWindow.
  ini->WriteString(s, u"CommentColor", u"green");
  ini->WriteString(s, u"StringColor", u"2147483647");
  ini->WriteString(s, u"NumberColor", u"-1");
  ini->WriteString(s, u"CharColor", u"-16777211");
  ini->WriteString(s, u"Cpp_CharColor", u"");
  const TThemeColors theme(*ini, QString::fromStdU16String(s), ThemeEditorKind::Highlighted, fixedPalette);
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Comment, ThemeAttr::Color), RGB(0, 128, 0));
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::String, ThemeAttr::Color), RGB(128, 0, 128)) << "out of range";
  // Here -1 means "no colour" and comes back as clNone, 536870911. It is neither rejected like the
  // out-of-range value nor replaced by the built-in default.
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Number, ThemeAttr::Color), clNone) << "-1 is no colour";
  EXPECT_EQ(theme.Color(u"Cpp", ThemeElement::Char, ThemeAttr::Color), clWindow) << "system colour kept";
  // Color leaves clWindow as a code, and ResolveColor is the step that asks the palette function
  // given to the constructor.
  EXPECT_EQ(theme.ResolveColor(clWindow), RGB(255, 255, 255));
  ini->WriteString(s, u"SymbolColorBraces", u"no");
  ini->WriteString(s, u"URLUnderline", u"0");
  // A flag that cannot be parsed keeps its default, true in this case, while a stored 0 is a real
  // value and turns the underline off.
  EXPECT_TRUE(theme.Flag(u"Cpp", ThemeElement::Symbol, ThemeAttr::ColorBraces)) << "not a number: the default";
  EXPECT_FALSE(theme.Flag(u"Cpp", ThemeElement::URL, ThemeAttr::Underline));
}

TEST(ThemeResolver, GroupPaletteRunsAndCallerDefaults) {
  // The entries are stored decimals with red in the lowest byte: 16711680 is RGB(0, 0, 255) and
  // 10040064 is RGB(0, 51, 153). Entries 3 and 10 are equal, so a colour does not identify its
  // group.
  const TColor palette[] = {16711680, 3368703, 16737792, 10040064, 32768, 8388736, 16711935, 8421504, 3355545, 16737792};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(GroupPaletteColor(n), palette[n - 1]) << n;
  // Groups past 10 keep the colour of group 10. The optional second argument is the number the run
  // starts at: a run from 4 that reaches 25 gets that same colour, but one that starts at 12
  // begins again with the first palette entry.
  EXPECT_EQ(GroupPaletteColor(11), RGB(0, 102, 255));
  EXPECT_EQ(GroupPaletteColor(25, 4), RGB(0, 102, 255)) << "the run passed 10";
  EXPECT_EQ(GroupPaletteColor(12, 12), RGB(0, 0, 255)) << "a tag run that starts above 10";

  auto ini = themeTable();
  put(*ini, u"Theme_T", u"Keyword3Color", 5);
  const TThemeColors theme(*ini, QStringLiteral("Theme_T"), ThemeEditorKind::Highlighted, fixedPalette);
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 3), ThemeAttr::Color), 5);
  // Without a caller default, an unset keyword group takes its palette entry, here the fourth. The
  // next check passes a default of its own, and that one is returned because Keyword14Color is not
  // stored.
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 4), ThemeAttr::Color), RGB(0, 51, 153));
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 14), ThemeAttr::Color, GroupPaletteColor(14, 14)),
            RGB(0, 0, 255));
  // ReadColorKey takes a ready-made key and returns the caller's default when nothing is stored
  // under it.
  EXPECT_EQ(theme.ReadColorKey(u"Cpp", ThemeKey::BkColor, RGB(255, 255, 255)), RGB(255, 255, 255));
}

TEST(ThemeResolver, HighNumberedGroupsWithoutAColourOfTheirOwnBorrowALowerGroup) {
  auto ini = themeTable();
  put(*ini, u"Theme_T", u"Keyword2Color", 7);
  put(*ini, u"Theme_T", u"Keyword12Color", 8);
  const TThemeColors theme(*ini, QStringLiteral("Theme_T"), ThemeEditorKind::Highlighted, fixedPalette);
  struct Case {
    QStringView stem;
    int number;
    int threshold;
    int expected;
  };
  // A number above the threshold with no stored colour borrows the group given by the remainder
  // plus one: 11 with threshold 10 gives 2, 20 gives 1, 6 with threshold 5 gives 2. Group 12 would
  // borrow 3 but has Keyword12Color, so it keeps its number. Group 10 is not above its threshold
  // and stays as it is.
  const Case cases[] = {
      {ThemeElement::Keyword, 11, 10, 2},  // no colour of its own: group 2's keys
      {ThemeElement::Keyword, 12, 10, 12}, // a colour of its own keeps its keys
      {ThemeElement::Keyword, 20, 10, 1},  {ThemeElement::Keyword, 10, 10, 10},
      {ThemeElement::Block, 6, 5, 2},      {ThemeElement::Keyword, 9, 8, 2},  // tag 9 of a highlighter with 3 keyword groups
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theme.BorrowedGroupNumber(u"Cpp", c.stem, c.number, GroupPaletteColor(c.number), c.threshold), c.expected)
        << c.stem.toString().toStdString() << c.number;
  }
  // Group 11 is drawn by reading the borrowed group's key while still passing its own palette
  // colour as default. The stored 7 wins, and the default would count only if group 2 had no
  // colour either.
  EXPECT_EQ(theme.Color(u"Cpp", GroupElement(ThemeElement::Keyword, 2), ThemeAttr::Color, GroupPaletteColor(11)), 7);
}

// The colour helpers' worked examples: stored decimals, text forms, mixes and fold defaults.
TEST(ThemeColourOracles, StoredDecimalsAndTextForms) {
  // A colour is red + green * 256 + blue * 65536, so RGB(255, 128, 0) is 255 + 32768 = 33023.
  // System colours are -16777216 plus an index, which makes clWindow, index 5, -16777211. These
  // decimals are what settings tables hold, so changing them would change how existing themes
  // read.
  const std::pair<TColor, int> stored[] = {
      {RGB(255, 0, 0), 255},           {RGB(0, 255, 0), 65280},         {RGB(0, 0, 255), 16711680},
      {RGB(255, 255, 255), 16777215},  {RGB(255, 120, 0), 30975},       {RGB(255, 128, 0), 33023},
      {RGB(0, 128, 255), 16744448},    {RGB(80, 180, 80), 5289040},     {RGB(160, 180, 240), 15774880},
      {RGB(52, 103, 204), 13395764},   {RGB(255, 251, 240), 15793151},  {RGB(0, 0, 128), 8388608},
      {RGB(220, 185, 255), 16759260},  {RGB(204, 255, 204), 13434828},  {RGB(153, 204, 255), 16764057},
      {RGB(224, 252, 255), 16776416},  {RGB(51, 153, 0), 39219},        {RGB(51, 51, 51), 3355443},
      {RGB(102, 204, 102), 6736998},   {RGB(200, 220, 255), 16768200},  {RGB(203, 245, 188), 12383691},
      {RGB(61, 89, 141), 9263421},     {clNone, 536870911},             {clWindow, -16777211},
      {clHighlight, -16777203},        {clHighlightText, -16777202},    {platform::qt::clWindowText, -16777208},
      {platform::qt::clBtnFace, -16777201}, {platform::qt::clInfoBk, -16777192},
  };
  for (const auto& [colour, value] : stored) EXPECT_EQ(colour, value);

  // The two hexadecimal forms run in opposite byte order. "#FF8000" is red first and gives 33023,
  // while "$FF8000" is the number itself, 16744448, or RGB(0, 128, 255). Text after "#-1" is
  // ignored, and a plain decimal other than -1 is taken as it stands.
  const std::pair<const char*, TColor> texts[] = {
      {"#FF8000", 33023}, {"#ff8000", 33023}, {"#-1", clNone}, {"#-1abc", clNone}, {"-1", clNone},
      {"-16777211", -16777211}, {"16777215", 16777215}, {"$FF8000", 16744448}};
  for (const auto& [text, colour] : texts) EXPECT_EQ(TextToColorValue(QString::fromLatin1(text)), colour) << text;
  for (const char* bad : {"", "red", "#GG0000"}) {
    // Unlike a bad value in a settings table, which quietly becomes the default, bad text given to
    // this function throws, so callers have to catch EConvertError.
    EXPECT_THROW((void)TextToColorValue(QString::fromLatin1(bad)), EConvertError) << bad;
  }
  EXPECT_TRUE(IsValidColorValue(clWindow));
  EXPECT_TRUE(IsValidColorValue(clNone));
  EXPECT_FALSE(IsValidColorValue(0x7FFFFFFF));
  // As a colour value -1 is invalid. It means "no colour" only as text or in a table, where it is
  // turned into clNone first.
  EXPECT_FALSE(IsValidColorValue(-1));
}

TEST(ThemeColourOracles, MixesAndFoldDefaults) {
  const TColor grey = RGB(160, 160, 164);
  struct Mix {
    TColor a;
    TColor b;
    int percent;
    TColor expected;
  };
  // The percentage is the share of the first colour. The results fit weights in 256ths, rounded
  // down: 80 percent becomes 204 and 52, so white with grey gives (255 * 204 + 160 * 52) / 256 =
  // 235, where a plain percentage mix would give 236. Simplifying the arithmetic would shift the
  // defaults by one.
  const Mix mixes[] = {
      {RGB(255, 255, 255), grey, 80, RGB(235, 235, 236)}, {RGB(255, 255, 255), grey, 90, RGB(244, 244, 245)},
      {RGB(30, 30, 30), grey, 80, RGB(56, 56, 57)},       {RGB(0, 0, 0), grey, 80, RGB(32, 32, 33)},
      {RGB(0, 0, 0), grey, 90, RGB(16, 16, 17)},          {RGB(255, 255, 255), RGB(128, 128, 128), 50, RGB(191, 191, 191)},
      {RGB(0, 0, 0), RGB(128, 128, 128), 50, RGB(64, 64, 64)}, {RGB(255, 255, 255), grey, 60, RGB(216, 216, 218)},
  };
  for (const Mix& m : mixes) EXPECT_EQ(MixColorsByPercent(m.a, m.b, m.percent), m.expected) << m.percent;

  struct Fold {
    TColor background;
    TColor first;
    TColor second;
  };
  // The middle two rows sit on either side of the switch from dark to light. RGB(127, 127, 128)
  // still counts as dark although its blue is 128, and RGB(128, 128, 128) is the first to get the
  // black and grey pair.
  const Fold folds[] = {{RGB(30, 30, 30), RGB(255, 255, 255), RGB(192, 192, 192)},
                        {RGB(127, 127, 128), RGB(255, 255, 255), RGB(192, 192, 192)},
                        {RGB(128, 128, 128), RGB(0, 0, 0), RGB(128, 128, 128)},
                        {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};
  for (const Fold& f : folds) {
    EXPECT_EQ(GetDefaultThemeColor(QStringLiteral("Theme_X"), u"FoldHighlighting1", f.background), f.first);
    EXPECT_EQ(GetDefaultThemeColor(QStringLiteral("Theme_X"), u"FoldHighlighting2", f.background), f.second);
  }
  // A name the function does not know gives clNone and does not throw.
  EXPECT_EQ(GetDefaultThemeColor(QStringLiteral("Theme_X"), u"Other", RGB(0, 0, 0)), clNone);

  // Only the exact name Theme_Windows gets the light selection colour. Another letter case or a
  // profile suffix gets the other one, in contrast to table keys, where case is ignored.
  EXPECT_EQ(DefaultTransparent(QStringLiteral("Theme_Windows")), RGB(203, 245, 188));
  EXPECT_EQ(DefaultTransparent(QStringLiteral("Theme_windows")), RGB(61, 89, 141)) << "compared with case";
  EXPECT_EQ(DefaultTransparent(QStringLiteral("Theme_Windows #1")), RGB(61, 89, 141));
}

}  // namespace
