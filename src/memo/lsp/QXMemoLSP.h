/** @file QXMemoLSP.h
 *  The editor's side of a language server run by its host: the queue of document changes in
 *  logical lines (what the host sends as incremental changes), the diagnostics drawn as
 *  squiggles with their gutter colours and messages, the server's highlighted ranges and
 *  completion trigger characters, and the edits a server asks for (ApplyChange).
 *
 *  Change queue. While the editor's LSPSyncronized flag is on, every text change that passes
 *  through the editor's undo adapter (typing, deleting, pastes, column and multi-caret edits,
 *  undo and redo) is queued as whole logical lines: a replacement of the changed lines, an
 *  insertion of new lines, a removal of lines. Applying the queued changes in order to the
 *  text the host last saw gives the editor's text. Commands that change rows without the adapter
 *  (line tools, sorting, whole-document passes, loading) are noticed through the change marks
 *  they set and queued as one whole-document change before the next change or read.
 *
 *  Positions never point past the document's end: the component keeps the shape (line count
 *  and last line's length) of the text the host has, so a change at the end of the document
 *  names its true end instead of a line after the last.
 *
 *  Main thread only. */
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/qt/Colors.h"
#include "syntax/support/LSPTypes.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TQXCustomMemo;
namespace platform::qt {
class TCanvas;
}

/** One diagnostic of the document, filled by the host (positions in logical lines). */
class TDiagnosticItem : public TObject {
public:
  TLSPRange Range;
  int Severity = 0;  // 1 error, 2 warning, 3 information, 4 hint
  std::u16string MessageStr;
  std::u16string data;

  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TDiagnosticItem>(*this); }
};

class TQXMemoLSP {
public:
  explicit TQXMemoLSP(TQXCustomMemo& memo);
  TQXMemoLSP(const TQXMemoLSP&) = delete;
  TQXMemoLSP& operator=(const TQXMemoLSP&) = delete;
  ~TQXMemoLSP();

  // ---- The change queue ----------------------------------------------------------------------
  /** The queue, oldest first; a change not reported line by line is queued first. */
  [[nodiscard]] std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>>& MemoChanges();
  /** Takes the queued changes out (the host sends and frees them). */
  [[nodiscard]] std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>> TakeMemoChanges();
  /** Synchronisation switched on or off: on takes the document's present shape as the host's. */
  void SyncChanged(bool bOn);

  /** Rows startY .. endY replaced whole (their logical lines). */
  void LSPMemoChangeSet(int startY, int endY, bool bChangeEvent);
  /** Rows startY .. endY are new lines. */
  void LSPMemoChangeInsert(int startY, int endY, bool bChangeEvent);
  /** The lines of rows startY .. endY are about to go (called while the rows still stand). */
  void LSPMemoChangeDelete(int startY, int endY, bool bChangeEvent);
  /** The whole document; always announced. */
  void LSPMemoChangeAll();

  // The undo adapter's document changes, in logical lines (nothing while not synchronised).
  /** Text from line `first` to line `oldLast` is about to be replaced. */
  void TextReplacing(int first, int oldLast);
  /** ... and now stands on lines first .. newLast. */
  void TextReplaced(int first, int newLast);
  /** count whole lines from `line` on are about to go. */
  void LinesDeleting(int line, int count);
  /** count whole lines now stand from `line` on. */
  void LinesInserted(int line, int count);
  /** Any other reported change is about to happen. */
  void BeforeChange();
  /** count lines from `line` on (as they now stand) replaced oldCount lines. */
  void LinesReplaced(int line, int oldCount, int count);
  /** Rows changed by a command without line reports (their change marks were set). */
  void RowsChangedUnreported();
  /** A change mark for `row`: unreported unless a line report covered its line. */
  void RowChangeMarked(int row);
  /** The editor ran its bulk-change refresh: a document that no longer has the host's shape
   *  was changed without reports. */
  void CheckShape();

