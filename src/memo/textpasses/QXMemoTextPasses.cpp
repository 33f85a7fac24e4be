/** @file QXMemoTextPasses.cpp
 *  The whole-document text passes and the save functions. */
#include "memo/textpasses/QXMemoTextPasses.h"

#include <algorithm>
#include <string>
#include <utility>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/lsp/QXMemoLSP.h"

namespace wexo {

namespace {

/** One undo step of the editor (worker halted, styles dropped and wrapped rows cut again when it
 *  ends), however the change ends. */
class TPassStep {
public:
  // The constructor opens the step and the destructor closes it, so an early return or an
  // exception inside the guarded block still leaves the begin and end calls balanced.
  explicit TPassStep(TQXMemoUndo& undo) : FUndo(undo) { FUndo.BeginUndoStep(); }
  ~TPassStep() {
    try {
      FUndo.EndUndoStep();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }
  // A copy would end the same step a second time, so copying is off.
  TPassStep(const TPassStep&) = delete;
  TPassStep& operator=(const TPassStep&) = delete;

private:
  TQXMemoUndo& FUndo;
};

/** Raised while a pass runs: the insertion core records nothing and the caret does not scroll;
 *  repainting off. Both restored on every way out. */
class TPassFlags {
public:
  // The former repaint setting is read here, before the body turns repainting off. A caller that
  // had already switched it off therefore finds it still off afterwards.
  TPassFlags(bool& replaceAll, TQXMemo& memo) : FReplaceAll(replaceAll), FMemo(memo), FLetRefresh(memo.LetRefresh()) {
    FReplaceAll = true;
    FMemo.SetLetRefresh(false);
  }
  ~TPassFlags() {
    FReplaceAll = false;
    FMemo.SetLetRefresh(FLetRefresh);
  }
  TPassFlags(const TPassFlags&) = delete;
  TPassFlags& operator=(const TPassFlags&) = delete;

private:
  bool& FReplaceAll;
  TQXMemo& FMemo;
  bool FLetRefresh;
};

// Makes plain ASCII for the error message. The loop works on UTF-16 units, so a character outside
// the BMP, stored as two units, gives two question marks.
[[nodiscard]] std::string narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

// ---- The frame --------------------------------------------------------------------------------

void TQXMemoTextPasses::Run(TTextPassKind kind, int first, int last, bool skipPlaceholders, bool clearSelection,
                            TCaret caret, const TTransform& transform, std::u16string_view code) {
  // Multi-edit and, where asked for, the selection are dropped before the caret is read below, so
  // the positions kept are those after these calls.
  M.ExitMultiEditMode();
  if (clearSelection) M.ClearSelection(false);
  TQXMemoUndo& undo = M.UndoEditor();
  TQXMemoStrings& store = M.Lines();
  // Without wrapping, a logical line and a stored row have the same index. With wrapping, a line
  // may cover several rows and HeadRow gives its first one, which is why the loop keeps line and
  // head apart.
  const bool wrapping = undo.UndoRowsWrapped();
  const TUndoPos logical = undo.CaretPos();
  const int caretRow = M.CurY();
  const int caretColumn = M.CurX();
  // Measured before any text changes, because a pass may alter how many characters stand before
  // the caret. With a tab size of 4, a caret just after a leading tab is one character in but four
  // columns wide; once the tab is four spaces, the same place is four characters in.
  const int caretDisplay = M.FromRealCursorPos(M.CurX(), M.CurY());

  // Declared ahead of the record, the flags and the step, so it is destroyed after them: the step
  // ends and the flags go back while the halt still holds.
  const TQXCustomMemo::HaltScope halt(M);
  // The caret before the pass fills both positions for now; SetAfter replaces the second one when
  // the caret has been placed.
  auto record = std::make_unique<TTextPassUndo>(&undo, logical, logical, kind);
  if (kind == TTextPassKind::RemoveCharacter) record->SetCharacterCode(std::u16string(code));
  // A pass that does the same to every line is worked out again on redo: the record keeps only
  // the old parts of the lines.
  if (kind != TTextPassKind::InsertText) {
    record->SetLinePass([transform](std::u16string_view text, std::u16string& out) { return transform(0, text, out); });
  }
  // An empty document can give last = -1, which makes the count 0; the lower bound also keeps a
  // negative count from turning into a huge size_t.
  record->Reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0);
  std::u16string scratch;
  std::u16string out;
  const TPassFlags flags(M.FReplaceAll, M);
  {
    // The inner block ends the step before the caret is placed, so rows that are cut again at that
    // point already have their final layout when the caret column is worked out.
    const TPassStep step(undo);
    // One walk: each changed line goes in as soon as it is worked out. In a wrapped document the
    // first lines are cut at once; past a few the line goes into its first row, its other rows
    // are emptied, and the whole document is cut again once when the step ends.
    int firstRow = -1;
    M.LSP().BeforeChange();
    for (int line = first; line <= last; ++line) {
      const int head = wrapping ? undo.HeadRow(line) : line;
      if (skipPlaceholders && !store.GetLineAttribute(head).Enabled) continue;
      const std::u16string_view text = undo.UndoLineView(line, scratch);
      // A line is left alone when the transform reports no change or the record does not take it.
      // The record gets the old text and marks before the store is written, since text is a view
      // and may not outlive that write.
      if (!transform(line, text, out) || !record->AddLine(line, text, out, undo.UndoLineMarks(line))) continue;
      if (!wrapping) {
        store.Put(line, out);
      } else if (record->LineCount() <= TTextPassUndo::kRecutOnceLines) {
        // AddLine has already counted this line, so the line that brings the count to exactly
        // kRecutOnceLines is still cut here, and the next changed one takes the branch below.
        static_cast<void>(store.PutQuickLine(head, out));
      } else {
        // The surplus rows are emptied, not removed. The number of rows stays the same, so the
        // head rows of the lines still to come remain valid during the walk.
        const int end = undo.HeadRow(line + 1);
        store.SetAt(head, out);
        for (int row = head + 1; row < end; ++row) store.SetAt(row, std::u16string_view());
      }
      if (firstRow < 0) firstRow = head;
      M.LSP().LinesReplaced(line, 1, 1);
      // A new edit: each changed line's history steps once.
      store.MarkFreshRowsChanged(head, head, [this](int r) { M.ChangeLineHistory(r); });
    }
    // No line changed: the guards still close the step and restore the flags, but no undo record
    // is added and the document is not marked modified.
    if (record->LineCount() == 0) return;
    if (wrapping && record->LineCount() > TTextPassUndo::kRecutOnceLines) undo.UndoRowsReplaced(0, store.Count() - 1);
    else M.ClearLineStylesFrom(firstRow - 1);
  }
  record->Trim();
  {
    // The caret back on its line: at its display column (or its column), the line's end at most.
    if (wrapping) {
      // The wrapped case goes by logical position, as row numbers may have shifted when the
      // document was cut again. The column is limited to the new line length.
      const int length = undo.UndoLineLength(logical.Y);
      undo.SetTextCursor({std::clamp(logical.X, 0, length), logical.Y}, false);
    } else if (caretRow >= 0 && caretRow < store.Count()) {
      // The line may now be shorter: with the caret at column 8 of a line cut from 9 characters to
      // 3, the clamp gives column 3.
      const int length = store.GetLineLength(caretRow);
      const int x = caret == TCaret::DisplayColumn ? M.ToRealCursorPos(caretDisplay, caretRow) : caretColumn;
      M.SetTextCursor(std::clamp(x, 0, length), caretRow, clearSelection);
    }
    record->SetAfter(undo.CaretPos());
    M.InternalUndoList().Add(std::move(record));
    M.SetModified(true);
  }
  M.SetSyntaxUpdate(true);
  M.SetUpdateFolding(true);
  M.LinesChanged(true, false, true);
}

// ---- The passes ---------------------------------------------------------------------------------

void TQXMemoTextPasses::ConvertTabsToSpaces(bool bSave) {
  if (M.ReadOnly() || M.HexView()) return;
  const int tabSize = M.TabSize();
  // Placeholder rows are skipped, and the selection survives when the call comes from saving. The
  // tab size is captured by value because the undo record reuses this transform on redo, when the
  // setting may be different.
  Run(TTextPassKind::TabsToSpaces, 0, M.UndoEditor().UndoLineCount() - 1, true, !bSave, TCaret::DisplayColumn,
      [tabSize](int, std::u16string_view text, std::u16string& out) { return textpass::TabsToSpaces(text, tabSize, out); });
}

void TQXMemoTextPasses::ConvertSpacesToTabs(bool bLeadingOnly) {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView()) return;
  const int tabSize = M.TabSize();
  Run(bLeadingOnly ? TTextPassKind::LeadingSpacesToTabs : TTextPassKind::SpacesToTabs, 0,
      M.UndoEditor().UndoLineCount() - 1, false, true, TCaret::DisplayColumn,
      [tabSize, bLeadingOnly](int, std::u16string_view text, std::u16string& out) {
        return textpass::SpacesToTabs(text, tabSize, bLeadingOnly, out);
      });
}

void TQXMemoTextPasses::RemoveTrailingWhiteSpaces(bool bSave) {
  if (M.ReadOnly() || M.HexView() || M.Lines().Count() == 0) return;
  // Cutting the end of a line moves nothing in front of the cut, so the plain column is enough to
  // put the caret back.
  Run(TTextPassKind::TrailingWhiteSpace, 0, M.UndoEditor().UndoLineCount() - 1, true, !bSave, TCaret::Column,
      [](int, std::u16string_view text, std::u16string& out) {
        // A start equal to the length means there is nothing to cut. For "ab" followed by two
        // spaces the start is 2 and the length 4, so "ab" is kept.
        const std::size_t end = textpass::TrailingWhiteSpaceStart(text);
        if (end == text.size()) return false;
        out.assign(text.substr(0, end));
        return true;
      });
}

void TQXMemoTextPasses::RemoveZeroWidthSpaces() {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView()) return;
  Run(TTextPassKind::ZeroWidth, 0, M.UndoEditor().UndoLineCount() - 1, false, true, TCaret::DisplayColumn,
      [](int, std::u16string_view text, std::u16string& out) { return textpass::RemoveZeroWidth(text, out); });
}

