// The HTML and CSS custom data as the support lists offer it: completion entries, hint texts,
// which file is read, how often, and what broken or same-time files give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "platform/Codec.h"
#include "syntax/support/JsonCSS.h"
#include "syntax/support/JsonHTML.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/IniEngine.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// The folder is compiled in by the build, so the tests don't depend on the directory they are
// started from.
const fs::path kFixtures = fs::path(WEXO_SYNTAX_SUPPORT_FIXTURES);

struct CompletionEntry {
  std::u16string label;
  char16_t glyph = 0;
  std::u16string insert;
  std::u16string detail;
  std::u16string documentation;

  // The comparison covers all five fields, so matching two vectors checks label, glyph, insert
  // text, detail, documentation and order at once.
  friend bool operator==(const CompletionEntry&, const CompletionEntry&) = default;
};

// The test library prints entries through this operator when a comparison fails. The glyph is cut
// down to one char, which is enough for the ASCII glyphs used here.
std::ostream& operator<<(std::ostream& out, const CompletionEntry& entry) {
  auto narrow = [](const std::u16string& text) { return platform::encodeText(platform::kCodePageUtf8, text); };
  return out << "{" << narrow(entry.label) << ", " << static_cast<char>(entry.glyph) << ", " << narrow(entry.insert)
             << ", " << narrow(entry.detail) << ", " << narrow(entry.documentation) << "}";
}

std::vector<CompletionEntry> entriesOf(const TElWideStrings& list) {
  std::vector<CompletionEntry> entries;
  for (int i = 0; i < list.Count(); ++i) {
    const auto* entry = dynamic_cast<const TQXBitmap*>(list.GetObject(i));
    // A line without a completion object keeps its label and leaves the other fields at their
    // defaults, so a missing object shows up as glyph 0 in the comparison.
    if (entry == nullptr) {
      entries.push_back({list.Get(i)});
      continue;
    }
    // The image number must follow from the glyph. Checking it here covers the lists of all tests
    // that go through this function, without a column for it in the expected values.
    EXPECT_EQ(entry->nr, GlyphImageIndex(entry->ch));
    entries.push_back({list.Get(i), entry->ch, entry->sValue, entry->detail, entry->documentation.value});
  }
  return entries;
}

