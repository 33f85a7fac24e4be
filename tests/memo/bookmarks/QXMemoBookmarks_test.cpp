// Bookmarks and line marks of the editor control on the offscreen platform: toggling numbered
// bookmarks and line marks, the table of numbers in use, going to a bookmark through closed
// folds, stepping to the next and previous mark, bookmarks moving with edits and coming back
// with undo, clearing, and a split slave sharing its master's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

// Checks the two places where a numbered bookmark is kept, the Bookmark field of a row and the
// memo's table of numbers in use, and that they agree after toggling, clearing, edits, undo and
// redo. MarkMemo opens up protected state, builds folds by hand and logs annotation redraws.
// Load() fills the store with plain rows, after which a test sets marks and folds, acts, and
// compares the strings from Marks() and Table(). Load() has to come first, since it replaces the
// rows and with them whatever was set on them. Line marks live on the rows alone and have no
// number.
class MarkMemo : public TQXMemo {
public:
  // Writes through this reference bypass the memo's commands: no mark is cleared in exchange, no
  // modified flag is set and no redraw is logged. The tests use it to prepare a state, not to
  // check one.
  TAttribute& Attr(int row) { return *Lines().GetMutableLineAttribute(row); }
  // A fold is a pair of rows tied together by the same id. The plain and the Temp fields are set
  // alike, and ids have to differ between folds of one document so that nested pairs are told
  // apart.
  void Node(int head, int end, int id) {
    Attr(head).SetNodeHead(true), Attr(head).SetTempNodeHead(true);
    Attr(head).NodeTopIdNr = Attr(head).TempNodeTopIdNr = id;
    Attr(end).SetNodeEnd(true), Attr(end).SetTempNodeEnd(true);
    Attr(end).NodeTopIdNr = Attr(end).TempNodeTopIdNr = id;
  }
  // Built like a node, with the region flags in place of the node flags; it is closed through
  // ToggleRegion and not ToggleNode.
  void Region(int head, int end, int id) {
    Attr(head).SetRgn_Begin(true), Attr(head).SetTempRgn_Begin(true);
    Attr(head).NodeTopIdNr = Attr(head).TempNodeTopIdNr = id;
    Attr(end).SetRgn_End(true), Attr(end).SetTempRgn_End(true);
    Attr(end).NodeTopIdNr = Attr(end).TempNodeTopIdNr = id;
  }
  // A selection fold uses an id field of its own and sets no Temp fields, yet it is opened and
  // closed through ToggleNode like a node.
  void SelFold(int head, int end, int id) {
    Attr(head).SetSelNodeHead(true);
    Attr(head).SelNodeTopIdNr = id;
    Attr(end).SetSelNodeEnd(true);
    Attr(end).SelNodeTopIdNr = id;
  }
  // Only the link and the flag are set; no rows are copied. The master has to outlive the slave,
  // which holds when the slave is a local of a test and the master is the fixture's memo.
  void MakeSlaveOf(QWidget* master) {
    FSplitMemo = master;
    FSplitSlave = true;
  }
  // The qualified name switches off virtual dispatch, so this runs the version of TQXCustomMemo
  // even if a derived class overrides it.
  void CallBaseGotoBookmark(int number) { TQXCustomMemo::GotoBookmark(number); }
  // Sets the column directly, without scrolling, so a later change of LeftCol() comes from the
  // command under test.
  void SetLeft(int col) { FLeftCol = col; }
  std::vector<int> annotated;
  // Logs the row in place of drawing it, which lets a test check which rows were asked for and in
  // which order.
  void DrawAnnotationLine(int line) override { annotated.push_back(line); }
};

