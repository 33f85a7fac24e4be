// Synchronised editing: the block, the sync word and its occurrences, the edits that rewrite
// every occurrence, the closing undo record and the occurrence frames.
#include "memo/syncedit/QXMemoSyncEdit.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <memory>

#include "memo/control/QXCustomMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

using platform::TRect;
using platform::qt::TCanvas;

namespace {

// DeleteChar and Backspace use these two tests to remove both units of a surrogate pair at once.
// Taking only one of D83D DE00 would leave half a character in every occurrence.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Folds unit by unit, so the result is as long as the input. FindSyncWordPositions relies on this:
// an index found in the folded text is used directly on the row as written.
std::u16string Folded(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = QChar::toCaseFolded(c);
  return r;
}

/** A row's break and marks, copied (the row keeps its own). */
TUndoRowState CopyRowState(const TQXMemoStrings& store, int r) {
  TUndoRowState state;
  state.Break = store.GetLineBreakBefore(r);
  // A row with an attribute object of its own needs the whole object copied. For the other rows
  // the flags alone are kept.
  if (store.HasOwnLineAttribute(r)) {
    std::unique_ptr<TObject> copy = store.GetLineAttribute(r).Clone();
    // Ownership moves from the cloned TObject pointer to state.Attribute. The cast relies on the
    // clone of a row attribute being a TAttribute again.
    state.Attribute.reset(static_cast<TAttribute*>(copy.release()));
  } else {
    state.Flags = store.GetLineAttribute(r).BooleanArray();
  }
  return state;
}

}  // namespace

TQXMemoSyncEdit::TQXMemoSyncEdit(TQXCustomMemo& memo) : M(memo) {}

// Switches the flag only and leaves the block alone; DrawSyncBlock then starts or finishes the
// block according to the flag. Smart highlighting is off while the flag is on, and its earlier
// setting comes back with the switch off.
void TQXMemoSyncEdit::SetSyncEdit(bool Value) {
  if (Value == M.FSyncEdit) return;
  if (Value) {
    FSavedSmartHighlight = M.SmartHighlight();
    FSmartHighlightSaved = true;
    M.SetSmartHighlight(false);
  } else if (FSmartHighlightSaved) {
    // Reached only when a value was saved, so switching off never writes an unset
    // FSavedSmartHighlight into the control.
    M.SetSmartHighlight(FSavedSmartHighlight);
    FSmartHighlightSaved = false;
  }
  M.FSyncEdit = Value;
}

// Without a main syntax style the comparison is case-sensitive.
bool TQXMemoSyncEdit::CaseSensitive() const {
  const TQXCustomMemoStyles* s = M.Syntax().Main();
  return s == nullptr || s->KeywordCase;
}

