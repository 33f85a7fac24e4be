// The highlighters we ship, read by the real loader: each loads cleanly and holds the comment,
// string and keyword rules tests/data/syntax_expectations.json gives for its language; the
// compositions fill the slots the expectations name; the support files and custom data read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// Both paths are fixed at build time through macros, so the tests do not depend on the working
// directory if the build passes absolute paths.
const fs::path kShippedFolder = fs::path(WEXO_SHIPPED_SYNTAX);
const fs::path kShippedExpectations = fs::path(WEXO_SHIPPED_SYNTAX_EXPECTATIONS);

// The expectations and file names are UTF-8 while the definitions hold UTF-16. Expected values are
// widened before comparing, and definition text is narrowed for failure messages.
std::u16string wide(const std::string& utf8) { return platform::decodeBytes(platform::kCodePageUtf8, utf8); }
std::string narrow(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

// Parsed on first use and kept until the program ends, so the returned reference stays valid
// across tests. A missing or malformed file makes the parse throw, and the next call then tries
// again.
const nlohmann::json& shippedExpectations() {
  static const nlohmann::json document = [] {
    std::ifstream in(kShippedExpectations);
    return nlohmann::json::parse(in);
  }();
  return document;
}

// The array's order is kept, so comparing the result with a loaded list checks order as well as
// content.
std::vector<std::u16string> wideList(const nlohmann::json& array) {
  std::vector<std::u16string> out;
  for (const auto& item : array) out.push_back(wide(item.get<std::string>()));
  return out;
}

// Splits at bars and drops empty pieces, so leading, trailing and doubled bars do no harm:
// "|html|htm|" gives "html" and "htm".
std::vector<std::u16string> splitBars(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // After the last bar, find returns npos; the minimum turns that into the end of the text, and
    // start then moves past it and ends the loop.
    const std::size_t bar = std::min(text.find(u'|', start), text.size());
    if (bar > start) out.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}

// Folds only A to Z and leaves accented letters alone. The text is taken by value, so the caller's
// string does not change.
std::u16string foldAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// Looks through the plain word groups one entry at a time instead of using the list's own search,
// so the result does not depend on the list being sorted correctly. Pattern groups are skipped
// since they match by expression, not by listed words.
bool groupsHold(const std::vector<std::unique_ptr<TKeyWord>>& groups, const std::u16string& word, bool caseSensitive) {
  for (const auto& group : groups) {
    if (!group->KeyWords || group->RegEx) continue;
    for (int i = 0; i < group->KeyWords->Count(); ++i) {
      const std::u16string entry = group->KeyWords->Get(i);
      if (caseSensitive ? entry == word : foldAscii(entry) == foldAscii(word)) return true;
    }
  }
  return false;
}

std::vector<std::u16string> groupNames(const std::vector<std::unique_ptr<TKeyWord>>& groups) {
  std::vector<std::u16string> names;
  for (const auto& group : groups) names.push_back(group->Name);
  return names;
}

// Gives only the file name, so it can be compared with the expectations whatever the folder, and
// an empty string for an empty slot.
std::string shippedFileOf(const std::shared_ptr<TQXCustomMemoStyles>& slot) {
  return slot ? fs::path(slot->FileName).filename().string() : std::string();
}

// The caller owns both the loader and the slots, because the tests inspect them after the load.
TSyntaxLoadResult loadShipped(TQXSyntax& loader, TSyntaxEditorSlots& memo, const std::string& file,
                              const std::string& name) {
  return loader.LoadStyleFromFile(&memo, (kShippedFolder / file).string(), wide(name));
}

TEST(ShippedDefinitions, EachLoadsWithoutAMessageAndHoldsItsLanguagesRules) {
  const auto& definitions = shippedExpectations().at("definitions");
  ASSERT_FALSE(definitions.empty());
  for (const auto& e : definitions) {
    const std::string file = e.at("file").get<std::string>();
    SCOPED_TRACE(file);
    // A new loader and new slots for each definition keep one language's settings from hiding a
    // gap in the next.
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    const TSyntaxLoadResult result = loadShipped(loader, memo, file, e.at("name").get<std::string>());
    // A failed load ends the whole test, later definitions included, because the checks below need
    // the loaded definition. The expectations further down only record a failure and go on.
    ASSERT_TRUE(result.Ok()) << narrow(result.Reason);
    // The message is built only when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(result.Warnings.empty()) << narrow(result.Warnings.front());
    ASSERT_TRUE(memo.SyntaxStyles);
    const TQXCustomMemoStyles& d = *memo.SyntaxStyles;

    EXPECT_EQ(fs::path(d.FileName).filename().string(), file);
    EXPECT_EQ(splitBars(loader.StandardFileExtensions()), wideList(e.at("extensions")));

    std::vector<std::u16string> lineComments;
    // Unset markers are left out, so a definition that uses only the second slot gives the same
    // list as one that uses only the first.
    for (const std::u16string& c : {d.LineCommentA, d.LineCommentB})
      if (!c.empty()) lineComments.push_back(c);
    EXPECT_EQ(lineComments, wideList(e.at("lineComment")));
    std::vector<std::vector<std::u16string>> blockComments;
    // The start marker decides whether a pair counts; its end marker is compared even if it is
    // empty, which exposes a block comment that never closes.
    if (!d.CommentStartA.empty()) blockComments.push_back({d.CommentStartA, d.CommentEndA});
    if (!d.CommentStartB.empty()) blockComments.push_back({d.CommentStartB, d.CommentEndB});
    std::vector<std::vector<std::u16string>> expectedBlocks;
    for (const auto& pair : e.at("blockComment")) expectedBlocks.push_back(wideList(pair));
    EXPECT_EQ(blockComments, expectedBlocks);

    std::vector<std::u16string> delimiters;
    // A zero character means that the delimiter is not set. The others become strings of one
    // character, to match the JSON form.
    for (char16_t c : {d.StringSymbol, d.String2Symbol, d.CharSymbol})
      if (c != 0) delimiters.emplace_back(1, c);
    EXPECT_EQ(delimiters, wideList(e.at("stringDelimiters")));

    const bool caseSensitive = e.at("keywordCase").get<bool>();
    EXPECT_EQ(d.KeywordCase, caseSensitive);
    // The case rule has to reach the editor's slots as well as the definition, so both are
    // checked.
    EXPECT_EQ(memo.CaseSensitive, caseSensitive);

    // Names must match completely and in order, so adding, renaming or moving a group in a
    // definition also means updating the expectations.
    EXPECT_EQ(groupNames(d.KeyWords), wideList(e.at("keywordGroups")));
    EXPECT_EQ(groupNames(d.Tags), wideList(e.at("tagGroups")));
    for (const std::u16string& word : wideList(e.at("sampleKeywords")))
      EXPECT_TRUE(groupsHold(d.KeyWords, word, caseSensitive)) << "keyword " << narrow(word);
    // The sample tags are optional and default to an empty array, while keys read with at() throw
    // when absent. Tags follow their own case flag, not the one for keywords.
    for (const std::u16string& tag : wideList(e.value("sampleTags", nlohmann::json::array())))
      EXPECT_TRUE(groupsHold(d.Tags, tag, d.TagCase)) << "tag " << narrow(tag);
    std::vector<std::u16string> blocks;
    for (const auto& block : d.Blocks) blocks.push_back(block->Name);
    EXPECT_EQ(blocks, wideList(e.at("blocks")));
    for (const auto& group : d.KeyWords) {
      if (group->RegEx) {
        // groupsHold passes over pattern groups, so this is where they are checked: each must have
        // a pattern object after loading.
        EXPECT_TRUE(group->Pattern) << "pattern group " << narrow(group->Name);
      }
    }
  }
}

TEST(ShippedDefinitions, CompositionsFillTheNamedSlotsAndLeaveTheOthersEmpty) {
  using Slot = std::shared_ptr<TQXCustomMemoStyles> TSyntaxEditorSlots::*;
  // Maps the slot names used in the expectations to member pointers, so the JSON decides which
  // slot is examined. A name missing here fails the contains check below instead of throwing from
  // at().
  const std::map<std::string, Slot> slots = {
      {"ASP", &TSyntaxEditorSlots::HtmlStyleASP}, {"PHP", &TSyntaxEditorSlots::HtmlStylePHP},
      {"JS", &TSyntaxEditorSlots::HtmlStyleJS},   {"VB", &TSyntaxEditorSlots::HtmlStyleVB},
      {"CSS", &TSyntaxEditorSlots::HtmlStyleCSS}, {"CF", &TSyntaxEditorSlots::HtmlStyleCF},
      {"SVG", &TSyntaxEditorSlots::HtmlStyleSVG}, {"Hyperscript", &TSyntaxEditorSlots::HtmlStyleHyperscript},
  };
  const auto& compositions = shippedExpectations().at("compositions");
  ASSERT_EQ(compositions.size(), 2u);
  for (const auto& [composer, expected] : compositions.items()) {
    SCOPED_TRACE(composer);
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    // The definition's name is taken from its file name without the extension, so "Html.syx" is
    // loaded as "Html".
    const TSyntaxLoadResult result = loadShipped(loader, memo, composer, fs::path(composer).stem().string());
    ASSERT_TRUE(result.Ok()) << narrow(result.Reason);
    EXPECT_TRUE(result.Warnings.empty());
    ASSERT_TRUE(memo.SyntaxStyles);
    EXPECT_EQ(shippedFileOf(memo.SyntaxStyles), composer);
    EXPECT_TRUE(memo.IsHtml);
    for (const auto& [name, file] : expected.items()) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(slots.contains(name));
      const auto& slot = memo.*(slots.at(name));
      // A null in the expectations means the slot must stay empty, which catches a composition
      // that loads too much.
      if (file.is_null()) {
        EXPECT_FALSE(slot) << "holds " << shippedFileOf(slot);
        continue;
      }
      ASSERT_TRUE(slot);
      EXPECT_EQ(shippedFileOf(slot), file.get<std::string>());
      // An embedded language needs a definition object of its own; sharing the page's main one
      // would fail here.
      EXPECT_NE(slot, memo.SyntaxStyles);
    }
  }
}

