/** @file QXMemoColumn.cpp
 *  Column mode: the block's conversions, its text, its deletion and the write into its rows.
 *
 *  Every edit changes rows in place (no row is split or joined) through the undo adapter and is
 *  recorded as one column record holding each row's piece at its logical position, taken after
 *  the pieces before it are done: rows of one forced-wrapped line share a line, and the record
 *  replays its pieces in the same order. */
#include "memo/column/QXMemoColumn.h"

#include <algorithm>
#include <string>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/linestore/QXMemoWrapHelpers.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

// A character outside the basic plane takes two char16_t units, a high one and then a low one.
// Block edges are unit indexes, so the helpers below use these two tests to keep an edge from
// cutting such a pair in half.
[[nodiscard]] bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
[[nodiscard]] bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

/** Index i of row moved off the middle of a surrogate pair: back to the pair's start. */
[[nodiscard]] int PairStart(std::u16string_view row, int i) noexcept {
  // With a pair at indexes 2 and 3, i = 3 gives 2, while i = 2 and i = 4 stay as they are. Indexes
  // at or below 0, or at or past the row's end, come back unchanged, so callers still have to
  // clamp.
  if (i > 0 && static_cast<std::size_t>(i) < row.size() && IsHighSurrogate(row[static_cast<std::size_t>(i) - 1]) &&
      IsLowSurrogate(row[static_cast<std::size_t>(i)]))
    return i - 1;
  return i;
}

/** The same, on to the pair's end. */
[[nodiscard]] int PairEnd(std::u16string_view row, int i) noexcept { return PairStart(row, i) != i ? i + 1 : i; }

/** The text's lines between CR LF pairs; a final CR LF starts no empty last line. */
std::vector<std::u16string_view> SplitColumnLines(std::u16string_view text) {
  // The views point into the caller's text, which must outlive them unchanged. "a\r\nb\r\n" gives
  // "a" and "b"; an empty text gives one empty line, so callers may take the first line without a
  // test.
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(u"\r\n", start);
    if (pos == std::u16string_view::npos) {
      if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, pos - start));
    start = pos + 2;
  }
  return lines;
}

}  // namespace

// ---- The mode --------------------------------------------------------------------------------

void TQXMemoColumn::SetColumnMode(bool Value) {
  TQXCustomMemo& M = FMemo;
  // Besides saving work, this test ends the hand-over between split partners: a call with the mode
  // already set does nothing, not even the change event.
  if (M.FColumnMode == Value) return;
  M.FColumnMode = Value;
  M.FColumnModeRelease = false;
  // The host tells its editors apart by the sender.
  if (M.OnColumnModeChange) M.OnColumnModeChange(&M, Value);
  if (!M.Closing()) {
    // Columns need equal cells: both fonts are measured again, the one in use last.
    if (M.FUseAltFont) {
      M.FontChanged();
      M.AltFontChanged();
    } else {
      M.AltFontChanged();
      M.FontChanged();
    }
    if (M.FLetRefresh) {
      M.ResizeScrollBars(false, 0);
      M.Invalidate();
      M.MakeCaretVisible(true, false);
      if (M.FCaretVisible) M.PlaceCaret(true);
    }
  }
  // Only the side that is not the split slave passes the mode on, so one switch reaches both views
  // without bouncing between them.
  if (M.FSplitMemo != nullptr && !M.FSplitSlave) {
    if (auto* partner = dynamic_cast<TQXCustomMemo*>(M.FSplitMemo)) partner->SetColumnMode(Value);
  }
}

// ---- Conversions -------------------------------------------------------------------------------

