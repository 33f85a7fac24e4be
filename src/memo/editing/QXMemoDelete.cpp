// Deletion and line keys: Delete and Backspace (whole characters and clusters, line breaks), the
// deleted selection, and whole deleted lines, each with its record.
#include <algorithm>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/syncedit/QXMemoSyncEdit.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

bool IsSpaceOrTabText(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

/** A row that heads a closed fold of any kind (its hidden rows follow it). */
bool IsClosedFoldHead(const TQXMemoStrings& store, int row) {
  if (row < 0 || row >= store.Count() || !store.HasOwnLineAttribute(row)) return false;
  const TAttribute& a = store.GetLineAttribute(row);
  return (a.NodeHead() && a.NodeClosed()) || (a.Rgn_Begin() && a.Rgn_Closed()) || (a.SelNodeHead() && a.SelNodeClosed());
}

/** The last row of the hidden run that starts below row (row itself when none is hidden). */
int LastHiddenBelow(const TQXMemoStrings& store, int row) {
  while (row + 1 < store.Count() && store.GetHiddenLine(row + 1)) ++row;
  return row;
}

}  // namespace

void TQXCustomMemo::OpenFoldForEdit(int head) {
  // Text that a join moves must not end up inside rows nobody sees: the fold opens first. The
  // folding code does it fully; the flags here are what the store itself keeps.
  TQXMemoStrings& store = Lines();
  if (head < 0 || head >= store.Count()) return;
  ToggleNode(head, false, true);
  if (TAttribute* a = store.HasOwnLineAttribute(head) ? store.GetMutableLineAttribute(head) : nullptr) {
    a->SetNodeClosed(false);
    a->SetRgn_Closed(false);
    a->SetSelNodeClosed(false);
  }
  for (int r = head + 1; r < store.Count() && store.GetHiddenLine(r); ++r) store.SetHiddenLine(r, false);
  InvalidateNodes(true, head, -1);
}

