/** @file QXMemoColumn.h
 *  Column mode of the editor control: the rectangular block between two display columns over a
 *  run of rows, the conversions between character indexes and display columns, and the three
 *  primitives that read, delete and write the block (each edit one undo step).
 *
 *  Display columns count a tab to the next multiple of TabSize and every other UTF-16 unit, and
 *  every position past a row's end, as one column. A block edge that falls between the halves of
 *  a surrogate pair is moved off it, so no edit leaves half a character behind. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wexo {

class TQXCustomMemo;
class TColumnEdit;

class TQXMemoColumn {
public:
  explicit TQXMemoColumn(TQXCustomMemo& memo) noexcept : FMemo(memo) {}

  /** The ColumnMode setter: the change event, the fixed-cell metrics, the view, the split
   *  partner. */
  void SetColumnMode(bool Value);

  [[nodiscard]] int FromRealCursorPos(int x, int line) const;
  [[nodiscard]] int ToRealCursorPos(int vx, int line) const;
  [[nodiscard]] int ToRealCursorPos(int vx, std::u16string_view sv) const;
  [[nodiscard]] int ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen) const;
  /** W with the tabs of its leading blanks (space, tab, U+00A0) expanded to spaces. */
  [[nodiscard]] std::u16string StringToVisual(std::u16string_view W) const;
  /** 1 + the number of CR LF pairs. */
  [[nodiscard]] static int CountLines(std::u16string_view text);

  /** Collapses the block to a zero-width column vx over rows line1 .. line2, caret on line2. */
  void SetColumnCaret(int vx, int line1, int line2);
  [[nodiscard]] std::u16string GetColumnSelText() const;
  /** Each row's characters from 1-based AStartX, AStringLen long (never padded), then CR. */
  [[nodiscard]] std::u16string GetColLineText(int AStartX, int AStartY, int AEndY, int AStringLen) const;
  void DeleteColSelection(bool bRepaint, bool bUndo, bool bDelChar, bool bBackSpace);
  void SetColSelText(std::u16string_view AValue, bool bAllColumns, bool bUndo, bool bSelect, bool bPaste,
                     bool bDropMoveText);
  [[nodiscard]] bool HasBlock() const;

private:
  /** The block: display columns Left <= Right, rows Top .. Bottom (not clamped). */
  struct TBlock {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
  };
  enum class TDeleteKind { Block, Delete, Backspace };

  [[nodiscard]] TBlock CurrentBlock() const;
  /** Whether the editor takes column edits now. */
  [[nodiscard]] bool CanEditColumns() const;
  /** Takes each row's part of the block out (rows Top .. Bottom, already clamped), recording the
   *  pieces in `edit`, the deletion text in `buffer` and, in removedAt (by row from Top), where
   *  each row's piece began; returns the new caret column (the
   *  largest display column of a Backspace's removed characters, else the block's left). */
  int RemoveBlock(const TBlock& block, TDeleteKind kind, bool bHistory, TColumnEdit& edit, std::u16string& buffer,
                  std::vector<int>* removedAt);

  /** The tab of row that display column vx falls strictly inside becomes spaces (recorded). */
  void SplitTabAt(int row, int vx, TColumnEdit& edit);

  TQXCustomMemo& FMemo;
};

}  // namespace wexo
