// Applying the options to a main window: the window's own state from the settings (recent files,
// per-file memory, tab close buttons, menu style and font), every open editor re-optioned, what
// the theme-only call leaves alone, the active tab kept; and auto save: a modified named document
// is saved after the interval, an unnamed one only through the question the option names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string_view>

#include "../MainWindowFixture.h"
#include "app/commands/QXMRUList.h"
#include "app/filememory/FileQ.h"
#include "app/opening/FileDialog.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/TabBar.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::SettingsIni;

// Base for tests that write keys to the global SettingsIni, call SetCustomize and read the result
// from the window, its editors or the settings. AutoSaveTest builds on it, so the cleanup below
// runs after the auto save tests too.
class CustomizeWindowTest : public test::MainWindowFixture {
protected:
  void TearDown() override {
    // The menu font is the application's: the next test starts from the desktop's again.
    if (SettingsIni != nullptr) {
      // SetCustomize takes the font choice from the settings, so the key must be set before the
      // call. Both need the window and its settings, hence the base class tears down last.
      SettingsIni->WriteBool(u"Customize", u"SystemFont", true);
      form().SetCustomize(false, false, false);
    }
    MainWindowFixture::TearDown();
  }
  /** The window shown with these files open (the last active). */
  void showWith(const QStringList& names) {
    form().resize(700, 500);
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
    for (const QString& name : names) {
      // The auto save tests compare saved files with these exact bytes, so a change here has to be
      // repeated there.
      const QString path = write(name, QByteArray("int main() {\n\treturn 0;\n}\n"));
      // Documents open in the order of the names, so GetMemoControl(0) is the editor of names[0],
      // and so on.
      ASSERT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    }
    QApplication::processEvents();
  }
  // PageControl1 is declared with a more general type. The cast is unchecked and relies on the
  // object really being a TPageControl.
  app::TDocumentTabBar* tabRow() { return static_cast<app::TPageControl*>(form().PageControl1)->DocumentTabBar(); }
};

// The test makes no SetCustomize call of its own, so the values below come from showing the window
// with no keys written by the test.
TEST_F(CustomizeWindowTest, WithoutCustomizeSectionTheWindowTakesTheDefaultsAndWritesNothing) {
  showWith({});
  // The first show applied the options.
  EXPECT_EQ(app::FileMemoryOf(form()).MaxIndex(), 50);
  EXPECT_EQ(form().MRU().MaxDisplay(), 20);
  EXPECT_EQ(form().MRU().Capacity(), 50);
  EXPECT_EQ(tabRow()->CloseButtonMode(), app::TCloseButtonMode::cbmAll);
  EXPECT_FALSE(SettingsIni->ValueExists(u"Customize", u"MenuStyle")) << "applying adds no key by itself";
  EXPECT_TRUE(form().FCheckFileStamp);
  EXPECT_FALSE(form().FTabColorsEnabled);
  EXPECT_EQ(form().menuBar()->font().family(), QApplication::font("QMenu").family());
}

// One row of the table below. Both steps are functions because settings differ in section and
// type, and their effects show up in different places: the window, the tab row, the application
// font or the settings themselves.
struct CustomizeCase {
  const char* What;
  std::function<void()> Set;                         // settings written before the call
  std::function<bool(app::TMainForm&)> Holds;        // what the window shows after it
};

