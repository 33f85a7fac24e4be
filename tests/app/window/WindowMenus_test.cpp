// The window's menus as a user meets them: Edit > Cut, Copy and Paste while the menu is open, the
// editor context menu from the right button and the menu key, Duplicate Line and block indent
// left alone until they exist, Help > Changes, and the caret hint's character position.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class WindowMenusTest : public test::MainWindowFixture {
protected:
  // The window at start, shown and active, its new document's editor holding the keyboard.
  TQXMemo& focusedEditor(const std::u16string& text) {
    form().resize(600, 400);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    TQXMemo& memo = *form().FMemo;
    memo.SetText(text);
    form().activateWindow();
    EXPECT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
    memo.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(test::serveUntil([&] { return memo.hasFocus() && memo.HasFocus(); }, std::chrono::seconds(10)));
    return memo;
  }
  QAction* item(std::string_view name) { return form().MainMenus()->Item(name); }
  QMenu* menu(std::string_view name) { return form().MainMenus()->Menu(name); }
  // Closes every open menu, as Escape would.
  void closeMenus() {
    for (const char* name : {"emEdit", "PopupMenu"}) menu(name)->hide();
    EXPECT_TRUE(test::serveUntil([this] { return QApplication::activePopupWidget() == nullptr; }, std::chrono::seconds(10)));
  }
};

}  // namespace

TEST_F(WindowMenusTest, EditCutCopyAndPasteWorkWhileTheMenuIsOpen) {
  TQXMemo& memo = focusedEditor(u"hello world");
  memo.SetSelection2(0, 0, 5, 0, true, false);
  QMenu* edit = menu("emEdit");
  edit->popup(form().mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(test::serveUntil([&] { return edit->isVisible(); }, std::chrono::seconds(10)));
  // The open menu holds the keyboard: the editor has given up its caret.
  EXPECT_FALSE(memo.HasFocus());
  form().ActionList()->UpdateAll();  // as the window's idle update does while the menu is shown
  for (const char* name : {"emeCut", "emeCopy", "emePaste"}) EXPECT_TRUE(item(name)->isEnabled()) << name;

  item("emeCopy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
  memo.SetSelection2(6, 0, 11, 0, true, false);
  form().ActionList()->UpdateAll();
  item("emePaste")->trigger();
  EXPECT_EQ(memo.Lines().Get(0), u"hello hello");
  memo.SetSelection2(5, 0, 11, 0, true, false);
  form().ActionList()->UpdateAll();
  item("emeCut")->trigger();
  EXPECT_EQ(memo.Lines().Get(0), u"hello");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" hello"));
  closeMenus();

  // Without a selection Cut and Copy have nothing to take; Paste still works.
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(item("emeCopy")->isEnabled());
  EXPECT_TRUE(item("emePaste")->isEnabled());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowMenusTest, TheRightButtonAndTheMenuKeyOpenTheEditorContextMenu) {
  TQXMemo& memo = focusedEditor(u"first row\r\nsecond row");
  QMenu* popup = menu("PopupMenu");
  ASSERT_FALSE(popup->isVisible());

  // A right click on the text, through the window system as a mouse sends it.
  const QPoint click = memo.viewport()->mapTo(&form(), QPoint(40, 8));
  QTest::mouseClick(form().windowHandle(), Qt::RightButton, Qt::NoModifier, click);
  ASSERT_TRUE(test::serveUntil([&] { return popup->isVisible(); }, std::chrono::seconds(10)));
  // The menu opens at the pointer, in screen coordinates.
  EXPECT_LE((popup->geometry().topLeft() - form().mapToGlobal(click)).manhattanLength(), 2);
  closeMenus();

  // Its items act on the editor: select all, then copy.
  memo.SetSelection2(0, 1, 6, 1, true, false);
  QTest::mouseClick(form().windowHandle(), Qt::RightButton, Qt::NoModifier, click);
  ASSERT_TRUE(test::serveUntil([&] { return popup->isVisible(); }, std::chrono::seconds(10)));
  EXPECT_EQ(memo.GetSelectionText(), u"second") << "a right click keeps the selection it is made on";
  ASSERT_TRUE(item("popCopy")->isEnabled());
  item("popCopy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
  closeMenus();

  // The menu key and Shift+F10 open it at the caret, as the keyboard sends them.
  memo.setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::serveUntil([&] { return memo.hasFocus() && memo.HasFocus(); }, std::chrono::seconds(10)));
  memo.SetTextCursor(3, 1, true);
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    QTest::keyClick(form().windowHandle(), key, modifiers);
    ASSERT_TRUE(test::serveUntil([&] { return popup->isVisible(); }, std::chrono::seconds(10))) << "key " << key;
    // Its corner lies just below the caret's character: a little higher is that character.
    const QPoint corner = memo.viewport()->mapFromGlobal(popup->geometry().topLeft());
    const TFullPos above = memo.CharXYFromWindowPos(corner.x() + 1, corner.y() - 3, false, true);
    EXPECT_EQ(above.x, 3) << "key " << key;
    EXPECT_EQ(above.Y, 1) << "key " << key;
    EXPECT_EQ(memo.GetText(), u"first row\r\nsecond row") << "key " << key;
    closeMenus();
    memo.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::serveUntil([&] { return memo.hasFocus(); }, std::chrono::seconds(10)));
  }

  // Every editor of the window has it, the next tab's too.
  form().emfNewClick();
  TQXMemo* second = form().GetMemoControl(-1);
  ASSERT_NE(second, &memo);
  EXPECT_EQ(second->contextMenuPolicy(), Qt::CustomContextMenu);
  QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 5), second->viewport()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(second->viewport(), &mouse);
  EXPECT_TRUE(popup->isVisible());
  closeMenus();
}

