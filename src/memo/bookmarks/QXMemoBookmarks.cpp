/** @file QXMemoBookmarks.cpp
 *  Bookmarks and line marks of the editor control (see QXMemoBookmarks.h), and the control's
 *  members that reach them. */
#include "memo/bookmarks/QXMemoBookmarks.h"

#include <algorithm>
#include <cstdint>

#include "memo/control/QXCustomMemo.h"
#include "memo/annotation/QXAnnotationBar.h"
#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

TQXMemoBookmarks::TQXMemoBookmarks(TQXCustomMemo& Memo) : M(Memo) {}

// ---- The table ----------------------------------------------------------------------------------

TQXMemoBookmarks& TQXMemoBookmarks::Owner() const {
  // A split slave answers from its master's bookmarks object, so both views share one table and
  // one modified flag. A missing master, a master that is this very control, or one without a
  // bookmarks object falls back to this object.
  if (M.FSplitSlave && M.FSplitMemo != nullptr) {
    auto* master = dynamic_cast<TQXCustomMemo*>(M.FSplitMemo);
    if (master != nullptr && master != &M && master->FBookmarks) return *master->FBookmarks;
  }
  // The const_cast lets const readers such as GetBookmarkListValue bring the table up to date
  // through the owner.
  return const_cast<TQXMemoBookmarks&>(*this);
}

// The array itself is a member of the control. Going through Owner() keeps a slave from writing to
// a table of its own that nobody reads.
TQXMemoBookmarks::TTable& TQXMemoBookmarks::Table() const { return Owner().M.FBookmarkList; }

int TQXMemoBookmarks::RowCount() const { return M.FLines ? M.Lines().Count() : 0; }

void TQXMemoBookmarks::Modified() const { Owner().M.FBookmarksModified = true; }

// Sets a flag and scans nothing, so it costs the same for one changed row as for thousands. The
// scan waits for SyncTable, which runs before the table is next answered from.
void TQXMemoBookmarks::RowsChanged() noexcept { Owner().FRowsChanged = true; }

void TQXMemoBookmarks::SyncTable() const {
  TQXMemoBookmarks& owner = Owner();
  if (!owner.FRowsChanged) return;
  owner.FRowsChanged = false;
  if (!owner.M.FLines) return;
  const TQXMemoStrings& store = owner.M.Lines();
  // The new table starts all false, so a number whose row is gone drops out without being looked
  // for. With numbers 2 and 5 on two rows, just entries 2 and 5 come out true.
  TTable found{};
  for (int r = 0, n = store.Count(); r < n; ++r) {
    if (!store.HasOwnLineAttribute(r)) continue;
    const int number = store.GetLineAttribute(r).Bookmark;
    if (ValidNumber(number)) found[static_cast<std::size_t>(number)] = true;
  }
  owner.M.FBookmarkList = found;
}

bool TQXMemoBookmarks::GetBookmarkListValue(int Number) const {
  if (!ValidNumber(Number)) return false;
  SyncTable();
  return Table()[static_cast<std::size_t>(Number)];
}

// Writes the table entry alone: no row gets or loses a mark and the modified flag stays. If a
// re-read is still pending, SyncTable later replaces the value with what the rows say.
void TQXMemoBookmarks::SetBookmarkListValue(int Number, bool Value) {
  if (ValidNumber(Number)) Table()[static_cast<std::size_t>(Number)] = Value;
}

bool TQXMemoBookmarks::HasBookmarks() const {
  for (int number = 0; number < kCount; ++number)
    if (GetBookmarkListValue(number)) return true;
  return false;
}

void TQXMemoBookmarks::ClearBookmarks(bool bFlagsOnly) {
  Table().fill(false);
  if (!bFlagsOnly && M.FLines) {
    TQXMemoStrings& store = M.Lines();
    // Reads the attribute first and asks for a mutable one just where a number has to go. Line
    // marks stay on their rows; ClearAllMarks takes those as well.
    for (int r = 0, n = store.Count(); r < n; ++r)
      if (store.HasOwnLineAttribute(r) && store.GetLineAttribute(r).Bookmark != -1) store.GetMutableLineAttribute(r)->Bookmark = -1;
  }
  Modified();
}

// ---- Rows ---------------------------------------------------------------------------------------

int TQXMemoBookmarks::GetBookmark(int Row) const {
  if (Row < 0 || Row >= RowCount()) return -1;
  const int number = M.Lines().GetLineAttribute(Row).Bookmark;
  return number < 0 ? -1 : number;
}