// The case loops call this between cases and expect the marks, folds and numbers of the previous
// case to be gone, so the emptying at the start matters as much as the filling.
void Load(MarkMemo& memo, int rows) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (int i = 0; i < rows; ++i) {
    store.DoAdd(u"row " + QString::number(i).toStdU16String());
    // The break belongs to the row it precedes, so the first row gets none.
    if (i > 0) store.SetLineBreakBefore(i, TLineBreak::CRLF);
  }
  memo.ClearUndoList();
  // The rows were put straight into the store, so the control has to be told about them before the
  // caret and the top row are placed.
  memo.LinesChanged(false, true, true);
  memo.SetTextCursor(0, 0, true);
  memo.SetTopLine(0);
}

/** The marks of the rows: "row=number" for numbered bookmarks, "row*" for line marks. */
std::string Marks(MarkMemo& memo) {
  std::ostringstream out;
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    const TAttribute& a = memo.Lines().GetLineAttribute(r);
    // Zero is a valid bookmark and -1 means none, hence the comparison with 0. The int{} makes the
    // stream print a number even if the field has a character-sized type. A row holding both kinds
    // of mark would be listed twice, so a failure to exclude one shows up.
    if (a.Bookmark >= 0) out << r << '=' << int{a.Bookmark} << ' ';
    if (a.Linemark()) out << r << "* ";
  }
  return out.str();
}

/** The table of numbers in use, "0123456789" positions as 1 or 0. */
std::string Table(const TQXCustomMemo& memo) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += memo.BookmarkListValue(i) ? '1' : '0';
  return s;
}

std::vector<int> HiddenRows(MarkMemo& memo) {
  std::vector<int> rows;
  for (int r = 0; r < memo.Lines().Count(); ++r)
    if (memo.Lines().GetHiddenLine(r)) rows.push_back(r);
  return rows;
}

class BookmarksTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  // Kept trailing blanks, no automatic indentation and a high undo limit make each edit change
  // only what the test asks for, and keep all the steps of the long random test undoable.
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetKeepTrailing(true);
    memo.SetAutoIndent(false);
    memo.SetUndoLimit(10000);
    memo.SetGutterWidth(60);
    memo.resize(600, 20 * memo.CellSize().H);
    // The memo is never shown here, and Qt puts off resize events for hidden widgets, so the
    // viewport gets the size of 20 rows directly; the paging tests depend on it.
    memo.viewport()->resize(600, 20 * memo.CellSize().H);
    memo.SetAllowNodes(true);
    memo.SetRegionNodes(true);
    // Messages are collected instead of shown, which lets the tests check both their text and that
    // none appeared.
    memo.OnMemoErrorMessage = [this](TQXCustomMemo*, const std::u16string& text) { messages.push_back(text); };
  }
  MarkMemo memo;
  std::vector<std::u16string> messages;
};

// ---- Setting and toggling ------------------------------------------------------------------------

TEST_F(BookmarksTest, SetBookmarkTogglesMovesAndReplacesNumbers) {
  struct Step {
    int row, number;
  };
  // Each case is a series of SetBookmark calls and the state they end in. In {4, 2}, {4, 5} the
  // second call must free number 2 as well as set 5, so only position 5 of the table is 1. With 12
  // rows the last valid row is 11, which makes row 12 the first one outside.
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::string marks, table;
  } cases[] = {
      {"set", {{4, 3}}, "4=3 ", "0001000000"},
      {"set twice: removed again", {{4, 3}, {4, 3}}, "", "0000000000"},
      {"a number lives on one row: it moves", {{4, 3}, {7, 3}}, "7=3 ", "0001000000"},
      {"a new number on a marked row replaces the old one", {{4, 2}, {4, 5}}, "4=5 ", "0000010000"},
      {"two numbers on two rows", {{1, 0}, {8, 9}}, "1=0 8=9 ", "1000000001"},
      {"a continuation row marks its line's first row", {{6, 1}}, "5=1 ", "0100000000"},
      {"numbers outside 0 to 9 change nothing", {{4, 10}, {4, -1}}, "", "0000000000"},
      {"rows outside the document change nothing", {{-1, 2}, {12, 2}}, "", "0000000000"},
  };
  for (const auto& c : cases) {
    Load(memo, 12);
    // Row 6 becomes a continuation of row 5 while row 7 starts a line of its own, so a bookmark
    // asked for on row 6 lands on row 5.
    memo.Attr(6).SetWrapped(true);
    memo.Attr(7).SetWrapped(false);
    for (const Step& s : c.steps) memo.SetBookmark(s.row, s.number);
    EXPECT_EQ(Marks(memo), c.marks) << c.what;
    EXPECT_EQ(Table(memo), c.table) << c.what;
  }
}

