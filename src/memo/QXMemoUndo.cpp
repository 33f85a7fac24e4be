// The editor's undo adapter: the undo list's records replay through these calls on the line
// store, and the editing primitives change text through the same calls.
#include "memo/QXMemoUndo.h"

#include <algorithm>
#include <string>

#include <QString>

#include "memo/QXCustomMemo.h"
#include "text/undo/UndoStoreEdits.h"

namespace wexo {

// Connects the undo list to the editor: text changes go to the line store, while caret, selection
// and mode calls are forwarded to the memo. The adapter owns the list and registers itself there
// as its master. Editing code uses the same text calls as a replay, so both change rows in the
// same way. BeginUndoStep and EndUndoStep bracket a step and must be paired.
TQXMemoUndo::TQXMemoUndo(TQXCustomMemo& memo) : FMemo(memo), FList(std::make_unique<TQXUndoList>()) {
  FList->SetMasterMemo(this);
}

TQXMemoUndo::~TQXMemoUndo() = default;

bool TQXMemoUndo::Replaying() const { return FMemo.ChangeHistoryUndo() || FMemo.ChangeHistoryRedo(); }

// Steps a row's change history during undo or redo only. A direct edit such as InsertSelection
// calls ChangeLineHistory itself, so stepping here too would count it twice.
void TQXMemoUndo::StepHistory(int row) {
  if (Replaying()) FMemo.ChangeLineHistory(row);
}

// The document's text type alone decides the break, mixed types following their main kind; nearRow
// has no influence. CR LF is the fallback for any other type.
TLineBreak TQXMemoUndo::NewRowBreak(int nearRow) const {
  const TQXMemoStrings& store = FMemo.Lines();
  switch (store.SysTextType()) {
    case TSysTextType::sttWindows:
    case TSysTextType::sttMixedWindows: return TLineBreak::CRLF;
    case TSysTextType::sttUnix:
    case TSysTextType::sttMixedUnix: return TLineBreak::LF;
    case TSysTextType::sttMac:
    case TSysTextType::sttMixedMac: return TLineBreak::CR;
  }
  static_cast<void>(nearRow);
  return TLineBreak::CRLF;
}

// ---- Document ---------------------------------------------------------------------------------

int TQXMemoUndo::UndoLineCount() const { return std::max(1, FMemo.Lines().Count()); }

int TQXMemoUndo::UndoLineLength(int line) const { return FMemo.Lines().GetLineLength(line); }

void TQXMemoUndo::InsertUndoText(TUndoPos at, const TUndoText& text) {
  TQXMemoStrings& store = FMemo.Lines();
  // An empty store first gets a row, since the clamp below needs an upper bound of at least 0.
  if (store.Count() == 0) store.DoAdd(u"");
  at.Y = std::clamp(at.Y, 0, store.Count() - 1);
  InsertUndoTextInStore(store, at, text);
  StepHistory(at.Y);
}

// Returns the removed text, which InsertSelection keeps in its replace record so that undo can put
// it back.
TUndoText TQXMemoUndo::DeleteUndoRange(TUndoPos from, TUndoPos to) {
  TUndoText taken = DeleteUndoRangeFromStore(FMemo.Lines(), from, to);
  StepHistory(from.Y);
  return taken;
}

void TQXMemoUndo::InsertUndoLines(int line, const TUndoLines& lines) {
  // The line that now follows keeps the break it had (the first inserted row takes the break of
  // the removed one).
  InsertUndoLinesInStore(FMemo.Lines(), line, lines);
}

TUndoLines TQXMemoUndo::DeleteUndoLines(int line, int count) {
  return DeleteUndoLinesFromStore(FMemo.Lines(), line, count);
}


// ---- Caret, selection, modes ------------------------------------------------------------------

TUndoPos TQXMemoUndo::CaretPos() const { return {FMemo.CurX(), FMemo.CurY()}; }

void TQXMemoUndo::SetTextCursor(TUndoPos pos, bool bDisplayColumn) {
  const int y = std::clamp(pos.Y, 0, std::max(0, FMemo.Lines().Count() - 1));
  // The conversion uses the clamped row, so a position beyond the last line is resolved against a
  // row in range.
  const int x = bDisplayColumn ? FMemo.ToRealCursorPos(pos.X, y) : pos.X;
  FMemo.SetTextCursor(x, y, false);
}

void TQXMemoUndo::SetUndoSelection(TUndoPos start, TUndoPos end, bool bDisplayColumns) {
  // Each end is converted against its own row, because one display column can stand for different
  // character positions in two rows.
  if (bDisplayColumns) {
    start.X = FMemo.ToRealCursorPos(start.X, start.Y);
    end.X = FMemo.ToRealCursorPos(end.X, end.Y);
  }
  FMemo.SetSelection(start.X, start.Y, end.X, end.Y);
}

void TQXMemoUndo::ClearSelection(bool bRepaint) { FMemo.ClearSelection(bRepaint); }

void TQXMemoUndo::Repaint() { FMemo.Invalidate(); }

bool TQXMemoUndo::AutoIndent() const { return FMemo.AutoIndent(); }

void TQXMemoUndo::SetAutoIndent(bool value) { FMemo.SetAutoIndent(value); }

void TQXMemoUndo::SetChangeHistoryUndo(bool value) { FMemo.SetChangeHistoryUndo(value); }

void TQXMemoUndo::SetChangeHistoryRedo(bool value) { FMemo.SetChangeHistoryRedo(value); }

void TQXMemoUndo::BeginUndoStep() {
  // The worker never reads rows while a record splits or joins them.
  if (FStepDepth++ == 0) {
    // Only the outermost step halts the worker. The result is kept for EndUndoStep, which passes
    // it to SuspendThread; a nested step must not overwrite it.
    FStepWasHalted = FMemo.HaltBkThread();
    FMemo.SuspendThread(true);
  }
}

void TQXMemoUndo::EndUndoStep() {
  // Begin, Begin, End, End takes the depth through 1, 2, 1, 0, so only the last call restores the
  // worker and reports the change. A surplus End does nothing and cannot push the depth below 0.
  if (FStepDepth > 0 && --FStepDepth == 0) {
    FMemo.SuspendThread(FStepWasHalted);
    FMemo.LinesChanged(true, false, true);
  }
}

void TQXMemoUndo::UndoChange() { FMemo.UndoChange(); }

bool TQXMemoUndo::IsDestroying() const { return FMemo.Closing(); }

bool TQXMemoUndo::TextDiffMode() const { return FMemo.TextDiffMode(); }

void TQXMemoUndo::ShowUndoMessage(std::u16string_view text) {
  FMemo.ShowErrorMessage(QString::fromStdU16String(std::u16string(text)).toStdString());
}

void TQXMemoUndo::ClearAndSetModified(bool bClear, bool bOnlyIfModified) { FMemo.ClearAndSetModified(bClear, bOnlyIfModified); }

}  // namespace wexo
