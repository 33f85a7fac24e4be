/** @file QXMemoClipboardCommands.h
 *  The editor's clipboard commands beyond copy, cut and paste: copying or cutting onto the end of
 *  the clipboard's text, exchanging the selection with the clipboard, pasting with the pasted text
 *  left selected, and copying or cutting the bookmarked lines. They go through the clipboard core
 *  of the control (editing/QXMemoClipboard.cpp) and keep no state. */
#pragma once

#include <string>

#include "memo/editing/ClipboardText.h"

namespace wexo {

class TQXMemo;

class TQXMemoClipboardCommands {
public:
  explicit TQXMemoClipboardCommands(TQXMemo& memo) noexcept : M(memo) {}

  /** The selection (every caret's, the column block's), else with CopyLineToClipboard the
   *  caret's line, appended to the clipboard's text; returns the clipboard's new text. */
  TClipboardText CopyAndAppend();
  /** CopyAndAppend, then the copied text deleted as a cut deletes it. */
  TClipboardText CutAndAppend();
  /** The selection and the clipboard's text change places; returns the text now on the
   *  clipboard. */
  TClipboardText CopyAndPaste();
  /** The clipboard's text pasted at the caret (over the selection) and left selected. */
  void PasteAndSelect();
  /** Every line with a numbered bookmark or a line mark, each followed by the document's line
   *  break, as the clipboard's text (empty text when no line is marked); false when the
   *  clipboard could not be reached. */
  bool CopyBookmarkedLines();
  /** CopyBookmarkedLines, then those lines deleted. */
  void CutBookmarkedLines();

  /** The commands that change text refuse: read-only, not modifiable, compare mode, hex view. */
  [[nodiscard]] bool Blocked() const;

private:
  /** What a copy takes: the carets' selections, the column block or the stream selection. */
  [[nodiscard]] TClipboardText SelectedText() const;
  /** The caret's logical line with a CR LF, as a whole-line copy takes it. */
  [[nodiscard]] std::u16string CaretLine() const;
  /** Appends and reports whether the clipboard took the text (false: nothing to copy, the host
   *  took it, or the clipboard could not be reached). */
  bool Append(TClipboardText& result);

  TQXMemo& M;
};

}  // namespace wexo
