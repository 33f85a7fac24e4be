// The document map: its font by width, its proportional scrolling, the scroll a click asks for
// (no division by zero with a large font and page), and the strip beside a real editor.
#include "memo/docmap/QXDocumentMap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using docmap::TMapBar;

TEST(DocumentMapMetrics, FontHeightByWidth) {
  const std::vector<std::pair<int, int>> widths = {{100, 1}, {170, 1}, {171, 4}, {210, 4}, {250, 5}, {290, 6}, {350, 7}, {500, 8}};
  for (const auto& [width, height] : widths) EXPECT_EQ(docmap::MapFontHeight(0, width, 96), height) << width;
  EXPECT_EQ(docmap::MapFontHeight(12, 100, 96), 12);
  EXPECT_EQ(docmap::MapFontHeight(0, 300, 192), 1);  // at 200 % the widths double: 300 px is the narrowest band
  EXPECT_EQ(docmap::MapFontHeight(0, 360, 192), 8);  // ... and the heights too
}

TEST(DocumentMapMetrics, TheMapScrollsInProportion) {
  // A document that fits shows from its first row.
  EXPECT_EQ(docmap::MapTopLine(TMapBar{50, 40, 5}, 900, 1), 0);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{500, 40, 100}, 900, 1), 0);
  // 10 000 rows, 40 in view, 900 map rows: the last top is 10 000 + 20 - 900.
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 0}, 900, 1), 0);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 9980}, 900, 1), 9120);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 4990}, 900, 1), 4560);
}

TEST(DocumentMapMetrics, ClicksScrollWithoutDividingByZero) {
  // The click's place over the track maps to the whole document.
  // Half a frame is 20.5 rows: (460 - 20.5) x 10 000 / 859 = 5116.4.
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10000, 40, 0}, 460, 900, 1, 0), 5116);
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10000, 40, 116}, 460, 900, 1, 0), 5000);
  // A large map font and a large page: the track is gone; the click goes by the frame.
  for (const int page : {100, 200, 1000}) {
    const int n = docmap::ScrollRowsForMapY(TMapBar{1000, page, 10}, 300, 900, 20, 0);
    EXPECT_GT(n, -2000) << page;
    EXPECT_LT(n, 2000) << page;
  }
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10, 5, 0}, 40, 900, 8, 0), 2);  // 40 / 8 - 2.5 = 2.5: floor 2
}

class DocumentMapWidget : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  /** FMemo shown at 800 x 400 with `rows` and its map; null when the map did not come. */
  TQXDocumentMap* ShowWithMap(const std::vector<std::u16string>& rows) {
    test::PlainEditor(FMemo);
    test::useTestFont(FMemo);
    FMemo.resize(800, 400);
    test::LoadRows(FMemo, rows);
    FMemo.show();
    if (!QTest::qWaitForWindowExposed(&FMemo)) return nullptr;
    FMemo.SetShowDocumentMap(true);
    QCoreApplication::processEvents();
    return FMemo.DocumentMap();
  }
  TQXMemo FMemo;
};

TEST_F(DocumentMapWidget, StripFramesTheViewAndAClickScrolls) {
  TQXMemo& memo = FMemo;
  std::vector<std::u16string> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back(std::u16string(static_cast<std::size_t>(i % 60), u'x') + u" word");
  TQXDocumentMap* map = ShowWithMap(rows);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->isVisible());
  EXPECT_GE(map->width(), 100);
  EXPECT_EQ(map->geometry().right(), memo.viewport()->geometry().right());
  const QImage image = map->grab().toImage();
  EXPECT_EQ(map->TopLine(), 0);
  // Rows drawn: the strip is not one colour.
  EXPECT_NE(image.pixelColor(20, 2), image.pixelColor(map->width() - 5, image.height() - 3));

  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, map->height() - 5));
  EXPECT_GT(memo.TopLine(), 1000);
  map->repaint();
  EXPECT_GT(map->TopLine(), 0);
  // Resting on the map shows the text around the row under the pointer.
  map->UpdateDocumentMapPreview(100);
  ASSERT_NE(map->Preview(), nullptr);
  EXPECT_TRUE(map->Preview()->isVisible());
  EXPECT_EQ(map->Preview()->CurrentLine(), map->TopLine() + 100 / map->LineHeight());
  EXPECT_LE(map->Preview()->geometry().right(), map->mapToGlobal(QPoint(0, 0)).x() + 2);
  if (const char* folder = std::getenv("WEXO_SHOT_DIR")) {
    memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/docmap.png"));
    map->Preview()->grab().save(QString::fromUtf8(folder) + QStringLiteral("/docmap_preview.png"));
  }
  map->HideDocumentMapPreview();
  EXPECT_FALSE(map->Preview()->isVisible());
  // The hex view hides the map; switching it off brings it back.
  memo.SetHexView(true);
  EXPECT_FALSE(map->isVisible());
  memo.SetHexView(false);
  EXPECT_TRUE(map->isVisible());
  memo.SetShowDocumentMap(false);
  EXPECT_FALSE(map->isVisible());
}

// Typing repaints the editor's row, and with it the strip above that row's end: the map shows
// its kept picture then, and draws the edit once typing pauses.
TEST_F(DocumentMapWidget, AnEditShowsInTheMapOnceTypingPauses) {
  TQXMemo& memo = FMemo;
  TQXDocumentMap* map = ShowWithMap(std::vector<std::u16string>(200, u"x word"));
  ASSERT_NE(map, nullptr);
  const QImage before = map->grab().toImage();
  memo.SetTextCursor(0, 0, true);
  for (int i = 0; i < 40; ++i) memo.InsertChar(u'W');
  QCoreApplication::processEvents();
  EXPECT_EQ(map->grab().toImage(), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return map->grab().toImage() != before; }, 3000));
  // A scroll moves the frame at once.
  const QImage typed = map->grab().toImage();
  memo.SetTopLine(100);
  QCoreApplication::processEvents();
  EXPECT_NE(map->grab().toImage(), typed);
}

}  // namespace
}  // namespace wexo
