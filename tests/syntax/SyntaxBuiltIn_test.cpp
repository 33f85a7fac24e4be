// The definitions built in code, and where they write their support lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../common/TemporaryFolder.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

TEST(SyntaxBuiltIn, SynFileDefinitionAndItsUserMenuInTheUserFolder) {
  test::TemporaryFolder folder;
  const fs::path installed = fs::path(folder.path()) / "installed";
  const fs::path user = fs::path(folder.path()) / "user";
  fs::create_directories(installed);
  std::ofstream(installed / "SynFile.ini") << "[UserMenu]\n1=installed\n";

  TQXSyntax loader;
  loader.SetUserSupportFolder(user.string());
  TSyntaxEditorSlots memo;
  memo.SyntaxStyles = std::make_shared<TQXCustomMemoStyles>();
  loader.SetSynFileSyntax(memo, (installed / "SynFile.syx").string());

  ASSERT_TRUE(memo.SyntaxStyles);
  const TQXCustomMemoStyles& d = *memo.SyntaxStyles;
  EXPECT_EQ(memo.SyntaxStylesThread, memo.SyntaxStyles);
  EXPECT_EQ(d.SyntaxName, u"SynFile");
  EXPECT_EQ(d.LineCommentA, u";");
  EXPECT_EQ(d.CommentStartB, u"[BeginSample]");
  EXPECT_EQ(d.CommentEndB, u"[EndSample]");
  EXPECT_EQ(d.CommentStyle.TextColor, 0x8000);
  EXPECT_EQ(d.Symbols, u"=>#|");
  EXPECT_TRUE(d.StringLine);
  EXPECT_TRUE(memo.UrlAware);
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
  const std::string installedText((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  EXPECT_EQ(installedText, "[UserMenu]\n1=installed\n");
  ASSERT_TRUE(fs::exists(user / "SynFile.ini"));
  TIniFileW* store = memo.SyntaxStyles->SynIni();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->FileName(), (fs::weakly_canonical(user) / "SynFile.ini").string());
  EXPECT_EQ(store->ReadString(u"UserMenu", u"1", u""), u"Document|?Document+3");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"8", u""), u"[Options]|?[Options]+2");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"12", u""), u"AddProjectClassesToCompletion|AddProjectClassesToCompletion = \"\"+3");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"65", u""), u"TagsCaseSensitive|TagsCaseSensitive = \"\"+3");
  EXPECT_EQ(store->ReadString(u"UserMenu", u"66", u"none"), u"none");
}

TEST(SyntaxBuiltIn, WithoutAUserFolderNothingIsWritten) {
  test::TemporaryFolder folder;
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  loader.SetSynFileSyntax(memo, (fs::path(folder.path()) / "SynFile.syx").string());
  ASSERT_TRUE(memo.SyntaxStyles);
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "SynFile.ini"));
}

}  // namespace
}  // namespace wexo
