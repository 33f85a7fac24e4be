// The editor's font handlers and measuring calls, through the editor itself: its default
// font, font changes, spacing, zoom and DPI, and widths of its rows.
#include <gtest/gtest.h>

#include <cmath>

#include <QFontMetrics>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "platform/qt/Bitmap.h"

namespace wexo {
namespace {

QFont mono(int pixels) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(pixels);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

int advanceOfW(const QFont& font) { return QFontMetrics(font).horizontalAdvance(QChar(u'W')); }

class MemoFontsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(FMemo);
    FW = FMemo.CellSize().W;
    FH = FMemo.CellSize().H;
  }
  TQXMemo FMemo;
  int FW = 0;
  int FH = 0;
};

TEST_F(MemoFontsTest, DefaultFontIsCourierNewDrawnWithItsLookAlike) {
  TQXMemo memo;
  EXPECT_EQ(memo.FontHeight(), -13);
  EXPECT_TRUE(memo.MonospacedFont());
  QFont liberation(QStringLiteral("Liberation Mono"));
  liberation.setPixelSize(13);
  liberation.setHintingPreference(QFont::PreferFullHinting);
  EXPECT_EQ(memo.CellSize().W, advanceOfW(liberation));
  EXPECT_EQ(memo.TabInt(), 4 * memo.CellSize().W);
  ASSERT_NE(memo.FontWeight(), nullptr);
  EXPECT_EQ(memo.FontWeight()->FontList().size(), 11u);
}

TEST_F(MemoFontsTest, TenPointDejaVuSansMonoGivesEightPixelCells) {
  EXPECT_EQ(FMemo.FontHeight(), -13);
  EXPECT_EQ(FW, 8);
  EXPECT_EQ(FW, advanceOfW(mono(13)));
  QFont italic = mono(13);
  italic.setItalic(true);
  EXPECT_EQ(FH, QFontMetrics(italic).height());
  EXPECT_TRUE(FMemo.MonospacedFont());
  EXPECT_EQ(FMemo.TextLead(), 0);
}

TEST_F(MemoFontsTest, SpacingZoomAndDpiReachTheCells) {
  FMemo.SetCharSpaceEx(5);
  EXPECT_EQ(FMemo.CellSize().H, FH + 5);
  EXPECT_EQ(FMemo.TextLead(), 2);
  FMemo.SetCharSpaceEx(-3);
  EXPECT_EQ(FMemo.CellSize().H, FH - 3);
  EXPECT_EQ(FMemo.TextLead(), -1);
  FMemo.SetCharSpaceEx(0);
  EXPECT_EQ(FMemo.CellSize().H, FH);

  FMemo.SetFontIncreaseValue(2);  // 12 points: 16 pixels
  EXPECT_EQ(FMemo.CellSize().W, advanceOfW(mono(16)));
  EXPECT_EQ(FMemo.font().pixelSize(), 16);
  FMemo.SetFontIncreaseValue(0);
  EXPECT_EQ(FMemo.CellSize().W, FW);

  FMemo.UpdateDPI(144, 96);  // -13 x 1.5 = -19.5: -20 (halves to even)
  EXPECT_EQ(FMemo.FontHeight(), -13);
  EXPECT_EQ(FMemo.Font().pixelSize(), 20);
  EXPECT_EQ(FMemo.CellSize().W, advanceOfW(mono(20)));
}

TEST_F(MemoFontsTest, ColumnModeGivesAProportionalFontFixedCells) {
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPointSize(10);
  FMemo.SetFont(sans);
  FMemo.FontChanged();
  EXPECT_FALSE(FMemo.MonospacedFont());
  FMemo.SetColumnMode(true);
  FMemo.FontChanged();
  EXPECT_TRUE(FMemo.MonospacedFont());
  EXPECT_EQ(FMemo.CellSize().W, FW);
}

