// The font family and size combos: the filters, the sizes of outline and bitmap families (and of
// a family nobody knows, worked out anew each time), choosing a family by name in any letter
// case, the partner's sizes following also while changes are not reported, and the lists
// following fonts installed and removed while the combos are open.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QSignalSpy>
#include <QStringList>

#include "../AppTestSupport.h"
#include "app/options/FontCombos.h"

namespace wexo {
namespace {

using namespace app;

// Feeds the combos from code and reads back their lists, current index and Changed signals. The
// first two tests call FontPassesOptions and FontSizesFrom with hand-made values, so they need no
// installed font; the others use FontCombosTest and real families. There SetFontSizesCombo joins a
// family combo to a size combo, and a choice in the first must refill the second without further
// calls. The number 23 that keeps coming back is the length of the fixed size list.
const QString kComboMonoFamily = QStringLiteral("DejaVu Sans Mono");
const QString kComboSansFamily = QStringLiteral("DejaVu Sans");

class FontCombosTest : public ::testing::Test {
protected:
  // The application object has to exist before QFontDatabase is asked for anything. A skip in
  // SetUp also keeps the test body from running.
  void SetUp() override {
    test::guiApplication();
    if (!QFontDatabase::families().contains(kComboMonoFamily) || !QFontDatabase::families().contains(kComboSansFamily)) {
      GTEST_SKIP() << "the DejaVu families are not installed";
    }
  }
};

TEST(FontListFilter, EachOptionKeepsOnlyTheFacesItNames) {
  // The last two flags agree with the foAnsiOnly and foOEMFontsOnly rows below; the first is what
  // foFixedPitchOnly asks for.
  const TSMFontFace outlineMono{QStringLiteral("M"), kTrueTypeFontType, true, true, false};
  const TSMFontFace bitmapSans{QStringLiteral("B"), kRasterFontType, false, true, false};
  const TSMFontFace terminal{QStringLiteral("T"), kRasterFontType, true, false, true};
  // Combined options must all be met: with foFixedPitchOnly | foNoOEMFonts, bitmapSans fails the
  // first and terminal, though its first flag is set, fails the second.
  const struct {
    TSMFontListOptions Options;
    bool Mono, Bitmap, Terminal;
  } cases[] = {
      {0, true, true, true},
      {foFixedPitchOnly | foNoOEMFonts, true, false, false},
      {foTrueTypeOnly, true, false, false},
      {foScalableOnly, true, false, false},
      {foAnsiOnly, true, true, false},
      {foOEMFontsOnly, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontPassesOptions(outlineMono, c.Options), c.Mono) << c.Options;
    EXPECT_EQ(FontPassesOptions(bitmapSans, c.Options), c.Bitmap) << c.Options;
    EXPECT_EQ(FontPassesOptions(terminal, c.Options), c.Terminal) << c.Options;
  }
}

TEST(FontSizeList, OutlineAndUnknownFamiliesOfferTheFixedSizesABitmapFamilyItsOwn) {
  const QStringList outline = FontSizesFrom(true, true, {});
  // Sizes 6 to 20 in steps of one give 15 entries, 22 to 36 in steps of two give 8 more, together
  // 23. The checks at 14 and 15 pin the place where the step changes.
  ASSERT_EQ(outline.size(), 23);
  EXPECT_EQ(outline.front(), QStringLiteral("6"));
  EXPECT_EQ(outline.at(14), QStringLiteral("20"));
  EXPECT_EQ(outline.at(15), QStringLiteral("22"));
  EXPECT_EQ(outline.back(), QStringLiteral("36"));
  EXPECT_EQ(FontSizesFrom(false, false, {}), outline);
  // The family's own sizes come back sorted, with the second 8 and the 0 dropped.
  EXPECT_EQ(FontSizesFrom(true, false, {12, 8, 10, 8, 0}), (QStringList{QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")}));
}

TEST_F(FontCombosTest, TheFixedPitchListHoldsOnlyFixedPitchFamilies) {
  TSMFontNamesCombo hex;
  hex.SetOptions(foFixedPitchOnly | foNoOEMFonts);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_GT(hex.count(), 0);
  for (int i = 0; i < hex.count(); ++i) EXPECT_TRUE(QFontDatabase::isFixedPitch(hex.itemText(i))) << hex.itemText(i).toStdString();
  EXPECT_GE(hex.findText(kComboMonoFamily), 0);
  EXPECT_LT(hex.findText(kComboSansFamily), 0);
  TSMFontNamesCombo all;
  EXPECT_GT(all.count(), hex.count());
}

TEST_F(FontCombosTest, ChoosingByNameIgnoresCaseAndTheSizesFollow) {
  TSMFontNamesCombo names;
  TSMFontSizesCombo sizes;
  names.SetFontSizesCombo(&sizes);
  QSignalSpy changed(&names, &TSMFontNamesCombo::Changed);

  // The lower-case name must select the entry, and FontName then returns the installed spelling,
  // not the text passed in.
  names.SetFontName(QStringLiteral("dejavu sans mono"));
  EXPECT_EQ(names.FontName(), kComboMonoFamily);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(names.FontTypeOf(names.currentIndex()), kTrueTypeFontType);
  EXPECT_EQ(sizes.FontName(), kComboMonoFamily);
  EXPECT_EQ(sizes.count(), 23);

  // A family that is not installed: nothing chosen, still reported once; the sizes are the
  // fixed list, not the answer for the family before.
  names.SetFontName(QStringLiteral("No Such Family"));
  EXPECT_EQ(names.currentIndex(), -1);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(sizes.count(), 23);

  // The same name again changes nothing.
  names.SetFontName(kComboSansFamily);
  names.SetFontName(kComboSansFamily);
  // One report for the sans family, none for its repetition, on top of the two before.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(FontCombosTest, ShownSizeStaysAcrossAFamilyChangeAndIsNotReported) {
  TSMFontNamesCombo names;
  TSMFontSizesCombo sizes;
  names.SetFontSizesCombo(&sizes);
  // The spy is in place before ShowSize, so neither that call nor the family change may emit.
  QSignalSpy sizeChanged(&sizes, &TSMFontSizesCombo::Changed);
  sizes.ShowSize(QStringLiteral("13"));
  names.SetFontName(kComboSansFamily);
  EXPECT_EQ(sizes.currentText(), QStringLiteral("13"));
  EXPECT_EQ(sizeChanged.count(), 0);
  // Stands in for typing into the edit field.
  sizes.setEditText(QStringLiteral("15"));
  EXPECT_EQ(sizeChanged.count(), 1) << "the user's own change is reported";
}

/** A bitmap font of one size (10 pixels), written here: a family no system has. */
QByteArray comboTestBitmapFont() {
  // The parts must agree with each other: 17 properties are listed, and ascent 8 plus descent 2
  // give the height of 10 that the glyph box repeats.
  QByteArray bdf =
      "STARTFONT 2.1\n"
      "FONT -wexo-WexoTestBitmap-Medium-R-Normal--10-100-75-75-C-60-ISO10646-1\n"
      "SIZE 10 75 75\n"
      "FONTBOUNDINGBOX 6 10 0 -2\n"
      "STARTPROPERTIES 17\n"
      "FAMILY_NAME \"WexoTestBitmap\"\nFOUNDRY \"wexo\"\nWEIGHT_NAME \"Medium\"\nSLANT \"R\"\n"
      "SETWIDTH_NAME \"Normal\"\nADD_STYLE_NAME \"\"\nPIXEL_SIZE 10\nPOINT_SIZE 100\nRESOLUTION_X 75\n"
      "RESOLUTION_Y 75\nSPACING \"C\"\nAVERAGE_WIDTH 60\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
      "FONT_ASCENT 8\nFONT_DESCENT 2\nDEFAULT_CHAR 65\n"
      "ENDPROPERTIES\n"
      "CHARS 1\n"
      "STARTCHAR A\n"
      "ENCODING 65\n"
      "SWIDTH 600 0\n"
      "DWIDTH 6 0\n"
      "BBX 6 10 0 -2\n"
      "BITMAP\n";
  // Each row is one hex byte, six pixels padded to eight bits: 84 is 10000100, the two outer
  // pixels, and FC sets all six. Ten rows fill the height of 10.
  for (const char* row : {"00", "30", "48", "84", "84", "FC", "84", "84", "00", "00"}) bdf += QByteArray(row) + "\n";
  bdf += "ENDCHAR\nENDFONT\n";
  return bdf;
}

TEST_F(FontCombosTest, FontsInstalledAndRemovedWhileOpenReachTheList) {
  const QString family = QStringLiteral("WexoTestBitmap");
  TSMFontNamesCombo names;
  TSMFontSizesCombo sizes;
  names.SetFontSizesCombo(&sizes);
  EXPECT_LT(names.findText(family), 0);
  // Installed only after both combos exist, and no events are processed before the list is asked
  // again.
  const int id = QFontDatabase::addApplicationFontFromData(comboTestBitmapFont());
  if (id < 0) GTEST_SKIP() << "bitmap fonts cannot be installed here";
  ASSERT_GE(names.findText(family), 0) << "an installed font joins the open list";
  names.SetFontName(family);
  EXPECT_EQ(names.FontName(), family);
  EXPECT_EQ(names.FontTypeOf(names.currentIndex()), kRasterFontType);
  // The expected number comes from Qt, not from a constant; the next check makes sure it is not
  // the fixed list.
  EXPECT_EQ(sizes.count(), QFontDatabase::pointSizes(family).size()) << "a bitmap family offers its own sizes";
  EXPECT_LT(sizes.count(), 23);

  // Created after the family was chosen, so it counts only what the removal causes.
  QSignalSpy changed(&names, &TSMFontNamesCombo::Changed);
  QFontDatabase::removeApplicationFont(id);
  EXPECT_LT(names.findText(family), 0);
  EXPECT_EQ(names.currentIndex(), -1);
  EXPECT_EQ(changed.count(), 1) << "the loss of the chosen family is reported";
  EXPECT_EQ(sizes.count(), 23) << "and the sizes are worked out anew";
}

}  // namespace
}  // namespace wexo
