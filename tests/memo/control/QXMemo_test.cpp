// The document editor: construction, defaults and destruction.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QRegion>

#include <string>

#include "../MemoTestSupport.h"
#include "memo/worker/BkThread.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class MemoTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(MemoTest, NewEditorHasOneEmptyRowAndAHaltedWorker) {
  TQXMemo memo;
  ASSERT_EQ(memo.Lines().Count(), 1);
  EXPECT_EQ(memo.Lines().Get(0), u"");
  EXPECT_FALSE(memo.Modified());
  ASSERT_NE(memo.BkThread(), nullptr);
  EXPECT_TRUE(memo.BkThread()->Started());
  EXPECT_TRUE(memo.HaltBkThread());
}

/** Collects the regions the viewport is asked to paint. */
class PaintRegions : public QObject {
public:
  QRegion Painted;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(MemoTest, InvalidateNodesRepaintsTheScreenRowsOfItsRowsBelowHiddenOnes) {
  TQXMemo memo;
  test::useTestFont(memo);
  memo.resize(400, 400);
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"row\n";
  memo.SetText(text);
  memo.SetAllowNodes(true);
  memo.SetRegionNodes(true);
  for (int r = 2; r <= 10; ++r) memo.Lines().SetHiddenLine(r, true);
  memo.show();
  ASSERT_TRUE(test::serveUntil([&memo] { return memo.isVisible(); }));
  memo.StopBackgroundThread(true);  // nothing else asks for paints meanwhile
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(memo.GetRowFromLine(12), 3);
  const int H = memo.CellSize().H;
  PaintRegions regions;
  memo.viewport()->installEventFilter(&regions);
  memo.InvalidateNodes(false, 12, 12);
  ASSERT_TRUE(test::serveUntil([&regions] { return !regions.Painted.isEmpty(); }));
  memo.viewport()->removeEventFilter(&regions);
  // Only the gutter's part: the caret may blink meanwhile.
  const QRect strip = regions.Painted.intersected(QRect(0, 0, memo.GutterWidth() - 1, memo.viewport()->height())).boundingRect();
  EXPECT_EQ(strip.top(), 3 * H + 1);
  EXPECT_LE(strip.bottom(), 4 * H + 2);  // one row and the pixel row below it
}

}  // namespace
}  // namespace wexo
