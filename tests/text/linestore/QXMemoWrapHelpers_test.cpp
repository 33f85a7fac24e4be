// Display columns with tabs, the break search of word wrap and the complex-script test.
#include "text/linestore/QXMemoWrapHelpers.h"

#include <gtest/gtest.h>

using namespace wexo;

TEST(WrapHelpers, DisplayColumnsRoundHalfTabs) {
  // A tab and two letters, TabSize 4: column 1 is before the tab, column 2 after it.
  EXPECT_EQ(ToRealCursorPos(u"\tab", 1, 4), 0);
  EXPECT_EQ(ToRealCursorPos(u"\tab", 2, 4), 1);
  EXPECT_EQ(ToRealCursorPos(u"\tab", 5, 4), 2);
  EXPECT_EQ(ToRealCursorPos(u"ab", 7, 4), 7);  // past the end: one column each
  EXPECT_EQ(ToRealCursorPos(u"ab", 0, 4), 0);
  EXPECT_EQ(ToRealCursorPos(u"ab", -3, 4), -3);
  EXPECT_EQ(ToRealCursorPos(u"\t", 3, 0), 3);  // a tab size below 1 counts as 1
}

TEST(WrapHelpers, CharactersFillingColumnsFromAnOffset) {
  EXPECT_EQ(ToRealStringPos(5, u"abcdefgh", 2, -1, 4), 5);
  EXPECT_EQ(ToRealStringPos(5, u"ab\tcdefgh", 0, -1, 4), 4);   // the tab reaches column 4
  EXPECT_EQ(ToRealStringPos(5, u"ab\tcdefgh", 0, 2, 4), 5);    // beyond ALen a tab is a character
  EXPECT_EQ(ToRealStringPos(5, u"", 0, -1, 4), 5);
  EXPECT_EQ(ToRealStringPos(0, u"abc", 0, -1, 4), 0);
  EXPECT_EQ(ToRealStringPos(5, u"abc", 3, -1, 4), 5);           // indx not below ALen
  EXPECT_EQ(ToRealStringPos(3, u"a\tb", 0, -1, 8), 1);          // more than half the tab lies beyond
}

TEST(WrapHelpers, BreakSearchFromString) {
  const std::u16string xs(50, u'x');
  EXPECT_EQ(FindLineBreakFromString(u"", 10, 5), 0);
  EXPECT_EQ(FindLineBreakFromString(u"short", 10, 5), 5);
  EXPECT_EQ(FindLineBreakFromString(xs, 41, 20), 40);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(35, u'x') + u" " + std::u16string(10, u'y'), 41, 20), 36);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(40, u'x') + u" yy", 41, 20), 41);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(30, u'x') + u"(" + std::u16string(20, u'y'), 41, 20), 30);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(25, u'x'), 21, 20), 8);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(39, u'x') + u"*/yy", 41, 20, u"*/"), 39);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(39, u'x') + u"*/yy", 41, 20, u"--", u"*/"), 39);
  EXPECT_EQ(FindLineBreakFromString(std::u16string(38, u'x') + u"*/yy", 41, 20, u"*/"), 40);  // whole on the row
  EXPECT_EQ(FindLineBreakFromBuffer(xs, 30, 41, 20), 30);
  EXPECT_EQ(FindLineBreakFromBuffer(xs + u"*/", 52, 41, 20), 40);
}

TEST(WrapHelpers, BreakSearchFromTheEnd) {
  std::u16string text = u"aaaa bbbb cccc dddd";
  EXPECT_EQ(FindLineBreak(text, 12, 10, TComplexBreakOptions{}), 10);
  text = std::u16string(30, u'x');
  EXPECT_EQ(FindLineBreak(text, 12, 10, TComplexBreakOptions{}), 11);
  text = u"aaaa(bbbbbbbbbbbbbbbbb";
  EXPECT_EQ(FindLineBreak(text, 12, 10, TComplexBreakOptions{}), 4);
}

TEST(WrapHelpers, ComplexBreakOpportunities) {
  // Thai words without spaces: the analysis still offers breaks between words.
  std::u16string thai = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19\u0E20\u0E32\u0E29\u0E32";
  const int cut = FindComplexLineBreak(thai, 12, false);
  EXPECT_GT(cut, 0);
  EXPECT_LT(cut, 12);
  std::u16string spaced = u"abc def ghi";
  EXPECT_EQ(FindComplexLineBreak(spaced, 10, false), 8);  // the space before ghi ends the row
  std::u16string text = thai;
  std::u16string copy = thai;
  const int withAnalysis = FindLineBreak(text, 12, 15, TComplexBreakOptions{true, false});
  EXPECT_EQ(withAnalysis, FindComplexLineBreak(copy, 11, false));  // the last opportunity before the margin
}

TEST(WrapHelpers, ComplexScriptText) {
  struct Case {
    std::u16string text;
    bool complex;
  };
  for (const Case& c : {Case{u"plain ASCII", false}, Case{u"\u00E9l\u00E8ve \u0434\u0430\u043D\u043D\u044B\u0435", false},
                        Case{u"\u30C7\u30FC\u30BF\u6587\u5B57", false}, Case{u"\u05E9\u05DC\u05D5\u05DD", true},
                        Case{u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", true}, Case{u"\u0939\u093F\u0928\u094D\u0926\u0940", true},
                        Case{u"e\u0301", true}, Case{u"\U0001F600", true}, Case{u"a\u200Db", true}}) {
    EXPECT_EQ(IsComplexScriptText(c.text), c.complex) << c.text.size();
  }
}

TEST(WrapHelpers, BreakCharacters) {
  for (const char16_t c : std::u16string_view(u" \t,.:;=)}]>({[<")) EXPECT_TRUE(IsLineBreakCharacter(c));
  for (const char16_t c : std::u16string_view(u"ax-_/\"'")) EXPECT_FALSE(IsLineBreakCharacter(c));
  EXPECT_TRUE(IsOpeningBracket(u'<'));
  EXPECT_FALSE(IsOpeningBracket(u')'));
}
