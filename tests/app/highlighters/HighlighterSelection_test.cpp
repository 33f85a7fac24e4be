// Highlighters in the main window, from a fresh settings folder holding the shipped data: files
// open with the highlighter of their extension without a question, unknown and large files stay
// plain, the Syntax menu applies a highlighter for good and its tick follows the active tab, the
// New menu makes documents of each kind, an installed but inactive highlighter is offered once per
// tab, and a definition that cannot be loaded gives a message and leaves the document plain.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

#include <string>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/highlighters/HighlightersForm.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// WEXO_TEST_DATA_DIR has to be a string literal macro, because the relative part is joined to it
// at compile time. The shipped data is found two levels above the test data folder.
const QString kShippedData = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");

// Shared by the tests that need a main window with real definitions. The tests open documents
// through the form and then compare three views of the result: the editor's own state, the Syntax
// menu and the settings. The offer tests further down derive from this class, so a change to the
// set-up reaches them too.
class HighlighterSelectionTest : public test::MainWindowFixture {
protected:
  // The base set-up runs first because settingsFolder() is needed for the copies. A failed ASSERT
  // in here makes GoogleTest skip the test body, so no test runs on half-copied data.
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    // A fresh installation: the shipped highlighters, language and first-start settings.
    copyShippedFolder(QStringLiteral("Syntax"));
    copyShippedFolder(QStringLiteral("Language"));
    // QFile::copy refuses to overwrite, so this also fails if the settings folder already holds a
    // defaults file and is not fresh after all.
    ASSERT_TRUE(QFile::copy(kShippedData + QStringLiteral("/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
  }

  TQXMemo* open(const QString& relative, const QByteArray& bytes) { return openDocument(relative, bytes); }

  QMenu* syntaxMenu() { return form().MainMenus()->Menu("emiSyntax"); }
  // Looks an item up by its wexoSyntaxCaption property rather than by its visible text. Items
  // without that property read as an empty string, so an empty caption would find one of those.
  // The result is null when nothing matches, which the tests use to show that a highlighter is not
  // offered.
  QAction* syntaxItem(const QString& caption) {
    for (QAction* item : syntaxMenu()->actions()) {
      if (item->property("wexoSyntaxCaption").toString() == caption) return item;
    }
    return nullptr;
  }
  // Gives the caption of the first ticked item. An empty result stands for no tick, which is what
  // a document in terminal mode is expected to show.
  QString checkedCaption() {
    for (QAction* item : syntaxMenu()->actions()) {
      if (item->isChecked()) return item->property("wexoSyntaxCaption").toString();
    }
    return {};
  }
  // Takes the name from the definition that was really loaded, while SyntaxType() gives the name
  // set on the editor. Comparing both catches a document that carries the right name but the wrong
  // definition or none. Either pointer may be null for a plain document, which gives an empty
  // string.
  static QString loadedName(const TQXMemo& memo) {
    const TQXCustomMemoStyles* main = memo.SyntaxIfAny() != nullptr ? memo.SyntaxIfAny()->Main() : nullptr;
    return main != nullptr ? QString::fromStdU16String(main->SyntaxName) : QString();
  }
  // A missing key reads as an empty string, so comparing with QString() means absent or empty. The
  // tests use it to show that an association has gone.
  QString setting(std::u16string_view section, std::u16string_view key) const {
    return QString::fromStdU16String(SettingsIni->ReadString(section, key, u""));
  }
  // Joins the recorded messages and prompts for failure output, so that a failed count shows which
  // texts came up.
  std::string messages() const { return (FMessages + FPrompts).join(QLatin1Char('\n')).toStdString(); }
};

// Opens the whole table in one window, so a row's position in the table is also its tab index. The
// later steps rely on this: index 1 is tool.py and index 2 is page.html. Inserting a row in front
// of those means changing the indexes below.
TEST_F(HighlighterSelectionTest, FilesOpenWithTheHighlighterOfTheirExtensionWithoutAQuestion) {
  struct Case {
    const char* file;
    const char* text;
    const char* highlighter;
  };
  // Two rows go beyond a plain extension lookup: upper.PY needs the extension compared without
  // regard to case, and Makefile has no extension, so its whole name must decide.
  const Case cases[] = {
      {"src/main.cpp", "#include <cstdio>\nint main() { return 0; } // done\n", "Cpp"},
      {"tool.py", "def f(x):\n    return \"x\"  # comment\n", "Python"},
      {"page.html", "<html><script>var a = 1;</script><style>p { color: red; }</style></html>\n", "Html"},
      {"README.md", "# Title\n\n*emphasis* and `code`\n", "Markdown"},
      {"upper.PY", "print(1)\n", "Python"},
      {"Makefile", "all:\n\techo done\n", "Makefile"},
  };
  for (const Case& c : cases) {
    const QByteArray bytes(c.text);
    TQXMemo* memo = open(QString::fromLatin1(c.file), bytes);
    // ASSERT leaves the test at the first document that fails to open, otherwise the fixed tab
    // indexes used after the loop would point at the wrong documents.
    ASSERT_NE(memo, nullptr) << c.file;
    const QString expected = QString::fromLatin1(c.highlighter);
    EXPECT_EQ(QString::fromStdU16String(memo->SyntaxType()), expected) << c.file;
    EXPECT_TRUE(memo->HasSyntax()) << c.file;
    EXPECT_EQ(loadedName(*memo), expected) << c.file;
    EXPECT_EQ(QString::fromStdU16String(memo->GetText()), QString::fromLatin1(c.text))
        << c.file;
  }
  // Nothing clears the lists between the opens, so one check after the loop covers the six files
  // together.
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
  EXPECT_TRUE(FMessages.isEmpty()) << messages();

  // The web page carries its embedded languages.
  const TQXMemo* page = form().GetMemoControl(2);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsHtml());
  EXPECT_NE(page->SyntaxIfAny()->Slots().HtmlStyleJS, nullptr);
  EXPECT_NE(page->SyntaxIfAny()->Slots().HtmlStyleCSS, nullptr);
  EXPECT_NE(page->SyntaxIfAny()->Slots().HtmlStylePHP, nullptr);

  // The status bar names the active document's highlighter; the Syntax menu ticks it.
  form().PageControl1->setCurrentIndex(1);
  // The space after the name makes sure that the whole name was matched and not just the beginning
  // of a longer one.
  EXPECT_TRUE(panel(spDocumentType).startsWith(QStringLiteral("Python "))) << panel(spDocumentType).toStdString();
  EXPECT_EQ(checkedCaption(), QStringLiteral("Python"));
  // The loads recorded the definition's sizes.
  EXPECT_NE(setting(u"Python", u"Keys"), QString());

  // Highlighted documents take the current-row and synchronised-edit backgrounds from the colour
  // theme, as plain ones do (the definitions carry none and would paint them black).
  TQXMemo* plain = open(QStringLiteral("plain.txt"), QByteArray("text\n"));
  ASSERT_NE(plain, nullptr);
  // Zero is black, the very value a definition without these colours would give. Without this
  // check the comparisons below could succeed with both sides black.
  ASSERT_NE(plain->LineHighlightColor(), 0);
  // plain.txt was opened seventh and sits at index 6, so indexes 0 to 5 are exactly the
  // highlighted documents of the table.
  for (int tab = 0; tab < 6; ++tab) {
    const TQXMemo* memo = form().GetMemoControl(tab);
    EXPECT_EQ(memo->LineHighlightColor(), plain->LineHighlightColor()) << tab;
    EXPECT_EQ(memo->SyncEditBkColor(), plain->SyncEditBkColor()) << tab;
  }
}

// Follows one document through two renames. The path is set first and the highlighter chosen
// afterwards, with the extension passed separately: once as a bare "py" and once as ".UNKNOWN",
// with a dot and in capitals.
TEST_F(HighlighterSelectionTest, ANewNameTakesTheHighlighterOfItsExtensionHoweverTheExtensionIsWritten) {
  TQXMemo* memo = open(QStringLiteral("draft.txt"), QByteArray("x = 1\n"));
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->HasSyntax());
  // Saving under a new name hands the bare suffix.
  memo->SetFilePath(file(QStringLiteral("draft.py")).toStdString());
  EXPECT_EQ(form().ChooseHighlighterByExtension(memo, QStringLiteral("py")), QStringLiteral("Python"));
  EXPECT_EQ(memo->SyntaxType(), u"Python");
  EXPECT_TRUE(memo->HasSyntax());
  EXPECT_EQ(checkedCaption(), QStringLiteral("Python"));
  memo->SetFilePath(file(QStringLiteral("draft.unknown")).toStdString());
  // For a plain document the result is the menu caption "Text file", while SyntaxType() holds the
  // internal name "Text". The two must not be compared with each other.
  EXPECT_EQ(form().ChooseHighlighterByExtension(memo, QStringLiteral(".UNKNOWN")), QStringLiteral("Text file"));
  EXPECT_FALSE(memo->HasSyntax());
  EXPECT_EQ(memo->SyntaxType(), u"Text");
  EXPECT_EQ(checkedCaption(), QStringLiteral("Text file"));
  EXPECT_EQ(memo->GetText(), u"x = 1\n");
}