// Collects the text between the block's corners as they stand at the call. DrawSyncBlock takes it
// once at the start and once at the end, which gives the old and the new side of the undo record.
TUndoText TQXMemoSyncEdit::BlockText() const {
  const TSyncData& d = M.FSyncData;
  const TQXMemoStrings& store = M.Lines();
  const bool wrapping = M.UndoEditor().Wrapping();
  TUndoText text;
  for (int r = d.yStart; r <= d.yEnd && r < store.Count(); ++r) {
    // A continuation row of a wrapped line is no break: positions are logical, as records keep them.
    if (r > d.yStart && !(wrapping && store.IsLineWrapped(r))) text.AppendBreak(CopyRowState(store, r));
    const std::u16string_view row = store.GetLineView(r);
    const auto len = static_cast<int>(row.size());
    // Only the first and the last row are cut. With the block from column 4 of "int foo;" to
    // column 3 of "bar()" on the next row, the pieces are "foo;", a break and "bar". The clamps
    // keep the cut valid on rows shorter than the stored columns.
    const int from = r == d.yStart ? std::clamp(d.xStart, 0, len) : 0;
    const int to = r == d.yEnd ? std::clamp(d.xEnd, from, len) : len;
    text.AppendChars(row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  }
  return text;
}

// Empties the block's state but leaves FSyncEdit as it is. Whatever is still needed of the
// corners, the old text or the modified flag must be read before this call.
void TQXMemoSyncEdit::Reset() {
  TSyncData& d = M.FSyncData;
  d.xStart = d.yStart = d.xEnd = d.yEnd = 0;
  d.WordAtCaret.clear();
  d.oldWordAtCaret.clear();
  d.SelAtCaret = false;
  d.aPos.clear();
  M.FSyncModified = false;
  M.FSyncBlock = false;
  FBlockText = TUndoText();
  FLastRow = FLastIndex = -1;
}

// Brings the block in line with FSyncEdit: flag on and no block starts one from the selection,
// flag off and a block running finishes it, and the other two cases change nothing. Callers
// therefore set the flag first.
void TQXMemoSyncEdit::DrawSyncBlock() {
  if (M.Closing()) return;
  TSyncData& d = M.FSyncData;
  TQXMemoStrings& store = M.Lines();
  if (M.FSyncEdit) {
    if (M.FSyncBlock) return;  // already running
    // A block is a plain selection: without one (or with a rectangle) there is nothing to edit.
    if (!M.CanCopy() || M.FColumnMode || M.FReadOnly || !M.CanModify() || store.Count() == 0) {
      // The flag is taken back when no block can start, which also restores smart highlighting.
      SetSyncEdit(false);
      return;
    }
    if (M.HasMultiCarets()) M.ExitMultiEditMode();
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    // Rows are clamped before columns, because the row numbers are used to ask for line lengths.
    // The lower bound sy for ey keeps the corners in order.
    sy = std::clamp(sy, 0, store.Count() - 1);
    ey = std::clamp(ey, sy, store.Count() - 1);
    sx = std::clamp(sx, 0, store.GetLineLength(sy));
    ex = std::clamp(ex, 0, store.GetLineLength(ey));
    if (sy == ey) ex = std::max(ex, sx);
    d.xStart = sx, d.yStart = sy, d.xEnd = ex, d.yEnd = ey;
    d.WordAtCaret.clear();
    d.oldWordAtCaret.clear();
    d.aPos.clear();
    FLastRow = FLastIndex = -1;
    // Must follow the setting of the corners, which BlockText reads, and come before the first
    // edit, as this is the text that undo brings back.
    FBlockText = BlockText();
    M.FSyncBlock = true;
    M.FSyncModified = false;
    // The selection has become the block. Left in place, a selection within one row would be read
    // by FindSyncWordPositions as the sync word.
    M.ClearSelection(true);
    M.Invalidate();
    return;
  }
  if (!M.FSyncBlock) return;
  if (M.FSyncModified) {
    // One record for the whole sync edit: undoing it gives the block its old text back.
    const TUndoPos start = M.UndoPosOf(d.xStart, d.yStart);
    // xEnd has followed every edit on the last row, so this is the end of the new text. The start
    // never moves, because edits change only what lies behind it.
    const TUndoPos end = M.UndoPosOf(d.xEnd, d.yEnd);
    TUndoText now = BlockText();
    auto record = std::make_unique<TReplaceUndo>(&M.UndoEditor(), start, end, start, std::move(FBlockText), std::move(now));
    record->SetSelection(start, end);
    M.InternalUndoList().Add(std::move(record));
  }
  M.FSelStartX = M.FSelStartY = M.FSelEndX = M.FSelEndY = 0;
  // Copied out here because Reset clears the flag and zeroes the rows, while the rewrapping has to
  // come after it.
  const bool rewrap = M.FSyncModified;
  const int first = d.yStart, last = d.yEnd;
  Reset();
  // Wrapping waited while the rows changed: their lines are cut again now.
  if (rewrap) M.RewrapEdited(first, std::min(last, store.Count() - 1));
  M.Invalidate();
  M.DoSelectionChange(false);
}

// The flag has to fall first: with it still on, DrawSyncBlock would take the block for running and
// return without closing it.
void TQXMemoSyncEdit::End() {
  if (!M.FSyncEdit && !M.FSyncBlock) return;
  SetSyncEdit(false);
  DrawSyncBlock();
}

// Picks the sync word and lists its occurrences inside the block. A selection within one row comes
// first, then the current word while the caret still touches it, then the word at the caret.
// Returns true when the word or its list changed, false when all stayed as it was.
bool TQXMemoSyncEdit::FindSyncWordPositions() {
  TSyncData& d = M.FSyncData;
  const TQXMemoStrings& store = M.Lines();
  if (!M.FSyncEdit || !M.FSyncBlock || store.Count() == 0) return false;
  const int caretY = std::clamp(M.FCurY, 0, store.Count() - 1);
  const int caretX = std::max(M.FCurX, 0);
  const std::u16string_view caretRow = store.GetLineView(caretY);
  std::u16string word;
  if (M.CanCopy() && M.FSelStartY == M.FSelEndY) {
    const auto len = static_cast<int>(caretRow.size());
    const int sx = std::clamp(std::min(M.FSelStartX, M.FSelEndX), 0, len);
    const int ex = std::clamp(std::max(M.FSelStartX, M.FSelEndX), sx, len);
    word.assign(caretRow.substr(static_cast<std::size_t>(sx), static_cast<std::size_t>(ex - sx)));
    d.WordStartCurY = caretY;
    // Word positions count from 1 while caret and selection columns count from 0: a selection
    // starting at column 4 is stored as 5.
    d.WordStartCurX = sx + 1;
    // A selected word matches inside longer words too; a word found at the caret matches whole
    // words only.
    d.SelAtCaret = true;
  } else if (!d.WordAtCaret.empty() && caretY == d.WordStartCurY && d.WordStartCurX <= caretX + 1 &&
             caretX < d.WordStartCurX + static_cast<int>(d.WordAtCaret.size())) {
    // The caret may stand at either edge: with start 5 and three units, columns 4 to 7 keep the
    // word. SelAtCaret stays too, so a word that came from a selection keeps its substring matches
    // after the selection is gone.
    word = d.WordAtCaret;
  } else {
    int pos = 0;
    word = M.WordAtCursorPos(pos, false);
    d.WordStartCurY = caretY;
    d.WordStartCurX = pos;
    d.SelAtCaret = false;
  }
  // The word may end exactly at the block's end. With xEnd 10, three units from position 8 give 11
  // against 11 and pass; from position 9 they give 12 and are refused.
  const auto L = static_cast<int>(word.size());
  // A word reaching out of the block (or none at all) is no sync word.
  if (word.empty() || caretY < d.yStart || caretY > d.yEnd || (d.WordStartCurY == d.yStart && d.WordStartCurX < d.xStart + 1) ||
      (d.WordStartCurY == d.yEnd && d.WordStartCurX + L > d.xEnd + 1)) {
    // Worked out before the clearing, so the caller hears of a change only if there was a word or
    // a list to drop.
    const bool changed = !d.WordAtCaret.empty() || !d.aPos.empty();
    d.WordAtCaret.clear();
    d.aPos.clear();
    FLastRow = FLastIndex = -1;
    return changed;
  }
  // The same word keeps its list, whose positions UpdateSyncPositions moves along with the edits,
  // and the memory of the last edited occurrence.
  if (word == d.WordAtCaret) return false;
  d.aPos.clear();
  FLastRow = FLastIndex = -1;
  d.WordAtCaret = word;
  const bool cs = CaseSensitive();
  const std::u16string needle = cs ? word : Folded(word);
  for (int r = d.yStart; r <= d.yEnd && r < store.Count(); ++r) {
    const std::u16string_view row = store.GetLineView(r);
    const auto len = static_cast<int>(row.size());
    const int from = r == d.yStart ? std::min(d.xStart, len) : 0;
    const int to = r == d.yEnd ? std::clamp(d.xEnd, from, len) : len;
    const std::u16string_view part = row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    const std::u16string folded = cs ? std::u16string() : Folded(part);
    // A view of either the row's part or its folded copy, so the folded string must live as long
    // as the search does.
    const std::u16string_view hay = cs ? part : std::u16string_view(folded);
    TSyncRow entry;
    entry.line = r;
    std::size_t i = 0;
    while ((i = hay.find(needle, i)) != std::u16string_view::npos) {
      // The separators are tested on the unfolded part, and the ends of the part count as word
      // edges.
      const bool whole = d.SelAtCaret || ((i == 0 || M.IsWordSeparator(part[i - 1])) &&
                                          (i + needle.size() == part.size() || M.IsWordSeparator(part[i + needle.size()])));
      if (whole) {
        // With the part starting at column 4 and a hit at index 3, the stored position is 8.
        entry.AddLinePos(from + static_cast<int>(i) + 1);
        // Occurrences never overlap: each is rewritten on its own.
        i += needle.size();
      } else {
        // A rejected hit moves on by one unit only, as a whole word may begin inside it.
        ++i;
      }
    }
    // Rows without a hit get no entry, so aPos holds one entry per row at most, in ascending row
    // order.
    if (entry.LinePosCount > 0) d.aPos.push_back(std::move(entry));
  }
  return true;
}

// Finds the occurrence on the caret's row that column x touches, both edges included. On false,
// occ is left unchanged.
bool TQXMemoSyncEdit::CaretOccurrence(int x, TCaretOccurrence& occ) const {
  const TSyncData& d = M.FSyncData;
  // An emptied word with positions left passes this test, so text can be typed into it again.
  if (d.WordAtCaret.empty() && d.aPos.empty()) return false;
  const int row = M.FCurY;
  const auto L = static_cast<int>(d.WordAtCaret.size());
  // The occurrence the last edit worked on wins where occurrences meet (substrings side by side,
  // or emptied words at one place).
  if (FLastRow >= 0 && FLastRow < static_cast<int>(d.aPos.size())) {
    const TSyncRow& e = d.aPos[static_cast<std::size_t>(FLastRow)];
    if (e.line == row && FLastIndex < e.LinePosCount) {
      const int start = e.LinePositions[static_cast<std::size_t>(FLastIndex)] - 1;
      if (start <= x && x <= start + L) {
        occ = {FLastRow, FLastIndex, start};
        return true;
      }
    }
  }
  for (std::size_t r = 0; r < d.aPos.size(); ++r) {
    const TSyncRow& e = d.aPos[r];
    if (e.line != row) continue;
    int k = -1;
    // Positions ascend, so the last start at or before x is the only candidate. With three units
    // at columns 4 and 12, x = 7 still belongs to the first, while x = 9 lies between them and
    // finds nothing.
    for (int i = 0; i < e.LinePosCount; ++i) {
      if (e.LinePositions[static_cast<std::size_t>(i)] - 1 <= x) k = i;
      else break;
    }
    if (k < 0) return false;
    const int start = e.LinePositions[static_cast<std::size_t>(k)] - 1;
    if (x > start + L) return false;
    occ.Row = static_cast<int>(r);
    occ.Index = k;
    occ.Start = start;
    return true;
  }
  return false;
}

// Rewrites each listed row by joining its unchanged pieces with the new word, then moves the
// positions. ChangeWord must have set both words before: the old one gives the length to cut out,
// the new one the text to put in.
void TQXMemoSyncEdit::UpdateSyncPositions() {
  TSyncData& d = M.FSyncData;
  TQXMemoStrings& store = M.Lines();
  const std::u16string& W = d.WordAtCaret;
  const auto L = static_cast<int>(d.oldWordAtCaret.size());
  const int delta = static_cast<int>(W.size()) - L;
  int first = -1, last = -1;
  {
    TQXCustomMemo::HaltScope halt(M);
    for (TSyncRow& e : d.aPos) {
      if (e.line < 0 || e.line >= store.Count()) continue;
      const std::u16string_view row = store.GetLineView(e.line);
      std::u16string out;
      out.reserve(row.size() + static_cast<std::size_t>(std::max(0, delta * e.LinePosCount)));
      std::size_t prev = 0;
      for (int k = 0; k < e.LinePosCount; ++k) {
        int& p = e.LinePositions[static_cast<std::size_t>(k)];
        const auto start = static_cast<std::size_t>(std::max(p - 1, 0));
        if (start < prev || start + static_cast<std::size_t>(L) > row.size()) break;  // never past the row
        out.append(row.substr(prev, start - prev));
        out.append(W);
        prev = start + static_cast<std::size_t>(L);
        // Each position moves by the change of the occurrences before it on the row. When "foo"
        // becomes "food", positions 1, 9 and 17 become 1, 10 and 19.
        const int q = p + delta * k;
        if (e.line == d.WordStartCurY && p == d.WordStartCurX) d.WordStartCurX = q;
        p = q;
      }
      out.append(row.substr(prev));
      // The new row is built completely before it is stored, and the view of the old row is not
      // read afterwards.
      store.Put(e.line, out);
      M.ChangeLineHistory(e.line);
      M.CheckMaxLength(e.line);
      // The listed occurrences on the last row lie inside the block, so its end moves by all of
      // them: three occurrences growing by one unit add 3.
      if (e.line == d.yEnd) d.xEnd += e.LinePosCount * delta;
      if (first < 0) first = e.line;
      last = e.line;
    }
  }
  M.ClearSelection(true);
  if (first >= 0) {
    // Styles are dropped from the first changed row downwards, not just on the changed rows, since
    // the lexer state of a row builds on the row above.
    M.ClearLineStylesFrom(first);
    M.InvalidateEditedRows(first, last);
    M.SetInvalidateCounter(0);
  }
  M.Invalidate();
}

// The one path by which all edits change the word: `count` units at `offset` within the word give
// way to `text`. Callers pass an offset and count that lie inside the word.
void TQXMemoSyncEdit::ChangeWord(const TCaretOccurrence& occ, int offset, int count, std::u16string_view text) {
  TSyncData& d = M.FSyncData;
  const int k = occ.Index;
  const int delta = static_cast<int>(text.size()) - count;
  d.oldWordAtCaret = d.WordAtCaret;
  std::u16string W = d.WordAtCaret;
  W.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(count), text);
  d.WordAtCaret = std::move(W);
  // The caret stays in its own occurrence, which the k occurrences before it on the row move.
  const int caret = occ.Start + delta * k + offset + static_cast<int>(text.size());
  UpdateSyncPositions();
  // Remembered for CaretOccurrence. When deleting empties the word in "abab", both occurrences end
  // up at one column, and only this tells which of them the caret belongs to.
  FLastRow = occ.Row;
  FLastIndex = occ.Index;
  M.FSyncModified = true;
  // With "foo" at columns 0 and 8 and "d" typed behind the second, the caret goes to 8 + 1 + 3 + 1
  // = 13, the end of the "food" that now starts at column 9.
  M.SetCurX(caret);
  M.DoStatusChange();
}

