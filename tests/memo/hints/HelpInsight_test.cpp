// The help-insight hint's text: which hint lines describe a word (whole names, the category-3
// prefix form, the member form, consecutive matches), the lines of a documented entry, and the
// two layouts measured in a fixed-pitch stand-in (8 pixels a character, 16 a line).
#include <gtest/gtest.h>

#include "memo/hints/HelpInsight.h"

namespace wexo {
namespace {

using InsightLines = std::vector<std::u16string>;

THintMeasure FixedMeasure(int editorWidth) {
  THintMeasure m;
  m.Width = [](std::u16string_view s) { return static_cast<int>(s.size()) * 8; };
  m.TextHeight = 16;
  m.CharWidth = 8;
  m.FixedPitch = false;
  m.EditorWidth = editorWidth;
  m.Room = editorWidth - 300;
  return m;
}

TEST(HelpInsightSearch, WhichLinesDescribeAWord) {
  struct Case {
    const char* what;
    InsightLines lines;
    std::u16string word, entry;
    bool matched, atMouse;
    InsightLines list;
  };
  const InsightLines sum{u"1=foo(a; b)\u00A6Adds two numbers"};
  const InsightLines events{u"3=on*\u00A6Event handler"};
  const InsightLines length{u"1=*length\u00A6Length of the value"};
  const InsightLines runs{u"1=foo(a)\u00A6One", u"1=foo(a; b)\u00A6Two", u"1=bar(x)\u00A6Bar", u"1=foo(c)\u00A6Three"};
  const std::vector<Case> cases{
      {"the whole name", sum, u"foo", u"", true, false, {u"Adds two numbers", u"foo(a; b)"}},
      {"any case", sum, u"FOO", u"", true, false, {u"Adds two numbers", u"foo(a; b)"}},
      {"a part of the name is no match", sum, u"fo", u"", false, false, {}},
      {"a word inside the value is no match", sum, u"a", u"", false, false, {}},
      {"a value without the bar never matches", {u"1=foo(a; b)"}, u"foo", u"", false, false, {}},
      {"an entry without a line shows itself", sum, u"zap", u"zap", false, false, {u"zap"}},
      {"the prefix form", events, u"onclick", u"", true, true, {u"on*", u"Event handler"}},
      {"the prefix form, other word", events, u"onload", u"", true, true, {u"on*", u"Event handler"}},
      {"the prefix alone is no match", events, u"on", u"", false, true, {}},
      {"the member after an object", length, u"s.length", u"", true, false, {u"Length of the value", u"length"}},
      {"the member after another", length, u"list.length", u"", true, false, {u"Length of the value", u"length"}},
      {"the member alone", length, u"length", u"", true, false, {u"Length of the value", u"length"}},
      {"a longer member is no match", length, u"s.lengths", u"", false, false, {}},
      {"consecutive lines only", runs, u"foo", u"", true, false, {u"One", u"foo(a)", u"foo(a; b)"}},
      {"a member call", {u"1=console.log(...data)\u00A6Writes"}, u"console.log", u"log", true, false, {u"Writes", u"console.log(...data)"}},
  };
  for (const Case& c : cases) {
    InsightLines list;
    const THintLineSearch found = SearchHintLines(SplitHintLines(c.lines), c.word, c.entry, false, u'(', list);
    EXPECT_EQ(found.Matched, c.matched) << c.what;
    EXPECT_EQ(found.AtMouse, c.atMouse) << c.what;
    EXPECT_EQ(list, c.list) << c.what;
  }
  // Category 2 and 3 signatures go first, in reverse order of their lines.
  InsightLines list;
  SearchHintLines(SplitHintLines({u"2=tag one\u00A6First", u"2=tag two\u00A6Second"}), u"tag", u"", false, u' ', list);
  EXPECT_EQ(list, (InsightLines{u"tag two", u"tag one", u"First"}));
  // In an Html definition a category-2 entry is searched with its "<".
  list.clear();
  SearchHintLines(SplitHintLines({u"2=<a href=\"url\">\u00A6A hyperlink."}), u"a", u"a", true, u' ', list);
  EXPECT_EQ(list, (InsightLines{u"<a href=\"url\">", u"A hyperlink."}));
  EXPECT_EQ(SplitHintLines({u"k=v=w", u"plain"})[0].Value, u"v=w");
  EXPECT_EQ(SplitHintLines({u"k=v=w", u"plain"})[1].Key, u"");
}

TEST(HelpInsightSearch, DocumentedEntriesAndCustomData) {
  EXPECT_EQ(DocumentedEntryLines(u"name", u"ab\\ncd", u"Docs"), (InsightLines{u"name", u"ab", u"cd", u"", u"Docs"}));
  EXPECT_EQ(DocumentedEntryLines(u"", u"a\\n\\nb", u""), (InsightLines{u"a", u"", u"b", u""})) << "an empty segment, an empty doc";
  EXPECT_EQ(CustomDataHintLines(u"color", u"The colour.", u"color: $(name) | $(name)"),
            (InsightLines{u"color", u"The colour.", u"", u"color: color | $(name)"}));
  EXPECT_EQ(CustomDataHintLines(u"x", u"t", u""), (InsightLines{u"x", u"t"}));
  EXPECT_EQ(CssPropertyLeftOf(u"  color: red;", 10), u"color");
  EXPECT_EQ(CssPropertyLeftOf(u"a{border-top:1px solid}", 16), u"a{border-top");
  EXPECT_EQ(CssPropertyLeftOf(u"  color red", 8), u"");
}

TEST(HelpInsightLayout, CodeLayoutSplitsSignaturesWhenWideOrForAnEntry) {
  const InsightLines lines{u"Adds two", u"foo(a, b)"};
  // The mouse in a wide editor: as wide as the widest line, nothing split.
  THelpInsightLayout wide = LayoutHelpInsight(lines, false, false, FixedMeasure(1000));
  EXPECT_EQ(wide.List, lines);
  EXPECT_EQ(wide.Width, 9 * 8 + 10);
  EXPECT_EQ(wide.Height, 2 * 20 + 1);
  EXPECT_FALSE(wide.TextHint);
  // A narrow editor: the body is split and the window widened to its widest piece.
  THelpInsightLayout narrow = LayoutHelpInsight(lines, false, false, FixedMeasure(120));
  EXPECT_EQ(narrow.List, (InsightLines{u"Adds two", u"foo(", u"  a,", u"  b)"}));
  EXPECT_EQ(narrow.Height, 4 * 20 + 1);
  EXPECT_EQ(narrow.Width, 4 * 8 + 80);
  // A completion entry is always split.
  THelpInsightLayout entry = LayoutHelpInsight(lines, false, true, FixedMeasure(1000));
  EXPECT_EQ(entry.List, (InsightLines{u"Adds two", u"foo(", u"  a,", u"  b)"}));
  EXPECT_EQ(entry.Width, 500);
  // Only as many lines are visited as the body had: the second signature stays whole.
  THelpInsightLayout two = LayoutHelpInsight({u"h", u"f(a, b)", u"g(c)"}, false, true, FixedMeasure(1000));
  EXPECT_EQ(two.List, (InsightLines{u"h", u"f(", u"  a,", u"  b)", u"g(c)"}));
  // The "\n" marker stays visible in the code layout.
  THelpInsightLayout marker = LayoutHelpInsight({u"Writes", u"print(end='\\n')"}, false, false, FixedMeasure(1000));
  EXPECT_EQ(marker.List[1], u"print(end='\\n')");
}

TEST(HelpInsightLayout, ALongHeaderIsWidenedThenCut) {
  // 90 characters: 720 pixels. For the mouse the signature is split first (the window then 112
  // wide), then the window widens to half the header, which fits the room, and the header is cut.
  const std::u16string header = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrrr";
  THelpInsightLayout out = LayoutHelpInsight({header, u"x(y)"}, false, false, FixedMeasure(1000));
  EXPECT_EQ(out.Width, 360);
  EXPECT_EQ(out.HeaderNr, 2);
  EXPECT_EQ(out.List[0], u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");
  EXPECT_EQ(out.List[1], u"jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrrr");
  EXPECT_EQ(out.List[2], u"x(");
  // For an entry the window (half the editor) is not narrower than half the header: it stays.
  THelpInsightLayout entry = LayoutHelpInsight({header, u"x(y)"}, false, true, FixedMeasure(1000));
  EXPECT_EQ(entry.Width, 500);
  EXPECT_EQ(entry.List[0].size(), 59u) << "cut at the last blank where it fits";
  EXPECT_EQ(entry.HeaderNr, 2);
}

TEST(HelpInsightLayout, TextLayoutWrapsAndDrawsTheMarkedPartAsCode) {
  THelpInsightLayout out = LayoutHelpInsight({u"on*", u"Event handler\\nonclick=\"f()\""}, true, false, FixedMeasure(1000));
  EXPECT_TRUE(out.TextHint);
  EXPECT_EQ(out.List, (InsightLines{u"on*", u"Event handler", u"onclick=\"f()\""}));
  EXPECT_EQ(out.CodeStart, 2);
  EXPECT_EQ(out.Height, 3 * 16 + 7);
  EXPECT_EQ(out.Width, 28 * 8 + 20) << "the widest line before the cut, + 20";
  // A long description wraps after its last blank that fits; the code part moves down with it.
  const std::u16string text = u"one two three four five six seven eight nine ten\\ncode";
  THelpInsightLayout wrapped = LayoutHelpInsight({u"h", text}, true, true, FixedMeasure(600));  // 200 wide
  ASSERT_GE(wrapped.List.size(), 4u);
  EXPECT_EQ(wrapped.List[1], u"one two three four five ");
  EXPECT_EQ(wrapped.List[2], u"six seven eight nine ten");
  EXPECT_EQ(wrapped.List.back(), u"code");
  EXPECT_EQ(wrapped.CodeStart, static_cast<int>(wrapped.List.size()) - 1);
  // A line without a place to cut stays whole.
  THelpInsightLayout whole = LayoutHelpInsight({u"h", std::u16string(60, u'x')}, true, true, FixedMeasure(600));
  EXPECT_EQ(whole.List.size(), 2u);
}

}  // namespace
}  // namespace wexo
