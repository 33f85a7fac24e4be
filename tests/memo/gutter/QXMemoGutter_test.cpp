// The gutter: its width rules at several DPIs, the texts of its number column (read from the
// paint trace), the change bar and fold marks (pixels of offscreen paints), the rows a paint
// visits at the end of a huge document, the hit tests the mouse code asks, and the width a new
// editor starts with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GutterTestSupport.h"
#include "platform/Dpi.h"

namespace wexo {
namespace {

using platform::qt::TBitmap;
using test::GutterProbe;

class GutterTest : public ::testing::Test {
protected:
  // The application object has to exist before the first editor is made, because Qt does not allow
  // widgets without it.
  static void SetUpTestSuite() { test::guiApplication(); }
};

/** Paints the whole gutter of `memo` (no ruler) for `rows` screen rows into a fresh bitmap. */
void PaintGutter(GutterProbe& memo, TBitmap& target, int rows, TGutterTrace* trace = nullptr) {
  const int h = memo.CellSize().H;
  target.SetSize(120, rows * h);
  // No expectation below uses this colour, so a pixel that the paint leaves out cannot pass for a
  // painted one.
  test::Fill(target, colors::RGB(1, 2, 3));
  // PaintGutter is called directly here, so the gutter's height is set by hand to match the
  // bitmap.
  memo.Gutter().FHeight = rows * h;
  memo.Gutter().Trace = trace;
  // Clearing first lets a test reuse one trace for several paints and still compare only the
  // latest.
  if (trace != nullptr) trace->Clear();
  memo.Gutter().PaintGutter(target.Canvas(), -1, -1, false);
  // The trace belongs to the caller and may be a local variable, so the gutter must not keep the
  // pointer for a later paint.
  memo.Gutter().Trace = nullptr;
}

TEST_F(GutterTest, WidthFollowsNumbersFoldingAndDpi) {
  struct Case {
    bool numbers;
    bool folding;
    // Expected widths at 96, 120 and 144 DPI. Only the change bar and the number gap scale, so
    // numbers with folding go 24 + 15 + 4 + 2 + 4 = 49, then 50, then 24 + 15 + 6 + 3 + 4 = 52.
    // Without folding the sums are 36, 37 and 39, all below the minimum of 40.
    int w96, w120, w144;
  };
  // Cell 8 x 16, 500 rows: fold column 15; change bar 4/5/6 and number gap 2/2/3 pixels.
  const Case cases[] = {
      {true, true, 49, 50, 52},   // 3 x 8 + 15 + cw + nm + 4
      {true, false, 40, 40, 40},  // 3 x 8 + cw + nm + 6, raised to 40
      {false, false, 8, 9, 11},   // cw + nm + 2
      {false, true, 30, 30, 30},  // two fold columns
  };
  GutterProbe memo;
  memo.LoadRowCount(500);
  for (const Case& c : cases) {
    memo.SetLineNumbers(c.numbers);
    memo.SetFolding(c.folding);
    const int dpis[] = {96, 120, 144};
    const int expected[] = {c.w96, c.w120, c.w144};
    for (int i = 0; i < 3; ++i) {
      memo.SetDpi(dpis[i]);
      // The width is not expected to follow SetDpi by itself; it is measured again after each
      // change of DPI.
      memo.CalcSetGutterWidth(nullptr, false);
      EXPECT_EQ(memo.GutterWidth(), expected[i]) << "numbers " << c.numbers << " folding " << c.folding << " dpi " << dpis[i];
      // The width is held both by the editor and by the gutter object, and the two must agree.
      EXPECT_EQ(memo.Gutter().FWidth, expected[i]);
    }
  }
}

TEST_F(GutterTest, FoldColumnFollowsRowHeight) {
  GutterProbe memo;
  memo.LoadRowCount(10);
  memo.SetLineNumbers(false);
  memo.SetFolding(true);
  const struct {
    // With folding alone the gutter is two fold columns wide. A column is 15 up to a row height of
    // 17 and the height less 2 above that: 17 gives 2 * 15 = 30, 20 gives 2 * 18 = 36 and 32 gives
    // 2 * 30 = 60.
    int h, width;
  } cases[] = {{12, 30}, {16, 30}, {17, 30}, {20, 36}, {32, 60}};
  for (const auto& c : cases) {
    memo.SetCell(8, c.h);
    memo.CalcSetGutterWidth(nullptr, false);
    EXPECT_EQ(memo.GutterWidth(), c.width) << "row height " << c.h;
  }
}

TEST_F(GutterTest, AFifthDigitWidensTheGutterAndAsksForTheCaret) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetFolding(true);
  memo.LoadRowCount(9999);
  memo.CalcSetGutterWidth(nullptr, false);
  EXPECT_EQ(memo.GutterWidth(), 4 * 8 + 15 + 4 + 2 + 4);
  // The first measurement may have raised the flag, so it is cleared to make the next check speak
  // for the second call alone.
  memo.ClearRepositionCaret();
  memo.CalcSetGutterWidth(nullptr, false);
  EXPECT_FALSE(memo.RepositionCaretFlag()) << "an unchanged width leaves the caret alone";
  // Row 10000 brings the fifth digit, which adds one 8 pixel cell: 57 becomes 65.
  memo.Lines().DoAdd(u"x");
  memo.CalcSetGutterWidth(nullptr, false);
  EXPECT_EQ(memo.GutterWidth(), 5 * 8 + 15 + 4 + 2 + 4);
  EXPECT_TRUE(memo.RepositionCaretFlag());
}

TEST_F(GutterTest, AnEmptyStoreCountsAsOneDigitAndTheGutterOffIsZeroWide) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetFolding(false);
  memo.Lines().Clear();
  ASSERT_EQ(memo.Lines().Count(), 0);
  memo.CalcSetGutterWidth(nullptr, false);
  // One digit gives 8 + 4 + 2 + 6 = 20, which the minimum raises to 40.
  EXPECT_EQ(memo.GutterWidth(), 40);
  TBitmap target;
  PaintGutter(memo, target, 3);  // no rows: background only, nothing read outside the store

