/** @file MemoResultLines.cpp
 *  Lines of an editor's document for the results list. */
#include "app/search/document/MemoResultLines.h"

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/editing/QXMemoUndo.h"

namespace wexo::search {

TMemoResultLines::TMemoResultLines(TQXCustomMemo& memo) : FMemo(&memo) {}

// Asked anew on every call, since the editor can go between two of them. Without one, LineLength
// answers -1 and ReadLine appends nothing.
TQXCustomMemo* TMemoResultLines::Editor() const {
  TQXCustomMemo* memo = FMemo.data();
  return memo == nullptr || memo->Closing() ? nullptr : memo;
}

std::int64_t TMemoResultLines::LineLength(int line) const {
  TQXCustomMemo* memo = Editor();
  if (memo == nullptr || line < 0) return -1;
  const TQXMemoStrings& store = memo->Lines();
  const TQXMemoUndo& undo = memo->UndoEditor();
  // Without wrapping, a row is a line and its own length is the answer.
  if (!undo.Wrapping()) return line < store.Count() ? store.GetLineLength(line) : -1;
  if (line >= undo.UndoLineCount()) return -1;
  // From the line's first row to the end of its last: no break lies between the rows of a line.
  const int head = undo.HeadRow(line);
  // The row before the next line's head is this line's last: heads at 4 and 7 give row 6. The
  // maximum keeps it from falling before the head.
  const int last = std::max(undo.HeadRow(line + 1) - 1, head);
  return memo->TextFromPos(store.GetLineLength(last), last) - memo->TextFromPos(0, head);
}

void TMemoResultLines::ReadLine(int line, std::size_t from, std::size_t to, std::u16string& out) const {
  TQXCustomMemo* memo = Editor();
  if (memo == nullptr || line < 0 || from >= to) return;
  const TQXMemoStrings& store = memo->Lines();
  if (!memo->UndoEditor().Wrapping()) {
    if (line >= store.Count()) return;
    const std::u16string_view row = store.GetLineView(line);
    // The check comes first because substr throws when its start lies past the end; a `to` past
    // the end is simply cut.
    if (from < row.size()) out.append(row.substr(from, to - from));
    return;
  }
  int x = static_cast<int>(std::min<std::size_t>(from, INT32_MAX));
  int y = line;
  // Turns the line and the offset in it, in place, into a row and a column of that row.
  store.GetWrappedPos(x, y);
  std::size_t wanted = to - from;
  for (int row = y; row < store.Count() && wanted > 0; ++row) {
    if (row > y && !store.IsLineWrapped(row)) break;
    const std::u16string_view view = store.GetLineView(row);
    // The column applies to the first row alone; later rows are read from their beginning. If two
    // rows hold 10 units each, a read from 8 to 13 takes 2 from the first and 3 from the second.
    const std::size_t start = row == y ? std::min<std::size_t>(static_cast<std::size_t>(std::max(x, 0)), view.size()) : 0;
    const std::u16string_view piece = view.substr(start, wanted);
    out.append(piece);
    wanted -= piece.size();
  }
}

}  // namespace wexo::search
