/** @file QXUndoRecords.cpp
 *  The records of the elementary edits. */
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

/** Takes count whole lines out at line; throws (and puts them back) when they are not expected. */
TUndoLines takeOutLines(IUndoEditor& memo, int line, const TUndoLines& expected) {
  // Checks the range, takes the lines out, then compares them with what the record expects. The
  // return value is what really came out, and callers store it in place of their old copy so that
  // the next replay puts back those same lines.
  const int count = expected.Count();
  if (line < 0 || count >= memo.UndoLineCount() || line > memo.UndoLineCount() - count)
    throw EUndoError("Undo: the recorded lines lie outside the document");
  TUndoLines taken = memo.DeleteUndoLines(line, count);
  if (!taken.SameContent(expected)) {
    // What goes back is the text just taken, not the expected text, so a failed check leaves the
    // document with its own content.
    memo.InsertUndoLines(line, taken);
    throw EUndoError("Undo: the document does not hold the recorded lines");
  }
  return taken;
}

// A line equal to the line count is valid and puts the lines after the last row. The caller's
// lines are only read, so the record still has them to compare with when it takes them out again.
void putInLines(IUndoEditor& memo, int line, const TUndoLines& lines) {
  if (line < 0 || line > memo.UndoLineCount()) throw EUndoError("Undo: the recorded line lies outside the document");
  memo.InsertUndoLines(line, lines);
}

// Counts only heap memory. A string whose capacity is no larger than that of an empty one lives in
// its inline buffer and costs nothing extra; otherwise the terminator is counted too, so a heap
// capacity of 20 gives 42 bytes.
[[nodiscard]] std::size_t stringBytes(const std::u16string& s) noexcept {
  return s.capacity() > std::u16string().capacity() ? (s.capacity() + 1) * sizeof(char16_t) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TInsertCharUndo

TInsertCharUndo::TInsertCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText text, bool bColumn)
    : TUndo(aMemo, before, after, bColumn), FText(std::move(text)) {}

// Merges NewUndo into this record when it starts exactly where this one ends. On false neither
// record has been changed; on true the text of NewUndo has been handed over, so that record must
// not be replayed by itself.
bool TInsertCharUndo::Append(TUndo& NewUndo) {
  // The places first: a key anywhere but the run's end is turned down without a type check.
  if (MasterMemo() == nullptr || NewUndo.Before() != After()) return false;
  auto* next = dynamic_cast<TInsertCharUndo*>(&NewUndo);
  if (next == nullptr || next->Column() != Column()) return false;
  FText.Append(std::move(next->FText));
  // The end moves on so that the following key is compared with the new end. Typing at 0 to 1 and
  // then 1 to 2 leaves one record from 0 to 2.
  SetAfter(next->After());
  // The merged run keeps its own first undo position and takes the last one from the newer record.
  SetUndoPos(UndoPos0(), next->UndoPos());
  // The steps are added up because SavePointSteps reports them: three single keys merged into one
  // record still count as 3.
  FSteps += next->FSteps;
  return true;
}

std::unique_ptr<TUndo> TInsertCharUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TInsertCharUndo>(AMemo, Before(), After(), FText.Clone(), Column());
  copy->AssignBase(*this, AMemo);
  // The constructor starts every record at one step, so a merged run has to pass its count on
  // separately.
  copy->FSteps = FSteps;
  return copy;
}

// Undo and redo both work at Before(), where the typed text begins. FText serves first as the text
// expected there and then receives what was taken out.
void TInsertCharUndo::PerformUndo(IUndoEditor& memo) { FText = TakeOut(memo, Before(), FText); }

void TInsertCharUndo::PerformRedo(IUndoEditor& memo) { PutIn(memo, Before(), FText); }

std::size_t TInsertCharUndo::MemoryBytes() const { return sizeof(*this) + ExtrasBytes() + FText.HeapBytes(); }

// ---------------------------------------------------------------------------------------------
// TOverwriteCharUndo

TOverwriteCharUndo::TOverwriteCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText replaced,
                                       TUndoText typed)
    : TUndo(aMemo, before, after, false), FOut(std::move(replaced)), FIn(std::move(typed)) {}

