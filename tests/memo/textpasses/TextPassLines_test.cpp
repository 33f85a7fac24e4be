// The text passes on one line: tabs and spaces, trailing white space, zero-width and listed
// characters, inserted text with numbering, and the aligned rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/textpasses/TextPassLines.h"

namespace wexo::textpass {
namespace {

// One row of the tab table. The loop picks the call from mode and compares the output only when
// changed is true, so a row with changed false checks just the returned flag.
struct TabCase {
  const char* name;
  std::u16string line;
  int mode;  // 0 tabs to spaces, 1 spaces to tabs, 2 leading spaces to tabs
  std::u16string expected;  // "" with changed false: the line stays
  bool changed;
};

TEST(TextPassLinesTest, TabsAndSpacesAtTabSizeFour) {
  const std::vector<TabCase> cases = {
      {"a tab after two characters fills to the stop", u"ab\tc", 0, u"ab  c", true},
      {"a tab at a stop is a whole stop", u"\tx\t", 0, u"    x   ", true},
      {"no tab: unchanged", u"a b", 0, u"", false},
      {"eight leading spaces become two tabs", u"        x", 1, u"\t\tx", true},
      {"a single space before a stop stays", u"abc x", 1, u"", false},
      {"shorter than one tab size stays", u"   ", 1, u"", false},
      {"a run inside the text", u"ab      x", 1, u"ab\t\tx", true},
      {"a tab but no convertible run", u"\t  x", 1, u"", false},
      {"a run that does not reach the stop stays", u"a  ", 1, u"", false},
      {"leading only: the later tab comes out as spaces", u"    x\ty", 2, u"\tx   y", true},
      {"leading only: spaces after the text stay", u"x       y", 2, u"", false},
      {"leading only: a short rest of the leading spaces stays", u"      x", 2, u"\t  x", true},
      {"a bar and a colon are only characters", u"|:\t", 0, u"|:  ", true},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out;
    // Modes 1 and 2 differ only in the third argument. With it true, "    x\ty" turns its four
    // leading spaces into one tab; x then stands in column 4, so the later tab fills columns 5 to
    // 7 with three spaces.
    const bool changed = c.mode == 0 ? TabsToSpaces(c.line, 4, out) : SpacesToTabs(c.line, 4, c.mode == 2, out);
    EXPECT_EQ(changed, c.changed);
    if (c.changed) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(TextPassLinesTest, TrailingWhiteSpaceCountsUnicodeSeparatorsAndStopsAtText) {
  // The result is the index where the trailing run begins, which is also the length to keep: the
  // full size when there is nothing to trim, 0 when the whole line is blank.
  EXPECT_EQ(TrailingWhiteSpaceStart(u"ab \t\u00A0\u2003\u2028\u0085 "), 2u);
  EXPECT_EQ(TrailingWhiteSpaceStart(u"ab"), 2u);
  EXPECT_EQ(TrailingWhiteSpaceStart(u"  "), 0u);
  EXPECT_EQ(TrailingWhiteSpaceStart(u"a\u200B"), 2u) << "a zero width space is not white space";
}

TEST(TextPassLinesTest, CharacterRemovalAndTheZeroWidthReport) {
  std::u16string out;
  EXPECT_TRUE(RemoveZeroWidth(u"a\u200Bb\u200C\u200D\uFEFFc", out));
  EXPECT_EQ(out, u"abc");
  EXPECT_FALSE(RemoveZeroWidth(u"abc", out));
  EXPECT_TRUE(RemoveCharacter(u"a\u00A0b\u00A0", u'\u00A0', out));
  EXPECT_EQ(out, u"ab");

  TZeroWidthCounts counts{};
  CountZeroWidth(u"\uFEFFx\uFEFF", counts);
  EXPECT_EQ(ZeroWidthReport(counts), u"2 * [#65279]\r\n");
  // Counts add up across calls on the same struct: the two U+FEFF (65279) from the first call are
  // still reported beside the new U+200B (8203). Characters with a zero count get no row.
  CountZeroWidth(u"\u200B", counts);
  EXPECT_EQ(ZeroWidthReport(counts), u"1 * [#8203]\r\n2 * [#65279]\r\n");
  EXPECT_EQ(ZeroWidthReport(TZeroWidthCounts{}), u"");

  char16_t c = 0;
  EXPECT_TRUE(ParseCharacterCode(u"160", c));
  EXPECT_EQ(c, u'\u00A0');
  EXPECT_TRUE(ParseCharacterCode(u" 8203 ", c));
  EXPECT_EQ(c, u'\u200B');
  // 65536 is one more than a char16_t can hold, and "1 2" shows that blanks are accepted around
  // the digits but not between them.
  for (const std::u16string bad : {u"x", u"", u"12a", u"65536", u"-1", u"1 2"}) {
    EXPECT_FALSE(ParseCharacterCode(bad, c)) << std::string(bad.begin(), bad.end());
  }
}

TEST(TextPassLinesTest, InsertedTextAndNumbering) {
  const TNumberTemplate numbers = ParseNumberTemplate(u"Item 10. ");
  EXPECT_EQ(numbers.Prefix, u"Item ");
  EXPECT_EQ(numbers.First, 10);
  EXPECT_EQ(numbers.Suffix, u". ");
  EXPECT_EQ(ParseNumberTemplate(u"# ").First, 0);

  std::u16string out;
  TInsertTextSettings numbered;
  numbered.Start = u"Item 10. ";
  numbered.Increment = 5;
  numbered.End = u";";  // not appended while numbering
  // The number is written as passed: 15 is First 10 plus one Increment of 5, and the increment is
  // not added again here.
  InsertIntoLine(u"x", numbered, numbers, 15, out);
  EXPECT_EQ(out, u"Item 15. x");

  TInsertTextSettings plain;
  plain.Start = u"// ";
  plain.End = u" <";
  plain.NonBlankStart = true;
  InsertIntoLine(u"  \tcode", plain, {}, 0, out);
  EXPECT_EQ(out, u"  \t// code <");
  // Start goes in before the last of the three blanks, which gives two spaces, "// ", the
  // remaining space and then " <".
  InsertIntoLine(u"   ", plain, {}, 0, out);
  EXPECT_EQ(out, u"  //   <") << "the scan stops at the last character";
  plain.NonBlankStart = false;
  plain.TrimStart = true;
  plain.TrimEnd = true;
  // Trimming takes spaces and no-break spaces from both ends but stops at the tab after "a".
  InsertIntoLine(u"\u00A0 a\t \u00A0", plain, {}, 0, out);
  EXPECT_EQ(out, u"// a\t <") << "tabs stay";
}

TEST(TextPassLinesTest, AlignedRows) {
  EXPECT_EQ(AlignRow(u"  \u00A0\tab  ", TAlign::Left, 2, 80), u"  \tab  ");
  EXPECT_EQ(AlignRow(u"  ab  ", TAlign::Right, 0, 6), u"    ab");
  // Of the 7 - 2 = 5 free cells, half rounded down go in front, and none are filled behind.
  EXPECT_EQ(AlignRow(u"ab", TAlign::Center, 0, 7), u"  ab");
  const std::u16string ninety(90, u'x');
  EXPECT_EQ(AlignRow(u"  " + ninety + u" ", TAlign::Right, 0, 80), ninety) << "only trimmed";
}

}  // namespace
}  // namespace wexo::textpass