TEST_F(BookmarksTest, BookmarksAndLineMarksExcludeEachOtherOnARow) {
  Load(memo, 10);
  // Row 3 is then given a valid number and row 5 an invalid one, to compare what each does to a
  // line mark already there.
  memo.Attr(3).SetLinemark(true);
  memo.Attr(5).SetLinemark(true);
  memo.SetBookmark(3, 4);
  EXPECT_EQ(Marks(memo), "3=4 5* ") << "the bookmark takes the line mark's place";
  memo.SetBookmark(5, 12);
  EXPECT_EQ(Marks(memo), "3=4 ") << "an invalid number still clears the line mark";

  memo.SetTextCursor(2, 3, true);
  // The flag is reset after the bookmark calls, so finding it set below is the work of SetLinemark
  // alone.
  memo.SetBookmarksModified(false);
  memo.SetLinemark();
  EXPECT_EQ(Marks(memo), "3* ") << "the line mark takes the bookmark's place";
  EXPECT_EQ(Table(memo), "0000000000");
  EXPECT_TRUE(memo.BookmarksModified());
  // On a row that already has a line mark the command takes it off again; it works on the caret's
  // row, which has not moved.
  memo.SetLinemark();
  EXPECT_EQ(Marks(memo), "");

  memo.Attr(7).SetWrapped(true);
  memo.SetTextCursor(1, 7, true);
  memo.SetLinemark();
  EXPECT_EQ(Marks(memo), "6* ") << "a continuation row marks its line's first row";
}

TEST_F(BookmarksTest, QueriesOutsideTheRangeAnswerNone) {
  Load(memo, 5);
  memo.SetBookmark(2, 7);
  EXPECT_EQ(memo.GetBookmark(2), 7);
  EXPECT_EQ(memo.GetBookmark(1), -1);
  EXPECT_EQ(memo.GetBookmark(-1), -1);
  EXPECT_EQ(memo.GetBookmark(5), -1);
  EXPECT_FALSE(memo.BookmarkListValue(-1));
  EXPECT_FALSE(memo.BookmarkListValue(10));
  // Writes outside 0 to 9 must be ignored and not land on a neighbouring entry: the table still
  // shows only number 7.
  memo.SetBookmarkListValue(10, true);
  memo.SetBookmarkListValue(-1, true);
  EXPECT_EQ(Table(memo), "0000000100");
  EXPECT_TRUE(memo.HasBookmarks());
  // Setting the same number on the same row removes it, and with it the last number in use.
  memo.SetBookmark(2, 7);
  EXPECT_FALSE(memo.HasBookmarks());
}

TEST_F(BookmarksTest, ChangedRowsRedrawTheirAnnotationMarks) {
  Load(memo, 10);
  memo.SetBookmark(2, 1);
  EXPECT_EQ(memo.annotated, std::vector<int>{2});
  memo.annotated.clear();
  memo.SetBookmark(6, 1);
  // The row that receives the number is redrawn first and the row that loses it second; the
  // comparison fixes that order.
  EXPECT_EQ(memo.annotated, (std::vector<int>{6, 2})) << "the row that gave its number up too";
  memo.SetTextCursor(0, 4, true);
  memo.annotated.clear();  // the caret row's own marks
  memo.SetLinemark();
  EXPECT_EQ(memo.annotated, std::vector<int>{4});
}

// ---- Clearing ------------------------------------------------------------------------------------