int TQXMemoColumn::FromRealCursorPos(int x, int line) const {
  // Turns a character index into a visual column by walking the row and widening each tab to its
  // next stop. With tab size 4 and the row "a\tb", index 2 gives 4: "a" takes one cell and the tab
  // the three up to the stop. Indexes at or below 0 come back as they are.
  if (FMemo.Closing() || x <= 0) return x;
  const std::u16string_view row = FMemo.Lines().GetLineView(line);
  const int tab = std::max(FMemo.FTabSize, 1);
  const int upto = std::min(x, static_cast<int>(row.size()));
  int vx = 0;
  for (int i = 0; i < upto; ++i) vx = row[static_cast<std::size_t>(i)] == u'\t' ? vx + tab - vx % tab : vx + 1;
  // Past the row's end each index counts as one cell, so a caret beyond a short row still has a
  // column. Index 5 on "a\tb" gives 5 + 2 = 7 with tab size 4.
  return vx + (x - upto);
}

int TQXMemoColumn::ToRealCursorPos(int vx, int line) const {
  // Column 0, negative columns and rows outside the text are returned unchanged, so the result is
  // not always an index inside a row; callers compare it with the row's length before cutting.
  if (vx < 1 || line < 0 || line >= FMemo.Lines().Count()) return vx;
  return wexo::ToRealCursorPos(FMemo.Lines().GetLineView(line), vx, FMemo.FTabSize);
}

// Works on the given text instead of a stored row, so it has no row number to check and leaves the
// handling of every vx to the shared helper.
int TQXMemoColumn::ToRealCursorPos(int vx, std::u16string_view sv) const {
  return wexo::ToRealCursorPos(sv, vx, FMemo.FTabSize);
}

int TQXMemoColumn::ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen) const {
  return wexo::ToRealStringPos(vx, W, indx, ALen, FMemo.FTabSize);
}

// Expands tabs in the leading blanks only. The first character that is not a tab, space or
// no-break space ends the walk, and the rest is copied with its tabs. With tab size 4, " \tx\ty"
// becomes four spaces and then "x\ty".
std::u16string TQXMemoColumn::StringToVisual(std::u16string_view W) const {
  const int tab = std::max(FMemo.FTabSize, 1);
  std::u16string out;
  out.reserve(W.size());
  std::size_t i = 0;
  for (; i < W.size(); ++i) {
    const char16_t c = W[i];
    if (c == u'\t') {
      out.append(static_cast<std::size_t>(tab - static_cast<int>(out.size() % static_cast<std::size_t>(tab))), u' ');
    } else if (c == u' ' || c == u'\u00A0') {
      out.push_back(c);
    } else {
      break;
    }
  }
  out.append(W.substr(i));
  return out;
}

// Counts the CR LF pairs plus one, so an empty text has one line and "a\r\n" has two.
// SplitColumnLines gives only one line for the latter, so the two counts can't stand in for each
// other.
int TQXMemoColumn::CountLines(std::u16string_view text) {
  int n = 1;
  for (std::size_t pos = text.find(u"\r\n"); pos != std::u16string_view::npos; pos = text.find(u"\r\n", pos + 2)) ++n;
  return n;
}

// ---- The block ---------------------------------------------------------------------------------

TQXMemoColumn::TBlock TQXMemoColumn::CurrentBlock() const {
  // Each selection end is converted on its own row, because tabs make the same character index a
  // different visual column from row to row. Taking the smaller and larger values makes the result
  // independent of the drag direction. Top and Bottom are not clamped here; the methods that edit
  // or read rows do that themselves.
  const TQXCustomMemo& M = FMemo;
  const int last = std::max(0, M.Lines().Count() - 1);
  const int c1 = FromRealCursorPos(std::max(M.FSelStartX, 0), std::clamp(M.FSelStartY, 0, last));
  const int c2 = FromRealCursorPos(std::max(M.FSelEndX, 0), std::clamp(M.FSelEndY, 0, last));
  return TBlock{std::min(c1, c2), std::max(c1, c2), std::min(M.FSelStartY, M.FSelEndY), std::max(M.FSelStartY, M.FSelEndY)};
}

bool TQXMemoColumn::HasBlock() const {
  if (!FMemo.FColumnMode || FMemo.Lines().Count() == 0) return false;
  const TBlock block = CurrentBlock();
  // A block without width still counts when it spans several rows: that is the column caret, which
  // types into each of its rows. Without width on a single row it is a plain caret.
  return block.Top != block.Bottom || block.Left != block.Right;
}

