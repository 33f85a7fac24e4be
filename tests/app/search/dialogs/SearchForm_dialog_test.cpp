// The modal find dialog as the user drives it: what it takes from the selection and the
// settings, its keys, the options a regular expression leaves out, which of the window's
// searches each button starts, and what it keeps for the next time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/search/dialogs/SearchForm.h"
#include "app/search/engine/FindTexts.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/search/thread/WindowSearch.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::TSearchForm;

// Runs the find dialog over a live main window and checks which search each button starts and what
// is left behind. The Ctrl+F test goes through the real modal loop and answers the dialog from a
// timer. The others call start() for an editor with known text and then open() for a dialog
// without a loop, which they drive step by step. Outcomes are read from the window's FFindText,
// FReplaceText, FFindOptions and FAdvSearchOpt, and from the settings that carry choices over to
// the next dialog. Searches that run on after the click are awaited with searchEnds().
class SearchFormTest : public test::MainWindowFixture {
protected:
  // The window is not shown here. That is left to start(), so a test can write Wexo.ini first, as
  // the Ctrl+F test does.
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::filesystem::path shipped =
        std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
  }

  // The wait is checked with EXPECT because gtest's ASSERT macros return without a value and do
  // not compile in a function that returns a reference.
  TQXMemo& start(const std::u16string& text) {
    form().resize(800, 500);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    form().FMemo->SetText(text);
    return *form().FMemo;
  }
  // A dialog shown without its own event loop, so that the test can go on driving it.
  TSearchForm& open() {
    // The new dialog is built before the assignment destroys the old one. A test that opens a
    // second dialog therefore resets FDialog first, so that the old one is gone before the new one
    // reads the settings. The reference returned is valid only until that reset.
    FDialog = std::make_unique<TSearchForm>(form(), &form());
    FDialog->show();
    return *FDialog;
  }
  // Clicks 8 pixels from the left edge, on the box's mark, because the middle of a widget
  // stretched by its layout may lie beyond its text.
  static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
  bool searchEnds() {
    return test::serveUntil([this] { return !form().SearchRunning(); });
  }
  void TearDown() override {
    // The dialog works on the window it was built with, so it has to go before the base fixture
    // takes the window down.
    FDialog.reset();
    MainWindowFixture::TearDown();
  }

  std::unique_ptr<TSearchForm> FDialog;
};

TEST_F(SearchFormTest, CtrlFOpensTheDialogWhenTheUserPrefersItWithTheSelectionAsFindText) {
  // ModalSearch=1 chooses the dialog over the search panel. The stored replace text "gone" is
  // there to show that a selection keeps the replace box empty without losing the history.
  write(QStringLiteral("config/Wexo/Wexo.ini"), QByteArray("[FindReplace]\r\nModalSearch=1\r\n[Find]\r\nReplaceMRU=gone\r\n"));
  TQXMemo& memo = start(u"alpha beta\r\ngamma");
  // Positions are column, then row: columns 6 to 10 of row 0 are "beta", after the six characters
  // of "alpha ".
  memo.SetSelection(6, 0, 10, 0);
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
  memo.setFocus(Qt::OtherFocusReason);
  form().ActionList()->UpdateAll();

  QString find;
  QString replace;
  QString caption;
  QString button;
  bool seen = false;
  // The dialog runs its own loop: a timer looks for it there and answers it.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, &form(), [&] {
    auto* dialog = qobject_cast<TSearchForm*>(QApplication::activeModalWidget());
    // The timer keeps firing every 20 ms, both before the dialog is up and after it has been
    // answered, so only the first tick that finds it may act.
    if (dialog == nullptr || seen) return;
    seen = true;
    // The values are copied out because the dialog may no longer exist when the checks run after
    // the loop.
    find = dialog->cboFind->currentText();
    replace = dialog->cboReplace->currentText();
    caption = dialog->windowTitle();
    button = dialog->btnFindAll->text();
    // Cancel ends the dialog's loop. Without it the key click below would not return.
    dialog->btnCancel->click();
  });
  answer.start(20);
  // Returns only after the dialog has closed, so the timer has filled in all the values by the
  // next line.
  QTest::keyClick(form().windowHandle(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(seen) << "Ctrl+F opened the dialog";
  EXPECT_EQ(find, QStringLiteral("beta"));
  EXPECT_EQ(replace, QString());
  EXPECT_EQ(caption, QStringLiteral("Find"));
  EXPECT_EQ(button, QStringLiteral("Find &All")) << "the language file's caption";
  EXPECT_FALSE(form().SearchPanel->isVisible()) << "the dialog, not the panel";
  EXPECT_EQ(app::SettingsIni->ReadString(u"Find", u"ReplaceMRU", u""), u"gone") << "written at the close";
  // With a default of false, true shows that the scope was written at the close, even though the
  // dialog was cancelled.
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"Find", u"Global", false));
}