  memo.LoadRowCount(5);
  memo.SetEnableLeftMargin(false);
  memo.CalcSetGutterWidth(nullptr, false);
  // Switching the left margin off overrides the minimum of 40 that applied above.
  EXPECT_EQ(memo.GutterWidth(), 0);
  EXPECT_EQ(memo.Gutter().GetFullRect().Width(), 0);
}

TEST_F(GutterTest, InitialWidthRule) {
  GutterProbe memo;
  memo.LoadRowCount(500);
  memo.SetLineNumbers(false);
  memo.SetSyntax(false);
  memo.Gutter().Init(nullptr);
  EXPECT_EQ(memo.GutterWidth(), 24);
  memo.SetSyntax(true);
  memo.Gutter().Init(nullptr);
  EXPECT_EQ(memo.GutterWidth(), 40);
  memo.SetLineNumbers(true);
  memo.SetFolding(true);
  TBitmap bmp(10, 10);
  auto& canvas = bmp.Canvas();
  // The starting rule measures the row count as text in the canvas's font instead of counting
  // cells. A text of 24 pixels would give 24 + 32 = 56, while one of 8 or less stays at 40.
  const int textWidth = canvas.TextWidth(u"500");
  memo.Gutter().Init(&canvas);
  EXPECT_EQ(memo.GutterWidth(), std::max(40, textWidth + 32));
}

TEST_F(GutterTest, ANewEditorStartsWithTheInitialWidthAndItsFirstPaintMeasuresAgain) {
  TQXMemo memo;
  EXPECT_EQ(memo.Gutter().Memo, &memo);
  EXPECT_EQ(memo.GutterWidth(), 24) << "no line numbers and no syntax";
  EXPECT_EQ(memo.Gutter().FWidth, 24);
  EXPECT_EQ(memo.EditorRect(true, -1).Left, 24 + memo.Margin()) << "the text starts right of it";
  memo.resize(300, 200);
  memo.show();
  // show() only queues the first paint; without handling the events the width would still be the
  // starting one.
  QCoreApplication::processEvents();
  const int dpi = memo.CurrentDPI();
  // With neither numbers nor folding the rule is change bar, number gap and 2 more pixels: 4 + 2 +
  // 2 = 8 at 96 DPI, so the gutter shrinks from 24. The DPI is read from the editor because it
  // depends on the screen.
  EXPECT_EQ(memo.GutterWidth(), platform::ScaleByDpi(4, dpi) + platform::ScaleByDpi(2, dpi) + 2)
      << "the full rule from the first paint on";
}

struct Expected {
  // The row's index in the store, counted from 0, not the number shown beside it.
  int row;
  std::u16string text;
};

std::vector<Expected> Numbers(const TGutterTrace& trace) {
  std::vector<Expected> out;
  for (const auto& t : trace.Numbers) out.push_back({t.Row, t.Value});
  return out;
}

void ExpectTexts(const TGutterTrace& trace, const std::vector<Expected>& expected) {
  const auto got = Numbers(trace);
  // A failed assert leaves only this helper, and the calling test goes on. It also keeps the loop
  // below from reading past the end of `expected`.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].row, expected[i].row) << i;
    // Both texts become UTF-8 so that a failure prints them readably.
    EXPECT_EQ(QString::fromStdU16String(got[i].text).toStdString(), QString::fromStdU16String(expected[i].text).toStdString())
        << "row " << got[i].row;
  }
}

