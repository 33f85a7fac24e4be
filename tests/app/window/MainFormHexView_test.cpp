// View > Hexadecimal view in the real main window: a UTF-8 file with a mark reopens as its bytes
// with the caret on its character's byte and comes back with the caret where it was; the find
// panel follows; files dropped on the tab bar open in the order of the drop, folders skipped.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/opening/FileDialog.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Adds nothing to the main-window fixture but a suite name of its own; each test still gets a
// fresh fixture object.
class MainFormHexViewTest : public test::MainWindowFixture {};

TEST_F(MainFormHexViewTest, ReopensAsBytesWithTheCaretOnItsByteAndBack) {
  // Ten characters before the caret, two of them two bytes long in UTF-8, after a three-byte mark.
  const QString path = write(QStringLiteral("doc.txt"), QByteArray("\xEF\xBB\xBF") + QString::fromUtf16(u"ab\u00e9cd\u00fcefgh|rest\r\nline").toUtf8());
  // Page 0 names no encoding, so the mark at the start of the file has to make it UTF-8; the
  // UseBOM check below confirms that it was seen.
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->UseBOM());
  memo->SetTextCursor(10, 0, true);
  // UpdateAll goes first because the states of the actions follow the current document. An ASSERT
  // in here leaves just the lambda, so the checks after each call are what stop the test.
  const auto toggle = [this] {
    form().ActionList()->UpdateAll();
    ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
  };
  toggle();
  ASSERT_TRUE(memo->HexView());
  ASSERT_TRUE(memo->BinaryMode());
  // Eight one-byte characters and two of two bytes make 12, and the mark adds 3, so the caret
  // stands on byte 15. The text column 10 does not count the mark.
  EXPECT_EQ(memo->HexViewer().CaretOffset(), 3 + 12);
  EXPECT_EQ(memo->HexViewer().CharValueAtCursor(), '|');
  toggle();
  EXPECT_FALSE(memo->HexView());
  EXPECT_FALSE(memo->BinaryMode());
  EXPECT_EQ(std::make_pair(memo->CurX(), memo->CurY()), std::make_pair(10, 0));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"ab\u00e9cd\u00fcefgh|rest\r\nline");
}

TEST_F(MainFormHexViewTest, TheCaretCrossesBothWaysInPagesOfManyBytesAndUnicodeWithAMark) {
  // Chinese, kana and a pair before the caret, which stands on '|' of the second row; the bytes
  // before it as the encoder writes them.
  const std::u16string text = u"\u4E2D\u6587 ab\r\n\u3042\u00e9x|yz";
  const std::u16string before = u"\u4E2D\u6587 ab\r\n\u3042\u00e9x";
  struct TCase {
    // The page the file is written in, and the one that must be back after the round trip.
    int CodePage;
    // With a mark the file is opened with page 0 and has to be recognised; without one the page is
    // named on opening.
    bool Bom;
  };
  for (const TCase& c : {TCase{54936, false}, TCase{932, false}, TCase{1201, true}, TCase{65001, false}}) {
    SCOPED_TRACE(c.CodePage);
    // A new codec for each call, so no state passes from one part to the next. The bytes come from
    // the program's own encoder, so this test is about positions, not about the encoding tables.
    const auto encoded = [&c](std::u16string_view part) {
      platform::Codec codec(c.CodePage);
      std::string bytes;
      codec.encode(part, bytes, true);
      return bytes;
    };
    const std::string mark = c.Bom ? encoded(u"\uFEFF") : std::string();
    const std::u16string wanted = c.CodePage == 932 ? std::u16string(u"\u4E2D\u6587 ab\r\n\u3042x|yz") : text;
    const std::u16string head = c.CodePage == 932 ? std::u16string(u"\u4E2D\u6587 ab\r\n\u3042x") : before;
    const std::string bytes = mark + encoded(wanted);
    const QString path = write(QStringLiteral("doc%1.txt").arg(c.CodePage), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    ASSERT_TRUE(form().OpenDocument(path, c.Bom ? 0 : c.CodePage, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    // The decoded text is checked first, since the offsets below mean nothing if the file was read
    // in another page.
    ASSERT_EQ(memo->Lines().GetTextWithLinefeeds(), wanted);
    const int x = c.CodePage == 932 ? 2 : 3;
    memo->SetTextCursor(x, 1, true);
    form().ActionList()->UpdateAll();
    ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
    ASSERT_TRUE(memo->HexView() && memo->BinaryMode());
    // The caret's byte is the length of the mark plus that of the encoded text before it. In 65001
    // this is 6 + 3 + 2 + 3 + 2 + 1 = 17; in 1201 it is 2 for the mark and 2 for each of ten
    // units, 22.
    const auto offset = static_cast<std::int64_t>(mark.size() + encoded(head).size());
    EXPECT_EQ(memo->HexViewer().CaretOffset(), offset);
    // Compared with the file's byte and not with '|', because in 1201 the first byte of that
    // character is its zero high byte.
    EXPECT_EQ(memo->HexViewer().CharValueAtCursor(), static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset)]));
    // The hex view counts the whole file, mark included: 17 + 3 = 20 bytes in 65001, 22 + 6 = 28
    // in 1201.
    EXPECT_EQ(memo->HexViewer().UnitCount(), static_cast<std::int64_t>(bytes.size()));
    form().ActionList()->UpdateAll();
    ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
    EXPECT_FALSE(memo->HexView() || memo->BinaryMode());
    EXPECT_EQ(std::make_pair(memo->CurX(), memo->CurY()), std::make_pair(x, 1));
    EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), wanted);
    // The page has to be remembered across the hex view, as the bytes of 932 or 54936 carry no
    // mark to find it by.
    EXPECT_EQ(static_cast<int>(memo->Lines().CodePage()), c.CodePage);
  }
}