TEST_F(WindowMenusTest, IndentIsEnabledAndTabAndShiftTabShiftTheSelectedRows) {
  TQXMemo& memo = focusedEditor(u"one\r\ntwo\r\nthree");
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(item("emfIndentBlock")->isEnabled());
  EXPECT_TRUE(item("emfUnindentBlock")->isEnabled());

  // Tab on a selection of rows indents every row it touches; Shift+Tab takes it back.
  memo.SetSelection2(1, 0, 2, 1, true, false);
  QTest::keyClick(form().windowHandle(), Qt::Key_Tab);
  EXPECT_EQ(memo.GetText(), u"\tone\r\n\ttwo\r\nthree");
  QTest::keyClick(form().windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(memo.GetText(), u"one\r\ntwo\r\nthree");
}

TEST_F(WindowMenusTest, DuplicateLineIsEnabledAndCtrlLCopiesTheSelectedLines) {
  TQXMemo& memo = focusedEditor(u"one\r\ntwo\r\nthree");
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(item("emeDuplicateLine")->isEnabled());
  memo.SetSelection2(1, 0, 2, 1, true, false);
  QTest::keyClick(form().windowHandle(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(memo.GetText(), u"one\r\ntwo\r\none\r\ntwo\r\nthree");
  EXPECT_EQ(memo.GetSelectionText(), u"one\r\ntwo");
}

TEST_F(WindowMenusTest, HelpChangesOpensTheChangeHistory) {
  focusedEditor(u"");
  ASSERT_TRUE(item("emhChanges")->isEnabled());
  // Not there: said so, and no tab (unless an installed copy answers).
  if (!QFileInfo::exists(InstallDataFolder() + QStringLiteral("/ReadMe/History.txt"))) {
    item("emhChanges")->trigger();
    EXPECT_EQ(form().GetPageCount(), 1);
    EXPECT_TRUE(form().GetMemoControl(-1)->NewDocument());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("History.txt"))) << FMessages[0].toStdString();
  }

  // UTF-8 without a mark is recognised.
  const QString history = write(QStringLiteral("config/Wexo/ReadMe/History.txt"), "Wexo \xe2\x80\x93 changes\nfirst\n");
  item("emhChanges")->trigger();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(QString::fromStdString(memo->FilePath()), history);
  EXPECT_EQ(memo->Lines().Get(0), u"Wexo \u2013 changes");
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo - ") + history);
}

TEST_F(WindowMenusTest, TheCaretHintGivesTheCharacterPositionWithoutASelection) {
  TQXMemo& memo = focusedEditor(u"ab\r\ncd");
  memo.SetSelection2(1, 1, 1, 1, true, false);
  const std::u16string hint = CaretHintText(memo, u"");
  EXPECT_NE(hint.find(u"\rChar position: 6"), std::u16string::npos) << QString::fromStdU16String(hint).toStdString();

  // With a selection the selection's counts stand there instead.
  memo.SetSelection2(0, 0, 1, 1, true, false);
  const std::u16string selected = CaretHintText(memo, u"");
  EXPECT_EQ(selected.find(u"Char position:"), std::u16string::npos);
  EXPECT_NE(selected.find(u"Lines: 2"), std::u16string::npos);
}

// Ctrl+W closes the active tab, as desktop programs close theirs, and Ctrl+F4 as well; a modified
// document is asked about first. The context menu's Close closes as File > Close does.
TEST_F(WindowMenusTest, CtrlWAndCtrlF4CloseTheActiveTab) {
  focusedEditor(u"first");
  form().emfNewClick();
  form().emfNewClick();
  ASSERT_EQ(form().GetPageCount(), 3);
  QTest::keyClick(form().windowHandle(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(form().GetPageCount(), 2);
  QTest::keyClick(form().windowHandle(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(form().GetPageCount(), 1);
  EXPECT_TRUE(FPrompts.isEmpty());

  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  memo->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(form().windowHandle(), Qt::Key_X);
  ASSERT_TRUE(memo->Modified());
  FAnswer = mrCancel;
  QTest::keyClick(form().windowHandle(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(form().GetPageCount(), 1) << "Cancel keeps it";

  form().MainMenus()->MenuOpening("emFile");
  EXPECT_TRUE(item("emfClose")->text().endsWith(QLatin1Char('\t') + QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText)))
      << item("emfClose")->text().toStdString();
  form().ActionList()->UpdateAll();
  ASSERT_TRUE(item("PopClose")->isEnabled());
  FAnswer = mrNo;
  item("PopClose")->trigger();
  EXPECT_EQ(form().GetPageCount(), 0);
}
