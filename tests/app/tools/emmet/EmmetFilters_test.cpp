// The abbreviation engine outside the element grammar: filters and the options they set, the
// comment pass, css-type expansion with vendor prefixes, md-type expansion with lorem text, and
// the word wrap of lorem text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EmmetTestSupport.h"

namespace wexo::emmet::test {
namespace {

constexpr std::string_view kStyleSnippets = R"([html]
type=xml
filters=html

[plain]
type=xml

[xsl]
type=xml
filters=html

[snippets-html]
sect=<section id="s">

[css]
type=css

[snippets-css]
bdrs=border-radius:|;
m=margin:|;
two=a:b:c
tab=x:\t|;\ny:|;

[scss]
type=css
extends=css

[md]
type=md

[snippets-md]
h1=# |
lead=> @l3
link=[|](|)
note=Note:|
)";

TEST(EmmetFilters, FiltersAfterTheAbbreviation) {
  EngineFixture fixture(kStyleSnippets);
  // Without default filters the "|" is part of the abbreviation.
  const std::u16string plain = fixture.Expand(u"p|e", u"plain").Text;
  EXPECT_EQ(plain.find(u"&lt;"), std::u16string::npos) << Visible(plain);
  // "xslt" reads the section "xsl", its filters included.
  EXPECT_EQ(Visible(fixture.Expand(u"b|e", u"xslt").Text), "&lt;b&gt;${1}&lt;/b&gt;");
  // Filters apply in their order: escaped, then joined.
  EXPECT_EQ(Visible(fixture.Expand(u"ul>li|e|s").Text), "&lt;ul&gt;&lt;li&gt;${1}&lt;/li&gt;&lt;/ul&gt;");
  // Other letters and empty items do nothing; a filter word counts by its first letter.
  EXPECT_EQ(Visible(fixture.Expand(u"p||x|escape").Text), "&lt;p&gt;${1}&lt;/p&gt;");
  // A filter word may be written in quotes with blanks inside.
  EXPECT_EQ(Visible(fixture.Expand(u"p|\"e x\"").Text), Visible(u"<p>${1}</p>"));
}

TEST(EmmetFilters, WrapOptionsFromTheFilters) {
  EngineFixture fixture(kStyleSnippets);
  // "w" and a width wrap the lorem text; the width counts the tabs of the level it stands on.
  TExpandOptions options = MainWindowOptions();
  options.TabSize = 4;
  const std::u16string wrapped = fixture.Expand(u"div>p>lorem40|w30", u"html", options).Text;
  std::size_t lines = 0;
  for (std::size_t start = 0; start < wrapped.size(); ++lines) {
    std::size_t end = wrapped.find(u"\r\n", start);
    if (end == std::u16string::npos) end = wrapped.size();
    const std::u16string_view line = std::u16string_view(wrapped).substr(start, end - start);
    const std::size_t tabs = std::count(line.begin(), line.end(), u'\t');
    if (line.find(u'<') == std::u16string_view::npos) {
      EXPECT_EQ(tabs, 2u) << Visible(line);
      // 30 columns less two tabs of 4, and the break character at the end.
      EXPECT_LE(line.size() - tabs, 23u) << Visible(line);
    }
    start = end + 2;
  }
  EXPECT_GT(lines, 5u) << Visible(wrapped);
  // A width that is no number keeps the one set; later "w" items have no effect.
  options.WordwrapAt = 1000;
  const std::u16string wide = fixture.Expand(u"p>lorem40|wide|w5", u"html", options).Text;
  EXPECT_EQ(wide.find(u"\r\n"), std::u16string::npos) << Visible(wide);
  // A width of zero or less makes a line of each character.
  const std::u16string narrow = fixture.Expand(u"lorem3|w0").Text;
  EXPECT_EQ(narrow.substr(0, 5), u"L\r\no\r");
}

TEST(EmmetFilters, CommentsAfterElementsWithIdOrClass) {
  EngineFixture fixture(kStyleSnippets);
  const struct {
    std::u16string_view Abbreviation;
    std::u16string_view Expected;
  } rows[] = {
      {u"div#a+div.b|c",
       u"<div id=\"a\">${1}</div>\r\n<!-- /#a -->\r\n<div class=\"b\">${2}</div>\r\n<!-- /.b -->\r\n"},
      {u"div#a>div.b>p|c",
       u"<div id=\"a\">\r\n\t<div class=\"b\">\r\n\t\t<p>${1}</p>\r\n\t</div>\r\n\t<!-- /.b -->\r\n</div>\r\n"
       u"<!-- /#a -->\r\n"},
      // A table value whose closing tag never comes gets no comment.
      {u"sect|c", u"<section id=\"s\">\r\n"},
      {u"p|c", u"<p>${1}</p>\r\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(Visible(fixture.Expand(row.Abbreviation).Text), Visible(row.Expected)) << Visible(row.Abbreviation);
}

TEST(EmmetCss, SnippetsWithVendorPrefixes) {
  EngineFixture fixture(kStyleSnippets);
  const struct {
    std::u16string_view Abbreviation;
    std::u16string_view Expected;
    bool MultiCursorTabs;
  } rows[] = {
      {u"bdrs", u"border-radius: ${1};", false},
      // Lines that share their tab stop: each line numbers its own from 1.
      {u"-bdrs", u"-webkit-border-radius: ${1};\r\n-moz-border-radius: ${1};\r\nborder-radius: ${1};", true},
      {u"-v-bdrs", u"-webkit-border-radius: ${1};\r\n-moz-border-radius: ${1};\r\nborder-radius: ${1};", true},
      {u"-w-bdrs", u"-webkit-border-radius: ${1};\r\nborder-radius: ${1};", true},
      {u"-m-m", u"-moz-margin: ${1};\r\nmargin: ${1};", true},
      {u"-x-bdrs", u"border-radius: ${1};", false},
      {u"two", u"a: b:c", false},
      {u"-two", u"-webkit-a: b: c\r\n-moz-a: b: c\r\na: b: c", true},
      {u"tab", u"x: \t${1};\r\ny:${2};", false},
      {u"nothing", u"", false},
      {u"-", u"", false},
      {u"", u"", false},
  };
  for (const auto& row : rows) {
    const TExpansion result = fixture.Expand(row.Abbreviation, u"css");
    EXPECT_EQ(Visible(result.Text), Visible(row.Expected)) << Visible(row.Abbreviation);
    EXPECT_EQ(result.MultiCursorTabs, row.MultiCursorTabs) << Visible(row.Abbreviation);
  }
  // A syntax extending css finds css's snippets and names css as their section.
  const TExpansion extended = fixture.Expand(u"m", u"scss");
  EXPECT_EQ(Visible(extended.Text), "margin: ${1};");
  EXPECT_EQ(extended.Section, u"css");
}

TEST(EmmetMarkdown, SnippetsAndLoremText) {
  EngineFixture fixture(kStyleSnippets);
  EXPECT_EQ(Visible(fixture.Expand(u"h1", u"md").Text), "# ${1}");
  EXPECT_EQ(Visible(fixture.Expand(u"link", u"md").Text), "[${1}](${2})");
  EXPECT_EQ(Visible(fixture.Expand(u"note", u"md").Text), "Note: ${1}");
  EXPECT_EQ(Visible(fixture.Expand(u"unknown", u"md").Text), "");

  const std::u16string five = fixture.Expand(u"@l5", u"md").Text;
  EXPECT_TRUE(five.starts_with(u"Lorem ipsum ") && five.ends_with(u".")) << Visible(five);
  EXPECT_EQ(std::count(five.begin(), five.end(), u' '), 4) << Visible(five);
  const std::u16string thirty = fixture.Expand(u"@l", u"md").Text;
  EXPECT_EQ(std::count(thirty.begin(), thirty.end(), u' '), 29) << Visible(thirty);
  const std::u16string lead = fixture.Expand(u"lead", u"md").Text;
  EXPECT_TRUE(lead.starts_with(u"> Lorem ipsum ")) << Visible(lead);
  EXPECT_EQ(std::count(lead.begin(), lead.end(), u' '), 3) << Visible(lead);
  // Text around the token stays.
  const std::u16string around = fixture.Expand(u"x@l2y", u"md").Text;
  EXPECT_EQ(Visible(around), "xLorem ipsum.y");
}

TEST(EmmetOtherTypes, ASyntaxWithoutTypeGivesTheAbbreviation) {
  EngineFixture fixture(kStyleSnippets);
  EXPECT_EQ(Visible(fixture.Expand(u"ul>li", u"python").Text), "ul>li");
  TExpandOptions options = MainWindowOptions();
  options.AlwaysReturnIndexedTabStops = false;
  EXPECT_EQ(Visible(fixture.Expand(u"a|b", u"python", options).Text), "a|b");
}

}  // namespace
}  // namespace wexo::emmet::test
