// The options dialog's life cycle through the main window: Cancel, Escape and the close box
// leave the settings as they were (on disk byte for byte), Apply and OK write them and reach the
// editors, showing writes nothing, the keyboard reaches everything; its texts, context hints,
// highlighter entries and the colour and character helpers.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QWhatsThis>

#include "OptionsFixture.h"
#include "app/commands/MainMenus.h"
#include "app/options/OptionHelpers.h"
#include "app/settings/LanguageFiles.h"

namespace wexo {
namespace {

using app::TOptionDialog;

// Checks one change in three places: SettingsIni in memory, the bytes of the settings file, and
// the live editor from GetMemoControl(-1). A click in the dialog reaches memory at once; Apply or
// OK carries it to the file and the editor, while Cancel takes memory back to the last applied
// state. Tests therefore record a snapshot or the file's bytes first, open the dialog with
// openOptions, act, close it and compare. The final test calls the colour and character helpers
// directly and needs no window.
constexpr std::u16string_view kLifeSettings =
    u"; kept as written\r\n[EditorMisc]\r\nIndent=1\r\nSmartBackspace=0\r\n\r\n[Customize]\r\nLanguage=eng.ini\r\n";

// FDisk holds the bytes of the settings file after the window has started; tests that expect no
// write compare against it.
class OptionsLifeTest : public test::OptionsFixture {
protected:
  // The settings are written before the window is shown, so that it starts with them. The file is
  // read afterwards, so anything the start itself stores belongs to the baseline. An empty
  // baseline is refused, because two empty results would compare as equal.
  void SetUp() override {
    OptionsFixture::SetUp();
    writeSettings(kLifeSettings);
    showWindow();
    FDisk = settingsOnDisk();
    ASSERT_FALSE(FDisk.isEmpty());
  }
  // Controls bound to a setting are found by section and key joined with a slash.
  QCheckBox* indentBox() { return control<QCheckBox>(QStringLiteral("EditorMisc/Indent")); }
  QByteArray FDisk;
};

TEST_F(OptionsLifeTest, CancelEscapeAndCloseBoxDropEveryChange) {
  const std::u16string before = app::SettingsIni->Snapshot().text();
  // Three ways out that must all end the same: the button, the key, and closing the window.
  const std::vector<std::function<void(TOptionDialog&)>> closers{
      [](TOptionDialog& d) { d.CancelButton()->click(); },
      [](TOptionDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](TOptionDialog& d) { d.close(); },
  };
  for (const auto& closeIt : closers) {
    TOptionDialog& dialog = openOptions();
    // Holds on each pass only if the pass before really dropped its change.
    ASSERT_TRUE(indentBox()->isChecked());
    indentBox()->click();
    control<QCheckBox>(QStringLiteral("EditorMisc/SmartBackspace"))->click();
    // The click is already in SettingsIni while the dialog is open, so Cancel has something to
    // undo.
    EXPECT_EQ(stored(u"EditorMisc", u"Indent"), u"0");
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    closeIt(dialog);
    EXPECT_FALSE(dialog.isVisible());
    // The whole text is compared, so a key added or left behind anywhere would show, not just the
    // two changed here.
    EXPECT_EQ(app::SettingsIni->Snapshot().text(), before);
    EXPECT_EQ(settingsOnDisk(), FDisk);
    EXPECT_TRUE(form().GetMemoControl(-1)->AutoIndent());
    // Opened once more to see that the box itself shows the stored value again, not the state it
    // was left in.
    openOptions();
    EXPECT_TRUE(indentBox()->isChecked());
    form().OptionsDialog().reject();
  }
}

TEST_F(OptionsLifeTest, ApplyKeepsWhatCameBeforeAndCancelDropsWhatCameAfter) {
  TOptionDialog& dialog = openOptions();
  indentBox()->click();
  dialog.ApplyButton()->click();
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
  EXPECT_FALSE(form().GetMemoControl(-1)->AutoIndent());
  // The new baseline: from here on Cancel must lead back to this state, not to the one at opening.
  const QByteArray applied = settingsOnDisk();
  EXPECT_NE(applied, FDisk);
  EXPECT_NE(applied.indexOf(test::Utf16Bytes(u"Indent=0")), -1);

  control<QCheckBox>(QStringLiteral("EditorMisc/SmartBackspace"))->click();
  EXPECT_EQ(stored(u"EditorMisc", u"SmartBackspace"), u"1");
  // SmartBackspace was 1 in memory and falls back to 0, while Indent stays at the applied 0.
  dialog.reject();
  EXPECT_EQ(stored(u"EditorMisc", u"Indent"), u"0");
  EXPECT_EQ(stored(u"EditorMisc", u"SmartBackspace"), u"0");
  EXPECT_EQ(settingsOnDisk(), applied);
}

TEST_F(OptionsLifeTest, ShowingAndBrowsingEveryPageWritesNothing) {
  // Nearly every option is absent from this file, so a page that stored its defaults when shown
  // would change the text.
  writeSettings(u"[EditorMisc]\r\nNotepadCursor=0\r\n");
  // The window made in SetUp has already read the other settings; only a new one starts from this
  // file.
  FForm.reset();
  showWindow();
  const QByteArray disk = settingsOnDisk();
  const std::u16string before = app::SettingsIni->Snapshot().text();
  TOptionDialog& dialog = openOptions();
  for (int page = 0; page < app::kOptionPageCount; ++page) {
    dialog.ShowPage(page);
    // Lets work that a page puts off until the event loop runs happen before the comparison.
    QApplication::processEvents();
    EXPECT_EQ(dialog.CurrentPage(), page);
  }
  EXPECT_FALSE(dialog.Modified());
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
  EXPECT_EQ(app::SettingsIni->Snapshot().text(), before);
  dialog.reject();
  EXPECT_EQ(app::SettingsIni->Snapshot().text(), before);
  EXPECT_EQ(settingsOnDisk(), disk);
  // OK without a change writes the file as it was.
  openOptions(app::opEditor3);
  dialog.accept();
  EXPECT_EQ(settingsOnDisk(), disk);
}

TEST_F(OptionsLifeTest, TheKeyboardAloneChangesAnOptionAndClosesWithOk) {
  QAction* options = form().MainMenus()->Item("emiOptions");
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(options->isEnabled());
  // A failed ASSERT inside the lambda only leaves the lambda, so this flag tells whether the steps
  // ran to their end.
  bool driven = false;
  // Queued before the command is triggered, because trigger() returns only after the dialog has
  // closed; the timer fires in the event loop that runs while it is open.
  QTimer::singleShot(0, &form(), [&] {
    TOptionDialog& dialog = form().OptionsDialog();
    ASSERT_TRUE(test::serveUntil([&] { return dialog.isVisible(); }));
    dialog.activateWindow();
    test::serveUntil([&] { return QApplication::activeWindow() == &dialog; }, std::chrono::seconds(5));
    // Asks the dialog for its focus widget, not the application, which works even if the window
    // system did not activate the window.
    const auto focused = [&dialog] { return dialog.focusWidget(); };
    EXPECT_EQ(focused(), dialog.FindBox());
    // Two other controls lie between the search box and the tree in the tab order; a control added
    // there changes this count.
    for (int i = 0; i < 3; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), dialog.Tree());
    QTest::keyClick(dialog.Tree(), Qt::Key_Down);
    EXPECT_EQ(dialog.CurrentPage(), app::opEditor2);
    QTest::keyClick(dialog.Tree(), Qt::Key_Up);
    EXPECT_EQ(dialog.CurrentPage(), app::opEditor1);
    // Into the page: the first section's caption, then its first box.
    QTest::keyClick(dialog.Tree(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QWidget* box = focused();
    EXPECT_EQ(box->objectName(), QStringLiteral("EditorMisc/AllowSyntaxInStrings"));
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(stored(u"EditorMisc", u"AllowSyntaxInStrings"), u"1");
    // Return in a check box does not toggle it but goes on to the dialog, which closes as with OK;
    // the result is checked below.
    QTest::keyClick(box, Qt::Key_Return);
    driven = true;
  });
  options->trigger();
  EXPECT_TRUE(driven);
  EXPECT_FALSE(form().OptionsDialog().isVisible());
  EXPECT_EQ(form().OptionsDialog().result(), QDialog::Accepted);
  EXPECT_TRUE(form().GetMemoControl(-1)->AllowSyntaxInStrings());
  EXPECT_NE(settingsOnDisk().indexOf(test::Utf16Bytes(u"AllowSyntaxInStrings=1")), -1);
  // The same dialog serves the next command, on the page shown last.
  TOptionDialog* made = &form().OptionsDialog();
  // Again queued first, since the second trigger() blocks in the same way.
  QTimer::singleShot(0, &form(), [&] {
    ASSERT_TRUE(test::serveUntil([&] { return made->isVisible(); }));
    EXPECT_EQ(made->CurrentPage(), app::opEditor1);
    QTest::keyClick(made->focusWidget(), Qt::Key_Escape);
  });
  options->trigger();
  // The address is the same, so the dialog is kept and reused, not built anew for each command.
  EXPECT_EQ(&form().OptionsDialog(), made);
  EXPECT_EQ(made->result(), QDialog::Rejected);
}

TEST_F(OptionsLifeTest, SectionsRollUpAndDownByTheirCaptionAndTheTwoButtons) {
  TOptionDialog& dialog = openOptions(app::opEditor3);
  app::TOptionSection& fold = dialog.Section(app::TOptionSectionId::Fold);
  // Rolls up one section by hand, so that the open button after it has something to do.
  QTest::keyClick(fold.Header(), Qt::Key_Space);
  EXPECT_FALSE(fold.IsExpanded());
  EXPECT_FALSE(fold.BodyWidget()->isVisible());
  dialog.findChild<QToolButton*>(QStringLiteral("btnOpenAllPanels"))->click();
  EXPECT_TRUE(fold.IsExpanded());
  dialog.findChild<QToolButton*>(QStringLiteral("btnCloseAllPanels"))->click();
  // Text was not touched before, so only the close button can have rolled it up.
  EXPECT_FALSE(dialog.Section(app::TOptionSectionId::Text).IsExpanded());
  EXPECT_TRUE(dialog.Section(app::TOptionSectionId::Editing).IsExpanded());  // another page's
  dialog.reject();
}

TEST_F(OptionsLifeTest, ShiftAndTheWheelScrollThePageDown) {
  TOptionDialog& dialog = openOptions(app::opEditor1);
  QScrollArea* page = dialog.PageScrollArea(app::opEditor1);
  QScrollBar* bar = page->verticalScrollBar();
  // The page must be taller than its viewport, or no wheel event could move it.
  ASSERT_GT(bar->maximum(), 0);
  const QPointF at(20, 20);
  // A delta of -120 is one wheel notch towards the user, here with Shift held.
  QWheelEvent wheel(at, page->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(page->viewport(), &wheel);
  // One notch moves three single steps, Qt's usual number of lines, not the whole page step that
  // Qt's scroll bars take when Shift is held.
  EXPECT_EQ(bar->value(), 3 * bar->singleStep());
  EXPECT_EQ(page->horizontalScrollBar()->value(), 0);
  dialog.reject();
}

TEST_F(OptionsLifeTest, WindowSizeIsKeptOnlyWhenTheUserResizes) {
  TOptionDialog& dialog = openOptions();
  EXPECT_GE(dialog.width(), 780);
  EXPECT_GE(dialog.height(), 500);
  dialog.reject();
  // Opening gives the dialog a size too, but that must not count as a resize by the user.
  EXPECT_EQ(stored(u"Window", u"OptionsWidth"), u"<absent>");
  openOptions();
  dialog.resize(900, 640);
  dialog.reject();
  // The size is stored even though the dialog was left by reject(), which drops option changes.
  EXPECT_EQ(stored(u"Window", u"OptionsWidth"), u"900");
  EXPECT_EQ(stored(u"Window", u"OptionsHeight"), u"640");
  openOptions();
  EXPECT_EQ(dialog.size(), QSize(900, 640));
  dialog.reject();
}

TEST_F(OptionsLifeTest, ContextHintsComeFromTheLanguageTableWithEnglishDefaults) {
  TOptionDialog& dialog = openOptions();
  QCheckBox* indent = indentBox();
  indent->setFocus();
  QTest::keyClick(indent, Qt::Key_F1);
  EXPECT_EQ(dialog.LastHelpText(), QStringLiteral("A new line starts with the indentation of the line above."));
  // Changed while the dialog is open: the next F1 must show the new text, so the table is read at
  // the time of asking.
  app::LanguageIni->WriteString(u"ContextHints", u"1006", u"Neue Zeilen rücken ein.");
  QTest::keyClick(indent, Qt::Key_F1);
  EXPECT_EQ(dialog.LastHelpText(), QStringLiteral("Neue Zeilen rücken ein."));
  // The "?" mode: a click asks the control under the mouse.
  QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), indent->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(indent, &whatsThis);
  EXPECT_EQ(dialog.LastHelpText(), QStringLiteral("Neue Zeilen rücken ein."));
  // Closes the hint window, which would otherwise stay open after the dialog.
  QWhatsThis::hideText();
  dialog.reject();
}

TEST_F(OptionsLifeTest, HighlighterEntriesAndTheSectionsTheyStandFor) {
  // The list names Zed before Alpha to show that the combo sorts them, and Zed's file points
  // outside the syntax folder for the path check further down.
  writeSettings(u"[Syntaxlist]\r\nCount=2\r\nList=Zed|Alpha|\r\n[Zed]\r\nFile=../../outside.syx\r\n"
                u"[Alpha]\r\nFile=alpha.syx\r\n");
  FForm.reset();
  showWindow();
  TOptionDialog& dialog = openOptions(app::opHighlighters);
  QComboBox* combo = dialog.HighlighterCombo();
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  // Three fixed entries and the separator come first, then the listed highlighters by name, then
  // the four script ones. The indexes used below follow from this: 3 is the separator, 4 Alpha, 5
  // Zed.
  EXPECT_EQ(items, QStringList({QStringLiteral("Source default"), QStringLiteral("Text"), QStringLiteral("ASCII Art"),
                                QStringLiteral("-----------------------"), QStringLiteral("Alpha"), QStringLiteral("Zed"),
                                QStringLiteral("FastScriptCpp"), QStringLiteral("FastScriptJS"),
                                QStringLiteral("FastScriptPas"), QStringLiteral("FastScriptVB")}));
  // New documents: plain text, ASCII art or a highlighter (the separator is no choice).
  QComboBox* blank = dialog.BlankHighlighterCombo();
  // Ten entries less "Source default" and the separator leave eight, so Alpha moves from index 4
  // to 2.
  ASSERT_EQ(blank->count(), combo->count() - 2);
  EXPECT_EQ(blank->itemText(0), QStringLiteral("Text"));
  EXPECT_EQ(blank->itemText(1), QStringLiteral("ASCII Art"));
  EXPECT_EQ(blank->itemText(2), QStringLiteral("Alpha"));
  EXPECT_EQ(dialog.Styles().Section, QStringLiteral("Default"));

  // Setting the index from code does not emit activated, which Qt keeps for the user's choice, so
  // it is emitted by hand.
  const auto choose = [&](int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  choose(3);  // the separator stands for the entry above it
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(dialog.Styles().Section, QStringLiteral("Terminal"));
  choose(4);
  EXPECT_EQ(dialog.Styles().Section, QStringLiteral("Alpha"));
  EXPECT_TRUE(dialog.SyntaxPath().endsWith(QStringLiteral("/Syntax/alpha.syx")));
  choose(5);  // a file name that leaves its folder is no syntax file
  EXPECT_EQ(dialog.Styles().Section, QStringLiteral("Zed"));
  EXPECT_TRUE(dialog.SyntaxPath().isEmpty());
  // The combo follows the page: the font page shows it on its first section, on "Source default".
  dialog.ShowPage(app::opFonts);
  // There is one combo for both pages; it is moved into the section of the page being shown, and
  // its choice goes back from Zed to the first entry.
  EXPECT_EQ(combo->parentWidget(), dialog.Section(app::TOptionSectionId::Highlighters).BodyWidget());
  EXPECT_EQ(dialog.Styles().Section, QStringLiteral("Default"));
  dialog.reject();
  // Closing the dialog lets go of the chosen section.
  EXPECT_TRUE(dialog.Styles().Section.isEmpty());
}

TEST_F(OptionsLifeTest, TextsComeFromTheLanguageTableOrTheirEnglishDefault) {
  // Written before the dialog is opened, so the table already holds them when its texts are set.
  app::LanguageIni->WriteString(u"Options EditMisc", u"007", u"Einzug");
  app::LanguageIni->WriteString(u"Options Side", u"002", u"Bearbeiten 1");
  app::LanguageIni->WriteString(u"Options EditMisc", u"042", u"Systemvorgabe");
  TOptionDialog& dialog = openOptions();
  EXPECT_EQ(indentBox()->text(), QStringLiteral("Einzug"));
  EXPECT_EQ(dialog.Tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Bearbeiten 1"));
  // The table was given nothing for this entry, so the English text stands next to the translated
  // one above it.
  EXPECT_EQ(dialog.Tree()->topLevelItem(0)->child(1)->text(0), QStringLiteral("Editor 2"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboDefaultEncoding"))->itemText(0), QStringLiteral("Systemvorgabe"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboDefaultEncoding"))->itemText(1), test::EncodingName(65001));
  EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.FindBox()->placeholderText(), QStringLiteral("Search"));
  // Both "Ignore symbols" boxes share one key.
  EXPECT_EQ(control<QCheckBox>(QStringLiteral("EditorMisc/WordCursorIgnoreSymbols"))->text(),
            control<QCheckBox>(QStringLiteral("EditorMisc/WordDeleteIgnoreSymbols"))->text());
  dialog.reject();
}

TEST(OptionHelpers, ColourTextsAndCharacterDescriptions) {
  using app::ColorToHexText;
  using app::HexTextToColor;
  // The text runs red, green, blue, while the number keeps red in its lowest byte: 255 + 120 * 256
  // + 0 = 30975, which is what the way back yields below.
  EXPECT_EQ(ColorToHexText(platform::qt::RGB(255, 120, 0), true), QStringLiteral("#FF7800"));
  EXPECT_EQ(ColorToHexText(platform::qt::RGB(255, 120, 0), false), QStringLiteral("FF7800"));
  EXPECT_EQ(ColorToHexText(platform::qt::RGB(1, 2, 3), true), QStringLiteral("#010203"));
  // A negative value is written as a plain number, not as hex digits, and reading it back gives
  // clNone.
  EXPECT_EQ(ColorToHexText(-1, true), QStringLiteral("#-1"));
  EXPECT_EQ(ColorToHexText(-1, false), QStringLiteral("-1"));
  EXPECT_EQ(HexTextToColor(QStringLiteral("#FF7800")), 30975);
  EXPECT_EQ(HexTextToColor(QStringLiteral("FF7800")), 30975);
  EXPECT_EQ(HexTextToColor(QStringLiteral("#-1")), platform::qt::clNone);
  // No conversion error escapes: text that is no colour gives none.
  EXPECT_EQ(HexTextToColor(QStringLiteral("#GG0000")), std::nullopt);
  // Number parsers commonly accept a leading sign, so six characters that convert are not enough;
  // each must be a hex digit.
  EXPECT_EQ(HexTextToColor(QStringLiteral("#+F0000")), std::nullopt) << "a sign is no digit";
  // The three-digit short form is not taken either.
  EXPECT_EQ(HexTextToColor(QStringLiteral("#F80")), std::nullopt);
  EXPECT_EQ(HexTextToColor(QString()), std::nullopt);

  const QString delimiters = QStringLiteral("~\u2013");
  // The index counts from 0, and the description gives the character, its code in hex and decimal,
  // and its Unicode name: $2013 is 8192 + 19 = 8211.
  EXPECT_EQ(app::DelimiterCharInfo(delimiters, 1), QStringLiteral("\u2013  ($2013=8211) EN DASH"));
  EXPECT_EQ(app::DelimiterCharInfo(delimiters, 0), QStringLiteral("~  ($7E=126) TILDE"));
  // The string has two characters, so index 2 lies just past its end and gives a dash instead of a
  // read beyond it.
  EXPECT_EQ(app::DelimiterCharInfo(delimiters, 2), QStringLiteral("-"));
}

}  // namespace
}  // namespace wexo