// The mark for a row that shows neither a number nor a dash.
const std::u16string kDot = u"\u00B7";

TEST_F(GutterTest, NumberColumnShowsTensFivesOneTheCaretRowAndDots) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetFolding(false);
  memo.LoadRowCount(22);
  // The caret is given as a row index, so row 12 is the line numbered 13, which would otherwise
  // show a dot.
  memo.SetaCurY(12);
  memo.Attr(3).Bookmark = 3;
  TBitmap target;
  TGutterTrace trace;
  PaintGutter(memo, target, 22, &trace);

  std::vector<Expected> expected;
  // The expected column is built by the same order of rules: numbers at 1, 10, 13 and 20, dashes
  // at 5 and 15, dots elsewhere. Testing for the caret before the fives means that a caret on such
  // a row would win over the dash.
  for (int row = 0; row < 22; ++row) {
    const int n = row + 1;
    std::u16string text = kDot;
    // Row 3 has number 4 and would be a dot anyway; the next test puts a bookmark where a number
    // would stand.
    if (row == 3) text = kDot;  // bookmarked
    else if (n == 1 || n % 10 == 0 || row == 12) text = QString::number(n).toStdU16String();
    else if (n % 10 == 5) text = u"-";
    expected.push_back({row, text});
  }
  ExpectTexts(trace, expected);
  ASSERT_EQ(trace.Bookmarks.size(), 1u);
  EXPECT_EQ(trace.Bookmarks[0].Row, 3);
  // The bookmark's digit is traced apart from the number column, whose entry for that row is just
  // the dot.
  EXPECT_EQ(trace.Bookmarks[0].Value, u"3");
  EXPECT_EQ(trace.RowsVisited, 22);
}

TEST_F(GutterTest, NumberEveryLineAndTheStartOffset) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetNumEveryLine(true);
  memo.LoadRowCount(4);
  memo.Attr(2).Bookmark = 7;
  memo.SetLineNumberStart(10);
  TBitmap target;
  TGutterTrace trace;
  PaintGutter(memo, target, 4, &trace);
  // Numbers start at 10 on row 0. Row 2 would read 12, but its bookmark replaces the number with a
  // dot even when each line is numbered.
  ExpectTexts(trace, {{0, u"10"}, {1, u"11"}, {2, kDot}, {3, u"13"}});

  memo.SetNumEveryLine(false);
  memo.SetLineNumberStart(4);  // numbers 4, 5, 6, 7; the caret on row 0
  // A bookmark of -1 means none, so row 2 is an ordinary row again.
  memo.Attr(2).Bookmark = -1;
  PaintGutter(memo, target, 4, &trace);
  // Tens and fives go by the shown number, not the row index: row 1 gets the dash because it is
  // number 5. Row 0 shows its 4 only because the caret is there.
  ExpectTexts(trace, {{0, u"4"}, {1, u"-"}, {2, kDot}, {3, kDot}});
}

TEST_F(GutterTest, WrappedRowsShowTheirMarkerAndTheCaretsFirstRowItsNumber) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetWordwrapField(true);
  memo.SetDisplayWrapMarkers(true);
  memo.LoadRowCount(6);
  // Logical lines: rows 0-1, 2-3, 4, 5.
  memo.Lines().SetLineWrapped(1, true);
  memo.Lines().SetLineWrapped(3, true);
  memo.SetaCurY(3);  // on line 2's continuation: line 2 shows its number
  TBitmap target;
  TGutterTrace trace;
  PaintGutter(memo, target, 6, &trace);
  const std::u16string bar = u"\u00A6";
  ExpectTexts(trace, {{0, u"1"}, {1, bar}, {2, u"2"}, {3, bar}, {4, kDot}, {5, kDot}});

  memo.SetDisplayWrapMarkers(false);
  PaintGutter(memo, target, 6, &trace);
  // Without markers the continuation rows leave no entry at all, so the list drops from six to
  // four, while the numbering and the caret's line stay the same.
  ExpectTexts(trace, {{0, u"1"}, {2, u"2"}, {4, kDot}, {5, kDot}});
}

