// The drawing stand-ins: a fixed scene drawn on a back buffer and read back pixel by pixel,
// colours and system colours, the canvas's state handling, scan lines and scrolling.
#include "platform/qt/Bitmap.h"
#include "platform/qt/Canvas.h"
#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"

#include "../../common/GuiApplication.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <vector>

namespace wexo::platform::qt {
namespace {

class CanvasTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    FBitmap.SetSize(120, 80);
    TCanvas& canvas = FBitmap.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.FillRect({0, 0, 120, 80});
  }
  TColor At(int x, int y) const { return fromPixel(FBitmap.ScanLine(y)[x]); }
  /** Pixels of the rectangle that differ from `color`. */
  int CountNot(const TRect& r, TColor color) const {
    int count = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) count += At(x, y) != color ? 1 : 0;
    return count;
  }

  TBitmap FBitmap;
};

TEST(ColorsTest, PlainValuesKeepRedInTheLowByte) {
  EXPECT_EQ(RGB(255, 255, 0), 65535);  // yellow
  EXPECT_EQ(RGB(0, 255, 0), 65280);    // green
  EXPECT_EQ(clNone, 536870911);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  EXPECT_EQ(toPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(fromPixel(0xFF123456u), RGB(0x12, 0x34, 0x56));
  EXPECT_FALSE(isSystemColor(clWhite));
  EXPECT_TRUE(isSystemColor(clHighlight));
  EXPECT_FALSE(isSystemColor(clNone));
}

TEST(ColorsTest, SystemColoursFollowTheActivePalette) {
  test::guiApplication();
  const QPalette saved = QGuiApplication::palette();
  QPalette palette = saved;
  palette.setColor(QPalette::Highlight, QColor(10, 20, 30));
  palette.setColor(QPalette::Base, QColor(200, 210, 220));
  palette.setColor(QPalette::Text, QColor(1, 2, 3));
  QGuiApplication::setPalette(palette);
  EXPECT_EQ(colorToRGB(clHighlight), RGB(10, 20, 30));
  EXPECT_EQ(colorToRGB(clWindow), RGB(200, 210, 220));
  EXPECT_EQ(colorToRGB(clWindowText), RGB(1, 2, 3));
  EXPECT_EQ(colorToRGB(RGB(7, 8, 9)), RGB(7, 8, 9));
  palette.setColor(QPalette::Highlight, QColor(40, 50, 60));
  QGuiApplication::setPalette(palette);
  EXPECT_EQ(colorToRGB(clHighlight), RGB(40, 50, 60));
  QGuiApplication::setPalette(saved);
}

TEST(FontsTest, WindowsFamiliesDrawWithInstalledLookAlikes) {
  test::guiApplication();
  EXPECT_EQ(SubstituteFontFamily(u"Courier New"), u"Liberation Mono");
  EXPECT_EQ(SubstituteFontFamily(u"COURIER NEW"), u"Liberation Mono");
  EXPECT_EQ(SubstituteFontFamily(u"Consolas"), u"DejaVu Sans Mono");
  EXPECT_EQ(SubstituteFontFamily(u"Tahoma"), u"DejaVu Sans");
  EXPECT_EQ(SubstituteFontFamily(u"Segoe UI"), u"DejaVu Sans");
  EXPECT_EQ(SubstituteFontFamily(u"DejaVu Sans Mono"), u"DejaVu Sans Mono");
  EXPECT_EQ(SubstituteFontFamily(u"No Such Family"), u"No Such Family");
  EXPECT_TRUE(HasFontFaceOfWeight(u"DejaVu Sans Mono", 700));
  EXPECT_FALSE(HasFontFaceOfWeight(u"DejaVu Sans Mono", 900));
}

TEST(FontsTest, SizeAndHeightConvertAtTheFontsResolution) {
  TFont font(u"Courier New", 10);
  EXPECT_EQ(font.Height(), -13);  // MulDiv(10, 96, 72) = 13.33
  font.SetPixelsPerInch(144);
  EXPECT_EQ(font.Size(), 10);
  EXPECT_EQ(font.Height(), -20);
  font.SetHeight(-19);
  EXPECT_EQ(font.Size(), 10);  // 9.5 rounds away from zero
  EXPECT_EQ(MulDiv(5, 3, 2), 8);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(5, 3, 0), 0);
  font.SetPixelsPerInch(0);  // clamped to 96
  EXPECT_EQ(font.PixelsPerInch(), 96);
}

