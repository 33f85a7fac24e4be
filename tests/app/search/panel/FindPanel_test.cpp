// The find and replace rows as the user drives them: Ctrl+F and Ctrl+R with and without a
// selection, the keys of the boxes, the RegEx toggle, hex texts, the actions' enabled rules,
// and the histories and toggles that survive a restart only when the panel was used.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/search/engine/FindTexts.h"
#include "app/search/panel/FindPanel.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/search/panel/HistoryList.h"
#include "app/search/thread/WindowSearch.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::TFindPanel;

// Drives the main window's find and replace rows, its quick-find bar and its modal find dialog
// with key presses and mouse clicks, then checks the boxes, the editor's selection and text, and
// the stored settings. A test may first write a settings file; start() then shows the window,
// fills the editor and gives it the keyboard. press() and type() send keys to the window rather
// than to a widget, so shortcuts and focus take part. Restart tests close the window, which stores
// the settings, reset FForm and call start() again for a new one.
const QString kPanelTabMarker = QString(QChar(search::kFindMarker)) + QChar(search::kTabMarkerMark);

// Gives the text as a UTF-16 little-endian file with its mark: the letter A becomes 41 00 after FF
// FE. The length 2 is passed so that just the two mark bytes are taken.
QByteArray panelSettingsBytes(std::u16string_view text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const char16_t c : text) {
    bytes.append(static_cast<char>(c & 0xFF));
    bytes.append(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Adds the language file, the settings file and keyboard helpers to the window fixture. Settings
// must be written before start(), so that the window finds them when it is built.
class FindPanelTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The shipped English texts: the panel's captions come from them.
    const std::filesystem::path shipped =
        std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    // A fatal failure in SetUp keeps GoogleTest from running the test body, which would otherwise
    // compare captions that were never loaded.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
  }

  void writeSettings(std::u16string_view text) { write(QStringLiteral("config/Wexo/Wexo.ini"), panelSettingsBytes(text)); }
  QString settingsText() {
    QFile file(settingsFolder() + QStringLiteral("/Wexo.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString text;
    // Starts behind the two mark bytes and joins each low and high byte to one unit. The casts to
    // unsigned char keep bytes from 80 upward from being sign-extended, and an odd last byte is
    // left out.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
      text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8))));
    }
    return text;
  }

  // The window shown and active with its start document's editor holding the keyboard.
  TQXMemo& start(const std::u16string& text) {
    form().resize(800, 500);
    form().show();
    // The start document appears only after events have been served; FMemo must not be used before
    // that.
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    TQXMemo& memo = *form().FMemo;
    memo.SetText(text);
    form().activateWindow();
    // A widget gets the keyboard focus only in the active window, so activation is awaited before
    // the focus is set.
    EXPECT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
    memo.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(test::serveUntil([&] { return memo.hasFocus(); }, std::chrono::seconds(10)));
    form().ActionList()->UpdateAll();
    return memo;
  }
  TFindPanel& panel() { return *form().FFindPanel; }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The shortcut of a disabled action does not fire, so the enabled states are brought up to
    // date before each key.
    form().ActionList()->UpdateAll();
    QTest::keyClick(form().windowHandle(), static_cast<Qt::Key>(key), modifiers);
  }
  QLineEdit* findEdit() { return panel().cboFind->lineEdit(); }
  /** Types through the window, a key at a time, as the keyboard does. */
  static void type(QWindow* window, const QString& text) {
    // toLatin1 gives 0 for characters outside Latin-1, so only Latin-1 text can be typed this way.
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  }
  void type(const QString& text) { type(form().windowHandle(), text); }
};