TEST_F(MainFormHexViewTest, InsertFilePutsTheFileTextAtTheCaretOrNamesAMissingFile) {
  // The document lies in docs and the inserted file one folder above, so the folder a dialog opens
  // in shows which of the two it follows.
  const QString path = write(QStringLiteral("docs/doc.txt"), "one\ntwo\n");
  // UTF-16 with its mark: the inserted text is decoded, not copied as bytes.
  const QString part = write(QStringLiteral("part.txt"), QByteArray("\xFF\xFE") + QByteArray("x\0\xE9\0", 4));
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // Between the t and the w of the second row, so the result shows that text on both sides is
  // kept.
  memo->SetTextCursor(1, 1, true);
  QStringList opened;  // the folder each dialog opened in
  const auto insert = [this, &opened](const QString& chosen) {
    // The hook has to be set before the action runs, since the dialog appears during Execute. The
    // folder is noted first, before the choice moves the dialog elsewhere.
    TOpenSaveDialog::OnDialogReady = [chosen, &opened](QFileDialog& dialog) {
      opened.append(dialog.directory().absolutePath());
      // A zero timer runs from the event loop, after the hook has returned. With the dialog as its
      // context, the timer is dropped if the dialog goes away first.
      QTimer::singleShot(0, &dialog, [chosen, &dialog] {
        dialog.setDirectory(QFileInfo(chosen).absolutePath());
        // The field is found by the object name Qt gives it in its own file dialog.
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(QFileInfo(chosen).fileName());
        // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so
        // the file dialog's version still runs.
        static_cast<QDialog&>(dialog).accept();
      });
    };
    form().ActionList()->UpdateAll();
    EXPECT_TRUE(form().ActionList()->Execute("InsertFileAction"));
    // The hook is static and refers to a local list of this test, so it must not outlive the call.
    TOpenSaveDialog::OnDialogReady = nullptr;
  };
  insert(part);
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"one\ntx\u00e9wo\n");
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('|')).toStdString();

  // Only a path, with no file written there. The text must stay as it was, and one message has to
  // name the file.
  insert(file(QStringLiteral("missing.txt")));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"one\ntx\u00e9wo\n");
  // Each time in the document's folder, not in the program's or the last one chosen.
  EXPECT_EQ(opened, QStringList(2, QFileInfo(path).absolutePath()));
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].endsWith(QStringLiteral("missing.txt"))) << FPrompts[0].toStdString();

  // Not in hex view: the command is for text.
  ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(form().ActionList()->Action("InsertFileAction")->isEnabled());
}

