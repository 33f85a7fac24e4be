/** @file QXUndoRecords.h
 *  The records of the editor's elementary edits: typed, overwritten and deleted characters,
 *  deleted and inserted lines, deleted selections, the three column-block edits, and text
 *  replaced or inserted by typing over a selection, pasting, dropping or a synchronised edit.
 *
 *  Each record holds exactly what the edit took out of and put into the document, at logical
 *  positions, and replays by taking out what it expects (checking that the document holds it)
 *  and putting back what it holds. Replay never matches characters one by one, never re-types
 *  and never trims: the bytes come back as they were, row marks and break kinds included. Texts
 *  that are swapped (taken out on undo, put back on redo) are replaced by what was taken out, so
 *  marks set on a row in between travel with it. */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

/** Typed characters (a merged run; Enter typed in the run is a break of the text). */
class TInsertCharUndo : public TUndo {
public:
  TInsertCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText text, bool bColumn = false);
  [[nodiscard]] std::u16string_view Action() const override { return u"008"; }
  bool Append(TUndo& NewUndo) override;
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FText.ToPlainText(); }
  [[nodiscard]] int SavePointSteps() const override { return FSteps; }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] const TUndoText& Text() const noexcept { return FText; }

protected:
  [[nodiscard]] bool IsSingleBreak() const override { return FText.Chars().empty() && FText.BreakCount() == 1; }
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FText, n); }

private:
  int FSteps = 1;  // first: it fits in the base's tail padding
  TUndoText FText;
};

/** Characters that typing in overwrite mode replaced (never merged). */
class TOverwriteCharUndo : public TUndo {
public:
  /** At before, `replaced` was taken out and `typed` put in. */
  TOverwriteCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText replaced, TUndoText typed);
  [[nodiscard]] std::u16string_view Action() const override { return u"014"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  /** The text out of the document (after an undo: the typed text). */
  [[nodiscard]] std::u16string UndoText() const override { return FOut.ToPlainText(); }
  [[nodiscard]] std::size_t MemoryBytes() const override;

private:
  TUndoText FOut;
  TUndoText FIn;
};

/** Characters removed by Delete or Backspace (a merged run, in text order). */
class TDeleteCharUndo : public TUndo {
public:
  /** The removed text began at after (where the caret stands once it is gone). */
  TDeleteCharUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoText removed, bool bIsBackspace,
                  bool bColumn = false);
  [[nodiscard]] std::u16string_view Action() const override { return u"005"; }
  bool Append(TUndo& NewUndo) override;
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FText.ToPlainText(); }
  [[nodiscard]] int SavePointSteps() const override { return FSteps; }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] bool IsBackspace() const noexcept { return FIsBackspace; }
  [[nodiscard]] const TUndoText& Text() const noexcept { return FText; }

protected:
  [[nodiscard]] bool IsSingleBreak() const override { return FText.Chars().empty() && FText.BreakCount() == 1; }
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FText, n); }

private:
  int FSteps = 1;  // first: these fit in the base's tail padding
  bool FIsBackspace = false;
  TUndoText FText;
};

/** A deleted line (or lines): whole lines with their marks, or, for the only line of a
 *  document, its text alone (the row stays). */
class TDeleteLineUndo : public TSelUndo {
public:
  TDeleteLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line, TUndoLines lines);
  /** The only line of the document was emptied: its text. */
  TDeleteLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line, TUndoText clearedText);
  [[nodiscard]] std::u16string_view Action() const override { return u"006"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FLines.Text.ToPlainText(); }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] int Line() const noexcept { return FLine; }
  [[nodiscard]] bool WholeLines() const noexcept { return FWholeLines; }

protected:
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FLines.Text, n); }

private:
  TUndoLines FLines;
  int FLine = 0;
  bool FWholeLines = true;
};

/** An inserted line (or lines). */
class TInsertLineUndo : public TUndo {
public:
  TInsertLineUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, int line, TUndoLines lines);
  [[nodiscard]] std::u16string_view Action() const override { return u"009"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FLines.Text.ToPlainText(); }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] int Line() const noexcept { return FLine; }

protected:
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FLines.Text, n); }

private:
  TUndoLines FLines;
  int FLine = 0;
};

/** One row of a column-block edit: at character Index of logical line Line, Removed was taken
 *  out and Inserted put in. Blanks that padded a short row are the start of Inserted (Index is
 *  then the row's old length), so undo cuts the row back to exactly its old text. */
struct TColumnPiece {
  int Line = 0;
  int Index = 0;
  std::u16string Removed;
  std::u16string Inserted;
};

/** The rows a column-block edit changed, in the order it changed them, and the empty lines it
 *  appended at the document end before that. */
class TColumnEdit {
public:
  std::vector<TColumnPiece> Pieces;
  int AddedLines = 0;

  void Undo(IUndoEditor& memo);
  void Redo(IUndoEditor& memo);
  [[nodiscard]] TColumnEdit Clone() const;
  [[nodiscard]] std::size_t HeapBytes() const noexcept;
  /** The removed pieces, one per row, each followed by CR LF (for display). */
  [[nodiscard]] std::u16string RemovedText() const;
  [[nodiscard]] std::u16string InsertedText() const;

private:
  TUndoLines FAdded;  // the appended lines as the last undo took them out
  bool FHaveAdded = false;
};

/** A deleted selection: a plain range, or a column block. */
class TDeleteBufUndo : public TSelUndo {
public:
  /** The plain range that began at `at`. */
  TDeleteBufUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText removed);
  /** A column block. */
  TDeleteBufUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TColumnEdit block);
  [[nodiscard]] std::u16string_view Action() const override { return u"023"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return u"#"; }
  [[nodiscard]] std::u16string UnicodeText() const override;
  [[nodiscard]] bool IsDragDropDeletion() const override { return FDragDrop; }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] bool DragDrop() const noexcept { return FDragDrop; }
  void SetDragDrop(bool Value) noexcept { FDragDrop = Value; }

