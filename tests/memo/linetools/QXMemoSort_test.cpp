// The editor's sort commands: the range they sort, the selection after, one undo step that
// brings back text and marks, wrapped lines moving whole, and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

// Each TEST_F gets a fresh fixture object, so the memo starts in its plain state every time and no
// rows, marks or undo steps carry over. Records() counts the entries of the memo's internal undo
// list, which lets a test tell one undo step for a whole sort from none at all.
class MemoSortTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::PlainEditor(memo); }
  TQXMemo memo;
  [[nodiscard]] int Records() { return memo.InternalUndoList().Count(); }
};

// Digit runs compare by value, so file2 comes before file10. The empty row stays last instead of
// being sorted in with the others. The equal start and end positions show that sorting without a
// selection leaves none behind.
TEST_F(MemoSortTest, WholeDocumentWithoutSelectionKeepsAnEmptyLastRowLast) {
  LoadRows(memo, {u"b", u"file10", u"a", u"file2", u""});
  memo.acnSortSelectedLines();
  EXPECT_EQ(RowTexts(memo), (Rows{u"a", u"b", u"file2", u"file10", u""}));
  EXPECT_EQ(memo.SelStartY(), memo.SelEndY());
  EXPECT_EQ(memo.SelStartX(), memo.SelEndX());
  EXPECT_EQ(Records(), 1);
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"b", u"file10", u"a", u"file2", u""}));
  memo.Redo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"a", u"b", u"file2", u"file10", u""}));
}

TEST_F(MemoSortTest, TheFourCommandsOverASelectionEndingAtColumn0) {
  // The numeric commands read the sign, so -1 is below 9, and x, which has no number, lands
  // between -1 and 9. Each descending list is the exact reverse of its ascending one for the four
  // sorted rows.
  struct Case {
    void (TQXMemo::*command)();
    Rows expected;
  };
  const Case cases[] = {
      // Natural order: punctuation ("-"), then digit runs by value, then letters.
      {&TQXMemo::acnSortSelectedLines, {u"top", u"-1", u"9", u"10", u"x", u"0"}},
      {&TQXMemo::acnSortSelectedLinesDesc, {u"top", u"x", u"10", u"9", u"-1", u"0"}},
      {&TQXMemo::acnSortSelectedLinesNumeric, {u"top", u"-1", u"x", u"9", u"10", u"0"}},
      {&TQXMemo::acnSortSelectedLinesNumericDesc, {u"top", u"10", u"9", u"x", u"-1", u"0"}},
  };
  for (const Case& c : cases) {
    // Reloaded on each pass, because the previous command has already reordered the rows.
    LoadRows(memo, {u"top", u"10", u"9", u"-1", u"x", u"0"});
    memo.SetSelection(0, 1, 0, 5);  // ends at column 0 of the last row: that row stays out
    (memo.*c.command)();
    EXPECT_EQ(RowTexts(memo), c.expected);
    EXPECT_TRUE(memo.CanCopy());
    // The selection afterwards covers just the rows that were sorted, 1 to 4, although it ended on
    // row 5 before.
    EXPECT_EQ(memo.SelStartY(), 1);
    EXPECT_EQ(memo.SelEndY(), 4);
  }
}

TEST_F(MemoSortTest, MarksTravelAndUndoRedoUndoGivesTheSameRows) {
  LoadRows(memo, {u"c", u"b", u"a", u"b"});
  memo.Lines().GetMutableLineAttribute(0)->Bookmark = 3;
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  // The column bounds are text, counted from 1. 1 to 8192 spans these one-character rows
  // completely, so the whole row is the key.
  o.sColumnStartA = u"1";
  o.sColumnEndA = u"8192";
  o.bRemoveDuplicates = true;
  memo.acnAdvancedSort(o);
  EXPECT_EQ(RowTexts(memo), (Rows{u"a", u"b", u"c"}));
  // The bookmark was set on "c" in row 0 and must follow that text to row 2. One "b" is dropped,
  // so three rows remain.
  EXPECT_EQ(memo.Lines().GetLineAttribute(2).Bookmark, 3);
  EXPECT_TRUE(memo.Modified());
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"c", u"b", u"a", u"b"}));
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).Bookmark, 3);
  memo.Redo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"a", u"b", u"c"}));
  // The second undo shows that redo left the step fit to be undone again, with the removed "b"
  // back in place.
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"c", u"b", u"a", u"b"}));
}

TEST_F(MemoSortTest, AdvancedSortIncludesTheEndRowAndAnInvalidColumnMovesNothing) {
  LoadRows(memo, {u"b", u"a", u"c", u"0"});
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  o.sColumnStartA = u"1";
  o.sColumnEndA = u"1";
  // The selection ends at column 0 of row 3, as in the plain commands' test, but here that row
  // takes part: a, c, 0 become 0, a, c.
  memo.SetSelection(0, 1, 0, 3);
  memo.acnAdvancedSort(o);
  EXPECT_EQ(RowTexts(memo), (Rows{u"b", u"0", u"a", u"c"}));

  LoadRows(memo, {u"b", u"a"});
  o.bUseKeyB = true;
  // "x" is no column number. Key A alone would still give a, b, so unchanged rows show that one
  // bad key refuses the whole command.
  o.sColumnStartB = u"x";
  memo.acnAdvancedSort(o);
  EXPECT_EQ(RowTexts(memo), (Rows{u"b", u"a"}));
  EXPECT_EQ(Records(), 0);
}

