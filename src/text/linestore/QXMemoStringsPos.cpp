/** @file QXMemoStringsPos.cpp
 *  The line store's position mapping: rows and logical lines, columns in rows and in logical
 *  lines, (column, row) and character offsets. The store's block totals answer each of them in
 *  O(log n + block size), so no conversion walks the document; the row cache of GetWrapIndex is
 *  reset by every change of the rows. */
#include "text/linestore/QXMemoStrings.h"

#include <algorithm>

namespace wexo {

using linestore::BlockTotals;
using linestore::kRowWrapped;
using linestore::RowRecord;

namespace {

/** Rows of a line walked one by one to find a column; longer lines are searched by their totals. */
constexpr int kRowsWalked = 16;

/** Binary rows hold 80 characters: a column beyond a row's end is folded into the rows after
 *  it. */
void FoldBinaryColumn(int& cx, int& cy) noexcept {
  constexpr int kBinaryRowLength = 80;
  if (cx < kBinaryRowLength) return;
  cy += cx / kBinaryRowLength;
  cx %= kBinaryRowLength;
}

}  // namespace

bool TQXMemoStrings::Wraps() const {
  const MemoStringsHost& host = Host();
  return host.WordWrap() || host.ForceWrap();
}

int TQXMemoStrings::LogicalLineOfRow(int row) const {
  return std::max(FRows.TotalsBefore(row + 1).firstRows - 1, 0);
}

int TQXMemoStrings::FirstRowOfLine(int row) const {
  const int firsts = FRows.TotalsBefore(row + 1).firstRows;
  return firsts == 0 ? 0 : FRows.RowOfFirstRow(firsts - 1);
}

int TQXMemoStrings::LastRowOfLine(int row) const {
  return FRows.RowOfFirstRow(FRows.TotalsBefore(row + 1).firstRows) - 1;
}

TQXMemoStrings::TBreakUnits TQXMemoStrings::OffsetBreakUnits() const {
  // Every CR, LF or CR LF as CR LF, U+2028 and U+2029 as themselves; binary rows have none.
  if (Host().BinaryMode()) return {0, 0};
  return {2, 1};
}

std::int64_t TQXMemoStrings::RowStartOffset(int row, TBreakUnits units) const {
  // Breaks lie before first rows, each as wide as the text writes it; row 0's flags describe
  // no break.
  const BlockTotals before = FRows.TotalsBefore(row);
  BlockTotals through = before;
  through += linestore::TotalsOf(FRows.Get(row));
  const BlockTotals rowZero = linestore::TotalsOf(FRows.Get(0));
  return before.length + linestore::BreakUnits(through, units.LineBreak, units.Separator) -
         linestore::BreakUnits(rowZero, units.LineBreak, units.Separator);
}

int TQXMemoStrings::GetRealLine(int line) {
  if (line < 0) return 0;
  const MemoStringsHost& host = Host();
  if (host.BinaryMode() || host.HexView()) return line;
  if (!host.WordWrap() && !host.ForceWrap() && !host.TextDiffMode()) {
    if (FMemo != nullptr) FMemo->SetRealTopLine(FMemo->TopLine());
    return line;
  }
  const int count = FRows.Count();
  if (count == 0) return 0;
  if (!host.TextDiffMode()) return LogicalLineOfRow(std::min(line, count - 1));

  // Compare mode: placeholder rows are no lines, so count from the view's known pair.
  auto counts = [this](int row) {
    const TAttribute& attr = GetLineAttribute(row);
    return !attr.Wrapped() && attr.Enabled;
  };
  const int top = host.TopLine();
  int real = std::max(host.RealTopLine(), 0);
  if (line == top) return host.RealTopLine();
  if (line > top) {
    const bool topIsNoStart = InStore(top) && !counts(top);
    bool lastDisabled = false;
    for (int r = std::max(top, 0); r <= line && r < count; ++r) {
      if (counts(r)) ++real;
      lastDisabled = !GetLineAttribute(r).Enabled;
    }
    return topIsNoStart || lastDisabled ? real : real - 1;
  }
  bool lastDisabled = false;
  for (int r = std::min(top, count - 1); r >= line && r >= 0; --r) {
    if (counts(r)) --real;
    lastDisabled = !GetLineAttribute(r).Enabled;
  }
  const bool lineIsNoStart = !counts(line);
  return lineIsNoStart || lastDisabled ? real : real + 1;
}

int TQXMemoStrings::GetWrapIndex(int Index) {
  if (!Wraps()) return Index;
  const int result = Index < 0 ? 0 : FRows.RowOfFirstRow(Index);
  if (result < FRows.Count()) {
    FWrapLine = result;
    FRealLine = std::max(Index, 0);
  }
  return result;
}

void TQXMemoStrings::InitSetText() { InvalidateCaches(); }

int TQXMemoStrings::GetWrappedMainLineNumber(int line) const {
  const int count = FRows.Count();
  if (count == 0) return 0;
  line = std::clamp(line, 0, count - 1);
  if (Host().HardWrapAtRightMargin() || !Wraps()) return line;
  return FirstRowOfLine(line);
}

int TQXMemoStrings::GetWrappedLastRow(int line) const {
  const int count = FRows.Count();
  if (count == 0) return 0;
  return LastRowOfLine(std::clamp(line, 0, count - 1));
}

std::int64_t TQXMemoStrings::GetUnwrappedLength(int line) const {
  if (!InStore(line)) return 0;
  return FRows.TotalsBefore(LastRowOfLine(line) + 1).length - FRows.TotalsBefore(FirstRowOfLine(line)).length;
}

bool TQXMemoStrings::IsLineWrapped(int Index) const {
  return InStore(Index) && (RowBits(Index) & kRowWrapped) != 0;
}

int TQXMemoStrings::GetWrappedLineCount(int line) const {
  const MemoStringsHost& host = Host();
  if (host.HexView() || host.BinaryMode() || !InStore(line) || !InStore(line + 1)) return 1;
  return LastRowOfLine(line) - line + 1;
}

std::u16string TQXMemoStrings::UnwrappedLine(int Index, int& nLines, linestore::RowTable::Cursor& cursor) const {
  const int count = FRows.Count();
  if (Index >= count) return {};
  int first = std::max(Index, 0);
  while (first > 0 && (linestore::EffectiveBits(FRows.Get(first, cursor)) & kRowWrapped) != 0) --first;
  int last = first;
  std::size_t length = FRows.Get(first, cursor).length;
  while (last + 1 < count) {
    const RowRecord& next = FRows.Get(last + 1, cursor);
    if ((linestore::EffectiveBits(next) & kRowWrapped) == 0) break;
    length += next.length;
    ++last;
  }
  std::u16string result;
  result.reserve(length);
  for (int r = first; r <= last; ++r) {
    const RowRecord& record = FRows.Get(r, cursor);
    if (record.length != 0) result.append(record.text, record.length);
  }
  nLines = last - first + 1;
  return result;
}

std::u16string TQXMemoStrings::GetUnwrappedLine(int Index, int& nLines) const {
  return UnwrappedLine(Index, nLines, FRows.MainCursor());
}

void TQXMemoStrings::GetUnwrappedLinePos(int& cy) const {
  if (Host().HardWrapAtRightMargin() || !Wraps()) return;
  const int count = FRows.Count();
  if (count == 0) return;
  if (cy < 0) {
    cy = 0;
  } else if (cy < count) {
    cy = LogicalLineOfRow(cy);
  } else {
    // Positions past the last row count as lines of their own.
    cy = LogicalLineOfRow(count - 1) + (cy - count + 1);
  }
}

void TQXMemoStrings::GetUnwrappedPos(int& cx, int& cy) const {
  const MemoStringsHost& host = Host();
  if (host.BinaryMode()) {
    FoldBinaryColumn(cx, cy);
    return;
  }
  if (host.HardWrapAtRightMargin() || !Wraps()) return;
  const int row = cy;
  GetUnwrappedLinePos(cy);
  if (!InStore(row)) return;
  const int first = FirstRowOfLine(row);
  if (first < row) cx += static_cast<int>(FRows.TotalsBefore(row).length - FRows.TotalsBefore(first).length);
}

void TQXMemoStrings::GetWrappedPos(int& cx, int& cy) const {
  if (Host().BinaryMode()) {
    FoldBinaryColumn(cx, cy);
    return;
  }
  int unused = cx;
  GetWrappedPos(cx, unused, cy);
}

void TQXMemoStrings::GetWrappedPos(int& cx1, int& cx2, int& cy) const {
  if (Host().HardWrapAtRightMargin() || !Wraps()) return;
  const int count = FRows.Count();
  if (count == 0) return;
  int row = FRows.RowOfFirstRow(std::max(cy, 0));
  if (row >= count) row = FirstRowOfLine(count - 1);  // a line past the end: the last line
  // In a line of many rows the row is found by the rows' length totals first.
  if (cx1 > 0 && row + 1 < count && (RowBits(row + 1) & kRowWrapped) != 0) {
    const int last = LastRowOfLine(row);
    if (last - row > kRowsWalked) {
      const std::int64_t base = FRows.TotalsBefore(row).length;
      // The last row whose start lies before the column: the walk below settles the edge cases.
      int lo = row, hi = last;
      while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (FRows.TotalsBefore(mid).length - base < cx1) lo = mid;
        else hi = mid - 1;
      }
      if (lo > row) {
        const auto skipped = static_cast<int>(FRows.TotalsBefore(lo - 1).length - base);
        cx1 -= skipped;
        cx2 -= skipped;
        row = lo - 1;
      }
    }
  }
  // A column beyond the end of a row moves on while the next row continues the line.
  while (row + 1 < count) {
    const int length = static_cast<int>(FRows.Get(row).length);
    if (cx1 <= length || (RowBits(row + 1) & kRowWrapped) == 0) break;
    cx1 -= length;
    cx2 -= length;
    ++row;
  }
  cy = row;
}

