// Language files: where they are found, loading and switching, look-ups with and without a
// default, the list of languages, and damaged or hostile files and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
using wexo::test::writeAll;
namespace fs = std::filesystem;

namespace {

// Builds the bytes of a UTF-16 little-endian file: the mark FF FE, then each character followed by
// a zero byte, so "e" becomes 65 00. This holds for ASCII input alone, because each byte is taken
// as a whole code unit.
std::string utf16le(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);
  for (const char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// The order of the members matters: FSettings builds its path from FRoot while it is constructed,
// so FRoot must stay declared before it. FTable starts without a file and is filled by the loading
// calls of each test.
class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override { FFolders = {FRoot / "settings", FRoot / "install"}; }

  test::TemporaryFolder FRoot;
  TLanguageFolders FFolders;
  TMemIniFileW FSettings{FRoot / "settings/Wexo.ini", IniEncoding::Utf16LE};
  TMemIniFileW FTable{"", IniEncoding::Utf8};
};

}  // namespace

// The files are added from the lowest priority to the highest, so each expectation shows the
// newest file hiding those written before it.
TEST_F(LanguageTest, UserDefinedFileWinsThenSettingsThenInstallation) {
  writeAll(FRoot / "install/Language/deu.ini", "[Menu]\nm00=Datei (installiert)\n");
  EXPECT_EQ(LanguageFilePath(FFolders, u"deu.ini"), FRoot / "install/Language/deu.ini");
  writeAll(FRoot / "settings/Language/deu.ini", "[Menu]\nm00=Datei\n");
  EXPECT_EQ(LanguageFilePath(FFolders, u"deu.ini"), FRoot / "settings/Language/deu.ini");
  writeAll(FRoot / "settings/Language/User defined/deu.ini", "[Menu]\nm00=Meine Datei\n");
  EXPECT_EQ(LanguageFilePath(FFolders, u"deu.ini"), FRoot / "settings/Language/User defined/deu.ini");

  FSettings.WriteString(u"Customize", u"Language", u"deu.ini");
  const TLanguageLoadResult result = LoadLanguage(FTable, &FSettings, FFolders);
  EXPECT_TRUE(result.Loaded);
  EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"Meine Datei");
  // A name found in none of the folders gives an empty path, not the path where the file would
  // have been.
  EXPECT_EQ(LanguageFilePath(FFolders, u"none.ini"), "");
}

TEST_F(LanguageTest, DefaultLanguageAndLookUps) {
  EXPECT_EQ(LanguageFileSetting(&FSettings), u"eng.ini");
  EXPECT_EQ(LanguageFileSetting(nullptr), u"eng.ini");
  // The text starts with the UTF-8 mark EF BB BF, which must not become part of the first section
  // name, or the look-ups in [Messages] would miss. E2 80 93 is the en dash U+2013.
  writeAll(FRoot / "install/Language/eng.ini",
           "\xEF\xBB\xBF[Messages]\n001=Wexo Message\n002=\n[Menu]\nm00=&File\n[Misc]\n123=w/o BOM \xE2\x80\x93\n");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);
  EXPECT_EQ(LanguageText(&FTable, u"Messages", u"001", u"default"), u"Wexo Message");
  EXPECT_EQ(LanguageText(&FTable, u"Messages", u"002", u"default"), u"default") << "an empty text takes the default";
  EXPECT_EQ(LanguageText(&FTable, u"Messages", u"999", u"default"), u"default");
  EXPECT_EQ(LanguageText(&FTable, u"Messages", u"999"), u"") << "no default: empty";
  EXPECT_EQ(LanguageText(&FTable, u"misc", u"123"), u"w/o BOM \u2013") << "UTF-8, sections ignore case";
  EXPECT_EQ(LanguageText(nullptr, u"Menu", u"m00", u"File"), u"File");

  // LangText reads through this global pointer. It must be cleared before the test ends, because
  // FTable dies with the fixture and later look-ups would follow a dangling pointer.
  LanguageIni = &FTable;
  EXPECT_EQ(LangText(u"Menu", u"m00"), u"&File");
  LanguageIni = nullptr;
  EXPECT_EQ(LangText(u"Menu", u"m00", u"File"), u"File");
}

