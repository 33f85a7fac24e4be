// The pages "Search", "General", "Printing" and "GUI and menu style": every control writes its
// key when the user changes it and shows the key when the dialog is shown; and what each option
// steers changes where the program reads it (the printed page, the saving rules, the recent-files
// menu, the tab bar, the find commands).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "../MainWindowFixture.h"
#include "app/commands/QXMRUList.h"
#include "app/options/OptionDialog.h"
#include "app/print/DocumentPrint.h"
#include "app/print/PrintDialog.h"
#include "app/saving/Saving.h"
#include "app/search/panel/HistoryList.h"
#include "app/settings/MemoOptions.h"
#include "app/window/TabBar.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class ProgramPagesTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    form();
    ASSERT_NE(SettingsIni, nullptr);
    FDialog = &form().OptionsDialog();
  }

  template <class Control>
  Control* control(const char* name) {
    auto* found = FDialog->findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  /** The dialog shown on an empty table (every key at its default). */
  void showOnEmptyTable(const std::vector<std::u16string_view>& sections) {
    for (const std::u16string_view section : sections) SettingsIni->EraseSection(section);
    FDialog->Prepare(0);
  }

  std::u16string stored(std::u16string_view section, std::u16string_view key) const {
    return SettingsIni->ReadString(section, key, u"<absent>");
  }

  TOptionDialog* FDialog = nullptr;
};

struct TPageCheckRow {
  const char* Name;
  std::u16string_view Section;
  std::u16string_view Key;
  bool Default;   // what the box shows on an empty table, key-wise
  bool Inverted;  // the box shows the inverse of its key
};

const std::vector<std::u16string_view> kProgramPageSections = {u"Search", u"FindReplace", u"Customize", u"Window",
                                                               u"DocumentListMenu", u"Printing"};

}  // namespace

// Every check box of the four pages: the default on an empty table, a user click writes the key,
// and a stored value is shown at the next showing.
TEST_F(ProgramPagesTest, CheckBoxesWriteAndShowTheirKeys) {
  const std::vector<TPageCheckRow> rows = {
      {"cbSearchAutoComplete", u"Search", u"AutoComplete", true, false},
      {"cbSearchContinue", u"Search", u"Continue", true, false},
      {"cbSearchContinueMessage", u"Search", u"ContinueMessage", true, false},
      {"cbSearchBeepMessage", u"Search", u"ContinueMessageBeep", false, false},
      {"cbSearchSelectedText", u"Search", u"SelectedText", true, false},
      {"TntCheckBox6", u"Window", u"OpenInNewWindow", false, true},
      {"cbMinimizeNoFiles", u"Customize", u"MinimizeNoFiles", false, false},
      {"cbCloseNoFiles", u"Customize", u"CloseOnNoFiles", false, false},
      {"cbLastDic", u"Customize", u"SaveDictionary", true, false},
      {"cbRemoveInvalidMRU", u"Customize", u"RemoveInvalidMRU", false, false},
      {"cbFollowActive", u"Customize", u"FollowActive", true, false},
      {"cbEnablePageHeader", u"Printing", u"EnableHeader", true, false},
      {"cbPageHeaderLine", u"Printing", u"HeaderLine", true, false},
      {"cbEnablePageFooter", u"Printing", u"EnableFooter", true, false},
      {"cbPageFooterLine", u"Printing", u"FooterLine", true, false},
      {"cbPrintLineNumbers", u"Printing", u"LineNumbers", true, false},
      {"cbxSystemFonts", u"Customize", u"SystemFont", true, false},
      {"cbChangedIndicator", u"Customize", u"ShowChangedIndicator", true, false},
      {"cbChangedAndSavedIndicator", u"Customize", u"ShowChangedSavedIndicator", true, false},
      {"cbCloseTabByDblClick", u"Customize", u"CloseTabsByDblClick", false, false},
      {"cbSortDocumentTabList", u"DocumentListMenu", u"Sorted", false, false},
  };
  for (const TPageCheckRow& row : rows) {
    SCOPED_TRACE(row.Name);
    showOnEmptyTable(kProgramPageSections);
    QCheckBox* box = control<QCheckBox>(row.Name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isChecked(), row.Default != row.Inverted);
    EXPECT_EQ(stored(row.Section, row.Key), u"<absent>");  // showing wrote nothing
    box->click();
    EXPECT_EQ(stored(row.Section, row.Key), row.Default ? u"0" : u"1");
    SettingsIni->WriteBool(row.Section, row.Key, row.Default);
    FDialog->Prepare(0);
    EXPECT_EQ(box->isChecked(), row.Default != row.Inverted);
  }
}

