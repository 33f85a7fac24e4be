// Fonts and text metrics: the cell grid of the editor's fonts, widths and caret positions inside
// rows (cells for fixed-pitch Latin rows, shaped layouts for the rest, cached per row) and the
// weight variants.
#include "memo/view/QXMemoFonts.h"

#include "platform/qt/Bitmap.h"

#include "../../common/GuiApplication.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace wexo {
namespace {

using platform::qt::fsBold;
using platform::qt::fsItalic;

/** DejaVu Sans Mono at 10 points on a 96-DPI screen: 13 pixels, as the tests build it apart
 *  from the code under test. */
QFont referenceMono(int pixels = 13, bool italic = false) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(pixels);
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

TFontSettings monoSettings() {
  TFontSettings settings;
  settings.FontName = u"DejaVu Sans Mono";
  settings.FontHeight = -13;
  settings.AltFontName = u"DejaVu Sans Mono";
  settings.AltFontHeight = -13;
  return settings;
}

QString q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

class FontsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    FFonts.FontChanged(monoSettings());
    FW = FFonts.CellSize().W;
  }
  int Length(std::u16string_view row, int x) { return FFonts.TextLength(0, row, x, false, false, FOptions); }

  TQXMemoFonts FFonts;
  TMeasureOptions FOptions;
  int FW = 0;
};

TEST_F(FontsTest, FixedPitchFontGivesTheCellOfW) {
  const QFontMetrics regular(referenceMono());
  EXPECT_EQ(FW, regular.horizontalAdvance(QChar(u'W')));
  EXPECT_EQ(FW, 8);
  EXPECT_EQ(FFonts.CellSize().H, QFontMetrics(referenceMono(13, true)).height());
  EXPECT_TRUE(FFonts.MonospacedFont());
  EXPECT_FALSE(FFonts.DisableBoldItalic());
  EXPECT_EQ(FFonts.TabInt(), 4 * FW);
  EXPECT_EQ(FFonts.TextLead(), 0);
  EXPECT_EQ(FFonts.InternalFontLeading(), regular.height() > 13);
  EXPECT_EQ(FFonts.Font().Height(), -13);
  EXPECT_EQ(FFonts.ControlFont().Size(), 10);
  EXPECT_EQ(FFonts.MapFont().Size(), 10);
  ASSERT_NE(FFonts.FontWeight(), nullptr);
  EXPECT_EQ(FFonts.FontWeight()->FontList().size(), 11u);
}

TEST_F(FontsTest, ExtraSpacingChangesTheRowHeightAndTheLead) {
  const int plain = FFonts.CellSize().H;
  struct Case {
    int CharSpaceEx, Height, Lead;
  };
  for (const Case c : {Case{5, plain + 5, 2}, Case{-3, plain - 3, -1}, Case{0, plain, 0}, Case{1, plain + 1, 0}}) {
    TFontSettings settings = monoSettings();
    settings.CharSpaceEx = c.CharSpaceEx;
    FFonts.FontChanged(settings);
    EXPECT_EQ(FFonts.CellSize().H, c.Height) << c.CharSpaceEx;
    EXPECT_EQ(FFonts.TextLead(), c.Lead) << c.CharSpaceEx;
    EXPECT_EQ(FFonts.CellSize().W, FW);
  }
}

TEST_F(FontsTest, HeightScalesWithTheDpiHalvesToEven) {
  struct Case {
    int FontHeight, Dpi, Expected;
  };
  for (const Case c : {Case{-13, 144, -20}, Case{-13, 120, -16}, Case{-25, 48, -12}, Case{-27, 48, -14},
                       Case{-13, 96, -13}}) {
    TFontSettings settings = monoSettings();
    settings.FontHeight = c.FontHeight;
    settings.CurrentDPI = c.Dpi;
    FFonts.FontChanged(settings);
    EXPECT_EQ(FFonts.Font().Height(), c.Expected) << c.FontHeight << " at " << c.Dpi;
  }
  // At 144 DPI the cells follow the 20-pixel font.
  TFontSettings settings = monoSettings();
  settings.CurrentDPI = 144;
  FFonts.FontChanged(settings);
  EXPECT_EQ(FFonts.CellSize().W, QFontMetrics(referenceMono(20)).horizontalAdvance(QChar(u'W')));
}

