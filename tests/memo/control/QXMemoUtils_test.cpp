// The editor unit's small routines: blanks and markers, colour blending and gradients,
// selection order, code-page strings, natural order and file sizes.
#include "memo/control/QXMemoUtils.h"
#include "memo/control/QXMemo.h"

#include "platform/qt/Bitmap.h"
#include "text/strings/QXUnicodeStrings.h"

#include "../../common/GuiApplication.h"
#include "../../common/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace wexo {
namespace {

using platform::qt::RGB;

// Positions count from 1. Space, tab and no-break space are blanks, so the three in front of x
// give 4. When only blanks remain, the result lies one past the end, and callers must check for
// that before reading the character.
TEST(MemoUtilsTest, SkipBlanksStopsAtTheFirstOtherCharacter) {
  EXPECT_EQ(SkipBlanks(u" \t\u00a0x", 1), 4);
  EXPECT_EQ(SkipBlanks(u"x  ", 1), 1);
  EXPECT_EQ(SkipBlanks(u"x  ", 2), 4);  // Length + 1
  EXPECT_EQ(SkipBlanks(u"", 1), 1);
  EXPECT_EQ(SkipBlanks(u"  a", 0), 3);  // before the start counts from the start
}

// Index counts from 1, and the marker must end within LineLen: "bc" at 2 needs three characters
// and fails when LineLen is 2. With Case set the comparison is exact; without it both sides are
// lowered first. An empty marker matches nothing.
TEST(MemoUtilsTest, MatchMarkerAtComparesWithinTheRow) {
  struct Case {
    std::u16string_view Marker, Line;
    int Index, LineLen;
    bool Case, Expected;
  };
  const Case cases[] = {
      {u"<!--", u"a<!--b", 2, 6, true, true},
      {u"<!--", u"a<!--b", 1, 6, true, false},
      {u"END", u"x end", 3, 5, false, true},
      {u"END", u"x end", 3, 5, true, false},
      {u"\u00c4BC", u"\u00e4bc", 1, 3, false, true},  // the system's lower-case mapping
      {u"", u"abc", 1, 3, true, false},
      {u"abcd", u"abc", 1, 3, true, false},            // longer than the row
      {u"bc", u"abc", 3, 3, true, false},              // runs past LineLen
      {u"bc", u"abc", 2, 2, true, false},              // LineLen cuts the row
      {u"ab", u"ab", 1, 50, true, true},               // a LineLen past the text is the text's
      {u"ab", u"ab", 0, 2, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchMarkerAt(c.Marker, c.Line, c.Index, c.LineLen, c.Case), c.Expected)
        << std::string(c.Marker.begin(), c.Marker.end()) << " at " << c.Index;
}

// Index is the place of the word, not of the blanks in front of it: in "x  end;" the e is
// character 4. The blanks of the marker are then checked backwards from there, and one more or one
// fewer is a mismatch.
TEST(MemoUtilsTest, BlockMarkerWithLeadingSpacesNeedsExactlyThatManyBefore) {
  struct Case {
    std::u16string_view Line;
    int Index;
    bool Expected;
  };
  const Case cases[] = {
      {u"x  end;", 4, true},    // two spaces before
      {u"  end;", 3, true},     // two spaces at the row start
      {u"  end", 3, true},      // the word ends the row
      {u"x   end;", 5, false},  // three spaces
      {u"x end;", 3, false},    // one space
      {u"x  enD;", 4, false},   // exact comparison
      {u"x  en", 4, false},     // the rest does not fit
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchBlockMarker(u"  end", c.Line, c.Index, static_cast<int>(c.Line.size())), c.Expected)
        << std::string(c.Line.begin(), c.Line.end());
  // A marker without leading blanks puts no condition on what stands before it, so the two spaces
  // here do no harm.
  EXPECT_TRUE(MatchBlockMarker(u"end", u"  end", 3, 5));
  EXPECT_FALSE(MatchBlockMarker(u"end", u"  end", 2, 5));
  EXPECT_FALSE(MatchBlockMarker(u"", u"abc", 1, 3));
  // The row length passed in decides, not the text: with length 0 there is nothing to match.
  EXPECT_FALSE(MatchBlockMarker(u" a", u"a", 1, 0));
  EXPECT_FALSE(MatchBlockMarker(u"a", u"a", 0, 1));
}

// The percentage is the share of the first colour. It becomes an alpha of 0 to 255, and each
// channel is second + floor((first - second) x alpha / 256). For 80 % alpha is 204, and the red
// channel gives 120 + floor(135 x 204 / 256) = 227.
TEST(MemoUtilsTest, BlendingMixesChannelsByAlpha) {
  test::guiApplication();
  const TColor white = RGB(255, 255, 255);
  const TColor black = RGB(0, 0, 0);
  EXPECT_EQ(BlendColorsByPercent(white, RGB(120, 140, 180), 80), RGB(227, 231, 239));
  // Dividing by 256 while alpha ends at 255 means that even 100 % falls one short of the first
  // colour: 255 x 255 / 256 = 254.004.
  EXPECT_EQ(BlendColorsByPercent(white, black, 100), RGB(254, 254, 254));
  EXPECT_EQ(BlendColorsByPercent(white, black, 0), black);
  EXPECT_EQ(BlendColorsByPercent(white, black, 50), RGB(127, 127, 127));  // alpha 128 (127.5 to even)
  EXPECT_EQ(BlendColorsByPercent(white, black, 10), RGB(25, 25, 25));     // alpha 26 (25.5 to even)
  EXPECT_EQ(BlendColorsByPercent(white, black, 90), RGB(229, 229, 229));  // alpha 230 (229.5 to even)
  EXPECT_EQ(BlendColorsByPercent(white, black, 130), RGB(254, 254, 254));  // clamped to 100
  EXPECT_EQ(BlendColorsByPercent(white, black, -5), black);
  EXPECT_EQ(BlendColorsByAlpha(black, white, 128), RGB(127, 127, 127));  // 255 + floor(-127.5)
  // Equal colours have no difference to scale, so they come back unchanged whatever the alpha.
  EXPECT_EQ(BlendColorsByAlpha(RGB(10, 20, 30), RGB(10, 20, 30), 77), RGB(10, 20, 30));
  // The low byte of 256 is 0, which gives the second colour in full, not the first.
  EXPECT_EQ(BlendColorsByAlpha(white, black, 256), black);  // taken as a byte
  // System colours are resolved first.
  EXPECT_EQ(BlendColorsByPercent(platform::qt::clHighlight, black, 100),
            BlendColorsByPercent(platform::qt::colorToRGB(platform::qt::clHighlight), black, 100));
}

// From level 2 on the colours repeat every four levels up to 9: 2 and 6, 3 and 7, 4 and 8, 5 and
// 9. Level 1 breaks the pattern with a colour of its own. Levels -1 to -3 have their own entries,
// and -4 and 10 fall to the blue used outside the table.
TEST(MemoUtilsTest, IndentGuideColoursByLevel) {
  struct Case {
    int Level;
    TColor Color;
  };
  const Case cases[] = {{-3, RGB(255, 0, 0)},     {-2, RGB(255, 140, 0)},  {-1, RGB(0, 191, 255)},
                        {0, RGB(34, 139, 34)},    {4, RGB(34, 139, 34)},   {8, RGB(34, 139, 34)},
                        {1, RGB(147, 112, 219)},  {2, RGB(255, 140, 0)},   {6, RGB(255, 140, 0)},
                        {3, RGB(65, 105, 225)},   {7, RGB(65, 105, 225)},  {5, RGB(106, 90, 205)},
                        {9, RGB(106, 90, 205)},   {10, RGB(0, 0, 255)},    {-4, RGB(0, 0, 255)}};
  for (const Case& c : cases) EXPECT_EQ(IndentGuideColor(c.Level), c.Color) << c.Level;
}

// With the last argument true, columns and rows are ordered separately, giving the corners of a
// block. With false the points are swapped only as whole pairs, by row and then by column.
TEST(MemoUtilsTest, SelectionPointsAreOrdered) {
  int x1 = 5, y1 = 3, x2 = 2, y2 = 3;
  OrderSelectionPoints(x1, y1, x2, y2, false);
  // The extra parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{2, 3, 5, 3}));
  x1 = 5, y1 = 1, x2 = 2, y2 = 4;
  OrderSelectionPoints(x1, y1, x2, y2, true);
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{2, 1, 5, 4}));
  x1 = 5, y1 = 1, x2 = 2, y2 = 4;
  OrderSelectionPoints(x1, y1, x2, y2, false);  // a stream selection keeps its columns
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{5, 1, 2, 4}));
  x1 = 2, y1 = 6, x2 = 7, y2 = 1;
  OrderSelectionPoints(x1, y1, x2, y2, true);
  // Only the rows change places here, because the columns 2 and 7 are already in order.
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{2, 1, 7, 6}));
  int a = 1, b = 2;
  SwapIntegers(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

// The right and bottom edges count as inside, unlike the usual half-open rectangle, so (30, 40) is
// a hit and only (31, 40) falls outside.
TEST(MemoUtilsTest, PointInRectIncludesAllFourEdges) {
  const platform::TRect r{10, 20, 30, 40};
  EXPECT_TRUE(PointInRect({10, 20}, r));
  EXPECT_TRUE(PointInRect({30, 40}, r));
  EXPECT_FALSE(PointInRect({31, 40}, r));
  EXPECT_FALSE(PointInRect({10, 19}, r));
}

// For leading blanks the flag decides whether a tab is removed or stops the trimming. Trailing
// trimming has no such flag: it stops at a tab, so " x\t" keeps its tab as well as its leading
// space.
TEST(MemoUtilsTest, TrimmingTreatsTabsAsAsked) {
  EXPECT_EQ(TrimLeadingBlanks(u" \u00a0\tx ", false), u"\tx ");
  EXPECT_EQ(TrimLeadingBlanks(u" \u00a0\tx ", true), u"x ");
  EXPECT_EQ(TrimTrailingBlanks(u" x\t \u00a0"), u" x\t");
  EXPECT_EQ(TrimTrailingBlanks(u"   "), u"");
}

// Digits are compared as whole numbers, so 2 comes before 10. Character by character, the 1 of
// "a10" would sort first.
TEST(MemoUtilsTest, NaturalOrderComparesNumbersByValue) {
  EXPECT_LT(CompareStringsLogical(u"a2", u"a10"), 0);
  EXPECT_GT(CompareStringsLogical(u"a10", u"a2"), 0);
  EXPECT_EQ(CompareStringsLogical(u"abc", u"abc"), 0);
  TElWideStringList list;
  list.Add(u"item10");
  list.Add(u"item9");
  // This overload takes two indexes into the list and compares the items there. An index past the
  // end gives 0, the same answer as for equal items.
  EXPECT_GT(CompareStringsLogical(list, 0, 1), 0);
  EXPECT_LT(CompareStringsLogical(list, 1, 0), 0);
  EXPECT_EQ(CompareStringsLogical(list, 0, 7), 0);  // no such item
}

TEST(MemoUtilsTest, CodePageStrings) {
  EXPECT_EQ(UnicodeToCodePageString(u"", 1252), "");
  EXPECT_EQ(UnicodeToCodePageString(u"caf\u00e9", 1252), "caf\xe9");
  // Only the low 16 bits of the code page are used, so the added 0x10000 drops out and 1251 is
  // left.
  EXPECT_EQ(UnicodeToCodePageString(u"\u0416", 1251 + 0x10000), "\xc6");  // taken as 16 bits
  std::u16string dest = u"kept";
  // Empty input returns 0 and leaves the destination as it was, so a caller has to look at the
  // count before using the text.
  EXPECT_EQ(CodePageToUnicodeString("", dest, 1252), 0);
  EXPECT_EQ(dest, u"kept");
  // The result is the number of characters written, and the old text is replaced, not extended.
  EXPECT_EQ(CodePageToUnicodeString("\xc6\xe0", dest, 1251), 2);
  EXPECT_EQ(dest, u"\u0416\u0430");
}

// The folder is shared by the whole process and outlives the test, so the value is reset at the
// end to keep it from reaching other tests.
TEST(MemoUtilsTest, DataFolderIsShared) {
  SetMemoDataFolder(u"/tmp/wexo-data");
  EXPECT_EQ(GetMemoDataFolder(), u"/tmp/wexo-data");
  SetMemoDataFolder(u"");
  EXPECT_EQ(GetMemoDataFolder(), u"");
}

// The creating function, the free setter and the editor class's static getter work on one and the
// same value. Setting it later also changes what the class reports, although an editor already
// exists.
TEST(MemoUtilsTest, TheDataFolderIsTheOneEditorsAreCreatedWith) {
  test::guiApplication();
  const std::unique_ptr<TQXMemo> memo(TQXMemo::CreateAndSetDataFolder(nullptr, u"/tmp/wexo-created"));
  EXPECT_EQ(GetMemoDataFolder(), u"/tmp/wexo-created");
  SetMemoDataFolder(u"/tmp/wexo-set");
  EXPECT_EQ(TQXCustomMemo::DataFolder(), u"/tmp/wexo-set");
  SetMemoDataFolder(u"");
}

TEST(MemoUtilsTest, FileSizeOfALargeSparseFile) {
  test::TemporaryFolder folder;
  const std::string path = folder.path() + "/big.bin";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extending the file this way makes it large without filling the disk. The size is above 4 GiB
  // on purpose: cut to 32 bits, it would come back as 1073741824.
  ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);  // 5 GiB, no blocks written
  ::close(fd);
  EXPECT_EQ(GetFileSizeByName(std::u16string(path.begin(), path.end())), 5368709120LL);
  const std::string small = folder.path() + "/small.txt";
  // The stream is a temporary, so it is closed and its five bytes are written out by the end of
  // this statement, before the size is asked for.
  std::ofstream(small) << "12345";
  EXPECT_EQ(GetFileSizeByName(std::u16string(small.begin(), small.end())), 5);
  // A missing file, a folder and an empty name share the answer -1, which cannot be mistaken for
  // the size of a real file.
  EXPECT_EQ(GetFileSizeByName(u"/no/such/file"), -1);
  const std::string dir = folder.path();
  EXPECT_EQ(GetFileSizeByName(std::u16string(dir.begin(), dir.end())), -1);
  EXPECT_EQ(GetFileSizeByName(u""), -1);
}

