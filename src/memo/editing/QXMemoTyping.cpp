// Typing keys: a character in insert or overwrite mode, Tab with the smart tab, and Enter with
// auto-indent. A plain typed character goes into its row directly and merges with the run
// before it; everything else goes through the insertion core.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {

namespace {

/** Characters that cannot change the highlighting of the rows below. */
bool IsPlainSymbol(char16_t c) {
  return c == u'\t' || c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'\u00A0';
}

}  // namespace

int TQXCustomMemo::InsertChar(char16_t C) {
  if (FReadOnly) return 0;
  if (FSyncEdit) {
    SyncInsertChar(C);
    return 0;
  }
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  if (FColumnMode && FSelStartY != FSelEndY) {
    // The character goes on every row of the column block.
    const std::u16string one(1, C == 26 ? u'\t' : C);
    std::u16string text = one;
    for (int rows = std::abs(FSelEndY - FSelStartY); rows > 0; --rows) text += u"\r\n" + one;
    SetColSelText(text, true, true, false, false, false);
    return 1;
  }
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const int Y = FCurY;
  const int len = store.GetLineLength(Y);
  const bool wrapping = FWordWrap || FForceWrap;
  const char16_t stored = C == 26 ? u'\t' : C;
  if ((!wrapping && FCurX > len) || CanCopy()) {
    // Virtual space (column mode's too: the row is padded up to the caret) and a replaced
    // selection go through the insertion core.
    std::u16string text(1, stored);
    if (C == u'\t' && FTabAsSpaces && !FBinaryMode && !CanCopy()) {
      text.assign(static_cast<std::size_t>(FTabSize - FCurX % std::max(FTabSize, 1)), u' ');
    }
    InsertSelection(text, false, false, false, false, false, true);
    if (!IsPlainSymbol(stored) && stored <= 191) {
      SetInvalidateCounter(0);
      SetUpdateInvalidate(true);
    }
    return 0;
  }
  int X = std::max(FCurX, 0);
  if (wrapping) X = std::min(X, len);
  std::u16string T;
  if (FTabAsSpaces && C == u'\t' && !FBinaryMode) T.assign(static_cast<std::size_t>(FTabSize - X % std::max(FTabSize, 1)), u' ');
  else T.assign(1, stored);
  const TUndoPos at = UndoPosOf(X, Y);
  TUndoText text(T);
  // The worker reads rows while it scans: it stops first, and its pass learns that the text
  // changed under the states it carries.
  HaltScope halt(*this);
  FUndo->InsertRowText({X, Y}, text);
  // Through the setter: the caret is scrolled into view, placed and reported like any other move.
  // Unwrapped, the row is repainted whole below: the caret's step along it asks for no repaint
  // of its own (one repaint request less a key).
  {
    FTypedRowRepainted = !wrapping && FLetRefresh && !FNoUpdate;
    // A character typed where the caret was measured moves it by its own width: the row is not
    // measured again (that reads the whole row and a table entry per character, all cold).
    int typedX = 0;
    if (T.size() == 1 && FMemoFonts.TypedTextLength(Y, store.GetLineView(Y), X, T[0], ScreenMeasureOptions(),
                                                    FCaretMeasure, typedX))
      FTypedCaretX = {Y, X + 1, typedX};
    const struct Reset {
      bool& Flag;
      TKnownCaretX& Typed;
      ~Reset() {
        Flag = false;
        Typed.Row = -1;
      }
    } reset{FTypedRowRepainted, FTypedCaretX};
    SetCurX(X + static_cast<int>(T.size()));
  }
  ClearSelection(false);
  // The record names where the text ends, not where the caret snapped to: the next key merges
  // only when it lands right there.
  const TUndoPos after = UndoPosOf(X + static_cast<int>(T.size()), Y);
  int storedRecord = 0;
  if (stored == u'\t') storedRecord = InternalUndoList().Add(std::make_unique<TPasteUndo>(FUndo.get(), at, after, at, std::move(text)));
  else storedRecord = InternalUndoList().Add(std::make_unique<TInsertCharUndo>(FUndo.get(), at, after, std::move(text)));
  // A typed character merged into its run steps nothing: the run is undone as one step.
  if (storedRecord == 0) ChangeLineHistory(Y);
  CheckMaxLength(Y);
  if (!IsPlainSymbol(stored) && stored <= 191) {
    SetInvalidateCounter(0);
    SetUpdateInvalidate(true);
  }
  InvalidateEditedRows(Y, Y);
  RewrapEdited(Y, Y);
  return static_cast<int>(T.size());
}

