// The column ruler: tick lengths, labels as the text scrolls, the caret marker, and its height
// following the font; in a shown editor the marker follows the caret through small repaints and
// the ticks follow a horizontal scroll.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <string>
#include <vector>

#include "../GutterTestSupport.h"

namespace wexo {
namespace {

using platform::qt::TBitmap;
using test::GutterProbe;

// The editor is never shown here: SetUp writes the ruler's geometry straight into its fields and
// each test paints into a bitmap. With a gutter of 40, no margin and cells 8 wide, column c is
// drawn at x = 40 + (c - left column) * 8 + 1, the sum behind the expected numbers below.
class RulerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.LoadRowCount(3, u"some text here");
    memo.SetCell(8, 16);
    memo.SetGutterWidthField(40);
    memo.SetMarginField(0);
    memo.Ruler().FVisible = true;
    memo.Ruler().FLeft = 0;
    memo.Ruler().FTop = 0;
    memo.Ruler().FWidth = 400;
    memo.Ruler().FHeight = 20;
  }
  /** Paints the ruler on a fresh bitmap; the trace holds its labels. */
  TBitmap& Paint() {
    // The bitmap is refilled with white before each painting, so a pixel left over from an earlier
    // Paint() in the same test cannot satisfy a check.
    bmp.SetSize(400, 30);
    test::Fill(bmp, colors::clWhite);
    // The trace is attached for this one call only. Nothing here empties it, so tests that paint
    // twice rely on each painting starting the labels anew.
    memo.Ruler().Trace = &trace;
    memo.Ruler().PaintRuler(bmp.Canvas());
    memo.Ruler().Trace = nullptr;
    return bmp;
  }
  [[nodiscard]] int LabelX(std::u16string_view text) const {
    for (const auto& label : trace.Labels)
      if (label.Text == text) return label.X;
    // -1 stands for a label that was not drawn.
    return -1;
  }
  /** Rows of the ruler's tick area that hold the grey tick at column x. */
  [[nodiscard]] int TickLength(int x) const {
    const QColor grey = test::Rgb(platform::qt::clGrayText);
    int n = 0;
    // The tick area is the bottom 8 rows, y 12 to 19, of the height of 20 given in SetUp; a
    // changed FHeight needs these bounds changed too.
    for (int y = 20 - 8; y < 20; ++y)
      if (test::PixelOf(bmp, x, y) == grey) ++n;
    return n;
  }
  GutterProbe memo;
  TBitmap bmp;
  TRulerTrace trace;
};

TEST_F(RulerTest, LabelsFollowTheFirstVisibleColumn) {
  const int textStart = 40;
  Paint();
  EXPECT_EQ(LabelX(u"0"), textStart + 1);
  EXPECT_EQ(LabelX(u"10"), textStart + 10 * 8 + 1);
  EXPECT_EQ(LabelX(u"20"), textStart + 20 * 8 + 1);

  memo.SetLeft(7);  // scrolled right by seven columns
  Paint();
  EXPECT_EQ(LabelX(u"10"), textStart + 3 * 8 + 1) << "three cells right of the text start";
  EXPECT_EQ(LabelX(u"0"), -1) << "column 0 lies left of the ruler now";
  // Column 5 falls at x = 40 - 16 + 1 = 25, left of the text start but still on the bitmap, so its
  // tick is expected although the gutter lies there.
  EXPECT_EQ(TickLength(textStart - 2 * 8 + 1), 6) << "column 5 over the gutter";
  EXPECT_EQ(LabelX(u"40"), textStart + 33 * 8 + 1);
  // Every label is ten columns from the next.
  for (std::size_t i = 1; i < trace.Labels.size(); ++i) EXPECT_EQ(trace.Labels[i].X - trace.Labels[i - 1].X, 80);
}

TEST_F(RulerTest, TickLengthsByColumn) {
  memo.SetLeft(3);
  Paint();
  const auto x = [](int column) { return 40 + (column - 3) * 8 + 1; };
  // Multiples of ten have a tick of 4, the other multiples of five one of 6, and the rest one of
  // 2. Column 4 is at x = 40 + 8 + 1 = 49 and column 10 at 97.
  const struct {
    int column, length;
  } cases[] = {{10, 4}, {15, 6}, {11, 2}, {14, 2}, {20, 4}, {5, 6}, {4, 2}};
  for (const auto& c : cases) EXPECT_EQ(TickLength(x(c.column)), c.length) << "column " << c.column;
  EXPECT_EQ(TickLength(x(10) + 1), 0) << "between ticks";
}

