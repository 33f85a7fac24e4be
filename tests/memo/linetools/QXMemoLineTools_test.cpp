// The whole-line and line-set commands: what each does to the lines, the record it pushes, and
// undo and redo that give back the same bytes and row marks every time.
#include <gtest/gtest.h>

#include <QFont>

#include <functional>
#include <ostream>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/LineToolsUndo.h"

namespace wexo {
namespace {

/** One row as the tests compare it: text, the break before it and the marks it carries. */
struct LineToolsRow {
  // The text of the row alone, without its line break.
  std::u16string Text;
  TLineBreak Break = TLineBreak::None;
  // -1 stands for a row without a numbered bookmark; the tests set values from 0 to 9.
  int Bookmark = -1;
  bool Linemark = false;
  // True for a continuation row that soft wrap made, so one long line can fill several of these
  // entries.
  bool Wrapped = false;
  // Selection folds: head, end, closed, and whether the row is folded away.
  bool FoldHead = false;
  bool FoldEnd = false;
  bool FoldClosed = false;
  bool Hidden = false;
  // The defaulted comparison takes in each field, so a field added here is compared in the
  // round-trip tests without further work.
  friend bool operator==(const LineToolsRow&, const LineToolsRow&) = default;
};

// GoogleTest finds this function by its name and argument type and uses it when a comparison
// fails. The marks are printed just where they are set, which keeps long lists of plain rows
// readable.
void PrintTo(const LineToolsRow& r, std::ostream* os) {
  *os << "\n  \"" << QString::fromStdU16String(r.Text).toStdString() << "\" break " << static_cast<int>(r.Break)
      << " bm " << r.Bookmark << (r.Linemark ? " mark" : "") << (r.Wrapped ? " wrapped" : "") << (r.FoldHead ? " head" : "")
      << (r.FoldEnd ? " end" : "") << (r.FoldClosed ? " closed" : "") << (r.Hidden ? " hidden" : "");
}

std::vector<LineToolsRow> LineToolsRows(const TQXMemo& memo) {
  std::vector<LineToolsRow> rows;
  const TQXMemoStrings& store = memo.Lines();
  for (int i = 0; i < store.Count(); ++i) {
    const TAttribute& a = store.GetLineAttribute(i);
    // Row 0 has nothing before it, so its break is fixed to None rather than read from the store.
    // Hidden and Wrapped are asked of the store, while the other marks come from the row's
    // attribute.
    rows.push_back(LineToolsRow{std::u16string(store.GetLineView(i)), i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i),
                                a.Bookmark, a.Linemark(), store.IsLineWrapped(i), a.SelNodeHead(), a.SelNodeEnd(),
                                a.SelNodeClosed(), store.GetHiddenLine(i)});
  }
  return rows;
}

/** The fold rules: a shown closed head hides its whole body, a hidden row lies in such a body,
 *  the shown rows are counted right and the caret is on a shown row. Empty when all hold. */
std::string LineToolsFoldFaults(TQXMemo& memo) {
  std::string out;
  const TQXMemoStrings& store = memo.Lines();
  const int n = store.Count();
  // Marks the rows that lie in the body of a shown, closed fold. The second pass needs the
  // finished table, because a hidden row is right just when some such fold covers it.
  std::vector<bool> covered(static_cast<std::size_t>(n), false);
  int shown = 0;
  for (int r = 0; r < n; ++r) {
    if (!store.GetHiddenLine(r)) ++shown;
    const TAttribute& a = store.GetLineAttribute(r);
    // A closed head that is itself hidden is skipped: its rows have to be covered by the shown
    // closed fold around it.
    if (!(a.SelNodeHead() && a.SelNodeClosed()) || store.GetHiddenLine(r)) continue;
    // The end row belongs to the body, so the loop runs up to and including it. A head at row 4
    // with its end at row 5 covers row 5 alone.
    const int e = memo.GetNodeEndFromTopLine(r, true);
    for (int b = r + 1; b <= e; ++b) {
      covered[static_cast<std::size_t>(b)] = true;
      if (!store.GetHiddenLine(b)) out += "row " + std::to_string(b) + " of the fold at " + std::to_string(r) + " shows; ";
    }
  }
  for (int r = 0; r < n; ++r)
    if (store.GetHiddenLine(r) && !covered[static_cast<std::size_t>(r)]) out += "row " + std::to_string(r) + " hidden by nothing; ";
  // Compares the store's own count with the rows counted one by one above, which catches a count
  // that was not updated when rows were hidden or shown.
  if (store.VisibleCount() != shown) out += "visible count " + std::to_string(store.VisibleCount()) + "; ";
  // The range test comes first, so a caret row outside the document is not used as an index.
  if (memo.CurY() >= 0 && memo.CurY() < n && store.GetHiddenLine(memo.CurY())) out += "caret on a hidden row; ";
  return out;
}

// Puts CR LF between the lines and none after the last. An empty last entry therefore shows up as
// a closing line break, and {u"a", u""} becomes "a\r\n".
std::u16string LineToolsJoin(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

class LineToolsTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, so the Qt application exists before a fixture
  // constructs its memo.
  static void SetUpTestSuite() { test::guiApplication(); }

  // Replaces the text, then empties the undo list so that a record found later comes from the
  // command under test. Settings such as word wrap, margins and the font are not reset; a test
  // that loops over cases must set them itself.
  void load(const std::vector<std::u16string>& lines) {
    memo.SetText(LineToolsJoin(lines));
    memo.InternalUndoList().Clear();
    memo.SetTextCursor(0, 0, true);
  }
  [[nodiscard]] std::u16string text() const { return memo.Lines().GetTextWithLinefeeds(); }
  /** Undo gives back `before`, redo `after`, and a second undo `before` again. */
  void expectRoundTrip(const std::u16string& before, const std::u16string& after) {
    // Ends on an undo, so the document is back at `before` when this returns. Callers that go on
    // working, such as the move test, start from that state, not from the result of the command.
    memo.Undo();
    EXPECT_EQ(text(), before);
    memo.Redo();
    EXPECT_EQ(text(), after);
    memo.Undo();
    EXPECT_EQ(text(), before);
  }

  // GoogleTest builds a new fixture for each test, so settings do not leak between tests, but the
  // cases looped over inside one test share this memo.
  TQXMemo memo;
};

struct LineSetCase {
  const char* name;
  std::vector<std::u16string> lines;
  int command;  // 0 blank, 1 compress, 2 compress keeping one, 3 duplicates, 4 trailing empty
  std::vector<std::u16string> expected;
  std::u16string payload;  // the record's display payload ("" when not checked)
};

TEST_F(LineToolsTest, LineSetCommandsOverTheWholeDocument) {
  // A payload names each row by its index at the moment it is deleted, after the earlier ones have
  // gone. Blank rows 3, 4 and 8 are thus written as 3, 4-1=3 and 8-2=6. The duplicates at rows 2
  // and 3 are both written as 2, followed by the deleted text. The trailing-row command records
  // just how many rows went, here 3; the row holding a blank is not empty and stays.
  const std::vector<LineSetCase> cases = {
      {"blank lines 3, 4 and 8", {u"0", u"1", u"2", u"", u" \t", u"5", u"6", u"7", u"", u"9"}, 0,
       {u"0", u"1", u"2", u"5", u"6", u"7", u"9"}, u"3|3|6|"},
      {"blank lines hold only white space", {u"a|b", u"\u00A0", u"c"}, 0, {u"a|b", u"c"}, u"1|"},
      {"compress", {u"A", u"", u"B", u"", u"", u"C"}, 1, {u"A", u"B", u"", u"C"}, {}},
      {"compress keeping one", {u"A", u"", u"B", u"", u"", u"C"}, 2, {u"A", u"", u"B", u"", u"C"}, {}},
      {"duplicates keep the first and count case and blanks", {u"x", u"X", u"x", u"x ", u"", u""}, 3,
       {u"x", u"X", u"x ", u"", u""}, {}},
      {"adjacent duplicates", {u"a", u"b", u"a", u"a", u"c"}, 3, {u"a", u"b", u"c"}, u"2=a\r\n2=a\r\n"},
      {"trailing empty rows", {u"a", u" ", u"", u"", u""}, 4, {u"a", u" "}, u"3"},
  };
  for (const LineSetCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lines);
    const std::u16string before = text();
    switch (c.command) {
      case 0: memo.acnDeleteBlankLines(); break;
      // Without keeping one, each run in the example loses one empty row: the single row between A
      // and B goes, and the two before C become one. With true, the single row stays and the pair
      // still shrinks to one.
      case 1: memo.acnCompressLines(false); break;
      case 2: memo.acnCompressLines(true); break;
      case 3: memo.acnDeleteDuplicateLines(); break;
      default: memo.DeleteTrailingBlankLines(false); break;
    }
    EXPECT_EQ(text(), LineToolsJoin(c.expected));
    // Asserted rather than expected, because Get(0) below must not be reached with an empty list.
    ASSERT_GT(memo.InternalUndoList().Count(), 0);
    if (!c.payload.empty()) {
      EXPECT_EQ(memo.InternalUndoList().Get(0)->UndoText(), c.payload);
    }
    expectRoundTrip(before, LineToolsJoin(c.expected));
  }
}