// The other controls: what setting each writes, and a stored value shown back.
TEST_F(ProgramPagesTest, NumbersListsTextsAndRadioButtonsWriteAndShowTheirKeys) {
  struct Row {
    const char* Trace;
    std::u16string_view Section;
    std::u16string_view Key;
    std::function<void()> Change;
    std::u16string Written;
    std::u16string Stored;
    std::function<bool()> Shows;
  };
  showOnEmptyTable(kProgramPageSections);
  auto* history = control<QComboBox>("cboFindHistoryMax");
  auto* modal = control<QRadioButton>("rbSearchDialog");
  auto* bar = control<QRadioButton>("rbSearchbar");
  auto* recent = control<QSpinBox>("txtMenuRecent");
  auto* left = control<QSpinBox>("scSpinEditMarginLeft");
  auto* footerCenter = control<QLineEdit>("txtPageFCenter");
  auto* active = control<QRadioButton>("rbTabActive");
  auto* none = control<QRadioButton>("rbTabNone");
  auto* all = control<QRadioButton>("rbTabAll");
  auto* quality = control<QComboBox>("cboGUIFontQuality");
  auto* menuSize = control<QComboBox>("cboMenuFontSize");
  ASSERT_TRUE(history && modal && bar && recent && left && footerCenter && active && none && all && quality && menuSize);

  // Defaults on the empty table.
  EXPECT_EQ(history->currentText(), QStringLiteral("15"));
  EXPECT_TRUE(bar->isChecked());
  EXPECT_EQ(recent->value(), 20);
  EXPECT_EQ(left->value(), 10);
  EXPECT_TRUE(all->isChecked());
  EXPECT_EQ(quality->currentIndex(), 0);

  const std::vector<Row> rows = {
      {"history", u"Search", u"FindHistoryMax", [&] { history->setCurrentIndex(history->findText(QStringLiteral("40"))); }, u"40",
       u"75", [&] { return history->currentText() == QStringLiteral("75"); }},
      {"modal", u"FindReplace", u"ModalSearch", [&] { modal->click(); }, u"1", u"0", [&] { return bar->isChecked(); }},
      {"search bar", u"FindReplace", u"ModalSearch", [&] { bar->click(); }, u"0", u"1", [&] { return modal->isChecked(); }},
      {"recent", u"Customize", u"MenuRecent", [&] { recent->setValue(7); }, u"7", u"33", [&] { return recent->value() == 33; }},
      {"margin", u"Printing", u"MarginLeft", [&] { left->setValue(25); }, u"25", u"150", [&] { return left->value() == 100; }},
      {"footer", u"Printing", u"FooterCenter", [&] { QTest::keyClicks(footerCenter, QStringLiteral("- x -")); }, u"- x -", u"abc",
       [&] { return footerCenter->text() == QStringLiteral("abc"); }},
      {"close buttons", u"Customize", u"TabCloseBtn", [&] { active->click(); }, u"1", u"2", [&] { return none->isChecked(); }},
      {"close buttons beyond", u"Customize", u"TabCloseBtn", [&] { none->click(); }, u"2", u"9", [&] { return all->isChecked(); }},
      {"quality", u"Customize", u"GUIFontQuality", [&] { quality->setCurrentIndex(5); }, u"5", u"3",
       [&] { return quality->currentIndex() == 3; }},
      {"menu size", u"Customize", u"FontSize", [&] { menuSize->setEditText(QStringLiteral("13")); }, u"13", u"11",
       [&] { return menuSize->currentText() == QStringLiteral("11"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Trace);
    row.Change();
    EXPECT_EQ(stored(row.Section, row.Key), row.Written);
    SettingsIni->WriteString(row.Section, row.Key, row.Stored);
    FDialog->Prepare(0);
    EXPECT_TRUE(row.Shows());
  }
}

// Typing beyond a field's range never stores a value outside it; letters are not taken.
TEST_F(ProgramPagesTest, NumberFieldsStoreOnlyValuesInTheirRange) {
  showOnEmptyTable(kProgramPageSections);
  auto* top = control<QSpinBox>("scSpinEditMarginTop");
  auto* recent = control<QSpinBox>("txtMenuRecent");
  ASSERT_TRUE(top && recent);
  top->setFocus();
  top->selectAll();
  QTest::keyClicks(top, QStringLiteral("150"));
  const int margin = SettingsIni->ReadInteger(u"Printing", u"MarginTop", -1);
  EXPECT_GE(margin, 0);
  EXPECT_LE(margin, 100);
  QTest::keyClick(top, Qt::Key_Return);
  EXPECT_EQ(QString::number(top->value()), QString::fromStdU16String(stored(u"Printing", u"MarginTop")));

  // An emptied field takes a valid number back when Enter is pressed; nothing else is stored.
  top->setFocus();
  QTest::keyClick(top, Qt::Key_End);
  for (int i = 0; i < 6; ++i) QTest::keyClick(top, Qt::Key_Backspace);
  QTest::keyClick(top, Qt::Key_Return);
  EXPECT_EQ(QString::number(top->value()), QString::fromStdU16String(stored(u"Printing", u"MarginTop")));

  recent->setFocus();
  recent->selectAll();
  QTest::keyClicks(recent, QStringLiteral("ab"));
  EXPECT_NE(stored(u"Customize", u"MenuRecent"), u"ab");
  EXPECT_EQ(recent->value(), 20);
}

// Only one of "Minimize if no files open" and "Close if no files open" can be on.
TEST_F(ProgramPagesTest, ClosingTheLastDocumentEitherMinimizesOrCloses) {
  showOnEmptyTable(kProgramPageSections);
  auto* minimize = control<QCheckBox>("cbMinimizeNoFiles");
  auto* close = control<QCheckBox>("cbCloseNoFiles");
  ASSERT_TRUE(minimize && close);
  close->click();
  EXPECT_FALSE(minimize->isEnabled());
  close->click();
  EXPECT_TRUE(minimize->isEnabled());
  minimize->click();
  EXPECT_FALSE(close->isEnabled());
  // What saving reads at the last close.
  EXPECT_TRUE(ReadSavingSettings(SettingsIni).MinimizeNoFiles);
  EXPECT_FALSE(ReadSavingSettings(SettingsIni).CloseOnNoFiles);
}

// Options this program has no feature for are not offered.
TEST_F(ProgramPagesTest, OptionsWithoutAFeatureAreNotShown) {
  FDialog->Prepare(0);
  for (const char* name : {"cbOpenOnActiveMon", "cbMinimizeToTray", "cbCloseToMinimized", "cbCloseToTray", "cbSaveDlgState",
                           "TntCheckBox2", "cbDisplaySelection", "cbCheckUpdate", "cbCheckBetaUpdate", "MenuStyle1",
                           "cbUseMaxTabWidth", "scSpinEditTabWidth", "cbMultipleTabs"}) {
    const auto* widget = FDialog->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget == nullptr || widget->isHidden()) << name;
  }
  EXPECT_TRUE(FDialog->Section(TOptionSectionId::Update).isHidden());
}

// The printing page steers the printed page: margins, the header built with the macro menu,
// its switch, and line numbers.
TEST_F(ProgramPagesTest, PrintingPageSteersThePrintedPage) {
  showOnEmptyTable(kProgramPageSections);
  FDialog->ShowPage(opPrinting);
  auto* left = control<QSpinBox>("scSpinEditMarginLeft");
  auto* top = control<QSpinBox>("scSpinEditMarginTop");
  auto* header = control<QLineEdit>("txtPageHLeft");
  auto* macroButton = control<QToolButton>("btnPageHLeft");
  auto* enable = control<QCheckBox>("cbEnablePageHeader");
  auto* numbers = control<QCheckBox>("cbPrintLineNumbers");
  auto* menu = FDialog->findChild<QMenu*>(QStringLiteral("popPageOptions"));
  ASSERT_TRUE(left && top && header && macroButton && enable && numbers && menu);

  const auto chooseMacro = [&](const QString& caption) {
    macroButton->click();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == caption) chosen = action;
    ASSERT_NE(chosen, nullptr) << caption.toStdString();
    chosen->trigger();
    menu->hide();
  };
  QTest::keyClicks(header, QStringLiteral("Page "));
  chooseMacro(QStringLiteral("Page number"));
  header->setCursorPosition(0);  // a macro goes to the end, wherever the caret is
  header->end(false);
  QTest::keyClicks(header, QStringLiteral(" of "));
  header->setCursorPosition(1);
  chooseMacro(QStringLiteral("Total page"));
  EXPECT_EQ(stored(u"Printing", u"HeaderLeft"), u"Page $(PageNumber) of $(TotalPage)");

  left->setValue(25);
  top->setValue(5);
  numbers->click();
  TPrintingSettings settings = ReadPrintingSettings(SettingsIni);
  EXPECT_EQ(ExpandPrintMacros(settings.HeaderLeft, "/home/u/a.txt", 2, 5, QDateTime::currentDateTime()), u"Page 2 of 5");
  EXPECT_FALSE(settings.LineNumbers);
  TQXMemo memo;
  memo.SetText(u"one\r\ntwo");
  TDocumentPrint laidOut(memo, settings, {});
  ASSERT_TRUE(laidOut.Layout(QSize(2480, 3508), 300));
  EXPECT_EQ(laidOut.PrintRect().left(), 295);  // 25 mm at 300 dpi
  EXPECT_EQ(laidOut.PrintRect().top(), 59);    // 5 mm

  // Without a header its fields are off, its macro buttons stay on, and a macro still lands.
  enable->click();
  EXPECT_FALSE(header->isEnabled());
  EXPECT_FALSE(control<QCheckBox>("cbPageHeaderLine")->isEnabled());
  EXPECT_TRUE(macroButton->isEnabled());
  chooseMacro(QStringLiteral("File name"));
  EXPECT_EQ(stored(u"Printing", u"HeaderLeft"), u"Page $(PageNumber) of $(TotalPage)$(FileName)");
  EXPECT_FALSE(ReadPrintingSettings(SettingsIni).EnableHeader);
}

