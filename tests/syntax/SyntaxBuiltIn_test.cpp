// The definitions built in code, and where they write their support lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../common/TemporaryFolder.h"
#include "syntax/QXSyntax.h"
#include "syntax/support/QXBitmap.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

// Gives the loader an installed support file and a user folder that does not exist yet. The
// generated menu must go to the user folder, which the loader has to create, and the installed
// file must keep its text.
TEST(SyntaxBuiltIn, SynFileDefinitionAndItsUserMenuInTheUserFolder) {
  test::TemporaryFolder folder;
  const fs::path installed = fs::path(folder.path()) / "installed";
  const fs::path user = fs::path(folder.path()) / "user";
  fs::create_directories(installed);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loader runs.
  std::ofstream(installed / "SynFile.ini") << "[UserMenu]\n1=installed\n";

  TQXSyntax loader;
  loader.SetUserSupportFolder(user.string());
  TSyntaxEditorSlots memo;
  memo.SyntaxStyles = std::make_shared<TQXCustomMemoStyles>();
  loader.SetSynFileSyntax(memo, (installed / "SynFile.syx").string());

  ASSERT_TRUE(memo.SyntaxStyles);
  const TQXCustomMemoStyles& d = *memo.SyntaxStyles;
  // Both slots must share one object, or a change to the definition would reach only one of them.
  EXPECT_EQ(memo.SyntaxStylesThread, memo.SyntaxStyles);
  EXPECT_EQ(d.SyntaxName, u"SynFile");
  EXPECT_EQ(d.LineCommentA, u";");
  EXPECT_EQ(d.CommentStartB, u"[BeginSample]");
  EXPECT_EQ(d.CommentEndB, u"[EndSample]");
  EXPECT_EQ(d.CommentStyle.TextColor, 0x8000);
  EXPECT_EQ(d.Symbols, u"=>#|");
  EXPECT_TRUE(d.StringLine);
  EXPECT_TRUE(memo.UrlAware);
  // The size is asserted first because the checks below index the last node directly; the same
  // goes for the keyword groups.
  ASSERT_EQ(d.Nodes.size(), 7u);
  EXPECT_EQ(d.Nodes[6]->wId, u"[autohint]");
  EXPECT_EQ(d.Nodes[6]->wEnd, u"[end]");
  EXPECT_EQ(d.NodeIdList.Count(), 8);
  ASSERT_EQ(d.KeyWords.size(), 2u);
  EXPECT_EQ(d.KeyWords[0]->Info, u"SynFile Keywords");
  EXPECT_EQ(d.KeyWords[0]->KeyWords->Count(), 12);
  EXPECT_EQ(d.KeyWords[1]->KeyWords->Count(), 55);
  EXPECT_EQ(d.KeyWords[1]->Color, 0x8080);

  // The installed support file is untouched; the menu went to the user's copy.
  std::ifstream original(installed / "SynFile.ini");
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string installedText((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  EXPECT_EQ(installedText, "[UserMenu]\n1=installed\n");
  ASSERT_TRUE(fs::exists(user / "SynFile.ini"));
  TIniFileW* store = memo.SyntaxStyles->SynIni();
  ASSERT_NE(store, nullptr);
  // The store reports a resolved path, so the expected folder is resolved too; a temporary folder
  // reached through a symbolic link would otherwise not match.
  EXPECT_EQ(store->FileName(), (fs::weakly_canonical(user) / "SynFile.ini").string());
  // An entry holds the shown text, a bar, the text to insert, then a plus sign and a suffix. A
  // question mark in the inserted text marks the caret's place, here in front of Document.
  EXPECT_EQ(store->ReadString(u"UserMenu", u"1", u""), u"Document|?Document+3");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"8", u""), u"[Options]|?[Options]+2");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"12", u""), u"AddProjectClassesToCompletion|AddProjectClassesToCompletion = \"\"+3");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"65", u""), u"TagsCaseSensitive|TagsCaseSensitive = \"\"+3");
  // Getting the fallback back proves that key 66 does not exist, so the menu ends at 65.
  EXPECT_EQ(store->ReadString(u"UserMenu", u"66", u"none"), u"none");
}

// No user folder is set and the slot starts empty. The definition must still be created, but no
// support file may appear next to the path it was given.
TEST(SyntaxBuiltIn, WithoutAUserFolderNothingIsWritten) {
  test::TemporaryFolder folder;
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  loader.SetSynFileSyntax(memo, (fs::path(folder.path()) / "SynFile.syx").string());
  ASSERT_TRUE(memo.SyntaxStyles);
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "SynFile.ini"));
}