TEST_F(FontsTest, ZoomAddsPointsToTheScreenFontsButNotToTheMap) {
  TFontSettings settings = monoSettings();
  EXPECT_FALSE(FFonts.FontChanged(settings));  // nothing changed
  settings.FontIncreaseValue = 2;
  EXPECT_TRUE(FFonts.FontChanged(settings));
  EXPECT_EQ(FFonts.ControlFont().Size(), 12);
  EXPECT_EQ(FFonts.BufferFont().Size(), 12);
  EXPECT_EQ(FFonts.MapFont().Size(), 10);
  EXPECT_EQ(FFonts.CellSize().W, QFontMetrics(referenceMono(16)).horizontalAdvance(QChar(u'W')));
}

TEST_F(FontsTest, OutOfRangeSettingsAreClamped) {
  TFontSettings settings = monoSettings();
  settings.TabSize = 0;
  settings.CurrentDPI = 0;
  settings.ScreenDPI = -5;
  settings.FontHeight = 0;
  FFonts.FontChanged(settings);
  EXPECT_EQ(FFonts.Font().Height(), -13);
  EXPECT_EQ(FFonts.CellSize().W, FW);
  EXPECT_EQ(FFonts.TabInt(), FW);
  settings.TabSize = -4;
  settings.FontIncreaseValue = -100;  // below the smallest zoomed size
  FFonts.FontChanged(settings);
  EXPECT_EQ(FFonts.ControlFont().Size(), kMinZoomedFontSize);
  EXPECT_EQ(FFonts.BufferFont().Size(), kMinZoomedFontSize);
  EXPECT_GE(FFonts.CellSize().W, 1);
  settings.FontIncreaseValue = 900;  // above the largest
  FFonts.FontChanged(settings);
  EXPECT_EQ(FFonts.ControlFont().Size(), kMaxZoomedFontSize);
  EXPECT_EQ(FFonts.MapFont().Size(), 10) << "the map keeps the base size";
  settings.FontIncreaseValue = 0;
  settings.CharSpaceEx = -500;  // rows of no height would divide by zero
  FFonts.FontChanged(settings);
  EXPECT_EQ(FFonts.CellSize().H, 1);
}

// Steps are cut so that the zoomed size stays within the bounds; a base outside them still
// allows no steps and steps back toward them.
TEST(FontZoomSteps, StepsAreCutToTheBoundsOfTheBaseSize) {
  struct Case {
    int Base;
    int Steps;
    int Expected;
  };
  const Case cases[] = {
      {10, 0, 0},     {10, 5, 5},    {10, -6, -6},  {10, -7, -6},   {10, 190, 190}, {10, 191, 190},
      {10, -1000000, -6}, {10, 2000000000, 190}, {200, 1, 0}, {4, -1, 0},   {2, -3, 0},     {2, 5, 5},
      {300, 0, 0},    {300, 1, 0},   {300, -150, -150}, {300, -400, -296},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampZoomSteps(c.Base, c.Steps), c.Expected) << c.Base << " + " << c.Steps;
  }
  EXPECT_EQ(PointSizeOfHeight(-13), 10);
  EXPECT_EQ(PointSizeOfHeight(-16), 12);
  EXPECT_EQ(PointSizeOfHeight(0), 10) << "no height is the default one";
}

TEST_F(FontsTest, ProportionalFontUsesTheAverageWidthUnlessColumnsNeedCells) {
  TFontSettings settings = monoSettings();
  settings.FontName = u"DejaVu Sans";
  FFonts.FontChanged(settings);
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPixelSize(13);
  sans.setHintingPreference(QFont::PreferFullHinting);
  const QFontMetrics metrics(sans);
  EXPECT_FALSE(FFonts.MonospacedFont());
  EXPECT_EQ(FFonts.CellSize().W, metrics.averageCharWidth() + 1);  // a sans-serif outline font
  EXPECT_EQ(FFonts.CellSize().H, metrics.height());

  for (const bool column : {true, false}) {
    settings.ColumnMode = column;
    settings.BinaryMode = !column;
    FFonts.FontChanged(settings);
    EXPECT_TRUE(FFonts.MonospacedFont());
    EXPECT_EQ(FFonts.ControlFont().Name(), u"Consolas");  // drawn with DejaVu Sans Mono here
    EXPECT_EQ(FFonts.CellSize().W, FW);
  }
  // The alternative font gets the replacement in column mode only.
  settings.ColumnMode = false;
  settings.BinaryMode = true;
  settings.AltFontName = u"DejaVu Sans";
  FFonts.AltFontChanged(settings);
  EXPECT_FALSE(FFonts.MonospacedFont());
  EXPECT_EQ(FFonts.CellSize().W, metrics.averageCharWidth());  // never the extra pixel
}

