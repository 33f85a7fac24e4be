// The element grammar of the abbreviation engine: the table of abbreviations and their
// expansions (with the options the main window passes), selections wrapped, implicit names,
// validation per syntax, table entries, lorem text, and the bounds every expansion keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "EmmetTestSupport.h"
#include "app/tools/emmet/EmmetStrings.h"

namespace wexo::emmet::test {
namespace {

// The snippets file of the table: an html syntax with default filters and an element map, and
// a second syntax "htmlt" whose tables hold entries for names the first one leaves to the
// grammar.
constexpr std::string_view kTableSnippets = R"([html]
type=xml
filters=html

[elementmap]
ul=li
ol=li

[xml]
type=xml

[htmlt]
type=xml
extends=html
filters=html

[abbreviations-htmlt]
img=<img src="" alt="" />
a=<a href="">
br=<br />
link=<link rel="stylesheet" href="|" />
btn=button.btn
items=ul>li*2
hr=<hr/>

[snippets-htmlt]
sect=<section id="s">
cmt=<!-- | -->
sel=<p>$#</p>
field=<i>${1:first} ${2:second} ${1}</i>

[loop]
type=xml

[abbreviations-loop]
x=y
y=x
)";

// Abbreviation is a narrow string that ExpectRows widens one char at a time, so rows must keep to
// ASCII there. Expected is UTF-16 and has no such restriction.
struct TableRow {
  const char* Abbreviation;
  std::u16string_view Expected;
};

/** Each row's abbreviation expands to its text, within the bounds. */
void ExpectRows(EngineFixture& fixture, std::span<const TableRow> rows, std::u16string_view syntax = u"html") {
  for (const TableRow& row : rows) {
    const std::string_view name(row.Abbreviation);
    // Every row runs on the same engine, so a row must not depend on state left by the one before
    // it.
    const TExpansion result = fixture.Expand(std::u16string(name.begin(), name.end()), syntax);
    // Both sides go through Visible, so a failure shows breaks and tabs as symbols. The checks are
    // EXPECT, so one wrong row doesn't hide the rest.
    EXPECT_EQ(Visible(result.Text), Visible(row.Expected)) << "abbreviation " << name;
    EXPECT_EQ(result.Limit, TEmmetLimit::None) << name;
  }
}

// GoogleTest builds a new object for each TEST_F, so every test gets its own folder, engine and
// freshly set seed, and nothing carries over between them.
class EmmetTable : public ::testing::Test {
protected:
  EngineFixture FFixture{kTableSnippets};
};

// Numbering is the least obvious part of these rows. "$$" pads to two digits, "@3" starts at 3,
// and "@-" counts down to the start value: "li{$}@-2*3" has start 2 and three copies, giving 4, 3,
// 2. An element without a name takes one from its parent: li under ul through the element map,
// span under span or em, and div at the top. Without a selection, "li*" has no lines to repeat
// over and gives nothing.
TEST_F(EmmetTable, AbbreviationsAndTheirExpansions) {
  const TableRow rows[] = {
      {"div", u"<div>${1}</div>"},
      {"ul>li*3", u"<ul>\r\n\t<li>${1}</li>\r\n\t<li>${2}</li>\r\n\t<li>${3}</li>\r\n</ul>"},
      {"p.intro", u"<p class=\"intro\">${1}</p>"},
      {"div#a#b.c.d", u"<div id=\"a b\" class=\"c d\">${1}</div>"},
      {"ul>.item", u"<ul>\r\n\t<li class=\"item\">${1}</li>\r\n</ul>"},
      {"li{item $$}*3", u"<li>item 01</li>\r\n<li>item 02</li>\r\n<li>item 03</li>"},
      {"li{$}@-*3", u"<li>3</li>\r\n<li>2</li>\r\n<li>1</li>"},
      {"li{$}@3*2", u"<li>3</li>\r\n<li>4</li>"},
      {"li{$}@-2*3", u"<li>4</li>\r\n<li>3</li>\r\n<li>2</li>"},
      {"div>span", u"<div><span>${1}</span></div>"},
      {"p{Hello}", u"<p>Hello</p>"},
      {"a+b*3", u"<a>${1}</a><b>${2}</b>\r\n<b>${3}</b>\r\n<b>${4}</b>"},
      {"li*", u""},
      {"div>p span", u"<div></div>"},
      {"a[title=x].c", u"<a title=\"x\">${1}</a>"},
      {"<div", u""},
      {".item", u"<div class=\"item\">${1}</div>"},
      {"span>.x", u"<span><span class=\"x\">${1}</span></span>"},
      {"em>.x", u"<em><span class=\"x\">${1}</span></em>"},
      {"a[href]", u"<a href=\"\">${1}</a>"},
      {"a[href=x title='y z']", u"<a href=\"x\" title=\"y z\">${1}</a>"},
      {"li.item$*3", u"<li class=\"item1\">${1}</li>\r\n<li class=\"item2\">${2}</li>\r\n<li class=\"item3\">${3}</li>"},
      {"(li>a)*2", u"<li><a>${1}</a></li>\r\n<li><a>${2}</a></li>"},
      {"ul>li*2>a", u"<ul>\r\n\t<li><a>${1}</a></li>\r\n\t<li><a>${2}</a></li>\r\n</ul>"},
      {"ul>(li>a>span)*2",
       u"<ul>\r\n\t<li><a><span>${1}</span></a></li>\r\n\t<li><a><span>${2}</span></a></li>\r\n</ul>"},
      {"p|e", u"&lt;p&gt;${1}&lt;/p&gt;"},
      {"ul>li*3|e",
       u"&lt;ul&gt;\r\n\t&lt;li&gt;${1}&lt;/li&gt;\r\n\t&lt;li&gt;${2}&lt;/li&gt;\r\n\t&lt;li&gt;${3}&lt;/li&gt;\r\n&lt;/ul&gt;"},
      {"p{a&amp;b}|e", u"&lt;p&gt;a&amp;amp;b&lt;/p&gt;"},
      {"p|t|w40", u"<p>${1}</p>"},
      {"div#main.wrap|c", u"<div id=\"main\" class=\"wrap\">${1}</div>\r\n<!-- /#main.wrap -->\r\n"},
      {"ul>li*2|s", u"<ul><li>${1}</li><li>${2}</li></ul>"},
      {"h$*3", u"<h1>${1}</h1>\r\n<h2>${2}</h2>\r\n<h3>${3}</h3>"},
      {"p>{text}", u"<p>text</p>"},
      {"{just text}", u"just text"},
      {"div+p", u"<div>${1}</div>\r\n<p>${2}</p>"},
      {"div>p^span", u"<div>\r\n\t<p>${1}</p>\r\n</div>\r\n<span>${2}</span>"},
      {"section>ul>li^p", u"<section>\r\n\t<ul>\r\n\t\t<li>${1}</li>\r\n\t</ul>\r\n\t<p>${2}</p>\r\n</section>"},
      {"div+div>p", u"<div>${1}</div>\r\n<div>\r\n\t<p>${2}</p>\r\n</div>"},
      {"(div+p)+a", u"<div>${1}</div>\r\n<p>${2}</p>\r\n<a>${3}</a>"},
      {"(li{$})@-*2", u"<li>2</li>\r\n<li>1</li>"},
      {"(li)*2>b", u"<li><b>${1}</b></li>\r\n<li><b>${2}</b></li>"},
      {"td{x\\ty}", u"<td>x\ty</td>"},
      {"div*2", u"<div>${1}</div>\r\n<div>${2}</div>"},
      {"ol>*2", u"<ol>\r\n\t<li></li>\r\n\t<li></li>\r\n</ol>"},
      {"html>head+body", u"<html>\r\n<head>${1}</head>\r\n<body>${2}</body>\r\n</html>"},
  };
  ExpectRows(FFixture, rows);
}

// Entries of the form of a tag are merged with what the abbreviation adds: new attributes go
// behind the entry's own, and one of the same name takes over its value in place. An entry may
// also be an abbreviation, as "btn" and "items" are, and is then expanded in turn. In "field*2"
// the second copy's numbers are shifted by the two the first one used, so 1 and 2 become 3 and 4.
TEST_F(EmmetTable, TableEntriesTakeTheAbbreviationsAttributes) {
  const TableRow rows[] = {
      {"img.logo", u"<img src=\"\" alt=\"\" class=\"logo\" />"},
      {"img#i.logo", u"<img src=\"\" alt=\"\" class=\"logo\" id=\"i\" />"},
      {"a#x", u"<a href=\"\" id=\"x\">${1}</a>"},
      // The attribute given replaces the entry's own of the same name, without a double blank.
      {"a[href=x]", u"<a href=\"x\">${1}</a>"},
      {"a[href=x title=t]", u"<a href=\"x\" title=\"t\">${1}</a>"},
      {"img[title=t]", u"<img src=\"\" alt=\"\" title=\"t\" />"},
      {"hr.x", u"<hr class=\"x\" />"},
      {"link", u"<link rel=\"stylesheet\" href=\"${1}\" />"},
      {"btn", u"<button class=\"btn\">${1}</button>"},
      {"items", u"<ul>\r\n\t<li>${1}</li>\r\n\t<li>${2}</li>\r\n</ul>"},
      {"div>sect", u"<div>\r\n<section id=\"s\">\r\n</div>"},
      {"cmt", u"<!-- ${1} -->"},
      // The fields of table values are numbered first, in their order; the cursor marks follow.
      {"p+field", u"<p>${3}</p>\r\n<i>${1:first} ${2:second} ${1}</i>"},
      {"field*2", u"<i>${1:first} ${2:second} ${1}</i>\r\n<i>${3:first} ${4:second} ${3}</i>"},
  };
  ExpectRows(FFixture, rows, u"htmlt");
  EXPECT_EQ(FFixture.Expand(u"img", u"htmlt").Section, u"htmlt");
  // Neither ul nor li is in a table of htmlt, yet the section reported is still the syntax asked
  // for.
  EXPECT_EQ(FFixture.Expand(u"ul>li", u"htmlt").Section, u"htmlt");
}

TEST_F(EmmetTable, OptionsOfTheExpansion) {
  // The slash is dropped even though the entries for br and img are written with one, so the
  // option governs table values as well.
  TExpandOptions noSlash = MainWindowOptions();
  noSlash.AddSlashToEmptyTags = false;
  EXPECT_EQ(Visible(FFixture.Expand(u"br", u"htmlt", noSlash).Text), "<br>");
  EXPECT_EQ(Visible(FFixture.Expand(u"img", u"htmlt", noSlash).Text), "<img src=\"\" alt=\"\">");

  TExpandOptions newLines = MainWindowOptions();
  newLines.AlwaysAddNewLine = true;
  EXPECT_EQ(Visible(FFixture.Expand(u"div>span", u"html", newLines).Text), Visible(u"<div>\r\n\t<span>${1}</span>\r\n</div>"));
  // The option also changes the implied name: below span the nameless element becomes div here,
  // while the table above expects span without it.
  EXPECT_EQ(Visible(FFixture.Expand(u"span>.x", u"html", newLines).Text),
            Visible(u"<span>\r\n\t<div class=\"x\">${1}</div>\r\n</span>"));

  TExpandOptions flat = MainWindowOptions();
  flat.IndentChilds = false;
  EXPECT_EQ(Visible(FFixture.Expand(u"ul>li*2", u"html", flat).Text), Visible(u"<ul>\r\n<li>${1}</li>\r\n<li>${2}</li>\r\n</ul>"));

  TExpandOptions single = MainWindowOptions();
  single.SingleLine = true;
  EXPECT_EQ(Visible(FFixture.Expand(u"ul>li*2", u"html", single).Text), Visible(u"<ul><li>${1}</li><li>${2}</li></ul>"));

  // The option does the same work as the "c" filter. The comment of an inner element is indented
  // like the element, and each commented element is followed by a line break, including the last.
  TExpandOptions comments = MainWindowOptions();
  comments.CommentTags = true;
  EXPECT_EQ(Visible(FFixture.Expand(u"ul#u>li.a", u"html", comments).Text),
            Visible(u"<ul id=\"u\">\r\n\t<li class=\"a\">${1}</li>\r\n\t<!-- /.a -->\r\n</ul>\r\n<!-- /#u -->\r\n"));

  // Without the option the cursor marks stay as they are, unless a field was numbered.
  TExpandOptions markers = MainWindowOptions();
  markers.AlwaysReturnIndexedTabStops = false;
  EXPECT_EQ(Visible(FFixture.Expand(u"ul>li*2", u"html", markers).Text), Visible(u"<ul>\r\n\t<li>|</li>\r\n\t<li>|</li>\r\n</ul>"));
  EXPECT_EQ(Visible(FFixture.Expand(u"p+field", u"htmlt", markers).Text),
            Visible(u"<p>${3}</p>\r\n<i>${1:first} ${2:second} ${1}</i>"));
}

// This calls the overload without options directly, as Expand would pass the main window's. The
// bare "|" in the results shows that tab stops are not numbered by default.
TEST_F(EmmetTable, TheOptionlessFormTakesTheDefaults) {
  std::u16string section;
  // Starting from true makes the check below prove that the call resets the flag instead of
  // leaving it untouched.
  bool multi = true;
  EXPECT_EQ(Visible(FFixture.Engine().ExpandAbbreviation(u"ul>li", u"html", {}, section, multi)),
            Visible(u"<ul>\r\n\t<li>|</li>\r\n</ul>"));
  EXPECT_FALSE(multi);
  EXPECT_EQ(section, u"html");
  // "xml" puts every element on its own line.
  EXPECT_EQ(Visible(FFixture.Engine().ExpandAbbreviation(u"p>b", u"xml", {}, section, multi)),
            Visible(u"<p>\r\n\t<b>|</b>\r\n</p>"));
}

TEST_F(EmmetTable, MultiplicationFollowsItsElementOnly) {
  // One level of children per multiplied element: the "span" follows the items.
  const std::u16string result = FFixture.Expand(u"ul>li*2>a>span").Text;
  // Both searches must land on the same position, so the first item holds the link and nothing
  // more. If the whole item were missing, the left side would be npos and differ from the right.
  EXPECT_EQ(result.find(u"<li><a>${1}</a></li>"), result.find(u"<li>"));
  // The last span has to start behind the last closing li, which places it outside every item.
  EXPECT_GT(result.rfind(u"<span>"), result.rfind(u"</li>")) << Visible(result);
}

// A "*" without a number repeats the element once for each line that isn't blank. With a number,
// as in "li*2", the whole selection goes into the last copy. Without any repetition it goes into
// the innermost element, on lines of its own when it has several and trimmed on the same line when
// it has one.
TEST_F(EmmetTable, SelectionsAreWrapped) {
  struct WrapRow {
    const char* Abbreviation;
    std::u16string_view Selection;
    std::u16string_view Expected;
    // Rows that leave this out expect list markers such as "1." to stay in the text.
    bool TrimMarkers = false;
  };
  const WrapRow rows[] = {
      {"li*", u"a\r\nb\r\nc", u"<li>a</li>\r\n<li>b</li>\r\n<li>c</li>"},
      {"ul>li*", u"1. one\r\n2. two", u"<ul>\r\n\t<li>one</li>\r\n\t<li>two</li>\r\n</ul>", true},
      {"ul>li*", u"1. one\r\n2. two", u"<ul>\r\n\t<li>1. one</li>\r\n\t<li>2. two</li>\r\n</ul>"},
      {"ul>li*", u"- one\r\n* two\r\n", u"<ul>\r\n\t<li>one</li>\r\n\t<li>two</li>\r\n</ul>\r\n", true},
      {"div", u"a\r\nb", u"<div>\r\n\ta\r\n\tb\r\n</div>"},
      // Whole lines selected: the break after them stays after the result.
      {"div", u"a\r\nb\r\n", u"<div>\r\n\ta\r\n\tb\r\n</div>\r\n"},
      {"div", u"  single  ", u"<div>single</div>"},
      {"ul>li", u"x\r\n\r\n  y", u"<ul>\r\n\t<li>\r\n\t\tx\r\n\t\ty\r\n\t</li>\r\n</ul>"},
      {"li*", u"\r\na\r\n\r\nb\r\n\r\n", u"<li>a</li>\r\n<li>b</li>\r\n"},
      {"li*2", u"a\r\nb", u"<li></li>\r\n<li>\r\n\ta\r\n\tb\r\n</li>"},
  };
  for (const WrapRow& row : rows) {
    TExpandOptions options = MainWindowOptions();
    options.TrimLineMarkers = row.TrimMarkers;
    // The two views cover the same literal, so their iterators form one range, which widens the
    // ASCII text to UTF-16.
    const std::u16string abbreviation(std::string_view(row.Abbreviation).begin(), std::string_view(row.Abbreviation).end());
    EXPECT_EQ(Visible(FFixture.Expand(abbreviation, u"html", options, row.Selection).Text), Visible(row.Expected))
        << row.Abbreviation << " around " << Visible(row.Selection);
  }
  // "t" after the abbreviation switches the list markers' removal on.
  EXPECT_EQ(Visible(FFixture.Expand(u"ul>li*|t", u"html", MainWindowOptions(), u"1. one\r\n2. two").Text),
            Visible(u"<ul>\r\n\t<li>one</li>\r\n\t<li>two</li>\r\n</ul>"));
  // "$#" stands for the selection.
  EXPECT_EQ(Visible(FFixture.Expand(u"sel", u"htmlt", MainWindowOptions(), u"text").Text), "<p>text</p>");
}

// Wrapping applies to selections as well as to lorem text. In the first case 8 columns remain:
// "one two" takes 7, and adding "three" would need 13, so it moves to the next line. In the
// second, 16 less one tab of 4 leaves 12, and the 11 characters of "aaa bbb ccc" stay together.
TEST_F(EmmetTable, WrappedSelectionsWrapAtTheWidth) {
  TExpandOptions options = MainWindowOptions();
  options.Wordwrap = true;
  options.WordwrapAt = 12;
  options.TabSize = 4;
  // The width of the lines inside div is 12 - 1 * 4 columns.
  EXPECT_EQ(Visible(FFixture.Expand(u"div", u"html", options, u"one two three\r\nfour").Text),
            Visible(u"<div>\r\n\tone two\r\n\tthree\r\n\tfour\r\n</div>"));
  EXPECT_EQ(Visible(FFixture.Expand(u"p|w16", u"html", MainWindowOptions(), u"aaa bbb ccc\r\nddd eee").Text),
            Visible(u"<p>\r\n\taaa bbb ccc\r\n\tddd eee\r\n</p>"));
}

// The check turns away a bare unknown name, while the same name with a class is expanded. "h$"
// passes although the list holds the numbered headings, and text without an element isn't
// affected.
TEST(EmmetValidation, TagNamesAreValidatedInHtmlOnly) {
  EngineFixture fixture("[html]\ntype=xml\n[xml]\ntype=xml\n[jsx]\ntype=xml\nextends=html\n");
  fixture.Engine().AddHTMLTagListForValidation({u"div", u"P", u"h1", u"h2", u"h3", u"li"});
  EXPECT_EQ(Visible(fixture.Expand(u"dvi").Text), "");
  EXPECT_EQ(Visible(fixture.Expand(u"dvi.x").Text), Visible(u"<dvi class=\"x\">${1}</dvi>"));
  EXPECT_EQ(Visible(fixture.Expand(u"p").Text), Visible(u"<p>${1}</p>"));
  EXPECT_EQ(Visible(fixture.Expand(u"h$*2").Text), Visible(u"<h1>${1}</h1>\r\n<h2>${2}</h2>"));
  EXPECT_EQ(Visible(fixture.Expand(u"p>{text}").Text), Visible(u"<p>text</p>"));
  // The list is HTML's: other syntaxes keep their own names.
  EXPECT_EQ(Visible(fixture.Expand(u"dvi", u"xml").Text), Visible(u"<dvi>${1}</dvi>"));
  // jsx extends html, but that doesn't bring the validation with it.
  EXPECT_EQ(Visible(fixture.Expand(u"Widget", u"jsx").Text), Visible(u"<Widget>${1}</Widget>"));
  // Set once: a later list changes nothing.
  fixture.Engine().AddHTMLTagListForValidation({u"dvi"});
  // Had the second list been taken, "dvi" would now be a valid name and give an element.
  EXPECT_EQ(Visible(fixture.Expand(u"dvi").Text), "");
  // The list was given "div" and "P", so this and the "p" above show that case doesn't matter in
  // either direction.
  EXPECT_TRUE(fixture.Engine().IsTagValid(u"DIV"));
}

TEST(EmmetLorem, GeneratedText) {
  EngineFixture fixture("[html]\ntype=xml\n");
  // The opening pair is the least a lorem text contains, so counts of one and zero both give two
  // words.
  EXPECT_EQ(Visible(fixture.Expand(u"lorem1").Text), "Lorem ipsum.");
  EXPECT_EQ(Visible(fixture.Expand(u"lorem0").Text), "Lorem ipsum.");

  // The same engine has already made lorem text twice, yet this one opens with "Lorem ipsum"
  // again: the fixed opening belongs to each expansion, not to the engine's lifetime.
  const std::u16string p = fixture.Expand(u"p>lorem5").Text;
  ASSERT_TRUE(p.starts_with(u"<p>Lorem ipsum ")) << Visible(p);
  ASSERT_TRUE(p.ends_with(u".</p>")) << Visible(p);
  // Cuts off the 3 characters of "<p>" and the 4 of "</p>", 7 in all.
  const std::u16string_view words = std::u16string_view(p).substr(3, p.size() - 7);
  EXPECT_EQ(std::count(words.begin(), words.end(), u' '), 4) << Visible(p);

  // Thirty words by default; a second lorem text starts with a capitalised word of the list.
  const std::u16string two = fixture.Expand(u"(p>lorem)*2").Text;
  // Searching from 1 skips the "<p>" at position 0 and finds the second paragraph.
  const std::size_t second = two.find(u"<p>", 1);
  ASSERT_NE(second, std::u16string::npos) << Visible(two);
  // Counts up to the second paragraph only. Thirty words have 29 blanks between them, and the tags
  // and line break add none.
  EXPECT_EQ(std::count(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(second), u' '), 29) << Visible(two);
  // The text starts 3 characters on, behind "<p>". The 11 characters compared below are the length
  // of "Lorem ipsum".
  const char16_t first = two[second + 3];
  EXPECT_TRUE(first >= u'A' && first <= u'Z') << Visible(two);
  EXPECT_NE(two.substr(second + 3, 11), u"Lorem ipsum") << Visible(two);

  // Text content may hold lorem text too.
  const std::u16string inText = fixture.Expand(u"p{Say: @lorem3}").Text;
  EXPECT_TRUE(inText.starts_with(u"<p>Say: Lorem ipsum ")) << Visible(inText);

  // The same seed gives the same text; words come only from the list.
  EngineFixture again("[html]\ntype=xml\n");
  // Both sides are the first expansion of a new engine, and the fixture seeds each with 7.
  // Expanding anything on "again" before this line could shift its random sequence.
  EXPECT_EQ(Visible(again.Expand(u"lorem12").Text), Visible(EngineFixture("[html]\ntype=xml\n").Expand(u"lorem12").Text));
  const std::u16string text = again.Expand(u"lorem200").Text;
  // "Lorem ipsum" fills positions 0 to 10, so 12 starts behind the pair and the separator after
  // it. These two words are not in the list and would fail the check.
  for (std::size_t at = 12; at < text.size();) {
    std::size_t end = text.find_first_of(u" ,.;!?", at);
    if (end == std::u16string::npos) end = text.size();
    // Sentences start with a capital, while the list is in lower case.
    const std::u16string word = detail::AsciiLowered(text.substr(at, end - at));
    // Punctuation followed by a blank leaves nothing between two separators. For "beta, gamma" the
    // step after the comma yields an empty word, which is skipped.
    if (!word.empty()) {
      EXPECT_NE(std::u16string_view(u"alpha beta gamma delta epsilon").find(word), std::u16string::npos) << Visible(word);
    }
    at = end + 1;
  }
}

// The second text doesn't get the fixed opening, so it depends on words being available without a
// list. An empty word would show up as two blanks in a row, which the last check looks for.
TEST(EmmetLorem, WithoutAWordListTheTextStillHasWords) {
  wexo::test::TemporaryFolder folder;
  WriteFile(folder / "Snippets.ini", "[html]\ntype=xml\n");
  TEmmet engine(folder / "Snippets.ini", folder / "missing.txt");
  std::u16string section;
  bool multi = false;
  const std::u16string text = engine.ExpandAbbreviation(u"lorem5+lorem5", u"html", {}, section, multi);
  EXPECT_TRUE(text.starts_with(u"Lorem ipsum ")) << Visible(text);
  EXPECT_EQ(text.find(u"  "), std::u16string::npos) << Visible(text);
}

// Constructing an engine on missing files must not fail. With no section to give html a type, the
// abbreviation comes back unchanged and there are no names to list.
TEST(EmmetFiles, MissingOrUnreadableSnippetsFileGivesTheAbbreviationItself) {
  wexo::test::TemporaryFolder folder;
  TEmmet engine(folder / "none.ini", folder / "none.txt");
  std::u16string section;
  bool multi = false;
  EXPECT_EQ(Visible(engine.ExpandAbbreviation(u"ul>li", u"html", {}, section, multi)), "ul>li");
  std::vector<std::u16string> names;
  EXPECT_FALSE(engine.GetAbbreviationNames(u"html", names));
}

TEST(EmmetFiles, NamesOfASyntaxAndOfTheOneItExtends) {
  // The chain runs from scss to css to base. The name "never" stands in the last one and must not
  // appear in the list for scss.
  EngineFixture fixture(
      "[scss]\ntype=css\nextends=css\n[css]\ntype=css\nextends=base\n"
      "[snippets-scss]\nmx=@mixin |\n[snippets-css]\nm=margin:|;\np=padding:|;\n[snippets-base]\nnever=x\n"
      "[xsl]\ntype=xml\nextends=html\n[abbreviations-xsl]\ntm=<xsl:template match=\"|\">\n"
      "[abbreviations-html]\na=<a href=\"\">\n");
  std::vector<std::u16string> names;
  EXPECT_TRUE(fixture.Engine().GetSnippetNames(u"scss", names));
  // The comparison is ordered: the syntax's own names come first, then those of the syntax it
  // extends, each in file order.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"mx", u"m", u"p"}));  // one level of extends only
  names.clear();
  // "xslt" is looked up as the section "xsl", so its own "tm" comes before "a" from html.
  EXPECT_TRUE(fixture.Engine().GetAbbreviationNames(u"xslt", names));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"tm", u"a"}));
  names.clear();
  // Neither scss nor css has an abbreviations section here, so the result is false although both
  // have snippets.
  EXPECT_FALSE(fixture.Engine().GetAbbreviationNames(u"scss", names));
  // The section reported is the one the expansion drew on.
  EXPECT_EQ(fixture.Expand(u"m", u"scss").Section, u"css");
  EXPECT_EQ(fixture.Expand(u"mx", u"scss").Section, u"scss");
  // The entry is an opening tag alone. The expansion adds the closing tag and a tab stop for the
  // content, numbered after the one inside the attribute.
  EXPECT_EQ(Visible(fixture.Expand(u"tm", u"xslt").Text), Visible(u"<xsl:template match=\"${1}\">${2}</xsl:template>"));
}

