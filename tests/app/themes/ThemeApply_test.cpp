// Colour themes in the editors of a main window: plain-text and highlighted editors (a web page
// with embedded script, style sheet and PHP) take the active theme's colours, per-highlighter keys
// win over theme-wide ones, numbered groups borrow colours, choosing a theme or a profile from the
// menus re-colours and repaints every open editor, and the menus tick what is chosen.
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QTabWidget>

#include <memory>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeApply.h"
#include "app/themes/ThemeColors.h"
#include "app/themes/UiStyles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/Codec.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
namespace pq = wexo::platform::qt;

namespace {

// The shipped data folder, reached from the test data folder by going up two levels.
const QString kThemeApplyData = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");

// The table stores numbers as text. Digits and the minus sign are plain ASCII, so widening each
// character one by one is enough.
std::u16string u16(int value) {
  const std::string text = std::to_string(value);
  return {text.begin(), text.end()};
}

// A main window over a settings folder with the shipped syntax and language files. The tests write
// theme keys straight into SettingsIni and then open a document, trigger a menu item or call the
// form to have them applied. The helpers find menu items by the properties attached to them, not
// by their captions, so a translated or decorated caption does not matter.
class ThemeApplyTest : public test::MainWindowFixture {
protected:
  // The files have to be in place before form() is called for the first time, since that call
  // starts the program's window on this folder. SettingsIni is checked afterwards because put()
  // and the tests use it without asking.
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    copyShippedFolder(QStringLiteral("Syntax"));
    copyShippedFolder(QStringLiteral("Language"));
    ASSERT_TRUE(QFile::copy(kThemeApplyData + QStringLiteral("/Wexo.defaults.ini"),
                            settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
    form();
    ASSERT_NE(SettingsIni, nullptr);
  }

  // A key is an element followed by an attribute, with the highlighter's name and an underscore in
  // front when it is meant for one highlighter: "CommentColor" is theme-wide, "Html_CommentColor"
  // is for Html only. Colours go in as decimal numbers, so RGB(30, 30, 30) is stored as 1973790.
  static void put(std::u16string_view section, std::u16string_view key, int value) {
    SettingsIni->WriteString(section, key, u16(value));
  }

  TQXMemo* open(const QString& relative, const QByteArray& bytes) { return openDocument(relative, bytes); }

  // Gives null when no item has this theme name, so the tests that may meet that check the result
  // before they trigger it.
  QAction* themeItem(const QString& name) {
    QMenu* menu = form().MainMenus()->Menu("emiThemes");
    for (QAction* item : menu->actions()) {
      if (item->property("wexoThemeName").toString() == name) return item;
    }
    return nullptr;
  }
  // Items without the property are no themes and are left out. The order of the menu is kept, so
  // the tests can check the sorting too.
  QStringList themeCaptions() {
    QStringList names;
    for (QAction* item : form().MainMenus()->Menu("emiThemes")->actions()) {
      if (item->property("wexoThemeName").isValid()) names.append(item->property("wexoThemeName").toString());
    }
    return names;
  }
  // Takes the first ticked item and gives an empty string when nothing is ticked.
  QString checkedTheme() {
    for (QAction* item : form().MainMenus()->Menu("emiThemes")->actions()) {
      if (item->isChecked()) return item->property("wexoThemeName").toString();
    }
    return {};
  }
  // An item without the property has to be skipped explicitly: its toInt() would give 0, and 0 is
  // the number of the default profile.
  QList<int> profiles() {
    QList<int> numbers;
    for (QAction* item : form().MainMenus()->Menu("mColorSchemes")->actions()) {
      if (item->property("wexoColorProfile").isValid()) numbers.append(item->property("wexoColorProfile").toInt());
    }
    return numbers;
  }
  // The validity check keeps a search for profile 0 from stopping at an item that has no profile
  // number at all. Null means that the menu does not offer the number.
  QAction* profileItem(int n) {
    for (QAction* item : form().MainMenus()->Menu("mColorSchemes")->actions()) {
      if (item->property("wexoColorProfile").isValid() && item->property("wexoColorProfile").toInt() == n) return item;
    }
    return nullptr;
  }
  // Gives -1 when nothing is ticked, as 0 already means the default profile.
  int checkedProfile() {
    for (QAction* item : form().MainMenus()->Menu("mColorSchemes")->actions()) {
      if (item->isChecked()) return item->property("wexoColorProfile").toInt();
    }
    return -1;
  }
  // Sends the signal a menu gives before it opens, without popping it up. The tests need it after
  // writing the active theme or profile straight into SettingsIni, because the ticks are brought
  // up to date when the menu opens.
  void openMenu(const char* name) { emit form().MainMenus()->Menu(name)->aboutToShow(); }
};

// ---- Plain text ---------------------------------------------------------------------------------

TEST_F(ThemeApplyTest, PlainTextEditorsTakeTheThemeAndTheirOwnPseudoHighlighterKeys) {
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  const std::u16string_view s = u"Theme_Night";
  put(s, u"DefaultColorBk", pq::RGB(30, 30, 30));
  put(s, u"TextColor", pq::RGB(220, 220, 220));
  // The search and brace keys are stored twice, theme-wide and for "Text". notes.txt reads the
  // "Text_" keys and gets the red search colour and bold braces. art.nfo reads "Terminal_" keys,
  // of which only the text colour exists, so it gets cyan text and falls back to the theme-wide
  // green and no bold.
  put(s, u"SearchColorBk", pq::RGB(0, 255, 0));
  put(s, u"Text_SearchColorBk", pq::RGB(255, 0, 0));
  put(s, u"BraceHighlightBoldText", 0);
  put(s, u"Text_BraceHighlightBoldText", 1);
  put(s, u"Terminal_TextColor", pq::RGB(0, 255, 255));
  put(s, u"BookmarkColorBk", pq::RGB(1, 2, 3));
  put(s, u"SelectionColorTransparent", 0);
  put(s, u"SelectionColorBk", pq::RGB(9, 9, 90));
  put(s, u"SelectionColorBkT", pq::RGB(250, 0, 0));
  put(s, u"GutterColorBk", pq::RGB(40, 40, 40));
  put(s, u"GutterColor", pq::RGB(150, 150, 150));
  put(s, u"GutterColorGradient", 1);
  put(s, u"TextBold", 1);
  // Switches: the pseudo-highlighter's section over "Default" over [EditorMisc].
  SettingsIni->WriteBool(u"EditorMisc", u"HighlightBraces", false);

  struct Case {
    QString file;
    TColor search, text;
    bool braceBold;
  };
  const Case cases[] = {
      {QStringLiteral("notes.txt"), pq::RGB(255, 0, 0), pq::RGB(220, 220, 220), true},
      {QStringLiteral("art.nfo"), pq::RGB(0, 255, 0), pq::RGB(0, 255, 255), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // The keys have to be stored before this, because the theme is applied while the document is
    // opened.
    TQXMemo* memo = open(c.file, QByteArray("one (two) three\n"));
    ASSERT_NE(memo, nullptr);
    // Without a highlighter the colours are kept by the editor itself, which is why everything
    // below is read from the memo and not from a style set.
    EXPECT_FALSE(memo->HasSyntax());
    EXPECT_EQ(memo->BkColor(), pq::RGB(30, 30, 30));
    EXPECT_EQ(memo->SearchHighlightColor(), c.search);
    EXPECT_EQ(memo->MemoFonts().Font().Color(), c.text);
    EXPECT_EQ(memo->BraceHighlightBold(), c.braceBold);
    EXPECT_FALSE(memo->HighlightBraces());
    EXPECT_EQ(memo->BookmarkColor(), pq::RGB(1, 2, 3));
    // Opaque selection: the transparent background is not read.
    EXPECT_FALSE(memo->TransparentSelection());
    EXPECT_EQ(memo->SelBkColor(), pq::RGB(9, 9, 90));
    // Missing "Text" background and "ControlChar" background: the editor background, no colour.
    EXPECT_EQ(memo->BkTextColor(), pq::RGB(30, 30, 30));
    EXPECT_EQ(memo->CtrlColorBk(), pq::clNone);
    // With GutterColorGradient set, the gutter runs from its own background to the background of
    // the editor, so the second colour is RGB(30, 30, 30).
    EXPECT_EQ(memo->GutterColor(), pq::RGB(40, 40, 40));
    EXPECT_EQ(memo->GutterColorTo(), pq::RGB(30, 30, 30));
    EXPECT_EQ(memo->GutterTextColor(), pq::RGB(150, 150, 150));
    // The hex view leans on the gutter text colour when the theme names nothing.
    EXPECT_EQ(memo->HexTextColor(), pq::RGB(220, 220, 220));  // theme-wide only
    EXPECT_EQ(memo->HexGutterTextColor(), pq::RGB(150, 150, 150));
    // The text style survives the fonts being applied.
    EXPECT_TRUE(memo->Font().bold());
  }
}

// ---- Highlighted editors --------------------------------------------------------------------------

TEST_F(ThemeApplyTest, AWebPageAndItsEmbeddedLanguagesTakeTheirOwnKeysOverTheThemeWideOnes) {
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  const std::u16string_view s = u"Theme_Night";
  put(s, u"DefaultColorBk", pq::RGB(20, 20, 20));
  // One theme-wide comment colour and two that override it. The page itself takes red and the
  // script blue; the style sheet has no comment key of its own and must get the theme-wide green,
  // although it has a string key of its own.
  put(s, u"CommentColor", pq::RGB(0, 200, 0));
  put(s, u"Html_CommentColor", pq::RGB(200, 0, 0));
  put(s, u"JavaScript_CommentColor", pq::RGB(0, 0, 200));
  put(s, u"css_StringColor", pq::RGB(1, 200, 1));
  put(s, u"PHP_NumberColor", pq::RGB(7, 7, 7));
  // Stored as "no colour" on purpose, to see it replaced by the theme's background RGB(20, 20, 20)
  // in the style sets.
  put(s, u"NumberColorBk", pq::clNone);
  put(s, u"TextColorBK", pq::clNone);
  put(s, u"FoldHighlightingColor", pq::RGB(11, 12, 13));
  put(s, u"Html_BookmarkColorBk", pq::RGB(5, 6, 7));
  put(s, u"SearchColorBk", pq::RGB(90, 91, 92));
  put(s, u"DiagnosticErrorsColorBk", pq::RGB(200, 1, 1));

  // The page holds an HTML comment, a script, a style sheet and a PHP block, so each of the four
  // style sets checked below has something in the document to belong to.
  TQXMemo* memo = open(QStringLiteral("page.html"),
                       QByteArray("<html><!-- c --><script>// c\nvar a = 1;</script>"
                                  "<style>a { content: \"x\"; }</style><?php echo 5; ?></html>\n"));
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->HasSyntax());
  // The page has one style set of its own and one for each embedded language. They are asserted
  // one by one before the comparisons read through them.
  const TSyntaxEditorSlots& editorSlots = memo->Syntax().Slots();
  ASSERT_NE(editorSlots.SyntaxStyles, nullptr);
  ASSERT_NE(editorSlots.HtmlStyleJS, nullptr);
  ASSERT_NE(editorSlots.HtmlStyleCSS, nullptr);
  ASSERT_NE(editorSlots.HtmlStylePHP, nullptr);

  EXPECT_EQ(editorSlots.SyntaxStyles->CommentStyle.TextColor, pq::RGB(200, 0, 0));
  EXPECT_EQ(editorSlots.HtmlStyleJS->CommentStyle.TextColor, pq::RGB(0, 0, 200));
  EXPECT_EQ(editorSlots.HtmlStyleCSS->CommentStyle.TextColor, pq::RGB(0, 200, 0));
  EXPECT_EQ(editorSlots.HtmlStyleCSS->StringStyle.TextColor, pq::RGB(1, 200, 1));
  EXPECT_EQ(editorSlots.HtmlStylePHP->NumberStyle.TextColor, pq::RGB(7, 7, 7));
  // Token backgrounds of no colour become the theme background, in every style set.
  for (const auto* set : {editorSlots.SyntaxStyles.get(), editorSlots.HtmlStyleJS.get(), editorSlots.HtmlStylePHP.get()}) {
    EXPECT_EQ(set->NumberStyle.BkColor, pq::RGB(20, 20, 20));
    EXPECT_EQ(set->TextColorBK, pq::RGB(20, 20, 20));
    EXPECT_EQ(set->BkColor, pq::RGB(20, 20, 20));
  }
  // The editor-side colours later drawing reads.
  EXPECT_TRUE(memo->IsHtml());
  EXPECT_EQ(memo->BkColor(), pq::RGB(20, 20, 20));
  EXPECT_EQ(memo->FoldHighlightColor(), pq::RGB(11, 12, 13));
  // The dark background gives the light second fold colour by default.
  EXPECT_EQ(memo->FoldHighlightColor2(), pq::RGB(192, 192, 192));
  EXPECT_EQ(memo->BookmarkColor(), pq::RGB(5, 6, 7));
  EXPECT_EQ(memo->SearchHighlightColor(), pq::RGB(90, 91, 92));
  EXPECT_EQ(memo->ErrorLineColor(), pq::RGB(200, 1, 1));
  // This theme stores no key for the brace, tag and cursor line colours, so these are defaults.
  EXPECT_EQ(memo->BraceHighlightColor(), pq::RGB(52, 103, 204));
  EXPECT_EQ(memo->InTagHighlightColor(), pq::RGB(220, 185, 255));
  // This default is not a fixed colour: it is mixed from the theme's background and a grey, so it
  // changes with DefaultColorBk.
  EXPECT_EQ(memo->CursorLineColor(), MixColorsByPercent(pq::RGB(20, 20, 20), pq::RGB(160, 160, 164), 80));
}

// Works on a table and style sets alone, without a window. The expected numbers fit (n mod 10) + 1
// for keywords, so 11 borrows from 2 and 20 from 1, and (n mod 5) + 1 for blocks, so 6 borrows
// from 2. A group borrows only when it has no colour of its own.
TEST(ThemeGroups, NumberedGroupsWithoutAColourOfTheirOwnBorrowAnotherGroupsKeys) {
  TMemIniFileW ini(std::string(), IniEncoding::Utf16LE);
  const std::u16string s = u"Theme_T";
  const auto set = [&](std::u16string_view key, int value) { ini.WriteString(s, key, u16(value)); };
  set(u"Keyword2Color", pq::RGB(255, 0, 0));
  set(u"Keyword2Bold", 1);
  set(u"Keyword2ColorBk", pq::RGB(1, 1, 1));
  set(u"Keyword12Color", pq::RGB(0, 255, 0));
  set(u"Block2Color", pq::RGB(9, 8, 7));
  set(u"Keyword6Color", pq::RGB(3, 3, 3));
  set(u"X_Keyword1Color", pq::RGB(4, 4, 4));

  TQXCustomMemoStyles styles;
  // Loading fills the groups that the style set already has, so they are made first. Group n is at
  // index n - 1.
  for (int i = 0; i < 20; ++i) styles.KeyWords.push_back(std::make_unique<TKeyWord>());
  for (int i = 0; i < 6; ++i) styles.Blocks.push_back(std::make_unique<TBlock>());
  // Tags are numbered after the keyword groups and read the same "Keyword" keys. With three
  // keyword groups, Tags[i] is number i + 4: Tags[2] is number 6 and finds Keyword6Color, Tags[5]
  // is number 9 and has no colour stored.
  TQXCustomMemoStyles web;
  for (int i = 0; i < 3; ++i) web.KeyWords.push_back(std::make_unique<TKeyWord>());
  for (int i = 0; i < 6; ++i) web.Tags.push_back(std::make_unique<TKeyWord>());

  const TThemeReader theme(&ini, s);
  // Without an editor only the style set is filled. The name given here is the prefix that is
  // tried first, so "X" finds X_Keyword1Color while "Web" finds only theme-wide keys.
  LoadThemeColors(u"X", styles, nullptr, theme);
  LoadThemeColors(u"Web", web, nullptr, theme);

  // Group 11 borrows group 2: colour, background and style alike.
  EXPECT_EQ(styles.KeyWords[10]->Color, pq::RGB(255, 0, 0));
  EXPECT_EQ(styles.KeyWords[10]->ColorBk, pq::RGB(1, 1, 1));
  EXPECT_EQ(styles.KeyWords[10]->Style, pq::fsBold);
  // Group 12 has a colour of its own and keeps all of its own keys.
  EXPECT_EQ(styles.KeyWords[11]->Color, pq::RGB(0, 255, 0));
  EXPECT_EQ(styles.KeyWords[11]->Style, 0u);
  // Group 20 borrows group 1, here the highlighter's own key.
  EXPECT_EQ(styles.KeyWords[19]->Color, pq::RGB(4, 4, 4));
  // Group 3 has none stored: its palette colour.
  EXPECT_EQ(styles.KeyWords[2]->Color, pq::RGB(0, 102, 255));
  // Block 6 borrows block 2.
  EXPECT_EQ(styles.Blocks[5]->Color, pq::RGB(9, 8, 7));
  // 3 keyword and 6 tag groups: tags are numbers 4 to 9; tag 9 borrows (9 mod 8) + 1 = 2.
  EXPECT_EQ(web.Tags[2]->Color, pq::RGB(3, 3, 3));
  EXPECT_EQ(web.Tags[5]->Color, pq::RGB(255, 0, 0));
  // No editor: only the style set's own selection colours.
  EXPECT_EQ(styles.SelBkColor, pq::clHighlight);
}

TEST(ThemeGroups, ValuesThatAreNoNumbersTakeTheDefaultInsteadOfColouringHalfTheEditor) {
  TMemIniFileW ini(std::string(), IniEncoding::Utf16LE);
  // A word and a number beyond 32 bits are both refused, and the two styles keep the built-in
  // green and purple. -16777211 looks odd but is valid: it is 0xFF000005 as a signed number, the
  // system colour clWindow, so negative values must not be turned away.
  ini.WriteString(u"Theme_T", u"CommentColor", u"green");
  ini.WriteString(u"Theme_T", u"StringColor", u"99999999999");
  ini.WriteString(u"Theme_T", u"NumberColor", u"-16777211");
  TQXCustomMemoStyles styles;
  LoadThemeColors(u"X", styles, nullptr, TThemeReader(&ini, u"Theme_T"));
  EXPECT_EQ(styles.CommentStyle.TextColor, pq::RGB(0, 128, 0));
  EXPECT_EQ(styles.StringStyle.TextColor, pq::RGB(128, 0, 128));
  // A system colour stays a system colour.
  EXPECT_EQ(styles.NumberStyle.TextColor, pq::clWindow);
}

// ---- Menus and switching ----------------------------------------------------------------------------

TEST_F(ThemeApplyTest, ChoosingAThemeRecoloursAndRepaintsEveryOpenEditorAndSwitchesTheStyle) {
  SettingsIni->WriteString(u"VisualThemes", u"Themes", u"Windows,Zeta,Night,");
  // The key named after a theme holds its interface looks: the first field becomes ActiveVCLStyle,
  // the second ActiveDockPanelStyle.
  SettingsIni->WriteString(u"VisualThemes", u"Night", u"WexoDark,VCLStyle");
  put(u"Theme_Night", u"DefaultColorBk", pq::RGB(25, 26, 27));
  put(u"Theme_Night", u"TextColorBK", pq::clNone);
  put(u"Theme_Windows", u"DefaultColorBk", pq::RGB(255, 255, 255));
  put(u"Theme_Windows", u"TextColorBK", pq::clNone);
  // The list of themes was written after the window had been made, so the menu has to be built
  // again.
  form().SetThemesMenu(true);
  // "Windows" stays in front and the others are sorted by name, whatever the stored order. The
  // comma at the end of the list adds no empty item.
  EXPECT_EQ(themeCaptions(), (QStringList{QStringLiteral("Windows"), QStringLiteral("Night"), QStringLiteral("Zeta")}));

  TQXMemo* plain = open(QStringLiteral("a.txt"), QByteArray("x\n"));
  TQXMemo* code = open(QStringLiteral("b.cpp"), QByteArray("int x;\n"));
  TQXMemo* page = open(QStringLiteral("c.html"), QByteArray("<p>x</p>\n"));
  ASSERT_TRUE(plain && code && page);
  form().show();

  ASSERT_NE(themeItem(QStringLiteral("Night")), nullptr);
  themeItem(QStringLiteral("Night"))->trigger();
  // All three editors must have changed, also those whose tab is not in front, and both with and
  // without a highlighter.
  for (TQXMemo* memo : {plain, code, page}) EXPECT_EQ(memo->BkColor(), pq::RGB(25, 26, 27));
  // The theme stores no colour for the text background, so the highlighter's style set must follow
  // the new editor background too. If it kept the old one, text would stand on patches of the
  // former theme.
  EXPECT_EQ(code->Syntax().Main()->TextColorBK, pq::RGB(25, 26, 27));
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("WexoDark"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), TUiStyles::PaletteOf(QStringLiteral("WexoDark")).color(QPalette::Window));
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveVCLStyle", u""), u"WexoDark");
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Night");
  // The visible editor shows it: the area below the text is in the new background.
  const QImage shot = page->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 30), QColor(25, 26, 27));

  // Back to the desktop's look.
  themeItem(QStringLiteral("Windows"))->trigger();
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
  for (TQXMemo* memo : {plain, code, page}) EXPECT_EQ(memo->BkColor(), pq::RGB(255, 255, 255));
  const QImage again = page->grab().toImage();
  EXPECT_EQ(again.pixelColor(again.width() / 2, again.height() - 30), QColor(255, 255, 255));

  // The tick follows the active theme when the menu opens.
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Zeta");
  openMenu("emiThemes");
  EXPECT_EQ(checkedTheme(), QStringLiteral("Zeta"));
}