TEST_F(MemoFontsTest, AlternativeFontSetsTheMapTabAndWinsWhenLast) {
  FMemo.SetAltFont(mono(16));
  FMemo.AltFontChanged();
  EXPECT_EQ(FMemo.CellSize().W, advanceOfW(mono(16)));
  EXPECT_EQ(FMemo.DocMapTabInt(), FMemo.CellSize().W / 2);
  ASSERT_NE(FMemo.FontWeightAlt(), nullptr);
  FMemo.FontChanged();
  EXPECT_EQ(FMemo.CellSize().W, FW);
}

TEST_F(MemoFontsTest, RowsMeasureThroughTheEditor) {
  FMemo.Lines().SetText(u"abc\na\tb\n\u0645\u0631\u062d\u0628\u0627");
  ASSERT_EQ(FMemo.Lines().Count(), 3);
  EXPECT_EQ(FMemo.TextLength(0, 2, false, false), 2 * FW);
  EXPECT_EQ(FMemo.TextLength(0, 10, false, false), 10 * FW);
  EXPECT_EQ(FMemo.TextLength(0, 0, false, false), 0);
  EXPECT_EQ(FMemo.TextLength(7, 3, false, false), 0);   // no such row
  EXPECT_EQ(FMemo.TextLength(-1, 3, false, false), 0);
  EXPECT_EQ(FMemo.TextLength(1, 3, false, false), 5 * FW);  // a tab to the 4-cell stop
  FMemo.SetTabSize(8);
  EXPECT_EQ(FMemo.TextLength(1, 3, false, false), 9 * FW);  // the new stop counts at once
  FMemo.SetTabSize(4);
  // Arabic runs right to left: the caret after more characters stands further left.
  EXPECT_GT(FMemo.TextLength(2, 1, false, false), FMemo.TextLength(2, 2, false, false));
  EXPECT_GT(FMemo.TextLength(2, 2, false, false), 0);

  int x1 = 1, x2 = 2, x3 = 6;
  FMemo.TextPoints(1, x1, x2, x3, false);
  EXPECT_EQ(x1, FW);
  EXPECT_EQ(x2, 4 * FW);
  EXPECT_EQ(x3, 5 * FW + 3 * FW);
  x1 = 2, x2 = 4, x3 = 0;
  FMemo.TextPoints(9, x1, x2, x3, false);  // no such row: cells
  EXPECT_EQ(x1, 2 * FW);
  EXPECT_EQ(x2, 4 * FW);

  // A canvas's font measures instead of the editor's.
  platform::qt::TBitmap bitmap(4, 4);
  bitmap.Canvas().Font().SetName(u"DejaVu Sans Mono");
  bitmap.Canvas().Font().SetHeight(-26);
  x1 = 1, x2 = 0, x3 = 0;
  FMemo.TextPoints(1, x1, x2, x3, false, &bitmap.Canvas());
  EXPECT_EQ(x1, advanceOfW(mono(26)));
}

TEST_F(MemoFontsTest, WrappingFitsProportionalRowsByWidth) {
  EXPECT_EQ(FMemo.TextFit(u"abcdef", 3 * FW), 3);
  EXPECT_EQ(FMemo.SpaceWidth(), FW);
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPixelSize(13);
  FMemo.SetFont(sans);
  FMemo.FontChanged();
  QFont reference(QStringLiteral("DejaVu Sans"));
  reference.setPixelSize(13);
  reference.setHintingPreference(QFont::PreferFullHinting);
  const QFontMetricsF metrics(reference);
  const qreal iii = metrics.horizontalAdvance(QStringLiteral("iii"));
  // The fit keeps a pixel for the painter rounding a word's width up, and each advance is
  // rounded up to 1/64 px: two pixels more than "iii" hold it, and never a "W" besides.
  const int iiiWidth = static_cast<int>(std::ceil(iii)) + 2;
  EXPECT_EQ(FMemo.TextFit(u"iiiWWW", iiiWidth), 3);
  EXPECT_EQ(FMemo.TextFit(u"iiiWWW", static_cast<int>(iii) - 1), 2);
  EXPECT_EQ(FMemo.TextFit(u"iiiWWW", -1), 0);
  EXPECT_EQ(FMemo.TextFit(u"\U0001F600x", 1), 0);  // a pair is never split
}

}  // namespace
}  // namespace wexo
