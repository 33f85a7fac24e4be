// Cutting logical lines into rows: forced wrap, binary rows, the monospaced cut, the
// proportional cut with a measurer of per-character widths, and the wrapped-row primitives.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include "LineStoreTestHost.h"

using namespace wexo;
using wexo::testing::RowsOf;
using wexo::testing::TinyStorage;
using wexo::testing::WrappedOf;

namespace {

// Each test sets the wrap options on the host, feeds logical lines to the store and reads the rows
// back as lengths, wrapped flags and joined text. The options go in before the line does, because
// the cut is made while the line is added, inserted or put. Checking GetText beside the lengths
// shows that a cut neither loses nor adds characters.
class Wrap : public wexo::testing::StoreFixture {
protected:
  // Lengths are counted in UTF-16 units, so a surrogate pair counts as two and a tab as one,
  // whatever width they take on screen.
  std::vector<std::size_t> RowLengths() {
    std::vector<std::size_t> lengths;
    for (int i = 0; i < store.Count(); ++i) lengths.push_back(store.GetLineView(i).size());
    return lengths;
  }
  /** Word wrap at the window: VisiblePosCount columns, margin one less. */
  void WindowWrap(int visible) {
    // Only these two options change; monospaced, indentWrappedLines and the others keep what the
    // test gave them, so they may be set before or after this call.
    host.wordWrap = true;
    host.visiblePosCount = visible;
  }
};

std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

using Lengths = std::vector<std::size_t>;

}  // namespace

// The limit is inclusive: 100 units still fit one row and leave forced wrap off, while the 101st
// unit turns it on and yields rows of 100 and 1.
TEST_F(Wrap, LongLineSwitchesForcedWrapOn) {
  host.forcewrapLength = 100;
  EXPECT_EQ(store.AddQuickLine(Repeat(u'x', 100), false), 1);
  EXPECT_FALSE(host.ForceWrap());
  store.AddQuickLine(Repeat(u'y', 101), false);
  EXPECT_TRUE(host.ForceWrap());
  EXPECT_EQ(RowLengths(), (Lengths{100, 100, 1}));
  // Only the one-unit remainder is a continuation; the second row of 100 starts a logical line of
  // its own.
  EXPECT_EQ(WrappedOf(store), (std::vector<bool>{false, false, true}));
  store.AddQuickLine(u"short", false);  // forced wrap stays on; a short line stays one row
  EXPECT_TRUE(host.ForceWrap());
  EXPECT_EQ(store.Count(), 4);
}

// Word wrap is on as well, yet the rows come out at 80 units: 200 splits into 80, 80 and 40.
TEST_F(Wrap, BinaryRowsHoldEightyCharacters) {
  host.binaryMode = true;
  host.wordWrap = true;
  store.AddQuickLine(Repeat(u'b', 200), false);
  EXPECT_EQ(RowLengths(), (Lengths{80, 80, 40}));
  EXPECT_EQ(WrappedOf(store), (std::vector<bool>{false, true, true}));
}

// The margin here is 4, but a line of eight units still stays in one row.
TEST_F(Wrap, ShortLinesAreNeverCut) {
  WindowWrap(5);
  store.AddQuickLine(u"12345678", false);
  EXPECT_EQ(store.Count(), 1);
}

TEST_F(Wrap, MonospacedCutAtTheWindowWidth) {
  struct Case {
    std::u16string line;
    Lengths rows;
  };
  // The margin is 40. A space stays at the end of the row it closes: 35 x and the space make 36,
  // and in the third case the space after 40 x is kept although it makes the row 41 long. An
  // opening bracket goes down instead, so 30 x end the row and the bracket with 20 y makes 21.
  const std::vector<Case> cases = {
      {Repeat(u'x', 50), {40, 10}},
      {Repeat(u'x', 35) + u" " + Repeat(u'y', 10), {36, 10}},
      {Repeat(u'x', 40) + u" " + Repeat(u'y', 5), {41, 5}},
      {Repeat(u'x', 30) + u"(" + Repeat(u'y', 20), {30, 21}},  // the bracket starts the next row
      {Repeat(u'x', 38) + u"(z" + Repeat(u'y', 20), {38, 22}},
  };
  WindowWrap(41);
  for (const Case& c : cases) {
    store.Clear();
    store.AddQuickLine(c.line, false);
    EXPECT_EQ(RowLengths(), c.rows) << std::string(c.line.begin(), c.line.end());
    // The rows of a logical line are joined without a separator, so equality here also shows that
    // the continuation rows were flagged as wrapped.
    EXPECT_EQ(store.GetText(), c.line);
  }
}