std::unique_ptr<TUndo> TOverwriteCharUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TOverwriteCharUndo>(AMemo, Before(), After(), FOut.Clone(), FIn.Clone());
  copy->AssignBase(*this, AMemo);
  return copy;
}

// Swaps the two texts in the document and then exchanges their roles, so that the same code also
// serves as redo. With "x" typed over "a", FIn is "x" and FOut is "a"; after the undo FIn is "a"
// and FOut is "x", and the next call turns it round again.
void TOverwriteCharUndo::PerformUndo(IUndoEditor& memo) {
  TUndoText taken = Swap(memo, Before(), FIn, FOut);
  // FOut must be moved into FIn before it receives the taken text, or the text now in the document
  // would be lost from the record. Both moves come after Swap, so an exception from it skips them.
  FIn = std::move(FOut);
  FOut = std::move(taken);
}

void TOverwriteCharUndo::PerformRedo(IUndoEditor& memo) { PerformUndo(memo); }

std::size_t TOverwriteCharUndo::MemoryBytes() const {
  return sizeof(*this) + ExtrasBytes() + FOut.HeapBytes() + FIn.HeapBytes();
}

// ---------------------------------------------------------------------------------------------
// TDeleteCharUndo

TDeleteCharUndo::TDeleteCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText removed,
                                 bool bIsBackspace, bool bColumn)
    : TUndo(aMemo, before, after, bColumn), FIsBackspace(bIsBackspace), FText(std::move(removed)) {}

// Only deletions of the same kind and column mode are merged, and only when the new one starts
// where the caret was left. The kind matters because it decides on which side the new text is
// joined.
bool TDeleteCharUndo::Append(TUndo& NewUndo) {
  auto* next = dynamic_cast<TDeleteCharUndo*>(&NewUndo);
  if (next == nullptr || MasterMemo() == nullptr || next->Before() != After() ||
      next->FIsBackspace != FIsBackspace || next->Column() != Column())
    return false;
  // Backspace walks to the left: in "abc" it removes "c", then "b", and prepending gives "bc".
  // Delete stays in place: removing "a", then "b", is joined by appending to give "ab".
  if (FIsBackspace) FText.Prepend(std::move(next->FText));
  else FText.Append(std::move(next->FText));
  // Replay works at After(), so this has to follow the newest deletion. For a Backspace run it
  // moves left together with the start of the collected text.
  SetAfter(next->After());
  SetUndoPos(UndoPos0(), next->UndoPos());
  // The flag is only ever switched on here: one merged deletion that carries it marks the whole
  // run.
  if (next->DiffSyncChange()) SetDiffSyncChange(true);
  FSteps += next->FSteps;
  return true;
}

std::unique_ptr<TUndo> TDeleteCharUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TDeleteCharUndo>(AMemo, Before(), After(), FText.Clone(), FIsBackspace, Column());
  copy->AssignBase(*this, AMemo);
  copy->FSteps = FSteps;
  return copy;
}

// The text goes in at After(), unlike typed text, because the caret stands at the start of the gap
// once characters are removed. For Backspace, Before() would be the far end of that text.
void TDeleteCharUndo::PerformUndo(IUndoEditor& memo) { PutIn(memo, After(), FText); }

void TDeleteCharUndo::PerformRedo(IUndoEditor& memo) { FText = TakeOut(memo, After(), FText); }

std::size_t TDeleteCharUndo::MemoryBytes() const { return sizeof(*this) + ExtrasBytes() + FText.HeapBytes(); }

// ---------------------------------------------------------------------------------------------
// TDeleteLineUndo

TDeleteLineUndo::TDeleteLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line, TUndoLines lines)
    : TSelUndo(aMemo, before, after, false), FLines(std::move(lines)), FLine(line) {}

// FWholeLines is false here, so replay changes the text inside the row and leaves the row itself.
// This case needs its own path because takeOutLines refuses to remove all lines of a document.
TDeleteLineUndo::TDeleteLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line,
                                 TUndoText clearedText)
    : TSelUndo(aMemo, before, after, false), FLine(line), FWholeLines(false) {
  FLines.Text = std::move(clearedText);
}