// The scene: every operation the painter uses, each probed where its edges lie.
TEST_F(CanvasTest, FixedSceneDrawsAtTheExpectedPixels) {
  TCanvas& c = FBitmap.Canvas();
  // FillRect: right and bottom edges excluded.
  c.Brush().Color = clYellow;
  c.FillRect({10, 10, 30, 20});
  // Rectangle: pen outline, brush inside.
  c.Pen().Color = clRed;
  c.Brush().Color = clBlue;
  c.Rectangle({40, 10, 60, 30});
  // Rectangle without a pen: one pixel narrower and lower.
  c.Pen().Style = TPenStyle::psClear;
  c.Brush().Color = clLime;
  c.Rectangle({70, 10, 80, 20});
  // A dotted line and a solid line; LineTo leaves out its end point.
  c.Pen() = TPen{clNavy, 1, TPenStyle::psDot};
  c.MoveTo(0, 40);
  c.LineTo(20, 40);
  c.Pen() = TPen{clMaroon, 1, TPenStyle::psSolid};
  c.MoveTo(0, 45);
  c.LineTo(10, 45);
  c.MoveTo(25, 35);
  c.LineTo(25, 45);
  // Clipping with an excluded rectangle.
  c.ExcludeClipRect({90, 0, 100, 10});
  c.Brush().Color = clRed;
  c.FillRect({85, 0, 105, 10});
  c.ResetClip();
  // A system colour.
  c.Brush().Color = clHighlight;
  c.FillRect({100, 20, 110, 30});
  // A frame in the brush colour.
  c.Brush().Color = clGreen;
  c.FrameRect({100, 40, 110, 50});
  // A polygon and an ellipse, filled.
  c.Pen() = TPen{clBlack, 1, TPenStyle::psSolid};
  c.Brush().Color = clAqua;
  const std::vector<TPoint> triangle{{30, 50}, {50, 50}, {40, 70}};
  c.Polygon(triangle);
  c.Brush().Color = clFuchsia;
  c.Ellipse({60, 50, 80, 70});

  EXPECT_EQ(At(10, 10), clYellow);
  EXPECT_EQ(At(29, 19), clYellow);
  EXPECT_EQ(At(30, 19), clWhite);
  EXPECT_EQ(At(29, 20), clWhite);
  EXPECT_EQ(At(9, 10), clWhite);

  EXPECT_EQ(At(40, 10), clRed);
  EXPECT_EQ(At(59, 29), clRed);
  EXPECT_EQ(At(59, 20), clRed);
  EXPECT_EQ(At(60, 20), clWhite);
  EXPECT_EQ(At(50, 20), clBlue);
  EXPECT_EQ(At(41, 11), clBlue);

  EXPECT_EQ(At(70, 10), clLime);
  EXPECT_EQ(At(78, 18), clLime);
  EXPECT_EQ(At(79, 18), clWhite);
  EXPECT_EQ(At(78, 19), clWhite);

  for (int x = 0; x < 20; ++x) EXPECT_EQ(At(x, 40), x % 2 == 0 ? clNavy : clWhite) << "x=" << x;
  EXPECT_EQ(At(20, 40), clWhite);
  EXPECT_EQ(At(0, 45), clMaroon);
  EXPECT_EQ(At(9, 45), clMaroon);
  EXPECT_EQ(At(10, 45), clWhite);
  EXPECT_EQ(At(25, 35), clMaroon);
  EXPECT_EQ(At(25, 44), clMaroon);
  EXPECT_EQ(At(25, 45), clWhite);

  EXPECT_EQ(At(86, 5), clRed);
  EXPECT_EQ(At(89, 5), clRed);
  EXPECT_EQ(At(90, 5), clWhite);
  EXPECT_EQ(At(99, 5), clWhite);
  EXPECT_EQ(At(100, 5), clRed);

  EXPECT_EQ(At(105, 25), colorToRGB(clHighlight));

  EXPECT_EQ(At(100, 40), clGreen);
  EXPECT_EQ(At(109, 49), clGreen);
  EXPECT_EQ(At(105, 45), clWhite);

  EXPECT_EQ(At(40, 55), clAqua);
  EXPECT_EQ(At(31, 65), clWhite);
  EXPECT_EQ(At(70, 60), clFuchsia);
  EXPECT_EQ(At(61, 51), clWhite);
}

