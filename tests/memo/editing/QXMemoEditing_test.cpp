// The editing primitives of the editor control, driven through the control's own methods:
// typing, Tab, Enter, Backspace, Delete, pastes and deleted lines, their undo records, Modified
// and the change marks of the rows, and undo/redo round trips over random edits.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {
namespace {

// One row reduced to plain values, so a document can be compared before and after undo. The
// defaulted comparison covers every field, so a row that gets its text back but not its break,
// bookmark or change count still fails the test.
struct Row {
  std::u16string text;
  TLineBreak breakBefore = TLineBreak::None;
  std::uint32_t flags = 0;
  std::uint16_t flags2 = 0;
  int bookmark = -1;
  int history = 0;
  int savedAt = 0;
  bool enabled = true;
  friend bool operator==(const Row&, const Row&) = default;
};

// Lets a failed Row comparison print readable values. It leaves out flags2 and enabled, which the
// comparison does include, so two rows that print alike can still be unequal.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  os << "[" << QString::fromStdU16String(r.text).toStdString() << "] brk=" << int(r.breakBefore) << " flags=" << std::hex
     << r.flags << std::dec << " bm=" << r.bookmark << " hist=" << r.history << " saved=" << r.savedAt;
  return os;
}

// The spelling request flag is work asked of the worker, not a mark of the row.
constexpr std::uint32_t kRequestFlags = 1u << taSpellCheck;

// Copies the text out of each view, so a snapshot stays as it was while later edits change the
// store. Two snapshots being equal is how the tests state that undo gave back everything, not just
// the text.
std::vector<Row> Snapshot(const TQXCustomMemo& memo) {
  std::vector<Row> rows;
  const TQXMemoStrings& store = memo.Lines();
  for (int i = 0; i < store.Count(); ++i) {
    const TAttribute& a = store.GetLineAttribute(i);
    // Row 0 has no row before it, so its break is set to None here without asking the store.
    // Masking out the request flag keeps a pending spelling check from making two otherwise equal
    // rows differ.
    rows.push_back(Row{std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                       a.BooleanArray() & ~kRequestFlags, a.BooleanArray2(), a.Bookmark, a.ChangeHistory,
                       a.ChangeLastSavedAt, a.Enabled});
  }
  return rows;
}

/** Rows as given, each with its break; then no undo history. */
void Load(TQXCustomMemo& memo, const std::vector<std::u16string>& rows, const std::vector<TLineBreak>& breaks = {}) {
  // Works on the store directly, not through the editing methods. Entry i of breaks is the break
  // before row i, so entry 0 is never read, and rows beyond the end of the list get CRLF.
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), i < breaks.size() ? breaks[i] : TLineBreak::CRLF);
  }
  // An empty rows list still ends as one empty row, so the caret set below has a row to stand on.
  if (store.Count() == 0) store.DoAdd(u"");
  // Clearing after the rows are in makes the loaded text the unmodified starting point: Modified
  // reads false from here, and undoing everything leads back to exactly this text.
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
}

std::vector<std::u16string> Texts(const TQXCustomMemo& memo) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
  return rows;
}

// Sends one UTF-16 unit per call, each at the caret the call before it left. Nothing here groups
// the calls, so any joining into one undo record is the control's own doing.
void Type(TQXCustomMemo& memo, std::u16string_view text) {
  for (const char16_t c : text) memo.InsertChar(c);
}

class EditingTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, because the clipboard used by the random test
  // needs a living QGuiApplication.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    // Fixes the options that the expected texts depend on. GoogleTest builds a new fixture, and so
    // a new memo, for each test, so a changed option reaches later cases of the same test but not
    // other tests.
    memo.SetTabAsSpaces(false);
    memo.SetPreserveTab(true);
    memo.SetAutoIndent(false);
    // Far above the 2000 steps per seed of the random test, which has to undo all the way back to
    // the loaded text.
    memo.SetUndoLimit(100000);
  }
  TQXMemo memo;
  TQXUndoList& List() { return memo.InternalUndoList(); }
  // Index 0 is the latest record. The cast gives null when that record is of another kind, so a
  // non-null result checks which kind of record an edit wrote.
  template <typename R>
  R* Newest() { return dynamic_cast<R*>(List().Get(0)); }
};

// ---- Change state --------------------------------------------------------------------------

TEST_F(EditingTest, ModifiedAndChangeMarksFollowTheSavePoint) {
  Load(memo, {u"", u"second"});
  struct Step {
    const char* what;
    std::u16string row0;
    bool modified, changed, saved;
  };
  // Two states with the same text differ in their marks: right after the save row 0 is saved but
  // not changed, while undoing back to "ab" leaves it both. That first undo takes only "c", so a
  // save also ends the typing run although the caret has not moved.
  const Step steps[] = {
      {"type ab", u"ab", true, true, false},   {"save", u"ab", false, false, true},
      {"type c", u"abc", true, true, false},   {"undo", u"ab", false, true, true},
      {"undo", u"", true, true, false},        {"redo", u"ab", false, true, true},
      {"redo", u"abc", true, true, false},
  };
  for (const Step& step : steps) {
    const std::string what = step.what;
    if (what == "type ab") Type(memo, u"ab");
    else if (what == "type c") Type(memo, u"c");
    else if (what == "save") memo.MarkLinesSaved();
    else if (what == "undo") memo.Undo();
    else if (what == "redo") memo.Redo();
    SCOPED_TRACE(what);
    EXPECT_EQ(memo.Lines().Get(0), step.row0);
    EXPECT_EQ(memo.Modified(), step.modified);
    EXPECT_EQ(memo.IsLineChanged(0), step.changed);
    EXPECT_EQ(memo.IsLineChangedAndSaved(0), step.saved);
    // Row 1 is never edited, so at no step may a mark spill over to it.
    EXPECT_FALSE(memo.IsLineChanged(1));
  }
}

