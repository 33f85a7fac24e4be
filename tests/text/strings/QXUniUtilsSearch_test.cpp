// Search, comparison, case, replace and fuzzy finding of the wide-string utilities.
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace wexo;

namespace {

// One row of a forward-search table, used by both the exact and the case-insensitive test. The
// second test leaves wild false in its rows and never reads it.
struct ForwardCase {
  std::u16string sub;
  std::u16string s;
  int start;
  // Last 1-based column a match may cover. Zero, a negative value such as -4, or a value past the
  // end such as 99 all leave the search unlimited.
  int limit;
  bool wild;
  // 1-based column where the match begins, counted from the start of the whole string even when
  // start is larger than 1; 0 means nothing was found.
  int expected;
};

// Each row goes through the ranged search first, then through those other entry points whose
// parameters can express the row, so the different ways in cannot drift apart.
TEST(QXUniUtilsSearch, ForwardExactAndWildcard) {
  // In "*.t?t" the part "t?t" covers columns 3 to 5. With wild set, its "?" accepts the x of "txt"
  // and gives 3. The reverse case fails: a "?" in the pattern is an ordinary character, so "t?t"
  // does not match "txt".
  const std::vector<ForwardCase> cases{
      // The "?" belongs to the searched text, never to the pattern.
      {u"txt", u"*.t?t", 1, 0, true, 3},
      {u"t?t", u"*.txt", 1, 0, true, 0},
      {u"t?t", u"*.t?t", 1, 0, true, 3},
      {u"txt", u"*.t?t", 1, 0, false, 0},
      {u"ab", u"?b", 1, 0, true, 1},
      {u"ab", u"??", 1, 0, true, 1},
      // Start columns: 0 counts as 1, below 0 gives 0, past the end finds nothing.
      {u"bc", u"abcbc", 0, 0, false, 2},
      {u"bc", u"abcbc", 1, 0, false, 2},
      {u"bc", u"abcbc", -1, 0, false, 0},
      {u"bc", u"abcbc", 3, 0, false, 4},
      {u"bc", u"abcbc", 4, 0, false, 4},
      {u"bc", u"abcbc", 5, 0, false, 0},
      {u"bc", u"abcbc", 6, 0, false, 0},
      {u"c", u"abcbc", 5, 0, false, 5},
      // Limits: a match must end at or before the limit column.
      {u"bc", u"abcbc", 1, 2, false, 0},
      {u"bc", u"abcbc", 1, 3, false, 2},
      {u"bc", u"abcbc", 3, 4, false, 0},
      {u"bc", u"abcbc", 3, 5, false, 4},
      {u"bc", u"abcbc", 1, 99, false, 2},
      {u"bc", u"abcbc", 3, -4, false, 4},
      {u"t", u"*.t?t", 4, 4, true, 4},
      {u"t", u"*.t?t", 5, 0, true, 5},
      // Empty pattern or text, pattern longer than the text, only the first character matching.
      {u"", u"abc", 1, 0, false, 0},
      {u"", u"abc", 1, 0, true, 0},
      {u"a", u"", 1, 0, false, 0},
      {u"abcd", u"abc", 1, 0, true, 0},
      {u"ab", u"ac ab", 1, 0, false, 4},
      {u"ab", u"ac ab", 1, 0, true, 4},
      {u"a", u"a", 1, 0, false, 1},
      {u"a", u"a", 2, 0, false, 0},
  };
  for (const ForwardCase& c : cases) {
    // The case number is the distance between the row's address and the start of the vector, so c
    // has to stay a reference; a copy would make the subtraction meaningless.
    SCOPED_TRACE(testing::Message() << "start " << c.start << " limit " << c.limit << " wild " << c.wild << " case "
                                    << (&c - cases.data()));
    EXPECT_EQ(WidePosRange(c.sub, c.s, c.start, c.limit, c.wild), c.expected);
    // These two calls take no limit, so only rows with limit 0 can be compared. A row such as
    // limit 3 could legitimately give a different answer here.
    if (c.limit == 0) {
      EXPECT_EQ(WidePosFrom(c.sub, c.s, c.start, c.wild), c.expected);
      EXPECT_EQ(TQXUniUtils::WPosEx(c.sub, c.s, c.start, c.wild), c.expected);
    }
    // The calls below have no wildcard parameter. A wild row would contradict them: "txt" in
    // "*.t?t" is 3 with wildcards but 0 without.
    if (!c.wild) {
      // The last argument asks for case to be ignored, so false makes this an exact search. The
      // case-insensitive test calls the same two functions with true.
      EXPECT_EQ(WidePosEx(c.sub, c.s, c.start, c.limit, false), c.expected);
      EXPECT_EQ(TQXUniUtils::WTextPos(c.sub, c.s, c.start, c.limit, false), c.expected);
      // The case-insensitive search agrees on text without letters of both cases.
      EXPECT_EQ(WidePosRangeText(c.sub, c.s, c.start, c.limit), c.expected);
    }
  }
}

// Case is folded one character at a time, so a match is as long as its pattern. "ABC" in "xxabcxx"
// covers columns 3 to 5: limit 4 cuts it off and limit 5 lets it through.
TEST(QXUniUtilsSearch, ForwardCaseInsensitive) {
  // The two long rows use a pattern of 71 characters. The text puts one x before it, so the match
  // begins at column 2; the second text differs only in its last character, which a comparison
  // that stops early would miss.
  const std::vector<ForwardCase> cases{
      {u"ABC", u"xxabcxx", 1, 0, false, 3},
      {u"abc", u"xxABCxx", 1, 0, false, 3},
      {u"aBc", u"xxAbCxx", 4, 0, false, 0},
      {u"\u00C4b", u"x\u00E4B", 1, 0, false, 2},
      {u"\u043F\u0440\u0438", u"\u041F\u0420\u0418 x", 1, 0, false, 1},
      // No full case mapping: ß matches only ß, never "SS".
      {u"stra\u00DFe", u"STRA\u00DFE", 1, 0, false, 1},
      {u"strasse", u"STRA\u00DFE", 1, 0, false, 0},
      {u"ABC", u"xxabcxx", 1, 4, false, 0},
      {u"ABC", u"xxabcxx", 1, 5, false, 3},
      {u"ABC", u"xxabcxx", -1, 0, false, 0},
      {u"", u"abc", 1, 0, false, 0},
      // A pattern longer than any row buffer a search keeps at hand.
      {std::u16string(70, u'A') + u"b", u"x" + std::u16string(70, u'a') + u"B", 1, 0, false, 2},
      {std::u16string(70, u'A') + u"b", u"x" + std::u16string(70, u'a') + u"c", 1, 0, false, 0},
  };
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    EXPECT_EQ(WidePosRangeText(c.sub, c.s, c.start, c.limit), c.expected);
    EXPECT_EQ(WidePosEx(c.sub, c.s, c.start, c.limit, true), c.expected);
    EXPECT_EQ(TQXUniUtils::WTextPos(c.sub, c.s, c.start, c.limit, true), c.expected);
    // Only unlimited rows are comparable, since these two functions take just a start column.
    if (c.limit == 0) {
      EXPECT_EQ(WidePosText(c.sub, c.s, c.start), c.expected);
      EXPECT_EQ(TQXUniUtils::WNCPosEx(c.sub, c.s, c.start), c.expected);
    }
  }
}