TEST_F(FontsTest, AlternativeFontKeepsItsOwnRules) {
  const TCellSize main = FFonts.CellSize();
  TFontSettings settings = monoSettings();
  settings.AltFontHeight = -16;
  FFonts.AltFontChanged(settings);
  EXPECT_TRUE(FFonts.MonospacedFont());
  EXPECT_EQ(FFonts.CellSize().W, QFontMetrics(referenceMono(16)).horizontalAdvance(QChar(u'W')));
  EXPECT_EQ(FFonts.CellSize().H, QFontMetrics(referenceMono(16)).height());
  EXPECT_EQ(FFonts.DocMapTabInt(), FFonts.CellSize().W / 2);
  ASSERT_NE(FFonts.FontWeightAlt(), nullptr);
  // The handler that runs last sets the cells: the main font's again.
  FFonts.FontChanged(monoSettings());
  EXPECT_EQ(FFonts.CellSize().W, main.W);
  EXPECT_EQ(FFonts.CellSize().H, main.H);

  // The pitch test, byte by byte.
  TTextMetricsInfo metrics;
  for (const int value : {0x30, 0x36}) {
    metrics.PitchAndFamily = static_cast<std::uint8_t>(value);
    EXPECT_TRUE(IsFixedPitch(metrics, true));
    EXPECT_TRUE(IsFixedPitch(metrics, false));
  }
  metrics.PitchAndFamily = 0x34;  // fixed pitch, but neither of the two families
  EXPECT_FALSE(IsFixedPitch(metrics, true));
  EXPECT_TRUE(IsFixedPitch(metrics, false));
  metrics.PitchAndFamily = 0x27;
  EXPECT_FALSE(IsFixedPitch(metrics, true));
  EXPECT_FALSE(IsFixedPitch(metrics, false));
  EXPECT_EQ(GetTextMetricsInfo(referenceMono()).PitchAndFamily, 0x36);
}

TEST_F(FontsTest, LatinRowsMeasureInWholeCells) {
  EXPECT_EQ(Length(u"abc", 0), 0);
  EXPECT_EQ(Length(u"abc", -3), 0);
  EXPECT_EQ(Length(u"abc", 2), 2 * FW);
  EXPECT_EQ(Length(u"abc", 10), 10 * FW);  // past the end: spaces, one cell each
  EXPECT_EQ(Length(u"", 4), 4 * FW);
  EXPECT_EQ(Length(u"caf\u00e9 \u00a0x", 7), 7 * FW);
  const std::u16string row(4000, u'x');
  EXPECT_EQ(Length(row, 4000), 4000 * FW);
  // The painter draws a fixed-pitch row at the same places.
  EXPECT_DOUBLE_EQ(QFontMetricsF(referenceMono()).horizontalAdvance(q(row)), 4000.0 * FW);
  EXPECT_EQ(FFonts.LayoutCacheMisses(), 0u);
  // Binary mode counts cells whatever the row holds.
  FOptions.BinaryMode = true;
  EXPECT_EQ(Length(u"a\tb\u0645", 4), 4 * FW);
}

TEST_F(FontsTest, TabsAndWideCharactersGoThroughShaping) {
  // The tab of "a\tb" runs to the first stop (TabSize 4 cells), "b" takes one more cell.
  EXPECT_EQ(Length(u"a\tb", 1), FW);
  EXPECT_EQ(Length(u"a\tb", 2), 4 * FW);
  EXPECT_EQ(Length(u"a\tb", 3), 5 * FW);
  EXPECT_EQ(Length(u"a\tb", 5), 7 * FW);  // two missing characters as spaces
  EXPECT_EQ(Length(u"a\u03b2c", 3), 3 * FW);  // Greek in a fixed-pitch face
  EXPECT_EQ(Length(u"a\u03b2c", 6), 6 * FW);
  EXPECT_GE(FFonts.LayoutCacheMisses(), 1u);
  // A column far past the end neither allocates nor overflows.
  EXPECT_EQ(Length(u"a\tb", 100000000), 5 * FW + (100000000 - 3) * FW);
  EXPECT_EQ(Length(u"abc", 2147483647), 2147483647);
}

