// A hit's line, column and shown line text: CR LF, lone CR and lone LF each end one line, the
// tracker agrees with a naive count over random texts whichever positions it is asked for, and
// long lines are cut around the hit with "..." marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/search/engine/HitLocation.h"
#include "VectorLevels.h"

using namespace wexo::search;

namespace {

/** Naive: line, line start and line end of offset `at`. */
struct TNaiveLine {
  int Line = 0;
  std::size_t Start = 0, End = 0;
};

/** With `separators` a U+2028 ends a line and a U+2029 two (its own empty line follows it). */
TNaiveLine naiveLine(const std::u16string& text, std::size_t at, bool separators = false) {
  TNaiveLine result;
  const auto separator = [separators](char16_t c) { return separators && (c == u'\u2028' || c == u'\u2029'); };
  for (std::size_t i = 0; i < at; ++i) {
    const bool lineEnds = text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) ||
                          separator(text[i]);
    if (lineEnds) {
      result.Line += text[i] == u'\u2029' ? 2 : 1;
      result.Start = i + 1;
    }
  }
  result.End = result.Start;
  while (result.End < text.size() && text[result.End] != u'\r' && text[result.End] != u'\n' && !separator(text[result.End]))
    ++result.End;
  return result;
}

std::u16string randomText(std::mt19937& random, std::size_t units) {
  static const std::u16string pieces[] = {u"ab",      u"c", u"\r\n",     u"\r",     u"\n",  u"\n\r",
                                          u"\U0001F600", u" ", u"xyz", u"\u2028", u"\u2029"};
  std::u16string text;
  while (text.size() < units) {
    const std::size_t i = random() % std::size(pieces);
    // Long runs without breaks now and then, to cross the cut and the vector blocks.
    if (random() % 40 == 0) text.append(random() % 700, u'q');
    text += pieces[i];
  }
  return text;
}

void checkTrackerAgainstNaiveCount(unsigned seed, int rounds, bool separators = false) {
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    const std::u16string text = randomText(random, 50 + random() % 3000);
    std::vector<std::size_t> hits;
    for (int i = 0; i < 40; ++i) hits.push_back(random() % (text.size() + 1));
    // Mostly ascending, as a pass asks; every fifth round in any order, which restarts the count.
    if (round % 5 != 0) std::sort(hits.begin(), hits.end());
    TLineTracker tracker(text, 0, 0, separators);
    for (const std::size_t at : hits) {
      const TNaiveLine expected = naiveLine(text, at, separators);
      const THitLocation location = tracker.Locate(at);
      ASSERT_EQ(location.Line, expected.Line) << "round " << round << " at " << at;
      ASSERT_EQ(static_cast<std::size_t>(location.PosX), at - expected.Start) << "round " << round << " at " << at;
      const std::u16string line = text.substr(expected.Start, expected.End - expected.Start);
      int offset = 0;
      ASSERT_EQ(location.LineText, CutHitLine(line, at - expected.Start, offset));
      ASSERT_EQ(location.TextOffset, offset);
      if (line.size() <= kHitLineTextMax) {
        ASSERT_EQ(location.LineText, line);
      }
    }
  }
}

TEST(HitLocation, TrackerAgreesWithANaiveCountOverRandomTexts) {
  checkTrackerAgainstNaiveCount(1234, 60);
  // An editor's text: its line and paragraph separators end lines as the editor cuts them.
  checkTrackerAgainstNaiveCount(4321, 60, true);
  TLineTracker tracker(u"a\u2029b\u2028c\r\nd", 0, 0, true);
  EXPECT_EQ(tracker.Locate(2).Line, 2);
  EXPECT_EQ(tracker.Locate(4).Line, 3);
  EXPECT_EQ(tracker.Locate(7).Line, 4);
  EXPECT_EQ(tracker.Locate(4).LineText, u"c");
}

TEST(HitLocation, EveryVectorLevelCountsTheSameLines) {
  wexo::search::test::ForEachVectorLevel([] { checkTrackerAgainstNaiveCount(77, 20); });
}

