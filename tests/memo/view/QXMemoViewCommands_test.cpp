// The editor's view commands: one-pixel font steps with their bounds and the remembered previous
// height, the switch between the main and the alternative font, zoom on the font in use, and the
// insert/overwrite toggle with the host's say.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/view/QXMemoFonts.h"

namespace wexo {
namespace {

QFont viewCommandsFont(const char* family, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

class MemoViewCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::useTestFont(FMemo); }
  TQXMemo FMemo;
};

TEST_F(MemoViewCommandsTest, FontStepsMoveOnePixelAndKeepThePreviousHeight) {
  ASSERT_EQ(FMemo.FontHeight(), -13);
  const int old = FMemo.OldFontHeight();
  FMemo.acnIncreaseFontSize(false);
  EXPECT_EQ(FMemo.FontHeight(), -14);
  EXPECT_EQ(FMemo.OldFontHeight(), old) << "the previous height is the one from before";
  // The canvas font is set in whole points: a pixel more of height is 11 points, 15 pixels.
  const int grown = FMemo.font().pixelSize();
  EXPECT_GT(grown, 13);
  EXPECT_EQ(FMemo.CellSize().W,
            QFontMetrics(viewCommandsFont("DejaVu Sans Mono", grown)).horizontalAdvance(QChar(u'W')));
  FMemo.acnDecreaseFontSize(false);
  FMemo.acnDecreaseFontSize(false);
  EXPECT_EQ(FMemo.FontHeight(), -12);
  EXPECT_EQ(FMemo.font().pixelSize(), 12);

  // The alternative font has its own height; the main one stays.
  FMemo.SetAltFont(viewCommandsFont("DejaVu Sans Mono", 13));
  FMemo.AltFontChanged();
  const int oldAlt = FMemo.OldAltFontHeight();
  FMemo.acnIncreaseFontSize(true);
  EXPECT_EQ(FMemo.AltFontHeight(), -14);
  EXPECT_EQ(FMemo.OldAltFontHeight(), oldAlt);
  EXPECT_EQ(FMemo.FontHeight(), -12);
}

TEST_F(MemoViewCommandsTest, DecreasingStopsBelowFivePointsAndIncreasingAtTheLargestSize) {
  FMemo.SetFontHeight(-8);  // 6 points
  FMemo.FontChanged();
  for (int i = 0; i < 10; ++i) FMemo.acnDecreaseFontSize(false);
  EXPECT_EQ(PointSizeOfHeight(FMemo.FontHeight()), 4) << "the last step starts at 5 points";
  EXPECT_GE(FMemo.CellSize().W, 1);
  const int smallest = FMemo.FontHeight();
  FMemo.acnDecreaseFontSize(false);
  EXPECT_EQ(FMemo.FontHeight(), smallest);

  FMemo.SetFontHeight(-260);
  FMemo.FontChanged();
  for (int i = 0; i < 50; ++i) FMemo.acnIncreaseFontSize(false);
  EXPECT_LE(PointSizeOfHeight(FMemo.FontHeight()), kMaxZoomedFontSize + 1);
  EXPECT_GT(FMemo.FontHeight(), -270);
}

TEST_F(MemoViewCommandsTest, ToggleFontMeasuresTheFontInUseAndZoomFollowsIt) {
  const QFont sans = viewCommandsFont("DejaVu Sans", 13);
  FMemo.SetAltFont(sans);  // the alternative font is now the one in use
  ASSERT_TRUE(FMemo.UseAltFont());
  FMemo.acnToggleFont();
  EXPECT_FALSE(FMemo.MonospacedFont()) << "cells of the proportional alternative font";
  const int altHeight = FMemo.CellSize().H;

  // Zoom re-measures the font on screen, not the main one.
  FMemo.SetFontIncreaseValue(4);
  EXPECT_FALSE(FMemo.MonospacedFont());
  EXPECT_GT(FMemo.CellSize().H, altHeight);
  EXPECT_EQ(FMemo.font().family(), QStringLiteral("DejaVu Sans"));

  FMemo.SetUseAltFont(false);
  FMemo.acnToggleFont();
  EXPECT_TRUE(FMemo.MonospacedFont());
  EXPECT_EQ(FMemo.font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(FMemo.font().pixelSize(), 19) << "10 points and 4 steps: 14 points, 19 pixels";
}

TEST_F(MemoViewCommandsTest, InsertTogglesOverwriteAndTheHostMaySetItBack) {
  ASSERT_FALSE(FMemo.Overwrite());
  int told = 0;
  bool veto = false;
  FMemo.OnOverwriteToggle = [&](TQXCustomMemo* sender, bool& overwrite) {
    EXPECT_EQ(sender, &FMemo);
    ++told;
    if (veto) overwrite = false;
  };
  FMemo.acnInsert();
  EXPECT_TRUE(FMemo.Overwrite());
  FMemo.acnInsert();
  EXPECT_FALSE(FMemo.Overwrite());
  veto = true;
  FMemo.acnInsert();
  EXPECT_FALSE(FMemo.Overwrite()) << "the host's answer wins";
  EXPECT_EQ(told, 3);
}

}  // namespace
}  // namespace wexo
