// The line splitter: every break kind, the final empty row, the CSV rule, and the same lines
// whatever chunk edges the text is fed with.
#include "text/loadsave/LineSplitter.h"

#include "RecordingLineSink.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace wexo;

namespace {

using Line = wexo::test::SplitLine;
using RecordingSink = wexo::test::RecordingLineSink;

// Feeds the text in a single Split call, which makes the result the reference for the chunked
// test. Finish comes before the totals are read, because the last line and a CR at the very end
// are settled there at the latest.
std::vector<Line> splitWhole(std::u16string_view text, bool csv = false, TSplitTotals* totals = nullptr) {
  RecordingSink sink;
  TLineSplitter splitter(sink);
  splitter.Reset(csv);
  splitter.Split(text);
  splitter.Finish();
  if (totals) *totals = splitter.Totals();
  return sink.lines;
}

using B = TLineBreak;

}  // namespace

TEST(LineSplitterTest, BreakKindsAndTheFinalEmptyRow) {
  struct Case {
    std::u16string text;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {u"", {}},
      {u"a", {{u"a", B::None}}},
      {u"a\r\nb", {{u"a", B::None}, {u"b", B::CRLF}}},
      {u"a\r\nb\r\n", {{u"a", B::None}, {u"b", B::CRLF}, {u"", B::CRLF}}},
      {u"a\rb\nc\r\nd", {{u"a", B::None}, {u"b", B::CR}, {u"c", B::LF}, {u"d", B::CRLF}}},
      {u"\n", {{u"", B::None}, {u"", B::LF}}},
      {u"a\r", {{u"a", B::None}, {u"", B::CR}}},
      {u"a\r\r\n", {{u"a", B::None}, {u"", B::CR}, {u"", B::CRLF}}},
      {u"a\u2028b", {{u"a", B::None}, {u"b", B::LineSeparator}}},
      {u"a\u2028", {{u"a", B::None}, {u"", B::LineSeparator}}},
      {u"a\u2029b", {{u"a", B::None}, {u"", B::ParagraphSeparator}, {u"b", B::AfterParagraph}}},
      {u"a\u2029", {{u"a", B::None}, {u"", B::ParagraphSeparator}}},
      {u"\u2029\u2029",
       {{u"", B::None}, {u"", B::ParagraphSeparator}, {u"", B::AfterParagraph}, {u"", B::ParagraphSeparator}}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitWhole(c.text), c.lines) << testing::PrintToString(std::string(c.text.begin(), c.text.end()));
}

TEST(LineSplitterTest, CountsTabsAndLongestLine) {
  TSplitTotals totals;
  // The longest line is the 200 x's plus their CR LF, hence 202. The tab stands in the last line,
  // which no break ends, so that line must be examined too.
  splitWhole(u"a\rb\rc\nd\r\n" + std::u16string(200, u'x') + u"\r\n\tz", false, &totals);
  EXPECT_EQ(totals.CR, 2u);
  EXPECT_EQ(totals.LF, 1u);
  EXPECT_EQ(totals.CRLF, 2u);
  EXPECT_TRUE(totals.HasTabs);
  EXPECT_EQ(totals.LongestLine, 202) << "the break counts with the line";
  // The same variable is filled again. The tab from the first text must not show, as the totals
  // belong to one run.
  splitWhole(u"short\nlines", false, &totals);
  EXPECT_FALSE(totals.HasTabs);
  EXPECT_EQ(totals.LongestLine, 80) << "the measure starts at 80";
  splitWhole(u"a\u2028b\u2029c", false, &totals);
  EXPECT_EQ(totals.CR + totals.LF + totals.CRLF, 0u) << "separators are not counted";
}

TEST(LineSplitterTest, CsvKeepsQuotedBreaksInTheirLine) {
  // The first CR LF lies between quotes and stays in its field, so CSV mode gives two lines;
  // without CSV mode the same text gives three.
  const std::u16string text = u"x,\"1\r\n2\",y\r\nz";
  EXPECT_EQ(splitWhole(text, true), (std::vector<Line>{{u"x,\"1\r\n2\",y", B::None}, {u"z", B::CRLF}}));
  EXPECT_EQ(splitWhole(text, false).size(), 3u);
}

TEST(LineSplitterTest, QuoteStateStartsClosedForEveryText) {
  RecordingSink sink;
  TLineSplitter splitter(sink);
  splitter.Reset(true);
  // The quote is never closed, so the splitter is still inside quotes after Finish. If Reset kept
  // that state, the break in the next text would be taken for part of a field and one line would
  // come out instead of two.
  splitter.Split(u"open \"field\r\nstill");
  splitter.Finish();
  EXPECT_TRUE(splitter.InQuotes());
  splitter.Reset(true);
  EXPECT_FALSE(splitter.InQuotes());
  // The sink keeps adding to its list, so the line of the first text has to go before the second
  // is counted.
  sink.lines.clear();
  splitter.Split(u"a\r\nb");
  splitter.Finish();
  EXPECT_EQ(sink.lines.size(), 2u);
}

TEST(LineSplitterTest, AnyChunkEdgesGiveTheSameLines) {
  // The fixed seed makes the rounds repeat, so a round number in a failure message leads back to
  // the same text.
  std::mt19937 random(3);
  // CR and LF are also separate pieces, so they can meet by chance and form one break that a chunk
  // edge then cuts.
  const std::vector<std::u16string> pieces = {u"a", u"bc", u"\r", u"\n", u"\r\n", u"\t", u"\"", u"\u2028",
                                              u"\u2029", u"longer text here", u"\u00E9"};
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const std::size_t count = 1 + random() % 40;
    for (std::size_t k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    const bool csv = round % 2 == 0;
    TSplitTotals wholeTotals;
    const std::vector<Line> whole = splitWhole(text, csv, &wholeTotals);

    RecordingSink sink;
    TLineSplitter splitter(sink);
    splitter.Reset(csv);
    for (std::size_t at = 0; at < text.size();) {
      // Chunks of one to six units, shortened at the end of the text. With "a\r" in one chunk and
      // "\nb" in the next, the splitter cannot name the break until it sees the LF, and it must
      // report one CR LF, not a CR and an LF.
      const std::size_t length = std::min<std::size_t>(1 + random() % 6, text.size() - at);
      splitter.Split(std::u16string_view(text).substr(at, length));
      at += length;
    }
    splitter.Finish();
    EXPECT_EQ(sink.lines, whole) << "round " << round;
    EXPECT_EQ(splitter.Totals().CRLF, wholeTotals.CRLF);
    EXPECT_EQ(splitter.Totals().LongestLine, wholeTotals.LongestLine);
    EXPECT_EQ(splitter.Totals().HasTabs, wholeTotals.HasTabs);
  }
}

TEST(LineSplitterTest, ContinuingTextGoesOnWithTheLastLine) {
  RecordingSink sink;
  // The sink starts with what an earlier text left: a finished line and an open empty one after a
  // CR LF. "y" has to be appended to that open line through ContinueSplitLine, keeping its
  // recorded break; only "z" is a new row.
  sink.lines = {{u"x", B::None}, {u"", B::CRLF}};
  TLineSplitter splitter(sink);
  splitter.ResetContinuing(false, false);
  splitter.Split(u"y\r\nz");
  splitter.Finish();
  EXPECT_EQ(sink.lines, (std::vector<Line>{{u"x", B::None}, {u"y", B::CRLF}, {u"z", B::CRLF}}));
}

TEST(LineSplitterTest, ProgressAtMostEveryTenThousandCharacters) {
  RecordingSink sink;
  TLineSplitter splitter(sink);
  std::vector<std::int64_t> reports;
  // The callback's second argument is ProgressTotal passed through as set, not a measured length:
  // the text below has 50,000 units, yet 123 is expected.
  splitter.OnProgress = [&](std::int64_t position, std::int64_t total) {
    reports.push_back(position);
    EXPECT_EQ(total, 123);
  };
  splitter.ProgressTotal = 123;
  splitter.Reset(false);
  std::u16string text;
  for (int i = 0; i < 10'000; ++i) text += u"line\n";
  splitter.Split(text);
  ASSERT_FALSE(reports.empty());
  // The gap is strictly more than 10,000 units. The assertion above keeps this loop from passing
  // merely because nothing was reported.
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_GT(reports[k] - reports[k - 1], 10'000);
}

TEST(LineSplitterTest, SeparatorsCanBeOrdinaryCharacters) {
  RecordingSink sink;
  TLineSplitter splitter(sink);
  // With the second argument false, U+2028 and U+2029 stay in the line as text and only the CR LF
  // breaks it.
  splitter.Reset(false, false);
  splitter.Split(u"a\u2028b\u2029c\r\nd");
  splitter.Finish();
  EXPECT_EQ(sink.lines, (std::vector<Line>{{u"a\u2028b\u2029c", B::None}, {u"d", B::CRLF}}));
}

// Each character the scan looks for, at every place of two 16-unit steps and of the 8-unit
// step and single units after them, is found there: the lines, breaks and totals come out as
// the character's place says.
TEST(LineSplitterTest, EveryLookedForCharacterIsFoundAtEveryPlaceOfAStep) {
  struct Case {
    char16_t c;
    B kind;
  };
  const std::vector<Case> cases = {{u'\r', B::CR}, {u'\n', B::LF}, {u'\u2028', B::LineSeparator}};
  // The lengths are 2 * 16 + 1, 2 * 16 + 8 and 2 * 16 + 8 + 7, so the scan ends in a single unit,
  // in exactly one 8-unit step, or in that step and seven single units.
  for (std::size_t length : {std::size_t{33}, std::size_t{40}, std::size_t{47}}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const Case& c : cases) {
        std::u16string text(length, u'a');
        text[at] = c.c;
        // At the first place the row before the break is empty, and at the last place the row
        // after it is: `substr(length)` is valid and gives an empty text.
        const std::vector<Line> expected = {{text.substr(0, at), B::None}, {text.substr(at + 1), c.kind}};
        EXPECT_EQ(splitWhole(text), expected) << length << " " << at;
      }
      std::u16string tabbed(length, u'a');
      tabbed[at] = u'\t';
      TSplitTotals totals;
      EXPECT_EQ(splitWhole(tabbed, false, &totals).size(), 1u);
      EXPECT_TRUE(totals.HasTabs) << length << " " << at;
      // A quote opened here keeps a later break in its line; one at the end leaves it a break.
      std::u16string quoted(length, u'a');
      quoted[at] = u'"';
      // The break lies after the opening quote and is therefore text: one line. The closing quote
      // added next ends the field, so the LF after it does break, which makes two.
      quoted += u"\nb";
      EXPECT_EQ(splitWhole(quoted, true).size(), 1u) << length << " " << at;
      quoted += u"\"\nc";
      EXPECT_EQ(splitWhole(quoted, true).size(), 2u) << length << " " << at;
      // The paragraph separator stands before an empty row of its own.
      std::u16string paragraph(length, u'a');
      paragraph[at] = u'\u2029';
      // Without this unit a separator at the last place would have nothing after it and give two
      // rows, not three.
      paragraph += u'b';
      EXPECT_EQ(splitWhole(paragraph).size(), 3u) << length << " " << at;
    }
  }
}

TEST(LineSplitterTest, ControlUnitsBelowCRAreTextBeforeAndAfterTheFirstTab) {
  // Every unit from U+0000 to U+000C but the breaks, at every place of a 16-unit step, before any
  // tab is seen, after one, and in CSV mode: they stay in their lines and break nothing.
  for (const bool csv : {false, true}) {
    for (const bool tabFirst : {false, true}) {
      // Twenty places go past one whole 16-unit step, so the control units meet each place of a
      // step and the seam to the next.
      for (std::size_t place = 0; place < 20; ++place) {
        std::u16string first(place, u'a');
        for (char16_t c = 0; c <= 0x0C; ++c) {
          // LF would break the line, and a tab here would spoil the case in which no tab has been
          // seen yet. U+000B and U+000C stay in, since they must count as plain text.
          if (c != u'\n' && c != u'\t') first += c;
        }
        first += u"xyz";
        const std::u16string second = std::u16string(place % 7, u'b') + u"\v\f" + std::u16string(18, u'c');
        // The opening "\t" or "-" decides whether a tab is known before the control units arrive.
        // The final "\tend" sets HasTabs in both cases, and the text holds exactly one CR, one CR
        // LF and one LF.
        const std::u16string text = (tabFirst ? u"\t\r" : u"-\r") + first + u"\r\n" + second + u"\n\tend";
        TSplitTotals totals;
        const std::vector<Line> expected = {{tabFirst ? u"\t" : u"-", B::None},
                                            {first, B::CR},
                                            {second, B::CRLF},
                                            {u"\tend", B::LF}};
        EXPECT_EQ(splitWhole(text, csv, &totals), expected) << "place " << place << " csv " << csv;
        EXPECT_TRUE(totals.HasTabs);
        EXPECT_EQ(totals.CR, 1u);
        EXPECT_EQ(totals.CRLF, 1u);
        EXPECT_EQ(totals.LF, 1u);
      }
    }
  }
}