// A cheaper kind of folding than in the test above: only A to Z pair with a to z, and other
// characters have to be identical.
TEST(QXUniUtilsSearch, AsciiCaseInsensitiveFoldsOnlyAsciiLetters) {
  EXPECT_EQ(WidePosTextAscii(u"AB", u"xab", 1), 2);
  EXPECT_EQ(TQXUniUtils::NCPosEx(u"ab", u"xAB", 0), 2);
  // The B would match b, but Ä and ä differ outside ASCII, so the whole pattern fails. The next
  // check keeps Ä the same on both sides and succeeds at column 2.
  EXPECT_EQ(TQXUniUtils::NCPosEx(u"\u00C4B", u"x\u00E4b", 1), 0);
  EXPECT_EQ(TQXUniUtils::NCPosEx(u"\u00C4B", u"x\u00C4b", 1), 2);
  EXPECT_EQ(TQXUniUtils::NCPosEx(u"ab", u"xAB", -1), 0);
  EXPECT_EQ(TQXUniUtils::NCPosEx(u"", u"xAB", 1), 0);
}

// The single-character overloads follow the same column rules as the string searches: start 0
// counts as 1, a negative start finds nothing, and the limit column itself is still searched.
TEST(QXUniUtilsSearch, CharacterSearches) {
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", 0, 0), 2);
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", 3, 0), 4);
  // The second b stands in column 4, just beyond limit 3, and the first one lies before the start,
  // so neither counts.
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", 3, 3), 0);
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", 3, 99), 4);
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", -1, 0), 0);
  EXPECT_EQ(WideCharPosRange(u'b', u"abcb", 5, 0), 0);
  EXPECT_EQ(WideCharPosRange(u'b', u"", 1, 0), 0);
  EXPECT_EQ(WideCharPosRangeText(u'B', u"abc", 1, 0), 2);
  EXPECT_EQ(WideCharPosRangeText(u'b', u"aBc", 1, 0), 2);
  EXPECT_EQ(WideCharPosRangeText(u'\u00E4', u"x\u00C4", 1, 0), 2);
  EXPECT_EQ(WideCharPosRangeText(u'B', u"abc", 1, 1), 0);
  EXPECT_EQ(WideCharPosText(u'C', u"abcC", 4), 4);
  // The wildcard flag has no effect on a single character.
  EXPECT_EQ(TQXUniUtils::WPosEx(u'x', u"a?x", 1, true), 3);
  EXPECT_EQ(TQXUniUtils::WPosEx(u'x', u"a?x", 1, false), 3);
  EXPECT_EQ(TQXUniUtils::WNCPosEx(u'X', u"a?x", 1), 3);
  EXPECT_EQ(TQXUniUtils::WTextPos(u'X', u"axbx", 3, 0, true), 4);
  // Same call as the one before, but exact: the text holds only lower-case x, so the capital finds
  // nothing.
  EXPECT_EQ(TQXUniUtils::WTextPos(u'X', u"axbx", 3, 0, false), 0);
  EXPECT_EQ(TQXUniUtils::WTextPos(u'x', u"axbx", 1, 1, false), 0);
}