TEST_F(FontsTest, TextPointsGivesLeadingEdgesAndExtendsByCells) {
  int x1 = 1, x2 = 5, x3 = 0;
  FFonts.TextPoints(0, u"abc", u"abc", x1, x2, x3, false, FOptions);
  EXPECT_EQ(x1, FW);
  EXPECT_EQ(x2, 5 * FW);
  EXPECT_EQ(x3, 0);

  x1 = 1, x2 = 2, x3 = 6;
  FFonts.TextPoints(1, u"a\tb", u"a\tb", x1, x2, x3, false, FOptions);
  EXPECT_EQ(x1, FW);
  EXPECT_EQ(x2, 4 * FW);
  EXPECT_EQ(x3, 5 * FW + 3 * FW);  // row width plus three cells

  x1 = 0, x2 = -1, x3 = -5;  // nothing positive: nothing changes
  FFonts.TextPoints(1, u"a\tb", u"a\tb", x1, x2, x3, false, FOptions);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, -1);
  EXPECT_EQ(x3, -5);

  x1 = 2, x2 = 3, x3 = 0;  // an empty row is all cells
  FFonts.TextPoints(2, u"", u"", x1, x2, x3, false, FOptions);
  EXPECT_EQ(x1, 2 * FW);
  EXPECT_EQ(x2, 3 * FW);

  FOptions.MapCellWidth = 3;
  x1 = 2, x2 = 0, x3 = 0;
  FFonts.TextPoints(2, u"", u"", x1, x2, x3, true, FOptions);
  EXPECT_EQ(x1, 6);
}

/** The shaped width and caret places of a row, measured apart from the code under test. */
struct Reference {
  explicit Reference(const QString& text, const QFont& font, int tab) : Layout(text, font) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab);
    Layout.setTextOption(option);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
  }
  int Leading(int index) { return static_cast<int>(std::nearbyint(Layout.lineAt(0).cursorToX(index))); }
  QTextLayout Layout;
};

TEST_F(FontsTest, ComplexScriptRowsAreShapedOnceAndThenServedFromTheCache) {
  const std::u16string devanagari = u"\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f";
  const std::u16string arabic = u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  for (const std::u16string& row : {devanagari, arabic}) {
    Reference reference(q(row), referenceMono(), FFonts.TabInt());
    const int n = static_cast<int>(row.size());
    const std::uint64_t misses = FFonts.LayoutCacheMisses();
    const std::uint64_t hits = FFonts.LayoutCacheHits();
    for (int x = 1; x <= n; ++x) EXPECT_EQ(Length(row, x), reference.Leading(x)) << x;
    EXPECT_EQ(FFonts.LayoutCacheMisses(), misses + 1);
    EXPECT_EQ(FFonts.LayoutCacheHits(), hits + static_cast<std::uint64_t>(n) - 1);
    int x1 = 2, x2 = 5, x3 = n + 2;
    FFonts.TextPoints(0, row, row, x1, x2, x3, false, FOptions);
    EXPECT_EQ(x1, reference.Leading(2));
    EXPECT_EQ(x2, reference.Leading(5));
    EXPECT_EQ(x3, static_cast<int>(std::nearbyint(reference.Layout.lineAt(0).horizontalAdvance())) + 2 * FW);
    EXPECT_EQ(FFonts.LayoutCacheMisses(), misses + 1);  // the same row, the same layout
  }
  // The Devanagari conjuncts are narrower than their letters one by one.
  const int shaped = Length(devanagari, static_cast<int>(devanagari.size()));
  EXPECT_GT(shaped, 0);
  // An edited row is shaped again; a font change drops every layout.
  const std::uint64_t misses = FFonts.LayoutCacheMisses();
  EXPECT_GT(Length(arabic + u"\u0645", 3), 0);
  EXPECT_EQ(FFonts.LayoutCacheMisses(), misses + 1);
  TFontSettings settings = monoSettings();
  settings.FontIncreaseValue = 1;
  FFonts.FontChanged(settings);
  EXPECT_GT(Length(arabic + u"\u0645", 3), 0);
  EXPECT_EQ(FFonts.LayoutCacheMisses(), misses + 2);
}

