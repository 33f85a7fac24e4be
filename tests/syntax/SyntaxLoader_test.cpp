// The loader's behaviour beyond the format: compositions, user copies, broken files, limits,
// the samples form, and what a definition holds before and after a load.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/TemporaryFolder.h"
#include "syntax/QXSyntax.h"
#include "text/ini/IniEngine.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// Loads definitions from the fixture folder or a temporary one through TQXSyntax and checks three
// results: the status returned, the slots of the TSyntaxEditorSlots passed in, and the loader's
// own lists. A load given an editor fills its slots with shared definitions, while a load given
// nullptr leaves only the lists. Both the loader and the slots carry state from one load to the
// next, so tests about clearing load twice into the same objects and the others start with fresh
// ones. The last tests build TQXCustomMemoStyles directly and check its defaults and its support
// store.
const fs::path kFixtures = fs::path(WEXO_SYNTAX_FIXTURES);

std::string fixture(const std::string& relative) { return (kFixtures / relative).string(); }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a load on the next line sees all the bytes. Binary mode keeps each "\n" a single byte
// on every platform.
void writeFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

TEST(SyntaxLoaderComposition, HtmlFillsItsSlotsPreferringUserCopies) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  const TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, fixture("html/html.syx"), u"HTML");
  ASSERT_TRUE(result.Ok()) << std::string(result.Reason.begin(), result.Reason.end());
  ASSERT_TRUE(memo.SyntaxStyles);
  EXPECT_EQ(memo.SyntaxStyles->ScriptType, TScriptType::scHtml);
  // Comparing shared pointers compares addresses: the main, worker and HTML slots must hold one
  // and the same definition, not equal copies.
  EXPECT_EQ(memo.HtmlStyle, memo.SyntaxStyles);
  EXPECT_EQ(memo.SyntaxStylesThread, memo.SyntaxStyles);
  EXPECT_TRUE(memo.IsHtml);

  struct Expected {
    // A pointer to member lets a table row name a slot without an editor at hand; memo.*(row.Slot)
    // below applies it to this test's memo.
    std::shared_ptr<TQXCustomMemoStyles> TSyntaxEditorSlots::* Slot;
    const char16_t* Comment;  // the LineCommentA of the file loaded into it, nullptr for none
    TScriptType Type;
  };
  const Expected table[] = {
      {&TSyntaxEditorSlots::HtmlStyleASP, u"asp-plain", TScriptType::scASP},
      {&TSyntaxEditorSlots::HtmlStylePHP, u"php-user", TScriptType::scPHP},  // the user copy wins
      {&TSyntaxEditorSlots::HtmlStyleJS, u"js-plain", TScriptType::scJS},
      {&TSyntaxEditorSlots::HtmlStyleVB, u"vb-plain", TScriptType::scVB},
      {&TSyntaxEditorSlots::HtmlStyleCSS, u"css-plain", TScriptType::scCSS},
      {&TSyntaxEditorSlots::HtmlStyleCF, nullptr, TScriptType::scNone},          // names a missing file
      {&TSyntaxEditorSlots::HtmlStyleSVG, u"svg-plain", TScriptType::scSVG},
      {&TSyntaxEditorSlots::HtmlStyleHyperscript, nullptr, TScriptType::scNone},  // only a user copy exists
  };
  for (const Expected& row : table) {
    const auto& slot = memo.*(row.Slot);
    // An empty slot has nothing to dereference, so the row ends here, before the checks that read
    // through the pointer.
    if (row.Comment == nullptr) {
      EXPECT_FALSE(slot);
      continue;
    }
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->LineCommentA, row.Comment);
    EXPECT_EQ(slot->ScriptType, row.Type);
  }
  EXPECT_EQ(memo.ASPLanguage, u"asp.syx");
  EXPECT_FALSE(memo.HtmlMultiSyntax);
  // The loader's lists describe html.syx alone.
  ASSERT_EQ(loader.Tags.Count(), 1);
  EXPECT_EQ(loader.Tags.Get(0), u"Html");
  ASSERT_EQ(loader.KeyWords.Count(), 1);
  EXPECT_EQ(loader.KeyWords.Get(0), u"Attrs");
}

// Both names are looked up in the same folder. php.syx has a copy under "User defined" and that
// path is returned; js.syx resolves to the plain file beside html.syx.
TEST(SyntaxLoaderComposition, UserCopiesComeFirst) {
  EXPECT_EQ(FindSyntaxFile(fixture("html"), "php.syx"), (kFixtures / "html" / "User defined" / "php.syx").string());
  EXPECT_EQ(FindSyntaxFile(fixture("html"), "js.syx"), (kFixtures / "html" / "js.syx").string());
}

