// What the editor repaints: traced rows for typing, scrolling and jumps, the back buffer shifted
// on small scrolls, and documents at the edges (empty, one row, a row wider than 2^31 pixels,
// rows removed while a paint is due).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/gutter/QXGutter.h"

namespace wexo {
namespace {

class Recorder : public TQXCustomMemo::TPaintRecorder {
public:
  void PaintStarted(const QRect& clip, int shiftedRows) override {
    ++Paints;
    Shifts.push_back(shiftedRows);
    Clips += clip;
  }
  void RowPainted(int row) override { Rows.push_back(row); }
  void Clear() {
    Paints = 0;
    Rows.clear();
    Shifts.clear();
    Clips = QRegion();
  }
  [[nodiscard]] std::set<int> RowSet() const { return {Rows.begin(), Rows.end()}; }

  int Paints = 0;
  std::vector<int> Rows;
  std::vector<int> Shifts;
  QRegion Clips;
};

std::u16string numberedLfRows(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += u"\n";
    text += u"row " + QString::number(i).toStdU16String();
  }
  return text;
}

class ViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(FMemo);
    FMemo.resize(500, 400);
    FMemo.SetPaintRecorder(&FRecorder);
  }
  void TearDown() override { FMemo.SetPaintRecorder(nullptr); }
  /** Shows the editor and waits until a paint has drawn it. */
  void ShowAndSettle() {
    FMemo.show();
    Settle();
  }
  /** Serves events until no paint is due any more. */
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();
    }
  }
  void Step() {
    FRecorder.Clear();
  }

  TQXMemo FMemo;
  Recorder FRecorder;
};

TEST_F(ViewTest, ATypedCharacterRepaintsItsRowOnly) {
  FMemo.SetText(numberedLfRows(200));
  ShowAndSettle();
  FMemo.SetTextCursor(3, 5, true);
  Settle();
  Step();
  FMemo.InsertChar(u'x');
  Settle();
  EXPECT_GE(FRecorder.Paints, 1);
  EXPECT_EQ(FRecorder.RowSet(), std::set<int>{5});
  EXPECT_EQ(FMemo.Lines().GetLineString(5), u"rowx 5");
}

// Typing carries a row across the right edge of the text area, with and without the document
// map's strip: each key repaints that row alone (a bar that comes repaints once).
TEST_F(ViewTest, TypingARowAcrossTheRightEdgeRepaintsItsRowOnly) {
  for (const bool map : {false, true}) {
    SCOPED_TRACE(map);
    FMemo.SetShowDocumentMap(map);
    FMemo.SetText(numberedLfRows(60));
    ShowAndSettle();
    const int columns = FMemo.VisiblePosCount();
    const int row = 50;
    FMemo.SetTopLine(row - 5);
    FMemo.SetTextCursor(0, row, true);
    FMemo.InsertText(std::u16string(static_cast<std::size_t>(columns - 12), u'w'), false);
    FMemo.SetTextCursor(3, row, true);
    Settle();
    FMemo.setFocus();
    int full = 0;
    for (int key = 0; key < 24; ++key) {
      Step();
      QTest::keyClick(&FMemo, Qt::Key_X);
      Settle();
      if (FRecorder.RowSet() != std::set<int>{row}) ++full;
    }
    EXPECT_LE(full, 1) << columns;
    FMemo.SetShowDocumentMap(false);
  }
}

// The caret's own repaint is left to the row's when the row is repainted whole: the paints still
// cover where the caret stood and where it went, wrapped or not, and the caret is shown there.
TEST_F(ViewTest, ATypedCharacterRepaintsTheCaretsOldAndNewPlace) {
  for (const bool wrap : {false, true}) {
    FMemo.SetWordWrap(wrap);
    FMemo.SetText(numberedLfRows(200));
    ShowAndSettle();
    FMemo.activateWindow();
    FMemo.setFocus();
    FMemo.SetTextCursor(3, 5, true);
    Settle();
    ASSERT_TRUE(FMemo.Caret() != nullptr && FMemo.Caret()->IsShown()) << wrap;
    const platform::TRect before = FMemo.Caret()->Rect();
    Step();
    QTest::keyClick(&FMemo, Qt::Key_X);
    Settle();
    const platform::TRect after = FMemo.Caret()->Rect();
    EXPECT_EQ(after.Left - before.Left, FMemo.CellSize().W) << wrap;
    EXPECT_TRUE(FRecorder.Clips.contains(QRect(before.Left, before.Top, before.Width(), before.Height()))) << wrap;
    EXPECT_TRUE(FRecorder.Clips.contains(QRect(after.Left, after.Top, after.Width(), after.Height()))) << wrap;
    EXPECT_TRUE(FMemo.Caret()->IsShown()) << wrap;
    EXPECT_EQ(FMemo.Lines().GetLineString(5), u"rowx 5") << wrap;
  }
}

