// The HTML and CSS custom data we ship: well formed in the layout the readers take, complete where
// code assistance leans on it, and read through the support lists as a user's editor reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "../../common/TemporaryFolder.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/IniEngine.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// The build passes in the folder of the shipped files themselves, so a slip in the real data fails
// here.
const fs::path kShippedSyntax = fs::path(WEXO_SHIPPED_SYNTAX);

// The third argument turns parse exceptions off. Bad JSON then gives a discarded value, and the
// check can report the file's name. The `at` calls in the tests still throw on such a value, which
// ends the test as failed.
nlohmann::json shipped(const char* name) {
  std::ifstream in(kShippedSyntax / name, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << name;
  return document;
}

// A set is enough because these tests ask which labels are present. Order and duplicates are lost
// here and checked elsewhere.
std::set<std::u16string> labelsIn(const TElWideStrings& list) {
  std::set<std::u16string> labels;
  for (int i = 0; i < list.Count(); ++i) labels.insert(list.Get(i));
  return labels;
}

/** Lists of a definition beside copies of the shipped files (the folder holds no support store). */
class ShippedDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The copy gets a lower-case name to match the definition "html.syx". On a file system that
    // tells case apart, "Html.Json" would not be found under that name.
    fs::copy_file(kShippedSyntax / "Html.Json", FFolder / "html.Json");
    fs::copy_file(kShippedSyntax / "css.json", FFolder / "css.json");
  }
  void TearDown() override { clearProfileCache(); }

  test::TemporaryFolder FFolder;
};