void TQXMemoStrings::GetCharPosFromXY(int x, int y, std::int64_t& pos) const {
  const int count = FRows.Count();
  if (count == 0) {
    pos = 0;
    return;
  }
  y = std::clamp(y, 0, count - 1);
  const std::int64_t start = RowStartOffset(y, OffsetBreakUnits());
  const std::int64_t column = std::clamp<std::int64_t>(x, 0, FRows.Get(y).length);
  pos = start + column;
}

void TQXMemoStrings::GetXYFromCharPos(std::int64_t pos, int& x, int& y, bool bStartFromXY,
                                      std::int64_t nStartPos) const {
  const int count = FRows.Count();
  if (count == 0) {
    x = 0;
    y = 0;
    return;
  }
  const TBreakUnits units = OffsetBreakUnits();
  std::int64_t target = pos - nStartPos;
  if (bStartFromXY) target += RowStartOffset(std::clamp(y, 0, count - 1), units) + x;
  const int lastRow = count - 1;
  const BlockTotals all = FRows.Totals();
  const std::int64_t shift =
      linestore::BreakUnits(linestore::TotalsOf(FRows.Get(0)), units.LineBreak, units.Separator);
  const std::int64_t lastLength = FRows.Get(lastRow).length;
  const std::int64_t end = all.length + linestore::BreakUnits(all, units.LineBreak, units.Separator) - shift;
  if (target > end) {
    y = lastRow;
    x = static_cast<int>(std::max<std::int64_t>(lastLength - 1, 0));
    return;
  }
  target = std::max<std::int64_t>(target, 0);
  // The offset belongs to the last row that starts at or before it: a row that a U+2029's own
  // empty row shares its start with comes after that row, and holds the character there.
  // First the block: its first row F starts at key(totals before it) + units(F) - shift.
  BlockTotals before;
  int b = FRows.FindBlock(
      [units](const BlockTotals& t) { return t.length + linestore::BreakUnits(t, units.LineBreak, units.Separator); },
      target + shift, before);
  int first = before.rows;
  if (b >= FRows.BlockCount()) {
    b = FRows.BlockCount() - 1;
    first = FRows.BlockFirstRow(b);
  }
  std::int64_t start = RowStartOffset(first, units);
  if (start > target && b > 0) {
    --b;
    first = FRows.BlockFirstRow(b);
    start = RowStartOffset(first, units);
  }
  const linestore::RowBlock& block = FRows.Block(b);
  const RowRecord* rows = block.rows();
  int found = 0;
  std::int64_t foundStart = start;
  for (int i = 0; i < block.count; ++i) {
    if (start > target) break;
    found = i;
    foundStart = start;
    if (i + 1 < block.count) {
      start += rows[i].length + linestore::BreakUnitsBefore(rows[i + 1].bits, units.LineBreak, units.Separator);
    }
  }
  const int row = first + found;
  const std::int64_t column = target - foundStart;
  if (column > static_cast<std::int64_t>(rows[found].length) && row < lastRow) {
    y = row + 1;  // the LF of a CR LF after the row
    x = 0;
    return;
  }
  y = row;
  x = static_cast<int>(std::min<std::int64_t>(column, rows[found].length));
}

std::int64_t TQXMemoStrings::GetHexCount() {
  // The hex-text form writes one character per break (a CR LF as a form feed), a U+2028 or
  // U+2029 as itself, nothing after a U+2029's own empty row.
  const BlockTotals totals = FRows.Totals();
  std::int64_t units = totals.length;
  if (!Host().BinaryMode() && FRows.Count() > 0) {
    units += linestore::BreakUnits(totals, 1, 1) - linestore::BreakUnits(linestore::TotalsOf(FRows.Get(0)), 1, 1);
  }
  FTotalHexCount = units;
  return units;
}

}  // namespace wexo