TEST_F(LineToolsTest, DeleteBlankLinesWithASelectionOverRowsWorksOnThoseRowsAndKeepsThemSelected) {
  load({u"", u"a", u"", u"b", u"", u"c", u""});
  // The arguments are column, row, column, row. Rows 1 to 5 are selected, so the blank rows 2 and
  // 4 go while the blank rows 0 and 6, outside the selection, stay. Three rows are left, and the
  // selection shrinks to rows 1 to 3.
  memo.SetSelection(0, 1, 1, 5);
  memo.acnDeleteBlankLines();
  EXPECT_EQ(text(), LineToolsJoin({u"", u"a", u"b", u"c", u""}));
  EXPECT_EQ(memo.SelStartY(), 1);
  EXPECT_EQ(memo.SelEndY(), 3);
}

TEST_F(LineToolsTest, AnOnlyEmptyRowStaysAndNothingToDeletePushesNoRecord) {
  load({u""});
  memo.DeleteTrailingBlankLines(false);
  memo.acnDeleteBlankLines();
  EXPECT_EQ(memo.Lines().Count(), 1);
  // Nothing here is blank, repeated or marked, so the three commands must leave the undo list
  // empty instead of adding steps that undo nothing.
  load({u"a", u"b"});
  memo.acnDeleteBlankLines();
  memo.acnDeleteDuplicateLines();
  memo.acnDelBookmarkedLines();
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
  // With blank rows throughout, deleting each of them would leave no row at all; one has to
  // remain.
  load({u"", u" ", u""});
  memo.acnDeleteBlankLines();
  EXPECT_EQ(memo.Lines().Count(), 1) << "a document never loses its last row";
}

TEST_F(LineToolsTest, TheSavePathKeepsOneTrailingEmptyRowWhenAllowed) {
  load({u"a", u"", u"", u""});
  memo.SetAllowTrailingBlankLineAtSave(true);
  // True selects the save path, which honours the setting above: of three empty rows one is kept,
  // so the text ends in a single line break. The other tests pass false, where the trailing empty
  // rows all go.
  memo.DeleteTrailingBlankLines(true);
  EXPECT_EQ(text(), u"a\r\n");
}

TEST_F(LineToolsTest, DeletingBookmarkedLinesTakesNumberedBookmarksAndLineMarksAndUndoBringsTheMarksBack) {
  load({u"keep", u"numbered", u"marked|with bar", u"keep too"});
  // The marks are put straight on the row attributes after the load, since loading replaces the
  // rows that would carry them.
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 3;
  memo.Lines().GetMutableLineAttribute(2)->SetLinemark(true);
  const std::vector<LineToolsRow> before = LineToolsRows(memo);
  memo.acnDelBookmarkedLines();
  EXPECT_EQ(text(), u"keep\r\nkeep too");
  // The payload pairs a row index with the row's text, each on a line of its own. The second row
  // was row 2 but is written as 1, because row 1 had already gone. The bar in its text stays as it
  // is.
  EXPECT_EQ(memo.InternalUndoList().Get(0)->UndoText(), u"1\r\nnumbered\r\n1\r\nmarked|with bar");
  memo.Undo();
  // Compares whole rows, not just the text, so the bookmark number and the line mark must both
  // return to the rows they came from.
  EXPECT_EQ(LineToolsRows(memo), before);
}

struct JoinCase {
  const char* name;
  std::vector<std::u16string> lines;
  int selFrom, selTo;  // rows; selFrom < 0: caret on row selTo
  bool skipBlank;
  std::vector<std::u16string> expected;
};

TEST_F(LineToolsTest, JoinLines) {
  // White space at the seam is replaced by one space: "abc" with three blanks after it and "def"
  // with three before it give "abc def". When the next row holds nothing but blanks, the space is
  // left out too, so the result is "abc". On the last row there is nothing to join, and the
  // trailing blanks are still removed.
  const std::vector<JoinCase> cases = {
      {"caret line with the next", {u"a", u"b", u"c"}, -1, 0, false, {u"a b", u"c"}},
      {"leading and trailing blanks go", {u"abc   ", u"   def"}, -1, 0, false, {u"abc def"}},
      {"an all-blank next line leaves no trailing blanks", {u"abc  ", u"   ", u"x"}, -1, 0, false, {u"abc", u"x"}},
      {"the last line only loses trailing blanks", {u"a", u"b  "}, -1, 1, false, {u"a", u"b"}},
      {"a bar joins like any character", {u"a|", u"|b"}, -1, 0, false, {u"a| |b"}},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lines);
    const std::u16string before = text();
    if (c.selFrom < 0) memo.SetTextCursor(0, c.selTo, true);
    else memo.SetSelection(0, c.selFrom, 0, c.selTo);
    memo.acnJoinLines(false);
    EXPECT_EQ(text(), LineToolsJoin(c.expected));
    expectRoundTrip(before, LineToolsJoin(c.expected));
  }
}