protected:
  [[nodiscard]] bool PlacesCaretOnUndo() const override { return true; }
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override;

private:
  TUndoPos FAt;
  TUndoText FText;
  std::unique_ptr<TColumnEdit> FBlock;
  bool FDragDrop = false;
};

/** The three column-block edits share their replay; they differ in what the editor records. */
class TColumnUndo : public TSelUndo {
public:
  TColumnUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TColumnEdit block);
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] const TColumnEdit& Block() const noexcept { return FBlock; }
  [[nodiscard]] bool AddedTrailingSpaces() const noexcept { return FAddedTrailingSpaces; }
  void SetAddedTrailingSpaces(bool Value) noexcept { FAddedTrailingSpaces = Value; }
  [[nodiscard]] bool DragDrop() const noexcept { return FDragDrop; }
  void SetDragDrop(bool Value) noexcept { FDragDrop = Value; }
  /** The text the editor gave the edit (the deletion text of a deleted block, the written text
   *  of a paste or replacement); shown, never replayed. */
  [[nodiscard]] const std::u16string& EditText() const noexcept { return FEditText; }
  void SetEditText(std::u16string Value) noexcept { FEditText = std::move(Value); }

protected:
  void AssignColumn(const TColumnUndo& AItem, IUndoEditor* AMemo);

  TColumnEdit FBlock;
  std::u16string FEditText;
  bool FAddedTrailingSpaces = false;
  bool FDragDrop = false;
};

/** A deleted column block (Delete or Backspace at a zero-width block set UndoDelChar or
 *  UndoBackspace). Its text is the column deletion text: per block row, top first, the 0-based
 *  index where the removed characters began, U+0003 and those characters, then LF LF (LF LF
 *  alone for a row too short to reach the block). Undo selects the block again (its selection,
 *  in display columns). */
class TColDeleteBufUndo : public TColumnUndo {
public:
  using TColumnUndo::TColumnUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"018"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override {
    return FEditText.empty() ? FBlock.RemovedText() : FEditText;
  }
  [[nodiscard]] bool IsDragDropDeletion() const override { return FDragDrop; }

protected:
  [[nodiscard]] bool PlacesCaretOnUndo() const override { return HasSelection(); }
};

/** A column block replaced by typed or pasted text (CString: the new text). Its text is the
 *  block's old text: each row's removed characters followed by one CR. */
class TColReplaceUndo : public TColumnUndo {
public:
  using TColumnUndo::TColumnUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"020"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  [[nodiscard]] std::u16string UndoText() const override;
  [[nodiscard]] std::u16string CString() const { return FEditText.empty() ? FBlock.InsertedText() : FEditText; }
  /** The block's old text as the editor took it (each row's slice and CR). */
  void SetOldText(std::u16string Value) noexcept { FOldText = std::move(Value); }

private:
  std::u16string FOldText;
};

/** A column paste (its text: the pasted text). */
class TColPasteUndo : public TColumnUndo {
public:
  using TColumnUndo::TColumnUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"019"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  [[nodiscard]] std::u16string UndoText() const override {
    return FEditText.empty() ? FBlock.InsertedText() : FEditText;
  }
  [[nodiscard]] bool IsDragDropPaste() const override { return FDragDrop; }
};

/** A selection replaced by typing, pasting or a synchronised edit: at `at`, Out was taken out
 *  and In put in; each undo and redo swaps them. */
class TReplaceUndo : public TSelUndo {
public:
  TReplaceUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText replaced,
               TUndoText inserted);
  [[nodiscard]] std::u16string_view Action() const override { return u"028"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return u"#"; }
  /** The text out of the document. */
  [[nodiscard]] std::u16string UnicodeText() const override { return FOut.ToPlainText(); }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] bool InsertAtBOL() const noexcept { return FInsertAtBOL; }
  void SetInsertAtBOL(bool Value) noexcept { FInsertAtBOL = Value; }
  [[nodiscard]] bool OverwriteReplace() const noexcept { return FOverwriteReplace; }
  void SetOverwriteReplace(bool Value) noexcept { FOverwriteReplace = Value; }

protected:
  [[nodiscard]] bool PlacesCaretOnUndo() const override { return true; }
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FOut, n); }

private:
  TUndoPos FAt;
  TUndoText FOut;
  TUndoText FIn;
  bool FInsertAtBOL = false;
  bool FOverwriteReplace = false;
};

/** Pasted or dropped text, put in at `at`. */
class TPasteUndo : public TUndo {
public:
  TPasteUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TUndoPos at, TUndoText inserted);
  [[nodiscard]] std::u16string_view Action() const override { return u"015"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FText.Empty() ? std::u16string() : u"#"; }
  [[nodiscard]] std::u16string UnicodeText() const override { return FText.ToPlainText(); }
  [[nodiscard]] bool IsDragDropPaste() const override { return FDragDrop; }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] bool DragDrop() const noexcept { return FDragDrop; }
  void SetDragDrop(bool Value) noexcept { FDragDrop = Value; }
  [[nodiscard]] bool InsertAtBOL() const noexcept { return FInsertAtBOL; }
  void SetInsertAtBOL(bool Value) noexcept { FInsertAtBOL = Value; }
  [[nodiscard]] const TUndoText& Text() const noexcept { return FText; }

protected:
  [[nodiscard]] std::u16string ActionSource(std::size_t n) const override { return PlainPrefix(FText, n); }

private:
  TUndoPos FAt;
  TUndoText FText;
  bool FDragDrop = false;
  bool FInsertAtBOL = false;
};

}  // namespace wexo