// The margin is 20 and the run has no break character, yet the first row ends after 8 units and
// the other 17 follow in one row. In a 41-column window such a run is cut at the margin itself.
TEST_F(Wrap, NarrowWindowFirstRowStopsAtPositionEight) {
  WindowWrap(21);
  store.AddQuickLine(Repeat(u'x', 25), false);
  EXPECT_EQ(RowLengths(), (Lengths{8, 17}));
}

TEST_F(Wrap, IndentedContinuationRowsAreNarrower) {
  WindowWrap(41);
  host.indentWrappedLines = true;
  store.AddQuickLine(Repeat(u' ', 8) + Repeat(u'x', 200), false);
  const Lengths lengths = RowLengths();
  ASSERT_GE(lengths.size(), 3u);
  EXPECT_EQ(lengths[0], 40u);
  // The indent of 8 narrows a continuation row from 40 to 26, that is by twice 7. The last row
  // holds whatever remains, so the loop leaves it out.
  for (std::size_t i = 1; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 26u) << i;
  EXPECT_FALSE(host.WordWrapHScroll());
}

// The line has 208 units: 40, six rows of 26, then 12. The 3 and the 6 around them are "top" and
// "bottom", which must stay untouched.
TEST_F(Wrap, InsertedAndReplacedLinesAreNarrowedByTheirOwnIndent) {
  WindowWrap(41);
  host.indentWrappedLines = true;
  Fill({u"top", u"bottom"});
  const std::u16string line = Repeat(u' ', 8) + Repeat(u'x', 200);
  const Lengths cut = {3, 40, 26, 26, 26, 26, 26, 26, 12, 6};
  store.InsertQuickLine(1, line);
  EXPECT_EQ(RowLengths(), cut);
  // The result is the index of the row after the line: it starts at row 1 and takes 8 rows, hence
  // 9. Putting the same line over its own rows must give the same cut again.
  EXPECT_EQ(store.PutQuickLine(1, line), 9);
  EXPECT_EQ(RowLengths(), cut);
  EXPECT_EQ(store.Get(9), u"bottom");
}

// WindowWrap is not called, so the width comes from forcewrapLength and not from the window. In
// this combination the cut sets the host's horizontal scrolling flag, which the word-wrapped tests
// expect to stay off.
TEST_F(Wrap, FixedCutWithIndentedRowsAsksForHorizontalScrolling) {
  host.forcewrapLength = 20;
  host.indentWrappedLines = true;
  store.AddQuickLine(Repeat(u'x', 50), false);
  EXPECT_EQ(RowLengths(), (Lengths{20, 20, 10}));
  EXPECT_TRUE(host.WordWrapHScroll());
}

TEST_F(Wrap, WrapAtColumnAndAbsoluteMargin) {
  WindowWrap(80);
  host.wrapAtColumn = true;
  host.wrapAtColumnValue = 10;
  store.AddQuickLine(u"aaaa bbbb cccc dddd", false);
  EXPECT_EQ(store.GetText(), u"aaaa bbbb cccc dddd");
  // The column value of 10 decides here, not the 80-column window. The last row is left out of the
  // check.
  for (int i = 0; i + 1 < store.Count(); ++i) EXPECT_LE(store.GetLineLength(i), 10) << i;
  store.Clear();
  host.wrapAtColumn = false;
  host.wrapAtAbsoluteMargin = true;
  host.visiblePosCount = 11;
  store.AddQuickLine(u"aaaa bbbb cccc dddd", false);
  // The absolute margin ignores word boundaries and uses all 11 columns, not one less: the first
  // row is "aaaa bbbb c" and the other 8 units follow.
  EXPECT_EQ(RowLengths(), (Lengths{11, 8}));
}