TEST_F(BookmarksTest, ClearingTakesTheMarksItNames) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the memo
    // as its argument.
    void (*clear)(MarkMemo&);
    std::string marks;
  } cases[] = {
      {"flags only", [](MarkMemo& m) { m.ClearBookmarks(true); }, "1=2 4* 6=5 "},
      {"numbered bookmarks", [](MarkMemo& m) { m.ClearBookmarks(false); }, "4* "},
      {"every mark", [](MarkMemo& m) { m.acnClearBookmarks(); }, ""},
  };
  for (const auto& c : cases) {
    Load(memo, 8);
    memo.SetBookmark(1, 2);
    memo.SetBookmark(6, 5);
    memo.Attr(4).SetLinemark(true);
    // Setting up the marks raises the flag, so it is lowered here to show that each way of
    // clearing raises it again, including the one that leaves the marks in place.
    memo.SetBookmarksModified(false);
    c.clear(memo);
    EXPECT_EQ(Marks(memo), c.marks) << c.what;
    EXPECT_TRUE(memo.BookmarksModified()) << c.what;
    // The flags-only case keeps its marks, so the check for an empty table does not apply to it.
    if (std::string(c.what) != "flags only") {
      EXPECT_EQ(Table(memo), "0000000000") << c.what;
    }
  }
}

// ---- Going to a bookmark -------------------------------------------------------------------------

TEST_F(BookmarksTest, GotoBookmarkPlacesTheCaretAndCentresARowOffScreen) {
  Load(memo, 200);
  // The number of rows that fit is asked from the memo, not assumed, since it depends on the font.
  // Row 150 is far beyond the first screen either way.
  const int page = memo.VisibleRowMax();
  ASSERT_GT(page, 4);
  memo.SetBookmark(150, 4);
  memo.SetBookmark(5, 0);
  // The caret starts away from column 0, so the checks for column 0 below show a real move.
  memo.SetTextCursor(3, 2, true);

  memo.GotoBookmark(0);
  EXPECT_EQ(memo.CurY(), 5);
  EXPECT_EQ(memo.CurX(), 0);
  EXPECT_EQ(memo.TopLine(), 0) << "a row on screen keeps the view";

  memo.GotoBookmark(4);
  EXPECT_EQ(memo.CurY(), 150);
  EXPECT_EQ(memo.CurX(), 0);
  // The division rounds down: on a page of 20 rows the view starts at row 140, on one of 19 at row
  // 141.
  EXPECT_EQ(memo.TopLine(), 150 - page / 2) << "the row comes to the middle";

  memo.GotoBookmark(9);
  EXPECT_EQ(memo.CurY(), 150) << "an unset number changes nothing";
  EXPECT_TRUE(messages.empty());
}

TEST_F(BookmarksTest, InvalidNumbersAreReportedNotThrown) {
  Load(memo, 10);
  memo.SetTextCursor(2, 3, true);
  // Number 10 is the first value past the range and -1 the last one before it. Each call must give
  // exactly one message and leave the caret at (2, 3), while a valid but unset number is passed
  // over without a message.
  for (const int number : {10, -1, 1000}) {
    messages.clear();
    EXPECT_NO_THROW(memo.GotoBookmark(number));
    EXPECT_EQ(messages, std::vector<std::u16string>{u"Invalid bookmark index"}) << number;
    EXPECT_EQ(memo.CurY(), 3);
    EXPECT_EQ(memo.CurX(), 2);
  }
}

TEST_F(BookmarksTest, TheControlsOwnGotoStartsAtTheLeftEdge) {
  Load(memo, 10);
  memo.SetBookmark(4, 1);
  // A scrolled view is needed to see the effect: the goto moves the caret to column 0 and must
  // bring the view back to the left edge too.
  memo.SetLeft(7);
  memo.CallBaseGotoBookmark(1);
  EXPECT_EQ(memo.CurY(), 4);
  EXPECT_EQ(memo.LeftCol(), 0);
}

