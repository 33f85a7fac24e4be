// The shipped snippets file: every name of every family (HTML, XSLT, SVG, the style sheets and
// Markdown) expands within the bounds to the text kept in the reviewed golden files
// (tests/data/emmet/golden; WEXO_UPDATE_GOLDEN=1 writes them anew), and the tables carry what
// the completion list offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EmmetTestSupport.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::emmet::test {
namespace {

// WEXO_SHIPPED_DATA and WEXO_TEST_DATA_DIR are macros that must expand to strings. The folder
// names appended below start with a slash, so neither value needs to end with one.
const std::string kShippedData = WEXO_SHIPPED_DATA;
const std::string kGoldenFolder = std::string(WEXO_TEST_DATA_DIR) + "/emmet/golden";

// One golden file holds the expansions of all the listed sections, written in the order of
// Sections, so reordering them changes the file's expected content.
struct Family {
  const char* File;
  std::u16string_view Syntax;
  std::vector<std::u16string_view> Sections;
};

// Undoes the two substitutions Visible makes, which leaves plain UTF-8 with LF breaks. A CR or LF
// that stood alone was never replaced by Visible and passes through unchanged.
std::string Utf8(std::u16string_view text) {
  std::string out = Visible(text);
  // The golden files hold the text itself: line breaks as LF, tabs as tabs.
  for (const auto& [shown, real] : {std::pair<std::string_view, std::string_view>{"\xE2\x8F\x8E", "\n"}, {"\xE2\x87\xA5", "\t"}}) {
    // The search resumes behind the inserted character, so each marker is replaced once.
    for (std::size_t at = out.find(shown); at != std::string::npos; at = out.find(shown, at + real.size()))
      out.replace(at, shown.size(), real);
  }
  return out;
}

std::vector<std::u16string> KeysOf(const TMemIniFileW& ini, std::u16string_view section) {
  TElWideStringList keys;
  ini.ReadSection(section, keys);
  std::vector<std::u16string> result;
  for (int i = 0; i < keys.Count(); ++i) result.push_back(keys.Get(i));
  return result;
}

TEST(EmmetShipped, EveryNameExpandsToItsGolden) {
  const std::string snippets = kShippedData + "/Data/Snippets.ini";
  TMemIniFileW ini(snippets);
  TEmmet engine(snippets, kShippedData + "/Data/Lorem.txt");
  const Family families[] = {
      {"html.txt", u"html", {u"abbreviations-html", u"snippets-html"}},
      {"xsl.txt", u"xsl", {u"abbreviations-xsl", u"snippets-xsl"}},
      {"svg.txt", u"svg", {u"abbreviations-svg", u"snippets-svg"}},
      {"css.txt", u"css", {u"snippets-css"}},
      {"scss.txt", u"scss", {u"snippets-scss"}},
      {"less.txt", u"less", {u"snippets-less"}},
      {"sass.txt", u"sass", {u"snippets-sass"}},
      {"md.txt", u"md", {u"snippets-md"}},
  };
  // The variable's presence decides, not its value: setting it to 0 still rewrites the files.
  const bool update = std::getenv("WEXO_UPDATE_GOLDEN") != nullptr;
  TExpandOptions options = MainWindowOptions();
  for (const Family& family : families) {
    // Seeding anew for each family keeps random words in one golden file independent of the
    // families expanded before it.
    engine.SetRandomSeed(11);
    std::ostringstream actual;
    for (const std::u16string_view section : family.Sections) {
      const std::vector<std::u16string> keys = KeysOf(ini, section);
      // An empty section would otherwise pass without a single name being checked.
      ASSERT_FALSE(keys.empty()) << Visible(section);
      for (const std::u16string& key : keys) {
        std::u16string from;
        bool multi = false;
        const std::u16string text = engine.ExpandAbbreviation(key, family.Syntax, {}, from, multi, options);
        EXPECT_EQ(engine.LimitReached(), TEmmetLimit::None) << Visible(key);
        EXPECT_FALSE(text.empty()) << Visible(family.Syntax) << ' ' << Visible(key);
        // Each name has to come from the syntax's own section. A result drawn from the syntax it
        // extends would report that other name here.
        EXPECT_EQ(from, family.Syntax) << Visible(key);
        // Each entry is a header line with the syntax and name, then the text and a line break.
        // Changing this layout invalidates every golden file.
        actual << "%%%% " << Visible(family.Syntax) << ' ' << Visible(key) << '\n' << Utf8(text) << '\n';
      }
    }
    const std::string path = kGoldenFolder + "/" + family.File;
    // Updating replaces the comparison with the file, but the expectations in the loop above have
    // already run for this family.
    if (update) {
      // Binary mode keeps LF as it is on Windows, matching the binary read below.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << actual.str();
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing (WEXO_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual.str(), expected.str()) << "the expansions of " << family.File << " differ from the golden file";
  }
}

TEST(EmmetShipped, TheCompletionListOffersOwnNamesFirst) {
  TEmmet engine(kShippedData + "/Data/Snippets.ini", kShippedData + "/Data/Lorem.txt");
  std::vector<std::u16string> names;
  ASSERT_TRUE(engine.GetAbbreviationNames(u"xsl", names));
  EXPECT_EQ(names.front(), u"ap");  // the syntax's own names, then those of html
  EXPECT_NE(std::find(names.begin(), names.end(), u"blockquote"), names.end());
  names.clear();
  ASSERT_TRUE(engine.GetSnippetNames(u"scss", names));
  EXPECT_NE(std::find(names.begin(), names.end(), u"@mx"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"d:f"), names.end());
  // The shipped word list makes Latin-looking words, the first two always "Lorem ipsum".
  std::u16string section;
  bool multi = false;
  const std::u16string text = engine.ExpandAbbreviation(u"lorem8", u"html", {}, section, multi, MainWindowOptions());
  EXPECT_TRUE(text.starts_with(u"Lorem ipsum ")) << Visible(text);
  // Eight words have seven blanks between them. No element surrounds the text, so no other blanks
  // are counted.
  EXPECT_EQ(std::count(text.begin(), text.end(), u' '), 7) << Visible(text);
}

}  // namespace
}  // namespace wexo::emmet::test
