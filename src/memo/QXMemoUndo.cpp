// The editor's undo adapter: the undo list's records replay through these calls on the line
// store, and the editing primitives change text through the same calls.
#include "memo/QXMemoUndo.h"

#include <algorithm>
#include <string>

#include <QString>

#include "memo/QXCustomMemo.h"

namespace wexo {

TQXMemoUndo::TQXMemoUndo(TQXCustomMemo& memo) : FMemo(memo), FList(std::make_unique<TQXUndoList>()) {
  FList->SetMasterMemo(this);
}

TQXMemoUndo::~TQXMemoUndo() = default;

bool TQXMemoUndo::Replaying() const { return FMemo.ChangeHistoryUndo() || FMemo.ChangeHistoryRedo(); }

void TQXMemoUndo::StepHistory(int row) {
  if (Replaying()) FMemo.ChangeLineHistory(row);
}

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
  if (store.Count() == 0) store.DoAdd(u"");
  at.Y = std::clamp(at.Y, 0, store.Count() - 1);
  if (text.BreakCount() == 0) {
    if (!text.Chars().empty()) store.InsertAt(at.Y, text.Chars(), at.X + 1);
    StepHistory(at.Y);
    return;
  }
  const std::u16string_view row = store.GetLineView(at.Y);
  const auto x = std::min(static_cast<std::size_t>(std::max(at.X, 0)), row.size());
  const std::u16string tail(row.substr(x));
  std::u16string head(row.substr(0, x));
  head.append(text.Line(0));
  store.Put(at.Y, head);
  const auto breaks = text.Breaks();
  for (std::size_t k = 1; k <= breaks.size(); ++k) {
    const int index = at.Y + static_cast<int>(k);
    if (k == breaks.size()) {
      std::u16string last(text.Line(k));
      last += tail;
      store.InsertRowRaw(index, last);
    } else {
      store.InsertRowRaw(index, text.Line(k));
    }
    ApplyRowState(index, breaks[k - 1].Row);
  }
  StepHistory(at.Y);
}

TUndoText TQXMemoUndo::DeleteUndoRange(TUndoPos from, TUndoPos to) {
  TQXMemoStrings& store = FMemo.Lines();
  TUndoText taken;
  const std::u16string_view first = store.GetLineView(from.Y);
  if (from.Y == to.Y) {
    const int len = to.X - from.X;
    taken.AppendChars(first.substr(static_cast<std::size_t>(from.X), static_cast<std::size_t>(len)));
    if (len > 0) store.DeleteAt(from.Y, from.X + 1, len);
    StepHistory(from.Y);
    return taken;
  }
  std::size_t chars = first.size() - static_cast<std::size_t>(from.X);
  for (int r = from.Y + 1; r <= to.Y; ++r) chars += static_cast<std::size_t>(store.GetLineLength(r));
  taken.Reserve(chars, static_cast<std::size_t>(to.Y - from.Y));
  taken.AppendChars(first.substr(static_cast<std::size_t>(from.X)));
  for (int r = from.Y + 1; r <= to.Y; ++r) {
    taken.AppendBreak(TakeRowState(r));
    const std::u16string_view row = store.GetLineView(r);
    taken.AppendChars(r == to.Y ? row.substr(0, static_cast<std::size_t>(to.X)) : row);
  }
  std::u16string joined(store.GetLineView(from.Y).substr(0, static_cast<std::size_t>(from.X)));
  joined.append(store.GetLineView(to.Y).substr(static_cast<std::size_t>(to.X)));
  store.DeleteLinesSilent(from.Y + 1, to.Y, false);
  store.Put(from.Y, joined);
  StepHistory(from.Y);
  return taken;
}

void TQXMemoUndo::InsertUndoLines(int line, const TUndoLines& lines) {
  TQXMemoStrings& store = FMemo.Lines();
  const int count = lines.Count();
  for (int k = 0; k < count; ++k) {
    store.InsertRowRaw(line + k, lines.Text.Line(static_cast<std::size_t>(k)));
    ApplyRowState(line + k, k == 0 ? lines.First : lines.Text.Breaks()[static_cast<std::size_t>(k) - 1].Row);
  }
  // The line that now follows keeps the break it had (the first inserted row took the break of
  // the removed one).
}

TUndoLines TQXMemoUndo::DeleteUndoLines(int line, int count) {
  TQXMemoStrings& store = FMemo.Lines();
  TUndoLines taken;
  std::size_t chars = 0;
  for (int k = 0; k < count; ++k) chars += static_cast<std::size_t>(store.GetLineLength(line + k));
  taken.Text.Reserve(chars, static_cast<std::size_t>(count - 1));
  taken.First = TakeRowState(line);
  taken.Text.AppendChars(store.GetLineView(line));
  for (int k = 1; k < count; ++k) {
    taken.Text.AppendBreak(TakeRowState(line + k));
    taken.Text.AppendChars(store.GetLineView(line + k));
  }
  store.DeleteLinesSilent(line, line + count - 1, false);
  return taken;
}

TUndoRowState TQXMemoUndo::TakeRowState(int r) {
  TQXMemoStrings& store = FMemo.Lines();
  TUndoRowState state;
  state.Break = store.GetLineBreakBefore(r);
  if (store.HasOwnLineAttribute(r)) {
    std::unique_ptr<TObject> object = store.ExtractObject(r);
    state.Attribute.reset(static_cast<TAttribute*>(object.release()));
  } else {
    state.Flags = store.GetLineAttribute(r).BooleanArray();
  }
  return state;
}

void TQXMemoUndo::ApplyRowState(int r, const TUndoRowState& state) {
  TQXMemoStrings& store = FMemo.Lines();
  if (state.Attribute) {
    std::unique_ptr<TObject> copy = state.Attribute->Clone();
    store.PutObject(r, copy.release());
  } else if (state.Flags != 0) {
    const std::unique_ptr<TAttribute> marks = store.CreateAttribute();
    marks->SetBooleanArray(state.Flags);
    marks->ChangeHistory = marks->Changed() ? 1 : 0;
    store.SetLineAttribute(r, *marks);
  }
  store.SetLineBreakBefore(r, state.Break);
}

// ---- Caret, selection, modes ------------------------------------------------------------------

TUndoPos TQXMemoUndo::CaretPos() const { return {FMemo.CurX(), FMemo.CurY()}; }

void TQXMemoUndo::SetTextCursor(TUndoPos pos, bool bDisplayColumn) {
  const int y = std::clamp(pos.Y, 0, std::max(0, FMemo.Lines().Count() - 1));
  const int x = bDisplayColumn ? FMemo.ToRealCursorPos(pos.X, y) : pos.X;
  FMemo.SetTextCursor(x, y, false);
}

void TQXMemoUndo::SetUndoSelection(TUndoPos start, TUndoPos end, bool bDisplayColumns) {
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
    FStepWasHalted = FMemo.HaltBkThread();
    FMemo.SuspendThread(true);
  }
}

void TQXMemoUndo::EndUndoStep() {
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
