// An editor for undo tests and benchmarks: the real line store (no wrapping, so a row is a logical
// line), a caret and a selection, the editing commands the records undo (typing, Enter, Tab,
// Backspace, Delete, paste, cut, delete and insert line, overwrite, column edits), each pushing
// its record as the editor control does, and the IUndoEditor calls the records replay through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/undo/QXUndo.h"
#include "text/undo/QXUndoRecords.h"
#include "text/undo/ReplaceAllUndo.h"
#include "text/undo/UndoStoreEdits.h"

namespace wexo::testing {

/** What a row holds, for comparisons: text, the break before it and its marks. */
struct RowSnapshot {
  std::u16string text;
  // Snapshot puts None here for the first row, whatever the store holds for it.
  TLineBreak breakBefore = TLineBreak::None;
  std::uint32_t flags = 0;
  std::uint16_t flags2 = 0;
  int bookmark = -1;
  int lineNr = 0;
  int undoNr = 0;
  int todoId = 0;
  bool enabled = true;
  friend bool operator==(const RowSnapshot&, const RowSnapshot&) = default;
};

// The commands and the replays change the store through the same IUndoEditor calls. A command
// remembers the caret, changes the rows, moves the caret and then pushes a record with the removed
// or inserted text, returning what the list's Add returns. Commands that find nothing to change
// return 1 and push no record.
class StoreUndoEditor : public IUndoEditor {
public:
  explicit StoreUndoEditor(const TLineStoreTuning& tuning = {}) : FStore(&FHost, tuning) {
    // Names this editor as the one the list replays on.
    FList.SetMasterMemo(this);
  }

  TQXMemoStrings& Store() noexcept { return FStore; }
  [[nodiscard]] TQXMemoStrings* UndoRowStore() override { return &FStore; }
  TQXUndoList& List() noexcept { return FList; }
  // Filled by ShowUndoMessage. Load does not empty it, so a message from an earlier step stays
  // visible to later checks.
  std::vector<std::u16string> messages;
  int undoChangeCalls = 0;
  /** The break Enter types. */
  TLineBreak enterBreak = TLineBreak::CRLF;

  /** Rows from a list; each row's break as given (the first row's is ignored). */
  void Load(const std::vector<std::u16string>& rows, const std::vector<TLineBreak>& breaks = {}) {
    FStore.Clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      FStore.DoAdd(rows[i]);
      // Rows beyond the end of breaks keep the break that DoAdd gave them.
      if (i < breaks.size()) FStore.SetLineBreakBefore(static_cast<int>(i), breaks[i]);
    }
    // At least one row has to exist: with none, Clamp would get an upper bound of -1, below its
    // lower bound of 0.
    if (FStore.Count() == 0) FStore.DoAdd(u"");
    // Old records refer to rows that are gone. Clearing comes last so that the list starts out
    // empty over the new rows.
    FList.Clear();
    FCaret = {};
    FHasSelection = false;
  }

  [[nodiscard]] std::vector<RowSnapshot> Snapshot() const {
    std::vector<RowSnapshot> rows;
    rows.reserve(static_cast<std::size_t>(FStore.Count()));
    for (int i = 0; i < FStore.Count(); ++i) {
      const TAttribute& a = FStore.GetLineAttribute(i);
      // The view is copied into a string of its own, so the snapshot does not change with later
      // edits.
      rows.push_back(RowSnapshot{std::u16string(FStore.GetLineView(i)), i == 0 ? TLineBreak::None : FStore.GetLineBreakBefore(i),
                                 a.BooleanArray(), a.BooleanArray2(), a.Bookmark, a.LineNr, a.UndoNr, a.TodoId,
                                 a.Enabled});
    }
    return rows;
  }

  /** The document as a file would hold it (each break as its row records it). */
  [[nodiscard]] std::u16string Text() const {
    std::u16string text;
    for (int i = 0; i < FStore.Count(); ++i) {
      if (i > 0) text += LineBreakChars(FStore.GetLineBreakBefore(i));
      text += FStore.GetLineView(i);
    }
    return text;
  }

  // ---- Editing commands (what the editor control does, with its records) -------------------
  [[nodiscard]] TUndoPos Caret() const noexcept { return FCaret; }
  void MoveCaret(TUndoPos pos) {
    FCaret = Clamp(pos);
    FHasSelection = false;
  }
  void Select(TUndoPos start, TUndoPos end) {
    // The ends may come in either order. The caret always lands on the later one, and equal ends
    // after clamping leave no selection.
    FSelStart = Clamp(std::min(start, end));
    FSelEnd = Clamp(std::max(start, end));
    FHasSelection = FSelStart != FSelEnd;
    FCaret = FSelEnd;
  }
  [[nodiscard]] bool HasSel() const noexcept { return FHasSelection; }

