// The histories' stored form and the text markers: what is written reads back the same, the cut
// keeps the newest, and a bad limit never stops the writing.
#include <gtest/gtest.h>

#include <string>

#include "app/search/engine/FindTexts.h"
#include "app/search/panel/HistoryList.h"
#include "text/ini/MemIni.h"

namespace wexo::search {
namespace {

const std::u16string kHistoryTab{kFindMarker, kTabMarkerMark};
const std::u16string kHistoryBreak{kFindMarker, kBreakMarkerMark};

TEST(HistoryListTest, NewestFirstWithoutDuplicatesOrEmptyTexts) {
  THistoryItems items;
  EXPECT_TRUE(AddHistoryItem(items, u"a"));
  EXPECT_TRUE(AddHistoryItem(items, u"b"));
  EXPECT_FALSE(AddHistoryItem(items, u"a")) << "a text already there keeps its place";
  EXPECT_TRUE(AddHistoryItem(items, u"A")) << "the comparison is exact";
  EXPECT_FALSE(AddHistoryItem(items, u""));
  EXPECT_EQ(items, (THistoryItems{u"A", u"b", u"a"}));
}

TEST(HistoryListTest, StoredFormQuotesWhatWouldSplitAndReadsBackTheSame) {
  struct Case {
    THistoryItems Items;
    std::u16string Stored;
  };
  const Case cases[] = {
      {{u"alpha", u"beta"}, u"alpha\fbeta"},
      {{u"two words", u"plain"}, u"\"two words\"\fplain"},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"form\ffeed", u"x"}, u"\"form\ffeed\"\fx"},
      {{u"a" + kHistoryTab + u"b", u"\\d+"}, u"a" + kHistoryTab + u"b\f\\d+"},
      {{}, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatHistory(c.Items, 15), c.Stored);
    EXPECT_EQ(ParseHistory(c.Stored), c.Items);
  }
  // Empty fields between delimiters are no items.
  EXPECT_EQ(ParseHistory(u"\fa\f\f\"\"\fb\f"), (THistoryItems{u"a", u"b"}));
  // An unclosed quotation runs to the end rather than losing the text.
  EXPECT_EQ(ParseHistory(u"x\f\"open end"), (THistoryItems{u"x", u"open end"}));
}

TEST(HistoryListTest, TheCutKeepsTheNewestAndLineBreaksNeverReachTheFile) {
  THistoryItems twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(u"item" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
  const THistoryItems written = ParseHistory(FormatHistory(twenty, 15));
  ASSERT_EQ(written.size(), 15u);
  EXPECT_EQ(written.front(), u"itemA");
  EXPECT_EQ(written.back(), u"itemO");
  EXPECT_EQ(FormatHistory(twenty, 0), u"");
  EXPECT_EQ(FormatHistory({u"one\r\ntwo", u"kept"}, 15), u"kept");
}

TEST(HistoryListTest, HistoryLimitIsReadLeniently) {
  TMemIniFileW ini(std::string(), IniEncoding::Utf16LE);
  struct Case {
    const char16_t* Stored;
    int Expected;
  };
  const Case cases[] = {{nullptr, 15}, {u"15", 15}, {u"40", 40}, {u"abc", 15}, {u"", 15}, {u"-3", 15}, {u"0", 0}};
  for (const Case& c : cases) {
    if (c.Stored != nullptr) ini.WriteString(u"Search", u"FindHistoryMax", c.Stored);
    EXPECT_EQ(FindHistoryMax(&ini), c.Expected) << "case " << (&c - cases);
  }
  EXPECT_EQ(FindHistoryMax(nullptr), 15);
}

TEST(HistoryListTest, MarkersBecomeEscapesAndBack) {
  const std::u16string marked = u"a" + kHistoryTab + u"b" + kHistoryBreak + u"c";
  EXPECT_EQ(MarkersToRegexEscapes(marked), u"a\\tb\\r\\nc");
  EXPECT_EQ(RegexEscapesToMarkers(u"a\\tb\\r\\nc"), marked);
  // A lone marker prefix and other escapes are left alone.
  EXPECT_EQ(MarkersToRegexEscapes(u"x\u001F"), u"x\u001F");
  EXPECT_EQ(RegexEscapesToMarkers(u"\\d\\n\\r"), u"\\d\\n\\r");
}

}  // namespace
}  // namespace wexo::search