TEST_F(BookmarksTest, GotoBookmarkOpensEveryFoldThatHidesItsRow) {
  const struct {
    const char* what;
    // Each function builds its folds and closes the inner ones before the outer ones, while their
    // head rows are still visible.
    void (*folds)(MarkMemo&);
    int bookmarkRow;
    // These are the rows still hidden after the jump. A closed fold hides everything below its
    // head, its end row included, so a fold from 3 to 6 gives 4, 5 and 6.
    std::vector<int> hiddenAfter;
  } cases[] = {
      {"one closed node", [](MarkMemo& m) {
         m.Node(2, 8, 1);
         m.ToggleNode(2, false, false);
       }, 5, {}},
      {"inner fold of a closed outer fold", [](MarkMemo& m) {
         // Row 6 lies inside both folds, so opening only the outer one would leave it hidden under
         // row 4; both have to open.
         m.Node(2, 15, 1);
         m.Node(4, 9, 2);
         m.ToggleNode(4, false, false);
         m.ToggleNode(2, false, false);
       }, 6, {}},
      {"a closed fold ended above the row stays closed", [](MarkMemo& m) {
         // Row 10 lies in the outer fold only. The inner fold from 3 to 6 ends above it and does
         // not hide it, so it keeps its closed state.
         m.Node(1, 15, 1);
         m.Node(3, 6, 2);
         m.ToggleNode(3, false, false);
         m.ToggleNode(1, false, false);
       }, 10, {4, 5, 6}},
      {"a closed sibling below stays closed", [](MarkMemo& m) {
         m.Node(1, 15, 1);
         m.Node(3, 6, 2);
         m.Node(9, 12, 3);
         m.ToggleNode(9, false, false);
         m.ToggleNode(1, false, false);
       }, 4, {10, 11, 12}},
      {"a closed region", [](MarkMemo& m) {
         m.Region(2, 8, 1);
         m.ToggleRegion(2, false, false);
       }, 7, {}},
      {"a selection fold in a closed node", [](MarkMemo& m) {
         // Row 8 is hidden by two kinds of fold at once, a node from 0 to 18 and a selection fold
         // from 3 to 9, and the jump has to open both.
         m.Node(0, 18, 1);
         m.SelFold(3, 9, 7);
         m.ToggleNode(3, false, false);
         m.ToggleNode(0, false, false);
       }, 8, {}},
      {"the row heads a closed fold: it opens with what it holds", [](MarkMemo& m) {
         // Here the bookmark sits on the head of the closed fold, so its row is visible all along.
         // The jump opens that fold and also the closed one inside it; otherwise rows 7, 8 and 9
         // would remain hidden.
         m.Node(4, 12, 1);
         m.Node(6, 9, 2);
         m.ToggleNode(6, false, false);
         m.ToggleNode(4, false, false);
       }, 4, {}},
  };
  for (const auto& c : cases) {
    Load(memo, 20);
    memo.SetBookmark(c.bookmarkRow, 6);
    c.folds(memo);
    // Makes sure that the folds really affect the bookmarked row; without this a case whose folds
    // failed to close would pass for nothing.
    ASSERT_TRUE(memo.Lines().GetHiddenLine(c.bookmarkRow) || memo.IsClosedNode(c.bookmarkRow)) << c.what;
    memo.SetTextCursor(0, 0, true);
    memo.GotoBookmark(6);
    EXPECT_EQ(memo.CurY(), c.bookmarkRow) << c.what;
    EXPECT_EQ(memo.CurX(), 0) << c.what;
    EXPECT_FALSE(memo.Lines().GetHiddenLine(c.bookmarkRow)) << c.what;
    EXPECT_EQ(HiddenRows(memo), c.hiddenAfter) << c.what;
    // The store's count of visible rows has to follow the hidden flags: three rows left hidden out
    // of 20 give 17.
    EXPECT_EQ(memo.Lines().VisibleCount(), 20 - static_cast<int>(c.hiddenAfter.size())) << c.what;
  }
}

