// Editor text access and change state: whole-text and row access, row attributes, Modified with
// its save point, undo and redo, and the change marks of each row.
#include <algorithm>
#include <string>

#include <QString>

#include "memo/carets/QXMemoCarets.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/editing/SteppedUndo.h"
#include "memo/lsp/QXMemoLSP.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

/** The attribute handed out for rows that do not exist; writes to it reach no row. */
const TAttribute& DetachedAttribute() {
  static const TAttribute attribute;
  return attribute;
}

}  // namespace

// ---- Text --------------------------------------------------------------------------------------

std::u16string TQXCustomMemo::GetText() const {
  const TQXMemoStrings& store = Lines();
  std::u16string text;
  for (int i = 0; i < store.Count(); ++i) {
    if (i > 0 && !store.GetLineAttribute(i).Wrapped()) {
      const TLineBreak kind = store.GetLineBreakBefore(i);
      text += LineBreakChars(kind == TLineBreak::None ? FUndo->NewRowBreak(i) : kind);
    }
    text += store.GetLineView(i);
  }
  return text;
}

std::u16string TQXCustomMemo::GetMemoText() const { return GetLineText(0, Lines().Count() - 1); }

void TQXCustomMemo::SetText(std::u16string_view Value) {
  HaltScope halt(*this);
  ExitExpandClip();  // its fields were places in the old text
  Lines().SetTextStrSilent(Value);
  if (Lines().Count() == 0) Lines().DoAdd(u"");
  InternalUndoList().Clear();
  FChangedWithoutRecord = false;
  FCurX = FCurY = 0;
  ClearSelection(false);
  // A language server hears of the new text as one whole change.
  if (FLSPSyncronized) FLSP->RowsChangedUnreported();
  LinesChanged(true, false, true);
}

std::u16string TQXCustomMemo::GetLineText(int StartY, int EndY) const {
  const TQXMemoStrings& store = Lines();
  std::u16string text;
  StartY = std::max(StartY, 0);
  EndY = std::min(EndY, store.Count() - 1);
  for (int i = StartY; i <= EndY; ++i) {
    text += store.GetLineView(i);
    if (i < EndY && !store.GetLineAttribute(i + 1).Wrapped()) text += u"\r\n";
  }
  return text;
}

void TQXCustomMemo::SetLineText(std::u16string_view AText, int Index) {
  if (Index < 0) return;
  TQXMemoStrings& store = Lines();
  std::size_t start = 0;
  int row = Index;
  while (true) {
    const std::size_t pos = AText.find(u"\r\n", start);
    const std::u16string_view piece = AText.substr(start, pos == std::u16string_view::npos ? std::u16string_view::npos : pos - start);
    // Pieces beyond the last row become new rows rather than being lost.
    if (row < store.Count()) store.SetLineString(row, piece);
    else {
      store.DoAdd(piece);
      store.SetLineBreakBefore(row, FUndo->NewRowBreak(row));
    }
    ChangeLineHistory(row);
    ++row;
    if (pos == std::u16string_view::npos) break;
    start = pos + 2;
  }
  // No record stands for this change: the document must not read as unmodified.
  FChangedWithoutRecord = true;
  RewrapEdited(Index, row - 1);
  LinesChanged(true, false, true);
}

void TQXCustomMemo::Clear(bool /*bAddFirstLine*/, bool bInvalidate) {
  HaltScope halt(*this);
  FCurX = FCurY = 0;
  FLeftCol = 0;
  FTopLine = 0;
  FLetRefresh = false;
  FWordWrap = false;
  FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
  Lines().ClearQuick();
  // The records describe text that is gone: they go too, without making the document unmodified.
  ClearAndSetModified(true, true);
  if (bInvalidate) {
    FLetRefresh = true;
    if (Lines().Count() == 0) Lines().DoAdd(u"");
    LinesChanged(false, false, true);
    Invalidate();
  }
}

char16_t TQXCustomMemo::GetCharAt(int line, int index) const { return Lines().GetCharAt(line, index); }

void TQXCustomMemo::DeleteAt(int line, int index, int len) {
  if (line < 0 || line >= Lines().Count()) return;
  Lines().DeleteAt(line, index, len);
}

int TQXCustomMemo::GetLineLength(int Index) const { return Lines().GetLineLength(Index); }

const TAttribute& TQXCustomMemo::GetLineAttributes(int index) const {
  if (Closing() || !FLines || index < 0 || index >= FLines->Count()) return DetachedAttribute();
  return FLines->GetLineAttribute(index);
}