std::unique_ptr<TUndo> TDeleteLineUndo::Clone(IUndoEditor* AMemo) const {
  // The choice of constructor also sets FWholeLines in the copy, so the copy replays along the
  // same path as this record.
  auto copy = FWholeLines ? std::make_unique<TDeleteLineUndo>(AMemo, Before(), After(), FLine, FLines.Clone())
                          : std::make_unique<TDeleteLineUndo>(AMemo, Before(), After(), FLine, FLines.Text.Clone());
  copy->AssignSel(*this, AMemo);
  return copy;
}

void TDeleteLineUndo::PerformUndo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  if (FWholeLines) putInLines(memo, FLine, FLines);
  else PutIn(memo, {0, FLine}, FLines.Text);
}

// The recorded selection is set while the text is still there, before the removal. What was taken
// out replaces the stored lines or text, ready for the next undo.
void TDeleteLineUndo::PerformRedo(IUndoEditor& memo) {
  if (HasSelection()) memo.SetUndoSelection(SelStart(), SelEnd(), false);
  if (FWholeLines) FLines = takeOutLines(memo, FLine, FLines);
  else FLines.Text = TakeOut(memo, {0, FLine}, FLines.Text);
}

std::size_t TDeleteLineUndo::MemoryBytes() const { return sizeof(*this) + ExtrasBytes() + FLines.HeapBytes(); }

// ---------------------------------------------------------------------------------------------
// TInsertLineUndo

TInsertLineUndo::TInsertLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line, TUndoLines lines)
    : TUndo(aMemo, before, after, false), FLines(std::move(lines)), FLine(line) {}

std::unique_ptr<TUndo> TInsertLineUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TInsertLineUndo>(AMemo, Before(), After(), FLine, FLines.Clone());
  copy->AssignBase(*this, AMemo);
  return copy;
}

// The mirror image of TDeleteLineUndo: undo takes the lines out and redo puts them in. The check
// in takeOutLines also means that this undo cannot leave the document without a row.
void TInsertLineUndo::PerformUndo(IUndoEditor& memo) {
  memo.ClearSelection(false);
  FLines = takeOutLines(memo, FLine, FLines);
}

void TInsertLineUndo::PerformRedo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  putInLines(memo, FLine, FLines);
}

std::size_t TInsertLineUndo::MemoryBytes() const { return sizeof(*this) + ExtrasBytes() + FLines.HeapBytes(); }

// ---------------------------------------------------------------------------------------------
// TColumnEdit

namespace {

// Replays one row in either direction. For a piece with Removed "ab" and Inserted "x" at Index 4,
// undo expects "x" at 4 and writes "ab"; redo expects "ab" and writes "x".
void swapPiece(IUndoEditor& memo, const TColumnPiece& piece, bool bUndo) {
  TUndoText inDocument(bUndo ? piece.Inserted : piece.Removed);
  const TUndoText replacement(bUndo ? piece.Removed : piece.Inserted);
  // Swap checks the row and throws without a change when it does not hold the expected text.
  struct Access : TUndo {
    using TUndo::Swap;
  };
  // Access is never instantiated; it only makes Swap callable from this free function. The text
  // returned can be dropped because the piece keeps both of its texts.
  static_cast<void>(Access::Swap(memo, {piece.Index, piece.Line}, inDocument, replacement));
}

}  // namespace

// Reverses the edit back to front: the pieces from last to first, then the appended lines, which
// can only be empty once their pieces are undone. Any exception is passed on after the pieces
// already undone have been redone.
void TColumnEdit::Undo(IUndoEditor& memo) {
  // Counts the pieces undone from the end; a piece that throws is not counted. With 5 pieces and a
  // failure at the third, done is 2 and the handler redoes pieces 3 and 4, in their original
  // order.
  std::size_t done = 0;
  try {
    for (auto it = Pieces.rbegin(); it != Pieces.rend(); ++it, ++done) swapPiece(memo, *it, true);
    if (AddedLines > 0) {
      // The appended lines are taken to be the last rows of the document. A first below 1 would
      // mean that no other row remains, which cannot be the state the edit left.
      const int first = memo.UndoLineCount() - AddedLines;
      if (first < 1) throw EUndoError("Undo: the appended lines are missing");
      TUndoLines taken = memo.DeleteUndoLines(first, AddedLines);
      if (taken.Text.Chars().size() != 0) {
        // The lines must be back before the exception leaves, since the handler below restores
        // only pieces and some of those may lie on these rows.
        memo.InsertUndoLines(first, taken);
        throw EUndoError("Undo: the appended lines are not empty");
      }
      // The very lines taken out are kept, and FHaveAdded tells Redo to insert them instead of
      // building new ones.
      FAdded = std::move(taken);
      FHaveAdded = true;
    }
  } catch (...) {
    // Put the rows already undone back, so the document stays as it was.
    for (std::size_t k = Pieces.size() - done; k < Pieces.size(); ++k) swapPiece(memo, Pieces[k], false);
    throw;
  }
}