void TQXCustomMemo::DeleteChar(int OldX, int OldY) {
  if (!CanModify() || FReadOnly) return;
  if (FSyncEdit) {
    SyncDeleteChar();
    return;
  }
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return;
  const bool bBackspace = OldX >= 0;
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  if (!bBackspace) OldX = FCurX, OldY = FCurY;
  const int Y = FCurY;
  int caretX = std::max(FCurX, 0);
  ClearSelection(true);
  const int len = store.GetLineLength(Y);
  const TUndoPos before = UndoPosOf(OldX, OldY);
  TQXUndoList& list = InternalUndoList();
  auto stepHistory = [&](int row, int stored) {
    // A record merged into the run before it steps nothing: the run is undone as one step.
    if (stored == 0) ChangeLineHistory(row);
  };

  if (caretX < len) {
    const int stop = std::min(NextCaretStop(caretX + 1, false, Y), len);
    if (stop > caretX + 1) {
      // A character of several units (a surrogate pair, a base with its marks) goes whole, as one
      // deleted selection.
      FSelStartX = caretX, FSelStartY = Y, FSelEndX = stop, FSelEndY = Y;
      DeleteSelection(false, true, false, false);
      InvalidateEditedRows(Y, Y);
      return;
    }
    const TUndoPos at = UndoPosOf(caretX, Y);
    TUndoText removed = FUndo->DeleteRowRange({caretX, Y}, {caretX + 1, Y});
    const int stored = list.Add(std::make_unique<TDeleteCharUndo>(FUndo.get(), before, at, std::move(removed), bBackspace));
    stepHistory(Y, stored);
    FCurX = caretX;
    UpdateTagPositions(-1);
    InvalidateEditedRows(Y, Y);
    RewrapEdited(Y, Y);
    return;
  }
  // At or past the row end: a line break goes, unless Backspace only stepped back in virtual
  // space, or there is no row below.
  if ((bBackspace && OldX > 0 && OldY == Y) || Y >= store.Count() - 1) {
    FCurX = caretX;
    return;
  }
  if ((FWordWrap || FForceWrap) && store.IsLineWrapped(Y + 1) && caretX <= len &&
      (bBackspace ? len > 0 : store.GetLineLength(Y + 1) > 0)) {
    // A wrap boundary is no character: the character on its other side goes, and no rows join.
    const std::u16string_view row = store.GetLineView(bBackspace ? Y : Y + 1);
    int from = 0, to = 1, at = Y + 1;
    if (bBackspace) {
      at = Y;
      to = len;
      from = std::clamp(PrevCaretStop(len - 1, false), 0, len - 1);  // the caret row is Y
    } else {
      to = std::clamp(NextCaretStop(1, false, Y + 1), 1, static_cast<int>(row.size()));
    }
    const TUndoPos fromL = UndoPosOf(from, at);
    TUndoText removed = FUndo->DeleteRowRange({from, at}, {to, at});
    const int stored = list.Add(std::make_unique<TDeleteCharUndo>(FUndo.get(), before, fromL, std::move(removed), bBackspace));
    stepHistory(at, stored);
    FCurY = at;
    FCurX = from;
    InvalidateEditedRows(at, at);
    RewrapEdited(at, at);
    return;
  }
  if (!bBackspace && IsClosedFoldHead(store, Y) && store.GetHiddenLine(Y + 1)) {
    // Delete at the end of a folded head: the fold is a unit, so the row after it joins the
    // fold's last row; an empty row after the fold just goes, with the fold left closed.
    const int last = LastHiddenBelow(store, Y);
    const int nv = last + 1;
    if (nv >= store.Count()) return;
    HaltScope halt(*this);
    const bool emptyAfter = store.GetLineLength(nv) == 0;
    int joinRow = last;
    if (emptyAfter && nv + 1 < store.Count()) joinRow = nv;  // the row after the empty one joins it
    else if (!emptyAfter) OpenFoldForEdit(Y);
    const int joinX = store.GetLineLength(joinRow);
    const TUndoPos from = UndoPosOf(joinX, joinRow), to = UndoPosOf(0, joinRow + 1);
    TUndoText removed = FUndo->DeleteRowRange({joinX, joinRow}, {0, joinRow + 1});
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, from, from, std::move(removed));
    record->SetSelection(from, to);
    list.Add(std::move(record));
    ChangeLineHistory(joinRow);
    if (!emptyAfter) FCurX = joinX, FCurY = joinRow;
    ClearLineStylesFrom(std::max(0, joinRow - 1));
    InvalidateEditedRows(Y, -1);
    RewrapEdited(joinRow, joinRow);
    LinesChanged(false, false, true);
    return;
  }
  if (bBackspace && OldX == 0 && OldY == Y + 1) {
    // Backspace at the start of a row: a closed fold it heads, or one that ends right above it,
    // opens before the rows join.
    if (IsClosedFoldHead(store, OldY)) OpenFoldForEdit(OldY);
    if (store.GetHiddenLine(Y)) {
      int head = Y;
      while (head > 0 && store.GetHiddenLine(head)) --head;
      OpenFoldForEdit(head);
    }
  } else if (!bBackspace && IsClosedFoldHead(store, Y + 1)) {
    OpenFoldForEdit(Y + 1);
  }
  HaltScope halt(*this);
  if (caretX > len) {
    // Virtual space: the padding and the removed break are one replacement, so undo takes the
    // padding away again.
    const TUndoPos from = UndoPosOf(len, Y), to = UndoPosOf(0, Y + 1);
    TUndoText removed = FUndo->DeleteRowRange({len, Y}, {0, Y + 1});
    TUndoText padding(std::u16string(static_cast<std::size_t>(caretX - len), u' '));
    FUndo->InsertRowText({len, Y}, padding);
    auto record = std::make_unique<TReplaceUndo>(FUndo.get(), before, UndoPosOf(caretX, Y), from, std::move(removed),
                                                 std::move(padding));
    record->SetSelection(from, to);
    list.Add(std::move(record));
    ChangeLineHistory(Y);
    ChangeLineHistory(Y);
  } else if (len == 0 && Y > 0 && IsSpaceOrTabText(store.GetLineView(Y + 1))) {
    // An empty row joined with a blank one: the lower row's marks stay, so the break before the
    // empty row is the one that goes.
    const TUndoPos fromRow{store.GetLineLength(Y - 1), Y - 1};
    const TUndoPos from = UndoPosOf(fromRow.X, fromRow.Y), to = UndoPosOf(0, Y);
    TUndoText removed = FUndo->DeleteRowRange(fromRow, {0, Y});
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, UndoPosOf(0, Y - 1), from, std::move(removed));
    record->SetSelection(from, to);
    list.Add(std::move(record));
    ChangeLineHistory(Y - 1);
  } else {
    // A removed break is a step of its own: a merged run that joined rows could not give each
    // row back its own marks.
    const TUndoPos from = UndoPosOf(caretX, Y), to = UndoPosOf(0, Y + 1);
    TUndoText removed = FUndo->DeleteRowRange({caretX, Y}, {0, Y + 1});
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, from, from, std::move(removed));
    record->SetSelection(from, to);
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
  RewrapEdited(std::max(0, std::min(Y, FCurY) - 1), std::min(Y, store.Count() - 1));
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
  if (FSyncEdit) {
    // Inside the caret's occurrence only: stepping out of the word first would edit another.
    SyncEditor().Backspace();
    return;
  }
  if (CanCopy()) {
    DeleteSelection(true, true, false, false);
    return;
  }
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const int OldX = std::max(FCurX, 0), OldY = FCurY;
  const std::u16string_view row = store.GetLineView(OldY);
  // Smart backspace: only with the caret right after the row's leading blanks.
  if (FSmartBackspace && !FWordWrap && OldX > 0 && OldX <= static_cast<int>(row.size()) &&
      IsSpaceOrTabText(row.substr(0, static_cast<std::size_t>(OldX))) &&
      (OldX == static_cast<int>(row.size()) || !IsSpaceOrTabText(row.substr(static_cast<std::size_t>(OldX), 1)))) {
    const int vx = FromRealCursorPos(OldX, OldY);
    const int stop = GetIndentStopAbove(OldY - 1, vx);
    if (stop < OldX) {
      FSelStartX = stop, FSelStartY = OldY, FSelEndX = OldX, FSelEndY = OldY;
      DeleteSelection(false, true, false, false);
      InvalidateEditedRows(OldY, OldY);
      return;
    }
  }
  // One step left: over a whole character (a surrogate pair, a base with its marks), or to the
  // end of the row above.
  int newX = OldX, newY = OldY;
  if (OldX > 0) {
    newX = OldX - 1;
    if (newX > 0 && newX < static_cast<int>(row.size())) newX = std::clamp(PrevCaretStop(newX, false), 0, newX);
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
  const TUndoPos before = UndoPosOf(FCurX, FCurY);
  const TUndoPos from = UndoPosOf(sx, sy), to = UndoPosOf(ex, ey);
  TUndoText removed = FUndo->DeleteRowRange({sx, sy}, {ex, ey});
  if (!bSilent || bMultiDelete) FCurX = sx, FCurY = sy;
  FSelStartX = FSelEndX = FCurX;
  FSelStartY = FSelEndY = FCurY;
  if (bUndo) {
    auto record = std::make_unique<TDeleteBufUndo>(FUndo.get(), before, from, from, std::move(removed));
    record->SetSelection(from, to);
    record->SetDragDrop(FSetDropUndo);
    InternalUndoList().Add(std::move(record));
  } else {
    FChangedWithoutRecord = true;
  }
  ChangeLineHistory(sy);
  if (!bMultiDelete) DoSelectionChange(false);
  ClearLineStylesFrom(std::max(0, sy - 1));
  InvalidateEditedRows(sy, sy == ey ? sy : -1);
  RewrapEdited(sy, sy);
  LinesChanged(bRepaint, false, true);
}