TEST_F(FontsTest, LongRowsShapedInPiecesMeasureAsTheWholeRow) {
  // Words of Devanagari and Latin, long enough to be shaped piece by piece.
  std::u16string row;
  const std::u16string words[] = {u"\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f", u"abc", u"\u0928\u092e\u0938\u094d\u0924\u0947",
                                  u"x\u0301y", u"\u0939\u093f\u0902\u0926\u0940"};
  for (int i = 0; row.size() < 2500; ++i) row += words[i % 5] + u" ";
  Reference reference(q(row), referenceMono(), FFonts.TabInt());
  const int n = static_cast<int>(row.size());
  const std::uint64_t misses = FFonts.LayoutCacheMisses();
  for (const int x : {1, 100, 511, 512, 513, 1000, 1024, 1500, 2047, n - 1, n})
    EXPECT_EQ(Length(row, x), reference.Leading(x)) << x;
  EXPECT_EQ(Length(row, n + 4), static_cast<int>(std::nearbyint(reference.Layout.lineAt(0).horizontalAdvance())) + 4 * FW);
  int x1 = 700, x2 = 1800, x3 = n + 1;
  FFonts.TextPoints(0, row, row, x1, x2, x3, false, FOptions);
  EXPECT_EQ(x1, reference.Leading(700));
  EXPECT_EQ(x2, reference.Leading(1800));
  EXPECT_EQ(x3, static_cast<int>(std::nearbyint(reference.Layout.lineAt(0).horizontalAdvance())) + FW);
  EXPECT_EQ(FFonts.LayoutCacheMisses(), misses + 1);
}

TEST_F(FontsTest, EditedLongRowsMeasureAsIfMeasuredAfresh) {
  // Long stretches without blanks, tabs, wide characters and marks: cut between clusters.
  std::u16string row;
  for (int i = 0; row.size() < 9000; ++i) {
    row += std::u16string(static_cast<std::size_t>(300 + i * 37 % 700), u'a');
    row += i % 3 == 0 ? u"\t" : (i % 3 == 1 ? u"\u65E5\u672C" : u"e\u0301\u0302");
  }
  const struct {
    const char* what;
    int at;
    int remove;
    std::u16string insert;
  } edits[] = {
      {"a letter in the middle", 4000, 0, u"x"},
      {"a mark after a letter", 1024, 0, u"\u0301"},
      {"a tab near the start", 10, 0, u"\t"},
      {"a run removed across pieces", 2000, 1500, u""},
      {"wide characters at the end", -1, 0, u"\u65E5\u65E5\u65E5"},
      {"the first character replaced", 0, 1, u"\u00E9"},
      {"a long run inserted", 5000, 0, std::u16string(3000, u'b')},
  };
  TQXMemoFonts fresh;
  fresh.FontChanged(monoSettings());
  const int probes[] = {0, 1, 511, 1023, 1024, 1025, 2047, 2048, 3001, 4000, 4001, 6000, 8191};
  static_cast<void>(Length(row, static_cast<int>(row.size())));  // the whole row measured once
  for (const auto& edit : edits) {
    const auto at = static_cast<std::size_t>(edit.at < 0 ? static_cast<int>(row.size()) : edit.at);
    row.replace(at, static_cast<std::size_t>(edit.remove), edit.insert);
    const int n = static_cast<int>(row.size());
    fresh.ClearLayoutCache();
    for (const int probe : probes) {
      const int x = std::min(probe, n);
      const int expected = fresh.TextLength(0, row, x, false, false, FOptions);
      EXPECT_NEAR(Length(row, x), expected, 1) << edit.what << " at " << x;
    }
    const int width = fresh.TextLength(0, row, n, false, false, FOptions);
    EXPECT_NEAR(Length(row, n), width, 1) << edit.what;
    long long measured = 0;
    const int column = FFonts.CharFromX(0, row, width / 2, FOptions, measured);
    EXPECT_NEAR(static_cast<double>(measured), width, 1.0) << edit.what;
    EXPECT_NEAR(Length(row, column), width / 2, 2 * FW) << edit.what;
  }
}

