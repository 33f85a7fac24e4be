// Deletion and line keys: Delete and Backspace (characters, surrogate pairs, line breaks), the
// deleted selection, and whole deleted lines, each with its record.
#include <algorithm>
#include <string>

#include "memo/QXCustomMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBlankText(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

}  // namespace

void TQXCustomMemo::DeleteChar(int OldX, int OldY) {
  if (!CanModify() || FReadOnly || FSyncEdit) return;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return;
  const bool bBackspace = OldX >= 0;
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  if (!bBackspace) OldX = FCurX, OldY = FCurY;
  const int Y = FCurY;
  int caretX = std::max(FCurX, 0);
  ClearSelection(true);
  const int len = store.GetLineLength(Y);
  const TUndoPos before{OldX, OldY};
  TQXUndoList& list = InternalUndoList();
  auto stepHistory = [&](int row, int stored) {
    // A record merged into the run before it steps nothing: the run is undone as one step.
    if (stored == 0) ChangeLineHistory(row);
  };

  if (caretX < len) {
    const std::u16string_view row = store.GetLineView(Y);
    const auto x = static_cast<std::size_t>(caretX);
    if (IsHigh(row[x]) && x + 1 < row.size() && IsLow(row[x + 1])) {
      // A surrogate pair goes as one deleted selection.
      FSelStartX = caretX, FSelStartY = Y, FSelEndX = caretX + 2, FSelEndY = Y;
      DeleteSelection(false, true, false, false);
      InvalidateEditedRows(Y, Y);
      return;
    }
    TUndoText removed = FUndo->DeleteUndoRange({caretX, Y}, {caretX + 1, Y});
    const int stored = list.Add(std::make_unique<TDeleteCharUndo>(FUndo.get(), before, TUndoPos{caretX, Y}, std::move(removed), bBackspace));
    stepHistory(Y, stored);
    FCurX = caretX;
    InvalidateEditedRows(Y, Y);
    return;
  }
  // At or past the row end: a line break goes, unless Backspace only stepped back in virtual
  // space, or there is no row below.
  if ((bBackspace && OldX > 0 && OldY == Y) || Y >= store.Count() - 1) {
    FCurX = caretX;
    return;
  }
  HaltScope halt(*this);
  if (caretX > len) {
    // Virtual space: the padding and the removed break are one replacement, so undo takes the
    // padding away again.
    TUndoText removed = FUndo->DeleteUndoRange({len, Y}, {0, Y + 1});
    TUndoText padding(std::u16string(static_cast<std::size_t>(caretX - len), u' '));
    FUndo->InsertUndoText({len, Y}, padding);
    auto record = std::make_unique<TReplaceUndo>(FUndo.get(), before, TUndoPos{caretX, Y}, TUndoPos{len, Y}, std::move(removed),
                                                 std::move(padding));
    record->SetSelection({len, Y}, {0, Y + 1});
    list.Add(std::move(record));
    ChangeLineHistory(Y);
    ChangeLineHistory(Y);
  } else if (len == 0 && Y > 0 && IsBlankText(store.GetLineView(Y + 1))) {
    // An empty row joined with a blank one: the lower row's marks stay, so the break before the
    // empty row is the one that goes.
    const TUndoPos from{store.GetLineLength(Y - 1), Y - 1};
    TUndoText removed = FUndo->DeleteUndoRange(from, {0, Y});
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, TUndoPos{0, Y - 1}, from, std::move(removed));
    record->SetSelection(from, {0, Y});
    list.Add(std::move(record));
    ChangeLineHistory(Y - 1);
  } else {
    // A removed break is a step of its own: a merged run that joined rows could not give each
    // row back its own marks.
    TUndoText removed = FUndo->DeleteUndoRange({caretX, Y}, {0, Y + 1});
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, TUndoPos{caretX, Y}, TUndoPos{caretX, Y}, std::move(removed));
    record->SetSelection({caretX, Y}, {0, Y + 1});
    list.Add(std::move(record));
    ChangeLineHistory(Y);
  }
  FCurY = std::min(Y, store.Count() - 1);
  FCurX = caretX;
  CheckMaxLength(FCurY);
  ClearLineStylesFrom(std::max(0, Y - 1));
  SetUpdateInvalidate(true);
  SetInvalidateCounter(0);
  InvalidateEditedRows(std::max(0, Y - 1), -1);
  LinesChanged(false, false, true);
}

int TQXCustomMemo::GetIndentStopAbove(int Index, int a) const {
  const TQXMemoStrings& store = Lines();
  for (int r = std::min(Index, store.Count() - 1); r >= 0; --r) {
    const std::u16string_view row = store.GetLineView(r);
    if (row.empty()) continue;
    int vx = 0;
    std::size_t i = 0;
    for (; i < row.size() && (row[i] == u' ' || row[i] == u'\t'); ++i) vx = row[i] == u'\t' ? (vx / FTabSize + 1) * FTabSize : vx + 1;
    if (i == row.size()) continue;  // blank rows decide nothing
    if (vx < a) return ToRealCursorPos(vx, FCurY);
  }
  return 0;
}