TEST_F(Wrap, CommentTerminatorIsNotSplit) {
  WindowWrap(41);  // margin 40: without a break character the row ends at position 40
  host.commentEndA = u"*/";
  // The star is unit 40 and the slash unit 41, so a plain cut at 40 would fall between them. The
  // row gives up the star and ends at 39.
  const std::u16string line = Repeat(u'x', 39) + u"*/" + Repeat(u'y', 10);
  store.AddQuickLine(line, false);
  EXPECT_EQ(store.GetLineView(0), Repeat(u'x', 39));
  EXPECT_EQ(store.GetLineView(1), u"*/" + Repeat(u'y', 10));
  store.Clear();
  host.commentEndA.clear();
  host.commentEndB = u"|#|";
  // The three-unit terminator covers units 39 to 41, so the cut at 40 has to step back two units,
  // to 38. The first terminator was cleared so that only the second one can cause this.
  store.AddQuickLine(Repeat(u'x', 38) + u"|#|" + Repeat(u'y', 10), false);
  EXPECT_EQ(store.GetLineView(0), Repeat(u'x', 38));
}

TEST_F(Wrap, ProportionalCutMeasuresCharacterWidths) {
  WindowWrap(21);  // 20 cells of 8 pixels
  host.monospaced = false;
  // The row is 160 pixels wide, which is 40 characters of 4 pixels or 20 of 8.
  host.charWidth = [](char16_t c) { return c == u'i' ? 4 : 8; };
  // "i" is half a cell: 40 of them fit where 20 cells would.
  store.AddQuickLine(Repeat(u'i', 60), false);
  EXPECT_EQ(store.GetLineLength(0), 39);  // no break character: one before the full fit
  EXPECT_EQ(store.GetText(), Repeat(u'i', 60));
  store.Clear();
  store.AddQuickLine(Repeat(u'm', 15) + u" " + Repeat(u'm', 15), false);
  // Twenty cells would end inside the second word, so the row goes back to the space and keeps it:
  // 15 + 1 = 16.
  EXPECT_EQ(RowLengths(), (Lengths{16, 15}));
  store.Clear();
  host.wrapAtAbsoluteMargin = true;
  store.AddQuickLine(Repeat(u'm', 30), false);
  // With the absolute margin the full fit of 20 is used, without the one character held back
  // above.
  EXPECT_EQ(RowLengths(), (Lengths{20, 10}));
}

TEST_F(Wrap, ProportionalCutWithTabsConvertsBackToCharacters) {
  WindowWrap(21);
  host.monospaced = false;
  host.charWidth = [](char16_t) { return 8; };
  host.tabSize = 8;
  store.AddQuickLine(u"\t\t" + Repeat(u'x', 30), false);  // the tabs fill 16 of 20 cells
  EXPECT_EQ(store.GetLineView(0).substr(0, 2), u"\t\t");
  // Two tabs plus the four cells left over give at most 6 characters. A result still counted in
  // cells would be far larger, since the tabs alone take 16.
  EXPECT_LE(store.GetLineLength(0), 2 + 4);
  EXPECT_EQ(store.GetText(), u"\t\t" + Repeat(u'x', 30));
}

TEST_F(Wrap, ComplexScriptLinesTakeTheMeasuredCut) {
  WindowWrap(21);
  host.charWidth = [](char16_t) { return 16; };  // a measurer that differs from the cells
  const std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4 \u05D8\u05E7\u05E1\u05D8 "
                                u"\u05D0\u05E8\u05D5\u05DA \u05DE\u05D0\u05D5\u05D3 \u05DE\u05D0\u05D5\u05D3";
  store.AddQuickLine(hebrew, false);
  // The text has 32 characters, so 20 to a row would give only two rows; a third row shows that
  // the measured width of 16 pixels was used although the host was not switched to proportional.
  EXPECT_GT(store.Count(), 2);  // 10 characters per row, not 20
  EXPECT_EQ(store.GetText(), hebrew);
}

