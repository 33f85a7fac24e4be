/** @file QXTextCompare.cpp
 *  Entering and leaving the compare mode, its navigation, copying differences and the reports. */
#include "memo/compare/QXTextCompare.h"

#include <algorithm>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/diff/DiffReport.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/undo/CompareUndo.h"

namespace wexo {

namespace {

// The views point into the store and own no text, so they hold only while its rows stay as they
// are. Enter passes them straight to CompareLineLists and inserts placeholders after that call has
// returned.
std::vector<std::u16string_view> CompareRowViews(const TQXMemoStrings& store) {
  std::vector<std::u16string_view> rows;
  rows.reserve(static_cast<std::size_t>(store.Count()));
  for (int r = 0; r < store.Count(); ++r) rows.push_back(store.GetLineView(r));
  return rows;
}

diff::TCompareSide CompareSideOf(const TQXMemoStrings& store) {
  diff::TCompareSide side;
  side.reserve(static_cast<std::size_t>(store.Count()));
  for (int r = 0; r < store.Count(); ++r) {
    const TAttribute& a = store.GetLineAttribute(r);
    // TextDiffKind is a plain number in the row attribute; the clamp keeps the cast within 0 to 3
    // whatever the attribute holds.
    side.push_back({store.GetLineView(r), static_cast<diff::TChangeKind>(std::clamp<int>(a.TextDiffKind, 0, 3)), a.Enabled});
  }
  return side;
}

int DiffKindAt(const TQXMemoStrings& store, int row) {
  // A row outside the store counts as unmarked (0), so the navigation and the copying can pass a
  // caret row without checking it first.
  return row >= 0 && row < store.Count() ? store.GetLineAttribute(row).TextDiffKind : 0;
}

}  // namespace

TQXTextCompare::TQXTextCompare(TQXMemo& left, TQXMemo& right) : FLeft(left), FRight(right) {}

TQXTextCompare::~TQXTextCompare() {
  // An exception leaving a destructor ends the program, so whatever Leave throws stops here.
  try {
    Leave();
  } catch (...) {
    // Leaving while the editors go away: nothing more can be restored.
  }
}

TQXMemo& TQXTextCompare::Other(const TQXMemo& memo) const { return &memo == &FLeft ? FRight : FLeft; }

void TQXTextCompare::FillHashList(const TQXMemoStrings& store, std::vector<std::uint32_t>& hashList, bool bIgnoreCase,
                                  bool bIgnoreBlanks) {
  hashList.clear();
  hashList.reserve(static_cast<std::size_t>(store.Count()));
  const diff::TDiffOptions options{bIgnoreCase, bIgnoreBlanks};
  for (int r = 0; r < store.Count(); ++r) hashList.push_back(diff::LineHash(store.GetLineView(r), options));
}

bool TQXTextCompare::CompareLines(const TQXMemoStrings& store, int line1, int line2) {
  if (line1 < 0 || line2 < 0 || line1 >= store.Count() || line2 >= store.Count()) return false;
  const std::u16string_view a = store.GetLineView(line1);
  return !a.empty() && a == store.GetLineView(line2);
}

void TQXTextCompare::Enter(const diff::TDiffOptions& options) {
  // Placeholders and marks of an earlier comparison must go first, or they would be compared as
  // text and stored in the new snapshots.
  Leave();
  for (TQXMemo* memo : {&FLeft, &FRight}) {
    auto snapshot = std::make_unique<TDiffModeUndo>(&memo->UndoEditor(), TUndoPos{}, TUndoPos{}, false);
    // Taken before Apply inserts any placeholder, so that an undo after the mode gives back the
    // plain document.
    snapshot->SetDiffModeUndoData(memo->UndoEditor());
    (memo == &FLeft ? FLeftSnapshot : FRightSnapshot) = std::move(snapshot);
    (memo == &FLeft ? FLeftModifiedAtEntry : FRightModifiedAtEntry) = false;
    memo->FDiffModeModified = false;
  }
  // One record per row of the aligned view, computed once from both documents; Apply then lays the
  // same list over each side, which is what brings both to the same row numbering.
  const std::vector<diff::TChangeKind> records =
      diff::CompareLineLists(CompareRowViews(FLeft.Lines()), CompareRowViews(FRight.Lines()), options);
  Apply(FLeft, records, true);
  Apply(FRight, records, false);
  FLeft.UndoEditor().SetDiffPartner(&FRight);
  FRight.UndoEditor().SetDiffPartner(&FLeft);
  FActive = true;
}

void TQXTextCompare::Apply(TQXMemo& memo, const std::vector<diff::TChangeKind>& records, bool bLeft) {
  TQXMemoStrings& store = memo.Lines();
  memo.FAllowTextDiffEvent = false;
  // An added line exists only on the right, so the left gets the empty row for it; a deleted line
  // exists only on the left, so the right does.
  const diff::TChangeKind placeholderKind = bLeft ? diff::TChangeKind::ckAdd : diff::TChangeKind::ckDelete;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int row = static_cast<int>(i);
    const diff::TChangeKind kind = records[i];
    if (kind == diff::TChangeKind::ckNone) continue;
    if (kind == placeholderKind) {
      // Inserting at the record's own index works because the records are taken in ascending
      // order: every earlier row already stands in its final place. With the records none, add,
      // none, a left side A, B becomes A, placeholder, B, while the right side A, X, B only has
      // its row 1 marked.
      store.DoInsert(row, u"");
      TAttribute* a = store.GetMutableLineAttribute(row);
      a->Enabled = false;
      a->TextDiffKind = static_cast<std::int8_t>(kind);
    } else if (row < store.Count()) {
      store.GetMutableLineAttribute(row)->TextDiffKind = static_cast<std::int8_t>(kind);
    }
  }
  memo.FTextDiffMode = true;
  memo.FAllowTextDiffEvent = true;
  memo.LinesChanged(false, false, false);
  memo.Invalidate();
}