// The step is the colour difference divided by the number of bands: 200 / 4 = 50 for red. The last
// band has index 3 and ends at 150, so the target colour itself is not reached.
TEST(MemoUtilsTest, GradientBandsStepFromOneColourToTheOther) {
  test::guiApplication();
  platform::qt::TBitmap bitmap(40, 10);
  // The white ground makes a band that was left undrawn stand out, since white is none of the
  // expected colours.
  bitmap.Canvas().Brush().Color = RGB(255, 255, 255);
  bitmap.Canvas().FillRect({0, 0, 40, 10});
  DrawGradientRect(bitmap.Canvas(), RGB(0, 0, 0), RGB(200, 100, 40), 4, {0, 0, 40, 10}, true);
  // Converts the stored pixel back to a TColor, so that it can be compared with RGB values.
  const auto at = [&bitmap](int x, int y) { return platform::qt::fromPixel(bitmap.ScanLine(y)[x]); };
  // Four bands of 10 pixels; band i has from + round(step × i), step (50, 25, 10).
  EXPECT_EQ(at(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(at(10, 5), RGB(50, 25, 10));
  EXPECT_EQ(at(25, 9), RGB(100, 50, 20));
  EXPECT_EQ(at(39, 9), RGB(150, 75, 30));
  // Vertical, with Bands 0 counted as one band of the start colour.
  DrawGradientRect(bitmap.Canvas(), RGB(9, 9, 9), RGB(200, 200, 200), 0, {0, 0, 40, 10}, false);
  EXPECT_EQ(at(20, 9), RGB(9, 9, 9));
  // More bands than pixels: every band is drawn inside the rectangle.
  DrawGradientRect(bitmap.Canvas(), RGB(0, 0, 0), RGB(255, 0, 0), 100, {0, 0, 40, 10}, true);
  // Red is the low byte, so the mask looks at green and blue only. A pixel the bands had missed
  // would still hold the 9s of the fill before and fail.
  EXPECT_EQ(at(39, 0) & 0xFFFF00, 0);
}

}  // namespace
}  // namespace wexo
