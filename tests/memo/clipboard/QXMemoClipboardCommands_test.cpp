// The clipboard commands on the offscreen clipboard: appending a copy or a cut to the clipboard's
// text (with the whole-line marker, every caret, a column block, a host clipboard), exchanging
// the selection with the clipboard, pasting with the text left selected, copying and cutting the
// bookmarked lines with the document's line break, and the refusals of a read-only editor.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

/** What another program puts on the clipboard: plain text, or nothing at all. */
void ProgramCopies(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  // A null string leaves the data without a text format, while an empty but non-null one stores
  // empty text. The append tests use both forms as separate cases.
  if (!text.isNull()) data->setText(text);
  // The clipboard takes ownership of the data object, so the unique_ptr has to release it here;
  // keeping it would delete the object twice.
  QGuiApplication::clipboard()->setMimeData(data.release());
}

/** The clipboard's exact text as a paste into an editor takes it, and whether it is a whole line. */
std::pair<std::u16string, bool> ClipboardNow(TQXMemo& reader) {
  std::u16string text;
  bool wholeLine = false;
  // Both results come back through reference parameters. Returning them as a pair lets a test
  // compare the text and the whole-line marker in one expectation.
  reader.GetTextFromClipboard(text, wholeLine);
  return {text, wholeLine};
}

// The commands run on one editor and the clipboard is mostly read through the other, so settings
// and handlers put on the first do not affect what the reader sees.
class ClipboardCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    test::PlainEditor(other);
    memo.SetAllowMultiEditMode(true);
    // The clipboard belongs to the whole process and outlives each fixture. Replacing its content
    // with data that has no text keeps one test's copy out of the next.
    ProgramCopies({});
  }
  std::pair<std::u16string, bool> Clip() { return ClipboardNow(other); }

  TQXMemo memo, other;
};

// ---- Copy and cut with append ---------------------------------------------------------------------

TEST_F(ClipboardCommandsTest, AppendingToACopiedLineKeepsItsMarkerSoThePasteGoesToTheRowStart) {
  other.SetCopyLineToClipboard(true);
  LoadRows(other, {u"beta", u"x"});
  other.SetTextCursor(2, 0, true);
  // Nothing is selected and line copies are on, so the caret's row is copied with its break and
  // carries the whole-line marker that the append below has to keep.
  ASSERT_EQ(other.CopyToClipboard(), u"beta\r\n");

  LoadRows(memo, {u"one two"});
  memo.SetSelection(4, 0, 7, 0);
  EXPECT_EQ(memo.acnCopyAndAppend(), u"beta\r\ntwo");
  EXPECT_EQ(Clip(), std::make_pair(std::u16string(u"beta\r\ntwo"), true));
  // Other programs see a bare line feed here, while the editor's own read of the same clipboard
  // gives back the exact carriage return and line feed.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta\ntwo"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"one two"})) << "a copy leaves the text alone";

  TQXMemo target;
  test::PlainEditor(target);
  LoadRows(target, {u"abc"});
  target.SetTextCursor(2, 0, true);
  // The caret stands at column 2, but the marker sends the paste to column 0, which gives "beta"
  // and "twoabc". Pasted at the caret, the rows would be "abbeta" and "twoc".
  target.PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(target), (Rows{u"beta", u"twoabc"}));
}

