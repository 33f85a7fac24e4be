/** @file QXMemoCarets.h
 *  Several carets at once: the editor's list of extra carets (each with its own selection), the
 *  edits that run once per caret as one undo step, the moves of every caret, the commands that
 *  add the next occurrence of a word, and the overlay that draws the carets and their selections
 *  over a painted row. Main thread only.
 *
 *  An edit loads each caret in document order into the editor's own caret and selection, runs
 *  the ordinary single-caret primitive and stores the result back. The carets after the one being
 *  edited keep their place by their distance from the end of the document (rows, or logical
 *  lines under word wrap) and, on the edited line, from the end of that line: an edit before a
 *  caret never changes either distance, whatever rows it splits or joins. */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemoTypes.h"
#include "platform/Geometry.h"
#include "text/undo/UndoEditor.h"

namespace wexo {

namespace platform::qt {
class TCanvas;
}

class TQXCustomMemo;

class TQXMemoCarets {
public:
  explicit TQXMemoCarets(TQXCustomMemo& memo);
  TQXMemoCarets(const TQXMemoCarets&) = delete;
  TQXMemoCarets& operator=(const TQXMemoCarets&) = delete;

  /** The carets, ordered by row, then column; the last one is the editor's own caret after an
   *  edit. */
  [[nodiscard]] std::vector<TMultiCursorPos>& List() noexcept { return FList; }
  [[nodiscard]] const std::vector<TMultiCursorPos>& List() const noexcept { return FList; }
  /** Some caret selects something. */
  [[nodiscard]] bool AnySelection() const;
  /** Some caret's selection spans rows. */
  [[nodiscard]] bool AnySpansRows() const;
  /** The text the add-next-occurrence commands look for. */
  [[nodiscard]] const std::u16string& SearchWord() const noexcept { return FHighlightSelectionWord; }

  // ---- The list ------------------------------------------------------------------------------
  /** Adds a caret with its selection, merges it into an entry whose selection it overlaps, or
   *  removes the entry with the same caret (a second Ctrl+click). */
  void AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY);
  /** The editor's caret or selection becomes an entry (a whole-row selection over an entry's
   *  rows removes it instead); the editor's selection collapses. */
  void AddSelectionAsMultiSelection(bool bRedraw);
  /** Leaves multi-caret mode: the list empties and the editor's caret shows again. */
  void Exit();
  /** The carets an undo step puts back; the last becomes the editor's caret and selection. */
  void Restore(const std::vector<TMultiCursorPos>& carets);
  /** Runs an undo or redo step: carets that the step does not put back stood on the text before
   *  it and are left (multi-caret mode ends). */
  void UndoStep(const std::function<void()>& Step);
  /** Ctrl+click: the press makes the editor's caret the first entry, the release adds the click. */
  void MousePressed(TShiftState Shift);
  void MouseReleased(TShiftState Shift);

  // ---- Edits at every caret (one undo step each) ---------------------------------------------
  void InsertChar(char16_t C);
  void OverwriteChar(char16_t C);
  void Backspace();
  void DeleteChar(int OldX, int OldY);
  void Delete();
  void EnterPress();
  void Paste(std::u16string_view Text);
  /** With as many lines as carets, caret i receives line i without its leading blanks;
   *  otherwise every caret receives the whole text. */
  void SmartPaste(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos, bool bReplaceSelVariable);
  /** Caret i (in list order) receives texts[i] through the insertion core; carets beyond the
   *  texts receive nothing. */
  void InsertEach(const std::vector<std::u16string>& texts);
  /** Runs a command on every caret's own selection with the carets carried. bOncePerLine: a
   *  caret whose lines earlier carets already took is left out (a line is indented or commented
   *  once); bRowsOnly: a caret whose selection stays within one row is left out (a sort would
   *  otherwise take the whole document). */
  void BlockCommand(const std::function<void()>& Command, bool bOncePerLine, bool bRowsOnly);
  /** Moves the lines of every caret one line up or down (Command moves the editor's selected
   *  lines): carets whose lines overlap move them once, as one block, and every caret stays on
   *  its text. */
  void MoveLines(const std::function<void()>& Command, bool bUp);

  // ---- Moves of every caret (no undo) --------------------------------------------------------
  void MoveCursors(int ax, int ay, TShiftState Shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord);
  void SelectHomeEnd(bool bHome);
  /** Every caret to its row's start or end, without selecting. */
  void MoveHomeEnd(bool bHome);
  void SelectLine();
  void SelectWord(bool bNext, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  /** The selections' texts in order, CR LF between them. */
  [[nodiscard]] std::u16string SelectionText();

  // ---- Next occurrence ------------------------------------------------------------------------
  void AddWord();
  void SkipWord();
  void UndoAddWord();

  // ---- Painting ---------------------------------------------------------------------------------
  /** The selections and caret bars of the carets on one painted row. */
  void Draw(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band, bool bDocumentMap);
  /** The blink: bars drawn in the solid phase only. */
  void TimerTick();

private:
  /** A point kept by its distance from the document's end and from its line's end. */
  struct TAnchor {
    std::int64_t LinesFromEnd = 0;
    std::int64_t ColumnsFromEnd = 0;
  };
  struct TAnchoredCaret {
    TAnchor Cur, SelStart, SelEnd;
  };
  enum class TSelectModeAfter { Cleared, Unchanged };

  [[nodiscard]] TAnchor AnchorOf(int x, int row) const;
  struct TRowPoint {
    int x = 0, y = 0;
  };
  [[nodiscard]] TRowPoint PointOf(const TAnchor& a) const;
  /** Loads entry into the editor's caret and selection, raw (no scrolling). */
  void Load(const TMultiCursorPos& e, bool bGoalColumn);
  void StoreBack(TMultiCursorPos& e, bool bSelectMode) const;
  /** The loop of every edit: start record, one primitive per caret in order (from the last
   *  with bReverse), end record. */
  void EditLoop(const std::function<void(std::size_t)>& Primitive, TSelectModeAfter After, bool bCarry,
                bool bReverse = false);
  /** Paste and Enter with every caret plain on unwrapped rows: the rows are cut at all carets in
   *  one pass over the store, one record for all. TextAt gives a caret's text (the editor's
   *  caret placed there). False, with nothing changed, when a caret or a setting needs the
   *  caret-by-caret loop. */
  bool Splice(const std::function<std::u16string()>& TextAt, bool bEnter);
  void MoveLoop(const std::function<void()>& Step, bool bSelectMode);
  void Repaint();
  void Changed();
  /** The list as the undo records keep it: positions in lines. */
  [[nodiscard]] std::vector<TMultiCursorPos> Recorded() const;
  /** Orders the list again after moves and edits, and joins the carets that met. */
  void SortList();
  /** Carets on one spot, or whose selections overlap, become one (the list is ordered). */
  void MergeMet();

  TQXCustomMemo& M;
  std::vector<TMultiCursorPos> FList;
  bool FRestored = false;
  std::u16string FHighlightSelectionWord;
};

}  // namespace wexo