TEST(SyntaxLoaderComposition, AnAspNameReplacesTheFirstKey) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  // The last argument takes the place of the file named by the composition's first key. The ASP
  // slot then holds alt.syx, recognised by its line comment, and ASPLanguage reports the
  // replacement instead of the asp.syx seen in the first test.
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("html/html.syx"), u"HTML", 0, u"alt.syx").Ok());
  ASSERT_TRUE(memo.HtmlStyleASP);
  EXPECT_EQ(memo.HtmlStyleASP->LineCommentA, u"alt-plain");
  EXPECT_EQ(memo.ASPLanguage, u"alt.syx");
}

TEST(SyntaxLoaderComposition, AspxSharesItsFirstLanguageAndNeedsIt) {
  {
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("aspx/aspx.syx"), u"ASPX").Ok());
    ASSERT_TRUE(memo.HtmlStyleASP);
    // The first language is loaded once and shared: the ASP and JS slots point to the same object,
    // so a change made through one would show in the other.
    EXPECT_EQ(memo.HtmlStyleASP, memo.HtmlStyleJS);
    EXPECT_EQ(memo.HtmlStyleASP->SyntaxName, u"cs.syx");
    ASSERT_TRUE(memo.HtmlStyleVB);
    EXPECT_EQ(memo.HtmlStyleVB->SyntaxName, u"vb.syx");
    ASSERT_TRUE(memo.HtmlStyleCSS);
    EXPECT_EQ(memo.HtmlStyleCSS->SyntaxName, u"css.syx");
    // The list holds addresses of the slots, so no shared pointer is copied; *slot is the shared
    // pointer and the arrow then reaches the definition. Unlike the parts of html.syx, none of
    // these gets a script type.
    for (const auto* slot : {&memo.HtmlStyleASP, &memo.HtmlStyleVB, &memo.HtmlStyleCSS, &memo.SyntaxStyles})
      EXPECT_EQ((*slot)->ScriptType, TScriptType::scNone);
  }
  {
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    // The load itself still succeeds and installs the main definition. Only the embedded slots
    // stay empty, VB and CSS included, because they depend on the first language being found.
    ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("aspx_missing/aspx.syx"), u"ASPX").Ok());
    EXPECT_FALSE(memo.HtmlStyleASP);
    EXPECT_FALSE(memo.HtmlStyleVB);
    EXPECT_FALSE(memo.HtmlStyleCSS);
    EXPECT_TRUE(memo.SyntaxStyles);
  }
}

TEST(SyntaxLoaderComposition, ACompositionNamingItsOwnFileReadsItPlainly) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("selfnamed/html.syx"), u"HTML").Ok());
  ASSERT_TRUE(memo.HtmlStylePHP);
  EXPECT_EQ(memo.HtmlStylePHP->ScriptType, TScriptType::scPHP);
  ASSERT_TRUE(memo.SyntaxStyles);
  // The PHP slot must be a second object, read from the file without composing again. Sharing the
  // main definition would give both the same ScriptType, and composing again would never end.
  EXPECT_NE(memo.SyntaxStyles, memo.HtmlStylePHP);
}

TEST(SyntaxLoaderComposition, AnotherFileClearsHtmlMultiSyntax) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  // The flag is set by hand because loading html.syx leaves it as it was: true stays true at the
  // end of this test, and it is still false after the load in the first composition test. A file
  // that is no composition resets it.
  memo.HtmlMultiSyntax = true;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("format/keywords.syx"), u"K").Ok());
  EXPECT_FALSE(memo.HtmlMultiSyntax);
  memo.HtmlMultiSyntax = true;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("html/html.syx"), u"HTML").Ok());
  EXPECT_TRUE(memo.HtmlMultiSyntax);
}