TEST_F(Wrap, ComplexBreakpointsFollowTheLineBreakAnalysis) {
  WindowWrap(12);
  host.wrapAtComplexBreakpoints = true;
  // Thai has no spaces between words; the analysis still finds the word boundaries.
  const std::u16string thai = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19\u0E20\u0E32\u0E29\u0E32"
                              u"\u0E17\u0E35\u0E48\u0E2A\u0E27\u0E22\u0E07\u0E32\u0E21\u0E21\u0E32\u0E01";
  store.AddQuickLine(thai, false);
  EXPECT_GT(store.Count(), 1);
  EXPECT_EQ(store.GetText(), thai);
  // The exact boundaries are left open because they depend on the analysis; what must hold is that
  // the text is cut, joins back unchanged and has no empty row.
  for (int i = 0; i < store.Count(); ++i) EXPECT_GT(store.GetLineLength(i), 0);
}

// The third argument stands for a CR before the line and the fourth for an LF, as the joined text
// shows. The middle line is cut in two, and its continuation row adds no break.
TEST_F(Wrap, LoaderFormRecordsTheBreakBeforeTheLine) {
  WindowWrap(21);
  store.AddQuickLine(u"first", false, false, false);
  store.AddQuickLine(u"aaaaaaaaa bbbbbbbbb ccccccccc", false, true, false);
  store.AddQuickLine(u"lf", false, false, true);
  EXPECT_EQ(store.Count(), 4);
  EXPECT_EQ(store.GetTextWithLinefeeds(), u"first\raaaaaaaaa bbbbbbbbb ccccccccc\nlf");
}

// Passing true flags the first row itself as wrapped, so the text joins onto the previous row with
// no line break between them.
TEST_F(Wrap, FirstRowMayContinueTheRowBefore) {
  WindowWrap(41);
  store.AddQuickLine(u"head", false);
  store.AddQuickLine(u"tail of the same line", true);
  EXPECT_EQ(WrappedOf(store), (std::vector<bool>{false, true}));
  EXPECT_EQ(store.GetText(), u"headtail of the same line");
}

TEST_F(Wrap, PutQuickLineReusesAndDeletesContinuationRows) {
  WindowWrap(21);
  store.AddQuickLine(u"before", false);
  store.AddQuickLine(u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeee", false);
  store.AddQuickLine(u"after", false);
  const int rows = store.Count();
  ASSERT_EQ(rows, 5);  // before, three rows, after
  int changed = 0;
  // The handler is set after the lines are added, so the count covers only the put that follows.
  store.SetOnChange([&](TObject*) { ++changed; });
  EXPECT_EQ(store.PutQuickLine(1, u"fits"), 2);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"before", u"fits", u"after"}));
  EXPECT_EQ(changed, 2);  // each deleted continuation row is announced
  const std::u16string longer = u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff";
  store.PutQuickLine(1, u"aaaaaaaaa bbbbbbbbb ccccccccc");
  ASSERT_EQ(store.Count(), 4);  // before, two rows, after
  const int next = store.PutQuickLine(1, longer);
  EXPECT_EQ(next, 4);  // three rows: the continuation row reused, one inserted
  EXPECT_EQ(store.Get(4), u"after");
  EXPECT_EQ(WrappedOf(store), (std::vector<bool>{false, false, true, true, false}));
  EXPECT_EQ(store.GetText(), u"before\r\n" + longer + u"\r\nafter");
}

