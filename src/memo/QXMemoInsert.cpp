// The insertion core: every pasted, dropped or replayed text, the Enter key, a smart tab and a
// character typed in virtual space end here. The text replaces the selection (or goes in at the
// caret), its line breaks become rows of the document's break kind, one record is pushed, and the
// caret goes behind the text.
#include <algorithm>
#include <string>

#include "memo/QXCustomMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

std::u16string ExpandTabs(std::u16string_view piece, int tabSize) {
  if (piece.find(u'\t') == std::u16string_view::npos) return std::u16string(piece);
  tabSize = std::max(tabSize, 1);
  std::u16string out;
  out.reserve(piece.size() + 8);
  for (const char16_t c : piece) {
    if (c == u'\t') out.append(static_cast<std::size_t>(tabSize - static_cast<int>(out.size()) % tabSize), u' ');
    else out.push_back(c);
  }
  return out;
}

/** The pieces of a text between its breaks (CR LF one break, lone CR or LF one each). */
std::vector<std::u16string_view> SplitPieces(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    pieces.push_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool AllBlank(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

}  // namespace

void TQXCustomMemo::InsertSelection(std::u16string_view Text, bool bEnter, bool bSelect, bool bInsertAtBOL, bool bDragDrop,
                                    bool bNoUndo, bool bMoveCaret) {
  if (FReadOnly || FSyncEdit) return;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  const int last = store.Count() - 1;
  const TUndoPos caretBefore{FCurX, std::clamp(FCurY, 0, last)};
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  sx = std::max(sx, 0), ex = std::max(ex, 0);
  sy = std::clamp(sy, 0, last), ey = std::clamp(ey, 0, last);
  sx = std::min(sx, store.GetLineLength(sy)), ex = std::min(ex, store.GetLineLength(ey));

  HaltScope halt(*this);
  const bool bReplace = CanCopy() && (sx != ex || sy != ey);
  const bool keepRecord = !bNoUndo && !FReplaceAll;
  if (!bReplace && !bDragDrop) sx = caretBefore.X, sy = caretBefore.Y;
  int X0 = sx;
  const int Y0 = sy;
  const bool wrapping = FWordWrap || FForceWrap;

  if (!bReplace && Text.empty()) return;  // nothing to delete, nothing to insert
  TUndoText replaced;
  if (bReplace) replaced = FUndo->DeleteUndoRange({sx, sy}, {ex, ey});
  if (bInsertAtBOL && !bReplace) X0 = 0;

  // The pieces as they will be stored: tabs expanded, virtual space padded.
  const int rowLength = store.GetLineLength(Y0);
  std::vector<std::u16string> pieces;
  if (FBinaryMode) {
    pieces.emplace_back(Text);
  } else {
    for (const std::u16string_view piece : SplitPieces(Text))
      pieces.push_back(FPreserveTab ? std::u16string(piece) : ExpandTabs(piece, FTabSize));
  }
  if (X0 > rowLength) {
    if (!bEnter && !wrapping && !FNotepadCursor) pieces.front().insert(0, static_cast<std::size_t>(X0 - rowLength), u' ');
    X0 = rowLength;
  }

  // Enter within the leading blanks of a row moves the row's marks down with its text: the same
  // change is recorded as new rows after the row above, so that undo and redo keep the marks.
  TUndoPos at{X0, Y0};
  TUndoText text;
  const TLineBreak kind = FUndo->NewRowBreak(Y0);
  const std::u16string_view row = store.GetLineView(Y0);
  const std::u16string_view lead = row.substr(0, static_cast<std::size_t>(X0));
  const bool moveMarks = pieces.size() > 1 && Y0 > 0 && !row.empty() && AllBlank(lead) && pieces.back() == lead &&
                         !bReplace;
  if (moveMarks) {
    at = {store.GetLineLength(Y0 - 1), Y0 - 1};
    text.AppendBreak(kind);
    text.AppendChars(lead);
    text.AppendChars(pieces.front());
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
      text.AppendBreak(kind);
      text.AppendChars(pieces[k]);
    }
  } else {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) text.AppendBreak(kind);
      text.AppendChars(pieces[k]);
    }
  }
  FUndo->InsertUndoText(at, text);
  const int newRows = static_cast<int>(text.BreakCount());
  const int X1 = moveMarks ? static_cast<int>(pieces.back().size())
                           : (newRows == 0 ? X0 + static_cast<int>(pieces.front().size()) : static_cast<int>(pieces.back().size()));
  const int Y1 = moveMarks ? Y0 + newRows : Y0 + newRows;
  // One step per half the replay swaps (an empty half is never replayed).
  const int steps = (bReplace && !replaced.Empty() ? 1 : 0) + (text.Empty() ? 0 : 1);
  for (int r = 0; r < steps; ++r) ChangeLineHistory(at.Y);
  for (int r = 1; r <= newRows; ++r) ChangeLineHistory(at.Y + r);
  for (int r = std::min(at.Y, Y0); r <= Y1; ++r) CheckMaxLength(r);

  // Caret, record, selection.
  if (!FPasteDoNotMoveCursor || bEnter || bMoveCaret || newRows > 0) {
    FCurY = Y1;
    FCurX = X1;
  } else {
    FCurY = Y0;
    FCurX = X0;
  }
  if (keepRecord) {
    const TUndoPos after{X1, Y1};
    if (bReplace) {
      auto record = std::make_unique<TReplaceUndo>(FUndo.get(), caretBefore, after, at, std::move(replaced), std::move(text));
      record->SetSelection({sx, sy}, {ex, ey});
      record->SetInsertAtBOL(bInsertAtBOL);
      record->SetOverwriteReplace(FOverwrite && FOverwritePasteMode);
      InternalUndoList().Add(std::move(record));
    } else {
      auto record = std::make_unique<TPasteUndo>(FUndo.get(), caretBefore, after, at, std::move(text));
      record->SetDragDrop(bDragDrop);
      InternalUndoList().Add(std::move(record));
    }
  } else if (bNoUndo) {
    FChangedWithoutRecord = true;
  }
  if (bSelect) {
    FSelStartX = X0, FSelStartY = Y0, FSelEndX = X1, FSelEndY = Y1;
  } else if (!FSelectionDrag) {
    ClearSelection(false);
  }
  ClearLineStylesFrom(Y0);
  if (!FBinaryMode && !FHexView) {
    SetSyntaxUpdate(true);
    SetUpdateFolding(true);
  }
  FRepositionCaret = true;
  if (newRows == 0 && !bReplace) InvalidateEditedRows(Y0, Y0);
  else InvalidateEditedRows(std::min(at.Y, Y0), -1);
  LinesChanged(false, false, true);
}