TEST_F(LineToolsTest, UnwrapKeepsBlankLinesApartAndCountsTheSkips) {
  load({u"A", u"B", u"", u"C", u"D"});
  // The first argument takes the whole document and the third leaves blank rows standing as
  // paragraph ends. Five rows become three: A B, the blank row, and C D.
  memo.JoinLines(true, false, true, false, false);
  EXPECT_EQ(text(), u"A B\r\n\r\nC D");
  // FNumLines belongs to the join record's own type, so the cast also checks which kind of record
  // the command pushed.
  auto* record = dynamic_cast<TJoinLinesUndo*>(memo.InternalUndoList().Get(0));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->FNumLines, 2);
  expectRoundTrip(u"A\r\nB\r\n\r\nC\r\nD", u"A B\r\n\r\nC D");
}

// Joins of many rows write each joined row once and keep only the rows' lengths and marks:
// undo cuts the joined text apart again. Every break kind, the marks and the lexer-free rows
// come back exactly, also when word wrap was switched on in between.
TEST_F(LineToolsTest, LargeJoinsUndoAndRedoExactly) {
  struct Case {
    const char* name;
    int command;  // 0 join all, 1 unwrap (skip blank lines), 2 join without spaces, 3 unwrap a selection
    bool wrapBeforeUndo;
  };
  const std::vector<Case> cases = {
      {"join all", 0, false},       {"unwrap", 1, false},          {"join without spaces", 2, false},
      {"unwrap a selection", 3, false}, {"join all, wrapped before undo", 0, true}, {"unwrap, wrapped before undo", 1, true},
  };
  // Mixing the three break kinds shows whether undo restores the break of each row, and not one
  // kind for the whole document.
  const std::vector<std::u16string> breaks = {u"\r\n", u"\n", u"\r"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo.SetWordWrap(false);
    // Seeded inside the loop, so each case joins the same document and a failure can be put down
    // to the command or to the wrapping.
    std::mt19937 random(7);
    std::u16string doc;
    for (int i = 0; i < 300; ++i) {
      if (i > 0) doc += breaks[random() % breaks.size()];
      // About one row in eight is blank and one in eight ends in two blanks. The rest hold an
      // accented letter and a bar. This covers paragraph ends, blanks that the join removes, and
      // characters a record might mistake for separators.
      const unsigned pick = random() % 8;
      if (pick == 0) continue;  // blank: a paragraph ends
      doc += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + random() % 26)) + (pick == 1 ? u"  " : u" x\u00e9|");
    }
    // A last row with text, so the document does not end on a blank row whatever the generator
    // drew.
    doc += u"\r\nlast";
    memo.SetText(doc);
    memo.InternalUndoList().Clear();
    // Bookmarks go on rows 0, 7, 14 and so on, with numbers from 0 to 9. Row 3 gets the line mark,
    // so the two kinds of mark sit on different rows.
    for (int i = 0; i < memo.Lines().Count(); i += 7) memo.Lines().GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(i % 10);
    memo.Lines().GetMutableLineAttribute(3)->SetLinemark(true);
    const std::vector<LineToolsRow> original = LineToolsRows(memo);
    switch (c.command) {
      case 0: memo.JoinAllLines(false); break;
      case 1: memo.JoinLines(true, false, true, false, false); break;
      case 2: memo.JoinLines(true, true, false, false, false); break;
      default:
        // Leaves rows above and below the selection, so undo also has to find the right place in
        // the document.
        memo.SetSelection(0, 20, 0, 250);
        memo.JoinLines(false, false, true, false, false);
        break;
    }
    // However many rows were joined, the user must be able to take the command back in one step.
    ASSERT_EQ(memo.InternalUndoList().Count(), 1);
    auto* record = dynamic_cast<TJoinLinesUndo*>(memo.InternalUndoList().Get(0));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Compact()) << "the record holds no texts";
    const std::vector<LineToolsRow> done = LineToolsRows(memo);
    const std::u16string doneText = text();
    if (c.command == 0) {
      EXPECT_EQ(memo.Lines().Count(), 1);
    }
    // Wrapping now breaks the joined text into display rows, so the row numbers differ from those
    // at the time of the join. Undo must still find the text it has to cut apart.
    if (c.wrapBeforeUndo) {
      memo.SetRightMargin(30);
      memo.SetWrapAtRightMargin(true);
      memo.SetWordWrap(true);
    }
    memo.Undo();
    // The snapshots were taken without wrapping. It is switched off before each comparison, or the
    // soft rows would appear as extra entries, and on again so that redo also runs over a wrapped
    // document.
    if (c.wrapBeforeUndo) memo.SetWordWrap(false);
    EXPECT_EQ(LineToolsRows(memo), original);
    if (c.wrapBeforeUndo) memo.SetWordWrap(true);
    memo.Redo();
    if (c.wrapBeforeUndo) memo.SetWordWrap(false);
    EXPECT_EQ(text(), doneText);
    EXPECT_EQ(LineToolsRows(memo), done);
    memo.Undo();
    EXPECT_EQ(LineToolsRows(memo), original);
  }
}

TEST_F(LineToolsTest, ALargeJoinMatchesTheOrdinaryOne) {
  // The same join over 80 rows (in place) and over a copy split in small pieces (the ordinary
  // way) gives the same text.
  std::vector<std::u16string> lines;
  // Rows 4, 13, 22 and so on up to 76 are blank, which splits the 80 rows into runs of at most
  // eight. The others end in two blanks, so the trimming at the seams is compared as well.
  for (int i = 0; i < 80; ++i) lines.push_back(i % 9 == 4 ? u"" : u"row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"  ");
  load(lines);
  memo.JoinLines(true, false, true, false, false);
  const std::u16string large = text();
  std::u16string pieces;
  // Takes one run of rows with text, then the blank rows after it, until the list is used up.
  // Since `end` moves past at least one row in each round, the loop finishes.
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = start;
    while (end < lines.size() && !lines[end].empty()) ++end;
    if (end > start) {
      load(std::vector<std::u16string>(lines.begin() + static_cast<std::ptrdiff_t>(start), lines.begin() + static_cast<std::ptrdiff_t>(end)));
      memo.JoinLines(true, false, true, false, false);
      // This break ends the row before. Between two runs the blank row has already added one, so
      // together they give two breaks in a row, which is one blank row.
      if (!pieces.empty()) pieces += u"\r\n";
      pieces += text();
    }
    while (end < lines.size() && lines[end].empty()) {
      pieces += u"\r\n";
      ++end;
    }
    start = end;
  }
  EXPECT_EQ(large, pieces);
}