// A theme whose file is refused (broken, or holding no colour this program knows) is not taken:
// the one in use stays recorded, ticked and applied, and the user is told why.
TEST_F(ThemeApplyTest, ARefusedThemeFileLeavesTheActiveThemeAsItWas) {
  SettingsIni->WriteString(u"VisualThemes", u"Themes", u"Windows,Night,Cut,Blank,");
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  put(u"Theme_Night", u"DefaultColorBk", pq::RGB(25, 26, 27));
  put(u"Theme_Night", u"TextColorBK", pq::clNone);
  // Two different refusals: the first file breaks off inside an attribute and is no complete XML,
  // the second is well formed but has no element that names a theme colour.
  write(QStringLiteral("config/Wexo/Syntax color themes/Cut.xml"), QByteArray("<ColorTheme><Comment color=\"#FF"));
  write(QStringLiteral("config/Wexo/Syntax color themes/Blank.xml"), QByteArray("<ColorTheme><a><a/></a></ColorTheme>"));
  form().SetThemesMenu(false);
  TQXMemo* code = open(QStringLiteral("b.cpp"), QByteArray("int x;\n"));
  ASSERT_NE(code, nullptr);
  // Makes sure that Night is really applied before anything is refused; otherwise the comparisons
  // below would prove nothing.
  ASSERT_EQ(code->BkColor(), pq::RGB(25, 26, 27));
  for (const QString& theme : {QStringLiteral("Cut"), QStringLiteral("Blank")}) {
    // Cleared for each theme, so that the count of one below belongs to this refusal alone.
    FMessages.clear();
    ASSERT_NE(themeItem(theme), nullptr);
    themeItem(theme)->trigger();
    EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Night") << theme.toStdString();
    // A refused file must not leave a section behind in the settings, not even an incomplete one.
    EXPECT_FALSE(SettingsIni->SectionExists(u"Theme_" + theme.toStdU16String())) << theme.toStdString();
    // Triggering a checkable action changes its own tick, so after a refusal the tick has to be
    // put back on the theme in use.
    EXPECT_EQ(checkedTheme(), QStringLiteral("Night")) << theme.toStdString();
    EXPECT_EQ(code->BkColor(), pq::RGB(25, 26, 27)) << theme.toStdString();
    ASSERT_EQ(FMessages.size(), 1) << theme.toStdString();
    EXPECT_TRUE(FMessages.front().contains(theme + QStringLiteral(".xml"))) << FMessages.front().toStdString();
  }
}

