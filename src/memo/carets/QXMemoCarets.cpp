// Several carets: the list, the per-caret edit loop, the moves of every caret, the next-occurrence
// commands and the overlay; the control's members that forward here.
#include "memo/carets/QXMemoCarets.h"

#include <QPainter>

#include <algorithm>
#include <exception>

#include "memo/blocktools/QXMemoBlockTools.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "platform/qt/Canvas.h"
#include "text/undo/GroupUndo.h"
#include "text/undo/LineToolsUndo.h"

namespace wexo {

using platform::TRect;
using platform::qt::TCanvas;

namespace {

// Strict order by row, then column: equal positions are not after each other. (0, 5) is after (9,
// 4) because the row decides first. The ordering and overlap tests on carets build on this, so its
// strictness is what lets touching ranges stay apart.
bool After(int x1, int y1, int x2, int y2) { return y1 > y2 || (y1 == y2 && x1 > x2); }

// Selections keep their direction, so the start may lie after the end. Code that needs a range
// from top to bottom passes copies through here and leaves the entry itself alone.
void Order(int& sx, int& sy, int& ex, int& ey) {
  if (After(sx, sy, ex, ey)) std::swap(sx, ex), std::swap(sy, ey);
}

/** Lines split at CR LF, CR or LF. */
std::vector<std::u16string_view> SplitLines(std::u16string_view s) {
  // The pieces are views into s, which must outlive them. There is one piece more than there are
  // breaks: "a\r\nb\n" gives "a", "b" and an empty piece, and an empty string gives one empty
  // piece.
  std::vector<std::u16string_view> lines;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\r' && s[i] != u'\n') continue;
    lines.push_back(s.substr(from, i - from));
    // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an empty
    // line.
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    from = i + 1;
  }
  lines.push_back(s.substr(from));
  return lines;
}

std::u16string_view WithoutLeadingBlanks(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\u00A0')) ++i;
  return s.substr(i);
}

}  // namespace

TQXMemoCarets::TQXMemoCarets(TQXCustomMemo& memo) : M(memo) {}

bool TQXMemoCarets::AnySelection() const {
  // The flag alone is not enough: MoveLoop can set aSelectMode on an entry whose range is empty,
  // for instance after selecting to the end of a row with the caret already there.
  return std::any_of(FList.begin(), FList.end(), [](const TMultiCursorPos& e) {
    return e.aSelectMode && (e.aSelStartX != e.aSelEndX || e.aSelStartY != e.aSelEndY);
  });
}

bool TQXMemoCarets::AnySpansRows() const {
  return std::any_of(FList.begin(), FList.end(),
                     [](const TMultiCursorPos& e) { return e.aSelectMode && e.aSelStartY != e.aSelEndY; });
}

// ---- The list ------------------------------------------------------------------------------------

void TQXMemoCarets::AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY) {
  // Walks the list in caret order. A new selection that overlaps an entry takes that entry over, a
  // new bare caret on an entry's caret removes the entry, and anything else goes in before the
  // first later caret. The insert and erase branches return at once because they invalidate the
  // iterator.
  M.FMultiCursorSolid = true;
  TMultiCursorPos n;
  n.aCurX = aCurX, n.aCurY = aCurY;
  n.aSelStartX = aStartX, n.aSelStartY = aStartY, n.aSelEndX = aEndX, n.aSelEndY = aEndY;
  n.aSelectMode = aStartY != aEndY || aStartX != aEndX;
  int nsx = aStartX, nsy = aStartY, nex = aEndX, ney = aEndY;
  Order(nsx, nsy, nex, ney);
  // Ranges compare as (row, column) pairs: no offsets into the document are needed.
  const auto less = [](int x1, int y1, int x2, int y2) { return After(x2, y2, x1, y1); };
  const auto lessEq = [](int x1, int y1, int x2, int y2) { return !After(x1, y1, x2, y2); };
  for (auto it = FList.begin(); it != FList.end(); ++it) {
    TMultiCursorPos& e = *it;
    if (n.aSelectMode) {
      int sx = e.aSelStartX, sy = e.aSelStartY, ex = e.aSelEndX, ey = e.aSelEndY;
      Order(sx, sy, ex, ey);
      // The three cases are: the entry starts inside the new range, ends inside it, or encloses
      // it. Ranges that only touch do not meet: 5..8 and 8..12 on one row stay two entries. A bare
      // caret on either end of the new range does meet it and is replaced by it.
      const bool meet = (lessEq(nsx, nsy, sx, sy) && less(sx, sy, nex, ney)) ||
                        (less(nsx, nsy, ex, ey) && lessEq(ex, ey, nex, ney)) ||
                        (lessEq(sx, sy, nsx, nsy) && lessEq(nex, ney, ex, ey));
      if (meet) {
        // The entry becomes the new range as given, not the union of both, and its caret goes to
        // the range's end. The start and end are stored unordered, so the direction is kept.
        e.aSelStartX = aStartX, e.aSelStartY = aStartY, e.aSelEndX = aEndX, e.aSelEndY = aEndY;
        e.aSelectMode = true;
        e.aCurX = aEndX, e.aCurY = aEndY;
        // The grown entry may now cover or share its caret with others further on.
        SortList();
        return;
      }
      if (After(e.aCurX, e.aCurY, n.aCurX, n.aCurY)) {
        FList.insert(it, n);
        SortList();
        return;
      }
    } else {
      // Adding a caret where one already stands takes it away, which makes Ctrl+click a toggle.
      // The entry goes as a whole, even if it had a selection.
      if (e.aCurX == n.aCurX && e.aCurY == n.aCurY) {
        FList.erase(it);
        return;
      }
      if (After(e.aCurX, e.aCurY, n.aCurX, n.aCurY)) {
        FList.insert(it, n);
        SortList();
        return;
      }
    }
  }
  FList.push_back(n);
  SortList();
  M.DoSelectionChange(true);
}

void TQXMemoCarets::AddSelectionAsMultiSelection(bool bRedraw) {
  if (!M.FAllowMultiEditMode) {
    M.DoSelectionChange(true);
    return;
  }
  if (M.SelLength() <= 0) {
    AddMultiCursorPos(M.FCurX, M.FCurY, M.FCurX, M.FCurY, M.FCurX, M.FCurY);
  } else {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    const int count = M.Lines().Count();
    // A selection may end on the row after the last one; it is cut back to the end of the last row
    // so that the entry stays inside the document.
    if (ey >= count) {
      ey = count - 1;
      ex = M.Lines().GetLineLength(ey);
    }
    bool removed = false;
    if (sx == 0 && ex == 0 && sy != ey) {
      // A whole-row selection toggles: over an entry's rows it takes that entry away.
      for (auto it = FList.begin(); it != FList.end(); ++it) {
        const int es = std::min(it->aSelStartY, it->aSelEndY), ee = std::max(it->aSelStartY, it->aSelEndY);
        // Matches an entry that starts on the same row or spans it. With an entry over rows 2 to
        // 6, a whole-row selection starting at row 4 removes it and adds nothing; one starting at
        // row 6 does not match.
        if (es == sy || (es <= sy && sy < ee)) {
          FList.erase(it);
          removed = true;
          break;
        }
      }
    }
    if (!removed) AddMultiCursorPos(sx, sy, ex, ey, ex, ey);
  }
  // The list now holds the range, so the editor's own selection collapses to the caret. AddWord
  // relies on this: its next call finds no selection and searches for the remembered word.
  M.FSelStartX = M.FSelEndX = M.FPrevSelX = M.FCurX;
  M.FSelStartY = M.FSelEndY = M.FPrevSelY = M.FCurY;
  if (!FList.empty()) M.FMultiEditMode = true;
  if (bRedraw) M.Invalidate();
  M.DoSelectionChange(true);
}

