// Mouse input and drag and drop: clicks place the caret, Shift extends, Shift+Alt and Alt drags
// make rectangles, double clicks select words and drags after them extend word by word, a triple
// click selects the row, the gutter selects whole rows, and selected text is dragged with QDrag
// (text/plain) within and between editors and applications. Dropped files go to the host.
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "memo/drops/QXDropText.h"
#include "memo/minitoolbar/QXMiniToolbar.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/urls/QXMemoUrls.h"

namespace wexo {

namespace {

constexpr Qt::KeyboardModifiers kMouseShiftStates = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

/** Milliseconds of a monotonic clock, never 0 (0 marks "no double click"). */
std::int64_t TickCount() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed() + 1;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

// ---- Qt events ----------------------------------------------------------------------------------

void TQXCustomMemo::mousePressEvent(QMouseEvent* event) {
  try {
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers() & kMouseShiftStates, p.x(), p.y());
    event->accept();
  } catch (...) {
    // A click never throws into the event loop.
  }
}

void TQXCustomMemo::mouseMoveEvent(QMouseEvent* event) {
  try {
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers() & kMouseShiftStates, p.x(), p.y());
    event->accept();
  } catch (...) {
  }
}

void TQXCustomMemo::mouseReleaseEvent(QMouseEvent* event) {
  try {
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers() & kMouseShiftStates, p.x(), p.y());
    AbbreviationMouseUp();
    event->accept();
  } catch (...) {
  }
}

void TQXCustomMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  try {
    event->accept();
    if (Closing() || event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    DoubleClickAt(event->modifiers() & kMouseShiftStates, p.x(), p.y());
  } catch (...) {
  }
}

void TQXCustomMemo::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  const bool files = mime->hasUrls() && !mime->urls().isEmpty();
  if (!Closing() && (files || (mime->hasText() && !FReadOnly))) event->acceptProposedAction();
  else event->ignore();
}

void TQXCustomMemo::dragMoveEvent(QDragMoveEvent* event) {
  const QMimeData* mime = event->mimeData();
  const bool files = mime->hasUrls() && !mime->urls().isEmpty();
  if (Closing() || (!files && (!mime->hasText() || FReadOnly))) {
    event->ignore();
    return;
  }
  // Alt held over the editor drops a rectangle.
  if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) FLeftButtonDown = true;
  event->acceptProposedAction();
}

void TQXCustomMemo::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void TQXCustomMemo::dropEvent(QDropEvent* event) {
  try {
    if (Closing()) return;
    const QMimeData* mime = event->mimeData();
    auto* source = qobject_cast<TQXCustomMemo*>(event->source());
    const QPoint p = event->position().toPoint();
    std::vector<std::u16string> files;
    if (source == nullptr && mime->hasUrls()) {
      for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdU16String());
    }
    if (!files.empty()) {
      // Files are the host's to open; the editor itself opens or runs nothing.
      FLeftButtonDown = false;
      if (OnDropFiles) OnDropFiles(this, files, event->modifiers());
      event->acceptProposedAction();
      return;
    }
    if (source == nullptr && !FReadOnly) {
      // A link from a browser goes in as a link, not as the text the browser offers with it.
      if (const drops::TDroppedLink link = drops::DroppedLink(*mime); !link.Url.empty()) {
        DropText(p.x(), p.y(), false, this, drops::LinkDropText(link, IsHtml() || XML()));
        FLeftButtonDown = false;
        FSelectionDrag = false;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
      }
    }
    if (!mime->hasText() || FReadOnly) {
      event->ignore();
      return;
    }
    if (source != nullptr) {
      const bool bDel = !(event->modifiers() & Qt::ControlModifier);
      DropText(p.x(), p.y(), bDel, source, {});
      event->setDropAction(bDel ? Qt::MoveAction : Qt::CopyAction);
    } else {
      // Text from another application is only text: inserted, never interpreted. An empty text
      // inserts nothing (DropText would read it as "the source's selection", which is our own).
      const std::u16string text = mime->text().toStdU16String();
      if (text.empty()) {
        event->ignore();
        return;
      }
      DropText(p.x(), p.y(), false, this, text);
      event->setDropAction(Qt::CopyAction);
    }
    event->accept();
  } catch (...) {
  }
}

