// The insertion core: every pasted, dropped or replayed text, the Enter key, a smart tab and a
// character typed in virtual space end here. The text replaces the selection (or goes in at the
// caret), its line breaks become rows of the document's break kind, one record is pushed, and the
// caret goes behind the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "text/undo/QXUndoRecords.h"
#include "text/undo/UndoStoreEdits.h"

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

/** The position of the first CR or LF at or after `from`, or npos. Four units are tested at a
 *  time: a pasted document is scanned for its breaks twice. */
std::size_t NextBreak(std::u16string_view text, std::size_t from) noexcept {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull;
  constexpr std::uint64_t kHighs = 0x8000800080008000ull;
  auto hasZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const std::size_t size = text.size();
  std::size_t i = from;
  for (; i + 4 <= size; i += 4) {
    std::uint64_t units = 0;
    std::memcpy(&units, text.data() + i, sizeof(units));
    if (hasZero(units ^ (kOnes * u'\n')) || hasZero(units ^ (kOnes * u'\r'))) break;
  }
  for (; i < size; ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') return i;
  }
  return std::u16string_view::npos;
}

/** The text as InsertSelection stores it: `pad` spaces first, then the pieces between the
 *  breaks (CR LF one break, lone CR or LF one each), tabs expanded with `expand`, joined by
 *  breaks of `kind`; binary text is one piece. Built in one pass into one reserved buffer. */
