// Where the text area lies, how pixels map to rows and columns and back, and how the editor
// scrolls: wheel, scroll bar and the top-row setter, with and without rows hidden by folds.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <cstdint>
#include <functional>
#include <string>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using namespace std::string_literals;

std::u16string numberedRows(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += u"\r\n";
    text += u"row " + QString::number(i).toStdU16String();
  }
  return text;
}

/** Reaches the width the map's setter would store. */
class MapMemo : public TQXMemo {
public:
  void SetMapWidth(int w) { FDocumentMapWidth = w; }
};

/** Puts the pointer where a drag left it. */
class DragMemo : public TQXMemo {
public:
  void SetPointer(int x, int y) {
    FX = x;
    FY = y;
  }
  [[nodiscard]] int Interval() const { return FTimerInterval; }
};

class GeometryTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(FMemo);
    FMemo.SetGutterWidth(40);
    FMemo.resize(400, 17 * 20 + 6);
    FMemo.show();
    QCoreApplication::processEvents();
    W = FMemo.CellSize().W;
    H = FMemo.CellSize().H;
    ASSERT_GT(W, 0);
    ASSERT_GT(H, 0);
  }
  void Load(int rows) {
    FMemo.SetText(numberedRows(rows));
    FMemo.ResizeScrollBars(false, 0);
  }
  /** Client x of the left edge of column `col` of a fixed-pitch row. */
  int ColumnX(int col) const { return FMemo.EditorRect(true, -1).Left + col * W; }

  TQXMemo FMemo;
  int W = 0;
  int H = 0;
};

TEST_F(GeometryTest, TheDocumentMapIsOneHundredToFiveHundredScaledPixelsWide) {
  struct Case {
    int width, dpi, expected;
  };
  for (const Case c : {Case{50, 96, 100}, Case{700, 96, 500}, Case{180, 96, 180}, Case{180, 192, 360}}) {
    MapMemo memo;
    memo.SetCurrentDPI(c.dpi);
    memo.SetMapWidth(c.width);
    EXPECT_EQ(memo.DocumentMapStripWidth(), c.expected) << c.width << " at " << c.dpi;
  }
}

TEST_F(GeometryTest, TheTextStartsRightOfTheGutterUnlessTheGutterIsNarrowerThanThreePixels) {
  struct Case {
    int gutter, left;
  };
  // The left margin band (1 pixel at creation) is dropped by every paint.
  FMemo.SetMargin(1);
  for (const Case c : {Case{40, 41}, Case{3, 4}, Case{2, 1}, Case{0, 1}}) {
    FMemo.SetGutterWidth(c.gutter);
    FMemo.SetMargin(1);
    EXPECT_EQ(FMemo.EditorRect(true, -1).Left, c.left) << c.gutter;
    EXPECT_EQ(FMemo.EditorRect(false, -1).Left, 1) << c.gutter;
  }
}

TEST_F(GeometryTest, RowsAndColumnsInViewFollowTheTextArea) {
  Load(10);
  const platform::TRect r = FMemo.EditorRect(true, -1);
  EXPECT_EQ(FMemo.VisibleRowMax(), r.Height() / H);
  EXPECT_EQ(FMemo.VisiblePosCount(), r.Width() / W - 1);
  // A short document: the last visible row is its last row.
  EXPECT_EQ(FMemo.LastVisibleLine(), 9);
}

TEST_F(GeometryTest, TheLastTopRowLeavesAFullPageOrWithGreedyScrollingTheLastRowOnTop) {
  Load(100);
  const int rows = FMemo.VisibleRowMax();
  EXPECT_EQ(FMemo.GetLastTopLine(), 100 - rows + 1);
  FMemo.SetGreedyVerticalScroll(true);
  EXPECT_EQ(FMemo.GetLastTopLine(), 99);
  FMemo.SetGreedyVerticalScroll(false);
  Load(3);
  EXPECT_EQ(FMemo.GetLastTopLine(), 0);
}