// Every editing call asks this first. The row count above zero also matters to the callers'
// clamps, whose upper bound would otherwise be -1.
bool TQXMemoSyncEdit::Editable() const {
  return M.FSyncEdit && M.FSyncBlock && !M.FReadOnly && M.CanModify() && M.Lines().Count() > 0;
}

void TQXMemoSyncEdit::InsertChar(char16_t C) { InsertString(std::u16string_view(&C, 1)); }

void TQXMemoSyncEdit::InsertString(std::u16string_view Value) {
  if (!Editable() || Value.empty()) return;
  // The word stays on its row: a line break would split every occurrence's row.
  if (Value.find_first_of(u"\r\n\u2028\u2029") != std::u16string_view::npos) return;
  M.FCurY = std::clamp(M.FCurY, 0, M.Lines().Count() - 1);
  if (M.CanCopy()) {
    // A selection that holds no part of an occurrence refuses the insertion as a whole.
    if (!DeleteSelectionPart()) return;
  }
  TCaretOccurrence occ;
  // The caret column is read again here, as deleting the selected part has moved it.
  if (!CaretOccurrence(std::max(M.FCurX, 0), occ)) return;
  ChangeWord(occ, std::max(M.FCurX, 0) - occ.Start, 0, Value);
}

void TQXMemoSyncEdit::DeleteChar() {
  if (!Editable()) return;
  M.FCurY = std::clamp(M.FCurY, 0, M.Lines().Count() - 1);
  if (M.CanCopy()) {
    // With a selection, no single character is deleted, even if the selection held nothing of the
    // word.
    static_cast<void>(DeleteSelectionPart());
    return;
  }
  const std::u16string& W = M.FSyncData.WordAtCaret;
  TCaretOccurrence occ;
  if (W.empty() || !CaretOccurrence(std::max(M.FCurX, 0), occ)) return;
  const int offset = std::max(M.FCurX, 0) - occ.Start;
  if (offset >= static_cast<int>(W.size())) return;  // the word ends here: nothing of it follows
  const auto at = static_cast<std::size_t>(offset);
  // Both units of a surrogate pair go together; a lone half counts as one.
  const int count = IsHighSurrogate(W[at]) && at + 1 < W.size() && IsLowSurrogate(W[at + 1]) ? 2 : 1;
  ChangeWord(occ, offset, count, {});
}