void TQXCustomMemo::Backspace() {
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0 || FReadOnly || !CanModify()) return;
  if (CanCopy()) {
    DeleteSelection(true, true, false, false);
    return;
  }
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const int OldX = std::max(FCurX, 0), OldY = FCurY;
  const std::u16string_view row = store.GetLineView(OldY);
  // Smart backspace: only with the caret right after the row's leading blanks.
  if (FSmartBackspace && !FWordWrap && OldX > 0 && OldX <= static_cast<int>(row.size()) &&
      IsBlankText(row.substr(0, static_cast<std::size_t>(OldX))) &&
      (OldX == static_cast<int>(row.size()) || !IsBlankText(row.substr(static_cast<std::size_t>(OldX), 1)))) {
    const int vx = FromRealCursorPos(OldX, OldY);
    const int stop = GetIndentStopAbove(OldY - 1, vx);
    if (stop < OldX) {
      FSelStartX = stop, FSelStartY = OldY, FSelEndX = OldX, FSelEndY = OldY;
      DeleteSelection(false, true, false, false);
      InvalidateEditedRows(OldY, OldY);
      return;
    }
  }
  // One step left: over a surrogate pair, or to the end of the row above.
  int newX = OldX, newY = OldY;
  if (OldX > 0) {
    newX = OldX - 1;
    if (newX > 0 && newX < static_cast<int>(row.size()) && IsLow(row[static_cast<std::size_t>(newX)]) &&
        IsHigh(row[static_cast<std::size_t>(newX) - 1]))
      --newX;
  } else if (OldY > 0) {
    newY = OldY - 1;
    newX = store.GetLineLength(newY);
  } else {
    return;  // the document start: nothing to delete
  }
  FCurX = newX, FCurY = newY;
  if (newY == OldY && OldX - newX >= 2) {
    FSelStartX = newX, FSelStartY = OldY, FSelEndX = OldX, FSelEndY = OldY;
    DeleteSelection(false, true, false, false);
  } else {
    DeleteChar(OldX, OldY);
  }
  ClearSelection(false);
}

void TQXCustomMemo::DeleteSelection(bool bRepaint, bool bUndo, bool bSilent, bool bMultiDelete) {
  if (FReadOnly || !CanModify() || FSyncEdit || !CanCopy()) return;
  TQXMemoStrings& store = Lines();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  if (store.Count() == 0 || sy < 0 || ey >= store.Count()) {
    FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
    return;
  }
  sx = std::clamp(sx, 0, store.GetLineLength(sy));
  ex = std::clamp(ex, 0, store.GetLineLength(ey));
  if (sx == ex && sy == ey) {
    ClearSelection(bRepaint);
    return;
  }
  HaltScope halt(*this);
  const TUndoPos before{FCurX, FCurY};
  TUndoText removed = FUndo->DeleteUndoRange({sx, sy}, {ex, ey});
  if (!bSilent || bMultiDelete) FCurX = sx, FCurY = sy;
  FSelStartX = FSelEndX = FCurX;
  FSelStartY = FSelEndY = FCurY;
  if (bUndo) {
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, TUndoPos{sx, sy}, TUndoPos{sx, sy}, std::move(removed));
    record->SetSelection({sx, sy}, {ex, ey});
    record->SetDragDrop(FSetDropUndo);
    InternalUndoList().Add(std::move(record));
  } else {
    FChangedWithoutRecord = true;
  }
  ChangeLineHistory(sy);
  if (!bMultiDelete) DoSelectionChange(false);
  ClearLineStylesFrom(std::max(0, sy - 1));
  InvalidateEditedRows(sy, sy == ey ? sy : -1);
  LinesChanged(bRepaint, false, true);
}

bool TQXCustomMemo::DeleteLine(int index) {
  if (FReadOnly || !CanModify() || FSyncEdit) return false;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return false;
  const TUndoPos before{FCurX, FCurY};
  int first = 0, last = 0;
  if (CanCopy() && index < 0) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    OrderedSelection(sx, sy, ex, ey);
    first = std::clamp(sy, 0, store.Count() - 1);
    last = std::clamp(ey, 0, store.Count() - 1);
    if (ex == 0 && last > first) --last;
  } else {
    if (index < 0) index = FCurY;
    first = last = std::clamp(index, 0, store.Count() - 1);
  }
  first = GetWrapStartLine(first);
  while (last + 1 < store.Count() && GetWrapped(last + 1)) ++last;
  HaltScope halt(*this);
  TUndoPos after{0, first};
  if (first == 0 && last == store.Count() - 1) {
    if (last == 0 && store.GetLineLength(0) == 0) return false;  // an empty document stays as it is
    // Every line goes: the document keeps one empty row.
    TUndoText cleared = FUndo->DeleteUndoRange({0, 0}, {store.GetLineLength(last), last});
    after = {0, 0};
    InternalUndoList().Add(std::make_unique<TDeleteLineUndo>(FUndo.get(), before, after, 0, std::move(cleared)));
    ChangeLineHistory(0);
  } else {
    TUndoLines lines = FUndo->DeleteUndoLines(first, last - first + 1);
    after = {0, std::min(first, store.Count() - 1)};
    InternalUndoList().Add(std::make_unique<TDeleteLineUndo>(FUndo.get(), before, after, first, std::move(lines)));
  }
  if (!FNoUpdate) {
    ClearSelection(true);
    FCurX = after.X, FCurY = after.Y;
    ClearSelection(false);
    ClearLineStylesFrom(first);
    InvalidateEditedRows(first, -1);
  }
  LinesChanged(false, false, true);
  return true;
}

bool TQXCustomMemo::DeleteCurrentLine() {
  if (FReadOnly || FSyncEdit) return false;
  return DeleteLine(-1);
}

}  // namespace wexo