TEST_F(GeometryTest, PixelsMapToTheNearestCharacterBoundaryAndBeyondTheRowsEnd) {
  FMemo.SetText(u"abcdef\r\nxy");
  const int y0 = FMemo.EditorRect(true, -1).Top + H / 2;
  struct Case {
    int x, column;
  };
  // Left half of a cell: before the character; right half: after it. Right of the text: one
  // column per blank width, so a click far right lands beyond the row's length.
  const Case cases[] = {{ColumnX(0), 0},          {ColumnX(2) + 1, 2}, {ColumnX(2) + W - 1, 3},
                        {ColumnX(6), 6},          {ColumnX(9), 9},     {ColumnX(9) + W - 1, 9},
                        {FMemo.EditorRect(true, -1).Left - 5, 0}};
  for (const Case& c : cases) {
    const TFullPos p = FMemo.CharXYFromWindowPos(c.x, y0, false, true);
    EXPECT_EQ(p.x, c.column) << "x " << c.x;
    EXPECT_EQ(p.Y, 0);
  }
  // Second row, and below the document clamped to the last row.
  EXPECT_EQ(FMemo.CharXYFromWindowPos(ColumnX(1), y0 + H, false, true).Y, 1);
  EXPECT_EQ(FMemo.CharXYFromWindowPos(ColumnX(1), y0 + 10 * H, false, true).Y, 1);
}

TEST_F(GeometryTest, ScrolledSidewaysTheLeftColumnCountsIn) {
  FMemo.SetText(std::u16string(300, u'x'));
  FMemo.ResizeScrollBars(false, 300);
  FMemo.DoScroll(Qt::Horizontal, 10);
  ASSERT_EQ(FMemo.LeftCol(), 10);
  const int y0 = FMemo.EditorRect(true, -1).Top + 1;
  EXPECT_EQ(FMemo.CharXYFromWindowPos(ColumnX(0), y0, false, true).x, 10);
  EXPECT_EQ(FMemo.GetCharRect(12, 0).Left, ColumnX(2));
}

TEST_F(GeometryTest, TabsAndProportionalAndComplexRowsMapAsTheirShapedLayout) {
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPointSize(10);
  FMemo.SetFont(sans);
  FMemo.FontChanged();
  const std::u16string rows[] = {u"Wil\tlow iii MMM", u"\u05e9\u05dc\u05d5\u05dd abc", u"\u0915\u094d\u0937 text"};
  FMemo.SetText(std::u16string(rows[0]) + u"\r\n" + rows[1] + u"\r\n" + rows[2]);
  const int left = FMemo.EditorRect(true, -1).Left;
  const int top = FMemo.EditorRect(true, -1).Top;
  const int h = FMemo.CellSize().H;
  for (int r = 0; r < 3; ++r) {
    // Qt's own layout of the row, with the editor's tab stop, gives the expected boundary.
    const QString text = QString::fromStdU16String(rows[r]);
    QTextLayout layout(text, FMemo.MemoFonts().BufferFont().ToQFont());
    QTextOption option;
    option.setTabStopDistance(FMemo.TabInt());
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);  // rows run left to right unless right-to-left is set
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    for (int x : {3, 17, 40, 61}) {
      if (x >= line.naturalTextWidth()) continue;
      const int expected = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
      EXPECT_EQ(FMemo.CharXYFromWindowPos(left + x, top + r * h + 1, false, true).x, expected) << "row " << r << " x " << x;
    }
    // And the caret cell of a column lies where the layout puts that column.
    const int col = static_cast<int>(text.size()) / 2;
    EXPECT_NEAR(FMemo.GetCharRect(col, r).Left, left + line.cursorToX(col), 1.0) << "row " << r;
  }
}

TEST_F(GeometryTest, HiddenRowsAreSkippedBetweenScreenRowsAndStoreRows) {
  Load(30);
  FMemo.SetAllowNodes(true);
  FMemo.SetRegionNodes(true);
  for (int r = 1; r <= 4; ++r) FMemo.Lines().SetHiddenLine(r, true);
  ASSERT_TRUE(FMemo.FoldingActive());
  struct Case {
    int screenRow, line;
  };
  for (const Case c : {Case{0, 0}, Case{1, 5}, Case{2, 6}, Case{10, 14}}) {
    EXPECT_EQ(FMemo.GetLineFromRow(c.screenRow, true), c.line) << c.screenRow;
    EXPECT_EQ(FMemo.GetRowFromLine(c.line), c.screenRow) << c.line;
  }
  // Rows past the document count one each; clamped they stay on the last row.
  EXPECT_EQ(FMemo.GetLineFromRow(26, false), 30);
  EXPECT_EQ(FMemo.GetLineFromRow(26, true), 29);
  EXPECT_EQ(FMemo.GetVisibleRowCount(), 26);
  EXPECT_EQ(FMemo.GetVisibleLines(0, 10), 6);
  EXPECT_EQ(FMemo.GetVisibleLines(10, 0), -6);
  // The top below the fold: rows above it are counted back over the hidden ones.
  FMemo.SetTopLine(6);
  EXPECT_EQ(FMemo.GetRowFromLine(0), -2);
  EXPECT_EQ(FMemo.GetLineFromRow(1, true), 7);
}