TEST_F(FindPanelTest, CtrlFTakesAOneRowSelectionAndCtrlRShowsBothRows) {
  TQXMemo& memo = start(u"foo bar\r\nbaz qux");
  // This text is there to be displaced: Ctrl+F with a selection empties the replace box, and the
  // old text must turn up in its history.
  panel().cboReplace->setEditText(QStringLiteral("old"));
  // Columns 4 to 7 of row 0 hold "bar"; the end column lies behind the last character.
  memo.SetSelection(4, 0, 7, 0);
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(form().SearchPanel->isVisible());
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("bar"));
  EXPECT_EQ(panel().cboReplace->currentText(), QString()) << "the replace box is emptied";
  EXPECT_FALSE(panel().ToolBarReplace->isVisible());
  EXPECT_TRUE(panel().ToolBarFind->isVisible());
  EXPECT_TRUE(test::serveUntil([this] { return findEdit()->hasFocus(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(form().FFindNew);
  EXPECT_TRUE(panel().btnFindNext->isEnabled());
  EXPECT_FALSE(panel().btnReplace->isEnabled()) << "nothing to replace with";
  // The language file's captions and hints are on the panel.
  EXPECT_EQ(panel().btnFindNext->text(), QStringLiteral("Next"));
  EXPECT_FALSE(panel().cbCase->toolTip().isEmpty());
  EXPECT_EQ(panel().btnFindNext->width(), panel().btnReplace->width());
  // The text that was in the replace box joined its history before it was emptied.
  EXPECT_EQ(panel().cboReplace->History(), (search::THistoryItems{u"old"}));

  // Two rows selected: the newest history items are shown instead.
  memo.setFocus(Qt::OtherFocusReason);
  // The selection runs from row 0 into row 1, so it is not taken as the find text.
  memo.SetSelection(0, 0, 3, 1);
  panel().cboFind->setEditText(QStringLiteral("typed"));
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(panel().ToolBarReplace->isVisible());
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("typed"));
  EXPECT_EQ(panel().cboFind->History(), (search::THistoryItems{u"typed"})) << "a shown text joins only when it is taken";
  // The box was emptied by Ctrl+F, so "old" can only have come back from the history.
  EXPECT_EQ(panel().cboReplace->currentText(), QStringLiteral("old"));
}

// The keys as the keyboard gives them: through the window, where its shortcuts could take them
// first, to whatever holds the focus.
TEST_F(FindPanelTest, KeysOfTheBoxesFindReplaceAndHide) {
  TQXMemo& memo = start(u"one two one");
  press(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(test::serveUntil([this] { return findEdit()->hasFocus(); }, std::chrono::seconds(10)));
  // The spies show that Enter works through the buttons: a press counts when the button reports a
  // click.
  QSignalSpy next(panel().btnFindNext, &QToolButton::clicked);
  QSignalSpy replace(panel().btnReplace, &QToolButton::clicked);

  // Enter with nothing to find does nothing.
  press(Qt::Key_Return);
  EXPECT_EQ(next.count(), 0);
  // Cleared by hand so that the check after typing proves the change of text set it again.
  form().FFindNew = false;
  type(QStringLiteral("one"));
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("one"));
  EXPECT_TRUE(form().FFindNew) << "a changed text starts a new search";
  EXPECT_TRUE(panel().btnCount->isEnabled());
  press(Qt::Key_Return);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(memo.GetSelectionText(), u"one");

  // Tab goes to the replace box while the replace row shows; Enter there replaces.
  press(Qt::Key_Tab);
  EXPECT_TRUE(panel().cboReplace->hasFocus());
  type(QStringLiteral("1"));
  EXPECT_TRUE(panel().btnReplaceAll->isEnabled());
  press(Qt::Key_Return);
  EXPECT_EQ(replace.count(), 1);
  // Enter in the replace box replaces the hit the search had selected, and the second "one" stays
  // as it was.
  EXPECT_EQ(memo.GetText(), u"1 two one");

  // Esc in either box hides the panel, keeps what it holds and gives the text the keyboard.
  press(Qt::Key_Escape);
  EXPECT_FALSE(form().SearchPanel->isVisible());
  EXPECT_TRUE(test::serveUntil([&memo] { return memo.hasFocus(); }, std::chrono::seconds(10)));
  // The hit the search selected would become the find text and empty the replace box.
  form().FMemo->ClearSelection(true);
  // With no selection, opening the find row alone leaves both boxes as they were. The checks after
  // the second Esc depend on that.
  form().ShowSearchPanel(false);
  ASSERT_TRUE(test::serveUntil([this] { return findEdit()->hasFocus(); }, std::chrono::seconds(10)));
  press(Qt::Key_Escape);
  EXPECT_FALSE(form().SearchPanel->isVisible());
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("one"));
  EXPECT_EQ(panel().cboReplace->currentText(), QStringLiteral("1"));
}

// A user's round: Ctrl+F, a word, Enter selects the first hit and Enter the next, Shift+Enter
// goes back, Escape returns to the text, and typing replaces the selected hit.
TEST_F(FindPanelTest, EnterFindsShiftEnterGoesBackEscapeReturnsToTheText) {
  TQXMemo& memo = start(u"alpha beta\r\nbeta gamma beta");
  memo.SetTextCursor(0, 0, true);
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(test::serveUntil([this] { return findEdit()->hasFocus(); }, std::chrono::seconds(10)));
  // Typing over a full selection replaces whatever the box was filled with on opening.
  findEdit()->selectAll();
  type(QStringLiteral("beta"));
  // Writes the selection as start column, start row, end column, end row. The hits of "beta" are
  // 6,0-10,0 in the first row and 0,1-4,1 and 11,1-15,1 in the second.
  const auto selection = [&memo] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.OrderedSelection(sx, sy, ex, ey);
    return std::to_string(sx) + "," + std::to_string(sy) + "-" + std::to_string(ex) + "," + std::to_string(ey);
  };
  press(Qt::Key_Return);
  EXPECT_EQ(selection(), "6,0-10,0");
  // Qt gives the keypad's Enter a key code of its own, so it is tested besides Return.
  press(Qt::Key_Enter);  // the keypad's Enter
  EXPECT_EQ(selection(), "0,1-4,1");
  press(Qt::Key_Return);
  EXPECT_EQ(selection(), "11,1-15,1");
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(selection(), "0,1-4,1");
  // The steps stay between the first and the last hit, so there is no reason to ask about going on
  // from the other end.
  EXPECT_TRUE(FPrompts.isEmpty());
  press(Qt::Key_Escape);
  ASSERT_TRUE(test::serveUntil([&memo] { return memo.hasFocus(); }, std::chrono::seconds(10)));
  // The second hit is still selected after Escape, so the first typed letter replaces it and the
  // rest follows.
  type(QStringLiteral("BETA"));
  EXPECT_EQ(memo.GetText(), u"alpha beta\r\nBETA gamma beta");
}