TEST_F(ThemeApplyTest, EditorColorsListsTheProfilesByNumberAndAProfileRecoloursTheEditors) {
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Night");
  // No default profile (neither file nor section), then profiles 1 and 2; 3 is missing.
  put(u"Theme_Night #1", u"DefaultColorBk", pq::RGB(1, 1, 1));
  put(u"Theme_Night #2", u"DefaultColorBk", pq::RGB(2, 2, 2));
  // Profiles are counted from 1 up to the first number without a section. As there is no section
  // for 3, number 4 does not get into the menu although its section exists.
  put(u"Theme_Night #4", u"DefaultColorBk", pq::RGB(4, 4, 4));
  form().FillColorSchemeMenu();
  EXPECT_EQ(profiles(), (QList<int>{1, 2}));
  // The first item is the command that opens the theme manager, not a profile. value(0) gives null
  // for an empty menu instead of failing on the index.
  QAction* customize = form().MainMenus()->Menu("mColorSchemes")->actions().value(0);
  ASSERT_NE(customize, nullptr);
  EXPECT_TRUE(customize->isEnabled());  // the theme manager on its editor-colours page

  TQXMemo* plain = open(QStringLiteral("a.txt"), QByteArray("x\n"));
  TQXMemo* code = open(QStringLiteral("b.cpp"), QByteArray("int x;\n"));
  ASSERT_TRUE(plain && code);
  ASSERT_NE(profileItem(2), nullptr);
  // One click has to store the number and recolour the plain and the highlighted editor alike.
  profileItem(2)->trigger();
  EXPECT_EQ(SettingsIni->ReadInteger(u"VisualThemes", u"ActiveColorScheme", 0), 2);
  EXPECT_EQ(plain->BkColor(), pq::RGB(2, 2, 2));
  EXPECT_EQ(code->BkColor(), pq::RGB(2, 2, 2));
  // A profile section is not backed by the theme's own section: the rest takes the defaults.
  EXPECT_EQ(code->Syntax().Main()->CommentStyle.TextColor, pq::RGB(0, 128, 0));

  // The tick goes by profile number, also without the default item.
  SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", 1);
  openMenu("mColorSchemes");
  EXPECT_EQ(checkedProfile(), 1);
  // Profile 4 has a section but no menu item, so the menu must show no tick at all instead of
  // leaving the old one at profile 1.
  SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", 4);
  openMenu("mColorSchemes");
  EXPECT_EQ(checkedProfile(), -1);

  // With the theme's own section the default item comes first and carries number 0.
  put(u"Theme_Night", u"DefaultColorBk", pq::RGB(9, 9, 9));
  // The section was added behind the menu's back, so the menu is filled again before it is read.
  form().FillColorSchemeMenu();
  EXPECT_EQ(profiles(), (QList<int>{0, 1, 2}));
}