TEST_F(GutterTest, ChangeBarColoursAtTwoDpis) {
  // TColor keeps red in its lowest byte and green in the next, so 65535 is full red plus full
  // green and 65280 is green alone.
  constexpr TColor changed = 65535;     // yellow
  constexpr TColor saved = 65280;       // lime
  constexpr TColor background = colors::RGB(200, 200, 200);
  for (const bool folding : {false, true}) {
    for (const int dpi : {96, 144}) {
      GutterProbe memo;
      memo.SetDpi(dpi);
      memo.SetCell(8, 16);
      memo.SetFolding(folding);
      memo.SetLineNumbers(false);
      memo.SetGutterColor(background);
      memo.SetGutterColorTo(colors::clNone);
      memo.SetLineChangedColor(changed);
      memo.SetLineChangedSavedColor(saved);
      memo.LoadRowCount(3);
      memo.Attr(1).SetChanged(true);
      memo.Attr(2).SetChanged(true);
      // Row 2 carries both flags, and the saved colour must win over the changed one.
      memo.Attr(2).SetChangeSaved(true);
      TBitmap target;
      PaintGutter(memo, target, 3);
      const int W = memo.GutterWidth();
      const int cw = dpi == 96 ? 4 : 6;
      // `r` is the first column right of the bar. With folding the bar ends at the fold column, so
      // at 96 DPI the width of 30 gives r = 15 and a bar in columns 11 to 14. Without folding the
      // width is 8, r is 6 and the bar fills columns 2 to 5.
      const int r = folding ? W - 15 : W - 2;
      const struct {
        int row;
        TColor color;
      } rows[] = {{0, background}, {1, changed}, {2, saved}};
      for (const auto& row : rows) {
        const int y = row.row * 16 + 8;
        SCOPED_TRACE("folding " + std::to_string(folding) + " dpi " + std::to_string(dpi) + " row " + std::to_string(row.row));
        // The first and last columns of the bar and one neighbour on either side fix both its
        // width and its place. On the unchanged row all four must be background.
        EXPECT_EQ(test::PixelOf(target, r - cw, y), test::Rgb(row.color));
        EXPECT_EQ(test::PixelOf(target, r - 1, y), test::Rgb(row.color));
        EXPECT_EQ(test::PixelOf(target, r - cw - 1, y), test::Rgb(background)) << "left of the bar";
        EXPECT_EQ(test::PixelOf(target, r, y), test::Rgb(background)) << "right of the bar";
      }
    }
  }
}

TEST_F(GutterTest, ChangeBarCanBeSwitchedOff) {
  GutterProbe memo;
  memo.SetGutterColorTo(colors::clNone);
  memo.SetGutterColor(colors::clWhite);
  memo.SetLineChangedColor(colors::clRed);
  memo.SetShowLineChanges(false);
  memo.LoadRowCount(2);
  memo.Attr(0).SetChanged(true);
  TBitmap target;
  PaintGutter(memo, target, 2);
  const int r = memo.GutterWidth() - 2;
  // This is the bar's last column when it is shown, so plain background here means that no bar was
  // drawn.
  EXPECT_EQ(test::PixelOf(target, r - 1, 8), QColor(255, 255, 255));
}

int CountReddish(const TBitmap& bmp, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const QColor c = bmp.Image().pixelColor(x, y);
      // Comparing red with green also counts softened red on white: 255, 153, 153 differs by 102
      // and counts, while white and grey differ by 0. The rectangle leaves out column x1 and row
      // y1.
      if (c.red() - c.green() > 60) ++n;
    }
  return n;
}

TEST_F(GutterTest, FoldMarksHeadsEndsAndTheBlockLine) {
  GutterProbe memo;
  memo.SetFolding(true);
  memo.SetLineNumbers(false);
  memo.SetGutterColor(colors::clWhite);
  memo.SetGutterColorTo(colors::clNone);
  memo.SetMarginLineColor(colors::clRed);
  memo.SetNodeIndexField(0);  // square with plus / minus
  memo.LoadRowCount(12);
  memo.Attr(1).SetNodeHead(true);  // open
  memo.Attr(4).SetNodeHead(true);  // closed
  memo.Attr(4).SetNodeClosed(true);
  memo.Attr(6).SetNodeEnd(true);
  memo.Attr(9).SetNodeHead(true);  // head and end of one node: no mark
  memo.Attr(9).SetNodeEnd(true);
  TBitmap target;
  PaintGutter(memo, target, 12);
  const int W = memo.GutterWidth();
  ASSERT_EQ(W, 30);
  const int fw = 15;
  // The fold column is the right half of the gutter, columns 15 to 29, so its centre is 15 + 7 =
  // 22.
  const int centreX = W - fw + fw / 2;
  // Counts red pixels in columns x0 to x1 - 1 of one row, with dy0 and dy1 measured from that
  // row's top.
  const auto strip = [&](int row, int x0, int x1, int dy0, int dy1) {
    return CountReddish(target, x0, row * 16 + dy0, x1, row * 16 + dy1);
  };
  // Both heads draw a glyph with its horizontal bar; only the closed one has a vertical bar
  // above and below the centre.
  EXPECT_GT(strip(1, W - fw, W, 0, 16), 0);
  EXPECT_GT(strip(4, W - fw, W, 0, 16), 0);
  // Only pixel row 6 is sampled, just above the centre, where a minus has nothing and a plus has
  // its upright.
  EXPECT_EQ(strip(1, centreX - 1, centreX + 2, 6, 7), 0) << "open: minus only";
  EXPECT_GT(strip(4, centreX - 1, centreX + 2, 6, 7), 0) << "closed: plus";
  // The end row's tick: from l + 1 to l + n + 1 on y = bottom - 5, l = W - f, f = fw / 2 + 1.
  const int l = W - (fw / 2 + 1);
  // With f = 8 and l = 22 the tick covers columns 23 to 28 at y = 107, and column 29 stays white.
  for (int x = l + 1; x < l + 7; ++x) EXPECT_EQ(test::PixelOf(target, x, 6 * 16 + 16 - 5), QColor(255, 0, 0)) << x;
  EXPECT_EQ(test::PixelOf(target, l + 7, 6 * 16 + 11), QColor(255, 255, 255));
  EXPECT_EQ(strip(9, W - fw, W, 0, 16), 0) << "a row that opens and closes one node";
  // Row 0 lies above the first node, so not even a block line may cross it.
  EXPECT_EQ(strip(0, 0, W, 0, 16), 0);

  // Marks hidden: no glyphs at all.
  memo.SetFoldNodesVisibleField(false);
  PaintGutter(memo, target, 12);
  EXPECT_EQ(strip(1, W - fw, W, 0, 16), 0);
  EXPECT_EQ(strip(6, W - fw, W, 0, 16), 0);
}