TEST_F(LineToolsTest, MovingLinesCarriesTheirMarksAndStopsAtTheEdges) {
  load({u"one", u"two", u"three", u"four"});
  // The bookmark is on the first row of the block, so finding it on row 0 afterwards shows that
  // marks travel with the text.
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 2;
  memo.SetSelection(0, 1, 2, 2);
  memo.acnMoveLinesUp();
  EXPECT_EQ(text(), u"two\r\nthree\r\none\r\nfour");
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).Bookmark, 2);
  EXPECT_EQ(memo.SelStartY(), 1) << "the anchor at the end of the block's last row";
  EXPECT_EQ(memo.SelEndY(), 0);
  memo.acnMoveLinesUp();  // at the top: nothing
  // Still one record: the second call found the block at the top and must not push a step.
  EXPECT_EQ(memo.InternalUndoList().Count(), 1);
  expectRoundTrip(u"one\r\ntwo\r\nthree\r\nfour", u"two\r\nthree\r\none\r\nfour");

  // The round trip above left the original order, so row 3 is "four", the last row, and cannot
  // move down. Row 2 then can, and changes places with it.
  memo.SetTextCursor(0, 3, true);
  memo.acnMoveLinesDown();
  EXPECT_EQ(text(), u"one\r\ntwo\r\nthree\r\nfour");
  memo.SetTextCursor(0, 2, true);
  memo.acnMoveLinesDown();
  EXPECT_EQ(text(), u"one\r\ntwo\r\nfour\r\nthree");
}

TEST_F(LineToolsTest, MovingLinesThatHoldAClosedFoldLeavesNoFoldClosedOverShownRows) {
  const std::u16string before = u"Dup\r\nlong\r\nDup\r\n \r\n\r\ndup\r\ndup\r\n        z";
  load({u"Dup", u"long", u"Dup", u" ", u"", u"dup", u"dup", u"        z"});
  memo.SetAllowNodes(true);
  // Selects rows 4 and 5 to make the fold: row 4 becomes the head and row 5 the hidden body.
  memo.SetSelection(0, 4, 3, 5);
  ASSERT_TRUE(memo.acnAddSelectionFold());
  ASSERT_TRUE(memo.IsClosedNode(4)) << "a new fold is closed";
  ASSERT_TRUE(memo.Lines().GetHiddenLine(5));
  // The block holds the closed fold: it opens to move, and nothing closes it again over rows
  // that show, after the move or after its undo.
  memo.SetSelection(7, 7, 3, 1);
  memo.acnMoveLinesUp();
  EXPECT_EQ(text(), u"long\r\nDup\r\n \r\n\r\ndup\r\ndup\r\n        z\r\nDup");
  EXPECT_EQ(LineToolsFoldFaults(memo), "");
  memo.Undo();
  EXPECT_EQ(text(), before);
  EXPECT_EQ(LineToolsFoldFaults(memo), "");
  memo.Redo();
  EXPECT_EQ(LineToolsFoldFaults(memo), "");
  memo.Undo();
  EXPECT_EQ(LineToolsFoldFaults(memo), "");
}

TEST_F(LineToolsTest, DuplicatingCopiesTheLineBelowItselfAndLeavesTheCaretOnTheLastCopy) {
  load({u"a", u"b|c", u"d"});
  memo.SetTextCursor(2, 1, true);
  memo.acnDuplicateLineTimes(3);
  EXPECT_EQ(text(), u"a\r\nb|c\r\nb|c\r\nb|c\r\nb|c\r\nd");
  // Three copies are added below row 1, so the last one is row 1+3=4. The caret keeps column 2.
  EXPECT_EQ(memo.CurY(), 4);
  EXPECT_EQ(memo.CurX(), 2);
  EXPECT_EQ(memo.InternalUndoList().Get(0)->UndoText(), u"3");
  expectRoundTrip(u"a\r\nb|c\r\nd", u"a\r\nb|c\r\nb|c\r\nb|c\r\nb|c\r\nd");

  load({u"a", u"b", u"c"});
  memo.SetSelection(0, 0, 0, 2);  // ends at column 0 of row 2: rows 0 and 1
  memo.acnDuplicateLine();
  EXPECT_EQ(text(), u"a\r\nb\r\na\r\nb\r\nc");
  // The selection passes to the copies, rows 2 and 3, so repeating the command would duplicate the
  // same lines again.
  EXPECT_EQ(memo.SelStartY(), 2);
  EXPECT_EQ(memo.SelEndY(), 3);
}

TEST_F(LineToolsTest, SplitAtAColumnBreaksAfterASpaceAndRecordsEveryBreak) {
  load({u"alpha beta gamma delta epsilon", u"short"});
  memo.SplitLinesAtColumn(true, 12, false);
  EXPECT_EQ(text(), u"alpha beta \r\ngamma delta \r\nepsilon\r\nshort");
  // Pairs of row and column, counted from 1, at which the new row begins. "alpha beta " has 11
  // characters, so row 0 is cut at 12; "gamma delta " has 12, so row 1 is cut at 13. The row
  // numbers count the rows already made by earlier cuts.
  EXPECT_EQ(memo.InternalUndoList().Get(0)->UndoText(), u"0|12|1|13|");
  expectRoundTrip(u"alpha beta gamma delta epsilon\r\nshort", u"alpha beta \r\ngamma delta \r\nepsilon\r\nshort");
}

// A case either lists its exact rows or leaves `expected` empty, and then the rows are checked by
// measuring. That keeps the test independent of a particular font's letter widths.
struct SplitCase {
  const char* name;
  bool proportional;
  int tabSize;
  std::u16string line;
  int margin;  // cells
  bool indent;
  std::vector<std::u16string> expected;  // empty: every row fits and the cut rows are full
};