void TQXMemoCarets::Exit() {
  if (!M.FMultiEditMode) {
    FList.clear();  // nothing a later Ctrl+click would bring back
    return;
  }
  // The rows to wrap again are read from the first and last entries, so this has to come before
  // the list is cleared.
  if ((M.FWordWrap || M.FForceWrap) && !FList.empty()) {
    const int first = std::min(FList.front().aSelStartY, FList.front().aSelEndY);
    const int last = std::min(FList.back().aCurY, M.Lines().Count() - 1);
    if (first >= 0 && first <= last) M.InvalidateWrap(first, last, true, true, false);
  }
  FList.clear();
  M.FMultiEditMode = false;
  M.FMultiCursorTimer.SetEnabled(false);
  if (M.FSmartHighlightOptions.Enabled) M.FAutoHighlightWordString.clear();
  M.PlaceCaret(true);
  M.Invalidate();
  M.DoSelectionChange(true);
}

std::vector<TMultiCursorPos> TQXMemoCarets::Recorded() const {
  // In lines, not rows: word wrap may cut the rows otherwise by the time the step is undone.
  const TQXMemoUndo& u = *M.FUndo;
  std::vector<TMultiCursorPos> list = FList;
  // Without wrapping a row is a line, so the positions can be recorded as they are.
  if (!u.Wrapping()) return list;
  for (TMultiCursorPos& e : list) {
    const auto logical = [&](int& x, int& y) {
      const TUndoPos p = u.LogicalPos({x, y});
      x = p.X, y = p.Y;
    };
    logical(e.aCurX, e.aCurY);
    logical(e.aSelStartX, e.aSelStartY);
    logical(e.aSelEndX, e.aSelEndY);
  }
  return list;
}

void TQXMemoCarets::UndoStep(const std::function<void()>& Step) {
  // Step may reach Restore through the undo records, which sets FRestored. If it does not, the
  // carets on screen belong to a text that no longer exists and the mode ends. The flag is cleared
  // first so that an earlier restore does not count.
  const bool carets = M.FMultiEditMode && !FList.empty();
  FRestored = false;
  Step();
  if (carets && !FRestored && M.FMultiEditMode) Exit();
}

void TQXMemoCarets::Restore(const std::vector<TMultiCursorPos>& carets) {
  FRestored = true;
  FList = carets;
  // The record keeps lines: back to the rows of the cut as it is now, inside the document.
  const TQXMemoUndo& u = *M.FUndo;
  const int lines = u.UndoLineCount();
  for (TMultiCursorPos& e : FList) {
    const auto rows = [&](int& x, int& y) {
      const TUndoPos p = u.RowPos({std::max(0, x), std::clamp(y, 0, std::max(0, lines - 1))});
      x = p.X, y = p.Y;
    };
    rows(e.aCurX, e.aCurY);
    rows(e.aSelStartX, e.aSelStartY);
    rows(e.aSelEndX, e.aSelEndY);
  }
  // Redo puts carets back as undo does: in multi-caret mode, or not at all.
  M.FMultiEditMode = M.FAllowMultiEditMode && !FList.empty();
  if (!M.FMultiEditMode) FList.clear();
  if (FList.empty()) return;
  // The last caret becomes the editor's own, as after an edit with several carets.
  const TMultiCursorPos& last = FList.back();
  // At least 1, so that the clamps below get 0 as their upper bound for an empty document and not
  // -1, which std::clamp does not allow.
  const int count = std::max(1, M.Lines().Count());
  M.FSelStartX = std::max(0, last.aSelStartX), M.FSelStartY = std::clamp(last.aSelStartY, 0, count - 1);
  M.FSelEndX = std::max(0, last.aSelEndX), M.FSelEndY = std::clamp(last.aSelEndY, 0, count - 1);
  M.FCurY = std::clamp(last.aCurY, 0, count - 1);
  M.FCurX = std::max(0, last.aCurX);
  M.MakeCaretVisible(true, true);
  M.PlaceCaret(true);
  M.Invalidate();
}

void TQXMemoCarets::MousePressed(TShiftState Shift) {
  // Acts on the first Ctrl press alone: the editor's caret and selection become the first entry,
  // so that the place the user started from is kept when the release adds another. Later presses
  // find the list filled and change nothing.
  if (!M.FAllowMultiEditMode || !(Shift & Qt::ControlModifier) || !FList.empty()) return;
  TMultiCursorPos e;
  e.aCurX = M.FCurX, e.aCurY = M.FCurY;
  e.aSelStartX = M.FSelStartX, e.aSelStartY = M.FSelStartY, e.aSelEndX = M.FSelEndX, e.aSelEndY = M.FSelEndY;
  e.aSelectMode = M.CanCopy();
  // Without a selection the range is collapsed onto the caret, so stale selection fields do not
  // enter the list.
  if (!e.aSelectMode) e.aSelStartX = e.aSelEndX = e.aCurX, e.aSelStartY = e.aSelEndY = e.aCurY;
  e.aOldCurXPos = M.FOldCurX;
  FList.push_back(e);
  M.FMultiEditMode = true;
  M.PlaceCaret(false);
}

void TQXMemoCarets::MouseReleased(TShiftState Shift) {
  if (!M.FAllowMultiEditMode) return;
  if (Shift & Qt::ControlModifier) {
    // A Ctrl+click without dragging adds a bare caret, or removes the one on that spot.
    if (!M.CanCopy()) {
      AddMultiCursorPos(M.FCurX, M.FCurY, M.FCurX, M.FCurY, M.FCurX, M.FCurY);
      M.FSelStartX = M.FSelEndX = M.FPrevSelX = M.FCurX;
      M.FSelStartY = M.FSelEndY = M.FPrevSelY = M.FCurY;
    } else {
      AddSelectionAsMultiSelection(false);
    }
    // The mode follows the list: if the click removed the last caret, multi-caret mode and its
    // blink timer end and the normal caret returns.
    M.FMultiEditMode = !FList.empty();
    M.PlaceCaret(!M.FMultiEditMode);
    M.Invalidate();
    M.FMultiCursorTimer.SetEnabled(M.FMultiEditMode);
  } else if (M.FMultiEditMode) {
    Exit();
  }
}

// ---- Loading and storing a caret -----------------------------------------------------------------

void TQXMemoCarets::Load(const TMultiCursorPos& e, bool bGoalColumn) {
  // Rows are clamped since an earlier caret's edit may have removed some. Columns are bounded from
  // below only, so a column past the row's end is passed on as it is.
  const int last = std::max(0, M.Lines().Count() - 1);
  M.FCurY = std::clamp(e.aCurY, 0, last);
  M.FCurX = std::max(0, e.aCurX);
  if (e.aSelectMode) {
    M.FSelStartX = std::max(0, e.aSelStartX), M.FSelStartY = std::clamp(e.aSelStartY, 0, last);
    M.FSelEndX = std::max(0, e.aSelEndX), M.FSelEndY = std::clamp(e.aSelEndY, 0, last);
  } else {
    M.FSelStartX = M.FSelEndX = M.FCurX;
    M.FSelStartY = M.FSelEndY = M.FCurY;
  }
  // The caret is where a Shift move extends from.
  M.FPrevSelX = M.FCurX, M.FPrevSelY = M.FCurY;
  // Edits ask for a fresh goal column from the new position. MoveLoop passes false and puts back
  // the entry's stored one, so that a vertical move across a short row can return to the old
  // column.
  if (bGoalColumn) M.FOldCurX = M.TextLength(M.FCurY, M.FCurX, false, false);
}

// The counterpart of Load. The select flag is the caller's decision and is not derived from the
// range.
void TQXMemoCarets::StoreBack(TMultiCursorPos& e, bool bSelectMode) const {
  e.aCurX = M.FCurX, e.aCurY = M.FCurY;
  e.aSelStartX = M.FSelStartX, e.aSelStartY = M.FSelStartY, e.aSelEndX = M.FSelEndX, e.aSelEndY = M.FSelEndY;
  e.aOldCurXPos = M.FOldCurX;
  e.aSelectMode = bSelectMode;
}