void TQXMemoSyncEdit::Backspace() {
  if (!Editable()) return;
  M.FCurY = std::clamp(M.FCurY, 0, M.Lines().Count() - 1);
  if (M.CanCopy()) {
    static_cast<void>(DeleteSelectionPart());
    return;
  }
  const std::u16string& W = M.FSyncData.WordAtCaret;
  TCaretOccurrence occ;
  if (W.empty() || !CaretOccurrence(std::max(M.FCurX, 0), occ)) return;
  const int offset = std::max(M.FCurX, 0) - occ.Start;
  if (offset <= 0) return;  // at the word's start: what lies before it is no part of it
  const auto at = static_cast<std::size_t>(offset);
  // The mirror of DeleteChar, looking back from the caret; two units must lie before it for a pair
  // to be possible.
  const int count = at >= 2 && IsLowSurrogate(W[at - 1]) && IsHighSurrogate(W[at - 2]) ? 2 : 1;
  ChangeWord(occ, offset - count, count, {});
}

void TQXMemoSyncEdit::DeleteSelection() {
  if (!Editable() || !M.CanCopy()) return;
  M.FCurY = std::clamp(M.FCurY, 0, M.Lines().Count() - 1);
  static_cast<void>(DeleteSelectionPart());
}

bool TQXMemoSyncEdit::DeleteSelectionPart() {
  // Only the part of the selection inside the occurrence it starts in belongs to the word.
  if (M.FSelStartY != M.FSelEndY || M.FSelStartY != M.FCurY) return false;
  const std::u16string& W = M.FSyncData.WordAtCaret;
  const int lo = std::max(std::min(M.FSelStartX, M.FSelEndX), 0);
  const int hi = std::max(M.FSelStartX, M.FSelEndX);
  TCaretOccurrence occ;
  if (W.empty() || !CaretOccurrence(lo, occ)) return false;
  // With "foo" at column 4 and columns 5 to 12 selected, the end is cut to 7, so two units at
  // offset 1 leave every occurrence and the rest of the selection stays as text.
  const int end = std::min(hi, occ.Start + static_cast<int>(W.size()));
  // A selection starting right behind the word touches the occurrence but covers none of it.
  if (end <= lo) return false;
  ChangeWord(occ, lo - occ.Start, end - lo, {});
  return true;
}