// The position found in the tail has to be shifted back by the characters skipped, or callers
// would index the wrong place.
TEST(QXUniUtilsSearch, PosEx2SearchesTheTailButAnswersInTheWholeString) {
  // From column 3 the tail is "ab", where b is second; adding the two skipped characters gives 4.
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"b", u"abab", 3), 4);
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"b", u"abab", 1), 2);
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"b", u"abab", 0), 2);
  // Column 5 is one past the end of a four-character string, so the tail is empty and nothing can
  // be found.
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"b", u"abab", 5), 0);
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"", u"abab", 1), 0);
  EXPECT_EQ(TQXUniUtils::WPosEx2(u"?", u"ab", 1), 0);
}

// The arguments after the buffer are len, the number of characters that count as text, then the
// start column and, for WTextPos, the limit. Whatever lies behind len is leftover content and must
// not be matched.
TEST(QXUniUtilsSearch, BufferSearchesStayInsideLen) {
  const std::u16string buffer = u"abcXYZ";
  // Substring forms.
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"bc", buffer, 3, 1), 2);
  // XY is in the buffer at columns 4 and 5, but len 3 ends the text before it.
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"XY", buffer, 3, 1), 0);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"XY", buffer, 6, 0), 4);
  // For a string pattern, a len larger than the buffer gives 0 even though XY is there. The
  // character overloads behave differently: further down, len 100 simply searches the six
  // characters that exist.
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"XY", buffer, 7, 1), 0);   // buffer shorter than len
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"abcd", buffer, 3, 1), 0);  // len below the pattern
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"c", buffer, 3, 3), 3);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"cX", buffer, 3, 3), 0);    // would end past len
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"bc", buffer, 3, -1), 0);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"bc", buffer, -1, 1), 0);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"", buffer, 3, 1), 0);
  // Len 5 covers just "*.t?t"; the "?" at column 4 stands for the x, and JUNK stays out of the
  // search.
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"txt", u"*.t?tJUNK", 5, 1, true), 3);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u"txt", u"*.t?tJUNK", 5, 1, false), 0);
  EXPECT_EQ(TQXUniUtils::WNCPosExBuffer(u"xy", buffer, 6, 1), 4);
  EXPECT_EQ(TQXUniUtils::WNCPosExBuffer(u"xy", buffer, 4, 1), 0);
  // The match covers columns 4 and 5, so limit 4 rejects it although it begins there; limit 5 in
  // the next check accepts it.
  EXPECT_EQ(TQXUniUtils::WTextPos(u"xy", buffer, 6, 1, 4, true), 0);
  EXPECT_EQ(TQXUniUtils::WTextPos(u"xy", buffer, 6, 1, 5, true), 4);
  EXPECT_EQ(TQXUniUtils::WTextPos(u"xy", buffer, 6, 1, 5, false), 0);
  // Character forms never look past len nor past the buffer.
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u'X', buffer, 3, 1), 0);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u'c', buffer, 3, 0), 3);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u'Z', buffer, 100, 1), 6);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u'Q', buffer, 100, 1), 0);
  EXPECT_EQ(TQXUniUtils::WPosExBuffer(u'a', buffer, -5, 1), 0);
  EXPECT_EQ(TQXUniUtils::WNCPosExBuffer(u'x', buffer, 4, 1), 4);
  EXPECT_EQ(TQXUniUtils::WNCPosExBuffer(u'x', buffer, 3, 1), 0);
  EXPECT_EQ(TQXUniUtils::WTextPos(u'y', buffer, 6, 1, 4, true), 0);
  EXPECT_EQ(TQXUniUtils::WTextPos(u'Y', buffer, 6, 1, 5, false), 5);
}

// In WideBackPosEx the search runs backwards from the third argument, and the fourth is the lowest
// column at which a match may begin. The result is still counted from the left.
TEST(QXUniUtilsSearch, BackwardExact) {
  EXPECT_EQ(WideBackPos(u"ab", u"abcab"), 4);
  EXPECT_EQ(WideBackPos(u"abcab", u"abcab"), 1);
  EXPECT_EQ(WideBackPos(u"abcabx", u"abcab"), 0);
  EXPECT_EQ(WideBackPos(u"", u"abcab"), 0);
  // Every character of the pattern is compared.
  EXPECT_EQ(WideBackPosEx(u"ab", u"abac", 4, 0), 1);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 99, 0), 4);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 3, 0), 1);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 5, 2), 4);
  // Going back from column 3, the only occurrence begins at column 1, which is below the lowest
  // allowed column 2.
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 3, 2), 0);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 3, 99), 1);  // an end beyond the string counts as 1
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 3, -2), 1);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", 0, 0), 0);
  EXPECT_EQ(WideBackPosEx(u"ab", u"abcab", -1, 0), 0);
  EXPECT_EQ(WideBackPosEx(u"Ab", u"abcab", 5, 0), 0);
}