// Measures a position from the end: lines after it, and columns to its line's end. In 100 rows,
// column 12 of row 10 with length 30 becomes 89 lines and 18 columns. Edits before the position
// change neither number. A row outside the document counts as length 0.
TQXMemoCarets::TAnchor TQXMemoCarets::AnchorOf(int x, int row) const {
  const TQXMemoUndo& u = *M.FUndo;
  if (!u.Wrapping()) {
    const int count = M.Lines().Count();
    const int len = row >= 0 && row < count ? M.Lines().GetLineLength(row) : 0;
    return {count - 1 - row, static_cast<std::int64_t>(len) - x};
  }
  // With wrapping the distance is taken in logical lines, because an edit may cut the rows
  // differently.
  const TUndoPos p = u.LogicalPos({x, row});
  return {u.UndoLineCount() - 1 - p.Y, static_cast<std::int64_t>(u.UndoLineLength(p.Y)) - p.X};
}

// Turns an anchor back into a row and column of the text as it is now. For 89 lines and 18 columns
// from the end, a row inserted above gives 101 - 1 - 89 = row 11, and three characters typed
// before it on its row give 33 - 18 = column 15. Results are clamped to the document.
TQXMemoCarets::TRowPoint TQXMemoCarets::PointOf(const TAnchor& a) const {
  const TQXMemoUndo& u = *M.FUndo;
  if (!u.Wrapping()) {
    const int count = M.Lines().Count();
    const int row = static_cast<int>(std::clamp<std::int64_t>(count - 1 - a.LinesFromEnd, 0, std::max(0, count - 1)));
    const std::int64_t x = M.Lines().GetLineLength(row) - a.ColumnsFromEnd;
    return {static_cast<int>(std::max<std::int64_t>(0, x)), row};
  }
  const int lines = u.UndoLineCount();
  const int line = static_cast<int>(std::clamp<std::int64_t>(lines - 1 - a.LinesFromEnd, 0, lines - 1));
  const std::int64_t x = std::max<std::int64_t>(0, u.UndoLineLength(line) - a.ColumnsFromEnd);
  const TUndoPos p = u.RowPos({static_cast<int>(x), line});
  return {p.X, p.Y};
}

// ---- The edit loop ---------------------------------------------------------------------------------

void TQXMemoCarets::EditLoop(const std::function<void(std::size_t)>& Primitive, TSelectModeAfter After_, bool bCarry,
                             bool bReverse) {
  // Runs Primitive once for each caret, with that caret loaded as the editor's own, and stores the
  // outcome back into its entry. The start and end records bracket the edits made in between,
  // which makes them one undo step and carries the caret lists to restore.
  if (FList.empty()) return;
  auto& list = M.InternalUndoList();
  const TUndoPos caret = M.UndoPosOf(M.FCurX, M.FCurY);
  {
    // Recorded() has to run before the first primitive: this list is what undo puts back.
    auto start = std::make_unique<TMultiEditStartUndo>(M.FUndo.get(), caret, caret, false);
    start->SetCursorList(Recorded());
    list.Add(std::move(start));
  }
  // Every caret keeps its place by its distance from the document's end, which the edits before
  // it do not change.
  std::vector<TAnchoredCaret> anchors;
  // The anchors are taken before any edit. MoveLines passes false because it moves lines past each
  // other and shifts the entries itself; distances from the end would then point at the wrong
  // lines.
  if (bCarry) {
    anchors.reserve(FList.size());
    for (const TMultiCursorPos& e : FList) {
      TAnchoredCaret a;
      a.Cur = AnchorOf(e.aCurX, e.aCurY);
      if (e.aSelectMode) {
        a.SelStart = AnchorOf(e.aSelStartX, e.aSelStartY);
        a.SelEnd = AnchorOf(e.aSelEndX, e.aSelEndY);
      }
      anchors.push_back(a);
    }
  }
  // Refreshing and scrolling are held back while the caret jumps from entry to entry. Both
  // settings are restored on the normal path and in the catch block.
  const bool letRefresh = M.FLetRefresh;
  const bool doNotScroll = M.FDoNotScroll;
  M.FLetRefresh = false;
  M.FDoNotScroll = true;
  const auto closeGroup = [&] {
    // Also after a failed primitive: the edits made so far stay one undo step.
    auto end = std::make_unique<TMultiEditEndUndo>(M.FUndo.get(), caret, M.UndoPosOf(M.FCurX, M.FCurY), false);
    end->SetCursorList(Recorded());
    list.Add(std::move(end));
  };
  try {
    TQXCustomMemo::HaltScope halt(M);
    // This lies before every position in the document, so the first caret is not held back by the
    // check in the lambda below.
    int prevX = -1, prevY = -1;
    for (std::size_t n = 0; n < FList.size(); ++n) {
      const std::size_t i = bReverse ? FList.size() - 1 - n : n;
      // The reference is used again after Primitive has run, so a primitive must not add or remove
      // carets.
      TMultiCursorPos& e = FList[i];
      if (bCarry) {
        const auto at = [&](const TAnchor& a) {
          TRowPoint p = PointOf(a);
          // A caret never lands before the one edited just before it (equal carets).
          if (After(prevX, prevY, p.x, p.y)) p = {prevX, prevY};
          return p;
        };
        const TRowPoint cur = at(anchors[i].Cur);
        e.aCurX = cur.x, e.aCurY = cur.y;
        if (e.aSelectMode) {
          const TRowPoint s = at(anchors[i].SelStart), f = at(anchors[i].SelEnd);
          e.aSelStartX = s.x, e.aSelStartY = s.y, e.aSelEndX = f.x, e.aSelEndY = f.y;
        }
      }
      Load(e, true);
      Primitive(i);
      // Cleared drops the selection. Unchanged keeps it only for an entry that had one and still
      // has one after the primitive.
      StoreBack(e, After_ == TSelectModeAfter::Unchanged ? e.aSelectMode && M.CanCopy() : false);
      prevX = M.FCurX, prevY = M.FCurY;
      if (bCarry) {
        // A caret standing where the one before it ended may delete back over that one (a
        // Backspace after a deleted selection): the carets it passed go back with it.
        for (std::size_t j = i; j-- > 0;) {
          // Take a selection 3..5 and a bare caret at 5 on one row, and Backspace. The first
          // deletes its selection and ends at 3; the second is carried to 3 and deletes back to 2.
          // The first entry now lies after it, moves to 2 as well, and SortList makes the two one.
          // The walk to lower indexes fits forward runs, and the reverse run does not carry.
          TMultiCursorPos& p = FList[j];
          if (!After(p.aCurX, p.aCurY, e.aCurX, e.aCurY)) break;
          p.aCurX = p.aSelStartX = p.aSelEndX = e.aCurX;
          p.aCurY = p.aSelStartY = p.aSelEndY = e.aCurY;
          p.aSelectMode = false;
          p.aOldCurXPos = e.aOldCurXPos;
        }
      }
    }
  } catch (...) {
    M.FLetRefresh = letRefresh;
    M.FDoNotScroll = doNotScroll;
    closeGroup();
    Repaint();
    throw;
  }
  M.FLetRefresh = letRefresh;
  M.FDoNotScroll = doNotScroll;
  // Equal carets that each deleted backwards end in reverse order: the list stays ordered, and
  // carets that met are one from here on (the end record keeps them so).
  SortList();
  if (bReverse) {
    // The editor's caret is the last one's, as after any edit.
    Load(FList.back(), false);
    // Load was told to leave the goal column alone, so the last caret's own is put back here.
    M.FOldCurX = FList.back().aOldCurXPos;
  }
  closeGroup();
  Repaint();
}

void TQXMemoCarets::Repaint() {
  // The view stays where it is: the last caret may lie far from the one the user looks at.
  M.PlaceCaret(false);
  // After a change the carets show at once, as a single caret does.
  M.FMultiCursorSolid = true;
  // Switched off and on again, so that blinking starts anew from this change.
  M.FMultiCursorTimer.SetEnabled(false);
  M.FMultiCursorTimer.SetEnabled(!FList.empty());
  M.Invalidate();
  M.DoStatusChange();
}