// Nothing is reset between the rows: settings written by one row still hold in the later ones. A
// new row must therefore expect a value that differs from what the rows before it leave behind, or
// it proves nothing.
TEST_F(CustomizeWindowTest, EachSettingReachesTheWindow) {
  showWith({});
  // The rows capture this helper by reference, so it has to outlive the loop. It covers integer
  // keys of the Customize section; rows for other types or sections write directly.
  const auto customize = [](std::u16string_view key, int value) { SettingsIni->WriteInteger(u"Customize", key, value); };
  // In the first row the capacity comes out as 20 although HomeRecent is 5: the list holds at
  // least as many files as the menu shows. The menu style rows read the setting back, since
  // applying rewrites a stored 1 as 6 but leaves 7 alone.
  const CustomizeCase cases[] = {
      {"MenuRecent below HomeRecent", [&] { customize(u"MenuRecent", 20); customize(u"HomeRecent", 5); },
       [](app::TMainForm& f) { return f.MRU().Capacity() == 20 && f.MRU().MaxDisplay() == 20; }},
      {"RemoveInvalidMRU", [] { SettingsIni->WriteBool(u"Customize", u"RemoveInvalidMRU", true); },
       [](app::TMainForm& f) { return f.MRU().RemoveInvalid; }},
      {"per-file memory size", [&] { customize(u"Max", 42); },
       [](app::TMainForm& f) { return app::FileMemoryOf(f).MaxIndex() == 42; }},
      {"per-file memory switch", [] { SettingsIni->WriteBool(u"Customize", u"StoreEncoding", true); },
       [](app::TMainForm& f) { return app::FileMemoryOf(f).StoreEncoding; }},
      {"close buttons on none", [&] { customize(u"TabCloseBtn", 2); },
       [this](app::TMainForm&) { return tabRow()->CloseButtonMode() == app::TCloseButtonMode::cbmNone; }},
      {"close button on the active tab", [&] { customize(u"TabCloseBtn", 1); },
       [this](app::TMainForm&) { return tabRow()->CloseButtonMode() == app::TCloseButtonMode::cbmActive; }},
      {"menu style 1 is the default", [&] { customize(u"MenuStyle", 1); },
       [](app::TMainForm&) { return SettingsIni->ReadInteger(u"Customize", u"MenuStyle", -1) == 6; }},
      {"menu style 7 stays", [&] { customize(u"MenuStyle", 7); },
       [](app::TMainForm&) { return SettingsIni->ReadInteger(u"Customize", u"MenuStyle", -1) == 7; }},
      {"file change warning off", [] { SettingsIni->WriteBool(u"EditorMisc", u"WarnChange", false); },
       [](app::TMainForm& f) { return !f.FCheckFileStamp; }},
      {"tab colours on", [] { SettingsIni->WriteBool(u"TabColors", u"Enabled", true); },
       [](app::TMainForm& f) { return f.FTabColorsEnabled; }},
      {"menu font of the user", [] {
         SettingsIni->WriteBool(u"Customize", u"SystemFont", false);
         SettingsIni->WriteString(u"Customize", u"Font", u"DejaVu Serif");
         SettingsIni->WriteString(u"Customize", u"FontSize", u"13");
       },
       [](app::TMainForm& f) {
         // The menu bar and the popup menus are checked separately: popups take the font the
         // application registers for the QMenu class.
         return f.menuBar()->font().pointSize() == 13 && QApplication::font("QMenu").pointSize() == 13 &&
                f.menuBar()->font().family() == QStringLiteral("DejaVu Serif");
       }},
      {"menu font size that is no number", [] {
         // The size falls back to 9, not to the 13 that the row before applied.
         SettingsIni->WriteBool(u"Customize", u"SystemFont", false);
         SettingsIni->WriteString(u"Customize", u"FontSize", u"big");
       },
       [](app::TMainForm& f) { return f.menuBar()->font().pointSize() == 9; }},
  };
  for (const CustomizeCase& c : cases) {
    c.Set();
    // A written setting reaches the window through this call. The check after it does not abort,
    // so one failing row still lets the others run.
    form().SetCustomize(false, false, false);
    EXPECT_TRUE(c.Holds(form())) << c.What;
  }
}

