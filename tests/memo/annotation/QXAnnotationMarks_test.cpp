// The annotation bar's arithmetic without widgets: the mark area for panels of every height
// (down to panels too low for any mark), the row at a height and back, and the per-pixel marks
// a document's rows leave: change runs, bookmarks and search hits.
#include <gtest/gtest.h>

#include <string>

#include "memo/annotation/QXAnnotationMarks.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

TEST(AnnotationGeometry, MarkAreaFollowsPanelRowsAndScrollBar) {
  struct Case {
    const char* name;
    TAnnotationLayoutInput in;
    int top, bottom, rows;
  };
  const Case cases[] = {
      // Without a scroll bar: 20 pixels off the top, 40 off the bottom.
      {"plain", {400, 1000, 30, false, false, 30, 400}, 20, 360, 1000},
      // A document shorter than the window spreads over the visible rows.
      {"short document", {400, 10, 30, false, false, 30, 400}, 20, 360, 30},
      // With a scroll bar: floor(360 - 30 × 0.1 / 100 × 380) = floor(348.6).
      {"scroll bar", {400, 100, 30, true, false, 30, 400}, 20, 348, 100},
      // Greedy scrolling: floor(360 - 30 × 0.5 / 100 × 500) = 285.
      {"greedy", {400, 100, 30, true, true, 30, 500}, 20, 285, 100},
      // Too low for its margins: an empty area, never a negative one.
      {"30 px", {30, 100, 2, false, false, 2, 30}, 20, 20, 100},
      {"59 px", {59, 100, 3, false, false, 3, 59}, 20, 20, 100},
      {"60 px", {60, 100, 3, false, false, 3, 60}, 20, 20, 100},
      {"61 px", {61, 100, 3, false, false, 3, 61}, 20, 21, 100},
      {"greedy, tiny", {61, 10, 3, true, true, 3, 61}, 20, 20, 10},
      {"no rows", {400, 0, 0, true, false, 0, 400}, 20, 360, 0},
  };
  for (const Case& c : cases) {
    const TAnnotationGeometry g = TAnnotationGeometry::From(c.in);
    EXPECT_EQ(g.Top, c.top) << c.name;
    EXPECT_EQ(g.Bottom, c.bottom) << c.name;
    EXPECT_EQ(g.Rows, c.rows) << c.name;
    EXPECT_EQ(g.Drawable(), c.bottom > c.top && c.rows > 0) << c.name;
  }
}

TEST(AnnotationGeometry, RowsMapToHeightsAndBack) {
  const TAnnotationGeometry tall{20, 320, 1000};   // 0.3 pixels a row
  const TAnnotationGeometry sparse{20, 320, 30};   // 10 pixels a row
  EXPECT_EQ(tall.RowY(0), 20);
  EXPECT_EQ(tall.RowY(999), 20 + 999 * 300 / 1000);
  EXPECT_EQ(tall.RowY(1000), 320);
  EXPECT_EQ(sparse.RowY(3), 50);
  // A click at a row's height finds that row when rows are higher than a pixel, and a row
  // that lands on that pixel otherwise.
  for (int row = 0; row < 30; ++row) EXPECT_EQ(sparse.RowAt(sparse.RowY(row)), row);
  // Several rows share a pixel: a click there finds the last row that starts at or above it.
  for (int y = 20; y < 320; ++y) {
    const int row = tall.RowAt(y);
    EXPECT_LE(tall.RowY(row), y) << y;
    EXPECT_GE(tall.RowY(row + 1), y) << y;
  }
  EXPECT_EQ(tall.RowAt(31), 36);  // floor(11 × 1000 / 300); row 36 starts at 30, row 37 at 31
  // Above the area (the first 20 pixels) is row 0.
  EXPECT_EQ(sparse.RowAt(0), 0);
  EXPECT_EQ(sparse.RowAt(19), 0);
  EXPECT_EQ(sparse.RowAt(-5), 0);
  // Hundreds of millions of rows: the products do not overflow.
  const TAnnotationGeometry huge{20, 2020, 400'000'000};
  EXPECT_EQ(huge.RowY(399'999'999), 20 + static_cast<int>(399'999'999LL * 2000 / 400'000'000));
  EXPECT_EQ(huge.RowAt(2019), static_cast<int>(1999LL * 400'000'000 / 2000));
}

TEST(AnnotationGeometry, PanelTooLowForMarksMapsEveryClickToTheFirstRow) {
  for (const int height : {0, 1, 30, 59, 60}) {
    const TAnnotationGeometry g = TAnnotationGeometry::From({height, 500, 2, false, false, 2, height});
    EXPECT_FALSE(g.Drawable()) << height;
    for (const int y : {-1, 0, 10, 20, 29, 59, 100}) EXPECT_EQ(g.RowAt(y), 0) << height << " y " << y;
    EXPECT_EQ(g.RowY(300), g.Top) << height;
  }
}

/** A store of `rows` rows; the marks are set by the tests. */
class AnnotationMarksTest : public ::testing::Test {
protected:
  void Rows(int count) {
    for (int i = 0; i < count; ++i) Store.Add(u"row");
  }
  TAttribute& Row(int row) { return *Store.GetMutableLineAttribute(row); }

  TQXMemoStrings Store;
  TAnnotationMarkCache Cache;
};