// Two kinds of bound are told apart. A count that is too high is lowered, and the shortened text
// is still returned with the limit set; running over the elements, characters or depth allowed
// abandons the expansion and returns empty text.
TEST(EmmetBounds, CountsSaturateAndLargeExpansionsStopAtTheirCaps) {
  EngineFixture fixture(kTableSnippets);
  fixture.Engine().AddHTMLTagListForValidation({u"div", u"li", u"p"});

  TExpansion capped = fixture.Expand(u"li*5000");
  // A thousand items have 999 breaks between them, as the last line ends without one.
  EXPECT_EQ(std::count(capped.Text.begin(), capped.Text.end(), u'\n'), 999);
  EXPECT_EQ(capped.Limit, TEmmetLimit::Count);
  // Twenty nines exceed a 64-bit integer, so the count has to stop at the cap while its digits are
  // read instead of wrapping round.
  capped = fixture.Expand(u"li*99999999999999999999");
  EXPECT_EQ(std::count(capped.Text.begin(), capped.Text.end(), u'\n'), 999);
  EXPECT_EQ(capped.Limit, TEmmetLimit::Count);

  const TExpansion lorem = fixture.Expand(u"lorem99999999999");
  EXPECT_EQ(lorem.Limit, TEmmetLimit::LoremWords);
  // The words are separated by single blanks, so there is one blank fewer than the cap on words.
  EXPECT_EQ(std::count(lorem.Text.begin(), lorem.Text.end(), u' '), kMaxLoremWords - 1);

  struct Abandoned {
    std::u16string_view Abbreviation;
    TEmmetLimit Limit;
  };
  // Each count here is within the limit for a single repetition, and the product is what goes too
  // far: "((li>p)*1000)*30" asks for 2 * 1000 * 30 = 60000 elements. The lorem row makes few
  // elements but ten million words, so it meets the character bound. The last row follows the
  // entries x and y, which name each other without end.
  const Abandoned rows[] = {
      {u"(div*1000)*1000", TEmmetLimit::Elements},
      {u"((li>p)*1000)*30", TEmmetLimit::Elements},
      // Invalid names make nothing, but each one counts.
      {u"((dvi*1000)*1000)*1000", TEmmetLimit::Elements},
      {u"(p>lorem10000)*1000", TEmmetLimit::Characters},
      {u"x", TEmmetLimit::Depth},
  };
  for (const Abandoned& row : rows) {
    // The row "x" needs the syntax whose table holds the circular entries; the others run as html.
    const TExpansion result = fixture.Expand(row.Abbreviation, row.Abbreviation == u"x" ? u"loop" : u"html");
    EXPECT_EQ(result.Text, u"") << Visible(row.Abbreviation);
    EXPECT_EQ(result.Limit, row.Limit) << Visible(row.Abbreviation);
  }
  std::u16string deep;
  // Nests ten levels more than the bound, so plain child operators meet the same depth limit as
  // circular entries.
  for (int i = 0; i < kMaxDepth + 10; ++i) deep += u"div>";
  deep += u"p";
  EXPECT_EQ(fixture.Expand(deep).Limit, TEmmetLimit::Depth);

  // Comments over a large result are bounded work as well.
  const TExpansion comments = fixture.Expand(u"((a#x.y)*1000)*40|c");
  // Either outcome is accepted, since the comments decide whether the text outgrows the character
  // bound. The 40000 elements themselves must not reach the element limit.
  EXPECT_TRUE(comments.Limit == TEmmetLimit::Characters || comments.Limit == TEmmetLimit::None);

  // The selection is one character above the bound, so the input alone is enough to stop the
  // expansion.
  const std::u16string hugeSelection(kMaxCharacters + 1, u'x');
  EXPECT_EQ(fixture.Expand(u"div", u"html", MainWindowOptions(), hugeSelection).Limit, TEmmetLimit::Characters);

  // A bound reached once does not stay: the next expansion starts afresh.
  EXPECT_EQ(fixture.Expand(u"div").Limit, TEmmetLimit::None);
  EXPECT_EQ(Visible(fixture.Expand(u"div").Text), Visible(u"<div>${1}</div>"));
}

