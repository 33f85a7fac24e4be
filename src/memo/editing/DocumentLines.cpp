/** @file DocumentLines.cpp */
#include "memo/editing/DocumentLines.h"

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/undo/UndoText.h"

namespace wexo {

// Appends document lines from `line` on to `text` and returns the line to go on from, or the line
// count once every row is done. It works in runs of `step` lines, which must be above zero to make
// progress.
int AppendDocumentLines(const TQXMemoUndo& undo, int line, int step, std::u16string& text,
                        std::chrono::steady_clock::time_point deadline) {
  const TQXMemoStrings& store = undo.Memo().Lines();
  const TLineBreak unmarked = undo.NewRowBreak(0);
  const int lines = undo.UndoLineCount();
  const int rows = store.Count();
  int row = undo.HeadRow(line);
  // Lines a run at a time in one walk over their rows, each with its own break.
  while (row < rows) {
    const int nextLine = std::min(line + step, lines);
    const int nextRow = nextLine >= lines ? rows : undo.HeadRow(nextLine);
    // The break before a run is added here, so a later call joins on correctly; the first row has
    // none.
    if (row > 0) {
      const TLineBreak kind = store.GetLineBreakBefore(row);
      text.append(LineBreakChars(kind == TLineBreak::None ? unmarked : kind));
    }
    store.AppendRowsText(row, nextRow - 1, unmarked, text);
    line = nextLine;
    row = nextRow;
    // Tested after a run, so even a deadline already past lets one run through.
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return row >= rows ? lines : line;
}

}  // namespace wexo
