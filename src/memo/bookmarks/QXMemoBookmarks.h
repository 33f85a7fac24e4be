/** @file QXMemoBookmarks.h
 *  Bookmarks of the editor control: the ten numbered bookmarks 0 … 9 and the unnumbered line
 *  marks, both kept on the rows' attributes (`Bookmark`, `Linemark`), so that they move with
 *  their rows through every edit and come back with the rows an undo restores.
 *
 *  The control also keeps a ten-entry table of the numbers in use. Edits and undo steps may
 *  take a bookmarked row away or bring one back without telling anybody, so the table is read
 *  again from the rows once the rows have changed, before anyone is answered from it. */
#pragma once

#include <array>
#include <cstddef>

namespace wexo {

class TQXCustomMemo;

class TQXMemoBookmarks {
public:
  static constexpr int kCount = 10;
  static constexpr const char* kInvalidIndexMessage = "Invalid bookmark index";

  /** Rows whose mark a call changed (-1: none), for the caller's annotation marks. */
  struct TChangedRows {
    int Row = -1;
    int Other = -1;  // the row that gave its number up
  };

  explicit TQXMemoBookmarks(TQXCustomMemo& Memo);
  TQXMemoBookmarks(const TQXMemoBookmarks&) = delete;
  TQXMemoBookmarks& operator=(const TQXMemoBookmarks&) = delete;

  [[nodiscard]] static bool ValidNumber(int Number) noexcept { return Number >= 0 && Number < kCount; }

  /** The row's bookmark number, -1 when it has none or is no row. */
  [[nodiscard]] int GetBookmark(int Row) const;
  /** Toggles bookmark Number on the logical line of Row: the line's first row takes it (from
   *  whichever row had it) or loses it; a line mark on Row goes in any case. */
  TChangedRows SetBookmark(int Row, int Number);
  /** Whether bookmark Number is set on some row; false for numbers outside 0 … 9. */
  [[nodiscard]] bool GetBookmarkListValue(int Number) const;
  void SetBookmarkListValue(int Number, bool Value);
  [[nodiscard]] bool HasBookmarks() const;
  /** Empties the table and, unless bFlagsOnly, takes every numbered bookmark off its row. */
  void ClearBookmarks(bool bFlagsOnly);
  /** The first row carrying bookmark Number, -1 for none. */
  [[nodiscard]] int FindBookmarkRow(int Number) const;

  /** The caret to column 0 of the row of bookmark Number, every fold hiding that row and a
   *  closed fold the row heads opened first; the row comes to the middle of the view when it
   *  is not on screen. False (nothing changes) for an invalid or unset number; an invalid one
   *  is reported to the user. */
  bool GotoBookmark(int Number, bool bResetLeftCol);
  /** The caret to the next (previous) row with a bookmark or a line mark, wrapping around the
   *  document once; folds hiding that row open. False, and the caret stays, without marks. */
  bool NextBookmark();
  bool PreviousBookmark();

  /** Toggles the line mark of the caret's logical line; a numbered bookmark there goes first.
   *  Returns the row, -1 when the caret lies outside the document. */
  int SetLinemark();
  /** Takes every line mark and numbered bookmark off the rows. */
  void ClearAllMarks();

  /** Rows were inserted, deleted or replaced: the table is read again before its next use. */
  void RowsChanged() noexcept;

private:
  using TTable = std::array<bool, kCount>;

  /** The bookmarks object whose table is used: the split master's for a split slave. */
  [[nodiscard]] TQXMemoBookmarks& Owner() const;
  [[nodiscard]] TTable& Table() const;
  /** Reads the table from the rows when rows changed since it was last read. */
  void SyncTable() const;
  [[nodiscard]] int RowCount() const;
  void Modified() const;
  bool GotoMarkedRow(int From, int Step);
  void ShowRow(int Row);

  TQXCustomMemo& M;
  mutable bool FRowsChanged = false;
};

}  // namespace wexo
