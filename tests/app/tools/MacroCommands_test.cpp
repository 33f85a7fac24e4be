// The main window's macro and tool commands, driven by keys as a user would: a quick macro
// recorded with keys, saved, played in another tab and after a restart, undone at once; the tab
// lock while recording; the evaluate commands and dialog; help, links and the terminal.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/tools/EvalForm.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/macro/QXMacroHolder.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

constexpr std::u16string_view kDocument = u"alpha beta\r\ngamma delta\r\nepsilon\r\nzeta";

std::string Utf8(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

class MacroWindowTest : public test::MainWindowFixture {
protected:
  TQXMemo& Start() {
    form().resize(700, 500);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    return Fresh(*form().FMemo);
  }
  TQXMemo& Fresh(TQXMemo& memo) {
    memo.SetText(kDocument);
    memo.SetTextCursor(0, 0, true);
    QApplication::setActiveWindow(&form());
    memo.setFocus();
    form().ActionList()->UpdateAll();
    return memo;
  }
  /** A key as the user types it: the window's shortcuts see it first. */
  void Key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    form().ActionList()->UpdateAll();
    QTest::keyClick(&target, key, mods);
  }
};

TEST_F(MacroWindowTest, RecordWithKeysPlayInAnotherTabAndAfterARestart) {
  TQXMemo& a = Start();
  Key(a, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(form().MacroRecording());
  QTest::keyClicks(&a, QStringLiteral("x-"));
  Key(a, Qt::Key_End);
  Key(a, Qt::Key_Exclam);
  Key(a, Qt::Key_Down);
  Key(a, Qt::Key_Home);
  Key(a, Qt::Key_Delete);
  Key(a, Qt::Key_Right);
  Key(a, Qt::Key_Backspace);
  Key(a, Qt::Key_Return);
  Key(a, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(form().MacroRecording());
  const std::u16string recorded = a.GetText();
  EXPECT_EQ(Utf8(recorded), "x-alpha beta!\r\n\r\nmma delta\r\nepsilon\r\nzeta");
  const std::string file = a.MacroHolder().MacroFile(u"_QuickMacro");
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file))) << file;
  EXPECT_EQ(a.MacroHolder().GetMacroList(), std::vector<std::u16string>{u"_QuickMacro|0"});

  // Played in a new tab, whose editor reads the macro from its file.
  form().emfNewClick();
  ASSERT_EQ(form().GetPageCount(), 2);
  TQXMemo& b = Fresh(*form().FMemo);
  ASSERT_NE(&a, &b);
  Key(b, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Utf8(b.GetText()), Utf8(recorded));
  // One Undo takes the whole playback back.
  Key(b, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Utf8(b.GetText()), Utf8(kDocument));

  // After a restart the quick macro is still there.
  FForm.reset();
  TQXMemo& c = Start();
  EXPECT_TRUE(form().ActionList()->Action("MacroPlayAction")->isEnabled());
  Key(c, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Utf8(c.GetText()), Utf8(recorded));
}

