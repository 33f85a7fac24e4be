// The tool dialogs driven as a user would in the offscreen platform: the word count's figures,
// frequency list, sorting, case switch and copied text; the go-to dialog's line box (parsing,
// filtering, invalid text, moving the caret), its bookmark page and its remembered page; the
// input query, the About box, the tab-characters warning, the encoding choice and the question
// an unsure detection asks; the right-to-left text dialog; and the window's actions that open
// them.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/tools/About.h"
#include "app/tools/AutoDetectFrm.h"
#include "app/tools/GotoDlg.h"
#include "app/tools/GotoDlgIcons.h"
#include "app/tools/NumberEdit.h"
#include "app/tools/QXInputDialog.h"
#include "app/tools/RTLForm.h"
#include "app/tools/TabWarning.h"
#include "app/tools/WordCountForm.h"
#include "memo/control/QXMemo.h"
#include "text/codepages/unitCharsetMap.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

/** Runs `act` on the first modal dialog of type Dialog once it shows (the call that opens it
 *  blocks until the dialog closes). */
template <class Dialog>
void toolsWhenModal(std::function<void(Dialog&)> act) {
  // Call this before the code that opens the dialog: that call blocks in its own event loop, where
  // this timer still fires. If no such dialog shows up, the timer keeps polling and would act on a
  // later dialog of the same type.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  // The action is captured by value because this function returns long before it runs. Whatever
  // the action itself captures by reference must live until the dialog has closed.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    // A modal window of another type gives null here and is left alone, and polling goes on.
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopping comes before the action, since clicks and keys in the action can run events and a
    // second tick would run it twice. The timer is deleted later because this code runs inside its
    // own signal.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

class ToolDialogsTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Two steps up from the test data folder is the root that holds the shipped data folder.
    const std::filesystem::path shipped =
        std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile language(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(language.open(QIODevice::ReadOnly));
    // The language file is put in place before form() below creates the window, so the dialogs can
    // show its texts.
    write(QStringLiteral("config/Wexo/Language/eng.ini"), language.readAll());
    // A fixed locale keeps number texts such as "66.67" from depending on the machine the test
    // runs on.
    QLocale::setDefault(QLocale::c());
    static_cast<void>(form());  // the settings table
    // This editor stands apart from the window's own, so a test can fill it and move its caret
    // without opening a page.
    memo = std::make_unique<TQXMemo>();
    memo->resize(600, 400);
  }
  void TearDown() override {
    // The editor is destroyed before the base class starts its own clean-up.
    memo.reset();
    MainWindowFixture::TearDown();
  }
  // The callable looks the editor up each time it is called. It captures the fixture, so a dialog
  // holding it must not outlive the test.
  std::function<TQXMemo*()> source() {
    return [this] { return memo.get(); };
  }
  std::unique_ptr<TQXMemo> memo;
};

// The row must exist: topLevelItem gives null beyond the last row, and that is dereferenced here
// without a check.
QString toolsCell(const QTreeWidget& list, int row, int column) { return list.topLevelItem(row)->text(column); }

// Rows are read through the model in its current order, each joined as word/percentage/count, so
// one comparison covers both content and sorting. "the" twice among three words reads
// "the/66.67/2".
QStringList toolsFrequencyRows(const app::TWordCountForm& dialog) {
  QStringList rows;
  const auto* model = dialog.FrequencyModel;
  for (int r = 0; r < model->rowCount(); ++r) {
    rows << model->index(r, 0).data().toString() + QLatin1Char('/') + model->index(r, 1).data().toString() +
                QLatin1Char('/') + model->index(r, 2).data().toString();
  }
  return rows;
}