// ---- Next and previous mark ----------------------------------------------------------------------

TEST_F(BookmarksTest, NextAndPreviousStepThroughMarksAroundTheDocumentOnce) {
  // The marks are on rows 2, 7 and 11 of 15. The search begins beside the caret's row, so the mark
  // on row 2 is not found at once when going back from row 2; the search passes the top and ends
  // at row 11.
  const struct {
    const char* what;
    int caret;
    bool next;
    int expected;  // -1: no move
  } cases[] = {
      {"next from the top", 0, true, 2},
      {"next skips unmarked rows", 3, true, 7},
      {"bookmark 0 counts as a mark", 8, true, 11},
      {"next from the last row wraps to the top", 14, true, 2},
      {"next past the last mark wraps", 12, true, 2},
      {"previous", 10, false, 7},
      {"previous from the first row wraps to the bottom", 0, false, 11},
      {"previous past the first mark wraps", 2, false, 11},
  };
  for (const auto& c : cases) {
    Load(memo, 15);
    memo.Attr(2).SetLinemark(true);
    memo.SetBookmark(7, 3);
    // Number 0 is used on purpose: a test for "greater than zero" in the search would pass over
    // row 11.
    memo.SetBookmark(11, 0);
    memo.SetTextCursor(3, c.caret, true);
    const bool moved = c.next ? memo.NextBookmark() : memo.PreviousBookmark();
    EXPECT_TRUE(moved) << c.what;
    EXPECT_EQ(memo.CurY(), c.expected) << c.what;
    EXPECT_EQ(memo.CurX(), 0) << c.what;
  }
}

TEST_F(BookmarksTest, NextAndPreviousWithoutOtherMarks) {
  Load(memo, 6);
  memo.SetTextCursor(2, 3, true);
  EXPECT_FALSE(memo.NextBookmark());
  EXPECT_FALSE(memo.PreviousBookmark());
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.CurX(), 2) << "no mark: the caret stays";
  memo.Attr(3).SetLinemark(true);
  // The search goes once round the document and reaches the caret's own row last, so a single mark
  // there counts as found and the result is true, although the row does not change.
  EXPECT_TRUE(memo.NextBookmark());
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.CurX(), 0) << "the only mark on the caret row: its column 0";
}

TEST_F(BookmarksTest, NextAndPreviousOpenTheFoldsOnTheirWay) {
  Load(memo, 60);
  memo.Node(10, 50, 1);
  memo.Node(20, 30, 2);
  memo.Attr(25).SetLinemark(true);
  // The inner fold is closed first, while its head is still visible. The outer one then hides rows
  // 11 to 50, among them the marked row 25.
  memo.ToggleNode(20, false, false);
  memo.ToggleNode(10, false, false);
  memo.SetTextCursor(0, 5, true);
  ASSERT_TRUE(memo.NextBookmark());
  EXPECT_EQ(memo.CurY(), 25);
  EXPECT_FALSE(memo.Lines().GetHiddenLine(25));
  // The jump left both folds open, so one toggle closes the inner one again. The search upwards
  // starts below both folds.
  memo.ToggleNode(20, false, false);
  memo.SetTextCursor(0, 55, true);
  ASSERT_TRUE(memo.PreviousBookmark());
  EXPECT_EQ(memo.CurY(), 25);
  EXPECT_FALSE(memo.Lines().GetHiddenLine(25));
  const int top = memo.TopLine();
  EXPECT_TRUE(25 >= top && 25 < top + memo.VisibleRowMax()) << "the row is on screen";
}

// ---- Edits and undo ------------------------------------------------------------------------------