TEST_F(MacroWindowTest, TheRecordingKeepsItsTabAndACorruptMacroIsReported) {
  TQXMemo& a = Start();
  form().emfNewClick();
  TQXMemo& b = Fresh(*form().FMemo);
  Key(b, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(form().MacroRecording());
  const int recordingTab = form().PageControl1->currentIndex();
  form().PageControl1->setCurrentIndex(1 - recordingTab);
  EXPECT_EQ(form().PageControl1->currentIndex(), recordingTab);
  EXPECT_EQ(form().FMemo, &b);
  form().emfNewClick();
  EXPECT_EQ(form().GetPageCount(), 2);
  EXPECT_FALSE(form().ActionList()->Action("MacroPlayAction")->isEnabled());
  Key(b, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  form().PageControl1->setCurrentIndex(1 - recordingTab);
  EXPECT_EQ(form().FMemo, &a);

  // A macro file with lines that are no steps: one message, the good steps played, the file kept.
  const QString path = QString::fromStdString(a.MacroHolder().MacroFile(u"_QuickMacro"));
  const QByteArray corrupt("1 0 ok\n300 0 \nzz\n1 0 !\n");
  write(QDir(settingsFolder()).relativeFilePath(path).prepend(QStringLiteral("config/Wexo/")), corrupt);
  Fresh(a);
  a.MacroHolder().Clear();
  FPrompts.clear();
  Key(a, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(FPrompts.size(), 1) << FPrompts.join(u'\n').toStdString();
  EXPECT_TRUE(a.GetText().starts_with(u"ok!alpha"));
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), corrupt);
}

TEST_F(MacroWindowTest, EvaluateCommands) {
  TQXMemo& memo = Start();
  const auto evaluate = [&](std::u16string_view text, const char* action) {
    memo.SetText(text);
    memo.SelectAll(true);
    form().ActionList()->UpdateAll();
    EXPECT_TRUE(form().ActionList()->Execute(action));
    return Utf8(memo.GetText());
  };
  EXPECT_EQ(evaluate(u"2+3=", "EvaluateAndPasteAction"), "2+3=5");
  EXPECT_EQ(evaluate(u"2+3=", "EvaluateAndReplaceAction"), "5");
  EXPECT_EQ(evaluate(u"1+\r\n2", "EvaluateAndReplaceAction"), "3");
  EXPECT_EQ(evaluate(u"Max(1,2)*2^3^2", "EvaluateAndReplaceAction"), "1024");
  EXPECT_EQ(evaluate(u"0.1+0.2", "EvaluateAndReplaceAction"), "0.3");
  EXPECT_EQ(evaluate(u"2^60", "EvaluateAndReplaceAction"), "1.15292150460685E18");

  // Identifiers are asked once each; Pi and e are known, names ignore case.
  QStringList asked;
  app::TMainForm::EvaluatorAskHandler = [&](const QString& prompt, QString& answer) {
    asked << prompt;
    answer = QStringLiteral("2");
    return true;
  };
  EXPECT_EQ(evaluate(u"pi*r^2+r-r", "EvaluateAndReplaceAction"), "12.5663706143592");
  EXPECT_EQ(asked, QStringList{QStringLiteral("r = ?")});
  // A question cancelled: the undefined-identifier error, the text left alone.
  app::TMainForm::EvaluatorAskHandler = [](const QString&, QString&) { return false; };
  FPrompts.clear();
  EXPECT_EQ(evaluate(u"q+1", "EvaluateAndPasteAction"), "q+1");
  EXPECT_EQ(FPrompts, QStringList{QStringLiteral("Undefined identifier \"q\"")});
  FPrompts.clear();
  EXPECT_EQ(evaluate(u"1/0", "EvaluateAndReplaceAction"), "1/0");
  EXPECT_EQ(FPrompts.size(), 1);
  app::TMainForm::EvaluatorAskHandler = nullptr;

  // The dialog: Paste puts in only a result of the expression as it stands.
  app::TEvalForm dialog(&form(), {}, u'.');
  dialog.show();
  QTest::keyClicks(dialog.txtExpression, QStringLiteral("1/0"));
  QTest::mouseClick(dialog.btnPaste, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.txtResult->text(), QStringLiteral("Division by zero"));
  EXPECT_TRUE(dialog.PasteText().isEmpty());
  dialog.txtExpression->clear();
  QTest::keyClicks(dialog.txtExpression, QStringLiteral("2*3^2="));
  QTest::keyClick(dialog.txtExpression, Qt::Key_Return);
  EXPECT_EQ(dialog.txtResult->text(), QStringLiteral("18"));
  QTest::mouseClick(dialog.btnPaste, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.PasteText(), QStringLiteral("18"));
}

TEST_F(MacroWindowTest, HelpLinksAndTheTerminal) {
  TQXMemo& memo = Start();
  QStringList opened;
  bool openWorks = true;
  app::TMainForm::OpenUrlHandler = [&](const QString& address) {
    opened << address;
    return openWorks;
  };
  // Without addresses the link commands are not offered.
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(form().ActionList()->Action("OpenHelpAction")->isEnabled());
  form().ShowHelp(20);
  EXPECT_TRUE(opened.isEmpty());
  static_cast<void>(app::SettingsIni->WriteString(u"Links", u"HelpAddress", u"https://example.org/help/index.htm"));
  static_cast<void>(app::SettingsIni->WriteString(u"Links", u"ForumAddress", u"https://example.org/forum"));
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(form().ActionList()->Action("OpenHelpAction")->isEnabled());
  EXPECT_FALSE(form().MainMenus()->Item("emhKeys")->isEnabled());
  emit form().MainMenus()->Menu("emHelp")->aboutToShow();  // the Help menu opens
  EXPECT_TRUE(form().MainMenus()->Item("emhKeys")->isEnabled());
  EXPECT_FALSE(form().MainMenus()->Item("emhDonate")->isEnabled());
  form().MainMenus()->Item("emhKeys")->trigger();
  form().ActionList()->Execute("OpenHelpAction");
  form().MainMenus()->Item("emhForum")->trigger();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.org/help/index.htm?context=20"),
                                 QStringLiteral("https://example.org/help/index.htm"),
                                 QStringLiteral("https://example.org/forum")}));
  // A failed open is told.
  openWorks = false;
  FPrompts.clear();
  form().ShowHelp(50);
  EXPECT_EQ(FPrompts.size(), 1);
  app::TMainForm::OpenUrlHandler = nullptr;

  // The terminal starts in the document's folder; the program's folder stays.
  const QString here = QDir::currentPath();
  QString program, folder;
  app::TMainForm::StartTerminalHandler = [&](const QString& p, const QString& f) {
    program = p;
    folder = f;
    return true;
  };
  memo.SetFilePath(file(QStringLiteral("docs/a.txt")).toStdString());
  QDir().mkpath(file(QStringLiteral("docs")));
  static_cast<void>(app::SettingsIni->WriteString(u"Links", u"Terminal", u"myterm --flag"));
  form().ActionList()->Execute("OpenCmdPromptAction");
  EXPECT_EQ(program, QStringLiteral("myterm"));
  EXPECT_EQ(folder, QFileInfo(file(QStringLiteral("docs"))).absoluteFilePath());
  EXPECT_EQ(QDir::currentPath(), here);
  app::TMainForm::StartTerminalHandler = nullptr;
}

}  // namespace
}  // namespace wexo