// The fourth argument means something else here than in WideBackPosEx: it limits the text from
// above instead of bounding the search from below.
TEST(QXUniUtilsSearch, BackwardCaseInsensitive) {
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 4, 0), 2);
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 6, 0), 5);
  EXPECT_EQ(WideBackPosText(u"AB", u"xAbyab", 99, 0), 5);
  // Limit 4 leaves "xAby" to search, so the later occurrence at column 5 is out and the one at
  // column 2 is found.
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 6, 4), 2);
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 6, 1), 0);
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 6, 100), 5);  // a limit beyond the string is the string
  // The candidate at column 2 needs column 3 for its second character. A match has to end at or
  // before the start column, so this gives 0.
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", 2, 0), 0);
  EXPECT_EQ(WideBackPosText(u"ab", u"xAbyab", -1, 0), 0);
  EXPECT_EQ(WideBackPosText(u"", u"xAbyab", 6, 0), 0);
  // The pattern is 80 times Q and one z, 81 characters in all.
  const std::u16string longPattern = std::u16string(80, u'Q') + u"z";
  // The only Z stands in column 82, so the match must begin at 82 - 80 = 2. The 81 trailing q's
  // offer a candidate that fails on its last character alone, which catches a comparison that
  // stops early.
  const std::u16string longText = u"q" + std::u16string(80, u'q') + u"Z" + std::u16string(81, u'q');
  EXPECT_EQ(WideBackPosText(longPattern, longText, 999, 0), 2);
}

// Here the last two arguments are len and the offset from which to search backwards. A match has
// to end within both of them.
TEST(QXUniUtilsSearch, BackwardInBuffers) {
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 5, 5), 4);
  // The occurrence at column 4 ends at column 5, beyond offset 4, so the search falls back to
  // column 1.
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 5, 4), 1);
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcabJUNKab", 5, 11), 4);  // Offset beyond len
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 3, 5), 1);
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 99, 99), 4);  // never past the buffer
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 1, 5), 0);
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"ab", u"abcab", 5, -1), 0);
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"", u"abcab", 5, 5), 0);
  EXPECT_EQ(TQXUniUtils::WRPosExBuffer(u"AB", u"abcab", 5, 5), 0);
  EXPECT_EQ(TQXUniUtils::WNCRPosExBuffer(u"AB", u"abcab", 5, 5), 4);
  // This time len does the cutting: "Ab" covers columns 4 and 5, but only four characters are
  // text, which leaves the match at column 1.
  EXPECT_EQ(TQXUniUtils::WNCRPosExBuffer(u"AB", u"abcAb", 4, 5), 1);
  EXPECT_EQ(TQXUniUtils::WNCRPosExBuffer(u"AB", u"abcab", 1, 5), 0);
}

