// The keyword group, sync row and integer list classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "syntax/QXKeyWord.h"

namespace wexo {
namespace {

// A fresh group must already own an empty word list, because callers can add words without
// creating one. The assertion on the pointer stops the test before the count is read through it.
TEST(KeyWordGroup, StartsBlueAndEmpty) {
  const TKeyWord group;
  EXPECT_EQ(group.Color, 0xFF0000);
  EXPECT_EQ(group.ColorBk, 0);
  EXPECT_EQ(group.Style, 0u);
  EXPECT_EQ(group.Boldness, 0);
  EXPECT_FALSE(group.RegEx);
  ASSERT_NE(group.KeyWords, nullptr);
  EXPECT_EQ(group.KeyWords->Count(), 0);
}

// The keyed sort orders as the list's own comparison does, so binary search finds every word.
TEST(KeyWordGroup, KeyedSortKeepsTheListsOrder) {
  // The words mix case pairs, accents, punctuation, a digit, a Chinese character and an empty
  // word. Alpha/alpha and a/A differ only in case, yet all 16 must still be in the list after
  // sorting.
  const std::u16string_view words[] = {u"zeta", u"Alpha", u"alpha", u"_under", u"9lives", u"\u00e9t\u00e9", u"ete",
                                       u"b-c", u"bc", u"", u"\u4e2d", u"Zeta2", u"a", u"A", u"#x", u"\u00c5ngstr\u00f6m"};
  TKeywordList list;
  for (const std::u16string_view word : words) list.Add(word);
  list.SetSorted(true);
  ASSERT_EQ(list.Count(), static_cast<int>(std::size(words)));
  // Neighbours may compare equal, as Alpha and alpha do, so the check is "not greater" instead of
  // "less".
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LE(platform::collateIgnoreCase(list.Get(i - 1), list.Get(i)), 0) << i;
  for (const std::u16string_view word : words) {
    // Find may land on either word of a case pair, so the entry at the index is compared through
    // the collator and not character by character.
    int index = -1;
    EXPECT_TRUE(list.Find(word, index));
    EXPECT_EQ(platform::collateIgnoreCase(list.Get(index), word), 0);
    EXPECT_GE(list.IndexOf(word), 0);
  }
}

// Words of printable ASCII alone are sorted by their characters' ranks, not word by word with the
// collator: the order must be the collator's, equal words keeping the order they came in.
TEST(KeyWordGroup, AsciiWordsSortAsTheCollatorOrdersThem) {
  // The table has one rank for each character from 0x20 to 0x7E, indexed by the character minus
  // 0x20. It can be null; then the direct rank checks are skipped and only the sorted order is
  // tested.
  const std::array<std::uint8_t, 95>* ranks = platform::asciiRanksIgnoreCase();
  // The fixed seed gives the same words on every run, so a failure can be repeated.
  std::mt19937 random(3);
  const std::u16string_view alphabet = u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~";
  std::vector<std::u16string> words;
  for (int i = 0; i < 3000; ++i) {
    std::u16string word;
    // Lengths run from 0 to 5, so empty and repeated words turn up and test how ties are ordered.
    const int length = static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k) word += alphabet[random() % alphabet.size()];
    words.push_back(word);
  }
  // Every pair of characters, and the ranks against the collator directly.
  for (char16_t a = 0x20; a <= 0x7E; ++a)
    for (char16_t b = 0x20; b <= 0x7E; ++b) {
      // Added before the null check, so all 95 × 95 = 9025 pairs are sorted even without a rank
      // table.
      words.push_back(std::u16string{a, b});
      if (ranks == nullptr) continue;
      const int byCollator = platform::collateIgnoreCase(std::u16string(1, a), std::u16string(1, b));
      const int byRank = (*ranks)[a - 0x20] - (*ranks)[b - 0x20];
      // Only the signs have to agree, since the collator's result and a rank difference are on
      // different scales.
      EXPECT_EQ(byCollator < 0, byRank < 0) << static_cast<int>(a) << " " << static_cast<int>(b);
      EXPECT_EQ(byCollator == 0, byRank == 0) << static_cast<int>(a) << " " << static_cast<int>(b);
    }
  TKeywordList list;
  // Case sensitivity must not alter the sort: the expected order below still ignores case, so "a"
  // and "A" tie and keep their insertion order.
  list.SetCaseSensitive(true);
  for (const std::u16string& word : words) list.Add(word);
  list.SetSorted(true);
  ASSERT_EQ(list.Count(), static_cast<int>(words.size()));
  std::vector<std::u16string> expected = words;
  // The sort must be stable, or tied words could come out in an order the list does not promise.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::u16string& x, const std::u16string& y) { return platform::collateIgnoreCase(x, y) < 0; });
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list.Get(i), expected[static_cast<std::size_t>(i)]) << i;
}

// The vector's size is the capacity and LinePosCount the number of entries in use. The eighth add
// sees a count of 7, which is not above 10 - 3, so the row does not grow yet.
TEST(SyncRow, GrowsByTenKeepingThreeSpare) {
  TSyncRow row;
  EXPECT_EQ(row.LinePositions.size(), 10u);
  EXPECT_EQ(row.LinePosCount, 0);
  for (int i = 1; i <= 8; ++i) row.AddLinePos(i * 3);
  EXPECT_EQ(row.LinePositions.size(), 10u);
  row.AddLinePos(27);  // 8 > 10 - 3: grows before storing
  EXPECT_EQ(row.LinePositions.size(), 20u);
  EXPECT_EQ(row.LinePosCount, 9);
  for (int i = 0; i < row.LinePosCount; ++i) EXPECT_EQ(row.LinePositions[static_cast<std::size_t>(i)], (i + 1) * 3);
}

TEST(IntList, KeepsSignedValuesAndRefusesBadIndexes) {
  TIntList list;
  EXPECT_EQ(list.Add(-7), 0);
  EXPECT_EQ(list.Add(INT32_MIN), 1);
  list.Insert(0, INT32_MAX);
  // An index equal to the count is accepted and appends: the list holds three values here, so 5
  // becomes the fourth.
  list.Insert(3, 5);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], INT32_MAX);
  EXPECT_EQ(list[1], -7);
  EXPECT_EQ(list.GetInteger(2), INT32_MIN);
  list.SetInteger(3, -1);
  EXPECT_EQ(list[3], -1);
  list.Delete(0);
  EXPECT_EQ(list[0], -7);
  // Three values are left after the deletion, so index 3 is just past the end and can't be read.
  EXPECT_THROW(static_cast<void>(list.GetInteger(3)), std::out_of_range);
  EXPECT_THROW(list.Insert(5, 1), std::out_of_range);
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
}

}  // namespace
}  // namespace wexo
