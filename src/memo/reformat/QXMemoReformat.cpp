/** @file QXMemoReformat.cpp
 *  The reformatting and markup commands of the editor: re-flow, HTML line breaks, tag stripping,
 *  JSON minify and pretty-print, inserting a file or HTML for files, and the path at the caret.
 *  The text work is in text/markup; these pick the range and put the result in through the
 *  selection, so each is one ordinary undoable insertion. Lines are logical lines: a wrapped
 *  line is re-flowed as one. */
#include <QString>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/reformat/InsertFile.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/markup/JsonReformat.h"
#include "text/markup/TextMarkup.h"

namespace wexo {

namespace {

// Runs the editor's text commands by one pattern: settle which lines or selection to work on, let
// a markup function compute the new text, and hand that to SetSelectionText. The editing commands
// first leave when ReadOnly() holds. Both reformat commands translate selected rows to logical
// lines and meet in ReformatLines, which translates back to rows to select them. Since the
// selection is both input and target, it must be set before its text is read or replaced.
[[nodiscard]] bool IsBlankAfterTrim(std::u16string_view line) noexcept {
  return std::all_of(line.begin(), line.end(), [](char16_t c) { return c <= u' '; });
}

}  // namespace

// Needs a selection and widens it to whole logical lines; the columns where it starts and ends do
// not limit what is re-flowed.
void TQXMemo::acnReformatBlock(int mLeft, int mRight, bool bIndent) {
  if (ReadOnly() || TextDiffMode() || HexView()) return;
  ExitMultiEditMode();
  if (!CanCopy()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  // A selection ending at column 0 has nothing selected in that last row, so the row is left out:
  // from row 2 to the start of row 5 covers rows 2 to 4.
  if (ey > sy && ex == 0) --ey;
  TQXMemoUndo& undo = UndoEditor();
  const int first = undo.LogicalPos({0, sy}).Y;
  const int last = undo.LogicalPos({0, ey}).Y;
  if (bIndent) {
    std::u16string scratch;
    const std::u16string_view line = undo.UndoLineView(first, scratch);
    // With bIndent the first line's own indentation replaces mLeft, counted in characters: four
    // leading spaces give 4, two tabs give 2. A line of blanks alone counts in full, and an empty
    // line leaves the caller's mLeft as it is.
    if (!line.empty()) {
      const std::size_t indent = line.find_first_not_of(u" \t");
      mLeft = static_cast<int>(indent == std::u16string_view::npos ? line.size() : indent);
    }
  }
  ReformatLines(mLeft, mRight, first, last, false, false, false);
}

// Works with or without a selection: selected lines are taken as one paragraph after skipping
// blank ones at the top, otherwise the paragraph is found around the caret.
void TQXMemo::acnReformatParagraph(int mLeft, int mRight, bool bIndentFirst, bool bIndentFollowing) {
  if (ReadOnly() || TextDiffMode() || HexView()) return;
  ExitMultiEditMode();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  const bool noSelection = !CanCopy();
  // The selection's bounds and whether there was one are both read above, because this call drops
  // it.
  ClearSelection(true);
  TQXMemoUndo& undo = UndoEditor();
  int first = undo.LogicalPos({0, sy}).Y;
  int last = undo.LogicalPos({0, ey}).Y;
  std::u16string scratch;
  const auto blank = [&](int line) { return IsBlankAfterTrim(undo.UndoLineView(line, scratch)); };
  while (first < last && blank(first)) ++first;
  // The skipping stops at last, so a blank line here means the whole range is blank, or the caret
  // stands on a blank line, and there is nothing to re-flow.
  if (blank(first)) return;
  if (noSelection) {
    // The paragraph around the caret: up and down to the blank lines around it.
    while (first > 0 && !blank(first - 1)) --first;
    last = first;
    const int lastLine = undo.UndoLineCount() - 1;
    while (last < lastLine && !blank(last + 1)) ++last;
  }
  ReformatLines(mLeft, mRight, first, last, true, bIndentFirst, bIndentFollowing);
}

// The shared end of both reformat commands. Takes first and last as logical line numbers, replaces
// those lines whole, and leaves the line break after the last one outside the selection.
void TQXMemo::ReformatLines(int mLeft, int mRight, int first, int last, bool bParagraph, bool bIndentFirst,
                            bool bIndentFollowing) {
  TQXMemoUndo& undo = UndoEditor();
  // first is clamped before last, as it is the lower bound for last; this keeps the range in order
  // even when the arguments are not.
  first = std::clamp(first, 0, std::max(undo.UndoLineCount() - 1, 0));
  last = std::clamp(last, first, std::max(undo.UndoLineCount() - 1, 0));
  const int cell = CellWidth();
  // Margins are counted in columns and turned into pixels through the cell width; without a right
  // margin the default is 80 columns.
  const int defaultBudget = (RightMargin() > 0 ? RightMargin() : 80) * cell;
  int budget = 0;
  if (bParagraph) {
    budget = mRight > 0 ? mRight * cell : defaultBudget;
  } else {
    int width = mRight - mLeft;
    if (width - mLeft < 30) width = mLeft + 30;
    budget = width > 0 ? width * cell : defaultBudget;
  }
  budget = std::max(budget, 8 * cell) - mLeft;
  markup::TReflowMeasure measure;
  measure.TabSize = TabSize();
  // Line breaking asks the editor itself what fits, so the markup code needs to know nothing of
  // fonts. The callback holds this and serves just for the calls below.
  measure.Fit = [this](std::u16string_view text, int pixels) { return TextFit(text, pixels); };

  const int endRow = undo.HeadRow(last + 1) - 1;
  SetSelection(0, undo.HeadRow(first), Lines().GetLineLength(endRow), endRow);
  std::u16string result;
  if (bParagraph) {
    // The lines are copied into strings that outlive the loop's scratch buffer. The views are made
    // after the vector is complete, since its growth could move the strings and leave earlier
    // views dangling.
    std::vector<std::u16string> texts;
    for (int line = first; line <= last; ++line) {
      std::u16string scratch;
      texts.emplace_back(undo.UndoLineView(line, scratch));
    }
    const std::vector<std::u16string_view> rows(texts.begin(), texts.end());
    result = markup::ReformatParagraphRows(rows, mLeft, budget, TabSize() * cell, bIndentFirst, bIndentFollowing, measure);
  } else {
    // Reads back the selection made above, so the SetSelection call has to come first.
    result = markup::ReformatBlockText(GetSelectionText(), mLeft, budget, measure);
  }
  SetSelectionText(result);
}

// Works on whole rows: the start column is replaced by 0 and, unless the selection ends at a row's
// start, the end by that row's length. No selection is required.
void TQXMemo::acnAddHtmlLineBreaks() {
  if (ReadOnly() || TextDiffMode() || HexView()) return;
  ExitMultiEditMode();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  // A selection that ends at the start of a row keeps that line break (and leaves the row).
  const bool endsAtRowStart = ey > sy && ex == 0;
  if (endsAtRowStart) SetSelection(0, sy, 0, ey);
  else SetSelection(0, sy, Lines().GetLineLength(ey), ey);
  SetSelectionText(markup::AddHtmlLineBreaks(GetSelectionText(), endsAtRowStart));
}

void TQXMemo::acnStripTags() {
  if (ReadOnly() || TextDiffMode() || HexView()) return;
  ExitMultiEditMode();
  if (!CanCopy()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  // Unlike the line-break command, this keeps the selection's exact bounds. The flag tells
  // StripTags that the selection ends at the start of a later row.
  SetSelectionText(markup::StripTags(GetSelectionText(), ey > sy && ex == 0));
}

void TQXMemo::acnJSONMinify(bool bAllOnNoSelection) {
  if (ReadOnly() || HexView()) return;
  if (!CanCopy()) {
    if (!bAllOnNoSelection) return;
    // Selecting the whole text lets the lines below treat both cases alike, as they work on the
    // selection.
    SelectAll(true);
  }
  SetSelectionText(markup::JSONMinify(GetSelectionText()));
}

void TQXMemo::acnJSONPrettyPrint(bool bAllOnNoSelection) {
  if (ReadOnly() || HexView()) return;
  if (!CanCopy()) {
    if (!bAllOnNoSelection) return;
    SelectAll(true);
  }
  // No value means the nesting was too deep; the message is shown and the text stays unchanged,
  // though a selection made by SelectAll remains.
  const std::optional<std::u16string> pretty = markup::JSONPrettyPrint(GetSelectionText());
  if (!pretty) {
    ShowErrorMessage("The text is nested too deeply to pretty-print.");
    return;
  }
  SetSelectionText(*pretty);
}

void TQXMemo::AcnInsertFile(const std::u16string& sFile) {
  if (ReadOnly() || TextDiffMode()) return;
  ExitMultiEditMode();
  ClearSelection(true);
  const TLoadedText loaded = LoadTextFromFile(QString::fromStdU16String(sFile).toStdString());
  // The selection is already cleared at this point, so a failed load leaves the text alone but not
  // the selection.
  if (!loaded.Ok) {
    ShowErrorMessage(loaded.Message);
    return;
  }
  InsertText(loaded.Text, false);
}

std::u16string TQXMemo::GetFileAsHtmlLink(const std::u16string& FileName) const {
  // The qualification is needed: inside the class the plain name finds this one-argument member
  // and hides the free function that takes the document path.
  return wexo::GetFileAsHtmlLink(FileName, FilePath());
}

void TQXMemo::InsertFileAsHtmlLink(const std::u16string& sFile) {
  if (ReadOnly()) return;
  // The element replaces the selection; the focus then goes to the editor so that typing can
  // continue there.
  SetSelectionText(GetFileAsHtmlLink(sFile));
  setFocus();
}

void TQXMemo::InsertFilesAsHtmlLink(const std::vector<std::u16string>& sList) {
  if (ReadOnly()) return;
  SetSelectionText(GetFilesAsHtmlLinks(sList, FilePath()));
  setFocus();
}

// A selection takes precedence and is returned as it stands, without checking that it looks like a
// path; one longer than the limit gives an empty result. Otherwise the path is looked for in the
// caret's row.
std::u16string TQXMemo::GetPathAtCursor() const {
  if (CanCopy()) {
    std::u16string selected = GetSelectionText();
    if (selected.size() > markup::kPathAtCursorMaxLength) return {};
    return selected;
  }
  const TQXMemoStrings& store = Lines();
  // Guards GetLineView against a caret row outside the store, for example when the store has no
  // rows.
  if (CurY() < 0 || CurY() >= store.Count()) return {};
  return markup::PathAtColumn(store.GetLineView(CurY()), CurX());
}

}  // namespace wexo