TEST_F(ClipboardCommandsTest, AppendJoinsTheClipboardsTextAndTheNewText) {
  struct Case {
    const char* name;
    QString held;         // what another program copied; null: no text at all
    bool copyLine;        // CopyLineToClipboard
    int selFrom, selTo;   // columns of row 0; equal: nothing selected
    std::u16string result;
    // The expected marker follows the text that comes first. A line appended to unmarked text
    // gives an unmarked result; with no text held, the caret's line is itself the start and keeps
    // its marker.
    bool wholeLine;
  } cases[] = {
      {"plain text before", QStringLiteral("held "), false, 0, 3, u"held one", false},
      {"no text before", QString(), false, 4, 7, u"two", false},
      {"empty text before", QStringLiteral(""), false, 4, 7, u"two", false},
      {"the caret's line onto text", QStringLiteral("held\n"), true, 2, 2, u"held\none two\r\n", false},
      {"the caret's line onto nothing is a line copy", QString(), true, 2, 2, u"one two\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCopies(c.held);
    memo.SetCopyLineToClipboard(c.copyLine);
    LoadRows(memo, {u"one two", u"next"});
    // Equal columns, as in 2 and 2, place the caret without selecting anything, which is what
    // brings the whole-line copy into play.
    memo.SetSelection(c.selFrom, 0, c.selTo, 0);
    EXPECT_EQ(memo.acnCopyAndAppend(), c.result);
    // Text already held is joined as it stands: "held\n" keeps its single line feed in front of
    // the appended line, which ends in a carriage return and line feed.
    EXPECT_EQ(Clip(), std::make_pair(c.result, c.wholeLine));
  }
}

TEST_F(ClipboardCommandsTest, WithNothingSelectedAndNoLineCopyTheCutChangesNothing) {
  ProgramCopies(QStringLiteral("held"));
  memo.SetCopyLineToClipboard(false);
  LoadRows(memo, {u"one", u"two"});
  memo.SetTextCursor(1, 1, true);
  EXPECT_TRUE(memo.acnCutAndAppend().empty());
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"two"}));
  EXPECT_EQ(Clip().first, u"held");
  // An empty undo list shows that the refused cut did not record even an empty step.
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
}

TEST_F(ClipboardCommandsTest, CutAndAppendTakesTheSelectionOrTheWholeLineOut) {
  ProgramCopies(QStringLiteral("held|"));
  LoadRows(memo, {u"one two", u"three"});
  // Columns 3 to 7 include the space before "two", so the cut leaves "one" without a trailing
  // blank.
  memo.SetSelection(3, 0, 7, 0);
  EXPECT_EQ(memo.acnCutAndAppend(), u"held| two");
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"three"}));
  // Undo brings back the text but not the earlier clipboard. It still holds "held| two", and the
  // line cut further down is appended to that.
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"one two", u"three"}));

  // The caret's whole line goes, with its break; the clipboard keeps what it had before.
  memo.SetCopyLineToClipboard(true);
  LoadRows(memo, {u"one", u"two", u"three"});
  memo.SetTextCursor(1, 1, true);
  EXPECT_EQ(memo.acnCutAndAppend(), u"held| twotwo\r\n");
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"three"}));
}

TEST_F(ClipboardCommandsTest, EveryCaretsSelectionIsAppendedAndTheCutDeletesAtEveryCaret) {
  ProgramCopies(QStringLiteral("held:"));
  LoadRows(memo, {u"abc def", u"ghi jkl"});
  // The two carets select columns 0 to 3 of row 0 and 4 to 7 of row 1, which are "abc" and "jkl".
  memo.AddMultiCursorPos(0, 0, 3, 0, 3, 0);
  memo.AddMultiCursorPos(4, 1, 7, 1, 7, 1);
  memo.SetMultiEditMode(true);
  // The joined text is read from the editor, so the test does not depend on what separates the
  // parts. The two searches below make sure that both selections are really in it.
  const std::u16string joined = memo.GetMultiSelectionText();
  ASSERT_NE(joined.find(u"abc"), std::u16string::npos);
  ASSERT_NE(joined.find(u"jkl"), std::u16string::npos);
  EXPECT_EQ(memo.acnCopyAndAppend(), u"held:" + joined);
  EXPECT_EQ(RowTexts(memo), (Rows{u"abc def", u"ghi jkl"}));

  // The copy has already put the joined text on the clipboard. Without this reset the cut would
  // append it a second time.
  ProgramCopies(QStringLiteral("held:"));
  EXPECT_EQ(memo.acnCutAndAppend(), u"held:" + joined);
  EXPECT_EQ(RowTexts(memo), (Rows{u" def", u"ghi "}));
}

