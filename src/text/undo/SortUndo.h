/** @file SortUndo.h
 *  The record of a sort of lines (TSortUndo): the order the sort gave the range and the lines
 *  it removed as duplicates, with their rows and attributes.
 *
 *  Lines are logical lines; a line moves with its continuation rows and every row with its
 *  attribute object, so bookmarks, marks and folds travel with their text. nLines holds, for
 *  each line left in the range, the line index it had before the sort; the removed lines keep
 *  theirs too. Undo puts the removed rows back after the range and reorders the whole range to
 *  the order before the sort; redo reorders it to the sorted order, with the removed lines last,
 *  and takes those out again. Each direction is one pass over the range. */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/linestore/QXMemoStrings.h"
#include "text/undo/QXUndo.h"

namespace wexo {

class TSortUndo : public TSelUndo {
public:
  using TTakenRow = TQXMemoStrings::TTakenRow;

  TSortUndo();
  TSortUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after);
  ~TSortUndo() override;

  [[nodiscard]] std::u16string_view Action() const override { return u"034"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::size_t MemoryBytes() const override;

  /** What the sort did to the lines from FirstLine: the former index of each line left, in
   *  order, and of each line removed, with the removed lines' rows (in the same order). */
  void SetSorted(int FirstLine, std::vector<std::int32_t> Kept, std::vector<std::int32_t> RemovedLines,
                 std::vector<TTakenRow> RemovedRows);
  /** The sort removed every row of the document, which then holds one empty row of its own:
   *  undo takes that row away again, redo puts one back. */
  void SetEmptiedDocument(bool Value) noexcept { FEmptiedDocument = Value; }

  [[nodiscard]] int FirstLine() const noexcept { return FFirstLine; }
  [[nodiscard]] const std::vector<std::int32_t>& nLines() const noexcept { return FnLines; }
  [[nodiscard]] const std::vector<std::int32_t>& RemovedLines() const noexcept { return FRemovedLines; }
  /** The rows of the removed lines while the sort stands (empty after an undo). */
  [[nodiscard]] const std::vector<TTakenRow>& wStrings() const noexcept { return FwStrings; }

private:
  /** The line that ends at place p of the range after the sort (removed lines last): its index
   *  before the sort, relative to FirstLine. */
  [[nodiscard]] int SortedSource(std::size_t p) const noexcept;
  [[nodiscard]] std::vector<int> RangeHeads(TQXMemoStrings& store, IUndoEditor& memo, int lines) const;

  int FFirstLine = 0;
  std::vector<std::int32_t> FnLines;
  std::vector<std::int32_t> FRemovedLines;
  std::vector<TTakenRow> FwStrings;
  bool FEmptiedDocument = false;
};

}  // namespace wexo
