/** @file UndoEditor.h
 *  The editor as its undo list and undo records see it (IUndoEditor). The editor control
 *  implements it through a small adapter; the records replay only through these calls, so the
 *  undo engine stays free of widgets and is tested over the bare line store.
 *
 *  Positions are logical (TUndoPos): the adapter converts them to rows (GetWrappedPos) when it
 *  applies them. The four document calls change text literally: no tab expansion, no
 *  auto-indent, no smart backspace, no interpretation of characters (a CR held as a character
 *  stays one character); line breaks come and go only as TUndoText breaks. The adapter does in
 *  them what every change of the document does in the editor: change-history steps for the rows
 *  it touches (ChangeLineHistory, which reads the ChangeHistoryUndo/Redo flags the records set),
 *  re-wrapping, styles dropped from the first changed row, the hex-view count (TotalHexCount),
 *  fold and worker requests, repaint, language-server reports. They push no undo record.
 *
 *  Rows and their marks: DeleteUndoRange keeps the attribute of the row at `from` and returns the
 *  states of the rows it removes (one per break); InsertUndoText keeps the attribute of the row
 *  at `at` and gives every row it creates the state recorded with its break. An edit that moves
 *  a row's marks along with its text (Enter at column 0) is recorded by the editor as the
 *  insertion of a break at the end of the line above, so that undo and redo keep the marks with
 *  their text. */
#pragma once

#include <utility>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/UndoText.h"

namespace wexo {

class TQXMemoStrings;

/** One caret of a multi-caret edit: row and column, the goal column of vertical moves, its
 *  selection and whether it selects. */
struct TMultiCursorPos {
  std::int32_t aCurY = 0;
  std::int32_t aCurX = 0;
  std::int32_t aOldCurXPos = 0;
  std::int32_t aSelStartX = 0;
  std::int32_t aSelStartY = 0;
  std::int32_t aSelEndX = 0;
  std::int32_t aSelEndY = 0;
  bool aSelectMode = false;
  friend bool operator==(const TMultiCursorPos&, const TMultiCursorPos&) = default;
};

/** The change marks of a logical line (those of its first row), as a whole-document record
 *  takes them and puts them back. */
struct TUndoLineMarks {
  std::int32_t ChangeHistory = 0;
  bool ChangeSaved = false;
  friend bool operator==(const TUndoLineMarks&, const TUndoLineMarks&) = default;
};

class IUndoEditor {
public:
  IUndoEditor() = default;
  IUndoEditor(const IUndoEditor&) = delete;
  IUndoEditor& operator=(const IUndoEditor&) = delete;
  virtual ~IUndoEditor() = default;

  // ---- The document, in logical lines ----------------------------------------------------
  /** Logical lines (at least 1). */
  [[nodiscard]] virtual int UndoLineCount() const = 0;
  /** Length of a logical line in UTF-16 units; 0 outside. */
  [[nodiscard]] virtual int UndoLineLength(int line) const = 0;
  /** Puts text in at `at` (which lies in the document), literally; the text then ends at
   *  text.EndFrom(at). */
  virtual void InsertUndoText(TUndoPos at, const TUndoText& text) = 0;
  /** Takes out [from, to) (both in the document, from ≤ to) and returns what it took. */
  virtual TUndoText DeleteUndoRange(TUndoPos from, TUndoPos to) = 0;
  /** DeleteUndoRange of a range that must hold `expected` (its characters and break kinds):
   *  false, with nothing changed, when it does not; otherwise `expected` has become the taken
   *  text (the rows' states in its breaks). A large record's text is taken out in its own
   *  storage instead of a fresh copy. */
  virtual bool TakeUndoRange(TUndoPos from, TUndoPos to, TUndoText& expected) {
    TUndoText taken = DeleteUndoRange(from, to);
    if (!taken.SameContent(expected)) {
      InsertUndoText(from, taken);
      return false;
    }
    expected = std::move(taken);
    return true;
  }
  /** Inserts whole lines before `line` (UndoLineCount(): after the last line), each with its
   *  recorded state; the break that followed the last inserted line is that of the line that now
   *  follows it (unchanged). */
  virtual void InsertUndoLines(int line, const TUndoLines& lines) = 0;
  /** Takes out count whole lines from `line` with their states; never every line. */
  virtual TUndoLines DeleteUndoLines(int line, int count) = 0;