bool TQXMemoColumn::CanEditColumns() const {
  // The gate for both DeleteColSelection and SetColSelText. It does not ask whether column mode is
  // on, so those methods test FColumnMode themselves where it matters.
  const TQXCustomMemo& M = FMemo;
  return !M.Closing() && M.CanModify() && !M.FReadOnly && !M.FWordWrap && !M.FSyncEdit && !M.FTextDiffMode;
}

// Places a selection without width at one visual column over the rows line1 to line2. The column
// is converted separately for each end row, since their tabs may differ, and the caret ends on
// line2. Outside column mode it does nothing.
void TQXMemoColumn::SetColumnCaret(int vx, int line1, int line2) {
  TQXCustomMemo& M = FMemo;
  if (!M.FColumnMode) return;
  M.FPrevSelX = M.FCurX;
  M.FSelStartX = ToRealCursorPos(vx, line1);
  M.FSelEndX = ToRealCursorPos(vx, line2);
  M.FSelStartY = line1;
  M.FSelEndY = line2;
  M.FPrevSelY = line2;
  M.FCurX = M.FSelEndX;
  M.FCurY = line2;
}

std::u16string TQXMemoColumn::GetColumnSelText() const {
  const TQXCustomMemo& M = FMemo;
  const TQXMemoStrings& store = M.Lines();
  if (M.Closing() || store.Count() == 0) return {};
  if (M.FSelStartX == M.FSelEndX && M.FSelStartY == M.FSelEndY) return {};
  TBlock block = CurrentBlock();
  const int last = store.Count() - 1;
  block.Top = std::clamp(block.Top, 0, last);
  block.Bottom = std::clamp(block.Bottom, 0, last);
  std::u16string text;
  for (int r = block.Top; r <= block.Bottom; ++r) {
    const std::u16string_view row = store.GetLineView(r);
    const int length = static_cast<int>(row.size());
    // The edges move outwards to whole surrogate pairs, so a character the block only half covers
    // is copied whole. Both indexes may lie past the end of a short row, which the clamping two
    // lines down allows for.
    const int a = PairStart(row, ToRealCursorPos(block.Left, r));
    const int b = PairEnd(row, ToRealCursorPos(block.Right, r));
    const int from = std::min(a, length), to = std::min(std::max(b, a), length);
    text.append(row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    // Short rows of a block over several rows come out padded to the block's width.
    if (block.Top != block.Bottom && to - from < b - a) text.append(static_cast<std::size_t>(b - a - (to - from)), u' ');
    if (r < block.Bottom) text += u"\r\n";
  }
  return text;
}

// AStartX is a 1-based character position, not a visual column, while the row numbers are 0-based
// with AEndY included. Each row visited ends in CR, even when it is too short to give any text, so
// the pieces still match up with their rows.
std::u16string TQXMemoColumn::GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen) const {
  const TQXMemoStrings& store = FMemo.Lines();
  std::u16string text;
  const int from = std::max(AStartX - 1, 0);
  for (int r = std::max(AStartY, 0); r <= AEndY && r < store.Count(); ++r) {
    const std::u16string_view row = store.GetLineView(r);
    if (static_cast<std::size_t>(from) < row.size() && AStringLen > 0)
      text.append(row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(AStringLen)));
    text += u'\r';
  }
  return text;
}

// ---- Deletion ----------------------------------------------------------------------------------