TEST_F(MainFormHexViewTest, FilesDroppedOnTheTabBarOpenInOrder) {
  const QString a = write(QStringLiteral("a.txt"), "A");
  const QString b = write(QStringLiteral("b.txt"), "B");
  const QString c = write(QStringLiteral("c.txt"), "C");
  // The folder stands between the first and second file in the drop, so skipping it must not end
  // the list or disturb the order.
  QDir().mkpath(file(QStringLiteral("folder")));
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  const int before = form().GetPageCount();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(file(QStringLiteral("folder"))), QUrl::fromLocalFile(b),
                QUrl::fromLocalFile(c)});
  QTabBar* bar = form().PageControl1->tabBar();
  // The events are sent straight to the tab bar. The drop follows only if the enter event was
  // accepted, as in a real drag.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(bar, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(bar, &drop);
  const auto pathOf = [this](int tab) {
    const TQXMemo* memo = form().GetMemoControl(tab);
    return memo != nullptr ? QString::fromStdString(memo->FilePath()) : QString();
  };
  // The files may still be opening when sendEvent returns, so the test waits up to five seconds
  // for the last one to become the active document.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pathOf(-1) == c; }, 5000)) << form().GetPageCount() << ' ' << pathOf(-1).toStdString();
  // An untouched empty document gives its tab to the first file.
  const int count = form().GetPageCount();
  // Keeps count - 3 from going below 0, because -1 would ask for the active editor instead of a
  // tab.
  ASSERT_GE(count, 3);
  // With one page before the drop, the count is 4, or 3 when the first file took over the empty
  // document's tab. The files are therefore looked up from the end.
  EXPECT_LE(count, before + 3);
  EXPECT_EQ(pathOf(count - 3), a);
  EXPECT_EQ(pathOf(count - 2), b);
}

TEST_F(MainFormHexViewTest, TheHexMenuSetsTheLayoutAndCopiesAs) {
  const QString path = write(QStringLiteral("data.bin"), QByteArray("ABC\x01\xFF", 5));
  const QString text = write(QStringLiteral("text.txt"), "plain");
  ASSERT_TRUE(form().OpenDocument(text, 0, false, false, false, false, {}, false));
  // Opened second, so the binary file is the active one and the text file waits in another tab for
  // the last part.
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // A file with control bytes opens as bytes already.
  if (!memo->HexView()) {
    form().ActionList()->UpdateAll();
    ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
  }
  ASSERT_TRUE(memo->HexView() && memo->BinaryMode());
  TMainMenus& menus = *form().MainMenus();
  QMenu* hexMenu = menus.Menu("HexPopupMenu");
  ASSERT_NE(hexMenu, nullptr);
  const auto rightClick = [](TQXMemo& editor) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 30), editor.viewport()->mapToGlobal(QPoint(30, 30)));
    QCoreApplication::sendEvent(editor.viewport(), &click);
  };
  rightClick(*memo);
  // The menu may open after the event has been handled, so its appearance is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hexMenu->isVisible(); }, 2000));
  EXPECT_FALSE(menus.PopupMenu()->isVisible());
  const auto ticked = [&](const char* name) { return menus.Item(name)->isChecked(); };
  EXPECT_TRUE(ticked("mHexBytesPerRow1") && ticked("mHexBytesPerColumn1") && !ticked("mHexAsAscii"));
  EXPECT_TRUE(menus.Item("mHexBytesPerColumn2")->isEnabled());
  hexMenu->hide();

  // Each item changes the view and the setting of binary documents; the caret keeps its byte.
  memo->HexViewer().HexGotoAddress(4, false);
  menus.Item("mHexBytesPerRow3")->trigger();
  // The 3 in the item's name is not a byte count: this item sets 32 bytes a row.
  EXPECT_EQ(memo->HexViewer().BytesPerRow(), 32);
  EXPECT_EQ(memo->HexViewer().CaretOffset(), 4);
  // The default 0 is what a missing key would give, so 32 proves that the setting was written.
  EXPECT_EQ(SettingsIni->ReadInteger(u"Hex General", u"BinaryBytesPerRow", 0), 32);
  menus.Item("mHexBytesPerColumn2")->trigger();
  // Two bytes a column are four hex digits. With the gap a column takes five cells, and the
  // caret's byte is in the third one, at 2 * 5 = 10.
  EXPECT_EQ(memo->HexViewer().HexChars(), 4);
  EXPECT_EQ(memo->HexViewer().HexCurX(), 10) << "the fifth byte starts the third pair, two pairs of five cells in";
  EXPECT_EQ(SettingsIni->ReadInteger(u"Hex General", u"BinaryBytesPerColumn", 0), 2);
  menus.Item("mHexAsAscii")->trigger();
  EXPECT_TRUE(memo->HexViewer().TextAsAscii());
  EXPECT_TRUE(SettingsIni->ReadBool(u"Hex General", u"BinaryAscii", false));
  EXPECT_EQ(SettingsIni->ReadInteger(u"Hex General", u"TextBytesPerRow", 0), 0) << "text documents keep theirs";
  // Called directly to refresh the ticks from the current view, without opening the menu.
  menus.MenuOpening("HexPopupMenu");
  EXPECT_TRUE(ticked("mHexBytesPerRow3") && !ticked("mHexBytesPerRow1") && ticked("mHexBytesPerColumn2") && ticked("mHexAsAscii"));

  // Copy as: the selected bytes as a C array, as the glyphs of the text column.
  memo->HexViewer().HexGotoAddress(0, false);
  memo->HexViewer().HexGotoAddress(3, true);
  menus.Item("hpCopyAsC")->trigger();
  const QString array = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(array.contains(QStringLiteral("unsigned char rawData[3] = {\r\n\t0x41, 0x42, 0x43\r\n};"))) << array.toStdString();
  // Extends from the same start to address 5, just past the last byte, so all five are selected.
  // The text has one glyph a byte, also for the two that are not letters.
  memo->HexViewer().HexGotoAddress(5, true);
  menus.Item("hpCopyAsText")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 5);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("ABC")));

  // A text document shows the text menu, where the hex items are not.
  for (int tab = 0; tab < form().GetPageCount(); ++tab)
    if (const TQXMemo* other = form().GetMemoControl(tab); other != nullptr && QString::fromStdString(other->FilePath()) == text)
      form().PageControl1->setCurrentIndex(tab);
  form().PageControl1Change();
  TQXMemo* plain = form().GetMemoControl(-1);
  // Proves that the tab has changed; otherwise the right click would go to the hex editor again.
  ASSERT_NE(plain, memo);
  ASSERT_FALSE(plain->HexView());
  rightClick(*plain);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus.PopupMenu()->isVisible(); }, 2000));
  EXPECT_FALSE(hexMenu->isVisible());
  menus.PopupMenu()->hide();
}

