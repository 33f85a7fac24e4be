/** @file MemoDocumentText.cpp
 *  Pieces of an editor's document in the editor's offsets. */
#include "app/search/document/MemoDocumentText.h"

#include <algorithm>
#include <cstdint>

#include "text/loadsave/LineSplitter.h"

namespace wexo::search {

namespace {

/** The break the offsets count before row `row` (none before a continuation row). */
[[nodiscard]] std::u16string_view breakBefore(const TQXMemoStrings& store, int row, bool binary) {
  // The first row has no break before it. A wrapped continuation row belongs to the same line, so
  // counting a break there would shift the offsets after it away from the editor's.
  if (row == 0 || binary || store.IsLineWrapped(row)) return {};
  switch (store.GetLineBreakBefore(row)) {
    case TLineBreak::LineSeparator: return u"\u2028";
    case TLineBreak::ParagraphSeparator: return u"\u2029";
    // Such a row adds no units, so its text follows the row before directly and both can start at
    // one offset.
    case TLineBreak::AfterParagraph: return {};
    default: return u"\r\n";
  }
}

}  // namespace

// The halt is declared before the row count in the class, so background work is held before
// anything is measured. The size is the editor's offset of the end of the last row, and stays 0
// without rows.
TMemoDocumentText::TMemoDocumentText(TQXCustomMemo& memo)
    : FMemo(memo), FHalt(memo), FRows(memo.Lines().Count()), FBinary(memo.BinaryMode()) {
  if (FRows > 0) {
    const int last = FRows - 1;
    FSize = static_cast<std::size_t>(std::max<std::int64_t>(memo.TextFromPos(memo.Lines().GetLineLength(last), last), 0));
  }
}

std::size_t TMemoDocumentText::RowStart(int row) const {
  if (row >= FRows) return FSize;
  return static_cast<std::size_t>(std::max<std::int64_t>(FMemo.TextFromPos(0, std::max(row, 0)), 0));
}

int TMemoDocumentText::RowAt(std::size_t offset) const {
  if (FRows == 0) return 0;
  offset = std::min(offset, FSize);
  int x = 0;
  int y = 0;
  FMemo.PosFromText(static_cast<std::int64_t>(offset), x, y);
  // The row is used as an index afterwards, so it is kept within the document whatever position
  // comes back.
  y = std::clamp(y, 0, FRows - 1);
  // An offset on the LF of a CR LF is placed on the row after it.
  while (y > 0 && RowStart(y) > offset) --y;
  return y;
}

std::uint64_t TMemoDocumentText::Stamp() const {
  const TQXUndoList& undo = FMemo.InternalUndoList();
  std::uint64_t stamp = reinterpret_cast<std::uintptr_t>(&FMemo);
  const auto mix = [&stamp](std::uint64_t value) { stamp = (stamp ^ value) * 0x100000001B3ULL + 0x9E3779B97F4A7C15ULL; };
  mix(undo.StateId());
  mix(static_cast<std::uint64_t>(undo.Count()));
  mix(static_cast<std::uint64_t>(undo.Pos()));
  mix(FSize);
  mix(static_cast<std::uint64_t>(FRows));
  // The low bit is set because a stamp of 0 would mean that nothing may be kept.
  return stamp | 1;
}

void TMemoDocumentText::Read(std::size_t from, std::size_t to, std::u16string& out) const {
  to = std::min(to, FSize);
  if (from >= to) return;
  out.reserve(out.size() + (to - from));
  const TQXMemoStrings& store = FMemo.Lines();
  // The walk starts at the row holding `from`, or the row whose break holds it. With rows "ab" and
  // "cd", reading 3 to 5 starts at row 0: "ab" is passed over, the break at 2 gives its LF, and
  // "cd" at 4 gives "c".
  int row = RowAt(from);
  std::size_t at = RowStart(row);
  const auto take = [&](std::u16string_view piece) {
    const std::size_t end = at + piece.size();
    if (end > from && at < to) {
      const std::size_t first = std::max(at, from);
      out.append(piece.substr(first - at, std::min(end, to) - first));
    }
    // The position advances also for pieces that add nothing, or the pieces after them would be
    // cut at wrong offsets.
    at = end;
  };
  take(store.GetLineView(row));
  for (++row; row < FRows && at < to; ++row) {
    take(breakBefore(store, row, FBinary));
    take(store.GetLineView(row));
  }
}

}  // namespace wexo::search