TEST_F(GeometryTest, SetTopRowCountsOnlyUnhiddenRows) {
  Load(60);
  FMemo.SetAllowNodes(true);
  FMemo.SetRegionNodes(true);
  for (int r = 1; r <= 4; ++r) FMemo.Lines().SetHiddenLine(r, true);
  FMemo.ResizeScrollBars(false, 0);
  FMemo.SetTopLine(0);
  FMemo.SetTopRow(FMemo.VertScrollPosition() + 3);
  EXPECT_EQ(FMemo.TopLine(), 7);
  EXPECT_EQ(FMemo.VertScrollPosition(), 3);
}

TEST_F(GeometryTest, TheTopRowSetterClampsToTheDocument) {
  Load(100);
  FMemo.SetTopLine(-5);
  EXPECT_EQ(FMemo.TopLine(), 0);
  FMemo.SetTopLine(1000);
  EXPECT_EQ(FMemo.TopLine(), FMemo.GetLastTopLine());
  EXPECT_EQ(FMemo.VertScrollPosition(), FMemo.GetLastTopLine());
}

TEST_F(GeometryTest, TheWheelStopsAtTheLastTopRowAndReturnsToTheFirst) {
  Load(100);
  FMemo.SetWheelScrollLines(3);
  FMemo.SetTopLine(1);
  FMemo.DoMouseWheelUp({}, {});
  EXPECT_EQ(FMemo.TopLine(), 0);  // from row 1 straight to row 0
  for (int i = 0; i < 100; ++i) FMemo.DoMouseWheelDown({}, {});
  EXPECT_EQ(FMemo.TopLine(), FMemo.GetLastTopLine());
  FMemo.SetWheelScrollLines(-1);  // a page per notch
  FMemo.DoMouseWheelUp({}, {});
  EXPECT_EQ(FMemo.TopLine(), FMemo.GetLastTopLine() - FMemo.VisibleRowMax());
}