void TQXCustomMemo::SetLineAttributes(int Index, const TTextAttribute& Value) {
  if (Index < 0 || Index >= Lines().Count()) return;
  std::lock_guard lock(Lines().Lock());
  Lines().SetLineAttribute(Index, Value);
}

// ---- Modified ---------------------------------------------------------------------------------

bool TQXCustomMemo::Modified() const {
  // A running sync edit has rewritten rows whose record comes when it ends.
  return !InternalUndoList().AtSavePoint() || FChangedWithoutRecord || FSyncModified;
}

void TQXCustomMemo::SetModified(bool Value) {
  if (Value) {
    FModified = true;
    if (FTextDiffMode) FDiffModeModified = true;
  } else {
    if (FResetUndoBuffer) InternalUndoList().Clear();
    FModified = false;
    FChangedWithoutRecord = false;
    InternalUndoList().MarkSavePoint();
    FDiffModeModified = false;
  }
  if (FNewAtStartup && Modified()) FNewAtStartup = false;
}

void TQXCustomMemo::ClearAndSetModified(bool bClear, bool bOnlyIfModified) {
  const bool wasModified = Modified();
  if (bClear) InternalUndoList().Clear();
  if (bOnlyIfModified) {
    FModified = wasModified;
    if (wasModified) InternalUndoList().ForgetSavePoint();
  } else {
    FModified = true;
    InternalUndoList().ForgetSavePoint();
  }
}

void TQXCustomMemo::SetUndoLimit(int Value) {
  // A changed limit empties the list, but a modified document stays modified.
  const bool wasModified = Modified();
  const int limit = Value < 10 ? 10 : Value;
  if (Value != FUndoLimit) InternalUndoList().SetLimit(limit);
  FUndoLimit = limit;
  if (wasModified && !Modified()) InternalUndoList().ForgetSavePoint();
}

// ---- Undo and redo ----------------------------------------------------------------------------

void TQXCustomMemo::Undo() {
  // A running sync edit ends first: its one record is then the step undone.
  if (FSyncEdit && !Closing() && !FReadOnly) EndSyncEdit();
  if (!CanUndo()) return;
  const auto undo = [this] {
    FCarets->UndoStep([this] { InternalUndoList().Undo(); });
    FModified = Modified();
  };
  if (!StartUndoSteps(*this, true, undo)) undo();
}

void TQXCustomMemo::Redo() {
  if (FSyncEdit && !Closing() && !FReadOnly) EndSyncEdit();
  if (!CanRedo()) return;
  const auto redo = [this] {
    FCarets->UndoStep([this] { InternalUndoList().Redo(); });
    FModified = Modified();
  };
  if (!StartUndoSteps(*this, false, redo)) redo();
}

bool TQXCustomMemo::CanUndo() const {
  return !Closing() && !FReadOnly && (InternalUndoList().CanUndo() || FSyncModified);
}

bool TQXCustomMemo::CanRedo() const { return !Closing() && !FReadOnly && InternalUndoList().CanRedo(); }

void TQXCustomMemo::UndoChange() {
  if (OnUndoChange) OnUndoChange(this, InternalUndoList().CanUndo(), InternalUndoList().CanRedo());
}

void TQXCustomMemo::ClearUndoList() { InternalUndoList().Clear(); }

void TQXCustomMemo::ShowErrorMessage(const std::string& Message) {
  const QString text = QString::fromStdString(Message);
  if (OnMemoErrorMessage) {
    OnMemoErrorMessage(this, text.toStdU16String());
    return;
  }
  qWarning("%s", qUtf8Printable(text));
}

// ---- Change marks -----------------------------------------------------------------------------

