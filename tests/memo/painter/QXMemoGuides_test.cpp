// Indent guides (which guides a row gets, at which x, in which colour; blank rows; the current
// node's guide), the right-margin line written into the back buffer (its dotted phase across a
// scroll, its gaps next to text), the left margin and the brace overlay of rows without a syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GutterTestSupport.h"

namespace wexo {
namespace {

using platform::TRect;
using platform::qt::TBitmap;

// One intercepted DrawIndentGuide call. Row and Rect are left out, so expected lists state just x,
// level and the two flags; the defaulted comparison needs all four to match.
struct GuideCall {
  int x;
  int level;
  bool active;
  bool atNodeIndent;
  friend bool operator==(const GuideCall&, const GuideCall&) = default;
};

// Lets gtest print readable lists when a comparison fails. It stands in the type's own namespace
// so that argument-dependent lookup finds it; a flag is printed when it is set.
std::ostream& operator<<(std::ostream& os, const GuideCall& c) {
  return os << "{x " << c.x << " level " << c.level << (c.active ? " active" : "") << (c.atNodeIndent ? " at-indent" : "") << "}";
}

/** Records every guide the row asks for, then draws it. */
class GuideRecorder : public test::GutterProbe {
public:
  std::vector<GuideCall> Calls;
  // Called back by DrawIndentGuides through virtual dispatch. It passes the call on and returns
  // the base's result, so recording changes nothing and the pixel tests can use the same memo.
  bool DrawIndentGuide(platform::qt::TCanvas& Canvas, int X, int Row, const TRect& Rect, int Level, bool bActive,
                       bool bAtNodeIndent) override {
    Calls.push_back({X, Level, bActive, bAtNodeIndent});
    return GutterProbe::DrawIndentGuide(Canvas, X, Row, Rect, Level, bActive, bAtNodeIndent);
  }
  // Runs the real DrawIndentGuides on a throwaway bitmap and returns what the override recorded.
  // Clearing first keeps guides of an earlier row out of the result. The list is in drawing order,
  // and comparing vectors checks that order too.
  std::vector<GuideCall> GuidesOf(int row) {
    Calls.clear();
    TBitmap bmp(300, 16);
    DrawIndentGuides(bmp.Canvas(), row, {0, 0, 300, 16});
    return Calls;
  }
};

// With a tab of 4 columns and a cell of 8 px, one level is 32 px wide: the guide of level n stands
// at (n + 1) × 32, so level 0 is at 32 and level 2 at 96. The expected x values in these tests
// rest on those two settings.
class GuidesTest : public ::testing::Test {
protected:
  // gtest calls this before it builds the first fixture object. SetUp would be too late for the
  // application, since the memo member, a widget, is constructed before SetUp runs.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetSyntax(true);
    memo.SetShowIndentLines(true);
    memo.SetShowIndentLinesDotted(false);
    memo.SetTabSize(4);
    memo.SetCell(8, 16);
    // Three different colours, so that a single pixel tells which level drew it.
    memo.SetIndentLineColor1(colors::clRed);
    memo.SetIndentLineColor2(colors::clGreen);
    memo.SetIndentLineColor3(colors::clBlue);
  }
  // gtest builds a new fixture for each test, so settings changed in one test do not reach the
  // next.
  GuideRecorder memo;
};

// Takes zero or more columns; a negative count would turn into a huge size in the cast.
// Indented(4, u"a") gives four spaces and then "a".
std::u16string Indented(int columns, std::u16string_view text = u"x") { return std::u16string(static_cast<std::size_t>(columns), u' ') + std::u16string(text); }

// A guide is drawn where its x is less than the text's x. Twelve columns put the text at 96 px,
// leaving 32 and 64; thirteen put it at 104 px, which lets 96 in as well.
TEST_F(GuidesTest, PositionsAndLevelsOfOrdinaryGuides) {
  memo.LoadRows({u"x", Indented(4), Indented(8), Indented(12), Indented(13), u"\t\tx"});
  const struct {
    int row;
    std::vector<GuideCall> calls;
  } cases[] = {
      {0, {}},
      {1, {}},  // the guide stands left of the text, not at it
      {2, {{32, 0, false, false}}},
      {3, {{32, 0, false, false}, {64, 1, false, false}}},  // not at 96
      {4, {{32, 0, false, false}, {64, 1, false, false}, {96, 2, false, false}}},
      {5, {{32, 0, false, false}}},  // two tabs: 8 columns
  };
  for (const auto& c : cases) EXPECT_EQ(memo.GuidesOf(c.row), c.calls) << "row " << c.row;
}

TEST_F(GuidesTest, LevelColoursAndPixelColumns) {
  memo.LoadRows({Indented(16)});
  TBitmap bmp(200, 16);
  test::Fill(bmp, colors::clWhite);
  memo.DrawIndentGuides(bmp.Canvas(), 0, {0, 0, 200, 16});
  // Level 0 takes colour 3, level 1 colour 1, level 2 colour 2; nothing at the text's own indent.
  const struct {
    int x;
    QColor color;
  } cases[] = {{32, QColor(0, 0, 255)}, {64, QColor(255, 0, 0)}, {96, QColor(0, 128, 0)}, {128, QColor(255, 255, 255)},
               {31, QColor(255, 255, 255)}, {33, QColor(255, 255, 255)}};
  // The samples at 31 and 33 show that the guide at 32 is a single pixel wide.
  for (const auto& c : cases) EXPECT_EQ(test::PixelOf(bmp, c.x, 8), c.color) << "x " << c.x;

  // Scrolled by one column, every guide moves one cell left.
  memo.SetLeft(1);
  // The bitmap still holds the unscrolled guides. Without this fill the old one at 32 would remain
  // and the white check there would fail.
  test::Fill(bmp, colors::clWhite);
  memo.DrawIndentGuides(bmp.Canvas(), 0, {0, 0, 200, 16});
  EXPECT_EQ(test::PixelOf(bmp, 24, 8), QColor(0, 0, 255));
  EXPECT_EQ(test::PixelOf(bmp, 32, 8), QColor(255, 255, 255));
}

TEST_F(GuidesTest, BlankRowsReachFromTheirNeighbours) {
  // Blank rows 2 and 3 lie between two 8-column rows and get 32 but not 64, the neighbours' own
  // level. Rows 6 and 9 lie between unequal neighbours, and there the shallower one's own level is
  // added: 4 columns give 32, 12 columns give 32, 64 and 96.
  memo.LoadRows({u"", Indented(8), u"", u"   ", Indented(8), Indented(12), u"", Indented(4), Indented(16), u"", Indented(12)});
  const std::vector<GuideCall> one{{32, 0, false, false}};
  const std::vector<GuideCall> three{{32, 0, false, false}, {64, 1, false, false}, {96, 2, false, false}};
  EXPECT_EQ(memo.GuidesOf(0), std::vector<GuideCall>{}) << "no non-blank row above";
  EXPECT_EQ(memo.GuidesOf(2), one) << "between rows of equal indent: their guides";
  EXPECT_EQ(memo.GuidesOf(3), one) << "white space only counts as blank";
  EXPECT_EQ(memo.GuidesOf(6), one) << "between 12 and 4 columns: the shallower row's, its own level included";
  EXPECT_EQ(memo.GuidesOf(9), three) << "between 16 and 12 columns: 32, 64 and the 12 columns' own 96";
}

TEST_F(GuidesTest, ContinuationAndHiddenRowsAndNoSyntaxGetNone) {
  // All three rows have the same indent, so row 0 acts as the control: what rows 1 and 2 lack
  // comes from the wrapped and hidden marks.
  memo.LoadRows({Indented(12), Indented(12), Indented(12)});
  memo.Lines().SetLineWrapped(1, true);
  memo.Lines().SetHiddenLine(2, true);
  EXPECT_FALSE(memo.GuidesOf(0).empty());
  EXPECT_TRUE(memo.GuidesOf(1).empty());
  EXPECT_TRUE(memo.GuidesOf(2).empty());
  memo.SetSyntax(false);
  EXPECT_TRUE(memo.GuidesOf(0).empty());
  // Syntax goes back on so that the next check depends on the indent-line setting and not on the
  // missing syntax.
  memo.SetSyntax(true);
  memo.SetShowIndentLines(false);
  EXPECT_TRUE(memo.GuidesOf(0).empty());
  EXPECT_TRUE(memo.GuidesOf(-1).empty());
  EXPECT_TRUE(memo.GuidesOf(3).empty());
}

TEST_F(GuidesTest, TheCurrentNodeIsHighlightedFromItsMinimumSize) {
  memo.LoadRows({u"f {", Indented(4, u"a"), u"}", u"g {", Indented(4, u"b"), Indented(4, u"c"), u"}", u""});
  memo.SetHighlightCurrentNode(true);
  memo.SetHighlightCurrentNodeMin(3);
  memo.SetHighlightCurrentNodeAll(false);
  memo.Attr(0).Indent = 0;
  memo.Attr(3).Indent = 4;  // the active guide of the second node stands at 32 px (level 0)

  memo.SetCurrentFold(0, 1);  // two rows: below the minimum
  for (const auto& call : memo.GuidesOf(1)) EXPECT_FALSE(call.active);

  memo.SetCurrentFold(3, 6);  // four rows
  // With ordinary guides off, whatever is recorded from here on belongs to the current node.
  memo.SetShowIndentLines(false);
  const std::vector<GuideCall> active{{32, 0, true, false}};
  EXPECT_EQ(memo.GuidesOf(4), std::vector<GuideCall>{}) << "row indent 32 is not deeper than the guide";
  memo.LoadRows({u"g {", Indented(4, u"a"), Indented(8, u"b"), u"", u"}"});
  // Indent counts columns: 4 × 8 px puts the active guide of the newly loaded node at x 32, level
  // 0.
  memo.Attr(0).Indent = 4;
  memo.SetCurrentFold(0, 4);
  EXPECT_EQ(memo.GuidesOf(2), active) << "a deeper row";
  EXPECT_EQ(memo.GuidesOf(3), active) << "a blank row";
  // Row 2 has 8 columns, so its ordinary guide would fall on 32 too. Exactly one call is expected
  // there, not an ordinary and an active one on top of each other.
  memo.SetShowIndentLines(true);
  EXPECT_EQ(memo.GuidesOf(2), active) << "the ordinary guide at the active x is left to the active one";

  memo.SetHighlightCurrentNodeAll(true);
  EXPECT_EQ(memo.GuidesOf(1), (std::vector<GuideCall>{{32, 0, true, true}})) << "a row at the node's indent";
}

// The box around the current node leaves the head's own row alone: its top edge runs along the
// top of the row below, where it cannot cover the underscores of "def __init__".
TEST_F(GuidesTest, TheCurrentNodesBoxLeavesTheHeadRowToItsText) {
  memo.LoadRows({Indented(4, u"def __init__(self):"), Indented(8, u"a = 1"), Indented(8, u"b = 2"), u""});
  // Ordinary guides are off, so a coloured pixel can come from the box alone.
  memo.SetShowIndentLines(false);
  memo.SetHighlightCurrentNode(true);
  memo.SetHighlightCurrentNodeAll(true);
  memo.SetHighlightCurrentNodeMin(3);
  memo.Attr(0).Indent = 4;
  // Rows 0 to 2 make three rows, just enough for the minimum of 3 set above; a shorter fold would
  // get no highlight and the body checks would fail.
  memo.SetCurrentFold(0, 2);
  const auto paint = [&](TBitmap& bmp, int row) {
    test::Fill(bmp, colors::clWhite);
    memo.DrawIndentGuides(bmp.Canvas(), row, {0, 0, 300, 16});
  };
  TBitmap head(300, 16), body(300, 16);
  paint(head, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(test::PixelOf(head, x, y), QColor(Qt::white)) << x << "," << y;
  paint(body, 1);
  // x 80 is well right of the box's side at 32. A coloured pixel at y 0 therefore belongs to the
  // horizontal edge, and the white one at y 8 shows that the inside is not filled.
  EXPECT_NE(test::PixelOf(body, 80, 0), QColor(Qt::white)) << "the top edge, under the head's text";
  EXPECT_EQ(test::PixelOf(body, 80, 8), QColor(Qt::white));
  EXPECT_NE(test::PixelOf(body, 32, 8), QColor(Qt::white)) << "the box's side";
}

TEST_F(GuidesTest, ActiveGuideColourIsTheLevelsFixedColour) {
  memo.LoadRows({u"g {", Indented(8, u"a"), Indented(8, u"b"), u"}"});
  memo.SetShowIndentLines(false);
  memo.SetHighlightCurrentNode(true);
  memo.SetHighlightCurrentNodeAll(false);
  memo.Attr(0).Indent = 4;
  memo.SetCurrentFold(0, 3);
  TBitmap bmp(200, 16);
  test::Fill(bmp, colors::clWhite);
  memo.DrawIndentGuides(bmp.Canvas(), 1, {0, 0, 200, 16});
  // The fixture makes ordinary level 0 guides blue, so this green shows that the active guide does
  // not take its colour from the three configured ones.
  EXPECT_EQ(test::PixelOf(bmp, 32, 8), QColor(34, 139, 34));
  EXPECT_EQ(memo.IndentGuideColor(), colors::RGB(34, 139, 34));
}

TEST_F(GuidesTest, DottedGuidesKeepEvenRowsAcrossRows) {
  memo.LoadRows({Indented(8)});
  memo.SetShowIndentLinesDotted(true);
  memo.SetIndentLineWidth(2);
  TBitmap bmp(100, 40);
  test::Fill(bmp, colors::clWhite);
  memo.DrawIndentGuides(bmp.Canvas(), 0, {0, 3, 100, 19});   // odd top: first dot one lower
  memo.DrawIndentGuides(bmp.Canvas(), 0, {0, 19, 100, 35});  // the next row
  // The column sampled for a dotted guide of width 2 at x 32: 32 - 1 - 2 = 29.
  const int dx = 32 - 2 / 2 - 2;
  // The check runs over the seam between the two painted rows: 18 is a dot, 19 is blank, 20 is a
  // dot again. Counting dots from each row's own top, which is odd both times, would put them on
  // odd pixels.
  for (int y = 3; y < 35; ++y) {
    const bool dot = y % 2 == 0;
    EXPECT_EQ(test::PixelOf(bmp, dx, y), dot ? QColor(0, 0, 255) : QColor(255, 255, 255)) << y;
  }
}

// ---- Right margin ----------------------------------------------------------------------------

std::vector<int> MarginRows(const TBitmap& bmp, int column) {
  // Collects in ascending order the y of pixels that have exactly the margin colour the tests set.
  // The callers rely on that order when they take front() as the topmost dot.
  std::vector<int> rows;
  for (int y = 0; y < bmp.Height(); ++y)
    if (test::PixelOf(bmp, column, y) == QColor(226, 226, 226)) rows.push_back(y);
  return rows;
}

TEST_F(GuidesTest, DottedMarginKeepsItsPhaseAcrossAOneRowScroll) {
  memo.LoadRowCount(50);
  memo.SetCell(8, 15);  // an odd row height moves the phase on the screen
  memo.SetRightMarginLine(TMarginLineType::mDotted);
  memo.SetRightMarginColor(colors::RGB(226, 226, 226));
  TBitmap bmp(100, 45);
  std::vector<int> documentRows[2];
  for (int top = 0; top < 2; ++top) {
    memo.SetTop(top);
    test::Fill(bmp, colors::clWhite);
    // The x arguments are the first and last column before a shift of two: 49 draws at 51. The
    // column between, 50, is the one tested for background.
    memo.DrawRightMarginLine(bmp, 49, 0, 49, 45);
    const auto rows = MarginRows(bmp, 51);
    ASSERT_FALSE(rows.empty());
    for (const int y : rows) {
      // y + top × 15 is the row's pixel position in the document. Dots keep to even document
      // positions, so at top 1 they fall on odd screen rows.
      EXPECT_EQ((y + top * 15) % 2, 0) << "screen row " << y << " top " << top;
      documentRows[top].push_back(y + top * 15);
    }
    // 45 screen rows hold 23 dots when the first is at 0 (0, 2 … 44) and 22 when it is at 1 (1, 3
    // … 43).
    EXPECT_EQ(rows.size(), 45u / 2 + (rows.front() == 0 ? 1 : 0));
  }
  // Taking off the scrolled 15 px turns the second value back into a screen row: 16 - 15 = 1,
  // against 0 before the scroll.
  EXPECT_NE(documentRows[0].front(), documentRows[1].front() - 15) << "the screen phase moved";
  EXPECT_TRUE(MarginRows(bmp, 50).empty()) << "the tested column stays as it was";
}

TEST_F(GuidesTest, SolidMarginSkipsRowsWhereTheLeftPixelIsNotBackground) {
  memo.LoadRowCount(5);
  memo.SetRightMarginLine(TMarginLineType::mSolid);
  memo.SetRightMarginColor(colors::RGB(226, 226, 226));
  // Must be the same colour as the pixel written into row 6 below: the highlight counts as
  // background there, so the line is drawn through that row.
  memo.SetLineHighlight(colors::RGB(255, 251, 240));
  TBitmap bmp(100, 20);
  test::Fill(bmp, colors::clWhite);
  auto* line = bmp.ScanLine(5);
  line[41] = 0xFF000000u;  // text
  bmp.ScanLine(6)[41] = platform::qt::toPixel(colors::RGB(255, 251, 240));  // the caret row's highlight
  bmp.ScanLine(7)[41] = platform::qt::toPixel(colors::RGB(0, 0, 128));      // a selection
  memo.DrawRightMarginLine(bmp, 40, 0, 42, 20);  // three columns: 42 … 44
  for (int y = 0; y < 20; ++y) {
    // Row 5 (text) and row 7 (selection) get a gap over all three columns, though just the one
    // pixel at x 41 was changed. Column 45 stays free because the last column is 42 + 2 = 44.
    const bool drawn = y != 5 && y != 7;
    for (int x = 42; x <= 44; ++x) EXPECT_EQ(test::PixelOf(bmp, x, y) == QColor(226, 226, 226), drawn) << x << "," << y;
    EXPECT_NE(test::PixelOf(bmp, 45, y), QColor(226, 226, 226));
  }
}

TEST_F(GuidesTest, MarginOutsideTheBufferWritesNothingOutside) {
  memo.LoadRowCount(5);
  memo.SetRightMarginLine(TMarginLineType::mSolid);
  memo.SetRightMarginColor(colors::RGB(226, 226, 226));
  TBitmap bmp(50, 10);
  test::Fill(bmp, colors::clWhite);
  // The height is clipped as well: 100 rows are asked for and the buffer has 10, so y 9 is the
  // last one that can be written.
  memo.DrawRightMarginLine(bmp, 46, 0, 60, 100);  // columns 48 … 62: only 48 and 49 exist
  EXPECT_EQ(test::PixelOf(bmp, 48, 9), QColor(226, 226, 226));
  EXPECT_EQ(test::PixelOf(bmp, 49, 0), QColor(226, 226, 226));
  test::Fill(bmp, colors::clWhite);
  // Columns -1 to 12 are asked for and most of them exist, but the tested column is -2. With no
  // pixel to test, nothing is drawn at all.
  memo.DrawRightMarginLine(bmp, -3, 0, 10, 10);  // the tested column left of the buffer
  EXPECT_EQ(test::PixelOf(bmp, 0, 0), QColor(255, 255, 255));
  memo.SetRightMarginLine(TMarginLineType::mNone);
  memo.DrawRightMarginLine(bmp, 10, 0, 10, 10);
  EXPECT_EQ(test::PixelOf(bmp, 12, 0), QColor(255, 255, 255));
  TBitmap empty;
  memo.SetRightMarginLine(TMarginLineType::mSolid);
  // No expectation follows: the test asks that the call return when given a default-constructed
  // bitmap.
  memo.DrawRightMarginLine(empty, 0, 0, 0, 10);
}

TEST_F(GuidesTest, LeftMarginIsReset) {
  // Starts from a value other than zero, so that the zero at the end can come from DrawLeftMargin.
  memo.SetMarginField(7);
  TBitmap bmp(10, 10);
  memo.DrawLeftMargin(bmp.Canvas());
  EXPECT_EQ(memo.Margin(), 0);
}

// ---- Brace overlay ---------------------------------------------------------------------------

TEST_F(GuidesTest, BraceOverlayColoursAndSelection) {
  memo.LoadRows({u"a(b)c", u"(x", u"yyy"});
  memo.SetBkColor(colors::clWhite);
  memo.SetBraceHighlightColor(colors::clYellow);
  memo.SetBraceHighlightTextColor(colors::clBlack);
  memo.SetBraceHighlightColorE(colors::clRed);
  memo.SetBraceHighlightTextColorE(colors::clWhite);
  const int W = memo.CellSize().W;
  // Returns whether the overlay drew something, together with a deep copy of the pixels, because
  // the bitmap is destroyed when the lambda ends.
  const auto paint = [&](int row) {
    TBitmap bmp(200, 16);
    test::Fill(bmp, colors::clWhite);
    const bool drawn = memo.DrawBraceOverlay(bmp.Canvas(), row, {0, 0, 200, 16});
    return std::pair{drawn, bmp.Image().copy()};
  };
  // A brace's x is one more than its index in the row: 2 means index 1 and 4 means index 3, so
  // their cells begin at 1 × W and 3 × W.
  memo.SetBraces({2, 0, 1}, {4, 0, 1});  // "(" and ")" of row 0
  auto [drawn, image] = paint(0);
  EXPECT_TRUE(drawn);
  // Each mark starts one pixel right of its character's cell.
  EXPECT_EQ(image.pixelColor(1 * W + 1, 1), QColor(255, 255, 0)) << "left brace cell";
  EXPECT_EQ(image.pixelColor(3 * W + 1, 1), QColor(255, 255, 0)) << "right brace cell";
  EXPECT_EQ(image.pixelColor(1 * W, 1), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(2 * W + 2, 1), QColor(255, 255, 255)) << "between them";

  memo.SetBraces({1, 1, 1}, {-1, -1, 0});  // "(" of row 1 without a partner
  std::tie(drawn, image) = paint(1);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0)) << "the missing partner's colours";