TEST_F(MainFormHexViewTest, UndoAndRedoSwitchTheViewWhereAHexPhaseBeganOrEnded) {
  const QString path = write(QStringLiteral("doc.txt"), "abc\r\n");
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  // Returns the result of Execute, so the ASSERT stands in the test body and stops the test
  // itself.
  const auto run = [this](const char* action) {
    form().ActionList()->UpdateAll();
    return form().ActionList()->Execute(action);
  };
  memo->SetTextCursor(0, 0, true);
  // A text edit before the hex phase, so the history holds one step on the far side of the switch.
  memo->InsertChar(u'X');
  ASSERT_TRUE(run("ToggleHexViewAction"));
  ASSERT_TRUE(memo->HexView());
  // A byte typed in the hex area: B before the X.
  TQXHexView& hex = memo->HexViewer();
  hex.SetActiveArea(true);
  hex.HexGotoAddress(0, false);
  // Two digits make one byte: 4 and 2 give 0x42, the B. It is inserted, not written over the X, as
  // the text after the phase shows.
  for (char16_t digit : {u'4', u'2'}) hex.HexKeyPress(digit);
  ASSERT_TRUE(run("ToggleHexViewAction"));
  ASSERT_FALSE(memo->HexView());
  ASSERT_EQ(memo->Lines().GetTextWithLinefeeds(), u"BXabc\r\n");

  // Back through the phase: its end brings the bytes again, its start the text.
  ASSERT_TRUE(run("UndoAction"));
  EXPECT_TRUE(memo->HexView() && memo->BinaryMode());
  // How many steps the two digits make is left open. The loop undoes until the phase's start is
  // passed and gives up after five, so it cannot run for ever.
  int steps = 0;
  while (memo->HexView() && steps++ < 5) ASSERT_TRUE(run("UndoAction"));
  EXPECT_FALSE(memo->HexView() || memo->BinaryMode());
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"Xabc\r\n");
  ASSERT_TRUE(run("UndoAction"));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"abc\r\n");
  // Back at the loaded text, so the document must count as unmodified again.
  EXPECT_FALSE(memo->Modified());

  // And forward again to where it was.
  ASSERT_TRUE(run("RedoAction"));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"Xabc\r\n");
  // The first redo brought back the X; this one enters hex view again, and the loop below redoes
  // the typed byte and the return to text.
  ASSERT_TRUE(run("RedoAction"));
  EXPECT_TRUE(memo->HexView());
  steps = 0;
  while (memo->HexView() && steps++ < 5) ASSERT_TRUE(run("RedoAction"));
  EXPECT_FALSE(memo->HexView());
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"BXabc\r\n");
  EXPECT_TRUE(memo->Modified());
  // The whole way back and forth must pass without a message to the user.
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
}

}  // namespace
