// Colour-theme files: how the import maps elements and attributes to keys, the reader's value
// forms and defaults, the fallback file, broken and oversized files (refused whole, nothing
// written), the writer's runs, fallbacks and format, the safe write, and the filling of a
// missing theme section.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "../AppTestSupport.h"
#include "app/program/Main.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeColors.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
using platform::qt::clHighlight;
using platform::qt::clNone;
using platform::qt::clWindow;
using platform::qt::RGB;
using Status = TColorThemeImportResult::Status;

namespace {

// Sends small theme files through ImportSyntaxColors and reads the resulting keys back from a
// settings table, then goes the other way with ColorThemeDocument and WriteColorThemeFile. A theme
// named T lands in section Theme_T unless a target name is given. Files come from the fixture's
// own themes folder, passed in as the search list, and the tables from this helper live in memory
// without a path. The last two tests build on the import: a section is filled only while it is
// missing. The very last one works through process-wide state (SettingsIni, UseAppData, the
// message sink) and has to put it back.
std::unique_ptr<TMemIniFileW> memoryTable() { return std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE); }

QString read(const TMemIniFileW& ini, const QString& section, const QString& key) {
  return QString::fromStdU16String(ini.ReadString(section.toStdU16String(), key.toStdU16String(), u"<none>"));
}

