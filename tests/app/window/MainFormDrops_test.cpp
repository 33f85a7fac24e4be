// Files dropped on an editor of the real main window: with Alt held they go in as links at the
// editor's selection and nothing opens; without it they open as documents.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "../MainWindowFixture.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class MainFormDropsTest : public test::MainWindowFixture {
protected:
  /** A drag from outside the program over the editor's text, dropped with `keys` held. */
  static void dropOn(TQXMemo& memo, QMimeData& mime, Qt::KeyboardModifiers keys) {
    const QPoint at(40, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(memo.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(memo.viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(memo.viewport(), &drop);
  }
};

TEST_F(MainFormDropsTest, AltDropsLinksAtTheSelectionAndPlainDropsOpen) {
  const QString page = write(QStringLiteral("site/page.html"), "<p></p>\n");
  const QString notes = write(QStringLiteral("site/docs/notes.txt"), "N");
  const QString other = write(QStringLiteral("site/a b&c.txt"), "O");
  ASSERT_TRUE(form().OpenDocument(page, 0, false, false, false, false, {}, false));
  form().PageControl1Change();
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  memo->SetTextCursor(3, 0, true);
  const int pages = form().GetPageCount();

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(other)});
  dropOn(*memo, files, Qt::AltModifier);
  QCoreApplication::processEvents();
  // Relative to the document, escaped, one link a line; the selection (here the caret) takes them.
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(),
            u"<p><a href=\"docs/notes.txt\">notes.txt</a>\n<a href=\"a b&amp;c.txt\">a b&amp;c.txt</a></p>\n");
  EXPECT_EQ(form().GetPageCount(), pages);
  EXPECT_EQ(form().GetMemoControl(-1), memo);
  memo->Undo();
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"<p></p>\n");

  // Ctrl alone is no link drop: the files open, the last one active.
  dropOn(*memo, files, Qt::ControlModifier);
  const auto activePath = [this] {
    const TQXMemo* active = form().GetMemoControl(-1);
    return active != nullptr ? QString::fromStdString(active->FilePath()) : QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return activePath() == other; }, 5000)) << activePath().toStdString();
  EXPECT_EQ(form().GetPageCount(), pages + 2);
  EXPECT_EQ(memo->Lines().GetTextWithLinefeeds(), u"<p></p>\n");
}

}  // namespace