TEST_F(LanguageTest, MissingFileChangesNothingAndSaysNothing) {
  writeAll(FRoot / "install/Language/eng.ini", "[Menu]\nm00=File\n");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);
  // No fra.ini exists in either folder. The empty message is what tells a missing file from one
  // that exists but can't be loaded, which does give a message.
  FSettings.WriteString(u"Customize", u"Language", u"fra.ini");
  const TLanguageLoadResult result = LoadLanguage(FTable, &FSettings, FFolders);
  EXPECT_FALSE(result.Loaded);
  EXPECT_TRUE(result.Message.empty());
  EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"File");
}

TEST_F(LanguageTest, UnreadableAndOversizedFilesKeepTheTableAndGiveAMessage) {
  writeAll(FRoot / "install/Language/eng.ini", "[Menu]\nm00=File\n");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);

  // The valid section comes first and the padding pushes the file 15 bytes over the limit. A load
  // that merely cut the file short would replace File by Big, and the check below would show it.
  writeAll(FRoot / "settings/Language/big.ini", "[Menu]\nm00=Big\n" + std::string(kMaxLanguageFileBytes, ';'));
  TLanguageLoadResult result = LoadLanguageFile(FTable, FRoot / "settings/Language/big.ini");
  EXPECT_FALSE(result.Loaded);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"File");

  // Root may read a file whatever its permission bits say, so the locked file proves something
  // only for an ordinary user.
  if (::geteuid() != 0) {
    writeAll(FRoot / "settings/Language/locked.ini", "[Menu]\nm00=Locked\n");
    ::chmod((FRoot / "settings/Language/locked.ini").c_str(), 0);
    result = LoadLanguageFile(FTable, FRoot / "settings/Language/locked.ini");
    EXPECT_FALSE(result.Loaded);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"File");
    // The table keeps its file name as well as its texts, so a failed load leaves it tied to the
    // last file that loaded.
    EXPECT_EQ(FTable.FileName(), FRoot / "install/Language/eng.ini");
  }
}

TEST_F(LanguageTest, DamagedBytesLoadWithoutHarm) {
  std::string bytes = "[Menu]\nm00=Fichier\n[Hints]\n001=Nouveau \xE9\xFF\xFE\n";
  // 97 is odd, so the low byte runs through all 256 values, zero included, before it repeats: 13,
  // 110, 207, 48 and so on. The bytes are the same on each run, so a failure can be repeated.
  for (int i = 0; i < 2000; ++i) bytes.push_back(static_cast<char>((i * 97 + 13) & 0xFF));
  writeAll(FRoot / "settings/Language/fra.ini", bytes);
  FSettings.WriteString(u"Customize", u"Language", u"fra.ini");
  const TLanguageLoadResult result = LoadLanguage(FTable, &FSettings, FFolders);
  EXPECT_TRUE(result.Loaded);
  EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"Fichier");
}

TEST_F(LanguageTest, SettingThatIsAPathFallsBackToTheDefault) {
  // Two levels above either Language folder lies the root, which is where the relative name used
  // below points.
  writeAll(FRoot / "secret.ini", "[Menu]\nm00=leaked\n");
  FSettings.WriteString(u"Customize", u"Language", u"../../secret.ini");
  EXPECT_EQ(LanguageFileSetting(&FSettings), u"eng.ini");
  EXPECT_EQ(LanguageFilePath(FFolders, u"../../secret.ini"), "");
  // This function takes the language name without its extension, unlike LanguageFilePath, and
  // refuses path parts in the same way.
  EXPECT_EQ(LanguageChoicePath(FFolders, u"../../secret"), "");
  EXPECT_FALSE(IsBareFileName(u".."));
  EXPECT_TRUE(IsBareFileName(u"deu.ini"));
}