  // The unit is stored as a character even when it is CR or LF; only Enter makes a row break. Over
  // a selection the result is a single replace record.
  int TypeChar(char16_t c) {
    if (FHasSelection) return ReplaceSelection(TUndoText(std::u16string(1, c)));
    TUndoText text(std::u16string(1, c));
    return InsertTyped(std::move(text));
  }

  int Enter() {
    TUndoText text;
    // A break is added as such and not as characters, which keeps it apart from a typed CR.
    text.AppendBreak(enterBreak);
    if (FHasSelection) return ReplaceSelection(std::move(text));
    return InsertTyped(std::move(text));
  }

  int Backspace() {
    if (FHasSelection) return Cut();
    const TUndoPos before = FCaret;
    TUndoPos from = before;
    if (before.X > 0) {
      const std::u16string_view row = FStore.GetLineView(before.Y);
      from.X = before.X - 1;
      // Steps over a whole surrogate pair: with the caret at 3 behind a pair in columns 1 and 2,
      // from.X goes from 2 to 1. The test for from.X > 0 has to come first, as it guards the index
      // from.X - 1.
      if (from.X > 0 && IsLow(row[static_cast<std::size_t>(from.X)]) && IsHigh(row[static_cast<std::size_t>(from.X) - 1]))
        --from.X;
    } else if (before.Y > 0) {
      // The range from the end of the upper row to the caret holds only the break, so removing it
      // joins the two rows.
      from = {UndoLineLength(before.Y - 1), before.Y - 1};
    } else {
      return 1;  // nothing before the caret: no change, no record
    }
    TUndoText removed = DeleteUndoRange(from, before);
    FCaret = from;
    // The last argument tells a Backspace from a Delete, which passes false; the caret positions
    // before and after differ only for Backspace.
    return FList.Add(std::make_unique<TDeleteCharUndo>(this, before, from, std::move(removed), true));
  }

  int Delete() {
    if (FHasSelection) return Cut();
    const TUndoPos at = FCaret;
    TUndoPos to = at;
    const int length = UndoLineLength(at.Y);
    if (at.X < length) {
      const std::u16string_view row = FStore.GetLineView(at.Y);
      to.X = at.X + 1;
      // The length test guards the read of row[to.X] when the caret stands before the last unit.
      if (to.X < length && IsHigh(row[static_cast<std::size_t>(at.X)]) && IsLow(row[static_cast<std::size_t>(to.X)])) ++to.X;
    } else if (at.Y + 1 < UndoLineCount()) {
      // At the row's end only the break is taken, and the next row moves up behind the caret.
      to = {0, at.Y + 1};
    } else {
      return 1;
    }
    TUndoText removed = DeleteUndoRange(at, to);
    return FList.Add(std::make_unique<TDeleteCharUndo>(this, at, at, std::move(removed), false));
  }

  /** Paste (or a drop): over the selection a replace, else an insertion at the caret. */
  int Paste(std::u16string_view clip, bool bDragDrop = false) {
    // Splits the clip into characters and breaks, so the record can give back each break with its
    // own kind.
    TUndoText text = TUndoText::FromPlainText(clip);
    if (FHasSelection) return ReplaceSelection(std::move(text));
    const TUndoPos at = FCaret;
    InsertUndoText(at, text);
    // Has to be worked out before text is moved into the record. "XY\nZ" inserted at {4, 0} ends
    // at {1, 1}.
    const TUndoPos end = text.EndFrom(at);
    FCaret = end;
    auto record = std::make_unique<TPasteUndo>(this, at, end, at, std::move(text));
    record->SetDragDrop(bDragDrop);
    return FList.Add(std::move(record));
  }

  /** Cut (the clipboard side aside): the selection goes with a deleted-selection record. */
  int Cut(bool bDragDrop = false) {
    if (!FHasSelection) return 1;
    const TUndoPos before = FCaret;
    TUndoText removed = DeleteUndoRange(FSelStart, FSelEnd);
    auto record = std::make_unique<TDeleteBufUndo>(this, before, FSelStart, FSelStart, std::move(removed));
    // Lets undo select the text again after putting it back.
    record->SetSelection(FSelStart, FSelEnd);
    record->SetDragDrop(bDragDrop);
    FCaret = FSelStart;
    FHasSelection = false;
    return FList.Add(std::move(record));
  }