// ---- Mouse down ---------------------------------------------------------------------------------

void TQXCustomMemo::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
  if (FHexView && FHexViewer && !Closing()) {
    FHexViewer->MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Closing() || FHexView || FInvalidatingWrap) return;
  TMiniToolbar::CloseShown(*this);
  FFileDrag = false;
  FSelectionDrag = false;
  FDragPending = false;
  FX = X, FY = Y;
  FColorHintTimer.SetEnabled(false);
  FHints->MouseDown();
  FAllowAutoHint = false;
  FHintLeft = -1;
  // A click in the text leaves the open list behind.
  if (FCompletion->Showing()) FCompletion->HideAutoCompletion();
  FCompletion->State().AutoCompleteDot = false;
  if (!hasFocus() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  if (Button == Qt::RightButton) {
    // The selection stays for the context menu.
    if (CanCopy()) return;
  } else if (Button != Qt::LeftButton) {
    return;  // middle-button panning is the view's
  }
  if (Button == Qt::LeftButton) {
    if (FTripleClickToSelectLine && Shift == Qt::NoModifier && FLastDblClick != 0 &&
        TickCount() - FLastDblClick < FDoubleClickTime && X == FDoubleX && Y == FDoubleY) {
      FLastDblClick = 0;
      SelectCaretLine();
      return;
    }
    FLastDblClick = 0;
  }
  if (Button == Qt::LeftButton) FCarets->MousePressed(Shift);
  if (FRecordMacro && Button == Qt::LeftButton) FMacroMouseFrom = QPoint(FCurX, FCurY);
  if (MouseSelect(Button, Shift, true, X, Y) && Button == Qt::LeftButton) FLeftButtonDown = true;
  // A press on a row outside the sync block ends the sync edit.
  if (FSyncEdit && (FCurY < FSyncData.yStart || FCurY > FSyncData.yEnd)) EndSyncEdit();
  if (Button == Qt::LeftButton && FAllowMultiEditMode && (Shift & Qt::ControlModifier)) FLeftButtonDown = true;
  // The fold block around the caret's new row is marked in the gutter and the annotation bar.
  if (CheckFoldHighlight()) InvalidateAnnotationNodes();
}