TEST_F(HighlighterSelectionTest, UnknownExtensionsAndFilesWithoutOneFollowTheExtensionTableAndTheBlankHighlighter) {
  form();
  // Maps .log to "0" instead of a highlighter name. The server.log row below expects such an entry
  // to give plain text without a question.
  SettingsIni->WriteString(u"FileExt", u".log", u"0");
  struct Case {
    const char* file;
    const char* blank;  // [EditorMisc] BlankHighlighter
    const char* type;   // the editor's SyntaxType
    bool highlighted;
  };
  // The order fixes the tab indexes used at the end: notes.xyz is 0 and banner is 4. LICENSE,
  // script and banner have no extension and differ in the blank setting alone: empty gives Text,
  // "Shell" gives that highlighter and "1" gives Terminal without highlighting. art.nfo becomes
  // Terminal although the setting is empty, so there the extension decides.
  const Case cases[] = {
      {"notes.xyz", "", "Text", false},   {"server.log", "", "Text", false}, {"LICENSE", "", "Text", false},
      {"script", "Shell", "Shell", true}, {"banner", "1", "Terminal", false}, {"art.nfo", "", "Terminal", false},
  };
  for (const Case& c : cases) {
    // Has to be written before the open, since the highlighter is chosen while the document opens.
    SettingsIni->WriteString(u"EditorMisc", u"BlankHighlighter", QString::fromLatin1(c.blank).toStdU16String());
    TQXMemo* memo = open(QString::fromLatin1(c.file), QByteArray("some text\n"));
    ASSERT_NE(memo, nullptr) << c.file;
    EXPECT_EQ(QString::fromStdU16String(memo->SyntaxType()), QString::fromLatin1(c.type)) << c.file;
    EXPECT_EQ(memo->HasSyntax(), c.highlighted) << c.file;
  }
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
  EXPECT_TRUE(FMessages.isEmpty()) << messages();
  // A plain document ticks the plain-text item; terminal mode ticks none.
  form().PageControl1->setCurrentIndex(0);
  EXPECT_EQ(checkedCaption(), QStringLiteral("Text file"));
  form().PageControl1->setCurrentIndex(4);
  EXPECT_EQ(checkedCaption(), QString());
}

