// The compact hit store: what goes in comes out (lines, columns, texts with lone surrogates, a
// hit whose path is not its node's, binary addresses), hits on one line share its text, node
// texts are only ever appended to, and the model shows the store batch by batch.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/search/engine/HitLocation.h"
#include "app/search/results/SearchResults.h"
#include "app/search/results/SearchResultsDelegate.h"
#include "app/search/results/SearchResultsModel.h"

namespace wexo::search {
namespace {

TSearchHit ResultsHitOf(std::u16string file, int line, int posX, std::u16string text, int length = 1) {
  TSearchHit hit;
  hit.File = std::move(file);
  hit.Line = line;
  hit.PosX = posX;
  hit.LineText = std::move(text);
  hit.FoundLength = length;
  hit.Length = length;
  return hit;
}

TEST(SearchResultsStore, HitsComeBackAsTheyWentIn) {
  TSearchResults results;
  results.AddFile(u"/d/a.txt", u"/d/a.txt (hits: ");
  TSearchHit first = ResultsHitOf(u"/d/a.txt", 0, 4, u"one\ttwo", 3);
  first.Length = 5;  // a replacement's length
  first.Replace = true;
  results.AddHit(first);
  // Lone surrogates, a pair, and characters of every UTF-8 length keep their columns.
  const std::u16string odd = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, u'\u00E9', u'\u6587', u'\0', u'z'};
  TSearchHit second = ResultsHitOf(u"/d/a.txt", 7, 9, odd);
  second.TextOffset = 3;
  results.AddHit(second);
  results.AddFile(u"/d/b.bin", u"/d/b.bin (hits: ");
  TSearchHit binary = ResultsHitOf(u"/d/b.bin", 0, 16, u"\x01" u"AB");
  binary.HexAddress = u"0x00000010";
  results.AddHit(binary);
  // A path that already had its node earlier goes under the current node, with its own path.
  results.AddHit(ResultsHitOf(u"/d/a.txt", 9, 0, u"late"));

  ASSERT_EQ(results.HitCount(), 4u);
  ASSERT_EQ(results.FileCount(), 2u);
  const TResultHit a = results.Hit(0);
  EXPECT_EQ(a.File, u"/d/a.txt");
  EXPECT_EQ(a.LineText, u"one\ttwo");
  EXPECT_EQ(a.PosX, 4);
  EXPECT_EQ(a.FoundLength, 3);
  EXPECT_EQ(a.Length, 5);
  EXPECT_TRUE(a.Replace);
  EXPECT_EQ(a.Kind, rkLine);
  EXPECT_EQ(results.HitName(a), u"Line 1:     ");
  const TResultHit b = results.Hit(1);
  EXPECT_EQ(b.LineText, odd);
  EXPECT_EQ(b.Line, 7);
  EXPECT_EQ(b.TextOffset, 3);
  EXPECT_FALSE(b.Replace);
  EXPECT_EQ(results.HitName(b), u"Line 8:     ");
  const TResultHit c = results.HitOf(1, 0);
  EXPECT_EQ(c.Kind, rkHexAddress);
  EXPECT_EQ(c.HexAddress, u"0x00000010");
  EXPECT_EQ(c.File, u"/d/b.bin");
  EXPECT_EQ(c.LineText, u"\x01" u"AB");
  EXPECT_EQ(results.HitName(c), u"Address 0x00000010:     ");
  const TResultHit d = results.HitOf(1, 1);
  EXPECT_EQ(d.File, u"/d/a.txt");
  EXPECT_EQ(d.LineText, u"late");
  EXPECT_EQ(results.File(1).Hits, 2);
  EXPECT_EQ(results.FileOfHit(3), 1u);