// Each test gets its own root folder, so a theme file written by one test is not found by the
// next.
class ColorThemeFileTest : public ::testing::Test {
protected:
  // A theme file in the test's themes folder.
  QString writeTheme(const QString& name, const QByteArray& content) {
    // Creates missing parents too and succeeds when the folder is already there, so it can run
    // before each write.
    QDir().mkpath(Folder());
    // An existing file of that name is replaced, which lets loops reuse the name T. The QFile
    // closes on return, so the content is on disk before an import starts.
    const QString path = Folder() + QLatin1Char('/') + name + QStringLiteral(".xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
  }
  [[nodiscard]] QString Folder() const { return test::qpath(FRoot) + QStringLiteral("/themes"); }
  [[nodiscard]] QStringList Folders() const { return {Folder()}; }

  // Fixes the save argument to false, so these imports change the table and write no settings
  // file. Tests that need saving call ImportSyntaxColors themselves. An empty target means the
  // section takes the theme's name, and an empty path means the file is searched for by name.
  TColorThemeImportResult import(TCustomIniFile& ini, const QString& theme, const QString& syntax = {},
                                 const QString& target = {}, const QString& path = {}) {
    return ImportSyntaxColors(ini, theme, syntax, target, false, path, Folders());
  }

  test::TemporaryFolder FRoot;
};

TEST_F(ColorThemeFileTest, ElementsAndAttributesMapToTheirKeys) {
  writeTheme(QStringLiteral("T"), R"(<ColorTheme author="A" description="D" modified="M">
  <Comment color="#FF0000" bold="true" />
  <Character color="#00FF00" />
  <Hexadecimal color="#0000FF" />
  <Keyword0 color="#0000FF" />
  <Block0 color="#010203" />
  <Block1 color="#040506" />
  <LeftMarginLine style="2" color="#C0C0C0" icon="3" />
  <HTMLTagHighlight color1="#102030" color2="#405060" />
  <BraceHighlight bracehighlighttype="2" errorcolor="#000000" errorbackgroundcolor="#FF2020" />
  <LeftMarginColor text="#111111" background="#222222" gradient="true" bookmark="#333333" changed="#444444" changed-saved="#555555" />
  <CursorLine color="#C0C0C0" type="2" />
</ColorTheme>)");
  auto ini = memoryTable();
  const TColorThemeImportResult result = import(*ini, QStringLiteral("T"));
  ASSERT_EQ(result.status, Status::Imported) << result.message.toStdString();
  const QString s = QStringLiteral("Theme_T");
  // The file writes #RRGGBB while the table keeps red in the low byte: #010203 becomes 1 + 2 * 256
  // + 3 * 65536 = 197121. Groups count from 0 in the file and from 1 in the keys, so Block0 fills
  // Block1Color. LeftMarginColor spreads over three elements: Gutter, Bookmark and LineChanged.
  const std::pair<const char*, const char*> expected[] = {
      {"Author", "A"}, {"Desc", "D"}, {"Modified", "M"},
      {"CommentColor", "255"}, {"CommentBold", "1"}, {"CommentItalic", "0"}, {"CommentColorBk", "16777215"},
      {"CharColor", "65280"}, {"HexNumberColor", "16711680"}, {"Keyword1Color", "16711680"},
      {"Block1Color", "197121"}, {"Block2Color", "394500"},
      {"GutterLineType", "2"}, {"GutterLineColor", "12632256"}, {"GutterLineNodeType", "3"},
      {"HighlightHTMLTagColor", "3153936"}, {"HighlightHTMLTagColorBk", "6312000"},
      {"BraceHighlightBraceHighlightType", "2"}, {"BraceHighlightErrorColor", "0"}, {"BraceHighlightErrorColorBk", "2105599"},
      {"BraceHighlightColor", "0"}, {"BraceHighlightColorBk", "16777215"},
      {"GutterColor", "1118481"}, {"GutterColorBk", "2236962"}, {"GutterColorGradient", "1"},
      {"BookmarkColorBk", "3355443"}, {"LineChangedColor", "4473924"}, {"LineChangedColorBk", "5592405"},
      {"CursorLineColor", "12632256"}, {"CursorLineType", "2"},
  };
  // Some expected values have no attribute in the file. Comment gives neither italic nor a
  // background, yet CommentItalic is 0 and CommentColorBk is 16777215 (white): an element that is
  // present gets defaults for what it leaves out.
  for (const auto& [key, value] : expected) EXPECT_EQ(read(*ini, s, QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
  // The file has just Keyword0, so the group run ends after Keyword1Color.
  EXPECT_EQ(read(*ini, s, QStringLiteral("Keyword2Color")), QStringLiteral("<none>"));
  EXPECT_EQ(read(*ini, s, QStringLiteral("SearchColor")), QStringLiteral("<none>")) << "a missing element writes nothing";
  EXPECT_EQ(result.filePath, Folder() + QStringLiteral("/T.xml"));
}

TEST_F(ColorThemeFileTest, ValueFormsAndReaderDefaults) {
  writeTheme(QStringLiteral("T"), R"(<ColorTheme>
  <Search />
  <Default backgroundcolor="-16777211" />
  <Symbol color="$FF8000" backgroundcolor="#-1" bold="True" italic="1" underline="true" />
  <String color="16777215" backgroundcolor="-1" />
  <Number color="#ff8000" />
  <Bookmarks />
</ColorTheme>)");
  auto ini = memoryTable();
  ASSERT_EQ(import(*ini, QStringLiteral("T")).status, Status::Imported);
  const QString s = QStringLiteral("Theme_T");
  // The prefix decides the byte order: $FF8000 is taken as the number itself, 16744448, while
  // #ff8000 has red first and gives 33023. Both -1 and #-1 mean no colour, 536870911, but other
  // negative numbers pass through. Flags accept the exact text true, so True and 1 count as 0.
  const std::pair<const char*, const char*> expected[] = {
      {"SearchColor", "16777215"}, {"SearchColorBk", "15774880"}, {"SearchColorEnabled", "1"},
      {"DefaultColorBk", "-16777211"},  // a system colour stays one
      {"SymbolColor", "16744448"}, {"SymbolColorBk", "536870911"}, {"SymbolBold", "0"}, {"SymbolItalic", "0"},
      {"SymbolUnderline", "1"}, {"SymbolColorBraces", "1"},
      {"StringColor", "16777215"}, {"StringColorBk", "536870911"}, {"NumberColor", "33023"},
      {"BookmarkColorBk", "16768200"}, {"BookmarkColor", "0"},
      {"Author", ""}, {"Desc", ""}, {"Modified", ""},
  };
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(read(*ini, s, QString::fromLatin1(key)), QString::fromLatin1(value).isEmpty() ? QStringLiteral("<none>") : QString::fromLatin1(value))
        << key;
  }
  EXPECT_TRUE(ini->ValueExists(u"Theme_T", u"Author")) << "written even when empty";
}

TEST_F(ColorThemeFileTest, TheReaderTakesUtf8WithOrWithoutDeclarationAndUtf16WithAMark) {
  const QString body = QStringLiteral("<ColorTheme author=\"K\u00f6ln\"><Comment color=\"#FF0000\" /></ColorTheme>");
  // The byte order mark for little-endian UTF-16. The explicit length keeps the array at exactly
  // these two bytes.
  QByteArray utf16("\xFF\xFE", 2);
  for (const QChar c : body) {
    utf16.append(static_cast<char>(c.unicode() & 0xFF));
    utf16.append(static_cast<char>(c.unicode() >> 8));
  }
  const QByteArray forms[] = {body.toUtf8(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body.toUtf8(),
                              "\xEF\xBB\xBF" + body.toUtf8(), utf16};
  for (const QByteArray& form : forms) {
    auto ini = memoryTable();
    writeTheme(QStringLiteral("T"), form);
    // The label shows the first bytes in hex, since the forms differ in marks and zero bytes that
    // would not print.
    ASSERT_TRUE(import(*ini, QStringLiteral("T")).imported()) << form.left(40).toHex().toStdString();
    EXPECT_EQ(read(*ini, QStringLiteral("Theme_T"), QStringLiteral("Author")), QStringLiteral("K\u00f6ln"));
    EXPECT_EQ(read(*ini, QStringLiteral("Theme_T"), QStringLiteral("CommentColor")), QStringLiteral("255"));
  }
}

// Theme A says #-1 for the second background and gets the first one. Theme B has a colour there
// and keeps it. Theme C names neither and gets the reader's default grey of 128, so the
// replacement applies to an explicit no colour and not to a missing attribute. The three imports
// share a table but fill separate sections.
TEST_F(ColorThemeFileTest, ATransparentSelectionOfNoColourTakesTheSelectionBackground) {
  auto ini = memoryTable();
  writeTheme(QStringLiteral("A"), R"(<ColorTheme><Selection backgroundcolor="#112233" backgroundcolort="#-1" /></ColorTheme>)");
  writeTheme(QStringLiteral("B"), R"(<ColorTheme><Selection backgroundcolor="#112233" backgroundcolort="#445566" /></ColorTheme>)");
  writeTheme(QStringLiteral("C"), R"(<ColorTheme><Selection /></ColorTheme>)");
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(import(*ini, QString::fromLatin1(name)).imported()) << name;
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_A"), QStringLiteral("SelectionColorBkT")), QString::number(RGB(0x11, 0x22, 0x33)));
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_B"), QStringLiteral("SelectionColorBkT")), QString::number(RGB(0x44, 0x55, 0x66)));
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_C"), QStringLiteral("SelectionColorBkT")), QString::number(RGB(128, 128, 128)));
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_C"), QStringLiteral("SelectionColorTransparent")), QStringLiteral("1"));
}

TEST_F(ColorThemeFileTest, AHighlighterImportWritesOnlyItsOwnKeysAndGroupRunsEndAtTheFirstGap) {
  writeTheme(QStringLiteral("T"), R"(<ColorTheme author="x">
  <Comment color="#FF0000" />
  <Text_Text color="#00FF00" />
  <Html_Text color="#00FF00" />
  <Keyword0 color="#000001" />
  <Keyword2 color="#000003" />
</ColorTheme>)");
  auto ini = memoryTable();
  // A theme-wide value placed beforehand, to show that an import for one highlighter leaves it
  // alone.
  ini->WriteString(u"Theme_Night #2", u"CommentColor", u"7");
  ASSERT_TRUE(import(*ini, QStringLiteral("T"), QStringLiteral("Terminal"), QStringLiteral("Night #2")).imported());
  const QString s = QStringLiteral("Theme_Night #2");
  EXPECT_EQ(read(*ini, s, QStringLiteral("Terminal_CommentColor")), QStringLiteral("255"));
  EXPECT_EQ(read(*ini, s, QStringLiteral("CommentColor")), QStringLiteral("7")) << "theme-wide key untouched";
  // The element name Text_Text already contains an underscore. The highlighter's prefix goes in
  // front of the whole name and Color behind it, which gives Terminal_Text_TextColor.
  EXPECT_EQ(read(*ini, s, QStringLiteral("Terminal_Text_TextColor")), QStringLiteral("65280"));
  EXPECT_EQ(read(*ini, s, QStringLiteral("Terminal_Html_TextColor")), QStringLiteral("65280"));
  // Keyword0 in the file is Keyword1 in the keys, and #000001 has its 1 in the blue byte, hence
  // RGB(0, 0, 1).
  EXPECT_EQ(read(*ini, s, QStringLiteral("Terminal_Keyword1Color")), QString::number(RGB(0, 0, 1)));
  EXPECT_FALSE(ini->ValueExists(u"Theme_Night #2", u"Terminal_Keyword3Color")) << "Keyword1 is missing: the run ends";
  // The section follows the target name Night #2. The theme name T only selects the file.
  EXPECT_FALSE(ini->SectionExists(u"Theme_T"));
}

TEST_F(ColorThemeFileTest, AMissingFileFallsBackToTheFallbackThemeAndWithoutItNothingHappens) {
  auto ini = memoryTable();
  // At this point the folder does not even exist, so neither Night.xml nor the fallback can be
  // found, and no empty section may be left behind.
  EXPECT_EQ(import(*ini, QStringLiteral("Night")).status, Status::NoFile);
  EXPECT_FALSE(ini->SectionExists(u"Theme_Night"));
  writeTheme(QStringLiteral("Windows"), R"(<ColorTheme author="fallback"><Comment color="#010101" /></ColorTheme>)");
  // The same call succeeds once Windows.xml exists. filePath names the file that was really read,
  // while the section keeps the name of the requested theme.
  const TColorThemeImportResult result = import(*ini, QStringLiteral("Night"));
  EXPECT_EQ(result.status, Status::Imported);
  EXPECT_EQ(result.filePath, Folder() + QStringLiteral("/Windows.xml"));
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Night"), QStringLiteral("Author")), QStringLiteral("fallback"));
  // A chosen file that is not there, and a theme name that would leave the folder, do the same.
  EXPECT_EQ(import(*ini, QStringLiteral("X"), {}, QStringLiteral("Y"), Folder() + QStringLiteral("/gone.xml")).filePath,
            Folder() + QStringLiteral("/Windows.xml"));
  // Secret.xml does exist, and with the sub folder in place the path sub/../Secret would lead to
  // it. Getting Windows.xml therefore shows that the name itself was refused, not that a file was
  // missing.
  writeTheme(QStringLiteral("Secret"), R"(<ColorTheme author="outside"><Comment color="#020202" /></ColorTheme>)");
  QDir().mkpath(Folder() + QStringLiteral("/sub"));
  EXPECT_EQ(import(*ini, QStringLiteral("sub/../Secret")).filePath, Folder() + QStringLiteral("/Windows.xml"));
  EXPECT_FALSE(IsSafeColorThemeName(QStringLiteral("..")));
  EXPECT_FALSE(IsSafeColorThemeName(QStringLiteral("a/b")));
  EXPECT_FALSE(IsSafeColorThemeName(QStringLiteral("a\nb")));
  // Blanks and the # sign must stay allowed, because profile names such as Night #2 contain them.
  EXPECT_TRUE(IsSafeColorThemeName(QStringLiteral("Night #2")));
}

TEST_F(ColorThemeFileTest, BrokenFilesAreRefusedWholeAndChangeNothing) {
  struct Case {
    const char* content;
    Status status;
    // Text the message must contain. An empty string is contained in any message, so for those
    // cases just the check for a non-empty message counts.
    const char* mentions;
  };
  // Unreadable stands for a document that does not parse or has no known element, and Invalid for
  // a known element with a bad value. Names compare exactly, so keyword0 is unknown. An attribute
  // that is present but empty is an error, unlike a missing one. 2147483647 fits an int and is
  // refused all the same, and icon 14 lies one past the last fold glyph, 13.
  const Case cases[] = {
      {"not xml at all", Status::Unreadable, ""},
      {"<ColorTheme author=\"x\"></ColorTheme>", Status::Unreadable, ""},
      // Children, but none this reader knows: taken, every colour would fall to its default.
      {"<ColorTheme author=\"x\"><a><a><a/></a></a></ColorTheme>", Status::Unreadable, "no color element"},
      {"<ColorTheme><Colour color=\"#FF0000\" /><keyword0 color=\"#FF0000\" /></ColorTheme>", Status::Unreadable,
       "no color element"},
      {"<ColorTheme><Comment color=\"red\" /></ColorTheme>", Status::Invalid, "Comment"},
      {"<ColorTheme><Comment color=\"\" /></ColorTheme>", Status::Invalid, "color"},
      {"<ColorTheme><String color=\"#GG0000\" /></ColorTheme>", Status::Invalid, "String"},
      {"<ColorTheme><Number color=\"2147483647\" /></ColorTheme>", Status::Invalid, "Number"},
      {"<ColorTheme><Number color=\"99999999999\" /></ColorTheme>", Status::Invalid, "Number"},
      {"<ColorTheme><Comment color=\"#FF0000\" /><LeftMarginLine style=\"two\" /></ColorTheme>", Status::Invalid, "style"},
      {"<ColorTheme><LeftMarginLine icon=\"14\" /></ColorTheme>", Status::Invalid, "icon"},
      {"<ColorTheme><CursorLine type=\"-1\" /></ColorTheme>", Status::Invalid, "CursorLine"},
      {"<ColorTheme><Keyword0 color=\"#000000\" /><Keyword1 bold=\"true\" color=\"x\" /></ColorTheme>", Status::Invalid, "Keyword1"},
  };
  for (const Case& c : cases) {
    auto ini = memoryTable();
    // Values from before the import. The LeftMarginLine case has a good Comment ahead of the bad
    // style, so they would be overwritten if keys were stored while the file is still being
    // checked.
    ini->WriteString(u"Theme_T", u"CommentColor", u"42");
    ini->WriteString(u"Theme_T", u"Author", u"before");
    writeTheme(QStringLiteral("T"), c.content);
    // Called directly with saving switched on, which the import() helper does not allow. The
    // refusal has to come before both the table and the save.
    const TColorThemeImportResult result = ImportSyntaxColors(*ini, QStringLiteral("T"), {}, {}, true, {}, Folders());
    EXPECT_EQ(result.status, c.status) << c.content;
    EXPECT_FALSE(result.message.isEmpty()) << c.content;
    EXPECT_TRUE(result.message.contains(QString::fromLatin1(c.mentions))) << result.message.toStdString();
    EXPECT_EQ(read(*ini, QStringLiteral("Theme_T"), QStringLiteral("CommentColor")), QStringLiteral("42")) << c.content;
    EXPECT_EQ(read(*ini, QStringLiteral("Theme_T"), QStringLiteral("Author")), QStringLiteral("before")) << c.content;
  }
}

TEST_F(ColorThemeFileTest, FilesBeyondTheLimitsAreRefused) {
  auto ini = memoryTable();
  QByteArray groups = "<ColorTheme>";
  // The loop includes the limit itself, so it writes kMaxColorThemeGroups + 1 groups, one too
  // many.
  for (int i = 0; i <= kMaxColorThemeGroups; ++i) groups += "<Keyword" + QByteArray::number(i) + " color=\"#000000\"/>";
  groups += "</ColorTheme>";
  writeTheme(QStringLiteral("Groups"), groups);
  EXPECT_EQ(import(*ini, QStringLiteral("Groups")).status, Status::Unreadable);

  // One character over the limit, in an otherwise valid file with a known element, so the length
  // alone is the reason for refusing it.
  writeTheme(QStringLiteral("Long"), "<ColorTheme author=\"" + QByteArray(kMaxColorThemeTextLength + 1, 'a') + "\"><Comment/></ColorTheme>");
  EXPECT_EQ(import(*ini, QStringLiteral("Long")).status, Status::Unreadable);

  // The blanks inside the XML comment alone reach the size limit and the tags push the file past
  // it. The content stays valid and small, so only the file size can cause the refusal.
  QByteArray big = "<ColorTheme><Comment/><!--" + QByteArray(kMaxColorThemeFileSize, ' ') + "--></ColorTheme>";
  writeTheme(QStringLiteral("Big"), big);
  EXPECT_EQ(import(*ini, QStringLiteral("Big")).status, Status::Unreadable);
  EXPECT_FALSE(ini->SectionExists(u"Theme_Groups"));
  EXPECT_FALSE(ini->SectionExists(u"Theme_Long"));
  EXPECT_FALSE(ini->SectionExists(u"Theme_Big"));

  // Line breaks in texts would start new settings lines: they become blanks.
  writeTheme(QStringLiteral("Lines"), "<ColorTheme description=\"a&#10;[Save]&#13;&#10;x=1\"><Comment/></ColorTheme>");
  ASSERT_TRUE(import(*ini, QStringLiteral("Lines")).imported());
  // The breaks are written as character references because an XML parser already turns literal
  // ones in attributes into blanks. Each break character becomes one blank: the single line feed
  // gives one, carriage return plus line feed gives two.
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Lines"), QStringLiteral("Desc")), QStringLiteral("a [Save]  x=1"));
}

TEST_F(ColorThemeFileTest, SavingHappensOnlyAfterAnImportAndAFailedSaveIsReported) {
  const std::string iniPath = FRoot / "Wexo.ini";
  auto ini = std::make_unique<TMemIniFileW>(iniPath, IniEncoding::Utf16LE);
  // Saving is asked for, but without a theme file there is nothing to import, and the settings
  // file must not appear as a side effect.
  EXPECT_EQ(ImportSyntaxColors(*ini, QStringLiteral("T"), {}, {}, true, {}, Folders()).status, Status::NoFile);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(iniPath))) << "nothing imported, nothing saved";
  writeTheme(QStringLiteral("T"), R"(<ColorTheme><Comment color="#FF0000" /></ColorTheme>)");
  EXPECT_EQ(ImportSyntaxColors(*ini, QStringLiteral("T"), {}, {}, true, {}, Folders()).status, Status::Imported);
  // A second table read from the disk, since the first would show the value from memory even if
  // nothing had been saved.
  const TMemIniFileW reread(iniPath, IniEncoding::Utf16LE);
  EXPECT_EQ(read(reread, QStringLiteral("Theme_T"), QStringLiteral("CommentColor")), QStringLiteral("255"));

  // The parent folder does not exist, so the table works in memory but cannot be saved.
  auto unsaved = std::make_unique<TMemIniFileW>(FRoot / "missing/folder/Wexo.ini", IniEncoding::Utf16LE);
  const TColorThemeImportResult failed = ImportSyntaxColors(*unsaved, QStringLiteral("T"), {}, {}, true, {}, Folders());
  EXPECT_EQ(failed.status, Status::SaveFailed);
  // imported() is true for SaveFailed as well: the new colours are in the table and usable, they
  // are just not on disk. Callers that care about the disk must look at status.
  EXPECT_TRUE(failed.imported());
  EXPECT_FALSE(failed.message.isEmpty());
  EXPECT_EQ(read(*unsaved, QStringLiteral("Theme_T"), QStringLiteral("CommentColor")), QStringLiteral("255"));
}

TEST_F(ColorThemeFileTest, TheWriterEmitsRunsFallbacksAndTheFileFormat) {
  auto ini = memoryTable();
  const QString s = QStringLiteral("Theme_Windows");
  // Keyword4Color is left out on purpose. The run covers Keyword1 to Keyword3, written as Keyword0
  // to Keyword2, and Keyword5Color behind the gap is dropped.
  for (const char16_t* key : {u"Keyword1Color", u"Keyword2Color", u"Keyword3Color", u"Keyword5Color", u"Block1Color"}) {
    ini->WriteString(s.toStdU16String(), key, u"1");
  }
  ini->WriteString(s.toStdU16String(), u"PHP_CommentColor", u"255");
  ini->WriteString(s.toStdU16String(), u"CommentColor", u"65280");
  // The braces hold the section, the highlighter, and the author, description and modified texts.
  // An empty highlighter exports the theme-wide values, so the Comment colour below is 65280 and
  // not the 255 stored for PHP.
  const QByteArray all = ColorThemeDocument(*ini, {s, {}, QStringLiteral("me"), QStringLiteral("d"), QStringLiteral("m")});
  EXPECT_TRUE(all.startsWith("<ColorTheme author=\"me\" description=\"d\" modified=\"m\">\n  <Default color=\"536870911\" "
                             "backgroundcolor=\"-16777211\" bold=\"false\""))
      << all.left(200).toStdString();
  EXPECT_TRUE(all.contains("<Keyword2 ") && !all.contains("<Keyword3 ") && !all.contains("<Keyword4 ")) << "the run ends at 4";
  EXPECT_TRUE(all.contains("<Block0 ") && !all.contains("<Block1 "));
  EXPECT_TRUE(all.contains("<Comment color=\"65280\" backgroundcolor=\"536870911\""));
  // The table has no FoldMark key, so the writer fills in the default. The same goes for Selection
  // and Symbol below, and system colours are written as their negative numbers.
  EXPECT_TRUE(all.contains("<FoldMark color=\"39219\" backgroundcolor=\"536870911\""));
  EXPECT_TRUE(all.contains("<Selection color=\"-16777202\" backgroundcolor=\"-16777203\""));
  EXPECT_TRUE(all.contains("<Symbol color=\"8421504\" backgroundcolor=\"536870911\" bold=\"false\" italic=\"false\" "
                           "underline=\"false\" colorbraces=\"true\""));
  EXPECT_FALSE(all.contains("<Text_Text")) << "only when the section has its keys";
  EXPECT_FALSE(all.startsWith("<?xml"));

  // With PHP chosen, PHP_CommentColor wins over the theme-wide key and is written under the plain
  // element name, without a prefix.
  const QByteArray php = ColorThemeDocument(*ini, {s, QStringLiteral("PHP"), {}, {}, {}});
  EXPECT_TRUE(php.contains("<Comment color=\"255\""));
  EXPECT_TRUE(php.contains("<Keyword0 ")) << "the theme-wide groups count for a highlighter too";

  auto profile = memoryTable();
  const QByteArray first = ColorThemeDocument(*profile, {QStringLiteral("Theme_Windows #1"), {}, {}, {}, {}});
  // Defaults can depend on the section. Nothing is stored in this table, yet Theme_Windows #1
  // gives FoldMark 3355443 on 6736998, where Theme_Windows gave 39219 with no background.
  EXPECT_TRUE(first.contains("<FoldMark color=\"3355443\" backgroundcolor=\"6736998\"")) << first.toStdString();
}

TEST_F(ColorThemeFileTest, ExportThenImportGivesBackEveryValueTheAppliersRead) {
  test::guiApplication();
  auto ini = memoryTable();
  const std::u16string s = u"Theme_Src";
  // A mix of colours, flags, integers, groups and one no colour value, so that each kind of
  // attribute makes the round trip with at least one value that was really stored.
  const std::pair<const char16_t*, const char16_t*> keys[] = {
      {u"DefaultColorBk", u"2000000"},      {u"SelectionColorBk", u"-16777203"}, {u"SelectionColorBkT", u"123"},
      {u"LineHighlightColor", u"4444"},     {u"BookmarkColorBk", u"5555"},      {u"SymbolColorBraces", u"0"},
      {u"Keyword1Color", u"1"},             {u"Keyword2Color", u"2"},           {u"Keyword2Bold", u"1"},
      {u"Block1ColorBk", u"77"},            {u"Block1Color", u"78"},            {u"GutterLineNodeType", u"5"},
      {u"CursorLineType", u"2"},            {u"HexViewANSIColor", u"99"},       {u"Text_TextColor", u"321"},
      {u"URLUnderline", u"0"},              {u"DiagnosticHintsColorBk", u"66"}, {u"FoldMarkColorBk", u"536870911"},
      // Without a key of its own the text background is white in highlighted editors and the
      // editor's in plain ones; the file's "no colour" keeps the second, so the fixture sets it.
      {u"TextColorBK", u"888"},
  };
  for (const auto& [key, value] : keys) ini->WriteString(s, key, value);
  const QString path = Folder() + QStringLiteral("/Exported.xml");
  QDir().mkpath(Folder());
  ASSERT_TRUE(WriteColorThemeFile(*ini, {QStringLiteral("Theme_Src"), {}, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, path).ok);
  // Source and copy end up in the same table under different sections. The path names the file,
  // and the target Dst keeps the import from overwriting Theme_Src.
  ASSERT_TRUE(import(*ini, QStringLiteral("Exported"), {}, QStringLiteral("Dst"), path).imported());

  // The sections are compared through the resolver and not key by key, because the import also
  // writes defaults for attributes that Theme_Src never stored.
  const TThemeColors before(*ini, QStringLiteral("Theme_Src"));
  const TThemeColors after(*ini, QStringLiteral("Theme_Dst"));
  const QStringView elements[] = {
      ThemeElement::Default, ThemeElement::Selection, ThemeElement::Search, ThemeElement::LineHighlight,
      ThemeElement::BraceHighlight, ThemeElement::FoldHighlighting, ThemeElement::FoldMark, ThemeElement::HighlightHTMLTag,
      ThemeElement::HighlightXMLTag, ThemeElement::ControlChar, ThemeElement::SyncEdit, ThemeElement::ASPTag,
      ThemeElement::PHPTag, ThemeElement::Char, ThemeElement::String, ThemeElement::Symbol, ThemeElement::SymbolWordsA,
      ThemeElement::Comment, ThemeElement::LineComment, ThemeElement::Number, ThemeElement::HexNumber, ThemeElement::Text,
      ThemeElement::URL, ThemeElement::HTMLAttribute, ThemeElement::HTMLAttributeValue, u"Keyword1", u"Keyword2", u"Block1",
      ThemeElement::Gutter, ThemeElement::GutterLine, ThemeElement::LineChanged, ThemeElement::Bookmark,
      ThemeElement::RightMarginLine, ThemeElement::CursorLine, ThemeElement::DocMapBackground, ThemeElement::DocMapPageArea,
      ThemeElement::DiagnosticErrors, ThemeElement::DiagnosticHints, ThemeElement::HexViewGutter,
      ThemeElement::HexViewHexadecimals, ThemeElement::HexViewANSI, ThemeElement::HexGutterCurrentLine};
  const ThemeAttr attrs[] = {ThemeAttr::Color, ThemeAttr::ColorBk, ThemeAttr::Bold, ThemeAttr::Italic, ThemeAttr::Underline,
                             ThemeAttr::ColorTransparent, ThemeAttr::WindowEdge, ThemeAttr::CtrlChars, ThemeAttr::ColorBkT,
                             ThemeAttr::ColorEnabled, ThemeAttr::BoldText, ThemeAttr::Underlined, ThemeAttr::Framed,
                             ThemeAttr::ColorBraces, ThemeAttr::ColorGradient, ThemeAttr::Type, ThemeAttr::NodeType};
  // Each element is paired with each attribute, also where the two do not belong together. Such a
  // pair must simply give the same answer before and after. Neither section has Cpp_ keys, so the
  // lookups fall back to the theme-wide ones.
  for (const QStringView element : elements) {
    for (const ThemeAttr attr : attrs) {
      const std::string where = element.toString().toStdString() + ThemeAttrName(attr).toStdString();
      // The attribute's kind picks the matching reader, since colours, flags and integers are
      // resolved by separate methods.
      switch (ThemeAttrKindOf(attr)) {
        case ThemeAttrKind::Colour: EXPECT_EQ(after.Color(u"Cpp", element, attr), before.Color(u"Cpp", element, attr)) << where; break;
        case ThemeAttrKind::Flag: EXPECT_EQ(after.Flag(u"Cpp", element, attr), before.Flag(u"Cpp", element, attr)) << where; break;
        case ThemeAttrKind::Integer: EXPECT_EQ(after.Integer(u"Cpp", element, attr), before.Integer(u"Cpp", element, attr)) << where; break;
      }
    }
  }
  // 321 was stored under Text_TextColor, a key of the Text highlighter. The loop asks for Cpp and
  // would not notice its loss.
  EXPECT_EQ(after.ReadColorKey(u"Text", u"TextColor", 0), 321) << "the plain-text editors' own text colour";
  // Reads the raw key to show that a system colour is carried as its number and not turned into a
  // fixed colour on the way.
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Dst"), QStringLiteral("SelectionColorBk")), QStringLiteral("-16777203"));
}

TEST_F(ColorThemeFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  auto ini = memoryTable();
  const QString readOnly = test::qpath(FRoot) + QStringLiteral("/locked");
  QDir().mkpath(readOnly);
  const QString path = readOnly + QStringLiteral("/Old.xml");
  {
    // The inner block closes the file before its mode is changed to read-only.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  ::chmod(QFile::encodeName(path).constData(), 0444);
  const TColorThemeWriteResult result = WriteColorThemeFile(*ini, {QStringLiteral("Theme_X"), {}, {}, {}, {}}, path);
  // Root may write to the file whatever its mode says, so the refusal can be expected only from an
  // ordinary user. The folder stays writable, and renaming a new file over the old one would need
  // no permission on the file itself. The writer must therefore respect the old file's own mode.
  if (::geteuid() != 0) {
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Old.xml"))) << result.message.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
  }
  // A folder that does not exist fails for root as well, so this part runs for any user.
  const TColorThemeWriteResult noFolder = WriteColorThemeFile(*ini, {QStringLiteral("Theme_X"), {}, {}, {}, {}},
                                                              test::qpath(FRoot) + QStringLiteral("/none/x.xml"));
  EXPECT_FALSE(noFolder.ok);
  EXPECT_FALSE(noFolder.message.isEmpty());
}

TEST_F(ColorThemeFileTest, AMissingThemeSectionIsFilledFromTheThemesOwnFileOrTheFallback) {
  auto ini = memoryTable();
  // No theme file and no fallback exist yet. The answer is Missing, and no empty section is
  // created that would later pass for a filled one.
  EXPECT_EQ(EnsureThemeSection(*ini, QStringLiteral("Night"), false, Folders()), ThemeSectionFill::Missing);
  EXPECT_FALSE(ini->SectionExists(u"Theme_Night"));
  writeTheme(QStringLiteral("Windows"), R"(<ColorTheme author="fallback"><Comment color="#010101" /></ColorTheme>)");
  writeTheme(QStringLiteral("Own"), R"(<ColorTheme author="own"><Comment color="#020202" /></ColorTheme>)");
  // There is no Night.xml, so the fallback fills Theme_Night. Own has a file, and that one must
  // win over the fallback.
  EXPECT_EQ(EnsureThemeSection(*ini, QStringLiteral("Night"), false, Folders()), ThemeSectionFill::Imported);
  EXPECT_EQ(EnsureThemeSection(*ini, QStringLiteral("Own"), false, Folders()), ThemeSectionFill::Imported);
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Night"), QStringLiteral("Author")), QStringLiteral("fallback"));
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Own"), QStringLiteral("Author")), QStringLiteral("own"));
  // Stands for a colour changed after the import. Filling the section again would put the file's
  // value back over it.
  ini->WriteString(u"Theme_Own", u"CommentColor", u"5");
  EXPECT_EQ(EnsureThemeSection(*ini, QStringLiteral("Own"), false, Folders()), ThemeSectionFill::Present);
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Own"), QStringLiteral("CommentColor")), QStringLiteral("5")) << "not re-imported";
  // Profile sections are not tested: the theme's own section counts.
  ini->WriteString(u"Theme_Third #1", u"CommentColor", u"5");
  // Theme_Third #1 exists, but Theme_Third does not, so an import still happens. It takes the
  // fallback, as there is no Third.xml.
  EXPECT_EQ(EnsureThemeSection(*ini, QStringLiteral("Third"), false, Folders()), ThemeSectionFill::Imported);
}

TEST_F(ColorThemeFileTest, TheActiveThemeIsFilledOnceAndABrokenFileReportedOnce) {
  // Points the settings folder into the test's root for as long as this object lives.
  test::ScopedEnvironment config("XDG_CONFIG_HOME", FRoot / "config");
  const bool savedUseAppData = UseAppData;
  UseAppData = true;
  FinalizeMainUnit();
  // ASSERT, because the code below creates folders and files there. If the redirect had not
  // worked, the test would write into the user's real settings.
  ASSERT_EQ(GetSettingsFolder(), test::qpath(FRoot) + QStringLiteral("/config/Wexo"));
  // The record of earlier attempts outlives a single call, so it is cleared to start from a known
  // state.
  ForgetColorThemeAttempts();
  const QString themes = GetSettingsFolder() + QStringLiteral("/Syntax color themes");
  QDir().mkpath(themes);
  QStringList messages;
  // The sink holds a reference to the local messages list, so it has to be removed before that
  // list goes out of scope.
  SetErrorMessageSink([&messages](const QString& text) { messages << text; });
  auto ini = std::make_unique<TMemIniFileW>(FRoot / "config/Wexo/Wexo.ini", IniEncoding::Utf16LE);
  // SettingsIni is a plain pointer and ini keeps the ownership. The old value must be put back
  // before ini is destroyed at the end of the test.
  TMemIniFileW* saved = SettingsIni;
  SettingsIni = ini.get();
  ini->WriteString(u"VisualThemes", u"ActiveTheme", u"Broken");
  {
    QFile file(themes + QStringLiteral("/Broken.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<ColorTheme><Comment color=\"nope\" /></ColorTheme>");
  }
  // The theme's file exists but its colour value cannot be read. Both calls answer Missing, and
  // the second adds no further message.
  EXPECT_EQ(EnsureActiveThemeSection(), ThemeSectionFill::Missing);
  EXPECT_EQ(EnsureActiveThemeSection(), ThemeSectionFill::Missing);
  EXPECT_EQ(messages.size(), 1) << "reported once per run";
  EXPECT_FALSE(ini->SectionExists(u"Theme_Broken"));
  {
    QFile file(themes + QStringLiteral("/Broken.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<ColorTheme><Comment color=\"#FF0000\" /></ColorTheme>");
  }
  // Drops the record of the failed attempt, so that the repaired file is tried like a new one.
  ForgetColorThemeAttempts();
  EXPECT_EQ(EnsureActiveThemeSection(), ThemeSectionFill::Imported);
  EXPECT_EQ(read(*ini, QStringLiteral("Theme_Broken"), QStringLiteral("CommentColor")), QStringLiteral("255"));
  // Unlike EnsureThemeSection in the test before, this call takes no table or folders: it finds
  // them through SettingsIni and the settings folder, and writes the settings file itself.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(FRoot / "config/Wexo/Wexo.ini"))) << "saved after the import";
  EXPECT_EQ(EnsureActiveThemeSection(), ThemeSectionFill::Present);
  // Puts the process-wide state back for the tests that follow. FinalizeMainUnit comes after
  // UseAppData is restored, in the same order as at the start.
  SettingsIni = saved;
  SetErrorMessageSink({});
  UseAppData = savedUseAppData;
  FinalizeMainUnit();
}

}  // namespace