bool TQXMemoTextPasses::CheckForZeroWidthSpaces(const TQXMemoStrings& store, std::u16string& wCodePoints) {
  textpass::TZeroWidthCounts counts{};
  // The counts add up over all rows before one report is built; an empty report means nothing was
  // found, and the result is then false.
  for (int row = 0; row < store.Count(); ++row) textpass::CountZeroWidth(store.GetLineView(row), counts);
  wCodePoints = textpass::ZeroWidthReport(counts);
  return !wCodePoints.empty();
}

void TQXMemoTextPasses::RemoveCharacterFromText(std::u16string_view wc) {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView()) return;
  char16_t c = 0;
  // A code that cannot be parsed changes no text, but multi-edit and the selection are dropped
  // just as a real pass would do.
  if (!textpass::ParseCharacterCode(wc, c)) {
    M.ExitMultiEditMode();
    M.ClearSelection(false);
    std::string message = "'";
    message += narrow(wc);
    message += "' is not a valid integer value";
    M.ShowErrorMessage(message);
    return;
  }
  Run(TTextPassKind::RemoveCharacter, 0, M.UndoEditor().UndoLineCount() - 1, false, true, TCaret::DisplayColumn,
      [c](int, std::u16string_view text, std::u16string& out) { return textpass::RemoveCharacter(text, c, out); }, wc);
}