TEST_F(ThemeApplyTest, AFreshInstallationOffersTheShippedThemesAndADarkOneDarkensEditorsAndInterface) {
  // The shipped theme files and style files, as an installation has them.
  copyShippedFolder(QStringLiteral("Syntax color themes"));
  copyShippedFolder(QStringLiteral("Styles"));
  // SetUp has already made a window with its own settings. It is dropped before the settings file
  // is removed, so that the next form() starts as if the program had never run here.
  FForm.reset();
  // A settings table that starts empty is seeded from the defaults file.
  QFile::remove(settingsFolder() + QStringLiteral("/Wexo.ini"));
  form();
  EXPECT_EQ(themeCaptions(), (QStringList{QStringLiteral("Windows"), QStringLiteral("Classic Light"),
                                          QStringLiteral("Graphite Dark"), QStringLiteral("High Contrast")}));
  TQXMemo* code = open(QStringLiteral("main.cpp"), QByteArray("// note\nint main() { return 0; }\n"));
  ASSERT_NE(code, nullptr);
  ASSERT_TRUE(code->HasSyntax());

  // Nothing of this theme was written by the test, so a click that gives the right colours must
  // have read them from the theme's file.
  themeItem(QStringLiteral("Graphite Dark"))->trigger();
  // Its section came from its own file, and the editor shows it.
  ASSERT_TRUE(SettingsIni->SectionExists(u"Theme_Graphite Dark"));
  // The background is read from the imported section instead of being repeated here, so the
  // shipped theme can change its shade without breaking the test.
  const TColor background =
      static_cast<TColor>(SettingsIni->ReadInteger(u"Theme_Graphite Dark", u"DefaultColorBk", pq::clNone));
  EXPECT_EQ(code->BkColor(), background);
  // The stored value may be a system colour, which has no usable channels until it is converted.
  const TColor rgb = pq::colorToRGB(background);
  // The sum of the three channels has to stay below 384, an average of less than 128 each.
  EXPECT_LT(pq::GetRValue(rgb) + pq::GetGValue(rgb) + pq::GetBValue(rgb), 3 * 128) << "a dark background";
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("WexoDark"));
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
  openMenu("mColorSchemes");
  // The section of the theme itself counts as profile 0, so a newly chosen theme shows the default
  // item ticked.
  EXPECT_EQ(checkedProfile(), 0);

  themeItem(QStringLiteral("Classic Light"))->trigger();
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("WexoLight"));
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
  themeItem(QStringLiteral("Windows"))->trigger();
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
}