int TQXMemoColumn::RemoveBlock(const TBlock& block, TDeleteKind kind, bool bHistory, TColumnEdit& edit,
                               std::u16string& buffer, std::vector<int>* removedAt) {
  // Deletes one piece per row, appending it to edit.Pieces, and returns the visual column for the
  // caret. The buffer gets for each row the start index, U+0003, the removed text and two line
  // feeds, or just the line feeds when the row is too short. When removedAt is given, it needs an
  // entry for each row of the block; rows that lose nothing keep their old entry.
  TQXCustomMemo& M = FMemo;
  TQXMemoStrings& store = M.Lines();
  int caretColumn = kind == TDeleteKind::Backspace ? 0 : block.Left;
  for (int r = block.Top; r <= block.Bottom; ++r) {
    const std::u16string_view row = store.GetLineView(r);
    int from = 0, to = 0;
    switch (kind) {
      case TDeleteKind::Block:
        from = PairStart(row, ToRealCursorPos(block.Left, r));
        to = PairEnd(row, ToRealCursorPos(block.Right, r));
        break;
      case TDeleteKind::Delete:
        from = PairStart(row, ToRealCursorPos(block.Left, r));
        to = PairEnd(row, from + 1);
        break;
      case TDeleteKind::Backspace:
        to = PairEnd(row, ToRealCursorPos(block.Left, r));
        from = PairStart(row, to - 1);
        // Rows can step back by different widths, so the caret takes the rightmost column. With
        // tab size 4 and the block at column 4, "\tab" steps back to 0 and "abcdef" to 3, which
        // gives 3. This has to be worked out before the deletion, as it reads the row's current
        // text.
        if (from >= 0) caretColumn = std::max(caretColumn, FromRealCursorPos(from, r));
        break;
    }
    const int length = static_cast<int>(row.size());
    if (from < 0 || length < from + 1) {
      buffer += u"\n\n";
      continue;
    }
    to = std::min(to, length);
    const std::string index = std::to_string(from);
    buffer.append(index.begin(), index.end());
    buffer += u'\u0003';
    // Both block edges can map to the same index, as when they fall inside one tab. Such a row
    // gets its index in the buffer but no piece.
    if (to > from) {
      // The logical position after the pieces above are gone: replay takes them in this order.
      const TUndoPos at = M.UndoPosOf(from, r);
      // The row view is not read again after this call, since the edit changes the text it looks
      // at.
      TUndoText removed = M.FUndo->DeleteRowRange({from, r}, {to, r});
      buffer += removed.Chars();
      edit.Pieces.push_back(TColumnPiece{at.Y, at.X, removed.Chars(), {}});
      if (removedAt != nullptr) (*removedAt)[static_cast<std::size_t>(r - block.Top)] = from;
      if (bHistory) M.ChangeLineHistory(r);
    }
    buffer += u"\n\n";
  }
  return caretColumn;
}

