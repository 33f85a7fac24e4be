/** @file QXMemoLineTools.h
 *  The whole-line commands of the editor: join, split, move and duplicate lines, and the
 *  line-set commands that delete blank, duplicate, bookmarked and trailing empty lines or
 *  compress runs of blank lines.
 *
 *  Each command works out its change as runs of whole logical lines, applies them to the line
 *  store in one pass (the worker halted), pushes one record that holds the rows it took out, and
 *  refreshes the editor once. Lines are logical lines throughout: a wrapped line is moved,
 *  compared and deleted with all of its rows. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/LineToolsUndo.h"

namespace wexo {

class TQXMemo;
class TQXCustomMemo;

namespace linetools {
/** Opens the folds over rows first .. last and the closed ones that start there: rows moved out
 *  of a closed fold, or into one, would be left hidden by no fold or shown inside one. */
void OpenFoldsOver(TQXCustomMemo& memo, int first, int last);
}  // namespace linetools

class TQXMemoLineTools {
public:
  explicit TQXMemoLineTools(TQXMemo& memo) noexcept : M(memo) {}

  void JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                 bool bRemoveLeadingSpacesFromFirstLine);
  void SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap);
  /** Hard wrap at a margin of nRightMargin cells, measured as the rows are painted. */
  void SplitLines(bool bAll, int nRightMargin, bool bIndentWrap);
  /** Every line of the document broken where soft wrap would cut it, as one undo step (hard
   *  wrap turned on for a whole document). */
  void HardWrapAll();
  void MoveLines(bool bUp);
  void DuplicateLineTimes(int nr);
  void DuplicateCurrentLine();
  void DeleteBlankLines(int nFrom, int nTo);
  void CompressLines(bool bPreserveOneBlankLine);
  void DeleteDuplicateLines(int nFrom, int nTo);
  void DeleteTrailingBlankLines(bool bKeepOne);
  void BookmarkDuplicatedLines();
  void DeleteBookmarkedLines();

  /** The commands' guard: read-only, compare mode or hex view. */
  [[nodiscard]] bool Blocked() const;

private:
  /** Logical line of a row, head row of a logical line, and the count of logical lines. */
  [[nodiscard]] int LineOfRow(int row) const;
  [[nodiscard]] int HeadRow(int line) const;
  [[nodiscard]] int LineCount() const;
  /** The characters of logical line `line` (a view of the store or of scratch). */
  [[nodiscard]] std::u16string_view LineText(int line, std::u16string& scratch) const;
  /** The logical lines of the selection's rows (the caret's line without one). */
  void SelectedLines(int& first, int& last) const;
  /** The lines for the blank and duplicate commands: nFrom .. nTo as rows, else the selection's
   *  rows when it spans rows, else the whole document. */
  void CommandLines(int nFrom, int nTo, int& first, int& last, bool& fromSelection) const;
  /** The rows of logical lines first .. last in loose form (copies), in order. */
  [[nodiscard]] std::vector<TQXMemoStrings::TLooseRow> CopyLines(int first, int last) const;
  /** Opens the closed folds that hold rows the runs replace or the place they insert at. */
  void OpenFoldsAt(std::vector<TLineRun>& runs);
  /** Applies runs (logical lines of the document now) and returns them as the record keeps them. */
  std::vector<TLineRun> Apply(std::vector<TLineRun> runs);
  /** Deletion runs for the logical lines flagged in `remove` (index: line - first). */
  [[nodiscard]] static std::vector<TLineRun> DeletionRuns(int first, const std::vector<char>& remove);
  /** Join Lines without trimming on rows that are lines: each group's row written once in
   *  place, the record keeping the rows' skeletons; false when the join needs the ordinary way. */
  bool JoinInPlace(int first, int last, bool bNoSpace, bool bSkipBlankLines, bool bAll, bool hadSelection, int caretLine,
                   int caretCol, TUndoPos before, TUndoPos selStart, TUndoPos selEnd);
  /** The hard split: fitOf tells how many leading units of a row fit the margin. */
  void Split(bool bAll, bool bIndentWrap, const std::function<int(std::u16string_view)>& fitOf);
  void PushSplit(std::vector<TLineRun> runs, std::u16string splitList, TUndoPos before, int first, int lastLine,
                 bool indentWrap, const TUndoPos* caretAfter = nullptr);
  /** Pushes the record, sets its data and refreshes; rows first .. last hold new text. */
  void Finish(std::unique_ptr<TLineRunsUndo> record, TUndoPos before, int firstChangedRow);

  TQXMemo& M;
};

}  // namespace wexo