bool TQXCustomMemo::MouseSelect(Qt::MouseButton Button, TShiftState Shift, bool bAllowDrag, int X, int Y) {
  if (FInvalidatingWrap) return false;
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  const int last = store.Count() - 1;
  const platform::TRect r = EditorRect(true, -1);
  if (X >= r.Left - 3) {
    TFullPos pos = CharXYFromWindowPos(X, Y, false, true);
    if (bAllowDrag && Button == Qt::LeftButton && FAllowDragText && !(Shift & Qt::AltModifier) &&
        IsInSelection(pos.x, pos.Y)) {
      // A press inside the selection may start a text drag; the caret stays.
      FDragPending = true;
      FDragPressPos = QPoint(X, Y);
      return false;
    }
    pos.x = std::max(pos.x, 0);
    pos.Y = std::clamp(pos.Y, 0, last);
    const int d = FNavigationHistoryOffset != 0 ? FNavigationHistoryOffset : CaretViewRows() - 2;
    if (std::abs(pos.Y - FCurrentNavigateY) > d) {
      FPrevNavigateY = FCurrentNavigateY;
      FCurrentNavigateY = pos.Y;
    }
    SetTextCursor(pos.x, pos.Y, false);
    FOldCurX = TextLength(FCurY, FCurX, false, false);
    if (Button == Qt::LeftButton) {
      const bool shiftAlt = (Shift & Qt::ShiftModifier) && (Shift & Qt::AltModifier);
      if (shiftAlt && !FColumnMode && !FColumnModeRelease && !CanCopy()) {
        SetColumnMode(true);  // the setter tells the host and measures fixed cells
        FColumnModeRelease = true;
        ExpandSelection(true, true, false, true);
      } else if ((Shift & Qt::ShiftModifier) && !(Shift & Qt::AltModifier)) {
        ExpandSelection(true, true, false, true);
      } else {
        // A click starts afresh: the next Shift move extends from here.
        ClearSelection(true);
      }
    } else {
      ClearSelection(true);
    }
    if (Shift & Qt::ControlModifier) return false;
    if (bAllowDrag) {
      FLeftButtonDown = true;
      FTimerInterval = 50;
      FScrollTimer.SetInterval(50);
    }
    PlaceCaret(true);
    return true;
  }

  // The gutter: its hit tests say what lies under the point.
  int row0 = 0;
  const bool onRowStrip = HitGutterRow(X, Y, row0);
  if (!onRowStrip || (Shift & Qt::AltModifier) || Button != Qt::LeftButton) {
    int markRow = 0;
    if (onRowStrip && (Shift & Qt::AltModifier)) {
      // Alt marks the row's line as the command does: a bookmark there gives way to the mark.
      FCurY = row0;
      static_cast<void>(FBookmarks->SetLinemark());
    } else if (HitFoldMark(X, Y, markRow)) {
      ToggleNode(markRow, false, false);
    } else if (HitRegionMark(X, Y, markRow)) {
      ToggleRegion(markRow);
    }
    return false;
  }
  FGutterSelection = true;
  int rr = row0;
  const bool wrapping = FWordWrap || FForceWrap;
  const auto nextVisible = [&](int row) { return store.GetNextVisibleLine(row, row + 1); };
  if (rr != last) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    OrderedSelection(sx, sy, ex, ey);
    if ((Shift & Qt::ShiftModifier) && CanCopy() && rr < FSelStartY) {
      // Extending upwards keeps the whole bottom row of the old selection.
      FSelStartX = ex, FSelStartY = ey;
      if (ex > 0) {
        if (ey < last) FSelStartX = 0, FSelStartY = nextVisible(ey);
        else FSelStartX = store.GetLineLength(ey);
      }
      FSelEndX = 0, FSelEndY = rr;
      FCurX = 0, FCurY = rr;
      rr = -1;
    } else {
      FSelStartX = FSelEndX = 0;
      if (wrapping)
        while (rr + 1 <= last && store.GetLineAttribute(rr + 1).Wrapped()) ++rr;
    }
    if (rr >= 0) {
      if (rr + 1 <= last) {
        const int next = nextVisible(rr);
        FSelEndX = 0, FSelEndY = next;
        FCurX = 0, FCurY = next;
      } else {
        FSelEndX = store.GetLineLength(rr), FSelEndY = rr;
        FCurX = FSelEndX, FCurY = rr;
      }
    }
  } else {
    FSelEndX = store.GetLineLength(rr), FSelEndY = rr;
    FCurX = FSelEndX, FCurY = rr;
  }
  if (Shift & Qt::ShiftModifier) {
    ExpandSelection(true, true, false, true);
  } else {
    FSelStartX = 0, FSelStartY = row0;
    FPrevSelX = FCurX, FPrevSelY = FCurY;
  }
  FLeftButtonDown = true;
  FTimerInterval = 50;
  FScrollTimer.SetInterval(50);
  MakeCaretVisible(false, true);
  DoSelectionChange(false);
  Invalidate();
  PlaceCaret(true);
  return true;
}

// ---- Double and triple clicks -------------------------------------------------------------------