  // ---- Line-wise access for whole-document records (replace-all) ---------------------------
  /** The characters of logical line `line` (a wrapped line's rows joined): a view of the
   *  document or of `scratch`, valid until the next change; empty outside. An editor without
   *  this access gives nothing, and such records refuse to replay on it. */
  [[nodiscard]] virtual std::u16string_view UndoLineView(int line, std::u16string& scratch) const {
    static_cast<void>(line);
    scratch.clear();
    return {};
  }
  /** Replaces the characters of logical line `line` (the break after it stays), literally, with
   *  no change-history step. */
  virtual void PutUndoLine(int line, std::u16string_view chars) {
    DeleteUndoRange({0, line}, {UndoLineLength(line), line});
    InsertUndoText({0, line}, TUndoText(std::u16string(chars)));
  }
  /** A hint: logical line at.Y is about to grow, from column at.X on, to about `units` units in
   *  all, a part at a time (a long run of joined lines); the editor may make room for it now. */
  virtual void ReserveUndoLine(TUndoPos at, std::size_t units) { static_cast<void>(at), static_cast<void>(units); }
  [[nodiscard]] virtual TUndoLineMarks UndoLineMarks(int line) const {
    static_cast<void>(line);
    return {};
  }
  virtual void SetUndoLineMarks(int line, const TUndoLineMarks& marks) {
    static_cast<void>(line), static_cast<void>(marks);
  }

  // ---- Whole rows, for records that move rows in bulk (sorting, line tools) ---------------
  /** The document's rows; nullptr when the editor gives no such access (those records then
   *  refuse to replay). */
  [[nodiscard]] virtual TQXMemoStrings* UndoRowStore() { return nullptr; }
  /** Rows hold wrapped lines: a line is its first row and the continuation rows after it. */
  [[nodiscard]] virtual bool UndoRowsWrapped() const { return false; }
  /** The first row of logical line `line` (the row count for the line after the last). */
  [[nodiscard]] virtual int UndoHeadRow(int line) const { return line; }
  /** Rows first .. last were rearranged or put back: their change history steps (during a
   *  replay), styles from first on are dropped and the editor is refreshed. */
  virtual void UndoRowsRearranged(int first, int last) { static_cast<void>(first), static_cast<void>(last); }
  /** Rows first .. last (as they are now) were replaced in bulk: their states and wrapping are
   *  renewed when the step ends. */
  virtual void UndoRowsReplaced(int first, int last) { static_cast<void>(first), static_cast<void>(last); }
  /** Whole lines are about to be replaced in runs, and then: count lines from `line` on (as
   *  the lines now stand) replaced the `oldCount` lines that stood there. A run reported this
   *  way needs no other change report. */
  virtual void UndoLinesReplacing() {}
  virtual void UndoLinesReplaced(int line, int oldCount, int count) {
    static_cast<void>(line), static_cast<void>(oldCount), static_cast<void>(count);
  }

  // ---- Group and mode records ----------------------------------------------------------------
  /** A multi-caret edit's carets go back (rows and character columns as the editor holds them);
   *  the last is the main caret. */
  virtual void RestoreUndoCursors(const std::vector<TMultiCursorPos>& carets) {
    if (carets.empty()) return;
    const TMultiCursorPos& main = carets.back();
    SetTextCursor({main.aCurX, main.aCurY}, false);
  }
  /** A hex-editing marker was undone (bBegin) or redone: the host switches hex editing. */
  virtual void UndoHexEditChange(bool bBegin) { static_cast<void>(bBegin); }
  /** The same row of the other editor of the comparison takes the compare mark `kind`. */
  virtual void SetUndoPartnerDiffKind(int row, int kind) { static_cast<void>(row), static_cast<void>(kind); }