  results.AppendToFileText(0, u"2)");
  EXPECT_EQ(results.File(0).Text, u"/d/a.txt (hits: 2)");
  results.Clear();
  EXPECT_EQ(results.HitCount(), 0u);
  EXPECT_EQ(results.FileCount(), 0u);
  EXPECT_EQ(results.MemoryBytes(), 0u);
}

// Many hits on one line store its text once; hits on lines that merely look alike do not mix.
TEST(SearchResultsStore, HitsOnOneLineShareItsText) {
  TSearchResults shared;
  TSearchResults single;
  const std::u16string line(4000, u'x');
  for (int i = 0; i < 2000; ++i) shared.AddHit(ResultsHitOf(u"/f", i / 100, i % 100, line));
  for (int i = 0; i < 2000; ++i) single.AddHit(ResultsHitOf(u"/f", i, 0, line));
  EXPECT_EQ(shared.TextCount(), 20u);
  EXPECT_EQ(single.TextCount(), 2000u);
  EXPECT_LT(shared.MemoryBytes(), single.MemoryBytes());
  EXPECT_EQ(shared.Hit(1999).Line, 19);
  EXPECT_EQ(shared.Hit(1999).PosX, 99);
  EXPECT_EQ(shared.Hit(1999).LineText, line);
  // The same text on the next line, or cut at another offset, is another line.
  TSearchResults lines;
  lines.AddHit(ResultsHitOf(u"/f", 0, 0, u"same"));
  lines.AddHit(ResultsHitOf(u"/f", 1, 0, u"same"));
  TSearchHit cut = ResultsHitOf(u"/f", 1, 90, u"...same");
  cut.TextOffset = 87;
  lines.AddHit(cut);
  EXPECT_EQ(lines.TextCount(), 3u);
  EXPECT_EQ(lines.Hit(1).Line, 1);
  EXPECT_EQ(lines.Hit(2).LineText, u"...same");
  EXPECT_EQ(lines.Hit(2).TextOffset, 87);
}

TEST(SearchResultsStore, TextsLongerThanAnArenaChunkAreKeptWhole) {
  TSearchResults results;
  const std::u16string longLine(800000, u'\u6587');  // 2.4 MB as UTF-8
  results.AddHit(ResultsHitOf(u"/f", 0, 0, u"short"));
  results.AddHit(ResultsHitOf(u"/f", 1, 0, longLine));
  results.AddHit(ResultsHitOf(u"/f", 2, 0, u"after"));
  EXPECT_EQ(results.Hit(0).LineText, u"short");
  EXPECT_EQ(results.Hit(1).LineText, longLine);
  EXPECT_EQ(results.Hit(2).LineText, u"after");
}

// The model is checked by Qt's own tester while the store grows in batches and is cleared.
/** Lines in memory, and how much of them the store asked for at most. */
class TTestLines final : public TResultLineSource {
public:
  std::vector<std::u16string> Lines;
  mutable std::size_t LongestRead = 0;
  [[nodiscard]] std::int64_t LineLength(int line) const override {
    return line >= 0 && static_cast<std::size_t>(line) < Lines.size() ? static_cast<std::int64_t>(Lines[static_cast<std::size_t>(line)].size()) : -1;
  }
  void ReadLine(int line, std::size_t from, std::size_t to, std::u16string& out) const override {
    LongestRead = std::max(LongestRead, to - from);
    const std::u16string& text = Lines.at(static_cast<std::size_t>(line));
    if (from < text.size()) out += text.substr(from, to - from);
  }
};

TEST(SearchResultsStore, ReplacedItemsReadTheirLinesWhenShownAndOnlyWhatTheCutShows) {
  auto lines = std::make_shared<TTestLines>();
  std::u16string longLine(100000, u'x');
  longLine.replace(5000, 3, u"NEW");
  longLine[4920] = 0xDC00;  // a pair across the cut's start is kept whole
  longLine[4919] = 0xD800;
  lines->Lines = {u"short NEW line", longLine};
  TSearchResults results;
  results.AddFile(u"/d/a.txt", u"/d/a.txt (hits: ");
  const std::vector<TReplacedPlace> places = {{0, 6, 1, 3}, {1, 5000, 2, 3}, {7, 0, 1, 1}};
  results.AddReplacedHits(lines, places);
  ASSERT_EQ(results.HitCount(), 3u);
  EXPECT_EQ(results.File(0).Hits, 3);

  const TResultHit shortHit = results.Hit(0);
  EXPECT_EQ(shortHit.LineText, u"short NEW line");
  EXPECT_EQ(shortHit.File, u"/d/a.txt");
  EXPECT_EQ(shortHit.PosX, 6);
  EXPECT_EQ(shortHit.FoundLength, 1);
  EXPECT_EQ(shortHit.Length, 3);
  EXPECT_TRUE(shortHit.Replace);
  const TResultHit longHit = results.Hit(1);
  int offset = 0;
  EXPECT_EQ(longHit.LineText, CutHitLine(longLine, 5000, offset));
  EXPECT_EQ(longHit.TextOffset, offset);
  EXPECT_EQ(longHit.LineText.substr(static_cast<std::size_t>(longHit.PosX - longHit.TextOffset), 3), u"NEW");
  EXPECT_LE(lines->LongestRead, kHitLineTextMax + 2);
  // A line the document no longer has shows nothing.
  EXPECT_TRUE(results.Hit(2).LineText.empty());
  // The lines' owner may go: the hits stay, with empty texts.
  lines->Lines.clear();
  EXPECT_TRUE(results.Hit(1).LineText.empty());
  EXPECT_EQ(results.Hit(1).PosX, 5000);
}

TEST(SearchResultsStore, ACutOfAWindowIsTheCutOfTheWholeLine) {
  std::u16string line;
  for (int i = 0; i < 700; ++i) line += static_cast<char16_t>(i % 5 == 0 ? 0xD83D : i % 5 == 1 ? 0xDE00 : u'a' + i % 26);
  for (std::size_t length : {std::size_t{0}, std::size_t{10}, std::size_t{257}, std::size_t{258}, std::size_t{400}, line.size()}) {
    const std::u16string_view whole = std::u16string_view(line).substr(0, length);
    for (std::size_t posX = 0; posX <= length; ++posX) {
      const THitLineWindow window = HitLineWindow(length, posX);
      int expectedOffset = 0;
      int offset = -1;
      ASSERT_EQ(CutHitLine(whole.substr(window.First, window.Last - window.First), length, posX, offset),
                CutHitLine(whole, posX, expectedOffset))
          << length << " " << posX;
      ASSERT_EQ(offset, expectedOffset);
    }
  }
}

TEST(SearchResultsStore, TheModelShowsTheStoreBatchByBatch) {
  TSearchResults results;
  TSearchResultsModel model(results);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  results.AddFile(u"/a", u"/a (hits: ");
  for (int i = 0; i < 5; ++i) results.AddHit(ResultsHitOf(u"/a", i, 0, u"x"));
  EXPECT_EQ(model.rowCount(), 0);  // nothing shown before the views are told
  model.Publish();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 5);
  for (int i = 0; i < 3; ++i) results.AddHit(ResultsHitOf(u"/a", 5 + i, 0, u"x"));
  results.AppendToFileText(0, u"8)");
  results.AddFile(u"/b", u"/b (hits: ");
  results.AddHit(ResultsHitOf(u"/b", 0, 2, u"abcdef"));
  model.Publish();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 8);
  EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("/a (hits: 8)"));
  const QModelIndex hit = model.index(0, 0, model.index(1, 0));
  EXPECT_EQ(model.data(hit).toString(), QStringLiteral("Line 1:     abcdef"));
  EXPECT_EQ(model.parent(hit), model.index(1, 0));
  EXPECT_EQ(model.data(hit, TSearchResultsModel::KindRole).toInt(), static_cast<int>(rkLine));
  EXPECT_EQ(model.HitAt(hit)->PosX, 2);
  EXPECT_FALSE(model.HitAt(model.index(1, 0)).has_value());
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(results.HitCount(), 0u);
}

