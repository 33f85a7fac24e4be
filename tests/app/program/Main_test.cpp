// The main unit: where the settings and data files live, and the utility procedures that other
// parts of the program call.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include <fstream>

#include "../AppTestSupport.h"
#include "app/program/Main.h"
#include "app/program/Startup.h"
#include "platform/Process.h"
#include "platform/ShellFileOperation.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Creates the missing parent folders first, since an ofstream makes only the file itself and would
// otherwise write nothing. An existing file is replaced. A failed write is not reported here; it
// shows up in the test's later checks.
void touch(const std::string& path, const std::string& content = {}) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class SettingsFolderTest : public ::testing::Test {
protected:
  // FinalizeMainUnit forgets the cached settings folder, so each test works its paths out from its
  // own temporary program folder and not from the one an earlier test used.
  void SetUp() override {
    test::guiApplication();
    std::filesystem::create_directories(FProgram);
    platform::test_hooks::setExecutableFolder(FProgram);
    FinalizeMainUnit();
  }
  // The executable folder, the cached path and UseAppData are global to the process, so all three
  // go back to their defaults before the next test runs.
  void TearDown() override {
    platform::test_hooks::setExecutableFolder({});
    FinalizeMainUnit();
    UseAppData = false;
  }
  QString q(const std::string& path) const { return QString::fromStdString(path); }

  // FRoot has to stay the first member: the program path and both environment variables are built
  // from it. Members are destroyed in reverse order, so the variables go before the folder they
  // point into.
  test::TemporaryFolder FRoot;
  std::string FProgram = FRoot / "prefix/bin";
  // Together with HOME below, this keeps every per-user lookup inside the temporary folder, so a
  // test never reads or creates anything in the real user's configuration.
  test::ScopedEnvironment FConfig{"XDG_CONFIG_HOME", FRoot / "config"};
  test::ScopedEnvironment FHome{"HOME", FRoot / "home"};
};

}  // namespace

TEST_F(SettingsFolderTest, WexoIniBesideTheProgramMakesItPortable) {
  touch(FProgram + "/Wexo.ini");
  // UseAppDataFolder only returns the answer; the caller has to store it in UseAppData, which the
  // path functions then follow.
  UseAppData = UseAppDataFolder();
  EXPECT_FALSE(UseAppData);
  EXPECT_EQ(GetSettingsFolder(), q(FProgram));
  // Names may be given with backslashes and come back with forward ones. In the next check a
  // leading slash does not make the name absolute, and a trailing slash is kept: "/temp/" becomes
  // the program folder plus "/temp/".
  EXPECT_EQ(SettingsPath(QStringLiteral("Data\\MRU.txt")), q(FProgram + "/Data/MRU.txt"));
  EXPECT_EQ(SettingsPath(QStringLiteral("/temp/")), q(FProgram + "/temp/"));
  QString error;
  EXPECT_TRUE(EnsureSettingsFolder(&error)) << error.toStdString();
  EXPECT_FALSE(std::filesystem::exists(FRoot / "config/Wexo")) << "nothing is made in the per-user folder";

  std::filesystem::remove(FProgram + "/Wexo.ini");
  // No FinalizeMainUnit stands between the two halves of this test, so a change of UseAppData must
  // take effect at once, whatever path has been cached before.
  UseAppData = UseAppDataFolder();
  EXPECT_TRUE(UseAppData) << "without the file the next start uses the per-user folder";
  EXPECT_EQ(GetSettingsFolder(), q(FRoot / "config/Wexo"));
}

TEST_F(SettingsFolderTest, PerUserFolderIsMadeWhenMissingAndComputedOnce) {
  UseAppData = UseAppDataFolder();
  ASSERT_TRUE(UseAppData);
  EXPECT_EQ(GetSettingsFolder(), q(FRoot / "config/Wexo"));
  // Asking for the path must not create the folder; only EnsureSettingsFolder does that.
  EXPECT_FALSE(std::filesystem::exists(FRoot / "config/Wexo"));
  QString error;
  ASSERT_TRUE(EnsureSettingsFolder(&error)) << error.toStdString();
  EXPECT_TRUE(std::filesystem::is_directory(FRoot / "config/Wexo"));

  // The variable changes after the path was first worked out. The old path has to stay in force
  // until FinalizeMainUnit drops it, so that settings do not move to another folder while the
  // program runs.
  test::ScopedEnvironment moved("XDG_CONFIG_HOME", FRoot / "elsewhere");
  EXPECT_EQ(GetSettingsFolder(), q(FRoot / "config/Wexo")) << "the path is cached for the process";
  FinalizeMainUnit();
  EXPECT_EQ(GetSettingsFolder(), q(FRoot / "elsewhere/Wexo"));
}