// This and the commands after it run the control's single-caret command once per caret. Cleared,
// because no selection is meant to remain after typing or deleting.
void TQXMemoCarets::InsertChar(char16_t C) {
  EditLoop([&](std::size_t) { M.InsertChar(C); }, TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::OverwriteChar(char16_t C) {
  EditLoop([&](std::size_t) { M.OverwriteChar(C); }, TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::Backspace() {
  EditLoop([&](std::size_t) { M.Backspace(); }, TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::DeleteChar(int OldX, int OldY) {
  EditLoop([&](std::size_t) { M.DeleteChar(OldX, OldY); }, TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::Delete() {
  EditLoop(
      [&](std::size_t) {
        // Carets without a selection are left as they are; this command deletes selections and not
        // single characters.
        if (M.CanCopy()) M.DeleteSelection(false, true, true, true);
      },
      TSelectModeAfter::Cleared, true);
  // Wrapping is renewed once for the whole document after the loop, not per caret.
  if (M.FWordWrap || M.FForceWrap) M.InvalidateWrap(0, M.Lines().Count() - 1, false, true, false);
  M.FLetRefresh = true;
  M.LinesChanged(true, false, true);
  M.DoSelectionChange(true);
}

bool TQXMemoCarets::Splice(const std::function<std::u16string()>& TextAt, bool bEnter) {
  using TLooseRow = TQXMemoStrings::TLooseRow;
  // A shortcut for texts with line breaks: it works out the changed rows for all carets first and
  // applies them in one pass, where EditLoop would edit the document once per caret. It returns
  // false before it has changed the text, so the callers can fall back to EditLoop.
  TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  // The shortcut treats a row as a line and puts rows together from plain text, so wrapping,
  // column mode, the binary and hex views and the other modes listed here are left to EditLoop.
  if (FList.empty() || count == 0 || M.FReadOnly || M.FSyncEdit || M.FColumnMode || M.FBinaryMode || M.FHexView ||
      M.FTextDiffMode || M.FWordWrap || M.FForceWrap || M.FReplaceAll || M.FChangeHistoryUndo || M.FChangeHistoryRedo)
    return false;
  if (bEnter && (M.FOverwrite || !M.CanModify())) return false;
  const int curX = M.FCurX, curY = M.FCurY;
  // The check below moves the editor's caret, because TextAt may depend on it (the auto indent
  // does). Giving up has to put it back, or the fallback would start from the wrong place.
  const auto giveUp = [&] {
    M.FCurX = curX, M.FCurY = curY;
    return false;
  };
  // Every caret plain, in order, on a shown row within its text; every text with a break.
  std::vector<std::vector<std::u16string_view>> pieces;
  std::vector<std::u16string> texts;
  texts.reserve(FList.size());
  pieces.reserve(FList.size());
  int prevX = -1, prevY = -1;
  for (const TMultiCursorPos& e : FList) {
    if (e.aSelectMode && (e.aSelStartX != e.aSelEndX || e.aSelStartY != e.aSelEndY)) return giveUp();
    if (e.aCurY < 0 || e.aCurY >= count || e.aCurX < 0 || e.aCurX > store.GetLineLength(e.aCurY)) return giveUp();
    if (After(prevX, prevY, e.aCurX, e.aCurY)) return giveUp();
    // Tested once per row: further carets on the same row share the answer.
    if (e.aCurY != prevY && (M.IsLineHidden(e.aCurY) || M.IsClosedNode(e.aCurY) || M.IsClosedRegion(e.aCurY)))
      return giveUp();
    prevX = e.aCurX, prevY = e.aCurY;
    M.FCurX = e.aCurX, M.FCurY = e.aCurY;
    std::u16string text = TextAt();
    // A break guarantees at least two pieces from SplitLines, so that p.front() and p.back() below
    // are different pieces.
    if (text.find_first_of(u"\r\n") == std::u16string::npos) return giveUp();
    if (!M.FPreserveTab && text.find(u'\t') != std::u16string::npos) return giveUp();
    texts.push_back(std::move(text));
  }
  // The pieces are views into the strings in texts. They are cut once all strings are in place,
  // and texts must stay untouched until the rows are built.
  for (const std::u16string& t : texts) pieces.push_back(SplitLines(t));
  M.FCurX = curX, M.FCurY = curY;

  // One run a row: the row's text cut at its carets, each caret's pieces put in between.
  std::vector<TLineRun> runs;
  std::vector<TRowPoint> after(FList.size());
  // Rows added by the runs before this one. With one break each at carets on rows 4 and 9, the
  // first run adds 1, so the second caret ends on row 9 + 1 + 1 = 11.
  int added = 0;
  for (std::size_t i = 0; i < FList.size();) {
    const int row = FList[i].aCurY;
    const std::u16string_view line = store.GetLineView(row);
    std::size_t j = i;
    while (j < FList.size() && FList[j].aCurY == row) ++j;
    // Enter within a row's leading blanks moves the row's marks down with its text, as the
    // single caret does; the row's object goes to the piece that holds the rest of the row.
    std::size_t keeper = 0;
    std::vector<std::u16string> rows;
    std::u16string current(line.substr(0, static_cast<std::size_t>(FList[i].aCurX)));
    for (std::size_t k = i; k < j; ++k) {
      const std::vector<std::u16string_view>& p = pieces[k];
      // A view into current, so moveMarks has to be settled before the first piece is appended to
      // current below.
      const std::u16string_view lead = current;
      const bool moveMarks = row > 0 && !line.empty() && std::all_of(lead.begin(), lead.end(), [](char16_t c) {
        return c == u' ' || c == u'\t';
      }) && p.back() == lead;
      if (moveMarks && k > i) return false;  // a later caret would move them again
      current += p.front();
      rows.push_back(std::move(current));
      for (std::size_t n = 1; n + 1 < p.size(); ++n) rows.emplace_back(p[n]);
      // For Enter at column 4 of "    x" with an indent of four blanks, rows holds the blank first
      // row at this point and keeper becomes 1: the row "    x" that follows gets the old row's
      // object.
      if (moveMarks) keeper = rows.size();
      after[k] = {static_cast<int>(p.back().size()), row + added + static_cast<int>(rows.size())};
      current = std::u16string(p.back());
      const std::size_t from = static_cast<std::size_t>(FList[k].aCurX);
      // The text up to the next caret on this row, or to the row's end for the last one. "abcd"
      // with carets at 1 and 3 and a bare line break gives "a", "bc" and "d".
      const std::size_t to = k + 1 < j ? static_cast<std::size_t>(FList[k + 1].aCurX) : line.size();
      current += line.substr(from, to - from);
    }
    rows.push_back(std::move(current));
    std::vector<TLooseRow> loose;
    loose.reserve(rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
      if (n == keeper) {
        // The copy carries the old row's object and just its text is replaced; the other pieces
        // become new rows.
        loose.push_back(store.CopyLooseRow(row));
        loose.back().Text = std::move(rows[n]);
      } else {
        loose.push_back(store.NewLooseRow(std::move(rows[n])));
      }
    }
    added += static_cast<int>(rows.size()) - 1;
    runs.push_back(TLineRun{row, 1, std::move(loose)});
    i = j;
  }

  TQXCustomMemo::HaltScope halt(M);
  // Taken before the rows change, as the records need the caret's position in the old text.
  const TUndoPos caret = M.UndoPosOf(M.FCurX, M.FCurY);
  const int firstRow = runs.front().Line;
  TLineRunsUndo::ApplyRuns(M.UndoEditor(), store, runs);
  for (const TLineRun& run : runs) {
    for (int k = 0; k < run.Count; ++k) {
      M.ChangeLineHistory(run.Line + k);
      M.CheckMaxLength(run.Line + k);
    }
  }
  auto& list = M.InternalUndoList();
  {
    // The rows have changed already, but the entries still hold their old positions, so the list
    // recorded here is the one from before the edit. The entries are moved only after this.
    auto start = std::make_unique<TMultiEditStartUndo>(M.FUndo.get(), caret, caret, false);
    start->SetCursorList(Recorded());
    list.Add(std::move(start));
  }
  for (std::size_t k = 0; k < FList.size(); ++k) {
    TMultiCursorPos& e = FList[k];
    e.aCurX = e.aSelStartX = e.aSelEndX = after[k].x;
    e.aCurY = e.aSelStartY = e.aSelEndY = after[k].y;
    e.aSelectMode = false;
    // Measured in the new rows, so it has to come after ApplyRuns.
    e.aOldCurXPos = M.TextLength(e.aCurY, e.aCurX, false, false);
  }
  const TMultiCursorPos& last = FList.back();
  M.FCurX = M.FSelStartX = M.FSelEndX = M.FPrevSelX = last.aCurX;
  M.FCurY = M.FSelStartY = M.FSelEndY = M.FPrevSelY = last.aCurY;
  M.FOldCurX = last.aOldCurXPos;
  const TUndoPos caretAfter = M.UndoPosOf(M.FCurX, M.FCurY);
  // One record holds the runs of all carets. It goes between the start and end records, so undo
  // meets the same frame as after EditLoop.
  auto record = std::make_unique<TMultiPasteUndo>(M.FUndo.get(), caret, caretAfter);
  record->SetRuns(std::move(runs));
  list.Add(std::move(record));
  {
    auto end = std::make_unique<TMultiEditEndUndo>(M.FUndo.get(), caret, caretAfter, false);
    end->SetCursorList(Recorded());
    list.Add(std::move(end));
  }
  if (bEnter) M.FMoveCaretXY = false;
  // Starts one row above the first changed one, and not below row 0.
  M.ClearLineStylesFrom(std::max(0, firstRow - 1));
  M.SetSyntaxUpdate(true);
  M.SetUpdateFolding(true);
  M.FRepositionCaret = true;
  M.InvalidateEditedRows(firstRow, -1);
  M.LinesChanged(false, false, true);
  Repaint();
  return true;
}

void TQXMemoCarets::EnterPress() {
  // The text is built at each caret in turn, so each gets the indent of its own row. If Splice
  // declines, the single-caret command runs per caret.
  if (!Splice([this] { return u"\r\n" + M.GetAutoIndentText(); }, true))
    EditLoop([&](std::size_t) { M.EnterPress(); }, TSelectModeAfter::Cleared, true);
  M.DoSelectionChange(true);
}

void TQXMemoCarets::Paste(std::u16string_view Text) {
  if (Splice([Text] { return std::u16string(Text); }, false)) return;
  EditLoop([&](std::size_t) { M.InsertText(Text, false); }, TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::SmartPaste(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos,
                               bool bReplaceSelVariable) {
  const std::vector<std::u16string_view> lines = SplitLines(str);
  // As many lines as carets means one line each, without its leading blanks; otherwise each caret
  // gets the whole text. "a\r\nb\r\nc" at three carets gives a, b and c. A trailing break counts
  // too: "a\r\nb\r\n" also has three lines, the last one empty.
  const bool perCaret = lines.size() == FList.size();
  EditLoop(
      [&](std::size_t i) {
        const std::u16string_view piece = perCaret ? WithoutLeadingBlanks(lines[i]) : str;
        M.SmartPasteText(piece, bInsertAtBOL, bForce, nCurPos, bReplaceSelVariable);
      },
      TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::InsertEach(const std::vector<std::u16string>& texts) {
  EditLoop(
      [&](std::size_t i) {
        // Carets beyond the end of texts insert nothing, yet they still pass through the loop and
        // lose their select flag.
        if (i < texts.size()) M.InsertSelection(texts[i], false, false, false, false, false, false);
      },
      TSelectModeAfter::Cleared, true);
}

void TQXMemoCarets::MoveLines(const std::function<void()>& Command, bool bUp) {
  // Joins the carets' lines into groups, lets the first caret met in a group move the whole group,
  // and shifts the group's other carets by the same number of rows. Without groups, two carets on
  // one line would move it twice.
  if (FList.empty()) return;
  const TQXMemoUndo& u = *M.FUndo;
  // Each caret's lines (its selection's rows, or its caret's row), joined where they overlap:
  // the carets are ordered, so the blocks of one group follow each other.
  struct TBlock {
    int First, Last;
  };
  std::vector<TBlock> groups;
  std::vector<int> caretLine(FList.size());
  for (std::size_t i = 0; i < FList.size(); ++i) {
    const TMultiCursorPos& e = FList[i];
    int sy = e.aCurY, ey = e.aCurY;
    if (e.aSelectMode && (e.aSelStartX != e.aSelEndX || e.aSelStartY != e.aSelEndY)) {
      sy = std::min(e.aSelStartY, e.aSelEndY);
      ey = std::max(e.aSelStartY, e.aSelEndY);
    }
    caretLine[i] = u.LogicalPos({0, std::max(e.aCurY, 0)}).Y;
    TBlock b{u.LogicalPos({0, std::max(sy, 0)}).Y, u.LogicalPos({0, std::max(ey, 0)}).Y};
    // A selection reaching back over earlier groups takes them in.
    while (!groups.empty() && b.First <= groups.back().Last) {
      b.First = std::min(b.First, groups.back().First);
      b.Last = std::max(b.Last, groups.back().Last);
      groups.pop_back();
    }
    groups.push_back(b);
  }
  std::vector<std::size_t> groupOf(FList.size());
  // Groups and carets both run in document order, so one forward walk assigns each caret to its
  // group.
  for (std::size_t i = 0, g = 0; i < FList.size(); ++i) {
    while (g + 1 < groups.size() && caretLine[i] > groups[g].Last) ++g;
    groupOf[i] = g;
  }
  // The rows a group's lines moved by; the first caret of a group moves them.
  std::vector<int> shift(groups.size(), 0);
  std::vector<bool> moved(groups.size(), false);
  // A group at the document's edge stays, and so does one that would move into a group that
  // stayed: the groups are taken from that edge on.
  int blocked = bUp ? -1 : u.UndoLineCount();
  EditLoop(
      [&](std::size_t i) {
        const std::size_t g = groupOf[i];
        if (!moved[g]) {
          moved[g] = true;
          const TBlock b = groups[g];
          if (!(bUp ? b.First > blocked + 1 : b.Last + 1 < blocked)) {
            blocked = bUp ? b.Last : b.First;
          } else {
            const int curX = M.FCurX, curY = M.FCurY, oldCurX = M.FOldCurX;
            const int ssx = M.FSelStartX, ssy = M.FSelStartY, sex = M.FSelEndX, sey = M.FSelEndY;
            // The editor's selection is set over the whole group for Command, from its first line
            // to its last, and the caret's own state is put back afterwards.
            const int head = u.HeadRow(b.First);
            M.FSelStartX = 0, M.FSelStartY = head;
            M.FCurX = M.FSelEndX = M.FPrevSelX = 0;
            M.FCurY = M.FSelEndY = M.FPrevSelY = u.HeadRow(b.Last);
            Command();
            // The shift is measured after the command and not assumed to be one: moving up past a
            // line wrapped into three rows gives -3.
            shift[g] = u.HeadRow(bUp ? b.First - 1 : b.First + 1) - head;
            M.FCurX = curX, M.FCurY = curY, M.FOldCurX = oldCurX;
            M.FSelStartX = ssx, M.FSelStartY = ssy, M.FSelEndX = sex, M.FSelEndY = sey;
          }
        }
        // Applied to later carets of the group as well; for a group that stayed the shift is 0.
        M.FCurY += shift[g];
        M.FSelStartY += shift[g];
        M.FSelEndY += shift[g];
        M.FPrevSelX = M.FCurX, M.FPrevSelY = M.FCurY;
      },
      TSelectModeAfter::Unchanged, false, !bUp);
}

void TQXMemoCarets::BlockCommand(const std::function<void()>& Command, bool bOncePerLine, bool bRowsOnly) {
  int doneTo = -1;  // the last logical line an earlier caret's command took
  EditLoop(
      [&](std::size_t) {
        int sx = 0, sy = 0, ex = 0, ey = 0;
        if (M.CanCopy()) {
          M.OrderedSelection(sx, sy, ex, ey);
        } else {
          sx = ex = M.FCurX;
          sy = ey = M.FCurY;
        }
        // With bRowsOnly set, a caret or a selection within one row is passed over.
        if (bRowsOnly && sy == ey) return;
        const TQXMemoUndo& u = *M.FUndo;
        const TUndoPos first = u.LogicalPos({sx, sy});
        const TUndoPos end = u.LogicalPos({ex, ey});
        // A selection that ends at a line's start leaves that line alone.
        const int last = end.Y > first.Y && end.X == 0 ? end.Y - 1 : end.Y;
        if (bOncePerLine && last <= doneTo) return;
        Command();
        doneTo = std::max(doneTo, last);
      },
      TSelectModeAfter::Unchanged, true);
}

// ---- Moves -----------------------------------------------------------------------------------------

void TQXMemoCarets::SortList() {
  // The list must be in caret order for the edit loop, the drawing and the timer's row search.
  // Merging runs even when nothing needed sorting, because carets can meet without changing order.
  const auto before = [](const TMultiCursorPos& a, const TMultiCursorPos& b) {
    return After(b.aCurX, b.aCurY, a.aCurX, a.aCurY);
  };
  if (!std::is_sorted(FList.begin(), FList.end(), before)) std::stable_sort(FList.begin(), FList.end(), before);
  MergeMet();
}

namespace {

/** What a caret covers: its selection, or its caret alone. */
struct TSpan {
  // Always from top to bottom: (sx, sy) is not after (ex, ey).
  int sx, sy, ex, ey;
};

TSpan SpanOf(const TMultiCursorPos& e) {
  // An entry flagged as selecting but with an empty range counts as a bare caret, and its position
  // is the caret's.
  if (!e.aSelectMode || (e.aSelStartX == e.aSelEndX && e.aSelStartY == e.aSelEndY)) return {e.aCurX, e.aCurY, e.aCurX, e.aCurY};
  TSpan s{e.aSelStartX, e.aSelStartY, e.aSelEndX, e.aSelEndY};
  Order(s.sx, s.sy, s.ex, s.ey);
  return s;
}

/** The caret at the end of its selection (or without one). */
bool CaretAtEnd(const TMultiCursorPos& e) {
  const TSpan s = SpanOf(e);
  return e.aCurX == s.ex && e.aCurY == s.ey;
}

}  // namespace

// Each pass joins entries on one spot, then overlapping selections. A union can reach entries that
// neither part reached, so passes repeat until the count no longer drops; each further pass starts
// with fewer entries, so the loop ends.
void TQXMemoCarets::MergeMet() {
  // Carets on one spot, or whose selections share text (or one's caret lies inside another's
  // selection), would take every key twice: they become one, covering the union of both. Carets
  // that only touch stay apart.
  const auto byCaret = [](const TMultiCursorPos& a, const TMultiCursorPos& b) {
    return After(b.aCurX, b.aCurY, a.aCurX, a.aCurY);
  };
  // m takes e in: the union of their spans, the caret on the side of the first that selects.
  const auto join = [](TMultiCursorPos& m, const TMultiCursorPos& e) {
    // The side of the caret and both spans are read before m is written. Joining 2..6 and 4..9
    // gives 2..9, with the caret at 9 if m had it at its end and at 2 if not.
    const bool atEnd = m.aSelectMode ? CaretAtEnd(m) : (e.aSelectMode ? CaretAtEnd(e) : true);
    const TSpan b = SpanOf(e);
    TSpan u = SpanOf(m);
    if (After(u.sx, u.sy, b.sx, b.sy)) u.sx = b.sx, u.sy = b.sy;
    if (After(b.ex, b.ey, u.ex, u.ey)) u.ex = b.ex, u.ey = b.ey;
    m.aSelectMode = u.sx != u.ex || u.sy != u.ey;
    if (atEnd) {
      m.aSelStartX = u.sx, m.aSelStartY = u.sy, m.aSelEndX = m.aCurX = u.ex, m.aSelEndY = m.aCurY = u.ey;
    } else {
      m.aSelStartX = u.ex, m.aSelStartY = u.ey, m.aSelEndX = m.aCurX = u.sx, m.aSelEndY = m.aCurY = u.sy;
    }
  };
  for (;;) {
    const std::size_t was = FList.size();
    // Carets on one spot lie next to each other in the caret order.
    std::vector<TMultiCursorPos> kept;
    kept.reserve(FList.size());
    for (const TMultiCursorPos& e : FList) {
      if (!kept.empty() && kept.back().aCurX == e.aCurX && kept.back().aCurY == e.aCurY) join(kept.back(), e);
      else kept.push_back(e);
    }
    // Overlapping selections, swept in the order of their starts.
    if (std::any_of(kept.begin(), kept.end(), [](const TMultiCursorPos& e) { return e.aSelectMode; })) {
      std::stable_sort(kept.begin(), kept.end(), [](const TMultiCursorPos& a, const TMultiCursorPos& b) {
        const TSpan p = SpanOf(a), q = SpanOf(b);
        return After(q.sx, q.sy, p.sx, p.sy);
      });
      std::vector<TMultiCursorPos> swept;
      swept.reserve(kept.size());
      std::size_t group = 0;  // the entry in `swept` whose span reaches furthest so far
      for (const TMultiCursorPos& e : kept) {
        if (!swept.empty()) {
          // With a group over 2..9, an entry over 5..7 is joined into it. One over 9..12 only
          // touches: it stays separate and becomes the group, as it now reaches furthest.
          const TSpan g = SpanOf(swept[group]), q = SpanOf(e);
          // q starts at or after g's start: they share text when q starts before g's end and
          // does not end at g's start.
          if (After(g.ex, g.ey, q.sx, q.sy) && After(q.ex, q.ey, g.sx, g.sy)) {
            join(swept[group], e);
            continue;
          }
          swept.push_back(e);
          // A caret on the group's start leaves the group open for what follows.
          if (!After(g.ex, g.ey, q.sx, q.sy)) group = swept.size() - 1;
          continue;
        }
        swept.push_back(e);
      }
      kept = std::move(swept);
      // The sweep left the entries in the order of their starts; the list itself is kept in caret
      // order.
      std::stable_sort(kept.begin(), kept.end(), byCaret);
    }
    FList = std::move(kept);
    if (FList.size() == was) return;
  }
}

void TQXMemoCarets::MoveLoop(const std::function<void()>& Step, bool bSelectMode) {
  // The counterpart of EditLoop for moves. It writes no undo records and keeps no anchors, so Step
  // must leave the text alone.
  if (FList.empty()) return;
  const bool doNotScroll = M.FDoNotScroll;
  const bool letRefresh = M.FLetRefresh;
  M.FDoNotScroll = true;
  M.FLetRefresh = false;
  try {
    for (TMultiCursorPos& e : FList) {
      Load(e, false);
      // Each caret keeps a goal column of its own, which Load was told not to touch.
      M.FOldCurX = e.aOldCurXPos;
      Step();
      StoreBack(e, bSelectMode || M.CanCopy());
      e.aOldCurXPos = M.FOldCurX;
    }
  } catch (...) {
    M.FDoNotScroll = doNotScroll;
    M.FLetRefresh = letRefresh;
    throw;
  }
  M.FDoNotScroll = doNotScroll;
  M.FLetRefresh = letRefresh;
  SortList();
  Repaint();
}

void TQXMemoCarets::MoveCursors(int ax, int ay, TShiftState Shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord) {
  M.FMultiCursorTimer.SetEnabled(false);
  MoveLoop(
      [&] {
        M.MoveCursor(ax, ay, Shift, bSkipWordSymbols, bOnlyBeginningOfWord, false);
        // A horizontal move sets a new goal column; a vertical one keeps the old.
        if (ay == 0) M.FOldCurX = M.TextLength(M.FCurY, M.FCurX, false, false);
      },
      false);
  M.FMultiCursorSolid = true;
  M.FMultiCursorTimer.SetEnabled(!FList.empty());
}

void TQXMemoCarets::SelectHomeEnd(bool bHome) {
  MoveLoop(
      [&] {
        if (bHome) M.GoHome(Qt::ShiftModifier, true);
        else M.GoEnd(Qt::ShiftModifier, true);
      },
      true);
}

void TQXMemoCarets::MoveHomeEnd(bool bHome) {
  MoveLoop(
      [&] {
        if (bHome) M.GoHome({}, false);
        else M.GoEnd({}, false);
      },
      false);
}

void TQXMemoCarets::SelectLine() {
  MoveLoop(
      [&] {
        // The selection is anchored at column 0 and the caret put at the row's end before it is
        // expanded. On an empty row the entry is flagged as selecting with an empty range.
        M.FSelStartX = M.FPrevSelX = 0;
        M.FSelStartY = M.FPrevSelY = M.FCurY;
        M.FCurX = M.Lines().GetLineLength(M.FCurY);
        M.ExpandSelection(false, true, false, true);
      },
      true);
}

void TQXMemoCarets::SelectWord(bool bNext, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord) {
  MoveLoop(
      [&] {
        M.MoveCursor(bNext ? 1 : -1, 0, Qt::ShiftModifier | Qt::ControlModifier, bSkipWordSymbols, bOnlyBeginningOfWord,
                     bDeleteWord);
      },
      true);
}

std::u16string TQXMemoCarets::SelectionText() {
  if (!AnySelection()) return {};
  std::u16string text;
  bool first = true;
  for (const TMultiCursorPos& e : FList) {
    if (!e.aSelectMode) continue;
    // GetSelectionText reads the editor's own selection, so each range is put there in turn. The
    // editor is left with the last one.
    M.FSelStartX = e.aSelStartX, M.FSelStartY = e.aSelStartY, M.FSelEndX = e.aSelEndX, M.FSelEndY = e.aSelEndY;
    // A break goes between two parts only where the text so far does not end in one: "ab", "c\r\n"
    // and "d" give "ab\r\nc\r\nd".
    if (!first && !text.empty() && text.back() != u'\r' && text.back() != u'\n') text += u"\r\n";
    text += M.GetSelectionText();
    first = false;
  }
  return text;
}

// ---- Next occurrence --------------------------------------------------------------------------------

void TQXMemoCarets::AddWord() {
  // With a selection, its text becomes the search word and the range the first entry. Later calls
  // find the selection collapsed and go on with the remembered word.
  if (M.CanCopy()) {
    FHighlightSelectionWord = M.GetSelectionText();
    AddSelectionAsMultiSelection(false);
  }
  if (FHighlightSelectionWord.empty()) return;
  if (M.FindText(FHighlightSelectionWord, TQXFindOption::frDownward, -1, -1, -1, -1, false)) AddSelectionAsMultiSelection(false);
  M.PlaceCaret(!M.FMultiEditMode);
  M.Invalidate();
}

void TQXMemoCarets::SkipWord() {
  if (M.CanCopy()) {
    FHighlightSelectionWord = M.GetSelectionText();
  } else if (!FList.empty()) {
    // Drops the last entry in caret order, so that the next occurrence takes its place.
    FList.pop_back();
  }
  if (FHighlightSelectionWord.empty()) return;
  // The search runs even with an empty list. The hit is then just the editor's selection, and the
  // next AddWord makes it the first entry.
  if (M.FindText(FHighlightSelectionWord, TQXFindOption::frDownward, -1, -1, -1, -1, false) && !FList.empty())
    AddSelectionAsMultiSelection(false);
  M.Invalidate();
}

void TQXMemoCarets::UndoAddWord() {
  if (FList.empty()) return;
  // Compares the caret with the first row of the last entry, both ends included, which fits words
  // that lie within one row.
  const auto insideLast = [&] {
    const TMultiCursorPos& e = FList.back();
    int sx = e.aSelStartX, sy = e.aSelStartY, ex = e.aSelEndX, ey = e.aSelEndY;
    Order(sx, sy, ex, ey);
    return M.FCurY == sy && M.FCurX >= sx && M.FCurX <= ex;
  };
  if (insideLast()) {
    FList.pop_back();
    if (FList.empty()) {
      Exit();
      return;
    }
    M.DoSelectionChange(true);
  }
  M.ClearSelection(false);
  if (!FHighlightSelectionWord.empty()) {
    M.FindText(FHighlightSelectionWord, TQXFindOption::frUpward, -1, -1, -1, -1, false);
    M.FindText(FHighlightSelectionWord, TQXFindOption::frUpward, -1, -1, -1, -1, false);
  }
  // The mode ends with an empty list, or when the caret stands in the one entry left. A hit
  // outside the last entry is added instead.
  if (FList.empty()) {
    Exit();
  } else if (!insideLast()) {
    AddSelectionAsMultiSelection(false);
  } else if (FList.size() <= 1) {
    Exit();
  }
  M.Invalidate();
}

// ---- Painting -----------------------------------------------------------------------------------------

void TQXMemoCarets::Draw(TCanvas& Canvas, int Line, const TRect& Band, bool bDocumentMap) {
  if (M.Closing() || FList.empty()) return;
  TQXMemoStrings& store = M.Lines();
  if (Line < 0 || Line >= store.Count()) return;
  // Entries are ordered by caret: on a long list only those whose caret or selection can reach
  // this row are visited (carets moved onto each other may break that order of their selections,
  // which a short list does not rely on).
  constexpr std::size_t kScanAll = 512;
  const auto first = FList.size() <= kScanAll ? FList.begin()
                                              : std::lower_bound(FList.begin(), FList.end(), Line,
                                                                 [](const TMultiCursorPos& e, int row) {
                                                                   return std::max({e.aCurY, e.aSelStartY, e.aSelEndY}) < row;
                                                                 });
  QPainter& painter = Canvas.Painter();
  const int cellW = std::max(1, M.FCellSize.W);
  // The document map is not scrolled sideways, so its columns start at the band's left edge.
  const int scroll = bDocumentMap ? 0 : M.FLeftCol * cellW;
  const QColor selBk = platform::qt::toQColor(M.FSelBkColor);
  const QColor text = platform::qt::toQColor(M.FMemoFonts.Font().Color());
  const int len = store.GetLineLength(Line);
  const auto xOf = [&](int col) {
    int x1 = col, x2 = col, unused = 0;
    M.TextPoints(Line, x1, x2, unused, bDocumentMap, &Canvas);
    return Band.Left + x1 - scroll;
  };
  for (auto it = first; it != FList.end(); ++it) {
    const TMultiCursorPos& e = *it;
    // On a long list the caret order is relied on and the first entry below this row ends the
    // search; a short list is looked through to its end.
    if (std::min({e.aCurY, e.aSelStartY, e.aSelEndY}) > Line) {
      if (FList.size() > kScanAll) break;
      continue;
    }
    if (e.aSelectMode) {
      int sx = e.aSelStartX, sy = e.aSelStartY, ex = e.aSelEndX, ey = e.aSelEndY;
      Order(sx, sy, ex, ey);
      if (Line >= sy && Line <= ey) {
        // A selection from row 3, column 5 to row 5, column 2 covers 5 to the row's end on row 3,
        // the whole of row 4, and 0 to 2 on row 5.
        const int from = Line == sy ? sx : 0;
        const int to = Line == ey ? ex : len;
        if (to > from) {
          const int left = std::max(xOf(from) + 1, Band.Left);
          const int right = xOf(to) + 1;
          if (right > left) {
            const QRect area(left, Band.Top, right - left, Band.Height());
            painter.fillRect(area, selBk);
            if (!bDocumentMap && from < len) {
              // The fill has covered the text, so the selected part is drawn again on top. The cut
              // stops at len because a selection may reach past the row's end.
              std::u16string piece(store.GetLineView(Line).substr(static_cast<std::size_t>(from),
                                                                  static_cast<std::size_t>(std::min(to, len) - from)));
              if (M.FShowSpaces) std::replace(piece.begin(), piece.end(), u' ', u'\u00B7');
              painter.save();
              painter.setClipRect(area, Qt::IntersectClip);
              const platform::qt::TFont saved = Canvas.Font();
              platform::qt::TFont font = M.FMemoFonts.BufferFont();
              // As the editor's own selection shows its text: readable on any theme's background.
              font.SetColor(SelectedTextColor(M.FMemoFonts.Font().Color(), M.FTransparentSelection, M.FSelColor,
                                              M.FSelBkColor));
              font.SetStyle({});
              Canvas.Font() = font;
              Canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
              Canvas.TabbedTextOut(xOf(from) + 1, Band.Top + M.FTextLead, piece, M.FTabInt, Band.Left - scroll + 1);
              Canvas.Font() = saved;
              painter.restore();
            }
          }
        }
        // One extra cell shows that the line break is selected. Where the next row continues a
        // wrapped line there is no break, so no cell is drawn.
        if (Line < ey && !M.FColumnMode && !M.FShowCRLF && !(Line + 1 < store.Count() && store.IsLineWrapped(Line + 1))) {
          const int x = std::max(xOf(len) + 1, Band.Left);
          painter.fillRect(QRect(x, Band.Top, cellW, Band.Height()), selBk);
        }
      }
    }
    if (e.aCurY == Line && M.FMultiCursorSolid) {
      const int x = xOf(e.aCurX);
      if (x >= Band.Left && x < Band.Right) painter.fillRect(QRect(x, Band.Top + 1, 1, std::max(1, Band.Height() - 2)), text);
    }
  }
}

void TQXMemoCarets::TimerTick() {
  if (FList.empty() || M.Closing()) return;
  // Flips between shown and hidden; Draw paints the carets only while this is true.
  M.FMultiCursorSolid = !M.FMultiCursorSolid;
  // Only the rows in view that hold a caret are drawn again.
  const int top = M.TopLine();
  const int last = std::max(top, M.LastVisibleLine());
  // The binary search needs the entries ordered by caret row, which SortList provides.
  const auto first = std::lower_bound(FList.begin(), FList.end(), top,
                                      [](const TMultiCursorPos& e, int row) { return e.aCurY < row; });
  for (auto it = first; it != FList.end() && it->aCurY <= last; ++it) M.InvalidateLines(it->aCurY, it->aCurY);
}

// ---- The control's members ----------------------------------------------------------------------------

std::vector<TMultiCursorPos>& TQXCustomMemo::MultiCursorList() noexcept { return FCarets->List(); }
bool TQXCustomMemo::HasMultiCarets() const noexcept { return FMultiEditMode && !FCarets->List().empty(); }
bool TQXCustomMemo::MultiCaretsSelect() const { return FCarets->AnySelection(); }

void TQXCustomMemo::SetMultiEditMode(bool Value) {
  // Called before the flag changes, with whether the requested value differs from the current one.
  DoSelectionChange(Value != FMultiEditMode);
  // Turning the mode on has no effect while the control does not allow several carets.
  FMultiEditMode = FAllowMultiEditMode && Value;
}

void TQXCustomMemo::ExitMultiEditMode() { FCarets->Exit(); }
void TQXCustomMemo::AddMultiCursorPos(int aStartX, int aStartY, int aEndX, int aEndY, int aCurX, int aCurY) {
  FCarets->AddMultiCursorPos(aStartX, aStartY, aEndX, aEndY, aCurX, aCurY);
}
void TQXCustomMemo::AddSelectionAsMultiSelection(bool bRedraw) { FCarets->AddSelectionAsMultiSelection(bRedraw); }
std::u16string TQXCustomMemo::GetMultiSelectionText() const { return FCarets->SelectionText(); }
void TQXCustomMemo::MultiEditInsertChar(char16_t C) { FCarets->InsertChar(C); }
void TQXCustomMemo::MultiEditOverwriteChar(char16_t C) { FCarets->OverwriteChar(C); }
void TQXCustomMemo::MultiEditDelete() { FCarets->Delete(); }
void TQXCustomMemo::MultiEditPaste(std::u16string_view Text) { FCarets->Paste(Text); }
void TQXCustomMemo::MultiEditBackspace() { FCarets->Backspace(); }
void TQXCustomMemo::MultiEditDeleteChar(int OldX, int OldY) { FCarets->DeleteChar(OldX, OldY); }
void TQXCustomMemo::MultiEditEnterPress() { FCarets->EnterPress(); }
void TQXCustomMemo::MultiEditSmartPasteText(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos,
                                            bool bReplaceSelVariable) {
  FCarets->SmartPaste(str, bInsertAtBOL, bForce, nCurPos, bReplaceSelVariable);
}
void TQXCustomMemo::MultiEditMoveCursors(int ax, int ay, TShiftState Shift, bool bSkipWordSymbols,
                                         bool bOnlyBeginningOfWord) {
  FCarets->MoveCursors(ax, ay, Shift, bSkipWordSymbols, bOnlyBeginningOfWord);
}
void TQXCustomMemo::MultiEditSelectHomeEnd(bool bHome) { FCarets->SelectHomeEnd(bHome); }
void TQXCustomMemo::MultiEditSelectLine() { FCarets->SelectLine(); }
void TQXCustomMemo::MultiEditSelectWord(bool bNext, bool bSkipWordSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord) {
  FCarets->SelectWord(bNext, bSkipWordSymbols, bOnlyBeginningOfWord, bDeleteWord);
}
// The undo records come in here. Restore sets the flag by which UndoStep knows that the carets
// were put back.
void TQXMemoUndo::RestoreUndoCursors(const std::vector<TMultiCursorPos>& carets) { FMemo.Carets().Restore(carets); }
void TQXMemoUndo::SetMultiEditMode(bool value) { FMemo.SetMultiEditMode(value); }
void TQXMemo::acnMultiSelectionAddWord() { FCarets->AddWord(); }
void TQXMemo::acnMultiSelectionSkipWord() { FCarets->SkipWord(); }
void TQXMemo::acnMultiSelectionUndoAddWord() { FCarets->UndoAddWord(); }
// The flag must match the command's direction: it decides at which edge groups are blocked and in
// which order the carets run.
void TQXMemo::MultiEditMoveLinesDown() { FCarets->MoveLines([this] { MoveLinesDown(); }, false); }
void TQXMemo::MultiEditMoveLinesUp() { FCarets->MoveLines([this] { MoveLinesUp(); }, true); }
void TQXMemo::MultiEditChangeCase(TCaseType ctype) {
  // Not once per line: two selections on one line each need their own text converted. Indenting
  // and commenting below act on whole lines and do pass true.
  FCarets->BlockCommand([this, ctype] { SelToCase(ctype); }, false, false);
}
void TQXMemo::MultiEditIndent() { FCarets->BlockCommand([this] { IndentSelectedBlock(false); }, true, false); }
void TQXMemo::MultiEditUnindent() { FCarets->BlockCommand([this] { UnIndentSelectedBlock(false); }, true, false); }
void TQXMemo::MultiEditToggleComment() { FCarets->BlockCommand([this] { ToggleCommentBlock(); }, true, false); }
void TQXCustomMemo::MultiCursorTimerTimer() { FCarets->TimerTick(); }
void TQXCustomMemo::DrawMultiCursorSelections(TCanvas& Canvas, int Line, const TRect& Band, bool bDocumentMap) {
  FCarets->Draw(Canvas, Line, Band, bDocumentMap);
}

}  // namespace wexo
