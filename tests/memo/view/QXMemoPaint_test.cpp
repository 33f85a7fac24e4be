// An editor over a loaded file, grabbed offscreen: its background shows in the configured colour
// (the gutter paints its own strip at the left).
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class MemoPaintTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

QImage Grab(TQXMemo& memo) {
  memo.show();
  QCoreApplication::processEvents();
  return memo.viewport()->grab().toImage();
}

// Probed away from the caret's row, which has a background of its own.
TEST_F(MemoPaintTest, TheBackgroundOfALoadedFileIsPaintedInTheConfiguredColour) {
  test::TemporaryFolder folder;
  const std::string path = folder / "text.txt";
  {
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 100; ++i) file << "line " << i << "\r\n";
  }
  TQXMemo memo;
  memo.resize(300, 200);
  memo.SetHighlightLine(false);  // the caret's row would show the current-line colour
  memo.Lines().LoadFromFile(path);
  ASSERT_EQ(memo.Lines().Count(), 101);

  const QImage white = Grab(memo);
  ASSERT_FALSE(white.isNull());
  for (const QPoint point : {QPoint(white.width() - 1, white.height() / 3), QPoint(white.width() / 2, white.height() / 2), QPoint(white.width() - 1, white.height() - 1)})
    EXPECT_EQ(white.pixelColor(point), QColor(255, 255, 255)) << point.x() << "," << point.y();

  memo.SetBkColor(colors::RGB(30, 60, 90));
  const QImage coloured = Grab(memo);
  for (const QPoint point : {QPoint(coloured.width() - 1, coloured.height() / 3), QPoint(coloured.width() / 2, coloured.height() / 2), QPoint(coloured.width() - 1, coloured.height() - 1)})
    EXPECT_EQ(coloured.pixelColor(point), QColor(30, 60, 90)) << point.x() << "," << point.y();
}

TEST_F(MemoPaintTest, AClosingEditorPaintsNothing) {
  TQXMemo memo;
  memo.resize(200, 100);
  memo.SetBkColor(colors::RGB(200, 10, 10));
  memo.StopTimersAndThreads(false);
  memo.Invalidate();  // returns at once
  EXPECT_TRUE(memo.Closing());
  EXPECT_FALSE(memo.IsValid());
}

// The caret's row has a background of its own; the rows below the document keep the editor's.
TEST_F(MemoPaintTest, BelowTheCaretsRowTheBackgroundIsTheEditors) {
  TQXMemo memo;
  memo.resize(400, 300);
  memo.SetHighlightLine(true);
  memo.SetBkColor(colors::RGB(255, 255, 255));
  const QImage image = Grab(memo);
  ASSERT_EQ(memo.Lines().Count(), 1);
  const int H = memo.CellSize().H;
  EXPECT_NE(image.pixelColor(200, H / 2), QColor(255, 255, 255)) << "the caret's row";
  for (const int y : {H + 1, 3 * H, image.height() - 2})
    EXPECT_EQ(image.pixelColor(200, y), QColor(255, 255, 255)) << y;
}

// Preparing the first paint ahead (fonts, fallback fonts, buffers at the window's size) changes
// nothing a user sees, also for text beyond Latin-1.
TEST_F(MemoPaintTest, APreparedFirstPaintShowsWhatAnUnpreparedOneShows) {
  const auto paint = [](bool prepared) {
    QWidget window;
    window.resize(420, 260);
    auto* memo = new TQXMemo(&window);
    memo->setGeometry(10, 10, 380, 220);
    test::useTestFont(*memo);
    memo->Lines().SetTextStr(u"plain line\r\n\u00E9t\u00E9 \u00A9\r\n\u0434\u0430\u043D\u043D\u044B\u0435 \u6587\u5B57\r\n\tend");
    if (prepared) memo->PrepareFirstPaint();
    window.show();
    QCoreApplication::processEvents();
    return memo->viewport()->grab().toImage();
  };
  const QImage plain = paint(false);
  const QImage prepared = paint(true);
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(prepared == plain);
}

}  // namespace
}  // namespace wexo
