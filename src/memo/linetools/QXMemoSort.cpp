/** @file QXMemoSort.cpp
 *  The editor's line sorting commands: the range they work on, the sort of its logical lines
 *  (a wrapped line moves with its continuation rows, every row with its attribute), and the one
 *  undo record each pushes. */
#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <numeric>
#include <utility>

#include "memo/carets/QXMemoCarets.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/linetools/QXMemoLineTools.h"
#include "text/sort/AdvancedSort.h"
#include "text/undo/SortUndo.h"

namespace wexo {

namespace {

/** The busy cursor for the length of a sort. */
class BusyCursor {
public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

enum class RangeRule : std::uint8_t {
  DropEndAtColumn0,  // the four one-key commands and acnSort
  WholeEndRow        // the advanced sort
};

using SortFunction = std::function<TSortOutcome(std::span<const std::u16string_view>)>;

}  // namespace

namespace linetools {

/** Sorts the editor's range as `sort` orders its lines and pushes the record. */
void RunSort(TQXCustomMemo& M, RangeRule rule, const SortFunction& sort) {
  TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0) return;
  int sx = M.SelStartX();
  int sy = M.SelStartY();
  int ex = M.SelEndX();
  int ey = M.SelEndY();
  if (sy < 0 || ey < 0) sy = ey = M.CurY(), sx = ex = M.CurX();
  if (sy > ey || (sy == ey && sx > ex)) std::swap(sy, ey), std::swap(sx, ex);
  if (M.ColumnMode() && sx > ex) std::swap(sx, ex);
  bool whole = false;
  if (sy == ey) {
    whole = true;
    sy = 0;
    ey = store.Count() - 1;
    ex = store.GetLineLength(ey);
  }
  sx = 0;
  // A range that ends at the start of a row leaves that row out (also a whole document's empty
  // last row).
  if (rule == RangeRule::DropEndAtColumn0 && ex == 0 && ey > sy) --ey;
  ex = store.GetLineLength(ey);
  if (ey < sy) return;

  TQXMemoUndo& undo = M.UndoEditor();
  const bool wrapping = undo.Wrapping();
  const int firstLine = undo.LogicalPos({0, sy}).Y;
  const int lastLine = undo.LogicalPos({0, ey}).Y;
  const int n = lastLine - firstLine + 1;
  if (n < 1) return;

  const BusyCursor busy;
  const TQXCustomMemo::HaltScope halt(M);
  const int firstRow = undo.HeadRow(firstLine);
  const std::vector<int> heads = store.LineHeads(firstRow, n, wrapping);
  if (static_cast<int>(heads.size()) != n + 1) return;
  std::vector<std::u16string_view> lines;
  std::deque<std::u16string> joined;  // wrapped lines, whose rows are not one text
  lines.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int head = heads[static_cast<std::size_t>(k)];
    if (heads[static_cast<std::size_t>(k) + 1] - head == 1) {
      lines.push_back(store.GetLineView(head));
    } else {
      int rows = 0;
      joined.push_back(store.GetUnwrappedLine(head, rows));
      lines.push_back(joined.back());
    }
  }
  TSortOutcome outcome;
  try {
    outcome = sort(lines);
  } catch (const ESuperSortError& e) {
    M.ShowErrorMessage(e.what());
    return;
  }
  const int kept = static_cast<int>(outcome.Kept.size());
  bool moved = !outcome.Removed.empty();
  for (int k = 0; k < kept && !moved; ++k) moved = outcome.Kept[static_cast<std::size_t>(k)] != k;
  if (!moved) {
    // Nothing changes: no undo step, and the document stays as modified as it was.
    if (whole) M.ClearSelection(true);
    return;
  }

  // Lines moved out of a closed fold, or into one: the folds over the range open first (no row
  // appears or goes, so the heads stay).
  linetools::OpenFoldsOver(M, firstRow, heads.back() - 1);

  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  order.insert(order.end(), outcome.Kept.begin(), outcome.Kept.end());
  order.insert(order.end(), outcome.Removed.begin(), outcome.Removed.end());
  lines.clear();
  joined.clear();
  store.PermuteLines(heads, order);
  std::vector<TQXMemoStrings::TTakenRow> taken;
  const std::vector<int> sorted = store.LineHeads(firstRow, n, wrapping);
  const int keptEnd = sorted[static_cast<std::size_t>(kept)];  // the row after the lines left
  if (kept < n) taken = store.TakeRows(keptEnd, sorted.back() - 1);
  // Every row gone: the document holds one empty row, which the record knows is not a line.
  const bool emptied = store.Count() == 0;
  if (emptied) store.DoAdd(u"");