TUndoText StoredText(std::u16string_view source, TLineBreak kind, std::size_t pad, bool binary, bool expand, int tabSize) {
  TUndoText text;
  std::size_t breaks = 0;
  if (!binary) {
    for (std::size_t i = NextBreak(source, 0); i != std::u16string_view::npos; i = NextBreak(source, i + 1)) {
      ++breaks;
      if (source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
    }
  }
  text.Reserve(pad + source.size() - std::min(source.size(), breaks), breaks);
  if (pad > 0) text.AppendChars(std::u16string(pad, u' '));
  if (binary) {
    text.AppendChars(source);
    return text;
  }
  auto appendPiece = [&](std::u16string_view piece) {
    if (expand && piece.find(u'\t') != std::u16string_view::npos) text.AppendChars(ExpandTabs(piece, tabSize));
    else text.AppendChars(piece);
  };
  std::size_t start = 0;
  for (std::size_t i = NextBreak(source, 0); i != std::u16string_view::npos; i = NextBreak(source, start)) {
    appendPiece(source.substr(start, i - start));
    text.AppendBreak(kind);
    if (source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  appendPiece(source.substr(start));
  return text;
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
  if (FColumnMode && HasColumnBlock() && !bEnter && !bDragDrop) {
    // A column block is written as a block: taken as a stream range it would join its rows.
    SetColSelText(Text, false, !bNoUndo, bSelect, false, false);
    return;
  }
  const int last = store.Count() - 1;
  const int caretRowX = FCurX, caretRowY = std::clamp(FCurY, 0, last);
  const TUndoPos caretBefore = UndoPosOf(caretRowX, caretRowY);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  sx = std::max(sx, 0), ex = std::max(ex, 0);
  sy = std::clamp(sy, 0, last), ey = std::clamp(ey, 0, last);
  sx = std::min(sx, store.GetLineLength(sy)), ex = std::min(ex, store.GetLineLength(ey));

  HaltScope halt(*this);
  const bool bReplace = CanCopy() && (sx != ex || sy != ey);
  const bool keepRecord = !bNoUndo && !FReplaceAll;
  if (!bReplace && !bDragDrop) sx = caretRowX, sy = caretRowY;
  int X0 = sx;
  const int Y0 = sy;
  const bool wrapping = FWordWrap || FForceWrap;

  if (!bReplace && Text.empty()) return;  // nothing to delete, nothing to insert
  // The highlighted tag pair follows text typed inside its tags.
  if (!bReplace && !bInsertAtBOL && Text.find_first_of(u"\r\n") == std::u16string_view::npos)
    UpdateTagPositions(static_cast<int>(Text.size()));
  const TUndoPos selStart = UndoPosOf(sx, sy), selEnd = UndoPosOf(ex, ey);
  TUndoText replaced;
  if (bReplace) replaced = FUndo->DeleteRowRange({sx, sy}, {ex, ey});
  if (bInsertAtBOL && !bReplace) X0 = 0;

  // The text as it will be stored: tabs expanded, virtual space padded, every break of the
  // document's kind.
  const int rowLength = store.GetLineLength(Y0);
  std::size_t pad = 0;
  if (X0 > rowLength) {
    if (!bEnter && !wrapping && !FNotepadCursor) pad = static_cast<std::size_t>(X0 - rowLength);
    X0 = rowLength;
  }
  const TLineBreak kind = FUndo->NewRowBreak(Y0);
  TUndoText stored = StoredText(Text, kind, pad, FBinaryMode, !FPreserveTab, FTabSize);
  const std::size_t lastPiece = stored.BreakCount();

  // Enter within the leading blanks of a row moves the row's marks down with its text: the same
  // change is recorded as new rows after the row above, so that undo and redo keep the marks.
  TUndoPos at{X0, Y0};
  TUndoText text;
  const std::u16string_view row = store.GetLineView(Y0);
  const std::u16string_view lead = row.substr(0, static_cast<std::size_t>(X0));
  const bool moveMarks = lastPiece > 0 && Y0 > 0 && !row.empty() && AllBlank(lead) && stored.Line(lastPiece) == lead &&
                         !bReplace && !store.IsLineWrapped(Y0);
  if (moveMarks) {
    at = {store.GetLineLength(Y0 - 1), Y0 - 1};
    text.AppendBreak(kind);
    text.AppendChars(lead);
    text.AppendChars(stored.Line(0));
    for (std::size_t k = 1; k < lastPiece; ++k) {
      text.AppendBreak(kind);
      text.AppendChars(stored.Line(k));
    }
  } else {
    text = std::move(stored);
  }
  const std::size_t lastLength = moveMarks ? lead.size() : text.Line(text.BreakCount()).size();
  const TUndoPos atL = UndoPosOf(at.X, at.Y);
  FUndo->InsertRowText(at, text);
  const int newRows = static_cast<int>(text.BreakCount());
  const int X1 = newRows == 0 ? X0 + static_cast<int>(lastLength) : static_cast<int>(lastLength);
  const int Y1 = moveMarks ? Y0 + newRows : Y0 + newRows;
  // One step per half the replay swaps (an empty half is never replayed).
  const int steps = (bReplace && !replaced.Empty() ? 1 : 0) + (text.Empty() ? 0 : 1);
  for (int r = 0; r < steps; ++r) ChangeLineHistory(at.Y);
  if (newRows > 0 && !FChangeHistoryUndo && !FChangeHistoryRedo && !FTextDiffMode) {
    // The new rows are fresh: their first change is marked in one pass, without a row object.
    ChangeLineHistory(at.Y + 1);
    Lines().MarkFreshRowsChanged(at.Y + 2, at.Y + newRows, [this](int r) { ChangeLineHistory(r); });
  } else {
    for (int r = 1; r <= newRows; ++r) ChangeLineHistory(at.Y + r);
  }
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
    const TUndoPos after = UndoPosOf(X1, Y1);
    if (bReplace) {
      auto record = std::make_unique<TReplaceUndo>(FUndo.get(), caretBefore, after, atL, std::move(replaced), std::move(text));
      record->SetSelection(selStart, selEnd);
      record->SetInsertAtBOL(bInsertAtBOL);
      record->SetOverwriteReplace(FOverwrite && FOverwritePasteMode);
      InternalUndoList().Add(std::move(record));
    } else {
      auto record = std::make_unique<TPasteUndo>(FUndo.get(), caretBefore, after, atL, std::move(text));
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
  RewrapEdited(std::min(at.Y, Y0), Y1);
  LinesChanged(false, false, true);
}

void TQXCustomMemo::CheckMaxLength(int index) {
  if (FWordWrap) return;
  const int length = Lines().GetLineLength(index);
  if (length > FMaxLength - 100) FMaxLength = length + 100;
}

void TQXCustomMemo::InsertText(std::u16string_view AValue, bool bInsertAtBOL) {
  if (FColumnMode) SetColSelText(AValue, false, true, false, false, false);
  else InsertSelection(AValue, false, false, bInsertAtBOL, false, false, false);
}

void TQXCustomMemo::InsertLine(int line, std::u16string_view Text) {
  if (FReadOnly) return;
  TQXMemoStrings& store = Lines();
  line = std::clamp(line, 0, store.Count());
  if (line < store.Count()) line = GetWrapStartLine(line);  // never into the middle of a wrapped line
  HaltScope halt(*this);
  TUndoLines lines;
  lines.First.Break = FUndo->NewRowBreak(line);
  lines.Text.AppendChars(FPreserveTab ? std::u16string(Text) : ExpandTabs(Text, FTabSize));
  const TUndoPos before = UndoPosOf(FCurX, FCurY);
  if (line == store.Count()) {
    // After the last line: the break belongs before the new row, so it is put at the end.
    TUndoText text;
    text.AppendBreak(lines.First.Break);
    text.AppendChars(lines.Text.Chars());
    const TUndoPos atRow{store.GetLineLength(line - 1), line - 1};
    const TUndoPos at = UndoPosOf(atRow.X, atRow.Y);
    FUndo->InsertRowText(atRow, text);
    ChangeLineHistory(line - 1);
    ChangeLineHistory(line);
    FCurY = line;
    ClearSelection(true);
    InternalUndoList().Add(std::make_unique<TPasteUndo>(FUndo.get(), before, UndoPosOf(FCurX, FCurY), at, std::move(text)));
  } else {
    const int lineL = UndoPosOf(0, line).Y;
    FUndo->InsertUndoLines(lineL, lines);
    // What the former first row held above it was never a break: it takes the new row's kind,
    // and keeps it through undo and redo.
    if (line == 0 && store.Count() > 1) store.SetLineBreakBefore(1, lines.First.Break);
    ChangeLineHistory(line);
    FCurY = line;
    ClearSelection(true);
    InternalUndoList().Add(std::make_unique<TInsertLineUndo>(FUndo.get(), before, UndoPosOf(FCurX, FCurY), lineL, std::move(lines)));
  }
  ClearLineStylesFrom(line);
  RewrapEdited(line, line);
  LinesChanged(true, false, true);
}


void TQXCustomMemo::OverwriteWithString(std::u16string_view AString) {
  if (FReadOnly || FSyncEdit || Lines().Count() == 0) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  if (!CanCopy()) sx = FCurX, sy = FCurY;
  sy = std::clamp(sy, 0, Lines().Count() - 1);
  const int rowLength = Lines().GetLineLength(sy);
  sx = std::max(sx, 0);
  const std::size_t cr = AString.find(u'\r');
  const int first = static_cast<int>(cr == std::u16string_view::npos ? AString.size() : cr);
  // At most the rest of the row is covered; past the row end nothing is.
  const int end = sx + std::clamp(rowLength - sx, 0, first);
  FCurX = sx, FCurY = sy;
  FSelStartX = sx, FSelStartY = sy, FSelEndX = end, FSelEndY = sy;
  InsertSelection(AString, false, false, false, false, false, false);
}

void TQXCustomMemo::InsertIndentedText(std::u16string_view s) {
  if (s.find(u"\r\n") == std::u16string_view::npos) {
    SetSelectionText(s);
    return;
  }
  const std::u16string indent(static_cast<std::size_t>(std::max(FCurX, 0)), u' ');
  std::u16string text;
  text.reserve(s.size() + 16);
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = s.find(u"\r\n", start);
    if (start > 0) text += indent;
    if (pos == std::u16string_view::npos) {
      text.append(s.substr(start));
      break;
    }
    text.append(s.substr(start, pos + 2 - start));
    start = pos + 2;
  }
  SetSelectionText(text);
}

void TQXCustomMemo::InsertSelectionSilent(std::u16string_view AValue) {
  if (FReadOnly || FTextDiffMode || FSyncEdit) return;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  sy = std::clamp(sy, 0, store.Count() - 1);
  HaltScope halt(*this);
  if (CanCopy()) DeleteSelectionSilent();
  sx = std::clamp(sx, 0, store.GetLineLength(sy));
  // Only CR LF splits: a lone CR or LF stays a character of its row.
  TUndoText text;
  const TLineBreak kind = FUndo->NewRowBreak(sy);
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = AValue.find(u"\r\n", start);
    text.AppendChars(AValue.substr(start, pos == std::u16string_view::npos ? std::u16string_view::npos : pos - start));
    if (pos == std::u16string_view::npos) break;
    text.AppendBreak(kind);
    start = pos + 2;
  }
  if (text.Empty()) return;
  const std::u16string_view row = store.GetLineView(sy);
  const bool inLead = !row.empty() && AllBlank(row.substr(0, static_cast<std::size_t>(sx)));
  InsertUndoTextInStore(store, {sx, sy}, text);
  const int k = static_cast<int>(text.BreakCount());
  if (k > 0 && inLead) {
    // Split within the leading blanks: the marks go down with the row's text.
    const int suffix = sy + k;
    const TLineBreak suffixBreak = store.GetLineBreakBefore(suffix);
    const TLineBreak headBreak = store.GetLineBreakBefore(sy);
    TUndoRowState state = TakeUndoRowState(store, sy);
    state.Break = suffixBreak;
    ApplyUndoRowState(store, suffix, state);
    store.SetLineWrapped(suffix, false);
    store.SetLineBreakBefore(sy, headBreak);
  }
  for (int r = sy; r <= sy + k; ++r) ChangeLineHistory(r);
  FChangedWithoutRecord = true;
  ClearLineStylesFrom(sy);
}

void TQXCustomMemo::InsertTextAtXY(std::u16string_view AValue, int x, int Y) {
  TQXMemoStrings& store = Lines();
  if (AValue.empty() || Y < 0 || Y >= store.Count()) return;
  x = std::clamp(x, 0, store.GetLineLength(Y));
  store.InsertAt(Y, AValue, x + 1);
  ChangeLineHistory(Y);
  FChangedWithoutRecord = true;
  ClearLineStylesFrom(Y);
  InvalidateEditedRows(Y, Y);
  RewrapEdited(Y, Y);
}

void TQXCustomMemo::InsertTagShortcut(std::u16string_view W, int dx, int /*MacroCmd*/) {
  if (FReadOnly || FTextDiffMode) return;
  int X = FCurX, Y = FCurY;
  if (CanCopy()) {
    int ex = 0, ey = 0;
    OrderedSelection(X, Y, ex, ey);
  }
  if (Lines().Count() == 0) Lines().DoAdd(u"");
  Y = std::clamp(Y, 0, Lines().Count() - 1);
  X = std::max(X, 0);
  // Virtual space is padded only where the insertion pads it.
  if (X > Lines().GetLineLength(Y) && (FWordWrap || FForceWrap || FNotepadCursor)) X = Lines().GetLineLength(Y);
  // A column caret over several rows gets W on every row and stays a column caret inside it.
  const bool columnRows = FColumnMode && FSelStartY != FSelEndY;
  const int columnLeft = columnRows ? std::min(FromRealCursorPos(FSelStartX, FSelStartY), FromRealCursorPos(FSelEndX, FSelEndY)) : 0;
  if (FColumnMode) SetColSelText(W, true, true, false, false, false);
  else SetSelectionText(W);
  // The target inside W as the insertion stored it: breaks split rows, tabs maybe expanded.
  dx = std::clamp(dx, 0, static_cast<int>(W.size()));
  const std::u16string_view prefix = W.substr(0, static_cast<std::size_t>(dx));
  int rows = 0;
  std::u16string_view last = prefix;
  if (!FBinaryMode) {
    const std::vector<std::u16string_view> pieces = SplitPieces(prefix);
    rows = static_cast<int>(pieces.size()) - 1;
    last = pieces.back();
    // dx inside a CR LF pair: the caret goes behind the pair.
    if (dx < static_cast<int>(W.size()) && dx > 0 && W[static_cast<std::size_t>(dx) - 1] == u'\r' &&
        W[static_cast<std::size_t>(dx)] == u'\n')
      last = {};
  }
  if (columnRows && rows == 0) {
    int d = 0;
    for (const char16_t c : prefix) d += c == u'\t' ? std::max(FTabSize, 1) : 1;
    SetColumnCaret(columnLeft + d, std::min(FSelStartY, FSelEndY), std::max(FSelStartY, FSelEndY));
    return;
  }
  const int column = static_cast<int>(FPreserveTab ? last.size() : ExpandTabs(last, FTabSize).size());
  const int targetY = std::min(Y + rows, Lines().Count() - 1);
  SetTextCursor(rows == 0 ? X + column : column, targetY, true);
  if (FColumnMode) {
    FSelStartX = FSelEndX = FCurX;
  }
}

}  // namespace wexo
