/** @file BlockUndo.h
 *  The records of the block commands that change text inside the lines of a range: commenting
 *  and uncommenting, indenting and unindenting, and case conversion.
 *
 *  Such a command never adds or removes a line; it puts texts in, takes texts out or swaps
 *  texts at places within lines. The record keeps each such edit as data (logical line, column
 *  in the document before the command, the text that was there and the text that came) with
 *  the texts in one pool, so the same comment string or indent unit on a million lines costs one
 *  copy. Rows the command left alone are not in the record at all. Undo and redo replay the
 *  edits a whole line at a time in one pass, after checking the whole document against the
 *  record, and swap the change marks of the edited lines, so both directions give back the text
 *  and the marks they found. A line keeps its row, its break kind and its bookmarks: only its
 *  characters change. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

/** One edit of a block command: at Column of logical line Line (in the document before the
 *  command) Old was replaced by New; both lie in the record's pool. */
struct TBlockEdit {
  std::int32_t Line = 0;
  std::int32_t Column = 0;
  std::uint32_t OldAt = 0;
  std::uint32_t OldLength = 0;
  std::uint32_t NewAt = 0;
  std::uint32_t NewLength = 0;
};

/** A text in a record's pool. */
struct TBlockText {
  std::uint32_t At = 0;
  std::uint32_t Length = 0;
};

class TBlockEditUndo : public TUndo {
public:
  TBlockEditUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after);

  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] bool PlacesCaretOnUndo() const override { return true; }
  [[nodiscard]] std::size_t MemoryBytes() const override;

  // ---- Building (the command) ----------------------------------------------------------------
  /** Puts a text in the pool (a command adds its comment string or indent unit once). */
  TBlockText AddText(std::u16string_view text);
  /** Appends an edit; edits come in text order (line, then column) and never overlap. */
  void AddEdit(int line, int column, TBlockText oldText, TBlockText newText);
  /** Appends an edit whose texts are put in the pool for it alone. */
  void AddEdit(int line, int column, std::u16string_view oldText, std::u16string_view newText);
  /** Applies the edits to the document, which holds the old texts, taking the change marks of
   *  the edited lines first. Throws EUndoError, the document untouched, when it does not. */
  void Apply(IUndoEditor& memo);
  /** The selection before the command and after it (logical; empty when start = end). */
  void SetSelections(TUndoPos startBefore, TUndoPos endBefore, TUndoPos startAfter, TUndoPos endAfter) noexcept;

  // ---- Reading -------------------------------------------------------------------------------
  [[nodiscard]] std::size_t EditCount() const noexcept { return FEdits.size(); }
  [[nodiscard]] const TBlockEdit& Edit(std::size_t index) const { return FEdits[index]; }
  [[nodiscard]] std::u16string_view OldText(const TBlockEdit& edit) const noexcept;
  [[nodiscard]] std::u16string_view NewText(const TBlockEdit& edit) const noexcept;
  /** The edited logical lines, ascending, each once. */
  [[nodiscard]] std::vector<int> EditedLines() const;
  [[nodiscard]] TUndoPos SelStartBefore() const noexcept { return FSel[0]; }
  [[nodiscard]] TUndoPos SelEndBefore() const noexcept { return FSel[1]; }
  [[nodiscard]] TUndoPos SelStartAfter() const noexcept { return FSel[2]; }
  [[nodiscard]] TUndoPos SelEndAfter() const noexcept { return FSel[3]; }

protected:
  void AssignEdits(const TBlockEditUndo& from, IUndoEditor* AMemo);

private:
  enum class TDirection : std::uint8_t { Apply, Undo, Redo };
  void Run(IUndoEditor& memo, TDirection direction);
  void Check(IUndoEditor& memo, bool undo) const;
  void Select(IUndoEditor& memo, TUndoPos start, TUndoPos end) const;

  std::u16string FPool;
  std::vector<TBlockEdit> FEdits;
  /** The change marks of each edited line (in EditedLines order) that are not in the document. */
  std::vector<TUndoLineMarks> FMarks;
  TUndoPos FSel[4] = {};
};

/** Declares a block record class with its action code and clone. */
#define WEXO_BLOCK_RECORD(Name, Code)                                                      \
  class Name : public TBlockEditUndo {                                                     \
  public:                                                                                  \
    using TBlockEditUndo::TBlockEditUndo;                                                  \
    [[nodiscard]] std::u16string_view Action() const override { return Code; }             \
    [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;

/** Comment strings put in: a line comment at the start of lines, or a block comment's start and
 *  end strings. */
WEXO_BLOCK_RECORD(TBlockCommentUndo, u"001")
  [[nodiscard]] std::u16string UndoText() const override { return FStartString; }
  std::u16string FStartString;
  std::u16string FEndString;  // empty for a line comment
};

/** One indent unit put in front of lines: the unit's space count in decimal, or "$" for a tab. */
WEXO_BLOCK_RECORD(TBlockIndentUndo, u"002")
  [[nodiscard]] std::u16string UndoText() const override;
};

/** Comment strings taken out. Line form: "row.1|" for every line that lost its comment. */
WEXO_BLOCK_RECORD(TBlockUnCommentUndo, u"003")
  [[nodiscard]] std::u16string UndoText() const override;
  std::u16string FStartString;
  std::u16string FEndString;  // empty for a line comment
};

/** Leading blanks taken out: "n;" (n spaces), "$;" (a tab) or "0;" for every line processed. */
WEXO_BLOCK_RECORD(TBlockUnIndentUndo, u"004")
  [[nodiscard]] std::u16string UndoText() const override;
  /** Every processed line in order, those that lost nothing included. */
  std::vector<std::int32_t> FProcessedLines;
};

/** Letters of a selection converted to another case. */
WEXO_BLOCK_RECORD(TCaseChangeUndo, u"015")
  [[nodiscard]] std::u16string UndoText() const override;
};

/** Fields aligned at a delimiter: the changed part of every changed line. Text: the changed lines'
 *  numbers, each followed by "|". */
WEXO_BLOCK_RECORD(TAlignColumnsUndo, u"017")
  [[nodiscard]] std::u16string UndoText() const override;
  std::u16string FSeparatorString;
  bool FUseTab = false;
  bool FRemoveString = false;
  bool FColMode = false;
  int FaSize = 0;
};

#undef WEXO_BLOCK_RECORD

}  // namespace wexo
