// JSON minify and pretty-print: the layout, strings with escaped quotes and backslashes, nesting
// bounds, and real files checked against python3's json module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/Codec.h"
#include "text/markup/JsonReformat.h"

namespace wexo::markup {
namespace {

TEST(JsonReformat, PrettyPrintLayout) {
  EXPECT_EQ(JSONPrettyPrint(u"{\"a\":[1,2]}"), u"{\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t2\r\n\t]\r\n}");
  EXPECT_EQ(JSONPrettyPrint(u"  \r\n "), u"");
  EXPECT_EQ(JSONPrettyPrint(u""), u"");
  // Stray closers do not indent below the left edge.
  EXPECT_EQ(JSONPrettyPrint(u"]1"), u"\r\n]1");
  // Blanks outside strings go, those inside stay; U+00A0 counts as a blank.
  EXPECT_EQ(JSONMinify(u"{ \"a b\" :\t[ 1 ,\u00A02 ],\r\n\"c\\\"  d\":null }"), u"{\"a b\":[1,2],\"c\\\"  d\":null}");
}

TEST(JsonReformat, StringsEndAtAnUnescapedQuote) {
  // Strings with 0..4 backslashes before a quote, followed by blanks and JSON punctuation that
  // belong to the string when the quote is escaped.
  struct TCase {
    std::u16string_view Input;
    std::u16string_view Minified;
  };
  const TCase cases[] = {
      {u"[\"a\" , \"b\"]", u"[\"a\",\"b\"]"},
      {u"[\"a\\\" , b\" ]", u"[\"a\\\" , b\"]"},
      {u"[\"a\\\\\" , \"b\" ]", u"[\"a\\\\\",\"b\"]"},
      {u"[\"a\\\\\\\" , {b\" ]", u"[\"a\\\\\\\" , {b\"]"},
      {u"[\"a\\\\\\\\\" , \"b\" ]", u"[\"a\\\\\\\\\",\"b\"]"},
      {u"\"\\\\\" : [ ]", u"\"\\\\\":[]"},
      {u"[\"unclosed , [ x", u"[\"unclosed , [ x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Input.begin(), c.Input.end()));
    EXPECT_EQ(JSONMinify(c.Input), c.Minified);
    const auto pretty = JSONPrettyPrint(c.Input);
    ASSERT_TRUE(pretty.has_value());
    EXPECT_EQ(JSONMinify(*pretty), c.Minified);
  }
}

TEST(JsonReformat, DeepNestingIsRefusedNotBuilt) {
  const std::u16string deep = std::u16string(5000, u'[') + std::u16string(5000, u']');
  // About 25 million tabs: refused under a small bound, built under the default one.
  EXPECT_FALSE(JSONPrettyPrint(deep, 1 << 20).has_value());
  const auto pretty = JSONPrettyPrint(u"[[[1]]]", 1 << 20);
  ASSERT_TRUE(pretty.has_value());
  EXPECT_EQ(*pretty, u"[\r\n\t[\r\n\t\t[\r\n\t\t\t1\r\n\t\t]\r\n\t]\r\n]");
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::u16string FromUtf8(const std::string& bytes) {
  std::u16string text;
  platform::Codec(platform::kCodePageUtf8).decode(bytes, text, true);
  return text;
}

std::string ToUtf8(std::u16string_view text) {
  std::string bytes;
  platform::Codec(platform::kCodePageUtf8).encode(text, bytes, true);
  return bytes;
}

// Real JSON files (and any listed in WEXO_JSON_CHECK_FILES, separated by ":"): the minified and
// the pretty-printed text parse to the same value as the file in python3's json module, and
// minifying the pretty-printed text gives the minified text back.
TEST(JsonReformat, RealFilesAgreeWithPythonJson) {
  const std::filesystem::path data = std::filesystem::path(WEXO_TEST_DATA_DIR) / "markup" / "json";
  std::vector<std::filesystem::path> files{data / "escapes.json", data / "synopsis.json"};
  if (const char* extra = std::getenv("WEXO_JSON_CHECK_FILES")) {
    std::stringstream list(extra);
    for (std::string item; std::getline(list, item, ':');) {
      if (!item.empty()) files.emplace_back(item);
    }
  }
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("wexo_json_check_" + std::to_string(::getpid()));
  std::filesystem::create_directories(out);
  std::string command = "python3 " + (data / "check_json.py").string();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::u16string text = FromUtf8(ReadBytes(files[i]));
    const std::u16string minified = JSONMinify(text);
    const auto pretty = JSONPrettyPrint(text);
    ASSERT_TRUE(pretty.has_value()) << files[i];
    EXPECT_EQ(JSONMinify(*pretty), minified) << files[i];
    const std::filesystem::path minPath = out / (std::to_string(i) + ".min.json");
    const std::filesystem::path prettyPath = out / (std::to_string(i) + ".pretty.json");
    std::ofstream(minPath, std::ios::binary) << ToUtf8(minified);
    std::ofstream(prettyPath, std::ios::binary) << ToUtf8(*pretty);
    command += " '" + files[i].string() + "' '" + minPath.string() + "' '" + prettyPath.string() + "'";
  }
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace wexo::markup