// The editor's quick-find bar: Enter steps to the next hit, Shift+Enter back, Escape closes it
// and gives the text the keyboard.
TEST_F(FindPanelTest, TheQuickFindBarTakesEnterShiftEnterAndEscapeFromTheKeyboard) {
  TQXMemo& memo = start(u"one two one two one");
  memo.SetTextCursor(0, 0, true);
  press(Qt::Key_E, Qt::ControlModifier);
  // The bar is looked up by object name below the editor, since it belongs to the editor and not
  // to the find panel.
  QWidget* bar = memo.findChild<QWidget*>(QStringLiteral("QFindForm"));
  ASSERT_NE(bar, nullptr);
  auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("txtFind"));
  ASSERT_TRUE(test::serveUntil([edit] { return edit->hasFocus(); }, std::chrono::seconds(10)));
  edit->clear();
  type(QStringLiteral("two"));
  ASSERT_TRUE(test::serveUntil([&memo] { return memo.GetSelectionText() == u"two"; }, std::chrono::seconds(10)));
  // In "one two one two one" the word "two" starts at columns 4 and 12, so the start column alone
  // tells the two hits apart.
  const auto column = [&memo] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.OrderedSelection(sx, sy, ex, ey);
    return sx;
  };
  EXPECT_EQ(column(), 4);
  press(Qt::Key_Return);
  ASSERT_TRUE(test::serveUntil([&] { return column() == 12; }, std::chrono::seconds(10)));
  press(Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(test::serveUntil([&] { return column() == 4; }, std::chrono::seconds(10)));
  press(Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(test::serveUntil([&memo] { return memo.hasFocus(); }, std::chrono::seconds(10)));
}

// The modal find dialog, as the keyboard drives it: Enter finds and closes; Shift+Enter finds
// the other way.
TEST_F(FindPanelTest, TheFindDialogFindsOnEnterAndBackwardOnShiftEnter) {
  // With this setting Ctrl+F opens the modal dialog instead of showing the panel.
  writeSettings(u"[FindReplace]\r\nModalSearch=1\r\n");
  TQXMemo& memo = start(u"x one y one z");
  memo.SetTextCursor(0, 0, true);
  // Keys for the dialog once it shows (it runs its own loop inside the key that opened it).
  QTimer keys;
  // Must be called before the key that opens the dialog: that press returns only after the dialog
  // has closed, so the typing has to come from a timer that fires inside the dialog's own loop.
  const auto typeInto = [this, &keys](const QString& text, Qt::KeyboardModifiers modifiers) {
    // Drops the connection of the earlier call; otherwise the second use would also run the first
    // one's keys.
    keys.disconnect();
    keys.setInterval(10);
    QObject::connect(&keys, &QTimer::timeout, &form(), [this, &keys, text, modifiers] {
      auto* dialog = form().findChild<QDialog*>(QStringLiteral("SearchForm"));
      // The dialog is not up yet: the timer keeps running and tries again 10 ms later.
      if (dialog == nullptr || !dialog->isVisible()) return;
      // Stopped before the wait below, which serves events and would let the timer start this
      // function again inside itself.
      keys.stop();
      auto* box = dialog->findChild<QComboBox*>(QStringLiteral("cboFind"));
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(test::serveUntil([box] { return box->hasFocus(); }, std::chrono::seconds(10)));
      box->lineEdit()->selectAll();
      type(dialog->windowHandle(), text);
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Return, modifiers);
    });
    keys.start();
  };
  typeInto(QStringLiteral("one"), Qt::NoModifier);
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter closed the dialog";
  EXPECT_EQ(memo.GetSelectionText(), u"one");
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo.OrderedSelection(sx, sy, ex, ey);
  // In "x one y one z" the hits start at columns 2 and 8.
  EXPECT_EQ(sx, 2);
  // Shift+Enter: the previous hit, found upward from the end.
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
  // Column 13 is the end of the text, so the nearest hit upward is the one at 8.
  memo.SetTextCursor(13, 0, true);
  typeInto(QStringLiteral("one"), Qt::ShiftModifier);
  press(Qt::Key_F, Qt::ControlModifier);
  memo.OrderedSelection(sx, sy, ex, ey);
  EXPECT_EQ(sx, 8);
}