// In "the cat the" row 0 gives the 3 words and row 1 the 11 characters, blanks included. Column 1
// holds the totals and column 2 the figures of the selection, which stay 0 here because nothing is
// selected.
TEST_F(ToolDialogsTest, WordCountShowsFiguresThenTheFrequencyListInEveryOrder) {
  memo->SetText(u"the cat the");
  app::TWordCountForm dialog(&form(), source());
  dialog.show();
  // The first count comes shortly after the dialog shows.
  ASSERT_TRUE(test::serveUntil([&] { return !toolsCell(*dialog.ListView2, 0, 1).isEmpty(); }));
  EXPECT_EQ(toolsCell(*dialog.ListView2, 0, 1), QStringLiteral("3"));
  EXPECT_EQ(toolsCell(*dialog.ListView2, 1, 1), QStringLiteral("11"));
  EXPECT_EQ(toolsCell(*dialog.ListView2, 2, 1), QStringLiteral("2"));
  EXPECT_EQ(toolsCell(*dialog.ListView2, 4, 1), QStringLiteral("1"));
  for (int row = 0; row < 7; ++row) EXPECT_EQ(toolsCell(*dialog.ListView2, row, 2), QStringLiteral("0"));
  // Counting fills the figures alone; the frequency list stays empty until its button is pressed.
  EXPECT_EQ(dialog.FrequencyModel->rowCount(), 0);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Word Count"));

  QTest::mouseClick(dialog.btnAddWords, Qt::LeftButton);
  EXPECT_EQ(toolsFrequencyRows(dialog), (QStringList{QStringLiteral("the/66.67/2"), QStringLiteral("cat/33.33/1")}));
  // The list is complete after one press, so the button stays disabled until something such as the
  // case switch empties the list.
  EXPECT_FALSE(dialog.btnAddWords->isEnabled());
  // Word sorts A to Z, then Z to A; a frequency column rarest first, then most frequent first.
  QHeaderView* header = dialog.EasyListview1->header();
  // A header takes its mouse events on the viewport. The click lands 5 pixels inside the section,
  // clear of its left edge, where a press could start a resize instead of a sort.
  const auto click = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, 5));
  };
  click(0);
  EXPECT_EQ(toolsFrequencyRows(dialog).first(), QStringLiteral("cat/33.33/1"));
  click(0);
  EXPECT_EQ(toolsFrequencyRows(dialog).first(), QStringLiteral("the/66.67/2"));
  click(2);
  EXPECT_EQ(toolsFrequencyRows(dialog).first(), QStringLiteral("cat/33.33/1"));
  click(2);
  EXPECT_EQ(toolsFrequencyRows(dialog).first(), QStringLiteral("the/66.67/2"));

  // Case empties the list, enables List again, keeps the figures and is remembered.
  QTest::mouseClick(dialog.cbCase, Qt::LeftButton);
  // Whether "The" and "the" share a row depends on this switch, so the old rows no longer hold.
  // The word total does not depend on it and stays at 3.
  EXPECT_EQ(dialog.FrequencyModel->rowCount(), 0);
  EXPECT_TRUE(dialog.btnAddWords->isEnabled());
  EXPECT_EQ(toolsCell(*dialog.ListView2, 0, 1), QStringLiteral("3"));
  // The choice is already stored while the dialog is still open.
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"EditorMisc", u"WordCountCase", false));
}

TEST_F(ToolDialogsTest, WordCountCaseSelectionAndCopiedText) {
  memo->SetText(u"Word word abcdefghijklmnopqrstuvwxyz x");
  memo->SetSelection(0, 0, 9, 0);
  app::TWordCountForm dialog(&form(), source());
  // This counts directly, so the dialog needs neither to be shown nor waited for. The selection
  // covers "Word word", which makes 2 words and 9 characters.
  dialog.CountWithFeedback(false);
  EXPECT_EQ(toolsCell(*dialog.ListView2, 0, 2), QStringLiteral("2"));
  EXPECT_EQ(toolsCell(*dialog.ListView2, 1, 2), QStringLiteral("9"));
  dialog.btnAddWordsClick();
  // Case off: Word and word are one row.
  EXPECT_EQ(toolsFrequencyRows(dialog).first(), QStringLiteral("word/50/2"));
  EXPECT_EQ(dialog.FrequencyModel->rowCount(), 3);
  dialog.cbCase->setChecked(true);
  dialog.btnAddWordsClick();
  // With case on, "Word" and "word" are separate rows. The list had to be asked for again after
  // the switch.
  EXPECT_EQ(dialog.FrequencyModel->rowCount(), 4);

  // Clearing first makes sure that the text read below comes from the Copy button.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(dialog.btnCopy, Qt::LeftButton);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 14);
  EXPECT_EQ(lines[0], QStringLiteral("Statistics          Total               Selection:"));
  EXPECT_EQ(lines[1], QStringLiteral("Words               4                   2"));
  EXPECT_EQ(lines[8], QString());
  EXPECT_EQ(lines[9], QString());
  EXPECT_EQ(lines[10], QStringLiteral("Word                Frequency           Total:"));
  // A word of 20 characters or more is followed by no padding.
  EXPECT_TRUE(lines.contains(QStringLiteral("abcdefghijklmnopqrstuvwxyz25                  1")));
}