TEST_F(BookmarksTest, BookmarksMoveWithEditsAndComeBackWithUndo) {
  Load(memo, 10);
  memo.SetBookmark(5, 2);
  memo.Attr(7).SetLinemark(true);

  // Two rows inserted above.
  memo.SetTextCursor(0, 1, true);
  // The text holds two line breaks and goes in at the start of row 1, so every row from there on
  // moves down by two: 5 becomes 7 and 7 becomes 9.
  memo.InsertText(u"new\r\nnew\r\n", false);
  EXPECT_EQ(Marks(memo), "7=2 9* ");
  memo.GotoBookmark(2);
  EXPECT_EQ(memo.CurY(), 7);

  // Enter at the start of the bookmarked row: the mark goes down with the text.
  memo.SetTextCursor(0, 7, true);
  // At column 0 the split leaves an empty row 7 and carries the whole text to row 8. The bookmark
  // has to follow the text and not stay on the row number.
  memo.EnterPress();
  EXPECT_EQ(memo.Lines().GetLineView(8), u"row 5");
  EXPECT_EQ(Marks(memo), "8=2 10* ");

  // The bookmarked row deleted: the number is free, and going to it does nothing.
  memo.SetTextCursor(2, 8, true);
  ASSERT_TRUE(memo.DeleteCurrentLine());
  EXPECT_EQ(Marks(memo), "9* ");
  // Deleting the row must also free its number in the table; otherwise HasBookmarks() would report
  // a bookmark that no row carries.
  EXPECT_EQ(Table(memo), "0000000000");
  EXPECT_FALSE(memo.HasBookmarks());
  memo.SetTextCursor(0, 0, true);
  memo.GotoBookmark(2);
  EXPECT_EQ(memo.CurY(), 0);

  // Undo brings the row back with its bookmark, and the number is in use again.
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineView(8), u"row 5");
  EXPECT_EQ(Marks(memo), "8=2 10* ");
  // The row's attributes and the table entry have to come back together, since the goto below
  // relies on the number being in use.
  EXPECT_EQ(Table(memo), "0010000000");
  memo.GotoBookmark(2);
  EXPECT_EQ(memo.CurY(), 8);
  memo.Undo();  // the Enter
  memo.Undo();  // the insertion
  // Two more undos reach the first state, so the caret moves and bookmark jumps between the edits
  // have added no steps of their own.
  EXPECT_EQ(Marks(memo), "5=2 7* ");
  memo.Redo();
  memo.Redo();
  memo.Redo();
  // The three redos repeat the insertion, the Enter and the deletion, which frees number 2 once
  // more.
  EXPECT_EQ(Marks(memo), "9* ");
  EXPECT_FALSE(memo.HasBookmarks());
}

TEST_F(BookmarksTest, ANumberSetAgainWhileItsOldRowWasDeletedStaysOnOneRow) {
  Load(memo, 10);
  memo.SetBookmark(5, 4);
  memo.SetTextCursor(0, 5, true);
  ASSERT_TRUE(memo.DeleteCurrentLine());
  memo.SetBookmark(1, 4);
  memo.Undo();
  // The undo brought the old row back with the number: two rows carry it until it is set
  // again, which leaves it on one row.
  memo.SetBookmark(8, 4);
  // Before this call rows 1 and 5 both carry number 4, so setting it on row 8 has to clear it from
  // every row that has it, not just from the first one found.
  EXPECT_EQ(Marks(memo), "8=4 ");
  memo.GotoBookmark(4);
  EXPECT_EQ(memo.CurY(), 8);
}