TEST_F(GutterTest, TheCurrentFoldBlockIsHighlighted) {
  GutterProbe memo;
  memo.SetFolding(true);
  memo.SetSyntax(true);
  memo.SetLineNumbers(false);
  memo.SetGutterColor(colors::clWhite);
  memo.SetGutterColorTo(colors::clNone);
  memo.SetMarginLineColor(colors::clRed);
  memo.FFoldHighlightColor = colors::clBlue;
  memo.FFoldHighlightColor2 = colors::clGreen;
  memo.LoadRowCount(8);
  memo.Attr(1).SetNodeHead(true);
  memo.Attr(5).SetNodeEnd(true);
  memo.SetCurrentFold(1, 5);
  TBitmap target;
  PaintGutter(memo, target, 8);
  const int W = memo.GutterWidth();
  // The block line's column, 8 pixels in from the gutter's right edge, the same one from which the
  // end tick starts.
  const int x = W - (15 / 2 + 1);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(test::PixelOf(target, x, row * 16 + 8), QColor(0, 0, 255)) << row;
  EXPECT_NE(test::PixelOf(target, x, 6 * 16 + 8), QColor(0, 0, 255)) << "below the block";
  // The end row's block line stops at its tick.
  EXPECT_EQ(test::PixelOf(target, x, 5 * 16 + 2), QColor(0, 0, 255));
}

TEST_F(GutterTest, MarginLineStyles) {
  GutterProbe memo;
  memo.SetFolding(false);
  memo.SetLineNumbers(true);
  memo.SetGutterColor(colors::clWhite);
  memo.SetGutterColorTo(colors::clNone);
  memo.SetMarginLineColor(colors::clRed);
  memo.LoadRowCount(3);
  TBitmap target;
  memo.SetMarginLine(TMarginLineType::mSolid);
  PaintGutter(memo, target, 3);
  const int x = memo.GutterWidth() - 1;  // W - f, f = 1 without folding
  // A step of 7 visits even and odd rows in turn, so a dotted line could not pass as a solid one.
  for (int y = 0; y < 48; y += 7) EXPECT_EQ(test::PixelOf(target, x, y), QColor(255, 0, 0)) << y;
  memo.SetMarginLine(TMarginLineType::mDotted);
  PaintGutter(memo, target, 3);
  // The dots start on the top pixel row: even rows take the line colour and odd rows keep the
  // background.
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(test::PixelOf(target, x, y), y % 2 == 0 ? QColor(255, 0, 0) : QColor(255, 255, 255)) << y;
}

