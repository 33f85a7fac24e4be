/** @file QXMemoFolding.h
 *  Folding of the editor control: opening and closing syntax nodes, selection folds and regions
 *  on the rows' attributes, the fold tests other units ask, the click on a collapsed mark, the
 *  fade of the gutter's fold marks, the commit of the worker's fold data with the remembered
 *  folds of a reopened document, and the hint that previews a closed fold's rows.
 *
 *  The fold state lives only in the row attributes: a head carries the closed flag, the rows of
 *  its body are Hidden. A head and its end are paired by equal ids, never by position. */
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "memo/control/QXMemoTypes.h"

namespace wexo {

class TQXCustomMemo;
class TAttribute;

/** The remembered folds of a document as the host keeps them: closed nodes and closed regions
 *  as "row|row|", selection folds as "head:flag:end|" (flag 1 closed, 0 open). */
struct TFoldRestoreStrings {
  std::u16string FoldLines;
  std::u16string SelFoldLines;
  std::u16string RegionLines;
};

/** One selection fold read back from its string. */
struct TSelFoldEntry {
  int Head = 0;
  bool Closed = false;
  int End = 0;
  bool operator==(const TSelFoldEntry&) const = default;
};

/** The rows of a "row|row|" list; pieces that are not decimal numbers are skipped. */
[[nodiscard]] std::vector<int> ParseFoldRowList(std::u16string_view s);
/** Selection folds: whole "head:flag:end|" entries, and also nested folds written as their
 *  pieces in row order ("2:1:5:0:8|10|": the inner fold 5..8 inside 2..10), an end closing the
 *  latest open head. Malformed pieces are skipped. */
[[nodiscard]] std::vector<TSelFoldEntry> ParseSelFoldList(std::u16string_view s);
/** Bookmarks of a "row=number|" list, number 0 … 9; other entries are skipped. */
[[nodiscard]] std::vector<std::pair<int, int>> ParseBookmarkList(std::u16string_view s);

/** The preview of a closed fold's hidden rows: a small borderless window that never takes the
 *  focus. */
class TQXFoldHintWindow : public QWidget {
public:
  explicit TQXFoldHintWindow(QWidget* Owner);
  std::vector<std::u16string> Lines;
  TColor ColorBk = colors::clWhite;
  TColor ColorText = colors::clBlack;
  TColor ColorBorder = colors::clGray;
  /** The row whose fold it shows, -1 when none. */
  int Row = -1;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TQXMemoFolding {
public:
  explicit TQXMemoFolding(TQXCustomMemo& Memo);
  ~TQXMemoFolding();
  TQXMemoFolding(const TQXMemoFolding&) = delete;
  TQXMemoFolding& operator=(const TQXMemoFolding&) = delete;

  /** AllowNodes and the cached RegionNodes: without them nothing opens or closes. */
  [[nodiscard]] bool FoldingOn() const;
  /** Whether the loaded syntax (or, without one, the document's selection folds) folds. */
  [[nodiscard]] bool ComputeRegionNodes() const;
  void CheckForNodes(int nStart);

  // Finding blocks.
  [[nodiscard]] int GetNodeEndFromTopLine(int from, bool bWrap);
  [[nodiscard]] int GetNodeTopFromEndLine(int from) const;
  [[nodiscard]] int FindNodeTop(int line, int kind) const;
  [[nodiscard]] bool RangeHasNodes(int first, int last) const;
  [[nodiscard]] bool IsClosedNode(int line) const;
  [[nodiscard]] bool IsClosedRegion(int line) const;

  // Opening and closing.
  void ToggleNode(int line, bool bNoScrollUpdate, bool bOpenAll);
  void ToggleRegion(int line, bool bNoScrollUpdate, bool bOpenAll);
  void OpenNode(int line, bool bOpen, bool bInvalidate, bool bNoScrollUpdate);
  void OpenRegion(int line, bool bOpen, bool bInvalidate);
  void OpenAllNodes(bool bSilent, bool bResetNodeData);
  void OpenNearestNode(int cy, bool bSilent);
  void OpenNearestRegion(int cy, bool bSilent);
  void OpenNodesInRange(int first, int last);
  void OpenNodesOnHiddenLine(int line);
  void CloseAllNodes();
  void CloseAllNestedNodes();
  void CloseNearestNode();
  void CloseNearestRegion();
  void CloseNestedNodes(int Start);
  void CloseNestedRegions(int Start);
  /** An edit inserted, removed or rearranged rows: rows first .. last (as they are now) are
   *  where the fold state may have broken. Kept until the edit's LinesChanged repairs them. */
  void NoteEditedRows(int first, int last);
  /** After an edit: around the rows noted since the last call and the caret, a closed block
   *  whose body an edit made show a row opens, a closed flag left on a row that no longer heads
   *  a block goes, rows hidden by no closed block show, and the caret never stays on a hidden
   *  row. Costs the rows repaired, not the document. */
  void KeepFoldsWholeAfterEdit();
  /** Hidden rows become exactly the bodies of the closed blocks (see UpdateFoldData). */
  void Normalise();

  // Commands of the editor's menus and keys.
  /** The selected rows become a selection fold, folded, with the caret on its head; nothing
   *  when they span one row, or when either end row already ends or heads a selection fold, or
   *  the new fold would cross one. A selection ending at column 0 ends on the row above. */
  bool acnAddSelectionFold();
  /** Removes the innermost selection fold around the caret row, showing its rows. */
  bool acnRemoveSelectionFold();
  /** Folds the blocks nested in the innermost node or region around the caret row. */
  void acnCloseCurrentNestedNodes();
  /** Folds the regions nested in the region around the caret row. */
  void acnCloseCurrentNestedRegions();
  /** The caret to the next (previous) shown row that heads a node, selection fold or region;
   *  false, and the caret stays, when there is none. */
  bool acnFindNextNode();
  bool acnFindPreviousNode();

  // Mouse, highlight and fade.
  [[nodiscard]] bool ClickCollapsedMark(QPoint Point);
  [[nodiscard]] bool CheckFoldHighlight();
  void InvalidateAnnotationNodes();
  void SetFoldNodesVisible(bool Value);
  void FoldNodeFadeTimerTick();
  /** The pointer moves without a button: the fold marks fade in or out as it enters or leaves
   *  the gutter, and a fold mark of a closed block shows its hint. */
  void MouseHover(int X, int Y);

  // Restore and hint.
  void UpdateFoldData(bool bRedraw);
  /** The copy of a finished scan into the live fold fields, for rows [from, to) only (closed
   *  flags and hidden rows stay; FinishFoldUpdate fits them to the new structure); returns the
   *  row it reached. The worker commits a huge document in such slices, then calls
   *  FinishFoldUpdate. */
  int CommitScannedRows(int from, int to);
  /** What follows the copy: remembered folds and marks restored, the view redrawn. */
  void FinishFoldUpdate(bool bRedraw);
  [[nodiscard]] TFoldRestoreStrings CollectRestoreStrings();
  void ShowFoldHint(int row);
  /** The gutter strip's hint: the language-server diagnostics that start on the row. */
  void ShowDiagnosticHint(int row);
  /** Colours, places under the row and shows the hint window with its lines. */
  void PlaceRowHint(TQXFoldHintWindow& hint, int row);
  void HideFoldHint();
  [[nodiscard]] TQXFoldHintWindow* FoldHint() const noexcept { return FHint.get(); }

private:
  class TEndIndexScope;
  friend class TEndIndexScope;

  [[nodiscard]] int Count() const;
  [[nodiscard]] const TAttribute& Attr(int row) const;
  [[nodiscard]] TAttribute* MutAttr(int row);
  [[nodiscard]] bool Hidden(int row) const;
  void SetHidden(int row, bool value);
  /** The first row below `from` that ends the block with `id`; -1 when none. */
  [[nodiscard]] int FindEndRow(int from, int id, bool bSelFold);
  [[nodiscard]] int WrapEnd(int row) const;
  /** Shows or hides a block's body: opening keeps closed blocks inside closed unless
   *  bOpenAll; bOpenAll also clears every closed flag inside. */
  void ApplyBlock(int line, int e, bool bClosed, bool bOpenAll);
  /** What a toggle does once the head's flag is set: the rows, the scroll range and the caret. */
  void FinishToggle(int line, int end, bool closed, bool bNoScrollUpdate, bool bOpenAll, bool bReclampTop);
  /** The scroll bar and the top row after a fold change; the top never stays on a hidden row. */
  void ReRange(bool bReclampTop);
  /** Moves the caret off a hidden row to the visible row above it. */
  void KeepCaretVisible();
  /** Clears closed flags on a row that heads no block of their kind; true when it did. */
  static bool ClearStaleClosedFlags(TAttribute& a);
  /** Makes hidden rows exactly the bodies of closed blocks from the shown row at or above
   *  `first` down to the first shown row below `last` that needed nothing; true when a row
   *  or flag changed. */
  bool RepairRows(int first, int last);
  /** Sets one block open or closed without re-ranging; nested blocks are reset to open. */
  bool SetBlockState(int line, bool bOpen, bool bRegion);
  [[nodiscard]] int NewSelFoldId(std::unordered_set<int>& used);
  /** Whether a row heads a block the fold commands can fold. */
  [[nodiscard]] bool OpensBlock(int row) const;
  /** The innermost block head around `y` of the kind (FindNodeTop's kinds), -1 when none. */
  [[nodiscard]] int EnclosingHead(int y, int kind);
  /** Unhidden rows r with a <= r <= b. */
  [[nodiscard]] int VisibleRowsIn(int a, int b) const;

  TQXCustomMemo& M;
  std::unique_ptr<TQXFoldHintWindow> FHint;
  bool FPointerInGutter = false;
  int FNextSelFoldId = 1;
  /** While a walk over many heads runs: the rows that may end each id, in order. */
  struct TEndIndex {
    std::unordered_map<int, std::vector<int>> Nodes;
    std::unordered_map<int, std::vector<int>> SelFolds;
  };
  std::unique_ptr<TEndIndex> FEndIndex;
  /** Rows edited since the last repair: the first, and how many rows follow the last (a count
   *  from the end stays right while rows above it come and go). */
  int FEditFirst = -1;
  int FEditRowsAfter = 0;
};

}  // namespace wexo