TEST(SyntaxBuiltIn, ScriptSyntaxFillsTheSupportStoreOfTheDefinitionInForce) {
  test::TemporaryFolder folder;
  const fs::path user = fs::path(folder.path()) / "user";
  fs::create_directories(user);
  // Key 67 lies just past the 66 entries of the new menu, so it would survive if the section were
  // only overwritten key by key.
  std::ofstream(user / "Script.ini") << "[UserMenu]\n67=stale\n";

  TQXSyntax loader;
  loader.SetUserSupportFolder(user.string());
  TSyntaxEditorSlots memo;
  // The definition's path lies in the user folder, so its support store is the Script.ini prepared
  // above.
  auto existing = std::make_shared<TQXCustomMemoStyles>((user / "Script.syx").string());
  existing->SyntaxName = u"Pascal";
  memo.SyntaxStyles = existing;
  loader.SetScriptSyntax(memo, 0, (user / "Script.syx").string());

  // The definition in force is changed in place.
  ASSERT_EQ(memo.SyntaxStyles, existing);
  // The name stays Pascal: the call adds completion and hint settings to the definition without
  // turning it into another language.
  EXPECT_EQ(existing->SyntaxName, u"Pascal");
  EXPECT_EQ(existing->AutoCompleteCharA, u'.');
  EXPECT_EQ(existing->HintParameter.HintCharStart, u'(');
  EXPECT_EQ(existing->HintParameter.HintCharEnd, u')');

  TIniFileW* store = existing->SynIni();
  ASSERT_NE(store, nullptr);
  // The user menu is rewritten: the stale key is gone.
  const struct {
    const char16_t* key;
    const char16_t* entry;
  } menu[] = {
      {u"1", u"Document|Document+3"},
      {u"4", u"ScriptUtils|ScriptUtils+3"},
      {u"5", u"IntToStr(i: Integer)|IntToStr()+m"},
      {u"24", u"Date|Date+m"},
      {u"61", u"Random|Random+m"},
      {u"66", u"VarArrayCreate(Bounds: array; Typ: Integer)|VarArrayCreate()+m"},
      {u"67", u"none"},
  };
  // The table samples the start, middle and end of the menu, and its last row expects the
  // fallback, as the stale key must be gone.
  for (const auto& m : menu) EXPECT_EQ(store->ReadString(u"UserMenu", m.key, u"none"), m.entry) << std::u16string(m.key).size();

  // Member lists: properties with glyph p (image 2), methods with glyph m (image 4).
  const struct {
    const char16_t* key;
    int entries;
    int properties;
    const char16_t* firstDisplay;
  } lists[] = {
      {u"Document.", 78, 17, u"CanRedo"},
      {u"MainApp.", 35, 14, u"AppPath: string"},
      {u"ScriptUtils.", 10, 0, u"AnsiToUTF8(string): string"},
      {u"WStrings.", 24, 0, u"AddObject()"},
  };
  for (const auto& l : lists) {
    TElWideStringList items;
    existing->LoadKeyList(u"AutoComplete", l.key, items);
    // The count is asserted before the first item is read, so a missing list stops the test
    // instead of being indexed.
    ASSERT_EQ(items.Count(), l.entries) << l.entries;
    EXPECT_EQ(items.Get(0), l.firstDisplay);
    int properties = 0;
    for (int i = 0; i < items.Count(); ++i) {
      // Each item carries its glyph as an attached object; the cast gives null if the object is
      // absent or of another type.
      const auto* entry = dynamic_cast<const TQXBitmap*>(items.GetObject(i));
      ASSERT_NE(entry, nullptr);
      EXPECT_TRUE(entry->nr == 2 || entry->nr == 4) << entry->nr;
      // The comparison adds one for each property. For Document, 17 of the 78 entries are
      // properties, which leaves 61 methods.
      properties += entry->nr == 2;
    }
    EXPECT_EQ(properties, l.properties);
  }
  // Where the caret belongs: after "()" of a method without parameters, between the brackets of
  // an indexed property, between the parentheses of every ScriptUtils method.
  const std::u16string document = store->ReadString(u"AutoComplete", u"Document.", u"");
  EXPECT_NE(document.find(u"Lines[index]|Lines[?]+p"), std::u16string::npos);
  EXPECT_NE(document.find(u"Close()|Close()?+m"), std::u16string::npos);
  EXPECT_NE(document.find(u"InsertText()|InsertText()+m"), std::u16string::npos);
  EXPECT_NE(document.find(u"Text: string|Text+p"), std::u16string::npos);
  EXPECT_NE(store->ReadString(u"AutoComplete", u"ScriptUtils.", u"").find(u"|WPos(?)+m"), std::u16string::npos);

  TElWideStringList hints;
  existing->LoadHintList(hints);
  // List positions start at 0 and hint numbers at 1, so position 23 holds hint 24. Hints 2 and 24
  // have the same text, so duplicates must not be merged.
  ASSERT_EQ(hints.Count(), 135);
  EXPECT_EQ(hints.Get(0), u"1=Document.Lines(Index: Integer)");
  EXPECT_EQ(hints.Get(1), u"2=Document.CursorLeft(bSelect: Boolean)");
  EXPECT_EQ(hints.Get(23), u"24=Document.CursorLeft(bSelect: Boolean)");
  // The script functions have the same order here as in the user menu: IntToStr is menu entry 5
  // and hint 74, VarArrayCreate is entry 66 and hint 135, both 69 apart.
  EXPECT_EQ(hints.Get(73), u"74=IntToStr(i: Integer)");
  EXPECT_EQ(hints.Get(134), u"135=VarArrayCreate(Bounds: array; Typ: Integer)");
}

// With an empty slot the call must create the definition, put it in both slots and still fill the
// support store.
TEST(SyntaxBuiltIn, ScriptSyntaxWithoutADefinitionCreatesOne) {
  test::TemporaryFolder folder;
  TQXSyntax loader;
  loader.SetUserSupportFolder(folder.path());
  TSyntaxEditorSlots memo;
  loader.SetScriptSyntax(memo, 3, (fs::path(folder.path()) / "Script.syx").string());
  ASSERT_TRUE(memo.SyntaxStyles);
  EXPECT_EQ(memo.SyntaxStylesThread, memo.SyntaxStyles);
  EXPECT_EQ(memo.SyntaxStyles->AutoCompleteCharA, u'.');
  TElWideStringList items;
  memo.SyntaxStyles->LoadKeyList(u"AutoComplete", u"WStrings.", items);
  // The list has the same 24 entries as in the test above, although the second argument is 3 here
  // and 0 there.
  EXPECT_EQ(items.Count(), 24);
}

}  // namespace
}  // namespace wexo