TEST_F(SettingsFolderTest, ConfigurationFolderFallsBackToTheHomeFolder) {
  // Set directly and not through UseAppDataFolder, so only the choice of the per-user folder is
  // tested here.
  UseAppData = true;
  // Only an absolute XDG_CONFIG_HOME counts. Unset, empty and relative values all lead to .config
  // below HOME, as the last row shows by contrast.
  const struct {
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      {std::nullopt, FRoot / "home/.config/Wexo"},
      {std::string(), FRoot / "home/.config/Wexo"},
      {std::string("relative/config"), FRoot / "home/.config/Wexo"},
      {FRoot / "xdg", FRoot / "xdg/Wexo"},
  };
  for (const auto& c : cases) {
    test::ScopedEnvironment config("XDG_CONFIG_HOME", c.value);
    // Without this the first row's cached path would be returned for every later row.
    FinalizeMainUnit();
    EXPECT_EQ(GetSettingsFolder(), q(c.expected)) << c.value.value_or("(unset)");
  }
}

TEST_F(SettingsFolderTest, DataFilesComeFromTheSettingsFolderFirst) {
  // The install folder is found from the program's place: for a program in prefix/bin it is
  // prefix/share/wexo.
  const std::string installed = FRoot / "prefix/share/wexo";
  // The version list exists only in the install folder, while eng.ini will exist in both, so the
  // checks can tell the fallback from the preference for the user's own file.
  touch(installed + "/Syntax/_list.ver", "installed");
  touch(installed + "/Language/eng.ini", "installed");
  UseAppData = true;
  const std::string settings = FRoot / "config/Wexo";
  touch(settings + "/Language/eng.ini", "own");
  EXPECT_EQ(InstallDataFolder(), q(installed));
  EXPECT_EQ(FindDataFile(QStringLiteral("Syntax\\_list.ver")), q(installed + "/Syntax/_list.ver"));
  EXPECT_EQ(FindDataFile(QStringLiteral("Language/eng.ini")), q(settings + "/Language/eng.ini"));
  EXPECT_EQ(FindDataFile(QStringLiteral("Data/MRU.txt")), q(settings + "/Data/MRU.txt"))
      << "a file that is nowhere yet is written to the settings folder";
}

TEST_F(SettingsFolderTest, StyleFilesAreOfferedButNoneIsLoadedYet) {
  UseAppData = true;
  // The file lies where a style would be looked for, so the refusal of "Carbon" below cannot come
  // from a missing file. "Windows" is offered although no file of that name exists.
  touch(FRoot / "config/Wexo/Styles/Carbon.vsf", "not a style engine's file");
  LoadUserInterfaceStyles();
  EXPECT_TRUE(StyleExists(QStringLiteral("Windows")));
  EXPECT_FALSE(StyleExists(QStringLiteral("Carbon")));
}