TEST_F(ClipboardCommandsTest, AColumnBlockIsAppendedByRowsAndTheCutEmptiesTheBlock) {
  ProgramCopies(QStringLiteral("held\n"));
  LoadRows(memo, {u"abcdef", u"ghijkl", u"mnopqr"});
  memo.SetColumnMode(true);
  // In column mode these corners span columns 1 to 3 of rows 0 and 1, so the block is "bc" over
  // "hi". Its rows are joined by a break, with none after the last.
  memo.SetSelection(1, 0, 3, 1);
  EXPECT_EQ(memo.acnCopyAndAppend(), u"held\nbc\r\nhi");
  // The clipboard still holds the copy's result, so the block appears twice, the second time
  // directly after the first "hi".
  EXPECT_EQ(memo.acnCutAndAppend(), u"held\nbc\r\nhibc\r\nhi");
  EXPECT_EQ(RowTexts(memo), (Rows{u"adef", u"gjkl", u"mnopqr"}));
}

TEST_F(ClipboardCommandsTest, AHostClipboardIsAskedFirstAndGetsTheCombinedText) {
  std::vector<std::u16string> handed;
  // The same handler serves both directions. It is called first with empty text, which it fills
  // in, and then with the combined text to store. Setting the flag tells the editor that the host
  // has handled the call.
  memo.OnClipboard = [&](TQXCustomMemo*, std::u16string& ws, bool& bUserClipboard) {
    // The text is recorded before it is changed, so the first entry is the empty request and not
    // "host ".
    handed.push_back(ws);
    if (ws.empty()) ws = u"host ";
    bUserClipboard = true;
  };
  ProgramCopies(QStringLiteral("system"));
  LoadRows(memo, {u"one two"});
  memo.SetSelection(4, 0, 7, 0);
  EXPECT_EQ(memo.acnCopyAndAppend(), u"host two");
  EXPECT_EQ(handed, (std::vector<std::u16string>{u"", u"host two"}));
  EXPECT_EQ(Clip().first, u"system") << "the system clipboard is not touched";
}

TEST_F(ClipboardCommandsTest, AReadOnlyEditorCopiesWithAppendButRefusesTheCut) {
  ProgramCopies(QStringLiteral("held "));
  LoadRows(memo, {u"one two"});
  memo.SetReadOnly(true);
  memo.SetSelection(0, 0, 3, 0);
  EXPECT_TRUE(memo.acnCutAndAppend().empty());
  EXPECT_EQ(Clip().first, u"held ");
  EXPECT_EQ(RowTexts(memo), (Rows{u"one two"}));
  // This also confirms that the refused cut appended nothing, since otherwise "one" would appear
  // twice.
  EXPECT_EQ(memo.acnCopyAndAppend(), u"held one");
}

// ---- Exchange and paste-and-select ------------------------------------------------------------------

TEST_F(ClipboardCommandsTest, CopyAndPasteExchangesTheSelectionAndTheClipboard) {
  ProgramCopies(QStringLiteral("XY"));
  LoadRows(memo, {u"one two three"});
  memo.SetSelection(4, 0, 7, 0);
  // The held "XY" must be fetched before "two" is stored, or the selection would be replaced by
  // itself.
  EXPECT_EQ(memo.acnCopyAndPaste(), u"two");
  EXPECT_EQ(RowTexts(memo), (Rows{u"one XY three"}));
  EXPECT_EQ(Clip(), std::make_pair(std::u16string(u"two"), false));

  // Nothing selected, with line copies on: the clipboard goes in at the caret, then the caret's
  // line as it is now is the whole-line copy.
  ProgramCopies(QStringLiteral("ab"));
  memo.SetCopyLineToClipboard(true);
  LoadRows(memo, {u"one", u"two"});
  memo.SetTextCursor(1, 1, true);
  // The caret is at column 1 of "two", so "ab" lands between "t" and "wo".
  EXPECT_EQ(memo.acnCopyAndPaste(), u"tabwo\r\n");
  EXPECT_EQ(Clip(), std::make_pair(std::u16string(u"tabwo\r\n"), true));
}