TEST(ShippedDefinitions, SupportFilesReadThroughTheDefinitionsLists) {
  for (const auto& e : shippedExpectations().at("definitions")) {
    const std::string file = e.at("file").get<std::string>();
    SCOPED_TRACE(file);
    // The support file sits beside its definition under the same stem, as css.ini does for
    // css.syx.
    ASSERT_TRUE(fs::exists(kShippedFolder / fs::path(file).replace_extension(".ini")));
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    ASSERT_TRUE(loadShipped(loader, memo, file, e.at("name").get<std::string>()).Ok());
    TQXCustomMemoStyles& d = *memo.SyntaxStyles;

    TElWideStringList samples;
    d.LoadSection(u"Sample", samples);
    EXPECT_GT(samples.Count(), 0);

    TElWideStringList menuKeys, menu;
    d.LoadSection(u"UserMenu", menuKeys);
    d.LoadUserMenu(menu, false, false, false);
    // One menu line for each key in the section shows that no entry was dropped while reading.
    EXPECT_EQ(menu.Count(), menuKeys.Count());
    for (int i = 0; i < menu.Count(); ++i) EXPECT_FALSE(menu.Get(i).empty()) << "menu line " << i;

    // Every key in these sections must give at least one item. A definition without such a section
    // passes, because there are no keys to loop over.
    for (const char16_t* section : {u"AutoComplete", u"TagComplete"}) {
      TElWideStringList keys;
      d.LoadSection(section, keys);
      for (int i = 0; i < keys.Count(); ++i) {
        TElWideStringList items;
        d.LoadKeyList(section, keys.Get(i), items);
        EXPECT_GT(items.Count(), 0) << narrow(section) << " " << narrow(keys.Get(i));
      }
    }

    TElWideStringList hintKeys, hints;
    d.LoadSection(u"Hints", hintKeys);
    d.LoadHintList(hints);
    // Only emptiness is compared, not the counts: hints must appear exactly when the section has
    // keys.
    EXPECT_EQ(hints.Count() > 0, hintKeys.Count() > 0);
    for (int i = 0; i < hints.Count(); ++i) EXPECT_FALSE(hints.Get(i).empty()) << "hint " << i;
  }
}

