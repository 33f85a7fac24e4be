// Re-flow, "<br />" lines, tag stripping, the path at a column and link paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/markup/TextMarkup.h"

namespace wexo::markup {
namespace {

// A monospace measure of 10 pixels per cell.
TReflowMeasure CellMeasure() {
  TReflowMeasure measure;
  measure.TabSize = 4;
  measure.Fit = [](std::u16string_view text, int pixels) { return std::min(static_cast<int>(text.size()), std::max(pixels, 0) / 10); };
  return measure;
}

TEST(TextMarkup, ReflowCutsAfterBreaksWithinFifteenCharacters) {
  const TReflowMeasure measure = CellMeasure();
  struct TCase {
    std::u16string_view Text;
    int Cells;
    std::size_t Piece;
  };
  const TCase cases[] = {
      {u"aaaa bbbb cccc dddd", 10, 10},         // cut after the space, which hangs
      {u"aaaa bbbb    cccc", 10, 13},           // and after the blanks that follow it
      {u"aaaa,bbbbbbbbbbbbb", 10, 5},           // after a break character other than a blank
      {u"short", 10, 5},                        // fits whole
      {std::u16string_view(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 20, 6},   // no break: 15 before the fit
      {std::u16string_view(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 10, 30},  // fit of 15 or fewer: all of it
      {u"a\tbbbbbbbbbbbbbbbbbbbbbbbbb", 4, 2},  // the tab measures to the next stop
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    EXPECT_EQ(ReflowPieceLength(c.Text, c.Cells * 10, measure), c.Piece);
  }
}

TEST(TextMarkup, BlockAndParagraphReflow) {
  const TReflowMeasure measure = CellMeasure();
  EXPECT_EQ(ReformatBlockText(u"aaaa  bbbb\r\ncccc\tdddd", 2, 100, measure), u"  aaaa bbbb \r\n  cccc dddd");
  EXPECT_EQ(NormalizeSpaces(u"   a   b  "), u"a b ");
  const std::vector<std::u16string_view> rows{u"one two", u"three  \u00A0", u"", u"four   five", u"  "};
  EXPECT_EQ(ReformatParagraphRows(rows, 0, 1000, 40, false, false, measure), u"one two three\r\n\r\nfour five\r\n");
  EXPECT_EQ(ReformatParagraphRows(rows, 0, 1000, 40, true, false, measure), u"\tone two three\r\n\r\n\tfour five\r\n");
  // Following lines indented by a tab, their budget one tab narrower.
  const std::vector<std::u16string_view> para{u"aaaa bbbb cccc dddd eeee"};
  EXPECT_EQ(ReformatParagraphRows(para, 0, 100, 40, false, true, measure), u"aaaa bbbb \r\n\tcccc \r\n\tdddd \r\n\teeee");
}

TEST(TextMarkup, LineBreaksAndTags) {
  EXPECT_EQ(AddHtmlLineBreaks(u"x\r\ny", false), u"x<br />\r\ny<br />");
  EXPECT_EQ(AddHtmlLineBreaks(u"x\ny\r\n", true), u"x<br />\r\ny<br />\r\n");
  EXPECT_EQ(AddHtmlLineBreaks(u"", false), u"<br />");
  EXPECT_EQ(StripTags(u"a<b\r\nc>d", false), u"a\r\nd");
  EXPECT_EQ(StripTags(u"<p>Hi <b>you</b></p>\r\n", true), u"Hi you\r\n");
  EXPECT_EQ(StripTags(u"1 > 0 <i", false), u"1 > 0 ");
}

TEST(TextMarkup, PathAtColumn) {
  const std::u16string_view row = u"see /my files/read me.txt; more";
  const int inRead = static_cast<int>(row.find(u"read")) + 1;
  EXPECT_EQ(PathAtColumn(row, inRead), u"see /my files/read me.txt");
  EXPECT_EQ(PathAtColumn(u"open(\"src/a.cpp\")", 8), u"src/a.cpp");
  EXPECT_EQ(PathAtColumn(u"no dot here", 3), u"");
  EXPECT_EQ(PathAtColumn(u"a.txt", 5), u"");
  const std::u16string longRow = std::u16string(5000, u'a') + u".txt";
  EXPECT_EQ(PathAtColumn(longRow, 10), u"");
}

TEST(TextMarkup, RelativeLinkPaths) {
  EXPECT_EQ(RelativeLinkPath(u"/home/u/site/img/a.png", u"/home/u/site"), u"img/a.png");
  EXPECT_EQ(RelativeLinkPath(u"/home/u/other/b.png", u"/home/u/site"), u"../other/b.png");
  // Normalised, not cut at the first "..".
  EXPECT_EQ(RelativeLinkPath(u"/home/u/site/x/../y/c.png", u"/home/u/site"), u"y/c.png");
  EXPECT_EQ(RelativeLinkPath(u"/home/u/c.png", u""), u"/home/u/c.png");
  EXPECT_EQ(HtmlEscaped(u"a\"b<&>"), u"a&quot;b&lt;&amp;&gt;");
}

}  // namespace
}  // namespace wexo::markup