TEST_F(RulerTest, NegativeColumnsShowOnlyTheirTens) {
  // At this width column -10 lies at x = 200 - 80 + 1 = 121, well inside the bitmap, so the
  // missing ticks of -5 and -3 are not just clipped away.
  memo.SetGutterWidthField(200);  // a wide gutter: columns left of 0 lie under it
  Paint();
  const auto x = [](int column) { return 200 + column * 8 + 1; };
  EXPECT_EQ(TickLength(x(-10)), 4);
  EXPECT_EQ(LabelX(u"-10"), x(-10));
  EXPECT_EQ(TickLength(x(-5)), 0);
  EXPECT_EQ(TickLength(x(-3)), 0);
  EXPECT_EQ(TickLength(x(3)), 2);
}

TEST_F(RulerTest, CaretMarkerOnlyWithoutSelectionAndAwayFromTheGutter) {
  memo.SetCaretX(100);
  Paint();
  EXPECT_TRUE(trace.CaretMarker);
  EXPECT_EQ(trace.CaretMarkerX, 100);
  const QColor text = test::Rgb(platform::qt::clWindowText);
  // The three pixels are the two upper corners of the marker, two columns either side of the
  // caret, and its middle one row lower.
  EXPECT_EQ(test::PixelOf(bmp, 100, 2), text);
  EXPECT_EQ(test::PixelOf(bmp, 98, 1), text);
  EXPECT_EQ(test::PixelOf(bmp, 102, 1), text);

  memo.SetSelection(0, 0, 4, 0);
  Paint();
  EXPECT_FALSE(trace.CaretMarker) << "a selection hides the marker";
  EXPECT_NE(test::PixelOf(bmp, 100, 2), text);

  // Start and end are equal, so nothing is selected and only the distance to the gutter decides
  // the next two paintings.
  memo.SetSelection(0, 0, 0, 0);
  memo.SetCaretX(45);  // within 5 pixels of the gutter edge
  Paint();
  EXPECT_FALSE(trace.CaretMarker);
  // The gutter ends at 40: 45 is 5 pixels away and still hidden, 46 is the first place that shows
  // the marker.
  memo.SetCaretX(46);
  Paint();
  EXPECT_TRUE(trace.CaretMarker);
}

TEST_F(RulerTest, HiddenRulerPaintsNothing) {
  memo.Ruler().FVisible = false;
  Paint();
  EXPECT_TRUE(trace.Labels.empty());
  // Column 0 would have its tick at x = 40 + 1 = 41, so this pixel would be grey had the ruler
  // been painted.
  EXPECT_EQ(test::PixelOf(bmp, 41, 18), QColor(255, 255, 255));
}

TEST_F(RulerTest, HeightFollowsTheFontFamily) {
  memo.SetShowRuler(true);
  TBitmap target(300, 100);
  for (const char* family : {"DejaVu Sans Mono", "DejaVu Serif"}) {
    memo.SetFont(QFont(family, 20));
    memo.DrawRuler(&target.Canvas());
    // The editor's font is 20 points, yet the height expected is that of the same family at 8
    // points, plus 8: the family counts, the size does not.
    QFont eight(family);
    eight.setPointSize(8);
    EXPECT_EQ(memo.Ruler().FHeight, QFontMetrics(eight).height() + 8) << family;
  }
}

/** Collects what the viewport is asked to paint. */
class PaintRegions : public QObject {
public:
  // Returning false passes the event on, so the viewport still paints. Regions add up until a test
  // resets them.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) Region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion Region;
};

// The filter goes in after the first Settle(), which keeps the paints of showing the window out of
// the collected region.
class ShownRulerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.resize(400, 200);
    memo.SetText(u"0123456789abcdefghij\nsecond row");
    memo.SetShowRuler(true);
    memo.show();
    memo.activateWindow();
    memo.setFocus();
    Settle();
    memo.Ruler().Trace = &trace;
    memo.viewport()->installEventFilter(&regions);
  }
  // Members are destroyed in reverse order, so the trace and the filter go before the editor; both
  // are detached here while they still exist.
  void TearDown() override {
    memo.viewport()->removeEventFilter(&regions);
    memo.Ruler().Trace = nullptr;
  }
  // Handling one event can post another, such as a repaint after a key, hence several rounds.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();
    }
  }
  /** Where the marker of caret x is drawn. */
  [[nodiscard]] QRect Marker(int x) const { return {x - 2, memo.Ruler().FTop + 1, 5, 3}; }
  /** The ruler's strip: from the control's top to the ruler's bottom edge. */
  [[nodiscard]] QRegion RulerStrip() const { return QRegion(0, 0, memo.viewport()->width(), memo.Ruler().FHeight + 1); }
  TQXMemo memo;
  TRulerTrace trace;
  PaintRegions regions;
};