TEST_F(EditingTest, NeverSavedRowLosesItsMarksWhenUndoneToTheLoadedText) {
  Load(memo, {u"abc"});
  memo.SetTextCursor(3, 0, true);
  Type(memo, u"x");
  // Enter at the end of "abcx" opens an empty second row, and both rows count as changed. The
  // typed x and Enter are separate records, hence the two undos below.
  memo.EnterPress();
  EXPECT_TRUE(memo.IsLineChanged(0));
  EXPECT_TRUE(memo.IsLineChanged(1));
  memo.Undo();
  memo.Undo();
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.IsLineChanged(0));
  EXPECT_FALSE(memo.IsLineChangedAndSaved(0));
  // Checks the count behind the marks as well: it has to return to 0, not merely be hidden by the
  // two queries above.
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).ChangeHistory, 0);
}

TEST_F(EditingTest, ChangeCountsStepFromARowsFirstChangeOnAndBack) {
  // The first change of a row is kept in its record, later ones in its object: the count
  // carries across, both ways.
  Load(memo, {u"abc", u"def"});
  struct Step {
    const char* what;
    std::u16string row0;
    int history;
  };
  // The caret jumps from column 4 to column 0 between the keys, so y cannot join the record of x.
  // Two records give counts 1 and 2, and each undo or redo moves the count by one.
  const Step steps[] = {{"type x at 3", u"abcx", 1}, {"type y at 0", u"yabcx", 2}, {"undo", u"abcx", 1},
                        {"undo", u"abc", 0},         {"redo", u"abcx", 1},          {"redo", u"yabcx", 2}};
  for (const Step& step : steps) {
    const std::string what = step.what;
    if (what == "type x at 3") {
      memo.SetTextCursor(3, 0, true);
      Type(memo, u"x");
    } else if (what == "type y at 0") {
      memo.SetTextCursor(0, 0, true);
      Type(memo, u"y");
    } else if (what == "undo") {
      memo.Undo();
    } else {
      memo.Redo();
    }
    SCOPED_TRACE(what);
    EXPECT_EQ(memo.Lines().Get(0), step.row0);
    EXPECT_EQ(memo.Lines().GetLineAttribute(0).ChangeHistory, step.history);
    EXPECT_EQ(memo.IsLineChanged(0), step.history > 0);
    EXPECT_FALSE(memo.IsLineChanged(1));
  }
}

TEST_F(EditingTest, RowsChangedOnceReadSavedAfterASaveAndPlainAfterAClear) {
  enum class Then { MarkSaved, Saved, Clear };
  for (const Then then : {Then::MarkSaved, Then::Saved, Then::Clear}) {
    Load(memo, {u"abc", u"def"});
    memo.SetTextCursor(3, 0, true);
    Type(memo, u"x");  // a typed row
    memo.SetTextCursor(3, 1, true);
    // Pasting at the end of "def" gives "def1", "2" and "3", so together with "abcx" there are
    // four rows, each changed exactly once, either by typing or by the paste.
    memo.InsertText(u"1\r\n2\r\n3", false);  // and pasted ones
    ASSERT_EQ(memo.Lines().Count(), 4);
    if (then == Then::MarkSaved) memo.MarkLinesSaved();
    else if (then == Then::Saved) memo.Saved(true);
    else memo.ClearUndoRedoAndLineHistory();
    for (int r = 0; r < 4; ++r) {
      // Packs both loop values into one number: 12 means the second way, Saved, at row 2.
      SCOPED_TRACE(static_cast<int>(then) * 10 + r);
      EXPECT_FALSE(memo.IsLineChanged(r));
      EXPECT_EQ(memo.IsLineChangedAndSaved(r), then != Then::Clear);
    }
  }
}

TEST_F(EditingTest, ModifiedStatesOfTheListAndTheHost) {
  Load(memo, {u"abc"});
  memo.SetModified(true);
  EXPECT_FALSE(memo.Modified()) << "no record stands for it: the next read recomputes";
  // Leaves the document modified with no undo record behind it, a state that the plain
  // SetModified(true) above does not keep.
  memo.ClearAndSetModified(false, false);
  EXPECT_TRUE(memo.Modified());
  memo.SetModified(false);
  EXPECT_FALSE(memo.Modified());
  Type(memo, u"q");
  // The two clears differ. ClearUndoList makes the current text the unmodified state, while
  // ClearUndoRedoAndLineHistory below drops the records and the row marks but leaves Modified
  // true.
  memo.ClearUndoList();
  EXPECT_FALSE(memo.Modified());
  Type(memo, u"q");
  memo.ClearUndoRedoAndLineHistory();
  EXPECT_TRUE(memo.Modified());
  EXPECT_FALSE(memo.CanUndo());
  EXPECT_FALSE(memo.IsLineChanged(0));
}

TEST_F(EditingTest, ChangedUndoLimitKeepsAModifiedDocumentModified) {
  Load(memo, {u"abc"});
  Type(memo, u"x");
  // 5 is raised to 10, which still differs from the fixture's 100000, so the records are dropped.
  // Modified has to stay true although the record of x is gone.
  memo.SetUndoLimit(5);
  EXPECT_EQ(memo.UndoLimit(), 10);
  EXPECT_TRUE(memo.Modified());
  memo.SetModified(false);
  memo.SetUndoLimit(20);
  EXPECT_FALSE(memo.Modified());
}

TEST_F(EditingTest, UndoLimitChangesEmptyTheListOnlyWhenTheLimitChanges) {
  Load(memo, {u"abc"});
  // Sets the smallest limit first, so that the later request for 5 comes out as no change and both
  // records, the typed x and Enter, survive it.
  memo.SetUndoLimit(10);
  Type(memo, u"x");
  memo.EnterPress();
  memo.SetUndoLimit(5);  // stored as 10, the limit it already had
  EXPECT_EQ(memo.UndoLimit(), 10);
  EXPECT_EQ(List().Count(), 2);
  memo.SetUndoLimit(30);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_TRUE(memo.Modified());
}