TEST(EmmetBounds, TheBenchmarkShapeStaysWithinTheCaps) {
  EngineFixture fixture(kTableSnippets);
  const TExpansion result = fixture.Expand(u"(div>ul>li*100)*100");
  EXPECT_EQ(result.Limit, TEmmetLimit::None);
  // One copy takes 104 lines: 100 items plus the opening and closing lines of div and ul. A
  // hundred copies make 10400 lines, and the last has no break after it.
  EXPECT_EQ(std::count(result.Text.begin(), result.Text.end(), u'\n'), 100 * 104 - 1);
}

// A field whose number can't be read, or is too large, stays in the text as written and uses up no
// number, so the cursor mark after it is still 1. An attribute list that isn't closed is dropped,
// while an unclosed "{" becomes part of the element's name. That works here because no list of tag
// names was set for this engine.
TEST(EmmetMalformed, BrokenInputIsTextNotAnError) {
  EngineFixture fixture(
      "[html]\ntype=xml\n[abbreviations-html]\nodd=<p title=\"${x:y}\">\nbig=<p data-x=\"${99999999999:z}\">\n"
      "empty=\n[snippets-html]\nhalf=${1:a\n");
  const TableRow rows[] = {
      {"odd", u"<p title=\"${x:y}\">${1}</p>"},
      {"big", u"<p data-x=\"${99999999999:z}\">${1}</p>"},
      {"half", u"${1:a"},
      {"div[title", u"<div>${1}</div>"},
      {"p{unclosed", u"<p{unclosed>${1}</p{unclosed>"},
      {"a[title=\"x y]", u"<a title=\"x y\">${1}</a>"},
      // An unmatched "(" takes the rest less its last character.
      {"(li>b", u"<li></li>"},
      {"p)*2", u"<p)>${1}</p)>\r\n<p)>${2}</p)>"},
      {"^^^", u""},
      {"+", u"<+>${1}</+>"},
      {">>", u""},
  };
  // ExpectRows also requires that no limit is reported, so malformed input has to end normally and
  // not by running into a bound.
  ExpectRows(fixture, rows);
}

}  // namespace
}  // namespace wexo::emmet::test
