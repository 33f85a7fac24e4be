// Moving a number of visible rows down or up over hidden (folded) rows: the documented cases,
// and the walks compared with a row-by-row model on random fold patterns across block edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "LineStoreTestHost.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

namespace {

class FoldingHost : public LineStoreTestHost {
public:
  bool allowNodes = true;
  bool regionNodes = true;
  [[nodiscard]] bool AllowNodes() const override { return allowNodes; }
  [[nodiscard]] bool RegionNodes() const override { return regionNodes; }
};

/** The row-by-row walks. */
int ModelNext(const TQXMemoStrings& store, int from, int line) {
  if (line <= from) return line;
  const int count = store.Count();
  long long r = static_cast<long long>(from) + 1;
  const long long steps = static_cast<long long>(line) - from;
  for (long long k = 1; k <= steps; ++k) {
    while (r >= 0 && r < count && store.GetHiddenLine(static_cast<int>(r))) ++r;
    if (r >= count) break;
    if (k < steps) ++r;
  }
  return static_cast<int>(std::min<long long>(r, count - 1));
}

int ModelPrev(const TQXMemoStrings& store, int from, int line) {
  if (line >= from) return line;
  long long r = static_cast<long long>(from) - 1;
  const long long steps = static_cast<long long>(from) - line;
  for (long long k = 1; k <= steps; ++k) {
    while (r > 0 && store.GetHiddenLine(static_cast<int>(r))) --r;
    if (r <= 0) break;
    if (k < steps) --r;
  }
  return static_cast<int>(std::max<long long>(r, 0));
}

class VisibleRows : public ::testing::Test {
protected:
  FoldingHost host;
  TQXMemoStrings store{&host, TinyStorage()};

  void Rows(int n) {
    for (int i = 0; i < n; ++i) store.DoAdd(u"row");
  }
  void Hide(int first, int last) {
    for (int i = first; i <= last; ++i) store.SetHiddenLine(i, true);
  }
};

}  // namespace

TEST_F(VisibleRows, WithoutHiddenRowsTheWalksAreArithmetic) {
  Rows(20);
  struct Case {
    int from;
    int line;
    int next;
    int prev;
  };
  const Case cases[] = {{5, 8, 8, 8}, {5, 5, 5, 5}, {5, 2, 2, 2}, {5, 40, 19, 40}, {5, -3, -3, 0}, {-4, 3, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetNextVisibleLine(c.from, c.line), c.next) << c.from << "->" << c.line;
    EXPECT_EQ(store.GetPrevVisibleLine(c.from, c.line), c.prev) << c.from << "->" << c.line;
  }
}

TEST_F(VisibleRows, FromAClosedHeadOneRowDownIsTheFirstRowAfterTheBlock) {
  Rows(30);
  Hide(6, 14);  // head 5, body 6..14
  EXPECT_EQ(store.GetNextVisibleLine(5, 6), 15);
  EXPECT_EQ(store.GetNextVisibleLine(4, 6), 15);   // two visible rows: 5, then 15
  EXPECT_EQ(store.GetNextVisibleLine(5, 8), 17);
  EXPECT_EQ(store.GetPrevVisibleLine(15, 14), 5);  // up from below the block lands on the head
  EXPECT_EQ(store.GetPrevVisibleLine(16, 14), 5);
  EXPECT_EQ(store.GetPrevVisibleLine(17, 13), 4);
  EXPECT_EQ(store.GetNextVisibleLine(20, 500), 29);  // beyond the end: the last row
  EXPECT_EQ(store.GetPrevVisibleLine(20, -500), 0);
}

TEST_F(VisibleRows, HiddenRowsAtTheEndAndAtTheTop) {
  Rows(12);
  Hide(9, 11);
  EXPECT_EQ(store.GetNextVisibleLine(8, 9), 11);  // the walk runs off the end: the last row
  Hide(0, 2);
  EXPECT_EQ(store.GetPrevVisibleLine(4, 3), 3);
  EXPECT_EQ(store.GetPrevVisibleLine(4, 2), 0);   // row 0 ends the walk
  EXPECT_EQ(store.GetNextVisibleLine(-1, 0), 3);  // the first visible row
}

