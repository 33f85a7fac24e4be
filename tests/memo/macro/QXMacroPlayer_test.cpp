// Recording and playback in one editor: each command is run in an editor that records, the step
// it recorded is saved to a macro file, read back by a fresh holder (as after a restart) and played
// in a second editor holding the same text; both editors must then hold the same text, caret and
// selection. Also the undo bracket, the exit step, steps that do nothing, repeats, and corrupt
// lines that are skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/macro/QXMacroHolder.h"
#include "memo/macro/QXMacroPlayer.h"

namespace wexo {
namespace {

// Lets a mismatch print as readable text. Lone surrogates do not survive the conversion, so
// comparisons that must be exact use the UTF-16 strings themselves.
std::string Utf8(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

// Nine rows, numbered from 0, and the test tables depend on their exact shape. Row 2 is empty, row
// 1 starts with two spaces, rows 4 and 5 are equal, and rows 6 to 8 hold 3, 10 and 2, which sort
// as 10, 2, 3 by text but 2, 3, 10 by value. The last row has no line end. Changing a row shifts
// coordinates used further down.
constexpr std::u16string_view kDocument =
    u"alpha beta gamma\r\n  delta epsilon\r\n\r\nzeta eta. Theta iota.\r\nkappa\r\nkappa\r\n3\r\n10\r\n2";

// The defaulted comparison covers each field, so a step that makes the right edit but leaves the
// caret or selection elsewhere still counts as a difference.
struct TState {
  std::u16string Text;
  int X = 0, Y = 0;
  std::u16string Selection;
  bool operator==(const TState&) const = default;
};
TState StateOf(const TQXMemo& memo) { return {memo.GetText(), memo.CurX(), memo.CurY(), memo.GetSelectionText()}; }

// The test framework builds a new fixture object for each test, so tests do not share a folder;
// the rows of one table test do.
class MacroPlayerTest : public ::testing::Test {
protected:
  // Runs once, ahead of the first test of the suite: Qt widgets and the clipboard need the
  // application object to exist before they are used.
  static void SetUpTestSuite() { test::guiApplication(); }
  // Gives an editor the same size, font, text and caret each time, so that a recording editor and
  // a playing one start out alike. A negative selX means no selection. Otherwise (selX, selY) is
  // the other end of the selection and goes first in the call: x 5, y 0, selX 0, selY 0 selects
  // "alpha" with (5, 0) as the second point.
  void Prepare(TQXMemo& memo, int x, int y, int selX, int selY) {
    memo.resize(500, 300);
    test::useTestFont(memo);
    memo.SetText(kDocument);
    if (selX >= 0) memo.SetSelection(selX, selY, x, y);
    else memo.SetTextCursor(x, y, true);
  }
  test::TemporaryFolder FFolder;
};

// One command of the table. The coordinates go straight to Prepare, for both editors, while Run is
// called on the recording editor only.
struct TRow {
  const char* Name;
  TMacroCmd Step;  // the one step the command records
  // The caret comes first and the other end of the selection second, column before row in both.
  // The default of -1 is what Prepare takes as no selection.
  int X, Y, SelX = -1, SelY = -1;
  std::function<void(TQXMemo&)> Run;
};

// Sends a press and a release to the editor itself; the mouse test below sends its events to the
// viewport instead.
void Key(TQXMemo& m, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&m, key, mods); }

// Each row gets two new editors, so nothing carries over between rows except the clipboard and the
// folder. A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT
// lets them go on.
TEST_F(MacroPlayerTest, EveryRecordedCommandPlaysBackAsRunDirectly) {
  using C = TMacroCmd;
  const std::vector<TRow> rows = {
      {"typed letter", C::cmdInsertChar, 3, 0, -1, -1, [](TQXMemo& m) { QTest::keyClicks(&m, QStringLiteral("x")); }},
      {"typed over a selection", C::cmdInsertChar, 5, 0, 0, 0, [](TQXMemo& m) { QTest::keyClicks(&m, QStringLiteral("y")); }},
      {"overwrite", C::cmdOverwriteChar, 1, 0, -1, -1,
       [](TQXMemo& m) {
         // Only the recording editor is ever put in overwrite mode, so the recorded step has to
         // overwrite by itself. Switching the mode off again must record nothing, because the
         // check below looks at the last step.
         m.SetOverwrite(true);
         QTest::keyClicks(&m, QStringLiteral("Z"));
         m.SetOverwrite(false);
       }},
      {"backspace", C::cmdDeleteChar, 3, 1, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Backspace); }},
      {"delete", C::cmdDeleteChar, 3, 1, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Delete); }},
      {"enter", C::cmdNewLine, 4, 1, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Return); }},
      {"tab", C::cmdInsertTab, 0, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Tab); }},
      {"right", C::cmdCaretMoveX, 3, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Right); }},
      {"left", C::cmdCaretMoveX, 3, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Left); }},
      {"down", C::cmdCaretMoveY, 3, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Down); }},
      {"up", C::cmdCaretMoveY, 3, 1, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Up); }},
      {"shift right", C::cmdSelectRight, 3, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Right, Qt::ShiftModifier); }},
      {"shift down", C::cmdSelectDn, 3, 0, -1, -1, [](TQXMemo& m) { Key(m, Qt::Key_Down, Qt::ShiftModifier); }},
      {"home", C::cmdGoHome, 5, 1, -1, -1, [](TQXMemo& m) { m.acnHome(); }},
      {"end", C::cmdGoEnd, 5, 1, -1, -1, [](TQXMemo& m) { m.acnEnd(); }},
      {"document start", C::cmdGoDocHome, 5, 3, -1, -1, [](TQXMemo& m) { m.acnDocumentBeginning(); }},
      {"document end", C::cmdGoDocEnd, 5, 3, -1, -1, [](TQXMemo& m) { m.acnDocumentEnd(); }},
      {"next word", C::cmdGoWordNext, 0, 0, -1, -1, [](TQXMemo& m) { m.acnNextWord(false, false); }},
      {"previous word", C::cmdGoWordPrevious, 9, 0, -1, -1, [](TQXMemo& m) { m.acnPreviousWord(false, false); }},
      {"select word right", C::cmdSelectWordRight, 0, 0, -1, -1, [](TQXMemo& m) { m.acnSelectNextWord(false, false, false); }},
      {"select word left", C::cmdSelectWordLeft, 9, 0, -1, -1, [](TQXMemo& m) { m.acnSelectPreviousWord(false, true); }},
      {"select up", C::cmdSelectUp, 2, 1, -1, -1, [](TQXMemo& m) { m.acnSelectUp(); }},
      {"select left", C::cmdSelectLeft, 2, 1, -1, -1, [](TQXMemo& m) { m.acnSelectLeft(); }},
      {"select home", C::cmdSelectHome, 4, 1, -1, -1, [](TQXMemo& m) { m.acnSelectHome(); }},
      {"select end", C::cmdSelectEnd, 4, 1, -1, -1, [](TQXMemo& m) { m.acnSelectEnd(); }},
      {"select to line start", C::cmdSelectLineHome, 4, 1, -1, -1, [](TQXMemo& m) { m.acnSelectToBOL(); }},
      {"select to line end", C::cmdSelectLineEnd, 4, 1, -1, -1, [](TQXMemo& m) { m.acnSelectToEOL(); }},
      {"select sentence", C::cmdSelectSentence, 12, 3, -1, -1, [](TQXMemo& m) { m.acnSelectSentence(); }},
      {"select paragraph", C::cmdSelectParagraph, 1, 0, -1, -1, [](TQXMemo& m) { m.acnSelectParagraph(); }},
      {"select all", C::cmdSelectAll, 1, 0, -1, -1, [](TQXMemo& m) { m.SelectAll(false); }},
      {"delete the selection", C::cmdDeleteSelection, 1, 0, 4, 1,
       [](TQXMemo& m) {
         // Set on the recording editor alone. The playing editor keeps its own setting, so the
         // step has to delete the selection without depending on it.
         m.SetDelErase(true);
         Key(m, Qt::Key_Delete);
       }},
      {"duplicate line", C::cmdDuplicateLine, 2, 0, -1, -1, [](TQXMemo& m) { m.DuplicateCurrentLine(); }},
      {"duplicate three times", C::cmdDuplicateLineNTimes, 2, 0, -1, -1, [](TQXMemo& m) { m.acnDuplicateLineTimes(3); }},
      {"move lines down", C::cmdMoveLinesDown, 2, 0, -1, -1, [](TQXMemo& m) { m.acnMoveLinesDown(); }},
      {"move lines up", C::cmdMoveLinesUp, 2, 1, -1, -1, [](TQXMemo& m) { m.acnMoveLinesUp(); }},
      {"join lines", C::cmdJoinLines, 0, 4, 0, 0, [](TQXMemo& m) { m.acnJoinLines(false); }},
      {"delete blank lines", C::cmdDeleteBlankLines, 0, 0, -1, -1, [](TQXMemo& m) { m.acnDeleteBlankLines(); }},
      {"delete duplicate lines", C::cmdDeleteDuplicateLines, 0, 0, -1, -1, [](TQXMemo& m) { m.acnDeleteDuplicateLines(); }},
      {"compress lines", C::cmdCompressLines, 0, 0, -1, -1, [](TQXMemo& m) { m.acnCompressLines(true); }},
      {"upper case", C::cmdUpperCase, 0, 1, 2, 0, [](TQXMemo& m) { m.acnUpperCase(); }},
      {"lower case", C::cmdLowerCase, 8, 3, 0, 3, [](TQXMemo& m) { m.acnLowerCase(); }},
      {"capitalize", C::cmdCapitalize, 0, 1, 0, 0, [](TQXMemo& m) { m.acnCapitalize(); }},
      {"invert case", C::cmdInvertCase, 14, 3, 0, 3, [](TQXMemo& m) { m.acnInvertCase(); }},
      {"sort", C::cmdSortAsc, 1, 8, 0, 6, [](TQXMemo& m) { m.acnSortSelectedLines(); }},
      {"sort descending", C::cmdSortDesc, 1, 8, 0, 6, [](TQXMemo& m) { m.acnSortSelectedLinesDesc(); }},
      {"sort numbers", C::cmdSortNumericAsc, 1, 8, 0, 6, [](TQXMemo& m) { m.acnSortSelectedLinesNumeric(); }},
      {"sort numbers descending", C::cmdSortNumericDesc, 1, 8, 0, 6, [](TQXMemo& m) { m.acnSortSelectedLinesNumericDesc(); }},
      {"cut", C::cmdCutToClipboard, 0, 0, 5, 0, [](TQXMemo& m) { m.CutToClipboard(); }},
      {"copy", C::cmdCopyToClipboard, 0, 0, 5, 0, [](TQXMemo& m) { m.CopyToClipboard(); }},
      {"paste", C::cmdPasteFromClipboard, 2, 3, -1, -1,
       [](TQXMemo& m) {
         // The cut and copy rows before this one use the same clipboard, so the text is set right
         // before the paste.
         QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
         m.PasteFromClipboard(false);
       }},
  };

  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TQXMemo direct;
    Prepare(direct, row.X, row.Y, row.SelX, row.SelY);
    direct.MacroHolder().SetSavePath(QString::fromStdString(FFolder.path()).toStdU16String());
    // Starts the holder empty, so that what it contains after Run is what Run recorded.
    direct.MacroHolder().Clear();
    // Recording covers Run and nothing else; the text and caret set up by Prepare stay out of the
    // macro.
    direct.SetRecordMacro(true);
    row.Run(direct);
    direct.SetRecordMacro(false);
    TMacroHolder& recorded = direct.MacroHolder();
    // An ASSERT because the next line reads the last item and calls back(), which is undefined on
    // an empty vector.
    ASSERT_GE(recorded.ItemCount(), 1);
    EXPECT_EQ(recorded.Item(recorded.ItemCount() - 1).Cmd, row.Step) << Utf8(recorded.Items().back());
    // Every row saves under the same name, so this has to succeed: otherwise the load below could
    // pick up the macro of the row before.
    ASSERT_TRUE(recorded.SaveMacro(u"step").Ok);

    // As after a restart: a fresh holder reads the file.
    TMacroHolder loaded(QString::fromStdString(FFolder.path()).toStdU16String());
    ASSERT_TRUE(loaded.LoadMacro(u"step"));
    TQXMemo played;
    Prepare(played, row.X, row.Y, row.SelX, row.SelY);
    // The clipboard is not part of the macro file, so playback is given the same text that Run
    // pasted.
    if (row.Step == C::cmdPasteFromClipboard) QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Taken after Prepare and before playback, as the text that Undo must bring back.
    const TState before = StateOf(played);
    // No host is passed, so these steps have to work on the editor alone. Without options the
    // macro is expected to run once, as Run did.
    const TMacroPlayResult result = PlayMacro(played, loaded, nullptr);
    EXPECT_FALSE(result.Failed) << Utf8(result.Message);
    EXPECT_EQ(StateOf(played), StateOf(direct)) << Utf8(played.GetText()) << "\n--\n" << Utf8(direct.GetText());
    // One Undo takes the whole playback back.
    if (played.CanUndo()) {
      // Rows that only move the caret or select may leave nothing to undo, hence the condition.
      // Only the text is compared afterwards, not the caret.
      played.Undo();
      EXPECT_EQ(played.GetText(), before.Text);
    }
  }
}