// A broken definition reports the failure and leaves the editor plain (no main, worker or
// embedded definition), whatever the editor held before.
TEST(SyntaxLoaderFailure, BrokenDefinitionsLeaveTheEditorPlain) {
  test::TemporaryFolder folder;
  const fs::path big = fs::path(folder.path()) / "big.syx";
  {
    std::ofstream out(big, std::ios::binary);
    const std::string line = "[Keywords]\nK=" + std::string(1024 * 1024, 'a') + "\n";
    // Each line carries a value of 1 MiB plus 14 bytes of header, key and line ends, so 17 of them
    // make 17,826,030 bytes. The enclosing block closes the stream before the file is loaded.
    for (int i = 0; i < 17; ++i) out << line;
  }
  const fs::path unreadable = fs::path(folder.path()) / "folder.syx";
  // A folder with a .syx name exists but cannot be read as a file, which separates Unreadable from
  // Missing without depending on file permissions.
  fs::create_directory(unreadable);

  using S = TSyntaxLoadResult::TStatus;
  struct Case {
    std::string File;
    S Status;
    S PlainStatus;  // without an editor [Fold] and the compositions are not read
  };
  const Case cases[] = {
      {fixture("broken/block_bad_boolean.syx"), S::Malformed, S::Malformed},
      {fixture("broken/block_key_before_name.syx"), S::Malformed, S::Malformed},
      {fixture("broken/fold_key_before_id.syx"), S::Malformed, S::Ok},
      {fixture("broken/fold_name_before_id.syx"), S::Malformed, S::Ok},
      {fixture("redirect/html.syx"), S::Malformed, S::Ok},  // names "../html/php.syx"
      {fixture("broken/no_such_file.syx"), S::Missing, S::Missing},
      {big.string(), S::TooLarge, S::TooLarge},
      {unreadable.string(), S::Unreadable, S::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    // The good load comes first so that the slots are filled. Without it the checks for empty
    // slots would pass even if a failed load cleared nothing.
    ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("html/html.syx"), u"HTML").Ok());
    memo.HtmlMultiSyntax = true;
    const TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, c.File, u"Broken");
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_FALSE(result.Reason.empty());
    for (const auto* slot : {&memo.SyntaxStyles, &memo.SyntaxStylesThread, &memo.HtmlStyle, &memo.HtmlStyleASP,
                             &memo.HtmlStylePHP, &memo.HtmlStyleCSS})
      EXPECT_FALSE(*slot);
    EXPECT_FALSE(memo.HtmlMultiSyntax);
    TQXSyntax plain;
    // The same file is read once more without an editor. The fold and redirect cases turn from
    // Malformed to Ok, since the sections that break them are skipped; the other cases keep their
    // status.
    EXPECT_EQ(plain.LoadStyleFromFile(nullptr, c.File, u"Broken").Status, c.PlainStatus);
  }
  EXPECT_EQ(kSyntaxLoadErrorSection, u"Messages");
  EXPECT_EQ(kSyntaxLoadErrorKey, u"013");
  EXPECT_EQ(kSyntaxLoadErrorDefault, u"Could not open the syntax definition file!");
}

// The three loads share one loader, so each count also shows that the previous lists are gone:
// keywords.syx leaves 4 groups and tags.syx then 1, where adding up would give 5.
TEST(SyntaxLoaderLists, ReadWithoutAnEditorReplacesTheLastLists) {
  TQXSyntax loader;
  ASSERT_TRUE(loader.LoadStyleFromFile(nullptr, fixture("format/stdext.syx"), u"").Ok());
  EXPECT_EQ(loader.StandardFileExtensions(), u".pas|.dpr");
  ASSERT_TRUE(loader.LoadStyleFromFile(nullptr, fixture("format/keywords.syx"), u"").Ok());
  EXPECT_EQ(loader.StandardFileExtensions(), u"");
  EXPECT_EQ(loader.KeyWords.Count(), 4);
  ASSERT_TRUE(loader.LoadStyleFromFile(nullptr, fixture("format/tags.syx"), u"").Ok());
  EXPECT_EQ(loader.KeyWords.Count(), 1);
  EXPECT_EQ(loader.Tags.Count(), 2);
  loader.Clear();
  // Counts are not negative, so a sum of zero means that each of the three lists is empty.
  EXPECT_EQ(loader.KeyWords.Count() + loader.Tags.Count() + loader.Blocks.Count(), 0);
}

TEST(SyntaxLoaderLists, SamplesAndCommentsComeFromTheSupportStore) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  TElWideStringList samples;
  TElWideStringList comments;
  // The seeded line must disappear: the count of 1 after the load holds only if the list is
  // emptied before the samples are read into it.
  samples.Add(u"stale");
  ASSERT_TRUE(loader.LoadStyleFromFile(memo, fixture("samples/demo.syx"), u"Demo", samples, comments).Ok());
  ASSERT_EQ(comments.Count(), 2);  // stops at the first missing number
  EXPECT_EQ(comments.Get(0), u"First comment");
  EXPECT_EQ(comments.Get(1), u"Second comment");
  ASSERT_EQ(samples.Count(), 1);
  EXPECT_EQ(samples.Get(0), u"int main() {}");
  ASSERT_TRUE(memo.SyntaxStyles);
  // A definition without a support file reads empty lists.
  ASSERT_TRUE(loader.LoadStyleFromFile(memo, fixture("format/keywords.syx"), u"K", samples, comments).Ok());
  EXPECT_EQ(samples.Count() + comments.Count(), 0);
  // The samples form never composes.
  ASSERT_TRUE(loader.LoadStyleFromFile(memo, fixture("html/html.syx"), u"HTML", samples, comments).Ok());
  EXPECT_FALSE(memo.HtmlStylePHP);
}

