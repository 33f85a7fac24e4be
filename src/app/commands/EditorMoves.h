/** @file EditorMoves.h
 *  The caret and selection commands of the action list, built on the editor's own moves (the
 *  ones its keys use), so that a menu item does what its key does in the editor. */
#pragma once

namespace wexo {
class TQXMemo;
}  // namespace wexo

namespace wexo::app {

struct TCommandArgs;

/** Where a caret command goes; with `select` the selection is extended instead of dropped. */
enum class TCaretMove { LineStart, LineEnd, DocumentStart, DocumentEnd, NextWord, PreviousWord };

void MoveCaret(TQXMemo& memo, TCaretMove move, bool select, const TCommandArgs& args);
/** Selects the word at the caret with the delimiters a double click uses (the word right of the
 *  caret, else the one left of it; a lone delimiter selects itself). */
void SelectWordAtCaret(TQXMemo& memo);
/** Selects the caret's row with its line break. */
void SelectCaretRow(TQXMemo& memo);
/** Switches between insert and overwrite, as the Insert key does. */
void ToggleInsertMode(TQXMemo& memo);

}  // namespace wexo::app