void TQXCustomMemo::DoubleClickAt(TShiftState Shift, int X, int Y) {
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0 || FSyncEdit) return;
  // A double click on a folded row's collapsed mark opens the block instead of selecting.
  if (ClickCollapsedMark(QPoint(X, Y))) return;
  const platform::TRect r = EditorRect(true, -1);
  if (X < r.Left - 3 || X >= width() || Y < r.Top || Y >= r.Bottom) return;
  const TFullPos pos = CharXYFromWindowPos(X, Y, false, true);
  const int row = std::clamp(pos.Y, 0, store.Count() - 1);
  FLastDblClick = TickCount();
  FDoubleX = X, FDoubleY = Y;
  const std::u16string_view s = store.GetLineView(row);
  const int n = static_cast<int>(s.size());
  if (pos.x > n) return;  // past the row's end there is no word
  int x = std::max(pos.x, 0);
  // The point maps to the nearest boundary; the character decides is the one under the pointer.
  if (x > 0 && GetCharRect(x, row).Left > X) --x;
  const bool alt = (Shift & (Qt::AltModifier | Qt::ShiftModifier)) != 0;
  const auto delimiter = [&](char16_t c) { return IsBlank(c) || (alt ? IsSelectDelimiterAlt(c) : IsSelectDelimiter(c)); };
  int fromX = x, fromY = row, toX = x, toY = row;
  const TBracePoint L = FLeftBrace, R = FRightBrace;
  const bool onBracket = (row == L.Y && x + 1 == L.x) || (row == L.Y && pos.x == L.x) || (row == R.Y && x + 1 == R.x) ||
                         (row == R.Y && pos.x == R.x);
  if (onBracket && L.x > 0 && R.x > 0 && L.Y >= 0 && R.Y >= 0 && !(L.x == R.x && L.Y == R.Y)) {
    // Beside a highlighted bracket: the bracketed text, with Alt only what lies between.
    fromY = L.Y, toY = R.Y;
    fromX = alt ? L.x : L.x - 1;
    toX = alt ? R.x - 1 : R.x;
  } else if (x < n && delimiter(s[static_cast<std::size_t>(x)]) && !IsBlank(s[static_cast<std::size_t>(x)])) {
    toX = x + 1;  // a lone delimiter selects itself
  } else {
    // A run of blanks, or of characters that are not delimiters.
    const bool ws = x < n && IsBlank(s[static_cast<std::size_t>(x)]);
    const auto inRun = [&](char16_t c) { return ws ? IsBlank(c) : !delimiter(c); };
    while (toX < n && inRun(s[static_cast<std::size_t>(toX)])) ++toX;
    while (fromX > 0 && inRun(s[static_cast<std::size_t>(fromX - 1)])) --fromX;
  }
  ClearSelection(false);
  if (fromX != toX || fromY != toY) {
    FSelStartX = fromX, FSelStartY = fromY;
    FSelEndX = toX, FSelEndY = toY;
    FCurY = toY;
    FCurX = toX;
    FPrevSelX = toX, FPrevSelY = toY;
    FOldCurX = TextLength(toY, toX, false, false);
  }
  FDoubleClick = true;
  FDoubleClickStart = QPoint(-1, -1);
  FDoubleClickEnd = QPoint(-1, -1);
  FLeftButtonDown = true;
  FDragPending = false;
  DoSelectionChange(false);
  ExpandSelection(false, true, false, true);
  PlaceCaret(true);
}

// ---- Mouse move ---------------------------------------------------------------------------------

QPoint TQXCustomMemo::WordStartBeforeForDrag(int x, int y) const {
  const TQXMemoStrings& store = Lines();
  if (y < 0 || y >= store.Count()) return {x, y};
  std::u16string_view s = store.GetLineView(y);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  const int n = static_cast<int>(s.size());
  if (x <= 0) {
    if (y > 0) return {store.GetLineLength(y - 1), y - 1};
    return {0, y};
  }
  int p = std::min(x, n);
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (p > 0 && p < n) {
    const char16_t L = at(p - 1), R = at(p);
    if (IsBlank(L) && !IsBlank(R) && !IsUserDelimiter(R)) break;
    if (IsUserDelimiter(L) != IsUserDelimiter(R) || IsBlank(L) != IsBlank(R)) break;
    --p;
  }
  return {p, y};
}