TEST_F(VisibleRows, FoldingOffAndTheHexViewLeaveTheRowsAlone) {
  Rows(10);
  Hide(3, 6);
  host.regionNodes = false;
  EXPECT_EQ(store.GetNextVisibleLine(2, 4), 4);
  EXPECT_EQ(store.GetNextVisibleLine(2, 40), 9);
  EXPECT_EQ(store.GetPrevVisibleLine(7, 5), 5);
  EXPECT_EQ(store.GetPrevVisibleLine(7, -5), 0);
  host.regionNodes = true;
  host.hexView = true;
  EXPECT_EQ(store.GetNextVisibleLine(2, 40), 40);
  EXPECT_EQ(store.GetPrevVisibleLine(7, -5), -5);
  host.hexView = false;
  EXPECT_EQ(store.GetNextVisibleLine(2, 4), 8);
  EXPECT_EQ(store.GetPrevVisibleLine(7, 5), 1);
}

TEST_F(VisibleRows, TheWalksAgreeWithARowByRowWalk) {
  std::mt19937 random(5);
  for (int doc = 0; doc < 40; ++doc) {
    store.Clear();
    const int count = 1 + static_cast<int>(random() % 60);
    Rows(count);
    // Folded stretches of random length, sometimes none, sometimes whole blocks.
    const int folds = static_cast<int>(random() % 6);
    for (int f = 0; f < folds; ++f) {
      const int first = static_cast<int>(random() % static_cast<unsigned>(count));
      Hide(first, std::min(count - 1, first + static_cast<int>(random() % 12)));
    }
    for (int q = 0; q < 200; ++q) {
      const int from = static_cast<int>(random() % static_cast<unsigned>(count + 10)) - 5;
      const int line = from + static_cast<int>(random() % 41) - 20;
      ASSERT_EQ(store.GetNextVisibleLine(from, line, true), ModelNext(store, from, line))
          << "doc " << doc << " " << from << "->" << line;
      ASSERT_EQ(store.GetPrevVisibleLine(from, line, true), ModelPrev(store, from, line))
          << "doc " << doc << " " << from << "->" << line;
    }
  }
}

// The skip over plain rows stops at the first hidden row or row with an attribute object of its
// own, across block edges, and at Last + 1 when the range has none (clamped to the store).
TEST_F(VisibleRows, TheNextHiddenOrAttributedRowAgreesWithARowByRowLook) {
  std::mt19937 random(11);
  for (int doc = 0; doc < 20; ++doc) {
    store.Clear();
    const int n = 1 + static_cast<int>(random() % 300);
    Rows(n);
    for (int marks = static_cast<int>(random() % 6); marks > 0; --marks) {
      const int row = static_cast<int>(random() % static_cast<unsigned>(n));
      if (random() % 2 == 0) store.SetHiddenLine(row, true);
      else store.GetMutableLineAttribute(row)->Bookmark = 2;
    }
    for (int probe = 0; probe < 60; ++probe) {
      const int first = static_cast<int>(random() % static_cast<unsigned>(n + 4)) - 2;
      const int last = first + static_cast<int>(random() % static_cast<unsigned>(n + 4)) - 2;
      const int lo = std::max(first, 0), hi = std::min(last, n - 1);
      int expected = hi + 1;
      for (int r = lo; r <= hi; ++r) {
        if (store.GetHiddenLine(r) || store.HasOwnLineAttribute(r)) {
          expected = r;
          break;
        }
      }
      ASSERT_EQ(store.NextHiddenOrOwnAttributeRow(first, last), expected) << "doc " << doc << " " << first << ".." << last;
    }
  }
}