/** Counts the window's side of playback. */
struct TCountingHost : TMacroPlayerHost {
  // Packs the arguments into one string so that a test can compare order and content together:
  // text "bar", bits 1, downward and keep set become "bar|1|down|kept".
  bool MacroFind(TQXMemo&, std::u16string_view text, int bits, bool upward, bool keep) override {
    Finds.push_back(std::u16string(text) + u"|" + QString::number(bits).toStdU16String() + (upward ? u"|up" : u"|down") +
                    (keep ? u"|kept" : u""));
    // Reports no match for any search, which is what LastFindFound is later checked against.
    return false;
  }
  void MacroReplaceAll(TQXMemo&, std::u16string_view find, std::u16string_view replace, int bits) override {
    // Find and replacement are joined by an arrow: "a", "b" and 257 become "a->b|257". An empty
    // replacement leaves nothing between the arrow and the bar.
    Replaces.push_back(std::u16string(find) + u"->" + std::u16string(replace) + u"|" + QString::number(bits).toStdU16String());
  }
  void MacroColorDialog(TQXMemo&) override { ++Colors; }
  void MacroGotoDialog(TQXMemo&) override { ++Gotos; }
  // Samples the mode during the call, since the test expects it to be off again once playback has
  // returned.
  void MacroColumnFill(TQXMemo& memo) override { ColumnModeSeen = memo.ColumnMode(); }
  std::vector<std::u16string> Finds, Replaces;
  int Colors = 0, Gotos = 0;
  bool ColumnModeSeen = false;
};