// The empty lines are appended first because pieces may lie on them. A failing piece undoes the
// earlier ones and removes those lines again before the exception is passed on.
void TColumnEdit::Redo(IUndoEditor& memo) {
  if (AddedLines > 0) {
    if (!FHaveAdded) {
      FAdded = TUndoLines{};
      // Breaks separate lines, so the loop starts at 1: three empty lines need two breaks, and a
      // single one needs none.
      for (int k = 1; k < AddedLines; ++k) FAdded.Text.AppendBreak(TLineBreak::CRLF);
    }
    memo.InsertUndoLines(memo.UndoLineCount(), FAdded);
  }
  std::size_t done = 0;
  try {
    for (; done < Pieces.size(); ++done) swapPiece(memo, Pieces[done], false);
  } catch (...) {
    // The index is unsigned, so it is tested before it is lowered: done 3 visits 2, 1, 0, and done
    // 0 visits nothing. The piece that failed is left out.
    for (std::size_t k = done; k-- > 0;) swapPiece(memo, Pieces[k], true);
    // Comes after the pieces are reversed, so the lines are removed without the text that had been
    // put on them.
    if (AddedLines > 0) FAdded = memo.DeleteUndoLines(memo.UndoLineCount() - AddedLines, AddedLines);
    throw;
  }
}

TColumnEdit TColumnEdit::Clone() const {
  TColumnEdit copy;
  copy.Pieces = Pieces;
  copy.AddedLines = AddedLines;
  copy.FAdded = FAdded.Clone();
  // Has to travel with FAdded, or a redo of the copy would ignore the saved lines and build fresh
  // ones.
  copy.FHaveAdded = FHaveAdded;
  return copy;
}

std::size_t TColumnEdit::HeapBytes() const noexcept {
  // Capacity is used because reserved but unused elements take memory too. The string objects are
  // already part of each TColumnPiece, so the loop adds only their heap blocks.
  std::size_t bytes = Pieces.capacity() * sizeof(TColumnPiece) + FAdded.HeapBytes();
  for (const TColumnPiece& piece : Pieces) bytes += stringBytes(piece.Removed) + stringBytes(piece.Inserted);
  return bytes;
}

std::u16string TColumnEdit::RemovedText() const {
  std::u16string text;
  // A row from which nothing was removed still yields its line end, so "ab" and an empty piece
  // give "ab", CR LF, CR LF.
  for (const TColumnPiece& piece : Pieces) text += piece.Removed + u"\r\n";
  return text;
}

std::u16string TColumnEdit::InsertedText() const {
  std::u16string text;
  for (const TColumnPiece& piece : Pieces) text += piece.Inserted + u"\r\n";
  return text;
}

// ---------------------------------------------------------------------------------------------
// TDeleteBufUndo

TDeleteBufUndo::TDeleteBufUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText removed)
    : TSelUndo(aMemo, before, after, false), FAt(at), FText(std::move(removed)) {}

// A non-null FBlock is what makes this a column record: replay, Clone and both text methods branch
// on it, and FAt and FText stay unused.
TDeleteBufUndo::TDeleteBufUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TColumnEdit block)
    : TSelUndo(aMemo, before, after, true), FBlock(std::make_unique<TColumnEdit>(std::move(block))) {}