int TQXMemoBookmarks::FindBookmarkRow(int Number) const {
  if (!ValidNumber(Number) || !M.FLines) return -1;
  // Searches the rows and not the table, so the answer holds even while a re-read of the table is
  // pending.
  const TQXMemoStrings& store = M.Lines();
  for (int r = 0, n = store.Count(); r < n; ++r)
    if (store.HasOwnLineAttribute(r) && store.GetLineAttribute(r).Bookmark == Number) return r;
  return -1;
}

TQXMemoBookmarks::TChangedRows TQXMemoBookmarks::SetBookmark(int Row, int Number) {
  TChangedRows changed;
  const int n = RowCount();
  if (Row < 0 || Row >= n) return changed;
  TQXMemoStrings& store = M.Lines();
  // The line mark is tested on Row as passed in, before the step back to the first row of a
  // wrapped line. With an invalid Number, removing this mark is all the call does.
  if (store.GetLineAttribute(Row).Linemark()) {
    store.GetMutableLineAttribute(Row)->SetLinemark(false);
    changed.Row = Row;
    Modified();
  }
  while (Row > 0 && store.GetLineAttribute(Row).Wrapped()) --Row;
  if (!ValidNumber(Number)) {
    if (changed.Row >= 0) M.InvalidateNodes(true, -1, -1);
    return changed;
  }
  // The table has to match the rows before single entries are changed below; otherwise a pending
  // re-read would leave the other numbers out of date here.
  SyncTable();
  TTable& table = Table();
  // A number lives on one row only; every other row that carries it (an undo may have brought
  // a second one back) gives it up.
  for (int r = 0; r < n; ++r) {
    // Row itself is skipped because whether it already holds Number decides below between setting
    // and removing.
    if (r == Row || !store.HasOwnLineAttribute(r) || store.GetLineAttribute(r).Bookmark != Number) continue;
    store.GetMutableLineAttribute(r)->Bookmark = -1;
    changed.Other = r;
  }
  TAttribute* a = store.GetMutableLineAttribute(Row);
  if (a == nullptr) return changed;
  // A row holds one number, so an old one is given up first. If the row holds 3 and Number is 5,
  // entry 3 goes false, the row reads 5 and entry 5 goes true. A second call with 5 finds it
  // there, writes -1 and clears entry 5.
  if (ValidNumber(a->Bookmark) && a->Bookmark != Number) table[static_cast<std::size_t>(a->Bookmark)] = false;
  const bool set = a->Bookmark != Number;
  a->Bookmark = static_cast<std::int8_t>(set ? Number : -1);
  table[static_cast<std::size_t>(Number)] = set;
  changed.Row = Row;
  Modified();
  M.InvalidateNodes(true, -1, -1);
  return changed;
}

// ---- Going to marks -----------------------------------------------------------------------------

void TQXMemoBookmarks::ShowRow(int Row) {
  // Every closed fold around the row opens, and the outer ones first, or an inner fold would
  // stay hidden inside an outer one.
  if (M.IsLineHidden(Row)) M.OpenNodesInRange(Row, Row);
}

bool TQXMemoBookmarks::GotoBookmark(int Number, bool bResetLeftCol) {
  // An invalid number is reported to the user, while a valid one that no row carries just returns
  // false.
  if (!ValidNumber(Number)) {
    M.ShowErrorMessage(kInvalidIndexMessage);
    return false;
  }
  const int row = FindBookmarkRow(Number);
  if (row < 0) return false;
  SetBookmarkListValue(Number, true);
  ShowRow(row);
  if (M.IsClosedNode(row)) M.ToggleNode(row, false, true);
  if (M.IsLineHidden(row)) return false;  // folding could not show it: the caret stays
  const TQXMemoStrings& store = M.Lines();
  const int top = M.TopLine();
  const int rows = M.VisibleRowMax();
  // Scrolls just when the row is outside the visible range, counted in visible lines so that
  // folded ones do not matter. With 40 rows in view and row 200, the new top is sought from row
  // 180; std::max keeps it at 0 near the document's start.
  if (row < top || row > store.GetNextVisibleLine(top, top + rows)) M.SetTopLine(std::max(0, store.GetPrevVisibleLine(row, row - rows / 2)));
  if (bResetLeftCol) M.FLeftCol = 0;
  M.SetTextCursor(0, row, true);
  return true;
}