TEST_F(EditingTest, InsertedLineIsOneStep) {
  Load(memo, {u"a", u"b"}, {TLineBreak::None, TLineBreak::LF});
  const auto before = Snapshot(memo);
  memo.InsertLine(1, u"new");
  // The first insertion made three rows, so index 3 is one past the last and the new row is
  // appended.
  memo.InsertLine(3, u"end");
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"a", u"new", u"b", u"end"}));
  EXPECT_EQ(memo.CurY(), 3);
  memo.Undo();
  memo.Undo();
  // Compares snapshots rather than texts, because b must also get back its LF break after a row
  // was put in front of it.
  EXPECT_EQ(Snapshot(memo), before);
  memo.Redo();
  memo.Redo();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"a", u"new", u"b", u"end"}));
}

TEST_F(EditingTest, SetLineTextKeepsPiecesBeyondTheLastRowAndCountsAsModified) {
  Load(memo, {u"1", u"2", u"3"});
  // The three pieces start at row 1: "a" replaces "2", "b" replaces "3", and "c", with no row left
  // to replace, becomes a new last row.
  memo.SetLineText(u"a\r\nb\r\nc", 1);
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"1", u"a", u"b", u"c"}));
  EXPECT_TRUE(memo.Modified());
  EXPECT_TRUE(memo.IsLineChanged(1));
}

TEST_F(EditingTest, ClearLeavesOneEmptyRowOrAnEmptyStore) {
  Load(memo, {u"abc", u"def"});
  memo.SetWordwrapField(true);
  // This call ends with one empty row and word wrap off. The later call with the flags swapped
  // leaves no rows at all, a state Load never produces.
  memo.Clear(false, true);
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u""});
  EXPECT_FALSE(memo.WordWrap());
  Load(memo, {u"abc", u"def"});
  memo.Clear(true, false);
  EXPECT_EQ(memo.Lines().Count(), 0);
  memo.SetLetRefresh(true);
}

TEST_F(EditingTest, TextAccess) {
  Load(memo, {u"ab", u"cd", u"ef", u"gh"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF});
  // GetText writes each row's own break, so LF, CR and CRLF all show up; GetMemoText writes CRLF
  // between all rows whatever they hold.
  EXPECT_EQ(memo.GetText(), u"ab\ncd\ref\r\ngh");
  EXPECT_EQ(memo.GetMemoText(), u"ab\r\ncd\r\nef\r\ngh");
  memo.SetWrapped(3, true);
  // Row 3 is now a wrapped continuation of row 2, so "ef" and "gh" join with no break between
  // them. A range whose end lies before its start gives an empty text.
  EXPECT_EQ(memo.GetLineText(1, 3), u"cd\r\nefgh");
  EXPECT_EQ(memo.GetLineText(3, 1), u"");
  // The second argument counts from 1: column 2 of "cd" is d. Rows outside the document give
  // neutral values here and below, namely 0, length 0 and bookmark -1.
  EXPECT_EQ(memo.GetCharAt(1, 2), u'd');
  EXPECT_EQ(memo.GetCharAt(9, 1), 0);
  EXPECT_EQ(memo.GetLineLength(9), 0);
  EXPECT_EQ(memo.GetLineAttributes(-1).Bookmark, -1);
}

// ---- Insertion core ---------------------------------------------------------------------------

TEST_F(EditingTest, InsertionSplitsAtEveryBreakAndRecordsOnePaste) {
  struct Case {
    std::u16string row, text;
    int x;
    bool binary;
    std::vector<std::u16string> rows;
    int caretX, caretY;
  };
  // The caret ends right after the last inserted piece. In the first case "a" ends row 0 and "b"
  // precedes the remaining "z", so it stands at column 1 of row 1. LF followed by CR counts as two
  // breaks and leaves an empty row between. In binary mode breaks are ordinary characters: four
  // units inserted at column 1 put the caret at 5.
  const Case cases[] = {
      {u"xyz", u"a\r\nb", 2, false, {u"xya", u"bz"}, 1, 1},
      {u"xyz", u"a\n\rb", 0, false, {u"a", u"", u"bxyz"}, 1, 2},
      {u"xyz", u"a\rb\nc", 3, false, {u"xyza", u"b", u"c"}, 1, 2},
      {u"xyz", u"a\r\nb", 1, true, {u"xa\r\nbyz"}, 5, 0},
  };
  for (const Case& c : cases) {
    memo.SetBinaryMode(c.binary);
    Load(memo, {c.row});
    memo.SetTextCursor(c.x, 0, true);
    memo.InsertText(c.text, false);
    EXPECT_EQ(Texts(memo), c.rows);
    EXPECT_EQ(memo.CurX(), c.caretX);
    EXPECT_EQ(memo.CurY(), c.caretY);
    // However many rows the text makes, the insertion is one record, so a single undo joins them
    // all again.
    ASSERT_EQ(List().Count(), 1);
    ASSERT_NE(Newest<TPasteUndo>(), nullptr);
    memo.Undo();
    EXPECT_EQ(Texts(memo), std::vector<std::u16string>{c.row});
  }
  memo.SetBinaryMode(false);
}

TEST_F(EditingTest, NewRowsTakeTheDocumentsBreakKind) {
  Load(memo, {u"ab"});
  memo.Lines().SetSysTextType(TSysTextType::sttUnix);
  memo.SetTextCursor(1, 0, true);
  memo.InsertText(u"1\r\n2\r3", false);
  // The pasted CRLF and the pasted CR both come out as LF: the document's kind decides, not the
  // text that came in.
  EXPECT_EQ(memo.GetText(), u"a1\n2\n3b");
}

