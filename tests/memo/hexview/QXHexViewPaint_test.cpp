// The hex view on screen: the ruler, addresses, digits and glyphs where the layout puts them, the
// selection in both areas; the image is saved to WEXO_SHOT_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/qt/Colors.h"

namespace wexo {
namespace {

class HexViewPaint : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

void saveShot(const QImage& image, const char* name) {
  if (const char* folder = std::getenv("WEXO_SHOT_DIR")) image.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

/** 4096 bytes (i * 7 mod 256) in the hex view of a shown 900 x 400 editor. */
void showBytesInHex(TQXMemo& memo) {
  test::PlainEditor(memo);
  test::useTestFont(memo);
  memo.SetBinaryMode(true);
  std::u16string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char16_t>((i * 7) & 0xFF);
  test::LoadRows(memo, {bytes});
  memo.resize(900, 400);
  memo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  memo.SetHexView(true);
}

TEST_F(HexViewPaint, RowsRulerSelectionAndScrolling) {
  TQXMemo memo;
  ASSERT_NO_FATAL_FAILURE(showBytesInHex(memo));
  TQXHexView& hex = memo.HexViewer();
  hex.HexGotoAddress(0x21, false);
  hex.HexGotoAddress(0x45, true);
  const QImage image = memo.viewport()->grab().toImage();
  saveShot(image, "hexview.png");
  const QSize cell = hex.CellSize();
  ASSERT_GT(cell.width(), 0);
  // The selection's background in the hex area's third row (0x20 ..) and not in the first.
  const QColor sel = platform::qt::toQColor(platform::qt::colorToRGB(memo.SelBkColor()));
  const int rowY = hex.RulerHeight() + 2 * cell.height() + cell.height() / 2;
  const int hexX = 10 * cell.width() + 5 * 3 * cell.width() + cell.width() / 2;  // unit 5 of the row
  EXPECT_EQ(image.pixelColor(hexX - 1, rowY - cell.height() / 2 + 1), sel) << hexX << ',' << rowY;
  EXPECT_NE(image.pixelColor(hexX, hex.RulerHeight() + cell.height() / 2 - 3), sel);
  // The bar covers the hex rows; a wheel step moves three rows; Ctrl+End shows the last row.
  EXPECT_EQ(hex.RowCount(), 4096 / 16 + 1);
  hex.Wheel(3);
  EXPECT_EQ(hex.TopRow(), 3);
  QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(hex.CaretOffset(), 4096);
  EXPECT_GE(hex.TopRow() + hex.RowsInView(), hex.RowCount());
  // A click in the text area puts the caret there.
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, {},
                    QPoint(10 * cell.width() + (3 * 16 - 1 + 2) * cell.width() + 4 * cell.width() + 2,
                           hex.RulerHeight() + cell.height() / 2));
  EXPECT_TRUE(hex.AnsiActive());
  EXPECT_EQ(hex.CaretOffset(), hex.TopRow() * 16 + 4);
}

// A typed byte builds and draws again only the rows it reaches (its own row, or every row from it
// on when a unit is inserted); the kept rows and the drawn one together equal a full repaint.
TEST_F(HexViewPaint, TypedByteRedrawsOnlyTheRowsItReaches) {
  struct Case {
    bool overwrite;
    const char* name;
  };
  for (const Case c : {Case{true, "overwrite"}, Case{false, "insert"}}) {
    SCOPED_TRACE(c.name);
    TQXMemo memo;
    ASSERT_NO_FATAL_FAILURE(showBytesInHex(memo));
    memo.SetOverwrite(c.overwrite);
    TQXHexView& hex = memo.HexViewer();
    hex.SetActiveArea(true);
    hex.HexGotoAddress(0x35, false);
    static_cast<void>(memo.viewport()->grab());
    const int rowsInView = hex.RowsInView();
    ASSERT_GT(rowsInView, 8);
    QTest::keyClicks(&memo, QStringLiteral("4A"));
    EXPECT_EQ(hex.CaretOffset(), 0x36);
    const QImage kept = memo.viewport()->grab().toImage();
    std::vector<std::int64_t> expected{3};
    if (!c.overwrite)
      for (std::int64_t row = 4; row <= rowsInView; ++row) expected.push_back(row);
    EXPECT_EQ(hex.RowsBuiltByLastPaint(), expected);
    EXPECT_EQ(hex.UnitCount(), c.overwrite ? 4096 : 4097);
    // The typed unit, and the one after it (shifted or kept).
    hex.HexGotoAddress(0x35, false);
    EXPECT_EQ(hex.CharValueAtCursor(), 0x4A);
    hex.HexGotoAddress(0x36, false);
    EXPECT_EQ(hex.CharValueAtCursor(), c.overwrite ? (0x36 * 7) & 0xFF : (0x35 * 7) & 0xFF);
    // Moves on the kept rows build nothing new.
    hex.HexGotoAddress(0x36, false);
    static_cast<void>(memo.viewport()->grab());
    EXPECT_TRUE(hex.RowsBuiltByLastPaint().empty());
    // The same picture drawn from nothing.
    hex.InvalidateAllRows();
    const QImage full = memo.viewport()->grab().toImage();
    EXPECT_EQ(static_cast<int>(hex.RowsBuiltByLastPaint().size()), rowsInView + 1);
    EXPECT_TRUE(kept == full);
    saveShot(kept, c.overwrite ? "hexview-typed-overwrite.png" : "hexview-typed-insert.png");
    // Undo changes the document behind the view's back: its picture follows.
    for (int step = 0; step < 8 && memo.CanUndo(); ++step) {
      memo.Undo();
      const QImage undone = memo.viewport()->grab().toImage();
      hex.InvalidateAllRows();
      EXPECT_TRUE(undone == memo.viewport()->grab().toImage()) << step;
    }
    EXPECT_EQ(hex.UnitCount(), 4096);
    hex.HexGotoAddress(0x35, false);
    EXPECT_EQ(hex.CharValueAtCursor(), (0x35 * 7) & 0xFF);
  }
}

}  // namespace
}  // namespace wexo