// Frames the occurrences on one row, for screen or printer. The canvas's pen and brush are copied
// first and put back at the end, so the caller's drawing is not affected.
void TQXMemoSyncEdit::DrawWordBoxes(TCanvas& Canvas, int Line, const TRect& RowRect, TDrawMode DrawMode) {
  const TSyncData& d = M.FSyncData;
  if (M.Closing() || d.aPos.empty() || Line < 0 || Line >= M.Lines().Count()) return;
  const auto it = std::find_if(d.aPos.begin(), d.aPos.end(), [Line](const TSyncRow& e) { return e.line == Line; });
  if (it == d.aPos.end()) return;
  const bool printer = DrawMode == TDrawMode::dmPrinter;
  const platform::qt::TPen pen = Canvas.Pen();
  const platform::qt::TBrush brush = Canvas.Brush();
  const int cellW = printer ? std::max(1, Canvas.TextWidth(u"G")) : std::max(1, M.FCellSize.W);
  const int cellH = printer ? Canvas.TextHeight(u"Tg") : M.FCellSize.H;
  // The x of column 0, moved left by the scrolled columns: with the row at 40, five columns
  // scrolled and cells 8 wide, it is 0.
  const int shift = RowRect.Left - M.FLeftCol * cellW;
  const auto L = static_cast<int>(d.WordAtCaret.size());
  // Turns a column counted from 0 into an x by measuring the row's text, so stored positions are
  // passed less one.
  const auto xOf = [&](int col) {
    if (printer) return shift + M.TextLength(Line, col, true, false);
    int x1 = col, x2 = col, unused = 0;
    M.TextPoints(Line, x1, x2, unused, false, &Canvas);
    return shift + x1;
  };
  const TQXCustomMemoStyles* s = M.Syntax().Main();
  for (int k = 0; k < it->LinePosCount; ++k) {
    const int p = it->LinePositions[static_cast<std::size_t>(k)];
    const int left = xOf(p - 1);
    // An emptied word still shows where it stands.
    const int right = std::max(xOf(p - 1 + L), left + 1);
    const int top = RowRect.Top, bottom = top + cellH;
    if (printer) {
      Canvas.Pen().Color = colors::clNavy;
      Canvas.Pen().Width = 2;
      Canvas.Pen().Style = platform::qt::TPenStyle::psSolid;
      const std::array<platform::TPoint, 5> outline{{{left, top + 1}, {right, top + 1}, {right, bottom - 4}, {left, bottom - 4}, {left, top}}};
      Canvas.Polyline(outline);
    } else {
      // The main syntax style's colour goes before the control's own, which serves when there is
      // no such style.
      Canvas.Brush().Color = s != nullptr ? static_cast<TColor>(s->SyncEditColor) : M.FSyncEditColor;
      Canvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
      Canvas.FrameRect({left, top, right, bottom});
    }
  }
  Canvas.Pen() = pen;
  Canvas.Brush() = brush;
}

