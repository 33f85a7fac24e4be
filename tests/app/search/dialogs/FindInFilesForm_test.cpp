// The find-in-files dialog: Ctrl+Shift+F opens it, OK remembers the texts (cut to the history
// maximum, read leniently) and the options, and searches in the window that opened it, an
// empty mask meaning every file; a regular expression takes no whole-word or skip option.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "app/program/Main.h"
#include "app/search/dialogs/FindInFilesForm.h"
#include "app/search/thread/WindowSearch.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

// Drives the real dialog over a live main window and checks what the window and the settings hold
// afterwards. The fixture supplies the language file and waits for the first page with its editor.
// Tests then type and click in the dialog's own widgets, press OK, and let searchEnds() serve
// events until the search is over before they read FFindText, FAdvSearchOpt or the result list.
// What is kept for the next show is read back through SettingsIni. The history tests at the end
// call the reading and writing functions directly and need no window.
class FindInFilesFormTest : public test::MainWindowFixture {
protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the single page
  // and its editor without checking again.
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Two steps up from the test data folder, then down into data/Language: <root>/tests/data
    // leads to <root>. A trailing slash in the macro would use up one of the steps.
    const std::filesystem::path shipped = std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().show();
    form().activateWindow();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }
  void TearDown() override {
    // The hook is static and outlives the test. The lambda put there captures locals by reference,
    // so leaving it set would let a later test call into a dead stack frame.
    search::TFindInFilesForm::SelectFolder = nullptr;
    MainWindowFixture::TearDown();
  }
  // ShowFindInFilesDialog returns while the dialog is still open, so the test can go on driving
  // it. The dialog is looked up among the window's children, and the result is null if none was
  // made.
  search::TFindInFilesForm* openDialog() {
    form().ShowFindInFilesDialog();
    return form().findChild<search::TFindInFilesForm*>();
  }
  // A missing key reads as an empty text, so the two cases look the same to the caller.
  static QString setting(std::u16string_view key) {
    return QString::fromStdU16String(app::SettingsIni->ReadString(u"FindInFiles", key, u""));
  }
  // OK only starts the search. Its results are complete once SearchRunning() turns false, so
  // assert this before reading them.
  bool searchEnds() {
    return test::serveUntil([this] { return !form().SearchRunning(); });
  }
};

TEST_F(FindInFilesFormTest, CtrlShiftFOpensItAndOkSearchesTheFolderWithTheMaskOfEveryFile) {
  // One hit in each of two files with different extensions: a mask such as *.txt would give a file
  // count of 1, and only one that takes both gives the 2 expected below.
  write(QStringLiteral("tree/a.txt"), "gamma\n");
  write(QStringLiteral("tree/b.md"), "x gamma\n");
  QWidget* editor = form().GetMemoControl(-1);
  editor->setFocus();
  QApplication::setActiveWindow(&form());
  QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(test::serveUntil([this] { return form().findChild<search::TFindInFilesForm*>() != nullptr; },
                               std::chrono::milliseconds(3000)));
  search::TFindInFilesForm* dialog = form().findChild<search::TFindInFilesForm*>();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find in Files"));
  // All open documents first; the folder options only with the folder scope.
  EXPECT_TRUE(dialog->rbAllOpen->isChecked());
  EXPECT_FALSE(dialog->gbFolderOptions->isEnabled());
  // On the button's mark: the layout makes the widget wider than its text.
  QTest::mouseClick(dialog->rbFolder, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog->rbFolder->height() / 2));
  EXPECT_TRUE(dialog->gbFolderOptions->isEnabled());
  // The mask box shows the mask the search will use: every file, not a grey example.
  EXPECT_EQ(dialog->cboFileMask->currentText(), QStringLiteral("*.*"));
  EXPECT_TRUE(dialog->cboFileMask->lineEdit()->placeholderText().isEmpty());
  QTest::keyClicks(dialog->cboFind->lineEdit(), QStringLiteral("gamma"));
  const QString folder = file(QStringLiteral("tree"));
  QString offered;
  // Stands in for the folder picker. The text argument works both ways: it arrives with what the
  // folder box holds and leaves with the choice, and returning true accepts it.
  search::TFindInFilesForm::SelectFolder = [&offered, &folder](QWidget*, QString& chosen) {
    offered = chosen;
    chosen = folder;
    return true;
  };
  // Typed first so that the stub has something to report: "/start" must reach the picker and then
  // be replaced by the chosen folder.
  QTest::keyClicks(dialog->cboFolder->lineEdit(), QStringLiteral("/start"));
  QTest::mouseClick(dialog->btnFolder, Qt::LeftButton);
  EXPECT_EQ(offered, QStringLiteral("/start"));
  EXPECT_EQ(dialog->cboFolder->currentText(), folder);
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(form().FFindText, QStringLiteral("gamma"));
  EXPECT_EQ(form().FAdvSearchOpt.sFileTypes, u"*.*");
  EXPECT_TRUE(form().FAdvSearchOpt.bFolder);
  EXPECT_EQ(form().Search().Results.FileCount(), 2u);
  EXPECT_EQ(setting(u"FindMRU"), QStringLiteral("gamma"));
  // The expected value goes through the same writer, because a temporary path with a blank in it
  // is stored in quotes.
  EXPECT_EQ(setting(u"FolderMRU"), search::WriteFindHistory({folder}));
  EXPECT_EQ(setting(u"FileMaskMRU"), QStringLiteral("*.*"));
  // findChild also finds hidden children, so null means that the dialog has gone and not merely
  // closed.
  ASSERT_TRUE(test::serveUntil([this] { return form().findChild<search::TFindInFilesForm*>() == nullptr; }));
}