// The desktop's palette for one test: light text on a dark window, or the reverse.
class DesktopPalette {
public:
  // The desktop's look is activated first. Otherwise a style left on by an earlier test would have
  // its palette saved as the original one, and would still be in charge when the new palette is
  // set.
  explicit DesktopPalette(bool dark) {
    TUiStyles::Activate(QStringLiteral("Windows"));
    FOriginal = QApplication::palette();
    QPalette palette = FOriginal;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x22, 0x25) : QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Base, dark ? QColor(0x18, 0x18, 0x18) : QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Text, dark ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x00, 0x00, 0x00));
    QApplication::setPalette(palette);
  }
  // The style is left before the palette is put back: activating a style changes the application's
  // palette and could cover the restored one if it came second.
  ~DesktopPalette() {
    TUiStyles::Activate(QStringLiteral("Windows"));
    QApplication::setPalette(FOriginal);
  }
  // A copy would restore the palette a second time, possibly in the middle of another test's use
  // of it.
  DesktopPalette(const DesktopPalette&) = delete;
  DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
  QPalette FOriginal;
};

TEST(UiStyles, TheDesktopsLookIsJudgedAndRestoredAsTheDesktopHasItNow) {
  test::guiApplication();
  // Light first and then dark within the same process. A palette or a verdict remembered from the
  // first pass would be wrong in the second and show up here.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark desktop" : "light desktop");
    const DesktopPalette desktop(dark);
    const QColor window = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(TUiStyles::DesktopIsDark(), dark);
    // One of our styles paints the application, but the desktop stays what it is.
    ASSERT_TRUE(TUiStyles::Activate(dark ? QStringLiteral("WexoLight") : QStringLiteral("WexoDark")));
    // The style is chosen opposite to the desktop: had DesktopIsDark judged the palette now in
    // use, it would give the wrong answer in both passes.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), window);
    EXPECT_EQ(TUiStyles::DesktopIsDark(), dark);
    // Back to the desktop's look: the palette it has now, not the one of an earlier switch.
    ASSERT_TRUE(TUiStyles::Activate(QStringLiteral("Windows")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
  }
}

// Five starts in a row share one settings folder. They separate "nothing chosen yet", where a dark
// desktop may pick the dark theme, from a recorded choice, which later starts have to respect even
// when the desktop no longer matches it.
TEST_F(ThemeApplyTest, AFirstStartOnADarkDesktopChoosesTheDarkThemeAndNeverOverridesAChosenOne) {
  copyShippedFolder(QStringLiteral("Syntax color themes"));
  copyShippedFolder(QStringLiteral("Styles"));
  const QString ini = settingsFolder() + QStringLiteral("/Wexo.ini");
  // The window goes first and then its settings file, so the next form() finds no earlier choice.
  const auto startFresh = [&] {
    FForm.reset();
    QFile::remove(ini);
  };
  // Reads the file on disk through a table of its own and not SettingsIni, so it tells what has
  // been saved while the program is still running. The "(none)" answer keeps a missing key apart
  // from an empty one.
  const auto stored = [&](std::u16string_view key) {
    const TMemIniFileW disk(QFile::encodeName(ini).toStdString(), IniEncoding::Utf16LE);
    return QString::fromStdU16String(disk.ReadString(u"VisualThemes", key, u"(none)"));
  };

  {
    SCOPED_TRACE("light desktop, first start: the default stays and nothing is recorded");
    startFresh();
    // The palette has to be in place before form() runs, because the desktop is judged while the
    // program starts.
    const DesktopPalette desktop(false);
    form();
    // Asks for the key and not for its value. A recorded "Windows" would count as the user's
    // choice, and a later start on a dark desktop could no longer pick the dark theme.
    EXPECT_FALSE(SettingsIni->ValueExists(u"VisualThemes", u"ActiveTheme"));
    EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
    EXPECT_FALSE(QFile::exists(ini)) << "nothing to save before the program ends";
  }
  {
    SCOPED_TRACE("dark desktop, first start: the dark theme and style, recorded and saved as a choice");
    startFresh();
    const DesktopPalette desktop(true);
    form();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Graphite Dark");
    EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("WexoDark"));
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    // Already on disk while the window is still open, so the choice does not depend on an orderly
    // end of the program.
    EXPECT_EQ(stored(u"ActiveTheme"), QStringLiteral("Graphite Dark"));
    EXPECT_EQ(stored(u"ActiveVCLStyle"), QStringLiteral("WexoDark"));
    openMenu("emiThemes");
    EXPECT_EQ(checkedTheme(), QStringLiteral("Graphite Dark"));
    // The first document is a dark page, the theme's own background.
    TQXMemo* code = open(QStringLiteral("main.cpp"), QByteArray("int main() { return 0; }\n"));
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(SettingsIni->SectionExists(u"Theme_Graphite Dark"));
    EXPECT_EQ(code->BkColor(), static_cast<TColor>(SettingsIni->ReadInteger(u"Theme_Graphite Dark", u"DefaultColorBk", pq::clNone)));
    const TColor rgb = pq::colorToRGB(code->BkColor());
    EXPECT_LT(pq::GetRValue(rgb) + pq::GetGValue(rgb) + pq::GetBValue(rgb), 3 * 128);
  }
  {
    SCOPED_TRACE("the next start on a light desktop keeps what the first one chose");
    // Only the window is dropped; the settings file stays, which makes this a second start and not
    // a first one.
    FForm.reset();
    const DesktopPalette desktop(false);
    form();
    EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Graphite Dark");
    EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("WexoDark"));
  }
  {
    SCOPED_TRACE("dark desktop, the light default chosen by hand: it stays");
    startFresh();
    {
      // The light desktop lasts only for this block, so its palette is put back before the dark
      // one is set up. Clicking "Windows" changes nothing in the look, but it records the default
      // as a choice.
      const DesktopPalette desktop(false);
      form();
      themeItem(QStringLiteral("Windows"))->trigger();
      ASSERT_EQ(stored(u"ActiveTheme"), QStringLiteral("Windows"));
    }
    FForm.reset();
    const DesktopPalette desktop(true);
    form();
    EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Windows");
    EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
    EXPECT_EQ(stored(u"ActiveTheme"), QStringLiteral("Windows"));
  }
  {
    SCOPED_TRACE("dark desktop, a settings file that cannot be read: no choice is made for it");
    startFresh();
    FMessages.clear();
    // A folder under the file's name cannot be read as a settings file, whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkpath(ini));
    const DesktopPalette desktop(true);
    form();
    EXPECT_EQ(FMessages.size(), 1) << "only the one about the unreadable file";
    EXPECT_FALSE(SettingsIni->ValueExists(u"VisualThemes", u"ActiveTheme"));
    EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
    // The window is closed before the folder is taken away. rmdir removes only an empty folder, so
    // this also shows that nothing was written into it.
    FForm.reset();
    ASSERT_TRUE(QDir().rmdir(ini));
  }
}