TEST_F(MemoSortTest, AnAdvancedSortThatRemovesEveryLineUndoesExactly) {
  // Only key duplicates kept, and no two lines share a key: every line goes.
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  o.bOnlyKeepKeyDuplicatesA = true;
  // The texts differ in their breaks: CR LF with a final break, no break at all, LF, and an empty
  // row in the middle with no final break. Undo has to restore each of them exactly from an empty
  // document.
  for (const std::u16string text : {u"delta 10\r\nalpha 2\r\ncharlie 1\r\nbravo 30\r\necho 4\r\n", u"abc",
                                    u"b\na\n", u"x\r\n\r\ny"}) {
    SCOPED_TRACE(QString::fromStdU16String(text).toStdString());
    memo.SetText(text);
    memo.ClearUndoRedoAndLineHistory();
    // With the undo list cleared and the flag off, this is the unmodified state that each undo
    // below must return to.
    memo.SetModified(false);
    memo.acnAdvancedSort(o);
    EXPECT_EQ(memo.GetText(), u"");
    EXPECT_TRUE(memo.Modified());
    memo.Undo();
    EXPECT_EQ(memo.GetText(), text);
    EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), text);
    EXPECT_FALSE(memo.Modified());
    memo.Redo();
    EXPECT_EQ(memo.GetText(), u"");
    EXPECT_TRUE(memo.Modified());
    memo.Undo();
    EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), text);
    EXPECT_FALSE(memo.Modified());
  }
}

TEST_F(MemoSortTest, UndoOfASortTakesTheRowsBackToNoChangeWithoutAnObjectPerRow) {
  Rows rows;
  // 7 and 26 share no factor, so every run of 26 rows uses each letter once: a, h, o and so on.
  // The rows start unsorted and contain many duplicates.
  for (int i = 0; i < 200; ++i) rows.push_back(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + (i * 7) % 26)));
  LoadRows(memo, rows);
  memo.ClearUndoRedoAndLineHistory();
  memo.Lines().GetMutableLineAttribute(5)->Bookmark = 2;  // one row with an object of its own
  memo.acnSortSelectedLines();
  int changed = 0;
  for (int r = 0; r < memo.Lines().Count(); ++r) changed += memo.IsLineChanged(r) ? 1 : 0;
  // Every row counts as changed, even row 0, which holds "line a" both before and after the sort.
  EXPECT_EQ(changed, memo.Lines().Count());
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), rows);
  int objects = 0;
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    EXPECT_FALSE(memo.IsLineChanged(r)) << r;
    objects += memo.Lines().HasOwnLineAttribute(r) ? 1 : 0;
  }
  EXPECT_EQ(objects, 1) << "only the bookmarked row keeps an object";
  EXPECT_EQ(memo.Lines().GetLineAttribute(5).Bookmark, 2);
  memo.Redo();
  for (int r = 0; r < memo.Lines().Count(); ++r) EXPECT_TRUE(memo.IsLineChanged(r)) << r;
  memo.Undo();
  for (int r = 0; r < memo.Lines().Count(); ++r) EXPECT_FALSE(memo.IsLineChanged(r)) << r;
}

TEST_F(MemoSortTest, ColumnSortDropsAdjacentDuplicatesAndReadOnlyRefuses) {
  LoadRows(memo, {u"xb", u"xa", u"xb", u"xa"});
  // Only column 2 is compared. Sorting brings equal rows together as xa, xa, xb, xb, and one of
  // each pair is then dropped.
  memo.acnSort(u"2", u"2", true, false, false, true);
  EXPECT_EQ(RowTexts(memo), (Rows{u"xa", u"xb"}));
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"xb", u"xa", u"xb", u"xa"}));

  memo.SetReadOnly(true);
  memo.acnSortSelectedLines();
  EXPECT_EQ(RowTexts(memo), (Rows{u"xb", u"xa", u"xb", u"xa"}));
  memo.SetReadOnly(false);

  // An order that is already right leaves no undo step.
  LoadRows(memo, {u"a", u"b"});
  memo.acnSortSelectedLines();
  EXPECT_EQ(Records(), 0);
}

TEST_F(MemoSortTest, WrappedLinesMoveWholeAndComeBack) {
  test::useTestFont(memo);
  memo.resize(300, 200);
  const std::u16string longLine(200, u'z');
  // Wrapping is off while loading so that the long line goes in as one row. Switching it on
  // afterwards splits that row.
  memo.SetWordWrap(false);
  LoadRows(memo, {longLine, u"b", u"a"});
  memo.SetWordWrap(true);
  ASSERT_GT(memo.Lines().Count(), 3);
  const Rows wrappedRows = RowTexts(memo);
  memo.acnSortSelectedLines();
  std::u16string text;
  // The separator keeps row boundaries visible, so the four characters "a|b|" prove that a and b
  // each fill a row of their own ahead of the pieces of the long line.
  for (const auto& r : RowTexts(memo)) text += r + u"|";
  EXPECT_EQ(text.substr(0, 4), u"a|b|");
  EXPECT_EQ(RowTexts(memo).size(), wrappedRows.size());
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), wrappedRows);
}

}  // namespace
}  // namespace wexo
