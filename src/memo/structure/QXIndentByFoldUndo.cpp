/** @file QXIndentByFoldUndo.cpp */
#include "memo/structure/QXIndentByFoldUndo.h"

#include "text/undo/UndoEditor.h"
#include "text/undo/UndoText.h"

namespace wexo {

TIndentByFoldUndo::TIndentByFoldUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, std::vector<TEntry> entries)
    : TSelUndo(aMemo, before, after, false), FEntries(std::move(entries)) {}

// The constructor takes no selection, so the copy gets it in a separate step.
std::unique_ptr<TUndo> TIndentByFoldUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TIndentByFoldUndo>(AMemo, Before(), After(), FEntries);
  copy->AssignSel(*this, AMemo);
  return copy;
}

// For undo the front now holds Indent and Removed comes back; redo exchanges the two. With Removed
// a tab and Indent four spaces, undo deletes columns 0 to 4 and inserts the tab. Only lengths are
// used, so the line must hold exactly the other side's text.
void TIndentByFoldUndo::Swap(IUndoEditor& memo, const std::vector<TEntry>& entries, bool bUndo) {
  for (const TEntry& e : entries) {
    const std::u16string& now = bUndo ? e.Indent : e.Removed;
    const std::u16string& then = bUndo ? e.Removed : e.Indent;
    // Deleting comes first because the range is counted from column 0; text inserted before it
    // would be deleted instead.
    if (!now.empty()) static_cast<void>(memo.DeleteUndoRange({0, e.Line}, {static_cast<int>(now.size()), e.Line}));
    if (!then.empty()) memo.InsertUndoText({0, e.Line}, TUndoText(then));
  }
}

void TIndentByFoldUndo::PerformUndo(IUndoEditor& memo) { Swap(memo, FEntries, true); }

void TIndentByFoldUndo::PerformRedo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  Swap(memo, FEntries, false);
}

std::vector<std::u16string> TIndentByFoldUndo::IndentList() const {
  std::vector<std::u16string> list;
  list.reserve(FEntries.size());
  for (const TEntry& e : FEntries) {
    // A tab replaced by four spaces gives "4=" followed by the tab.
    const std::string length = std::to_string(e.Indent.size());
    list.push_back(std::u16string(length.begin(), length.end()) + u"=" + e.Removed);
  }
  return list;
}

}  // namespace wexo