// WPosLFCR returns the column of the first line break at or after the offset and passes the length
// of that break back through its last argument.
TEST(QXUniUtilsSearch, LineBreaksAndCounting) {
  struct Case {
    std::u16string s;
    int offset;
    int position;
    int length;
  };
  // CR LF counts as one break of length 2, but starting at offset 4, on the LF itself, gives a
  // break of length 1. LF CR is not a pair, so "\n\r" yields length 1 at column 1.
  const std::vector<Case> cases{
      {u"ab\r\ncd", 0, 3, 2}, {u"ab\r\ncd", 3, 3, 2}, {u"ab\r\ncd", 4, 4, 1}, {u"ab\rcd\n", 4, 6, 1},
      {u"ab\r", 1, 3, 1},     {u"\n\r", 1, 1, 1},     {u"abc", 1, 0, 0},     {u"ab\n", -1, 0, 0},
      {u"ab\n", 4, 0, 0},     {u"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that the length is also written when no break is found; those rows
    // expect 0, not an untouched value.
    int length = 99;
    EXPECT_EQ(TQXUniUtils::WPosLFCR(c.s, c.offset, length), c.position) << (&c - cases.data());
    EXPECT_EQ(length, c.length) << (&c - cases.data());
  }
  // Occurrences do not overlap: "aaaa" holds "aa" at columns 1 and 3. In "aaa" the second one
  // would have to reuse a character, so the count is 1.
  EXPECT_EQ(TQXUniUtils::WCountStringsInString(u"aa", u"aaaa"), 2);
  EXPECT_EQ(TQXUniUtils::WCountStringsInString(u"aa", u"aaa"), 1);
  EXPECT_EQ(TQXUniUtils::WCountStringsInString(u"ab", u"xabyabab"), 3);
  EXPECT_EQ(TQXUniUtils::WCountStringsInString(u"", u"abc"), 0);
  EXPECT_EQ(TQXUniUtils::WCountStringsInString(u"a", u""), 0);
}

// The last flag of the buffer comparisons means case-sensitive when true, the opposite of the flag
// in WTextPos, where true ignores case. Two null pointers compare equal; a null and a real pointer
// do not.
TEST(QXUniUtilsCompare, BuffersAndPrefixes) {
  const char16_t* abc = u"abc";
  EXPECT_TRUE(WideCompareBuffers(nullptr, nullptr, 3, true));
  EXPECT_FALSE(WideCompareBuffers(abc, nullptr, 3, true));
  EXPECT_FALSE(WideCompareBuffers(nullptr, abc, 3, false));
  EXPECT_TRUE(WideCompareBuffers(abc, u"aBc", 3, false));
  EXPECT_FALSE(WideCompareBuffers(abc, u"aBc", 3, true));
  EXPECT_TRUE(WideCompareBuffers(abc, u"abx", 2, true));
  // With length 0 no character is compared, so even entirely different texts count as equal.
  EXPECT_TRUE(WideCompareBuffers(abc, u"xyz", 0, true));
  EXPECT_TRUE(WideCompareBuffers(u"\u00C4\u0416", u"\u00E4\u0436", 2, false));

  EXPECT_TRUE(TQXUniUtils::QXWStrLComp(nullptr, nullptr, 1, false));
  EXPECT_FALSE(TQXUniUtils::QXWStrLComp(abc, nullptr, 1, false));
  EXPECT_TRUE(TQXUniUtils::QXWStrLComp(abc, u"ABC", 3, false));
  EXPECT_FALSE(TQXUniUtils::QXWStrLComp(abc, u"ABC", 3, true));
  EXPECT_TRUE(TQXUniUtils::QXWStrLComp(abc, u"abc", 3, true));
  EXPECT_FALSE(TQXUniUtils::QXWStrLComp(abc, u"abd", 3, false));

  // Two empty strings do not count as equal here, so a caller cannot use this function as a plain
  // equality test.
  EXPECT_FALSE(TQXUniUtils::QXWideStrComp(u"", u""));
  EXPECT_TRUE(TQXUniUtils::QXWideStrComp(u"a", u"a"));
  EXPECT_FALSE(TQXUniUtils::QXWideStrComp(u"a", u"A"));
  EXPECT_FALSE(TQXUniUtils::QXWideStrComp(u"a", u"ab"));
  // The first string has to be a prefix of the second, so the order of the arguments matters:
  // "abc" against "ab" is false. An empty first string is also false, although it would formally
  // be a prefix.
  EXPECT_TRUE(TQXUniUtils::QXWideLStrComp(u"ab", u"abc"));
  EXPECT_TRUE(TQXUniUtils::QXWideLStrComp(u"abc", u"abc"));
  EXPECT_FALSE(TQXUniUtils::QXWideLStrComp(u"", u"abc"));
  EXPECT_FALSE(TQXUniUtils::QXWideLStrComp(u"abc", u"ab"));
}

// Both strings are compared from the same 1-based column for len characters, so what stands before
// that column does not matter.
TEST(QXUniUtilsCompare, CompInStrings) {
  struct Case {
    std::u16string s1;
    std::u16string s2;
    int index;
    int len;
    bool bCase;
    bool expected;
  };
  // "xABc" and "yabc" differ in column 1, but from column 2 they match once case is ignored. From
  // column 2, "abc" has only two characters left, so a length of 3 fails whichever string is the
  // short one.
  const std::vector<Case> cases{
      {u"abc", u"abd", 1, 2, true, true},   {u"abc", u"abc", 1, 3, true, true},
      {u"abc", u"abd", 1, 3, true, false},  {u"abc", u"abcd", 2, 3, true, false},
      {u"abcd", u"abc", 2, 3, true, false}, {u"xABc", u"yabc", 2, 3, false, true},
      {u"xABc", u"yabc", 2, 3, true, false}, {u"abc", u"abc", 0, 2, true, false},
      {u"abc", u"abc", 4, 1, true, false},  {u"abc", u"abc", 3, 1, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TQXUniUtils::CompInStrings(c.s1, c.s2, c.index, c.len, c.bCase), c.expected) << (&c - cases.data());
    EXPECT_EQ(WideCompareAt(c.s1, c.s2, c.index, c.len, c.bCase), c.expected) << (&c - cases.data());
  }
}

// The result is a 0-based index, with -1 for not found, unlike the 1-based columns of the
// searches. The last argument is the highest index to look at, itself included.
TEST(QXUniUtilsCompare, IndexOfStrIsCaseSensitiveAndBoundedByHigh) {
  EXPECT_EQ(WideIndexOfStr(u"b", {u"a", u"b", u"B"}, 2), 1);
  EXPECT_EQ(WideIndexOfStr(u"B", {u"a", u"b", u"B"}, 2), 2);
  // B is at index 2, so a high of 1 ends the search before it; the b at index 1 differs in case.
  EXPECT_EQ(WideIndexOfStr(u"B", {u"a", u"b", u"B"}, 1), -1);
  EXPECT_EQ(WideIndexOfStr(u"z", {u"a", u"b"}, 1), -1);
  EXPECT_EQ(WideIndexOfStr(u"b", {u"a", u"b"}, 99), 1);  // high beyond the list is the list
  EXPECT_EQ(WideIndexOfStr(u"a", {u"a"}, -1), -1);
  const std::vector<std::u16string> list{u"alpha", u"\u00E9t\u00E9", u"gamma"};
  EXPECT_EQ(WideIndexOfStr(u"\u00E9t\u00E9", list, 2), 1);
  EXPECT_EQ(WideIndexOfStr(u"\u00C9t\u00E9", list, 2), -1);
}

// A full-matrix reference for the two-row distance.
int referenceDistance(std::u16string_view s, std::u16string_view t) {
  // d[i][j] holds the distance between the first i characters of s and the first j of t. The extra
  // row and column stand for the empty prefix.
  std::vector<std::vector<int>> d(s.size() + 1, std::vector<int>(t.size() + 1));
  // Turning i characters into nothing takes i deletions; the next line does the same for
  // insertions. These borders must be filled before the main loop reads them.
  for (std::size_t i = 0; i <= s.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= t.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    for (std::size_t j = 1; j <= t.size(); ++j) {
      // The three candidates are a deletion, an insertion, and a substitution that costs nothing
      // when the characters agree. They read only cells above and to the left, which the loop
      // order has already filled.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (s[i - 1] == t[j - 1] ? 0 : 1)});
    }
  }
  return d[s.size()][t.size()];
}

// "kitten" becomes "sitting" by replacing k and e and adding g, which makes 3; "flaw" becomes
// "lawn" by dropping f and adding n, which makes 2.
TEST(QXUniUtilsCompare, LevenshteinDistance) {
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"kitten", u"sitting"), 3);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"sitting", u"kitten"), 3);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"", u"abc"), 3);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"abc", u""), 3);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"", u""), 0);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"flaw", u"lawn"), 2);
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(u"abc", u"ABC"), 3);  // exact comparison

  // The fixed seed repeats the same sequence on each run with the same library, so the round
  // number printed on failure is enough to find the strings again.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> length(0, 12);
  // Only the letters a to d occur, so the short strings share many characters and the minimum is
  // often decided between close alternatives. Lengths from 0 also bring in empty strings.
  std::uniform_int_distribution<int> letter(0, 3);
  for (int round = 0; round < 500; ++round) {
    std::u16string s(static_cast<std::size_t>(length(random)), u'a');
    std::u16string t(static_cast<std::size_t>(length(random)), u'a');
    for (char16_t& c : s) c = static_cast<char16_t>(u'a' + letter(random));
    for (char16_t& c : t) c = static_cast<char16_t>(u'a' + letter(random));
    ASSERT_EQ(TQXUniUtils::LevenshteinDistance(s, t), referenceDistance(s, t)) << round;
  }
  // Long strings need only two rows: 8,000 x 8,000 characters would be 256 MB as a matrix.
  const std::u16string longA(8000, u'a');
  std::u16string longB(8000, u'a');
  // One replaced character here and one appended below give the expected distance of 2.
  longB[100] = u'b';
  longB.push_back(u'c');
  EXPECT_EQ(TQXUniUtils::LevenshteinDistance(longA, longB), 2);
}

