// The highlight lists and their overlay on the offscreen platform: adding and removing entries
// with their greedy, case and instant rules; the entry colours; and painted rows showing where
// each pass puts its colour.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../painter/LinePainterSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/highlights/QXMemoHighlights.h"

namespace wexo {
namespace {

class HighlightMemo : public TQXMemo {
public:
  using TQXCustomMemo::FindAllSettings;
  void Select(int sx, int sy, int ex, int ey) {
    FSelStartX = sx, FSelStartY = sy, FSelEndX = ex, FSelEndY = ey;
    FCurX = ex, FCurY = ey;
  }
  void Caret(int x, int y) {
    FCurX = x, FCurY = y;
    ClearSelection(false);
  }
  void SetSmartWord(const std::u16string& w) { FAutoHighlightWordString = w; }
};

void Load(HighlightMemo& memo, const std::vector<std::u16string>& rows) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), TLineBreak::CRLF);
  }
  memo.ClearUndoList();
  memo.LinesChanged(false, true, true);
  memo.SetTextCursor(0, 0, true);
}

std::vector<std::u16string> Entries(const TElWideStringList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

class HighlightsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::SetUpPaintedEditor(memo, 600, 200);
    memo.SetBkColor(colors::clWhite);
    memo.SetKeepTrailing(true);
  }
  /** One letter per character cell of a painted row, by the colour most of its pixels have:
   *  F the given colour, S the selection's, W white, - anything else. */
  std::string Cells(const QImage& image, int row, int count, TColor find) const {
    const int left = memo.EditorRect(false, -1).Left, w = memo.CellSize().W, h = memo.CellSize().H;
    const QColor f = platform::qt::toQColor(find), sel = platform::qt::toQColor(memo.SelBkColor()), white(Qt::white);
    std::string out;
    for (int i = 0; i < count; ++i) {
      int nf = 0, ns = 0, nw = 0;
      for (int x = left + i * w + 1; x < left + (i + 1) * w; ++x)
        for (int y = row * h; y < (row + 1) * h; ++y) {
          const QColor c = image.pixelColor(x, y);
          nf += c == f, ns += c == sel, nw += c == white;
        }
      const int most = std::max({nf, ns, nw});
      out += most * 2 < (w - 1) * h ? '-' : most == nf ? 'F' : most == ns ? 'S' : 'W';
    }
    return out;
  }
  HighlightMemo memo;
};

// ---- Lists ----------------------------------------------------------------------------------------

TEST_F(HighlightsTest, ListOperationsFollowTheirCaseGreedyAndInstantRules) {
  using L = std::vector<std::u16string>;
  struct TCase {
    const char* what;
    L before;
    std::function<void(TQXCustomMemo&)> op;
    L after;
  };
  const TCase cases[] = {
      {"adding twice keeps one", {}, [](TQXCustomMemo& m) { m.AddHighlightSelectionToList(u"ab"); m.AddHighlightSelectionToList(u"ab"); }, {u"ab"}},
      {"a case variant adds nothing", {u"ab"}, [](TQXCustomMemo& m) { m.AddHighlightSelectionToList(u"AB"); }, {u"ab"}},
      {"a new text is appended", {u"ab"}, [](TQXCustomMemo& m) { m.AddHighlightSelectionToList(u"cd"); }, {u"ab", u"cd"}},
      {"removing an entry ignores case", {u"ab", u"cd"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"CD", false, false); }, {u"ab"}},
      {"greedy removal of an absent text empties the list", {u"ab", u"cd"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"x", true, false); }, {}},
      {"plain removal of an absent text changes nothing", {u"ab", u"cd"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"x", false, false); }, {u"ab", u"cd"}},
      {"greedy removal of an empty text empties the list", {u"ab"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"", true, false); }, {}},
      {"greedy removal of a present text removes only it", {u"ab", u"cd"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"ab", true, false); }, {u"cd"}},
      {"instant removal takes only the marked entries", {u"a\u007F", u"b", u"c\u007F"}, [](TQXCustomMemo& m) { m.RemoveHighlightSelectionFromList(u"b", true, true); }, {u"b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TElWideStringList& list = memo.HighlightSelections();
    list.Clear();
    for (const auto& e : c.before) list.Add(e);
    c.op(memo);
    EXPECT_EQ(Entries(list), c.after);
  }
  // The word list, with the same rules.
  memo.HighlightWords().Clear();
  memo.AddHighlightWordToList(u"ab");
  memo.AddHighlightWordToList(u"AB");
  memo.AddHighlightWordToList(u"x\u007F");
  EXPECT_EQ(Entries(memo.HighlightWords()), (L{u"ab", u"x\u007F"}));
  memo.RemoveHighlightWordsFromList(u"", false, true);
  EXPECT_EQ(Entries(memo.HighlightWords()), (L{u"ab"}));
  memo.RemoveHighlightWordsFromList(u"zz", false, false);
  EXPECT_EQ(Entries(memo.HighlightWords()), (L{u"ab"}));
  memo.RemoveHighlightWordsFromList(u"zz", true, false);
  EXPECT_TRUE(Entries(memo.HighlightWords()).empty());
}

