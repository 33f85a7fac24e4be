// JSON minify and pretty-print: the layout, strings with escaped quotes and backslashes, nesting
// bounds, and real files checked against python3's json module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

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
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    char32_t cp = c;
    std::size_t n = 1;
    if (c >= 0xF0) cp = c & 0x07U, n = 4;
    else if (c >= 0xE0) cp = c & 0x0FU, n = 3;
    else if (c >= 0xC0) cp = c & 0x1FU, n = 2;
    for (std::size_t k = 1; k < n && i + k < bytes.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3FU);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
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