TEST(MainUtilities, TextToShortCutEx) {
  const auto keys = [](Qt::KeyboardModifiers modifiers, Qt::Key key) { return QKeySequence(modifiers | key); };
  // NUM in any case adds the keypad modifier, and its comma stands for the Period key. The row
  // "Ctrl+Shift+/" expects Ctrl and Slash without Shift. An unknown key name makes the whole
  // result empty and does not leave a bare Ctrl behind.
  const struct {
    const char* text;
    QKeySequence expected;
  } cases[] = {
      {"Ctrl+NUM +", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)},
      {"Ctrl+NUM -", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)},
      {"Ctrl+NUM *", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk)},
      {"Ctrl+num /", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Slash)},
      {"Ctrl+NUM 5", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5)},
      {"Ctrl+Num ,", keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Period)},
      {"Shift+Ctrl+NUM 0", keys(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)},
      {"Ctrl+-", keys(Qt::ControlModifier, Qt::Key_Minus)},
      {"Ctrl+/", keys(Qt::ControlModifier, Qt::Key_Slash)},
      {"Ctrl+Shift+/", keys(Qt::ControlModifier, Qt::Key_Slash)},
      {"Ctrl+S", keys(Qt::ControlModifier, Qt::Key_S)},
      {"Shift+F3", keys(Qt::ShiftModifier, Qt::Key_F3)},
      {"Alt+PgDn", keys(Qt::AltModifier, Qt::Key_PageDown)},
      {"ctrl+enter", keys(Qt::ControlModifier, Qt::Key_Return)},
      {"BkSp", QKeySequence(Qt::Key_Backspace)},
      {"", QKeySequence()},
      {"Ctrl+Nonsense", QKeySequence()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToShortCutEx(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

namespace {
// Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation. For
// example rgb(255, 128, 0) is 255 + 128 * 256 = 33023.
TColor rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
}  // namespace

TEST(MainUtilities, HueLightnessSaturation) {
  // Saturation and lightness run from 0 to 240, not to 255. Lightness is the middle of the largest
  // and smallest channel on that scale: grey 43 gives 43 * 240 / 255 = 40.5, expected as 40. Greys
  // have neither hue nor saturation, so both are 0.
  const struct {
    TColor color;
    int hue, saturation, lightness;
  } toHls[] = {
      {rgb(128, 128, 128), 0, 0, 120}, {rgb(240, 240, 240), 0, 0, 226}, {rgb(255, 255, 255), 0, 0, 240},
      {rgb(43, 43, 43), 0, 0, 40},     {rgb(255, 128, 0), 20, 240, 120}, {rgb(0, 120, 215), 138, 240, 101},
      {rgb(0, 0, 0), 0, 0, 0},
  };
  for (const auto& c : toHls) {
    // No row expects -1, so an output parameter that is never written fails the checks.
    int hue = -1;
    int saturation = -1;
    int lightness = -1;
    ColorToHLS(c.color, hue, saturation, lightness);
    EXPECT_EQ(hue, c.hue) << c.color;
    EXPECT_EQ(saturation, c.saturation) << c.color;
    EXPECT_EQ(lightness, c.lightness) << c.color;
  }
  // The amount is added to or taken from the lightness on the 0 to 240 scale. Grey 240 has
  // lightness 226; plus 4 is 230, and 230 * 255 / 240 gives 244. Results stop at white and black.
  // Whole-number steps on the way there and back can move a channel the other way: lightening (0,
  // 120, 215) by 4 turns green into 119.
  const struct {
    TColor color;
    int amount;
    TColor lighter, darker;
  } shades[] = {
      {rgb(240, 240, 240), 4, rgb(244, 244, 244), rgb(236, 236, 236)},
      {rgb(240, 240, 240), 8, rgb(249, 249, 249), rgb(232, 232, 232)},
      {rgb(255, 255, 255), 8, rgb(255, 255, 255), rgb(246, 246, 246)},
      {rgb(43, 43, 43), 8, rgb(51, 51, 51), rgb(34, 34, 34)},
      {rgb(255, 128, 0), 8, rgb(255, 136, 17), rgb(238, 119, 0)},
      {rgb(0, 120, 215), 4, rgb(0, 119, 223), rgb(0, 110, 206)},
      {rgb(0, 0, 0), 10, rgb(11, 11, 11), rgb(0, 0, 0)},
  };
  for (const auto& c : shades) {
    EXPECT_EQ(LightenColor(c.color, c.amount), c.lighter) << c.color << " + " << c.amount;
    EXPECT_EQ(DarkenColor(c.color, c.amount), c.darker) << c.color << " - " << c.amount;
  }
  EXPECT_EQ(HLSToColor(239, 240, 120), rgb(255, 0, 0)) << "the end of the hue circle is red";
  EXPECT_EQ(HLSToColor(240, 240, 120), rgb(255, 0, 0)) << "a hue of 240 is the full turn";
  // 80/239 of the turn lies just past one third, where pure green would be. Six sectors give 80 *
  // 6 / 239 = 2.008, and the 0.008 beyond 2 times 255 leaves 2 in blue.
  EXPECT_EQ(HLSToColor(80, 240, 120), rgb(0, 255, 2)) << "hue steps are 1/239 of the turn";
  EXPECT_EQ(HLSToColor(0, 0, 0), 0);
}

TEST(MainUtilities, ColorTextsAndMixes) {
  // After "#" the digits are red, green, blue, and an eight-digit text drops its last two. After
  // "$" they are one plain hexadecimal number, so FF8000 gives 33023 in the first form and
  // 16744448 in the second. Small negative numbers become clNone, while -16777211 is kept as it
  // is.
  const struct {
    const char* text;
    TColor value;
  } values[] = {
      {"#FF0000", 255},         {"#ff8000", 33023},      {"#FF800099", 33023},  {"#-1", platform::qt::clNone},
      {"#-1abc", platform::qt::clNone}, {"-1", platform::qt::clNone}, {"-7", platform::qt::clNone},
      {"-16777211", -16777211}, {"16777215", 16777215},  {"$FF8000", 16744448}, {"123", 123},
  };
  for (const auto& c : values) EXPECT_EQ(TextToColorValue(QString::fromUtf8(c.text)), c.value) << c.text;
  // Every one of these has to throw and not fall back to some colour: no text, a colour name,
  // digits outside the hexadecimal range, too few digits, trailing letters and a prefix alone.
  for (const char* text : {"", "red", "#GG0000", "#12", "12a", "$"}) {
    EXPECT_THROW((void)TextToColorValue(QString::fromUtf8(text)), EConvertError) << text;
  }

  // The percentage is the share of the first colour: 60 of black over white leaves 40 percent of
  // 255, which is 102. The rounding is pinned to the unit, so white at 100 over black is 254, and
  // a blue share of 16.4 in the 90 percent row is 17.
  const struct {
    TColor first, second;
    int percent;
    TColor mixed;
  } mixes[] = {
      {rgb(255, 255, 255), rgb(0, 0, 0), 100, rgb(254, 254, 254)},
      {rgb(255, 255, 255), rgb(160, 160, 164), 80, rgb(235, 235, 236)},
      {rgb(0, 0, 0), rgb(160, 160, 164), 80, rgb(32, 32, 33)},
      {rgb(0, 0, 0), rgb(160, 160, 164), 90, rgb(16, 16, 17)},
      {rgb(255, 255, 255), rgb(128, 128, 128), 50, rgb(191, 191, 191)},
      {rgb(0, 0, 0), rgb(128, 128, 128), 50, rgb(64, 64, 64)},
      {rgb(0, 0, 0), rgb(255, 255, 255), 60, rgb(102, 102, 102)},
  };
  for (const auto& c : mixes) EXPECT_EQ(MixColorsByPercent(c.first, c.second, c.percent), c.mixed) << c.percent;
}

TEST(MainUtilities, HexTexts) {
  // The second argument is the number of digits per character: groups of four split the text into
  // 0041 and 0042.
  EXPECT_EQ(HexToText(QStringLiteral("00410042"), 4), QStringLiteral("AB"));
  EXPECT_EQ(HexToText(QStringLiteral("41424"), 2), QStringLiteral("AB")) << "a trailing half group is ignored";
  EXPECT_EQ(HexToText(QStringLiteral("20ac"), 4), QString(QChar(0x20AC)));
  // A group size of 0 has to give an empty text, not a division by zero or an endless loop.
  EXPECT_EQ(HexToText(QStringLiteral("41"), 0), QString());
  EXPECT_THROW((void)HexToText(QStringLiteral("4G"), 2), EConvertError);
  // The text is exactly one group of four, so it is the "x" that is refused: a prefix is not
  // accepted.
  EXPECT_THROW((void)HexToText(QStringLiteral("0x41"), 4), EConvertError);
  // An empty text and blanks between the digits pass here, so a true result does not promise that
  // HexToText has anything to convert.
  EXPECT_TRUE(IsHexDigitText(QString()));
  EXPECT_TRUE(IsHexDigitText(QStringLiteral("4D 5a")));
  EXPECT_FALSE(IsHexDigitText(QStringLiteral("4G")));
}

TEST(MainUtilities, TextHelpers) {
  // Each kind of line break becomes CR LF, and a converted text also loses one break at its end:
  // "\n\n" leaves a single one. Text that already uses CR LF throughout comes back unchanged, its
  // last break included.
  const struct {
    const char* text;
    const char* expected;
  } breaks[] = {
      {"a\nb", "a\r\nb"}, {"a\nb\n", "a\r\nb"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"a\rb", "a\r\nb"},
      {"a\r", "a"},       {"", ""},             {"\n\n", "\r\n"},
  };
  for (const auto& c : breaks) {
    EXPECT_EQ(NormalizeLineBreaksToCRLF(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
  }

  // Besides the empty text, only the wildcards and the null character are refused.
  EXPECT_FALSE(IsValidPathText(QString()));
  EXPECT_TRUE(IsValidPathText(QStringLiteral("/home/user/notes.txt"))) << "folder separators belong to paths";
  EXPECT_TRUE(IsValidPathText(QStringLiteral("a<b>|\"c.txt")));
  EXPECT_FALSE(IsValidPathText(QStringLiteral("*.txt")));
  EXPECT_FALSE(IsValidPathText(QStringLiteral("a?.txt")));
  // The length is passed because the text contains a null character; without it the string would
  // end after "a" and count as valid.
  EXPECT_FALSE(IsValidPathText(QString::fromUtf16(u"a\0b", 3)));

  // The fallback of 99 differs from every valid result. It is returned for anything but a complete
  // number: a leading blank, trailing letters and a value beyond the range of int all lead to it.
  const struct {
    const char* text;
    int value;
  } numbers[] = {{"12", 12}, {"-5", -5}, {"+7", 7}, {"", 99}, {"abc", 99}, {"12a", 99}, {" 5", 99}, {"99999999999", 99}};
  for (const auto& c : numbers) EXPECT_EQ(TextToIntDef(QString::fromUtf8(c.text), 99), c.value) << c.text;
}

TEST(MainUtilities, FilesFoldersAndEnvironment) {
  test::guiApplication();
  test::TemporaryFolder folder;
  touch(folder / "five.txt", "12345");
  std::filesystem::create_directory(folder / "sub");
  // A missing file and a pattern without a match give -1, so 0 stays free for things that exist,
  // such as a folder. A pattern gives the size of a matching file.
  EXPECT_EQ(GetFileSizeBySearch(QString::fromStdString(folder / "five.txt")), 5);
  EXPECT_EQ(GetFileSizeBySearch(QString::fromStdString(folder / "missing.txt")), -1);
  EXPECT_EQ(GetFileSizeBySearch(QString::fromStdString(folder / "sub")), 0);
  EXPECT_EQ(GetFileSizeBySearch(QString::fromStdString(folder / "*.txt")), 5);
  EXPECT_EQ(GetFileSizeBySearch(QString::fromStdString(folder / "*.none")), -1);

  test::ScopedEnvironment variable("WEXO_TEST_VARIABLE", std::string("value"));
  EXPECT_EQ(GetEnvVariable(QStringLiteral("WEXO_TEST_VARIABLE")), QStringLiteral("value"));
  EXPECT_EQ(GetEnvVariable(QStringLiteral("WEXO_TEST_UNSET_VARIABLE")), QString());

  test::ScopedEnvironment config("XDG_CONFIG_HOME", folder / "config");
  test::ScopedEnvironment home("HOME", folder.path());
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), QString::fromStdString(folder / "config"));
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROFILE), test::qpath(folder));
  // An unknown folder number gives an empty path, which callers must check before appending a name
  // to it.
  EXPECT_EQ(GetSpecialFolderPath(0x7777), QString());

  EXPECT_FALSE(IsAeroCompositionEnabled());
  EXPECT_FALSE(MouseButtonsSwapped());
  EXPECT_FALSE(IsPrimaryMouseButtonDown());
  // There is no result to compare; the call only has to return.
  TrimWorkingSet();
}