QPoint TQXCustomMemo::WordEndAfterForDrag(int x, int y) const {
  const TQXMemoStrings& store = Lines();
  if (y < 0 || y >= store.Count()) return {x, y};
  std::u16string_view s = store.GetLineView(y);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  const int n = static_cast<int>(s.size());
  if (x >= n) {
    const int next = store.GetNextVisibleLine(y, y + 1);
    if (x > n && next > y && next < store.Count() && !store.GetHiddenLine(next)) {
      const std::u16string_view t = store.GetLineView(next);
      int f = 0;
      while (f < static_cast<int>(t.size()) && IsBlank(t[static_cast<std::size_t>(f)])) ++f;
      return {f, next};
    }
    return {n, y};
  }
  int p = std::max(x, 0);
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (p > 0 && p < n) {
    const char16_t L = at(p - 1), R = at(p);
    if (!IsBlank(L) && !IsUserDelimiter(L) && (IsBlank(R) || IsUserDelimiter(R))) break;
    if (IsUserDelimiter(L) != IsUserDelimiter(R) || IsBlank(L) != IsBlank(R)) break;
    ++p;
  }
  if (p == 0) ++p;
  return {std::min(p, n), y};
}

void TQXCustomMemo::MouseMove(TShiftState Shift, int X, int Y) {
  if (FHexView && FHexViewer && !Closing()) {
    FHexViewer->MouseMove(Shift, X, Y);
    return;
  }
  if (Closing() || FHexView || FInvalidatingWrap) return;
  if (std::abs(X - FX) <= 2 && std::abs(Y - FY) <= 2) return;
  if (FDragPending) {
    if ((QPoint(X, Y) - FDragPressPos).manhattanLength() >= QApplication::startDragDistance()) StartTextDrag();
    return;
  }
  FX = X, FY = Y;
  // Hover windows go with the move; the pointer's next rest asks again.
  FHints->MouseMoved(X, Y);
  HideColorHint();
  FColorHintTimer.SetEnabled(false);
  FColorHintTimer.SetEnabled(true);
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  const int last = store.Count() - 1;
  const platform::TRect r = EditorRect(true, -1);
  const int W = FCellSize.W > 0 ? FCellSize.W : 1;
  const int H = FCellSize.H > 0 ? FCellSize.H : 1;
  if (!FLeftButtonDown) {
    // Hovering: the fold marks fade with the gutter and a closed fold's mark shows its hint;
    // the pointer's shape follows in viewportEvent.
    FFolding->MouseHover(X, Y);
    return;
  }
  if ((Shift & Qt::AltModifier) && !FDoubleClick && !FGutterSelection) {
    // Through the setter: the wrapped rows are joined again, not just declared unwrapped.
    if (FWordWrap) SetWordWrap(false);
    if (!FColumnMode) {
      SetColumnMode(true);  // the setter tells the host and measures fixed cells
      FColumnModeRelease = true;
    }
  }
  FCurY = std::clamp(FCurY, 0, last);
  const int screenRow = std::max(0, (Y - r.Top) / H);
  const int line = GetLineFromRow(screenRow, true);
  int px = FLeftCol * W + X - r.Left;
  const int py = (Y < r.Top ? TopLine() - 1 : line) * H;
  const int cols = std::max(1, GetViewMetric(0));
  const int left = FLeftCol * W, right = (cols + FLeftCol) * W;
  const int top = TopLine() * H, bottom = (std::max(LastVisibleLine(), TopLine()) + 1) * H;
  // The column under px on a row, snapped onto the row's caret stops.
  const auto columnAt = [&](int row, int x) {
    const int length = store.GetLineLength(row);
    int lo = 0, hi = std::max(length, x / W + 1);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int a = const_cast<TQXCustomMemo*>(this)->TextLength(row, mid, false, false);
      const int b = const_cast<TQXCustomMemo*>(this)->TextLength(row, mid + 1, false, false);
      if ((a + b) / 2 < x) lo = mid + 1;
      else hi = mid;
    }
    if (lo > 0 && lo < length) lo = std::min(NextCaretStop(lo, false, row), length);
    return lo;
  };

  if (!FDoubleClick) {
    FDoubleClickStart = FDoubleClickEnd = QPoint(-1, -1);
    if (FGutterSelection && py >= top && py < bottom) {
      FScrollTimer.SetEnabled(false);
      const int d = std::clamp(py / H, 0, last);
      if (px < 0) {
        if (FLeftCol == 0) SetLeftCol(0);
        FCurY = d < FSelStartY ? d : std::min(d + 1, last);
        FCurX = 0;
        if (d >= FSelStartY && d + 1 > last) FCurX = store.GetLineLength(last);
      } else {
        FCurY = d;
        FCurX = columnAt(d, px);
      }
      if (px < 1) {
        FSelStartX = FCurY < FSelStartY ? store.GetLineLength(FSelStartY) : 0;
        FSelEndX = FCurX, FSelEndY = FCurY;
        Invalidate();
        FPrevSelX = FCurX, FPrevSelY = FCurY;
        DoSelectionChange(false);
      } else {
        ExpandSelection(false, true, false, true);
      }
    } else if (px >= right || py < top || py >= bottom || (px < left && FLeftCol > 0)) {
      // Outside the view: the scroll timer scrolls and extends while it runs.
      FScrollTimer.SetInterval(FTimerInterval > 0 ? FTimerInterval : 50);
      FScrollTimer.SetEnabled(true);
    } else {
      FScrollTimer.SetEnabled(false);
      const int row = std::clamp(py / H, 0, last);
      if (!FColumnMode) px = std::min(px, TextLength(row, store.GetLineLength(row), false, false));
      px = std::clamp(px, left - W, right + W);
      FCurY = row;
      if (px < 0) {
        FCurX = 0;
        if (FLeftCol == 0) SetLeftCol(0);
      } else {
        // In column mode the pointer picks a display column: a tab on the row is crossed by
        // columns, and X stays a character index.
        FCurX = FColumnMode ? ToRealCursorPos(std::max(0, (px + W / 2) / W), row) : columnAt(row, px);
      }
      ExpandSelection(false, true, false, true);
    }
  } else {
    if (FDoubleClickStart.x() < 0) {
      FDoubleClickStart = QPoint(FSelStartX, FSelStartY);
      FDoubleClickEnd = QPoint(FSelEndX, FSelEndY);
    }
    const bool outside = (px < left && FLeftCol > 0) || px > right || (py < top && TopLine() > 0) || py >= bottom;
    FScrollTimer.SetEnabled(outside);
    const int row = std::clamp(py / H, 0, last);
    const int col = columnAt(row, std::max(px, 0));
    const QPoint ws = FDoubleClickStart, we = FDoubleClickEnd;
    if (row < ws.y() || (row == ws.y() && col < ws.x())) {
      const QPoint to = WordStartBeforeForDrag(col, row);
      FSelStartX = we.x(), FSelStartY = we.y();
      FCurX = to.x(), FCurY = to.y();
      ExpandSelection(false, true, false, true);
    } else if (row > we.y() || (row == we.y() && col > we.x())) {
      const QPoint to = WordEndAfterForDrag(col, row);
      FSelStartX = ws.x(), FSelStartY = ws.y();
      FCurX = to.x(), FCurY = to.y();
      ExpandSelection(false, true, false, true);
    } else if (FSelStartX != ws.x() || FSelStartY != ws.y() || FSelEndX != we.x() || FSelEndY != we.y()) {
      FSelStartX = ws.x(), FSelStartY = ws.y();
      FCurX = we.x(), FCurY = we.y();
      ExpandSelection(false, true, false, true);
    }
  }
  MakeCaretVisible(true, false);
  PlaceCaret(true);
}

