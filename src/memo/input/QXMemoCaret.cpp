// The caret and the selection: the caret setters with their side effects (clamping, cluster
// snapping, scrolling, events), the selection as two unordered points with its getters, setters
// and text forms, SelectAll, ClearSelection and ExpandSelection with the smart-highlight word.
#include <algorithm>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "memo/control/QXCustomMemo.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/completion/QXMemoCompletion.h"

namespace wexo {

namespace {

// The test sees one UTF-16 unit, so half of a surrogate pair is never white.
bool IsWhite(char16_t ch) { return ch == u'\t' || u_isUWhiteSpace(ch); }

/** The caret may stand at column a of row without a cluster check: nothing between the two
 *  columns and nothing right of a needs shaping, and a does not split a CR LF pair. */
bool PlainSpan(std::u16string_view row, int from, int to, int a) {
  const int n = static_cast<int>(row.size());
  const int lo = std::clamp(std::min(from, to), 0, n);
  // The unit at the higher column is included, because a mark standing there could join the
  // character before it. From 3 to 5 the units 3, 4 and 5 are looked at.
  const int hi = std::clamp(std::max(from, to) + 1, 0, n);
  for (int i = lo; i < hi; ++i) {
    const char16_t c = row[static_cast<std::size_t>(i)];
    // Units up to 0xFF join nothing apart from CR LF, which is tested below. Anything higher, or a
    // tab, makes the caller use the slower checks.
    if (c > 0xFF || c == u'\t') return false;
  }
  if (a > 0 && a < n && row[static_cast<std::size_t>(a - 1)] == u'\r' && row[static_cast<std::size_t>(a)] == u'\n') return false;
  return true;
}

/** Column a of row starts a cluster whatever surrounds it: the characters on both sides join
 *  nothing (neither marks, joiners, prepends, jamo, regional indicators nor surrogates). Most
 *  rows of non-Latin text pass, so a typed character needs no break iterator. */
bool SimpleBoundary(std::u16string_view row, int a) {
  // Row ends and columns outside the row are not judged here; false only means that the caller
  // must look further.
  if (a <= 0 || a >= static_cast<int>(row.size())) return false;
  const auto other = [](char16_t c) {
    // Half of a surrogate pair says nothing about its character's break class, so it never passes.
    // A combining accent such as U+0301 fails by its class.
    return !U16_IS_SURROGATE(c) && u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
  };
  return other(row[static_cast<std::size_t>(a - 1)]) && other(row[static_cast<std::size_t>(a)]);
}

}  // namespace

// ---- Caret ------------------------------------------------------------------------------------

int TQXCustomMemo::ClusterStart(int x) const {
  const TQXMemoStrings& store = Lines();
  // A missing row or a column at or before 0 has no cluster to step out of, so x comes back
  // unchanged, even when negative.
  if (FCurY < 0 || FCurY >= store.Count() || x <= 0) return x;
  const std::u16string_view row = store.GetLineView(FCurY);
  if (x >= static_cast<int>(row.size()) || PlainSpan(row, x - 1, x, x)) return x;
  return PrevCaretStop(x, false);
}

void TQXCustomMemo::SetCurX(int a) {
  const bool wrapping = FWordWrap || FForceWrap;
  // With wrapping or the notepad cursor an unchanged column must still go through, since the row
  // may have become shorter and the clamp below has to run.
  if (a == FCurX && !wrapping && !FNotepadCursor) return;
  a = std::max(a, 0);
  const TQXMemoStrings& store = Lines();
  const bool rowExists = FCurY >= 0 && FCurY < store.Count();
  if (rowExists) {
    const std::u16string_view row = store.GetLineView(FCurY);
    const int length = static_cast<int>(row.size());
    // The checks run from cheap to costly, and the stop search comes only when both quick tests
    // fail. A column at or past the row's end is not snapped.
    if (a + 1 <= length && !PlainSpan(row, FCurX, a, a) && !SimpleBoundary(row, a)) {
      // The caret never rests inside a cluster: right moves snap forward, others back.
      a = a > FCurX ? NextCaretStop(a, false, -1) : PrevCaretStop(a, false);
    }
  }
  FCurX = a;
  if (rowExists) {
    const int length = store.GetLineLength(FCurY);
    // Otherwise the caret may stand beyond the text: in a row of 10 characters, column 14 stays
    // 14, but becomes 10 while wrapping.
    if (length < FCurX && (wrapping || (FNotepadCursor && !FColumnMode))) FCurX = length;
  }
  const int oldLeftCol = FLeftCol;
  if (!FSelectionDrag) MakeCaretVisible(true, !FDoNotScroll && !FMoveCaretXY);
  DoStatusChange();
  SetInvalidateCounter(0);
  const bool braces = HighlightBraces() || FHighlightHtml || FHighlightXML;
  // When the left column changed, MakeCaretVisible has already invalidated the view, so the row
  // and brace update would be repeated work.
  if (braces && !CanCopy() && FLeftCol == oldLeftCol) UpdateLineAndBraces(FCurY, FCurY, false);
  else if (!FMoveCaretXY && !FCaretVisible) PlaceCaret(true);
  FHasCursorMoved = true;
  FHints->CaretColumnChanged();
  // Here the event is held back while CanCopy() is true; SetCurY raises it in either case.
  if (!CanCopy() && OnCursorChange) OnCursorChange(this);
}

void TQXCustomMemo::SetCurY(int a) {
  TQXMemoStrings& store = Lines();
  // At least one row must exist, or the clamp of FCurY below would get an upper bound of -1.
  if (store.Count() == 0) store.DoAdd(u"");
  if (FCanUpdatePreviewFile) {
    FCanUpdatePreviewFile = false;
    FUpdatePreviewFile = true;
  }
  const int count = store.Count();
  const int old = FCurY;
  const bool oldExists = old >= 0 && old < count;
  a = std::min(a, count - 1);
  // The column travels through FromRealCursorPos on the old row and ToRealCursorPos on the new
  // one. It is taken now, before FCurY changes and RemoveTrailing can shorten the old row. A goal
  // of 0 or more takes precedence over the current column.
  const int vx = FVerticalGoal >= 0 ? FVerticalGoal : (oldExists ? FromRealCursorPos(FCurX, old) : FCurX);
  FPreviousCurY = old;
  // Held arrow keys move CaretScrollVDistance rows per repeat.
  if (FKeyUp) a = a + 1 - FCaretScrollVDistance;
  else if (FKeyDown) a = a + FCaretScrollVDistance - 1;
  // The repeat distance can lead outside the rows. With a distance of 3, going up from row 1
  // arrives as 0, becomes 0 + 1 - 3 = -2 and is clamped to 0; going down from row 10 arrives as 11
  // and becomes 13.
  FCurY = std::clamp(a, 0, count - 1);
  if (FCurY != old && oldExists && !FWordWrap && !FForceWrap && !FNotepadCursor && !FKeepTrailing) RemoveTrailing(old);
  if (!FMoveCaretXY) FCurX = ToRealCursorPos(vx, FCurY);
  // A hidden row cannot hold the caret. This comes before ClusterStart, which checks the column
  // against the row in FCurY.
  if (store.GetHiddenLine(FCurY)) FCurY = store.GetPrevVisibleLine(FCurY, FCurY - 1);
  // The kept column may fall inside a cluster of the new row (a surrogate pair, a base and its
  // marks): the caret steps back to the cluster's start, where typing cannot split it.
  if (!FMoveCaretXY) FCurX = ClusterStart(FCurX);
  if (!CanCopy()) UpdateLineAndBraces(old, FCurY, false);
  FHasCursorMoved = true;
  if (!FDoNotScroll) MakeCaretVisible(!FMoveCaretXY, true);
  DoStatusChange();
  SetInvalidateCounter(0);
  // The hints hear only of a real change of row, whereas OnCursorChange below fires even when the
  // row stayed the same.
  if (FCurY != old) FHints->CaretRowChanged();
  if (OnCursorChange) OnCursorChange(this);
  if (!FMoveCaretXY && !FCaretVisible) PlaceCaret(true);
}

void TQXCustomMemo::SetCursor(int aCurX, int aCurY, bool bRefresh) {
  // A row past the end leaves caret and selection untouched, while a negative row is raised to 0
  // on both paths.
  if (aCurY >= Lines().Count()) return;
  if (bRefresh) {
    // The row goes first, because SetCurX clamps and snaps against the row that FCurY names.
    SetCurY(aCurY);
    SetCurX(aCurX);
  } else {
    // Without bRefresh only the fields are written: no snapping, no clamp to the row's length, no
    // scrolling and no caret event.
    FCurX = std::max(aCurX, 0);
    FCurY = std::max(aCurY, 0);
  }
  ClearSelection(true);
}

int TQXCustomMemo::CaretViewRows() const { return std::max(1, GetViewMetric(1)); }

void TQXCustomMemo::MakeCaretVisible(bool bHorz, bool bVert) {
  if (FReplaceAll || FHexView || FSelectionDrag || Closing()) return;
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count()) return;
  // The cell width is a divisor below, so a cell not measured yet counts as one pixel.
  const int W = FCellSize.W > 0 ? FCellSize.W : 1;
  bool scrolledH = false;
  bool knownX = false;
  long long caretX = 0;
  if (bHorz) {
    const int cols = std::max(1, VisiblePosCount());
    const int p = CaretTextWidth();
    caretX = p;
    knownX = true;
    int left = FLeftCol;
    if (p < FLeftCol * W) {
      // Rounded up, so that the caret's column comes fully into view. With FLeftCol 20, W 8 and p
      // 130 the gap of 30 pixels takes 4 columns, and the left edge moves to 16 * 8 = 128.
      if (FLeftButtonDown) left = FLeftCol - (FLeftCol * W - p + W - 1) / W;
      else if (FFindScroll) left = p / W - cols / 2;
      else left = p / W - FCaretScrollDistance;
    } else if (p > (FLeftCol + cols) * W && !(FWordWrap && !FWordWrapHScroll)) {
      // Also rounded up: 80 columns of 8 pixels end at 640, so a caret at 660 needs 3 more
      // columns. Outside a mouse drag or a search, FCaretScrollDistance is added on top.
      const int over = (p - (FLeftCol + cols) * W + W - 1) / W;
      if (FLeftButtonDown) left = FLeftCol + over;
      else if (FFindScroll) left = p / W - cols / 2;
      else left = FLeftCol + over + FCaretScrollDistance;
      // The known text width grows before SetLeftCol is called and leaves four cells beyond the
      // caret.
      if (p > FMaxTextWidth - W) FMaxTextWidth = p + 4 * W;
    }
    // The scroll distance may lead past the left edge: p 24, W 8 and a distance of 5 give 3 - 5 =
    // -2.
    left = std::max(left, 0);
    if (left != FLeftCol) {
      SetLeftCol(left);
      scrolledH = true;
      if (OnHScrollChange) OnHScrollChange(this, FLeftCol);
    }
  }
  if (bVert) {
    const int rows = CaretViewRows();
    const int top = TopLine();
    int newTop = top;
    if (FCurY < top) {
      if (FOffsetScrollMode == TOffsetScrollMode::osmNone) FOffsetScrollMode = TOffsetScrollMode::osmAllow;
      if (FFindScroll) newTop = store.GetPrevVisibleLine(FCurY, FCurY - rows / 2);
      else if (FKeyUp) newTop = FCurY;
      else newTop = store.GetPrevVisibleLine(FCurY, FCurY - FCaretScrollVDistance + 1);
    } else if (FCurY > static_cast<long long>(top) + rows - 1) {
      // Hidden rows only push the last visible row further down: a caret above the view's
      // last place needs no walk.
      const int lastVisible = store.GetNextVisibleLine(top, top + rows - 1);
      // Hidden rows can keep a caret in view although its number is past top + rows - 1. With top
      // 0, ten rows and rows 3 to 5 hidden, the last visible row is 12, so a caret on row 11
      // scrolls nothing.
      if (FCurY > lastVisible) {
        if (FFindScroll) {
          newTop = store.GetPrevVisibleLine(FCurY, FCurY - rows / 2);
          FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
        } else {
          // The target becomes the view's last row. With 20 rows, none hidden, the caret on 50 and
          // a distance of 3, the target is 52 and the new top 33. While FKeyDown is set the
          // caret's own row is the target, giving top 31.
          const int target = FKeyDown ? FCurY : store.GetNextVisibleLine(FCurY, FCurY + FCaretScrollVDistance - 1);
          newTop = store.GetPrevVisibleLine(target, target - (rows - 1));
        }
      }
    }
    newTop = std::max(newTop, 0);
    if (newTop != top) {
      knownX = false;  // the view moved and the host heard of it: measured again when placed
      SetTopLine(newTop);
      if (OnVScrollChange) OnVScrollChange(this, TopLine());
    }
  }
  // A horizontal scroll moves every row, so the view is repainted as a whole; otherwise placing
  // the caret is enough.
  if (scrolledH) {
    Invalidate();
  } else if (!FMoveCaretXY) {
    if (knownX) FKnownCaretX = {FCurY, FCurX, caretX};
    // The measured position holds only for the PlaceCaret call below. The destructor withdraws it
    // on every way out, an exception included, so that no later call takes a stale width.
    const struct Forget {
      TKnownCaretX& Known;
      ~Forget() { Known.Row = -1; }
    } forget{FKnownCaretX};
    PlaceCaret(true);
  }
}