TEST_F(EditingTest, TabsExpandFromThePieceStartAndVirtualSpaceIsPadded) {
  memo.SetPreserveTab(false);
  Load(memo, {u"ab"});
  memo.SetTextCursor(2, 0, true);
  memo.InsertText(u"\tx", false);
  // Four blanks, because the tab is measured from the start of the inserted text. Measured from
  // the start of the row, a tab at column 2 would reach the stop at 4 with only two.
  EXPECT_EQ(memo.Lines().Get(0), u"ab    x");
  Load(memo, {u"abc"});
  // Column 6 lies three past the end of "abc", so three blanks are filled in before the x. They
  // belong to the same record, and one undo removes them too.
  memo.SetTextCursor(6, 0, true);
  memo.InsertText(u"x", false);
  EXPECT_EQ(memo.Lines().Get(0), u"abc   x");
  memo.Undo();
  EXPECT_EQ(memo.Lines().Get(0), u"abc");
}

TEST_F(EditingTest, EnterInTheLeadingBlanksMovesTheRowsMarksDown) {
  for (const int column : {0, 1, 3}) {
    Load(memo, {u"top", u" foo"});
    memo.SetAutoIndent(true);
    memo.Lines().GetMutableLineAttribute(1)->Bookmark = 2;
    memo.Lines().GetMutableLineAttribute(1)->SetLinemark(true);
    // Taken after the bookmark and line mark are set, so the undo below must bring both back to
    // row 1, not only rejoin the text.
    const auto before = Snapshot(memo);
    memo.SetTextCursor(column, 1, true);
    memo.EnterPress();
    SCOPED_TRACE(column);
    // The row " foo" has one leading blank. At columns 0 and 1 no text stays above the split, so
    // the marks follow "foo" down; at column 3 "fo" stays, and so do they.
    const bool moved = column <= 1;
    EXPECT_EQ(memo.Lines().GetLineAttribute(1).Bookmark, moved ? -1 : 2);
    EXPECT_EQ(memo.Lines().GetLineAttribute(2).Bookmark, moved ? 2 : -1);
    EXPECT_EQ(memo.Lines().GetLineAttribute(2).Linemark(), moved);
    memo.Undo();
    EXPECT_EQ(Snapshot(memo), before);
    memo.SetAutoIndent(false);
  }
}

TEST_F(EditingTest, ReplacedSelectionIsOneRecordAndInsertedTextCanBeSelected) {
  Load(memo, {u"abcdef", u"ghi"});
  // Selects from column 2 of row 0 to column 1 of row 1, which is "cdef", the break and "g". The
  // one replace record holds this removed text, so a single undo both removes "XY" and restores
  // two rows.
  memo.SetSelection(2, 0, 1, 1);
  memo.InsertText(u"XY", false);
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u"abXYhi"});
  ASSERT_EQ(List().Count(), 1);
  ASSERT_NE(Newest<TReplaceUndo>(), nullptr);
  EXPECT_EQ(Newest<TReplaceUndo>()->UnicodeText(), u"cdef\r\ng");
  memo.Undo();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"abcdef", u"ghi"}));
  memo.SetTextCursor(1, 0, true);
  // Inserted at column 1 this gives "a12" and "3bcdef", so the selection runs from column 1 of row
  // 0 to column 1 of row 1, covering just the new text.
  memo.InsertSelection(u"12\r\n3", false, true, false, false, false, false);
  EXPECT_EQ(memo.SelStartX(), 1);
  EXPECT_EQ(memo.SelStartY(), 0);
  EXPECT_EQ(memo.SelEndX(), 1);
  EXPECT_EQ(memo.SelEndY(), 1);
}

TEST_F(EditingTest, PasteDoNotMoveCursorKeepsTheCaretForOneLine) {
  Load(memo, {u"abc"});
  memo.SetPasteDoNotMoveCursor(true);
  memo.SetTextCursor(1, 0, true);
  memo.InsertText(u"zz", false);
  EXPECT_EQ(memo.CurX(), 1);
  // The option holds the caret only for text without a break; two rows of text move it to the last
  // inserted row all the same.
  memo.InsertText(u"q\r\nr", false);
  EXPECT_EQ(memo.CurY(), 1);
  memo.SetPasteDoNotMoveCursor(false);
}

// ---- Deletion -----------------------------------------------------------------------------------

TEST_F(EditingTest, DeleteAndBackspaceAtTheDocumentEdgesDoNothing) {
  Load(memo, {u"ab", u"cd"});
  memo.SetTextCursor(2, 1, true);
  // The arguments -1, -1 make it delete at the caret. At the end of the last row there is nothing
  // to join, and no record may be written, or Modified would turn true without a change.
  memo.DeleteChar(-1, -1);
  memo.SetTextCursor(0, 0, true);
  memo.Backspace();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"ab", u"cd"}));
  EXPECT_EQ(List().Count(), 0);
  EXPECT_FALSE(memo.Modified());
}

TEST_F(EditingTest, RunsOfDeleteAndBackspaceAreOneRecordInDocumentOrder) {
  Load(memo, {u"abcdefgh"});
  memo.SetTextCursor(2, 0, true);
  for (int i = 0; i < 3; ++i) memo.DeleteChar(-1, -1);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(Newest<TDeleteCharUndo>()->UndoText(), u"cde");
  memo.SetTextCursor(3, 0, true);  // "abfgh", after f
  // Removes f, then b, then a, yet the record must read "abf": each Backspace puts its character
  // in front of those already collected, where a run of Delete appends.
  for (int i = 0; i < 3; ++i) memo.Backspace();
  ASSERT_EQ(List().Count(), 2);
  EXPECT_EQ(Newest<TDeleteCharUndo>()->UndoText(), u"abf");
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(memo.Lines().Get(0), u"abcdefgh");
  EXPECT_FALSE(memo.Modified());
}