TEST_F(FindPanelTest, CountAndReplaceAllTakeTheBoxesAndTheToggles) {
  start(u"ab AB ab");
  form().ShowSearchPanel(true);
  panel().cboFind->setEditText(QStringLiteral("ab"));
  QTest::mouseClick(panel().cbCase, Qt::LeftButton);
  QTest::mouseClick(panel().btnCount, Qt::LeftButton);
  EXPECT_EQ(form().FFindText, QStringLiteral("ab"));
  EXPECT_TRUE(form().FAdvSearchOpt.bCase);
  // The count goes on after the click has returned; its result may be read only once the search is
  // no longer running.
  ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
  ASSERT_TRUE(form().Search().HasCount);
  EXPECT_EQ(form().Search().LastCount.Total, 2) << "a count with the case toggle down";

  panel().cboReplace->setEditText(QStringLiteral("x"));
  QTest::mouseClick(panel().btnReplaceAll, Qt::LeftButton);
  ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
  EXPECT_EQ(form().FReplaceText, QStringLiteral("x"));
  // The case toggle is still down, so "AB" is left alone here just as it was left out of the
  // count.
  EXPECT_EQ(form().FMemo->GetText(), u"x AB x");

  // One undo step takes the whole pass back (the count's dialog closed first: it keeps the keys).
  for (QDialog* dialog : form().findChildren<QDialog*>()) dialog->close();
  form().activateWindow();
  form().FMemo->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::serveUntil([this] { return form().FMemo->hasFocus(); }, std::chrono::seconds(10)));
  // Sent straight to the editor, so its own undo is what answers the key.
  QTest::keyClick(form().FMemo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form().FMemo->GetText(), u"ab AB ab");
}

