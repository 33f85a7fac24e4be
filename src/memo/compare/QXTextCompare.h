/** @file QXTextCompare.h
 *  The compare mode of two editors: the left holds the old text, the right the new one. Entering
 *  compares their rows (CRC-32 line hashes confirmed by text, a minimal line diff), marks each
 *  row added, deleted or modified and puts empty placeholder rows where a side lacks a line, so
 *  that corresponding lines stand on the same row. Placeholders are never saved (the store
 *  writes enabled rows only) and are removed when the mode ends; an edit made meanwhile is
 *  undone in one step after it (the snapshot taken on entering).
 *
 *  Rows are compared as they are: the editors should not wrap while compared. */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/diff/LineDiff.h"

namespace wexo {

class TQXMemo;
class TQXMemoStrings;
class TDiffModeUndo;

class TQXTextCompare {
public:
  TQXTextCompare(TQXMemo& left, TQXMemo& right);
  ~TQXTextCompare();
  TQXTextCompare(const TQXTextCompare&) = delete;
  TQXTextCompare& operator=(const TQXTextCompare&) = delete;

  /** Compares the two documents and enters the mode (again, after leaving it first). */
  void Enter(const diff::TDiffOptions& options = {});
  /** Removes the placeholders and marks, leaves the mode; with changes made meanwhile, one undo
   *  step in each editor gives back its text from before entering. */
  void Leave();
  [[nodiscard]] bool Active() const noexcept { return FActive; }

  /** The line hash of every row, in row order. */
  static void FillHashList(const TQXMemoStrings& store, std::vector<std::uint32_t>& hashList, bool bIgnoreCase,
                           bool bIgnoreBlanks);
  /** Both rows exist, and hold the same non-empty text. */
  [[nodiscard]] static bool CompareLines(const TQXMemoStrings& store, int line1, int line2);

  // Navigation in `memo` (either editor); the other moves along. False when nothing was found.
  bool FindFirstDiff(TQXMemo& memo);
  bool FindLastDiff(TQXMemo& memo);
  bool FindNextDiff(TQXMemo& memo);
  bool FindPreviousDiff(TQXMemo& memo);
  [[nodiscard]] bool IsDiffLineAtCursor(const TQXMemo& memo) const;

  /** Copies the difference at `memo`'s caret (the caret row, or its whole run) to the other
   *  editor, as one undo step of that editor (which restores both sides' marks). */
  void CopyDiffLinesToMemo(TQXMemo& memo, bool bOnlyCurrentLine);
  void CopyDiffLineToMemo(TQXMemo& memo) { CopyDiffLinesToMemo(memo, true); }

  /** The report seen from `memo`: the annotated form, or the Unix normal form with `memo` as the
   *  new text. Empty outside the mode. */
  [[nodiscard]] std::u16string GetDiffLines(const TQXMemo& memo, bool bUnixDiffFile) const;

private:
  [[nodiscard]] TQXMemo& Other(const TQXMemo& memo) const;
  void Apply(TQXMemo& memo, const std::vector<diff::TChangeKind>& records, bool bLeft);
  void Clear(TQXMemo& memo);
  void MoveBoth(TQXMemo& memo, int row);

  TQXMemo& FLeft;
  TQXMemo& FRight;
  bool FActive = false;
  std::unique_ptr<TDiffModeUndo> FLeftSnapshot;
  std::unique_ptr<TDiffModeUndo> FRightSnapshot;
  bool FLeftModifiedAtEntry = false;
  bool FRightModifiedAtEntry = false;
};

}  // namespace wexo