TEST_F(ThemeApplyTest, AStyleFileBringsItsOwnStyleAndABrokenOneLeavesTheStyleInUse) {
  // The file name is the style's name without its blank, and the two are kept different here so
  // that the checks can tell which of them is recorded.
  write(QStringLiteral("config/Wexo/Styles/PaperBlue.vsf"),
        QByteArray(R"({"name": "Paper Blue", "base": "Fusion",
                      "palette": {"Window": "#DDE8F5", "WindowText": "#102030", "Base": "#FFFFFF", "Text": "#102030"}})"));
  // Correct JSON, but "sky" is no colour, so the file is refused for its content and not for its
  // form.
  write(QStringLiteral("config/Wexo/Styles/Broken.vsf"), QByteArray("{\"name\": \"Broken\", \"palette\": {\"Window\": \"sky\"}}"));
  SettingsIni->WriteString(u"VisualThemes", u"Themes", u"Windows,Paper,Bad,");
  // Style and dock panel style of the theme, in this order. The checks below find them as
  // ActiveVCLStyle and ActiveDockPanelStyle.
  SettingsIni->WriteString(u"VisualThemes", u"Paper", u"Paper Blue,VS2012");
  SettingsIni->WriteString(u"VisualThemes", u"Bad", u"Broken,VCLStyle");
  form().SetThemesMenu(false);

  themeItem(QStringLiteral("Paper"))->trigger();
  // The file is found by the name without blanks; the style is the name the file records.
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveVCLStyle", u""), u"Paper Blue");
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveDockPanelStyle", u""), u"VS2012");
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Paper Blue"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xDD, 0xE8, 0xF5));

  themeItem(QStringLiteral("Bad"))->trigger();
  // Unlike a refused theme file, a style that cannot be loaded does not stop the theme from being
  // taken: the theme is recorded and only the style stays as it was.
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Bad");
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Paper Blue")) << "a style that cannot be set leaves the one in use";
  // Also leaves the application with the desktop's look, as the style outlives this test's window.
  themeItem(QStringLiteral("Windows"))->trigger();
  EXPECT_EQ(TUiStyles::ActiveName(), QStringLiteral("Windows"));
}

