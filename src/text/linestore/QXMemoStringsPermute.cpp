/** @file QXMemoStringsPermute.cpp
 *  Reordering the lines of a row range in one pass, and taking rows out and putting them back
 *  with their attributes: what a sort and its undo do to the store. */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <stdexcept>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

using linestore::LoadAttr;
using linestore::RowRecord;

// Turns a row range into line boundaries, moves whole lines by them, and lifts rows out of the
// store and back in with their text, flags and attributes. LineHeads yields the boundaries
// PermuteLines expects: line k covers the rows from heads[k] up to but excluding heads[k + 1], so
// n lines take n + 1 entries. TakeRows hands ownership of the attributes to the caller, and
// PutBackRows returns it to the store. Reordering, erasing and inserting run under FLock.
std::vector<int> TQXMemoStrings::LineHeads(int firstRow, int lineCount, bool bContinuations) const {
  std::vector<int> heads;
  const int count = FRows.Count();
  if (firstRow < 0 || firstRow >= count || lineCount <= 0) {
    // A lone head bounds no line, so PermuteLines returns at once when given it.
    heads.push_back(std::clamp(firstRow, 0, count));
    return heads;
  }
  heads.reserve(static_cast<std::size_t>(lineCount) + 1);
  if (!bContinuations) {
    const int end = std::min(count, firstRow + lineCount);
    for (int r = firstRow; r <= end; ++r) heads.push_back(r);
    return heads;
  }
  heads.push_back(firstRow);
  int r = firstRow + 1;
  while (r < count && static_cast<int>(heads.size()) <= lineCount) {
    if ((RowBits(r) & linestore::kRowWrapped) == 0) heads.push_back(r);
    ++r;
  }
  // The rows ran out before a closing boundary was found. With 8 rows, row 6 wrapped and a start
  // at 5, two lines give 5, 7, 8.
  if (static_cast<int>(heads.size()) <= lineCount) heads.push_back(count);
  return heads;
}

// Expands each line index in order to its rows' offsets from the first head, so wrapped rows
// travel with their line: heads {5, 7, 8} and order {1, 0} give {2, 0, 1}.
void TQXMemoStrings::PermuteLines(std::span<const int> heads, std::span<const int> order) {
  if (heads.size() < 2) return;
  const std::size_t lines = heads.size() - 1;
  if (order.size() != lines) throw std::invalid_argument("PermuteLines: order does not match the range");
  const int first = heads.front();
  const int rows = heads.back() - first;
  if (first < 0 || heads.back() > FRows.Count()) throw std::out_of_range("PermuteLines: range outside the store");
  std::vector<int> rowOrder;
  // Equal counts mean one row per line, so the line indexes already are row offsets.
  if (static_cast<std::size_t>(rows) == lines) {
    rowOrder.assign(order.begin(), order.end());
  } else {
    rowOrder.reserve(static_cast<std::size_t>(rows));
    for (const int line : order) {
      const auto k = static_cast<std::size_t>(line);
      for (int r = heads[k]; r < heads[k + 1]; ++r) rowOrder.push_back(r - first);
    }
  }
  const std::lock_guard guard(FLock);
  ReorderRows(first, rowOrder);
  InvalidateCaches();
}

std::vector<TQXMemoStrings::TTakenRow> TQXMemoStrings::TakeRows(int first, int last) {
  std::vector<TTakenRow> taken;
  first = std::max(first, 0);
  last = std::min(last, FRows.Count() - 1);
  if (first > last) return taken;
  taken.resize(static_cast<std::size_t>(last - first + 1));
  // Copies first: when memory runs out, the store is as it was.
  FRows.ForEach(first, last, [&](int r, const RowRecord& record) {
    TTakenRow& row = taken[static_cast<std::size_t>(r - first)];
    if (record.length != 0) row.Text.assign(record.text, record.length);
    row.Bits = record.bits;
  });
  const std::lock_guard guard(FLock);
  for (int r = first; r <= last; ++r) {
    if (TAttribute* attr = LoadAttr(FRows.Get(r))) {
      // Detached before EraseRows runs, so the taken row is the attribute's only owner.
      FRows.SetAttr(r, nullptr);
      taken[static_cast<std::size_t>(r - first)].Attr.reset(attr);
    }
  }
  EraseRows(first, last - first + 1);
  return taken;
}

void TQXMemoStrings::PutBackRows(int Index, std::vector<TTakenRow>& rows) {
  if (rows.empty()) return;
  Index = std::clamp(Index, 0, FRows.Count());
  std::size_t units = 0;
  for (const TTakenRow& row : rows) units += row.Text.size();
  std::vector<RowRecord> records;
  records.reserve(rows.size());
  FArena.Reserve(units);  // the texts below cannot fail after this
  for (TTakenRow& row : rows) {
    TAttribute* attr = row.Attr.get();
    std::uint16_t bits = row.Bits;
    // Such an attribute is folded into the flag bits, and the record carries no pointer to it.
    if (attr != nullptr && HoldsOnlyDefaults(*attr)) {
      bits = RecordBits(*attr);
      attr = nullptr;
    }
    records.push_back(MakeRecord(row.Text, bits, attr));
  }
  {
    const std::lock_guard guard(FLock);
    try {
      FRows.InsertMany(Index, records.data(), static_cast<int>(records.size()));
    } catch (...) {
      // The rows still own their attributes here, as release comes only after a successful insert;
      // just the arena texts are given back.
      for (const RowRecord& record : records) FArena.Release(record.text, record.length);
      throw;
    }
  }
  for (TTakenRow& row : rows) {
    // The store owns what it kept; an attribute that held only defaults was not kept.
    if (row.Attr != nullptr && HoldsOnlyDefaults(*row.Attr)) row.Attr.reset();
    else static_cast<void>(row.Attr.release());
  }
  rows.clear();
  // Row 0 has no row before it that it could continue.
  if (Index == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
}

}  // namespace wexo
