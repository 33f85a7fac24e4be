// The fold glyphs: every style open and closed at 96, 144 and 192 DPI against reviewed reference
// images, their sizes and colours, and the marker behind a folded row's text.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

#include "../GutterTestSupport.h"
#include "platform/Dpi.h"

namespace wexo {
namespace {

using platform::TRect;
using platform::qt::TBitmap;
using test::GutterProbe;

class FoldGlyphTest : public ::testing::Test {
protected:
  // gtest runs this once, before the first test of the suite; the glyphs and the braces are drawn
  // with Qt painting and fonts, which need the application object to exist.
  static void SetUpTestSuite() { test::guiApplication(); }
};

constexpr TColor kInk = colors::RGB(0, 0, 128);

/** All styles, closed then open, side by side in the gutter's fold cell at `dpi`. */
QImage GlyphSheet(int dpi) {
  GutterProbe memo;
  memo.SetDpi(dpi);
  const int h = platform::ScaleByDpi(16, dpi);
  // Rows of 17 pixels or more get a glyph two pixels narrower than the row is high, lower ones a
  // fixed 15: heights 16, 24 and 32 give 15, 22 and 30.
  const int fw = h >= 17 ? h - 2 : 15;
  const int cell = fw + 2;
  TBitmap bmp(28 * cell, h + 2);
  test::Fill(bmp, colors::clWhite);
  for (int style = 0; style < 14; ++style)
    for (int state = 1; state <= 2; ++state) {
      // The cell leaves a white pixel on both sides of the glyph, so neighbours stay apart. At 96
      // DPI the last one, style 13 open, starts at 27 * 17 + 1 = 460 and ends before 475, the
      // sheet's last column.
      const int left = (style * 2 + state - 1) * cell + 1;
      memo.DrawFoldGlyph(bmp.Canvas(), {left, 1, left + fw, 1 + h}, style, state, kInk);
    }
  return bmp.Image().convertToFormat(QImage::Format_RGB32);
}

/** Pixels whose channels differ by more than a rounding step of the smoothing. */
int DifferingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  // The loops run over the size of `a`, so `b` must be at least as large; the caller asserts equal
  // sizes first.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      // A difference of exactly 48 still passes, and a pixel counts once however many of its
      // channels are beyond that.
      if (std::abs(p.red() - q.red()) > 48 || std::abs(p.green() - q.green()) > 48 || std::abs(p.blue() - q.blue()) > 48) ++n;
    }
  return n;
}

TEST_F(FoldGlyphTest, EveryStyleOpenAndClosedMatchesItsReference) {
  const QString folder = QString(WEXO_TEST_DATA_DIR) + "/memo";
  // The variable only has to exist; its value is not looked at. The loop then saves each sheet and
  // skips the comparison, so such a run tells nothing about the drawing.
  const bool write = std::getenv("WEXO_WRITE_REFERENCE_IMAGES") != nullptr;
  for (const int dpi : {96, 144, 192}) {
    const QImage sheet = GlyphSheet(dpi);
    const QString path = folder + QString("/fold_glyphs_%1.png").arg(dpi);
    if (write) {
      QDir().mkpath(folder);
      ASSERT_TRUE(sheet.save(path));
      continue;
    }
    // A missing or unreadable file gives a null image, which stays null through the conversion, so
    // the assert below can report its path.
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << path.toStdString();
    ASSERT_EQ(reference.size(), sheet.size()) << dpi;
    EXPECT_LE(DifferingPixels(sheet, reference), 3) << "dpi " << dpi;
  }
}

/** The bounding box of the pixels that are not white. */
QRect InkBox(const QImage& image) {
  // A null QRect united with a pixel becomes that pixel, so the box grows from the first ink found
  // and an all-white image gives width 0. Its right and bottom are the last inked column and row,
  // not one past them.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

QImage Glyph(GutterProbe& memo, const TRect& rect, int style, int state, TColor color, int w = 40, int h = 40) {
  TBitmap bmp(w, h);
  test::Fill(bmp, colors::clWhite);
  memo.DrawFoldGlyph(bmp.Canvas(), rect, style, state, color);
  // The copy owns its pixels, so it stays valid after `bmp` is destroyed on return.
  return bmp.Image().copy();
}

TEST_F(FoldGlyphTest, ALowRowStillGetsAFullSquareAndSmallStylesAreInset) {
  GutterProbe memo;
  const QRect normal = InkBox(Glyph(memo, {0, 0, 15, 12}, 0, 1, kInk));
  const QRect small = InkBox(Glyph(memo, {0, 0, 15, 12}, 11, 1, kInk));
  // A 15 x 15 square (14 with the odd pen) whatever the row: the outline is as tall as wide.
  EXPECT_EQ(normal.width(), normal.height());
  EXPECT_EQ(normal.left(), normal.top());
  // Style 11 keeps the centre of style 0 and loses one pixel on each side, so it is two pixels
  // narrower and two lower.
  EXPECT_EQ(small, normal.adjusted(1, 1, -1, -1));
}

TEST_F(FoldGlyphTest, GlyphsGrowWithDpi) {
  for (const int style : {0, 2, 4, 6, 10, 13}) {
    // Starting at 0 makes the 96 DPI glyph prove that it draws ink at all; the later ones must be
    // strictly wider than the one before.
    int previous = 0;
    for (const int dpi : {96, 144, 192}) {
      GutterProbe memo;
      memo.SetDpi(dpi);
      const int h = platform::ScaleByDpi(16, dpi);
      const int fw = h >= 17 ? h - 2 : 15;
      // The largest rect is 30 x 32, so the 60 x 60 bitmap would also show ink past its right or
      // bottom edge instead of cutting it off.
      const QRect box = InkBox(Glyph(memo, {0, 0, fw, h}, style, 2, kInk, 60, 60));
      EXPECT_GT(box.width(), previous) << "style " << style << " dpi " << dpi;
      previous = box.width();
    }
  }
}

bool HasPixel(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) return true;
  return false;
}