TEST_F(ToolDialogsTest, WordCountOfOneEmptyLine) {
  app::TWordCountForm dialog(&form(), source());
  dialog.CountWithFeedback(false);
  // An editor without text still gives 1 in rows 4 and 5; the other five totals are 0.
  const QStringList totals{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(toolsCell(*dialog.ListView2, row, 1), totals[row]) << row;
  dialog.btnAddWordsClick();
  // Without words there is nothing to list, and pressing the button adds no row.
  EXPECT_EQ(dialog.FrequencyModel->rowCount(), 0);
  // Percentages have at most two decimals and no trailing zeros: 25.0 becomes "25", 33.333 becomes
  // "33.33" and 12.5 stays as it is.
  EXPECT_EQ(app::FormatFrequency(25.0), QStringLiteral("25"));
  EXPECT_EQ(app::FormatFrequency(100.0 / 3), QStringLiteral("33.33"));
  EXPECT_EQ(app::FormatFrequency(12.5), QStringLiteral("12.5"));
}

TEST_F(ToolDialogsTest, GotoLineTextIsParsedAsTheLineBoxTakesIt) {
  struct ParseCase {
    QString Text;
    bool Hex;
    bool Valid;
    int Line, Column;
  };
  const ParseCase cases[] = {
      {QStringLiteral("25"), false, true, 25, 0},   {QStringLiteral("25:4"), false, true, 25, 3},
      {QStringLiteral("25.4"), false, true, 25, 3}, {QStringLiteral("25,4"), false, true, 25, 3},
      {QStringLiteral("25:"), false, true, 25, 0},  {QStringLiteral("25:0"), false, true, 25, 0},
      {QStringLiteral(":7"), false, true, 12, 6},   {QStringLiteral("1:2:3"), false, false, 0, 0},
      {QStringLiteral("255"), true, true, 255, 0},  {QStringLiteral("0xFF"), true, true, 255, 0},
      {QStringLiteral("$FF"), true, true, 255, 0},  {QStringLiteral("FF"), true, false, 0, 0},
      {QStringLiteral("99999999999"), false, false, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    const app::TGotoLineRequest request = app::ParseGotoLine(c.Text, c.Hex, 12);
    EXPECT_EQ(request.Valid, c.Valid);
    // For refused text the parser names the part it could not read, and line and column are not
    // looked at.
    if (!c.Valid) {
      EXPECT_FALSE(request.BadPart.isEmpty());
      continue;
    }
    EXPECT_EQ(request.Line, c.Line);
    EXPECT_EQ(request.Column, c.Column);
  }
  // Empty text has a flag of its own, so a caller can tell it from text that is wrong.
  EXPECT_TRUE(app::ParseGotoLine(QString(), false, 1).Empty);
}

TEST_F(ToolDialogsTest, GotoLinePageMovesTheCaretAndKeepsTheDialogOpenOnInvalidText) {
  std::u16string text;
  for (int i = 1; i <= 10; ++i) text += u"line number " + QString::number(i).toStdU16String() + u"\r\n";
  // Dropping the final line break leaves exactly ten lines. Otherwise an empty eleventh line would
  // follow and the jump to 99999 would end there instead of on row 9.
  text.resize(text.size() - 2);
  memo->SetText(text);
  QStringList messages;
  struct Move {
    QString Typed;
    int Row, Column;
  };
  // Typed lines count from 1 and editor rows from 0. Targets outside the text are pulled to its
  // nearest end: 99999 gives the last row 9, 0 gives row 0, and 3:999 stops at column 13, the
  // length of "line number 3".
  const Move moves[] = {
      {QStringLiteral("5"), 4, 0},     {QStringLiteral("5:4"), 4, 3}, {QStringLiteral("5,4"), 4, 3},
      {QStringLiteral("5:0"), 4, 0},   {QStringLiteral("99999"), 9, 0}, {QStringLiteral("0"), 0, 0},
      {QStringLiteral("3:999"), 2, 13},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.Typed.toStdString());
    // A successful Go closes the dialog, so each move gets a new one.
    app::TGotoForm dialog(&form(), source());
    dialog.OnMessage = [&](const QString&, const QString& message) { messages << message; };
    dialog.show();
    QTest::mouseClick(dialog.rbLine, Qt::LeftButton);
    EXPECT_TRUE(dialog.txtGotoLine->isEnabled());
    // The line page alone does not enable Go; there must be text in the box first.
    EXPECT_FALSE(dialog.btnGoto->isEnabled());
    QTest::keyClicks(dialog.txtGotoLine, move.Typed);
    EXPECT_TRUE(dialog.btnGoto->isEnabled());
    QTest::mouseClick(dialog.btnGoto, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(memo->CurY(), move.Row);
    EXPECT_EQ(memo->CurX(), move.Column);
  }
  EXPECT_TRUE(messages.isEmpty());

  // ":" takes the caret's line; Extend sel selects from where the caret was.
  memo->SetTextCursor(2, 6, true);
  app::TGotoForm dialog(&form(), source());
  dialog.OnMessage = [&](const QString&, const QString& message) { messages << message; };
  dialog.show();
  dialog.rbLine->click();
  dialog.cbExtendSelection->setChecked(true);
  QTest::keyClicks(dialog.txtGotoLine, QStringLiteral(":5"));
  // Return in the box does the same as the Go button.
  QTest::keyClick(dialog.txtGotoLine, Qt::Key_Return);
  EXPECT_EQ(memo->CurY(), 6);
  EXPECT_EQ(memo->CurX(), 4);
  // The caret stood at column 2 of row 6 and ":5" means column offset 4, so the two characters
  // between them in "line number 7" are selected.
  EXPECT_EQ(memo->GetSelectionText(), u"ne");

  // An invalid text is said while the dialog stays open; nothing moves.
  app::TGotoForm invalid(&form(), source());
  invalid.OnMessage = [&](const QString&, const QString& message) { messages << message; };
  invalid.show();
  invalid.rbLine->click();
  QTest::keyClicks(invalid.txtGotoLine, QStringLiteral("1:2:3"));
  QTest::mouseClick(invalid.btnGoto, Qt::LeftButton);
  EXPECT_TRUE(invalid.isVisible());
  ASSERT_EQ(messages.size(), 1);
  // The text is split at its first colon: "1" is a valid line, and the rest, "2:3", is what the
  // message quotes.
  EXPECT_EQ(messages[0], QStringLiteral("'2:3' is not a valid integer value"));
  // Row 6 is where the move before left the caret.
  EXPECT_EQ(memo->CurY(), 6);
}

TEST_F(ToolDialogsTest, NumberBoxesDropOtherCharactersWhenTypedAndPasted) {
  app::TNumberEdit box;
  box.show();
  QTest::keyClicks(&box, QStringLiteral("1a2:b3 x"));
  // Digits and the colon pass, while letters and blanks are dropped one by one as they are typed.
  EXPECT_EQ(box.text(), QStringLiteral("12:3"));
  QGuiApplication::clipboard()->setText(QStringLiteral("x7y,8"));
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  // Pasted text is filtered as well and not refused as a whole: "x7y,8" is reduced to "7,8" and
  // inserted at the caret.
  EXPECT_EQ(box.text(), QStringLiteral("12:37,8"));
  QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
  // Shift+Insert is a second way to paste and must pass the same filter. Nothing of "abc" is
  // allowed, so the box keeps its text.
  QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(box.text(), QStringLiteral("12:37,8"));
  // The extra characters are allowed in addition to the digits. They include x and the hexadecimal
  // letters, so "0xFF" can be typed while g is still dropped.
  box.SetExtraChars(QStringLiteral("ABCDEFabcdefx"));
  box.clear();
  QTest::keyClicks(&box, QStringLiteral("0xFFg"));
  EXPECT_EQ(box.text(), QStringLiteral("0xFF"));
}

TEST_F(ToolDialogsTest, GotoBookmarkPageListsMarkedRowsAndTheChosenPageComesBack) {
  memo->SetText(u"zero\r\n  one  \r\ntwo\r\nthree");
  memo->SetBookmark(1, 3);
  // SetLinemark takes no position and marks the caret's row, so the caret has to be on row 3
  // first.
  memo->SetTextCursor(0, 3, true);
  memo->SetLinemark();
  // The caret goes back to the top so that the later jump to row 3 is a visible move.
  memo->SetTextCursor(0, 0, true);
  {
    app::TGotoForm dialog(&form(), source());
    dialog.show();
    dialog.rbBookmark->click();
    // Two marked rows and the header make three items.
    ASSERT_EQ(dialog.ListBoxBookmarks->count(), 3);
    // The list shows lines counted from 1, with the blanks around the text removed, so row 1 with
    // "  one  " becomes "Line: 2 - one".
    EXPECT_EQ(dialog.ListBoxBookmarks->item(1)->text(), QStringLiteral("Line: 2 - one"));
    EXPECT_EQ(dialog.ListBoxBookmarks->item(2)->text(), QStringLiteral("Line: 4 - three"));
    // A bookmark and a line mark show pictures of their own; the header none.
    const auto picture = [&dialog](int row) { return dialog.ListBoxBookmarks->item(row)->icon().pixmap(16, 16).toImage(); };
    EXPECT_TRUE(dialog.ListBoxBookmarks->item(0)->icon().isNull());
    EXPECT_FALSE(picture(1).isNull());
    EXPECT_FALSE(picture(2).isNull());
    EXPECT_NE(picture(1), picture(2));
    // The pictures are compared as rendered 16 by 16 images, because QIcon has no comparison of
    // its own.
    EXPECT_EQ(picture(1), app::GotoListIcon(app::TGotoIconKind::Bookmark).pixmap(16, 16).toImage());
    EXPECT_EQ(picture(2), app::GotoListIcon(app::TGotoIconKind::Linemark).pixmap(16, 16).toImage());
    EXPECT_FALSE(dialog.btnGoto->isEnabled());  // the header row is selected
    dialog.ListBoxBookmarks->setCurrentRow(2);
    EXPECT_TRUE(dialog.btnGoto->isEnabled());
    QTest::mouseClick(dialog.btnGoto, Qt::LeftButton);
    EXPECT_EQ(memo->CurY(), 3);
    EXPECT_EQ(memo->CurX(), 0);
  }
  // The first dialog has left its scope by now; the page number 2 it stored is what makes the next
  // one open on bookmarks.
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"Search", u"GotoType", 0), 2);
  app::TGotoForm again(&form(), source());
  again.show();
  EXPECT_TRUE(again.rbBookmark->isChecked());
  EXPECT_TRUE(again.ListBoxBookmarks->isEnabled());
  EXPECT_FALSE(again.txtGotoLine->isEnabled());
  // Go on the header row closes and moves nothing.
  again.ListBoxBookmarks->setCurrentRow(0);
  // The header row keeps the Go button disabled, so a mouse click would do nothing; the handler is
  // called directly to reach this case.
  again.btnGotoClick();
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(memo->CurY(), 3);
}