bool TQXCustomMemo::DeleteLine(int index) {
  if (FReadOnly || !CanModify() || FSyncEdit) return false;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return false;
  const TUndoPos before = UndoPosOf(FCurX, FCurY);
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
    TUndoText cleared = FUndo->DeleteRowRange({0, 0}, {store.GetLineLength(last), last});
    after = {0, 0};
    InternalUndoList().Add(std::make_unique<TDeleteLineUndo>(FUndo.get(), before, after, 0, std::move(cleared)));
    ChangeLineHistory(0);
  } else {
    const int firstL = UndoPosOf(0, first).Y;
    TUndoLines lines = FUndo->DeleteUndoLines(firstL, UndoPosOf(0, last).Y - firstL + 1);
    after = {0, std::min(first, store.Count() - 1)};
    InternalUndoList().Add(std::make_unique<TDeleteLineUndo>(FUndo.get(), before, UndoPosOf(after.X, after.Y), firstL, std::move(lines)));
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
  // A closed fold's head stands for the rows it hides: the command leaves it alone rather than
  // take one row of the block away unseen.
  if (!CanCopy() && (IsClosedNode(FCurY) || IsClosedRegion(FCurY))) return false;
  return DeleteLine(-1);
}


void TQXCustomMemo::DeleteSelectionSilent() {
  if (!CanModify() || FSyncEdit || !CanCopy()) return;
  TQXMemoStrings& store = Lines();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  if (store.Count() == 0 || sy < 0 || ey >= store.Count()) return;
  sx = std::clamp(sx, 0, store.GetLineLength(sy));
  ex = std::clamp(ex, 0, store.GetLineLength(ey));
  if (sx == ex && sy == ey) return;
  HaltScope halt(*this);
  if (sy == ey) {
    store.DeleteAt(sy, sx + 1, ex - sx);
  } else {
    // The last row survives (with its marks), holding both ends; the first row's place in the
    // document (its break and its Wrapped flag) stays.
    const bool wasWrapped = store.IsLineWrapped(sy);
    const TLineBreak headBreak = store.GetLineBreakBefore(sy);
    std::u16string joined(store.GetLineView(sy).substr(0, static_cast<std::size_t>(sx)));
    joined.append(store.GetLineView(ey).substr(static_cast<std::size_t>(ex)));
    store.Put(ey, joined);
    store.DeleteLinesSilent(sy, ey - 1, false);
    store.SetLineBreakBefore(sy, headBreak);
    store.SetLineWrapped(sy, wasWrapped);
  }
  ChangeLineHistory(sy);
  FChangedWithoutRecord = true;
  if (FIsHtml.load(std::memory_order_relaxed) || FXML.load(std::memory_order_relaxed)) SetUpdateCodeExplorerTags(true);
  ClearLineStylesFrom(std::max(0, sy - 1));
}