TEST_F(MacroPlayerTest, WindowStepsGoToTheHost) {
  TQXMemo memo;
  Prepare(memo, 0, 0, -1, -1);
  TMacroHolder holder;
  // The number after the command is the argument and the rest is text. In "67 257 a b" the text
  // splits at its space into find "a" and replace "b"; "lone" has no space, so its replacement is
  // empty.
  holder.SetItems({u"64 0 ", u"64 4 ", u"47 9 foo", u"48 0 ", u"128 1 bar", u"67 257 a b", u"67 0 lone", u"26 0 ",
                   u"130 0 "});
  TCountingHost host;
  const TMacroPlayResult result = PlayMacro(memo, holder, &host);
  EXPECT_EQ(host.Gotos, 1);  // go to line 0 asks; go to line 4 goes there
  EXPECT_EQ(memo.CurY(), 3);
  // The recorded text is searched; a find-string step keeps its text as the window's.
  const std::vector<std::u16string> finds = {u"foo|9|down", u"|0|up", u"bar|1|down|kept"};
  EXPECT_EQ(host.Finds, finds);
  EXPECT_FALSE(result.LastFindFound);
  const std::vector<std::u16string> replaces = {u"a->b|257", u"lone->|0"};
  EXPECT_EQ(host.Replaces, replaces);
  EXPECT_EQ(host.Colors, 1);
  EXPECT_TRUE(host.ColumnModeSeen);
  // Column mode was off before playback and has to be off after it, although the host saw it on
  // during the fill step.
  EXPECT_FALSE(memo.ColumnMode());
}