TEST(MainUtilities, ShellFileOperationDeletesToTheTrash) {
  test::guiApplication();
  test::TemporaryFolder folder;
  // The trash folder lies below XDG_DATA_HOME. Without this the test would put its files into the
  // trash of whoever runs it.
  test::ScopedEnvironment data("XDG_DATA_HOME", folder / "data");
  touch(folder / "old.txt", "x");
  const unsigned quiet = platform::FOF_NOCONFIRMATION | platform::FOF_NOERRORUI | platform::FOF_SILENT;
  // Operation 3 deletes, and the last argument decides how: true moves the file to the trash,
  // false removes it for good, as the second file shows.
  EXPECT_TRUE(ShellFileOperation({QString::fromStdString(folder / "old.txt")}, {}, 3, quiet, true));
  EXPECT_TRUE(std::filesystem::exists(folder / "data/Trash/files/old.txt"));
  touch(folder / "gone.txt", "x");
  EXPECT_TRUE(ShellFileOperation({QString::fromStdString(folder / "gone.txt")}, {}, 3, quiet, false));
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "data/Trash/files/gone.txt"));
  EXPECT_TRUE(ShellFileOperation({QString::fromStdString(folder / "data/Trash/files/old.txt")},
                                 {test::qpath(folder) + QStringLiteral("/back.txt")}, 1, quiet, false));
  EXPECT_TRUE(std::filesystem::exists(folder / "back.txt"));
  EXPECT_FALSE(ShellFileOperation({test::qpath(folder)}, {}, 9, quiet, false)) << "no such operation";
}