// Checks both sides of the limit with files one byte apart: 1048576 bytes, which is 1 times 1024
// times 1024, must still be highlighted, and 1048577 bytes must not.
TEST_F(HighlighterSelectionTest, AFileAboveTheLargeFileLimitOpensPlainAndOneAtTheLimitHighlighted) {
  form();
  SettingsIni->WriteString(u"EditorMisc", u"LargeFileLimit", u"1");
  SettingsIni->WriteString(u"EditorMisc", u"LargeFileLimitValue", u"1");
  QByteArray atLimit(1048576, 'x');
  // Puts a line break at offsets 63, 127 and so on up to 1048575, which makes 16384 rows of 64
  // bytes. The file therefore ends exactly with a line break.
  for (qsizetype at = 63; at < atLimit.size(); at += 64) atLimit[at] = '\n';
  TQXMemo* fits = open(QStringLiteral("fits.py"), atLimit);
  ASSERT_NE(fits, nullptr);
  EXPECT_TRUE(fits->HasSyntax());
  EXPECT_EQ(fits->SyntaxType(), u"Python");
  TQXMemo* large = open(QStringLiteral("large.py"), atLimit + "y");
  ASSERT_NE(large, nullptr);
  EXPECT_FALSE(large->HasSyntax());
  EXPECT_EQ(large->SyntaxType(), u"Text");
  // The extra "y" lands on the empty row after the last line break, so it adds a byte but no row
  // and both counts must agree. It also shows that the large file was loaded in full, although it
  // stays plain.
  EXPECT_EQ(large->Lines().Count(), fits->Lines().Count());
  // Nothing is offered for a file too large to highlight.
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
}