  const int lastRow = keptEnd - 1;
  M.ChangeRowsHistory(firstRow, lastRow);
  const int endRow = std::max(lastRow, firstRow);
  const TUndoPos start{0, firstLine};
  const TUndoPos end = undo.LogicalPos({store.GetLineLength(std::min(endRow, store.Count() - 1)), std::min(endRow, store.Count() - 1)});
  auto record = std::make_unique<TSortUndo>(&undo, start, end);
  record->SetSelection(start, end);
  std::vector<std::int32_t> keptLines(outcome.Kept.begin(), outcome.Kept.end());
  std::vector<std::int32_t> removedLines(outcome.Removed.begin(), outcome.Removed.end());
  for (std::int32_t& line : keptLines) line += firstLine;
  for (std::int32_t& line : removedLines) line += firstLine;
  record->SetSorted(firstLine, std::move(keptLines), std::move(removedLines), std::move(taken));
  record->SetEmptiedDocument(emptied);
  M.InternalUndoList().Add(std::move(record));
  M.ClearLineStylesFrom(std::max(firstRow - 1, 0));
  M.SetSyntaxUpdate(true);
  M.SetUpdateFolding(true);
  M.LinesChanged(true, false, true);
  if (whole || lastRow < firstRow) {
    M.SetTextCursor(std::min(M.CurX(), store.GetLineLength(std::min(M.CurY(), store.Count() - 1))),
                    std::min(M.CurY(), store.Count() - 1), true);
  } else {
    M.SetSelection(0, firstRow, store.GetLineLength(lastRow), lastRow);
  }
  M.Invalidate();
}

}  // namespace linetools

namespace {

bool SortAllowed(const TQXCustomMemo& M) { return !M.ReadOnly() && !M.TextDiffMode() && !M.HexView(); }

/** The four one-key commands: nothing in column mode within one row. */
void SortWholeLines(TQXCustomMemo& M, TSuperSortOptionSet options, TMacroCmd step) {
  if (!SortAllowed(M)) return;
  const int tab = M.TabSize();
  const auto sort = [&M, tab, options] {
    linetools::RunSort(M, RangeRule::DropEndAtColumn0, [tab, options](std::span<const std::u16string_view> lines) {
      return SortLinesByKey(lines, tab, {}, options, false);
    });
  };
  if (M.HasMultiCarets()) {
    // Each caret sorts the rows it selects; sorting keeps the row count, so the carets below stay.
    M.Carets().BlockCommand(sort, true, true);
  } else {
    if (M.ColumnMode() && M.SelStartY() == M.SelEndY()) return;
    sort();
  }
  M.RecordMacroStep(step);
}

}  // namespace

void TQXCustomMemo::SortSelectedLines() { SortWholeLines(*this, {srtIgnoreBlank}, TMacroCmd::cmdSortAsc); }
void TQXCustomMemo::SortSelectedLinesDesc() {
  SortWholeLines(*this, {srtIgnoreBlank, srtDescending}, TMacroCmd::cmdSortDesc);
}
void TQXCustomMemo::SortSelectedLinesNumeric() {
  SortWholeLines(*this, {srtIgnoreBlank, srtEvalNumeric}, TMacroCmd::cmdSortNumericAsc);
}
void TQXCustomMemo::SortSelectedLinesNumericDesc() {
  SortWholeLines(*this, {srtIgnoreBlank, srtEvalNumeric, srtDescending}, TMacroCmd::cmdSortNumericDesc);
}
void TQXMemo::MultiEditSortSelectedLines() {
  if (HasMultiCarets()) SortSelectedLines();
}
void TQXMemo::MultiEditSortSelectedLinesDesc() {
  if (HasMultiCarets()) SortSelectedLinesDesc();
}
void TQXMemo::MultiEditSortSelectedLinesNumeric() {
  if (HasMultiCarets()) SortSelectedLinesNumeric();
}
void TQXMemo::MultiEditSortSelectedLinesNumericDesc() {
  if (HasMultiCarets()) SortSelectedLinesNumericDesc();
}
void TQXCustomMemo::acnSortSelectedLines() { SortSelectedLines(); }
void TQXCustomMemo::acnSortSelectedLinesDesc() { SortSelectedLinesDesc(); }
void TQXCustomMemo::acnSortSelectedLinesNumeric() { SortSelectedLinesNumeric(); }
void TQXCustomMemo::acnSortSelectedLinesNumericDesc() { SortSelectedLinesNumericDesc(); }

void TQXCustomMemo::acnAdvancedSort(const TAdvancedSortOptions& SortOpt) {
  if (!SortAllowed(*this)) return;
  if (MultiEditMode()) ExitMultiEditMode();
  if (!SortOpt.bUseKeyA) {
    if (SelStartY() == SelEndY()) ClearSelection(true);
    return;
  }
  const int tab = TabSize();
  linetools::RunSort(*this, RangeRule::WholeEndRow, [tab, &SortOpt](std::span<const std::u16string_view> lines) {
    return AdvancedSortLines(lines, tab, SortOpt);
  });
}

void TQXCustomMemo::acnSort(const std::u16string& c1, const std::u16string& c2, bool bAsc, bool bIgnoreCase,
                            bool bNumeric, bool bNoDuplicates) {
  if (!SortAllowed(*this)) return;
  if (MultiEditMode()) ExitMultiEditMode();
  TSuperSortOptionSet options{srtIgnoreBlank};
  if (!bAsc) options += srtDescending;
  if (bIgnoreCase) options += srtIgnoreCase;
  if (bNumeric) options += srtEvalNumeric;
  const std::u16string sw = u"-k" + c1 + u"," + c2;
  const int tab = TabSize();
  linetools::RunSort(*this, RangeRule::DropEndAtColumn0, [&](std::span<const std::u16string_view> lines) {
    return SortLinesByKey(lines, tab, std::span<const std::u16string>(&sw, 1), options, bNoDuplicates);
  });
}

}  // namespace wexo
