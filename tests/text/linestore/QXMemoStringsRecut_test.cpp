// Re-cutting the whole store in one pass: wrapping and unwrapping give back the same logical
// lines with their attributes, every row edge is a permitted break that splits no grapheme
// cluster, and the break search leaves its input alone.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LineStoreTestHost.h"
#include "text/linestore/QXMemoWrapHelpers.h"

using namespace wexo;

namespace {

class Recut : public wexo::testing::StoreFixture {
protected:
  /** The store's logical lines (rows joined). */
  std::vector<std::u16string> RecutLines() {
    std::vector<std::u16string> lines;
    for (int i = 0; i < store.Count(); ++i) {
      if (i == 0 || !store.IsLineWrapped(i)) lines.emplace_back();
      lines.back().append(store.GetLineView(i));
    }
    return lines;
  }
  std::vector<std::size_t> RecutLengths() {
    std::vector<std::size_t> lengths;
    for (int i = 0; i < store.Count(); ++i) lengths.push_back(store.GetLineView(i).size());
    return lengths;
  }
};

std::set<int> RecutBoundaries(const std::u16string& line, bool lineBreaks) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(lineBreaks ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                                                    : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::set<int> result;
  if (U_FAILURE(status)) return result;
  const icu::UnicodeString text(false, line.data(), static_cast<int32_t>(line.size()));
  it->setText(text);
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) result.insert(b);
  return result;
}

}  // namespace

TEST_F(Recut, WrapAndUnwrapKeepLinesAndHeadAttributes) {
  const std::u16string longLine = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
  Fill({u"short", longLine, u"", longLine + u" tail"});
  store.GetMutableLineAttribute(1)->Bookmark = 3;
  host.wordWrap = true;
  host.visiblePosCount = 30;
  store.RecutAllRows(false);
  EXPECT_GT(store.Count(), 4);
  EXPECT_EQ(RecutLines(), (std::vector<std::u16string>{u"short", longLine, u"", longLine + u" tail"}));
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 3);
  for (int i = 0; i < store.Count(); ++i) EXPECT_LE(store.GetLineView(i).size(), 30u) << i;

  // Cutting an already cut store again changes nothing.
  const std::vector<std::size_t> once = RecutLengths();
  store.RecutAllRows(false);
  EXPECT_EQ(RecutLengths(), once);

  host.wordWrap = false;
  store.RecutAllRows(true);
  EXPECT_EQ(wexo::testing::RowsOf(store), (std::vector<std::u16string>{u"short", longLine, u"", longLine + u" tail"}));
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 3);
  EXPECT_EQ(wexo::testing::WrappedOf(store), (std::vector<bool>(4, false)));
}