std::unique_ptr<TUndo> TDeleteBufUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = FBlock ? std::make_unique<TDeleteBufUndo>(AMemo, Before(), After(), FBlock->Clone())
                     : std::make_unique<TDeleteBufUndo>(AMemo, Before(), After(), FAt, FText.Clone());
  copy->AssignSel(*this, AMemo);
  copy->FDragDrop = FDragDrop;
  return copy;
}

std::u16string TDeleteBufUndo::UnicodeText() const { return FBlock ? FBlock->RemovedText() : FText.ToPlainText(); }

std::u16string TDeleteBufUndo::ActionSource(std::size_t n) const {
  // The whole block text is built and then cut; a text shorter than n comes back complete.
  if (FBlock) return FBlock->RemovedText().substr(0, n);
  return PlainPrefix(FText, n);
}

// The text is restored first, since the selection refers to places that exist only afterwards. A
// recorded selection is used when there is one; otherwise a plain range is selected from its start
// to its end, and a column block without a selection gets neither selection nor caret here.
void TDeleteBufUndo::PerformUndo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  if (FBlock) {
    FBlock->Undo(memo);
  } else {
    PutIn(memo, FAt, FText);
  }
  if (HasSelection()) {
    memo.SetUndoSelection(SelStart(), SelEnd(), Column());
    memo.SetTextCursor(SelEnd(), Column());
  } else if (!FBlock) {
    // The end is worked out from the text itself: three characters without a break put in at index
    // 2 end at index 5 of the same row.
    const TUndoPos end = FText.EndFrom(FAt);
    memo.SetUndoSelection(FAt, end, false);
    memo.SetTextCursor(end, false);
  }
}

void TDeleteBufUndo::PerformRedo(IUndoEditor& memo) {
  if (HasSelection()) memo.SetUndoSelection(SelStart(), SelEnd(), Column());
  if (FBlock) FBlock->Redo(memo);
  else FText = TakeOut(memo, FAt, FText);
}

std::size_t TDeleteBufUndo::MemoryBytes() const {
  // The block is a separate allocation, so its own size is added here. TColumnUndo holds its block
  // as a member, where sizeof(*this) covers it already.
  return sizeof(*this) + ExtrasBytes() + FText.HeapBytes() + (FBlock ? sizeof(TColumnEdit) + FBlock->HeapBytes() : 0);
}

// ---------------------------------------------------------------------------------------------
// Column-block records

TColumnUndo::TColumnUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TColumnEdit block)
    : TSelUndo(aMemo, before, after, true), FBlock(std::move(block)) {
  // Read from the member because the parameter has been moved from by now.
  SetAddedLines(FBlock.AddedLines);
}

// Fills in a copy that was constructed with an empty TColumnEdit; the three derived Clone methods
// rely on it for all the fields declared in TColumnUndo. A field added there must be copied here
// as well.
void TColumnUndo::AssignColumn(const TColumnUndo& AItem, IUndoEditor* AMemo) {
  AssignSel(AItem, AMemo);
  FBlock = AItem.FBlock.Clone();
  FEditText = AItem.FEditText;
  FAddedTrailingSpaces = AItem.FAddedTrailingSpaces;
  FDragDrop = AItem.FDragDrop;
}

// Restores the text only and sets no selection afterwards; TColDeleteBufUndo adds that step in its
// override.
void TColumnUndo::PerformUndo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  FBlock.Undo(memo);
}

void TColumnUndo::PerformRedo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  FBlock.Redo(memo);
}

std::size_t TColumnUndo::MemoryBytes() const {
  return sizeof(*this) + ExtrasBytes() + FBlock.HeapBytes() + stringBytes(FEditText);
}

void TColDeleteBufUndo::PerformUndo(IUndoEditor& memo) {
  TColumnUndo::PerformUndo(memo);
  // PlacesCaretOnUndo answers with the same condition, so the two must be changed together: the
  // caret is placed here exactly when that method says so.
  if (!HasSelection()) return;
  // The block comes back selected, the caret where it stood before the deletion.
  memo.SetUndoSelection(SelStart(), SelEnd(), Column());
  memo.SetTextCursor(Before(), Column());
}

// Prefers the old text given by the editor. Without it the text is rebuilt from the pieces with a
// single CR after each, so "ab" and "c" give "ab", CR, "c", CR.
std::u16string TColReplaceUndo::UndoText() const {
  if (!FOldText.empty()) return FOldText;
  std::u16string text;
  for (const TColumnPiece& piece : FBlock.Pieces) text += piece.Removed + u"\r";
  return text;
}