namespace {

enum class CharKind { Blank, Word, Symbol };

}  // namespace

int TQXCustomMemo::PrevWordStop(int x, int Y) const {
  const std::u16string_view row = Lines().GetLineView(Y);
  int i = std::clamp(x, 0, static_cast<int>(row.size()));
  auto kind = [&](int k) {
    const char16_t c = row[static_cast<std::size_t>(k)];
    return IsBlankChar(c) ? CharKind::Blank : IsWordSeparator(c) ? CharKind::Symbol : CharKind::Word;
  };
  while (i > 0 && kind(i - 1) == CharKind::Blank) --i;
  if (i > 0) {
    const CharKind run = kind(i - 1);
    while (i > 0 && kind(i - 1) == run) --i;
  }
  return i;
}

int TQXCustomMemo::NextWordStop(int x, int Y) const {
  const std::u16string_view row = Lines().GetLineView(Y);
  const int n = static_cast<int>(row.size());
  int i = std::clamp(x, 0, n);
  auto kind = [&](int k) {
    const char16_t c = row[static_cast<std::size_t>(k)];
    return IsBlankChar(c) ? CharKind::Blank : IsWordSeparator(c) ? CharKind::Symbol : CharKind::Word;
  };
  if (i < n && kind(i) != CharKind::Blank) {
    const CharKind run = kind(i);
    while (i < n && kind(i) == run) ++i;
  }
  while (i < n && kind(i) == CharKind::Blank) ++i;
  return i;
}

void TQXCustomMemo::DeleteWordLeft() {
  if (FReadOnly || !CanModify() || FSyncEdit || Lines().Count() == 0) return;
  if (CanCopy()) {
    DeleteSelection(true, true, false, false);
    return;
  }
  const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
  const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
  if (x == 0) {
    if (Y == 0) return;
    // Column 0: the line break before the row goes, as with Backspace.
    SetSelection(Lines().GetLineLength(Y - 1), Y - 1, 0, Y);
  } else {
    SetSelection(PrevWordStop(x, Y), Y, x, Y);
  }
  DeleteSelection(true, true, false, false);
}