// The hard split measures rows as they are painted: tabs reach their stops, wide characters
// take their width, a proportional font its advances; Latin rows of a fixed-pitch font count
// cells.
TEST_F(LineToolsTest, SplitLinesCutsRowsAtTheirPaintedWidth) {
  const std::u16string ideographs(30, u'\u6f22');
  // With tabs of 8 cells, "abc" reaches 3 and its tab 8, "defgh" reaches 13 and its tab 16, which
  // just fills the margin, so "ijk" moves down. The indented line fills 4+11=15 and then 4+12=16
  // cells. In the last case the surrogate pair takes code units 9 and 10, so a cut after ten units
  // would fall between its halves.
  const std::vector<SplitCase> cases = {
      {"fixed pitch counts cells", false, 8, u"alpha beta gamma delta epsilon", 12, false,
       {u"alpha beta ", u"gamma delta ", u"epsilon"}},
      {"a tab reaches its stop", false, 8, u"abc\tdefgh\tijk", 16, false, {u"abc\tdefgh\t", u"ijk"}},
      {"the indent is kept", false, 8, u"    alpha beta gamma delta epsilon", 16, true,
       {u"    alpha beta ", u"    gamma delta ", u"    epsilon"}},
      {"wide characters take two cells", false, 8, ideographs, 10, false, {}},
      {"a proportional font: narrow letters", true, 8, std::u16string(120, u'i'), 20, false, {}},
      {"a proportional font: wide letters", true, 8, std::u16string(60, u'W'), 20, false, {}},
      {"a proportional font with words", true, 8, u"We wandered while willows whispered, waving wildly in the wind.", 16, false, {}},
      {"surrogate pairs stay whole", false, 8, std::u16string(40, u'x').replace(9, 2, u"\U0001F600"), 10, false, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.proportional) {
      QFont sans(QStringLiteral("DejaVu Sans"));
      sans.setPointSize(10);
      memo.SetFont(sans);
      memo.FontChanged();
      // Stops the test if the font that was really loaded has a fixed pitch, since the
      // proportional cases would then measure the wrong thing.
      ASSERT_FALSE(memo.MonospacedFont());
    } else {
      test::useTestFont(memo);
    }
    memo.SetTabSize(c.tabSize);
    // The rows above and below show that the split stays within the long line; both are checked
    // again after the measuring.
    load({u"top", c.line, u"end"});
    const std::u16string before = text();
    memo.SplitLines(true, c.margin, c.indent);
    const TQXMemoStrings& store = memo.Lines();
    std::vector<std::u16string> rows;
    // Leaves out the first and last row, so what remains is the pieces of the one line.
    for (int i = 1; i + 1 < store.Count(); ++i) rows.emplace_back(store.GetLineView(i));
    if (!c.expected.empty()) {
      EXPECT_EQ(rows, c.expected);
    } else {
      const int pixels = c.margin * memo.CellWidth();
      ASSERT_GE(rows.size(), 2u);
      std::u16string joined;
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::u16string& row = rows[k];
        joined += row;
        // TextFit gives the number of code units that fit in the width, so a row fits when the
        // result equals its own length.
        EXPECT_EQ(memo.TextFit(row, pixels), static_cast<int>(row.size())) << "row " << k << " fits";
        EXPECT_FALSE(row.empty());
        // Values from 0xDC00 to 0xDFFF are the second half of a surrogate pair. A row starting
        // with one would mean that the cut went through a character.
        EXPECT_FALSE(row.front() >= 0xDC00 && row.front() <= 0xDFFF) << "row " << k << " starts inside a pair";
        // Just lines without a space are tested for being full. With spaces, a row may end short
        // of the margin because the next word did not fit.
        if (k + 1 < rows.size() && c.line.find(u' ') == std::u16string::npos) {
          // No break character: the row is cut where the margin ends.
          const bool pair = rows[k + 1].size() > 1 && rows[k + 1][0] >= 0xD800 && rows[k + 1][0] <= 0xDBFF;
          // Adds the next whole character, two code units if it is a pair. Adding half a pair
          // would measure something that is not a character.
          const std::u16string longer = row + rows[k + 1].substr(0, pair ? 2 : 1);
          EXPECT_LT(memo.TextFit(longer, pixels), static_cast<int>(longer.size())) << "row " << k << " is full";
        }
      }
      // These cases ask for no indent, so the pieces put together must give back the line with
      // nothing lost or added.
      EXPECT_EQ(joined, c.line);
    }
    EXPECT_EQ(store.GetLineView(0), u"top");
    EXPECT_EQ(store.GetLineView(store.Count() - 1), u"end");
    ASSERT_EQ(memo.InternalUndoList().Count(), 1) << "one undo step";
    // The argument text() is evaluated before the call, while the document is still split, so it
    // serves as the state that redo must reach.
    expectRoundTrip(before, text());
  }
  test::useTestFont(memo);
}

TEST_F(LineToolsTest, SplitLinesAtColumnCountsCharactersWhereTheMarginCountsPixels) {
  test::useTestFont(memo);
  memo.SetTabSize(8);
  load({u"abc\tdefgh\tijk"});
  memo.SplitLinesAtColumn(true, 16, false);
  EXPECT_EQ(memo.InternalUndoList().Count(), 0) << "14 characters fit 16 columns";
  // Counted as characters the line is shorter than 16 and stays whole. Painted, its tabs reach
  // cells 8 and 16 and "ijk" runs on to 19, so the same margin cuts it.
  memo.SplitLines(true, 16, false);
  EXPECT_EQ(text(), u"abc\tdefgh\t\r\nijk");
}

TEST_F(LineToolsTest, AnIndentWiderThanTheMarginIsGivenUpAndTheSplitEnds) {
  test::useTestFont(memo);
  memo.SetTabSize(8);
  // Four tabs of 8 cells make an indent of 32 against a margin of 8. If that indent were repeated,
  // each new row would start beyond the margin and the rest would never get shorter.
  const std::u16string line = u"\t\t\t\tsome words that go on and on past the margin";
  load({line});
  memo.SplitLines(true, 8, true);
  const TQXMemoStrings& store = memo.Lines();
  ASSERT_GT(store.Count(), 1);
  std::u16string joined;
  for (int i = 0; i < store.Count(); ++i) joined += store.GetLineView(i);
  EXPECT_EQ(joined, line) << "no indent was added";
}

TEST_F(LineToolsTest, HardWrapOnAWholeDocumentBreaksLinesWhereSoftWrapWouldInOneUndoStep) {
  test::useTestFont(memo);
  const std::u16string longLine = u"    one two three four five six seven eight nine ten eleven twelve";
  load({u"top", longLine, u"bottom"});
  // Column 12 is 4 blanks plus "one " and "two ", four characters each. The word under the caret
  // serves to find it again after the line has been broken.
  memo.SetTextCursor(12, 1, true);  // on "three"
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetIndentWrappedLines(true);
  // Set before word wrap is switched on, because that switch is what breaks the lines here. The
  // undo list is expected to hold a record for it.
  memo.SetHardWrapAtRightMargin(true);
  const std::u16string before = text();
  memo.SetWordWrap(true);
  const TQXMemoStrings& store = memo.Lines();
  ASSERT_GT(store.Count(), 4);
  for (int i = 0; i < store.Count(); ++i) {
    EXPECT_FALSE(store.IsLineWrapped(i)) << "row " << i << " is a line of its own";
    EXPECT_LE(store.GetLineLength(i), 24) << i;
    // Row 1 keeps the indent it always had. The rows after it, up to the one before "bottom", are
    // new and must have been given theirs.
    if (i > 1 && i + 1 < store.Count()) {
      EXPECT_EQ(store.GetLineView(i).substr(0, 4), u"    ") << "indent kept on " << i;
    }
  }
  // The caret's row and column have both changed, yet it must still stand at the start of the same
  // word.
  EXPECT_EQ(store.GetLineView(memo.CurY()).substr(static_cast<std::size_t>(memo.CurX()), 5), u"three");
  ASSERT_EQ(memo.InternalUndoList().Count(), 1);
  const std::u16string after = text();
  expectRoundTrip(before, after);
  memo.Redo();
  EXPECT_EQ(text(), after);
  memo.SetHardWrapAtRightMargin(false);
  memo.SetWordWrap(false);
}