TColor Mean(TColor a, TColor b) {
  using namespace platform::qt;
  // The integer division rounds each channel down: 0 and 255 give 127.
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

TEST_F(FoldGlyphTest, WithoutAColourPlainStylesTakeTheMarginColourThemedOnesTheTheme) {
  using namespace platform::qt;
  GutterProbe memo;
  memo.SetMarginLineColor(colors::clRed);
  const QImage plain = Glyph(memo, {0, 0, 15, 16}, 2, 1, colors::clNone);
  EXPECT_TRUE(HasPixel(plain, QColor(255, 0, 0)));

  const TColor text = colorToRGB(clBtnText), face = colorToRGB(clBtnFace);
  const auto dark = [](TColor c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 128; };
  // The skip leaves the test here, after the plain style has been checked but before the themed
  // one.
  if (dark(face) && !dark(colorToRGB(clWindow))) GTEST_SKIP() << "a dark face on a light window";
  // Three parts text to one part face, reached by halving twice: text 0 and face 240 give 120,
  // then 60.
  const TColor theme = Mean(Mean(text, face), text);
  const QImage themed = Glyph(memo, {0, 0, 15, 16}, 3, 1, colors::clNone);
  EXPECT_TRUE(HasPixel(themed, toQColor(theme)));
  // The margin colour is still red at this point, so finding no red shows that the themed style
  // draws without it.
  EXPECT_FALSE(HasPixel(themed, QColor(255, 0, 0)));
  const QImage given = Glyph(memo, {0, 0, 15, 16}, 3, 1, colors::clBlue);
  EXPECT_TRUE(HasPixel(given, QColor(0, 0, 255))) << "a given colour wins";
}

TEST_F(FoldGlyphTest, FilledTrianglesAreFilledOutlinedOnesAreNot) {
  GutterProbe memo;
  memo.SetDpi(192);
  const QImage filled = Glyph(memo, {0, 0, 30, 32}, 6, 1, kInk);
  const QImage outlined = Glyph(memo, {0, 0, 30, 32}, 8, 1, kInk);
  const QRect box = InkBox(filled);
  // The point is taken from the filled glyph's box and read in both images, so the two styles are
  // compared at the same spot, inside the triangle and off its outline.
  const QPoint inside(box.left() + box.width() / 3, box.center().y());
  EXPECT_EQ(filled.pixelColor(inside), QColor(0, 0, 128));
  EXPECT_EQ(outlined.pixelColor(inside), QColor(255, 255, 255));
}

TEST_F(FoldGlyphTest, CollapsedMarkWithoutSyntaxIsAGreenBoxWithDots) {
  GutterProbe memo;
  memo.LoadRows({std::u16string(40, u'a')});
  memo.SetSyntax(false);
  memo.SetMarginField(0);
  TBitmap bmp(600, 16);
  test::Fill(bmp, colors::clWhite);
  memo.DrawCollapsedMark(bmp.Canvas(), 0, {0, 0, 600, 16});
  const int W = memo.CellSize().W;
  // The mark starts 20 pixels behind the text: with cells 8 pixels wide, 40 characters put it 340
  // pixels right of the text's left edge.
  const int x = memo.EditorRect(false, -1).Left + 40 * W + 20;
  EXPECT_EQ(test::PixelOf(bmp, x - 1, 8), QColor(255, 255, 255));
  EXPECT_EQ(test::PixelOf(bmp, x, 8), QColor(51, 51, 51)) << "the frame";
  EXPECT_EQ(test::PixelOf(bmp, x + 1, 1), QColor(102, 204, 102)) << "the fill";
  const QRect box = InkBox(bmp.Image());
  EXPECT_EQ(box.left(), x);
  EXPECT_EQ(box.top(), 0);
  EXPECT_EQ(box.bottom(), 15);
  // Dots inside, in the frame's colour.
  int dots = 0;
  // The bounds leave out the frame and the fill pixel next to it. The fill has green 204 and the
  // frame 51, so the limit of 150 separates dots from fill.
  for (int px = x + 2; px < box.right() - 1; ++px)
    for (int py = 2; py < 14; ++py)
      if (test::PixelOf(bmp, px, py).green() < 150) ++dots;
  EXPECT_GT(dots, 0);
}

TEST_F(FoldGlyphTest, CollapsedMarkWithASyntaxBackgroundShowsBraces) {
  GutterProbe memo;
  memo.LoadRows({u"abc"});
  memo.SetSyntax(true);
  memo.SetMarginField(0);
  memo.FFoldMarkStyle.BkColor = colors::RGB(200, 220, 255);
  memo.FFoldMarkStyle.TextColor = colors::clBlack;
  TBitmap bmp(300, 16);
  test::Fill(bmp, colors::clWhite);
  memo.DrawCollapsedMark(bmp.Canvas(), 0, {0, 0, 300, 16});
  const int x = 3 * memo.CellSize().W + 20;
  // The background starts in the very first pixel row; there is no dark frame like that of the
  // mark without syntax.
  EXPECT_EQ(test::PixelOf(bmp, x, 0), QColor(200, 220, 255));
  EXPECT_EQ(test::PixelOf(bmp, x - 1, 0), QColor(255, 255, 255));
  const QRect box = InkBox(bmp.Image());
  // The background is not white, so InkBox measures all of it: the mark is as wide as its text,
  // without padding.
  EXPECT_EQ(box.width(), bmp.Canvas().TextWidth(u"{...}"));
}

}  // namespace
}  // namespace wexo