// Deletes the block, or with bDelChar one character per row at a column caret. The order is fixed:
// clamp the block, note the caret for undo, remove the pieces, place the caret on the shortened
// rows, then store the record and repaint.
void TQXMemoColumn::DeleteColSelection(bool bRepaint, bool bUndo, bool bDelChar, bool bBackSpace) {
  TQXCustomMemo& M = FMemo;
  if (!CanEditColumns()) return;
  TQXMemoStrings& store = M.Lines();
  TBlock block = CurrentBlock();
  if (block.Left == block.Right && !bDelChar) return;
  // One column per row only at a column caret: a block with width goes whole, whatever the
  // caller says.
  const bool oneColumn = bDelChar && block.Left == block.Right;
  const bool backspace = oneColumn && bBackSpace;
  // Backspace at a column caret on column 0 has nothing before it. (A block with width is
  // deleted whichever corner the caret is on.)
  if (backspace && block.Left == 0) return;
  if (store.Count() == 0) {
    M.FSelStartX = M.FSelStartY = M.FSelEndX = M.FSelEndY = 0;
    return;
  }
  const int last = store.Count() - 1;
  block.Top = std::clamp(block.Top, 0, last);
  block.Bottom = std::clamp(block.Bottom, block.Top, last);
  M.FCurY = std::clamp(M.FCurY, 0, last);
  // Undo positions hold the visual column in X, not the character index, so the caret is converted
  // while the rows still have their old text.
  const TUndoPos before{FromRealCursorPos(M.FCurX, M.FCurY), M.FCurY};
  const TDeleteKind kind = backspace ? TDeleteKind::Backspace : oneColumn ? TDeleteKind::Delete : TDeleteKind::Block;

  TQXCustomMemo::HaltScope halt(M);
  TColumnEdit edit;
  std::u16string buffer;
  const int n = RemoveBlock(block, kind, bUndo, edit, buffer, nullptr);
  M.FCurY = block.Bottom;
  // n is a visual column, so it is converted on the bottom row as it reads after the deletion. In
  // column mode the caret then covers all the block's rows again, ready for the next key.
  M.FCurX = ToRealCursorPos(n, block.Bottom);
  if (M.FColumnMode) SetColumnCaret(n, block.Top, block.Bottom);
  else M.ClearSelection(false);
  M.FOldCurX = M.TextLength(M.FCurY, M.FCurX, false, false);
  // No pieces means every row was too short to lose anything. The caret has still moved, but no
  // record is stored and the text does not count as changed.
  if (!edit.Pieces.empty()) {
    if (bUndo) {
      auto record = std::make_unique<TColDeleteBufUndo>(M.FUndo.get(), before, TUndoPos{n, block.Bottom}, std::move(edit));
      record->SetSelection({block.Left, block.Top}, {block.Right, block.Bottom});
      record->SetEditText(std::move(buffer));
      record->SetDragDrop(M.FSetDropUndo);
      record->SetUndoDelChar(oneColumn);
      record->SetUndoBackspace(backspace);
      M.InternalUndoList().Add(std::move(record));
    } else {
      M.FChangedWithoutRecord = true;
    }
    M.ClearLineStylesFrom(std::max(0, block.Top - 1));
    M.InvalidateEditedRows(block.Top, block.Bottom);
    M.LinesChanged(bRepaint && M.FLetRefresh, false, true);
  } else if (bRepaint && M.FLetRefresh) {
    M.Invalidate();
  }
  M.DoSelectionChange(false);
}

// ---- Writing -----------------------------------------------------------------------------------

void TQXMemoColumn::SplitTabAt(int row, int vx, TColumnEdit& edit) {
  // Replaces the tab that column vx falls inside by spaces up to its next stop, so the text after
  // it keeps its column. With tab size 4, a tab at column 0 and vx = 2 become four spaces; vx = 0
  // or 4 lies on the tab's edge and changes nothing.
  TQXCustomMemo& M = FMemo;
  const std::u16string_view text = M.Lines().GetLineView(row);
  const int tab = std::max(M.FTabSize, 1);
  int column = 0;
  for (std::size_t i = 0; i < text.size() && column < vx; ++i) {
    const int next = text[i] == u'\t' ? column + tab - column % tab : column + 1;
    if (text[i] == u'\t' && column < vx && vx < next) {
      const int at = static_cast<int>(i);
      const TUndoPos logical = M.UndoPosOf(at, row);
      std::u16string spaces(static_cast<std::size_t>(next - column), u' ');
      TUndoText removed = M.FUndo->DeleteRowRange({at, row}, {at + 1, row});
      M.FUndo->InsertRowText({at, row}, TUndoText(spaces));
      edit.Pieces.push_back(TColumnPiece{logical.Y, logical.X, removed.Chars(), std::move(spaces)});
      // At most one tab can contain vx, and the row view must not be read after the edit, so the
      // walk ends here.
      return;
    }
    column = next;
  }
}