void TQXTextCompare::Clear(TQXMemo& memo) {
  TQXMemoStrings& store = memo.Lines();
  int caretRow = memo.CurY();
  const int caretX = memo.CurX();
  // Runs from the bottom up, so deleting a row does not shift the rows still to be visited.
  for (int row = store.Count() - 1; row >= 0; --row) {
    if (store.GetLineAttribute(row).Enabled) {
      if (store.GetLineAttribute(row).TextDiffKind != 0) store.GetMutableLineAttribute(row)->TextDiffKind = 0;
      continue;
    }
    store.DoDelete(row);
    // The caret stays with its text: on row 5 with a placeholder deleted at row 2 it moves to row
    // 4. On a placeholder it ends on the nearest real line above, or on row 0.
    if (caretRow >= row && caretRow > 0) --caretRow;
  }
  // A side made of placeholders alone would end with no rows, and the clamps below need at least
  // one.
  if (store.Count() == 0) store.DoAdd(u"");
  memo.LinesChanged(true, false, false);
  memo.SetTextCursor(std::min(caretX, store.GetLineLength(std::clamp(caretRow, 0, store.Count() - 1))),
                     std::clamp(caretRow, 0, store.Count() - 1), true);
}

void TQXTextCompare::Leave() {
  if (!FActive) return;
  // Cleared before the work, so that a second call, such as the one from the destructor, returns
  // at once.
  FActive = false;
  for (TQXMemo* memo : {&FLeft, &FRight}) {
    Clear(*memo);
    memo->UndoEditor().SetDiffPartner(nullptr);
    std::unique_ptr<TDiffModeUndo>& snapshot = memo == &FLeft ? FLeftSnapshot : FRightSnapshot;
    // Changes made while compared: one undo step gives the text from before entering back.
    if (memo->FDiffModeModified && snapshot) memo->InternalUndoList().Add(std::move(snapshot));
    // Drops the snapshot of an editor that was not changed; its undo list gains nothing from the
    // comparison.
    snapshot.reset();
    memo->FDiffModeModified = false;
    memo->FTextDiffMode = false;
    memo->Invalidate();
  }
}

void TQXTextCompare::MoveBoth(TQXMemo& memo, int row) {
  memo.SetTextCursor(0, row, true);
  TQXMemo& other = Other(memo);
  // The other side may have fewer rows; its caret then stays where it is.
  if (row < other.Lines().Count()) other.SetTextCursor(0, row, true);
}

bool TQXTextCompare::FindFirstDiff(TQXMemo& memo) {
  if (!FActive) return false;
  const TQXMemoStrings& store = memo.Lines();
  for (int row = 0; row < store.Count(); ++row) {
    if (DiffKindAt(store, row) > 0) {
      MoveBoth(memo, row);
      return true;
    }
  }
  return false;
}

bool TQXTextCompare::FindLastDiff(TQXMemo& memo) {
  if (!FActive) return false;
  const TQXMemoStrings& store = memo.Lines();
  for (int row = store.Count() - 1; row >= 0; --row) {
    if (DiffKindAt(store, row) > 0) {
      MoveBoth(memo, row);
      return true;
    }
  }
  return false;
}

bool TQXTextCompare::FindNextDiff(TQXMemo& memo) {
  if (!FActive) return false;
  const TQXMemoStrings& store = memo.Lines();
  int row = memo.CurY();
  const int kind = DiffKindAt(store, row);
  // Steps over the run the caret is in, where a run is neighbouring rows of one kind. With the
  // kinds 1, 1, 3, 0 and the caret on row 0, the search goes on at row 2 and stops there, because
  // kind 3 starts a new difference.
  if (kind > 0) {
    while (row < store.Count() && DiffKindAt(store, row) == kind) ++row;
  }
  for (; row < store.Count(); ++row) {
    if (DiffKindAt(store, row) > 0) {
      MoveBoth(memo, row);
      return true;
    }
  }
  return false;
}

