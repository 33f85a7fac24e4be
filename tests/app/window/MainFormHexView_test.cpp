// View > Hexadecimal view in the real main window: a UTF-8 file with a mark reopens as its bytes
// with the caret on its character's byte and comes back with the caret where it was; the find
// panel follows; files dropped on the tab bar open in the order of the drop, folders skipped.
#include <gtest/gtest.h>

#include <QAction>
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
#include "app/opening/FileDialog.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class MainFormHexViewTest : public test::MainWindowFixture {};

TEST_F(MainFormHexViewTest, ReopensAsBytesWithTheCaretOnItsByteAndBack) {
  // Ten characters before the caret, two of them two bytes long in UTF-8, after a three-byte mark.
  const QString path = write(QStringLiteral("doc.txt"), QByteArray("\xEF\xBB\xBF") + QString::fromUtf16(u"ab\u00e9cd\u00fcefgh|rest\r\nline").toUtf8());
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->UseBOM());
  memo->SetTextCursor(10, 0, true);
  const auto toggle = [this] {
    form().ActionList()->UpdateAll();
    ASSERT_TRUE(form().ActionList()->Execute("ToggleHexViewAction"));
  };
  toggle();
  ASSERT_TRUE(memo->HexView());
  ASSERT_TRUE(memo->BinaryMode());
  EXPECT_EQ(memo->HexViewer().CaretOffset(), 3 + 12);
  EXPECT_EQ(memo->HexViewer().CharValueAtCursor(), '|');
  toggle();
  EXPECT_FALSE(memo->HexView());
  EXPECT_FALSE(memo->BinaryMode());
  EXPECT_EQ(std::make_pair(memo->CurX(), memo->CurY()), std::make_pair(10, 0));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"ab\u00e9cd\u00fcefgh|rest\r\nline");
}

TEST_F(MainFormHexViewTest, InsertFilePutsTheFileTextAtTheCaretOrNamesAMissingFile) {
  const QString path = write(QStringLiteral("doc.txt"), "one\ntwo\n");
  // UTF-16 with its mark: the inserted text is decoded, not copied as bytes.
  const QString part = write(QStringLiteral("part.txt"), QByteArray("\xFF\xFE") + QByteArray("x\0\xE9\0", 4));
  ASSERT_TRUE(form().OpenDocument(path, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  memo->SetTextCursor(1, 1, true);
  const auto insert = [this](const QString& chosen) {
    TOpenSaveDialog::OnDialogReady = [chosen](QFileDialog& dialog) {
      QTimer::singleShot(0, &dialog, [chosen, &dialog] {
        dialog.setDirectory(QFileInfo(chosen).absolutePath());
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(QFileInfo(chosen).fileName());
        static_cast<QDialog&>(dialog).accept();
      });
    };
    form().ActionList()->UpdateAll();
    EXPECT_TRUE(form().ActionList()->Execute("InsertFileAction"));
    TOpenSaveDialog::OnDialogReady = nullptr;
  };
  insert(part);
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"one\ntx\u00e9wo\n");
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('|')).toStdString();

  insert(file(QStringLiteral("missing.txt")));
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"one\ntx\u00e9wo\n");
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
  QDir().mkpath(file(QStringLiteral("folder")));
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  const int before = form().GetPageCount();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(file(QStringLiteral("folder"))), QUrl::fromLocalFile(b),
                QUrl::fromLocalFile(c)});
  QTabBar* bar = form().PageControl1->tabBar();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(bar, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(bar, &drop);
  const auto pathOf = [this](int tab) {
    const TQXMemo* memo = form().GetMemoControl(tab);
    return memo != nullptr ? QString::fromStdString(memo->FilePath()) : QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return pathOf(-1) == c; }, 5000)) << form().GetPageCount() << ' ' << pathOf(-1).toStdString();
  // An untouched empty document gives its tab to the first file.
  const int count = form().GetPageCount();
  ASSERT_GE(count, 3);
  EXPECT_LE(count, before + 3);
  EXPECT_EQ(pathOf(count - 3), a);
  EXPECT_EQ(pathOf(count - 2), b);
}

}  // namespace
