// The column commands on the editor control: fill, clear, insert-before and running numbers over a
// column block, aligned fields and numbers at every caret, each one undo step back to the original
// text and forward again; statistics of a column; the guards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "platform/LocaleFormats.h"
#include "text/undo/BlockUndo.h"

namespace wexo {
namespace {

using Rows = std::vector<std::u16string>;

// Each test gets its own fixture and so its own editor with an empty history. Most tests follow
// one path: Load sets the rows, a selection and a command change them, RowTexts compares the
// result, and ExpectOneExactStep walks the history back and forward.
class ColumnToolsTest : public ::testing::Test {
protected:
  // gtest calls this before it constructs the first fixture, so the application call comes before
  // any memo member exists.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(500, 300);
    // The expected rows depend on this width: the tab in "a\tbc" covers display columns 1 to 3,
    // and b stands at column 4.
    memo.SetTabSize(4);
    memo.SetTabAsSpaces(false);
    memo.SetPreserveTab(true);
    memo.SetAutoIndent(false);
    memo.SetKeepTrailing(true);
    memo.SetAllowMultiEditMode(true);
  }
  // Rows are joined with "\r\n" between them and none after the last, so n rows load as n lines.
  void Load(const Rows& rows) {
    std::u16string text;
    for (std::size_t i = 0; i < rows.size(); ++i) text += (i > 0 ? u"\r\n" : u"") + rows[i];
    memo.SetText(text);
    // Loading must not count as a step, because the tests expect exactly one record after a
    // command, or none at all.
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
  }
  // Copies each line view into its own string, so the result stays valid when the editor's text
  // changes later.
  [[nodiscard]] Rows RowTexts() const {
    Rows rows;
    for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
    return rows;
  }
  /** One undo step back to `original`, redo to the edited text, and back again. */
  void ExpectOneExactStep(const std::u16string& original) {
    const std::u16string edited = memo.GetText();
    // The count is checked before the first Undo; together with CanUndo being false afterwards it
    // shows that the command left a single record.
    EXPECT_EQ(memo.InternalUndoList().Count(), 1);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
    EXPECT_FALSE(memo.CanUndo());
    memo.Redo();
    EXPECT_EQ(memo.GetText(), edited);
    // The editor is left on the original text with the step still open to redo; the aligned-fields
    // test relies on this when it calls Redo next.
    memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
  }
  TQXMemo memo;
};

// The rows cover the difficult shapes: a tab that a column edge can cut, a row shorter than the
// block, and a row long enough for every column used.
const Rows kBlockRows = {u"abcdef", u"a\tbc", u"xy", u"0123456789"};

TEST_F(ColumnToolsTest, BlockCommandsWriteEveryRowAsOneStep) {
  struct Case {
    const char* name;
    int sx, sy, ex, ey;  // the block's corners as character indexes
    std::function<void(TQXMemo&)> command;
    Rows after;
    int caretColumn;  // display column of the column caret afterwards, -1: not checked
  };
  const Rows& R = kBlockRows;
  // Edges are display columns. A fill at column 2 cuts the three-column tab into one blank before
  // the bar and two after it. Inserting at column 3 pads "xy" with one blank first. Numbers take
  // the width of the longest one: 8, 9 and 10 in Roman form become VIII, 00IX and 000X, while the
  // letters for 26 and 27 are z and aa, with z padded on the right.
  const Case cases[] = {
      {"fill over a block", 1, 0, 3, 2, [](TQXMemo& m) { m.acnColumnFill(u"##"); },
       {u"a##def", u"a## bc", u"x##", R[3]}, 3},
      {"fill at a column caret", 2, 0, 2, 3, [](TQXMemo& m) { m.acnColumnFill(u"|"); },
       {u"ab|cdef", u"a |  bc", u"xy|", u"01|23456789"}, 3},
      // Display columns 1 .. 4 over the tab row: three spaces, as wide as the block shows.
      {"clear", 1, 0, 2, 1, [](TQXMemo& m) { m.acnColumnClear(); }, {u"a   ef", u"a   bc", R[2], R[3]}, 4},
      {"insert before", 3, 0, 5, 2, [](TQXMemo& m) { m.acnColumnInsertBefore(u"> "); },
       {u"abc> def", u"a  >  bc", u"xy > ", R[3]}, 5},
      {"numbers right-aligned", 0, 0, 0, 3, [](TQXMemo& m) { m.acnColumnInsertNumbers(9, 1, true, false, false, false, false); },
       {u" 9abcdef", u"10a\tbc", u"11xy", u"120123456789"}, 2},
      {"numbers replace the block", 1, 0, 2, 2, [](TQXMemo& m) { m.acnColumnInsertNumbers(8, 1, true, true, false, false, true); },
       {u"aVIIIcdef", u"a00IX  bc", u"x000X", R[3]}, 5},
      {"letters in lower case", 2, 2, 2, 3, [](TQXMemo& m) { m.acnColumnInsertNumbers(26, 1, false, false, true, true, false); },
       {R[0], R[1], u"xyz ", u"01aa23456789"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(R);
    memo.SetColumnMode(true);
    const std::u16string original = memo.GetText();
    memo.SetSelection(c.sx, c.sy, c.ex, c.ey);
    c.command(memo);
    EXPECT_EQ(RowTexts(), c.after);
    if (c.caretColumn >= 0) {
      // Both ends must lie on the same display column, which makes an empty column selection.
      // Character indexes would not do here, since rows with tabs reach that column at different
      // indexes.
      EXPECT_EQ(memo.FromRealCursorPos(memo.SelStartX(), memo.SelStartY()), c.caretColumn);
      EXPECT_EQ(memo.FromRealCursorPos(memo.SelEndX(), memo.SelEndY()), c.caretColumn);
      // The absolute values allow either end to be the upper one; only the number of rows covered
      // has to stay the same.
      EXPECT_EQ(std::abs(memo.SelEndY() - memo.SelStartY()), std::abs(c.ey - c.sy));
    }
    ExpectOneExactStep(original);
    memo.SetColumnMode(false);
  }
}

TEST_F(ColumnToolsTest, BlockCommandsNeedColumnModeAndAWritableEditor) {
  Load(kBlockRows);
  // Column mode is still off here, so a valid selection alone must not let the commands write.
  memo.SetSelection(1, 0, 3, 2);
  memo.acnColumnFill(u"##");
  memo.acnColumnInsertNumbers(1, 1, false, false, false, false, false);
  memo.acnColumnClear();
  EXPECT_EQ(RowTexts(), kBlockRows);
  memo.SetColumnMode(true);
  memo.SetSelection(1, 0, 3, 2);
  memo.SetReadOnly(true);
  memo.acnColumnFill(u"##");
  // The delimiter "c" occurs in the first two rows, so the align command has something to work on
  // and only the read-only state holds it back.
  memo.acnColumnAlignText(u"c", false, false, 2);
  EXPECT_EQ(RowTexts(), kBlockRows);
  // The history was last cleared in Load, so this covers the refused commands of both halves.
  EXPECT_FALSE(memo.CanUndo());
}

TEST_F(ColumnToolsTest, AlignedFieldsAreOneExactStepAndRunAgainMoveOn) {
  Load({u"a,b", u"aaaaaa,b", u"tail"});
  const std::u16string original = memo.GetText();
  memo.acnColumnAlignText(u",", false, false, 4);
  // The longer field with its comma fills 7 columns, and the next multiple of 4 is 8, so b starts
  // at column 8 in both rows. The row without a comma stays as it is.
  EXPECT_EQ(RowTexts(), (Rows{u"a,      b", u"aaaaaa, b", u"tail"}));
  // A fatal check, because the next statement reads record 0.
  ASSERT_EQ(memo.InternalUndoList().Count(), 1);
  const auto* record = dynamic_cast<const TAlignColumnsUndo*>(memo.InternalUndoList().Items(0));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Action(), u"017");
  EXPECT_EQ(record->UndoText(), u"0|1|");
  EXPECT_EQ(record->FSeparatorString, u",");
  EXPECT_FALSE(memo.CanCopy());
  ExpectOneExactStep(original);
  memo.Redo();
  memo.acnColumnAlignText(u",", false, false, 4);
  // The fields already stood at column 8, so a second run takes them to the next multiple, 12.
  EXPECT_EQ(RowTexts(), (Rows{u"a,          b", u"aaaaaa,     b", u"tail"}));
  // Tabs expanded, indentation taken over and blanks already there: still one exact step.
  Load({u"\tk ,  v\tw", u"  kk,\tvv ,x", u"k"});
  const std::u16string mixed = memo.GetText();
  memo.acnColumnAlignText(u",", false, false, 3);
  // The second row takes the first row's indentation of 4, so both commas end at column 7. The v
  // already stood at column 9, so the fields go on to 12; x lands on 18, also a multiple of 3.
  EXPECT_EQ(RowTexts(), (Rows{u"    k ,     v  w", u"    kk,     vv ,  x", u"k"}));
  ExpectOneExactStep(mixed);
}

TEST_F(ColumnToolsTest, AlignWorksOnTheSelectedLinesWithTabsOrWithoutTheDelimiter) {
  Load({u"x;y", u"a;bb;c", u"aaa;b;c", u"q;r"});
  const std::u16string original = memo.GetText();
  // A selection from inside row 1 to inside row 2 takes both whole rows.
  memo.SetSelection(2, 1, 1, 2);
  memo.acnColumnAlignText(u";", true, true, 2);
  // Rows 0 and 3 contain the delimiter too, and stay unchanged because the selection does not
  // touch them.
  EXPECT_EQ(RowTexts(), (Rows{u"x;y", u"a\tbb\tc", u"aaa\tb\tc", u"q;r"}));
  ExpectOneExactStep(original);
  // Nothing to align: no record.
  Load({u"abc", u"def"});
  memo.acnColumnAlignText(u";", false, false, 2);
  EXPECT_FALSE(memo.CanUndo());
}

TEST_F(ColumnToolsTest, StatisticsReadTheColumnWithTheLocaleSeparator) {
  Load({u"a 10", u"b -4", u"c xx", u"d 2,5"});
  memo.SetColumnMode(true);
  memo.SetSelection(2, 0, 5, 3);
  platform::setFormatLocale("en_US");
  TColumnStat s;
  memo.acnColumnStatistics(s);
  EXPECT_EQ(s.nNr, 3);
  // The sum is 10 - 4 + 2.5: "2,5" counts as 2.5 under en_US as well, and "xx" is left out of the
  // count.
  EXPECT_DOUBLE_EQ(s.nSum, 8.5);
  EXPECT_DOUBLE_EQ(s.nMin, -4);
  EXPECT_DOUBLE_EQ(s.nMax, 10);
  platform::setFormatLocale("de_DE");
  Load({u"1.5", u"2,5", u"1,234.5"});
  memo.SetSelection(0, 0, 7, 2);
  memo.acnColumnStatistics(s);
  platform::setFormatLocale("");
  // "1.5" and "2,5" are both read, giving 4 in total; "1,234.5" holds both separators and is not
  // counted.
  EXPECT_EQ(s.nNr, 2);
  EXPECT_DOUBLE_EQ(s.nSum, 4);
  EXPECT_DOUBLE_EQ(s.nAverage, 2);
  Load({u"5"});
  // Load leaves an empty selection at the start. The count must drop to 0 instead of keeping the 2
  // of the previous call.
  memo.acnColumnStatistics(s);
  EXPECT_EQ(s.nNr, 0);
}

TEST_F(ColumnToolsTest, NumbersAtEveryCaretAreOneStep) {
  Load({u"a", u"b", u"c"});
  const std::u16string original = memo.GetText();
  // One caret goes behind the letter of each row; the numbers are handed out in row order, 09, 10
  // and 11.
  for (int row = 0; row < 3; ++row) memo.AddMultiCursorPos(1, row, 1, row, 1, row);
  memo.SetMultiEditMode(true);
  memo.acnColumnInsertNumbers(9, 1, true, false, false, false, true);
  EXPECT_EQ(RowTexts(), (Rows{u"a09", u"b10", u"c11"}));
  const std::u16string edited = memo.GetText();
  // A single Undo has to take back the insertions at all three carets.
  memo.Undo();
  EXPECT_EQ(memo.GetText(), original);
  memo.Redo();
  EXPECT_EQ(memo.GetText(), edited);
}

}  // namespace
}  // namespace wexo