bool TQXTextCompare::FindPreviousDiff(TQXMemo& memo) {
  if (!FActive) return false;
  const TQXMemoStrings& store = memo.Lines();
  int row = memo.CurY();
  const int kind = DiffKindAt(store, row);
  // Leaves the current run upwards as a whole, so a caret in the middle of a run goes to the
  // difference before it, not to the start of its own.
  if (kind > 0) {
    while (row >= 0 && DiffKindAt(store, row) == kind) --row;
  }
  for (; row >= 0; --row) {
    const int found = DiffKindAt(store, row);
    // The scan meets a run at its last row and then climbs to its first. With the kinds 0, 2, 2, 0
    // and the caret on row 3 it finds row 2 and lands on row 1, the same row FindNextDiff would
    // choose from above.
    if (found > 0) {
      while (row > 0 && DiffKindAt(store, row - 1) == found) --row;
      MoveBoth(memo, row);
      return true;
    }
  }
  return false;
}

bool TQXTextCompare::IsDiffLineAtCursor(const TQXMemo& memo) const {
  return FActive && DiffKindAt(memo.Lines(), memo.CurY()) > 0;
}

void TQXTextCompare::CopyDiffLinesToMemo(TQXMemo& memo, bool bOnlyCurrentLine) {
  if (!FActive) return;
  TQXMemo& other = Other(memo);
  TQXMemoStrings& store = memo.Lines();
  TQXMemoStrings& otherStore = other.Lines();
  const int caret = memo.CurY();
  const int kind = DiffKindAt(store, caret);
  if (kind <= 0 || caret >= otherStore.Count()) return;
  int first = caret;
  int last = caret;
  if (!bOnlyCurrentLine) {
    while (first > 0 && DiffKindAt(store, first - 1) == kind) --first;
    while (last + 1 < store.Count() && DiffKindAt(store, last + 1) == kind) ++last;
  }
  // Every row of the range is read and written on both sides, so it must end within the shorter
  // one.
  last = std::min(last, otherStore.Count() - 1);
  // Read once at the caret and used for the whole run, before the loop below changes any
  // attribute.
  const bool thisEnabled = store.GetLineAttribute(caret).Enabled;
  auto record = std::make_unique<TCopyDiffLinesUndo>(&other.UndoEditor(), TUndoPos{0, first}, TUndoPos{0, first}, false);
  record->FDiffKind = kind;
  record->FIsEnabled = otherStore.GetLineAttribute(caret).Enabled;
  record->FStartLine = first;
  record->FEndLine = last;
  // This side holds placeholders: the other side's lines become placeholders too, marks kept.
  const bool placeholders = (kind == 1 || kind == 2) && !thisEnabled;
  record->FPreserveTextDiffKind = placeholders;
  for (int row = first; row <= last; ++row) {
    // The old text goes into the undo record before Put overwrites it; the list runs parallel to
    // the rows from FStartLine to FEndLine.
    record->FDiffList.emplace_back(otherStore.GetLineView(row));
    otherStore.Put(row, std::u16string(store.GetLineView(row)));
    other.ChangeLineHistory(row);
    TAttribute* theirs = otherStore.GetMutableLineAttribute(row);
    if (placeholders) {
      theirs->Enabled = false;
    } else {
      theirs->Enabled = true;
      // Both rows now hold the same text, so the mark is taken off both sides and navigation no
      // longer stops here.
      theirs->TextDiffKind = 0;
      TAttribute* ours = store.GetMutableLineAttribute(row);
      ours->Enabled = true;
      ours->TextDiffKind = 0;
    }
  }
  other.FDiffModeModified = true;
  // The editors keep no shared list: the step is the changed editor's own.
  other.InternalUndoList().Add(std::move(record));
  other.LinesChanged(true, false, false);
  memo.Invalidate();
  other.Invalidate();
}

std::u16string TQXTextCompare::GetDiffLines(const TQXMemo& memo, bool bUnixDiffFile) const {
  if (!FActive) return {};
  const TQXMemo& other = Other(memo);
  // The reports work from the marks and placeholders standing in the stores now, so differences
  // already copied across no longer count, and nothing is compared again.
  const diff::TCompareSide thisSide = CompareSideOf(memo.Lines());
  const diff::TCompareSide otherSide = CompareSideOf(other.Lines());
  if (bUnixDiffFile) return diff::UnixDiffReport(thisSide, otherSide);
  return diff::AnnotatedDiffReport(thisSide, otherSide, u";");
}

}  // namespace wexo
