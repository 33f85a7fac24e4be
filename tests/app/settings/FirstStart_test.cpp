// The first start's settings: an empty settings table takes the installation's defaults, which
// activate every shipped highlighter and map its extensions; settings that hold anything stay as
// they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MainWindowFixture.h"
#include "app/settings/FirstStart.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
namespace fs = std::filesystem;

namespace {

// The defaults the installation ships, as the repository holds them.
std::string shippedDefaultSettings() { return std::string(WEXO_TEST_DATA_DIR) + "/../../data/Wexo.defaults.ini"; }
std::string shippedSyntaxFolder() { return std::string(WEXO_TEST_DATA_DIR) + "/../../data/Syntax"; }

std::string narrowText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class FirstStartTest : public ::testing::Test {
protected:
  test::TemporaryFolder FRoot;
  TMemIniFileW FSettings{FRoot / "Wexo.ini", IniEncoding::Utf16LE};
};

TEST_F(FirstStartTest, EmptySettingsTakeTheShippedHighlightersAndKeepThemOnDisk) {
  std::string error;
  ASSERT_TRUE(SeedFirstStartSettings(FSettings, shippedDefaultSettings(), &error));
  EXPECT_EQ(error, "");

  // A fresh user's x.py, x.h, Makefile and x.json open with their highlighters, each of which is
  // active and names a definition that is shipped.
  struct Case {
    std::u16string extension;
    std::u16string name;
  };
  for (const Case& c : {Case{u".py", u"Python"}, Case{u".h", u"Cpp"}, Case{u".makefile", u"Makefile"},
                        Case{u".json", u"JSON"}, Case{u".html", u"Html"}, Case{u".css", u"css"}}) {
    SCOPED_TRACE(narrowText(c.extension));
    EXPECT_EQ(FSettings.ReadString(u"FileExt", c.extension, u""), c.name);
    const std::u16string file = FSettings.ReadString(c.name, u"File", u"");
    EXPECT_EQ(file, c.name + u".syx");
    EXPECT_TRUE(fs::is_regular_file(shippedSyntaxFolder() + "/" + narrowText(file)));
    EXPECT_NE(FSettings.ReadString(u"Syntaxlist", u"List", u"").find(c.name + u"|"), std::u16string::npos);
  }
  EXPECT_EQ(FSettings.ReadString(u"FileExt", u".txt", u""), u"");
  EXPECT_EQ(FSettings.ReadString(u"Syntaxlist", u"List", u"").find(u"Default|"), std::u16string::npos);

  // Written at the end of the session like any other settings, and read back the same.
  ASSERT_TRUE(FSettings.UpdateFile().Ok);
  const TMemIniFileW again(FRoot / "Wexo.ini", IniEncoding::Utf16LE);
  EXPECT_EQ(again.ReadString(u"FileExt", u".py", u""), u"Python");
  EXPECT_EQ(again.ReadString(u"Syntaxlist", u"Count", u""), FSettings.ReadString(u"Syntaxlist", u"Count", u""));
}

TEST_F(FirstStartTest, SettingsThatHoldAnythingAreLeftAlone) {
  FSettings.WriteString(u"Window", u"Left", u"10");
  std::string error;
  EXPECT_FALSE(SeedFirstStartSettings(FSettings, shippedDefaultSettings(), &error));
  EXPECT_EQ(FSettings.ReadString(u"FileExt", u".py", u""), u"");
  EXPECT_EQ(FSettings.ReadString(u"Window", u"Left", u""), u"10");
  EXPECT_EQ(error, "");
}

TEST_F(FirstStartTest, MissingOrUnreadableDefaultsLeaveTheTableEmpty) {
  std::string error;
  EXPECT_FALSE(SeedFirstStartSettings(FSettings, FRoot / "none.ini", &error));
  EXPECT_FALSE(SeedFirstStartSettings(FSettings, "", &error));
  EXPECT_EQ(error, "");

  std::string locked = FRoot / "locked.ini";
  test::writeAll(locked, "\xFF\xFE[x]\0\r\0\n\0");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // With rights that read any file, a file whose reading fails stands in for it.
  if (::access(locked.c_str(), R_OK) == 0) locked = "/proc/self/mem";
  EXPECT_FALSE(SeedFirstStartSettings(FSettings, locked, &error));
  EXPECT_NE(error.find("default settings cannot be read"), std::string::npos) << error;
  TElWideStringList sections;
  FSettings.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
}

class FirstStartWindowTest : public test::MainWindowFixture {};

TEST_F(FirstStartWindowTest, TheFirstWindowOfAFreshUserTakesTheDefaults) {
  // The settings folder comes before the installation's folder, so the shipped file placed there
  // stands for the installed one.
  QFile::copy(QString::fromStdString(shippedDefaultSettings()), settingsFolder() + QStringLiteral("/Wexo.defaults.ini"));
  form();
  ASSERT_NE(SettingsIni, nullptr);
  EXPECT_EQ(SettingsIni->ReadString(u"FileExt", u".py", u""), u"Python");
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

TEST_F(FirstStartWindowTest, AnExistingSettingsFileKeepsItsOwnChoices) {
  QFile::copy(QString::fromStdString(shippedDefaultSettings()), settingsFolder() + QStringLiteral("/Wexo.defaults.ini"));
  write(QStringLiteral("config/Wexo/Wexo.ini"), QByteArray("\xFF\xFE[\0F\0i\0l\0e\0E\0x\0t\0]\0\r\0\n\0.\0p\0y\0=\0T\0e\0x\0t\0\r\0\n\0", 40));
  form();
  ASSERT_NE(SettingsIni, nullptr);
  EXPECT_EQ(SettingsIni->ReadString(u"FileExt", u".py", u""), u"Text");
  EXPECT_EQ(SettingsIni->ReadString(u"Syntaxlist", u"List", u""), u"");
}

}  // namespace