void TQXCustomMemo::RefreshCaret() {
  // Both flags are cleared first, so MakeCaret starts as if there were no caret.
  FHasCaret = false;
  FCaretVisible = false;
  MakeCaret();
}

void TQXCustomMemo::SetOverwrite(bool Value) {
  FOverwrite = Value;
  if (FHasCaret && !Completion().State().AutoCompleteDot) {
    FHasCaret = false;
    FCaretVisible = false;
  }
  MakeCaret();
  Invalidate();
}

// ---- Selection ---------------------------------------------------------------------------------

void TQXCustomMemo::GetSelection(int& StartX, int& StartY, int& EndX, int& EndY) const {
  // The points come as stored, and the start may lie after the end. Code that needs them in order
  // uses OrderedSelection, as SelStart does.
  StartX = FSelStartX, StartY = FSelStartY, EndX = FSelEndX, EndY = FSelEndY;
}

std::int64_t TQXCustomMemo::GetSelectionLength(bool bIncludeCRLF, bool bRealCRLF) const {
  if (Closing()) return 0;
  return Lines().SelectionLength(*this, bIncludeCRLF, bRealCRLF);
}

std::int64_t TQXCustomMemo::SelStart() const {
  if (Closing()) return 0;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  std::int64_t pos = 0;
  Lines().GetCharPosFromXY(std::max(sx, 0), std::max(sy, 0), pos);
  return pos;
}