TEST_F(FindPanelTest, RegExToggleConvertsMarkersAndLeavesOutTheOtherToggles) {
  start(u"a\tb");
  form().ShowSearchPanel(true);
  // In the box a tab is held as two characters, the find marker and the tab mark. A regular
  // expression writes it as \t, and a line break as \r\n, so the toggle has to translate both
  // boxes.
  panel().cboFind->setEditText(QStringLiteral("a") + kPanelTabMarker + QStringLiteral("b"));
  panel().cboReplace->setEditText(QStringLiteral("x") + QChar(search::kFindMarker) + QChar(search::kBreakMarkerMark));
  // Pressed now so that it is still down at the end, where it keeps the case toggle disabled after
  // RegEx has been released.
  QTest::mouseClick(panel().cbPreserveCase, Qt::LeftButton);
  form().FFindNew = false;

  QTest::mouseClick(panel().cbRegEx, Qt::LeftButton);
  EXPECT_TRUE(form().FFindNew);
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("a\\tb"));
  EXPECT_EQ(panel().cboReplace->currentText(), QStringLiteral("x\\r\\n"));
  EXPECT_TRUE(form().FAdvSearchOpt.bRegular);
  EXPECT_TRUE(form().FFindOptions.Has(TQXFindOption::frRegExp));
  for (QToolButton* toggle : {panel().cbPreserveCase, panel().cbWholeWord, panel().cbSkipTags, panel().cbSkipStrings,
                              panel().cbSkipComments, panel().cbCase}) {
    EXPECT_FALSE(toggle->isEnabled()) << toggle->objectName().toStdString();
  }

  // Releasing the toggle turns \t back into the marker, so going there and back leaves the find
  // text unchanged.
  QTest::mouseClick(panel().cbRegEx, Qt::LeftButton);
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("a") + kPanelTabMarker + QStringLiteral("b"));
  EXPECT_FALSE(form().FAdvSearchOpt.bRegular);
  EXPECT_FALSE(form().FFindOptions.Has(TQXFindOption::frRegExp));
  EXPECT_TRUE(panel().cbWholeWord->isEnabled());
  EXPECT_TRUE(panel().cbPreserveCase->isEnabled());
  EXPECT_FALSE(panel().cbCase->isEnabled()) << "Preserve case is still down";

  // A plain search takes the marker as a tab.
  form().SetFindText(panel().cboFind->currentText());
  EXPECT_EQ(form().FFindText, QStringLiteral("a\tb"));
}

TEST_F(FindPanelTest, HexTextsAndTheByteSearchMode) {
  TQXMemo& memo = start(u"MZ");
  form().ShowSearchPanel(true);
  struct Case {
    bool Binary;
    bool HexView;
    QString Typed;
    QString Expected;
  };
  // Binary mode reads each pair of hex digits as one character, with or without the hex view, and
  // a single last digit is the high half: "4D5" gives 4D and 50. The hex view of a text reads four
  // digits as one UTF-16 unit, 4D5A. Text with other characters, such as "4G", or with neither
  // mode on, stays as typed.
  const Case cases[] = {
      {true, true, QStringLiteral("4D 5A"), QStringLiteral("\u004D\u005A")},
      {true, false, QStringLiteral("4D5"), QStringLiteral("\u004D\u0050")},
      {false, true, QStringLiteral("4D 5A"), QString(QChar(0x4D5A))},
      {true, false, QStringLiteral("4G"), QStringLiteral("4G")},
      {false, false, QStringLiteral("4D"), QStringLiteral("4D")},
  };
  for (const Case& c : cases) {
    memo.SetBinaryMode(c.Binary);
    memo.SetHexView(c.HexView);
    // One character is selected in each round so that the check for a cleared selection has
    // something to clear.
    memo.SetSelection(0, 0, 1, 0);
    form().SetFindText(c.Typed);
    EXPECT_EQ(form().FFindText, c.Expected) << c.Typed.toStdString();
    EXPECT_EQ(memo.GetSelectionText(), u"") << "the selection is cleared";
    // The panel's own texts: both boxes alike.
    panel().cboFind->setEditText(c.Typed);
    panel().cboReplace->setEditText(c.Typed);
    // The second way in: it reads both boxes itself, and hex digits must be read alike for the
    // find and the replace text.
    form().TakeFindPanelTexts();
    EXPECT_EQ(form().FFindText, c.Expected) << c.Typed.toStdString();
    EXPECT_EQ(form().FReplaceText, c.Expected) << c.Typed.toStdString();
  }
  // Both modes are switched off again so that the toggle checks below do not depend on the last
  // row of the table.
  memo.SetBinaryMode(false);
  memo.SetHexView(false);

  form().SetSearchHexMode(1);
  EXPECT_EQ(form().FHexViewMode, 1);
  for (QToolButton* toggle : {panel().cbCase, panel().cbWholeWord, panel().cbRegEx, panel().cbSkipTags}) {
    EXPECT_FALSE(toggle->isEnabled()) << toggle->objectName().toStdString();
  }
  // The byte mode does not switch off the whole row of toggles: this one stays usable.
  EXPECT_TRUE(panel().cbSkipStrings->isEnabled());
  form().SetSearchHexMode(7);
  EXPECT_EQ(form().FHexViewMode, 1) << "an unknown mode changes nothing";
  form().SetSearchHexMode(0);
  for (QToolButton* toggle : {panel().cbCase, panel().cbWholeWord, panel().cbRegEx, panel().cbSkipTags}) {
    EXPECT_TRUE(toggle->isEnabled()) << toggle->objectName().toStdString();
  }
}