TEST_F(CanvasTest, TextFillsItsCellWithTheBrushAndClipsToItsRectangle) {
  TCanvas& c = FBitmap.Canvas();
  c.Font().SetName(u"DejaVu Sans Mono");
  c.Font().SetHeight(-13);
  c.Font().SetColor(clBlack);
  const TSize cell = c.TextExtent(u"W");
  ASSERT_GT(cell.cx, 0);
  ASSERT_GT(cell.cy, 0);
  EXPECT_EQ(c.TextWidth(u"WWWW"), 4 * cell.cx);

  // Opaque text: the cell is the brush colour wherever the glyph is not.
  c.Brush().Color = clYellow;
  c.TextOut(2, 2, u"W");
  EXPECT_EQ(At(2, 2), clYellow);
  EXPECT_EQ(At(2 + cell.cx - 1, 2 + cell.cy - 1), clYellow);
  EXPECT_EQ(At(2 + cell.cx, 2), clWhite);
  EXPECT_GT(CountNot({2, 2, 2 + cell.cx, 2 + cell.cy}, clYellow), 0);  // the glyph

  // Transparent text leaves the background.
  c.Brush().Style = TBrushStyle::bsClear;
  c.TextOut(20, 2, u"W");
  EXPECT_EQ(At(20, 2), clWhite);
  EXPECT_GT(CountNot({20, 2, 20 + cell.cx, 2 + cell.cy}, clWhite), 0);

  // ExtTextOut: the rectangle filled, the text cut at its edge.
  c.Brush() = TBrush{clLime, TBrushStyle::bsSolid};
  const TRect box{40, 20, 40 + cell.cx + 2, 20 + cell.cy};
  c.ExtTextOut(40, 20, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWW");
  EXPECT_EQ(At(40, 20), clLime);
  EXPECT_EQ(CountNot({box.Right, 20, box.Right + 5 * cell.cx, 20 + cell.cy}, clWhite), 0);
  EXPECT_GT(CountNot(box, clLime), 0);

  // Tabs stop every 32 pixels from the origin; the gap takes the brush colour.
  c.Brush().Color = clAqua;
  const int width = c.TabbedTextOut(0, 50, u"W\tW", 32, 0);
  EXPECT_EQ(width, 32 + cell.cx);
  EXPECT_EQ(At(cell.cx + 2, 50), clAqua);
  EXPECT_GT(CountNot({32, 50, 32 + cell.cx, 50 + cell.cy}, clAqua), 0);
}

TEST_F(CanvasTest, PenBrushAndFontReachThePainterOnlyWhenChanged) {
  TCanvas& c = FBitmap.Canvas();
  c.Pen().Color = clRed;
  c.MoveTo(0, 0);
  c.LineTo(10, 0);
  const std::uint64_t after = c.StateChanges();
  for (int i = 0; i < 50; ++i) {
    c.Pen().Color = clRed;  // the same value again
    c.MoveTo(0, i);
    c.LineTo(10, i);
  }
  EXPECT_EQ(c.StateChanges(), after);
  c.Pen().Color = clBlue;
  c.LineTo(20, 20);
  EXPECT_EQ(c.StateChanges(), after + 1);
  c.Font().SetColor(clBlack);
  c.TextOut(0, 60, u"a");
  const std::uint64_t text = c.StateChanges();
  c.TextOut(10, 60, u"b");
  c.TextOut(20, 60, u"c");
  EXPECT_EQ(c.StateChanges(), text);
}

TEST_F(CanvasTest, SelectedFontHoldsUntilTheCanvasFontChanges) {
  TCanvas& c = FBitmap.Canvas();
  c.Font().SetName(u"DejaVu Sans Mono");
  TFont heavy;
  heavy.Assign(c.Font());
  heavy.SetWeight(700);
  c.SelectFont(heavy);
  EXPECT_EQ(c.CurrentQFont().weight(), 700);
  EXPECT_EQ(c.Font().Weight(), 400);
  c.Font().SetStyle(fsItalic);
  EXPECT_EQ(c.CurrentQFont().weight(), 400);
  EXPECT_TRUE(c.CurrentQFont().italic());
}

TEST_F(CanvasTest, ScanLinesHoldBlueGreenRedBytes) {
  FBitmap.Canvas().Brush().Color = RGB(0x11, 0x22, 0x33);
  FBitmap.Canvas().FillRect({0, 0, 4, 1});
  const auto* bytes = reinterpret_cast<const unsigned char*>(FBitmap.ScanLine(0));
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x11);
  // Writing pixels, then drawing again on the same canvas.
  FBitmap.ScanLine(1)[0] = toPixel(clRed);
  FBitmap.Canvas().Brush().Color = clBlue;
  FBitmap.Canvas().FillRect({1, 1, 2, 2});
  EXPECT_EQ(At(0, 1), clRed);
  EXPECT_EQ(At(1, 1), clBlue);
  EXPECT_EQ(FBitmap.ScanLine(-1), nullptr);
  EXPECT_EQ(FBitmap.ScanLine(80), nullptr);
  EXPECT_EQ(FBitmap.Canvas().Pixel(0, 1), clRed);
}