void TQXCustomMemo::PosFromText(std::int64_t TextPos, int& x, int& y) const {
  x = 0, y = 0;
  Lines().GetXYFromCharPos(std::max<std::int64_t>(TextPos, 0), x, y, false, 0);
}

void TQXCustomMemo::SetSelStart(std::int64_t TextPos) {
  int x = 0, y = 0;
  PosFromText(TextPos, x, y);
  // Both points collapse onto the new start, so any length has to be set afterwards. The caret
  // stays where it is and DoSelectionChange is not called.
  FSelStartX = FSelEndX = x;
  FSelStartY = FSelEndY = y;
  Invalidate();
}

void TQXCustomMemo::SetSelLength(std::int64_t Value) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  std::int64_t start = 0;
  Lines().GetCharPosFromXY(std::max(sx, 0), std::max(sy, 0), start);
  int x = sx, y = sy;
  Lines().GetXYFromCharPos(start + std::max<std::int64_t>(Value, 0), x, y, false, 0);
  FSelEndX = x;
  FSelEndY = y;
  Invalidate();
}

void TQXCustomMemo::SetSelection(std::int64_t Start, std::int64_t len, bool bSilent) {
  int x = 0, y = 0;
  PosFromText(Start, x, y);
  FSelStartX = x, FSelStartY = y;
  PosFromText(Start + std::max<std::int64_t>(len, 0), x, y);
  FSelEndX = x, FSelEndY = y;
  // Silent suppresses only the repaint; the selection change is reported in both cases.
  if (!bSilent) Invalidate();
  DoSelectionChange(false);
}