TEST_F(MacroPlayerTest, KeysRecordedThenPlayedThenUndoneAtOnce) {
  TQXMemo memo;
  Prepare(memo, 0, 0, -1, -1);
  memo.MacroHolder().Clear();
  memo.SetRecordMacro(true);
  QTest::keyClicks(&memo, QStringLiteral("ab"));
  Key(memo, Qt::Key_Backspace);
  Key(memo, Qt::Key_Return);
  memo.SetRecordMacro(false);
  // A step without text still ends in a space after its number, so "4 0 " is the full form.
  // Backspace is recorded as a delete by -1 and does not remove the earlier "0 0 b" step.
  const std::vector<std::u16string> expected = {u"0 0 a", u"0 0 b", u"2 -1 ", u"4 0 "};
  EXPECT_EQ(memo.MacroHolder().Items(), expected);
  const std::u16string once = memo.GetText();
  // Typing "ab", deleting "b" and pressing Enter at the start leaves "a" on a row of its own and
  // the caret in front of "alpha".
  ASSERT_TRUE(once.starts_with(u"a\r\nalpha"));

  TMacroPlayOptions three;
  three.Times = 3;
  const TMacroPlayResult result = PlayMacro(memo, memo.MacroHolder(), nullptr, three);
  EXPECT_EQ(result.Passes, 3);
  // Four recorded steps times three passes. Each pass adds one more "a" row before "alpha", which
  // with the recorded one makes four.
  EXPECT_EQ(result.StepsRun, 12);
  EXPECT_TRUE(memo.GetText().starts_with(u"a\r\na\r\na\r\na\r\nalpha"));
  // One Undo covers all three passes and stops there: the text typed while recording stays.
  memo.Undo();
  EXPECT_EQ(memo.GetText(), once);
  memo.Redo();
  EXPECT_TRUE(memo.GetText().starts_with(u"a\r\na\r\na\r\na\r\nalpha"));
}

