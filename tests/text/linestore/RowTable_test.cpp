// The row table's plain appends written straight into its blocks, and its note of whether any
// row ever had an attribute object (which spares the pass that frees them).
#include "text/linestore/QXMemoStringsRows.h"
#include "text/linestore/QXTextAttribute.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace wexo;
using namespace wexo::linestore;

namespace {

const char16_t kText[] = u"abcdefghijklmnopqrstuvwxyz";

RowRecord Plain(std::uint32_t length, std::uint16_t bits) {
  return RowRecord{length > 0 ? kText : nullptr, length, bits, 0, nullptr};
}

/** The record of plain row i of the cases below. */
RowRecord Expected(int i) {
  return Plain(static_cast<std::uint32_t>(i % 7), static_cast<std::uint16_t>(i % 3 == 0 ? kRowLinefeedLF : kRowLinefeedCR | kRowLinefeedLF));
}

/** Appends rows first .. first + n - 1 the way the loader does, counting the fill calls. */
int AppendFilled(RowTable& table, int first, int n) {
  int calls = 0;
  int next = first;
  table.AppendPlainFilled(n, [&](RowRecord* rows, int take) noexcept {
    ++calls;
    BlockTotals added;
    for (int k = 0; k < take; ++k) {
      rows[k] = Expected(next++);
      added += TotalsOf(rows[k]);
    }
    return added;
  });
  return calls;
}

}  // namespace

TEST(RowTable, FilledAppendsLandInOrderWithTheirTotals) {
  std::recursive_mutex lock;
  RowTable table(8, lock);
  // A row appended one by one leaves the last block part full: the fill goes on in it first.
  table.Append(Expected(0));
  EXPECT_EQ(AppendFilled(table, 1, 20), 3);  // 7 more in the first block, then 8 and 5
  table.AppendPlain(std::vector<RowRecord>{Expected(21), Expected(22), Expected(23)}.data(), 3);
  EXPECT_EQ(AppendFilled(table, 24, 0), 0);
  ASSERT_EQ(table.Count(), 24);
  ASSERT_EQ(table.BlockCount(), 3);

  BlockTotals expected;
  for (int i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(table.TotalsBefore(i), expected) << i;
    const RowRecord& row = table.Get(i);
    const RowRecord want = Expected(i);
    EXPECT_EQ(row.text, want.text) << i;
    EXPECT_EQ(row.length, want.length) << i;
    EXPECT_EQ(row.bits, want.bits) << i;
    EXPECT_EQ(row.attr, nullptr) << i;
    expected += TotalsOf(want);
  }
  EXPECT_EQ(table.Totals(), expected);
  BlockTotals blocks;
  for (int b = 0; b < table.BlockCount(); ++b) blocks += table.Block(b).totals;
  EXPECT_EQ(blocks, expected);
  EXPECT_EQ(table.RowOfFirstRow(23), 23);
  EXPECT_FALSE(table.MayHoldAttrs());
}

TEST(RowTable, AttributeObjectsAreNotedUntilTheTableIsCleared) {
  std::recursive_mutex lock;
  RowTable table(4, lock);
  RowTable other(4, lock);
  AppendFilled(table, 0, 10);
  EXPECT_FALSE(table.MayHoldAttrs());

  auto given = std::make_unique<TAttribute>();
  table.SetAttr(3, given.get());
  EXPECT_TRUE(table.MayHoldAttrs());
  table.SetAttr(3, nullptr);
  EXPECT_TRUE(table.MayHoldAttrs());  // only a clear says for sure
  table.Clear();
  EXPECT_FALSE(table.MayHoldAttrs());

  // An inserted record that brings an object; a swap takes the note along.
  AppendFilled(table, 0, 5);
  auto inserted = std::make_unique<TAttribute>();
  RowRecord record = Expected(7);
  record.attr = inserted.get();
  table.Insert(2, record);
  EXPECT_TRUE(table.MayHoldAttrs());
  table.SwapContents(other);
  EXPECT_FALSE(table.MayHoldAttrs());
  EXPECT_TRUE(other.MayHoldAttrs());
  EXPECT_EQ(other.Get(2).attr, inserted.get());

  // An object adopted by a reader with the lock held.
  AppendFilled(table, 0, 3);
  auto adopted = std::make_unique<TAttribute>();
  {
    const std::lock_guard guard(lock);
    RowTable::Cursor cursor;
    table.AdoptAttr(1, adopted.get(), cursor);
  }
  EXPECT_TRUE(table.MayHoldAttrs());
  EXPECT_EQ(table.Get(1).attr, adopted.get());
  table.Clear();
  other.Clear();
}
