/** @file QXMemoBlockTools.h
 *  The block commands of the editor: commenting and uncommenting with the comment strings of
 *  the syntax definition at the caret, indenting and unindenting the selected lines by one
 *  unit, and converting the case of the selection (also of a column block).
 *
 *  Each command works out its change as edits within logical lines, applies them in one pass
 *  and pushes one record (text/undo/BlockUndo.h) that undoes and redoes exactly those edits.
 *  Positions are logical throughout, so a wrapped line is commented or indented once, at its
 *  start, whatever row of it the selection touches. */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/undo/BlockUndo.h"

namespace wexo {

class TQXMemo;
class TQXCustomMemoStyles;

/** The case conversions (the ordinals are those the macro files store). */
enum class TCaseType : int { ctUpper = 0, ctLower = 1, ctInvert = 2, ctCapitalize = 3 };

class TQXMemoBlockTools {
public:
  explicit TQXMemoBlockTools(TQXMemo& memo) noexcept : M(memo) {}

  void ToggleCommentBlock();
  void CommentBlock(std::u16string_view Value, std::u16string_view value2);
  void UnCommentBlock(std::u16string_view Value, std::u16string_view value2);
  [[nodiscard]] bool CanUseBlockComment() const;
  /** The definition in force at column 0 of the caret's row, else the editor's own; nullptr
   *  without a syntax. */
  [[nodiscard]] const TQXCustomMemoStyles* GetCaretLineStyles() const;
  /** 1-based position of sub in str when sub starts right there (after the leading space, tab
   *  and U+00A0 run with bSkipBlanks); 0 otherwise and for an empty sub. */
  [[nodiscard]] static int PosAfterIndent(std::u16string_view sub, std::u16string_view str, bool bSkipBlanks) noexcept;

  void IndentSelectedBlock(bool bFullLines);
  void UnIndentSelectedBlock(bool bFullLines);
  void UnIndentFromCursor();

  void SelToCase(TCaseType ctype);
  /** Capitalises the words of text: the first letter after a line break or a token separator
   *  upper-cased, every other one lower-cased. */
  [[nodiscard]] std::u16string CapitalizeText(std::u16string_view text, bool& wordStart) const;

private:
  struct TSel {
    TUndoPos Start;
    TUndoPos End;
    [[nodiscard]] bool Empty() const noexcept { return Start == End; }
  };
  /** The ordered selection in logical positions (the caret twice without one). */
  [[nodiscard]] TSel Selection() const;
  /** Selects start .. end (logical), or places the caret at end when they are equal. */
  void Select(TUndoPos start, TUndoPos end);
  [[nodiscard]] std::u16string_view LineText(int line, std::u16string& scratch) const;
  [[nodiscard]] int LineCount() const;
  /** A compare-mode placeholder line takes no edit. */
  [[nodiscard]] bool Enabled(int line) const;
  /** The strings the commands choose themselves; bWiden widens the selection to whole lines
   *  where the definition asks for it. False when there are none. */
  bool ChooseStrings(const TQXCustomMemoStyles& d, bool bToggle, bool bWiden, std::u16string& start, std::u16string& end);
  /** Applies the record's edits, steps the edited lines' history, places the selection and
   *  pushes the record; nothing without edits. */
  bool Commit(std::unique_ptr<TBlockEditUndo> record, TSel before, TUndoPos startAfter, TUndoPos endAfter);

  TQXMemo& M;
};

}  // namespace wexo