// notes.txt is tab 0 and code.cpp is tab 1. Opening the second makes it active, which is why the
// first tick expected is that of C++.
TEST_F(HighlighterSelectionTest, TheSyntaxMenuAppliesAHighlighterForGoodAndItsTickFollowsTheActiveTab) {
  TQXMemo* notes = open(QStringLiteral("notes.txt"), QByteArray("def f():\n    pass\n"));
  ASSERT_NE(notes, nullptr);
  TQXMemo* code = open(QStringLiteral("code.cpp"), QByteArray("int x;\n"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(checkedCaption(), QStringLiteral("C++"));

  // Every active highlighter is offered by its caption, after the plain-text item.
  const QList<QAction*> items = syntaxMenu()->actions();
  // An ASSERT, because front() on an empty list in the next check would be undefined.
  ASSERT_GE(items.size(), 34);
  EXPECT_EQ(items.front()->property("wexoSyntaxCaption").toString(), QStringLiteral("Text file"));
  ASSERT_NE(syntaxItem(QStringLiteral("C#")), nullptr);
  ASSERT_NE(syntaxItem(QStringLiteral("Diff / patch")), nullptr);
  // Captions and internal names differ for some kinds, so the menu needs this translation: "C++"
  // stands for Cpp and "ASCII" for Terminal.
  EXPECT_EQ(form().SyntaxFromCaption(QStringLiteral("C++")), QStringLiteral("Cpp"));
  EXPECT_EQ(form().SyntaxFromCaption(QStringLiteral("Text file")), QStringLiteral("Text"));
  EXPECT_EQ(form().SyntaxFromCaption(QStringLiteral("ASCII")), QStringLiteral("Terminal"));

  form().PageControl1->setCurrentIndex(0);
  EXPECT_EQ(checkedCaption(), QStringLiteral("Text file"));
  // Triggering the item takes the same path as a click and acts on the active document, here
  // notes.txt, which was brought to the front just before.
  syntaxItem(QStringLiteral("Python"))->trigger();
  EXPECT_TRUE(notes->HasSyntax());
  EXPECT_EQ(notes->SyntaxType(), u"Python");
  EXPECT_EQ(loadedName(*notes), QStringLiteral("Python"));
  // This flag marks a choice made by hand. The later call with ".cpp" expects Python to stay
  // because of it, whereas the rename test above changes a document that was never set by hand.
  EXPECT_TRUE(notes->ManualHighlighter());
  EXPECT_EQ(notes->GetText(), u"def f():\n    pass\n");

  // The tick follows the tabs.
  form().PageControl1->setCurrentIndex(1);
  EXPECT_EQ(checkedCaption(), QStringLiteral("C++"));
  form().PageControl1->setCurrentIndex(0);
  EXPECT_EQ(checkedCaption(), QStringLiteral("Python"));

  // A choice made by hand survives a new name with another extension.
  form().ChooseHighlighterByExtension(notes, QStringLiteral(".cpp"));
  EXPECT_EQ(notes->SyntaxType(), u"Python");
  // JSON keeps its name's spelling: the editor recognises its JSON documents by it.
  syntaxItem(QStringLiteral("JSON"))->trigger();
  EXPECT_TRUE(notes->IsJSON());
  // Back to plain text.
  syntaxItem(QStringLiteral("Text file"))->trigger();
  EXPECT_FALSE(notes->HasSyntax());
  EXPECT_EQ(notes->SyntaxType(), u"Text");
  // The other tab went through none of the menu choices and must still have its own highlighter.
  EXPECT_EQ(code->SyntaxType(), u"Cpp");
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
}

TEST_F(HighlighterSelectionTest, TheNewMenuOffersEachKindAndMakesADocumentWithItsHighlighter) {
  form();
  QMenu* newMenu = form().MainMenus()->Menu("emfNewFile");
  ASSERT_NE(newMenu, nullptr);
  // The New submenu is filled when its parent, the File menu, opens. The test announces that
  // opening itself because no menu is really shown.
  form().MainMenus()->MenuOpening("emFile");
  QMenu* python = nullptr;
  QStringList groups;
  for (QAction* entry : newMenu->actions()) {
    // Entries that do not open a submenu, such as separators, are not kinds and are left out of
    // the group list.
    if (entry->menu() == nullptr) continue;
    groups.append(entry->text());
    if (entry->text() == QStringLiteral("Python")) python = entry->menu();
  }
  EXPECT_EQ(groups.mid(0, 3), (QStringList{"Text file", "ASCII", "Binary file"}));
  EXPECT_TRUE(groups.contains(QStringLiteral("C++")));
  EXPECT_FALSE(groups.contains(QStringLiteral("Default")));
  ASSERT_NE(python, nullptr);
  QAction* py = nullptr;
  for (QAction* item : python->actions()) {
    if (item->text() == QStringLiteral(".py")) py = item;
  }
  ASSERT_NE(py, nullptr);
  // The item is expected to add exactly one tab, whatever number the window began with, so the
  // count is taken right before the trigger.
  const int before = form().GetPageCount();
  py->trigger();
  ASSERT_EQ(form().GetPageCount(), before + 1);
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(QString::fromStdString(memo->FilePath()).endsWith(QStringLiteral(".py")));
  EXPECT_TRUE(memo->HasSyntax());
  EXPECT_EQ(checkedCaption(), QStringLiteral("Python"));
  // Filled once: opening File again adds nothing.
  const qsizetype entries = newMenu->actions().size();
  form().MainMenus()->MenuOpening("emFile");
  EXPECT_EQ(newMenu->actions().size(), entries);
}

// Adds a state that the shipped settings do not have: the definition file is still in the Syntax
// folder, but no setting points to it. That difference between installed and active is what brings
// up the offer.
class HighlighterOfferTest : public HighlighterSelectionTest {
protected:
  // Python installed but inactive: out of the list and the extension table.
  void deactivatePython() {
    form();
    // The list of active highlighters is one string with names divided by "|", so it is split,
    // changed and joined again instead of replacing text, which could hit part of another name.
    QStringList active = QString::fromStdU16String(SettingsIni->ReadString(u"Syntaxlist", u"List", u"")).split(QLatin1Char('|'));
    active.removeAll(QStringLiteral("Python"));
    SettingsIni->WriteString(u"Syntaxlist", u"List", active.join(QLatin1Char('|')).toStdU16String());
    for (const char16_t* extension : {u".py", u".pyw", u".pyi"}) SettingsIni->DeleteKey(u"FileExt", extension);
    // The settings were changed directly and not through the program, so the menu has to be built
    // again to lose its Python item.
    form().FillSyntaxMenu();
  }
};

TEST_F(HighlighterOfferTest, AcceptingTheOfferActivatesTheHighlighterAndAppliesIt) {
  deactivatePython();
  // The answer has to be in place before the file is opened, because the question comes up during
  // the open.
  FAnswer = mrYes;
  TQXMemo* memo = open(QStringLiteral("tool.py"), QByteArray("import os\n"));
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(FPrompts.size(), 1) << messages();
  EXPECT_EQ(FPrompts.front(), QStringLiteral("Use the highlighter suggested for this document?\r\n\r\n[Python]"));
  EXPECT_TRUE(memo->HasSyntax());
  EXPECT_EQ(memo->SyntaxType(), u"Python");
  EXPECT_TRUE(setting(u"Syntaxlist", u"List").split(QLatin1Char('|')).contains(QStringLiteral("Python")));
  // Empty parts are skipped so that a separator at the start or end of the list, or an empty list,
  // does not count as a name.
  EXPECT_EQ(setting(u"Syntaxlist", u"Count").toInt(), setting(u"Syntaxlist", u"List").split(QLatin1Char('|'), Qt::SkipEmptyParts).size());
  EXPECT_EQ(setting(u"Python", u"File"), QStringLiteral("Python.syx"));
  EXPECT_EQ(setting(u"Python Gutter", u"ThemeColorStyle"), QStringLiteral("1"));
  // The file opened was a .py file, so this entry shows that activating brings back the other
  // extensions of the highlighter as well.
  EXPECT_EQ(setting(u"FileExt", u".pyw"), QStringLiteral("Python"));
  EXPECT_EQ(checkedCaption(), QStringLiteral("Python"));
  EXPECT_NE(syntaxItem(QStringLiteral("Python")), nullptr);
  EXPECT_TRUE(panel(spDocumentType).startsWith(QStringLiteral("Python "))) << panel(spDocumentType).toStdString();
  // The next .py file opens with it at once.
  FPrompts.clear();
  TQXMemo* next = open(QStringLiteral("other.pyw"), QByteArray("pass\n"));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->HasSyntax());
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
}

// The prompt list is not cleared in this test. Its size stays at 1 from the first refusal to the
// end, so each later check proves that the step before it asked nothing.
TEST_F(HighlighterOfferTest, ADeclinedOfferIsNotRepeatedForTheTabAndChangesNothing) {
  deactivatePython();
  FAnswer = mrNo;
  // Read after Python was taken out, so the comparison shows that declining does not put it back.
  const QString listBefore = setting(u"Syntaxlist", u"List");
  TQXMemo* memo = open(QStringLiteral("tool.py"), QByteArray("import os\n"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(FPrompts.size(), 1) << messages();
  EXPECT_FALSE(memo->HasSyntax());
  EXPECT_EQ(setting(u"Syntaxlist", u"List"), listBefore);
  EXPECT_EQ(setting(u"FileExt", u".py"), QString());
  // Going to another tab and back asks nothing again.
  ASSERT_NE(open(QStringLiteral("other.txt"), QByteArray("x\n")), nullptr);
  form().PageControl1->setCurrentIndex(0);
  form().PageControl1->setCurrentIndex(1);
  form().PageControl1->setCurrentIndex(0);
  EXPECT_EQ(FPrompts.size(), 1) << messages();
  // Without the setting nothing is offered at all.
  SettingsIni->WriteString(u"EditorMisc", u"ActivateHighlighterOnUnknownExt", u"0");
  ASSERT_NE(open(QStringLiteral("third.py"), QByteArray("x\n")), nullptr);
  EXPECT_EQ(FPrompts.size(), 1) << messages();
  // Without the question the highlighter is activated straight away.
  SettingsIni->WriteString(u"EditorMisc", u"ActivateHighlighterOnUnknownExt", u"1");
  SettingsIni->WriteString(u"EditorMisc", u"PromptToActivateHighlighter", u"0");
  TQXMemo* fourth = open(QStringLiteral("fourth.py"), QByteArray("x\n"));
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(FPrompts.size(), 1) << messages();
  // With no new prompt counted, highlighting here can only come from activation without asking,
  // although the same extension was declined earlier for another tab.
  EXPECT_TRUE(fourth->HasSyntax());
}

// Runs three ways of failing in one window, then repairs the settings to show that a failure
// leaves nothing behind that blocks a later load. The "missing" case has to deal with the user
// copy written by the cases before it, because such a copy would be found first.
TEST_F(HighlighterSelectionTest, ADefinitionThatCannotBeLoadedGivesAMessageAndLeavesTheDocumentPlainAndWhole) {
  form();
  const QByteArray text("def f():\n    return 1\n");
  const QString expectedText = QString::fromLatin1(text);
  struct Case {
    const char* what;
    const char* userDefinition;  // Syntax/User defined/Python.syx; null: [Python] File names a missing file
    const char* detail;          // part of the message after the fixed text
  };
  // The first three bytes are the UTF-8 byte order mark. The first definition has a block key
  // before any name, the second redirects to a path that climbs out of the Syntax folder, and the
  // third has no file at all.
  const Case cases[] = {
      {"broken", "\xEF\xBB\xBF[Block]\r\n1_Start=(\r\n", "before the first Name"},
      {"redirect outside", "\xEF\xBB\xBF;{$Python;../../../../etc/passwd}\r\n", "not a file name of the Syntax folder"},
      {"missing", nullptr, "no such file"},
  };
  int tab = 0;
  for (const Case& c : cases) {
    // Each case expects exactly one prompt, so the prompt of the case before has to go first.
    FPrompts.clear();
    const QString userCopy = settingsFolder() + QStringLiteral("/Syntax/User defined/Python.syx");
    if (c.userDefinition != nullptr) {
      write(QStringLiteral("config/Wexo/Syntax/User defined/Python.syx"), QByteArray(c.userDefinition));
      SettingsIni->WriteString(u"Python", u"File", u"Python.syx");
    } else {
      QFile::remove(userCopy);
      SettingsIni->WriteString(u"Python", u"File", u"Gone.syx");
    }
    // A new file name per case, case0.py to case2.py, gives each its own document instead of
    // returning to one already open.
    TQXMemo* memo = open(QStringLiteral("case%1.py").arg(tab++), text);
    ASSERT_NE(memo, nullptr) << c.what;
    ASSERT_EQ(FPrompts.size(), 1) << c.what << ": " << messages();
    EXPECT_EQ(app::TMainForm::LastPromptType, app::TPromptType::Error) << c.what << ": an error, not a question";
    EXPECT_TRUE(FPrompts.front().startsWith(QStringLiteral("Could not open the syntax definition file!\r\n\r\n"))) << c.what;
    EXPECT_TRUE(FPrompts.front().contains(QString::fromLatin1(c.detail))) << c.what << ": " << messages();
    EXPECT_FALSE(memo->HasSyntax()) << c.what;
    EXPECT_EQ(loadedName(*memo), QString()) << c.what;
    EXPECT_EQ(QString::fromStdU16String(memo->GetText()), expectedText) << c.what;
    // Reporting the failure must not count as an edit, or the user would be asked to save an
    // untouched file.
    EXPECT_FALSE(memo->Modified()) << c.what;
  }
  // A good definition afterwards loads as usual.
  QFile::remove(settingsFolder() + QStringLiteral("/Syntax/User defined/Python.syx"));
  // The last case left the File key at Gone.syx, so it has to be set back before the shipped
  // definition can load.
  SettingsIni->WriteString(u"Python", u"File", u"Python.syx");
  FPrompts.clear();
  TQXMemo* good = open(QStringLiteral("good.py"), text);
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(good->HasSyntax());
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
}

// A pattern that does not compile switches its group off; the user hears of it once, as an
// error, however many documents load the definition afterwards.
TEST_F(HighlighterSelectionTest, APatternThatDoesNotCompileIsReportedOnceAsAnError) {
  form();
  QFile shipped(kShippedData + QStringLiteral("/Syntax/Python.syx"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QByteArray definition = shipped.readAll();
  // Puts in a pattern whose bracket and group are never closed. There is one replacement for each
  // line ending, and just one of them matches: with "\r\n" in the file the second search text does
  // not occur, and with "\n" the first does not.
  definition.replace("[Keywords]\r\n", "[Keywords]\r\n#Broken=([a-z\r\n");
  definition.replace("[Keywords]\n", "[Keywords]\n#Broken=([a-z\n");
  // If the shipped file lost its [Keywords] section, neither replacement would do anything and the
  // test would run with an intact definition. This stops it there.
  ASSERT_TRUE(definition.contains("#Broken=([a-z"));
  write(QStringLiteral("config/Wexo/Syntax/User defined/Python.syx"), definition);
  SettingsIni->WriteString(u"Python", u"File", u"Python.syx");
  FPrompts.clear();
  TQXMemo* first = open(QStringLiteral("first.py"), QByteArray("x = 1\n"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->HasSyntax()) << "the rest of the definition is in force";
  ASSERT_EQ(FPrompts.size(), 1) << messages();
  EXPECT_EQ(app::TMainForm::LastPromptType, app::TPromptType::Error);
  EXPECT_TRUE(FPrompts.front().contains(QStringLiteral("#Broken"))) << messages();
  // The message has to name both the group and the file, so that the user can find the faulty
  // line.
  EXPECT_TRUE(FPrompts.front().contains(QStringLiteral("Python.syx"))) << messages();
  ASSERT_NE(open(QStringLiteral("second.py"), QByteArray("y = 2\n")), nullptr);
  // The list was not cleared after the first file, so a size of 1 means that the second load added
  // no message.
  EXPECT_EQ(FPrompts.size(), 1) << "told once: " << messages();
}

// The user's file has the same name as the shipped one and must be preferred. Its redirect line
// then names C.syx, so the file name of the loaded definition tells which of the possible files
// was used.
TEST_F(HighlighterSelectionTest, AUserDefinedCopyWinsAndARedirectLoadsTheFileItNamesWithItsLanguage) {
  form();
  // A user's own Python that redirects to the shipped C definition.
  write(QStringLiteral("config/Wexo/Syntax/User defined/Python.syx"),
        QByteArray("\xEF\xBB\xBF;{$Python;C.syx}\r\n\r\n[Options]\r\n"));
  TQXMemo* memo = open(QStringLiteral("tool.py"), QByteArray("int x;\n"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->HasSyntax());
  // Checked before the file name is read through this pointer in the next line.
  ASSERT_NE(memo->SyntaxIfAny()->Main(), nullptr);
  EXPECT_TRUE(QString::fromStdString(memo->SyntaxIfAny()->Main()->FileName).endsWith(QStringLiteral("/C.syx")));
  EXPECT_TRUE(FPrompts.isEmpty()) << messages();
}

}  // namespace

// ---- The highlighters dialog ---------------------------------------------------------------------

namespace {

// Compares the whole text, which keeps "Lua" apart from "Lua*", the marked entry for a user's
// copy. The item still belongs to the list, so callers must not delete it.
QListWidgetItem* dialogItem(const THighlightersForm& dialog, const QString& text) {
  for (int i = 0; i < dialog.CheckListBox1->count(); ++i) {
    if (dialog.CheckListBox1->item(i)->text() == text) return dialog.CheckListBox1->item(i);
  }
  return nullptr;
}

// Returns a copy of the texts in row order. A result kept from before a step can therefore be
// compared with the list after it.
QStringList shown(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts.append(list.item(i)->text());
  return texts;
}

}  // namespace

// An extension becomes a key in the [FileExt] section and one part of a list divided by "|". An
// equals sign would end the key early, a bracket or semicolon could read as a section or a
// comment, and a line break would start a new entry. No window is needed, so this is a plain TEST.
TEST(HighlightersDialog, OnlyExtensionsFitForASettingsKeyAreAccepted) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{".py", true},    {".tar.gz", true}, {".c++", true},   {".my_ext-1", true}, {".", false},
               {"py", false},    {".a=b", false},   {".[x]", false},  {".a;b", false},     {".a|b", false},
               {".a\nb", false}, {".a b", false},   {".a/b", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAcceptableExtension(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

// The dialog driven as a user would, from the Syntax menu of a main window with open documents:
// unchecking Python and handing ".py" to C++ changes the open documents, both menus and, through
// Wexo.ini, the next start.
TEST_F(HighlighterSelectionTest, TheHighlightersDialogChangesOpenDocumentsTheMenusAndTheNextStart) {
  // A user-defined copy of a shipped definition is listed a second time, marked.
  QDir().mkpath(settingsFolder() + QStringLiteral("/Syntax/User defined"));
  ASSERT_TRUE(QFile::copy(kShippedData + QStringLiteral("/Syntax/Lua.syx"), settingsFolder() + QStringLiteral("/Syntax/User defined/Lua.syx")));
  TQXMemo* script = open(QStringLiteral("tool.py"), QByteArray("def f(x):\n    return x\n"));
  TQXMemo* code = open(QStringLiteral("main.cpp"), QByteArray("int x;\n"));
  ASSERT_NE(script, nullptr);
  ASSERT_NE(code, nullptr);
  // These checks fix the starting state. Without them the later ones, that the association is gone
  // and the font section is still there, could succeed without the dialog having done anything.
  ASSERT_EQ(script->SyntaxType(), u"Python");
  ASSERT_EQ(setting(u"FileExt", u".py"), QStringLiteral("Python"));
  ASSERT_NE(setting(u"Python FontAndTabs", u"ThemeColorStyle"), QString());
  QMenu* newMenu = form().MainMenus()->Menu("emfNewFile");
  // Filled now so that finding it empty after the dialog shows that the dialog cleared it.
  form().FillNewFileMenu(newMenu);
  ASSERT_FALSE(newMenu->actions().isEmpty());

  // findChild sees just the objects owned by the menu. An action may be shown in a menu and belong
  // to another object, so the loop below searches the menu's actions by object name as a second
  // way.
  QAction* dialogItemAction = syntaxMenu()->findChild<QAction*>(QStringLiteral("emiSyntaxList"));
  if (dialogItemAction == nullptr) {
    for (QAction* item : syntaxMenu()->actions()) {
      if (item->objectName() == QStringLiteral("emiSyntaxList")) dialogItemAction = item;
    }
  }
  ASSERT_NE(dialogItemAction, nullptr);
  ASSERT_TRUE(dialogItemAction->isEnabled());

  // An ASSERT inside the lambda leaves the lambda and not the test. This flag is set once the
  // right dialog was found, so the check after the trigger notices if the steps never ran.
  bool ran = false;
  // Has to be queued before the trigger, because the trigger does not return until the modal
  // dialog closes. The timer then fires inside the dialog's own event loop and plays the user.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<THighlightersForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ran = true;
    // Clicks OK on each way out of the lambda, including a failed ASSERT. Otherwise the dialog
    // would stay open and the test would hang.
    const auto close = qScopeGuard([dialog] { dialog->btnOk->click(); });
    EXPECT_EQ(dialog->size(), QSize(480, 457));
    // Shipped and user-defined definitions; the internal ones are not offered.
    ASSERT_NE(dialogItem(*dialog, QStringLiteral("Lua*")), nullptr);
    ASSERT_NE(dialogItem(*dialog, QStringLiteral("Lua")), nullptr);
    EXPECT_EQ(dialogItem(*dialog, QStringLiteral("Default")), nullptr);
    QListWidgetItem* python = dialogItem(*dialog, QStringLiteral("Python"));
    QListWidgetItem* cpp = dialogItem(*dialog, QStringLiteral("Cpp"));
    ASSERT_NE(python, nullptr);
    ASSERT_NE(cpp, nullptr);
    EXPECT_EQ(python->checkState(), Qt::Checked);

    // Unchecking: the name and its extensions go, its font, tab and colour sections stay.
    dialog->CheckListBox1->setCurrentItem(python);
    EXPECT_TRUE(shown(*dialog->ExtListBox).contains(QStringLiteral(".py")));
    // The change reaches the settings at once and does not wait for OK, which is why the checks
    // follow directly.
    python->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(setting(u"Syntaxlist", u"List").split(QLatin1Char('|')).contains(QStringLiteral("Python")));
    EXPECT_EQ(setting(u"Syntaxlist", u"Count").toInt(), setting(u"Syntaxlist", u"List").split(QLatin1Char('|'), Qt::SkipEmptyParts).size());
    EXPECT_EQ(setting(u"FileExt", u".py"), QString());
    EXPECT_EQ(setting(u"FileExt", u".pyw"), QString());
    EXPECT_NE(setting(u"Python FontAndTabs", u"ThemeColorStyle"), QString());
    EXPECT_TRUE(dialog->ExtListBox->count() == 0);

    // Adding to an inactive highlighter changes only the list on screen.
    dialog->txtExt->setText(QStringLiteral("pyz"));
    dialog->btnAdd->click();
    EXPECT_EQ(shown(*dialog->ExtListBox), QStringList{QStringLiteral(".pyz")});
    EXPECT_EQ(setting(u"FileExt", u".pyz"), QString());

    // ".py" to C++: a one-character entry and one that would break the settings are refused.
    dialog->CheckListBox1->setCurrentItem(cpp);
    const QStringList before = shown(*dialog->ExtListBox);
    for (const char* refused : {"p", ".", "a=b", "x]"}) {
      dialog->txtExt->setText(QString::fromLatin1(refused));
      dialog->btnAdd->click();
      EXPECT_EQ(shown(*dialog->ExtListBox), before) << refused;
    }
    dialog->txtExt->clear();
    // Typed key by key and ended with Return, so this covers the keyboard way of adding, while the
    // steps before it used the button.
    QTest::keyClicks(dialog->txtExt, QStringLiteral("py"));
    QTest::keyClick(dialog->txtExt, Qt::Key_Return);
    EXPECT_TRUE(dialog->txtExt->text().isEmpty());
    EXPECT_EQ(shown(*dialog->ExtListBox).back(), QStringLiteral(".py"));
    // An association is kept in two places, the [FileExt] key and the highlighter's own Ext list.
    // Both must change together, here and when an extension is deleted.
    EXPECT_EQ(setting(u"FileExt", u".py"), QStringLiteral("Cpp"));
    EXPECT_TRUE(setting(u"Cpp", u"Ext").split(QLatin1Char('|')).contains(QStringLiteral(".py")));
    // Deleting an extension of an active highlighter takes its association away.
    const QStringList listed = shown(*dialog->ExtListBox);
    // Picks an extension other than .cpp and .py, since the two open documents depend on those for
    // the checks after the dialog closes.
    const auto other = std::find_if(listed.begin(), listed.end(), [](const QString& e) { return e != QStringLiteral(".cpp") && e != QStringLiteral(".py"); });
    ASSERT_NE(other, listed.end());
    const QString first = *other;
    ASSERT_EQ(setting(u"FileExt", first.toStdU16String()), QStringLiteral("Cpp"));
    // The iterator's distance from the start is the row number, because the snapshot was taken
    // from this list and the list has not changed since.
    dialog->ExtListBox->setCurrentRow(static_cast<int>(other - listed.begin()));
    dialog->btnDelete->click();
    EXPECT_EQ(setting(u"FileExt", first.toStdU16String()), QString());
    EXPECT_FALSE(setting(u"Cpp", u"Ext").split(QLatin1Char('|')).contains(first));

    // Checking the user's copy activates the name; both items show it.
    QListWidgetItem* luaUser = dialogItem(*dialog, QStringLiteral("Lua*"));
    // Unchecked first so that the second call is a real change whatever the starting state was.
    // Setting a state that an item already has would trigger nothing.
    luaUser->setCheckState(Qt::Unchecked);
    luaUser->setCheckState(Qt::Checked);
    EXPECT_EQ(dialogItem(*dialog, QStringLiteral("Lua"))->checkState(), Qt::Checked);
    EXPECT_EQ(setting(u"FileExt", u".lua"), QStringLiteral("Lua"));
    EXPECT_EQ(setting(u"Lua", u"Theme"), QStringLiteral("Theme_Default"));
    EXPECT_EQ(setting(u"Syntaxlist", u"Count").toInt(), setting(u"Syntaxlist", u"List").split(QLatin1Char('|'), Qt::SkipEmptyParts).size());

    // Checking Python again hands it back its standard extensions.
    python->setCheckState(Qt::Checked);
    EXPECT_EQ(setting(u"FileExt", u".pyw"), QStringLiteral("Python"));
    EXPECT_EQ(setting(u"FileExt", u".py"), QStringLiteral("Python"));
    // An extension belongs to one highlighter at a time, so giving .py back to Python must also
    // take it out of the C++ list.
    EXPECT_FALSE(setting(u"Cpp", u"Ext").split(QLatin1Char('|')).contains(QStringLiteral(".py")));
    // Puts Python out of use and hands .py to C++ once more, because the checks after the dialog
    // expect that final state.
    python->setCheckState(Qt::Unchecked);
    dialog->CheckListBox1->setCurrentItem(cpp);
    dialog->txtExt->setText(QStringLiteral(".py"));
    dialog->btnAdd->click();
  });
  dialogItemAction->trigger();
  ASSERT_TRUE(ran);

  // Open documents follow at once; both menus were rebuilt without Python.
  EXPECT_EQ(script->SyntaxType(), u"Cpp");
  EXPECT_EQ(loadedName(*script), QStringLiteral("Cpp"));
  EXPECT_EQ(code->SyntaxType(), u"Cpp");
  EXPECT_EQ(script->GetText(), u"def f(x):\n    return x\n");
  EXPECT_EQ(syntaxItem(QStringLiteral("Python")), nullptr);
  ASSERT_NE(syntaxItem(QStringLiteral("C++")), nullptr);
  // The dialog leaves the New menu empty, and it is filled again on demand from the new settings.
  EXPECT_TRUE(newMenu->actions().isEmpty());
  form().FillNewFileMenu(newMenu);
  QStringList groups;
  for (QAction* item : newMenu->actions()) groups.append(item->text());
  EXPECT_FALSE(groups.contains(QStringLiteral("Python")));
  EXPECT_TRUE(FMessages.isEmpty()) << messages();

  // After a restart the settings on disk say the same.
  FForm.reset();
  app::FinalizeMainUnit();
  // The form used from here on is a new one, so what it shows comes from the settings that were
  // written to disk.
  TQXMemo* again = open(QStringLiteral("tool.py"), QByteArray("def f(x):\n    return x\n"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->SyntaxType(), u"Cpp");
  EXPECT_EQ(syntaxItem(QStringLiteral("Python")), nullptr);
  EXPECT_NE(setting(u"Python FontAndTabs", u"ThemeColorStyle"), QString());
}