TEST_F(CanvasTest, ScrollingRowsMovesOnlyTheRectangle) {
  for (int y = 0; y < 10; ++y) FBitmap.ScanLine(y)[5] = toPixel(RGB(y, 0, 0));
  FBitmap.ScrollRows({0, 0, 10, 10}, 3);  // down by three
  EXPECT_EQ(At(5, 3), RGB(0, 0, 0));
  EXPECT_EQ(At(5, 9), RGB(6, 0, 0));
  EXPECT_EQ(At(5, 0), RGB(0, 0, 0));  // uncovered rows keep their pixels
  FBitmap.ScrollRows({0, 0, 10, 10}, -3);  // and back up
  EXPECT_EQ(At(5, 0), RGB(0, 0, 0));
  EXPECT_EQ(At(5, 6), RGB(6, 0, 0));
  FBitmap.ScrollRows({0, 0, 10, 10}, 50);  // more than the height: nothing to move
  FBitmap.ScrollRows({-5, -5, 500, 500}, 1);  // clipped to the bitmap
}

TEST_F(CanvasTest, CopiesBetweenBitmapsAndWithinOne) {
  TBitmap source(10, 10);
  source.Canvas().Brush().Color = clRed;
  source.Canvas().FillRect({0, 0, 10, 10});
  source.Canvas().Brush().Color = clBlue;
  source.Canvas().FillRect({5, 5, 10, 10});
  TCanvas& c = FBitmap.Canvas();
  c.Draw(20, 20, source);
  EXPECT_EQ(At(20, 20), clRed);
  EXPECT_EQ(At(29, 29), clBlue);
  EXPECT_EQ(At(30, 30), clWhite);
  c.CopyRect({40, 40, 45, 45}, source, {5, 5, 10, 10});
  EXPECT_EQ(At(40, 40), clBlue);
  // Within the back buffer itself, as a scroll by copying does.
  c.CopyRect({60, 20, 70, 30}, FBitmap, {20, 20, 30, 30});
  EXPECT_EQ(At(60, 20), clRed);
  EXPECT_EQ(At(69, 29), clBlue);
}