// ---- The control's members ----------------------------------------------------------------------

void TQXCustomMemo::SetSyncEdit(bool Value) { FSyncEditor->SetSyncEdit(Value); }
void TQXCustomMemo::DrawSyncBlock() { FSyncEditor->DrawSyncBlock(); }
// True tells the caller that the word or its list of occurrences is no longer the same.
bool TQXCustomMemo::FindSyncWordPositions() { return FSyncEditor->FindSyncWordPositions(); }
void TQXCustomMemo::EndSyncEdit() { FSyncEditor->End(); }
void TQXCustomMemo::SyncInsertChar(char16_t C) { FSyncEditor->InsertChar(C); }
void TQXCustomMemo::SyncInsertString(std::u16string_view Text) { FSyncEditor->InsertString(Text); }
void TQXCustomMemo::SyncDeleteChar() { FSyncEditor->DeleteChar(); }
void TQXCustomMemo::SyncDeleteSelection() { FSyncEditor->DeleteSelection(); }
// Rows without an occurrence draw nothing, so this can be called for any row being painted.
void TQXCustomMemo::DrawSyncWordBoxes(TCanvas& Canvas, int Line, const TRect& RowRect, TDrawMode DrawMode) {
  FSyncEditor->DrawWordBoxes(Canvas, Line, RowRect, DrawMode);
}

}  // namespace wexo