void TQXCustomMemo::SetSelection2(int StartX, int StartY, int EndX, int EndY, bool bRedraw, bool bFind) {
  const int last = std::max(0, Lines().Count() - 1);
  // Rows are clamped to the store, but columns only to 0, so a point may lie beyond its row's end.
  FSelStartX = std::max(StartX, 0), FSelStartY = std::clamp(StartY, 0, last);
  FSelEndX = std::max(EndX, 0), FSelEndY = std::clamp(EndY, 0, last);
  if (bFind) {
    const bool findScroll = FFindScroll;
    // While this flag is set, MakeCaretVisible puts a target outside the view near its middle: in
    // a view of 20 rows without hidden ones, row 100 gets top 90. The former value is put back
    // afterwards, as the caller may have set it.
    FFindScroll = true;
    SetCurX(FSelEndX);
    SetCurY(FSelEndY);
    FFindScroll = findScroll;
    FCurX = FSelEndX;  // the setters may pull the column onto the old row's stops
  } else {
    FCurX = FSelEndX;
    FCurY = FSelEndY;
  }
  FPrevSelX = FCurX, FPrevSelY = FCurY;
  if (bRedraw) Invalidate();
  DoSelectionChange(false);
}

void TQXCustomMemo::SetSelectionSilent(int StartX, int StartY, int EndX, int EndY) {
  // Nothing is clamped, repainted or reported, so the caller has to pass valid positions and see
  // to the rest.
  FSelStartX = StartX, FSelStartY = StartY, FSelEndX = EndX, FSelEndY = EndY;
}