TEST_F(HighlightsTest, FindListExpressionsAndRowMarks) {
  Load(memo, {u"abc", u"def", u"ghi"});
  memo.AddHighlightFindToList(u"one\r\ntwo", true, true, false);
  EXPECT_EQ(Entries(memo.HighlightFinds()), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(memo.GetHighlightFindRows(), 2);
  EXPECT_TRUE(memo.FindAllSettings.bCase);
  EXPECT_TRUE(memo.FindAllSettings.bWord);
  EXPECT_FALSE(memo.FindAllSettings.bSkipTags);
  memo.AddHighlightFindToList(u"x", false, false, true);
  EXPECT_EQ(memo.GetHighlightFindRows(), 1);
  EXPECT_TRUE(memo.FindAllSettings.bSkipTags);
  TAttribute& a = *memo.Lines().GetMutableLineAttribute(1);
  a.FindId = 1, a.FindWrapLen = 3, a.FindWrapPos = 2;
  memo.RemoveHighlightFindsFromList();
  EXPECT_EQ(memo.GetHighlightFindRows(), 0);
  const TAttribute& b = memo.Lines().GetLineAttribute(1);
  EXPECT_EQ(b.FindId, 0);
  EXPECT_EQ(b.FindWrapLen, 0);
  EXPECT_EQ(b.FindWrapPos, 0);

  memo.AddHighlightExpression(u"e", true, false, false, colors::clRed, colors::clBlack);
  memo.AddHighlightExpression(u"e", false, true, true, colors::clBlue, colors::clWhite);
  ASSERT_EQ(memo.HighlightExpressionList().Count(), 2);
  const auto* o = dynamic_cast<const THighlightExpressionOption*>(memo.HighlightExpressionList().GetObject(1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->BackgroundColor, colors::clBlue);
  EXPECT_TRUE(o->MatchRegEx);
  EXPECT_TRUE(o->MatchWholeWord);
  EXPECT_FALSE(o->MatchCase);
  memo.RemoveHighlightExpression(u"E");
  ASSERT_EQ(memo.HighlightExpressionList().Count(), 1);
  EXPECT_EQ(dynamic_cast<const THighlightExpressionOption*>(memo.HighlightExpressionList().GetObject(0))->BackgroundColor,
            colors::clBlue);
}

TEST_F(HighlightsTest, EntryColoursTurnTheHueByTheEntrysStep) {
  const TColor base = colors::RGB(80, 180, 80);
  const int steps[] = {0, 200, 300, 100, 350, 50, 250, 333, 66, 133, 286, 133, 233};
  double h0 = 0, s0 = 0, l0 = 0;
  TQXMemoHighlights::RGBToHSL(TQXMemoHighlights::EntryColor(colors::clWhite, base, 0), h0, s0, l0);
  for (int k = 1; k < 16; ++k) {
    double h = 0, s = 0, l = 0;
    TQXMemoHighlights::RGBToHSL(TQXMemoHighlights::EntryColor(colors::clWhite, base, k), h, s, l);
    double want = h0 + (k < 13 ? steps[k] : 23 * k);
    while (want > 360) want -= 360;
    double diff = std::abs(h - want);
    diff = std::min(diff, 360 - diff);
    EXPECT_LT(diff, 2.0) << "entry " << k;
    EXPECT_NEAR(l, l0, 1.0);
  }
  EXPECT_NE(TQXMemoHighlights::EntryColor(colors::clWhite, base, 0), TQXMemoHighlights::EntryColor(colors::clWhite, base, 1));
  EXPECT_EQ(TQXMemoHighlights::EntryTextColor(colors::clWhite), colors::clBlack);
  EXPECT_EQ(TQXMemoHighlights::EntryTextColor(colors::RGB(30, 30, 30)), colors::clWhite);
  // Round trip of the conversion.
  for (const TColor c : {colors::RGB(255, 120, 0), colors::RGB(10, 20, 200), colors::RGB(128, 128, 128)}) {
    double h = 0, s = 0, l = 0;
    TQXMemoHighlights::RGBToHSL(c, h, s, l);
    EXPECT_EQ(TQXMemoHighlights::HSLToRGB(h, s, l), c);
  }
}

// ---- Painted rows ----------------------------------------------------------------------------------

TEST_F(HighlightsTest, AFindHitIsPaintedInTheFindColours) {
  Load(memo, {u"xx needle yy", u"no"});
  memo.Caret(0, 1);
  const TColor find = colors::RGB(255, 120, 0);
  memo.SetHighlightFindColor(find);
  memo.SetHighlightFindColorText(colors::clWhite);
  const QImage before = test::PaintRows(memo, 0, 1);
  EXPECT_EQ(Cells(before, 0, 12, find), "WWWWWWWWWWWW");
  memo.AddHighlightFindToList(u"needle", false, false, false);
  const QImage image = test::PaintRows(memo, 0, 1);
  EXPECT_EQ(Cells(image, 0, 12, find), "WWWFFFFFFWWW");
  // The hit's text is drawn over the colour in the text colour: white pixels inside the piece.
  const int left = memo.EditorRect(false, -1).Left, w = memo.CellSize().W, h = memo.CellSize().H;
  int white = 0;
  for (int x = left + 3 * w + 1; x < left + 9 * w; ++x)
    for (int y = 0; y < h; ++y)
      if (image.pixelColor(x, y) == QColor(Qt::white)) ++white;
  EXPECT_GT(white, 10);

  // A replace run's highlight uses the search colours, and none while they are off.
  memo.FindAllSettings.bFindReplace = true;
  memo.SetSearchHighlightEnabled(false);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 12, find), "WWWWWWWWWWWW");
  memo.SetSearchHighlightEnabled(true);
  memo.SetSearchHighlightColor(colors::RGB(0, 200, 0));
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 12, colors::RGB(0, 200, 0)), "WWWFFFFFFWWW");
  memo.FindAllSettings.bFindReplace = false;
}

