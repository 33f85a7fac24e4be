// The compact parsed form of a custom-data file: what a reader finds in it, and which texts are
// no JSON at all.
#include <gtest/gtest.h>

#include <string>

#include "syntax/support/JsonCustomData.h"

namespace wexo::custom_data {
namespace {

TEST(CustomDataDocumentTest, MembersElementsAndStrings) {
  const std::optional<Document> document = Document::Parse(R"({
    "tags": [
      {"name": "a", "description": {"kind": "markdown", "value": "Link \"x\" \u00e9"}, "void": false},
      {"name": "br", "void": true, "attributes": [], "name": "br2"},
      7, null, "loose", [1, [2, [3]]],
      {"name": 5, "description": "plain", "status": "experimental"}
    ],
    "version": 1.1
  })");
  ASSERT_TRUE(document);
  const Value root = document->Root();
  ASSERT_TRUE(root.IsObject());
  EXPECT_EQ(root.Size(), 2u);
  EXPECT_FALSE(root.Member("missing"));
  // "version" exists but is a number. ArrayMember then gives the same false value as for a member
  // that is missing, so callers need one test for both.
  EXPECT_FALSE(ArrayMember(root, "version"));

  const Value tags = ArrayMember(root, "tags");
  ASSERT_EQ(tags.Size(), 7u);
  // Seven elements have the indexes 0 to 6, and asking one past the end gives a false value
  // instead of failing.
  EXPECT_FALSE(tags.At(7));
  EXPECT_EQ(ElementName(tags.At(0)), "a");
  EXPECT_EQ(DescriptionOf(tags.At(0)), u"Link \"x\" \u00e9");
  EXPECT_FALSE(tags.At(0).Member("void").IsTrue());
  // A repeated key: the last one counts.
  EXPECT_EQ(ElementName(tags.At(1)), "br2");
  EXPECT_TRUE(tags.At(1).Member("void").IsTrue());
  EXPECT_TRUE(ArrayMember(tags.At(1), "attributes").IsArray());
  EXPECT_EQ(ArrayMember(tags.At(1), "attributes").Size(), 0u);
  // Elements that are no object have no name.
  for (std::size_t i = 2; i < 6; ++i) EXPECT_FALSE(ElementName(tags.At(i))) << i;
  EXPECT_EQ(tags.At(4).String(), "loose");
  // The path goes from [1, [2, [3]]] to [2, [3]], then to [3], then to the number 3, whose size is
  // 0 like that of an empty array.
  EXPECT_EQ(tags.At(5).At(1).At(1).At(0).Size(), 0u);
  // This element is an object, but its name is the number 5, and a name has to be a string.
  EXPECT_FALSE(ElementName(tags.At(6)));
  EXPECT_EQ(DescriptionOf(tags.At(6)), u"plain");
  // The second argument is put after the status word, which gets a capital letter: "experimental"
  // with "!" gives "Experimental!".
  EXPECT_EQ(StatusText(tags.At(6), u"!"), u"Experimental!");
}

TEST(CustomDataDocumentTest, EscapesAndUtf8) {
  struct Case {
    const char* json;
    std::string text;
  };
  const Case cases[] = {
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"\"\xC3\xA9\xF0\x9F\x98\x80\"", "\xC3\xA9\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBF\"marked\"", "marked"},
  };
  for (const Case& c : cases) {
    const std::optional<Document> document = Document::Parse(c.json);
    ASSERT_TRUE(document) << c.json;
    EXPECT_EQ(document->Root().String(), c.text) << c.json;
  }
}

TEST(CustomDataDocumentTest, TextsThatAreNoJson) {
  // The byte strings near the end fail as UTF-8, not as JSON: C0 AF is an overlong form, ED A0 80
  // encodes a surrogate, F4 90 80 80 lies beyond U+10FFFF and E2 82 breaks off.
  for (const char* text : {"", "  ", "{", R"({"tags": [})", R"({"a": 1} x)", R"({"a": 'b'})", "{\"a\": 1,}", "[1,]",
                           "[,1]", "{,}", R"({"a" 1})", R"({1: 2})", "// note\n{}", R"({"a": "\ud800"})",
                           R"("\udc00")", R"("\ud800\u0041")", R"("\x")", R"("\u12g4")", R"(["unterminated)",
                           "\"tab\there\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"",
                           "01", "-", "1.", "1e", ".5", "+1", "tru", "nul", "[true false]"}) {
    EXPECT_FALSE(Document::Parse(text)) << text;
  }
  for (const char* text : {"{}", "[]", "\"text\"", "3", "-0.5e+10", "[true, false, null]", " {\"a\": [ ] } \r\n"})
    EXPECT_TRUE(Document::Parse(text)) << text;
}

TEST(CustomDataDocumentTest, DeepNestingNeedsNoStack) {
  // A parser that calls itself once per bracket would run out of stack at this depth.
  const std::size_t depth = 200000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  const std::optional<Document> document = Document::Parse(nested);
  ASSERT_TRUE(document);
  // Size counts direct children, so the outermost array has one element however deep the nesting
  // goes.
  EXPECT_EQ(document->Root().Size(), 1u);
  // One closing bracket is missing after 199999 good ones, so the parser has to keep the exact
  // depth.
  EXPECT_FALSE(Document::Parse(std::string(depth, '[') + std::string(depth - 1, ']')));
}

}  // namespace
}  // namespace wexo::custom_data
