/** @file QXMemoUndo.h
 *  The editor as its undo list sees it: the adapter that owns the editor's own undo list and
 *  carries out the records' replays on the editor's line store, caret and selection.
 *
 *  The document calls are also the only way the editing primitives change text, so that what a
 *  record replays is exactly what the edit did. During a replay (ChangeHistoryUndo/Redo set)
 *  they step the change history of the row whose attribute they keep; rows they create take the
 *  recorded state as it stands. Outside a replay the primitives step the change history
 *  themselves, once per stored record. */
#pragma once

#include <climits>
#include <memory>
#include <string_view>

#include "text/undo/QXUndo.h"
#include "text/undo/UndoEditor.h"

namespace wexo {

class TQXCustomMemo;
class TQXMemoStrings;

class TQXMemoUndo final : public IUndoEditor {
public:
  explicit TQXMemoUndo(TQXCustomMemo& memo);
  ~TQXMemoUndo() override;

  [[nodiscard]] TQXUndoList& List() noexcept { return *FList; }
  [[nodiscard]] const TQXUndoList& List() const noexcept { return *FList; }
  /** The editor this adapter serves (records that change more than text reach it here). */
  [[nodiscard]] TQXCustomMemo& Memo() const noexcept { return FMemo; }
  /** Undo or redo crossed a hex-editing boundary: the host hears of it (hexview/QXHexEditPhase.cpp). */
  void UndoHexEditChange(bool bBegin) override;

  /** Rows hold wrapped lines (continuation rows): positions must be converted. */
  [[nodiscard]] bool Wrapping() const;
  /** A row position as the records keep it (logical) and back. */
  [[nodiscard]] TUndoPos LogicalPos(TUndoPos row) const;
  [[nodiscard]] TUndoPos RowPos(TUndoPos logical) const;
  /** The editing primitives' own changes, in rows: a position at a wrap boundary stays on the
   *  row the caret is on (a logical position could stand for either row). */
  void InsertRowText(TUndoPos row, const TUndoText& text);
  TUndoText DeleteRowRange(TUndoPos from, TUndoPos to);
  /** The first row of a logical line (the row count for the line after the last). */
  [[nodiscard]] int HeadRow(int line) const;

  /** The break kind a new row takes: the document's main kind. */
  [[nodiscard]] TLineBreak NewRowBreak(int nearRow) const;

  // ---- IUndoEditor ---------------------------------------------------------------------------
  [[nodiscard]] int UndoLineCount() const override;
  [[nodiscard]] int UndoLineLength(int line) const override;
  void InsertUndoText(TUndoPos at, const TUndoText& text) override;
  TUndoText DeleteUndoRange(TUndoPos from, TUndoPos to) override;
  bool TakeUndoRange(TUndoPos from, TUndoPos to, TUndoText& expected) override;
  void InsertUndoLines(int line, const TUndoLines& lines) override;
  TUndoLines DeleteUndoLines(int line, int count) override;
  [[nodiscard]] std::u16string_view UndoLineView(int line, std::u16string& scratch) const override;
  void PutUndoLine(int line, std::u16string_view chars) override;
  void ReserveUndoLine(TUndoPos at, std::size_t units) override;
  [[nodiscard]] TUndoLineMarks UndoLineMarks(int line) const override;
  void SetUndoLineMarks(int line, const TUndoLineMarks& marks) override;
  // Rows moved whole by the sort and line-tool records.
  [[nodiscard]] TQXMemoStrings* UndoRowStore() override;
  [[nodiscard]] bool UndoRowsWrapped() const override { return Wrapping(); }
  [[nodiscard]] int UndoHeadRow(int line) const override { return HeadRow(line); }
  void UndoRowsRearranged(int first, int last) override;
  void UndoRowsReplaced(int first, int last) override;
  void UndoLinesReplacing() override;
  void UndoLinesReplaced(int line, int oldCount, int count) override;
  [[nodiscard]] TUndoPos CaretPos() const override;
  [[nodiscard]] TUndoPos CaretRowPos() const override;
  void SetTextCursor(TUndoPos pos, bool bDisplayColumn) override;
  void SetUndoSelection(TUndoPos start, TUndoPos end, bool bDisplayColumns) override;
  void ClearSelection(bool bRepaint) override;
  void Repaint() override;
  [[nodiscard]] bool AutoIndent() const override;
  void SetAutoIndent(bool value) override;
  void SetChangeHistoryUndo(bool value) override;
  void SetChangeHistoryRedo(bool value) override;
  void BeginUndoStep() override;
  void EndUndoStep() override;
  void UndoChange() override;
  [[nodiscard]] bool IsDestroying() const override;
  [[nodiscard]] bool TextDiffMode() const override;
  [[nodiscard]] bool IsLineHidden(int line) const override;
  void OpenNodesOnHiddenLine(int line) override;
  void ShowUndoMessage(std::u16string_view text) override;
  [[nodiscard]] std::u16string ReadLanguageValue(std::u16string_view Section, std::u16string_view Key,
                                                 std::u16string_view Default) const override;
  void ClearAndSetModified(bool bClear, bool bOnlyIfModified) override;
  // Multi-caret groups put their carets back (memo/carets).
  void RestoreUndoCursors(const std::vector<TMultiCursorPos>& carets) override;
  void SetMultiEditMode(bool value) override;
  // The active snippet clip of the editor.
  [[nodiscard]] int ClipTabs() const override;
  [[nodiscard]] int ClipTabIndex() const override;
  void ExitExpandClip() override;

  /** The other editor of a comparison: the compare records set its rows' marks too. */
  void SetDiffPartner(TQXCustomMemo* partner) noexcept { FDiffPartner = partner; }
  void SetUndoPartnerDiffKind(int row, int kind) override;

private:
  /** An active clip follows text inserted at logical position `at`. */
  void ClipInserted(TUndoPos at, const TUndoText& text);
  [[nodiscard]] bool Replaying() const;
  void StepHistory(int row);
  /** Row's text changed: the lexer states stored from the row above on are dropped. */
  void TextChangedAt(int row);
  /** Rows first .. last (as they are now) hold text a replay changed: their logical lines are
   *  cut again when the replay ends. */
  void RowsToRewrap(int first, int last);

  TQXCustomMemo& FMemo;
  TQXCustomMemo* FDiffPartner = nullptr;
  std::unique_ptr<TQXUndoList> FList;
  int FStepDepth = 0;
  bool FStepWasHalted = false;
  int FStepFirstRow = INT_MAX;  // first row a replay changed, while it runs
  // The rows a replay changed, to be cut again at its end: the first, and how many rows follow
  // the last (a count from the end stays right while rows above it come and go).
  int FRewrapFirst = INT_MAX;
  int FRewrapRowsAfter = INT_MAX;
  // Set while line runs report their lines themselves.
  bool FLinesReported = false;
};

}  // namespace wexo