// Placed after a key, the caret stands at its character's cell however the row is measured:
// fixed cells, tabs, wide and shaped characters, and after a scroll to the side.
TEST_F(ViewTest, AfterAKeyTheCaretStandsAtItsCharactersCell) {
  struct Case {
    std::u16string row;
    int column;
  };
  const std::u16string wide(300, u'\u4E2D');
  for (const Case& c : {Case{u"plain row", 4}, Case{u"\tx\ty", 3}, Case{u"\u4E2D\u6587 ab", 2},
                        Case{u"e\u0301e\u0301 z", 2}, Case{u"\u0436\u0436 \u0436", 3}, Case{wide, 250}}) {
    FMemo.SetText(u"first\n" + c.row + u"\nlast");
    ShowAndSettle();
    FMemo.activateWindow();
    FMemo.setFocus();
    FMemo.SetTextCursor(c.column, 1, true);
    Settle();
    QTest::keyClick(&FMemo, Qt::Key_X);
    Settle();
    ASSERT_TRUE(FMemo.Caret() != nullptr && FMemo.Caret()->IsShown());
    const platform::TRect cell = FMemo.GetCharRect(FMemo.CurX(), FMemo.CurY());
    EXPECT_EQ(FMemo.CurX(), c.column + 1);
    EXPECT_EQ(FMemo.Caret()->Pos().X, cell.Left) << c.column;
    EXPECT_EQ(FMemo.Caret()->Pos().Y, cell.Top) << c.column;
  }
}

// A run of keys carries the caret's width on from key to key; a row changed under the caret in
// between (same length, other widths) or another font is measured afresh.
TEST_F(ViewTest, TypingARunKeepsTheCaretAtItsCellWhenTheRowChangesBetweenKeys) {
  FMemo.SetText(u"first\nab \u0436\u0436 cd\nlast");
  ShowAndSettle();
  FMemo.activateWindow();
  FMemo.setFocus();
  FMemo.SetTextCursor(3, 1, true);
  Settle();
  const auto expectAtCell = [&](const char* step) {
    ASSERT_TRUE(FMemo.Caret() != nullptr && FMemo.Caret()->IsShown()) << step;
    const platform::TRect cell = FMemo.GetCharRect(FMemo.CurX(), FMemo.CurY());
    EXPECT_EQ(FMemo.Caret()->Pos().X, cell.Left) << step;
  };
  for (const Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Z}) {
    QTest::keyClick(&FMemo, key);
    Settle();
    expectAtCell("run");
  }
  // Two wide characters put before the caret in place of two narrow ones; the caret stays.
  FMemo.Lines().Put(1, u"\u4E2D\u6587 xyz\u0436\u0436 cd");
  QTest::keyClick(&FMemo, Qt::Key_Q);
  Settle();
  EXPECT_EQ(FMemo.CurX(), 7);
  expectAtCell("after the row changed");
  FMemo.SetFontHeight(-17);
  Settle();
  QTest::keyClick(&FMemo, Qt::Key_W);
  Settle();
  expectAtCell("after the font changed");
}

TEST_F(ViewTest, ATypedCharacterRepaintsItsGutterRowOnly) {
  FMemo.SetText(numberedLfRows(200));
  FMemo.SetLineNumbers(true);
  ShowAndSettle();
  FMemo.SetTextCursor(3, 5, true);
  Settle();
  TGutterTrace trace;
  FMemo.Gutter().Trace = &trace;
  FMemo.InsertChar(u'x');
  Settle();
  FMemo.Gutter().Trace = nullptr;
  EXPECT_GE(trace.RowsVisited, 1);
  EXPECT_LE(trace.RowsVisited, 2);
  // A full paint still draws every row's number.
  trace.Clear();
  FMemo.Gutter().Trace = &trace;
  FMemo.Invalidate();
  Settle();
  FMemo.Gutter().Trace = nullptr;
  EXPECT_GE(trace.RowsVisited, FMemo.VisibleRowMax());
}