// The argument is a view into the very row being replaced, so the text must survive the store
// rewriting and moving its own storage during the call.
TEST_F(Wrap, PutQuickLineMayReCutTheRowItReplaces) {
  WindowWrap(21);
  const std::u16string line = u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeee";
  Fill({line, u"x"});  // one row, not yet cut; its shorter first row leaves garbage to compact
  EXPECT_EQ(store.PutQuickLine(0, store.GetLineView(0)), 3);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"aaaaaaaaa bbbbbbbbb ", u"ccccccccc ddddddddd ", u"eeeee", u"x"}));
  EXPECT_EQ(store.GetText(), line + u"\r\nx");
}

TEST_F(Wrap, InsertQuickLinePastTheEndAddsEmptyRowsFirst) {
  WindowWrap(41);
  store.AddQuickLine(u"only", false);
  // The index is two past the end of a one-row store, so rows 1 and 2 are filled with empty text
  // and "far" lands in row 3.
  store.InsertQuickLine(store.Count() + 2, u"far");
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"only", u"", u"", u"far"}));
  store.InsertQuickLine(1, Repeat(u'x', 50));
  EXPECT_EQ(store.Get(1), Repeat(u'x', 40));
  EXPECT_EQ(store.Get(2), Repeat(u'x', 10));
  EXPECT_TRUE(store.IsLineWrapped(2));
  EXPECT_EQ(store.Get(3), u"");
}

TEST_F(Wrap, LogicalLinePrimitives) {
  WindowWrap(41);
  for (const char16_t* line : {u"zero", u"one", u"two"}) store.AddQuickLine(line, false);
  store.SetLineWrapped(2, true);  // "one" + "two" form logical line 1
  store.InsertLineFromReal(1, u"new");
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"zero", u"new", u"one", u"two"}));
  store.DeleteLineFromReal(2);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"zero", u"new"}));
  store.DeleteLineFromReal(1);  // the last line as a single row stays
  EXPECT_EQ(store.Count(), 2);
  store.SetLineWrapped(1, true);
  store.ClearWrappedFlags();
  EXPECT_FALSE(store.IsLineWrapped(1));
}

TEST_F(Wrap, WrappedRowPrimitivesSetTheirFlags) {
  store.DoAdd(u"head");
  store.InsertWrapped(1, u"cont");
  EXPECT_TRUE(store.GetLineAttribute(1).Wrapped());
  EXPECT_TRUE(store.GetLineAttribute(1).SpellCheck());
  // Buffer positions count from 1: start 2 and length 3 take "bcd".
  store.InsertWrappedBuffer(2, u"abcdef", 2, 3);
  EXPECT_EQ(store.Get(2), u"bcd");
  auto head = store.CreateAttribute();
  head->Bookmark = 4;
  head->SpellList.push_back(TSpellRec{1, 2, 3, 4});
  // The requested length of 5 is cut to the two units that remain. The attribute is moved in, so
  // head must not be used afterwards; its bookmark is kept, but its spell list is dropped.
  store.InsertWrappedFirstBuffer(0, u"xyz", 2, 5, std::move(head));
  EXPECT_EQ(store.Get(0), u"yz");
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, 4);
  EXPECT_TRUE(store.GetLineAttribute(0).SpellList.empty());
  store.PutWrapped(3, u"again", true);
  EXPECT_EQ(store.Get(3), u"again");
  store.PutWrappedBuffer(3, u"0123456", 3, 2);
  EXPECT_EQ(store.Get(3), u"23");
  // A start just past the end of the buffer gives an empty row.
  store.PutWrappedFirstBuffer(3, u"abc", 4, 1);
  EXPECT_EQ(store.Get(3), u"");
  EXPECT_TRUE(store.IsLineWrapped(3));  // unchanged by the first-row writer
  TAttribute value;
  value.Bookmark = 8;
  store.PutWrappedFirst(1, u"first", &value);
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 8);
  EXPECT_TRUE(store.GetLineAttribute(1).SpellCheck());
  store.AddWrappedFirst(u"copy", &value);
  EXPECT_EQ(store.GetLineAttribute(store.Count() - 1).Bookmark, 8);
  store.AddWrapped(u"w");
  EXPECT_TRUE(store.IsLineWrapped(store.Count() - 1));
}

