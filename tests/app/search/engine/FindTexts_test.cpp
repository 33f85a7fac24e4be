// The find box's markers become characters, hex digits become units in binary documents and hex
// view (an odd count of digits gets a trailing "0"), and a find text's CR LF follows the breaks
// of the text it is searched in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/search/engine/FindTexts.h"
#include "app/search/engine/TextMatcher.h"

using namespace wexo::search;

namespace {

TEST(FindTexts, MarkersBecomeTabAndLineBreak) {
  struct TCase {
    std::u16string In, Out;
  };
  const TCase cases[] = {
      {u"a\u001F\u00BBb", u"a\tb"},
      {u"a\u001F\u00A6b", u"a\r\nb"},
      {u"\u001F\u00A6\u001F\u00BB", u"\r\n\t"},
      {u"\u001F", u"\u001F"},                  // a lone prefix at the end stays
      {u"\u001Fx\u00BB", u"\u001Fx\u00BB"},    // only the two pairs are markers
      {u"\u001F\u001F\u00BB", u"\u001F\t"},    // the second prefix starts the marker
      {u"\u00BB\u00A6", u"\u00BB\u00A6"},
      {u"", u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ExpandFindMarkers(c.In), c.Out);
}

TEST(FindTexts, HexDigitTextAcceptsDigitsAndBlanksOnly) {
  EXPECT_TRUE(IsHexDigitText(u""));
  EXPECT_TRUE(IsHexDigitText(u"0123456789abcdefABCDEF"));
  EXPECT_TRUE(IsHexDigitText(u" 4d 5A "));
  EXPECT_FALSE(IsHexDigitText(u"4g"));
  EXPECT_FALSE(IsHexDigitText(u"41\t42"));
  EXPECT_FALSE(IsHexDigitText(u"0x41"));
  EXPECT_FALSE(IsHexDigitText(u"\uFF11"));  // a full-width digit is no hex digit
}

TEST(FindTexts, HexToTextGroupsDigits) {
  struct TCase {
    std::u16string In;
    int Width;
    std::optional<std::u16string> Out;
  };
  const TCase cases[] = {
      {u"4142", 2, u"AB"},
      {u"414", 2, u"A"},  // the incomplete group is dropped
      {u"00410042", 4, u"AB"},
      {u"d83dde00", 4, u"\U0001F600"},
      {u"ffff", 4, u"\uFFFF"},
      {u"4G", 2, std::nullopt},
      {u"41 2", 2, std::nullopt},
      {u"", 2, u""},
      {u"41", 0, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(HexToText(c.In, c.Width), c.Out) << std::string(c.In.begin(), c.In.end());
}

TEST(FindTexts, ConvertFindTextByForm) {
  struct TCase {
    std::u16string In;
    THexForm Form;
    std::u16string Out;
  };
  const TCase cases[] = {
      {u"41 42", THexForm::Bytes, u"AB"},
      {u"4D 5A", THexForm::Bytes, u"\u004D\u005A"},
      {u"4D5", THexForm::Bytes, u"\u004D\u0050"},  // odd: a "0" is appended
      {u"414", THexForm::HexView, u"\u4140"},
      {u"41424", THexForm::HexView, u"\u4142"},  // "414240": the last group is incomplete
      {u"0041 0042", THexForm::HexView, u"AB"},
      {u"41 42", THexForm::None, u"41 42"},
      {u"hello", THexForm::Bytes, u"hello"},  // not hex digits: taken as typed
      {u"4\u001F\u00BB1", THexForm::Bytes, u"4\t1"},
      {u"", THexForm::Bytes, u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ConvertFindText(c.In, c.Form), c.Out);
}

TEST(FindTexts, LineBreaksOfTheFindTextFollowTheText) {
  struct TCase {
    std::u16string Find, Text, Out;
  };
  const TCase cases[] = {
      {u"a\r\nb", u"x\r\ny", u"a\r\nb"},
      {u"a\r\nb", u"x\ny", u"a\nb"},
      {u"a\r\nb", u"x\ry", u"a\rb"},
      {u"a\r\nb", u"xy", u"a\rb"},
      {u"a\r\nb", u"x\ny\r\n", u"a\r\nb"},  // any CR LF keeps the find text
      {u"a\nb", u"x\ry", u"a\nb"},          // no CR in the find text: unchanged
      {u"a\rb\r\n", u"x\ny", u"a\rb\n"},    // a lone CR stays
      {u"\r\n\r\n", u"x\ry", u"\r\r"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AdaptLineBreaksToText(c.Find, c.Text), c.Out);
    const TLineBreakKinds kinds = ScanLineBreakKinds(c.Text);
    EXPECT_EQ(AdaptLineBreaks(c.Find, kinds.CRLF, kinds.LF), c.Out);
  }
}

TEST(FindTexts, LineBreakKindsOfLongTexts) {
  std::u16string text(1000, u'x');
  EXPECT_FALSE(ScanLineBreakKinds(text).LF);
  text[997] = u'\n';
  EXPECT_TRUE(ScanLineBreakKinds(text).LF);
  EXPECT_FALSE(ScanLineBreakKinds(text).CRLF);
  text[996] = u'\r';
  EXPECT_TRUE(ScanLineBreakKinds(text).CRLF);
  EXPECT_TRUE(ScanLineBreakKinds(u"\r\n").CRLF);
  EXPECT_FALSE(ScanLineBreakKinds(u"\n\r").CRLF);
}

TEST(FindTexts, ABreakMarkerFindsEveryKindOfBreak) {
  const std::u16string find = ConvertFindText(u"one\u001F\u00A6two", THexForm::None);
  for (const std::u16string text : {u"zero\r\none\r\ntwo", u"zero\none\ntwo", u"zero\rone\rtwo"}) {
    for (const bool caseSensitive : {false, true}) {
      auto matcher = TTextMatcher::Create({AdaptLineBreaksToText(find, text), caseSensitive, true, false, false});
      THit hit;
      ASSERT_EQ(matcher->Next(text, 0, text.size(), hit), TMatchStatus::Found);
      EXPECT_EQ(hit.From, text.find(u"one"));
      EXPECT_EQ(hit.Length, text.size() - hit.From);
    }
  }
}

}  // namespace