TEST_F(ViewTest, AOneRowScrollShiftsTheBufferAndRepaintsAtMostTwoRows) {
  FMemo.SetText(numberedLfRows(1000));
  ShowAndSettle();
  const int rows = FMemo.VisibleRowMax();
  struct Case {
    int step;
  };
  for (const Case c : {Case{1}, Case{1}, Case{-1}, Case{-1}, Case{2}}) {
    Step();
    const int before = FMemo.TopLine();
    FMemo.DoScroll(Qt::Vertical, c.step);
    Settle();
    ASSERT_EQ(FMemo.TopLine(), before + c.step);
    ASSERT_EQ(FRecorder.Paints, 1) << c.step;
    EXPECT_EQ(FRecorder.Shifts.front(), c.step);
    const auto set = FRecorder.RowSet();
    if (c.step > 0) {
      // The rows that came into view at the bottom, and the partial row under them.
      EXPECT_LE(static_cast<int>(set.size()), c.step + 1) << c.step;
      EXPECT_TRUE(set.count(FMemo.TopLine() + rows - 1)) << c.step;
    } else {
      EXPECT_EQ(set, std::set<int>{FMemo.TopLine()}) << c.step;
    }
  }
}

TEST_F(ViewTest, AShiftedBufferHoldsWhatAFullRepaintDraws) {
  FMemo.SetText(numberedLfRows(1000));
  ShowAndSettle();
  for (int step : {1, 1, 3, -2}) {
    FMemo.DoScroll(Qt::Vertical, step);
    Settle();
  }
  const QImage shifted = FMemo.BackBuffer()->Image().copy();
  Step();
  FMemo.Invalidate();
  Settle();
  ASSERT_GE(FRecorder.Paints, 1);
  for (int shift : FRecorder.Shifts) EXPECT_EQ(shift, 0);
  EXPECT_EQ(FMemo.BackBuffer()->Image(), shifted);
}

TEST_F(ViewTest, APageJumpRepaintsTheWholeTextArea) {
  FMemo.SetText(numberedLfRows(1000));
  ShowAndSettle();
  const int rows = FMemo.VisibleRowMax();
  Step();
  FMemo.DoScrollPage(Qt::Vertical, 1);
  Settle();
  ASSERT_EQ(FMemo.TopLine(), rows);
  EXPECT_EQ(FRecorder.Shifts, std::vector<int>{0});
  std::set<int> expected;
  for (int r = rows; r <= FMemo.LastVisibleLine() + 1; ++r) expected.insert(r);
  EXPECT_EQ(FRecorder.RowSet(), expected);
}

TEST_F(ViewTest, EmptyAndOneRowDocumentsPaint) {
  for (const std::u16string& text : {std::u16string(), std::u16string(u"just one row")}) {
    TQXMemo memo;
    Recorder recorder;
    memo.SetPaintRecorder(&recorder);
    memo.resize(300, 200);
    memo.SetText(text);
    memo.show();
    Settle();
    EXPECT_GE(recorder.Paints, 1);
    EXPECT_EQ(recorder.RowSet(), std::set<int>{0});
    memo.SetPaintRecorder(nullptr);
  }
}