TEST_F(CustomizeWindowTest, EveryEditorIsReOptionedAndTheActiveTabStays) {
  showWith({QStringLiteral("a.txt"), QStringLiteral("b.cpp"), QStringLiteral("c.txt")});
  // The middle tab is neither the first nor the last opened, so a jump to either end would show in
  // the check further down.
  form().PageControl1->setCurrentIndex(1);
  SettingsIni->WriteString(u"Default FontAndTabs", u"TabSize", u"7");
  SettingsIni->WriteBool(u"EditorMisc", u"Indent", false);
  SettingsIni->WriteInteger(u"Default Gutter", u"RightMarginPosition", 100);

  // Without a flag the editors are only re-coloured: their options stay.
  form().SetCustomize(false, false, false);
  for (int i = 0; i < 3; ++i) EXPECT_NE(form().GetMemoControl(i)->TabSize(), 7) << i;

  // The options dialog's OK re-reads them also without a flag.
  form().SetCustomize(false, false, false, true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form().GetMemoControl(i)->TabSize(), 7) << i;

  // A new value is needed because the editors already hold 7; only 9 proves that this call read
  // the settings again.
  SettingsIni->WriteString(u"Default FontAndTabs", u"TabSize", u"9");
  form().SetCustomize(false, true, true);
  for (int i = 0; i < 3; ++i) {
    const TQXMemo& memo = *form().GetMemoControl(i);
    EXPECT_EQ(memo.TabSize(), 9) << i;
    // Indent and the margin were written at the start of the test together with the first tab
    // size, but are checked only after this call.
    EXPECT_FALSE(memo.AutoIndent()) << i;
    EXPECT_EQ(memo.RightMargin(), 100) << i;
  }
  EXPECT_EQ(form().PageControl1->currentIndex(), 1);

  // The theme-only call changes no font, yet re-options the editors.
  SettingsIni->WriteBool(u"Customize", u"SystemFont", false);
  SettingsIni->WriteString(u"Customize", u"FontSize", u"17");
  SettingsIni->WriteString(u"Default FontAndTabs", u"TabSize", u"5");
  // Taken before the call and compared afterwards, because the size in use depends on the
  // desktop's font.
  const int menuSize = form().menuBar()->font().pointSize();
  form().SetCustomize(true, false, false);
  EXPECT_EQ(form().menuBar()->font().pointSize(), menuSize);
  EXPECT_EQ(form().GetMemoControl(0)->TabSize(), 5);
}

// ---- Auto save --------------------------------------------------------------------------------------

