/** @file CompareUndo.cpp
 *  The compare-mode records' replays and copies. */
#include "text/undo/CompareUndo.h"

#include <algorithm>
#include <utility>

#include "text/linestore/QXMemoStrings.h"
#include "text/undo/UndoEditor.h"
#include "text/undo/UndoText.h"

namespace wexo {

namespace {

// Replays compare-mode records by exchanging what they hold with the document's rows, so that a
// record afterwards holds what it replaced and the next replay can swap it back. One record
// exchanges the text of a run of rows and sets their compare marks; the other exchanges the whole
// text with the row attributes. Both reach the rows through this function, which throws when the
// editor offers no row store, and both report the changed rows before repainting.
TQXMemoStrings& RowsOf(IUndoEditor& memo) {
  TQXMemoStrings* store = memo.UndoRowStore();
  if (store == nullptr) throw EUndoError("the compare record needs the document's rows");
  return *store;
}

}  // namespace

// Outside compare mode nothing is exchanged and the record keeps its texts.
void TCopyDiffLinesUndo::Exchange(IUndoEditor& memo, bool bUndo) {
  if (!memo.TextDiffMode()) return;
  TQXMemoStrings& store = RowsOf(memo);
  const int first = UndoCurY0();
  // Rows past the end (the document changed under the record) are left alone.
  const int count = std::clamp(store.Count() - std::max(first, 0), 0, static_cast<int>(FDiffList.size()));
  if (first < 0 || count == 0) return;
  for (int i = 0; i < count; ++i) {
    const int row = first + i;
    std::u16string& held = FDiffList[static_cast<std::size_t>(i)];
    // An owned copy is needed because Put replaces the row's text before the old text is stored in
    // the list.
    std::u16string now(store.GetLineView(row));
    store.Put(row, held);
    held = std::move(now);
    TAttribute* a = store.GetMutableLineAttribute(row);
    // Only kinds 1 and 2 touch Enabled: undo sets the recorded flag, redo its opposite.
    if (FDiffKind == 1 || FDiffKind == 2) a->Enabled = bUndo ? FIsEnabled : !FIsEnabled;
    if (!FPreserveTextDiffKind) {
      // Redo clears the kind to 0 and undo restores it, on this row and through the editor on its
      // partner.
      const int kind = bUndo ? FDiffKind : 0;
      a->TextDiffKind = static_cast<std::int8_t>(kind);
      memo.SetUndoPartnerDiffKind(row, kind);
    }
  }
  memo.UndoRowsRearranged(first, first + count - 1);
  memo.Repaint();
}

std::unique_ptr<TUndo> TCopyDiffLinesUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TCopyDiffLinesUndo>(AMemo, Before(), After(), false);
  copy->FDiffList = FDiffList;
  copy->FEndLine = FEndLine;
  copy->FIsEnabled = FIsEnabled;
  copy->FDiffKind = FDiffKind;
  copy->FPreserveTextDiffKind = FPreserveTextDiffKind;
  copy->FStartLine = FStartLine;
  return copy;
}

std::size_t TCopyDiffLinesUndo::MemoryBytes() const {
  std::size_t bytes = TUndo::MemoryBytes() + FDiffList.capacity() * sizeof(std::u16string);
  for (const std::u16string& s : FDiffList) bytes += s.capacity() * sizeof(char16_t);
  return bytes;
}

void TDiffModeUndo::SetDiffModeUndoData(IUndoEditor& memo) {
  const TQXMemoStrings& store = RowsOf(memo);
  // Every row with the break that stands before it, so that empty rows and mixed breaks return.
  FZipText.clear();
  for (int r = 0; r < store.Count(); ++r) {
    // No break goes before the first row, so rows "a", "" and "b" are stored as "a", two breaks
    // and "b".
    if (r > 0) FZipText += LineBreakChars(store.GetLineBreakBefore(r));
    FZipText += store.GetLineView(r);
  }
  FAttributeList.clear();
  FAttributeList.reserve(static_cast<std::size_t>(store.Count()));
  for (int r = 0; r < store.Count(); ++r) FAttributeList.push_back(store.GetLineAttributeObject(r));
}

void TDiffModeUndo::Exchange(IUndoEditor& memo) {
  TQXMemoStrings& store = RowsOf(memo);
  // A temporary holder for the present state, filled before the store is overwritten; it is never
  // replayed itself, so it needs no editor.
  TDiffModeUndo now(nullptr, {}, {}, false);
  now.SetDiffModeUndoData(memo);
  store.SetTextStrSilent(FZipText);
  // Keeps at least one row, so the range 0 to Count() - 1 reported below is never empty.
  if (store.Count() == 0) store.DoAdd(u"");
  // Rows and saved attributes are paired by index, and the smaller count keeps both lookups in
  // range.
  const int rows = std::min(store.Count(), static_cast<int>(FAttributeList.size()));
  for (int r = 0; r < rows; ++r) {
    const TAttribute* saved = FAttributeList[static_cast<std::size_t>(r)].get();
    if (saved == nullptr) continue;
    store.SetLineAttribute(r, *saved);
    // The store's assignment leaves the compare marks alone: they are this record's business.
    TAttribute* a = store.GetMutableLineAttribute(r);
    a->Enabled = saved->Enabled;
    a->TextDiffKind = saved->TextDiffKind;
  }
  // Both ways keep what they replaced, so undo and redo are the same exchange.
  FZipText = std::move(now.FZipText);
  FAttributeList = std::move(now.FAttributeList);
  memo.UndoRowsReplaced(0, store.Count() - 1);
  memo.Repaint();
}

std::unique_ptr<TUndo> TDiffModeUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TDiffModeUndo>(AMemo, Before(), After(), false);
  copy->FZipText = FZipText;
  // The attributes are owned through unique_ptr, so the copy gets new objects and shares none with
  // this record.
  for (const auto& a : FAttributeList) {
    auto attribute = std::make_unique<TAttribute>();
    if (a) attribute->CopyFieldsFrom(*a);
    copy->FAttributeList.push_back(std::move(attribute));
  }
  return copy;
}

std::size_t TDiffModeUndo::MemoryBytes() const {
  return TUndo::MemoryBytes() + FZipText.capacity() * sizeof(char16_t) +
         FAttributeList.size() * (sizeof(std::unique_ptr<TAttribute>) + sizeof(TAttribute));
}

}  // namespace wexo