TEST_F(GeometryTest, WheelAndScrollBarReachTheLastRowOfAMillionRowDocumentAndComeBack) {
  std::u16string text;
  text.reserve(8'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    if (i > 0) text += u"\n";
    text += u"line";
  }
  FMemo.SetText(text);
  FMemo.ResizeScrollBars(false, 0);
  ASSERT_EQ(FMemo.Lines().Count(), 1'000'000);
  QScrollBar* bar = FMemo.verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const int last = FMemo.GetLastTopLine();
  EXPECT_EQ(last, 1'000'000 - FMemo.VisibleRowMax() + 1);

  // The bar: its end shows the last row, its start the first.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(FMemo.TopLine(), last);
  EXPECT_EQ(FMemo.LastVisibleLine(), 999'999);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(FMemo.TopLine(), 0);
  // Dragging the thumb to the end and back.
  bar->setSliderPosition(bar->maximum());
  bar->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(FMemo.TopLine(), last);
  bar->setSliderPosition(0);
  bar->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(FMemo.TopLine(), 0);
  // Page steps move by a page.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(FMemo.TopLine(), FMemo.VisibleRowMax());
  EXPECT_EQ(bar->value(), FMemo.VisibleRowMax());

  // The wheel, a page per notch, all the way down and up again.
  FMemo.SetWheelScrollLines(-1);
  int notches = 0;
  while (FMemo.TopLine() < last && notches < 200'000) {
    FMemo.DoMouseWheelDown({}, {});
    ++notches;
  }
  EXPECT_EQ(FMemo.TopLine(), last);
  EXPECT_EQ(bar->value(), bar->maximum());
  while (FMemo.TopLine() > 0 && notches < 400'000) {
    FMemo.DoMouseWheelUp({}, {});
    ++notches;
  }
  EXPECT_EQ(FMemo.TopLine(), 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(GeometryTest, CharValueAtCursorNamesTheBreakAtARowsEnd) {
  FMemo.Lines().SetText(u"ab\r\ncd\ref\ngh");
  ASSERT_EQ(FMemo.Lines().Count(), 4);
  struct Case {
    int x, y, value;
  };
  for (const Case c : {Case{0, 0, u'a'}, Case{2, 0, -20}, Case{2, 1, -13}, Case{2, 2, -10}, Case{2, 3, -1}}) {
    FMemo.SetaCurX(c.x);
    FMemo.SetaCurY(c.y);
    EXPECT_EQ(FMemo.CharValueAtCursor(), c.value) << c.x << "," << c.y;
  }
}

TEST_F(GeometryTest, EditControlQueriesAnswerInTextCoordinates) {
  FMemo.SetText(u"0123456789\r\nabcdefghij\r\nKLMNOPQRST");
  EXPECT_EQ(FMemo.EMGetLineCount(), 3);
  // Offset of row 2, column 5: two rows of 10 characters and their breaks, plus 5.
  EXPECT_EQ(FMemo.EMPosFromChar(24 + 5), 2 * 65536 + 5);
  EXPECT_EQ(FMemo.EMLineFromChar(13), 1);
  char16_t buffer[4] = {};
  EXPECT_EQ(FMemo.EMGetLine(1, buffer, 4), 4);
  EXPECT_EQ(std::u16string(buffer, 4), u"abcd");
  EXPECT_EQ(FMemo.EMGetLine(3, buffer, 4), 0);
  EXPECT_EQ(FMemo.EMGetLine(0xFFFFFFFFu, buffer, 4), 0);
  EXPECT_EQ(FMemo.EMGetLine(0, nullptr, 4), 0);
  // (10, 4) and (4, 10) give the same selection: anchored at 10, reaching back to 4.
  for (const auto& [a, b] : {std::pair{10, 4}, std::pair{4, 10}}) {
    FMemo.EMSetSel(a, b);
    EXPECT_EQ(FMemo.SelStartX(), 10) << a << "," << b;
    EXPECT_EQ(FMemo.SelEndX(), 4);
    EXPECT_EQ(FMemo.CurX(), 4);
    int s = -1, e = -1;
    const int packed = FMemo.EMGetSel(&s, &e);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 10);
    EXPECT_EQ(packed, 4 | (10 << 16));
  }
  FMemo.EMSetSel(0, -1);
  EXPECT_EQ(FMemo.SelEndY(), 2);
  EXPECT_EQ(FMemo.SelEndX(), 10);
  FMemo.EMSetSel(3, 3);
  EXPECT_EQ(FMemo.SelStartX(), FMemo.SelEndX());
}

TEST_F(GeometryTest, WhileTheThumbIsDraggedTheLinePanelNamesTheTopRowReached) {
  Load(1000);
  QScrollBar* bar = FMemo.verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  bar->setSliderDown(true);
  for (const int target : {300, 700, 20}) {
    bar->setSliderPosition(target);
    bar->triggerAction(QAbstractSlider::SliderMove);
    ASSERT_EQ(FMemo.TopLine(), target);
    const auto* panel = FMemo.findChild<QLabel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), QStringLiteral("Line: %1").arg(target + 1));
  }
  bar->setSliderDown(false);
  EXPECT_FALSE(FMemo.findChild<QLabel*>()->isVisible());
}

// A larger font leaves fewer rows in view: the bar follows, so its thumb still reaches the end.
TEST_F(GeometryTest, AFontChangeResizesTheScrollBarsSoTheThumbReachesTheLastRow) {
  Load(300);
  QScrollBar* bar = FMemo.verticalScrollBar();
  const int pageBefore = bar->pageStep();
  QFont large(QStringLiteral("DejaVu Sans Mono"));
  large.setPointSize(20);
  FMemo.SetFont(large);
  FMemo.FontChanged();
  QCoreApplication::processEvents();
  ASSERT_GT(FMemo.CellSize().H, H);
  EXPECT_LT(bar->pageStep(), pageBefore);
  EXPECT_EQ(bar->pageStep(), FMemo.VisibleRowMax());
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->triggerAction(QAbstractSlider::SliderMove);
  bar->setSliderDown(false);
  EXPECT_EQ(FMemo.LastVisibleLine(), 299);
}