void TQXCustomMemo::ChangeLineHistory(int line) {
  TQXMemoStrings& store = Lines();
  if (line < 0 || line >= store.Count()) return;
  FModified = true;
  if (FLSPSyncronized) FLSP->RowChangeMarked(line);
  const int editedLine = line;
  // The count lands on the line's head row (found by the store's totals, not row by row).
  if (FWordWrap || FForceWrap) line = GetWrapStartLine(line);
  // A row's first change fits in its record's flags: no attribute object per edited row.
  if (line == editedLine && !FChangeHistoryUndo && store.MarkFreshRowChanged(line)) {
    SetUpdateSpelling(true);
    if (FTextDiffMode && OnTextDiffUpdate) OnTextDiffUpdate(this);
    return;
  }
  TAttribute* edited = store.GetMutableLineAttribute(editedLine);
  if (edited != nullptr) {
    edited->SpellList.clear();
    edited->SetSpellCheck(true);
  }
  // The edited row is its line's first row unless wrapping moved up: one look-up, not two.
  TAttribute* a = line == editedLine ? edited : store.GetMutableLineAttribute(line);
  if (a == nullptr) return;
  const bool replaying = FChangeHistoryUndo || FChangeHistoryRedo;
  const int n = FChangeHistoryUndo ? a->ChangeHistory - 1 : a->ChangeHistory + 1;
  if (n > 0) {
    a->SetChangeSaved(replaying && n == a->ChangeLastSavedAt);
    a->SetChanged(true);
    a->ChangeHistory = n;
    if (!replaying && a->ChangeLastSavedAt >= n) a->ChangeLastSavedAt = 0;
  } else if (n < a->ChangeLastSavedAt) {
    a->SetChanged(true);
    a->SetChangeSaved(false);
    a->ChangeHistory = n;
  } else if (n == a->ChangeLastSavedAt) {
    a->SetChanged(false);
    a->SetChangeSaved(true);
    a->ChangeHistory = n;
  } else {
    a->SetChanged(false);
    a->SetChangeSaved(false);
    a->ChangeHistory = 0;
  }
  SetUpdateSpelling(true);
  if (FTextDiffMode && OnTextDiffUpdate) OnTextDiffUpdate(this);
}

void TQXCustomMemo::ChangeRowsHistory(int first, int last) {
  TQXMemoStrings& store = Lines();
  first = std::max(first, 0);
  last = std::min(last, store.Count() - 1);
  if (first > last) return;
  if (FLSPSyncronized) FLSP->RowsChangedUnreported();
  const bool wrapping = FWordWrap || FForceWrap;
  const auto each = [&](int r) {
    if (!wrapping || !store.IsLineWrapped(r)) ChangeLineHistory(r);
  };
  // A first change and its undo are the record's ChangedOnce flag set and cleared; only rows
  // with a history of their own take the whole step.
  if (FChangeHistoryUndo) store.UnmarkFreshRowsChanged(first, last, each);
  else store.MarkFreshRowsChanged(first, last, each);
  FModified = true;
  SetUpdateSpelling(true);
  if (FTextDiffMode && OnTextDiffUpdate) OnTextDiffUpdate(this);
}

bool TQXCustomMemo::IsLineChanged(int line) const {
  if (line < 0 || line >= Lines().Count()) return false;
  return Lines().GetLineAttribute(line).Changed();
}

bool TQXCustomMemo::IsLineChangedAndSaved(int line) const {
  if (line < 0 || line >= Lines().Count()) return false;
  return Lines().GetLineAttribute(line).ChangeSaved();
}

void TQXCustomMemo::ClearUndoRedoAndLineHistory() {
  ClearAndSetModified(true, false);
  TQXMemoStrings& store = Lines();
  for (int i = 0; i < store.Count(); ++i) {
    // A row changed once keeps that in its record's flags, without an object of its own.
    if (!store.HasOwnLineAttribute(i) && !store.GetLineAttribute(i).Changed()) continue;
    TAttribute* a = store.GetMutableLineAttribute(i);
    a->SetChanged(false);
    a->SetChangeSaved(false);
    a->ChangeHistory = 0;
  }
  Invalidate();
}

void TQXCustomMemo::MarkLinesSaved() {
  TQXMemoStrings& store = Lines();
  for (int i = 0; i < store.Count(); ++i) {
    // A row changed once keeps that in its record's flags, without an object of its own.
    if (!store.HasOwnLineAttribute(i) && !store.GetLineAttribute(i).Changed()) continue;
    TAttribute* a = store.GetMutableLineAttribute(i);
    if (a->Changed() || a->ChangeSaved()) {
      a->SetChanged(false);
      a->SetChangeSaved(true);
      a->ChangeLastSavedAt = a->ChangeHistory;
    }
  }
  SetModified(false);
  Invalidate();
}

bool TQXCustomMemo::CanCopy() const {
  if (Closing()) return false;
  if (FColumnMode) return FromRealCursorPos(FSelStartX, FSelStartY) != FromRealCursorPos(FSelEndX, FSelEndY);
  return FSelStartX != FSelEndX || FSelStartY != FSelEndY;
}

// ---- Caret and selection services -------------------------------------------------------------