TEST_F(FontsTest, AnEditInALongRowShapesOnlyThePiecesItTouches) {
  std::u16string row(100000, u'a');
  row[10] = u'\u00E9';
  row[50000] = u'\u65E5';
  const int n = static_cast<int>(row.size());
  const int width = Length(row, n);
  const std::uint64_t before = FFonts.PiecesShaped();
  row.push_back(u'\u65E5');
  EXPECT_GT(Length(row, n + 1), width);
  row.insert(row.begin() + 1000, u'x');
  EXPECT_GT(Length(row, n + 2), width);
  EXPECT_LE(FFonts.PiecesShaped() - before, 6u);
}

TEST_F(FontsTest, RowsWiderThanTheFixedPointRangeMeasureWithoutOverflow) {
  // Cells of hundreds of pixels: a row of 100,000 characters spans more than 2^25 pixels.
  TFontSettings settings = monoSettings();
  settings.FontHeight = -1000;
  FFonts.FontChanged(settings);
  const int cell = FFonts.CellSize().W;
  ASSERT_GT(cell, 400);
  std::u16string row(100000, u'a');
  row[10] = u'\u00E9';
  row[50000] = u'\u65E5';
  const int n = static_cast<int>(row.size());
  const int width = Length(row, n);
  EXPECT_GT(width, 1 << 25);
  EXPECT_NEAR(width, static_cast<double>(n) * cell, 2.0 * cell);
  EXPECT_NEAR(Length(row, n - 10), width - 10.0 * cell, 2.0);
  // A point ten cells before the end maps to the column ten before the end.
  long long measured = 0;
  const int column = FFonts.CharFromX(0, row, width - 10LL * cell + 1, FOptions, measured);
  EXPECT_EQ(measured, width);
  EXPECT_EQ(column, n - 10);
}

TEST_F(FontsTest, RightToLeftRowsAlwaysShape) {
  FOptions.UseRTL = true;
  const int width = Length(u"abc", 3);
  EXPECT_GT(width, 0);
  EXPECT_GE(FFonts.LayoutCacheMisses(), 1u);
}

TEST_F(FontsTest, ControlCharactersAreMeasuredAsTheirVisibleGlyphs) {
  // A control character is Latin-1: in a fixed-pitch font it is one cell like any other.
  EXPECT_EQ(Length(u"a\u0001b", 3), 3 * FW);
  // Through shaping (a wide character elsewhere in the row) it is its visible glyph, not nothing.
  EXPECT_GT(Length(u"\u0001\u03b2", 1), 0);
}

// ---- Weight variants -------------------------------------------------------------------------

class FontWeightTest : public ::testing::Test {
protected:
  void SetUp() override { test::guiApplication(); }
};

TEST_F(FontWeightTest, SlotsFollowTheTable) {
  EXPECT_EQ(FontWeightSlot(100), 0);
  EXPECT_EQ(FontWeightSlot(350), 3);
  EXPECT_EQ(FontWeightSlot(400), 4);
  EXPECT_EQ(FontWeightSlot(950), 10);
  EXPECT_EQ(FontWeightSlot(450), 4);
  EXPECT_EQ(FontWeightSlot(-1), 4);
  EXPECT_EQ(FontWeightSlot(100000), 4);
  TFontWeight weights(u"DejaVu Sans Mono", 10, TFontQuality::fqDefault);
  ASSERT_EQ(weights.FontList().size(), 11u);
  EXPECT_EQ(&weights.GetFont(123), weights.FontList()[4].get());
  EXPECT_EQ(&weights.GetFont(950), weights.FontList()[10].get());
  EXPECT_EQ(weights.GetFont(950).Size(), 10);
  EXPECT_EQ(weights.GetFont(600).Weight(), 600);
}

TEST_F(FontWeightTest, MissingFacesFallBackAlongTheTable) {
  platform::qt::TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().SetName(u"DejaVu Sans Mono");
  canvas.Font().SetHeight(-13);
  TFontWeight weights(u"DejaVu Sans Mono", 10, TFontQuality::fqDefault);
  struct Case {
    int Asked, Drawn;
  };
  // DejaVu Sans Mono has a regular and a bold face only.
  for (const Case c : {Case{950, 700}, Case{900, 700}, Case{800, 700}, Case{600, 700}, Case{500, 400},
                       Case{100, 400}, Case{350, 400}, Case{123, 700}, Case{700, 700}, Case{400, 400}}) {
    weights.SetCanvasFontWeight(canvas, c.Asked);
    EXPECT_EQ(weights.DrawnWeight(), c.Drawn) << c.Asked;
    EXPECT_EQ(canvas.CurrentQFont().weight(), c.Drawn) << c.Asked;
    EXPECT_EQ((canvas.Font().Style() & fsBold) != 0, c.Drawn == 700) << c.Asked;
  }
  EXPECT_EQ(weights.NormalFont(), &canvas.Font());
}