class AutoSaveTest : public CustomizeWindowTest {
protected:
  // Writes the options and applies them, which starts the timer. The interval is stored as text in
  // minutes: 3 becomes 3 * 60 * 1000 = 180000 ms.
  void enable(int minutes, bool onlyActive, bool promptNew) {
    SettingsIni->WriteBool(u"AutoSave", u"Enable", true);
    SettingsIni->WriteString(u"AutoSave", u"Interval", QString::number(minutes).toStdU16String());
    SettingsIni->WriteBool(u"AutoSave", u"OnlyActive", onlyActive);
    SettingsIni->WriteBool(u"AutoSave", u"PromptNew", promptNew);
    form().SetCustomize(false, false, false);
  }
  // A file that cannot be opened gives the same empty result as an empty one, so callers compare
  // with text that is not empty.
  QByteArray onDisk(const QString& name) {
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
};

TEST_F(AutoSaveTest, AModifiedNamedDocumentIsSavedAfterTheInterval) {
  showWith({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
  EXPECT_FALSE(form().AutoSaveTimer->isActive()) << "off by default";
  enable(3, false, false);
  ASSERT_TRUE(form().AutoSaveTimer->isActive());
  EXPECT_EQ(form().AutoSaveTimer->interval(), 3 * 60 * 1000);

  TQXMemo& first = *form().GetMemoControl(0);
  // The text goes in at the caret, which is at the start of a newly opened document, so the file
  // must begin with "saved int main()".
  first.InsertText(u"saved ", false);
  ASSERT_TRUE(first.Modified());
  // The interval, shortened for the test, runs out.
  form().AutoSaveTimer->start(20);
  // The timer fires from the event loop, so the test has to keep serving events until the save has
  // cleared the flag.
  ASSERT_TRUE(test::serveUntil([&] { return !first.Modified(); }));
  EXPECT_TRUE(onDisk(QStringLiteral("one.txt")).startsWith("saved int main()"));
  EXPECT_EQ(onDisk(QStringLiteral("two.txt")), QByteArray("int main() {\n\treturn 0;\n}\n")) << "unmodified: untouched";
  EXPECT_TRUE(FPrompts.isEmpty());

  // Switched off, the timer stops.
  SettingsIni->WriteBool(u"AutoSave", u"Enable", false);
  // Changing the key alone does not stop the timer; applying the options does.
  form().SetCustomize(false, false, false);
  EXPECT_FALSE(form().AutoSaveTimer->isActive());
}

TEST_F(AutoSaveTest, OnlyTheActiveDocumentWhenTheOptionSaysSo) {
  showWith({QStringLiteral("one.txt"), QStringLiteral("two.txt")});
  enable(1, true, false);
  // Both documents are modified, so only the OnlyActive option can explain why one is saved and
  // the other is not.
  form().GetMemoControl(0)->InsertText(u"x", false);
  form().GetMemoControl(1)->InsertText(u"y", false);
  form().PageControl1->setCurrentIndex(1);
  // Calling the handler directly runs the save at once, without waiting for the one minute
  // interval.
  form().AutoSaveTimerTimer();
  EXPECT_TRUE(form().GetMemoControl(0)->Modified());
  EXPECT_FALSE(form().GetMemoControl(1)->Modified());
  EXPECT_TRUE(onDisk(QStringLiteral("two.txt")).startsWith("yint"));
}

TEST_F(AutoSaveTest, AnUnnamedDocumentIsSavedOnlyThroughTheQuestion) {
  showWith({});
  form().emfNewClick();
  TQXMemo& fresh = *form().GetMemoControl(-1);
  fresh.InsertText(u"new text", false);
  enable(1, true, false);
  form().AutoSaveTimerTimer();
  EXPECT_TRUE(fresh.Modified()) << "without the prompt option an unnamed document waits for the user";

  // With it, the save dialog asks; cancelling it leaves the document as it was.
  SettingsIni->WriteBool(u"AutoSave", u"PromptNew", true);
  int asked = 0;
  app::TOpenSaveDialog::OnDialogReady = [&asked](QFileDialog& dialog) {
    ++asked;
    // The answer is queued so that it arrives once the dialog's own event loop is running. With
    // the dialog as context, it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog&>(dialog).reject(); });
  };
  form().AutoSaveTimerTimer();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(fresh.Modified());

  // Given a name there, it is written.
  const QString target = file(QStringLiteral("named.txt"));
  // The target is captured by value because the queued answer runs after this function has
  // returned.
  app::TOpenSaveDialog::OnDialogReady = [target](QFileDialog& dialog) {
    QTimer::singleShot(0, &dialog, [target, &dialog] {
      // The folder is set first, since only the bare file name is typed into the edit.
      dialog.setDirectory(QFileInfo(target).absolutePath());
      if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(QFileInfo(target).fileName());
      // accept() is protected in QFileDialog but public in QDialog, hence the cast; the virtual
      // call still runs the file dialog's own version.
      static_cast<QDialog&>(dialog).accept();
    });
  };
  form().AutoSaveTimerTimer();
  // The hook is static and outlives the test; left set, it would go on answering the save dialogs
  // of later tests.
  app::TOpenSaveDialog::OnDialogReady = nullptr;
  EXPECT_FALSE(fresh.Modified());
  EXPECT_EQ(onDisk(QStringLiteral("named.txt")), QByteArray("new text"));
}

}  // namespace
}  // namespace wexo