  // ---- Diagnostics, highlights, triggers -------------------------------------------------------
  /** Squiggles of the diagnostics that start on row `line`. */
  void DrawDiagnosticErrors(platform::qt::TCanvas& Canvas, int line, const platform::TRect& lineRect);
  [[nodiscard]] std::u16string GetDiagnosticErrorAtLine(int line) const;
  /** The severity colour of the first diagnostic starting on the row (and covering column cx
   *  unless 0), half mixed with the background; clNone when none. */
  [[nodiscard]] platform::qt::TColor GetLSPDiagnosticColorAt(int line, int cx) const;
  [[nodiscard]] std::u16string GetLSPDiagnosticMessageAt(int line, int cx) const;
  /** A copy of the last diagnostic under the mouse, nullptr when none. */
  [[nodiscard]] std::unique_ptr<TDiagnosticItem> IsMouseOnDiagnostics() const;
  [[nodiscard]] bool IsTokenHighlighted() const;
  [[nodiscard]] std::vector<TLSPRange>& LSPHighlightList() noexcept { return FHighlightList; }
  [[nodiscard]] const std::vector<std::u16string>& LSPTriggerArray() const noexcept { return FTriggerArray; }
  void SetLSPTriggerArray(const std::vector<std::u16string>& Arr) { FTriggerArray = Arr; }
  [[nodiscard]] bool IsTriggerCharacter(char16_t ch, bool bLSPOnly) const;

  // ---- Server requests -------------------------------------------------------------------------
  void ShowSignatureHelp(const TElWideStringList& AList);
  void UpdateCompletionItem(const TLSPCompletionItem& AItem);
  /** Replaces the logical range by newText as one undoable insertion; a range outside the
   *  document is clamped to it. */
  void ApplyChange(const std::u16string& newText, const TLSPRange& range);

  /** The shape of the text the host has, after the queued changes: line count and the last
   *  line's length (tests compare it with the document). */
  [[nodiscard]] int SyncedLineCount() const noexcept { return FSyncedLines; }
  [[nodiscard]] int SyncedLastLength() const noexcept { return FSyncedLastLength; }

private:
  struct TMappedDiagnostic {
    int Row = -1;
    int StartColumn = 0;
    int EndColumn = 0;
    int EndRow = -1;  // where the range ends (lines below the start's included)
    int EndRowColumn = 0;
  };
  [[nodiscard]] bool Active() const;
  [[nodiscard]] bool Wrapping() const;
  [[nodiscard]] int LineCount() const;
  [[nodiscard]] int LineLength(int line) const;
  [[nodiscard]] int LineOfRow(int row) const;
  [[nodiscard]] int HeadRow(int line) const;
  /** Lines first .. last with the break after each (none after the document's last line). */
  [[nodiscard]] std::u16string LinesText(int first, int last) const;
  /** The queue entries in logical lines. */
  void QueueSet(int first, int last);
  void QueueInsert(int first, int last);
  void QueueDelete(int first, int last);
  void QueueAll();
  /** Lines first .. first + oldCount - 1 of the host's text are now first .. first + count - 1. */
  void QueueReplace(int first, int oldCount, int count);
  void Append(std::u16string text, TLSPRange range, std::uint32_t rangeLength);
  /** A change the host has not heard of goes first. */
  void FlushUnreported();
  void Covered(int first, int last);
  /** The host hears of queued changes once the present input event is handled. */
  void AnnounceLater();
  void Announce();
  /** Logical (character, line) to (column, row); false when the line is not in the document. */
  [[nodiscard]] bool MapPosition(int character, int line, int& column, int& row) const;
  [[nodiscard]] bool MapDiagnostic(const TDiagnosticItem& item, TMappedDiagnostic& out) const;
  /** The store row and column (0-based) under the mouse. */
  [[nodiscard]] bool MouseRowColumn(int& row, int& column) const;
  [[nodiscard]] TDiagnosticItem* Diagnostic(int i) const;

  TQXCustomMemo& M;
  std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>> FChanges;
  std::vector<TLSPRange> FHighlightList;
  std::vector<std::u16string> FTriggerArray;
  // The host's text: its line count and its last line's length.
  int FSyncedLines = 1;
  int FSyncedLastLength = 0;
  // Lines reported since the last input event (change marks on them need no whole change).
  int FCoveredFirst = INT_MAX;
  int FCoveredLast = INT_MIN;
  bool FUnreported = false;
  bool FAnnouncePending = false;
  bool FAnnounceNeeded = false;
  // Line length before a replacement, for a change of the document's last line.
  int FReplacingFirst = -1;
};

}  // namespace wexo