void TQXCustomMemo::SetLineSelection(int line, int ax, int ALen) {
  FSelStartX = ax, FSelStartY = line;
  FSelEndX = ax + ALen, FSelEndY = line;
}

void TQXCustomMemo::SetSelStartPos(int line, int col, int length) {
  if (line < 0 || line >= Lines().Count()) return;
  // col passes through ToRealCursorPos, but length is added to the result as it is, and a negative
  // length counts as 0.
  const int x = ToRealCursorPos(col, line);
  FSelStartX = x, FSelStartY = line;
  FSelEndX = x + std::max(length, 0), FSelEndY = line;
  const bool findScroll = FFindScroll;
  FFindScroll = true;
  // The row is set before the column so that SetCurX snaps within the selected row.
  SetCurY(line);
  SetCurX(FSelEndX);
  FFindScroll = findScroll;
  Invalidate();
}

int TQXCustomMemo::GetSelectionRanges(TElWideStringList& ls) const {
  ls.Clear();
  if (!CanCopy()) return 0;
  const int first = std::min(FSelStartY, FSelEndY);
  const int last = std::max(FSelStartY, FSelEndY);
  // A selection between rows 3 and 7, in either direction, gives the single entry 3=7 and the
  // result 5.
  ls.Add(QString("%1=%2").arg(first).arg(last).toStdU16String());
  return last - first + 1;
}