TEST_F(ToolDialogsTest, GotoFunctionPageWithoutEntriesClosesWithoutMoving) {
  memo->SetText(u"alpha beta\r\ngamma");
  memo->SetTextCursor(2, 1, true);
  // The page is chosen when the dialog is built, so the setting has to be written first. The value
  // 0 means the functions page.
  app::SettingsIni->WriteInteger(u"Search", u"GotoType", 0);
  app::TGotoForm dialog(&form(), source());
  dialog.show();
  EXPECT_TRUE(dialog.rbFunctions->isChecked());
  // The token at the caret becomes the filter.
  EXPECT_EQ(dialog.EditFind->text(), QStringLiteral("gamma"));
  // This plain text has no functions, so Return below meets an empty list: the dialog closes and
  // the caret stays at column 2 of row 1.
  EXPECT_EQ(dialog.ListBoxFunctions->count(), 0);
  QTest::keyClick(dialog.EditFind, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(memo->CurY(), 1);
  EXPECT_EQ(memo->CurX(), 2);
}

TEST_F(ToolDialogsTest, InputQueryReturnsTheTextOnlyOnOk) {
  QString value = QStringLiteral("before");
  // The helper is set up before ShowInputQuery, which does not return until the query has been
  // answered.
  toolsWhenModal<app::TInputQ>([](app::TInputQ& query) {
    EXPECT_EQ(query.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(query.Prompt->text(), QStringLiteral("Say it"));
    EXPECT_EQ(query.btnOk->text(), QStringLiteral("OK"));
    // The box opens with the value passed in, so it is selected first and typing replaces it.
    query.Edit->selectAll();
    QTest::keyClicks(query.Edit, QStringLiteral("a1b2"));
    QTest::mouseClick(query.btnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(app::ShowInputQuery(QStringLiteral("Title"), QStringLiteral("Say it"), value, false, false));
  // Text typed before Cancel is thrown away and the caller's variable keeps its old value.
  EXPECT_EQ(value, QStringLiteral("before"));

  toolsWhenModal<app::TInputQ>([](app::TInputQ& query) {
    query.Edit->selectAll();
    QTest::keyClicks(query.Edit, QStringLiteral("a1b2"));
    QTest::mouseClick(query.btnOk, Qt::LeftButton);
  });
  EXPECT_TRUE(app::ShowInputQuery(QStringLiteral("Title"), QStringLiteral("Say it"), value, false, true));
  // The last argument limits the box to digits, so typing "a1b2" leaves "12".
  EXPECT_EQ(value, QStringLiteral("12"));

  toolsWhenModal<app::TInputQ>([](app::TInputQ& query) {
    // The fourth argument hides what is typed, as for a password.
    EXPECT_EQ(query.Edit->echoMode(), QLineEdit::Password);
    query.Edit->clear();
    QTest::keyClick(query.Edit, Qt::Key_Return);
  });
  EXPECT_TRUE(app::ShowInputQuery(QStringLiteral("Title"), QStringLiteral("Say it"), value, true, false));
  // An empty text confirmed with Return still counts as OK: the call returns true and overwrites
  // "12" with nothing.
  EXPECT_TRUE(value.isEmpty());
}

TEST_F(ToolDialogsTest, AboutBoxWithoutLanguageFile) {
  app::TAboutBox box(&form());
  EXPECT_EQ(box.windowTitle(), QStringLiteral(" About"));
  EXPECT_EQ(box.Version->text(), QStringLiteral("Version ") + app::ProgramVersion() + QStringLiteral(" (64-bit)"));
  // The build's project version, and no made-up address: a link only for an address the build set.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(app::ProgramVersion()).hasMatch())
      << app::ProgramVersion().toStdString();
  // The pointer is null exactly when the address is empty, so both must agree whichever way the
  // program was built.
  EXPECT_EQ(box.WebLink == nullptr, app::ProgramWebSite().isEmpty());
  EXPECT_EQ(box.MailLink == nullptr, app::ProgramSupportMail().isEmpty());
  if (box.WebLink != nullptr) {
    EXPECT_TRUE(box.WebLink->text().contains(app::ProgramWebSite().toHtmlEscaped()));
  }
  if (box.MailLink != nullptr) {
    EXPECT_TRUE(box.MailLink->text().contains(QStringLiteral("mailto:") + app::ProgramSupportMail()));
  }
  // This covers all labels of the box, so a sample address in any of them is noticed, not just in
  // the two links.
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains(QStringLiteral("example"))) << label->text().toStdString();
  }
  box.show();
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(ToolDialogsTest, TabWarningStopsForGoodOnlyWithItsBoxTicked) {
  // The setting is written explicitly, so the first warning does not depend on a stored value.
  app::SettingsIni->WriteBool(u"EditorMisc", u"NoTabsWarning", false);
  int shown = 0;
  toolsWhenModal<app::TTabCharsForm>([&](app::TTabCharsForm& warning) {
    ++shown;
    EXPECT_EQ(warning.lblTabNr->text(), QStringLiteral("7"));
    EXPECT_EQ(warning.lblLineNr->text(), QStringLiteral("3"));
    QTest::mouseClick(warning.btnOk, Qt::LeftButton);
  });
  app::ShowTabCharsWarning(&form(), 7, 3);
  EXPECT_EQ(shown, 1);
  // Closing the warning with OK alone leaves the setting off, so the next call shows it again.
  EXPECT_FALSE(app::SettingsIni->ReadBool(u"EditorMisc", u"NoTabsWarning", false));
  toolsWhenModal<app::TTabCharsForm>([&](app::TTabCharsForm& warning) {
    ++shown;
    warning.cbDontShow->setChecked(true);
    QTest::mouseClick(warning.btnOk, Qt::LeftButton);
  });
  // The box is ticked during this second showing, and its effect starts with the next call.
  app::ShowTabCharsWarning(&form(), 7, 3);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"EditorMisc", u"NoTabsWarning", false));
  app::ShowTabCharsWarning(&form(), 7, 3);  // no longer shown: nobody would answer it
  EXPECT_EQ(shown, 2);
}

TEST_F(ToolDialogsTest, EncodingChoiceFillsItsRowsAndAnUnsureDetectionAsks) {
  app::TAutoDetectForm choice;
  choice.FFileName = QStringLiteral("notes.txt");
  // An entry is split into name, first figure and second figure at "|" and "#". "Latin|10" lacks
  // the "#", so even its 10 is not shown.
  choice.FillList({QStringLiteral("UTF-8|90#80"), QStringLiteral("Latin|10"), QStringLiteral("Plain")});
  choice.show();
  EXPECT_EQ(choice.windowTitle(), QStringLiteral("Auto Detect - notes.txt"));
  ASSERT_EQ(choice.TntListView1->topLevelItemCount(), 3);
  EXPECT_EQ(toolsCell(*choice.TntListView1, 0, 0), QStringLiteral("UTF-8"));
  EXPECT_EQ(toolsCell(*choice.TntListView1, 0, 1), QStringLiteral("90"));
  EXPECT_EQ(toolsCell(*choice.TntListView1, 0, 2), QStringLiteral("80"));
  EXPECT_EQ(toolsCell(*choice.TntListView1, 1, 1), QString());  // no "#": the name alone
  EXPECT_EQ(toolsCell(*choice.TntListView1, 2, 2), QString());
  EXPECT_EQ(choice.FEncodingName, QStringLiteral("UTF-8"));  // the first row is chosen

  // The names come from the character set table, so that the chosen name can be turned back into
  // its code page.
  const QString russian = QString::fromStdU16String(unitCharsetMap::CodePageToCharsetName(1251));
  const QString western = QString::fromStdU16String(unitCharsetMap::CodePageToCharsetName(1252));
  TElWideStringList candidates;
  candidates.Add((russian + QStringLiteral("|60#40")).toStdU16String());
  candidates.Add((western + QStringLiteral("|40#30")).toStdU16String());
  std::uint32_t codePage = 1251;
  app::ChooseDetectedCodePageHandler = nullptr;  // the dialog itself asks
  toolsWhenModal<app::TAutoDetectForm>([](app::TAutoDetectForm& asked) {
    EXPECT_EQ(asked.windowTitle(), QStringLiteral("Auto Detect - file.txt"));
    asked.TntListView1->setCurrentItem(asked.TntListView1->topLevelItem(1));
    QTest::mouseClick(asked.btnOk, Qt::LeftButton);
  });
  // The code page goes in as the detected value and comes back as the chosen one: picking the
  // second row turns 1251 into 1252. The title shows the file name without its folder.
  form().LinesDetectCP(codePage, candidates, "/some/folder/file.txt");
  EXPECT_EQ(codePage, 1252u);
  // Cancel keeps the detected code page.
  toolsWhenModal<app::TAutoDetectForm>([](app::TAutoDetectForm& asked) { QTest::mouseClick(asked.btnCancel, Qt::LeftButton); });
  // The value passed in is now 1252, while the first row of the list stands for 1251. Cancel must
  // therefore not take over the selected row.
  form().LinesDetectCP(codePage, candidates, "/some/folder/file.txt");
  EXPECT_EQ(codePage, 1252u);
  // A sure detection asks nothing (a question now would stay unanswered and fail the test).
  TElWideStringList sure;
  // The second candidate has 0 for both figures, so there is no real choice to offer. The earlier
  // pair, 60#40 against 40#30, did lead to the question.
  sure.Add((russian + QStringLiteral("|90#80")).toStdU16String());
  sure.Add((western + QStringLiteral("|0#0")).toStdU16String());
  form().LinesDetectCP(codePage, sure, "/x/file.txt");
  EXPECT_EQ(codePage, 1252u);
}

TEST_F(ToolDialogsTest, RightToLeftDialogTakesTheCaretRowAndReplacesIt) {
  memo->SetText(u"first\r\nsecond row\r\nthird");
  memo->SetTextCursor(3, 1, true);
  app::TRTLForm dialog;
  app::PrepareRTLForm(dialog, *memo);
  EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("second row"));
  // The caret keeps its place within the row, offset 3, when the text is taken over.
  EXPECT_EQ(dialog.Memo1->textCursor().position(), 3);
  EXPECT_EQ(dialog.Memo1->layoutDirection(), Qt::RightToLeft);
  // Preparing the dialog also selects the whole row in the editor. Applying it later replaces that
  // selection, so the selection must not change in between.
  EXPECT_EQ(memo->GetSelectionText(), u"second row");
  dialog.Memo1->setPlainText(QStringLiteral("שלום"));
  app::ApplyRTLForm(dialog, *memo);
  EXPECT_EQ(memo->GetText(), u"first\r\nשלום\r\nthird");
  // A single undo brings the old row back, so the replacement has to be recorded as one step.
  memo->Undo();
  EXPECT_EQ(memo->GetText(), u"first\r\nsecond row\r\nthird");
  // With a selection, the selected text.
  memo->SetSelection(0, 0, 3, 2);
  app::TRTLForm selected;
  app::PrepareRTLForm(selected, *memo);
  // The selection runs from the start to offset 3 of row 2, hence "thi". The editor's CR LF pairs
  // read as plain line feeds in the text box.
  EXPECT_EQ(selected.Memo1->toPlainText(), QStringLiteral("first\nsecond row\nthi"));
}

// Ctrl+G, a number, Enter, as a user types them into the window: the caret goes to that line,
// whichever page the dialog showed last, in a file whose function list is not empty.
TEST_F(ToolDialogsTest, ANumberTypedIntoGoToGoesToThatLineWhicheverPageWasLast) {
  QByteArray source;
  for (int i = 1; i <= 20; ++i) {
    source += "int function" + QByteArray::number(i) + "() {\n  return " + QByteArray::number(i) + ";\n}\n";
  }
  const QString path = write(QStringLiteral("docs/t.cpp"), source);
  // A fresh installation's highlighters, so that the file has its function list.
  const QString shipped = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");
  for (const QString& name : {QStringLiteral("Syntax/_list.ver"), QStringLiteral("Syntax/Cpp.syx"),
                              QStringLiteral("Wexo.defaults.ini")}) {
    // QFile::copy creates no folders, so the target folder is made first.
    QDir().mkpath(QFileInfo(settingsFolder() + QLatin1Char('/') + name).absolutePath());
    ASSERT_TRUE(QFile::copy(shipped + QLatin1Char('/') + name, settingsFolder() + QLatin1Char('/') + name)) << name.toStdString();
  }
  // The window from SetUp was created before these files existed, so it is dropped and a new one
  // is built that can load them.
  FForm.reset();
  form().show();
  ASSERT_TRUE(form().OpenDocument(path, 50001, false, false, false, false, {}, false));
  TQXMemo* editor = form().GetMemoControl(-1);
  ASSERT_NE(editor, nullptr);
  int count = 0;
  // The function list fills while events are served, so it is polled until all 20 are there. The
  // count lives outside the lambda so that a timeout can report how far it got.
  ASSERT_TRUE(test::serveUntil([editor, &count] {
    TElWideStringList functions;
    editor->GetFunctionList(functions);
    count = functions.Count();
    return count == 20;
  }, std::chrono::seconds(10))) << count << " " << QString::fromStdU16String(editor->SyntaxType()).toStdString();

  struct Case {
    int Page;  // the page the dialog showed last: 0 functions, 1 line, 2 bookmarks
    const char* Typed;
    int Row, Column;
  };
  // Each of the three pages is tried as the last one shown. "7:3" adds a column, giving row 6 and
  // offset 2.
  const Case cases[] = {{0, "40", 39, 0}, {2, "40", 39, 0}, {1, "40", 39, 0}, {0, "7:3", 6, 2}, {2, "12", 11, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Page) + " " + c.Typed);
    app::SettingsIni->WriteInteger(u"Search", u"GotoType", c.Page);
    // Starting from the top each time makes sure that the caret position below comes from this
    // jump and not from the one before.
    editor->SetTextCursor(0, 0, true);
    // The window has the keyboard again, as the desktop gives it back after a dialog.
    form().activateWindow();
    // Keys are sent to the window and not to a widget, so the window has to be active and the
    // editor focused before Ctrl+G.
    ASSERT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
    editor->setFocus(Qt::OtherFocusReason);
    bool shown = false;
    toolsWhenModal<app::TGotoForm>([&](app::TGotoForm& dialog) {
      shown = true;
      // The keys go to the dialog's window handle and reach whatever has the focus. Sending them
      // straight to the line box would hide the very case tested, where the digits must arrive
      // there from another page without a click.
      for (const char* key = c.Typed; *key != 0; ++key) QTest::keyClick(dialog.windowHandle(), *key);
      QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    });
    QTest::keyClick(form().windowHandle(), Qt::Key_G, Qt::ControlModifier);
    // The key press does not return before the dialog has closed, so the result can be checked
    // right away.
    EXPECT_TRUE(shown);
    EXPECT_EQ(editor->CurY(), c.Row);
    EXPECT_EQ(editor->CurX(), c.Column);
    EXPECT_EQ(app::SettingsIni->ReadInteger(u"Search", u"GotoType", -1), 1) << "the line page is the one used";
  }
}