TEST_F(EditingTest, JoiningRowsKeepsTheRightBookmark) {
  // Upper row's bookmark stays; the lower row's survives when the rows joined are blank.
  Load(memo, {u"ab", u"cd", u"", u"  ", u"x"});
  memo.Lines().GetMutableLineAttribute(0)->Bookmark = 1;
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 2;
  memo.Lines().GetMutableLineAttribute(3)->Bookmark = 3;
  const auto before = Snapshot(memo);
  memo.SetTextCursor(2, 0, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(memo.Lines().Get(0), u"abcd");
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).Bookmark, 1);
  // The rows are now "abcd", "", "  " and "x". Joining the empty row 1 with the blank row below
  // leaves no text to favour, so the lower row's bookmark 3 is the one kept.
  memo.SetTextCursor(0, 1, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(memo.Lines().Get(1), u"  ");
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).Bookmark, 3);
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(Snapshot(memo), before);
}

TEST_F(EditingTest, DeleteInVirtualSpacePadsAndUndoTakesThePaddingAway) {
  Load(memo, {u"ab", u"cd"});
  memo.SetTextCursor(6, 0, true);
  // Column 6 is four past the end of "ab", so four blanks are added before "cd" is pulled up. One
  // undo has to split the rows and remove those blanks together.
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u"ab    cd"});
  memo.Undo();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"ab", u"cd"}));
}

TEST_F(EditingTest, BackspaceAfterASurrogatePairRemovesBothUnits) {
  Load(memo, {u"a\U0001F600b"});
  memo.SetTextCursor(3, 0, true);
  memo.Backspace();
  EXPECT_EQ(memo.Lines().Get(0), u"ab");
  // The pair counts as two units in the row, and its removal is written as a TDeleteBufUndo, not
  // as the TDeleteCharUndo used for runs of single characters. The deletion of b that follows is a
  // second record, hence two undos.
  ASSERT_NE(Newest<TDeleteBufUndo>(), nullptr);
  memo.DeleteChar(-1, -1);  // at column 1 now: deletes b
  memo.SetTextCursor(1, 0, true);
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(memo.Lines().Get(0), u"a\U0001F600b");
}

TEST_F(EditingTest, ATypedLoneLowSurrogateLeavesTheCaretRightAfterIt) {
  // After a line separator and Enter, and beside other halves, pairs and marks: the caret stands
  // one unit further, inside the row, and Backspace takes exactly the typed unit.
  const std::u16string rows[] = {u"", u"a", u"\xD83D", u"\xDE00", u"ab", u"\U0001F600", u"e\u0301", u"\u2028"};
  for (const std::u16string& row : rows) {
    for (int x = 0; x <= static_cast<int>(row.size()); ++x) {
      SCOPED_TRACE(testing::Message() << "row of " << row.size() << " units, caret " << x);
      Load(memo, {u"\u2028", row});
      memo.SetTextCursor(x, 1, true);
      // Reads the column back instead of trusting x, so that the expected text and caret follow
      // from where the control really put the caret, as when x falls between the halves of a pair.
      const int at = memo.CurX();
      memo.InsertChar(u'\xDE00');
      EXPECT_LE(memo.CurX(), memo.Lines().GetLineLength(1));
      EXPECT_EQ(memo.CurX(), at + 1);
      std::u16string typed = row;
      typed.insert(static_cast<std::size_t>(at), 1, u'\xDE00');
      EXPECT_EQ(memo.Lines().Get(1), typed);
      memo.Undo();
      EXPECT_EQ(memo.Lines().Get(1), row);
    }
  }
  // Reaches the same layout through keys alone, so the row under the caret comes from Enter and
  // not from Load. Backspace must then empty row 1 without joining it to the separator row above.
  Load(memo, {u""});
  memo.InsertChar(u'\u2028');
  memo.EnterPress();
  memo.InsertChar(u'\xDE00');
  EXPECT_EQ(memo.CurX(), 1);
  EXPECT_EQ(memo.CurY(), 1);
  memo.Backspace();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"\u2028", u""}));
}

TEST_F(EditingTest, DeleteBackspaceAndOverwriteTakeWholeClusters) {
  enum class Op { Delete, Backspace, Overwrite };
  const std::u16string thumb = u"\U0001F44D\U0001F3FD";  // an emoji and its skin tone: one cluster
  // Caret columns count UTF-16 units, not visible characters: the emoji with its skin tone takes
  // four, so the caret after "x" and the emoji is 5, and the caret after "a", "e" and the accent
  // is 3.
  const struct {
    const char* what;
    std::u16string row;
    int caret;
    Op op;
    std::u16string after;
  } cases[] = {
      {"Delete before e and its accent", u"ae\u0301b", 1, Op::Delete, u"ab"},
      {"Delete before e and two marks", u"ae\u0301\u0302b", 1, Op::Delete, u"ab"},
      {"Delete before an emoji with a skin tone", u"x" + thumb + u"y", 1, Op::Delete, u"xy"},
      {"Backspace after e and its accent", u"ae\u0301b", 3, Op::Backspace, u"ab"},
      {"Backspace after an emoji with a skin tone", u"x" + thumb + u"y", 5, Op::Backspace, u"xy"},
      {"Backspace after a cluster at the row end", u"x" + thumb, 5, Op::Backspace, u"x"},
      {"Overwrite a surrogate pair", u"a\U0001F600b", 1, Op::Overwrite, u"axb"},
      {"Overwrite a pair at the row start", u"\U0001F600b", 0, Op::Overwrite, u"xb"},
      {"Overwrite a pair at the row end", u"a\U0001F600", 1, Op::Overwrite, u"ax"},
      {"Overwrite e and its accent", u"ae\u0301b", 1, Op::Overwrite, u"axb"},
      {"Overwrite a plain character", u"abc", 1, Op::Overwrite, u"axc"},
  };
  for (const auto& c : cases) {
    Load(memo, {c.row});
    memo.SetTextCursor(c.caret, 0, true);
    switch (c.op) {
      case Op::Delete: memo.DeleteChar(-1, -1); break;
      case Op::Backspace: memo.Backspace(); break;
      case Op::Overwrite: memo.OverwriteChar(u'x'); break;
    }
    EXPECT_EQ(memo.Lines().Get(0), c.after) << c.what;
    memo.Undo();
    EXPECT_EQ(memo.Lines().Get(0), c.row) << c.what << ": undone";
  }
}