void TQXCustomMemo::SelectAll(bool Silent) {
  if (FSyncEdit) return;
  if (!Silent) RecordMacroStep(TMacroCmd::cmdSelectAll);
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return;
  const int last = store.Count() - 1;
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  // In column mode both points get the same column number, on the first and the last row, and the
  // caret does not move.
  if (FColumnMode) {
    const int vx = FromRealCursorPos(FCurX, std::clamp(FCurY, 0, last));
    FSelStartX = vx, FSelStartY = 0;
    FSelEndX = vx, FSelEndY = last;
  } else {
    FSelStartX = 0, FSelStartY = 0;
    FSelEndX = store.GetLineLength(last), FSelEndY = last;
    if (!Silent) {
      FCurX = FSelEndX;
      FCurY = FSelEndY;
      PlaceCaret(true);
    }
  }
  // A silent call changes only the selection points and the scroll mode; caret, previous end,
  // repaint and event are left alone.
  if (Silent) return;
  FPrevSelX = FCurX, FPrevSelY = FCurY;
  FOldCurX = TextLength(std::clamp(FCurY, 0, last), FCurX, false, false);
  Invalidate();
  DoSelectionChange(false);
}

void TQXCustomMemo::ClearSelection(bool bRedraw) {
  FAutoHighlightWordString.clear();
  // Asked before the points collapse, since afterwards CanCopy() could no longer tell whether
  // there was a selection to repaint.
  const bool had = CanCopy();
  FSelStartX = FSelEndX = FPrevSelX = FCurX;
  FSelStartY = FSelEndY = FPrevSelY = FCurY;
  if (bRedraw && had) {
    FOffsetScrollMode = TOffsetScrollMode::osmNone;
    DoSelectionChange(false);
    Invalidate();
  }
}

void TQXCustomMemo::ExpandSelection(bool bInvalidateAll, bool bSetOldCurX, bool bInvalidateOnly, bool bAllowSmartHighlight) {
  // Only the end follows the caret. The start stays as the anchor, so the selection may run
  // backwards.
  FSelEndX = FCurX;
  FSelEndY = FCurY;
  FAutoHighlightWordString.clear();
  bool handled = false;
  const TQXMemoStrings& store = Lines();
  if (bAllowSmartHighlight && FSmartHighlightOptions.Enabled) {
    FDocMapDrawType = TDocumentMapRedrawType::dmrNone;
    // Only a selection within one existing row yields a highlight word; otherwise the string
    // cleared above stays empty.
    if (FSelStartY == FSelEndY && FSelStartX != FSelEndX && FCurY >= 0 && FCurY < store.Count()) {
      const std::u16string_view row = store.GetLineView(FCurY);
      const int n = static_cast<int>(row.size());
      const int lo = std::clamp(std::min(FSelStartX, FSelEndX), 0, n);
      const int hi = std::clamp(std::max(FSelStartX, FSelEndX), 0, n);
      const std::u16string_view text = row.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
      if (!text.empty()) {
        const auto at = [&](int i) { return row[static_cast<std::size_t>(i)]; };
        if (!FSmartHighlightOptions.OnlyWholeWords) {
          FAutoHighlightWordString = text;
        } else {
          // The row's edges count as delimiters, and the tests on lo and hi keep the reads inside
          // the row. In foo bar baz, the selection 4 to 7 has blanks on both sides and passes.
          const bool wordStart = lo == 0 || (lo < n && IsSelectDelimiter(at(lo - 1)));
          const bool wordEnd = hi == n || (hi < n && IsSelectDelimiter(at(hi)));
          // A whole tag passes without delimiters around it: in x<b>y the selection 1 to 4 starts
          // with < and ends with >.
          const bool tagStart = lo == 0 || (lo < n && at(lo) == u'<');
          const bool tagEnd = hi == n || (hi < n && at(hi - 1) == u'>');
          if ((wordStart && wordEnd) || (tagStart && tagEnd))
            FAutoHighlightWordString = text;
        }
      }
      Invalidate();
      handled = true;
    }
  }
  // This exit leaves the previous end as it was and reports no change. It is not taken when the
  // highlight branch has already repainted.
  if (bInvalidateOnly && !handled) {
    Invalidate();
    return;
  }
  if (bSetOldCurX && FCurY >= 0 && FCurY < store.Count()) FOldCurX = TextLength(FCurY, FCurX, false, false);
  if (!handled) {
    if (bInvalidateAll) {
      FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
      Invalidate();
    } else if (FColumnMode) {
      // A column block can change its width on every row, so old and new extent are both
      // repainted: start 2, previous end 9 and new end 5 redraw rows 2 to 9. Running text below
      // needs only rows 5 to 9.
      InvalidateLines(std::min({FSelStartY, FSelEndY, FPrevSelY}), std::max({FSelStartY, FSelEndY, FPrevSelY}));
    } else {
      InvalidateLines(FPrevSelY, FSelEndY);
    }
  }
  // The previous end moves up only now, because the invalidation above still needs the old one.
  FPrevSelX = FCurX, FPrevSelY = FCurY;
  DoSelectionChange(false);
}