std::vector<std::u16string> labelsOf(const TElWideStrings& list) {
  std::vector<std::u16string> labels;
  for (int i = 0; i < list.Count(); ++i) labels.push_back(list.Get(i));
  return labels;
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file before the next call reads it. Binary mode keeps line ends and byte order marks as given.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fixture that can't be opened gives an empty string without an error here. The test then fails
// later, on its expected entries.
std::string readFixture(const char* name) {
  std::ifstream in(kFixtures / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CustomDataTest : public ::testing::Test {
protected:
  // This runs before FFolder is destroyed, so no cached store of this folder is left for the next
  // test.
  void TearDown() override { clearProfileCache(); }

  /** Lists of "<name>.syx" in the test's folder, with the given store and custom-data files. */
  std::unique_ptr<TSyntaxSupportLists> lists(const std::string& name, const std::string& ini = {},
                                             std::u16string syntaxName = u"html") {
    // The store is written even when `ini` is empty, and it has to be written before the cache is
    // cleared and the lists are made. Otherwise they could be served an earlier content of the
    // same path.
    writeFile(FFolder / (name + ".ini"), ini);
    clearProfileCache();
    return std::make_unique<TSyntaxSupportLists>(TSyntaxSupportSettings{FFolder / (name + ".syx"), std::move(syntaxName)});
  }

  test::TemporaryFolder FFolder;
};

TEST_F(CustomDataTest, HtmlTagEntries) {
  // The custom data is found by the definition's name: "html.syx" goes with "html.Json" in the
  // same folder.
  writeFile(FFolder / "html.Json", readFixture("html.Json"));
  auto html = lists("html", "[UserMenu]\n1=zz menu|zz+1\n");

  TElWideStringList all;
  // An empty tag and an empty key ask for the tags themselves. With the flags off, the insert text
  // is the whole element, and "?" stands between the start and end tag, or inside a void tag such
  // as `<br? />`.
  html->LoadHTMLUserMenu(all, u"", u"", false, false, false);
  const std::vector<CompletionEntry> expected{
      {u"a", u'x', u"<a>?</a>", u"Standard! A hyperlink.", u"<a href=\"\">"},
      {u"br", u'x', u"<br? />", u"A line break.", u""},
      {u"div", u'x', u"<div>?</div>", u"", u""},
      {u"p", u'x', u"<p>?</p>", u"", u""},  // a description that is neither text nor {"value": text}
      {u"span", u'x', u"<span>?</span>", u"Pr\u00E9sentation g\u00E9n\u00E9rique.", u""},
      {u"zz menu", u'1', u"zz", u"", u""},  // the user menu comes first, the list sorts itself
  };
  EXPECT_EQ(entriesOf(all), expected);

  TElWideStringList start;
  // The tag list comes from the custom data alone, so "zz menu" from the store's user menu is not
  // in it.
  html->LoadTagList(start);
  EXPECT_EQ(labelsOf(start), (std::vector<std::u16string>{u"a", u"br", u"div", u"p", u"span"}));
  // Here the insert text is the bare name, where the menu above gave `<br? />` for the same tag.
  EXPECT_EQ(entriesOf(start)[1].insert, u"br");
  TElWideStringList end;
  html->LoadStopTagList(end);
  EXPECT_EQ(labelsOf(end), (std::vector<std::u16string>{u"a", u"div", u"p", u"span"}));  // no void tag
  // An end tag is completed together with its closing bracket.
  EXPECT_EQ(entriesOf(end)[0].insert, u"a>");
}

TEST_F(CustomDataTest, HtmlAttributesAndValues) {
  writeFile(FFolder / "html.Json", readFixture("html.Json"));
  auto html = lists("html", "[AutoComplete]\nunknown=fallback|f+v\n");
  // These three are global attributes and return in the rows below for tags that don't list them.
  // The glyph is "g" for a global attribute, "h" for one of the tag's own and "e" for an event,
  // whichever of the two it belongs to.
  const CompletionEntry cls{u"class", u'g', u"class=\"\"", u"Class names.", u""};
  const CompletionEntry click{u"onclick", u'e', u"onclick=\"\"", u"Runs on a click.", u""};
  const CompletionEntry dir{u"dir", u'g', u"dir=\"\"", u"Direction.", u""};

  // An empty key asks for the attributes of the tag, a filled one for the values of that
  // attribute. The first row has blanks around "a", which must not keep the tag from being found.
  const struct {
    const char16_t* tag;
    const char16_t* key;
    bool stopTags;
    std::vector<CompletionEntry> entries;
  } cases[] = {
      {u" a ", u"", false,
       {{u"class", u'g', u"class=\"\"", u"Class names.", u""},
        dir,
        {u"href", u'h', u"href=\"\"", u"The link's destination.", u""},
        {u"onclick", u'e', u"onclick=\"\"", u"Runs on a click.", u""},
        {u"onfocus", u'e', u"onfocus=\"\"", u"Runs on focus.", u""},
        {u"rel", u'h', u"rel=\"\"", u"", u""},
        {u"target", u'h', u"target=\"\"", u"Where to show the linked document.", u""}}},
      {u"br", u"", false, {cls, {u"clear", u'h', u"clear=\"\"", u"Obsolete clearing.", u""}, dir, click}},
      {u"br", u"", true, {cls, dir, click}},  // a void tag offers no attributes of its own for end tags
      {u"a", u"target", false,
       {{u"_blank", u'9', u"", u"Where to show the linked document.", u""},
        {u"_self", u'9', u"", u"Where to show the linked document.", u""}}},
      {u"div", u"dir", false, {{u"ltr", u'9', u"", u"Direction.", u""}, {u"rtl", u'9', u"", u"Direction.", u""}}},
      {u"a", u"rel", false, {}},                                // its value set's values are no array
      {u"a", u"unknown", false, {{u"fallback", u'v', u"f", u"", u""}}},  // [AutoComplete] under the key
  };
  for (const auto& c : cases) {
    TElWideStringList items;
    html->LoadHTMLUserMenu(items, c.tag, c.key, false, false, c.stopTags);
    // The row with "fallback" is left out of this loop because its entry comes from the store's
    // key list. For the other rows the second half of the condition is true throughout.
    for (int i = 0; i < items.Count() && c.entries != std::vector<CompletionEntry>{{u"fallback", u'v', u"f", u"", u""}}; ++i) {
      // Entries made from the custom data are complete: labelled and resolved.
      const auto* entry = dynamic_cast<const TQXBitmap*>(items.GetObject(i));
      // Stopping here keeps the next two lines from reading through a null pointer when a line has
      // no entry.
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->slabel, items.Get(i));
      EXPECT_TRUE(entry->resolved);
    }
    // The vectors are compared in order, so this also checks that global and own attributes are
    // sorted together: "dir" stands between "class" and "href".
    EXPECT_EQ(entriesOf(items), c.entries) << platform::encodeText(platform::kCodePageUtf8, c.tag) << " "
                                           << platform::encodeText(platform::kCodePageUtf8, c.key);
  }
}

TEST_F(CustomDataTest, HtmlHints) {
  writeFile(FFolder / "html.Json", readFixture("html.Json"));
  auto html = lists("html");
  const struct {
    const char16_t* tag;
    const char16_t* attribute;
    std::u16string hint;
  } cases[] = {
      {u"a", u"", u"A hyperlink."},
      {u" br ", u"", u"A line break."},
      {u"a", u"href", u"The link's destination."},
      {u"br", u"onclick", u"Runs on a click."},  // global attributes first
      {u"p", u"", u"untouched"},
      {u"a", u"nothing", u"untouched"},
      {u"", u"class", u"untouched"},
  };
  for (const auto& c : cases) {
    // The preset text tells a hint that was left alone from one that was emptied. The tag "p" has
    // a description in neither of the two accepted forms, and its hint stays as it was.
    std::u16string hint = u"untouched";
    html->LoadHTMLHint(c.tag, c.attribute, hint, u"");
    EXPECT_EQ(hint, c.hint);
  }
}

TEST_F(CustomDataTest, CssPropertiesValuesAndHints) {
  // The definition is "scss.syx" and has no ".Json" of its own, so this test runs on the fall-back
  // name.
  writeFile(FFolder / "css.json", readFixture("css.json"));
  auto css = lists("scss",
                   "[AutoComplete]\n@global=inherit|Takes the parent's value+9\n@color=rgb()|Red, green and blue+f\n",
                   u"less");

  TElWideStringList properties;
  // An empty property name asks for the properties themselves. The browser codes are already
  // spelled out in the detail, and `$(name)` in the syntax is replaced by the property's name.
  css->LoadCSSUserMenu(properties, u"");
  EXPECT_EQ(entriesOf(properties),
            (std::vector<CompletionEntry>{
                // A property is inserted with its colon: its values follow.
                {u"color", u'h', u"color:", u"Sets the color\\n\\n(Edge 12, Firefox 52)", u"color: <color>"},
                {u"gap", u'h', u"gap:", u"Gutters between rows and columns.", u""},
                {u"zoom", u'h', u"zoom:", u"Nonstandard! (Safari 4, Chrome 1, IE 6, Opera 15)", u""},
            }));

  // The name may come with the colon that completion has just inserted, and both forms must find
  // the same values.
  for (const char16_t* property : {u"color", u"color:"}) {
    TElWideStringList values;
    css->LoadCSSUserMenu(values, property);
    EXPECT_EQ(entriesOf(values).size(), 4u);
    // Two sources are merged and sorted: "inherit" comes from the key list @global and "rgb()"
    // from @color, while the other two come from the custom data.
    EXPECT_EQ(labelsOf(values), (std::vector<std::u16string>{u"currentcolor", u"inherit", u"rgb()", u"transparent"}));
    EXPECT_EQ(entriesOf(values)[0], (CompletionEntry{u"currentcolor", u'9', u"currentcolor", u"The current color.", u""}));
    EXPECT_EQ(entriesOf(values)[3].detail, u"");  // never the previous value's text
  }

  // An empty section means that the key is a property, and both texts are then set, for "zoom"
  // even to empty ones. With a section, the key is one of that property's values, and the syntax
  // text is left alone.
  const struct {
    const char16_t* section;
    const char16_t* key;
    std::u16string hint;
    std::u16string syntax;
  } hints[] = {
      {u"", u"color", u"Sets the color", u"$(name): <color>"},  // the template as stored
      {u"", u"zoom", u"", u""},
      {u"color:", u"rgb", u"Red, green and blue", u"kept"},    // a key list entry "rgb()"
      {u" color : ", u"INHERIT", u"Takes the parent's value", u"kept"},
      {u"color", u"currentcolor", u"The current color.", u"kept"},
      {u"color", u"nothing", u"kept", u"kept"},
      {u"color", u"", u"kept", u"kept"},
  };
  for (const auto& h : hints) {
    // Both texts start as "kept", so the table can tell "not found" from "found, but without
    // text". They are set anew for each row, since a hit overwrites them.
    std::u16string hint = u"kept";
    std::u16string syntax = u"kept";
    css->LoadCSSHint(h.section, h.key, hint, syntax);
    EXPECT_EQ(hint, h.hint) << platform::encodeText(platform::kCodePageUtf8, h.key);
    EXPECT_EQ(syntax, h.syntax) << platform::encodeText(platform::kCodePageUtf8, h.key);
  }
}

TEST_F(CustomDataTest, BrowserCodes) {
  // The leading letters choose the browser and the rest is kept as its version: "FF52" becomes
  // "Firefox 52". An unknown prefix such as "XX" gives an empty text, not the code itself.
  const struct {
    const char16_t* code;
    const char16_t* text;
  } cases[] = {{u"E12", u"Edge 12"}, {u"FF52", u"Firefox 52"}, {u"S4", u"Safari 4"}, {u"C1", u"Chrome 1"},
               {u"IE6", u"IE 6"},    {u"O15", u"Opera 15"},     {u"XX9", u""},         {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(ExpandBrowserCodes(c.code), c.text);
}

TEST_F(CustomDataTest, WhichFileIsRead) {
  // The definition's own ".Json" comes first; CSS falls back on "css.json" beside it, HTML does not.
  writeFile(FFolder / "css.json", readFixture("css.json"));
  auto less = lists("less", {}, u"less");
  TElWideStringList properties;
  less->LoadCSSUserMenu(properties, u"");
  EXPECT_EQ(properties.Count(), 3);
  TElWideStringList tags;
  // Without HTML data the call leaves the list as it is, so the entry added before it must still
  // be there.
  tags.Add(u"kept");
  less->LoadHTMLUserMenu(tags, u"", u"", false, false, false);
  EXPECT_EQ(labelsOf(tags), std::vector<std::u16string>{u"kept"});

  // The new file is seen by the same lists object on its next call, so the choice between the two
  // names is not fixed by the first read.
  writeFile(FFolder / "less.Json", R"({"properties":[{"name":"own"}]})");
  TElWideStringList own;
  less->LoadCSSUserMenu(own, u"");
  EXPECT_EQ(labelsOf(own), std::vector<std::u16string>{u"own"});

  auto none = lists("other");
  // This comes before the first query, so neither "other.Json" nor "css.json" is there to be read
  // when the hint is asked for.
  std::filesystem::remove(FFolder / "css.json");
  std::u16string hint = u"kept";
  std::u16string syntax;
  none->LoadCSSHint(u"", u"color", hint, syntax);
  EXPECT_EQ(hint, u"kept");
}

TEST_F(CustomDataTest, TagListsAreReadOnce) {
  writeFile(FFolder / "html.Json", readFixture("html.Json"));
  auto html = lists("html");
  TElWideStringList first;
  html->LoadTagList(first);
  // The counter is shared by all lists and keeps running from test to test, so a difference can be
  // checked but not an absolute number.
  const int parses = HtmlCustomDataParseCount();
  // Even a changed file is not read again for this definition's tag list.
  writeFile(FFolder / "html.Json", R"({"tags":[{"name":"changed"}]})");
  TElWideStringList second;
  html->LoadTagList(second);
  EXPECT_EQ(HtmlCustomDataParseCount(), parses);
  EXPECT_EQ(entriesOf(second), entriesOf(first));
  // The entries are copies: the cache keeps its own.
  ASSERT_GT(first.Count(), 0);
  EXPECT_NE(first.GetObject(0), second.GetObject(0));
}

TEST_F(CustomDataTest, SameTimeFilesDoNotMix) {
  // Two definitions whose custom data have the same time stamp and size each get their own.
  const std::string one = R"({"tags":[{"name":"one"}]})";
  const std::string two = R"({"tags":[{"name":"two"}]})";
  writeFile(FFolder / "first.Json", one);
  writeFile(FFolder / "second.Json", two);
  const auto stamp = fs::last_write_time(FFolder / "first.Json");
  // Both texts have the same length, so with the time copied over, the path is all that tells the
  // two files apart.
  fs::last_write_time(FFolder / "second.Json", stamp);
  auto first = lists("first");
  auto second = lists("second");
  // The second round asks for the first file again after the second one has been read. A cache
  // that knew files by time and size alone would answer with the wrong tag.
  for (int round = 0; round < 2; ++round) {
    TElWideStringList a;
    first->LoadHTMLUserMenu(a, u"", u"", true, true, false);
    TElWideStringList b;
    second->LoadHTMLUserMenu(b, u"", u"", true, true, false);
    EXPECT_EQ(labelsOf(a), std::vector<std::u16string>{u"one"});
    EXPECT_EQ(labelsOf(b), std::vector<std::u16string>{u"two"});
  }
}

TEST_F(CustomDataTest, ChangedFileIsReadAgainAndReusedWhileUnchanged) {
  writeFile(FFolder / "html.Json", R"({"tags":[{"name":"old"}]})");
  auto html = lists("html");
  TElWideStringList before;
  html->LoadHTMLUserMenu(before, u"", u"", false, false, false);
  const int parses = HtmlCustomDataParseCount();
  std::u16string hint;
  html->LoadHTMLHint(u"old", u"", hint, u"");
  // The menu and the hint share one parsed file: a hint for an unchanged file must not raise the
  // counter.
  EXPECT_EQ(HtmlCustomDataParseCount(), parses);

  writeFile(FFolder / "html.Json", R"({"tags":[{"name":"newer"}]})");
  // A rewrite within the same tick of the file clock could leave the time stamp as it was. Moving
  // it five seconds ahead makes the change visible on file systems with coarse times too.
  fs::last_write_time(FFolder / "html.Json", fs::last_write_time(FFolder / "html.Json") + std::chrono::seconds(5));
  TElWideStringList after;
  html->LoadHTMLUserMenu(after, u"", u"", false, false, false);
  EXPECT_EQ(labelsOf(after), std::vector<std::u16string>{u"newer"});
}

TEST_F(CustomDataTest, BrokenAndEncodedFiles) {
  // The literal is split because a raw string would keep `\xC3` as four characters. The middle
  // part supplies the real bytes C3 BC C3 9F, the UTF-8 form of the two letters in `greeting`.
  const std::string utf8 = R"({"tags":[{"name":"b","description":"gr)" "\xC3\xBC\xC3\x9F" R"("}]})";
  const std::u16string greeting = u"gr\u00FC\u00DF";
  const struct {
    const char* what;
    // The UTF-16 rows contain zero bytes, so the content is held in a std::string, which keeps its
    // length. A C string would end at the first zero.
    std::string bytes;
    std::vector<std::u16string> labels;
  } cases[] = {
      {"cut short", R"({"tags":[{"name":"a")", {}},
      {"not JSON", "<html>", {}},
      {"tags no array", R"({"tags":{"name":"a"}})", {}},
      {"root no object", R"([1,2,3])", {}},
      {"empty", "", {}},
      {"UTF-8 without mark", utf8, {u"b"}},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, {u"b"}},
      {"UTF-16 LE with mark", "\xFF\xFE" + platform::encodeText(1200, platform::decodeBytes(65001, utf8)), {u"b"}},
      {"UTF-16 BE with mark", "\xFE\xFF" + platform::encodeText(1201, platform::decodeBytes(65001, utf8)), {u"b"}},
  };
  int round = 0;
  for (const auto& c : cases) {
    // Each row gets its own file name, "case0", "case1" and so on, so no row can be answered from
    // data parsed for an earlier one.
    const std::string name = "case" + std::to_string(round++);
    writeFile(FFolder / (name + ".Json"), c.bytes);
    auto html = lists(name);
    TElWideStringList items;
    html->LoadHTMLUserMenu(items, u"", u"", false, false, false);
    EXPECT_EQ(labelsOf(items), c.labels) << c.what;
    // A broken file must give an empty list, and there is no tag to ask a hint for.
    if (c.labels.empty()) continue;
    std::u16string hint;
    html->LoadHTMLHint(u"b", u"", hint, u"");
    EXPECT_EQ(hint, greeting) << c.what;
  }
}

TEST_F(CustomDataTest, BrokenFileIsTriedAgainOnceMended) {
  writeFile(FFolder / "html.Json", R"({"tags":[{"name":"a")");
  auto html = lists("html");
  TElWideStringList broken;
  // A tag list that was read successfully is kept for good, but an empty result from a failed
  // parse must not be, or the mended file would go unnoticed.
  html->LoadTagList(broken);
  EXPECT_EQ(broken.Count(), 0);
  writeFile(FFolder / "html.Json", R"({"tags":[{"name":"mended"}]})");
  TElWideStringList mended;
  html->LoadTagList(mended);
  EXPECT_EQ(labelsOf(mended), std::vector<std::u16string>{u"mended"});
}

}  // namespace
}  // namespace wexo