// ---- Mouse up -----------------------------------------------------------------------------------

void TQXCustomMemo::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
  if (Closing()) return;
  FDocumentHandleDrag = false;
  if (FHexView && FHexViewer) FHexViewer->MouseUp(Button, Shift, X, Y);
  if (FHexView || FInvalidatingWrap) return;
  if (FDragPending) {
    // Pressed inside the selection and released without dragging: an ordinary click there.
    FDragPending = false;
    const bool dragAllowed = FAllowDragText;
    FAllowDragText = false;
    MouseSelect(Button, Shift, false, X, Y);
    FAllowDragText = dragAllowed;
  }
  if (Button == Qt::LeftButton && !(Shift & Qt::AltModifier) && FColumnMode && FColumnModeRelease) {
    SetColumnMode(false);
    Invalidate();
  }
  // Ctrl+click on an address hands it over; a drag (a selection) does not.
  bool urlClicked = false;
  if (Button == Qt::LeftButton && (Shift & Qt::ControlModifier) && !FDoubleClick && !CanCopy() && FAllowURLClick) {
    const TFullPos at = CharUnderPointer(*this, X, Y);
    if (ClickURLAt(at.x, at.Y)) {
      urlClicked = true;
      if (FMultiEditMode) ExitMultiEditMode();
      Invalidate();
    }
  }
  // Ctrl+click adds a caret (or the selection), a plain click leaves multi-caret mode.
  if (!urlClicked && Button == Qt::LeftButton) FCarets->MouseReleased(Shift);
  if (Button == Qt::LeftButton && FMacroMouseFrom.x() >= 0) {
    RecordMouseCaretSteps(FMacroMouseFrom.x(), FMacroMouseFrom.y());
    FMacroMouseFrom = QPoint(-1, -1);
  }
  if (FSyncEdit && FSyncData.yStart <= FCurY && FCurY <= FSyncData.yEnd && FindSyncWordPositions()) Invalidate();
  FDoubleClickStart = FDoubleClickEnd = QPoint(-1, -1);
  FDoubleClick = false;
  FFileDrag = false;
  FLeftButtonDown = false;
  FGutterSelection = false;
  FScrollTimer.SetEnabled(false);
  if (!FCaretVisible) PlaceCaret(true);
  FColorHintTimer.SetEnabled(true);
  TMiniToolbar::AfterMouseUp(*this, Button, X, Y);
}