TEST_F(AnnotationMarksTest, ChangeRunsReachTwoPixelsPastTheRowThatEndsThem) {
  Rows(30);
  const TAnnotationGeometry g{20, 320, 30};  // row r at 20 + 10 r
  Row(3).SetChanged(true);
  Row(4).SetChanged(true);
  Row(5).SetChangeSaved(true);  // a saved row ends the changed run and starts its own
  Row(9).SetChanged(true);
  Row(9).SetChangeSaved(true);  // saved wins over changed
  Row(29).SetChanged(true);     // the last row: its run ends with the document
  Cache.Rebuild(Store, g);
  ASSERT_EQ(Cache.PixelRows(), 300 + 3);
  const auto at = [&](int y) { return Cache.ChangeAt(y - g.Top); };
  EXPECT_EQ(at(49), TAnnotationChange::None);
  EXPECT_EQ(at(50), TAnnotationChange::Changed);
  EXPECT_EQ(at(69), TAnnotationChange::Changed);
  EXPECT_EQ(at(70), TAnnotationChange::Saved);  // the saved run paints over the reach
  EXPECT_EQ(at(81), TAnnotationChange::Saved);  // ends at row 6: y 80 + 2
  EXPECT_EQ(at(82), TAnnotationChange::None);
  EXPECT_EQ(at(110), TAnnotationChange::Saved);
  EXPECT_EQ(at(121), TAnnotationChange::Saved);
  EXPECT_EQ(at(122), TAnnotationChange::None);
  EXPECT_EQ(at(309), TAnnotationChange::None);
  EXPECT_EQ(at(310), TAnnotationChange::Changed);
  EXPECT_EQ(at(321), TAnnotationChange::Changed);  // y(30) + 2, below the area
  EXPECT_EQ(at(322), TAnnotationChange::None);
}

TEST_F(AnnotationMarksTest, BookmarksLineMarksAndHitsMarkThreePixelRows) {
  Rows(30);
  const TAnnotationGeometry g{20, 320, 30};
  Row(2).Bookmark = 0;  // bookmark 0 is a bookmark
  Row(4).SetLinemark(true);
  Row(6).FindId = 3;
  Row(8).Bookmark = 5;
  Row(8).FindId = 1;    // both on one row
  Row(10).FindId = -1;  // no hit
  Cache.Rebuild(Store, g);
  const auto flags = [&](int y) { return Cache.FlagsAt(y - g.Top); };
  for (const int y : {40, 41, 42, 60, 61, 62}) EXPECT_EQ(flags(y), arfBookmark) << y;
  for (const int y : {39, 43, 59, 63}) EXPECT_EQ(flags(y), 0) << y;
  for (const int y : {80, 81, 82}) EXPECT_EQ(flags(y), arfSearchHit) << y;
  for (const int y : {100, 101, 102}) EXPECT_EQ(flags(y), arfBookmark | arfSearchHit) << y;
  EXPECT_EQ(flags(120), 0);
}

TEST_F(AnnotationMarksTest, DenseDocumentsShareEachPixelAmongItsRows) {
  Rows(10'000);
  const TAnnotationGeometry g{20, 120, 10'000};  // 100 rows a pixel
  Row(5'050).SetChanged(true);                   // pixel 50
  Row(9'999).SetLinemark(true);                  // pixel 99 (reaches 101)
  Cache.Rebuild(Store, g);
  EXPECT_EQ(Cache.ChangeAt(49), TAnnotationChange::None);
  EXPECT_EQ(Cache.ChangeAt(50), TAnnotationChange::Changed);
  EXPECT_EQ(Cache.ChangeAt(51), TAnnotationChange::Changed);  // ends at row 5051, same pixel, + 2
  EXPECT_EQ(Cache.ChangeAt(52), TAnnotationChange::None);
  EXPECT_EQ(Cache.FlagsAt(99), arfBookmark);
  EXPECT_EQ(Cache.FlagsAt(101), arfBookmark);
  EXPECT_EQ(Cache.FlagsAt(102), 0);
}

TEST_F(AnnotationMarksTest, ARowDiffersOnlyWhenItsMarksChanged) {
  Rows(30);
  Row(3).SetChanged(true);
  Row(5).Bookmark = 2;
  Cache.Rebuild(Store, TAnnotationGeometry{20, 320, 30});
  for (int row = 0; row < 30; ++row) EXPECT_FALSE(Cache.RowDiffers(Store, row)) << row;
  Row(3).SetChanged(true);   // edited again: still a changed row
  Row(7).Indent = 4;         // an attribute of its own, without marks
  EXPECT_FALSE(Cache.RowDiffers(Store, 3));
  EXPECT_FALSE(Cache.RowDiffers(Store, 7));
  Row(3).SetChangeSaved(true);
  Row(5).Bookmark = -1;
  Row(9).FindId = 1;
  for (const int row : {3, 5, 9}) EXPECT_TRUE(Cache.RowDiffers(Store, row)) << row;
  // Rows the cache never saw.
  EXPECT_TRUE(Cache.RowDiffers(Store, 30));
  EXPECT_TRUE(Cache.RowDiffers(Store, -1));
}

TEST_F(AnnotationMarksTest, AnAreaWithoutHeightHoldsNoMarks) {
  Rows(100);
  Row(0).SetChanged(true);
  Row(1).Bookmark = 1;
  Cache.Rebuild(Store, TAnnotationGeometry{20, 20, 100});
  EXPECT_TRUE(Cache.Empty());
  EXPECT_EQ(Cache.ChangeAt(0), TAnnotationChange::None);
  EXPECT_EQ(Cache.FlagsAt(0), 0);
}

}  // namespace
}  // namespace wexo