void TQXCustomMemo::DeleteWordRight() {
  if (FReadOnly || !CanModify() || FSyncEdit || Lines().Count() == 0) return;
  if (CanCopy()) {
    DeleteSelection(true, true, false, false);
    return;
  }
  const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
  const int len = Lines().GetLineLength(Y);
  const int x = std::max(FCurX, 0);
  if (x >= len) {
    if (Y + 1 >= Lines().Count()) return;
    // At (or past) the row end the next row joins: the same as Delete there.
    FCurY = Y;
    FCurX = x;
    DeleteChar(-1, -1);
    return;
  }
  SetSelection(x, Y, NextWordStop(x, Y), Y);
  DeleteSelection(true, true, false, false);
}

namespace {

bool IsSentenceEnd(char16_t c) { return c == u'.' || c == u'!' || c == u'?' || c == u'\u3002'; }
bool IsSpaceChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

}  // namespace

void TQXCustomMemo::SentenceRange(int x, int Y, int& sx, int& sy, int& ex, int& ey) const {
  // A sentence ends behind ".", "!" or "?" that a blank or a row end follows; an empty row ends
  // a paragraph and so a sentence too.
  const TQXMemoStrings& store = Lines();
  const int count = store.Count();
  Y = std::clamp(Y, 0, std::max(0, count - 1));
  x = std::clamp(x, 0, store.GetLineLength(Y));
  auto endsHere = [&](int r, int i) {  // a sentence ends after row r's character i
    const std::u16string_view row = store.GetLineView(r);
    if (!IsSentenceEnd(row[static_cast<std::size_t>(i)])) return false;
    return i + 1 >= static_cast<int>(row.size()) || IsSpaceChar(row[static_cast<std::size_t>(i) + 1]);
  };
  // Start: back from the caret to the end of the previous sentence, then over blanks forwards.
  sy = Y, sx = x;
  {
    int r = Y, i = x - 1;
    bool found = false;
    while (!found) {
      if (i < 0) {
        if (r == 0 || store.GetLineLength(r - 1) == 0 || store.GetLineLength(r) == 0) {
          sy = r, sx = 0;
          found = true;
          break;
        }
        --r;
        i = store.GetLineLength(r) - 1;
        continue;
      }
      // The caret right behind a sentence's end mark belongs to that sentence.
      if (endsHere(r, i) && !(r == Y && i == x - 1)) {
        sy = r, sx = i + 1;
        found = true;
      } else {
        --i;
      }
    }
    // Skip the blanks (and row ends) that separate the sentences.
    while (sy < count) {
      const std::u16string_view row = store.GetLineView(sy);
      while (sx < static_cast<int>(row.size()) && IsSpaceChar(row[static_cast<std::size_t>(sx)])) ++sx;
      if (sx < static_cast<int>(row.size()) || sy >= Y || row.empty()) break;
      ++sy, sx = 0;
    }
    if (sy > Y || (sy == Y && sx > x)) sy = Y, sx = x;
  }
  // End: forwards from the caret to behind the sentence's end mark.
  ey = Y, ex = store.GetLineLength(Y);
  {
    // From the character before the caret: a caret right behind an end mark ends there.
    int r = Y, i = std::max(x - 1, 0);
    while (r < count) {
      const int len = store.GetLineLength(r);
      if (len == 0 && r > Y) {
        ey = r - 1, ex = store.GetLineLength(r - 1);
        break;
      }
      if (i >= len) {
        if (r + 1 >= count) {
          ey = r, ex = len;
          break;
        }
        ++r, i = 0;
        continue;
      }
      if (endsHere(r, i)) {
        ey = r, ex = i + 1;
        break;
      }
      ++i;
    }
  }
}

}  // namespace wexo