TEST_F(Wrap, RowAddersExpandTabsUnlessKept) {
  host.preserveTab = false;
  store.AddFirstRow(u"\tx", false);
  store.AddFirstRowAsIs(u"\tx", false);
  store.AddContinuationRow(u"\ty");
  store.InsertFirstRow(0, u"a\tb");
  store.InsertContinuationRow(1, u"\tz");
  // A tab runs to the next multiple of four columns, so after "a" it becomes three spaces and at
  // the start of a row four. The AsIs adder keeps its tab.
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a   b", u"    z", u"    x", u"\tx", u"    y"}));
  // Binary mode keeps tabs even though preserveTab is still off.
  host.binaryMode = true;
  store.AddContinuationRow(u"\tb");
  EXPECT_EQ(store.Get(store.Count() - 1), u"\tb");
}

namespace {

/** Whether two units belong together: a surrogate pair, or CR LF held as text. */
bool Inseparable(char16_t first, char16_t second) {
  // The order matters: only a high surrogate followed by a low one, or CR followed by LF, counts
  // as a pair.
  return (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) || (first == u'\r' && second == u'\n');
}

/** The rows from `first` on that make up one logical line, checked to part no pair. */
std::u16string LineFrom(const TQXMemoStrings& store, int first, const std::string& what) {
  std::u16string line(store.GetLineView(first));
  for (int row = first + 1; row < store.Count() && store.IsLineWrapped(row); ++row) {
    const std::u16string_view before = store.GetLineView(row - 1);
    const std::u16string_view after = store.GetLineView(row);
    // Empty rows are tested first because back() and front() need at least one unit. EXPECT is
    // used since an ASSERT macro cannot return from a function that yields a string.
    EXPECT_FALSE(!before.empty() && !after.empty() && Inseparable(before.back(), after.front()))
        << what << ": rows " << row - 1 << " and " << row << " part a pair";
    line += after;
  }
  return line;
}

}  // namespace

TEST_F(Wrap, RowEdgesNeverPartASurrogatePairOrCrLf) {
  // The pair stands at every offset from the row edge; every cut, in every splitter, keeps it
  // whole by ending the row one unit earlier (or later, when the row would be left empty).
  enum class Cut { Forced, Monospaced, Proportional };
  for (const Cut cut : {Cut::Forced, Cut::Monospaced, Cut::Proportional}) {
    for (const std::u16string& pair : {std::u16string(u"\U0001F600"), std::u16string(u"\r\n")}) {
      // With rows of about 10 units, offsets 0 to 24 carry the pair across the first two row edges
      // and beyond.
      for (std::size_t offset = 0; offset <= 24; ++offset) {
        // Forced wrap stays on once a long line has set it, so it is cleared here to keep one
        // round from affecting the next.
        host.SetForceWrap(false);
        host.forcewrapLength = 10;
        host.wordWrap = cut != Cut::Forced;
        host.visiblePosCount = 11;
        host.monospaced = cut != Cut::Proportional;
        host.charWidth = [](char16_t) { return 8; };
        const std::u16string line = Repeat(u'x', offset) + pair + Repeat(u'y', 30);
        const std::string what = std::to_string(static_cast<int>(cut)) + (pair.size() == 2 && pair[0] == u'\r' ? " CR LF" : " pair") +
                                 " at " + std::to_string(offset);
        store.Clear();
        store.AddQuickLine(line, false);
        EXPECT_EQ(LineFrom(store, 0, what + " added"), line);
        store.Clear();
        // The neighbours have no wrapped flag, so LineFrom stops at "bottom" and a damaged edge of
        // the line would show up in the comparison.
        Fill({u"top", u"bottom"});
        store.InsertQuickLine(1, line);
        EXPECT_EQ(LineFrom(store, 1, what + " inserted"), line);
        store.Clear();
        Fill({u"top", u"old", u"bottom"});
        store.PutQuickLine(1, line);
        EXPECT_EQ(LineFrom(store, 1, what + " put"), line);
      }
    }
  }
}

