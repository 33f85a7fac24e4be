// The editor's undo adapter: the undo list's records replay through these calls on the line
// store, and the editing primitives change text through the same calls.
#include "memo/editing/QXMemoUndo.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include <QString>

#include "memo/control/QXCustomMemo.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/lsp/QXMemoLSP.h"
#include "text/undo/ReplaceAllUndo.h"
#include "text/undo/UndoStoreEdits.h"

namespace wexo {

// Carries an undo list's record replays out on the editor's line store, and gives the editing
// primitives row-based calls for the same text changes. Records speak in logical lines while the
// store holds rows, so calls convert positions before touching the store. A text change is
// announced to the language client first, made in the store, then reported to the client and to
// folding as needed. Between BeginUndoStep and EndUndoStep the lexer-state reset and the
// rewrapping are only collected, and the outermost EndUndoStep carries them out once.
TQXMemoUndo::TQXMemoUndo(TQXCustomMemo& memo) : FMemo(memo), FList(std::make_unique<TQXUndoList>()) {
  FList->SetMasterMemo(this);
}

TQXMemoUndo::~TQXMemoUndo() = default;

bool TQXMemoUndo::Replaying() const { return FMemo.ChangeHistoryUndo() || FMemo.ChangeHistoryRedo(); }

void TQXMemoUndo::StepHistory(int row) {
  if (Replaying()) FMemo.ChangeLineHistory(row);
}

// The mixed text types give the break of their main kind, so a mixed Unix document gets LF. The
// return after the switch covers a value that matches no case.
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

// ---- Positions --------------------------------------------------------------------------------

bool TQXMemoUndo::Wrapping() const {
  // Hard wrap and binary mode count as unwrapped, as does an empty store: there a row index
  // already is the line index and the converters return positions unchanged.
  return (FMemo.WordWrap() || FMemo.ForceWrap()) && !FMemo.HardWrapAtRightMargin() && !FMemo.BinaryMode() &&
         FMemo.Lines().Count() > 0;
}

TUndoPos TQXMemoUndo::LogicalPos(TUndoPos row) const {
  // A row outside the store has no logical counterpart and comes back as given.
  if (!Wrapping() || row.Y < 0 || row.Y >= FMemo.Lines().Count()) return row;
  FMemo.Lines().GetUnwrappedPos(row.X, row.Y);
  return row;
}

TUndoPos TQXMemoUndo::RowPos(TUndoPos logical) const {
  if (!Wrapping()) return logical;
  FMemo.Lines().GetWrappedPos(logical.X, logical.Y);
  return logical;
}

int TQXMemoUndo::HeadRow(int line) const {
  if (!Wrapping()) return line;
  if (line >= UndoLineCount()) return FMemo.Lines().Count();
  int x = 0;
  FMemo.Lines().GetWrappedPos(x, line);
  return line;
}

// ---- Document ---------------------------------------------------------------------------------

void TQXMemoUndo::ClipInserted(TUndoPos at, const TUndoText& text) {
  if (FMemo.ClipTabs() <= 0) return;
  const std::size_t breaks = text.BreakCount();
  const int last = static_cast<int>(text.Line(breaks).size());
  const TUndoPos end = breaks == 0 ? TUndoPos{at.X + last, at.Y} : TUndoPos{last, at.Y + static_cast<int>(breaks)};
  FMemo.ClipTextChanged(at, at, end);
}

int TQXMemoUndo::ClipTabs() const { return FMemo.ClipTabs(); }

int TQXMemoUndo::ClipTabIndex() const { return FMemo.CurrentClipTabIndex(); }

void TQXMemoUndo::ExitExpandClip() { FMemo.ExitExpandClip(); }

int TQXMemoUndo::UndoLineCount() const {
  const TQXMemoStrings& store = FMemo.Lines();
  if (!Wrapping()) return std::max(1, store.Count());
  // The logical line of the last row, plus one, is the count, so no rows need to be walked here.
  int x = 0, y = store.Count() - 1;
  store.GetUnwrappedPos(x, y);
  return std::max(1, y + 1);
}

int TQXMemoUndo::UndoLineLength(int line) const {
  if (!Wrapping()) return FMemo.Lines().GetLineLength(line);
  if (line < 0 || line >= UndoLineCount()) return 0;
  // Summed from the rows' lengths: a very long line is not joined to be measured.
  return static_cast<int>(std::min<std::int64_t>(FMemo.Lines().GetUnwrappedLength(HeadRow(line)), INT_MAX));
}

void TQXMemoUndo::InsertUndoText(TUndoPos at, const TUndoText& text) {
  TQXMemoStrings& store = FMemo.Lines();
  // Wrapping() is false for an empty store and the clamp below needs at least one row, so the row
  // is added before anything is converted.
  if (store.Count() == 0) store.DoAdd(u"");
  ClipInserted(at, text);
  // Kept because at is turned into a row position below, while the language client is told logical
  // lines.
  const int line = at.Y;
  FMemo.LSP().TextReplacing(line, line);
  at = RowPos(at);
  at.Y = std::clamp(at.Y, 0, store.Count() - 1);
  // Continuation rows after the row now continue its last piece: the line stays whole.
  InsertUndoTextInStore(store, at, text);
  FMemo.LSP().TextReplaced(line, line + static_cast<int>(text.BreakCount()));
  // Folding hears of an insertion only when it adds rows; text within one row moves none.
  if (text.BreakCount() > 0) FMemo.Folding().NoteEditedRows(at.Y, at.Y + static_cast<int>(text.BreakCount()));
  StepHistory(at.Y);
  TextChangedAt(at.Y);
  RowsToRewrap(at.Y, at.Y + static_cast<int>(text.BreakCount()));
}

// Takes a row position, so the logical one is worked out only for the clip and the language
// client, and before the store changes. Unlike InsertUndoText it neither steps the change history
// nor drops lexer states nor marks rows for rewrapping; a caller cannot count on those happening
// here.
void TQXMemoUndo::InsertRowText(TUndoPos row, const TUndoText& text) {
  TQXMemoStrings& store = FMemo.Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  row.Y = std::clamp(row.Y, 0, store.Count() - 1);
  const TUndoPos logical = LogicalPos(row);
  ClipInserted(logical, text);
  FMemo.LSP().TextReplacing(logical.Y, logical.Y);
  InsertUndoTextInStore(store, row, text);
  FMemo.LSP().TextReplaced(logical.Y, logical.Y + static_cast<int>(text.BreakCount()));
  if (text.BreakCount() > 0) FMemo.Folding().NoteEditedRows(row.Y, row.Y + static_cast<int>(text.BreakCount()));
}

TUndoText TQXMemoUndo::DeleteRowRange(TUndoPos from, TUndoPos to) {
  // Both ends are converted while the rows still exist; after the deletion the end position could
  // no longer be looked up.
  const TUndoPos start = LogicalPos(from);
  const TUndoPos end = LogicalPos(to);
  if (FMemo.ClipTabs() > 0) FMemo.ClipTextChanged(start, end, start);
  FMemo.LSP().TextReplacing(start.Y, end.Y);
  TUndoText taken = DeleteUndoRangeFromStore(FMemo.Lines(), from, to, Wrapping());
  FMemo.LSP().TextReplaced(start.Y, start.Y);
  if (to.Y > from.Y) FMemo.Folding().NoteEditedRows(from.Y, from.Y);
  return taken;
}

TUndoText TQXMemoUndo::DeleteUndoRange(TUndoPos from, TUndoPos to) {
  const bool wrapping = Wrapping();
  if (FMemo.ClipTabs() > 0) FMemo.ClipTextChanged(from, to, from);
  const int line = from.Y;
  FMemo.LSP().TextReplacing(line, to.Y);
  // Both conversions come before the deletion, and after the clip and the language client have
  // received the logical positions. From here on from and to are rows, so a range inside one
  // logical line that spans continuation rows also reaches folding below.
  from = RowPos(from);
  to = RowPos(to);
  TUndoText taken = DeleteUndoRangeFromStore(FMemo.Lines(), from, to, wrapping);
  FMemo.LSP().TextReplaced(line, line);
  if (to.Y > from.Y) FMemo.Folding().NoteEditedRows(from.Y, from.Y);
  StepHistory(from.Y);
  TextChangedAt(from.Y);
  RowsToRewrap(from.Y, from.Y);
  return taken;
}

bool TQXMemoUndo::TakeUndoRange(TUndoPos from, TUndoPos to, TUndoText& expected) {
  const bool wrapping = Wrapping();
  // Separate row copies are kept because the callback below still reports from and to as logical
  // positions.
  const TUndoPos rowFrom = RowPos(from);
  const TUndoPos rowTo = RowPos(to);
  const int line = from.Y;
  // A document that does not hold the text sees no change and no report.
  const bool taken = TakeUndoRangeFromStore(FMemo.Lines(), rowFrom, rowTo, wrapping, expected, [&] {
    if (FMemo.ClipTabs() > 0) FMemo.ClipTextChanged(from, to, from);
    FMemo.LSP().TextReplacing(line, to.Y);
  });
  if (!taken) return false;
  FMemo.LSP().TextReplaced(line, line);
  if (rowTo.Y > rowFrom.Y) FMemo.Folding().NoteEditedRows(rowFrom.Y, rowFrom.Y);
  StepHistory(rowFrom.Y);
  TextChangedAt(rowFrom.Y);
  RowsToRewrap(rowFrom.Y, rowFrom.Y);
  return true;
}

void TQXMemoUndo::InsertUndoLines(int line, const TUndoLines& lines) {
  // The line that now follows keeps the break it had (the first inserted row takes the break of
  // the removed one).
  const int row = HeadRow(line);
  // The rows added are measured by the growth of the store. With 10 rows before, 13 after and row
  // 4, rows 4 to 6 are reported; the lower bound of 1 keeps the range from being empty when the
  // store did not grow.
  const int before = FMemo.Lines().Count();
  if (FMemo.ClipTabs() > 0) FMemo.ClipTextChanged({0, line}, {0, line}, {0, line + lines.Count()});
  FMemo.LSP().BeforeChange();
  InsertUndoLinesInStore(FMemo.Lines(), row, lines);
  FMemo.LSP().LinesInserted(line, lines.Count());
  FMemo.Folding().NoteEditedRows(row, row + std::max(FMemo.Lines().Count() - before, 1) - 1);
  TextChangedAt(row);
  RowsToRewrap(row, row + std::max(FMemo.Lines().Count() - before, 1) - 1);
}

TUndoLines TQXMemoUndo::DeleteUndoLines(int line, int count) {
  if (FMemo.ClipTabs() > 0) FMemo.ClipTextChanged({0, line}, {0, line + count}, {0, line});
  // Announced while the lines are still in the store, with logical numbers in both branches below.
  FMemo.LSP().LinesDeleting(line, count);
  if (!Wrapping()) {
    TextChangedAt(line);
    TUndoLines taken = DeleteUndoLinesFromStore(FMemo.Lines(), line, count);
    FMemo.Folding().NoteEditedRows(line - 1, line);
    return taken;
  }
  const int first = HeadRow(line);
  const int end = HeadRow(line + count);
  TextChangedAt(first);
  TUndoLines taken = DeleteUndoLinesFromStore(FMemo.Lines(), first, end - first, true);
  FMemo.Folding().NoteEditedRows(first - 1, first);
  return taken;
}

// A wrapped line is joined into scratch and the returned view points there, so scratch must stay
// alive and unchanged while the view is used. A line out of range gives an empty view when
// wrapping.
std::u16string_view TQXMemoUndo::UndoLineView(int line, std::u16string& scratch) const {
  const TQXMemoStrings& store = FMemo.Lines();
  if (!Wrapping()) return store.GetLineView(line);
  if (line < 0 || line >= UndoLineCount()) return {};
  int rows = 0;
  scratch = store.GetUnwrappedLine(HeadRow(line), rows);
  return scratch;
}

void TQXMemoUndo::PutUndoLine(int line, std::u16string_view chars) {
  TQXMemoStrings& store = FMemo.Lines();
  const int row = HeadRow(line);
  // Checked before TextReplacing so that the announcement is never left without its TextReplaced.
  if (row < 0 || row >= store.Count()) return;
  FMemo.LSP().TextReplacing(line, line);
  if (Wrapping()) static_cast<void>(store.PutQuickLine(row, chars));
  else store.Put(row, chars);
  FMemo.LSP().TextReplaced(line, line);
  TextChangedAt(row);
}

void TQXMemoUndo::ReserveUndoLine(TUndoPos at, std::size_t units) {
  TQXMemoStrings& store = FMemo.Lines();
  const TUndoPos row = RowPos(at);
  // at.X - row.X is the part of the line in earlier rows. With at.X 250, row.X 50 and 1000 units
  // wanted, 200 lie before the row and 800 are reserved. Returning when units does not exceed that
  // part also keeps the unsigned subtraction below from wrapping round.
  if (row.Y < 0 || row.Y >= store.Count() || units <= static_cast<std::size_t>(std::max(at.X - row.X, 0))) return;
  // The row the growth goes into: what stands of the line before it is not in it.
  store.ReserveRowRoom(row.Y, units - static_cast<std::size_t>(std::max(at.X - row.X, 0)));
}

// The marks of a logical line are read from its first row, the same row SetUndoLineMarks writes.
TUndoLineMarks TQXMemoUndo::UndoLineMarks(int line) const { return ReadLineMarks(FMemo.Lines(), HeadRow(line)); }

void TQXMemoUndo::SetUndoLineMarks(int line, const TUndoLineMarks& marks) {
  WriteLineMarks(FMemo.Lines(), HeadRow(line), marks);
}

// ---- Rows moved whole (the sort and line-tool records) --------------------------------------

TQXMemoStrings* TQXMemoUndo::UndoRowStore() { return &FMemo.Lines(); }

void TQXMemoUndo::UndoRowsRearranged(int first, int last) {
  TQXMemoStrings& store = FMemo.Lines();
  last = std::min(last, store.Count() - 1);
  if (first > last) return;
  FMemo.LSP().RowsChangedUnreported();
  FMemo.Folding().NoteEditedRows(first, last);
  if (Replaying()) FMemo.ChangeRowsHistory(first, last);
  TextChangedAt(first);
}

// ---- Caret, selection, modes ------------------------------------------------------------------

TUndoPos TQXMemoUndo::CaretPos() const { return LogicalPos({FMemo.CurX(), FMemo.CurY()}); }

TUndoPos TQXMemoUndo::CaretRowPos() const { return {FMemo.CurX(), FMemo.CurY()}; }

void TQXMemoUndo::SetTextCursor(TUndoPos pos, bool bDisplayColumn) {
  // Column-mode positions hold display columns of rows: no wrapping applies to them.
  if (!bDisplayColumn) pos = RowPos(pos);
  // Clamped first because the display column is converted against the text of this row; an empty
  // document gives row 0.
  const int y = std::clamp(pos.Y, 0, std::max(0, FMemo.Lines().Count() - 1));
  const int x = bDisplayColumn ? FMemo.ToRealCursorPos(pos.X, y) : pos.X;
  FMemo.SetTextCursor(x, y, false);
}

void TQXMemoUndo::SetUndoSelection(TUndoPos start, TUndoPos end, bool bDisplayColumns) {
  if (bDisplayColumns) {
    start.X = FMemo.ToRealCursorPos(start.X, start.Y);
    end.X = FMemo.ToRealCursorPos(end.X, end.Y);
  } else {
    start = RowPos(start);
    end = RowPos(end);
  }
  FMemo.SetSelection(start.X, start.Y, end.X, end.Y);
}

void TQXMemoUndo::ClearSelection(bool bRepaint) { FMemo.ClearSelection(bRepaint); }

void TQXMemoUndo::Repaint() { FMemo.Invalidate(); }

void TQXMemoUndo::SetUndoPartnerDiffKind(int row, int kind) {
  if (FDiffPartner == nullptr || row < 0 || row >= FDiffPartner->Lines().Count()) return;
  FDiffPartner->Lines().GetMutableLineAttribute(row)->TextDiffKind = static_cast<std::int8_t>(kind);
  FDiffPartner->Invalidate();
}

bool TQXMemoUndo::AutoIndent() const { return FMemo.AutoIndent(); }

void TQXMemoUndo::SetAutoIndent(bool value) { FMemo.SetAutoIndent(value); }

void TQXMemoUndo::SetChangeHistoryUndo(bool value) { FMemo.SetChangeHistoryUndo(value); }

void TQXMemoUndo::SetChangeHistoryRedo(bool value) { FMemo.SetChangeHistoryRedo(value); }

// Steps nest: only the outermost call halts the worker and remembers its earlier state, which the
// matching EndUndoStep restores. Each call needs its EndUndoStep, or the worker stays suspended.
void TQXMemoUndo::BeginUndoStep() {
  // The worker never reads rows while a record splits or joins them.
  if (FStepDepth++ == 0) {
    FStepWasHalted = FMemo.HaltBkThread();
    FMemo.SuspendThread(true);
  }
}

void TQXMemoUndo::TextChangedAt(int row) {
  // The stored lexer states from the row above on describe text that changes here; a replay
  // drops them once, from its first changed row, when it ends.
  if (FStepDepth > 0) FStepFirstRow = std::min(FStepFirstRow, row);
  else FMemo.ClearLineStylesFrom(row - 1);
}

void TQXMemoUndo::RowsToRewrap(int first, int last) {
  if (FStepDepth == 0 || !(FMemo.WordWrap() || FMemo.ForceWrap())) return;
  const int count = FMemo.Lines().Count();
  FRewrapFirst = std::min(FRewrapFirst, std::max(first, 0));
  // With 100 rows and last 20, 79 rows follow. If 5 rows are then added above, 105 - 1 - 79 gives
  // 25, the same row at its new place.
  FRewrapRowsAfter = std::min(FRewrapRowsAfter, std::max(count - 1 - last, 0));
}

void TQXMemoUndo::EndUndoStep() {
  // Depth 1 means the outermost step is ending. Changes at rows 12, 5 and 9 leave 5 here, so
  // states are dropped once, from row 4 on; INT_MAX marks that nothing was collected.
  if (FStepDepth == 1 && FStepFirstRow != INT_MAX) {
    FMemo.ClearLineStylesFrom(FStepFirstRow - 1);
    FStepFirstRow = INT_MAX;
  }
  if (FStepDepth == 1 && FRewrapFirst != INT_MAX) {
    // The records keep logical positions: the rows are cut again once, when the step ends, and
    // the caret stays on its character. A replay never breaks lines by hard wrap.
    const int first = std::exchange(FRewrapFirst, INT_MAX);
    const int after = std::exchange(FRewrapRowsAfter, INT_MAX);
    const int count = FMemo.Lines().Count();
    if (count > 0 && (FMemo.WordWrap() || FMemo.ForceWrap())) {
      // Deletions may have left fewer rows than were noted, so first is held inside the store and
      // last is never above it: first 8 and after 2 in 10 rows give 8 to 8, not 8 to 7.
      FMemo.InvalidateWrap(std::min(first, count - 1), std::max(count - 1 - after, std::min(first, count - 1)), true, false, false);
    }
  }
  // The depth test lets an unmatched call pass without effect. The worker gets its earlier state
  // back only after the styles and the wrapping are settled.
  if (FStepDepth > 0 && --FStepDepth == 0) {
    FMemo.SuspendThread(FStepWasHalted);
    FMemo.LinesChanged(true, false, true);
  }
}

// ---- Whole rows replaced by the line tools' records ---------------------------------------------

void TQXMemoUndo::UndoLinesReplacing() {
  FMemo.LSP().BeforeChange();
  FLinesReported = true;
}

void TQXMemoUndo::UndoLinesReplaced(int line, int oldCount, int count) { FMemo.LSP().LinesReplaced(line, oldCount, count); }

void TQXMemoUndo::UndoRowsReplaced(int first, int last) {
  // The exchange clears the flag as it reads it, so it covers one run only and the next
  // unannounced replacement is reported in general form again.
  if (!std::exchange(FLinesReported, false)) FMemo.LSP().RowsChangedUnreported();
  FMemo.Folding().NoteEditedRows(first, last);
  TextChangedAt(first);
  RowsToRewrap(first, last);
}

void TQXMemoUndo::UndoChange() { FMemo.UndoChange(); }

bool TQXMemoUndo::IsDestroying() const { return FMemo.Closing(); }

bool TQXMemoUndo::TextDiffMode() const { return FMemo.TextDiffMode(); }

bool TQXMemoUndo::IsLineHidden(int line) const { return FMemo.IsLineHidden(line); }

void TQXMemoUndo::OpenNodesOnHiddenLine(int line) { FMemo.OpenNodesOnHiddenLine(line); }

void TQXMemoUndo::ShowUndoMessage(std::u16string_view text) {
  FMemo.ShowErrorMessage(QString::fromStdU16String(std::u16string(text)).toStdString());
}

std::u16string TQXMemoUndo::ReadLanguageValue(std::u16string_view Section, std::u16string_view Key,
                                              std::u16string_view Default) const {
  // Starts as the default, which is what the caller gets when no handler is set.
  std::u16string value(Default);
  if (FMemo.OnMemoReadLanguageValue) {
    FMemo.OnMemoReadLanguageValue(&FMemo, std::u16string(Section), std::u16string(Key), value);
  }
  return value;
}

void TQXMemoUndo::ClearAndSetModified(bool bClear, bool bOnlyIfModified) { FMemo.ClearAndSetModified(bClear, bOnlyIfModified); }

}  // namespace wexo