TEST_F(FindInFilesFormTest, TheHistoriesAreCutToTheMaximumAndABadMaximumCountsAsFifteen) {
  app::SettingsIni->WriteString(u"Search", u"FindHistoryMax", u"3");
  // The newest text comes first, and the first item is what the find box shows on opening.
  app::SettingsIni->WriteString(u"FindInFiles", u"FindMRU", search::WriteFindHistory({"c", "b b", "a"}).toStdU16String());
  search::TFindInFilesForm* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cboFind->count(), 3);
  EXPECT_EQ(dialog->cboFind->currentText(), QStringLiteral("c"));
  // Without the selection the typed letter would join the text already there instead of replacing
  // it.
  dialog->cboFind->lineEdit()->selectAll();
  QTest::keyClicks(dialog->cboFind->lineEdit(), QStringLiteral("d"));
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  ASSERT_TRUE(searchEnds());
  // The new text goes to the front, giving d, c, "b b", a. That is four items against a maximum of
  // 3, so the oldest, a, drops out.
  EXPECT_EQ(search::ReadFindHistory(setting(u"FindMRU")), (QStringList{"d", "c", "b b"}));

  // A text already in the history keeps its place; a maximum that is no number is taken as 15.
  app::SettingsIni->WriteString(u"Search", u"FindHistoryMax", u"lots");
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // Index 2 is "b b", the last of the three. Moving a used text to the front would store "b b", d,
  // c instead of the order expected below.
  dialog->cboFind->setCurrentIndex(2);
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  ASSERT_TRUE(searchEnds());
  EXPECT_EQ(search::ReadFindHistory(setting(u"FindMRU")), (QStringList{"d", "c", "b b"}));
  EXPECT_EQ(form().FFindText, QStringLiteral("b b"));
}

TEST_F(FindInFilesFormTest, ARegularExpressionDisablesWholeWordAndTheSkipOptions) {
  // Both options are stored as ticked beforehand, so the test can tell a box that is disabled from
  // one that has lost its tick.
  app::SettingsIni->WriteBool(u"FindInFiles", u"Word", true);
  app::SettingsIni->WriteBool(u"FindInFiles", u"SkipStrings", true);
  search::TFindInFilesForm* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->cbMatchWord->isChecked());
  // Match case is not in this list, since it stays usable with a regular expression.
  const QList<QCheckBox*> ruled = {dialog->cbMatchWord, dialog->cbSkipComments, dialog->cbSkipStrings, dialog->cbSkipTags};
  for (QCheckBox* box : ruled) EXPECT_TRUE(box->isEnabled());
  QTest::mouseClick(dialog->cbRegEx, Qt::LeftButton);
  for (QCheckBox* box : ruled) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  EXPECT_TRUE(dialog->cbMatchCase->isEnabled());
  QTest::mouseClick(dialog->cbRegEx, Qt::LeftButton);
  for (QCheckBox* box : ruled) EXPECT_TRUE(box->isEnabled());
  QTest::mouseClick(dialog->cbRegEx, Qt::LeftButton);
  QTest::keyClicks(dialog->cboFind->lineEdit(), QStringLiteral("g.mma"));
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  ASSERT_TRUE(searchEnds());
  // The ticks are kept for the next time, but a disabled box does not apply to the search.
  EXPECT_TRUE(form().FAdvSearchOpt.bRegular);
  EXPECT_FALSE(form().FAdvSearchOpt.bMatchWord);
  EXPECT_FALSE(form().FAdvSearchOpt.bSkipStrings);
  // The default given is false, so true can only come from the stored value.
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"FindInFiles", u"Word", false));
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"FindInFiles", u"RegEx", false));
  // The next show starts with the boxes disabled.
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->cbRegEx->isChecked());
  EXPECT_FALSE(dialog->cbMatchWord->isEnabled());
  dialog->reject();
}

TEST(FindInFilesHistory, ItemsWithBlanksQuotesOrFormFeedsComeBackWhole) {
  const QStringList items = {QStringLiteral("plain"), QStringLiteral("two words"), QStringLiteral("say \"hi\""),
                             QStringLiteral("feed\fin"), QStringLiteral("\"")};
  const QString stored = search::WriteFindHistory(items);
  // Items are joined by form feeds. One with a blank or a quote is put in quotes and its inner
  // quotes are doubled, so say "hi" becomes "say ""hi""".
  EXPECT_TRUE(stored.startsWith(QStringLiteral("plain\f\"two words\"\f\"say \"\"hi\"\"\"\f"))) << stored.toStdString();
  EXPECT_EQ(search::ReadFindHistory(stored), items);
  // An empty store gives no items at all, not one empty item.
  EXPECT_EQ(search::ReadFindHistory(QString()), QStringList());
}

TEST(FindInFilesHistory, TheMaximumIsReadLeniently) {
  test::TemporaryFolder folder;
  TMemIniFileW settings(folder / "Wexo.ini", IniEncoding::Utf16LE);
  // Blanks around the number are dropped and 0 is a valid maximum, while a negative number, a word
  // or an empty text falls back to 15.
  const std::pair<std::u16string, int> cases[] = {{u"3", 3}, {u" 7 ", 7}, {u"0", 0}, {u"lots", 15}, {u"-2", 15}, {u"", 15}};
  for (const auto& [stored, expected] : cases) {
    settings.WriteString(u"Search", u"FindHistoryMax", stored);
    EXPECT_EQ(search::FindHistoryMax(&settings), expected) << QString::fromStdU16String(stored).toStdString();
  }
  EXPECT_EQ(search::FindHistoryMax(nullptr), 15);
}

}  // namespace
}  // namespace wexo