TEST_F(FontWeightTest, AnInstalledFaceIsSelectedWithTheNormalFontsSlant) {
  platform::qt::TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().SetName(u"DejaVu Sans");
  canvas.Font().SetStyle(fsItalic);
  TFontWeight weights(u"DejaVu Sans", 10, TFontQuality::fqDefault);
  weights.SetCanvasFontWeight(canvas, 200);  // DejaVu Sans has an ExtraLight face
  EXPECT_EQ(weights.DrawnWeight(), 200);
  EXPECT_EQ(canvas.CurrentQFont().weight(), 200);
  EXPECT_TRUE(canvas.CurrentQFont().italic());
  EXPECT_EQ(canvas.Font().Weight(), 400);  // the canvas's own font is left as it was
  weights.SetCanvasFontWeight(canvas, 400);  // back to the normal font
  EXPECT_EQ(canvas.CurrentQFont().weight(), 400);
  EXPECT_TRUE(canvas.CurrentQFont().italic());
}

TEST_F(FontsTest, RowsOfSimpleCharactersMeasureAsTheirLayoutWithoutMakingOne) {
  // A typed character measures its row again: rows whose characters each advance on their own
  // (any script the painter does not shape) add the advances up instead of laying the row out,
  // and must land where the layout would, at every column, in whole and fractional advances.
  struct Row {
    std::u16string text;
    bool simple;
  };
  const Row rows[] = {
      {u"    } value beta gamma \u0434\u0430\u043d\u043d\u044b\u0435", true},
      {u"{ x beta \u6587\u5b57 = while \u0442\u0435\u043a\u0441\u0442", true},
      {u"\u03b1\u03b2\u03b3 \u03b4 caf\u00e9 \u2500\u253c\u2500 \u2550", true},
      {u"\uff46\uff55\uff4c\uff4c width \u00bd", true},
      {u"e\u0301 combining \u0434", false},
      {u"soft\u00adhyphen \u0434", false},
      {u"a\t\u0434\tb", false},
      {u"\u0434 \U0001F600 emoji", false},
  };
  for (const int height : {-13, 10, -17}) {
    TFontSettings settings = monoSettings();
    settings.FontHeight = height;
    FFonts.FontChanged(settings);
    const QFont font = FFonts.BufferFont().ToQFont();
    const qreal space = QFontMetricsF(font).horizontalAdvance(QChar(u' '));
    for (const Row& row : rows) {
      Reference reference(q(row.text), font, FFonts.TabInt());
      const int n = static_cast<int>(row.text.size());
      const std::uint64_t misses = FFonts.LayoutCacheMisses();
      for (int x = 1; x <= n + 3; ++x) {
        const int expected = x <= n ? reference.Leading(x)
                                    : static_cast<int>(std::nearbyint(reference.Layout.lineAt(0).horizontalAdvance() + (x - n) * space));
        EXPECT_EQ(FFonts.TextLength(0, row.text, x, false, false, FOptions), expected) << height << " " << q(row.text).toStdString() << " at " << x;
      }
      if (row.simple) {
        EXPECT_EQ(FFonts.LayoutCacheMisses(), misses) << q(row.text).toStdString();
      }
    }
  }
}