TEST_F(MacroPlayerTest, MouseCaretPlacementsRecordStepsThatPlayBackToTheSamePlace) {
  struct Case {
    const char* Name;
    QPoint From;           // the caret before the press
    QPoint Press, Release;  // character positions; Release == Press for a click
    std::vector<std::u16string> Steps;
  };
  // In these steps 5 moves by columns and 6 by rows. From (3, 0) to (6, 1) the caret goes back 3
  // to column 0, down 1, then right 6. Column 0 exists on every row, so a short row in between
  // cannot change the result. Moves of zero are left out: a start or target at column 0 drops that
  // step, and a click on the caret records none.
  const Case cases[] = {
      {"click on the same row", {2, 0}, {9, 0}, {9, 0}, {u"5 7 "}},
      {"click on a row below", {3, 0}, {6, 1}, {6, 1}, {u"5 -3 ", u"6 1 ", u"5 6 "}},
      // The rows between are shorter than the column left: the steps go through the row start.
      {"click past short rows", {15, 0}, {12, 3}, {12, 3}, {u"5 -15 ", u"6 3 ", u"5 12 "}},
      {"click on an empty row above", {4, 4}, {0, 2}, {0, 2}, {u"5 -4 ", u"6 -2 "}},
      // One press and release: the steps go from the caret before the press to the one after.
      {"drag a selection", {0, 0}, {1, 1}, {4, 3}, {u"6 3 ", u"5 4 "}},
      {"click where the caret is", {5, 1}, {5, 1}, {5, 1}, {}},
  };
  for (const Case& c : cases) {
    TQXMemo recorder;
    Prepare(recorder, c.From.x(), c.From.y(), -1, -1);
    // The position helper counts from the first visible row and column, so the view must be
    // scrolled to the origin for its results to match document positions.
    recorder.SetTopLine(0);
    recorder.SetLeftCol(0);
    recorder.show();
    // Turns a character position into viewport pixels. A quarter of a cell in is nearer to the
    // left edge of the character than to the right one, so the caret belongs before it; with a
    // cell 8 wide, column 9 gives 72 + 2 = 74. Vertically the middle of the row is used.
    const auto at = [&recorder](QPoint ch) {
      const platform::TRect area = recorder.EditorRect(true, -1);
      return QPoint(area.Left + ch.x() * recorder.CellSize().W + recorder.CellSize().W / 4,
                    area.Top + ch.y() * recorder.CellSize().H + recorder.CellSize().H / 2);
    };
    recorder.MacroHolder().Clear();
    recorder.SetRecordMacro(true);
    QTest::mousePress(recorder.viewport(), Qt::LeftButton, Qt::NoModifier, at(c.Press));
    if (c.Release != c.Press) QTest::mouseMove(recorder.viewport(), at(c.Release));
    QTest::mouseRelease(recorder.viewport(), Qt::LeftButton, Qt::NoModifier, at(c.Release));
    recorder.SetRecordMacro(false);
    // Checks that the mouse really reached the intended character, so that a wrong pixel position
    // is not mistaken for wrong steps.
    EXPECT_EQ((QPoint(recorder.CurX(), recorder.CurY())), c.Release) << c.Name;
    EXPECT_EQ(recorder.MacroHolder().Items(), c.Steps) << c.Name;

    TQXMemo player;
    Prepare(player, c.From.x(), c.From.y(), -1, -1);
    PlayMacro(player, recorder.MacroHolder(), nullptr, TMacroPlayOptions{});
    // The moves are relative, so the player has to start from the same caret as the recorder. The
    // selection is not compared, because the drag is recorded as plain caret moves.
    EXPECT_EQ((QPoint(player.CurX(), player.CurY())), c.Release) << c.Name;
    EXPECT_EQ(player.GetText(), recorder.GetText()) << c.Name;
  }
}