  // ---- Caret, selection and view --------------------------------------------------------
  [[nodiscard]] virtual TUndoPos CaretPos() const = 0;
  /** The caret in rows, for the debug trace. */
  [[nodiscard]] virtual TUndoPos CaretRowPos() const { return CaretPos(); }
  /** With bDisplayColumn, pos.X is a display column (tabs expanded) of a column-mode record. */
  virtual void SetTextCursor(TUndoPos pos, bool bDisplayColumn) = 0;
  virtual void SetUndoSelection(TUndoPos start, TUndoPos end, bool bDisplayColumns) = 0;
  virtual void ClearSelection(bool bRepaint) = 0;
  [[nodiscard]] virtual bool IsLineHidden(int line) const { return static_cast<void>(line), false; }
  virtual void OpenNodesOnHiddenLine(int line) { static_cast<void>(line); }
  /** The nearest visible line above line (GetPrevVisibleLine). */
  [[nodiscard]] virtual int PrevVisibleLine(int line) const { return line; }
  virtual void Repaint() {}

  // ---- Modes switched around a step ------------------------------------------------------
  [[nodiscard]] virtual bool ColumnMode() const { return false; }
  /** Without notification (the record's own mode while it runs). */
  virtual void SetColumnModeSilent(bool value) { static_cast<void>(value); }
  /** Through the ColumnMode setter, which notifies. */
  virtual void SetColumnMode(bool value) { static_cast<void>(value); }
  [[nodiscard]] virtual bool AutoIndent() const { return false; }
  virtual void SetAutoIndent(bool value) { static_cast<void>(value); }
  virtual void SetChangeHistoryUndo(bool value) { static_cast<void>(value); }
  virtual void SetChangeHistoryRedo(bool value) { static_cast<void>(value); }
  /** The store's change event is detached while one record runs (and attached again after). */
  virtual void BeginUndoStep() {}
  virtual void EndUndoStep() {}
  virtual void SetMultiEditMode(bool value) { static_cast<void>(value); }

  // ---- What the list asks of its editor ---------------------------------------------------
  /** OnUndoChange(CanUndo, CanRedo) from the list in force. */
  virtual void UndoChange() {}
  [[nodiscard]] virtual bool IsDestroying() const { return false; }
  /** The split partner to act on instead of this editor (it has the focus or something to copy),
   *  or nullptr. */
  [[nodiscard]] virtual IUndoEditor* UndoSplitPartner() const { return nullptr; }
  [[nodiscard]] virtual bool TextDiffMode() const { return false; }
  /** Snippet clip: tab stops of the expanded clip (FClipTabs) and the current one (FClipTabIndex). */
  [[nodiscard]] virtual int ClipTabs() const { return 0; }
  [[nodiscard]] virtual int ClipTabIndex() const { return -1; }
  virtual void ExitExpandClip() {}
  /** A plain message box. */
  virtual void ShowUndoMessage(std::u16string_view text) { static_cast<void>(text); }
  /** OnMemoReadLanguageValue: the translation of a fixed text, or Default. */
  [[nodiscard]] virtual std::u16string ReadLanguageValue(std::u16string_view Section, std::u16string_view Key,
                                                         std::u16string_view Default) const {
    static_cast<void>(Section), static_cast<void>(Key);
    return std::u16string(Default);
  }
  /** ClearAndSetModified(bClear, bOnlyIfModified). */
  virtual void ClearAndSetModified(bool bClear, bool bOnlyIfModified) = 0;
  /** OnDebugWrite is assigned. */
  [[nodiscard]] virtual bool HasDebugWrite() const { return false; }
  virtual void DebugWrite(std::u16string_view text) { static_cast<void>(text); }
};

}  // namespace wexo
