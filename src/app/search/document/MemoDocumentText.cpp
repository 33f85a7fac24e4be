/** @file MemoDocumentText.cpp
 *  Pieces of an editor's document, with its own line breaks. */
#include "app/search/document/MemoDocumentText.h"

#include <algorithm>
#include <cstdint>

#include "memo/editing/QXMemoUndo.h"
#include "text/loadsave/LineSplitter.h"
#include "text/undo/UndoText.h"

namespace wexo::search {

namespace {

/** The break the text holds before row `row`: the row's own, or the document's kind for new
 *  rows where the row records none; none before a continuation row or in a binary document. */
[[nodiscard]] std::u16string_view breakBefore(const TQXMemoStrings& store, int row, bool binary, TLineBreak unmarked) {
  if (row == 0 || binary || store.IsLineWrapped(row)) return {};
  const TLineBreak kind = store.GetLineBreakBefore(row);
  return LineBreakChars(kind == TLineBreak::None ? unmarked : kind);
}

}  // namespace

TMemoDocumentText::TMemoDocumentText(TQXCustomMemo& memo)
    : FMemo(memo), FHalt(memo), FRows(memo.Lines().Count()), FBinary(memo.BinaryMode()),
      FUnmarked(memo.UndoEditor().NewRowBreak(0)) {
  const int unmarked = static_cast<int>(LineBreakChars(FUnmarked).size());
  FUnits = FBinary ? linestore::BreakWidths{0, 0, 0, 0} : linestore::BreakWidths{2, 1, unmarked, 1};
  if (FRows > 0) {
    const int last = FRows - 1;
    FSize = RowStart(last) + static_cast<std::size_t>(memo.Lines().GetLineLength(last));
  }
}

std::size_t TMemoDocumentText::RowStart(int row) const {
  if (row >= FRows) return FSize;
  if (FRows == 0) return 0;
  return static_cast<std::size_t>(std::max<std::int64_t>(FMemo.Lines().RowStartOffset(std::max(row, 0), FUnits), 0));
}

int TMemoDocumentText::RowAt(std::size_t offset) const {
  if (FRows == 0) return 0;
  int x = 0;
  int y = 0;
  PlaceOf(offset, x, y);
  // An offset on the LF of a CR LF is placed on the row after it.
  while (y > 0 && RowStart(y) > offset) --y;
  return y;
}

std::size_t TMemoDocumentText::OffsetOf(int x, int y) const {
  if (FRows == 0) return 0;
  y = std::clamp(y, 0, FRows - 1);
  return RowStart(y) + static_cast<std::size_t>(std::clamp(x, 0, FMemo.Lines().GetLineLength(y)));
}

void TMemoDocumentText::PlaceOf(std::size_t offset, int& x, int& y) const {
  x = 0;
  y = 0;
  if (FRows == 0) return;
  offset = std::min(offset, FSize);
  FMemo.Lines().PlaceOfOffset(static_cast<std::int64_t>(offset), FUnits, x, y);
  y = std::clamp(y, 0, FRows - 1);
  if (offset == FSize) x = FMemo.Lines().GetLineLength(y);  // the end, not the last character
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
  return stamp | 1;
}

void TMemoDocumentText::Read(std::size_t from, std::size_t to, std::u16string& out) const {
  to = std::min(to, FSize);
  if (from >= to) return;
  out.reserve(out.size() + (to - from));
  const TQXMemoStrings& store = FMemo.Lines();
  int row = RowAt(from);
  std::size_t at = RowStart(row);
  const auto take = [&](std::u16string_view piece) {
    const std::size_t end = at + piece.size();
    if (end > from && at < to) {
      const std::size_t first = std::max(at, from);
      out.append(piece.substr(first - at, std::min(end, to) - first));
    }
    at = end;
  };
  take(store.GetLineView(row));
  for (++row; row < FRows && at < to; ++row) {
    take(breakBefore(store, row, FBinary, FUnmarked));
    take(store.GetLineView(row));
  }
}

}  // namespace wexo::search