namespace wexo {

namespace {

/** The frame the deletion commands share: guards, multi-caret mode left, the range selected by
 *  `select` (which returns false when there is nothing to delete), then one deleted selection. */
template <typename Select>
void DeleteSelectedRange(TQXMemo& memo, bool bNeedsNoSelection, Select select) {
  if (memo.ReadOnly() || memo.HexView() || !memo.CanModify() || memo.Lines().Count() == 0) return;
  if (memo.ColumnMode() && memo.CanCopy()) {
    memo.DeleteColSelection(true, true, false, false);
    return;
  }
  if (!(bNeedsNoSelection && memo.CanCopy())) {
    if (!select()) return;
  }
  memo.DeleteSelection(true, true, false, false);
}

}  // namespace

void TQXMemo::acnDeletePreviousWord(bool bSkipSymbols, bool /*bOnlyBeginningOfWord*/) {
  DeleteSelectedRange(*this, true, [&] {
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
    if (x == 0) {
      if (Y == 0) return false;
      SetSelection(Lines().GetLineLength(Y - 1), Y - 1, 0, Y);
      return true;
    }
    int stop = PrevWordStop(x, Y);
    if (bSkipSymbols) {
      // Symbols count as blanks: the stop is the start of the word before them.
      while (stop > 0 && IsWordSeparator(Lines().GetCharAt(Y, stop + 1)) && !IsBlankChar(Lines().GetCharAt(Y, stop + 1)))
        stop = PrevWordStop(stop, Y);
    }
    SetSelection(stop, Y, x, Y);
    return true;
  });
}

void TQXMemo::acnDeleteWord(bool /*bIgnoreSymbols*/, bool /*bWordBeginning*/) {
  if (ReadOnly() || HexView()) return;
  if (FColumnMode && CanCopy() && FSelStartY != FSelEndY) {
    DeleteColSelection(true, true, false, false);
    return;
  }
  DeleteWordRight();
}

void TQXMemo::acnDeleteToBeginOfLine() {
  DeleteSelectedRange(*this, false, [&] {
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
    const int head = GetWrapStartLine(Y);
    if (x == 0 && head == Y) return false;
    SetSelection(0, head, x, Y);
    return true;
  });
}

void TQXMemo::acnDeleteToEndOfLine() {
  DeleteSelectedRange(*this, false, [&] {
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
    int last = Y;
    while (last + 1 < Lines().Count() && GetWrapped(last + 1)) ++last;
    SetSelection(x, Y, Lines().GetLineLength(last), last);
    return true;
  });
}

void TQXMemo::acnDeleteToBeginOfScreenLine() {
  DeleteSelectedRange(*this, false, [&] {
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    SetSelection(0, Y, std::min(std::max(FCurX, 0), Lines().GetLineLength(Y)), Y);
    return true;
  });
}

void TQXMemo::acnDeleteToEndOfScreenLine() {
  DeleteSelectedRange(*this, false, [&] {
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    SetSelection(std::min(std::max(FCurX, 0), Lines().GetLineLength(Y)), Y, Lines().GetLineLength(Y), Y);
    return true;
  });
}

void TQXMemo::acnDeleteSentence() {
  DeleteSelectedRange(*this, false, [&] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    SentenceRange(FCurX, FCurY, sx, sy, ex, ey);
    // The blanks behind the sentence go with it.
    const std::u16string_view row = Lines().GetLineView(ey);
    while (ex < static_cast<int>(row.size()) && (row[static_cast<std::size_t>(ex)] == u' ' || row[static_cast<std::size_t>(ex)] == u'\t')) ++ex;
    SetSelection(sx, sy, ex, ey);
    return true;
  });
}

void TQXMemo::acnDeleteToSentenceEnd() {
  DeleteSelectedRange(*this, false, [&] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
    SentenceRange(x, Y, sx, sy, ex, ey);
    SetSelection(x, Y, ex, ey);
    return true;
  });
}

void TQXMemo::acnDeleteToSentenceHome() {
  DeleteSelectedRange(*this, false, [&] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    const int Y = std::clamp(FCurY, 0, Lines().Count() - 1);
    const int x = std::min(std::max(FCurX, 0), Lines().GetLineLength(Y));
    SentenceRange(x, Y, sx, sy, ex, ey);
    SetSelection(sx, sy, x, Y);
    return true;
  });
}

}  // namespace wexo