// With no page open there is no editor to colour, so each of these calls has to accept that,
// return quietly and bring up no message.
TEST_F(ThemeApplyTest, ThemingWithoutAnActiveEditorDoesNothing) {
  ASSERT_EQ(form().GetPageCount(), 0);
  form().ApplyColorTheme(nullptr);
  form().ApplyHighlighterColors({}, {}, nullptr);
  form().ApplyThemeToAllEditors();
  EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(ThemeApplyTest, GutterOptionsComeFromTheDocumentsGutterSectionOverTheDefaultOne) {
  // Values for all documents. The cases below show where a section for one kind of document wins
  // and where these two shine through.
  SettingsIni->WriteInteger(u"Default Gutter", u"RightMarginPosition", 100);
  SettingsIni->WriteBool(u"Default Gutter", u"NumEveryLine", true);
  // "Text Gutter" without its marker is not in use: plain documents read "ANSI Gutter".
  SettingsIni->WriteBool(u"Text Gutter", u"LineNumbers", true);
  SettingsIni->WriteBool(u"ANSI Gutter", u"LineNumbers", false);
  SettingsIni->WriteBool(u"Terminal Gutter", u"NumEveryLine", false);
  // "Enabled" in a gutter section decides about the left margin, so code.cpp is the one case
  // without it.
  SettingsIni->WriteBool(u"Cpp Gutter", u"Enabled", false);
  // With its own value removed, Cpp has to take the right margin of 100 from "Default Gutter".
  SettingsIni->DeleteKey(u"Cpp Gutter", u"RightMarginPosition");

  struct Case {
    QString file;
    bool lineNumbers, numEveryLine, leftMargin;
    int rightMargin;
  };
  // plain.txt has its line numbers switched off by "ANSI Gutter" and takes the rest from the
  // default section. art.nfo loses only the number on every line, through "Terminal Gutter".
  // code.cpp loses only the left margin.
  const Case cases[] = {
      {QStringLiteral("plain.txt"), false, true, true, 100},
      {QStringLiteral("art.nfo"), true, false, true, 100},
      {QStringLiteral("code.cpp"), true, true, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    TQXMemo* memo = open(c.file, QByteArray("x\n"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->LineNumbers(), c.lineNumbers);
    EXPECT_EQ(memo->NumEveryLine(), c.numEveryLine);
    EXPECT_EQ(memo->EnableLeftMargin(), c.leftMargin);
    EXPECT_EQ(memo->RightMargin(), c.rightMargin);
  }
  // With its marker the plain-text section is in use.
  SettingsIni->WriteBool(u"Text Gutter", u"ThemeColorStyle", true);
  TQXMemo* plain = open(QStringLiteral("more.txt"), QByteArray("x\n"));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->LineNumbers());
}

// The appliers and the theme store's resolver read the same keys with the same defaults: an empty
// section and every shipped theme give a style set what the resolver gives.
TEST(ThemeGroups, StyleSetsHoldWhatTheStoresResolverGivesForEveryShippedTheme) {
  const QStringList folders{kThemeApplyData + QStringLiteral("/Syntax color themes")};
  // The list begins with an empty name, which means a section with nothing stored. For it the
  // import is skipped, so that pass compares the built-in defaults of both sides.
  QStringList themes{QString()};
  for (const QString& file : QDir(folders[0]).entryList({QStringLiteral("*.xml")}, QDir::Files))
    themes.append(QFileInfo(file).completeBaseName());
  // At least one real theme must have been found, or only the defaults would be compared.
  ASSERT_GT(themes.size(), 1);
  for (const QString& theme : themes) {
    SCOPED_TRACE(theme.toStdString());
    TMemIniFileW ini(std::string(), IniEncoding::Utf16LE);
    const QString name = theme.isEmpty() ? QStringLiteral("Empty") : theme;
    if (!theme.isEmpty()) {
      const TColorThemeImportResult imported = ImportSyntaxColors(ini, theme, {}, {}, false, {}, folders);
      ASSERT_TRUE(imported.imported()) << imported.message.toStdString();
    }
    const QString section = ThemeSectionName(name);
    TQXCustomMemoStyles styles;
    styles.SymbolWordsA = u"and";
    // Twelve keyword groups and six blocks go just past the 10 and 5 after which groups start to
    // borrow, so keyword groups 11 and 12 and block 6 test the borrowing as well.
    for (int i = 0; i < 12; ++i) styles.KeyWords.push_back(std::make_unique<TKeyWord>());
    for (int i = 0; i < 6; ++i) styles.Blocks.push_back(std::make_unique<TBlock>());
    LoadThemeColors(u"Cpp", styles, nullptr, TThemeReader(&ini, section.toStdU16String()));
    const TThemeColors store(ini, section);
    namespace E = ThemeElement;
    // Compares the values as they are, without resolving them. A system colour on one side and its
    // plain equivalent on the other would therefore count as a difference.
    const auto expect = [&](TColor actual, QStringView element, ThemeAttr attr) {
      EXPECT_EQ(actual, store.Color(u"Cpp", element, attr)) << element.toString().toStdString() << " "
                                                             << ThemeAttrName(attr).toStdString();
    };
    expect(styles.BkColor, E::Default, ThemeAttr::ColorBk);
    expect(styles.SelColor, E::Selection, ThemeAttr::Color);
    expect(styles.LineHighlightColor, E::LineHighlight, ThemeAttr::ColorBk);
    // The attributes do not always mean text and background. For the line highlight, Color is the
    // border; for folds and tags, ColorBk holds the second highlight colour.
    expect(styles.LineHighlightBorderColor, E::LineHighlight, ThemeAttr::Color);
    expect(styles.BraceHighlightColor, E::BraceHighlight, ThemeAttr::ColorBk);
    expect(styles.BraceHighlightTextColor, E::BraceHighlight, ThemeAttr::Color);
    expect(styles.FoldHighlightColor, E::FoldHighlighting, ThemeAttr::Color);
    expect(styles.FoldHighlightColor2, E::FoldHighlighting, ThemeAttr::ColorBk);
    expect(styles.FoldMarkStyle.TextColor, E::FoldMark, ThemeAttr::Color);
    expect(styles.FoldMarkStyle.BkColor, E::FoldMark, ThemeAttr::ColorBk);
    expect(styles.HTMLTagHighlightColor1, E::HighlightHTMLTag, ThemeAttr::Color);
    expect(styles.XMLTagHighlightColor2, E::HighlightXMLTag, ThemeAttr::ColorBk);
    expect(styles.ControlCharColor, E::ControlChar, ThemeAttr::Color);
    expect(styles.ControlCharColorBk, E::ControlChar, ThemeAttr::ColorBk);
    expect(styles.SyncEditBkColor, E::SyncEdit, ThemeAttr::ColorBk);
    expect(styles.SyncEditColor, E::SyncEdit, ThemeAttr::Color);
    expect(styles.TagColor, E::PHPTag, ThemeAttr::Color);
    expect(styles.TagColorBk, E::PHPTag, ThemeAttr::ColorBk);
    expect(styles.TextColor, E::Text, ThemeAttr::Color);
    expect(styles.TextColorBK, E::Text, ThemeAttr::ColorBk);
    const std::pair<const TCharStyle*, QStringView> tokens[] = {
        {&styles.CharStyle, E::Char},         {&styles.StringStyle, E::String},
        {&styles.SymbolsStyle, E::Symbol},    {&styles.SymbolWordsAStyle, E::SymbolWordsA},
        {&styles.CommentStyle, E::Comment},   {&styles.LineCommentStyle, E::LineComment},
        {&styles.NumberStyle, E::Number},     {&styles.HexNumberStyle, E::HexNumber},
        {&styles.AttributeName, E::HTMLAttribute}, {&styles.AttributeValue, E::HTMLAttributeValue}};
    for (const auto& [token, element] : tokens) {
      expect(token->TextColor, element, ThemeAttr::Color);
      expect(token->BkColor, element, ThemeAttr::ColorBk);
      // Bold is one bit in the style set and a flag of its own in the store, so the bit is turned
      // into a truth value before the two are compared.
      EXPECT_EQ((token->Style & pq::fsBold) != 0, store.Flag(u"Cpp", element, ThemeAttr::Bold)) << element.toString().toStdString();
    }
    for (int n = 1; n <= 12; ++n) {
      // The palette colour always belongs to group n itself, also when the keys of another group
      // are read. With nothing stored, group 11 looks at group 2, finds no colour there and still
      // gets the palette colour of 11.
      const TColor palette = GroupPaletteColor(n, 1);
      const int from = store.BorrowedGroupNumber(u"Cpp", E::Keyword, n, palette, 10);
      EXPECT_EQ(styles.KeyWords[static_cast<std::size_t>(n - 1)]->Color,
                store.Color(u"Cpp", GroupElement(E::Keyword, from), ThemeAttr::Color, palette)) << "keyword " << n;
    }
    for (int n = 1; n <= 6; ++n) {
      const TColor palette = GroupPaletteColor(n, 1);
      // Blocks work like keywords but start again after 5, so block 6 looks at block 2 when it has
      // no colour of its own.
      const int from = store.BorrowedGroupNumber(u"Cpp", E::Block, n, palette, 5);
      EXPECT_EQ(styles.Blocks[static_cast<std::size_t>(n - 1)]->Color,
                store.Color(u"Cpp", GroupElement(E::Block, from), ThemeAttr::Color, palette)) << "block " << n;
    }
  }
}

// The same agreement for an editor without a highlighter, whose defaults differ in places.
TEST_F(ThemeApplyTest, PlainTextEditorsHoldWhatTheStoresResolverGivesForEveryShippedTheme) {
  copyShippedFolder(QStringLiteral("Syntax color themes"));
  TQXMemo* memo = open(QStringLiteral("plain.txt"), QByteArray("x\n"));
  ASSERT_NE(memo, nullptr);
  // The first name belongs to no theme file and has no section, so this pass compares the defaults
  // of a plain editor with those of the store.
  QStringList themes{QStringLiteral("Nothing stored")};
  for (const QString& file : QDir(settingsFolder() + QStringLiteral("/Syntax color themes")).entryList({QStringLiteral("*.xml")}))
    themes.append(QFileInfo(file).completeBaseName());
  for (const QString& theme : themes) {
    SCOPED_TRACE(theme.toStdString());
    SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", theme.toStdU16String());
    // The same editor stays open and is coloured again for each theme, so a colour left over from
    // the theme before would show up as a difference.
    form().ApplyThemeToAllEditors();
    TThemeColors store(*SettingsIni, ActiveThemeSection(*SettingsIni), ThemeEditorKind::PlainText);
    // Some defaults lean on these two colours: a missing text background is the editor's
    // background, and the hex gutter takes the gutter's text colour. The store has to be told both
    // before it is asked for anything.
    store.SetEditorBackground(memo->BkColor());
    store.SetGutterTextColor(memo->GutterTextColor());
    namespace E = ThemeElement;
    const auto color = [&](QStringView element, ThemeAttr attr) {
      // The hex view elements are looked up without a highlighter name because the editor reads
      // only their theme-wide keys. Everything else is asked for as "Text", the name plain
      // documents go by.
      const QStringView owner = element.startsWith(u"HexView") || element == E::HexGutterCurrentLine ? QStringView() : QStringView(u"Text");
      return store.Color(owner, element, attr);
    };
    EXPECT_EQ(memo->BkColor(), color(E::Default, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->SearchHighlightColor(), color(E::Search, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->SearchHighlightTextColor(), color(E::Search, ThemeAttr::Color));
    EXPECT_EQ(memo->LineHighlightColor(), color(E::LineHighlight, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->BraceHighlightColor(), color(E::BraceHighlight, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->CtrlColor(), color(E::ControlChar, ThemeAttr::Color));
    EXPECT_EQ(memo->CtrlColorBk(), color(E::ControlChar, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->SyncEditBkColor(), color(E::SyncEdit, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->MemoFonts().Font().Color(), color(E::Text, ThemeAttr::Color));
    EXPECT_EQ(memo->BkTextColor(), color(E::Text, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->UrlColor(), color(E::URL, ThemeAttr::Color));
    EXPECT_EQ(memo->UrlBkColor(), color(E::URL, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->GutterColor(), color(E::Gutter, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->MarginLineColor(), color(E::GutterLine, ThemeAttr::Color));
    EXPECT_EQ(memo->LineChangedColor(), color(E::LineChanged, ThemeAttr::Color));
    // A changed line has two colours in one element: Color while the change is unsaved, ColorBk
    // once it has been saved.
    EXPECT_EQ(memo->LineChangedSavedColor(), color(E::LineChanged, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->BookmarkColor(), color(E::Bookmark, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->RightMarginColor(), color(E::RightMarginLine, ThemeAttr::Color));
    EXPECT_EQ(memo->DocumentMapBkColor(), color(E::DocMapBackground, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->DocumentMapPageColorBk(), color(E::DocMapPageArea, ThemeAttr::ColorBk));
    EXPECT_EQ(memo->HexGutterTextColor(), color(E::HexViewGutter, ThemeAttr::Color));
    EXPECT_EQ(memo->HexTextColor(), color(E::HexViewHexadecimals, ThemeAttr::Color));
    EXPECT_EQ(memo->HexAnsiColor(), color(E::HexViewANSI, ThemeAttr::Color));
    EXPECT_EQ(memo->HexGutterCurrentLineColor(), color(E::HexGutterCurrentLine, ThemeAttr::ColorBk));
  }
}

}  // namespace