TEST_F(EditingTest, SmartBackspaceJumpsToTheIndentAbove) {
  memo.SetSmartBackspace(true);
  Load(memo, {u"top", u"    four", u"      six"});
  // The caret stands at the end of six blanks and the row above is indented by four, so one
  // Backspace removes two. From column 2, already left of that indent, it removes a single blank
  // and leaves five.
  memo.SetTextCursor(6, 2, true);
  memo.Backspace();
  EXPECT_EQ(memo.Lines().Get(2), u"    six");
  Load(memo, {u"top", u"    four", u"      six"});
  memo.SetTextCursor(2, 2, true);
  memo.Backspace();
  EXPECT_EQ(memo.Lines().Get(2), u"     six");
  memo.SetSmartBackspace(false);
}

TEST_F(EditingTest, DeleteLineAndUndoRestoreRowsExactly) {
  Load(memo, {u"one", u"two", u"three"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR});
  memo.Lines().GetMutableLineAttribute(2)->Bookmark = 4;
  const auto before = Snapshot(memo);
  memo.SetTextCursor(1, 2, true);
  EXPECT_TRUE(memo.DeleteCurrentLine());
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"one", u"two"}));
  // The caret was on the deleted last row, so it has to move up to the new last one.
  EXPECT_EQ(memo.CurY(), 1);
  memo.Undo();
  EXPECT_EQ(Snapshot(memo), before);
  Load(memo, {u"only"});
  // Deleting the only row leaves one empty row rather than none, and undo still brings the text
  // back.
  EXPECT_TRUE(memo.DeleteCurrentLine());
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u""});
  memo.Undo();
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u"only"});
}

TEST_F(EditingTest, KeysOnAnEmptyStoreOrPastTheLastRowStayInside) {
  // Cleared without Load, so there is no row at all, while the caret is put at column 5. Each key
  // has to cope with that, and at least one row must exist afterwards.
  memo.Lines().Clear();
  memo.SetaCurX(5);
  memo.DeleteChar(-1, -1);
  memo.Backspace();
  memo.DeleteCurrentLine();
  memo.EnterPress();
  EXPECT_GE(memo.Lines().Count(), 1);
  Load(memo, {u"a", u"b"});
  memo.SetCurY(1);
  memo.SetaCurX(0);
  memo.Lines().Delete(1);  // the caret row is gone under the caret
  memo.InsertChar(u'x');
  memo.DeleteChar(-1, -1);
  memo.Backspace();
  memo.EnterPress();
  memo.InsertTab();
  memo.DeleteCurrentLine();
  while (memo.CanUndo()) memo.Undo();
  // The result is "a" and not "a", "b": the deletion made directly on the store left no undo
  // record, so undoing takes back the keys alone.
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u"a"});
}

// ---- Typing keys -----------------------------------------------------------------------------------

TEST_F(EditingTest, TypedRunsAreOneStepAndATabEndsThem) {
  memo.SetTabAsSpaces(true);
  Load(memo, {u"abcdef"});
  memo.SetTextCursor(6, 0, true);
  // The next stop after column 6 is 8, so the tab becomes two blanks. They are recorded as a
  // paste, which typed characters do not join.
  memo.InsertTab();
  EXPECT_EQ(memo.Lines().Get(0), u"abcdef  ");
  ASSERT_NE(Newest<TPasteUndo>(), nullptr);
  Type(memo, u"ab");
  EXPECT_EQ(List().Count(), 2);
  EXPECT_EQ(Newest<TInsertCharUndo>()->UndoText(), u"ab");
  // Goes into the row as a real tab character even while tabs are set to become spaces.
  memo.InsertChar(26);
  EXPECT_EQ(memo.Lines().Get(0), u"abcdef  ab\t");
  memo.SetTabAsSpaces(false);
  Load(memo, {u""});
  Type(memo, u"hello world");
  EXPECT_EQ(List().Count(), 1);
  memo.InsertTab();
  Type(memo, u"x");
  // "hello world", the tab and "x" are three records: the tab neither joins the run before it nor
  // lets the next one continue it.
  EXPECT_EQ(List().Count(), 3);
}

TEST_F(EditingTest, TypingInVirtualSpacePadsAsAPaste) {
  Load(memo, {u"abcde"});
  memo.SetTextCursor(8, 0, true);
  memo.InsertChar(u'x');
  EXPECT_EQ(memo.Lines().Get(0), u"abcde   x");
  // The three filled blanks and the x go in together as a paste. The y that follows has no gap to
  // fill and starts a typing record of its own.
  ASSERT_NE(Newest<TPasteUndo>(), nullptr);
  memo.InsertChar(u'y');
  EXPECT_EQ(List().Count(), 2);
  ASSERT_NE(Newest<TInsertCharUndo>(), nullptr);
}

TEST_F(EditingTest, Overwrite) {
  Load(memo, {u"abcde"});
  memo.SetTextCursor(8, 0, true);
  memo.OverwriteChar(u'x');
  EXPECT_EQ(memo.Lines().Get(0), u"abcde   x");
  EXPECT_EQ(List().Count(), 1);
  // Overwriting past the row end fills the gap as InsertChar does, but is recorded as typing, not
  // as a paste.
  ASSERT_NE(Newest<TInsertCharUndo>(), nullptr);
  memo.SetTextCursor(8, 0, true);
  memo.OverwriteChar(u'y');
  EXPECT_EQ(memo.Lines().Get(0), u"abcde   y");
  memo.OverwriteChar(u'z');
  EXPECT_EQ(memo.Lines().Get(0), u"abcde   yz");
  memo.SetTabAsSpaces(true);
  memo.SetTextCursor(1, 0, true);
  // In overwrite mode a tab only moves the caret and leaves the text alone: from column 1 to the
  // stop at 4. From column 9 the next stop would be 12, but the row ends at 10 and the caret stops
  // there.
  memo.OverwriteChar(u'\t');
  EXPECT_EQ(memo.CurX(), 4);
  memo.SetTextCursor(9, 0, true);
  memo.OverwriteChar(u'\t');
  EXPECT_EQ(memo.CurX(), 10);
  EXPECT_EQ(memo.Lines().Get(0), u"abcde   yz");
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(memo.Lines().Get(0), u"abcde");
}