TEST_F(SearchFormTest, TabCopiesTheFindTextIntoAnEmptyReplaceBox) {
  start(u"text");
  TSearchForm& dialog = open();
  EXPECT_FALSE(dialog.btnFind->isEnabled()) << "nothing to find yet";
  EXPECT_FALSE(dialog.btnCount->isEnabled());
  QTest::keyClicks(dialog.cboFind->lineEdit(), QStringLiteral("abc"));
  EXPECT_TRUE(dialog.btnFind->isEnabled());
  EXPECT_TRUE(dialog.btnCount->isEnabled());
  // Tab is sent to the find box's line edit, where the copying happens, and the replace box is
  // still empty at this point.
  QTest::keyClick(dialog.cboFind->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(dialog.cboReplace->currentText(), QStringLiteral("abc"));
  // A replace text the user wrote stays.
  dialog.cboReplace->setEditText(QStringLiteral("mine"));
  QTest::keyClick(dialog.cboFind->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(dialog.cboReplace->currentText(), QStringLiteral("mine"));
}

TEST_F(SearchFormTest, RegularExpressionLeavesOutTheOtherOptionsAndPreserveCaseMatchCase) {
  start(u"text");
  TSearchForm& dialog = open();
  // In plain mode a tab is held in the box as a pair of characters, the find marker and the tab
  // mark. Turning the expression on rewrites the pair as a backslash and t, and turning it off
  // restores the pair.
  const QString tab = QString(QChar(search::kFindMarker)) + QChar(search::kTabMarkerMark);
  dialog.cboFind->setEditText(QStringLiteral("a") + tab);
  dialog.cboReplace->setEditText(tab);
  tick(dialog.cbPreserveCase);
  ASSERT_TRUE(dialog.cbPreserveCase->isChecked());
  EXPECT_TRUE(dialog.cbMatchCase->isEnabled()) << "only the expression's toggle decides";
  // Cleared by hand so that the true expected below can only come from the click on the expression
  // box.
  form().FFindNew = false;
  tick(dialog.cbRegEx);
  EXPECT_TRUE(form().FFindNew);
  EXPECT_FALSE(dialog.cbMatchCase->isEnabled());
  for (QCheckBox* box : {dialog.cbPreserveCase, dialog.cbMatchWord, dialog.cbSkipTags, dialog.cbSkipStrings, dialog.cbSkipComments}) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }
  EXPECT_TRUE(dialog.cbUp->isEnabled());
  EXPECT_EQ(dialog.cboFind->currentText(), QStringLiteral("a\\t"));
  EXPECT_EQ(dialog.cboReplace->currentText(), QStringLiteral("\\t"));
  // The same choice is kept in two places, FFindOptions and FAdvSearchOpt, and both have to follow
  // the box in either direction.
  EXPECT_TRUE(form().FFindOptions.Has(TQXFindOption::frRegExp));
  EXPECT_TRUE(form().FAdvSearchOpt.bRegular);

  tick(dialog.cbRegEx);
  EXPECT_EQ(dialog.cboFind->currentText(), QStringLiteral("a") + tab);
  EXPECT_TRUE(dialog.cbMatchWord->isEnabled());
  // The ticks are the same as before the first click, when Match case was still enabled. The rule
  // that Preserve case rules it out is applied when the expression is toggled, not when Preserve
  // case itself is ticked.
  EXPECT_FALSE(dialog.cbMatchCase->isEnabled()) << "Preserve case is still checked";
  EXPECT_FALSE(form().FFindOptions.Has(TQXFindOption::frRegExp));
  EXPECT_FALSE(form().FAdvSearchOpt.bRegular);
}

TEST_F(SearchFormTest, CountLeavesTheDialogOpen) {
  start(u"ab Ab ab");
  TSearchForm& dialog = open();
  dialog.cboFind->setEditText(QStringLiteral("ab"));
  // Matching case makes the total tell: "ab Ab ab" has 2 hits with it and 3 without.
  tick(dialog.cbMatchCase);
  QTest::mouseClick(dialog.btnCount, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(form().FFindText, QStringLiteral("ab"));
  EXPECT_TRUE(form().FAdvSearchOpt.bCase) << "the options were stored first";
  ASSERT_TRUE(searchEnds());
  // HasCount is asserted first, because LastCount means something only once a count has arrived.
  ASSERT_TRUE(form().Search().HasCount);
  EXPECT_EQ(form().Search().LastCount.Total, 2);
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SearchFormTest, FindTakesTheTextAndOptionsClosesAndIsRememberedNextTime) {
  TQXMemo& memo = start(u"one\r\ntwo");
  memo.SetSelection(0, 0, 3, 1);  // two rows: not a find text
  TSearchForm& dialog = open();
  EXPECT_EQ(dialog.cboFind->currentText(), QString());
  QTest::keyClicks(dialog.cboFind->lineEdit(), QStringLiteral("two"));
  dialog.cboReplace->setEditText(QStringLiteral("left"));
  // A value set beforehand, so that the empty text expected later proves that Find clears it. The
  // "left" in the replace box is still kept for the next dialog.
  form().FReplaceText = QStringLiteral("before");
  tick(dialog.cbMatchCase);
  tick(dialog.cbUp);
  dialog.rbCursor->setChecked(true);
  // Return in the find box acts as Find: the dialog is accepted and the hit is already selected
  // when the call returns.
  QTest::keyClick(dialog.cboFind->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(form().FFindText, QStringLiteral("two"));
  EXPECT_EQ(form().FReplaceText, QString()) << "Find forgets the replace text";
  EXPECT_TRUE(form().FAdvSearchOpt.bCase);
  EXPECT_TRUE(form().FFindOptions.Has(TQXFindOption::frCase));
  EXPECT_EQ(memo.GetSelectionText(), u"two") << "the hit is selected";
  FDialog.reset();
  // A selected hit would become the next dialog's find text and empty its replace box.
  memo.ClearSelection(true);

  // The next dialog shows what this one kept.
  app::SettingsIni->WriteBool(u"Find", u"RegEx", true);
  TSearchForm& again = open();
  EXPECT_EQ(again.cboFind->currentText(), QStringLiteral("two"));
  EXPECT_EQ(again.cboReplace->currentText(), QStringLiteral("left"));
  EXPECT_TRUE(again.cbMatchCase->isChecked());
  EXPECT_TRUE(again.cbUp->isChecked());
  EXPECT_TRUE(again.rbCursor->isChecked());
  EXPECT_FALSE(again.rbGlobal->isChecked());
  EXPECT_TRUE(again.cbRegEx->isChecked());
  EXPECT_FALSE(again.cbMatchWord->isEnabled()) << "a stored expression runs its click";
  EXPECT_TRUE(form().FAdvSearchOpt.bRegular);
  again.btnCancel->click();
  EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(SearchFormTest, FindAllAndReplaceAllUseTheScopeAndClose) {
  TQXMemo& memo = start(u"ab ab ab");
  // The caret stands at column 3, just before the second "ab". From there two hits are replaced
  // and the first stays, while the whole text would have given "X X X".
  memo.SetTextCursor(3, 0, true);
  TSearchForm& dialog = open();
  dialog.cboFind->setEditText(QStringLiteral("ab"));
  dialog.cboReplace->setEditText(QStringLiteral("X"));
  dialog.rbCursor->setChecked(true);
  QTest::mouseClick(dialog.btnReplaceAll, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(memo.GetText(), u"ab X X") << "from the caret";
  EXPECT_TRUE(form().FAdvSearchOpt.bFromCursor);
  FDialog.reset();

  TSearchForm& listing = open();
  listing.cboFind->setEditText(QStringLiteral("X"));
  QTest::mouseClick(listing.btnFindAll, Qt::LeftButton);
  EXPECT_FALSE(listing.isVisible());
  EXPECT_EQ(form().FFindText, QStringLiteral("X"));
  // This dialog's scope buttons were not touched, so the value comes from what the Replace All
  // dialog stored when it closed.
  EXPECT_TRUE(form().FAdvSearchOpt.bFromCursor) << "the scope the last dialog left";
  ASSERT_TRUE(searchEnds());
  // Tells a listing from a count, since both go through the window's search with the same text.
  EXPECT_FALSE(form().FAdvSearchOpt.bCount);
}

TEST_F(SearchFormTest, ReplaceWithoutAHitClosesWithoutThePrompt) {
  start(u"nothing here");
  TSearchForm& dialog = open();
  dialog.cboFind->setEditText(QStringLiteral("absent"));
  dialog.cboReplace->setEditText(QStringLiteral("y"));
  // Return in the replace box starts Replace, not Find. The check on FReplaceText shows the
  // difference, as Find would have left it empty.
  QTest::keyClick(dialog.cboReplace->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(form().FFindText, QStringLiteral("absent"));
  EXPECT_EQ(form().FReplaceText, QStringLiteral("y"));
  // With no hit there is nothing to ask about, so the prompt window is not created.
  EXPECT_TRUE(form().FReplaceToolWindow.isNull());
}

}  // namespace
}  // namespace wexo