  // The same unmatched brace as before, now selected: the overlay leaves it alone and reports that
  // it drew nothing, so the selection's look is kept.
  memo.SetSelection(0, 1, 2, 1);  // covers the brace
  std::tie(drawn, image) = paint(1);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 255));
  EXPECT_FALSE(paint(2).first) << "no brace on the row";
}

TEST_F(GuidesTest, BraceInSelectionEdges) {
  memo.LoadRows({u"(((((", u"(((((", u"((((("});
  // The selection runs from column 2 of row 0 to column 3 of row 2. A brace at x covers columns x
  // - 1 to x, so on the first row x must be greater than 2, on the last row at most 3, and on the
  // row between any x is inside.
  memo.SetSelection(2, 0, 3, 2);
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{2, 0, false}, {3, 0, true}, {5, 0, true}, {1, 1, true}, {3, 2, true}, {4, 2, false}};
  for (const auto& c : cases) EXPECT_EQ(memo.IsBraceInSelection({c.x, c.y, 1}), c.inside) << c.x << "," << c.y;
  memo.SetSelection(1, 1, 1, 1);
  EXPECT_FALSE(memo.IsBraceInSelection({2, 1, 1})) << "no selection";
}


TEST_F(GuidesTest, OnlyTheCaretsNodeGetsGuidesWhenAskedSo) {
  memo.LoadRows({u"a {", Indented(12), Indented(12), Indented(12), u"}", Indented(12)});
  // The head and end marks bound the node: rows 0 to 4, with the caret on row 2 inside it.
  memo.Attr(0).SetNodeHead(true);
  memo.Attr(4).SetNodeEnd(true);
  memo.SetShowIndentLineOnActiveNode(true);
  memo.SetaCurY(2);
  const std::vector<GuideCall> both{{32, 0, false, false}, {64, 1, false, false}};
  EXPECT_EQ(memo.GuidesOf(1), both);
  EXPECT_EQ(memo.GuidesOf(5), std::vector<GuideCall>{}) << "outside the caret's node";
  // Five columns are 40 px, so the guide at 32 drops out and the one at 64 stays.
  memo.Attr(0).Indent = 5;  // guides left of the node's own indent are left out
  EXPECT_EQ(memo.GuidesOf(1), (std::vector<GuideCall>{{64, 1, false, false}}));
  memo.SetKeyIsDown(true);
  memo.SetKeyScroll(2);
  EXPECT_EQ(memo.GuidesOf(1), std::vector<GuideCall>{}) << "key-repeat scrolling draws none";
  memo.SetaCurY(5);
  // The key is released before the check, so that it tests the caret on row 5, past the node's end
  // at row 4, and not key repeat.
  memo.SetKeyIsDown(false);
  EXPECT_EQ(memo.GuidesOf(1), std::vector<GuideCall>{}) << "the caret outside every node";
}

TEST_F(GuidesTest, AVeryLongBlankRunEndsTheSearchForText) {
  std::vector<std::u16string> rows{Indented(12)};
  // Fills up with empty rows: row 0 stays the single row with text, followed by 11999 blank ones.
  rows.resize(12000);
  memo.LoadRows(rows);
  // Nothing below: the row above decides, its own level included.
  EXPECT_EQ(memo.GuidesOf(10), (std::vector<GuideCall>{{32, 0, false, false}, {64, 1, false, false}, {96, 2, false, false}}));
  // The text is 11990 rows up, farther than the search goes, so the row is treated as if no text
  // stood above it and gets no guides.
  EXPECT_EQ(memo.GuidesOf(11990), std::vector<GuideCall>{});
}

}  // namespace
}  // namespace wexo
