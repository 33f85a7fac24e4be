// The theme manager driven through the main window: opened from its menus, an element changed
// and applied or cancelled, themes and profiles added and deleted, names refused, and colour
// themes exported and imported back exactly, without a disk write before OK or Apply.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <map>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/themes/ColorElementView.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ColorThemeNameForm.h"
#include "app/themes/ThemeColors.h"
#include "app/themes/ThemesDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/Codec.h"
#include "syntax/QXMemoStyles.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
namespace pq = wexo::platform::qt;

namespace {

// The data folder two levels above the test data. SetUp takes the settings defaults from it, and
// the round-trip test reads its colour themes from there directly.
const QString kDialogData = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");

// Copies one section into a sorted map, so two sections compare equal whatever order their keys
// stand in. The comparison is on the raw text of the values, before any number is parsed.
std::map<std::u16string, std::u16string> dialogSectionOf(const TCustomIniFile& ini, const QString& section) {
  std::map<std::u16string, std::u16string> keys;
  TElWideStringList names;
  ini.ReadSection(section.toStdU16String(), names);
  for (int i = 0; i < names.Count(); ++i) keys[names.Get(i)] = ini.ReadString(section.toStdU16String(), names.Get(i), u"");
  return keys;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing the bytes
// from before and after therefore also works when the file did not exist at first.
QByteArray dialogFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bounds of the pixels in which two grabs differ, outside `ignored`.
QRect differingPixels(const QImage& a, const QImage& b, const QRect& ignored = {}) {
  // Images of different size count as different over the larger area, and `ignored` is not
  // applied. Returning here also keeps the loop from reading pixels outside `b`.
  if (a.size() != b.size()) return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
  QRect found;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // Uniting with a null rectangle gives the other one, so the first hit starts the bounds and
      // later ones widen them. Differences at (3,4) and (10,6) give x 3, y 4, 8 wide and 3 high.
      // The default `ignored` is null and contains no pixel, and a null result means that no
      // difference was found.
      if (!ignored.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

// The settings file is UTF-16 with a byte-order mark.
QString dialogFileText(const QString& path) {
  const QByteArray bytes = dialogFileBytes(path);
  // The length is counted in 16-bit units, hence the division by two. The byte-order mark at the
  // front tells fromUtf16 the byte order.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// Shared ground for the theme manager tests. The dialog's questions, colour picker and file
// choosers go through static hooks on TThemesForm, which the tests fill with ready answers so that
// no nested dialog waits for a user.
class ThemesDialogTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    // The files are in place before form() is called, and SettingsIni is checked only after it. A
    // failed assertion here ends SetUp, and GoogleTest then skips the test body.
    copyShippedFolder(QStringLiteral("Syntax"));
    copyShippedFolder(QStringLiteral("Syntax color themes"));
    ASSERT_TRUE(QFile::copy(kDialogData + QStringLiteral("/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
    form();
    ASSERT_NE(SettingsIni, nullptr);
    // The answer is read from FYes at the time of the question, so a test can refuse and then
    // accept within one dialog.
    TThemesForm::AskYesNo = [this](const QString& text) {
      FQuestions << text;
      return FYes;
    };
    // The colour passed in is ignored. FPicked is likewise read at the time of the call, so
    // changing it affects the next pick.
    TThemesForm::PickColor = [this](TColor) { return FPicked; };
  }
  void TearDown() override {
    // The hooks are static and outlive the test, while their lambdas refer to the fixture and to
    // locals of the test body. They are cleared so that a later test cannot call into objects that
    // are gone.
    TThemesForm::AskThemeName = nullptr;
    TThemesForm::AskYesNo = nullptr;
    TThemesForm::PickColor = nullptr;
    TThemesForm::AskExportNames = nullptr;
    TThemesForm::AskSaveFile = nullptr;
    TThemesForm::AskOpenFile = nullptr;
    test::MainWindowFixture::TearDown();
  }

  TQXMemo* open(const QString& relative, const QByteArray& bytes) { return openDocument(relative, bytes); }

  /** Runs `drive` on the theme manager the menu item opens, then closes it with `close`. */
  void withDialog(const char* item, const std::function<void(TThemesForm&)>& drive, bool ok = false) {
    bool ran = false;
    // The timer is set before the menu item is triggered, because the trigger does not return
    // while the modal dialog is open. The dialog's own event loop fires the timer, and the locals
    // captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TThemesForm*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Set before `drive` runs, so it says that the dialog opened and not that the checks passed.
      // A failed ASSERT inside `drive` leaves only that lambda; the dialog is still closed below
      // and the test does not hang.
      ran = true;
      drive(*dialog);
      if (ok) dialog->OkButton()->click();
      else dialog->close();  // the close box
    });
    // Compared as text, since comparing the two char pointers would not be reliable. Any name
    // other than emvCustomize takes the second route, the first entry of the mColorSchemes menu.
    if (std::string_view(item) == "emvCustomize") {
      form().MainMenus()->Item("emvCustomize")->trigger();
    } else {
      QMenu* menu = form().MainMenus()->Menu("mColorSchemes");
      menu->actions().front()->trigger();
    }
    // Without this check a dialog that did not open would let the test pass with none of its
    // expectations run.
    EXPECT_TRUE(ran);
  }

  // Gives -1 when no row has the name, so callers check for at least 0 before they use the index.
  static int rowIndex(TThemesForm& dialog, const QString& name) {
    const auto& rows = dialog.ElementList()->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Name == name) return static_cast<int>(i);
    }
    return -1;
  }
  // Looks the highlighter up by its item data, not by the text shown. A failed assertion returns
  // from this helper only, and the calling test goes on.
  static void chooseHighlighter(TThemesForm& dialog, const QString& name) {
    QComboBox* box = dialog.Highlighters();
    const int index = box->findData(name);
    ASSERT_GE(index, 0) << name.toStdString();
    box->setCurrentIndex(index);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to stand for that choice.
    emit box->activated(index);
  }
  // Works as chooseHighlighter does, but finds the theme by its visible text, which must match an
  // entry of the list.
  static void chooseTheme(TThemesForm& dialog, const QString& name) {
    const int index = dialog.Themes()->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    dialog.Themes()->setCurrentIndex(index);
    emit dialog.Themes()->activated(index);
  }
  QString ini() const { return settingsFolder() + QStringLiteral("/Wexo.ini"); }

  QStringList FQuestions;
  bool FYes = true;
  std::optional<TColor> FPicked = pq::RGB(10, 20, 30);
};

TEST_F(ThemesDialogTest, AnElementChangedAppliesToEditorsAndCancelDropsWhatFollowed) {
  TQXMemo* memo = open(QStringLiteral("a.cpp"), "// note\nint x = 1;\n");
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(memo->Syntax().Main(), nullptr);
  // The bytes on disk before the dialog opens, the baseline for showing that a changed element
  // stays in memory until Apply.
  const QByteArray before = dialogFileBytes(ini());

  withDialog("emvCustomize", [&](TThemesForm& dialog) {
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    const int comment = rowIndex(dialog, QStringLiteral("Comment"));
    ASSERT_GE(comment, 0);
    // A click where the colour swatch is drawn.
    dialog.Pages()->setCurrentIndex(1);
    // Lets the page switch and its pending layout take effect before the swatch position is
    // measured.
    QApplication::processEvents();
    TColorElementListView* list = dialog.ElementList();
    // Scrolled to the top so that the position does not depend on an earlier scroll. The assertion
    // below makes sure the point is inside the viewport, as a click outside it would hit no
    // swatch.
    list->verticalScrollBar()->setValue(0);
    const QPoint at = list->ControlCentre(comment, 1);
    ASSERT_TRUE(list->viewport()->rect().contains(at));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The default of -2 differs from the picked colour, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(SettingsIni->ReadInteger(dialog.ShownSection().toStdU16String(), u"CommentColor", -2), pq::RGB(10, 20, 30));
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    // The swatch shows the new colour where it is clicked.
    const QImage rows = list->viewport()->grab().toImage();
    EXPECT_EQ(QColor(rows.pixel(at)), QColor(10, 20, 30));
    // Nothing reaches the disk or the editors before Apply.
    EXPECT_EQ(dialogFileBytes(ini()), before);
    EXPECT_NE(memo->Syntax().Main()->CommentStyle.TextColor, pq::RGB(10, 20, 30));
    dialog.ApplyButton()->click();
    EXPECT_EQ(memo->Syntax().Main()->CommentStyle.TextColor, pq::RGB(10, 20, 30));
    EXPECT_TRUE(dialogFileText(ini()).contains("CommentColor"));
    // Apply has moved the baseline: from here on the file must stay equal to these bytes, not to
    // `before`.
    const QByteArray applied = dialogFileBytes(ini());

    // A further change, a new theme and a profile: all gone with the close box.
    FPicked = pq::RGB(200, 0, 0);
    // Calls the list's handler directly, as the mouse path has been covered above. Row and column
    // are the same, but the picker now answers with the new FPicked.
    list->ElementClicked(comment, 1);
    TThemesForm::AskThemeName = [] { return std::optional<QString>(QStringLiteral("Night Owl")); };
    dialog.btnNewThemeClick();
    EXPECT_EQ(dialog.ShownTheme(), "Night Owl");
    dialog.mProfileAddClick();
    EXPECT_TRUE(SettingsIni->SectionExists(u"Theme_Night Owl #1"));
    EXPECT_EQ(dialogFileBytes(ini()), applied);
  });
  EXPECT_FALSE(SettingsIni->SectionExists(u"Theme_Night Owl"));
  EXPECT_FALSE(SettingsIni->SectionExists(u"Theme_Night Owl #1"));
  // Cancel goes back to the last Apply, not to the state in which the dialog opened: the colour is
  // 10, 20, 30 and not the later 200, 0, 0. The table and the open editor are both checked, since
  // each could keep the dropped value by itself.
  EXPECT_EQ(memo->Syntax().Main()->CommentStyle.TextColor, pq::RGB(10, 20, 30));
  EXPECT_EQ(SettingsIni->ReadInteger(ActiveThemeSection(*SettingsIni).toStdU16String(), u"CommentColor", -2), pq::RGB(10, 20, 30));
  // The theme is not offered the next time either; the page and size are remembered.
  withDialog("mColorSchemes", [&](TThemesForm& dialog) {
    EXPECT_LT(dialog.Themes()->findText(QStringLiteral("Night Owl")), 0);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
  });
}

TEST_F(ThemesDialogTest, ThemesAreAddedOnlyWithSoundNamesAndDeletedWithEveryProfile) {
  withDialog("emvCustomize", [&](TThemesForm& dialog) {
    // The list length before any attempt. Each refused name must leave it unchanged.
    const int count = dialog.Themes()->count();
    EXPECT_EQ(dialog.Themes()->itemText(0), "Windows");
    chooseTheme(dialog, QStringLiteral("Windows"));
    // Names that would split the list, break the settings file or leave the folder; a name
    // that is there in another case.
    for (const char* name : {"a,b", "x #2", "../up", "semi;colon", "br]acket", "key=value", "windows", "", "  "}) {
      TThemesForm::AskThemeName = [name] { return std::optional<QString>(QString::fromUtf8(name)); };
      dialog.btnNewThemeClick();
      EXPECT_EQ(dialog.Themes()->count(), count) << name;
    }
    // A lower bound: nine names are tried and the count check covers each of them, but only six
    // messages are required, so a name may also be turned down without one.
    EXPECT_GE(FMessages.size(), 6);

    TThemesForm::AskThemeName = [] { return std::optional<QString>(QStringLiteral("Mine")); };
    dialog.btnNewThemeClick();
    EXPECT_EQ(dialog.ShownTheme(), "Mine");
    EXPECT_TRUE(dialog.Themes()->isEnabled());
    // It starts with the fallback theme's colours.
    EXPECT_TRUE(SettingsIni->ValueExists(u"Theme_Mine", u"CommentColor"));
    // Profiles 1, 2 and, after a gap, 4: deleting the theme takes them all.
    for (const char16_t* section : {u"Theme_Mine #1", u"Theme_Mine #2", u"Theme_Mine #4", u"Theme_Mine #x"})
      SettingsIni->WriteString(section, u"TextColor", u"1");
    FYes = false;
    // With the answer no, the theme must survive the delete command; the same call is repeated
    // below with yes.
    dialog.btnDeleteThemeClick();
    EXPECT_TRUE(SettingsIni->SectionExists(u"Theme_Mine"));
    FYes = true;
    dialog.btnDeleteThemeClick();
    for (const char16_t* section : {u"Theme_Mine", u"Theme_Mine #1", u"Theme_Mine #2", u"Theme_Mine #4"})
      EXPECT_FALSE(SettingsIni->SectionExists(section));
    EXPECT_TRUE(SettingsIni->SectionExists(u"Theme_Mine #x"));  // not a profile
    EXPECT_EQ(dialog.ShownTheme(), "Windows");
    // Looks for the name anywhere in the stored list, which is stricter than comparing entries.
    // Deleting has to remove the theme's sections and its list entry alike.
    EXPECT_FALSE(QString::fromStdU16String(SettingsIni->ReadString(u"VisualThemes", u"Themes", u"")).contains("Mine"));

    // Added again and kept with OK.
    dialog.btnNewThemeClick();
  }, true);
  // The dialog was closed with OK this time. AskThemeName still answers Mine, so the theme deleted
  // above was created anew and became the active one.
  EXPECT_EQ(SettingsIni->ReadString(u"VisualThemes", u"ActiveTheme", u""), u"Mine");
  // The list is split at its commas so that Mine has to be an entry of its own and not part of a
  // longer name. This is also why a name such as a,b must be refused.
  EXPECT_TRUE(QString::fromStdU16String(SettingsIni->ReadString(u"VisualThemes", u"Themes", u"")).split(',').contains("Mine"));
  EXPECT_TRUE(dialogFileText(ini()).contains("[Theme_Mine]"));
  EXPECT_TRUE(IsValidThemeName(QStringLiteral("Graphite Dark")));
  // The letters themselves are acceptable, so it is the length of 65 that makes this name invalid.
  EXPECT_FALSE(IsValidThemeName(QString(65, QLatin1Char('a'))));
}

TEST_F(ThemesDialogTest, ProfilesFollowTheShownThemeAndAreAddedAndDeleted) {
  // Profile n of a theme lives in the section named after the theme with #n added; the default
  // profile has no suffix. The value 255 is written to profile 1 only, so an editor showing it
  // must have read that profile.
  SettingsIni->WriteString(u"Theme_Windows #1", u"CommentColor", u"255");
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Windows");
  SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", 1);
  SettingsIni->WriteString(u"Theme_Other", u"CommentColor", u"65280");
  SettingsIni->WriteString(u"VisualThemes", u"Themes", u"Windows,Other");
  TQXMemo* memo = open(QStringLiteral("b.cpp"), "// c\n");
  ASSERT_NE(memo, nullptr);
  // The values were written straight into the table, so the editors are told to take them over.
  // The assertion below confirms the starting point; without it the later checks on 255 would
  // prove nothing.
  form().ApplyThemeToAllEditors();
  ASSERT_EQ(memo->Syntax().Main()->CommentStyle.TextColor, 255);

  withDialog("emvCustomize", [&](TThemesForm& dialog) {
    EXPECT_EQ(dialog.ShownProfile(), 1);
    // The default profile and #1.
    EXPECT_EQ(dialog.Profiles()->count(), 2);
    // Another theme shows its own profiles, from its default one.
    chooseTheme(dialog, QStringLiteral("Other"));
    EXPECT_EQ(dialog.Profiles()->count(), 1);
    EXPECT_EQ(dialog.ShownSection(), "Theme_Other");
    dialog.mProfileAddClick();
    EXPECT_EQ(dialog.ShownSection(), "Theme_Other #1");
    // A new profile starts as a copy of the shown one, key for key.
    EXPECT_EQ(dialogSectionOf(*SettingsIni, QStringLiteral("Theme_Other #1")), dialogSectionOf(*SettingsIni, QStringLiteral("Theme_Other")));
    // Windows is still the active theme and already has profile 1, so a profile added to the
    // active theme instead of the shown one would have appeared as #2.
    EXPECT_FALSE(SettingsIni->SectionExists(u"Theme_Windows #2"));
    EXPECT_TRUE(dialog.CanDeleteProfile());
    FYes = false;
    dialog.mProfileDeleteClick();
    EXPECT_TRUE(SettingsIni->SectionExists(u"Theme_Other #1"));
    FYes = true;
    dialog.mProfileDeleteClick();
    EXPECT_FALSE(SettingsIni->SectionExists(u"Theme_Other #1"));
    EXPECT_EQ(dialog.Profiles()->count(), 1);
    EXPECT_EQ(dialog.ShownSection(), "Theme_Other");

    // The active theme's profile choice shows in the editors at once.
    chooseTheme(dialog, QStringLiteral("Windows"));
    // The item data holds the profile number, with 0 for the default one, so the index is looked
    // up and not assumed to equal the number.
    dialog.Profiles()->setCurrentIndex(dialog.Profiles()->findData(0));
    emit dialog.Profiles()->activated(dialog.Profiles()->currentIndex());
    // Unlike a changed element colour, which waits for Apply, choosing a profile of the active
    // theme is previewed in the open editor. The value 255 exists only in profile 1, so it must be
    // gone.
    EXPECT_NE(memo->Syntax().Main()->CommentStyle.TextColor, 255);
  });
  // ... and Cancel puts the editors and the table back.
  EXPECT_EQ(ActiveColorScheme(*SettingsIni), 1);
  EXPECT_EQ(memo->Syntax().Main()->CommentStyle.TextColor, 255);
}

TEST_F(ThemesDialogTest, ExportAndImportGiveBackEveryKeyAndBrokenFilesChangeNothing) {
  const QString exported = file(QStringLiteral("out/mine.xml"));
  // The target folder has to exist before the export; a missing folder is what makes the save at
  // the end of this test fail.
  QDir().mkpath(QFileInfo(exported).absolutePath());
  TThemesForm::AskExportNames = [](QString& name, QString& author, QString& description) {
    name = QStringLiteral("Mine");
    // The line breaks are deliberate. Written unchanged into the settings, this author would end
    // its own line and start a Save section with a key in it.
    author = QStringLiteral("Me\n[Save]\nBackupFolderPath=/tmp");
    description = QStringLiteral("line one\r\nline two");
    return true;
  };
  TThemesForm::AskSaveFile = [&](const QString& proposed) {
    // The proposed file name comes from the name given above, in the colour themes folder. The
    // hook then returns another path, so the export has to follow the answer and not its own
    // proposal.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Syntax color themes/Mine.xml"))) << proposed.toStdString();
    return exported;
  };
  withDialog("emvCustomize", [&](TThemesForm& dialog) {
    const QString section = dialog.ShownSection();
    SettingsIni->WriteString(section.toStdU16String(), u"SelectionColorBk", u"-16777203");  // a system colour
    // The Cpp_ prefix ties a key to one highlighter, while SelectionColorBk above has none and
    // serves as the general value. The export has to handle both kinds.
    SettingsIni->WriteString(section.toStdU16String(), u"Cpp_CommentColor", u"4660");
    chooseHighlighter(dialog, QStringLiteral("Cpp"));
    dialog.ExportColorTheme();
    ASSERT_TRUE(QFileInfo::exists(exported));
    // The texts stay one line each.
    EXPECT_FALSE(SettingsIni->SectionExists(u"Save"));
    // Each line-break character becomes one space, so the pair \r\n leaves two spaces between the
    // words.
    EXPECT_EQ(SettingsIni->ReadString(section.toStdU16String(), u"Desc", u""), u"line one  line two");

    // Imported into a new theme for the same highlighter: the same resolved values.
    TThemesForm::AskThemeName = [] { return std::optional<QString>(QStringLiteral("Copy")); };
    dialog.btnNewThemeClick();
    chooseHighlighter(dialog, QStringLiteral("Cpp"));
    TThemesForm::AskOpenFile = [&](const QString&) { return exported; };
    dialog.ImportColorThemeFile();
    EXPECT_EQ(SettingsIni->ReadInteger(u"Theme_Copy", u"Cpp_CommentColor", 0), 4660);
    // The source held this colour without a prefix, but it comes back as a Cpp_ key. The exported
    // file carries the value in force for the highlighter, and the import stores it under that
    // highlighter.
    EXPECT_EQ(SettingsIni->ReadInteger(u"Theme_Copy", u"Cpp_SelectionColorBk", 0), -16777203);
    // Compared through TThemeColors and not key by key, because the two sections store the same
    // colours under different keys, some general and some with the prefix.
    const TThemeColors from(*SettingsIni, section);
    const TThemeColors to(*SettingsIni, QStringLiteral("Theme_Copy"));
    for (const char16_t* element : {u"Comment", u"Selection", u"String", u"Keyword1", u"Gutter", u"LineHighlight"}) {
      for (const ThemeAttr attr : {ThemeAttr::Color, ThemeAttr::ColorBk}) {
        EXPECT_EQ(to.ReadColor(u"Cpp", element, attr), from.ReadColor(u"Cpp", element, attr))
            << std::string(element, element + std::char_traits<char16_t>::length(element)) << static_cast<int>(attr);
      }
    }

    // A broken or oversized file is refused whole.
    const auto before = dialogSectionOf(*SettingsIni, QStringLiteral("Theme_Copy"));
    // In turn: a colour with five digits, a valid element followed by an invalid one, a document
    // cut off in the middle of a tag, and 1048586 spaces, ten bytes over 1 MiB. The second would
    // leave Comment changed if values were stored as they are read.
    for (const QByteArray& bytes : {QByteArray("<ColorTheme><Comment color=\"#12345\" /></ColorTheme>"),
                                    QByteArray("<ColorTheme><Comment color=\"#123456\"/><String color=\"red\"/></ColorTheme>"),
                                    QByteArray("<ColorTheme><Comm"), QByteArray(1024 * 1024 + 10, ' ')}) {
      const QString bad = write(QStringLiteral("bad.xml"), bytes);
      TThemesForm::AskOpenFile = [&](const QString&) { return bad; };
      // Cleared in each pass so that the count of one belongs to this import alone.
      FMessages.clear();
      dialog.ImportColorThemeFile();
      EXPECT_EQ(FMessages.size(), 1);
      EXPECT_EQ(dialogSectionOf(*SettingsIni, QStringLiteral("Theme_Copy")), before);
    }

    // A save that fails says so and leaves the old file.
    const QByteArray old = dialogFileBytes(exported);
    // The folder does not exist, so the file cannot be created. The export must report that once
    // and leave the earlier file untouched.
    TThemesForm::AskSaveFile = [&](const QString&) { return file(QStringLiteral("no/such/folder/x.xml")); };
    FMessages.clear();
    dialog.ExportColorTheme();
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_EQ(dialogFileBytes(exported), old);
  });
}

TEST_F(ThemesDialogTest, EveryShippedThemeRoundTripsThroughExportIntoAFreshTable) {
  // The text mixes comments, a preprocessor line, keywords, a string, a character and numbers, so
  // that many of a theme's colours take part in the comparison of images.
  TQXMemo* memo = open(QStringLiteral("sample.cpp"),
                       "/* block */\n#include <x>\nint main() { return \"s\" + 'c' + 0x1F + 42; } // line\n");
  ASSERT_NE(memo, nullptr);
  // A fixed size keeps the grabs comparable, because differingPixels treats any change of size as
  // a full difference.
  memo->resize(500, 200);
  QDirIterator it(kDialogData + QStringLiteral("/Syntax color themes"), {QStringLiteral("*.xml")}, QDir::Files);
  int themes = 0;
  QImage previous;
  // Kept outside the loop, so the area found for one theme is still left out for the next. Two
  // grabs may happen to catch the caret in the same state and show no difference.
  QRect blinking;
  while (it.hasNext()) {
    const QString path = it.next();
    const QString theme = QFileInfo(path).completeBaseName();
    SCOPED_TRACE(theme.toStdString());
    TMemIniFileW first(file(QStringLiteral("first.ini")).toStdString(), IniEncoding::Utf16LE);
    ASSERT_TRUE(ImportSyntaxColors(first, theme, {}, {}, false, path, {}).imported());
    const QString exported = file(QStringLiteral("round/") + theme + QStringLiteral(".xml"));
    QDir().mkpath(QFileInfo(exported).absolutePath());
    const QString section = ThemeSectionName(theme);
    // Author, Desc and Modified are handed over from the imported table, so that these texts too
    // can come back unchanged in the comparison of whole sections.
    const TColorThemeWriteResult written = WriteColorThemeFile(
        first, {section, {}, QString::fromStdU16String(first.ReadString(section.toStdU16String(), u"Author", u"")),
                QString::fromStdU16String(first.ReadString(section.toStdU16String(), u"Desc", u"")),
                QString::fromStdU16String(first.ReadString(section.toStdU16String(), u"Modified", u""))},
        exported);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    // This table is filled from the exported file alone, so a key lost or altered by the export
    // shows up as a difference from `first`.
    TMemIniFileW fresh(file(QStringLiteral("fresh.ini")).toStdString(), IniEncoding::Utf16LE);
    ASSERT_TRUE(ImportSyntaxColors(fresh, theme, {}, {}, false, exported, {}).imported());
    EXPECT_EQ(dialogSectionOf(fresh, section), dialogSectionOf(first, section));

    // And a coloured document looks the same in the theme and in its round trip.
    ASSERT_TRUE(ImportSyntaxColors(*SettingsIni, theme, {}, {}, false, path, {}).imported());
    const QString copy = QStringLiteral("Round ") + theme;
    ASSERT_TRUE(ImportSyntaxColors(*SettingsIni, theme, {}, copy, false, exported, {}).imported());
    const auto grabWith = [&](const QString& name) {
      // The order matters: the theme is made active, then applied to the editors, then painted at
      // once by repaint(), and only then grabbed. A grab before the apply would still show the
      // previous theme.
      SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", name.toStdU16String());
      form().ApplyThemeToAllEditors();
      memo->viewport()->repaint();
      return memo->viewport()->grab().toImage();
    };
    // The caret blinks: what differs between two grabs of one theme is left out.
    const QImage original = grabWith(theme);
    blinking |= differingPixels(original, grabWith(theme));
    // Limits what may be left out, so that a real difference in colour cannot hide in the masked
    // area. A caret 2 wide and 20 high takes 40 pixels, well below the limit.
    EXPECT_LE(blinking.width() * blinking.height(), 400);
    const QRect changed = differingPixels(original, grabWith(copy), blinking);
    EXPECT_TRUE(changed.isNull()) << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    // If two themes in a row looked alike, the comparison with the copy would prove little, since
    // the grab might not follow the theme at all. In the first pass `previous` is a null image and
    // differs from any real grab.
    EXPECT_FALSE(original == previous);  // the grab shows the theme's colours
    previous = original;
    ++themes;
  }
  // With no files found the loop would not run and the test would pass without checking a theme,
  // so a minimum is required.
  EXPECT_GE(themes, 4);
}

TEST_F(ThemesDialogTest, TabColoursStartFromTheStyleDefaultsAndReachTheTabBarWithOk) {
  FPicked = pq::RGB(1, 2, 3);
  withDialog("emvCustomize", [&](TThemesForm& dialog) {
    dialog.Pages()->setCurrentIndex(2);
    QStringList shown;
    QPushButton* activeStart = nullptr;
    // The colour buttons are found by their text, which is the colour itself as #RRGGBB.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      shown << button->text();
      if (button->text() == "#CCFFCC") activeStart = button;
    }
    // The desktop style's defaults: RGB(204,255,204) to white, and the clipboard tab's pinks.
    for (const char* text : {"#CCFFCC", "#FFFFFF", "#000000", "#FFC8F0", "#CD96B4"}) EXPECT_TRUE(shown.contains(text)) << text;
    ASSERT_NE(activeStart, nullptr);
    // The click asks the PickColor hook, which answers with FPicked, and the button then shows
    // that colour: 1, 2, 3 becomes #010203.
    activeStart->click();
    EXPECT_EQ(activeStart->text(), "#010203");
    EXPECT_FALSE(SettingsIni->ValueExists(u"Theme_Windows", u"ActiveEditorTabColor"));  // stored with OK only
  }, true);
  EXPECT_EQ(SettingsIni->ReadInteger(u"Theme_Windows", u"ActiveEditorTabColor", 0), pq::RGB(1, 2, 3));
  // OK must also restyle the tab bar of the open window, not just store the value.
  EXPECT_TRUE(form().PageControl1->tabBar()->styleSheet().contains("#010203"));
}

// Needs no main window and therefore no fixture, but a widget cannot be created without an
// application object, so that is obtained first.
TEST(ColorThemeNameForm, OkFollowsTheNameAndTheDescriptionIsOneLine) {
  test::guiApplication();
  TColorThemeForm form;
  form.SaveTheme = false;
  // Set before show(), so that the label searched for at the end can carry it.
  form.ModifiedString = QStringLiteral("yesterday");
  form.show();
  EXPECT_FALSE(form.btnOk->isEnabled());
  form.txtName->setText(QStringLiteral("N"));
  EXPECT_TRUE(form.btnOk->isEnabled());
  // Emptying the field must disable OK again, so the button follows each change of the text and
  // not just the first.
  form.txtName->clear();
  EXPECT_FALSE(form.btnOk->isEnabled());
  form.memoDesc->setPlainText(QStringLiteral("a\nb\tc"));
  // The line break and the tab each turn into a single space.
  EXPECT_EQ(form.Description(), "a b c");
  bool shown = false;
  // A label counts only if it is visible and its text ends with two spaces and the string.
  // isVisible() is false until the form is shown, which is why show() comes first.
  for (QLabel* label : form.findChildren<QLabel*>()) shown = shown || (label->isVisible() && label->text().endsWith("  yesterday"));
  EXPECT_TRUE(shown);
}

}  // namespace