void TQXCustomMemo::SetTextCursor(int cx, int cy, bool bClearSelection) {
  if (FCaretVisible) PlaceCaret(false);
  // Row and column move as one: the row setter keeps no display column of its own.
  FMoveCaretXY = true;
  SetCurY(cy);
  SetCurX(cx);
  FMoveCaretXY = false;
  // The cleared selection is repainted, or it stays drawn until something else repaints it.
  if (bClearSelection) ClearSelection(true);
  PlaceCaret(true);
}

void TQXCustomMemo::SetSelection(int StartX, int StartY, int EndX, int EndY) {
  const int last = std::max(0, Lines().Count() - 1);
  FSelStartY = std::clamp(StartY, 0, last);
  FSelEndY = std::clamp(EndY, 0, last);
  FSelStartX = std::max(0, StartX);
  FSelEndX = std::max(0, EndX);
  FCurY = FSelEndY;
  FCurX = FSelEndX;
}

void TQXCustomMemo::OrderedSelection(int& sx, int& sy, int& ex, int& ey) const {
  sx = FSelStartX, sy = FSelStartY, ex = FSelEndX, ey = FSelEndY;
  if (sy > ey || (sy == ey && sx > ex)) std::swap(sx, ex), std::swap(sy, ey);
}

std::u16string TQXCustomMemo::GetSelectionText() const {
  if (!CanCopy()) return {};
  if (FColumnMode) return GetColumnSelText();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  const TQXMemoStrings& store = Lines();
  if (sy >= store.Count()) return {};
  ey = std::min(ey, store.Count() - 1);
  // Measured first: a copy of a whole large document grows no buffer step by step.
  std::size_t size = 0;
  for (int r = sy; r <= ey; ++r) size += static_cast<std::size_t>(store.GetLineLength(r)) + 2;
  std::u16string text;
  text.reserve(size);
  for (int r = sy; r <= ey; ++r) {
    const std::u16string_view row = store.GetLineView(r);
    const auto from = r == sy ? std::min(static_cast<std::size_t>(sx), row.size()) : 0;
    const auto to = r == ey ? std::min(static_cast<std::size_t>(ex), row.size()) : row.size();
    if (to > from) text.append(row.substr(from, to - from));
    if (r < ey && !store.GetLineAttribute(r + 1).Wrapped()) text += u"\r\n";
  }
  return text;
}

void TQXCustomMemo::InvalidateEditedRows(int first, int last) {
  // A row edited within itself may hand another lexer state to the rows below (an opened
  // comment): their stored states go and the whole view is drawn again. Edits over several rows
  // clear the states themselves.
  // Without a syntax no state is kept: the style cache is not even looked at (a key's cold reads).
  if (first == last && FLines && HasSyntax() && LineStyles().EditedRowChangedBelow(first)) {
    StatesDroppedFrom(first);
    if (FLetRefresh) Invalidate();
    return;
  }
  if (!FLetRefresh) return;
  InvalidateLines(first, last);
}


// ---- Fold data staging ---------------------------------------------------------------------------

void TQXCustomMemo::CopyLineToTempAttribute(int index) {
  TQXMemoStrings& store = Lines();
  if (index < 0 || index >= store.Count() || !store.HasOwnLineAttribute(index)) return;
  TAttribute& a = *store.GetMutableLineAttribute(index);
  a.SetTempTag(a.Tag());
  a.SetTempNodeHead(a.NodeHead());
  a.SetTempNodeBegin(a.NodeBegin());
  a.SetTempNodeEnd(a.NodeEnd());
  a.SetTempNodeComment(a.NodeComment());
  a.SetTempNodeEndBefore(a.NodeEndBefore());
  a.SetTempNodeClosed(a.NodeClosed());
  a.SetTempRgn_Begin(a.Rgn_Begin());
  a.SetTempRgn_End(a.Rgn_End());
  a.SetTempRgn_Closed(a.Rgn_Closed());
  a.TempNodeLevel = a.NodeLevel;
  a.TempRgn_Level = a.Rgn_Level;
  a.ceTempListItem = a.ceListItem;
  a.TempNodeTopIdNr = a.NodeTopIdNr;
  a.TempNodeTopIdNrList = a.NodeTopIdNrList;
}

void TQXCustomMemo::CopyLineToTempAttributes(int ns, int ne) {
  for (int i = std::max(ns, 0); i <= ne && i < Lines().Count(); ++i) CopyLineToTempAttribute(i);
}

void TQXCustomMemo::CopyTempToLineAttribute(int index) {
  TQXMemoStrings& store = Lines();
  if (index < 0 || index >= store.Count() || !store.HasOwnLineAttribute(index)) return;
  CopyTempToLineAttribute(*store.GetMutableLineAttribute(index));
}