TEST_F(ShippedDataTest, HtmlDataIsWellFormed) {
  const nlohmann::json html = shipped("Html.Json");
  std::set<std::string> sets;
  for (const auto& set : html.at("valueSets")) {
    // `insert` reports false for a name that is already in the set, so one line both collects the
    // names and finds duplicates.
    EXPECT_TRUE(sets.insert(set.at("name").get<std::string>()).second) << set.at("name");
    EXPECT_FALSE(set.at("values").empty()) << set.at("name");
  }
  // This may run only after the loop above has filled `sets`, because each "valueSet" is looked up
  // there. `names` is new in each call, so a tag may repeat a global attribute, but not one of its
  // own.
  auto checkAttributes = [&](const nlohmann::json& attributes, const std::string& owner) {
    std::set<std::string> names;
    for (const auto& attribute : attributes) {
      const std::string name = attribute.at("name").get<std::string>();
      EXPECT_TRUE(names.insert(name).second) << owner << " " << name;
      // `at` throws when the key is missing and `get` when it holds no string. A description in
      // the {"kind", "value"} form, which the readers accept, would therefore fail here.
      EXPECT_FALSE(attribute.at("description").get<std::string>().empty()) << owner << " " << name;
      if (attribute.contains("valueSet")) {
        EXPECT_TRUE(sets.contains(attribute.at("valueSet").get<std::string>())) << owner << " " << name;
      }
    }
  };
  checkAttributes(html.at("globalAttributes"), "global");
  std::set<std::string> tags;
  for (const auto& tag : html.at("tags")) {
    const std::string name = tag.at("name").get<std::string>();
    EXPECT_TRUE(tags.insert(name).second) << name;
    EXPECT_FALSE(tag.at("description").get<std::string>().empty()) << name;
    if (tag.contains("void")) {
      // A "void" that is not a boolean is reported here with its tag's name. The `value("void",
      // false)` call further down would throw on a string without naming the tag.
      EXPECT_TRUE(tag.at("void").is_boolean()) << name;
    }
    if (tag.contains("attributes")) checkAttributes(tag.at("attributes"), name);
  }
  // The void elements of the HTML syntax, and only they.
  std::set<std::string> voids;
  for (const auto& tag : html.at("tags"))
    if (tag.value("void", false)) voids.insert(tag.at("name").get<std::string>());
  EXPECT_EQ(voids, (std::set<std::string>{"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                          "source", "track", "wbr"}));
}

TEST_F(ShippedDataTest, CssDataIsWellFormed) {
  const nlohmann::json css = shipped("css.json");
  // The empty string sorts before any name, so the first property passes the comparison without a
  // special case.
  std::string previous;
  for (const auto& property : css.at("properties")) {
    const std::string name = property.at("name").get<std::string>();
    EXPECT_LT(previous, name);  // sorted, so without duplicates
    previous = name;
    EXPECT_FALSE(property.at("description").get<std::string>().empty()) << name;
    EXPECT_TRUE(property.at("syntax").get<std::string>().starts_with("$(name): ")) << name;
    // "values" is optional: a property without it gets an empty array, and the loop body does not
    // run.
    for (const auto& value : property.value("values", nlohmann::json::array())) EXPECT_TRUE(value.at("name").is_string()) << name;
  }
}

TEST_F(ShippedDataTest, HtmlCompletionFromTheShippedData) {
  // No "html.syx" is ever created. Its path just gives the folder and the name from which the data
  // file is found.
  TSyntaxSupportLists html(TSyntaxSupportSettings{FFolder / "html.syx", u"HTML"});
  TElWideStringList tags;
  html.LoadTagList(tags);
  const std::set<std::u16string> tagNames = labelsIn(tags);
  for (const char16_t* tag : {u"a", u"article", u"button", u"dialog", u"img", u"input", u"main", u"search", u"template"})
    EXPECT_TRUE(tagNames.contains(tag)) << std::string(tag, tag + std::char_traits<char16_t>::length(tag));

  TElWideStringList endTags;
  html.LoadStopTagList(endTags);
  // "br" is a void element and has no end tag, while "div" shows that the list is not simply
  // empty.
  EXPECT_FALSE(labelsIn(endTags).contains(u"br"));
  EXPECT_TRUE(labelsIn(endTags).contains(u"div"));

  TElWideStringList inputAttributes;
  html.LoadHTMLUserMenu(inputAttributes, u"input", u"", false, false, false);
  // The names mix attributes of the input element itself with global ones, so both sources must
  // reach the same list.
  for (const char16_t* attribute : {u"type", u"placeholder", u"required", u"class", u"onclick"})
    EXPECT_TRUE(labelsIn(inputAttributes).contains(attribute));

  TElWideStringList types;
  html.LoadHTMLUserMenu(types, u"input", u"type", false, false, false);
  for (const char16_t* type : {u"checkbox", u"date", u"email", u"range", u"submit"}) EXPECT_TRUE(labelsIn(types).contains(type));

  std::u16string hint;
  html.LoadHTMLHint(u"a", u"href", hint, u"");
  EXPECT_FALSE(hint.empty());
}

TEST_F(ShippedDataTest, CssCompletionFromTheShippedData) {
  TSyntaxSupportLists css(TSyntaxSupportSettings{FFolder / "css.syx", u"CSS"});
  TElWideStringList properties;
  css.LoadCSSUserMenu(properties, u"");
  for (const char16_t* property : {u"color", u"display", u"grid-template-columns", u"margin-inline-start", u"z-index"})
    EXPECT_TRUE(labelsIn(properties).contains(property));

  TElWideStringList display;
  // The property is passed with its colon, as completion inserts it.
  css.LoadCSSUserMenu(display, u"display:");
  for (const char16_t* value : {u"block", u"flex", u"grid", u"none", u"contents"}) EXPECT_TRUE(labelsIn(display).contains(value));

  std::u16string hint;
  std::u16string syntax;
  css.LoadCSSHint(u"", u"display", hint, syntax);
  EXPECT_FALSE(hint.empty());
  EXPECT_FALSE(syntax.empty());
  std::u16string valueHint;
  // A value's hint needs its property as the section. The exact text is compared below, so
  // rewording this description in the shipped file means changing the test as well.
  css.LoadCSSHint(u"display", u"flex", valueHint, syntax);
  EXPECT_EQ(valueHint, u"A block-level flex container.");
}

}  // namespace
}  // namespace wexo
