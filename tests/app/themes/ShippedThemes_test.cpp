// The theme files we ship: each imports without a fault and exports back to the same bytes, the
// fallback theme gives the built-in colours, the dark and high-contrast themes keep their
// contrast, and the user-interface style descriptors name every palette role they set.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "../AppTestSupport.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeColors.h"
#include "app/themes/UiStyles.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
using platform::qt::clNone;
using platform::qt::RGB;

namespace {

// The macro has to expand to a plain string literal, because QStringLiteral builds its data at
// compile time. The same folder is listed for theme names, searched by the imports and read for
// the byte comparison, so all three see the same files.
const QString kThemes = QStringLiteral(WEXO_SHIPPED_THEMES);

// Each call gives a new table that the caller owns, so nothing imported for one theme can be seen
// while the next one is checked.
std::unique_ptr<TMemIniFileW> shippedTable() { return std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE); }

// The file is opened without the Text flag, so line ends arrive as they are stored and can be
// compared byte by byte. A file that cannot be opened gives the same empty array as an empty file;
// the callers then fail at their comparison or at the JSON parse.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing key and a key with an empty value both come back as an empty string, so one isEmpty()
// check covers both.
QString stored(const TMemIniFileW& ini, const QString& section, const char16_t* key) {
  return QString::fromStdU16String(ini.ReadString(section.toStdU16String(), key, u""));
}