// The search, general and tab options change what the program does where it reads them.
TEST_F(ProgramPagesTest, SearchGeneralAndTabOptionsReachTheirReaders) {
  showOnEmptyTable(kProgramPageSections);
  control<QCheckBox>("cbSearchContinue")->click();
  control<QCheckBox>("cbSearchBeepMessage")->click();
  control<QComboBox>("cboFindHistoryMax")->setCurrentIndex(control<QComboBox>("cboFindHistoryMax")->findText(QStringLiteral("50")));
  TQXMemo memo;
  ApplyEditorOptions(&memo, {.Settings = SettingsIni});
  EXPECT_FALSE(memo.SearchContinue());
  EXPECT_TRUE(memo.SearchContinueBeep());
  EXPECT_EQ(search::FindHistoryMax(SettingsIni), 50);

  control<QCheckBox>("TntCheckBox6")->click();  // a window per start
  EXPECT_TRUE(SettingsIni->ReadBool(u"Window", u"OpenInNewWindow", false));  // a new window for each file handed over
  control<QSpinBox>("txtMenuRecent")->setValue(4);
  control<QCheckBox>("cbRemoveInvalidMRU")->click();
  TQXMRUList recent;
  ApplyMRUSettings(recent, SettingsIni);
  EXPECT_EQ(recent.MaxDisplay(), 4);
  EXPECT_TRUE(recent.RemoveInvalid);

  control<QRadioButton>("rbTabNone")->click();
  form().ApplyTabCloseButtons();
  const auto* bar = form().findChild<TDocumentTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->CloseButtonMode(), TCloseButtonMode::cbmNone);
}