TEST_F(MacroPlayerTest, APlaybackLongerThanTheUndoLimitIsStillOneStep) {
  TQXMemo memo;
  Prepare(memo, 0, 0, -1, -1);
  // Far below the 180 steps played next, 120 of which edit text, so a playback kept as separate
  // undo entries would lose its beginning.
  memo.SetUndoLimit(10);
  memo.InsertText(u"before ", false);  // an older step the limit may drop
  const std::u16string start = memo.GetText();
  TMacroHolder holder;
  for (int i = 0; i < 60; ++i) {
    holder.AddItem(TMacroCmd::cmdInsertString, 0, u"w");
    holder.AddItem(TMacroCmd::cmdNewLine, 0, u"");
    // A caret move after each pair of edits keeps them from being one unbroken run of typing.
    holder.AddItem(TMacroCmd::cmdCaretMoveY, 1, u"");
  }
  PlayMacro(memo, holder, nullptr);
  // If playback changed nothing, the undo checks that follow would say nothing about it.
  ASSERT_NE(memo.GetText(), start);
  memo.Undo();
  EXPECT_EQ(Utf8(memo.GetText()), Utf8(start));
  // Brings the first playback back, so the second is added on top and two Undo calls must return
  // to the start, still under the limit of 10.
  memo.Redo();
  PlayMacro(memo, holder, nullptr);
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(Utf8(memo.GetText()), Utf8(start));
}

TEST_F(MacroPlayerTest, ExitStepsThatDoNothingCorruptLinesAndRepeatToTheEnd) {
  TQXMemo memo;
  Prepare(memo, 0, 0, -1, -1);
  TMacroHolder holder;
  // The caret goes from row 0 to 1 with "96 0 " and to 4 with "96 3 ". "127 0 " is the exit, so
  // the last line must not run.
  holder.SetItems({u"1 0 A", u"96 0 ", u"108 5 ", u"121 0 ", u"12 0 ", u"300 0 ", u"x 0 ", u"6 0 ", u"96 3 ",
                   u"127 0 ", u"1 0 never"});
  const TMacroPlayResult result = PlayMacro(memo, holder, nullptr);
  EXPECT_EQ(result.Skipped, 2);  // 300 (no step of the table: not its low 8 bits, a copy) and "x"
  // Unreadable lines are counted as skipped but do not make the playback a failure.
  EXPECT_FALSE(result.Failed);
  // A, one row down (keyDown with 0 moves one), nothing from the loop, condition and dialog
  // steps, no move from cmdCaretMoveY 0, three rows down, then the exit.
  EXPECT_EQ(memo.CurY(), 4);
  EXPECT_EQ(memo.GetText().find(u"never"), std::u16string::npos);
  EXPECT_TRUE(memo.GetText().starts_with(u"Aalpha"));

  // To the end of the document: one row down per pass, until the last row.
  TQXMemo tail;
  Prepare(tail, 0, 0, -1, -1);
  TMacroHolder down;
  // After "#" the caret is at column 1. Since the rows must start with "#", the third step has to
  // return it to the row start before the next pass.
  down.SetItems({u"1 0 #", u"96 0 ", u"7 0 "});
  TMacroPlayOptions toEnd;
  toEnd.ToEndOfDocument = true;
  const TMacroPlayResult all = PlayMacro(tail, down, nullptr, toEnd);
  // One pass per row is the upper limit. The loop below leaves out the last row, so either 8 or 9
  // passes over the nine rows are accepted.
  EXPECT_LE(all.Passes, tail.Lines().Count());
  for (int row = 0; row + 1 < tail.Lines().Count(); ++row) EXPECT_TRUE(tail.Lines().GetLineView(row).starts_with(u"#")) << row;

  // A pass that moves nothing does not repeat for ever.
  TMacroHolder still;
  still.SetItems({u"6 0 "});
  EXPECT_EQ(PlayMacro(tail, still, nullptr, toEnd).Passes, 1);
}

}  // namespace
}  // namespace wexo