TEST_F(ShownRulerTest, TheMarkerFollowsTheCaretAndOnlyItsPlacesAreRepainted) {
  ASSERT_TRUE(memo.hasFocus());
  memo.SetTextCursor(3, 0, true);
  Settle();
  const int x0 = static_cast<int>(memo.CaretX());
  // Nearer to the gutter the marker would not be drawn, and the checks below would have nothing to
  // find.
  ASSERT_GT(x0, memo.GutterWidth() + 5);
  regions.Region = QRegion();
  QTest::keyClick(&memo, Qt::Key_Right);
  Settle();
  const int x1 = static_cast<int>(memo.CaretX());
  ASSERT_EQ(x1 - x0, memo.CellSize().W);
  EXPECT_TRUE(trace.CaretMarker);
  EXPECT_EQ(trace.CaretMarkerX, x1);
  EXPECT_TRUE(regions.Region.contains(Marker(x0))) << "the old marker is erased";
  EXPECT_TRUE(regions.Region.contains(Marker(x1))) << "the new one drawn";
  // What remains is any part of the ruler repainted outside the old and the new marker's boxes.
  const QRegion rest = (regions.Region & RulerStrip()) - QRegion(Marker(x0)) - QRegion(Marker(x1));
  EXPECT_TRUE(rest.isEmpty()) << "a caret move repaints no more of the ruler than the marker";

  regions.Region = QRegion();
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
  Settle();
  EXPECT_TRUE(regions.Region.contains(Marker(x1))) << "a selection takes the marker away";
  EXPECT_FALSE(trace.CaretMarker);
  QTest::keyClick(&memo, Qt::Key_Left);  // the selection collapses: the marker is back
  Settle();
  EXPECT_TRUE(trace.CaretMarker);
  EXPECT_EQ(trace.CaretMarkerX, static_cast<int>(memo.CaretX()));
}

TEST_F(ShownRulerTest, AHiddenRulerIsNotRepaintedByCaretMoves) {
  memo.SetShowRuler(false);
  memo.SetTextCursor(3, 1, true);  // away from the first row, where a marker would lie
  Settle();
  regions.Region = QRegion();
  trace.Clear();
  QTest::keyClick(&memo, Qt::Key_Right);
  QTest::keyClick(&memo, Qt::Key_Right);
  Settle();
  // Without this check, a key press that did nothing would pass the two that follow.
  ASSERT_FALSE(regions.Region.isEmpty()) << "the caret moved";
  EXPECT_TRUE(trace.Labels.empty());
  EXPECT_TRUE((regions.Region & QRect(0, 0, memo.viewport()->width(), 6)).isEmpty()) << "no marker places";
}

TEST_F(ShownRulerTest, TheTicksFollowAHorizontalScroll) {
  // The row must be far wider than the 400 pixel window, or there would be nothing to scroll by
  // seven columns.
  memo.SetText(std::u16string(300, u'x'));
  Settle();
  const int cell = memo.CellSize().W;
  trace.Clear();
  memo.DoScroll(Qt::Horizontal, 7);
  ASSERT_EQ(memo.LeftCol(), 7);
  regions.Region = QRegion();
  Settle();
  EXPECT_TRUE(regions.Region.contains(RulerStrip().boundingRect().adjusted(0, 1, 0, 0))) << "the whole ruler";
  int ten = -1;
  for (const auto& label : trace.Labels)
    if (label.Text == u"10") ten = label.X;
  // The margin is added because this fixture, unlike RulerTest, leaves it at the editor's own
  // value.
  EXPECT_EQ(ten, memo.GutterWidth() + memo.Margin() + 3 * cell + 1) << "column 10 three cells right of the text start";
}

}  // namespace
}  // namespace wexo
