/** @file QXMemoWrap.h
 *  Word wrap of the editor control: re-cutting a changed range of logical lines into rows, the
 *  whole-document wrap and unwrap passes, and switching wrap on and off. The cuts themselves
 *  (column, forced, binary and pixel wrap with the break search) are the line store's, so that
 *  loading and editing cut alike.
 *
 *  Caret and selection survive every pass as logical positions (line, column), which no re-cut
 *  changes. A pass never touches the undo list or the change marks: wrapping is not an edit. */
#pragma once

#include <cstdint>
#include <functional>

namespace wexo {

class TQXCustomMemo;

class TQXMemoWrap {
public:
  /** Called during whole-document passes with the share done, 0 .. 100. */
  using TProgress = std::function<void(int percent)>;

  explicit TQXMemoWrap(TQXCustomMemo& memo) noexcept : FMemo(memo) {}

  /** Re-cuts the logical line holding `row`; the change of its row count. `edited` (when not
   *  below the line's head) is the first row whose text changed: with fixed-width rows the rows
   *  before the one above it cannot change and are left alone; `editedLast` the last one (such
   *  rows after it keep their cut: the re-cut stops at the first edge it need not move). */
  int WrapRange(int row, bool bAllowHardWrap, int edited = -1, int editedLast = -1);
  /** Cuts a soft-wrapped line again in parts after the width changed: about `rows` rows from
   *  row `row` on (TQXMemoStrings::RecutRowsAhead), caret and selection kept on their
   *  characters. `next`: the row after the new ones. The change of the row count. */
  int RecutRowsAhead(int row, int rows, int& next);
  /** Re-cuts the logical lines of rows from .. last (bWrapAll: every line, in one pass). */
  void InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll);
  void WrapAll(bool bRepaint);
  void DoWrap(bool bRepaint);
  /** The whole document again after a change of width, font or margin. */
  void RefreshWrap();
  /** Every logical line back to one row. */
  void UnWrap(bool bRepaint);
  /** The WordWrap property: re-wraps or unwraps; the document's text and modified state and the
   *  caret's character stay. */
  void SetWordWrap(bool Value);

  void SetProgress(TProgress Value) { FProgress = std::move(Value); }
  /** Documents of more code units than this are wrapped in steps when wrap is switched on
   *  (TQXMemoRewrap): the rows in view at once, the rest while the window serves input. */
  static constexpr std::int64_t kSteppedWrapUnits = 4 * 1024 * 1024;
  void SetSteppedWrapUnits(std::int64_t units) noexcept { FSteppedWrapUnits = units; }

private:
  class TPassScope;

  /** Rows cut to a fixed width (forced wrap, binary mode): a row's cut depends only on where it
   *  starts. */
  [[nodiscard]] bool FixedRows() const;
  /** An edit of row `edited` may have changed the indent that narrows the rows of the line. */
  [[nodiscard]] bool IndentMayMove(int head, int edited) const;
  /** Hard wrap turns the row boundaries of an edited line into line breaks. */
  [[nodiscard]] bool HardWrapApplies(bool bAllowHardWrap) const;
  /** Breaks the line at row's boundaries as one ordinary edit; the rows added. */
  int HardWrapLine(int row);
  /** Re-cuts the whole store, keeping caret and selection on their characters. */
  void Recut(bool bUnwrap);
  void Report(int linesDone, int rowsBefore, int rowsTotal);

  TQXCustomMemo& FMemo;
  TProgress FProgress;
  std::int64_t FSteppedWrapUnits = kSteppedWrapUnits;
  int FLastPercent = -1;
  // The first row whose text the last WrapRange changed (rows above it kept their cut).
  int FFirstRecut = 0;
  // Whether the last WrapRange changed a row (fixed rows that kept their edges change none).
  bool FRowsMoved = true;
  // The head of the first line a range re-wrap cuts (-1 outside one), and whether the edit
  // changed that head row.
  int FRangeHead = -1;
  bool FRangeEditedAtHead = false;
};

}  // namespace wexo