void TQXCustomMemo::OverwriteChar(char16_t C) {
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const int Y = FCurY;
  const int len = store.GetLineLength(Y);
  int X = std::max(FCurX, 0);
  if ((FWordWrap || FForceWrap) && X > len) X = len;
  if (FTabAsSpaces && C == u'\t') {
    const int stop = X + FTabSize - X % std::max(FTabSize, 1);
    SetCurX(stop <= len ? stop : len);
    ClearSelection(true);
    return;
  }
  const char16_t stored = C == 26 ? u'\t' : C;
  HaltScope halt(*this);
  if (X >= len) {
    // Appended (padded from the row end in virtual space): an insertion, padding included.
    TUndoText text(std::u16string(static_cast<std::size_t>(X - len), u' ') + stored);
    const TUndoPos at = UndoPosOf(len, Y);
    FUndo->InsertRowText({len, Y}, text);
    const int end = len + static_cast<int>(text.Chars().size());
    SetCurX(X + 1);
    const int storedRecord =
        InternalUndoList().Add(std::make_unique<TInsertCharUndo>(FUndo.get(), at, UndoPosOf(end, Y), std::move(text)));
    if (storedRecord == 0) ChangeLineHistory(Y);
  } else {
    const TUndoPos at = UndoPosOf(X, Y);
    // The typed character replaces a whole character: both halves of a surrogate pair, a base
    // with its marks.
    const int end = std::clamp(NextCaretStop(X + 1, false, Y), X + 1, len);
    TUndoText replaced = FUndo->DeleteRowRange({X, Y}, {end, Y});
    TUndoText typed{std::u16string(1, stored)};
    FUndo->InsertRowText({X, Y}, typed);
    SetCurX(X + 1);
    InternalUndoList().Add(
        std::make_unique<TOverwriteCharUndo>(FUndo.get(), at, UndoPosOf(X + 1, Y), std::move(replaced), std::move(typed)));
    ChangeLineHistory(Y);  // the replay swaps: one step for each half
    ChangeLineHistory(Y);
  }
  ClearSelection(true);
  CheckMaxLength(Y);
  if (!IsPlainSymbol(stored) && stored <= 191) {
    SetInvalidateCounter(0);
    SetUpdateInvalidate(true);
  }
  InvalidateEditedRows(Y, Y);
  RewrapEdited(Y, Y);
}

int TQXCustomMemo::GetTabStopAbove(int Index, int vx, bool bVisual) const {
  const TQXMemoStrings& store = Lines();
  const int tab = std::max(FTabSize, 1);
  for (int r = std::min(Index, store.Count() - 1); r >= 0; --r) {
    const std::u16string_view raw = store.GetLineView(r);
    if (std::all_of(raw.begin(), raw.end(), [](char16_t c) { return c == u' ' || c == u'\t'; })) continue;
    std::u16string row;
    for (const char16_t c : raw) {
      if (c == u'\t') row.append(static_cast<std::size_t>(tab - static_cast<int>(row.size()) % tab), u' ');
      else row.push_back(c);
    }
    int pos = vx;
    const int n = static_cast<int>(row.size());
    while (pos < n && row[static_cast<std::size_t>(pos)] != u' ') ++pos;
    while (pos < n && row[static_cast<std::size_t>(pos)] == u' ') ++pos;
    if (pos <= vx || pos >= n) return -1;
    return bVisual ? pos : ToRealCursorPos(pos, FCurY);
  }
  return -1;
}

void TQXCustomMemo::InsertTab() {
  if (FReadOnly) return;
  if (FSmartTab && FCurY > 0 && !FOverwrite && !CanCopy() && !FColumnMode) {
    const int vx = FromRealCursorPos(FCurX, FCurY);
    const int stop = GetTabStopAbove(FCurY - 1, vx, true);
    if (stop > vx) {
      InsertSelection(std::u16string(static_cast<std::size_t>(stop - vx), u' '), false, false, false, false, false, true);
      return;
    }
  }
  if (FOverwrite) OverwriteChar(u'\t');
  else InsertChar(u'\t');
}

std::u16string TQXCustomMemo::GetAutoIndentText() const {
  if (!FAutoIndent) return {};
  const int head = GetWrapStartLine(FCurY);
  const std::u16string_view row = Lines().GetLineView(head);
  std::size_t n = 0;
  const auto limit = static_cast<std::size_t>(std::max(FCurX, 0));
  while (n < row.size() && n < limit && (row[n] == u' ' || row[n] == u'\t')) ++n;
  std::u16string indent(row.substr(0, n));
  if (FTabAsSpaces && indent.find(u'\t') != std::u16string::npos) {
    std::u16string spaces;
    const int tab = std::max(FTabSize, 1);
    for (const char16_t c : indent) {
      if (c == u'\t') spaces.append(static_cast<std::size_t>(tab - static_cast<int>(spaces.size()) % tab), u' ');
      else spaces.push_back(c);
    }
    indent = std::move(spaces);
  }
  return indent;
}

void TQXCustomMemo::EnterPress() {
  if (!CanModify() || FReadOnly || FSyncEdit) return;
  if (FColumnMode && FSelStartY != FSelEndY) return;
  if (FBinaryMode) {
    InsertChar(u'\r');
    InsertChar(u'\n');
    return;
  }
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const std::u16string indent = GetAutoIndentText();
  if (!FOverwrite || FChangeHistoryUndo) {
    InsertSelection(u"\r\n" + indent, true, false, false, false, false, false);
  } else {
    if (CanCopy()) InsertSelection(u"", true, false, false, false, false, false);
    SetTextCursor(FCurX, FCurY + 1, true);
  }
  FMoveCaretXY = false;
}

}  // namespace wexo