TEST_F(GeometryTest, AccessibleOffsetsCountBreaksAsTheControlDoes) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&FMemo);
  ASSERT_NE(face, nullptr);
  QAccessibleTextInterface* text = face->textInterface();
  ASSERT_NE(text, nullptr);
  const QPoint origin = FMemo.viewport()->mapToGlobal(QPoint(0, 0));
  const auto rectOf = [&](int x, int row) {
    const platform::TRect r = FMemo.GetCharRect(x, row);
    return QRect(origin + QPoint(r.Left, r.Top), QSize(r.Width(), r.Height()));
  };
  // The same rows with each kind of break: offsets, text and rectangles agree in all of them.
  for (const std::u16string& doc : {u"ab\ncd\nef"s, u"ab\rcd\ref"s, u"ab\r\ncd\r\nef"s}) {
    FMemo.SetText(doc);
    ASSERT_EQ(FMemo.Lines().Count(), 3);
    FMemo.SetTextCursor(1, 1, true);  // before d
    const int caret = text->cursorPosition();
    EXPECT_EQ(caret, 5);
    EXPECT_EQ(text->text(caret, caret + 1), QStringLiteral("d"));
    EXPECT_EQ(text->characterCount(), 10);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("ab\r\ncd\r\nef"));
    EXPECT_EQ(text->text(3, 6), QStringLiteral("\ncd"));
    EXPECT_EQ(text->characterRect(caret), rectOf(1, 1));
  }
  // Far down the document: no overflow, and the rectangle of the row asked for.
  Load(50000);
  const int row = 40000, column = 3;
  const auto offset = static_cast<int>(FMemo.TextFromPos(column, row));
  EXPECT_EQ(FMemo.EMPosFromChar(offset), static_cast<int>((static_cast<std::uint32_t>(row) << 16) | column));
  FMemo.SetTopLine(row - 2);
  EXPECT_EQ(text->characterRect(offset), rectOf(column, row));
  text->scrollToSubstring(offset, offset + 1);
  EXPECT_EQ(FMemo.TopLine(), row);
}

TEST(GeometryWideRowTest, AClickPastTheFixedPointRangeLandsInTheRowAndTypingAddsOneCharacter) {
  test::guiApplication();
  TQXMemo memo;
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(1000);  // cells of hundreds of pixels: 100,000 characters pass 2^25 pixels
  memo.SetFont(font);
  memo.FontChanged();
  memo.SetKeepTrailing(true);
  memo.resize(8000, 1400);
  memo.show();
  QCoreApplication::processEvents();
  const int W = memo.CellSize().W, H = memo.CellSize().H;
  ASSERT_GT(W, 400);
  std::u16string row(100000, u'a');
  row[10] = u'\u00E9';
  row[50000] = u'\u65E5';
  const int n = static_cast<int>(row.size());
  memo.SetText(row);
  memo.SetTextCursor(n, 0, true);  // scrolled to the row's end
  const int left = memo.LeftCol();
  ASSERT_GT(left, n / 2);
  const platform::TRect area = memo.EditorRect(true, -1);
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(area.Left + 2 * W + W / 4, area.Top + H / 2));
  EXPECT_LE(memo.CurX(), n);
  EXPECT_NEAR(memo.CurX(), left + 2, 2);
  QTest::keyClicks(&memo, QStringLiteral("x"));
  EXPECT_EQ(memo.Lines().GetLineLength(0), n + 1);
}

/** Qt's own layout of a row in the editor's buffer font with its tab stop: the boundary a
 *  point of the row maps to. */
int LayoutColumn(TQXMemo& memo, const std::u16string& row, qreal x) {
  QTextLayout layout(QString::fromStdU16String(row), memo.MemoFonts().BufferFont().ToQFont());
  QTextOption option;
  option.setTabStopDistance(memo.TabInt());
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  return line.xToCursor(x, QTextLine::CursorBetweenCharacters);
}