TEST_F(HighlightsTest, RowMarksCarryTextsOfSeveralLinesAndHitsOverASoftWrap) {
  Load(memo, {u"foo one", u"two bar", u"one", u"two"});
  memo.Caret(0, 3);
  const TColor find = memo.HighlightFindColor();
  memo.AddHighlightFindToList(u"one\r\ntwo", false, false, false);
  // Without marks a text of several lines paints nothing.
  QImage image = test::PaintRows(memo, 0, 4);
  EXPECT_EQ(Cells(image, 0, 7, find), "WWWWWWW");
  memo.Lines().GetMutableLineAttribute(0)->FindId = 1;
  memo.Lines().GetMutableLineAttribute(1)->FindId = 2;
  memo.Lines().GetMutableLineAttribute(3)->FindId = 2;  // the row above is not line 1
  image = test::PaintRows(memo, 0, 4);
  EXPECT_EQ(Cells(image, 0, 7, find), "WWWWFFF");
  EXPECT_EQ(Cells(image, 1, 7, find), "FFFWWWW");
  EXPECT_EQ(Cells(image, 3, 3, find), "WWW");
  memo.RemoveHighlightFindsFromList();

  // A hit begun on a row and continued on its soft-wrap continuation.
  Load(memo, {u"xx ab", u"cd yy", u""});
  memo.Lines().SetLineWrapped(1, true);
  memo.Caret(0, 2);
  memo.AddHighlightFindToList(u"abcd", false, false, false);
  memo.Lines().GetMutableLineAttribute(0)->FindWrapPos = 4;
  memo.Lines().GetMutableLineAttribute(1)->FindWrapLen = 2;
  image = test::PaintRows(memo, 0, 2);
  EXPECT_EQ(Cells(image, 0, 5, find), "WWWFF");
  EXPECT_EQ(Cells(image, 1, 5, find), "FFWWW");
}

