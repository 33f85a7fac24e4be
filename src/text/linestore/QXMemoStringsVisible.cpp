/** @file QXMemoStringsVisible.cpp
 *  Moving a number of visible rows down or up over the rows that folds hide. Without hidden rows
 *  the answer is arithmetic; with them the hidden-row totals of the blocks find the row, so a
 *  walk over a long folded stretch costs O(log blocks + block size) instead of a row at a time. */
#include <algorithm>
#include <cstdint>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

using linestore::BlockTotals;
using linestore::kRowHidden;
using linestore::RowRecord;

namespace {

std::int64_t VisibleKey(const BlockTotals& t) noexcept { return std::int64_t{t.rows} - t.hidden; }

}  // namespace

int TQXMemoStrings::VisibleRowByOrdinal(std::int64_t k) const {
  BlockTotals before;
  const int b = FRows.FindBlock(VisibleKey, k, before);
  if (b >= FRows.BlockCount()) return FRows.Count() - 1;
  const linestore::RowBlock& block = FRows.Block(b);
  const RowRecord* rows = block.rows();
  std::int64_t seen = VisibleKey(before);
  for (int i = 0; i < block.count; ++i) {
    if ((rows[i].bits & kRowHidden) != 0) continue;
    if (seen == k) return before.rows + i;
    ++seen;
  }
  return FRows.Count() - 1;  // not reached while the totals are right
}

int TQXMemoStrings::GetNextVisibleLine(int from, int line, bool bFolding) const {
  if (line <= from) return line;
  const int count = FRows.Count();
  if (!bFolding) return std::min(line, count - 1);
  const BlockTotals totals = FRows.Totals();
  if (totals.hidden == 0) return std::min(line, count - 1);
  // Places before row 0 are not hidden: each takes one step.
  std::int64_t steps = std::int64_t{line} - from;
  std::int64_t start = std::int64_t{from} + 1;
  if (start < 0) {
    if (steps <= -start) return line;
    steps += start;
    start = 0;
  }
  if (start >= count) return count - 1;
  // The steps-th visible row from start on, counted over the whole document.
  const std::int64_t k = start - FRows.TotalsBefore(static_cast<int>(start)).hidden + steps - 1;
  if (k >= VisibleKey(totals)) return count - 1;
  return VisibleRowByOrdinal(k);
}

int TQXMemoStrings::GetPrevVisibleLine(int from, int line, bool bFolding) const {
  if (line >= from) return line;
  if (!bFolding) return std::max(line, 0);
  const int count = FRows.Count();
  const BlockTotals totals = FRows.Totals();
  if (totals.hidden == 0) return std::max(line, 0);
  std::int64_t steps = std::int64_t{from} - line;
  std::int64_t start = std::int64_t{from} - 1;
  if (start <= 0) return 0;
  // Places after the last row are not hidden: each takes one step.
  const std::int64_t beyond = start - (count - 1);
  if (beyond > 0) {
    if (steps <= beyond) return line;
    steps -= beyond;
    start = count - 1;
  }
  // The steps-th visible row from start upwards; row 0 ends the walk.
  const std::int64_t upTo = start + 1 - FRows.TotalsBefore(static_cast<int>(start + 1)).hidden;
  const std::int64_t k = upTo - steps;
  if (k < 0) return 0;
  return VisibleRowByOrdinal(k);
}

int TQXMemoStrings::VisibleRowsBefore(int row) const {
  row = std::clamp(row, 0, FRows.Count());
  return row - FRows.TotalsBefore(row).hidden;
}

int TQXMemoStrings::GetNextVisibleLine(int from, int line) const {
  if (Host().HexView()) return line;
  return GetNextVisibleLine(from, line, Host().AllowNodes() && Host().RegionNodes());
}

int TQXMemoStrings::GetPrevVisibleLine(int from, int line) const {
  if (Host().HexView()) return line;
  return GetPrevVisibleLine(from, line, Host().AllowNodes() && Host().RegionNodes());
}

}  // namespace wexo