TEST_F(FindPanelTest, ActionsAreEnabledByTabsAndFindTextAndFollowTheirKeys) {
  // Nothing has served events since the window was built, so the start document has no tab yet.
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(form().ActionList()->Action("FindAction")->isEnabled()) << "no document tab yet";
  start(u"abc");
  QAction* find = form().ActionList()->Action("FindAction");
  QAction* next = form().ActionList()->Action("FindNextAction");
  QAction* previous = form().ActionList()->Action("FindPreviousAction");
  EXPECT_TRUE(find->isEnabled());
  EXPECT_TRUE(form().ActionList()->Action("ReplaceAction")->isEnabled());
  EXPECT_EQ(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
  EXPECT_EQ(form().ActionList()->Action("ReplaceAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
  EXPECT_EQ(next->shortcut(), QKeySequence(QStringLiteral("F3")));
  EXPECT_EQ(previous->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
  // A document alone is not enough for the next and previous commands; they also need a find text.
  EXPECT_FALSE(next->isEnabled());
  EXPECT_FALSE(previous->isEnabled());
  form().FFindText = QStringLiteral("abc");
  // FFindText is a plain field, so setting it changes no action until the states are worked out
  // again.
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(next->isEnabled());
  EXPECT_TRUE(previous->isEnabled());
}

TEST_F(FindPanelTest, HistoriesAndTogglesSurviveARestartCutToTheLimit) {
  // History items are separated by form feeds, and an item with a blank in it is put in quotes.
  // The limit of 15 is below the 20 items added later, so the cut can be seen.
  writeSettings(u"[Search]\r\nFindHistoryMax=15\r\nAutoComplete=0\r\n[Find]\r\nReplaceMRU=\"with blank\"\fr2\r\n");
  start(u"text");
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(panel().cboFind->AutoComplete());
  EXPECT_EQ(panel().cboReplace->History(), (search::THistoryItems{u"with blank", u"r2"}));
  EXPECT_EQ(panel().cboReplace->currentText(), QStringLiteral("with blank"));
  // Each added item goes to the front, so the list runs from "item 19" down. With a limit of 15,
  // items 19 to 5 are stored and 4 to 0 are lost.
  for (int i = 0; i < 20; ++i) panel().cboFind->AddToHistory(QStringLiteral("item %1").arg(i));
  QTest::mouseClick(panel().cbWholeWord, Qt::LeftButton);
  QTest::mouseClick(panel().cbSkipComments, Qt::LeftButton);
  ASSERT_TRUE(form().close());
  // The old window must be gone before start() is called again, or the test would go on with the
  // same panel instead of one built from the file.
  FForm.reset();

  {
    const TMemIniFileW stored((settingsFolder() + QStringLiteral("/Wexo.ini")).toStdString());
    const std::u16string value = stored.ReadString(u"Find", u"FindMRU", u"");
    EXPECT_TRUE(value.starts_with(u"\"item 19\"\f\"item 18\"\f"));
    const search::THistoryItems items = search::ParseHistory(value);
    ASSERT_EQ(items.size(), 15u) << "only the newest 15 are kept";
    EXPECT_EQ(items.back(), u"item 5");
    // The replace history comes back just as it was written: quotes only around the item with a
    // blank.
    EXPECT_EQ(stored.ReadString(u"Find", u"ReplaceMRU", u""), u"\"with blank\"\fr2");
  }

  start(u"text");
  press(Qt::Key_R, Qt::ControlModifier);
  ASSERT_EQ(panel().cboFind->count(), 15);
  EXPECT_EQ(panel().cboFind->itemText(0), QStringLiteral("item 19"));
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("item 19"));
  EXPECT_EQ(panel().cboReplace->History(), (search::THistoryItems{u"with blank", u"r2"}));
  EXPECT_TRUE(panel().cbWholeWord->isChecked());
  EXPECT_TRUE(panel().cbSkipComments->isChecked());
  EXPECT_FALSE(panel().cbCase->isChecked());
  // The toggles are the options of the next search.
  form().StoreFindPanelOptions();
  // Both toggles were set in the first run, so these options can only have come through the
  // settings file.
  EXPECT_TRUE(form().FAdvSearchOpt.bMatchWord);
  EXPECT_TRUE(form().FAdvSearchOpt.bSkipComments);
  EXPECT_FALSE(form().FAdvSearchOpt.bCase);
}

TEST_F(FindPanelTest, TypedTextIsCompletedFromTheHistory) {
  // Two items begin with "be", and the one that stands first in the history has to win.
  writeSettings(u"[Find]\r\nFindMRU=alpha\fbeta\fbetamax\r\n");
  start(u"text");
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(panel().cboFind->AutoComplete());
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("alpha"));
  findEdit()->clear();
  // Typed key by key, because completion answers typing; the box must end up with "beta" and not
  // "betamax".
  QTest::keyClicks(findEdit(), QStringLiteral("be"));
  EXPECT_EQ(panel().cboFind->currentText(), QStringLiteral("beta"));
  EXPECT_EQ(findEdit()->selectedText(), QStringLiteral("ta")) << "the completed part stays selected for typing over";
}

TEST_F(FindPanelTest, APanelNeverOpenedLeavesTheStoredStateAlone) {
  writeSettings(u"[Find]\r\nFindMRU=keep\fthese\r\nMatchCase=1\r\nRegEx=1\r\n");
  start(u"text");
  // Set by hand: if the panel's toggles were read although it was never shown, this would be
  // overwritten.
  form().FAdvSearchOpt.bMatchWord = true;
  form().StoreFindPanelOptions();
  EXPECT_TRUE(form().FAdvSearchOpt.bMatchWord) << "a panel never shown has no toggles to give";
  ASSERT_TRUE(form().close());
  FForm.reset();
  const QString stored = settingsText();
  // The line must be just as it was written, without the quotes or the new order a rewritten
  // history might have.
  EXPECT_TRUE(stored.contains(QStringLiteral("FindMRU=keep\fthese\r\n"))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QStringLiteral("MatchCase=1")));
  EXPECT_TRUE(stored.contains(QStringLiteral("RegEx=1")));
  // This key was not in the file, so finding it would mean that the toggles had been stored after
  // all.
  EXPECT_FALSE(stored.contains(QStringLiteral("SkipTags")));

  // Nor does a run in which the dialog serves instead of the panel.
  writeSettings(u"[FindReplace]\r\nModalSearch=1\r\n[Find]\r\nFindMRU=kept\r\n");
  start(u"text");
  // Makes the window take its search options as read, so that this flag alone must not lead to
  // storing the panel's history while the dialog is in use.
  form().FHasReadSearchOptions = true;
  ASSERT_TRUE(form().close());
  FForm.reset();
  EXPECT_TRUE(settingsText().contains(QStringLiteral("FindMRU=kept\r\n")));
}

}  // namespace
}  // namespace wexo