TEST_F(ClipboardCommandsTest, CopyAndPasteInAReadOnlyEditorKeepsTheClipboard) {
  ProgramCopies(QStringLiteral("XY"));
  LoadRows(memo, {u"one two"});
  memo.SetReadOnly(true);
  memo.SetSelection(4, 0, 7, 0);
  // The command is refused as a whole. Its copy half does not run either, unlike copy with append,
  // which works in a read-only editor.
  EXPECT_TRUE(memo.acnCopyAndPaste().empty());
  EXPECT_EQ(Clip().first, u"XY");
  EXPECT_EQ(RowTexts(memo), (Rows{u"one two"}));
}

TEST_F(ClipboardCommandsTest, PasteAndSelectLeavesThePastedTextSelectedAsOneStep) {
  ProgramCopies(QStringLiteral("p\nq"));
  LoadRows(memo, {u"abcdef"});
  memo.SetSelection(3, 0, 4, 0);  // "d" is replaced
  memo.acnPasteAndSelect();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcp", u"qef"}));
  // The selection runs from column 3 of row 0 to column 1 of row 1. The line feed on the clipboard
  // became a row break, which reads back as a carriage return and line feed.
  EXPECT_EQ(memo.GetSelectionText(), u"p\r\nq");
  // Removing "d" and inserting the new text share one undo step, so a single undo restores the
  // row.
  EXPECT_EQ(memo.InternalUndoList().Count(), 1);
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdef"}));

  // An empty clipboard leaves the selection alone; a read-only editor refuses.
  ProgramCopies({});
  memo.SetSelection(0, 0, 2, 0);
  memo.acnPasteAndSelect();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdef"}));
  EXPECT_EQ(memo.GetSelectionText(), u"ab");
  ProgramCopies(QStringLiteral("zz"));
  memo.SetReadOnly(true);
  memo.acnPasteAndSelect();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdef"}));
}

TEST_F(ClipboardCommandsTest, EachCommandRecordsItsOneMacroStep) {
  std::vector<TMacroCmd> steps;
  // The listener refers to a local vector while the editor belongs to the fixture and outlives it,
  // so the listener is removed before the test ends.
  memo.MacroHolder().SetStepListener([&](TMacroCmd cmd, int, std::u16string_view) { steps.push_back(cmd); });
  memo.SetRecordMacro(true);
  ProgramCopies(QStringLiteral("x"));
  LoadRows(memo, {u"one two three"});
  memo.SetSelection(0, 0, 3, 0);
  memo.acnCopyAndAppend();
  memo.acnCutAndAppend();
  memo.SetSelection(0, 0, 2, 0);
  memo.acnCopyAndPaste();
  memo.acnPasteAndSelect();
  memo.SetRecordMacro(false);
  memo.MacroHolder().SetStepListener({});
  // Four commands give four steps. The exchange is recorded as a plain copy and paste-and-select
  // as a plain paste; a step recorded by an inner operation would show up as an extra entry.
  EXPECT_EQ(steps, (std::vector<TMacroCmd>{TMacroCmd::cmdCopyAndAppendToClipboard, TMacroCmd::cmdCutAndAppendToClipboard,
                                           TMacroCmd::cmdCopyToClipboard, TMacroCmd::cmdPasteFromClipboard}));
}

// ---- Bookmarked lines -----------------------------------------------------------------------------