TEST_F(LineToolsTest, SplitLinesWithWordWrapOnMakesTheSoftBreaksRealOnes) {
  test::useTestFont(memo);
  const std::u16string longLine = u"one two three four five six seven eight nine ten eleven twelve";
  load({u"top", longLine});
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  // The rows as wrapping shows them, kept before the split. With wrapping off again the document
  // must have the same rows, now as separate lines.
  std::vector<std::u16string> shown;
  for (int i = 0; i < memo.Lines().Count(); ++i) shown.emplace_back(memo.Lines().GetLineView(i));
  memo.SplitAllLinesAtMargin(0, false);
  memo.SetWordWrap(false);
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
  EXPECT_EQ(rows, shown) << "the lines are the rows that were shown";
  memo.Undo();
  // Undo with wrapping off has to give back the single long line, with none of the soft breaks
  // left in it.
  EXPECT_EQ(text(), u"top\r\n" + longLine);
}

TEST_F(LineToolsTest, BookmarkDuplicatedLinesMarksEveryCopyAndChangesNoText) {
  load({u"x", u"y", u"x", u"z", u"y", u""});
  memo.acnBookmarkDuplicatedLines();
  const std::vector<LineToolsRow> rows = LineToolsRows(memo);
  // Marks go on each line that occurs more than once, the first one included: both x and both y.
  // The z and the single empty row stay unmarked.
  const std::vector<bool> marked = {true, true, true, false, true, false};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Linemark, marked[i]) << i;
  // Line marks are set without an undo record, so this command leaves nothing for the user to
  // undo.
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
}

TEST_F(LineToolsTest, WrappedLinesMoveAndDuplicateWithAllTheirRows) {
  const std::u16string longLine = u"one two three four five six seven eight nine ten eleven twelve";
  load({u"top", longLine, u"bottom"});
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  // "top" and "bottom" take one row each, so the remaining rows belong to the long line. Counting
  // them avoids a fixed number that would depend on the wrapping.
  const int rowsOfLong = memo.Lines().Count() - 2;
  ASSERT_GE(rowsOfLong, 3) << "the long line wraps";

  memo.SetTextCursor(0, 0, true);
  memo.acnMoveLinesDown();
  EXPECT_EQ(memo.GetText(), u"" + longLine + u"\r\ntop\r\nbottom");
  // "top" must land below all rows of the long line, at index rowsOfLong. Moving by one display
  // row would have put it inside that line.
  EXPECT_EQ(memo.Lines().GetLineView(rowsOfLong), u"top") << "the line passed every row of its neighbour";
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"top\r\n" + longLine + u"\r\nbottom");

  // Row 2 is the second row of the long line. The command must copy the whole line from there:
  // four copies of rowsOfLong rows, plus the two short lines.
  memo.SetTextCursor(3, 2, true);  // a continuation row of the long line
  memo.acnDuplicateLineTimes(3);
  EXPECT_EQ(memo.GetText(), u"top\r\n" + longLine + u"\r\n" + longLine + u"\r\n" + longLine + u"\r\n" + longLine + u"\r\nbottom");
  EXPECT_EQ(memo.Lines().Count(), 2 + 4 * rowsOfLong);
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"top\r\n" + longLine + u"\r\nbottom");
  EXPECT_EQ(memo.Lines().Count(), 2 + rowsOfLong);
}

TEST_F(LineToolsTest, LinesMovedOrSortedAwayUnderWordWrapComeBackAsLinesWhenWrapIsOffAtTheUndo) {
  const std::u16string longLine = u"one two three four five six seven eight nine ten eleven twelve";
  const std::u16string before = u"top\r\n" + longLine + u"\r\n" + longLine + u"\r\nbottom";
  // Counts continuation rows. It should be above zero while wrapping is on and exactly zero after
  // an undo without wrapping.
  const auto wrappedRows = [&] {
    int n = 0;
    for (int r = 0; r < memo.Lines().Count(); ++r) n += memo.Lines().IsLineWrapped(r) ? 1 : 0;
    return n;
  };
  for (int command = 0; command < 2; ++command) {
    SCOPED_TRACE(command == 0 ? "move" : "sort without duplicates");
    memo.SetWordWrap(false);
    load({u"top", longLine, longLine, u"bottom"});
    memo.SetRightMargin(20);
    memo.SetWrapAtRightMargin(true);
    memo.SetWordWrap(true);
    ASSERT_GT(wrappedRows(), 0);
    if (command == 0) {
      memo.SetTextCursor(2, 1, true);  // on the first long line
      memo.acnMoveLinesUp();
    } else {
      // The two long lines are equal, so removing duplicates takes one of them away and undo has
      // to insert it again from the record.
      memo.acnSort(u"1", u"8192", true, false, false, true);
    }
    // The record was made while the lines filled several rows each. Undo now runs without wrapping
    // and must bring back four rows, not the old pieces.
    memo.SetWordWrap(false);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), before);
    EXPECT_EQ(memo.Lines().Count(), 4) << "every line one row";
    EXPECT_EQ(wrappedRows(), 0);
    // Redo followed by another undo checks that the first undo did not use up or alter the record.
    memo.Redo();
    memo.Undo();
    EXPECT_EQ(memo.GetText(), before);
  }
}

TEST_F(LineToolsTest, SetLineTextKeepsPiecesBeyondTheLastRowAndMarksTheDocumentModified) {
  load({u"a", u"b", u"c"});
  // Cleared first, so that the flag seen at the end was raised by SetLineText.
  memo.SetModified(false);
  memo.SetLineText(u"x\r\ny\r\nz", 1);
  // x and y overwrite rows 1 and 2, and z, for which there is no row, is added at the end instead
  // of being dropped.
  EXPECT_EQ(text(), u"a\r\nx\r\ny\r\nz");
  EXPECT_TRUE(memo.Modified());
}