TEST(SyntaxLoaderLists, CodeStructureHintsNameEachCategorysFirstFold) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("format/fold.syx"), u"F").Ok());
  // The reference points into the definition owned by the slot, so it stays valid only until
  // another load replaces that definition. The expected entries run 1, 0, 3, 4, 2, so the list is
  // not sorted by the number before the equals sign.
  const TElWideStringList& hints = memo.SyntaxStyles->CodeExplorerHintList;
  ASSERT_EQ(hints.Count(), 5);
  EXPECT_EQ(hints.Get(0), u"1=Functions");  // the method fold after it adds nothing
  EXPECT_EQ(hints.Get(1), u"0=Structs");
  EXPECT_EQ(hints.Get(2), u"3=Enums");
  EXPECT_EQ(hints.Get(3), u"4=Defines");
  EXPECT_EQ(hints.Get(4), u"2=Props");
}

// How long it takes is syntax_bench's BM_LoadHundredThousandWordGroup.
TEST(SyntaxLoaderLimits, AHundredThousandWordGroupKeepsEachWordOnceAndFindsItsWords) {
  test::TemporaryFolder folder;
  const fs::path file = fs::path(folder.path()) / "many.syx";
  std::string words;
  for (int i = 0; i < 100'000; ++i) {
    if (i != 0) words += '|';
    // 7919 shares no factor with 100,000, so the remainders hit every number from 0 to 99,999
    // exactly once, in scrambled order: w0, w7919, w15838, and at i = 13 the product 102,947 wraps
    // to w2947. The largest product is about 792 million and fits a 32-bit int.
    words += "w" + std::to_string((i * 7919) % 100'000);
  }
  // Only the keyword group gets the two extra words. "w5" repeats a word already present, while
  // "W5" differs by case, hence 100,001 keywords against 100,000 tags.
  writeFile(file, "[Keywords]\nMany=" + words + "|w5|W5\n\n[Tags]\nT=" + words + "\n");
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, file.string(), u"Many").Ok());
  const THashedStringList& list = *memo.SyntaxStyles->KeyWords.at(0)->KeyWords;
  EXPECT_EQ(list.Count(), 100'001);  // repeats stored once, "W5" kept beside "w5"
  EXPECT_GE(list.IndexOf(u"w99999"), 0);
  EXPECT_EQ(memo.SyntaxStyles->Tags.at(0)->KeyWords->Count(), 100'000);
}

TEST(SyntaxDefinition, FreshDefaultsAndSupportStore) {
  const TQXCustomMemoStyles d("/no/such/folder/php.syx");
  EXPECT_EQ(d.NumericChars, u"0123456789");
  for (const TSyntaxColor color : {d.Hint1Color, d.Hint1ColorBk, d.Hint2Color, d.Hint2ColorBk, d.Hint3Color,
                                   d.Hint3ColorBk, d.LineHighlightBorderColor})
    EXPECT_EQ(color, kSyntaxNoColor);
  // The support file's name comes from the definition's path with .syx turned into .ini. Neither
  // file has to exist for that.
  EXPECT_EQ(d.SupportFileName(), "/no/such/folder/php.ini");
  EXPECT_EQ(d.CommentStyle.TextColor, 0xC0C0C0);
  EXPECT_EQ(d.CommentStyle.BkColor, 0xFFFFFF);
  EXPECT_EQ(d.NumberStyle.Style, kSyntaxBold);
  EXPECT_EQ(d.FoldMarkStyle.TextColor, 0xFFFF);
  EXPECT_EQ(d.FoldMarkStyle.BkColor, 0xFF);
  EXPECT_EQ(d.AttributeName.TextColor, 0xFF);
  EXPECT_EQ(d.AttributeValue.TextColor, 0xFF0000);
  EXPECT_EQ(d.LineCommentStyle.TextColor, 0);
  EXPECT_EQ(d.LineCommentStyle.BkColor, 0);
  EXPECT_EQ(d.HintParameter.HintCharStart, u'(');
  EXPECT_EQ(d.HintParameter.HintCharEnd, u')');
  EXPECT_EQ(d.HintParameter.HintCharDelimiter, u';');
  EXPECT_EQ(d.HintParameter.HintCharWriteDelimiter, u',');
  EXPECT_EQ(d.HintParameter.BkColor, kSyntaxInfoBkColor);

  // The store opens on first use; a missing file reads as empty.
  TQXCustomMemoStyles tied("/no/such/folder/php.syx");
  TIniFileW* store = tied.SynIni();
  ASSERT_NE(store, nullptr);
  // A second call must return the same store rather than open another one.
  EXPECT_EQ(store, tied.SynIni());
  EXPECT_EQ(store->ReadString(u"AutoComplete", u"x", u""), u"");
  TElWideStringList lines;
  store->ReadSectionValues(u"UserMenu", lines);
  EXPECT_EQ(lines.Count(), 0);
  TQXCustomMemoStyles untied;
  EXPECT_EQ(untied.SynIni(), nullptr);
  // Asking an untied definition for its store, as the line above does, must not leave any support
  // cache behind.
  EXPECT_FALSE(untied.HasSupportCaches());
}

// Two kinds of "no image" are told apart: '-' and 0 give no entry at all, while an unknown glyph
// such as '+' gives an entry whose nr is -1. The digits run on from 10, so '7' is 17. Matching is
// case-sensitive: 'a' is 21 but 'A' is -1.
TEST(SyntaxDefinition, CreateBitmapGlyphTable) {
  EXPECT_EQ(TQXCustomMemoStyles::CreateBitmap(u'-'), nullptr);
  EXPECT_EQ(TQXCustomMemoStyles::CreateBitmap(0), nullptr);
  const std::pair<char16_t, int> table[] = {
      {u'l', 0},  {u'v', 1},  {u'p', 2},  {u'e', 3},  {u'm', 4},  {u'f', 5},  {u'o', 6},  {u't', 7},
      {u'n', 8},  {u'c', 9},  {u'0', 10}, {u'7', 17}, {u'9', 19}, {u'x', 20}, {u'a', 21}, {u'b', 22},
      {u'g', 23}, {u'h', 24}, {u'i', 25}, {u'u', 26}, {u'w', 27}, {u'A', -1}, {u'P', -1}, {u'+', -1},
  };
  for (const auto& [glyph, image] : table) {
    const auto entry = TQXCustomMemoStyles::CreateBitmap(glyph);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nr, image) << static_cast<int>(glyph);
    EXPECT_EQ(entry->ch, glyph);
  }
}