TEST_F(ViewTest, ARowWiderThanTwoToTheThirtyFirstPixelsPaintsAndMapsWithoutOverflow) {
  QFont large(QStringLiteral("DejaVu Sans Mono"));
  large.setPixelSize(200);
  FMemo.SetFont(large);
  FMemo.FontChanged();
  const int w = FMemo.CellSize().W;
  ASSERT_GT(w, 100);
  const int length = static_cast<int>((1LL << 31) / w + 1000);  // wider than 2^31 pixels
  FMemo.SetText(std::u16string(static_cast<std::size_t>(length), u'a'));
  ShowAndSettle();
  EXPECT_EQ(FRecorder.RowSet(), std::set<int>{0});
  FMemo.ResizeScrollBars(false, length);
  const int target = length - 10;
  FMemo.DoScroll(Qt::Horizontal, target);
  Step();
  Settle();
  ASSERT_EQ(FMemo.LeftCol(), target);
  EXPECT_EQ(FRecorder.RowSet(), std::set<int>{0});
  const platform::TRect r = FMemo.EditorRect(true, -1);
  EXPECT_EQ(FMemo.CharXYFromWindowPos(r.Left + 1, r.Top + 1, false, true).x, target);
  EXPECT_EQ(FMemo.CharXYFromWindowPos(r.Left + 2 * w + 1, r.Top + 1, false, true).x, target + 2);
  const platform::TRect cell = FMemo.GetCharRect(target + 1, 0);
  EXPECT_EQ(cell.Left, r.Left + w);
}

TEST_F(ViewTest, RowsRemovedBeforeTheirPaintAreNotRead) {
  FMemo.SetText(numberedLfRows(100));
  ShowAndSettle();
  FMemo.SetTopLine(50);
  // The rows go while the paint is still due: the paint draws only what is left.
  FMemo.Lines().SetText(u"a\nb");
  Step();
  Settle();
  for (int row : FRecorder.Rows) EXPECT_LT(row, 2);
}

TEST_F(ViewTest, NoUpdateSuppressesInvalidation) {
  FMemo.SetText(numberedLfRows(50));
  ShowAndSettle();
  FMemo.SetNoUpdate(true);
  Step();
  FMemo.Invalidate();
  Settle();
  EXPECT_EQ(FRecorder.Paints, 0);
  FMemo.SetNoUpdate(false);
}

// The current-row colour and frame follow the caret: a move repaints the row it left and the
// row it reached, and what is left in the buffer is what a full repaint draws.
TEST_F(ViewTest, ACaretMoveRepaintsTheRowItLeftAndTheRowItReached) {
  FMemo.SetText(numberedLfRows(200));
  ASSERT_TRUE(FMemo.HighlightLine());
  ShowAndSettle();
  FMemo.setFocus();
  struct Case {
    const char* how;
    int fromRow;
    int toRow;
  };
  for (const Case c : {Case{"Down", 0, 1}, Case{"Down", 1, 2}, Case{"Up", 2, 1}, Case{"SetTextCursor", 1, 8}}) {
    Step();
    if (std::string(c.how) == "Down") QTest::keyClick(&FMemo, Qt::Key_Down);
    else if (std::string(c.how) == "Up") QTest::keyClick(&FMemo, Qt::Key_Up);
    else FMemo.SetTextCursor(2, c.toRow, true);
    Settle();
    ASSERT_EQ(FMemo.CurY(), c.toRow) << c.how;
    const auto set = FRecorder.RowSet();
    EXPECT_TRUE(set.count(c.fromRow)) << c.how << " from " << c.fromRow;
    EXPECT_TRUE(set.count(c.toRow)) << c.how << " to " << c.toRow;
  }
  const QImage moved = FMemo.BackBuffer()->Image().copy();
  FMemo.Invalidate();
  Settle();
  EXPECT_EQ(FMemo.BackBuffer()->Image(), moved);
}

TEST_F(ViewTest, SetTextCursorThatClearsTheSelectionRepaintsIt) {
  FMemo.SetText(numberedLfRows(50));
  ShowAndSettle();
  FMemo.SetSelection(1, 2, 3, 4);
  FMemo.Invalidate();
  Settle();
  ASSERT_TRUE(FMemo.CanCopy());
  Step();
  FMemo.SetTextCursor(5, 20, true);
  Settle();
  EXPECT_FALSE(FMemo.CanCopy());
  EXPECT_EQ(FMemo.CurY(), 20);
  EXPECT_EQ(FMemo.CurX(), 5);
  const auto set = FRecorder.RowSet();
  for (int row = 2; row <= 4; ++row) EXPECT_TRUE(set.count(row)) << row;
  const QImage after = FMemo.BackBuffer()->Image().copy();
  FMemo.Invalidate();
  Settle();
  EXPECT_EQ(FMemo.BackBuffer()->Image(), after);
}

}  // namespace
}  // namespace wexo
