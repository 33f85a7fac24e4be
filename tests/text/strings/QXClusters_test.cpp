// Cluster boundaries: between two characters of U+0020..U+00FF the answer is taken without ICU;
// ICU's own character break iterator agrees for every such pair, in every context tried, and
// pairs, marks and emoji sequences stay whole.
#include <gtest/gtest.h>

#include <unicode/ubrk.h>

#include <string>

#include "text/strings/QXClusters.h"

namespace wexo {
namespace {

bool IcuBoundary(const std::u16string& s, int pos) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(s.data()),
                                 static_cast<int32_t>(s.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status));
  const bool boundary = ubrk_isBoundary(it, pos) != 0;
  ubrk_close(it);
  return boundary;
}

TEST(ClusterBoundaries, EveryLatin1PairIsABoundaryAsIcuSays) {
  // Before the pair: nothing, a joiner, a regional indicator, an emoji (contexts that change
  // ICU's answer for some characters, never for these pairs).
  for (const std::u16string before : {std::u16string(), std::u16string(u"\u200D"), std::u16string(u"\U0001F1E6"),
                                      std::u16string(u"\U0001F600")}) {
    for (char16_t a = 0x20; a <= 0xFF; ++a) {
      for (char16_t b = 0x20; b <= 0xFF; ++b) {
        const std::u16string s = before + a + b + u'x';
        const int pos = static_cast<int>(before.size()) + 1;
        ASSERT_TRUE(IcuBoundary(s, pos)) << int(a) << " " << int(b);
        ASSERT_EQ(ClusterBoundaryAtOrBefore(s, pos), pos);
        ASSERT_EQ(ClusterBoundaryAtOrAfter(s, pos), pos);
      }
    }
  }
}

TEST(ClusterBoundaries, PairsMarksAndEmojiSequencesStayWhole) {
  struct Case {
    std::u16string text;
    int pos, before, after;
  };
  const Case cases[] = {
      {u"a\U0001F600b", 2, 1, 3},      // inside a surrogate pair
      {u"ae\u0301b", 2, 1, 3},         // before a combining mark
      {u"a\u00E9\u0301b", 2, 1, 3},    // a Latin-1 base with a mark after it
      {u"x\U0001F469\u200D\U0001F4BBy", 3, 1, 6},  // inside a joined emoji
      {u"ab", 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClusterBoundaryAtOrBefore(c.text, c.pos), c.before) << c.pos;
    EXPECT_EQ(ClusterBoundaryAtOrAfter(c.text, c.pos), c.after) << c.pos;
  }
}

}  // namespace
}  // namespace wexo
