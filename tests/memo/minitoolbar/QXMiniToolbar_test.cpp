// The mini toolbar: shown over a fresh mouse selection where the edges allow, never after a
// right-button release or without a selection, closed by a key or a click in the editor.
#include "memo/minitoolbar/QXMiniToolbar.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include <cstdlib>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class MiniToolbar : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    test::useTestFont(memo);
    memo.resize(700, 300);
    test::LoadRows(memo, {u"alpha beta gamma", u"delta"});
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    memo.SetShowMiniToolbar(true);
  }
  TQXMemo memo;
};

TEST_F(MiniToolbar, ShowsAboveTheSelectionInsideTheEdges) {
  memo.SetSelection(0, 0, 5, 0);
  TMiniToolbar::AfterMouseUp(memo, Qt::RightButton, 200, 150);
  EXPECT_EQ(TMiniToolbar::Shown(memo), nullptr);
  TMiniToolbar::AfterMouseUp(memo, Qt::LeftButton, 200, 150);
  TMiniToolbar* toolbar = TMiniToolbar::Shown(memo);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->findChildren<QToolButton*>().size(), 12);
  const int h = toolbar->height();
  EXPECT_EQ(toolbar->pos(), QPoint(200, 150 - h - h / 2));
  EXPECT_EQ(toolbar->CloseInterval(), 2000);
  if (const char* folder = std::getenv("WEXO_SHOT_DIR")) memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/minitoolbar.png"));
  // Near the top: below the pointer; at the right edge: two pixels inside; left of the gutter: past it.
  TMiniToolbar::AfterMouseUp(memo, Qt::LeftButton, 690, 10);
  EXPECT_EQ(toolbar->pos(), QPoint(memo.width() - toolbar->width() - 2, 10 + h / 2));
  TMiniToolbar::AfterMouseUp(memo, Qt::LeftButton, 0, 200);
  EXPECT_EQ(toolbar->x(), memo.GutterWidth() + 5);
  // A key closes it.
  QTest::keyClick(&memo, Qt::Key_Right);
  EXPECT_EQ(TMiniToolbar::Shown(memo), nullptr);
}

TEST_F(MiniToolbar, NeedsASelectionAndTheSetting) {
  memo.SetTextCursor(2, 0, true);
  TMiniToolbar::AfterMouseUp(memo, Qt::LeftButton, 200, 150);
  EXPECT_EQ(TMiniToolbar::Shown(memo), nullptr);
  memo.SetSelection(0, 0, 5, 0);
  memo.SetShowMiniToolbar(false);
  TMiniToolbar::AfterMouseUp(memo, Qt::LeftButton, 200, 150);
  EXPECT_EQ(TMiniToolbar::Shown(memo), nullptr);
  // A real drag selection shows it; a click in the editor closes it.
  memo.SetShowMiniToolbar(true);
  const int y = 5;
  const int x0 = memo.GutterWidth() + 2;
  QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, QPoint(x0, y));
  QTest::mouseMove(memo.viewport(), QPoint(x0 + 60, y));
  QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(x0 + 60, y));
  ASSERT_TRUE(memo.CanCopy());
  EXPECT_NE(TMiniToolbar::Shown(memo), nullptr);
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(x0 + 20, y + 20));
  EXPECT_EQ(TMiniToolbar::Shown(memo), nullptr);
}

}  // namespace
}  // namespace wexo