// The pattern's characters must appear in the text in order, with gaps allowed and case ignored.
// The positions passed back are 1-based columns.
TEST(QXUniUtilsCompare, FuzzyFind) {
  int distance = -1;
  std::vector<int> positions;
  EXPECT_TRUE(TQXUniUtils::WNCFuzzyFind(u"abc", u"xAyBzC", distance, &positions));
  EXPECT_EQ(positions, (std::vector<int>{2, 4, 6}));
  // Finding ignores case but the distance does not: "abc" and "xAyBzC" share no character exactly,
  // so it is the length of the longer string, 6.
  EXPECT_EQ(distance, TQXUniUtils::LevenshteinDistance(u"abc", u"xAyBzC"));
  EXPECT_EQ(distance, 6);

  // The reset makes it visible that a failed search leaves distance untouched instead of storing a
  // value.
  distance = -1;
  EXPECT_FALSE(TQXUniUtils::WNCFuzzyFind(u"acb", u"abc", distance));
  EXPECT_EQ(distance, -1);
  EXPECT_FALSE(TQXUniUtils::WNCFuzzyFind(u"", u"abc", distance));
  EXPECT_FALSE(TQXUniUtils::WNCFuzzyFind(u"abcd", u"abc", distance));
  EXPECT_TRUE(TQXUniUtils::WNCFuzzyFind(u"ab", u"AB", distance));
  // The text matches when case is ignored, yet both letters count as substitutions in the exact
  // distance.
  EXPECT_EQ(distance, 2);
  // The same character twice needs two occurrences.
  EXPECT_FALSE(TQXUniUtils::WNCFuzzyFind(u"aa", u"xax", distance));
  // The second a is found at column 4, after the one already used at column 2.
  EXPECT_TRUE(TQXUniUtils::WNCFuzzyFind(u"aa", u"xaxa", distance));
}