// Each line, line-set and sort command hands the recorder one step while a macro is recorded,
// none when recording is off, and none when its guard stops it.
TEST_F(LineToolsTest, EachCommandRecordsItsMacroStep) {
  using C = TMacroCmd;
  using Step = std::pair<C, int>;
  std::vector<Step> steps;
  // The listener holds a reference to the local `steps`, while the memo is a member that outlives
  // this test body. That is why the listener is replaced by an empty one at the end.
  memo.MacroHolder().SetStepListener([&](C cmd, int nr, std::u16string_view value) {
    steps.push_back({cmd, nr});
    EXPECT_TRUE(value.empty());
  });
  struct Case {
    const char* What;
    std::function<void(TQXMemo&)> Run;
    C Cmd;
    int Nr;
  };
  const Case cases[] = {
      {"join", [](TQXMemo& m) { m.acnJoinLines(false); }, C::cmdJoinLines, 0},
      {"split", [](TQXMemo& m) { m.acnSplitLines(); }, C::cmdSplitLines, 0},
      {"move up", [](TQXMemo& m) { m.acnMoveLinesUp(); }, C::cmdMoveLinesUp, 0},
      {"move down", [](TQXMemo& m) { m.acnMoveLinesDown(); }, C::cmdMoveLinesDown, 0},
      {"duplicate", [](TQXMemo& m) { m.acnDuplicateLine(); }, C::cmdDuplicateLine, 0},
      {"duplicate by the key's entry", [](TQXMemo& m) { m.DuplicateCurrentLine(); }, C::cmdDuplicateLine, 0},
      {"duplicate three times", [](TQXMemo& m) { m.acnDuplicateLineTimes(3); }, C::cmdDuplicateLineNTimes, 3},
      {"delete blank lines", [](TQXMemo& m) { m.acnDeleteBlankLines(); }, C::cmdDeleteBlankLines, 0},
      {"compress", [](TQXMemo& m) { m.acnCompressLines(false); }, C::cmdCompressLines, 0},
      {"compress keeping one", [](TQXMemo& m) { m.acnCompressLines(true); }, C::cmdCompressLines, 1},
      {"delete duplicates", [](TQXMemo& m) { m.acnDeleteDuplicateLines(); }, C::cmdDeleteDuplicateLines, 0},
      {"sort", [](TQXMemo& m) { m.acnSortSelectedLines(); }, C::cmdSortAsc, 0},
      {"sort descending", [](TQXMemo& m) { m.acnSortSelectedLinesDesc(); }, C::cmdSortDesc, 0},
      {"sort numbers", [](TQXMemo& m) { m.acnSortSelectedLinesNumeric(); }, C::cmdSortNumericAsc, 0},
      {"sort numbers descending", [](TQXMemo& m) { m.acnSortSelectedLinesNumericDesc(); }, C::cmdSortNumericDesc, 0},
  };
  // Gives the commands something to work on: two blank rows, a repeated "b 2", numbers to sort and
  // a long line. The caret goes to row 3, which has neighbours on both sides, so it can move up as
  // well as down.
  const std::vector<std::u16string> doc = {u"b 2", u"", u"", u"a 10", u"b 2", u"a very long line to split at the margin"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    for (const bool recording : {true, false}) {
      load(doc);
      memo.SetTextCursor(0, 3, true);
      memo.SetRecordMacro(recording);
      // Cleared after the setup, so that just the steps of the command itself are compared. A
      // command that calls another one and records twice would fail.
      steps.clear();
      c.Run(memo);
      const std::vector<Step> expected = recording ? std::vector<Step>{{c.Cmd, c.Nr}} : std::vector<Step>{};
      EXPECT_EQ(steps, expected);
      // A read-only document stops the command before it records anything.
      load(doc);
      memo.SetTextCursor(0, 3, true);
      // Set after the document has been loaded and lifted before the next load, so the setup
      // itself does not run against a read-only memo.
      memo.SetReadOnly(true);
      steps.clear();
      c.Run(memo);
      EXPECT_EQ(steps, std::vector<Step>{});
      memo.SetReadOnly(false);
    }
  }
  memo.SetRecordMacro(false);
  memo.MacroHolder().SetStepListener({});
}