bool TQXCustomMemo::IsInSelection(int x, int y) const {
  if (!CanCopy()) return false;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  if (y < sy || y > ey || x < 0) return false;
  // The place just after the last character still counts as part of the row; anything further
  // right does not.
  if (y >= Lines().Count() || x > Lines().GetLineLength(y)) return false;
  if (FColumnMode) {
    // Columns are compared after FromRealCursorPos, each on its own row, since the same text index
    // can stand at different places in different rows.
    const int vx = FromRealCursorPos(x, y);
    const int a = FromRealCursorPos(FSelStartX, FSelStartY), b = FromRealCursorPos(FSelEndX, FSelEndY);
    return vx >= std::min(a, b) && vx <= std::max(a, b);
  }
  // Both ends are included: for a selection from 4 to 7, column 7 is still inside.
  if (sy == ey) return x >= sx && x <= ex;
  if (y == sy) return x >= sx;
  if (y == ey) return x <= ex;
  return true;
}

bool TQXCustomMemo::IsSelectDelimiter(char16_t ch) const {
  // White space always delimits, whatever the configured set contains.
  return FSelectDelimiters.find(ch) != std::u16string::npos || IsWhite(ch);
}

bool TQXCustomMemo::IsSelectDelimiterAlt(char16_t ch) const {
  return FSelectDelimitersAlt.find(ch) != std::u16string::npos || IsWhite(ch);
}

bool TQXCustomMemo::IsUserDelimiter(char16_t ch) const {
  // Unlike the two tests above, this one does not add white space: a blank counts only if one of
  // the two sets lists it.
  return FCachedDelimiters.find(ch) != std::u16string::npos || FUserDelimiters.find(ch) != std::u16string::npos;
}

bool TQXCustomMemo::IsTextBeforeCaret(std::u16string_view s) const {
  // Text longer than the caret's column cannot fit before it, and the subtraction below would wrap
  // around. With the caret at 7 and three characters, columns 4 to 6 are compared.
  if (s.empty() || static_cast<int>(s.size()) > FCurX) return false;
  const std::u16string_view row = Lines().GetLineView(FCurY);
  // The caret may stand beyond the row's text, where nothing directly precedes it.
  if (FCurX > static_cast<int>(row.size())) return false;
  return row.substr(static_cast<std::size_t>(FCurX) - s.size(), s.size()) == s;
}

void TQXCustomMemo::SetSelectDelimiters(std::u16string_view Value) {
  // Blank and tab are added to any value, so an empty one still leaves these two in the set.
  FSelectDelimiters = std::u16string(Value) + u" \t";
}

void TQXCustomMemo::SetSelectDelimitersAlt(std::u16string_view Value) {
  FSelectDelimitersAlt = std::u16string(Value) + u" \t";
}

}  // namespace wexo
