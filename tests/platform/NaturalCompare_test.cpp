// Natural order: digit runs by value, the rest case-insensitively.
#include "platform/NaturalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using wexo::platform::naturalCompare;

TEST(NaturalCompare, NumbersCompareByValue) {
  EXPECT_LT(naturalCompare(u"file9", u"file10"), 0);
  EXPECT_GT(naturalCompare(u"file10", u"file9"), 0);
  EXPECT_LT(naturalCompare(u"a1", u"a2"), 0);
  EXPECT_LT(naturalCompare(u"a2", u"a10"), 0);
  EXPECT_LT(naturalCompare(u"x007", u"x8"), 0);
  EXPECT_LT(naturalCompare(u"1", u"a"), 0);  // digits before letters
  EXPECT_EQ(naturalCompare(u"", u""), 0);
  EXPECT_LT(naturalCompare(u"", u"a"), 0);
  EXPECT_LT(naturalCompare(u"99999999999999999999", u"100000000000000000000"), 0);  // beyond 64 bits
}

TEST(NaturalCompare, LettersIgnoreCaseAndOrderIsConsistent) {
  EXPECT_EQ(naturalCompare(u"File", u"file"), 0);
  EXPECT_LT(naturalCompare(u"apple", u"Banana"), 0);
  EXPECT_LT(naturalCompare(u"x1", u"x01"), 0);  // equal numbers: the shorter spelling first
  std::vector<std::u16string> names = {u"file10", u"File2", u"file1", u"a", u"file02", u"file2b"};
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return naturalCompare(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"file1", u"File2", u"file02", u"file2b", u"file10"}));
  for (const auto& a : names) {
    for (const auto& b : names) EXPECT_EQ(naturalCompare(a, b) < 0, naturalCompare(b, a) > 0);
  }
}