TEST(HitLocation, BreakKindsAndTheirEdges) {
  struct TCase {
    std::u16string Text;
    std::size_t At;
    int Line, PosX;
    std::u16string LineText;
  };
  const TCase cases[] = {
      {u"ab\r\ncd", 4, 1, 0, u"cd"},
      {u"ab\r\ncd", 3, 0, 3, u"ab"},  // the LF of a CR LF is on the CR's line
      {u"ab\rcd", 3, 1, 0, u"cd"},
      {u"ab\ncd", 3, 1, 0, u"cd"},
      {u"ab\n\rcd", 3, 1, 0, u""},    // a CR right after an LF: an empty line
      {u"ab\n\rcd", 4, 2, 0, u"cd"},
      {u"\r\n\r\n", 4, 2, 0, u""},    // at the very end
      {u"ab", 2, 0, 2, u"ab"},
      {u"", 0, 0, 0, u""},
  };
  for (const TCase& c : cases) {
    TLineTracker tracker(c.Text);
    const THitLocation location = tracker.Locate(c.At);
    EXPECT_EQ(location.Line, c.Line) << c.At;
    EXPECT_EQ(location.PosX, c.PosX) << c.At;
    EXPECT_EQ(location.LineText, c.LineText) << c.At;
  }
  TLineTracker tracker(u"ab");
  EXPECT_EQ(tracker.Locate(3).LineText, u"") << "a hit beyond the text has no location";
}

TEST(HitLocation, TrackerStartsInsideAText) {
  const std::u16string text = u"one\r\ntwo\nthree four";
  TLineTracker tracker(text, 12, 2);
  const THitLocation location = tracker.Locate(15);
  EXPECT_EQ(location.Line, 2);
  EXPECT_EQ(location.PosX, 6);
  EXPECT_EQ(location.LineText, u"three four");
}

TEST(HitLocation, LongLinesAreCutAroundTheHit) {
  std::u16string line;
  for (int i = 0; i < 1000; ++i) line += static_cast<char16_t>(u'A' + i % 26);
  struct TCase {
    std::size_t Length, PosX;
    std::size_t From;  // first unit shown
    bool Lead, Tail;   // "..." before, after
    int Offset;
  };
  const TCase cases[] = {
      {257, 200, 0, false, false, 0},   // up to 257 shown whole
      {258, 80, 0, false, true, 0},     // at column 80 the line still starts at its start
      {258, 81, 1, true, false, -2},    // beyond: 80 before the hit, after the mark
      {300, 100, 20, true, true, 17},   // 280 left: cut at 257
      {300, 250, 170, true, false, 167},
      {1000, 10, 0, false, true, 0},
      {1000, 999, 919, true, false, 916},
  };
  for (const TCase& c : cases) {
    const std::u16string_view whole = std::u16string_view(line).substr(0, c.Length);
    std::u16string expected = c.Lead ? u"..." : u"";
    expected += whole.substr(c.From, std::min<std::size_t>(257, c.Length - c.From));
    if (c.Tail) expected += u"...";
    int offset = -100;
    EXPECT_EQ(CutHitLine(whole, c.PosX, offset), expected) << c.Length << " " << c.PosX;
    EXPECT_EQ(offset, c.Offset) << c.Length << " " << c.PosX;
    // The hit stands at PosX - offset in the shown text.
    EXPECT_EQ(expected[c.PosX - static_cast<std::size_t>(c.Offset)], whole[c.PosX]);
  }
}

TEST(HitLocation, CutsKeepSurrogatePairsWhole) {
  // The unit 80 before the hit is the low half of a pair, and so is unit 257 after the start.
  std::u16string line(400, u'x');
  line.replace(19, 2, u"\U0001F600");
  line.replace(19 + 256, 2, u"\U0001F601");
  int offset = 0;
  const std::u16string shown = CutHitLine(line, 100, offset);
  EXPECT_EQ(shown.substr(0, 5), u"...\U0001F600");
  EXPECT_EQ(offset, 16);
  EXPECT_EQ(shown.substr(shown.size() - 5), u"\U0001F601...");
  EXPECT_EQ(shown[100 - static_cast<std::size_t>(offset)], line[100]);
}

TEST(HitLocation, ALongSingleLineIsLocatedHitByHit) {
  // Many hits on one line of a few million units: each finds the line's end once.
  std::u16string text(4'000'000, u'a');
  text += u"\nlast";
  TLineTracker tracker(text);
  for (std::size_t at = 0; at < 4'000'000; at += 997) {
    const THitLocation location = tracker.Locate(at);
    ASSERT_EQ(location.Line, 0);
    ASSERT_EQ(static_cast<std::size_t>(location.PosX), at);
    ASSERT_LE(location.LineText.size(), kHitLineTextMax + 6);
  }
  EXPECT_EQ(tracker.Locate(4'000'001).LineText, u"last");
}

TEST(HitLocation, BinaryRowsOfTheHexView) {
  const std::u16string text = u"0123456789abcdefGHIJ";
  const THitLocation location = LocateBinary(text, 17, 16);
  EXPECT_EQ(location.Line, 0);
  EXPECT_EQ(location.PosX, 17);
  EXPECT_EQ(location.LineText, u"GHIJ");
  EXPECT_EQ(LocateBinary(text, 15, 16).LineText, u"0123456789abcdef");
  EXPECT_EQ(LocateBinary(text, 16, 16).LineText, u"GHIJ");
}

}  // namespace