bool TQXMemoBookmarks::GotoMarkedRow(int From, int Step) {
  const int n = RowCount();
  if (n == 0) return false;
  const TQXMemoStrings& store = M.Lines();
  int r = From;
  // The callers pass the caret row plus or minus one, which may fall off either end. With 10 rows
  // and the caret on row 9, NextBookmark passes 10 and the search begins at row 0. The caret's own
  // row is examined last, so a lone mark there is found again.
  if (r < 0 || r >= n) r = Step > 0 ? 0 : n - 1;
  // At most every row once: the rows past the caret, then around from the other end.
  for (int examined = 0; examined < n; ++examined) {
    if (store.HasOwnLineAttribute(r)) {
      const TAttribute& a = store.GetLineAttribute(r);
      if (a.Linemark() || a.Bookmark >= 0) {
        ShowRow(r);
        if (M.IsLineHidden(r)) return false;
        // FFindScroll is on for this one cursor placement and then gets its former value back.
        const bool findScroll = M.FFindScroll;
        M.FFindScroll = true;
        M.SetTextCursor(0, r, true);
        M.FFindScroll = findScroll;
        return true;
      }
    }
    r += Step;
    if (r >= n) r = 0;
    if (r < 0) r = n - 1;
  }
  return false;
}

bool TQXMemoBookmarks::NextBookmark() { return GotoMarkedRow(M.FCurY + 1, 1); }

bool TQXMemoBookmarks::PreviousBookmark() { return GotoMarkedRow(M.FCurY - 1, -1); }

// ---- Line marks ---------------------------------------------------------------------------------

int TQXMemoBookmarks::SetLinemark() {
  const int n = RowCount();
  int row = M.FCurY;
  if (row < 0 || row >= n) return -1;
  TQXMemoStrings& store = M.Lines();
  while (row > 0 && store.GetLineAttribute(row).Wrapped()) --row;
  // Passing the number the row already holds toggles it off, so a numbered bookmark gives way to
  // the line mark.
  if (const int number = GetBookmark(row); number >= 0) M.SetBookmark(row, number);
  TAttribute* a = store.GetMutableLineAttribute(row);
  if (a == nullptr) return -1;
  a->SetLinemark(!a->Linemark());
  Modified();
  M.InvalidateNodes(true, -1, -1);
  return row;
}

void TQXMemoBookmarks::ClearAllMarks() {
  if (M.FLines) {
    TQXMemoStrings& store = M.Lines();
    for (int r = 0, n = store.Count(); r < n; ++r) {
      if (!store.HasOwnLineAttribute(r)) continue;
      const TAttribute& a = store.GetLineAttribute(r);
      // Rows without a mark are passed over before a mutable attribute is requested.
      if (a.Bookmark == -1 && !a.Linemark()) continue;
      TAttribute* m = store.GetMutableLineAttribute(r);
      m->Bookmark = -1;
      m->SetLinemark(false);
    }
  }
  Table().fill(false);
  Modified();
  M.InvalidateNodes(true, -1, -1);
}

// ---- The control's members ----------------------------------------------------------------------

void TQXCustomMemo::SetBookmark(int Row, int Number) { FBookmarks->SetBookmark(Row, Number); }

void TQXCustomMemo::GotoBookmark(int Number) { FBookmarks->GotoBookmark(Number, true); }

int TQXCustomMemo::GetBookmark(int Row) const { return FBookmarks->GetBookmark(Row); }

bool TQXCustomMemo::BookmarkListValue(int Index) const { return FBookmarks->GetBookmarkListValue(Index); }

void TQXCustomMemo::SetBookmarkListValue(int Index, bool Value) { FBookmarks->SetBookmarkListValue(Index, Value); }

bool TQXCustomMemo::HasBookmarks() const { return FBookmarks->HasBookmarks(); }

void TQXCustomMemo::ClearBookmarks(bool bFlagsOnly) { FBookmarks->ClearBookmarks(bFlagsOnly); }

void TQXMemo::SetBookmark(int Row, int Number) {
  const TQXMemoBookmarks::TChangedRows changed = FBookmarks->SetBookmark(Row, Number);
  // Both rows need their annotation mark drawn: the one that was toggled and the one that lost the
  // number to it.
  if (changed.Row >= 0) DrawAnnotationLine(changed.Row);
  if (changed.Other >= 0) DrawAnnotationLine(changed.Other);
}

// Unlike the base control's version, this one passes false and so leaves the horizontal scroll
// position to the cursor placement.
void TQXMemo::GotoBookmark(int Number) { FBookmarks->GotoBookmark(Number, false); }

bool TQXMemo::NextBookmark() { return FBookmarks->NextBookmark(); }

bool TQXMemo::PreviousBookmark() { return FBookmarks->PreviousBookmark(); }

void TQXMemo::SetLinemark() {
  if (const int row = FBookmarks->SetLinemark(); row >= 0) DrawAnnotationLine(row);
}

void TQXMemo::acnClearBookmarks() {
  FBookmarks->ClearAllMarks();
  // ClearAllMarks does not report which rows changed, so the annotation bar is told once for the
  // whole document.
  FAnnotationBar->MarksChanged();
  if (FHasAnnotationPanel) SetUpdateAnnotationBar(true);
}

}  // namespace wexo
