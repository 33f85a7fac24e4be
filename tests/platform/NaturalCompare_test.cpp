// Natural order: digit runs by value, the rest case-insensitively, blanks and punctuation before
// digits.
#include "platform/NaturalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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

TEST(NaturalCompare, BlanksAndPunctuationComeBeforeDigitsAsInTheCollatorsNumericOrder) {
  // Pairs an ICU root collator (secondary strength, numeric ordering) puts in this order, taken
  // from file names on this system where the order by runs had them the other way round.
  const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
      {u"file.txt", u"file1.txt"},   {u"file2.txt", u"file10.txt"},      {u"aes.h", u"aes128-decrypt.asm"},
      {u"_x", u"1x"},                {u"a b", u"a1"},                    {u"3gpp.xml", u"3gpp2.xml"},
      {u"_aix_support.py", u"_aix32.cfg"}, {u"acp.conf", u"acp3xalc5682m98.conf"}, {u"altos-3", u"altos5"},
      {u"c++-analyzer", u"c++0x_warning.h"}, {u"cit-80", u"cit101e-rv"}, {u"be_BY", u"be64toh.3.gz"},
  };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(std::string(a.begin(), a.end()) + " < " + std::string(b.begin(), b.end()));
    EXPECT_LT(naturalCompare(a, b), 0);
    EXPECT_GT(naturalCompare(b, a), 0);
  }
}