TEST_F(GutterTest, GradientBackgroundEndsInASolidStrip) {
  GutterProbe memo;
  memo.SetFolding(true);
  memo.SetLineNumbers(true);
  memo.SetGutterColor(colors::clBlack);
  memo.SetGutterColorTo(colors::clWhite);
  memo.LoadRowCount(3);
  TBitmap target;
  PaintGutter(memo, target, 3);
  const int W = memo.GutterWidth();
  const QColor left = test::PixelOf(target, 0, 17);
  // The colours run from left to right, from black to white, so a column nearer the middle must be
  // lighter than the first.
  const QColor middle = test::PixelOf(target, (W - 13) / 2, 17);
  EXPECT_LT(left.red(), middle.red());
  EXPECT_EQ(test::PixelOf(target, W - 3, 20), QColor(255, 255, 255)) << "the strip under the fold column";
  // Reading one column at many heights shows that the gradient does not change from top to bottom
  // or start again with each row.
  for (int y = 1; y < 3 * memo.CellSize().H; y += 5) EXPECT_EQ(test::PixelOf(target, 0, y), left) << y;

  // New colours make a new gradient, not the one kept from the last paint.
  memo.SetGutterColor(colors::RGB(200, 0, 0));
  PaintGutter(memo, target, 3);
  EXPECT_EQ(test::PixelOf(target, 0, 17), QColor(200, 0, 0));
  EXPECT_EQ(test::PixelOf(target, W - 3, 20), QColor(255, 255, 255));

  // With clNone as the second colour there is no gradient, and the whole width takes the first
  // colour.
  memo.SetGutterColorTo(colors::clNone);
  memo.SetGutterColor(colors::RGB(10, 20, 30));
  PaintGutter(memo, target, 3);
  EXPECT_EQ(test::PixelOf(target, 0, 20), QColor(10, 20, 30));
  EXPECT_EQ(test::PixelOf(target, W - 20, 40), QColor(10, 20, 30));
}

TEST_F(GutterTest, AHugeDocumentScrolledToItsEndVisitsOnlyTheScreensRows) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.LoadRowCount(1000000);
  constexpr int screenRows = 40;
  TBitmap target;
  TGutterTrace first, last;
  PaintGutter(memo, target, screenRows, &first);
  // Row 999960 comes to the top, so the last 40 rows exactly fill the screen.
  memo.SetTop(1000000 - screenRows);
  PaintGutter(memo, target, screenRows, &last);
  EXPECT_EQ(first.RowsVisited, screenRows);
  EXPECT_LE(last.RowsVisited, first.RowsVisited);
  // back() on an empty vector is undefined, so the test stops here if nothing was traced.
  ASSERT_FALSE(last.Numbers.empty());
  EXPECT_EQ(last.Numbers.back().Row, 999999);
  // The last row shows its number because 1000000 is a multiple of ten; the caret need not be
  // there.
  EXPECT_EQ(last.Numbers.back().Value, u"1000000");
  EXPECT_EQ(memo.GutterWidth(), 7 * 8 + 4 + 2 + 6);
}

TEST_F(GutterTest, HiddenRowsTakeNoSpaceAndAreSkippedInOneStep) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetNumEveryLine(true);
  memo.SetFolding(true);
  memo.LoadRowCount(200000);
  memo.Attr(2).SetNodeHead(true);
  memo.Attr(2).SetNodeClosed(true);
  // Rows 3 to 199989 are hidden, 199987 in all, as if the closed node on row 2 had folded them.
  for (int row = 3; row < 199990; ++row) memo.Lines().SetHiddenLine(row, true);
  TBitmap target;
  TGutterTrace trace;
  PaintGutter(memo, target, 6, &trace);
  ExpectTexts(trace, {{0, u"1"}, {1, u"2"}, {2, u"3"}, {199990, u"199991"}, {199991, u"199992"}, {199992, u"199993"}});
  // The six visits are the six visible rows, so the paint jumps over the hidden run instead of
  // walking it. Rows behind the fold keep their own numbers.
  EXPECT_EQ(trace.RowsVisited, 6);
}

TEST_F(GutterTest, PartialRepaintRightOfTwentyPixelsDrawsOnlyTheFoldColumn) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetFolding(true);
  memo.SetGutterColorTo(colors::clNone);
  memo.LoadRowCount(4);
  TBitmap target(120, 64);
  memo.Gutter().FHeight = 64;
  TGutterTrace trace;
  memo.Gutter().Trace = &trace;
  // The clip decides which parts are drawn, so it is set before the paint. The PaintGutter helper
  // is not used because it would size and fill the bitmap itself and offers no place for a clip.
  target.Canvas().SetClipRect({30, 0, 49, 64});
  memo.Gutter().PaintGutter(target.Canvas(), -1, -1, false);
  memo.Gutter().Trace = nullptr;
  EXPECT_TRUE(trace.Numbers.empty());
  // The rows are still visited, since the fold column needs them; only the number column is left
  // out.
  EXPECT_EQ(trace.RowsVisited, 4);
}

