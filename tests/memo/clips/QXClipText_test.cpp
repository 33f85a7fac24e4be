// Clip texts without an editor: expansions and snippets to "{#n}" fields with their stop counts,
// fields to plain text and places, the abbreviation before a caret, the tag test and the edit
// points.
#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "memo/clips/QXClipText.h"

namespace wexo::clips {
namespace {

std::string ClipUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

struct ConversionCase {
  const char16_t* Input;
  bool MultiCursor;
  TClipLayout Layout;
  const char16_t* Output;
  int Tabs;
};

TEST(ClipTextTest, ExpansionsBecomeNumberedFieldsIndentedToTheBaseColumn) {
  const ConversionCase cases[] = {
      {u"<div>${1}</div>", false, {}, u"<div>{#1}</div>", 1},
      {u"for (${1:i} = 0; |)", false, {}, u"for ({#1 i} = 0; {#2})", 2},
      {u"${3:x}|", false, {}, u"{#3 x}{#4}", 4},
      {u"a|b|", false, {}, u"a{#1}b{#2}", 2},
      // Lines after the first go to the base column: tabs and spaces, or spaces only.
      {u"<ul>\r\n\t<li>|</li>\r\n</ul>", false, {8, false, 4}, u"<ul>\r\n\t\t\t<li>{#1}</li>\r\n\t\t</ul>", 1},
      {u"<ul>\r\n\t<li>|</li>\r\n</ul>", false, {6, true, 4}, u"<ul>\r\n          <li>{#1}</li>\r\n      </ul>", 1},
      {u"x\r\ny", false, {5, false, 4}, u"x\r\n\t y", 0},
      // Lines numbering from 1 each share their stops.
      {u"a: ${1};\r\nb: ${1};", true, {}, u"a: {#1};\r\nb: {#1};", 2},
      {u"a|\r\nb|", true, {}, u"a{#1}\r\nb{#1}", 2},
      // A malformed field is text; an unclosed one ends the line's conversion.
      {u"${x}|", false, {}, u"${x}{#1}", 1},
      {u"${}|", false, {}, u"${}{#1}", 1},
      {u"${1 |", false, {}, u"${1 {#1}", 1},
      {u"", false, {}, u"", 0},
      {u"x\r\n", false, {}, u"x\r\n", 0},
  };
  for (const ConversionCase& c : cases) {
    const TClipText got = ConvertExpansion(c.Input, c.MultiCursor, c.Layout);
    EXPECT_EQ(ClipUtf8(got.Text), ClipUtf8(c.Output)) << ClipUtf8(c.Input);
    EXPECT_EQ(got.Tabs, c.Tabs) << ClipUtf8(c.Input);
  }
}

TEST(ClipTextTest, SnippetsTakeDollarFieldsChoicesAndTheFinalPosition) {
  const ConversionCase cases[] = {
      {u"$1 $0", false, {}, u"{#1} {#2}", 2},
      {u"${1}", false, {}, u"{#1}", 2},
      {u"$10", false, {}, u"{#1}0", 2},
      {u"${1|a,b|}", false, {}, u"{#1 |a,b|}", 2},
      {u"${1:x} $2", false, {}, u"{#1 x} {#2}", 3},
      {u"a $ b $1", false, {}, u"a $ b $1", 1},  // only the first "$" is looked at
      {u"if (${1:c}) {\r\n\t$0\r\n}", false, {2, false, 4}, u"if ({#1 c}) {\r\n      {#2}\r\n  }", 2},
  };
  for (const ConversionCase& c : cases) {
    const TClipText got = ConvertSnippet(c.Input, c.Layout);
    EXPECT_EQ(ClipUtf8(got.Text), ClipUtf8(c.Output)) << ClipUtf8(c.Input);
    EXPECT_EQ(got.Tabs, c.Tabs) << ClipUtf8(c.Input);
  }
}

TEST(ClipTextTest, FieldsLeaveTheirTrimmedDefaultTextsAndTheirPlaces) {
  const TPlainClip clip = ParseClipFields(u"<a href=\"{#1}\">{#2  name }</a>\r\n\t{#10 x}{#1}");
  EXPECT_EQ(ClipUtf8(clip.Text), "<a href=\"\">name</a>\r\n\tx");
  const std::vector<TClipField> expected{{0, 9, 0, 1}, {0, 11, 4, 2}, {1, 1, 1, 10}, {1, 2, 0, 1}};
  EXPECT_EQ(clip.Fields, expected);

  EXPECT_EQ(ClipUtf8(WithoutFields(u"<a href=\"${1}\">${2:x}</a>{#3 y}|")), "<a href=\"\">x</a>y|");

  // What is not a well-formed field stays text.
  for (const char16_t* text : {u"{#}", u"{#x}", u"{#1", u"{#1x}", u"{#1 a\r\nb}", u"{#12345678901}"}) {
    const TPlainClip plain = ParseClipFields(text);
    EXPECT_EQ(ClipUtf8(plain.Text), ClipUtf8(text));
    EXPECT_TRUE(plain.Fields.empty()) << ClipUtf8(text);
  }
}

TEST(ClipTextTest, TheAbbreviationBeforeTheCaret) {
  struct Case {
    const char16_t* Row;
    int Caret;
    const char16_t* Abbreviation;
    int Start;
  };
  const Case cases[] = {
      {u"ul>li*3", 7, u"ul>li*3", 0},
      {u"<div>ul>li", 10, u"ul>li", 5},
      {u"a[title=hello world]", 20, u"a[title=hello world]", 0},
      {u"foo(bar", 7, u"bar", 4},
      {u"x]", 2, u"", 2},
      {u"  \u00A0p.intro", 10, u"p.intro", 3},
      {u"\tp", 2, u"p", 1},
      {u"text ul>li more", 10, u"ul>li", 5},
      {u"<a href=\"x>y\">b", 15, u"b", 14},      // the quoted ">" does not close the tag
      {u"p>{a b}+c", 9, u"p>{a b}+c", 0},
      {u"(a>b)*2", 7, u"(a>b)*2", 0},
      {u"", 0, u"", 0},
      {u"abc", 0, u"", 0},
  };
  for (const Case& c : cases) {
    const TAbbreviationAt got = ExtractAbbreviation(c.Row, c.Caret);
    EXPECT_EQ(ClipUtf8(got.Text), ClipUtf8(c.Abbreviation)) << ClipUtf8(c.Row);
    if (!got.Text.empty()) {
      EXPECT_EQ(got.Start, c.Start) << ClipUtf8(c.Row);
    }
  }
}

TEST(ClipTextTest, TheTagTestIsLinearOnRowsThatWouldMakeAPatternBacktrack) {
  EXPECT_TRUE(ClosesTag(u"<a b='>'>", 8));
  EXPECT_FALSE(ClosesTag(u"<a b='>", 6));
  EXPECT_FALSE(ClosesTag(u"a>b", 1));
  EXPECT_FALSE(ClosesTag(u"<>", 1));
  // A long row of unmatched quotes and ">" answers at once.
  std::u16string row = u"<";
  for (int i = 0; i < 20000; ++i) row += u"x\"y'";
  row += u">";
  EXPECT_FALSE(ClosesTag(row, row.size() - 1));
  row += u"ul>li";
  const TAbbreviationAt got = ExtractAbbreviation(row, static_cast<int>(row.size()));
  EXPECT_EQ(ClipUtf8(got.Text), ">ul>li");  // the unclosed tag's ">" is the child operator
}

/** The abbreviation's start as the tag test alone gives it, asking ClosesTag about every ">". */
int ReferenceAbbreviationStart(std::u16string_view row, int caret) {
  int depth = 0, i = caret - 1;
  for (; i >= 0; --i) {
    const char16_t c = row[static_cast<std::size_t>(i)];
    if (c == u')') {
      ++depth;
    } else if (c == u'(') {
      if (depth == 0) break;
      --depth;
    } else if (c == u'>') {
      if (ClosesTag(row.substr(0, static_cast<std::size_t>(i) + 1), static_cast<std::size_t>(i))) break;
    } else if (c != u'<' && !(c >= u'a' && c <= u'z')) {
      break;
    }
  }
  return depth > 0 ? -1 : i + 1;
}

TEST(ClipTextTest, ManyClosingBracketsAfterATagStayLinearAndAgreeWithTheTagTest) {
  // Every row of up to six of these characters, every caret.
  const std::u16string_view alphabet = u"<>\"a()";
  for (int length = 1; length <= 6; ++length) {
    int combinations = 1;
    for (int k = 0; k < length; ++k) combinations *= static_cast<int>(alphabet.size());
    for (int n = 0; n < combinations; ++n) {
      std::u16string row;
      for (int k = 0, v = n; k < length; ++k, v /= static_cast<int>(alphabet.size())) row += alphabet[static_cast<std::size_t>(v) % alphabet.size()];
      for (int caret = 1; caret <= length; ++caret) {
        const TAbbreviationAt got = ExtractAbbreviation(row, caret);
        const int start = ReferenceAbbreviationStart(row, caret);
        if (start < 0 || start >= caret) {
          EXPECT_TRUE(got.Text.empty()) << ClipUtf8(row) << " " << caret;
        } else if (!got.Text.empty()) {
          EXPECT_EQ(got.Start, start) << ClipUtf8(row) << " " << caret;
        }
      }
    }
  }
  // A tag followed by a long run of ">": each ">" used to rescan the tag.
  std::u16string row = u"<" + std::u16string(30000, u'a') + std::u16string(30000, u'>') + u"li";
  EXPECT_EQ(ExtractAbbreviation(row, static_cast<int>(row.size())).Start, 30002);  // after the ">" that closes the tag
}

TEST(ClipTextTest, EditPointsForwardAndBackward) {
  const std::vector<std::u16string> rows{u"<a href=\"\" title=''>", u"<p></p>", u"   ", u"<b>x</b>"};
  const auto rowAt = [&](int r) { return std::u16string_view(rows[static_cast<std::size_t>(r)]); };
  struct Case {
    int X, Y;
    bool Forward;
    bool Found;
    TEditPoint Point;
  };
  const Case cases[] = {
      {0, 0, true, true, {9, 0}},    // between the quotes of href
      {9, 0, true, true, {18, 0}},   // from there: the empty title
      {18, 0, true, true, {3, 1}},   // <p>|</p>
      {3, 1, true, true, {3, 2}},    // the blank row's end
      {0, 3, true, false, {}},
      {5, 3, false, true, {3, 2}},
      {3, 1, false, true, {18, 0}},
      {9, 0, false, false, {}},
  };
  for (const Case& c : cases) {
    TEditPoint p;
    const bool found = FindEditPoint(rowAt, static_cast<int>(rows.size()), c.X, c.Y, c.Forward, p);
    EXPECT_EQ(found, c.Found) << c.X << "," << c.Y;
    if (found && c.Found) {
      EXPECT_EQ((std::pair{p.X, p.Y}), (std::pair{c.Point.X, c.Point.Y})) << c.X << "," << c.Y;
    }
  }
}

}  // namespace
}  // namespace wexo::clips
