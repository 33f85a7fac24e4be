// The column commands' text work without an editor: number formats and their padding, the
// reading of column numbers, and field alignment.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/columns/ColumnText.h"

namespace wexo::testing {
namespace {

using Rows = std::vector<std::u16string>;

// Tables of inputs and expected results drive the column functions directly, with no editor behind
// them. Numbers are first formatted singly, then as runs padded to a common width; column lines
// are read singly, then summed into statistics. The alignment tests pass rows that AlignColumns
// changes in place, first with character counts as widths and later with a caller's measuring
// function.
TEST(ColumnNumbersTest, FormatsOfSingleValues) {
  struct Case {
    long long value;
    TNumberFormat format;
    bool lower;
    const char16_t* text;
  };
  // Letters have no zero digit: 26 is Z, 27 is AA, and 702 = 26 * 26 + 26 is the last two-letter
  // value, ZZ. Roman numbers repeat M beyond 3999, and zero, negative and very large values give
  // an empty text. Decimal takes zero and negatives as they are.
  const Case cases[] = {
      {1, TNumberFormat::Roman, false, u"I"},        {4, TNumberFormat::Roman, false, u"IV"},
      {1994, TNumberFormat::Roman, false, u"MCMXCIV"}, {4000, TNumberFormat::Roman, false, u"MMMM"},
      {9, TNumberFormat::Roman, true, u"ix"},        {0, TNumberFormat::Roman, false, u""},
      {-3, TNumberFormat::Roman, false, u""},        {1, TNumberFormat::Letters, false, u"A"},
      {26, TNumberFormat::Letters, false, u"Z"},     {27, TNumberFormat::Letters, false, u"AA"},
      {52, TNumberFormat::Letters, false, u"AZ"},    {53, TNumberFormat::Letters, false, u"BA"},
      {702, TNumberFormat::Letters, false, u"ZZ"},   {703, TNumberFormat::Letters, true, u"aaa"},
      {0, TNumberFormat::Letters, false, u""},       {-7, TNumberFormat::Decimal, false, u"-7"},
      {0, TNumberFormat::Decimal, false, u"0"},     {1000000000, TNumberFormat::Roman, false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.format, c.lower), c.text) << c.value;
  }
}

// The width comes from the longest text of the run, not from the last one: from 8 on, VIII is
// wider than the IX and X after it.
TEST(ColumnNumbersTest, RunsArePaddedToTheWidest) {
  struct Case {
    TNumberOptions options;
    int count;
    Rows texts;
  };
  // The last two flags put the padding in front and make it zeros. Zeros go in front of Roman
  // numbers too (00IX), but after a minus sign: with a width of 3, -5 becomes -05.
  const Case cases[] = {
      {{8, 1, TNumberFormat::Decimal, false, true, false}, 5, {u" 8", u" 9", u"10", u"11", u"12"}},
      {{8, 1, TNumberFormat::Decimal, false, true, true}, 3, {u"08", u"09", u"10"}},
      {{8, 1, TNumberFormat::Decimal, false, false, false}, 3, {u"8 ", u"9 ", u"10"}},
      {{8, 1, TNumberFormat::Roman, false, true, true}, 3, {u"VIII", u"00IX", u"000X"}},
      {{25, 1, TNumberFormat::Letters, false, false, false}, 3, {u"Y ", u"Z ", u"AA"}},
      {{25, 1, TNumberFormat::Letters, true, false, false}, 4, {u"y ", u"z ", u"aa", u"ab"}},
      {{1, 1, TNumberFormat::Roman, true, false, false}, 5, {u"i  ", u"ii ", u"iii", u"iv ", u"v  "}},
      {{0, 1, TNumberFormat::Roman, false, false, false}, 2, {u" ", u"I"}},
      {{-1, 1, TNumberFormat::Decimal, false, true, true}, 3, {u"-1", u"00", u"01"}},
      {{-10, 5, TNumberFormat::Decimal, false, true, true}, 2, {u"-10", u"-05"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberTexts(c.options, c.count), c.texts) << c.options.StartAt;
  }
  // A count of zero gives no texts, whatever the options.
  EXPECT_TRUE(NumberTexts({}, 0).empty());
}

TEST(ColumnStatisticsTest, LinesAreReadWithTheSeparator) {
  struct Case {
    const char16_t* line;
    char16_t separator;
    bool read;
    double value;
  };
  // A lone comma or point is the decimal sign whichever separator is passed, so "2,5" reads as 2.5
  // with a point. Two signs in one line, as in "1,234.5" or "1.2.3", are refused. Words around the
  // number are skipped, and U+2212 counts as a minus.
  const Case cases[] = {
      {u"10", u'.', true, 10},       {u"  2,5 ", u'.', true, 2.5}, {u"1.5", u',', true, 1.5},
      {u"2,5", u',', true, 2.5},     {u"1,234.5", u',', false, 0}, {u"1,234.5", u'.', false, 0},
      {u"total", u'.', false, 0},    {u"-4", u'.', true, -4},      {u"\u22125", u'.', true, -5},
      {u"$ 12.50 EUR", u'.', true, 12.5}, {u"x-3y", u'.', true, -3}, {u"", u'.', false, 0},
      {u".", u'.', false, 0},        {u"1.2.3", u'.', false, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(ReadColumnNumber(c.line, c.separator, value), c.read) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)).size();
    // After a refusal the value is not checked, so callers should go by the result alone.
    if (c.read) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

TEST(ColumnStatisticsTest, FiguresKeepSignsAndSkipWords) {
  // The line "total" counts neither in the sum nor in the number of values, so the average is 30 /
  // 2 and not 30 / 3.
  TColumnStat s = ColumnStatistics(u"10\r\n20\r\ntotal", u'.');
  EXPECT_EQ(s.nNr, 2);
  EXPECT_DOUBLE_EQ(s.nSum, 30);
  EXPECT_DOUBLE_EQ(s.nMin, 10);
  EXPECT_DOUBLE_EQ(s.nMax, 20);
  EXPECT_DOUBLE_EQ(s.nAverage, 15);
  s = ColumnStatistics(u"1,5\r\n2,5", u'.');
  EXPECT_DOUBLE_EQ(s.nSum, 4);
  EXPECT_DOUBLE_EQ(s.nAverage, 2);
  // Signs count and the average does not depend on the sum's sign.
  s = ColumnStatistics(u"-5\n3", u'.');
  EXPECT_DOUBLE_EQ(s.nSum, -2);
  EXPECT_DOUBLE_EQ(s.nMin, -5);
  EXPECT_DOUBLE_EQ(s.nMax, 3);
  EXPECT_DOUBLE_EQ(s.nAverage, -1);
  s = ColumnStatistics(u"", u'.');
  // With no values the average is 0 instead of the result of dividing by zero.
  EXPECT_EQ(s.nNr, 0);
  EXPECT_DOUBLE_EQ(s.nAverage, 0);
}

// Builds options for a delimiter and a step, leaving the other fields at their defaults; the cases
// switch on tabs or removal afterwards.
TAlignOptions Spaces(std::u16string del, int size) {
  TAlignOptions o;
  o.Delimiter = std::move(del);
  o.Size = size;
  return o;
}

TEST(AlignColumnsTest, FieldsLineUpAtEveryDelimiter) {
  struct Case {
    Rows rows;
    TAlignOptions options;
    Rows aligned;
  };
  TAlignOptions tabs = Spaces(u",", 4);
  tabs.UseTabs = true;
  tabs.TabSize = 4;
  TAlignOptions removed = Spaces(u",", 2);
  removed.RemoveDelimiter = true;
  TAlignOptions blank = Spaces(u" ", 1);
  // A field starts at the next multiple of Size strictly beyond the widest text before it,
  // delimiter included. In the first case "aaaaaa," is 7 wide, so b goes to column 8 in both rows.
  // In the second "aaa," is 4 wide and the step 2, so the field goes to 6, because 4 would leave
  // no gap.
  const Case cases[] = {
      {{u"a,b", u"aaaaaa,b"}, Spaces(u",", 4), {u"a,      b", u"aaaaaa, b"}},
      {{u"a,bb,c", u"aaa,b,c"}, Spaces(u",", 2), {u"a,    bb, c", u"aaa,  b,  c"}},
      {{u"a,b", u"aaaaaa,b"}, tabs, {u"a,\t\tb", u"aaaaaa,\tb"}},
      {{u"a,bb,c", u"aaa,b,c"}, removed, {u"a   bb  c", u"aaa b   c"}},
      // Taken-out delimiters leave tab pads lined up too.
      {{u"a,bb,c", u"aaa,b,c"}, [] {
         TAlignOptions o = Spaces(u",", 4);
         o.UseTabs = true;
         o.RemoveDelimiter = true;
         o.TabSize = 4;
         return o;
       }(), {u"a\tbb\tc", u"aaa\tb\tc"}},
      // The first character is never a delimiter; the row without one stays.
      {{u",x", u"ab,c"}, Spaces(u",", 2), {u",x", u"ab, c"}},
      // Several blanks are one delimiter; blanks at the end are none.
      {{u"a    b", u"ccc d  "}, blank, {u"a     b", u"ccc   d  "}},
      // Later rows take the first row's indentation; tabs are expanded in space mode.
      {{u"  a,b", u"\tcc,d", u"e,f"}, Spaces(u",", 2), {u"  a,  b", u"  cc, d", u"e,    f"}},
      // Tab delimiters with tab pads: the pads are never taken for further delimiters.
      {{u"a\tb\tc", u"aaaaa\tb\tc"}, [] {
         TAlignOptions o = Spaces(u"\t", 4);
         o.UseTabs = true;
         o.TabSize = 4;
         return o;
       }(), {u"a\t\t\tb\t\tc", u"aaaaa\t\tb\t\tc"}},
  };
  for (const Case& c : cases) {
    // AlignColumns works in place, so it gets a copy and the case keeps its input for the failure
    // message.
    Rows rows = c.rows;
    AlignColumns(rows, c.options);
    EXPECT_EQ(rows, c.aligned) << std::string(c.rows.front().begin(), c.rows.front().end());
  }
}

TEST(AlignColumnsTest, RunningAgainMovesFieldsOneStepAndMeasuresArePainted) {
  Rows rows{u"a,b", u"aaaaaa,b"};
  AlignColumns(rows, Spaces(u",", 4));
  // The pads of the first run now count as part of the text. The field already starts at 8, so the
  // next multiple of 4 beyond it is 12.
  AlignColumns(rows, Spaces(u",", 4));
  EXPECT_EQ(rows, (Rows{u"a,          b", u"aaaaaa,     b"}));
  // A painted width where "W" is twice as wide as any other character.
  const TAlignMeasure measure = [](std::u16string_view prefix) {
    int w = 0;
    for (const char16_t c : prefix) w += c == u'W' ? 2 : 1;
    return w;
  };
  rows = {u"WW,x", u"aaa,x"};
  AlignColumns(rows, Spaces(u",", 1), measure);
  // The measured widths in front of x are compared, not the character positions, which may differ
  // because W counts double.
  EXPECT_EQ(measure(rows[0].substr(0, rows[0].find(u'x'))), measure(rows[1].substr(0, rows[1].find(u'x'))));
  // Pads of two that overshoot the widest send the rows round again until they meet.
  rows = {u"a,x", u"WWW,x", u"bb,x"};
  AlignColumns(rows, Spaces(u",", 2), measure);
  // The first row gives the reference, so the test demands that the rows meet but does not fix
  // where.
  const int at = measure(rows[0].substr(0, rows[0].find(u'x')));
  for (const std::u16string& row : rows) EXPECT_EQ(measure(row.substr(0, row.find(u'x'))), at) << at;
  rows = {u"a,b"};
  // Without a delimiter there is nothing to align at, and the rows stay as they are.
  AlignColumns(rows, Spaces(u"", 2));
  EXPECT_EQ(rows, (Rows{u"a,b"}));
  // A step of 0 counts as 1.
  rows = {u"a,b", u"abc,d"};
  AlignColumns(rows, Spaces(u",", 0));
  EXPECT_EQ(rows, (Rows{u"a,   b", u"abc, d"}));
}

}  // namespace
}  // namespace wexo::testing