TEST_F(GutterTest, HitTestsForTheMouse) {
  GutterProbe memo;
  memo.resize(400, 300);
  memo.SetFolding(true);
  memo.SetLineNumbers(true);
  memo.LoadRowCount(20);
  memo.Attr(2).SetNodeHead(true);
  memo.Attr(3).SetRgn_Begin(true);
  memo.CalcSetGutterWidth(nullptr, false);
  // Without a margin the text starts right at W, so the positions below can all be counted back
  // from W.
  memo.SetMarginField(0);
  const int W = memo.GutterWidth();
  ASSERT_EQ(W, 2 * 8 + 15 + 4 + 2 + 4);
  int row = -1;
  // The row strip ends H - 2 pixels before the text; the fold column lies right of it.
  EXPECT_TRUE(memo.HitGutterRow(0, 5 * 16 + 3, row));
  EXPECT_EQ(row, 5);
  // With W = 41 the strip's last column is 26; column 27 is the first that no longer counts.
  EXPECT_TRUE(memo.HitGutterRow(W - 16 + 1, 16, row));
  EXPECT_FALSE(memo.HitGutterRow(W - 16 + 2, 16, row));
  EXPECT_FALSE(memo.HitGutterRow(W + 3, 16, row));
  EXPECT_TRUE(memo.HitFoldMark(W - 7, 2 * 16 + 8, row));
  EXPECT_EQ(row, 2);
  EXPECT_FALSE(memo.HitFoldMark(W - 7, 4 * 16 + 8, row)) << "no node on row 4";
  EXPECT_FALSE(memo.HitFoldMark(W - 20, 2 * 16 + 8, row)) << "left of the glyph";
  EXPECT_TRUE(memo.HitRegionMark(W - 7, 3 * 16 + 8, row));
  EXPECT_EQ(row, 3);
  // At y = 48 the point already belongs to row 3, but the mark's own area starts lower.
  EXPECT_FALSE(memo.HitRegionMark(W - 7, 3 * 16, row)) << "the row's top pixel";
  EXPECT_EQ(memo.GetFoldHintRow(W - 7, 2 * 16 + 8), 2);
  EXPECT_EQ(memo.GetFoldHintRow(W - 7, 5 * 16 + 8), -1);
  EXPECT_EQ(memo.GetDiagnosticHintRow(5, 7 * 16 + 1), 7);
  // The same row gives no diagnostic hint over the fold column, only over the strip on the left.
  EXPECT_EQ(memo.GetDiagnosticHintRow(W - 7, 7 * 16 + 1), -1);
  memo.SetFolding(false);
  // Row 2 is still a node and the width has not been measured again, so switching folding off is
  // by itself enough to stop the hit.
  EXPECT_FALSE(memo.HitFoldMark(W - 7, 2 * 16 + 8, row));
}

TEST_F(GutterTest, DrawGutterPaintsOnTheGivenCanvasBelowTheRuler) {
  GutterProbe memo;
  memo.resize(300, 200);
  memo.SetLineNumbers(true);
  memo.SetGutterColor(colors::RGB(10, 200, 10));
  memo.SetGutterColorTo(colors::clNone);
  memo.LoadRowCount(50);
  TBitmap target(300, 200);
  test::Fill(target, colors::clWhite);
  memo.DrawGutter(&target.Canvas());
  EXPECT_EQ(memo.Gutter().FTop, 0);
  EXPECT_EQ(test::PixelOf(target, 3, 5), QColor(10, 200, 10));
  // The test's white fill must survive right of the gutter: DrawGutter paints its own width and no
  // more.
  EXPECT_EQ(test::PixelOf(target, memo.GutterWidth() + 2, 5), QColor(255, 255, 255));
  memo.SetShowRuler(true);
  // The first paint coloured the top rows as well, so without a new white fill the ruler check
  // below would see that old colour.
  test::Fill(target, colors::clWhite);
  memo.DrawGutter(&target.Canvas());
  // The gutter starts one pixel below the ruler's height.
  EXPECT_EQ(memo.Gutter().FTop, memo.Ruler().FHeight + 1);
  EXPECT_EQ(test::PixelOf(target, 3, 2), QColor(255, 255, 255)) << "the ruler's strip is left alone";
  EXPECT_EQ(test::PixelOf(target, 3, memo.Ruler().FHeight + 3), QColor(10, 200, 10));
}


TEST_F(GutterTest, AShownEditorPaintsItsGutterWithNumbers) {
  TQXMemo memo;
  memo.resize(300, 200);
  memo.SetLineNumbers(true);
  memo.SetGutterColor(colors::RGB(220, 230, 240));
  memo.SetGutterColorTo(colors::clNone);
  memo.SetGutterTextColor(colors::clBlack);
  memo.SetText(u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl");
  memo.show();
  // The queued paint has to run first, as it also measures the gutter whose width is read below.
  QCoreApplication::processEvents();
  const QImage image = memo.viewport()->grab().toImage();
  const int W = memo.GutterWidth();
  ASSERT_GE(W, 40);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(220, 230, 240));
  int ink = 0;  // the digits of rows 1 and 10
  // The last 8 columns before the text are left out, so the dark pixels counted come from the
  // number area.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < W - 8; ++x)
      if (image.pixelColor(x, y).lightness() < 100) ++ink;
  EXPECT_GT(ink, 10);
  EXPECT_NE(image.pixelColor(W + 2, image.height() / 2), QColor(220, 230, 240)) << "the text area";
}