// Reads the names straight from the JSON, without the loader, so they can serve as an independent
// reference.
std::vector<std::u16string> namesInCustomData(const std::string& file, const char* array) {
  std::ifstream in(kShippedFolder / file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A UTF-8 byte order mark is not part of the JSON text, so it is removed before parsing.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::vector<std::u16string> names;
  const nlohmann::json document = nlohmann::json::parse(bytes);
  for (const auto& item : document.at(array)) names.push_back(wide(item.at("name").get<std::string>()));
  std::sort(names.begin(), names.end());
  return names;
}

// Sorts the same way as namesInCustomData, so the results can be compared directly and searched by
// halves. Duplicates are kept and would show up as a difference.
std::vector<std::u16string> sortedLines(const TElWideStrings& list) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ShippedDefinitions, HtmlAndCssOfferTheShippedElementsAndProperties) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  ASSERT_TRUE(loadShipped(loader, memo, "Html.syx", "Html").Ok());
  TElWideStringList tags;
  memo.SyntaxStyles->LoadTagList(tags);
  // The tags must match the file exactly, whereas the CSS check below lets the menu offer more
  // than the file's properties.
  EXPECT_EQ(sortedLines(tags), namesInCustomData("Html.Json", "tags"));

  ASSERT_TRUE(memo.HtmlStyleCSS);
  TElWideStringList embedded;
  memo.HtmlStyleCSS->LoadCSSUserMenu(embedded, u"");
  const std::vector<std::u16string> properties = namesInCustomData("css.json", "properties");
  const std::vector<std::u16string> offered = sortedLines(embedded);
  for (const std::u16string& property : properties)
    EXPECT_TRUE(std::binary_search(offered.begin(), offered.end(), property)) << narrow(property);

  // Separate slots keep the HTML page's embedded CSS definition apart from the stand-alone one,
  // and both must offer the same entries.
  TSyntaxEditorSlots cssMemo;
  ASSERT_TRUE(loadShipped(loader, cssMemo, "css.syx", "css").Ok());
  TElWideStringList own;
  cssMemo.SyntaxStyles->LoadCSSUserMenu(own, u"");
  EXPECT_EQ(sortedLines(own), offered);
  TElWideStringList values;
  cssMemo.SyntaxStyles->LoadCSSUserMenu(values, u"display");
  EXPECT_GT(values.Count(), 0);
}

}  // namespace
}  // namespace wexo