void TQXMemoTextPasses::RemoveCharactersFromText(std::u16string_view ws) {
  std::size_t from = 0;
  while (from < ws.size()) {
    // For "65;;66" the pieces are "65", an empty one and "66". Without a further separator, find
    // returns npos and the minimum turns it into the end of the string. A trailing separator adds
    // no piece, as from then equals the size. Each piece runs as a pass of its own with its own
    // undo record, and a bad one does not stop the rest.
    const std::size_t end = std::min(ws.find(u';', from), ws.size());
    const std::u16string_view piece = ws.substr(from, end - from);
    // An empty piece between two separators is a code of its own (and not a number).
    RemoveCharacterFromText(piece);
    from = end + 1;
  }
}

void TQXMemoTextPasses::InsertText(const textpass::TInsertTextSettings& settings) {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView()) return;
  TQXMemoUndo& undo = M.UndoEditor();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  // Without a selection, the range shrinks to the caret's line.
  if (!M.CanCopy()) sx = ex = M.CurX(), sy = ey = M.CurY();
  // A selection that ends at column 0 of a later row holds nothing of that row: from row 2 to the
  // start of row 5, the last row treated is 4.
  if (ey > sy && ex == 0) --ey;
  const int first = undo.LogicalPos({0, sy}).Y;
  const int last = undo.LogicalPos({0, ey}).Y;
  const textpass::TNumberTemplate numbers = textpass::ParseNumberTemplate(settings.Start);
  long long k = 0;
  Run(TTextPassKind::InsertText, first, last, false, false, TCaret::DisplayColumn,
      [&](int, std::u16string_view text, std::u16string& out) {
        if (settings.SkipBlankLines && text.empty()) return false;
        // k grows only for lines that receive text, so skipped blank lines use up no number. With
        // First 10 and Increment 5, three lines of which the middle one is blank and skipped get
        // 10, nothing and 15. k is a long long, so the product is not computed in int.
        textpass::InsertIntoLine(text, settings, numbers, k * settings.Increment + numbers.First, out);
        ++k;
        return true;
      });
}