TEST_F(GutterTest, TheGutterReachesTheTextsBottomPixelRowWithOrWithoutTheRuler) {
  for (const bool ruler : {false, true}) {
    TQXMemo memo;
    memo.resize(300, 200);
    memo.SetShowRuler(ruler);
    memo.SetGutterColor(colors::RGB(0, 200, 0));
    memo.SetGutterColorTo(colors::clNone);
    memo.SetText(u"a\nb\nc");
    memo.show();
    QCoreApplication::processEvents();
    const QImage image = memo.viewport()->grab().toImage();
    const platform::TRect text = memo.EditorRect(true, -1);
    ASSERT_GT(text.Bottom, text.Top);
    const int middle = (text.Top + text.Bottom) / 2;
    // Bottom is one past the last pixel row, so Bottom - 1 is the lowest that must be filled. With
    // three short lines of text it lies below the last of them, where no row is drawn.
    for (const int y : {text.Top + 1, middle, text.Bottom - 1})
      EXPECT_EQ(image.pixelColor(3, y), QColor(0, 200, 0)) << "ruler " << ruler << ", y " << y;
  }
}

TEST_F(GutterTest, FoldMarksFadeOneStepPerPaintUntilTheEnd) {
  GutterProbe memo;
  memo.SetFolding(true);
  memo.SetLineNumbers(false);
  memo.SetAlwaysShowFoldNodes(false);
  memo.SetGutterColor(colors::clWhite);
  memo.SetGutterColorTo(colors::clNone);
  memo.SetMarginLineColor(colors::clRed);
  memo.LoadRowCount(3);
  memo.Attr(1).SetNodeEnd(true);
  memo.Fade() = {2, true};
  // The tick starts at column 23, so 24 lies inside it; its pixel row is 5 above the bottom of row
  // 1, at 27.
  const int tickX = 30 - (15 / 2 + 1) + 2;
  const int tickY = 16 + 16 - 5;
  TBitmap target;
  // Fading in over two paints: 80 div 2 = 40 %, then 80 %, then the colour itself.
  const QColor steps[] = {QColor(255, 153, 153), QColor(255, 51, 51), QColor(255, 0, 0)};
  const bool timer[] = {true, true, false};
  for (int i = 0; i < 3; ++i) {
    // The paint itself moves the fade on, so one more paint in this loop would shift the later
    // expectations by a step.
    PaintGutter(memo, target, 3);
    EXPECT_EQ(test::PixelOf(target, tickX, tickY), steps[i]) << "paint " << i;
    // The timer stays on while another step is due and is off after the paint that reaches the
    // full colour.
    EXPECT_EQ(memo.FoldNodeFadeTimer.Enabled(), timer[i]) << "paint " << i;
  }
  EXPECT_EQ(memo.Fade().Inc, 0);
}

TEST_F(GutterTest, BookmarkAndLineMarkFillTheNumberArea) {
  GutterProbe memo;
  memo.SetLineNumbers(true);
  memo.SetGutterColorTo(colors::clNone);
  memo.SetGutterColor(colors::clWhite);
  memo.SetBookmarkColor(colors::RGB(0, 200, 250));
  memo.LoadRowCount(3);
  memo.Attr(0).Bookmark = 1;
  // A line mark is a flag of its own; it fills the area in the bookmark colour although row 2 has
  // no bookmark.
  memo.Attr(2).SetLinemark(true);
  TBitmap target;
  TGutterTrace trace;
  PaintGutter(memo, target, 3, &trace);
  const int x = 3;  // inside the box, left of the digit
  // The sample lies near the bottom of the row. Row 1 has neither mark and shows plain background
  // between the two filled rows.
  EXPECT_EQ(test::PixelOf(target, 15, 14), QColor(0, 200, 250));
  EXPECT_EQ(test::PixelOf(target, 15, 16 + 14), QColor(255, 255, 255));
  EXPECT_EQ(test::PixelOf(target, 15, 32 + 14), QColor(0, 200, 250));
  EXPECT_EQ(test::PixelOf(target, x - 1, 8), QColor(0, 0, 0)) << "the box's outline";
  ASSERT_EQ(trace.Bookmarks.size(), 1u) << "a line mark has no digit";
  EXPECT_EQ(trace.Bookmarks[0].Value, u"1");
}

}  // namespace
}  // namespace wexo