  int DeleteLine() {
    FHasSelection = false;
    const TUndoPos before = FCaret;
    const int line = before.Y;
    // The last remaining row is emptied and not removed. The record then carries a text in place
    // of a set of lines.
    if (UndoLineCount() == 1) {
      TUndoText cleared = DeleteUndoRange({0, 0}, {UndoLineLength(0), 0});
      FCaret = {0, 0};
      return FList.Add(std::make_unique<TDeleteLineUndo>(this, before, FCaret, 0, std::move(cleared)));
    }
    TUndoLines lines = DeleteUndoLines(line, 1);
    FCaret = {0, std::min(line, UndoLineCount() - 1)};
    return FList.Add(std::make_unique<TDeleteLineUndo>(this, before, FCaret, line, std::move(lines)));
  }

  // A line equal to the row count appends. The new row brings its own break, and the row it pushes
  // down keeps the one it had.
  int InsertLine(int line, std::u16string_view text) {
    FHasSelection = false;
    TUndoLines lines;
    lines.First.Break = enterBreak;
    lines.Text.AppendChars(text);
    InsertUndoLines(line, lines);
    const TUndoPos before = FCaret;
    FCaret = {0, line};
    return FList.Add(std::make_unique<TInsertLineUndo>(this, before, FCaret, line, std::move(lines)));
  }

  /** Overwrite mode: the character at the caret is replaced (appended at the row end). */
  int OverwriteChar(char16_t c) {
    const TUndoPos at = FCaret;
    // Nothing stands at the caret to be replaced, so this counts as plain typing and gets an
    // insert record.
    if (at.X >= UndoLineLength(at.Y)) return InsertTyped(TUndoText(std::u16string(1, c)));
    TUndoText replaced = DeleteUndoRange(at, {at.X + 1, at.Y});
    TUndoText typed(std::u16string(1, c));
    InsertUndoText(at, typed);
    FCaret = {at.X + 1, at.Y};
    return FList.Add(std::make_unique<TOverwriteCharUndo>(this, at, FCaret, std::move(replaced), std::move(typed)));
  }

  enum class ColumnKind { Delete, Replace, Paste };
  /** A column edit over rows top .. top + pieces - 1: characters [from, to) of each row become
   *  newTexts[k] (short rows padded with blanks to from; rows past the end appended). */
  int ColumnEdit(int top, int from, int to, const std::vector<std::u16string>& newTexts, ColumnKind kind) {
    FHasSelection = false;
    TColumnEdit block;
    const int rows = static_cast<int>(newTexts.size());
    // With top 0, four pieces and two rows, two rows are missing.
    const int missing = std::max(0, top + rows - UndoLineCount());
    if (missing > 0) {
      TUndoLines added;
      added.First.Break = enterBreak;
      // The first added row needs no AppendBreak, so two missing rows take one break and three
      // take two.
      for (int k = 1; k < missing; ++k) added.Text.AppendBreak(enterBreak);
      InsertUndoLines(UndoLineCount(), added);
      block.AddedLines = missing;
    }
    for (int k = 0; k < rows; ++k) {
      const int line = top + k;
      const int length = UndoLineLength(line);
      TColumnPiece piece;
      piece.Line = line;
      if (length < from) {
        // A short row with nothing to insert gets neither padding nor a piece, so a column delete
        // leaves it as it is.
        if (newTexts[static_cast<std::size_t>(k)].empty()) continue;
        piece.Index = length;
        // Padding and new text form one insertion at the old row end. For a row of 4, from = 6 and
        // "X", that is two blanks and "X" at index 4, so undo leaves the row's own trailing blanks
        // alone.
        piece.Inserted = std::u16string(static_cast<std::size_t>(from - length), u' ') + newTexts[static_cast<std::size_t>(k)];
      } else {
        piece.Index = from;
        // A row ending inside the column range loses only what it has; one that ends exactly at
        // from loses nothing.
        const int end = std::min(to, length);
        piece.Removed = DeleteUndoRange({from, line}, {end, line}).Chars();
        piece.Inserted = newTexts[static_cast<std::size_t>(k)];
      }
      // Has to run before the piece is moved into the block on the next line.
      InsertUndoText({piece.Index, line}, TUndoText(piece.Inserted));
      block.Pieces.push_back(std::move(piece));
    }
    const TUndoPos before = FCaret;
    FCaret = {from, top};
    std::unique_ptr<TUndo> record;
    // The three kinds share the same edit and block; they differ only in the class of the record.
    switch (kind) {
      case ColumnKind::Delete: record = std::make_unique<TColDeleteBufUndo>(this, before, FCaret, std::move(block)); break;
      case ColumnKind::Replace: record = std::make_unique<TColReplaceUndo>(this, before, FCaret, std::move(block)); break;
      case ColumnKind::Paste: record = std::make_unique<TColPasteUndo>(this, before, FCaret, std::move(block)); break;
    }
    return FList.Add(std::move(record));
  }

  // ---- IUndoEditor ---------------------------------------------------------------------------
  [[nodiscard]] int UndoLineCount() const override { return FStore.Count(); }
  [[nodiscard]] int UndoLineLength(int line) const override { return FStore.GetLineLength(line); }