// Random documents (every break kind, bars, blank runs, duplicates, marks, wrapped rows) → a
// random command → undo → redo → undo: the same bytes and row marks each time.
TEST_F(LineToolsTest, EveryCommandUndoesAndRedoesExactly) {
  // A fixed seed gives the same 200 rounds in each run, so the round number in a failure message
  // is enough to repeat it.
  std::mt19937 random(20261216);
  const std::vector<std::u16string> pieces = {u"", u" ", u"\t", u"a", u"a|b", u"dup", u"Dup", u"  x  ",
                                              u"a long line of several words that wraps at a narrow width",
                                              u"\t\u200Bx\u00A0y  \t", u"        z"};
  const std::vector<std::u16string> breaks = {u"\r\n", u"\n", u"\r"};
  // These counters do not affect a round. They are checked after the loop, so the test fails if
  // the generator stops producing the situations it is meant to cover.
  int exercised = 0;
  int wrappedRows = 0;
  int folds = 0;
  int closedFolds = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const bool wrap = round % 3 == 0;
    // Off before the text is replaced, since the previous round may have left it on. Every third
    // round turns it on again once the marks are set.
    memo.SetWordWrap(false);
    std::u16string doc;
    const int lines = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < lines; ++i) {
      if (i > 0) doc += breaks[random() % breaks.size()];
      doc += pieces[random() % pieces.size()];
    }
    memo.SetText(doc);
    memo.InternalUndoList().Clear();
    for (int i = 0; i < memo.Lines().Count(); ++i) {
      if (random() % 5 == 0) memo.Lines().GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(random() % 10);
      if (random() % 5 == 0) memo.Lines().GetMutableLineAttribute(i)->SetLinemark(true);
    }
    if (wrap) {
      memo.SetRightMargin(20);
      memo.SetWrapAtRightMargin(true);
      memo.SetWordWrap(true);
    }
    // Selection folds over random rows, some left closed, some opened again.
    memo.SetAllowNodes(true);
    for (int k = static_cast<int>(random() % 3); k > 0; --k) {
      const int count = memo.Lines().Count();
      const int h = static_cast<int>(random() % static_cast<unsigned>(count));
      const int e = static_cast<int>(random() % static_cast<unsigned>(count));
      // A fold needs two different rows, and its first row must be one that shows. Unsuitable
      // draws are skipped, so a round can end up with fewer folds than were drawn.
      if (h == e || memo.Lines().GetHiddenLine(std::min(h, e))) continue;
      memo.SetSelection(0, std::min(h, e), memo.Lines().GetLineLength(std::max(h, e)), std::max(h, e));
      if (!memo.acnAddSelectionFold()) continue;
      ++folds;
      if (random() % 2 == 0) memo.ToggleNode(memo.CurY(), false, false);
    }
    memo.SetTextCursor(0, 0, true);
    // The document must obey the fold rules before the command runs. Otherwise a fault found later
    // could not be blamed on the command.
    ASSERT_EQ(LineToolsFoldFaults(memo), "");
    const int rows = memo.Lines().Count();
    std::vector<int> shown;
    for (int i = 0; i < rows; ++i) {
      wrappedRows += memo.Lines().IsLineWrapped(i) ? 1 : 0;
      closedFolds += memo.Lines().GetHiddenLine(i) ? 1 : 0;
      // The list cannot be empty: a fold hides only rows after its head, so row 0 shows and the
      // remainders taken below do not divide by zero.
      if (!memo.Lines().GetHiddenLine(i)) shown.push_back(i);
    }
    // The caret and the selection's ends on shown rows, as the user can place them: anywhere in
    // their rows, either way round, at a row's start or end, or nowhere (a caret).
    const int a = shown[random() % shown.size()];
    const int b = shown[random() % shown.size()];
    const auto column = [&](int row) {
      const int length = memo.Lines().GetLineLength(row);
      switch (random() % 4) {
        case 0: return 0;
        case 1: return length;
        // The added 1 allows the column after the last character and keeps the divisor above zero
        // for an empty row.
        default: return static_cast<int>(random() % static_cast<unsigned>(length + 1));
      }
    };
    const int ax = column(a), bx = column(b);
    switch (random() % 3) {
      case 0: memo.SetSelection(ax, a, bx, b); break;
      case 1: memo.SetSelection(bx, b, ax, a); break;
      default: memo.SetTextCursor(ax, a, true); break;
    }
    const std::vector<LineToolsRow> original = LineToolsRows(memo);
    const std::u16string originalText = text();
    // Written down before the command changes the selection, and used just in the trace of a
    // failure.
    const std::string where = "selection (" + std::to_string(memo.SelStartX()) + "," + std::to_string(memo.SelStartY()) +
                              ")-(" + std::to_string(memo.SelEndX()) + "," + std::to_string(memo.SelEndY()) + ") caret (" +
                              std::to_string(memo.CurX()) + "," + std::to_string(memo.CurY()) + ")";
    // Draws 0 to 34. The cases name 0 to 32, so 33 and 34 both go to the advanced sort, which has
    // more options to vary.
    const int command = static_cast<int>(random() % 35);
    TAdvancedSortOptions sortOptions;
    sortOptions.bUseKeyA = true;
    sortOptions.sColumnStartA = std::u16string(1, static_cast<char16_t>(u'1' + random() % 3));
    sortOptions.sColumnEndA = random() % 2 == 0 ? u"8192" : u"4";
    sortOptions.bAscendingA = random() % 2 == 0;
    sortOptions.bNumericA = random() % 4 == 0;
    sortOptions.bIgnoreCaseA = random() % 2 == 0;
    sortOptions.bRemoveKeyDuplicatesA = random() % 4 == 0;
    // Removing key duplicates and keeping nothing but key duplicates are not asked for together,
    // so the second is drawn only when the first is off.
    sortOptions.bOnlyKeepKeyDuplicatesA = !sortOptions.bRemoveKeyDuplicatesA && random() % 4 == 0;
    sortOptions.bRemoveDuplicates = random() % 3 == 0;
    switch (command) {
      case 0: memo.acnJoinLines(false); break;
      case 1: memo.JoinLines(true, false, true, false, false); break;
      case 2: memo.acnMoveLinesUp(); break;
      case 3: memo.acnMoveLinesDown(); break;
      case 4: memo.acnDuplicateLineTimes(1 + static_cast<int>(random() % 3)); break;
      case 5: memo.acnDeleteBlankLines(); break;
      case 6: memo.acnCompressLines(random() % 2 == 0); break;
      case 7: memo.acnDeleteDuplicateLines(); break;
      case 8: memo.DeleteTrailingBlankLines(false); break;
      case 9: memo.acnDelBookmarkedLines(); break;
      case 10: memo.SplitLinesAtColumn(true, 8 + static_cast<int>(random() % 10), false); break;
      case 11: memo.acnDuplicateLine(); break;
      // The block commands.
      case 12: memo.CommentBlock(u"//", u""); break;
      case 13: memo.UnCommentBlock(u"a", u""); break;
      case 14: memo.CommentBlock(u"/*", u"*/"); break;
      case 15: memo.acnIndent(); break;
      case 16: memo.acnUnIndent(); break;
      case 17: memo.acnUpperCase(); break;
      case 18: memo.acnCapitalize(); break;
      case 19: memo.acnInvertCase(); break;
      // The whole-document passes.
      case 20: memo.acnConvertTabsToSpaces(false); break;
      case 21: memo.acnConvertSpacesToTabs(random() % 2 == 0); break;
      case 22: memo.acnRemoveTrailingWhiteSpaces(false); break;
      case 23: memo.acnRemoveZeroWidthSpaces(); break;
      case 24: memo.acnRemoveCharacterFromText(random() % 2 == 0 ? u"160" : u"124"); break;
      case 25: memo.acnInsertText(u"#1 ", u"|", random() % 2 == 0, true, true, random() % 2 == 0, static_cast<int>(random() % 3)); break;
      // Hard split and unwrap.
      case 26: memo.SplitLines(random() % 2 == 0, 8 + static_cast<int>(random() % 10), random() % 2 == 0); break;
      case 27: memo.JoinLines(!memo.CanCopy(), false, true, false, false); break;
      // The sorts.
      case 28: memo.acnSortSelectedLines(); break;
      case 29: memo.acnSortSelectedLinesDesc(); break;
      case 30: memo.acnSortSelectedLinesNumeric(); break;
      case 31: memo.acnSortSelectedLinesNumericDesc(); break;
      case 32: memo.acnSort(u"1", u"3", random() % 2 == 0, random() % 2 == 0, false, random() % 2 == 0); break;
      default: memo.acnAdvancedSort(sortOptions); break;
    }
    SCOPED_TRACE(command);
    SCOPED_TRACE(where);
    SCOPED_TRACE(::testing::PrintToString(original));
    // Without a record the command must have left the text alone. Such a round ends here and is
    // not counted as exercised.
    if (memo.InternalUndoList().Count() == 0) {
      EXPECT_EQ(text(), originalText);
      continue;
    }
    ++exercised;
    const std::vector<LineToolsRow> done = LineToolsRows(memo);
    EXPECT_EQ(LineToolsFoldFaults(memo), "");
    memo.Undo();
    const std::vector<LineToolsRow> undone = LineToolsRows(memo);
    EXPECT_EQ(text(), originalText);
    EXPECT_EQ(LineToolsFoldFaults(memo), "");
    // Folds that a step had to open stay open; everything else comes back exactly.
    const auto withFoldsOf = [](std::vector<LineToolsRow> rows, const std::vector<LineToolsRow>& folds) {
      for (std::size_t i = 0; i < rows.size() && i < folds.size(); ++i) {
        rows[i].FoldClosed = folds[i].FoldClosed;
        rows[i].Hidden = folds[i].Hidden;
      }
      return rows;
    };
    // With wrapping on, the first undo is held to the same text but not to the same display rows.
    // The later comparisons apply with and without wrapping.
    if (!wrap) EXPECT_EQ(undone, withFoldsOf(original, undone));
    memo.Redo();
    const std::vector<LineToolsRow> redone = LineToolsRows(memo);
    EXPECT_EQ(redone, withFoldsOf(done, redone));
    EXPECT_EQ(LineToolsFoldFaults(memo), "");
    memo.Undo();
    const std::vector<LineToolsRow> undoneAgain = LineToolsRows(memo);
    // Measured against the first undo rather than the original, so it asks whether the record
    // gives the same result when it is used again.
    EXPECT_EQ(undoneAgain, withFoldsOf(undone, undoneAgain));
    EXPECT_EQ(LineToolsFoldFaults(memo), "");
  }
  // At least half of the 200 rounds must have pushed a record, or the checks after the command
  // would have run too seldom to mean much.
  EXPECT_GT(exercised, 100) << "most rounds change the document";
  EXPECT_GT(wrappedRows, 0) << "some documents hold wrapped lines";
  EXPECT_GT(folds, 20) << "many documents hold folds";
  EXPECT_GT(closedFolds, 0) << "some folds are closed";
}

}  // namespace
}  // namespace wexo