void TQXCustomMemo::CopyTempToLineAttribute(TAttribute& a) {
  a.SetTag(a.TempTag());
  a.SetNodeHead(a.TempNodeHead());
  a.SetNodeBegin(a.TempNodeBegin());
  a.SetNodeEnd(a.TempNodeEnd());
  a.SetNodeComment(a.TempNodeComment());
  a.SetNodeEndBefore(a.TempNodeEndBefore());
  // NodeClosed and Rgn_Closed stay: a rescan never opens what the user folded.
  a.SetRgn_Begin(a.TempRgn_Begin());
  a.SetRgn_End(a.TempRgn_End());
  a.NodeLevel = a.TempNodeLevel;
  a.Rgn_Level = a.TempRgn_Level;
  a.ceListItem = a.ceTempListItem;
  a.NodeTopIdNr = a.TempNodeTopIdNr;
  a.NodeTopIdNrList = a.TempNodeTopIdNrList;
}

void TQXCustomMemo::ClearTempLineAttribute(int index, TAttribute* attribute) {
  TQXMemoStrings& store = Lines();
  if (attribute == nullptr) {
    if (index < 0 || index >= store.Count() || !store.HasOwnLineAttribute(index)) return;
    attribute = store.GetMutableLineAttribute(index);
  }
  TAttribute& a = *attribute;
  a.SetTempTag(false);
  a.SetTempNodeHead(false);
  a.SetTempNodeBegin(false);
  a.SetTempNodeEnd(false);
  a.SetTempNodeEndBefore(false);
  a.SetTempNodeClosed(false);
  a.SetTempRgn_Begin(false);
  a.SetTempRgn_End(false);
  a.SetTempRgn_Closed(false);
  a.TempNodeLevel = -1;
  a.TempRgn_Level = -1;
  a.ceTempListItem = TCEListItemType::ceNone;
  a.TempNodeTopIdNr = -1;
  a.TempNodeTopIdNrList.clear();
}

void TQXCustomMemo::ClearTempLineAttributes(int nStart, int nEnd) {
  TQXMemoStrings& store = Lines();
  const int last = store.Count() - 1;
  if (nEnd < 0 || nEnd > last) nEnd = last;
  for (int i = std::max(nStart, 0); i <= nEnd; ++i) {
    if (!store.HasOwnLineAttribute(i)) break;
    ClearTempLineAttribute(i, nullptr);
  }
}

void TQXCustomMemo::ClearLineAttribute(int index, bool bCheckNode) {
  TQXMemoStrings& store = Lines();
  if (index < 0 || index >= store.Count()) return;
  if (store.HasOwnLineAttribute(index)) {
    if (bCheckNode) {
      const TAttribute& c = store.GetLineAttribute(index);
      if ((c.NodeHead() && c.NodeClosed()) || (c.SelNodeHead() && c.SelNodeClosed()) || (c.Rgn_Begin() && c.Rgn_Closed()))
        OpenFoldForEdit(index);
    }
    TAttribute& a = *store.GetMutableLineAttribute(index);
    a.SetTag(false);
    a.SetNodeHead(false);
    a.SetNodeBegin(false);
    a.SetNodeEnd(false);
    a.SetNodeClosed(false);
    a.SetRgn_Begin(false);
    a.SetRgn_End(false);
    a.SetRgn_Closed(false);
    a.SetSelNodeHead(false);
    a.SetSelNodeEnd(false);
    a.SetSelNodeClosed(false);
    a.NodeLevel = -1;
    a.Rgn_Level = -1;
    a.NodeTopIdNr = -1;
    a.NodeTopIdNrList.clear();
    a.SelNodeTopIdNr = -1;
  }
  store.SetHiddenLine(index, false);
}

// ---- Paths of later modes -----------------------------------------------------------------------

std::u16string TQXCustomMemo::TokenAtCursor() const {
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return {};
  const int y = std::clamp(FCurY, 0, store.Count() - 1);
  const std::u16string_view row = store.GetLineView(y);
  const int len = static_cast<int>(row.size());
  const int cx = std::clamp(FCurX, 0, len);
  int s = cx, e = cx;
  while (s > 0 && !IsTokenSeparator(row[static_cast<std::size_t>(s) - 1])) --s;
  while (e < len && !IsTokenSeparator(row[static_cast<std::size_t>(e)])) ++e;
  return std::u16string(row.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

}  // namespace wexo