  void InsertUndoText(TUndoPos at, const TUndoText& text) override { InsertUndoTextInStore(FStore, at, text); }

  TUndoText DeleteUndoRange(TUndoPos from, TUndoPos to) override { return DeleteUndoRangeFromStore(FStore, from, to); }
  bool TakeUndoRange(TUndoPos from, TUndoPos to, TUndoText& expected) override {
    return TakeUndoRangeFromStore(FStore, from, to, false, expected);
  }

  void InsertUndoLines(int line, const TUndoLines& lines) override { InsertUndoLinesInStore(FStore, line, lines); }

  TUndoLines DeleteUndoLines(int line, int count) override { return DeleteUndoLinesFromStore(FStore, line, count); }

  // The store hands out a view of its own row, so the caller's buffer stays unused.
  [[nodiscard]] std::u16string_view UndoLineView(int line, std::u16string&) const override {
    return FStore.GetLineView(line);
  }
  void PutUndoLine(int line, std::u16string_view chars) override {
    // A line outside the document is ignored.
    if (line >= 0 && line < FStore.Count()) FStore.Put(line, chars);
  }
  [[nodiscard]] TUndoLineMarks UndoLineMarks(int line) const override { return ReadLineMarks(FStore, line); }
  void SetUndoLineMarks(int line, const TUndoLineMarks& marks) override { WriteLineMarks(FStore, line, marks); }

  [[nodiscard]] TUndoPos CaretPos() const override { return FCaret; }
  void SetTextCursor(TUndoPos pos, bool) override { FCaret = Clamp(pos); }
  // Goes through Select, so a replay also puts the caret at the selection's end.
  void SetUndoSelection(TUndoPos start, TUndoPos end, bool) override { Select(start, end); }
  void ClearSelection(bool) override { FHasSelection = false; }
  void UndoChange() override { ++undoChangeCalls; }
  void ShowUndoMessage(std::u16string_view text) override { messages.emplace_back(text); }
  void ClearAndSetModified(bool bClear, bool bOnlyIfModified) override {
    // Read before the list is cleared, so that clearing cannot change the answer.
    const bool modified = !FList.AtSavePoint();
    if (bClear) FList.Clear();
    // The save point is kept only when bOnlyIfModified is set and the list stood at that point.
    if (!bOnlyIfModified || modified) FList.ForgetSavePoint();
  }

private:
  static bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
  static bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

  TUndoPos Clamp(TUndoPos pos) const {
    // The row has to be settled first, because the limit for X is the length of that row. Needs at
    // least one row in the store.
    pos.Y = std::clamp(pos.Y, 0, UndoLineCount() - 1);
    pos.X = std::clamp(pos.X, 0, UndoLineLength(pos.Y));
    return pos;
  }

  // Shared by typing, Enter and overwriting at a row's end. The list may merge the pushed record
  // with the one before it, as it does for a run of typed characters.
  int InsertTyped(TUndoText text) {
    const TUndoPos at = FCaret;
    InsertUndoText(at, text);
    const TUndoPos end = text.EndFrom(at);
    FCaret = end;
    return FList.Add(std::make_unique<TInsertCharUndo>(this, at, end, std::move(text)));
  }

  // Removes the selection first and inserts at its start, so one record holds both texts and a
  // single undo step exchanges them.
  int ReplaceSelection(TUndoText text) {
    const TUndoPos before = FCaret;
    const TUndoPos at = FSelStart;
    const TUndoPos selEnd = FSelEnd;
    TUndoText replaced = DeleteUndoRange(at, selEnd);
    InsertUndoText(at, text);
    const TUndoPos end = text.EndFrom(at);
    FCaret = end;
    FHasSelection = false;
    auto record = std::make_unique<TReplaceUndo>(this, before, end, at, std::move(replaced), std::move(text));
    // The old selection is stored with the record so that undo can show it again.
    record->SetSelection(at, selEnd);
    return FList.Add(std::move(record));
  }

  /** The state of row r as it leaves the document (its attribute object moved out). */
  MemoStringsHost FHost;
  // Constructed with a pointer to FHost and therefore declared after it.
  TQXMemoStrings FStore;
  TQXUndoList FList;
  TUndoPos FCaret;
  TUndoPos FSelStart;
  TUndoPos FSelEnd;
  bool FHasSelection = false;
};

/** The rows' texts alone, top to bottom. */
inline std::vector<std::u16string> rowTexts(const StoreUndoEditor& editor) {
  std::vector<std::u16string> rows;
  for (const RowSnapshot& row : editor.Snapshot()) rows.push_back(row.text);
  return rows;
}

}  // namespace wexo::testing