// Results keep the length of the input, so columns computed on a converted copy still fit the
// original. Characters whose full mapping would be longer, such as ß, therefore stay or take a
// one-unit mapping.
TEST(QXUniUtilsCase, ConversionKeepsEveryLength) {
  struct Case {
    std::u16string in;
    std::u16string upper;
    std::u16string lower;
  };
  const std::vector<Case> cases{
      {u"Hello, World 1", u"HELLO, WORLD 1", u"hello, world 1"},
      {u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe"},           // ß has no one-unit upper case
      {u"\uFB01x", u"\uFB01X", u"\uFB01x"},                        // the ﬁ ligature stays
      {u"\u0149", u"\u0149", u"\u0149"},                           // ŉ would become ʼN
      {u"\u0130i", u"\u0130I", u"ii"},                             // İ lowers to i alone
      {u"\u01C5", u"\u01C4", u"\u01C6"},                           // title case ǅ
      {u"\u0416\u0436\u03A3\u03C3", u"\u0416\u0416\u03A3\u03A3", u"\u0436\u0436\u03C3\u03C3"},
      {u"\u1E9E\u00FF", u"\u1E9E\u0178", u"\u00DF\u00FF"},
      {std::u16string(1, u'\xD801') + u"a", std::u16string(1, u'\xD801') + u"A", std::u16string(1, u'\xD801') + u"a"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    EXPECT_EQ(TQXUniUtils::QXWideUppercase(c.in), c.upper);
    EXPECT_EQ(TQXUniUtils::QXWideLowercase(c.in), c.lower);
    // For these inputs the copying helpers must agree with the two functions above; the next test
    // shows where they part, at surrogate pairs.
    EXPECT_EQ(WideUpperCopy(c.in), c.upper);
    EXPECT_EQ(WideLowerCopy(c.in), c.lower);
  }
}

TEST(QXUniUtilsCase, LettersOutsideTheBmpTakeTheirSimpleMappingAsPairs) {
  // Upper, lower and swapped case as python's str methods give them: Deseret, Osage, Old
  // Hungarian, Warang Citi, Adlam, Medefaidrin. The search's own copies leave pairs alone.
  struct Case {
    std::u16string in, upper, lower, invert;
  };
  // U+10428 is stored as D801 DC28 and its upper case U+10400 as D801 DC00, so the units must be
  // read together. A lone DC28 has no such partner and has to come through unchanged.
  const std::vector<Case> cases{
      {u"\U00010400\U00010428 deseret", u"\U00010400\U00010400 DESERET", u"\U00010428\U00010428 deseret",
       u"\U00010428\U00010400 DESERET"},
      {u"\U000104B0\U000104D8", u"\U000104B0\U000104B0", u"\U000104D8\U000104D8", u"\U000104D8\U000104B0"},
      {u"\U00010C80\U00010CC0", u"\U00010C80\U00010C80", u"\U00010CC0\U00010CC0", u"\U00010CC0\U00010C80"},
      {u"\U000118A0\U000118C0", u"\U000118A0\U000118A0", u"\U000118C0\U000118C0", u"\U000118C0\U000118A0"},
      {u"\U0001E900\U0001E922", u"\U0001E900\U0001E900", u"\U0001E922\U0001E922", u"\U0001E922\U0001E900"},
      {u"\U00016E40\U00016E60", u"\U00016E40\U00016E40", u"\U00016E60\U00016E60", u"\U00016E60\U00016E40"},
      // No case, and halves of a pair alone: as they are.
      {u"\U0001F600x\U0001D400", u"\U0001F600X\U0001D400", u"\U0001F600x\U0001D400", u"\U0001F600X\U0001D400"},
      {std::u16string(1, u'\xDC28') + u"b" + std::u16string(1, u'\xD801'), std::u16string(1, u'\xDC28') + u"B" + std::u16string(1, u'\xD801'),
       std::u16string(1, u'\xDC28') + u"b" + std::u16string(1, u'\xD801'), std::u16string(1, u'\xDC28') + u"B" + std::u16string(1, u'\xD801')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    EXPECT_EQ(TQXUniUtils::QXWideUppercase(c.in), c.upper);
    EXPECT_EQ(TQXUniUtils::QXWideLowercase(c.in), c.lower);
    EXPECT_EQ(TQXUniUtils::QXWideInvertCase(c.in), c.invert);
  }
  EXPECT_EQ(WideUpperCopy(u"\U00010428"), u"\U00010428");
  EXPECT_EQ(WideLowerCopy(u"\U00010400"), u"\U00010400");
}

// Each character moves to the opposite case, and one without a one-unit counterpart, such as ß,
// stays. The title-case letter moves to upper case.
TEST(QXUniUtilsCase, InvertCase) {
  EXPECT_EQ(TQXUniUtils::QXWideInvertCase(u"aBc1 \u00DF\u00C4"), u"AbC1 \u00DF\u00E4");
  EXPECT_EQ(TQXUniUtils::QXWideInvertCase(u"\u01C5"), u"\u01C4");  // title case is not upper case
  EXPECT_EQ(TQXUniUtils::QXWideInvertCase(u""), u"");
}

// The case of the found text is carried over to the replacement letter by letter, and a longer
// replacement continues with the case of the last matched letter.
TEST(QXUniUtilsCase, MatchCase) {
  struct Case {
    std::u16string find;
    std::u16string replace;
    std::u16string expected;
  };
  // For "HeLLo" and "world" the pairs H-w, e-o, L-r, L-l and o-d give "WoRLd". With "HI" and "x-y"
  // the hyphen ends the conversion, so y stays lower case.
  const std::vector<Case> cases{
      {u"Hello", u"world", u"World"},
      {u"HELLO", u"world", u"WORLD"},
      {u"HeLLo", u"world", u"WoRLd"},
      {u"AB-cd", u"wxyz", u"WXYZ"},  // the hyphen has no partner: y and z take B's case
      {u"hello", u"WORLD", u"world"},
      {u"Hi", u"there", u"There"},
      {u"HI", u"there you", u"THERE you"},  // the tail stops at the first non-letter
      {u"HI", u"x-y", u"X-y"},
      {u"a1B", u"x2yz", u"x2YZ"},
      {u"\u00C4\u00D6", u"\u00FC\u00DF", u"\u00DC\u00DF"},  // ß keeps its length
      {u"AB", u"", u""},
  };
  for (const Case& c : cases) {
    // MatchCase rewrites its second argument in place, so it needs a copy; the table rows are
    // const.
    std::u16string replace = c.replace;
    TQXUniUtils::MatchCase(c.find, replace);
    EXPECT_EQ(replace, c.expected) << (&c - cases.data());
  }
}

// Without rfReplaceAll only the first occurrence is replaced. rfIgnoreCase has no effect here, and
// an empty search string leaves the text as it is.
TEST(QXUniUtilsReplace, StringReplace) {
  struct Case {
    std::u16string s;
    std::u16string search;
    std::u16string replace;
    TReplaceFlags flags;
    std::u16string expected;
  };
  // In "aaa" the match covers the first two characters and the search goes on behind it, so one a
  // is left over and the result is "ba" with either flag value.
  const std::vector<Case> cases{
      {u"aaa", u"aa", u"b", rfReplaceAll, u"ba"},
      {u"aaa", u"aa", u"b", 0, u"ba"},
      {u"abcabc", u"bc", u"X", rfReplaceAll, u"aXaX"},
      {u"abcabc", u"bc", u"X", 0, u"aXabc"},
      {u"abab", u"b", u"xyz", rfReplaceAll, u"axyzaxyz"},
      {u"abab", u"b", u"", rfReplaceAll, u"aa"},
      {u"ABC", u"b", u"x", rfReplaceAll | rfIgnoreCase, u"ABC"},  // always exact
      {u"abc", u"", u"x", rfReplaceAll, u"abc"},
      {u"ab", u"abc", u"x", rfReplaceAll, u"ab"},
      {u"abc", u"abc", u"", rfReplaceAll, u""},
      // A U+0000 is text like any other: nothing after it is lost.
      {std::u16string(u"a\0ba\0b", 6), u"b", u"c", rfReplaceAll, std::u16string(u"a\0ca\0c", 6)},
      {std::u16string(u"x\0yy", 4), u"y", u"z", 0, std::u16string(u"x\0zy", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TQXUniUtils::WStringReplace(c.s, c.search, c.replace, c.flags), c.expected) << (&c - cases.data());
  }
}

// The hooks belong to the class, not to an object, so each one installed here stays active until
// it is replaced or cleared. Leaving one behind would affect later tests in the same process.
TEST(QXUniUtilsReplace, RegExHooksAreEmptyUntilInstalled) {
  // Starting with junk shows that PosRegEx clears the found text even when no hook is installed.
  std::u16string found = u"junk";
  EXPECT_EQ(TQXUniUtils::PosRegEx(u"a+", u"baa", 1, found), -1);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(TQXUniUtils::RegExReplace(u"a+", u"x", u"baa"), u"baa");

  // The hook below captures these locals by reference, so it must be replaced or removed before
  // they go out of scope.
  std::u16string seenBuffer;
  int seenLength = 0;
  int seenStart = 0;
  TQXUniUtils::SetRegExFindHook([&](std::u16string_view, std::u16string_view sBuf, int lenBuf, int index,
                                    std::u16string& sFindExpr, int& nFindPos) {
    seenBuffer = sBuf;
    seenLength = lenBuf;
    seenStart = index;
    sFindExpr = u"aa";
    nFindPos = 2;
  });
  // Position and text come straight from what the hook stored; no expression is evaluated in this
  // test. Not found is -1 here, not the 0 of the other searches.
  EXPECT_EQ(TQXUniUtils::PosRegEx(u"a+", u"baa", 1, found), 2);
  EXPECT_EQ(found, u"aa");
  EXPECT_EQ(seenBuffer, u"baa");
  EXPECT_EQ(seenLength, 3);
  EXPECT_EQ(seenStart, 1);
  // A hook that stores no position means "not found".
  TQXUniUtils::SetRegExFindHook([](std::u16string_view, std::u16string_view, int, int, std::u16string&, int&) {});
  EXPECT_EQ(TQXUniUtils::PosRegEx(u"a+", u"baa", 1, found), -1);
  // Installing an empty function removes the hook and brings back the behaviour without one.
  TQXUniUtils::SetRegExFindHook({});
  EXPECT_EQ(TQXUniUtils::PosRegEx(u"a+", u"baa", 1, found), -1);

  TQXUniUtils::SetRegExReplaceHook([](std::u16string_view, std::u16string_view sReplace, std::u16string_view,
                                      int lenBuf, std::u16string& sResult) {
    // The hook appends instead of assigning, and the expected "baax3" shows that sResult arrives
    // already holding the source text. Adding the length to u'0' gives a digit only for lengths up
    // to 9; here it is 3.
    sResult += std::u16string(sReplace) + static_cast<char16_t>(u'0' + lenBuf);
  });
  EXPECT_EQ(TQXUniUtils::RegExReplace(u"a+", u"x", u"baa"), u"baax3");
  // Clearing the hook restores the starting state, and the check after it confirms that the text
  // comes back unchanged again.
  TQXUniUtils::SetRegExReplaceHook({});
  EXPECT_EQ(TQXUniUtils::RegExReplace(u"a+", u"x", u"baa"), u"baa");
}

}  // namespace