// Unit 10 is the first half of the pair, so the row ends at 9 and the pair moves down together
// with the "b".
TEST_F(Wrap, PairAtTheForcedWrapLengthMovesWholeToTheNextRow) {
  host.forcewrapLength = 10;
  store.AddQuickLine(Repeat(u'a', 9) + u"\U0001F600b", false);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{Repeat(u'a', 9), u"\U0001F600b"}));
  // A row too narrow for one pair takes the pair whole rather than half of it.
  store.Clear();
  host.forcewrapLength = 1;
  store.AddQuickLine(u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", false);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>(5, u"\U0001F600")));
}

TEST_F(Wrap, DeepIndentIsDroppedRatherThanStarvingContinuationRows) {
  // An 80-column window (margin 79): a continuation row indented by d - 1 columns holds 79 - 2d
  // characters, so the indent stays only up to 20 columns; beyond, the rows are not indented.
  WindowWrap(80);
  host.indentWrappedLines = true;
  host.tabSize = 8;
  struct Case {
    std::u16string indent;
    Lengths rows;
  };
  // Each set of rows adds up to the indent plus 200. In the tab case the first row holds 5 tabs,
  // worth 40 columns, and 39 x: 79 columns but only 44 units.
  const std::vector<Case> cases = {
      {Repeat(u' ', 20), {79, 41, 41, 59}},
      {Repeat(u' ', 21), {79, 79, 63}},
      {Repeat(u' ', 44), {79, 79, 79, 7}},
      {Repeat(u'\t', 5), {44, 79, 79, 3}},  // five tabs of eight columns: 40 columns
  };
  for (const Case& c : cases) {
    const std::u16string line = c.indent + Repeat(u'x', 200);
    const std::string what = std::to_string(c.indent.size()) + (c.indent[0] == u'\t' ? " tabs" : " spaces");
    store.Clear();
    store.AddQuickLine(line, false);
    EXPECT_EQ(RowLengths(), c.rows) << what << " added";
    EXPECT_EQ(store.GetText(), line);
    store.Clear();
    store.InsertQuickLine(0, line);
    EXPECT_EQ(RowLengths(), c.rows) << what << " inserted";
    store.Clear();
    Fill({u"old"});
    store.PutQuickLine(0, line);
    EXPECT_EQ(RowLengths(), c.rows) << what << " put";
  }
  EXPECT_FALSE(host.WordWrapHScroll());
}

TEST_F(Wrap, DeepIndentIsDroppedInThePixelCutToo) {
  WindowWrap(80);  // 79 cells of 8 pixels
  host.indentWrappedLines = true;
  host.monospaced = false;
  host.charWidth = [](char16_t) { return 8; };
  const std::u16string line = Repeat(u' ', 44) + Repeat(u'x', 200);
  store.AddQuickLine(line, false);
  // Adding keeps one character back from the full fit of 79, whereas inserting and putting below
  // use all of it: 3 × 78 + 10 and 3 × 79 + 7 are both 244.
  EXPECT_EQ(RowLengths(), (Lengths{78, 78, 78, 10}));
  store.Clear();
  store.InsertQuickLine(0, line);
  EXPECT_EQ(RowLengths(), (Lengths{79, 79, 79, 7}));
  store.Clear();
  Fill({u"old"});
  store.PutQuickLine(0, line);
  EXPECT_EQ(RowLengths(), (Lengths{79, 79, 79, 7}));
  // A shallow indent stays: 10 spaces leave 552 of 632 pixels.
  store.Clear();
  store.AddQuickLine(Repeat(u' ', 10) + Repeat(u'x', 200), false);
  // 552 pixels hold 69 characters of 8 pixels, and adding again takes one less.
  EXPECT_EQ(store.GetLineLength(1), 68);
}