TEST_F(HighlightsTest, ASelectionOverTheMiddleOfAHitLeavesBothSidesPainted) {
  Load(memo, {u"a needle b", u""});
  const TColor find = memo.HighlightFindColor();
  memo.AddHighlightFindToList(u"needle", false, false, false);
  memo.Select(4, 0, 6, 0);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 10, find), "WWFFSSFFWW");
}

TEST_F(HighlightsTest, AFindLimitedToARangePaintsOnlyInside) {
  Load(memo, {u"ab ab ab", u"ab ab ab", u"ab ab ab"});
  memo.Caret(0, 2);
  const TColor find = memo.HighlightFindColor();
  memo.AddHighlightFindToList(u"ab", true, false, false);
  memo.FindAllSettings.bSelection = true;
  memo.FindAllSettings.StartX = 3, memo.FindAllSettings.StartY = 0;
  memo.FindAllSettings.EndX = 5, memo.FindAllSettings.EndY = 1;
  const QImage image = test::PaintRows(memo, 0, 3);
  EXPECT_EQ(Cells(image, 0, 8, find), "WWWFFWFF");
  EXPECT_EQ(Cells(image, 1, 8, find), "FFWFFWWW");
  EXPECT_EQ(Cells(image, 2, 8, find), "WWWWWWWW");
  memo.FindAllSettings.bSelection = false;
  // Whole words and skipped tags.
  Load(memo, {u"xab ab <ab>", u""});
  memo.Caret(0, 1);
  memo.AddHighlightFindToList(u"ab", false, true, true);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 11, find), "WWWWFFWWWWW");
}

// A row far longer than the view, scrolled far to the right: only the hits that can reach the
// columns in sight are looked for, yet a hit that begins left of the view and reaches into it is
// painted from the view's edge, and a text that overlaps itself keeps the hits a scan from the
// row's start finds (pairs of "aa" counted from the run's start, not from the view's edge).
TEST_F(HighlightsTest, OnALongRowHitsThatBeginLeftOfTheViewReachIntoIt) {
  constexpr int kLeft = 6000;
  struct Case {
    const char* Name;
    std::u16string Find;
    int At;  // where the text below goes, from the view's first column
    std::u16string Text;
    std::string Cells;
  };
  const std::vector<Case> cases = {
      {"three cells into the view", u"needle", -3, u"needle", "FFFWWWWWWW"},
      {"ending at the view's edge", u"needle", -6, u"needle", "WWWWWWWWWW"},
      {"wholly inside", u"needle", 2, u"needle", "WWFFFFFFWW"},
      {"pairs from a run's start left of the edge", u"aa", -3, u"aaaaaa", "FFFWWWWWWW"},
      {"pairs from a run's start two before", u"aa", -2, u"aaaaa", "FFWWWWWWWW"},
      {"a text that overlaps itself", u"aba", -4, u"ababababa", "FFFWWWWWWW"},
  };
  const TColor find = memo.HighlightFindColor();
  for (const Case& c : cases) {
    std::u16string row(30000, u'.');
    row.replace(static_cast<std::size_t>(kLeft + c.At), c.Text.size(), c.Text);
    Load(memo, {row, u""});
    memo.Caret(0, 1);
    memo.AddHighlightFindToList(c.Find, false, false, false);
    memo.SetLeftCol(kLeft);
    ASSERT_EQ(memo.LeftCol(), kLeft);
    EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 10, find), c.Cells) << c.Name;
    memo.RemoveHighlightFindsFromList();
  }
  // An expression's hit from far left.
  std::u16string row(30000, u'.');
  row.replace(kLeft - 2000, 2004, std::u16string(2004, u'q'));
  Load(memo, {row, u""});
  memo.Caret(0, 1);
  memo.AddHighlightExpression(u"q+", false, false, true, colors::RGB(200, 0, 0), colors::clWhite);
  memo.SetLeftCol(kLeft);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 8, colors::RGB(200, 0, 0)), "FFFFWWWW");
  memo.RemoveHighlightExpression(u"q+");
}