// The contrast ratio of two plain colours by their relative luminance (1 to 21).
double contrast(TColor a, TColor b) {
  const auto luminance = [](TColor c) {
    // The WCAG curve from a stored channel to linear light: a straight line near black and a power
    // above it. 10 / 255 is 0.0392 and still takes the line, giving about 0.0030, while 11 / 255
    // is 0.0431 and takes the power.
    const auto channel = [](int value) {
      const double v = value / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0. Only plain red, green and
    // blue parts make sense here, which is why the callers pass their colours through ResolveColor
    // first.
    return 0.2126 * channel(platform::qt::GetRValue(c)) + 0.7152 * channel(platform::qt::GetGValue(c)) +
           0.0722 * channel(platform::qt::GetBValue(c));
  };
  // Taking the larger luminance on top makes the order of the two colours irrelevant. The added
  // 0.05 keeps black from dividing by zero and sets the range: white on black is 1.05 / 0.05 = 21,
  // two equal colours give 1.
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fixed answers for system colours, so the results do not depend on the palette of the machine
// that runs the test. Whatever is not clHighlight comes out white, so a system text colour on a
// white background would measure a ratio of 1 and fail the contrast checks.
TColor lightDesktop(TColor color) {
  if (color == platform::qt::clWindow) return RGB(255, 255, 255);
  if (color == platform::qt::clHighlight) return RGB(0, 120, 215);
  return RGB(255, 255, 255);
}

QStringList shippedThemes() {
  QStringList names;
  // Taking four characters off removes ".xml" and leaves the name the importer is given. A folder
  // that is absent or holds no themes gives an empty list, over which the round-trip loop has
  // nothing to do; the test of the expected names is the one that fails then.
  for (const QString& file : QDir(kThemes).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) names << file.chopped(4);
  return names;
}

// Asks only that these four are among the files, so further themes can be added without touching
// the test.
TEST(ShippedThemes, TheFallbackAndOurOwnThemesAreThere) {
  const QStringList names = shippedThemes();
  for (const char* name : {"Windows", "Classic Light", "Graphite Dark", "High Contrast"}) {
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
  }
}

// Two round trips per theme. Exporting the imported table must give the file's own bytes, which
// holds the files to the exporter's exact layout; importing a written copy into a second table
// must give the same keys and values. A failed ASSERT ends the whole test, so the themes after it
// in the list are not looked at.
TEST(ShippedThemes, EachImportsAndExportsBackToTheSameBytes) {
  test::guiApplication();
  for (const QString& name : shippedThemes()) {
    auto ini = shippedTable();
    // Here the importer gets a name and the folder to look in. The second import below gets a path
    // and no folders, so both ways of finding a file are used.
    const TColorThemeImportResult result = ImportSyntaxColors(*ini, name, {}, {}, false, {}, {kThemes});
    ASSERT_EQ(result.status, TColorThemeImportResult::Status::Imported) << name.toStdString() << ": " << result.message.toStdString();
    const QString section = ThemeSectionName(name);
    // Author, description and modification text are read back from the imported section, so the
    // exported document can repeat the file's own header.
    const TColorThemeExport request{section, {}, stored(*ini, section, u"Author"), stored(*ini, section, u"Desc"),
                                    stored(*ini, section, u"Modified")};
    EXPECT_EQ(ColorThemeDocument(*ini, request), fileBytes(kThemes + QLatin1Char('/') + name + QStringLiteral(".xml")))
        << name.toStdString();
    EXPECT_FALSE(stored(*ini, section, u"Author").isEmpty());
    EXPECT_FALSE(stored(*ini, section, u"Desc").isEmpty());

    // Into a second table through a written file: the same settings values, key by key.
    test::TemporaryFolder folder;
    const QString path = test::qpath(folder) + QStringLiteral("/copy.xml");
    ASSERT_TRUE(WriteColorThemeFile(*ini, request, path).ok);
    auto copy = shippedTable();
    // The import is called "copy" but is also given the theme's own name, and its settings are
    // then looked up under the original section name. Had they landed in another section, the list
    // read below would be empty and the counts would differ.
    ASSERT_TRUE(ImportSyntaxColors(*copy, QStringLiteral("copy"), {}, name, false, path, {}).imported());
    TElWideStringList original;
    TElWideStringList again;
    ini->ReadSectionValues(section.toStdU16String(), original);
    copy->ReadSectionValues(section.toStdU16String(), again);
    // The counts have to agree before the loop, as one index runs over both lists. The comparison
    // goes by position, so a changed order of keys fails as well as a changed value.
    ASSERT_EQ(original.Count(), again.Count()) << name.toStdString();
    for (int i = 0; i < original.Count(); ++i) {
      EXPECT_EQ(QString::fromStdU16String(original.Get(i)), QString::fromStdU16String(again.Get(i))) << name.toStdString();
    }
  }
}

TEST(ShippedThemes, TheFallbackThemeGivesTheBuiltInColours) {
  auto ini = shippedTable();
  ASSERT_TRUE(ImportSyntaxColors(*ini, QStringLiteral("Windows"), {}, {}, false, {}, {kThemes}).imported());
  auto empty = shippedTable();
  // Both objects use the same section name, editor kind and system colours and differ only in
  // their table. The empty one can answer only from the defaults in the code, so each equality
  // below says that the file spells out such a default.
  const TThemeColors file(*ini, QStringLiteral("Theme_Windows"), ThemeEditorKind::Highlighted, lightDesktop);
  const TThemeColors builtIn(*empty, QStringLiteral("Theme_Windows"), ThemeEditorKind::Highlighted, lightDesktop);
  const QStringView elements[] = {
      ThemeElement::Default, ThemeElement::Selection, ThemeElement::Search, ThemeElement::LineHighlight,
      ThemeElement::BraceHighlight, ThemeElement::FoldHighlighting, ThemeElement::FoldMark, ThemeElement::HighlightHTMLTag,
      ThemeElement::HighlightXMLTag, ThemeElement::ControlChar, ThemeElement::SyncEdit, ThemeElement::ASPTag,
      ThemeElement::PHPTag, ThemeElement::Char, ThemeElement::String, ThemeElement::Symbol, ThemeElement::SymbolWordsC,
      ThemeElement::Comment, ThemeElement::LineComment, ThemeElement::Number, ThemeElement::HexNumber, ThemeElement::Text,
      ThemeElement::URL, ThemeElement::HTMLAttribute, ThemeElement::HTMLAttributeValue, u"Keyword1", u"Keyword10", u"Block5",
      ThemeElement::Gutter, ThemeElement::GutterLine, ThemeElement::LineChanged, ThemeElement::Bookmark,
      ThemeElement::RightMarginLine, ThemeElement::CursorLine, ThemeElement::DocMapBackground, ThemeElement::DocMapPageArea,
      ThemeElement::DiagnosticErrors, ThemeElement::DiagnosticWarnings, ThemeElement::DiagnosticInformation,
      ThemeElement::DiagnosticHints, ThemeElement::HexViewHexadecimals};
  for (const QStringView element : elements) {
    // Compared after resolving, so a system colour and the plain colour it stands for count as
    // equal: clHighlight on one side matches RGB(0, 120, 215) on the other.
    for (const ThemeAttr attr : {ThemeAttr::Color, ThemeAttr::ColorBk, ThemeAttr::ColorBkT}) {
      EXPECT_EQ(file.ResolveColor(file.Color(u"Cpp", element, attr)), builtIn.ResolveColor(builtIn.Color(u"Cpp", element, attr)))
          << element.toString().toStdString() << ThemeAttrName(attr).toStdString();
    }
    for (const ThemeAttr attr : {ThemeAttr::Bold, ThemeAttr::Underline, ThemeAttr::ColorTransparent, ThemeAttr::ColorBraces}) {
      EXPECT_EQ(file.Flag(u"Cpp", element, attr), builtIn.Flag(u"Cpp", element, attr)) << element.toString().toStdString();
    }
  }
  // The hex gutter takes the first keyword colour, which the file has and the empty table has not.
  EXPECT_EQ(file.Color(u"Cpp", ThemeElement::HexGutterCurrentLine, ThemeAttr::ColorBk),
            builtIn.ResolveColor(builtIn.Color(u"Cpp", ThemeElement::HexGutterCurrentLine, ThemeAttr::ColorBk)));
  EXPECT_EQ(file.Color(u"Cpp", ThemeElement::HexViewGutter, ThemeAttr::Color), file.Color({}, u"Keyword1", ThemeAttr::Color));
}

TEST(ShippedThemes, DarkAndHighContrastThemesKeepTheirContrast) {
  // The lowest ratio accepted for plain text, for both kinds of comments, and for the other tokens
  // together with the keyword groups.
  struct Case {
    const char* theme;
    double text;
    double comments;
    double tokens;
  };
  const Case cases[] = {{"Graphite Dark", 7.0, 4.5, 4.5}, {"High Contrast", 7.0, 7.0, 7.0}, {"Classic Light", 7.0, 4.5, 4.5}};
  const QStringView tokens[] = {ThemeElement::Char,       ThemeElement::String,      ThemeElement::Symbol,
                                ThemeElement::SymbolWordsA, ThemeElement::SymbolWordsB, ThemeElement::SymbolWordsC,
                                ThemeElement::Number,     ThemeElement::HexNumber,   ThemeElement::URL,
                                ThemeElement::HTMLAttribute, ThemeElement::HTMLAttributeValue, ThemeElement::ASPTag,
                                ThemeElement::PHPTag};
  for (const Case& c : cases) {
    auto ini = shippedTable();
    const QString name = QString::fromLatin1(c.theme);
    ASSERT_TRUE(ImportSyntaxColors(*ini, name, {}, {}, false, {}, {kThemes}).imported()) << c.theme;
    const TThemeColors theme(*ini, ThemeSectionName(name), ThemeEditorKind::Highlighted, lightDesktop);
    // Measures an element's text colour against that same element's background, not against the
    // editor's. Both are resolved first, because contrast() needs plain colours.
    const auto ratio = [&theme](QStringView element) {
      return contrast(theme.ResolveColor(theme.Color(u"Cpp", element, ThemeAttr::Color)),
                      theme.ResolveColor(theme.Color(u"Cpp", element, ThemeAttr::ColorBk)));
    };
    EXPECT_GE(ratio(ThemeElement::Text), c.text) << c.theme;
    // The text element can have a background of its own, so its colour is also measured against
    // the background of the editor.
    EXPECT_GE(contrast(theme.ResolveColor(theme.Color(u"Cpp", ThemeElement::Text, ThemeAttr::Color)),
                       theme.ResolveColor(theme.Background())),
              c.text)
        << c.theme << ": text on the editor background";
    EXPECT_GE(ratio(ThemeElement::Comment), c.comments) << c.theme;
    EXPECT_GE(ratio(ThemeElement::LineComment), c.comments) << c.theme;
    for (const QStringView element : tokens) EXPECT_GE(ratio(element), c.tokens) << c.theme << " " << element.toString().toStdString();
    // Goes through the theme-wide keyword groups from 1 and stops at the first number without a
    // text colour. With colours for groups 1 to 3, three groups are measured; with none for group
    // 1, the loop does not run.
    for (int group = 1; theme.HasKey({}, GroupElement(ThemeElement::Keyword, group), ThemeAttr::Color); ++group) {
      EXPECT_GE(ratio(GroupElement(ThemeElement::Keyword, group)), c.tokens) << c.theme << " keyword group " << group;
    }
    // Selected text and search marks stay readable.
    EXPECT_GE(contrast(theme.ResolveColor(theme.Color(u"Cpp", ThemeElement::Selection, ThemeAttr::Color)),
                       theme.ResolveColor(theme.Color(u"Cpp", ThemeElement::Selection, ThemeAttr::ColorBk))),
              4.5)
        << c.theme;
    EXPECT_GE(contrast(theme.ResolveColor(theme.Color(u"Cpp", ThemeElement::Search, ThemeAttr::Color)),
                       theme.ResolveColor(theme.Color(u"Cpp", ThemeElement::Search, ThemeAttr::ColorBk))),
              4.5)
        << c.theme;
  }
}

// Our user-interface styles: one descriptor per style, read as JSON, with readable text.
TEST(ShippedStyles, EachDescriptorNamesItsPaletteWithReadableText) {
  const QString folder = QStringLiteral(WEXO_SHIPPED_STYLES);
  const QStringList files = QDir(folder).entryList({QStringLiteral("*.vsf")}, QDir::Files, QDir::Name);
  ASSERT_GE(files.size(), 2) << "a light and a dark style at least";
  QStringList names;
  bool light = false;
  bool dark = false;
  // Accepts only "#" followed by six hexadecimal digits. "#DDE8F5" becomes RGB(221, 232, 245),
  // since the shifts take the red, green and blue bytes from the top down; "sky", "#fff" and
  // values that are no strings give no colour.
  const auto colour = [](const nlohmann::json& value) -> std::optional<TColor> {
    if (!value.is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#'))) return std::nullopt;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return RGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
  };
  for (const QString& file : files) {
    const QByteArray bytes = fileBytes(folder + QLatin1Char('/') + file);
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception, so the failure can name the file. An unreadable file arrives as empty bytes and
    // is discarded too.
    const nlohmann::json style = nlohmann::json::parse(bytes.toStdString(), nullptr, false);
    ASSERT_FALSE(style.is_discarded()) << file.toStdString();
    ASSERT_TRUE(style.contains("name") && style["name"].is_string()) << file.toStdString();
    const QString name = QString::fromStdString(style["name"].get<std::string>());
    // remove() edits the string in place, so it works on a copy and the name stays whole for the
    // list. "Paper Blue" has to be in PaperBlue.vsf.
    EXPECT_EQ(QString(name).remove(QLatin1Char(' ')) + QStringLiteral(".vsf"), file) << "the file is the name without blanks";
    EXPECT_FALSE(names.contains(name));
    names << name;
    const nlohmann::json& palette = style["palette"];
    for (const char* role : {"Window", "WindowText", "Base", "AlternateBase", "Text", "Button", "ButtonText", "BrightText",
                             "Highlight", "HighlightedText", "ToolTipBase", "ToolTipText", "PlaceholderText", "Link", "Light",
                             "Midlight", "Mid", "Dark", "Shadow"}) {
      // contains() is asked first, because operator[] on a constant JSON object requires the key
      // to exist.
      EXPECT_TRUE(palette.contains(role) && colour(palette[role])) << file.toStdString() << " " << role;
    }
    // A role whose text is no colour counts as black here; the check of the roles above has
    // already reported it.
    const auto pair = [&](const char* fore, const char* back) {
      return contrast(colour(palette[fore]).value_or(0), colour(palette[back]).value_or(0));
    };
    EXPECT_GE(pair("Text", "Base"), 7.0) << file.toStdString();
    EXPECT_GE(pair("WindowText", "Window"), 7.0) << file.toStdString();
    EXPECT_GE(pair("ButtonText", "Button"), 7.0) << file.toStdString();
    EXPECT_GE(pair("HighlightedText", "Highlight"), 4.5) << file.toStdString();
    EXPECT_GE(pair("ToolTipText", "ToolTipBase"), 7.0) << file.toStdString();
    const bool isDark = style.value("dark", false);
    // Dark means that the base lies nearer to black than to white by contrast. For #181818 the
    // ratios are about 1.2 to black and 17.8 to white, so the flag must be true; for white they
    // are 21 and 1, so it must be false. A descriptor without the flag counts as light.
    EXPECT_EQ(isDark, contrast(colour(palette["Base"]).value_or(0), RGB(0, 0, 0)) < contrast(colour(palette["Base"]).value_or(0), RGB(255, 255, 255)))
        << file.toStdString() << ": the dark flag follows the base colour";
    (isDark ? dark : light) = true;
  }
  EXPECT_TRUE(light && dark);
}

// Under every style of ours a disabled menu item reads as disabled: its text lies closer to the
// menu's background than an enabled item's, and nothing of it (an etched shadow) stands out more
// than its own text colour.
TEST(ShippedStyles, DisabledMenuItemsLookDimmerThanEnabledOnes) {
  test::guiApplication();
  const QString folder = QStringLiteral(WEXO_SHIPPED_STYLES);
  // The active style belongs to the whole application, so the one found here is set again after
  // the loop for the tests that follow.
  const QString before = TUiStyles::ActiveName();
  for (const QString& file : QDir(folder).entryList({QStringLiteral("*.vsf")}, QDir::Files, QDir::Name)) {
    const QString name = TUiStyles::LoadStyleFile(folder + QLatin1Char('/') + file);
    ASSERT_FALSE(name.isEmpty()) << file.toStdString();
    ASSERT_TRUE(TUiStyles::Activate(name)) << name.toStdString();
    // The menu is made after the style is activated, so it is drawn with the new palette. The
    // enabled item goes in first: the measuring below takes the upper half as enabled and the
    // lower half as disabled.
    QMenu menu;
    menu.addAction(QStringLiteral("Options..."));
    menu.addAction(QStringLiteral("Customize..."))->setEnabled(false);
    // The menu is never shown, so it has to be given the size of its items before it is grabbed.
    menu.adjustSize();
    const QImage shot = menu.grab().toImage();
    const QPalette palette = QApplication::palette();
    const QColor background = palette.color(QPalette::Window);
    // Adds up the differences of the three channels: 0 for the background itself, 765 between
    // black and white.
    const auto distance = [&background](const QColor& c) {
      return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
             std::abs(c.blue() - background.blue());
    };
    // The farthest a pixel of each item's half of the menu lies from the background.
    int farthest[2] = {0, 0};
    // Skips a row at both ends of each half and two columns at the sides, to leave out the frame.
    // In an image 50 pixels high the halves are rows 1 to 23 and 26 to 48.
    for (int half = 0; half < 2; ++half)
      for (int y = half * shot.height() / 2 + 1; y < (half + 1) * shot.height() / 2 - 1; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) farthest[half] = std::max(farthest[half], distance(shot.pixelColor(x, y)));
    const int disabledText = distance(palette.color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_LT(farthest[1], farthest[0]) << name.toStdString() << ": the disabled item stands out as much as the enabled one";
    // The 6 is an allowance on the sum of the three channels, for instance two steps in each.
    EXPECT_LE(farthest[1], disabledText + 6) << name.toStdString() << ": something of the disabled item outshines its text";
  }
  TUiStyles::Activate(before);
}

}  // namespace