void TQXMemoTextPasses::RemoveTrailingBlankLines() {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView()) return;
  M.DeleteTrailingBlankLines(false);
}

void TQXMemoTextPasses::BlockAlign(textpass::TAlign align, int mLeft, int mRight) {
  if (M.ReadOnly() || M.TextDiffMode()) return;
  M.ExitMultiEditMode();
  if (M.HexView()) return;
  // With nothing selected, the whole document is aligned.
  if (M.SelLength() == 0) M.SelectAll(true);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  if (ey > sy && ex == 0) --ey;
  // Whole logical lines: a wrapped line is aligned as one line, not as its rows.
  TQXMemoUndo& undo = M.UndoEditor();
  const int first = undo.LogicalPos({0, sy}).Y;
  const int last = undo.LogicalPos({0, ey}).Y;
  std::u16string text;
  std::u16string scratch;
  for (int line = first; line <= last; ++line) {
    // Breaks go between lines and not after the last one, matching the selection below, which
    // stops at the end of the last line without its break.
    if (line > first) text += u"\r\n";
    text += textpass::AlignRow(undo.UndoLineView(line, scratch), align, mLeft, mRight);
  }
  // The row before the next line's head is the last row of this line: if line last covers rows 5
  // to 7, the next head is 8 and endRow is 7.
  const int endRow = undo.HeadRow(last + 1) - 1;
  M.SetSelection(0, undo.HeadRow(first), M.Lines().GetLineLength(endRow), endRow);
  // The aligned lines replace the selection in a single call, instead of going through Run with a
  // record of changed lines.
  M.SetSelectionText(text);
}

// ---- Save functions ---------------------------------------------------------------------------

void TQXMemoTextPasses::InsertFinalNewline() {
  if (M.ReadOnly() || M.TextDiffMode() || M.HexView() || M.BinaryMode()) return;
  TQXMemoStrings& store = M.Lines();
  const int last = store.Count() - 1;
  // An empty document, or one whose last line is already empty (it ends in a break), stays.
  if (last < 0 || store.GetLineLength(last) == 0) return;
  // The break goes in at the very end of the document, behind all existing text, so the selection
  // or caret saved here still points at the same characters afterwards.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  const bool selected = M.CanCopy();
  if (selected) M.OrderedSelection(sx, sy, ex, ey);
  const int cx = M.CurX();
  const int cy = M.CurY();
  M.SetTextCursor(store.GetLineLength(last), last, true);
  M.InsertSelection(u"\r\n", false, false, false, false, false, false);
  if (selected) M.SetSelection(sx, sy, ex, ey);
  else M.SetTextCursor(cx, cy, true);
}