TEST(SyntaxDefinition, LoadEmptiesTheDigitsWithoutANumbersKey) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo, fixture("format/keywords.syx"), u"K").Ok());
  // A new definition starts with "0123456789", so the empty string here shows that the load
  // overwrites the default even when the file has no Numbers key.
  EXPECT_EQ(memo.SyntaxStyles->NumericChars, u"");
  EXPECT_EQ(memo.SyntaxStyles->FileName, fixture("format/keywords.syx"));
  EXPECT_EQ(memo.SyntaxStyles->SyntaxName, u"K");
}

TEST(SyntaxDefinition, SupportListsReadTheStoreTheDefinitionPointsAt) {
  const test::TemporaryFolder folder;
  std::filesystem::create_directories(folder / "user");
  std::ofstream(folder / "lang.ini", std::ios::binary) << "[AutoComplete]\nabs=abs(x)|abs()+f\n";
  std::ofstream(folder / "user/lang.ini", std::ios::binary) << "[AutoComplete]\nabs=mine|mine()+f\n";
  TQXCustomMemoStyles d(folder / "lang.syx");
  TElWideStringList items;
  // The value "abs(x)|abs()+f" is cut at the bar and only the part before it reaches the list.
  d.LoadKeyList(u"AutoComplete", u"abs", items);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Get(0), u"abs(x)");
  // Pointed at the user's copy, the lists follow it.
  d.SetSupportFileName(folder / "user/lang.ini");
  items.Clear();
  d.LoadKeyList(u"AutoComplete", u"abs", items);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Get(0), u"mine");
  TQXCustomMemoStyles untied;
  items.Clear();
  // Without a file name there is no store to read, so the call must cope with that and add
  // nothing.
  untied.LoadKeyList(u"AutoComplete", u"abs", items);
  EXPECT_EQ(items.Count(), 0);
  clearProfileCache();
}

}  // namespace
}  // namespace wexo