TEST(BitmapTest, PaintedPixelsShowTheDrawingWhileItsPainterStaysOpen) {
  test::guiApplication();
  TBitmap bitmap(8, 8);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = clRed;
  canvas.FillRect({0, 0, 8, 8});
  const QImage& pixels = bitmap.PaintedPixels();
  EXPECT_EQ(fromPixel(pixels.pixel(7, 7)), clRed);
  EXPECT_TRUE(pixels.paintingActive());  // read without ending the painting
  canvas.Brush().Color = clBlue;
  canvas.FillRect({0, 0, 4, 4});
  EXPECT_EQ(fromPixel(pixels.pixel(0, 0)), clBlue);
  // Copied from while it paints, the source goes on painting; the copy has its pixels.
  TBitmap target(8, 8);
  target.Canvas().Draw(0, 0, bitmap);
  EXPECT_TRUE(bitmap.PaintedPixels().paintingActive());
  EXPECT_EQ(fromPixel(target.Image().pixel(0, 0)), clBlue);
  EXPECT_EQ(fromPixel(target.Image().pixel(7, 7)), clRed);
  // The finished image ends it.
  EXPECT_FALSE(bitmap.Image().paintingActive());
  canvas.FillRect({4, 4, 8, 8});  // and drawing starts again
  EXPECT_EQ(fromPixel(bitmap.Image().pixel(7, 7)), clBlue);
}

TEST(BitmapTest, ResizingKeepsTheOverlapAndClampsNegativeSizes) {
  test::guiApplication();
  TBitmap bitmap(4, 4);
  bitmap.Canvas().Brush().Color = clRed;
  bitmap.Canvas().FillRect({0, 0, 4, 4});
  bitmap.SetSize(8, 2);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(1)[3]), clRed);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(1)[5]), clWhite);
  bitmap.Canvas().Brush().Color = clBlue;
  bitmap.Canvas().FillRect({0, 0, 8, 2});
  EXPECT_EQ(fromPixel(bitmap.ScanLine(0)[7]), clBlue);
  bitmap.SetSize(-3, -1);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  bitmap.Canvas().FillRect({0, 0, 8, 2});  // nothing to draw on, nothing breaks
}

TEST(BitmapTest, WindowSizedBitmapsPaintResizeAndOutliveTheirCopies) {
  test::guiApplication();
  // Large enough for the pixels to come straight from the system.
  TBitmap bitmap(1400, 900);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(899)[1399]), clWhite);
  bitmap.Canvas().Brush().Color = clRed;
  bitmap.Canvas().FillRect({0, 0, 1400, 900});
  bitmap.SetSize(1600, 1000);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(899)[1399]), clRed);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(999)[1599]), clWhite);
  bitmap.ScrollRows({0, 0, 1600, 1000}, 100);
  EXPECT_EQ(fromPixel(bitmap.ScanLine(999)[1399]), clRed);
  QImage copy = bitmap.Image();
  bitmap.SetSize(2, 2);  // the old pixels stay with the copy
  EXPECT_EQ(fromPixel(reinterpret_cast<const std::uint32_t*>(copy.constScanLine(500))[700]), clRed);
  copy.setPixel(0, 0, 0xFF000000u);  // a copy written to gets pixels of its own
  EXPECT_EQ(copy.pixel(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace wexo::platform::qt