// The order matters: trailing spaces go before trailing blank lines, so a last line made up of
// spaces is already empty when the blank lines are removed.
void TQXMemoTextPasses::RunSaveFunctions() {
  if (M.SaveTabsAsSpaces()) ConvertTabsToSpaces(true);
  if (M.SaveWithoutTrailingSpaces()) RemoveTrailingWhiteSpaces(true);
  if (M.SaveWithoutTrailingBlankLines()) M.DeleteTrailingBlankLines(true);
  if (M.SaveAndRemoveCharacters() && !M.RemoveCharsString().empty()) RemoveCharactersFromText(M.RemoveCharsString());
  // Last: the trailing-blank-line removal above must not take the final break away again.
  if (M.InsertFinalNewline()) InsertFinalNewline();
}

// ---- The editor's members ---------------------------------------------------------------------

void TQXMemo::acnConvertTabsToSpaces(bool bSave) { TQXMemoTextPasses(*this).ConvertTabsToSpaces(bSave); }
void TQXMemo::acnConvertSpacesToTabs(bool bLeadingOnly) { TQXMemoTextPasses(*this).ConvertSpacesToTabs(bLeadingOnly); }
void TQXMemo::acnRemoveTrailingWhiteSpaces(bool bSave) { TQXMemoTextPasses(*this).RemoveTrailingWhiteSpaces(bSave); }
void TQXMemo::acnRemoveZeroWidthSpaces() { TQXMemoTextPasses(*this).RemoveZeroWidthSpaces(); }
bool TQXMemo::CheckForZeroWidthSpaces(std::u16string& wCodePoints) const {
  return TQXMemoTextPasses::CheckForZeroWidthSpaces(Lines(), wCodePoints);
}
void TQXMemo::acnRemoveCharacterFromText(std::u16string_view wc) { TQXMemoTextPasses(*this).RemoveCharacterFromText(wc); }
void TQXMemo::acnRemoveCharactersFromText(std::u16string_view ws) { TQXMemoTextPasses(*this).RemoveCharactersFromText(ws); }
void TQXMemo::acnInsertText(std::u16string_view wStart, std::u16string_view wEnd, bool bNonBlankStart, bool bTrimStart,
                            bool bTrimEnd, bool bSkipBlankLines, int nInc) {
  // The settings live on the stack until the pass returns, which is long enough because the
  // InsertText record does not keep the transform that refers to them.
  textpass::TInsertTextSettings settings;
  settings.Start = wStart;
  settings.End = wEnd;
  settings.NonBlankStart = bNonBlankStart;
  settings.TrimStart = bTrimStart;
  settings.TrimEnd = bTrimEnd;
  settings.SkipBlankLines = bSkipBlankLines;
  settings.Increment = nInc;
  TQXMemoTextPasses(*this).InsertText(settings);
}
void TQXMemo::acnRemoveTrailingBlankLines() { TQXMemoTextPasses(*this).RemoveTrailingBlankLines(); }
void TQXMemo::acnBlockAlignLeft(int mLeft, int mRight) { TQXMemoTextPasses(*this).BlockAlign(textpass::TAlign::Left, mLeft, mRight); }
void TQXMemo::acnBlockAlignCenter(int mLeft, int mRight) {
  TQXMemoTextPasses(*this).BlockAlign(textpass::TAlign::Center, mLeft, mRight);
}
void TQXMemo::acnBlockAlignRight(int mLeft, int mRight) { TQXMemoTextPasses(*this).BlockAlign(textpass::TAlign::Right, mLeft, mRight); }

}  // namespace wexo
