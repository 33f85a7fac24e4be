// What the editing tests share: rows loaded with their breaks and no undo history, the rows'
// texts, and typing through the control's own primitive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemo.h"

namespace wexo::test {

/** Rows as given, each with its break (CR LF when not given); then no undo history. */
inline void LoadRows(TQXCustomMemo& memo, const std::vector<std::u16string>& rows, const std::vector<TLineBreak>& breaks = {}) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), i < breaks.size() ? breaks[i] : TLineBreak::CRLF);
  }
  if (store.Count() == 0) store.DoAdd(u"");
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
}

inline std::vector<std::u16string> RowTexts(const TQXCustomMemo& memo) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
  return rows;
}

using Rows = std::vector<std::u16string>;

/** An editor set up for plain tests: tabs kept, no auto-indent, a long undo list. */
inline void PlainEditor(TQXCustomMemo& memo) {
  memo.SetTabAsSpaces(false);
  memo.SetPreserveTab(true);
  memo.SetAutoIndent(false);
  memo.SetUndoLimit(100000);
}

}  // namespace wexo::test