// An address hit's digits: two per unit, grouped as the hex view groups them, the grouping
// running on from the part before the hit into the hit and the rest.
TEST(SearchResultsDrawing, HexDigitsAreGroupedAsTheHexViewGroupsThem) {
  struct Case {
    int Group;
    QString Before, Hit, After, Expected;
  };
  const Case cases[] = {
      {4, QStringLiteral("A"), QStringLiteral("BC"), QStringLiteral("D"), QStringLiteral("41|42 43|44 ")},
      {2, QStringLiteral("A"), QStringLiteral("BC"), QStringLiteral("D"), QStringLiteral("41 |42 43 |44 ")},
      {4, QString(), QStringLiteral("\x01\xFF"), QString(), QStringLiteral("|01FF |")},
      {4, QStringLiteral("ab"), QStringLiteral("\u6587"), QString(), QStringLiteral("6162 |6587|")},
  };
  for (const Case& c : cases) {
    int column = 0;
    QString drawn = HexDigitsOf(c.Before, c.Group, column);
    drawn += QLatin1Char('|') + HexDigitsOf(c.Hit, c.Group, column);
    drawn += QLatin1Char('|') + HexDigitsOf(c.After, c.Group, column);
    EXPECT_EQ(drawn, c.Expected) << c.Expected.toStdString();
  }
}

}  // namespace
}  // namespace wexo::search