std::unique_ptr<TUndo> TColDeleteBufUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TColDeleteBufUndo>(AMemo, Before(), After(), TColumnEdit());
  copy->AssignColumn(*this, AMemo);
  return copy;
}

std::unique_ptr<TUndo> TColReplaceUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TColReplaceUndo>(AMemo, Before(), After(), TColumnEdit());
  copy->AssignColumn(*this, AMemo);
  // FOldText belongs to this class alone, so AssignColumn does not copy it.
  copy->FOldText = FOldText;
  return copy;
}

std::unique_ptr<TUndo> TColPasteUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TColPasteUndo>(AMemo, Before(), After(), TColumnEdit());
  copy->AssignColumn(*this, AMemo);
  return copy;
}

// ---------------------------------------------------------------------------------------------
// TReplaceUndo

TReplaceUndo::TReplaceUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText replaced,
                           TUndoText inserted)
    : TSelUndo(aMemo, before, after, false), FAt(at), FOut(std::move(replaced)), FIn(std::move(inserted)) {}

std::unique_ptr<TUndo> TReplaceUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TReplaceUndo>(AMemo, Before(), After(), FAt, FOut.Clone(), FIn.Clone());
  copy->AssignSel(*this, AMemo);
  copy->FInsertAtBOL = FInsertAtBOL;
  copy->FOverwriteReplace = FOverwriteReplace;
  return copy;
}

void TReplaceUndo::PerformUndo(IUndoEditor& memo) {
  // FIn is the text expected at FAt and FOut the one that replaces it. After the two moves below,
  // FIn again names what the document holds, which is why the end of the restored text is computed
  // from FIn.
  TUndoText taken = Swap(memo, FAt, FIn, FOut);
  FIn = std::move(FOut);
  FOut = std::move(taken);
  if (ExpandAbbreviation()) memo.ExitExpandClip();
  // The old text is selected again; the caret at its end (its start for a whole-line insert).
  const TUndoPos end = FIn.EndFrom(FAt);
  // With this flag the caret goes to the start of the restored text and nothing is selected.
  if (FOverwriteReplace) {
    memo.SetTextCursor(FAt, false);
    return;
  }
  memo.SetUndoSelection(FAt, end, false);
  memo.SetTextCursor(FInsertAtBOL ? FAt : end, false);
}

// The same swap as in the undo, which works because the texts changed roles there. It sets no
// selection or caret of its own; the old selection is cleared before the text under it is
// replaced.
void TReplaceUndo::PerformRedo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  TUndoText taken = Swap(memo, FAt, FIn, FOut);
  FIn = std::move(FOut);
  FOut = std::move(taken);
}

std::size_t TReplaceUndo::MemoryBytes() const {
  return sizeof(*this) + ExtrasBytes() + FOut.HeapBytes() + FIn.HeapBytes();
}

// ---------------------------------------------------------------------------------------------
// TPasteUndo

TPasteUndo::TPasteUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText inserted)
    : TUndo(aMemo, before, after, false), FAt(at), FText(std::move(inserted)) {}

std::unique_ptr<TUndo> TPasteUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TPasteUndo>(AMemo, Before(), After(), FAt, FText.Clone());
  copy->AssignBase(*this, AMemo);
  copy->FDragDrop = FDragDrop;
  copy->FInsertAtBOL = FInsertAtBOL;
  return copy;
}

// Works at FAt, the place where the text was put in, not at Before(). The text taken out is stored
// so that redo can insert it at the same place.
void TPasteUndo::PerformUndo(IUndoEditor& memo) {
  FText = TakeOut(memo, FAt, FText);
  if (ExpandAbbreviation()) memo.ExitExpandClip();
}

void TPasteUndo::PerformRedo(IUndoEditor& memo) {
  memo.ClearSelection(true);
  PutIn(memo, FAt, FText);
}

std::size_t TPasteUndo::MemoryBytes() const { return sizeof(*this) + ExtrasBytes() + FText.HeapBytes(); }

}  // namespace wexo