// An expression's pass over a very long row goes on from the places an earlier paint's pass
// reached: views taken in any order paint as an editor that searches from the row's start (whole
// words rejected part way, runs whose pairs depend on where the pass began).
TEST_F(HighlightsTest, AnExpressionResumedOnALongRowPaintsAsFromTheRowsStart) {
  const std::u16string pieces[] = {u"lorem amet ", u"xammmet ", u"ammet, ", u"dolor ", u"aaaaaaa ", u"sit "};
  std::u16string row;
  for (std::size_t k = 1; row.size() < 400'000; k = k * 5 + 1) {
    row += pieces[k % std::size(pieces)];
    // A long run where "a.a" leaves every fourth cell unpainted, which cells depends on where
    // the pass entered the run.
    if (row.size() > 150'000 && row.size() < 150'100) {
      for (int i = 0; i < 60'000; ++i) row += u"aX";
    }
  }
  const auto prepare = [&](HighlightMemo& m) {
    Load(m, {row, u""});
    m.Caret(0, 1);
    m.AddHighlightExpression(u"am+et", false, true, true, colors::RGB(200, 0, 0), colors::clWhite);
    m.AddHighlightExpression(u"aa", false, false, true, colors::RGB(0, 0, 200), colors::clWhite);
    m.AddHighlightExpression(u"a.a", false, false, true, colors::RGB(0, 150, 0), colors::clWhite);
  };
  prepare(memo);
  for (const int column : {350'000, 100'000, 200'000, 260'001, 350'003, 5'000, 399'000, 210'002, 70'001}) {
    memo.SetLeftCol(column);
    HighlightMemo fresh;
    test::SetUpPaintedEditor(fresh, 600, 200);
    fresh.SetBkColor(colors::clWhite);
    fresh.SetKeepTrailing(true);
    prepare(fresh);
    fresh.SetLeftCol(column);
    ASSERT_EQ(memo.LeftCol(), column);
    EXPECT_EQ(test::PaintRows(memo, 0, 1), test::PaintRows(fresh, 0, 1)) << "left column " << column;
  }
}

TEST_F(HighlightsTest, WordSelectionSmartAndExpressionPasses) {
  Load(memo, {u"xaby ab <b> zz", u""});
  memo.Caret(0, 1);
  const TColor word0 = TQXMemoHighlights::EntryColor(colors::clWhite, memo.HighlightWordsColor(), 0);
  memo.AddHighlightWordToList(u"ab");
  memo.AddHighlightWordToList(u"<b>");
  const TColor word1 = TQXMemoHighlights::EntryColor(colors::clWhite, memo.HighlightWordsColor(), 1);
  QImage image = test::PaintRows(memo, 0, 1);
  EXPECT_EQ(Cells(image, 0, 14, word0), "WWWWWFFW---WWW");  // not inside xaby
  EXPECT_EQ(Cells(image, 0, 14, word1), "WWWWW--WFFFWWW");  // a whole tag needs no separators
  memo.RemoveHighlightWordsFromList(u"", true, false);

  // The selection list highlights inside words too.
  memo.AddHighlightSelectionToList(u"ab");
  const TColor sel0 = TQXMemoHighlights::EntryColor(colors::clWhite, memo.HighlightSelectionColor(), 0);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 14, sel0), "WFFWWFFWWWWWWW");
  memo.RemoveHighlightSelectionFromList(u"", true, false);

  // The word at the caret, as whole words.
  memo.SetSmartHighlight(true);
  memo.SetSmartHighlightWholeWords(true);
  memo.SetSearchHighlightColor(colors::RGB(0, 0, 200));
  memo.SetSmartWord(u"zz");
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 14, colors::RGB(0, 0, 200)), "WWWWWWWWWWWWFF");
  memo.SetSmartHighlight(false);
  memo.SetSmartWord(u"");

  // Expressions in their own colours; a regular expression runs bounded.
  memo.AddHighlightExpression(u"z+", false, false, true, colors::RGB(200, 0, 0), colors::clWhite);
  EXPECT_EQ(Cells(test::PaintRows(memo, 0, 1), 0, 14, colors::RGB(200, 0, 0)), "WWWWWWWWWWWWFF");
  memo.RemoveHighlightExpression(u"z+");
  memo.AddHighlightExpression(u"(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*(a|a)*b$", false, false,
                              true, colors::RGB(200, 0, 0), colors::clWhite);
  Load(memo, {std::u16string(40, u'a') + u"c", u""});
  memo.Caret(0, 1);
  const QImage slow = test::PaintRows(memo, 0, 1);  // ends: the pattern is dropped at its limit
  EXPECT_EQ(Cells(slow, 0, 3, colors::RGB(200, 0, 0)), "WWW");
}

}  // namespace
}  // namespace wexo