TEST_F(FontsTest, ACharacterTypedAtTheMeasuredCaretMeasuresAsTheWholeRowWould) {
  // Typing runs on from the caret's noted width; every step must give what measuring the new
  // row gives, and rows that need their layout are measured again.
  struct Row {
    std::u16string text;
    bool continued;  // the noted width carries on
  };
  const Row rows[] = {
      {u"    } value beta gamma", true},
      {u"{ x beta \u6587\u5b57 = while \u0442\u0435\u043a\u0441\u0442", true},
      {u"\u03b1\u03b2\u03b3 caf\u00e9 \u2500\u253c", true},
      {u"a\t\u0434\tb", false},
      {u"e\u0301 combining \u0434", false},
  };
  for (const int height : {-13, -17}) {
    TFontSettings settings = monoSettings();
    settings.FontHeight = height;
    FFonts.FontChanged(settings);
    for (const Row& row : rows) {
      for (const int caret : {1, 3, static_cast<int>(row.text.size())}) {
        std::u16string text = row.text;
        TQXMemoFonts::TCaretMeasure measure;
        EXPECT_EQ(FFonts.CaretTextLength(7, text, caret, FOptions, measure), Length(text, caret));
        int at = caret;
        for (const char16_t typed : std::u16string(u"x;Q~")) {
          text.insert(static_cast<std::size_t>(at), 1, typed);
          int x = -1;
          const bool carried = FFonts.TypedTextLength(7, text, at, typed, FOptions, measure, x);
          EXPECT_EQ(carried, row.continued) << height << " " << q(row.text).toStdString() << " at " << at;
          if (carried) {
            EXPECT_EQ(x, Length(text, at + 1)) << height << " " << q(text).toStdString() << " at " << at;
          }
          ++at;
          if (!carried) {
            EXPECT_EQ(FFonts.CaretTextLength(7, text, at, FOptions, measure), Length(text, at));
          }
        }
      }
    }
  }
}

TEST_F(FontsTest, ATypedCharacterIsMeasuredAgainWhenAnythingChangedSinceTheCaretsMeasure) {
  const std::u16string row = u"abc \u0434\u0430 def";
  const auto typedInto = [](std::u16string text, int at, char16_t c) {
    text.insert(static_cast<std::size_t>(at), 1, c);
    return text;
  };
  const auto carries = [&](const std::function<void(std::u16string&, int&, char16_t&, int&, TMeasureOptions&)>& change) {
    TQXMemoFonts::TCaretMeasure measure;
    static_cast<void>(FFonts.CaretTextLength(3, row, 4, FOptions, measure));
    std::u16string text = typedInto(row, 4, u'x');
    int at = 4, rowIndex = 3;
    char16_t c = u'x';
    TMeasureOptions options = FOptions;
    change(text, at, c, rowIndex, options);
    int x = -1;
    return FFonts.TypedTextLength(rowIndex, text, at, c, options, measure, x);
  };
  EXPECT_TRUE(carries([](std::u16string&, int&, char16_t&, int&, TMeasureOptions&) {}));
  // Another row, another column, the row changed elsewhere (same length), another character.
  EXPECT_FALSE(carries([](std::u16string&, int&, char16_t&, int& rowIndex, TMeasureOptions&) { rowIndex = 4; }));
  EXPECT_FALSE(carries([](std::u16string& text, int& at, char16_t&, int&, TMeasureOptions&) {
    text = u"abcx\u0434 \u0430 def";
    at = 3;
  }));
  EXPECT_FALSE(carries([](std::u16string& text, int&, char16_t&, int&, TMeasureOptions&) { text[0] = u'z'; }));
  EXPECT_FALSE(carries([](std::u16string& text, int&, char16_t&, int&, TMeasureOptions&) { text.back() = u'\t'; }));
  EXPECT_FALSE(carries([](std::u16string&, int&, char16_t& c, int&, TMeasureOptions&) { c = u'y'; }));
  // Characters drawn otherwise than themselves, or shaped, are always measured.
  for (const char16_t c : {u' ', u'\t', u'\u00e9', u'\u0301', u'\u0434'}) {
    EXPECT_FALSE(carries([c](std::u16string& text, int&, char16_t& typed, int&, TMeasureOptions&) {
      text[4] = c;
      typed = c;
    })) << static_cast<int>(c);
  }
  // Other measuring options, another font.
  EXPECT_FALSE(carries([](std::u16string&, int&, char16_t&, int&, TMeasureOptions& options) { options.ShowSpaces = true; }));
  EXPECT_FALSE(carries([](std::u16string&, int&, char16_t&, int&, TMeasureOptions& options) { options.TabInt = 99; }));
  EXPECT_FALSE(carries([this](std::u16string&, int&, char16_t&, int&, TMeasureOptions&) {
    TFontSettings settings = monoSettings();
    settings.FontHeight = -17;
    FFonts.FontChanged(settings);
  }));
}

}  // namespace
}  // namespace wexo
