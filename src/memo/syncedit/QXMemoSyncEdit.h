/** @file QXMemoSyncEdit.h
 *  Synchronised editing: inside a block of text, every occurrence of the word at the caret is
 *  edited together. Starting remembers the block's text; a caret move picks the word and finds
 *  its occurrences (whole words, or plain substrings for a one-row selection); typing, Delete,
 *  Backspace, paste and cut change the word and every occurrence is rewritten; ending pushes one
 *  undo record that gives the block its old text back. Main thread only.
 *
 *  An edit only ever acts inside the occurrence the caret stands in (its start to its end, both
 *  included): a caret outside every occurrence edits nothing, so the occurrences always hold the
 *  word and the positions kept for them stay true. */
#pragma once

#include <string>
#include <string_view>

#include "memo/control/QXMemoTypes.h"
#include "platform/Geometry.h"
#include "text/undo/UndoText.h"

namespace wexo {

namespace platform::qt {
class TCanvas;
}

class TQXCustomMemo;

class TQXMemoSyncEdit {
public:
  explicit TQXMemoSyncEdit(TQXCustomMemo& memo);
  TQXMemoSyncEdit(const TQXMemoSyncEdit&) = delete;
  TQXMemoSyncEdit& operator=(const TQXMemoSyncEdit&) = delete;

  /** Stores the mode; on: smart highlighting is saved and turned off; off: it comes back. */
  void SetSyncEdit(bool Value);
  /** Starts (mode on: the selection becomes the block) or ends (mode off) a sync edit. */
  void DrawSyncBlock();
  /** The sync word at the caret and its occurrences; true when either changed. */
  bool FindSyncWordPositions();
  /** Switches the mode off and ends the sync edit (one record when it changed text). */
  void End();

  // ---- Edits of the sync word --------------------------------------------------------------
  void InsertChar(char16_t C);
  /** Pasted text; text holding a line break is refused (the word stays on its row). */
  void InsertString(std::u16string_view Value);
  /** The Delete key: the character after the caret, inside its occurrence. */
  void DeleteChar();
  /** Backspace: the character before the caret, inside its occurrence (nothing at its start). */
  void Backspace();
  /** The selected part of the caret's occurrence. */
  void DeleteSelection();

  /** Frames the occurrences on one painted row (screen, or the printer outline in dmPrinter). */
  void DrawWordBoxes(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& RowRect, TDrawMode DrawMode);

private:
  /** The occurrence the caret works on: its index k on the caret row and its 0-based start. */
  struct TCaretOccurrence {
    int Row = -1;      // index into aPos
    int Index = -1;    // k: occurrences before it on the row
    int Start = 0;     // 0-based column of its first character
  };
  /** The occurrence on the caret row that holds column x (its start to its end, both included;
   *  the later one where two meet). */
  [[nodiscard]] bool CaretOccurrence(int x, TCaretOccurrence& occ) const;
  [[nodiscard]] bool Editable() const;
  /** Deletes the selected part of the occurrence the selection starts in; false when the
   *  selection holds nothing of the word (it stays then). */
  bool DeleteSelectionPart();
  /** Replaces count characters at offset in every occurrence by text; the caret lands at
   *  offset + text length inside its own occurrence. */
  void ChangeWord(const TCaretOccurrence& occ, int offset, int count, std::u16string_view text);
  /** Rewrites every occurrence with WordAtCaret (oldWordAtCaret is what they hold now). */
  void UpdateSyncPositions();
  [[nodiscard]] bool CaseSensitive() const;
  /** The block's text as an undo record keeps it (rows' breaks and marks included). */
  [[nodiscard]] TUndoText BlockText() const;
  void Reset();

  TQXCustomMemo& M;
  bool FSavedSmartHighlight = false;
  bool FSmartHighlightSaved = false;
  TUndoText FBlockText;  // the block when the sync edit started
  int FLastRow = -1, FLastIndex = -1;  // the occurrence the last edit worked on
};

}  // namespace wexo
