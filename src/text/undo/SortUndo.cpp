/** @file SortUndo.cpp
 *  The sort record: the range back to its order before the sort, and sorted again. */
#include "text/undo/SortUndo.h"

#include <algorithm>

#include "text/undo/LineToolsUndo.h"

namespace wexo {

// Replays a line sort as a permutation of whole lines rather than by rewriting text. SetSorted
// stores the order the sort gave, SortedSource turns it into places relative to the first line,
// and both directions build from that the order PermuteLines takes. The permutation covers kept
// and removed lines together, so PerformUndo puts the removed rows back before it permutes, while
// PerformRedo permutes before it takes them out. Line heads are read anew after each permutation,
// since lines may differ in their number of rows.
TSortUndo::TSortUndo() = default;

TSortUndo::TSortUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after) : TSelUndo(aMemo, before, after, false) {}

TSortUndo::~TSortUndo() = default;

void TSortUndo::SetSorted(int FirstLine, std::vector<std::int32_t> Kept, std::vector<std::int32_t> RemovedLines,
                          std::vector<TTakenRow> RemovedRows) {
  FFirstLine = FirstLine;
  FnLines = std::move(Kept);
  FRemovedLines = std::move(RemovedLines);
  FwStrings = std::move(RemovedRows);
}

std::unique_ptr<TUndo> TSortUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TSortUndo>();
  copy->AssignSel(*this, AMemo);
  copy->FFirstLine = FFirstLine;
  copy->FnLines = FnLines;
  copy->FRemovedLines = FRemovedLines;
  copy->FEmptiedDocument = FEmptiedDocument;
  copy->FwStrings.reserve(FwStrings.size());
  for (const TTakenRow& row : FwStrings) {
    // A row owns its attribute object, so the clone gets a new one filled field by field; a row
    // without one stays without.
    TTakenRow& c = copy->FwStrings.emplace_back();
    c.Text = row.Text;
    c.Bits = row.Bits;
    if (row.Attr != nullptr) {
      auto attr = std::make_unique<TAttribute>();
      attr->CopyFieldsFrom(*row.Attr);
      c.Attr = std::move(attr);
    }
  }
  return copy;
}

std::size_t TSortUndo::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + ExtrasBytes() + (FnLines.capacity() + FRemovedLines.capacity()) * sizeof(std::int32_t) +
                      FwStrings.capacity() * sizeof(TTakenRow);
  for (const TTakenRow& row : FwStrings) {
    bytes += row.Text.capacity() * sizeof(char16_t);
    if (row.Attr != nullptr) bytes += sizeof(TAttribute);
  }
  return bytes;
}

int TSortUndo::SortedSource(std::size_t p) const noexcept {
  const std::size_t k = FnLines.size();
  return (p < k ? FnLines[p] : FRemovedLines[p - k]) - FFirstLine;
}

std::vector<int> TSortUndo::RangeHeads(TQXMemoStrings& store, IUndoEditor& memo, int lines) const {
  // The extra last entry is the row just past the range: the callers insert there, or subtract one
  // to get the range's last row.
  std::vector<int> heads = store.LineHeads(memo.UndoHeadRow(FFirstLine), lines, memo.UndoRowsWrapped());
  if (static_cast<int>(heads.size()) != lines + 1) throw EUndoError("The sorted lines are no longer in the document");
  return heads;
}

void TSortUndo::PerformUndo(IUndoEditor& memo) {
  TQXMemoStrings* store = memo.UndoRowStore();
  if (store == nullptr) throw EUndoError("This editor cannot reorder its rows");
  memo.ClearSelection(false);
  const int kept = static_cast<int>(FnLines.size());
  const int lines = kept + static_cast<int>(FRemovedLines.size());
  // The lines left by the sort must be there before anything changes.
  const std::vector<int> keptHeads = RangeHeads(*store, memo, kept);
  if (!memo.UndoRowsWrapped()) JoinContinuationRows(FwStrings);
  if (FEmptiedDocument && kept == 0 && store->Count() == 1 && store->GetLineLength(0) == 0) {
    // The empty row the document kept is not one of the lines put back.
    static_cast<void>(store->TakeRows(0, 0));
  }
  store->PutBackRows(keptHeads.back(), FwStrings);
  const std::vector<int> heads = RangeHeads(*store, memo, lines);
  // The line now at place p stood at SortedSource(p): place o takes the line whose source is o.
  std::vector<int> order(static_cast<std::size_t>(lines));
  // This inverts the sort: sources 2, 0, 1 for places 0, 1, 2 give the order 1, 2, 0, so the first
  // line comes from place 1.
  for (int p = 0; p < lines; ++p) order[static_cast<std::size_t>(SortedSource(static_cast<std::size_t>(p)))] = p;
  store->PermuteLines(heads, order);
  const std::vector<int> after = RangeHeads(*store, memo, lines);
  memo.UndoRowsRearranged(after.front(), after.back() - 1);
}

void TSortUndo::PerformRedo(IUndoEditor& memo) {
  TQXMemoStrings* store = memo.UndoRowStore();
  if (store == nullptr) throw EUndoError("This editor cannot reorder its rows");
  memo.ClearSelection(false);
  const int kept = static_cast<int>(FnLines.size());
  const int lines = kept + static_cast<int>(FRemovedLines.size());
  const std::vector<int> heads = RangeHeads(*store, memo, lines);
  std::vector<int> order(static_cast<std::size_t>(lines));
  // No inversion here: the range is in its old order, so place p takes the line at its source,
  // which leaves the removed lines last.
  for (int p = 0; p < lines; ++p) order[static_cast<std::size_t>(p)] = SortedSource(static_cast<std::size_t>(p));
  store->PermuteLines(heads, order);
  const std::vector<int> sorted = RangeHeads(*store, memo, lines);
  // Entry `kept` is the first row of the removed lines. With none removed the call is skipped, as
  // its last row would lie before its first.
  if (lines > kept) FwStrings = store->TakeRows(sorted[static_cast<std::size_t>(kept)], sorted.back() - 1);
  if (store->Count() == 0) store->DoAdd(u"");  // a document holds at least one row
  memo.UndoRowsRearranged(sorted.front(), sorted[static_cast<std::size_t>(kept)] - 1);
}

}  // namespace wexo