TEST_F(EditingTest, SmartTabAlignsWithTheWordsAbove) {
  memo.SetSmartTab(true);
  const struct {
    int column;
    std::u16string row;
  } cases[] = {{1, u"x     "}, {4, u"xyzw  "}, {6, u"xyzwvu\t"}};
  for (const auto& c : cases) {
    Load(memo, {u"foo   bar", std::u16string(u"xyzwvu").substr(0, static_cast<std::size_t>(c.column))});
    memo.SetTextCursor(c.column, 1, true);
    memo.InsertTab();
    EXPECT_EQ(memo.Lines().Get(1), c.row);
  }
  memo.SetSmartTab(false);
}

TEST_F(EditingTest, EnterSplitsWithIndentOrMovesDownInOverwriteMode) {
  memo.SetAutoIndent(true);
  Load(memo, {u"  abc", u"z"});
  memo.SetTextCursor(4, 0, true);
  // Splitting after "  ab" gives the new row the same two blanks, and the caret stands behind them
  // at column 2. With overwrite mode on, the next Enter splits nothing and only steps down to row
  // 2.
  memo.EnterPress();
  EXPECT_EQ(Texts(memo), (std::vector<std::u16string>{u"  ab", u"  c", u"z"}));
  EXPECT_EQ(memo.CurX(), 2);
  memo.SetOverwriteMode(true);
  memo.EnterPress();
  EXPECT_EQ(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.CurY(), 2);
  memo.SetOverwriteMode(false);
  memo.SetBinaryMode(true);
  Load(memo, {u"ab"});
  memo.SetTextCursor(1, 0, true);
  memo.EnterPress();
  EXPECT_EQ(Texts(memo), std::vector<std::u16string>{u"a\r\nb"});
  memo.SetBinaryMode(false);
}

TEST_F(EditingTest, SymbolsAskForADeferredRepaint) {
  Load(memo, {u""});
  // The flag is cleared first, so only the keys below can set it. Plain and accented letters leave
  // it off; the quote turns it on.
  memo.SetUpdateInvalidate(false);
  memo.InsertChar(u'a');
  memo.InsertChar(u'\u00E9');
  EXPECT_FALSE(memo.UpdateInvalidate());
  memo.InsertChar(u'"');
  EXPECT_TRUE(memo.UpdateInvalidate());
}

// ---- Wrapped positions and words ---------------------------------------------------------------------

TEST_F(EditingTest, WrappedPositions) {
  Load(memo, {u"abc", u"def", u"gh"});
  memo.SetWrapped(2, true);
  EXPECT_FALSE(memo.GetWrapped(-1));
  EXPECT_FALSE(memo.GetWrapped(3));
  // Row 3 does not exist. The call must be ignored rather than add a row.
  memo.SetWrapped(3, true);
  EXPECT_EQ(memo.Lines().Count(), 3);
  // A CRLF counts as two, so offset 3 is the end of "abc" and 5 the start of "def". The wrapped
  // row 2 has no break before it: offset 8, the end of "def", is read as column 0 of row 2.
  // Offsets past the text end at its last position.
  const struct {
    int offset, x, row;
  } cases[] = {{3, 3, 0}, {5, 0, 1}, {8, 0, 2}, {10, 2, 2}, {99, 2, 2}};
  for (const auto& c : cases) {
    int x = -1, row = -1;
    memo.LinePosFromCharOffset(c.offset, 0, x, row);
    EXPECT_EQ(x, c.x) << c.offset;
    EXPECT_EQ(row, c.row) << c.offset;
  }
  Load(memo, {u"a", u"b", u"c", u"d", u"e"});
  memo.SetWrapped(1, true);
  memo.SetWrapped(2, true);
  memo.SetWordwrapField(true);
  EXPECT_EQ(memo.FindRealLine(2, 0, 0), 4);
  EXPECT_EQ(memo.GetUnwrappedLine(3, 0, 0), 1);
  EXPECT_EQ(memo.GetWrapStartLine(2), 0);
  memo.SetWordwrapField(false);
  EXPECT_EQ(memo.FindRealLine(2, 0, 0), 2);
}

TEST_F(EditingTest, WordsAtAPosition) {
  const struct {
    std::u16string row;
    int x;
    bool sync;
    // A caret just behind a word still finds it, one between two blanks or past the row end finds
    // nothing, and the dot in "a.b" does not split the word.
    std::u16string word;
  } cases[] = {{u"foo bar", 3, false, u"foo"}, {u"foo  bar", 4, false, u""}, {u"a.b", 1, false, u"a.b"}, {u"foo", 9, false, u""}};
  for (const auto& c : cases) {
    Load(memo, {c.row});
    memo.SetaCurX(c.x);
    EXPECT_EQ(memo.WordAtCursor(false), c.word) << QString::fromStdU16String(c.row).toStdString();
  }
  Load(memo, {u"say hello there"});
  EXPECT_EQ(memo.WordAtXY(6, 0), u"hello");
  EXPECT_EQ(memo.WordAtXY(20, 0), u"");
}

// ---- Random edits, undone and redone ------------------------------------------------------------------