void TQXCustomMemo::RecordMouseCaretSteps(int fromX, int fromY) {
  if (!FRecordMacro) return;
  const int dy = FCurY - fromY;
  if (dy == 0) {
    if (FCurX != fromX) RecordMacroStep(TMacroCmd::cmdCaretMoveX, FCurX - fromX);
    return;
  }
  // A row move keeps the column only where the row is long enough: the steps go through the
  // row's start so that playing them lands on the same column whatever the rows between hold.
  if (fromX != 0) RecordMacroStep(TMacroCmd::cmdCaretMoveX, -fromX);
  RecordMacroStep(TMacroCmd::cmdCaretMoveY, dy);
  if (FCurX != 0) RecordMacroStep(TMacroCmd::cmdCaretMoveX, FCurX);
}

// ---- Drag and drop ------------------------------------------------------------------------------

void TQXCustomMemo::StartTextDrag() {
  FDragPending = false;
  if (!CanCopy()) return;
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdU16String(GetSelectionText()));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  FSelectionDrag = true;
  FDropped = false;
  FLeftButtonDown = false;
  // A move to another application copies: the text stays here unless an editor took it.
  drag->exec(FReadOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  FSelectionDrag = false;
  FDropped = false;
}

void TQXCustomMemo::DropText(int x, int Y, bool bDel, TQXCustomMemo* SourceMemo, std::u16string_view srcText) {
  if (FReadOnly || Closing()) return;
  TQXCustomMemo* source = SourceMemo != nullptr ? SourceMemo : this;
  if (source->FReadOnly) bDel = false;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  source->OrderedSelection(sx, sy, ex, ey);
  const bool useSource = srcText.empty();
  if (useSource && !source->CanCopy()) return;
  const bool column = source->FColumnMode;
  const std::u16string text = useSource ? source->GetSelectionText() : std::u16string(srcText);
  const std::int64_t length = useSource ? source->SelLength() : static_cast<std::int64_t>(srcText.size());
  const int anchorX = source->FSelStartX, anchorY = source->FSelStartY, endX = source->FSelEndX, endY = source->FSelEndY;
  source->FSetDropUndo = true;
  FSetDropUndo = true;
  const bool dragAllowed = FAllowDragText;
  FAllowDragText = false;
  MouseSelect(Qt::LeftButton, Qt::NoModifier, false, x, Y);
  FAllowDragText = dragAllowed;
  FLeftButtonDown = false;
  FCurX = std::max(FCurX, 0), FCurY = std::max(FCurY, 0);
  if (bDel && useSource && column) {
    // A moved column block: the drop point is kept as a display column on its row, which the
    // deletion shifts left only on the block's rows right of the block.
    int left = source->FromRealCursorPos(anchorX, anchorY), right = source->FromRealCursorPos(endX, endY);
    if (left > right) std::swap(left, right);
    int dropColumn = source->FromRealCursorPos(source->FCurX, source->FCurY);
    const int dropRow = source->FCurY;
    const bool onBlockRows = dropRow >= sy && dropRow <= ey;
    source->FSelStartX = anchorX, source->FSelStartY = anchorY;
    source->FSelEndX = endX, source->FSelEndY = endY;
    source->FCurX = endX, source->FCurY = endY;
    if (source == this && onBlockRows && dropColumn >= left && dropColumn <= right) {
      // Dropped onto the dragged block itself: nothing changes.
      source->FSetDropUndo = false;
      FSetDropUndo = false;
      return;
    }
    source->DeleteColSelection(false, true, false, false);
    if (source == this && onBlockRows && dropColumn > right) dropColumn -= right - left;
    source->FCurY = dropRow;
    source->FCurX = source->ToRealCursorPos(dropColumn, dropRow);
    source->ClearSelection(false);
    source->FSetDropUndo = false;
  } else if (bDel && useSource) {
    // Counted from a line's head: the deletion cuts the rows of its line again.
    const int base = source->GetWrapStartLine(std::min(sy, source->TopLine()));
    const std::int64_t s = source->TextPosFromLine(sx, sy, base);
    std::int64_t d = source->TextPosFromLine(source->FCurX, source->FCurY, base);
    source->FSelStartX = anchorX, source->FSelStartY = anchorY;
    source->FSelEndX = endX, source->FSelEndY = endY;
    source->FCurX = ex, source->FCurY = ey;
    if (source == this && s <= d && d <= s + length) {
      // Dropped onto the dragged text itself: nothing changes.
      source->FSetDropUndo = false;
      FSetDropUndo = false;
      return;
    }
    source->DeleteSelection(false, true, true, false);
    if (s < d) d -= length;
    int cx = 0, cy = 0;
    source->LinePosFromCharOffset(d, base, cx, cy);
    source->FCurX = cx, source->FCurY = cy;
    source->ClearSelection(false);
    source->FSetDropUndo = false;
  } else {
    source->FSetDropUndo = false;
  }
  FSetDropUndo = true;
  if (FColumnMode) SetColSelText(text, false, true, true, false, bDel && useSource);
  else InsertSelection(text, false, false, false, bDel && useSource, false, false);
  FSetDropUndo = false;
  SetModified(true);
  Invalidate();
  if (source != this) source->Invalidate();
}

// ---- Queries ------------------------------------------------------------------------------------

QPoint TQXCustomMemo::GetCaretXYAtCursor() const {
  const platform::TRect r = EditorRect(true, -1);
  if (FX < r.Left || FY < r.Top) return {0, 0};
  const TFullPos pos = CharXYFromWindowPos(FX, FY, false, false);
  if (pos.Y >= Lines().Count()) return {0, 0};
  return {pos.x, pos.Y};
}

bool TQXCustomMemo::IsWordAtMouseCursor() const {
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return false;
  const TFullPos pos = CharXYFromWindowPos(FX, FY, false, true);
  const int row = std::clamp(pos.Y, 0, store.Count() - 1);
  const std::u16string_view s = store.GetLineView(row);
  return pos.x > 0 && pos.x <= static_cast<int>(s.size()) && s[static_cast<std::size_t>(pos.x - 1)] > u' ';
}

}  // namespace wexo