TEST_F(ToolDialogsTest, WindowActionsOpenTheDialogs) {
  form().show();
  // The window needs its first page and editor before FMemo can be used, and both appear while
  // events are served.
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  form().FMemo->SetText(u"one two\r\nthree");
  app::TActions* actions = form().ActionList();
  bool counted = false;
  toolsWhenModal<app::TWordCountForm>([&](app::TWordCountForm& dialog) {
    // The count is started by hand, so the handler need not wait for the one that follows shortly
    // after showing.
    dialog.CountWithFeedback(false);
    counted = toolsCell(*dialog.ListView2, 0, 1) == QStringLiteral("3");
    // Closing the dialog ends its event loop; without this, Execute below would not return.
    dialog.accept();
  });
  EXPECT_TRUE(actions->Execute("WordCountAction"));
  // The flag also shows that the handler ran at all, since it stays false if no dialog appears.
  EXPECT_TRUE(counted);

  EXPECT_EQ(actions->Action("GotoAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  toolsWhenModal<app::TGotoForm>([](app::TGotoForm& dialog) {
    dialog.rbLine->click();
    QTest::keyClicks(dialog.txtGotoLine, QStringLiteral("2:3"));
    QTest::mouseClick(dialog.btnGoto, Qt::LeftButton);
  });
  EXPECT_TRUE(actions->Execute("GotoAction"));
  // "2:3" names line and column from 1, which is row 1 and offset 2 in the editor.
  EXPECT_EQ(form().FMemo->CurY(), 1);
  EXPECT_EQ(form().FMemo->CurX(), 2);
}

}  // namespace
}  // namespace wexo