TEST(MainUtilities, SortTabsByCaption) {
  test::guiApplication();
  QTabWidget tabs;
  // Each page carries its caption as its own text, so the loop below can notice a page that was
  // parted from its tab.
  for (const char* caption : {"b", "A", "d", "c"}) tabs.addTab(new QLabel(QString::fromUtf8(caption)), QString::fromUtf8(caption));
  // The tab "d" is selected at index 2 and ends up at index 3, so the selection has to follow the
  // page and not the number.
  tabs.setCurrentIndex(2);
  SortTabsByCaption(&tabs);
  QStringList order;
  for (int i = 0; i < tabs.count(); ++i) {
    order.append(tabs.tabText(i));
    EXPECT_EQ(static_cast<QLabel*>(tabs.widget(i))->text(), tabs.tabText(i)) << "each page stays with its tab";
  }
  EXPECT_EQ(order, (QStringList{"A", "b", "c", "d"}));
  EXPECT_EQ(tabs.tabText(tabs.currentIndex()), QStringLiteral("d"));
}

TEST(MainUtilities, DrawGradientBands) {
  test::guiApplication();
  QImage image(100, 8, QImage::Format_RGB32);
  // Red occurs in neither gradient, so any pixel that was not painted stands out.
  image.fill(Qt::red);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // pixels are read.
    QPainter painter(&image);
    DrawGradientBands(painter, rgb(0, 0, 0), rgb(255, 255, 255), 4, QRect(0, 0, 100, 8), true);
  }
  // Four bands over 100 pixels are 25 wide, and band i has the grey 255 * i / 4: 0, 63, 127 and
  // 191. The end colour itself is never reached. The samples lie on both sides of the band edges.
  const struct {
    int x;
    int grey;
  } samples[] = {{0, 0}, {24, 0}, {25, 63}, {49, 63}, {50, 127}, {75, 191}, {99, 191}};
  for (const auto& s : samples) EXPECT_EQ(image.pixelColor(s.x, 4), QColor(s.grey, s.grey, s.grey)) << s.x;

  image.fill(Qt::red);
  {
    QPainter painter(&image);
    // The rectangle covers columns 10 to 29 and rows 2 to 5, so the checks below read its two
    // opposite corners and the columns just outside.
    DrawGradientBands(painter, rgb(0, 0, 255), rgb(0, 0, 0), 0, QRect(10, 2, 20, 4), false);
  }
  EXPECT_EQ(image.pixelColor(10, 2), QColor(0, 0, 255)) << "below one band counts as one band of the start colour";
  EXPECT_EQ(image.pixelColor(29, 5), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(30, 5), QColor(Qt::red)) << "nothing outside the rectangle";
  EXPECT_EQ(image.pixelColor(9, 2), QColor(Qt::red));
}