TEST_F(LanguageTest, ListOfLanguagesInSectionOrder) {
  // [xx] has no Name and [yy] has an empty one, so both drop out and three of the five sections
  // remain. The file has eng, deu, Bra; the list comes back sorted as Bra, deu, eng.
  writeAll(FRoot / "install/Language/_list.ver",
           utf16le("[eng]\r\nName=English\r\n[deu]\r\nName=Deutsch\r\n[xx]\r\nOther=1\r\n[yy]\r\nName=\r\n"
                   "[Bra]\r\nName=Brasileiro\r\n"));
  const TLanguageList list = ReadLanguageList(FFolders, u"eng.ini", nullptr);
  ASSERT_TRUE(list.Available);
  ASSERT_EQ(list.Items.size(), 3u);
  EXPECT_EQ(list.Items[0].Caption, u"[Bra] - Brasileiro");
  EXPECT_EQ(list.Items[1].Caption, u"[deu] - Deutsch");
  EXPECT_EQ(list.Items[2].Caption, u"[eng] - English");
  EXPECT_FALSE(list.Items[1].Checked);
  EXPECT_TRUE(list.Items[2].Checked);
  EXPECT_FALSE(ReadLanguageList(FFolders, u"ENG.ini", nullptr).Items[2].Checked) << "the file name compares exactly";
}

TEST_F(LanguageTest, MissingListGivesTheMessageWithThePath) {
  TLanguageList list = ReadLanguageList(FFolders, u"eng.ini", nullptr);
  EXPECT_FALSE(list.Available);
  EXPECT_TRUE(list.Items.empty());
  const std::string settings = FRoot / "settings";
  // The path is widened byte by byte, which is enough for an ASCII folder name. The message names
  // the settings folder, although a list in the installation folder is found too.
  const std::u16string expected = u"\r\n\r\n" + std::u16string(settings.begin(), settings.end()) + u"/Language/_list.ver";
  EXPECT_TRUE(list.Message.ends_with(expected));
  EXPECT_TRUE(list.Message.starts_with(u"The list of languages was not found."));
  // Text 162 of the loaded language replaces the built-in English sentence, while the blank line
  // and the path still follow it.
  writeAll(FRoot / "install/Language/eng.ini", "[Messages]\n162=Keine Sprachliste:\n");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);
  list = ReadLanguageList(FFolders, u"eng.ini", &FTable);
  EXPECT_TRUE(list.Message.starts_with(u"Keine Sprachliste:\r\n\r\n"));
}

TEST_F(LanguageTest, ChoosingALanguageWritesTheSettingAndSwitches) {
  writeAll(FRoot / "install/Language/eng.ini", "[Menu]\nm00=File\n[Hints]\n001=New\n");
  writeAll(FRoot / "settings/Language/deu.ini", "[Menu]\nm00=Datei\n");
  writeAll(FRoot / "settings/Language/User defined/own.ini", "[Menu]\nm00=Own\n");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);
  EXPECT_EQ(LanguageText(&FTable, u"Hints", u"001"), u"New");

  EXPECT_FALSE(ChooseLanguage(FSettings, FFolders, u"own")) << "the menu offers only files of the Language folder";
  EXPECT_FALSE(ChooseLanguage(FSettings, FFolders, u"fra"));
  // The fallback "unset" comes back because the key was never written: a refused choice leaves the
  // settings as they were.
  EXPECT_EQ(FSettings.ReadString(u"Customize", u"Language", u"unset"), u"unset");

  // The choice is given as "deu" and stored as "deu.ini". The table isn't passed in, so
  // LoadLanguage has to follow before the new texts appear.
  ASSERT_TRUE(ChooseLanguage(FSettings, FFolders, u"deu"));
  EXPECT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"deu.ini");
  ASSERT_TRUE(LoadLanguage(FTable, &FSettings, FFolders).Loaded);
  EXPECT_EQ(LanguageText(&FTable, u"Menu", u"m00"), u"Datei");
  EXPECT_EQ(LanguageText(&FTable, u"Hints", u"001"), u"") << "a file without [Hints] leaves the hints empty";

  // eng.ini lies only in the installation folder here, so the choice must look there as well as in
  // the settings folder.
  ASSERT_TRUE(ChooseLanguage(FSettings, FFolders, u"eng"));
  EXPECT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"eng.ini");
}

// Entries are checked by position, so inserting or moving one shifts the others and fails here.
// Entry 15 of the toolbar table takes its text from the Menu section, which is why each entry
// carries its own section.
TEST(LanguageKeys, TablesHoldTheCaptionKeysInOrder) {
  EXPECT_EQ(kMenuCaptionKeys[6].Key, u"m09");
  EXPECT_EQ(kMenuCaptionKeys[6].Target, "emMacro");
  EXPECT_EQ(kToolbarHintKeys[15].Section, u"Menu");
  EXPECT_EQ(kToolbarHintKeys[15].Key, u"3053");
}