void TQXMemoColumn::SetColSelText(std::u16string_view AValue, bool bAllColumns, bool bUndo, bool bSelect, bool bPaste,
                                  bool bDropMoveText) {
  // Writes text into the block in stages that depend on each other: settle the block's size, split
  // tabs at its edges, remove the old text, insert one line per row, then place the caret and
  // store a single record for all the pieces.
  TQXCustomMemo& M = FMemo;
  if (!CanEditColumns()) return;
  TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  M.FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  const int firstLast = store.Count() - 1;
  M.FCurY = std::clamp(M.FCurY, 0, firstLast);
  const TUndoPos before{FromRealCursorPos(M.FCurX, M.FCurY), M.FCurY};

  TBlock block = CurrentBlock();
  block.Top = std::clamp(block.Top, 0, firstLast);
  block.Bottom = std::clamp(block.Bottom, block.Top, firstLast);
  // An empty block on one row: the write starts at the caret.
  if (block.Left == block.Right && block.Top == block.Bottom) {
    block.Left = block.Right = before.X;
    block.Top = block.Bottom = before.Y;
  }

  std::u16string text(AValue);
  if (M.FTabAsSpaces && !bPaste && !text.empty() && text.front() == u'\t') {
    // Typed tabs become spaces to the next stop of the block's left edge (the same on every row).
    const int tab = std::max(M.FTabSize, 1);
    // With tab size 4, a left edge at column 6 gives 4 - 2 = 2 spaces and one at column 8 gives
    // the full 4.
    const std::u16string spaces(static_cast<std::size_t>(tab - block.Left % tab), u' ');
    std::u16string expanded;
    for (const char16_t c : text) {
      if (c == u'\t') expanded += spaces;
      else expanded.push_back(c);
    }
    text = std::move(expanded);
  }
  // The lines are views into the local text, so tabs are expanded before this point and text is
  // not changed after it.
  const std::vector<std::u16string_view> lines = SplitColumnLines(text);
  const int lineCount = static_cast<int>(lines.size());
  // The block becomes as tall as the text, unless one line goes on every row.
  if (block.Top != block.Bottom && !(bAllColumns && lineCount == 1) && block.Bottom - block.Top + 1 != lineCount) {
    // A block on rows 2 to 6 that receives three lines ends on row 4. With more lines than rows,
    // Bottom may pass the last row of the text, so the loops over existing rows below clamp it.
    // The lower end of the selection moves along with it.
    block.Bottom = block.Top + lineCount - 1;
    if (M.FSelStartY > M.FSelEndY) M.FSelStartY = block.Bottom;
    else M.FSelEndY = block.Bottom;
  }

  TQXCustomMemo::HaltScope halt(M);
  TColumnEdit edit;
  // One entry per block row, where -1 means that nothing was removed there and the write has to
  // find its own start.
  std::vector<int> removedAt(static_cast<std::size_t>(block.Bottom - block.Top + 1), -1);
  const bool replace = block.Left != block.Right;
  std::u16string oldText;
  // A tab that a block edge cuts becomes spaces on the rows written: the text then lands in the
  // block's column on every row, and the column caret after it stays right of it.
  for (int r = block.Top; r <= std::min(block.Bottom, store.Count() - 1); ++r) {
    SplitTabAt(r, block.Left, edit);
    // When both edges fall in the same tab, the first call has already turned it into spaces and
    // this one finds nothing to split. The removal then takes exactly the columns between the
    // edges.
    if (replace) SplitTabAt(r, block.Right, edit);
  }
  if (replace) {
    // The block's current text goes first; the write puts each row's line where it was.
    TBlock removed = block;
    removed.Bottom = std::min(block.Bottom, store.Count() - 1);
    std::u16string buffer;
    // The tab splits already stand at the front of Pieces, so the removed texts start at this
    // index.
    std::size_t piece = edit.Pieces.size();
    // History is passed as false because the write loop marks each row it visits.
    RemoveBlock(removed, TDeleteKind::Block, false, edit, buffer, &removedAt);
    // The old text as the record shows it: each row's slice, then CR.
    for (int r = removed.Top; r <= removed.Bottom; ++r) {
      // Only rows with an entry in removedAt added a piece, so the piece index moves on for those
      // alone and stays in step with the rows.
      if (removedAt[static_cast<std::size_t>(r - block.Top)] >= 0) oldText += edit.Pieces[piece++].Removed;
      oldText += u'\r';
    }
  }

  const bool multiRow = text.find(u"\r\n") != std::u16string::npos || block.Top != block.Bottom || bAllColumns;
  std::vector<std::u16string_view> writes;
  if (multiRow && bAllColumns) writes.assign(static_cast<std::size_t>(block.Bottom - block.Top + 1), lines.front());
  else if (multiRow) writes = lines;
  else writes.push_back(text);
  if (multiRow && !bAllColumns) M.ClearSelection(false);

  int addedLines = 0;
  bool addedTrailingSpaces = false;
  int widest = 0;
  int lastStart = 0;
  for (std::size_t k = 0; k < writes.size(); ++k) {
    const int r = block.Top + static_cast<int>(k);
    // Rows are visited one by one downwards, so a single added break is always enough to make row
    // r exist.
    if (r >= store.Count()) {
      // Past the last row: an empty row is appended for the line.
      const int lastRow = store.Count() - 1;
      TUndoText breakText;
      breakText.AppendBreak(M.FUndo->NewRowBreak(lastRow));
      M.FUndo->InsertRowText({store.GetLineLength(lastRow), lastRow}, breakText);
      ++addedLines;
    }
    const std::u16string_view row = store.GetLineView(r);
    const int length = static_cast<int>(row.size());
    // A block on one row is not resized for a text of several lines, so k can run past removedAt.
    // Those rows start at the block's left edge instead.
    const int known = k < removedAt.size() ? removedAt[k] : -1;
    const int p = known >= 0 ? known : PairEnd(row, ToRealCursorPos(block.Left, r));
    std::u16string piece;
    // With a row of 3 characters and p = 6, three spaces go in front of the line and the piece is
    // inserted at index 3, so the line itself starts at 6.
    if (length < p) {
      piece.assign(static_cast<std::size_t>(p - length), u' ');
      addedTrailingSpaces = true;
    }
    piece.append(writes[k]);
    widest = std::max(widest, static_cast<int>(writes[k].size()));
    lastStart = p;
    if (!piece.empty()) {
      const int at = std::min(p, length);
      const TUndoPos logical = M.UndoPosOf(at, r);
      M.FUndo->InsertRowText({at, r}, TUndoText(piece));
      edit.Pieces.push_back(TColumnPiece{logical.Y, logical.X, {}, std::move(piece)});
    }
    // Rows that received an empty line are marked too, since their old text may have been removed
    // above.
    M.ChangeLineHistory(r);
  }
  edit.AddedLines = addedLines;
  const int lastRow = block.Top + static_cast<int>(writes.size()) - 1;
  int endColumn = 0;
  if (multiRow) {
    // The widest line sets the end column even when the last line is shorter. For "abc" and "x"
    // written at index 2 of plain rows, it is 2 + 3 = 5, although the last row may end at 3; the
    // conversion counts one cell per index past the end.
    endColumn = FromRealCursorPos(lastStart + widest, lastRow);
    if (!M.FPasteDoNotMoveCursor) {
      M.FCurY = block.Top;
      M.FCurX = ToRealCursorPos(endColumn, block.Top);
    }
  } else {
    endColumn = block.Left + static_cast<int>(text.size());
    if (!M.FPasteDoNotMoveCursor) {
      M.FCurY = block.Top;
      M.FCurX = lastStart + static_cast<int>(text.size());
    }
  }
  M.FCurY = std::clamp(M.FCurY, 0, store.Count() - 1);
  if (!M.FSelectionDrag) M.ClearSelection(false);
  M.FOldCurX = M.TextLength(M.FCurY, M.FCurX, false, false);

  // Worked out before the record is built, because building it moves the pieces out of edit.
  const bool changed = !edit.Pieces.empty() || addedLines > 0;
  if (changed && bUndo) {
    std::unique_ptr<TColumnUndo> record;
    const TUndoPos after{endColumn, lastRow};
    if (replace) {
      auto replaced = std::make_unique<TColReplaceUndo>(M.FUndo.get(), before, after, std::move(edit));
      replaced->SetOldText(std::move(oldText));
      record = std::move(replaced);
    } else record = std::make_unique<TColPasteUndo>(M.FUndo.get(), before, after, std::move(edit));
    record->SetSelection({block.Left, block.Top}, {block.Right, block.Bottom});
    // This is the text as the caller gave it, with its tabs; the pieces hold what was really
    // inserted, after tab expansion and padding.
    record->SetEditText(std::u16string(AValue));
    record->SetAllColumns(bAllColumns);
    record->SetAddedTrailingSpaces(addedTrailingSpaces);
    if (!replace) record->SetDragDrop(bDropMoveText);
    M.InternalUndoList().Add(std::move(record));
  } else if (changed) {
    M.FChangedWithoutRecord = true;
  }

  if (bSelect) {
    // The written text is selected as a block.
    M.FSelStartX = ToRealCursorPos(block.Left, block.Top);
    M.FSelStartY = block.Top;
    M.FSelEndX = ToRealCursorPos(endColumn, lastRow);
    M.FSelEndY = lastRow;
    M.FCurX = M.FSelEndX;
    M.FCurY = lastRow;
  } else if (!M.FSelectionDrag && bAllColumns) {
    // A column caret right of the written text (at the block's left edge after an empty write).
    SetColumnCaret(endColumn, block.Top, lastRow);
  }
  if (changed) {
    M.ClearLineStylesFrom(std::max(0, block.Top - 1));
    // When rows were added, -1 is passed in place of a last row, because the row count has changed
    // and not just the rows written.
    M.InvalidateEditedRows(block.Top, addedLines > 0 ? -1 : lastRow);
    M.LinesChanged(M.FLetRefresh, false, true);
  } else if (M.FLetRefresh) {
    M.Invalidate();
  }
  M.DoSelectionChange(false);
}

