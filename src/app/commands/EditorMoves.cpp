/** @file EditorMoves.cpp
 *  Caret and selection commands for the action list, on the editor's moves. */
#include "app/commands/EditorMoves.h"

#include <algorithm>
#include <string_view>

#include "app/commands/Actions.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

namespace {

// A column block made by a Shift+Alt gesture ends with the next plain move, as with the keys.
void endGestureColumnMode(TQXMemo& memo) {
  if (!memo.ColumnMode() || !memo.ColumnModeRelease()) return;
  memo.SetColumnModeRelease(false);
  memo.SetColumnMode(false);  // the setter tells the host
  memo.Invalidate();
}

}  // namespace

void MoveCaret(TQXMemo& memo, TCaretMove move, bool select, const TCommandArgs& args) {
  const TShiftState shift = select ? TShiftState(Qt::ShiftModifier) : TShiftState();
  const TShiftState word = shift | Qt::ControlModifier;
  switch (move) {
    case TCaretMove::LineStart:
      endGestureColumnMode(memo);
      memo.GoHome(shift, true);
      break;
    case TCaretMove::LineEnd:
      endGestureColumnMode(memo);
      memo.GoEnd(shift, true);
      break;
    case TCaretMove::DocumentStart:
      endGestureColumnMode(memo);
      memo.GoHome(word, true);
      break;
    case TCaretMove::DocumentEnd:
      endGestureColumnMode(memo);
      memo.GoEnd(word, true);
      break;
    case TCaretMove::NextWord:
    case TCaretMove::PreviousWord:
      endGestureColumnMode(memo);
      memo.MoveCursor(move == TCaretMove::NextWord ? 1 : -1, 0, word, args.WordCursorIgnoreSymbols,
                      args.WordCursorBeginOnly, false);
      break;
  }
}

void SelectWordAtCaret(TQXMemo& memo) {
  const TQXMemoStrings& store = memo.Lines();
  if (store.Count() == 0) return;
  const int row = std::clamp(memo.CurY(), 0, store.Count() - 1);
  const std::u16string_view s = store.GetLineView(row);
  const int n = static_cast<int>(s.size());
  const auto delimiter = [&](int i) { return memo.IsSelectDelimiter(s[static_cast<std::size_t>(i)]); };
  int x = std::clamp(memo.CurX(), 0, n);
  if ((x >= n || delimiter(x)) && x > 0 && !delimiter(x - 1)) --x;
  int from = x;
  int to = x;
  if (x < n && !delimiter(x)) {
    while (from > 0 && !delimiter(from - 1)) --from;
    while (to < n && !delimiter(to)) ++to;
  } else if (x < n && s[static_cast<std::size_t>(x)] != u' ' && s[static_cast<std::size_t>(x)] != u'\t') {
    to = x + 1;
  }
  if (from == to) return;  // nothing but blanks around the caret: the caret stays as it is
  memo.SetSelection2(from, row, to, row, true, true);
}

void SelectCaretRow(TQXMemo& memo) { memo.SelectCaretLine(); }

void ToggleInsertMode(TQXMemo& memo) {
  memo.SetOverwrite(!memo.Overwrite());
  bool value = memo.Overwrite();
  if (memo.OnOverwriteToggle) {
    memo.OnOverwriteToggle(&memo, value);
    if (value != memo.Overwrite()) memo.SetOverwrite(value);
  }
}

}  // namespace wexo::app