TEST_F(BookmarksTest, RandomEditsUndoAndRedoKeepMarksWithTheirRows) {
  // Each step's rows and marks are recorded; undoing the steps one by one must give every
  // recorded state back in reverse, redoing them in order, and the table must always name
  // exactly the numbers the rows carry.
  std::mt19937 random(20261216);
  // The generator has a fixed seed and a sequence laid down by the C++ standard, and the plain
  // remainder avoids the library's distributions, so a failing run can be repeated. max() keeps
  // the divisor at 1 or more.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(n, 1))); };
  for (int round = 0; round < 4; ++round) {
    Load(memo, 14);
    for (int number = 0; number < 5; ++number) memo.SetBookmark(pick(14), number);
    for (int k = 0; k < 3; ++k) {
      // A random row may already be marked, so this can remove a line mark or replace a bookmark;
      // the number of marks at the start differs between rounds.
      memo.SetTextCursor(0, pick(14), true);
      memo.SetLinemark();
    }
    const auto state = [&] {
      std::string rows;
      for (int r = 0; r < memo.Lines().Count(); ++r) rows += QString::fromStdU16String(std::u16string(memo.Lines().GetLineView(r))).toStdString() + "|";
      return rows + " marks " + Marks(memo);
    };
    // The expected table is rebuilt from the rows each time, so a number left over in the table
    // and a number missing from it are both caught.
    const auto tableMatchesRows = [&] {
      std::string expected(10, '0');
      for (int r = 0; r < memo.Lines().Count(); ++r)
        if (const int b = memo.GetBookmark(r); b >= 0) expected[static_cast<std::size_t>(b)] = '1';
      return Table(memo) == expected;
    };
    // Entry 0 is the state before any edit, and entry i is the state after the i-th edit that was
    // carried out.
    std::vector<std::string> states{state()};
    for (int step = 0; step < 25; ++step) {
      const int count = memo.Lines().Count();
      const int row = pick(count);
      switch (pick(4)) {
        case 0:
          memo.SetTextCursor(pick(3), row, true);
          memo.InsertText(step % 2 == 0 ? u"x\r\ny" : u"z", false);
          break;
        case 1:
          memo.SetTextCursor(pick(4), row, true);
          memo.EnterPress();
          break;
        case 2:
          // A step that makes no edit leaves with continue before a state is stored. A stored
          // state without an undo step behind it would shift all later comparisons by one.
          if (count < 3) continue;
          memo.SetTextCursor(0, row, true);
          if (!memo.DeleteCurrentLine()) continue;
          break;
        default:
          // Backspace at column 0 joins the row to the one above, and row 0 has none above it.
          if (row == 0) continue;
          memo.SetTextCursor(0, row, true);
          memo.Backspace();
          break;
      }
      states.push_back(state());
      ASSERT_TRUE(tableMatchesRows()) << "round " << round << " step " << step << ": " << states.back();
    }
    // The index stops at 1 and the comparison uses i - 1: an unsigned counter tested for "at least
    // 0" would never end the loop.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      memo.Undo();
      ASSERT_EQ(state(), states[i - 1]) << "round " << round << ", undo to state " << i - 1;
      ASSERT_TRUE(tableMatchesRows()) << "round " << round << ", undo to state " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
      memo.Redo();
      ASSERT_EQ(state(), states[i]) << "round " << round << ", redo to state " << i;
    }
  }
}

// ---- Split view ----------------------------------------------------------------------------------

TEST_F(BookmarksTest, ASplitSlaveUsesItsMastersTable) {
  Load(memo, 10);
  MarkMemo slave;
  Load(slave, 10);
  // Both memos have ten rows of their own; the link makes them share the table, not the rows.
  slave.MakeSlaveOf(&memo);
  EXPECT_FALSE(memo.HasBookmarks());
  // The numbers are entered in the table alone and no row carries them, so the checks see the
  // sharing of the table and nothing else.
  slave.SetBookmarkListValue(3, true);
  EXPECT_TRUE(memo.BookmarkListValue(3));
  EXPECT_TRUE(slave.BookmarkListValue(3));
  memo.SetBookmarkListValue(6, true);
  EXPECT_TRUE(slave.BookmarkListValue(6));
  // Clearing through the slave has to reach number 6 too, which was entered through the master.
  slave.ClearBookmarks(false);
  EXPECT_EQ(Table(memo), "0000000000");
  EXPECT_FALSE(slave.HasBookmarks());
}

}  // namespace
}  // namespace wexo