// ---- The control's members ---------------------------------------------------------------------

void TQXCustomMemo::SetColumnMode(bool Value) { FColumns->SetColumnMode(Value); }
// The control's column members only hand their arguments to FColumns, so the checks and
// conversions above apply unchanged to callers of the control.
int TQXCustomMemo::FromRealCursorPos(int x, int line) const { return FColumns->FromRealCursorPos(x, line); }
int TQXCustomMemo::ToRealCursorPos(int vx, int line) const { return FColumns->ToRealCursorPos(vx, line); }
int TQXCustomMemo::ToRealCursorPos(int vx, std::u16string_view sv) const { return FColumns->ToRealCursorPos(vx, sv); }
int TQXCustomMemo::ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen) const {
  return FColumns->ToRealStringPos(vx, W, indx, ALen);
}
std::u16string TQXCustomMemo::StringToVisual(std::u16string_view W) const { return FColumns->StringToVisual(W); }
int TQXCustomMemo::CountLines(std::u16string_view text) { return TQXMemoColumn::CountLines(text); }
void TQXCustomMemo::SetColumnCaret(int vx, int line1, int line2) { FColumns->SetColumnCaret(vx, line1, line2); }
std::u16string TQXCustomMemo::GetColumnSelText() const { return FColumns->GetColumnSelText(); }
std::u16string TQXCustomMemo::GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen) const {
  return FColumns->GetColLineText(AStartX, AStartY, AEndY, AStringLen);
}
void TQXCustomMemo::DeleteColSelection(bool bRepaint, bool bUndo, bool bDelChar, bool bBackSpace) {
  FColumns->DeleteColSelection(bRepaint, bUndo, bDelChar, bBackSpace);
}
void TQXCustomMemo::SetColSelText(std::u16string_view AValue, bool bAllColumns, bool bUndo, bool bSelect, bool bPaste,
                                  bool bDropMoveText) {
  FColumns->SetColSelText(AValue, bAllColumns, bUndo, bSelect, bPaste, bDropMoveText);
}
bool TQXCustomMemo::HasColumnBlock() const { return FColumns->HasBlock(); }

}  // namespace wexo