TEST_F(Recut, RowWidthsOfTheModes) {
  struct Case {
    const char* name;
    bool binary;
    int forced;  // 0: word wrap at a column
    int column;
    std::u16string line;
    std::vector<std::size_t> lengths;
    std::u16string commentEnd;
  };
  const std::vector<Case> cases = {
      {"binary rows of eighty", true, 0, 0, std::u16string(200, u'b'), {80, 80, 40}, u""},
      {"forced rows", false, 50, 0, std::u16string(120, u'f'), {50, 50, 20}, u""},
      // A column below the least width holds 12, and 13 when the 13th is a break character;
      // the head row takes no break before its 9th character.
      {"column minimum", false, 0, 10, std::u16string(30, u'c'), {8, 12, 10}, u""},
      {"column minimum ends on a space", false, 0, 10, u"abcdefghijkl mnopqrstuvwxyz", {13, 12, 2}, u""},
      // An opening bracket starts the next row; without a break character in the look-back
      // window the row ends one before the first character that does not fit.
      {"bracket, then no break character", false, 0, 20, u"abcdefghijklmn(pqrstuvwxyz0123456789", {14, 19, 3}, u""},
      // A comment end whose first character would end the row moves to the next row whole.
      {"comment end kept whole", false, 0, 40, std::u16string(38, u'x') + u"*/" + std::u16string(10, u'y'), {38, 12}, u"*/"},
      {"no comment end defined", false, 0, 40, std::u16string(38, u'x') + u"*/" + std::u16string(10, u'y'), {39, 11}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.Clear();
    Fill({c.line});
    host.binaryMode = c.binary;
    host.wordWrap = c.forced == 0;
    host.SetForceWrap(c.forced != 0);
    host.forcewrapLength = c.forced == 0 ? 4096 : c.forced;
    host.wrapAtColumn = c.column != 0;
    host.wrapAtColumnValue = c.column;
    host.commentEndA = c.commentEnd;
    store.RecutAllRows(false);
    EXPECT_EQ(RecutLengths(), c.lengths);
    EXPECT_EQ(RecutLines(), std::vector<std::u16string>{c.line});
  }
}

TEST_F(Recut, RandomTextWrapsAtPermittedBreaksAndUnwrapsToTheSameLines) {
  // Pieces of text: Latin words, tabs, a surrogate pair, combining marks, Arabic, Thai, CJK,
  // Hangul jamo, an emoji sequence with a joiner and a skin tone.
  const std::vector<std::u16string> pieces = {
      u"word",       u" ",          u"\t",          u"longerword", u",",         u"(",
      u"\U0001F600", u"e\u0301\u0302", u"\u0645\u0631\u062D\u0628\u0627", u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
      u"\u4E2D\u6587\u5B57", u"\u1100\u1161\u11A8", u"\U0001F469\u200D\U0001F4BB\U0001F3FD", u"=",  u"\u0915\u094D\u0937"};
  std::mt19937 random(20261216);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    store.Clear();
    std::vector<std::u16string> lines;
    const int lineCount = 1 + static_cast<int>(random() % 8);
    for (int l = 0; l < lineCount; ++l) {
      std::u16string line;
      const int n = static_cast<int>(random() % 120);
      for (int k = 0; k < n; ++k) line += pieces[random() % pieces.size()];
      lines.push_back(line);
    }
    for (const auto& line : lines) store.DoAdd(line);
    const int mode = static_cast<int>(random() % 3);
    host.wordWrap = mode != 2;
    host.SetForceWrap(mode == 2);
    host.forcewrapLength = 20 + static_cast<int>(random() % 60);
    host.visiblePosCount = 16 + static_cast<int>(random() % 70);
    host.wrapAtColumn = mode == 1;
    host.wrapAtColumnValue = 14 + static_cast<int>(random() % 60);
    host.tabSize = 1 + static_cast<int>(random() % 8);
    store.RecutAllRows(false);
    ASSERT_EQ(RecutLines(), lines);

    // Every edge between two rows of a line.
    int row = 0;
    for (const auto& line : lines) {
      const std::set<int> clusters = RecutBoundaries(line, false);
      const std::set<int> opportunities = RecutBoundaries(line, true);
      int at = static_cast<int>(store.GetLineView(row).size());
      ++row;
      while (row < store.Count() && store.IsLineWrapped(row)) {
        const std::u16string_view previous = store.GetLineView(row - 1);
        EXPECT_FALSE(store.GetLineView(row).empty());
        EXPECT_TRUE(clusters.count(at)) << "row edge inside a cluster at " << at << " mode " << mode << " in "
                                        << ::testing::PrintToString(line.substr(static_cast<std::size_t>(std::max(at - 6, 0)), 12));
        if (mode != 2) {
          const bool atCharacter = IsLineBreakCharacter(line[static_cast<std::size_t>(at - 1)]) ||
                                   IsOpeningBracket(line[static_cast<std::size_t>(at)]);
          // A cut without a break opportunity only where the row was full.
          EXPECT_TRUE(atCharacter || opportunities.count(at) || previous.size() >= 8) << "cut at " << at;
        }
        at += static_cast<int>(store.GetLineView(row).size());
        ++row;
      }
    }

    host.wordWrap = false;
    host.SetForceWrap(false);
    store.RecutAllRows(true);
    ASSERT_EQ(wexo::testing::RowsOf(store), lines);
  }
}

TEST_F(Recut, RowsThatLayApartAreJoinedAndProgressIsReported) {
  for (int i = 0; i < 5000; ++i) store.DoAdd(u"one two three four five six seven eight nine ten eleven twelve");
  host.wordWrap = true;
  host.visiblePosCount = 20;
  store.RecutAllRows(false);
  // An edit moves one row's text elsewhere: its line's rows no longer follow each other.
  const std::u16string second(store.GetLineView(1));
  store.Put(1, u"x");
  store.Put(1, second);
  std::vector<int> reports;
  host.wordWrap = false;
  store.RecutAllRows(true, [&reports](int lines, int) { reports.push_back(lines); });
  EXPECT_EQ(store.Count(), 5000);
  EXPECT_EQ(store.GetLineView(0), u"one two three four five six seven eight nine ten eleven twelve");
  EXPECT_EQ(reports, std::vector<int>{4096});
}

TEST(RecutBreakSearch, LeavesItsInputAsItIs) {
  const std::u16string text = u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \x01\x02 \u0E04\u0E23\u0E31\u0E1A \u0E2A\u0E27\u0E31\u0E2A";
  const std::u16string before = text;
  static_cast<void>(FindLineBreak(text, 12, 15, TComplexBreakOptions{true, true}));
  static_cast<void>(FindComplexLineBreak(text, 12, true));
  EXPECT_EQ(text, before);
}

TEST(RecutClusters, CutsMoveToAClusterEdge) {
  // e + two combining marks: no cut between them.
  const std::u16string marks = u"abce\u0301\u0302fg";
  EXPECT_EQ(KeepClustersWhole(marks, 1, 4), 3);
  EXPECT_EQ(KeepClustersWhole(marks, 1, 5), 3);
  EXPECT_EQ(KeepClustersWhole(marks, 1, 6), 6);
  // A cluster that starts the row is kept whole after it.
  EXPECT_EQ(KeepClustersWhole(marks, 4, 4), 6);
  // Plain text and the end of the text are left alone.
  EXPECT_EQ(KeepClustersWhole(u"abcdef", 1, 3), 3);
  EXPECT_EQ(KeepClustersWhole(marks, 1, 8), 8);
}