TEST_F(ClipboardCommandsTest, BookmarkedLinesAreCopiedWithTheDocumentsLineBreak) {
  const struct {
    TSysTextType type;
    std::u16string expected;
  } cases[] = {
      {TSysTextType::sttWindows, u"numbered\r\nmarked\r\n"},      {TSysTextType::sttUnix, u"numbered\nmarked\n"},
      {TSysTextType::sttMac, u"numbered\rmarked\r"},              {TSysTextType::sttMixedWindows, u"numbered\r\nmarked\r\n"},
      {TSysTextType::sttMixedUnix, u"numbered\nmarked\n"},        {TSysTextType::sttMixedMac, u"numbered\rmarked\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    LoadRows(memo, {u"plain", u"numbered", u"plain too", u"marked"});
    memo.Lines().SetSysTextType(c.type);
    // A numbered bookmark and a line mark are separate attributes, and either one is enough for
    // the line to be taken.
    memo.Lines().GetMutableLineAttribute(1)->Bookmark = 4;
    memo.Lines().GetMutableLineAttribute(3)->SetLinemark(true);
    memo.acnCopyBookmarkedLines();
    // The text ends in a line break but does not carry the whole-line marker, in contrast to a
    // copy of the caret's line.
    EXPECT_EQ(Clip(), std::make_pair(c.expected, false));
    EXPECT_EQ(RowTexts(memo), (Rows{u"plain", u"numbered", u"plain too", u"marked"}));
  }
  // No marked line: the clipboard becomes empty text.
  LoadRows(memo, {u"plain"});
  memo.acnCopyBookmarkedLines();
  EXPECT_EQ(Clip().first, u"");
  // Reading the clipboard gives an empty string both for empty text and for no text, so the format
  // itself is checked to tell them apart.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST_F(ClipboardCommandsTest, CuttingBookmarkedLinesTakesThemOutUnlessReadOnly) {
  LoadRows(memo, {u"keep", u"numbered", u"keep too", u"marked"});
  memo.Lines().SetSysTextType(TSysTextType::sttUnix);
  // Zero is a valid bookmark number, so a test for a non-zero value would miss this line.
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 0;
  memo.Lines().GetMutableLineAttribute(3)->SetLinemark(true);
  ProgramCopies(QStringLiteral("held"));
  memo.SetReadOnly(true);
  memo.acnCutBookmarkedLines();
  EXPECT_EQ(Clip().first, u"held");
  EXPECT_EQ(RowTexts(memo), (Rows{u"keep", u"numbered", u"keep too", u"marked"}));

  memo.SetReadOnly(false);
  memo.acnCutBookmarkedLines();
  EXPECT_EQ(Clip().first, u"numbered\nmarked\n");
  EXPECT_EQ(RowTexts(memo), (Rows{u"keep", u"keep too"}));
  // The two lines removed are not adjacent, yet one undo restores both in their places.
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"keep", u"numbered", u"keep too", u"marked"}));
}

TEST_F(ClipboardCommandsTest, AWrappedBookmarkedLineIsCutWithAllOfItsRows) {
  test::useTestFont(memo);
  memo.resize(600, 300);
  const std::u16string longLine = u"one two three four five six seven eight nine ten eleven twelve";
  LoadRows(memo, {u"top", longLine, u"bottom"});
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  // Lines are counted as wrapped rows here. With "top" and "bottom" taking one each, five means
  // that the 62 characters fill at least three rows at a margin of 20.
  ASSERT_GE(memo.Lines().Count(), 5) << "the long line wraps";
  // Row 1 is just the first of the long line's rows. The mark on it has to stand for the rows that
  // continue it as well.
  memo.Lines().GetMutableLineAttribute(1)->SetLinemark(true);
  memo.acnCutBookmarkedLines();
  // What the cut takes out is what the clipboard holds.
  EXPECT_EQ(Clip().first, longLine + u"\r\n");
  EXPECT_EQ(memo.GetText(), u"top\r\nbottom");
}

}  // namespace
}  // namespace wexo