TEST(GeometryLongRowTest, PointsOnALongRowMapAsItsTextStandsAfterEveryKindOfEdit) {
  test::guiApplication();
  TQXMemo memo;
  test::useTestFont(memo);
  memo.SetGutterWidth(40);
  memo.resize(600, 200);
  memo.show();
  QCoreApplication::processEvents();
  const int W = memo.CellSize().W, H = memo.CellSize().H;
  ASSERT_GT(W, 0);
  std::u16string row;
  while (row.size() < 20000) row += u"lorem ipsum http://example.org/a?q=1 ";
  memo.SetText(row);
  memo.ResizeScrollBars(false, static_cast<int>(row.size()));
  memo.SetLeftCol(15000);
  ASSERT_EQ(memo.LeftCol(), 15000);
  const platform::TRect area = memo.EditorRect(true, -1);
  const int y = area.Top + H / 2;
  // The column under client x, and what the row's own layout says of the same point.
  const auto mapped = [&](int x) { return memo.CharXYFromWindowPos(x, y, false, true).x; };
  const auto expected = [&](int x) {
    return LayoutColumn(memo, std::u16string(memo.Lines().GetLineView(0)),
                        static_cast<qreal>(x) + static_cast<qreal>(memo.LeftCol()) * W - area.Left);
  };
  // A fixed-pitch Latin row: a cell per character, its text read through once for many points.
  const std::uint64_t read = memo.MemoFonts().LongRowsRead();
  for (int k = 0; k < 40; ++k) {
    const int x = area.Left + k * W + W / 4;
    EXPECT_EQ(mapped(x), 15000 + k) << k;
    EXPECT_EQ(memo.GetCharRect(15000 + k, 0).Left, area.Left + k * W) << k;
  }
  EXPECT_LE(memo.MemoFonts().LongRowsRead(), read + 1);

  struct Edit {
    const char* Name;
    std::function<void()> Apply;
  };
  const Edit edits[] = {
      // Same length (the row changed in place) at a column the row's samples miss: only the
      // edit's record tells the row changed.
      {"a combining accent typed over a letter left of the view",
       [&] {
         memo.SetOverwrite(true);
         memo.SetTextCursor(1000, 0, false);
         QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0301)));
         QCoreApplication::sendEvent(&memo, &press);
         memo.SetOverwrite(false);
         EXPECT_EQ(memo.Lines().GetLineView(0)[1000], u'\u0301');
         EXPECT_EQ(memo.Lines().GetLineLength(0), static_cast<int>(row.size()));
       }},
      {"a tab typed left of the view",
       [&] {
         memo.SetTextCursor(20, 0, false);
         QTest::keyClick(&memo, Qt::Key_Tab);
       }},
      {"the row set again without an undo record, plain once more", [&] { memo.SetText(row); }},
      {"the row set again with a tab", [&] {
         std::u16string tabbed = row;
         tabbed[7] = u'\t';
         memo.SetText(tabbed);
       }},
  };
  for (const Edit& edit : edits) {
    edit.Apply();
    memo.SetLeftCol(15000);
    ASSERT_EQ(memo.LeftCol(), 15000) << edit.Name;
    for (int k : {0, 1, 7, 23, 40}) {
      const int x = area.Left + k * W + W / 3;
      EXPECT_EQ(mapped(x), expected(x)) << edit.Name << " at " << k;
    }
  }
}

TEST(GeometryDragTest, ADragBelowTheTextScrollsByStepsThatGrowWithTheDistance) {
  test::guiApplication();
  DragMemo memo;
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo.SetFont(font);
  memo.FontChanged();
  memo.resize(400, 300);
  memo.show();
  memo.SetText(numberedRows(200));
  memo.ResizeScrollBars(false, 0);
  memo.SetLeftButtonDown(true);
  const platform::TRect text = memo.EditorRect(true, -1);
  const int h = memo.CellSize().H;
  memo.SetTextCursor(2, memo.LastVisibleLine(), false);
  // The pointer's row counts: k rows below the last visible one lie k × H pixels out. Up to 20
  // pixels out: one row per 100 ms; 20 to 40: two per 80 ms; further: four per 40 ms.
  for (int k : {0, 1, 2, 3, 5}) {
    const int out = k * h;
    const int step = out < 20 ? 1 : out < 40 ? 2 : 4;
    const int interval = out < 20 ? 100 : out < 40 ? 80 : 40;
    const int caret = memo.CurY();
    const int bottom = text.Top + (memo.LastVisibleLine() - memo.TopLine() + 1) * h;
    memo.SetPointer(text.Left + 10, bottom + out + 1);
    memo.ScrollTimerTick();
    EXPECT_EQ(memo.CurY(), caret + step) << k;
    EXPECT_EQ(memo.Interval(), interval) << k;
    EXPECT_LE(memo.CurY(), memo.LastVisibleLine()) << "the view follows the caret";
  }
  memo.SetLeftButtonDown(false);
  const int caret = memo.CurY();
  memo.ScrollTimerTick();
  EXPECT_EQ(memo.CurY(), caret) << "no drag, no scrolling";
}

}  // namespace
}  // namespace wexo