void TQXCustomMemo::CheckMaxLength(int index) {
  if (FWordWrap) return;
  const int length = Lines().GetLineLength(index);
  if (length > FMaxLength - 100) FMaxLength = length + 100;
}

void TQXCustomMemo::InsertText(std::u16string_view AValue, bool bInsertAtBOL) {
  InsertSelection(AValue, false, false, bInsertAtBOL, false, false, false);
}

void TQXCustomMemo::InsertLine(int line, std::u16string_view Text) {
  if (FReadOnly) return;
  TQXMemoStrings& store = Lines();
  line = std::clamp(line, 0, store.Count());
  HaltScope halt(*this);
  TUndoLines lines;
  lines.First.Break = FUndo->NewRowBreak(line);
  lines.Text.AppendChars(FPreserveTab ? std::u16string(Text) : ExpandTabs(Text, FTabSize));
  const TUndoPos before{FCurX, FCurY};
  if (line == store.Count()) {
    // After the last line: the break belongs before the new row, so it is put at the end.
    TUndoText text;
    text.AppendBreak(lines.First.Break);
    text.AppendChars(lines.Text.Chars());
    const TUndoPos at{store.GetLineLength(line - 1), line - 1};
    FUndo->InsertUndoText(at, text);
    ChangeLineHistory(line - 1);
    ChangeLineHistory(line);
    FCurY = line;
    ClearSelection(true);
    InternalUndoList().Add(std::make_unique<TPasteUndo>(FUndo.get(), before, TUndoPos{FCurX, FCurY}, at, std::move(text)));
  } else {
    FUndo->InsertUndoLines(line, lines);
    ChangeLineHistory(line);
    FCurY = line;
    ClearSelection(true);
    InternalUndoList().Add(std::make_unique<TInsertLineUndo>(FUndo.get(), before, TUndoPos{FCurX, FCurY}, line, std::move(lines)));
  }
  ClearLineStylesFrom(line);
  LinesChanged(true, false, true);
}

}  // namespace wexo