TEST_F(EditingTest, UndoAllAndRedoAllGiveBackEveryRowBreakAndMark) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, or 0 without drawing when n is not positive. The C++ standard fixes the
    // output of mt19937 for a seed, so a failing seed can be replayed step by step.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // The remainders combine the options differently from seed to seed. Seed 1, for instance, has
    // auto indent, smart tab and smart backspace on, with smart paste and closing braces off.
    memo.SetTabAsSpaces(seed % 2 == 0);
    memo.SetPreserveTab(seed % 3 != 0);
    memo.SetAutoIndent(seed % 2 == 1);
    memo.SetSmartTab(seed % 3 == 1);
    memo.SetSmartBackspace(seed % 4 == 1);
    memo.SetSmartPaste(seed % 3 == 2);
    memo.SetAutoCloseBracesText(seed % 2 == 0);
    std::vector<std::u16string> rows;
    std::vector<TLineBreak> breaks;
    const TLineBreak kinds[] = {TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR};
    for (int i = 0; i < 12; ++i) {
      std::u16string row(static_cast<std::size_t>(pick(3)), u' ');
      for (int k = pick(10); k > 0; --k) row.push_back(static_cast<char16_t>(u'a' + pick(26)));
      if (pick(4) == 0) row += u"\t|x";
      rows.push_back(row);
      // The break drawn for row 0 has no effect on the rows, as Load reads breaks from index 1 on,
      // but the draw still moves the generator forward.
      breaks.push_back(kinds[pick(3)]);
    }
    Load(memo, rows, breaks);
    // Rows 0, 3, 6 and 9 get bookmarks 0 to 3. The marks are set directly, after Load and before
    // the snapshot, so they belong to the state that undoing everything must return to.
    for (int i = 0; i < 12; i += 3) memo.Lines().GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(i / 3);
    memo.Lines().GetMutableLineAttribute(5)->SetLinemark(true);
    const auto original = Snapshot(memo);
    const std::u16string originalText = memo.GetText();

    const std::u16string pastes[] = {u"one\r\ntwo", u"x\ny\rz", u"\r\n", u"tab\there", u"\U0001F600", u"a\r\n\r\nb\n"};
    // What other programs put on the clipboard: U+0000, lone surrogates, every break kind.
    const std::u16string clips[] = {std::u16string(u"a\0b", 3), std::u16string(1, char16_t(0xD800)) + u"\r\n" + char16_t(0xDC00),
                                    u"p\rq\nr\r\ns", u"\t x\r\n  y\r\n", u"line\r\n"};
    // Sets the clipboard through Qt with plain text only, bypassing the control's own copy. The
    // clipboard takes ownership of the data, which is why the pointer is released to it.
    auto otherProgramCopies = [&](const std::u16string& text) {
      auto data = std::make_unique<QMimeData>();
      data->setText(QString::fromStdU16String(text));
      QGuiApplication::clipboard()->setMimeData(data.release());
    };
    for (int step = 0; step < 2000; ++step) {
      const int count = memo.Lines().Count();
      const int op = pick(20);
      switch (op) {
        // The column may lie past the row end and the row may be one past the last, so later edits
        // also start from virtual space and from outside the document.
        case 0: memo.SetTextCursor(pick(12), pick(count + 1), true); break;
        case 1: memo.SetSelection(pick(8), pick(count), pick(8), pick(count)); break;
        case 2: case 3: case 4: memo.InsertChar(static_cast<char16_t>(u'a' + pick(26))); break;
        case 5: memo.InsertChar(pick(2) ? u' ' : u'"'); break;
        case 6: memo.EnterPress(); break;
        case 7: memo.InsertTab(); break;
        case 8: memo.Backspace(); break;
        case 9: memo.DeleteChar(-1, -1); break;
        case 10: memo.InsertText(pastes[pick(6)], false); break;
        case 11: if (pick(3) == 0) memo.DeleteCurrentLine(); break;
        case 12: if (pick(2) == 0) memo.OverwriteChar(static_cast<char16_t>(u'A' + pick(26))); break;
        // A quarter of these steps undo and a quarter of the rest redo, so new edits are also made
        // with undone steps still waiting in the list.
        case 13: if (pick(4) == 0) memo.Undo(); else if (pick(4) == 0) memo.Redo(); break;
        case 14: memo.SetCopyLineToClipboard(pick(2) == 0); memo.CutToClipboard(); break;
        case 15: memo.SetCopyLineToClipboard(pick(2) == 0); memo.CopyToClipboard(); break;
        case 16: memo.PasteFromClipboard(pick(4) == 0); break;
        case 17: otherProgramCopies(clips[pick(5)]); break;
        case 18: if (pick(2) == 0) memo.DeleteWordLeft(); else memo.DeleteWordRight(); break;
        case 19:
          switch (pick(5)) {
            case 0: memo.acnDeleteSentence(); break;
            case 1: memo.acnDeleteToEndOfLine(); break;
            case 2: memo.InsertTagShortcut(u"<b>\r\n</b>", 3, 11); break;
            case 3: memo.TypeCharWithAids(pick(2) ? u'(' : u'"'); break;
            case 4: memo.SmartPasteText(clips[pick(5)], false, true, pick(6), false); break;
          }
          break;
      }
      // No edit may leave the store without a row. Checking after each step ends the test at the
      // first one that does.
      ASSERT_GE(memo.Lines().Count(), 1);
    }
    while (memo.CanRedo()) memo.Redo();  // the newest state, when the last steps were undos
    // Taken with nothing left to redo, because the redo loop at the end of this seed always runs
    // to the newest state and is compared with this one.
    const auto final = Snapshot(memo);
    const std::u16string finalText = memo.GetText();
    while (memo.CanUndo()) memo.Undo();
    // The text is compared first and without stopping, so a failure shows it before the snapshot
    // check ends the test. Redoing from a wrong state would only add misleading failures.
    EXPECT_EQ(memo.GetText(), originalText);
    ASSERT_EQ(Snapshot(memo), original);
    // With every record undone the document is back at the point where Load cleared the list, so
    // it must read as unmodified despite all the edits.
    EXPECT_FALSE(memo.Modified());
    while (memo.CanRedo()) memo.Redo();
    EXPECT_EQ(memo.GetText(), finalText);
    ASSERT_EQ(Snapshot(memo), final);
  }
}

}  // namespace
}  // namespace wexo
