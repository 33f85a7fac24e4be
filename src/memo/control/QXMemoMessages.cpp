/** @file QXMemoMessages.cpp
 *  The control's events that are not keys or mouse buttons: focus, wheel, input method, the
 *  pointer's shape; and the edit-control queries outside tools ask (as methods, reachable
 *  through the accessibility interface). */
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/urls/QXMemoUrls.h"
#include "memo/completion/QXMemoCompletion.h"

namespace wexo {

void TQXCustomMemo::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (Closing() || !isVisible()) return;
  try {
    SetHaltBkThread(false);
    FFileDrag = false;
    FPanning = false;
    if (OnFocused) {
      std::u16string language = FSpellLanguage;
      OnFocused(this, this, language);
      FSpellLanguage = language;
    }
    MakeCaret();
    PlaceCaret(true);
    FActiveSplitView = true;
  } catch (...) {
    // Focus handling never throws into the event loop.
  }
}

void TQXCustomMemo::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  if (Closing()) return;
  try {
    SetHaltBkThread(true);
    const bool barFocused = verticalScrollBar()->hasFocus() || horizontalScrollBar()->hasFocus();
    if (!barFocused && FHasCaret && !FAutoCompleteDotPending) {
      if (FCaret) FCaret->Destroy();
      FCaretVisible = false;
      FHasCaret = false;
    }
    if (!FPreeditText.empty()) {
      FPreeditText.clear();
      viewport()->update();
    }
    FHints->FocusLost();
    // The open completion list goes with the focus.
    if (FCompletion->Showing()) FCompletion->HideAutoCompletion(false);
  } catch (...) {
  }
}

void TQXCustomMemo::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (Closing()) return;
  try {
    const Qt::KeyboardModifiers shift = event->modifiers();
    const QPoint pos = event->position().toPoint();
    // Notches of 120; finer devices add up until a notch is reached.
    QPoint delta = event->angleDelta();
    if (delta.isNull() && !event->pixelDelta().isNull()) delta = event->pixelDelta() * 120 / std::max(1, FCellSize.H * 3);
    if (shift & Qt::ShiftModifier && delta.x() == 0) delta = QPoint(delta.y(), 0);  // Shift turns the wheel sideways
    FWheelRemainder += delta.y();
    FHWheelRemainder += delta.x();
    if (FHexView && FHexViewer) {
      FHexViewer->Wheel(-(FWheelRemainder / 120) * std::max(1, FWheelScrollLines));
      FWheelRemainder %= 120;
    }
    while (FWheelRemainder <= -120) {
      FWheelRemainder += 120;
      DoMouseWheelDown(shift, pos);
    }
    while (FWheelRemainder >= 120) {
      FWheelRemainder -= 120;
      DoMouseWheelUp(shift, pos);
    }
    while (FHWheelRemainder <= -120) {
      FHWheelRemainder += 120;
      DoMouseWheelRight(shift, pos);
    }
    while (FHWheelRemainder >= 120) {
      FHWheelRemainder -= 120;
      DoMouseWheelLeft(shift, pos);
    }
  } catch (...) {
  }
}

void TQXCustomMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (Closing()) return;
  try {
    const std::u16string preedit = event->preeditString().toStdU16String();
    if (preedit != FPreeditText) {
      FPreeditText = preedit;
      viewport()->update();
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() && !FReadOnly && CanModify()) {
      // The composed text replaces the selection as one edit.
      InsertSelection(commit.toStdU16String(), false, false, false, false, false, true);
      viewport()->update();
    }
    event->accept();
  } catch (...) {
  }
}

QVariant TQXCustomMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return !FReadOnly;
    case Qt::ImFont: return FMemoFonts.BufferFont().ToQFont();
    case Qt::ImCursorRectangle: {
      if (FCaret) {
        const platform::TRect r = FCaret->Rect();
        return QRect(r.Left, r.Top, std::max(1, r.Width()), std::max(1, r.Height()));
      }
      const platform::TRect r = GetCharRect(FCurX, FCurY);
      return QRect(r.Left, r.Top, std::max(1, r.Width()), std::max(1, r.Height()));
    }
    case Qt::ImCursorPosition: return FCurX;
    case Qt::ImSurroundingText:
      return FLines && FCurY >= 0 && FCurY < FLines->Count() ? QString::fromStdU16String(FLines->GetLineString(FCurY)) : QString();
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

bool TQXCustomMemo::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !Closing()) {
    // The host may give a tooltip for the word or token under the mouse.
    try {
      auto* help = static_cast<QHelpEvent*>(event);
      std::u16string text;
      if (FHints->HintShow(help->pos(), text)) QToolTip::showText(help->globalPos(), QString::fromStdU16String(text), viewport());
      else QToolTip::hideText();
    } catch (...) {
    }
    return true;
  }
  // The mouse code runs first: the pointer's shape follows what it leaves (a selection, a drag).
  const bool handled = QAbstractScrollArea::viewportEvent(event);
  if (event->type() == QEvent::MouseMove && !Closing()) {
    try {
      UpdatePointerShape(static_cast<QMouseEvent*>(event)->position().toPoint());
    } catch (...) {
      // The pointer keeps its shape.
    }
  }
  return handled;
}

void TQXCustomMemo::UpdatePointerShape(const QPoint& p) {
  // The gutter's zone, the fold column beside it and the text.
  platform::TRect t = EditorRect(true, -1);
  t.Left -= 3;
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (t.Contains(p.x(), p.y())) {
    shape = FCursor;
    int mapEdge = INT_MAX;
    if (FShowDocumentMap) {
      mapEdge = EditorRect(false, -1).Right + FGutterWidth + 2;
      if (VertScrollBarVisible()) mapEdge += verticalScrollBar()->width() + 3;
    }
    const TFullPos pos = FLines ? CharXYFromWindowPos(p.x(), p.y(), false, false) : TFullPos{-1, -1};
    const bool onRow = pos.Y >= 0 && FLines && pos.Y < FLines->Count();
    const bool inSelection = onRow && CanCopy() && IsInSelection(std::max(pos.x, 0), pos.Y);
    if (onRow && !inSelection && FAllowURLClick &&
        FUrls->IsPosInURL(FLines->GetLineView(pos.Y), CharUnderPointer(*this, p.x(), p.y()).x, pos.Y)) {
      shape = Qt::PointingHandCursor;
    } else if (p.x() > mapEdge) {
      shape = Qt::ArrowCursor;
    } else if (inSelection && !FDoubleClick) {
      shape = Qt::ArrowCursor;  // a press over the selection drags the text
    }
  } else if (p.y() >= t.Top && p.y() < t.Bottom && p.x() >= t.Left - FGutterWidth &&
             p.x() < t.Left - FMargin - FCellSize.H + 2) {
    shape = Qt::PointingHandCursor;  // the gutter selects rows
  }
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

// ---- Edit-control queries ------------------------------------------------------------------------

int TQXCustomMemo::EMGetLineCount() const { return FLines ? FLines->Count() : 0; }

int TQXCustomMemo::EMGetLine(unsigned Row, char16_t* buffer, int size) const {
  if (!FLines || buffer == nullptr || size <= 0 || Row >= static_cast<unsigned>(FLines->Count())) return 0;
  const std::u16string_view row = FLines->GetLineView(static_cast<int>(Row));
  const std::size_t n = std::min(row.size(), static_cast<std::size_t>(size));
  std::memcpy(buffer, row.data(), n * sizeof(char16_t));
  return static_cast<int>(n);
}

int TQXCustomMemo::EMGetSel(int* start, int* end) const {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  if (sx == ex && sy == ey) {
    sx = ex = FCurX;
    sy = ey = FCurY;
  }
  const auto s = static_cast<int>(TextFromPos(sx, sy));
  const auto e = static_cast<int>(TextFromPos(ex, ey));
  if (start != nullptr) *start = s;
  if (end != nullptr) *end = e;
  return static_cast<int>((static_cast<unsigned>(s) & 0xFFFFu) | (static_cast<unsigned>(e) << 16));
}

int TQXCustomMemo::EMLineFromChar(std::int64_t offset) const {
  int x = 0, row = 0;
  LinePosFromCharOffset(std::max<std::int64_t>(0, offset), 0, x, row);
  return row;
}

int TQXCustomMemo::EMPosFromChar(std::int64_t offset) const {
  int x = 0, row = 0;
  LinePosFromCharOffset(std::max<std::int64_t>(0, offset), 0, x, row);
  // Two 16-bit halves, as the message packs them: rows from 32,768 on wrap instead of overflowing.
  return static_cast<int>((static_cast<std::uint32_t>(row) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

void TQXCustomMemo::EMSetSel(std::int64_t start, std::int64_t end) {
  if (!FLines) return;
  if (start == end) {
    ClearSelection(true);
    return;
  }
  const int count = FLines->Count();
  if (start == 0 && end == -1) {
    const int last = std::max(0, count - 1);
    SetSelection(0, 0, FLines->GetLineLength(last), last);
    Invalidate();
    return;
  }
  // Offsets compare unsigned, so -1 counts as the end of the text; the selection is anchored at
  // the larger offset and reaches back to the smaller one, where the caret goes.
  const auto a = static_cast<std::uint32_t>(start), b = static_cast<std::uint32_t>(end);
  const std::int64_t larger = std::max(a, b), smaller = std::min(a, b);
  int lx = 0, ly = 0, sx = 0, sy = 0;
  LinePosFromCharOffset(larger, 0, lx, ly);
  LinePosFromCharOffset(smaller, 0, sx, sy);
  SetSelection(lx, ly, sx, sy);
  FCurY = sy;
  FCurX = sx;
  PlaceCaret(true);
  Invalidate();
}

// ---- Accessibility: the text interface answers the same queries ---------------------------------

namespace {

class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TMemoAccessible(TQXCustomMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  [[nodiscard]] TQXCustomMemo* Memo() const { return static_cast<TQXCustomMemo*>(widget()); }

  static int ToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }
  /** The offset after the last character. */
  [[nodiscard]] std::int64_t Count() const {
    const TQXMemoStrings& store = Memo()->Lines();
    if (store.Count() == 0) return 0;
    const int last = store.Count() - 1;
    return Memo()->TextFromPos(store.GetLineLength(last), last);
  }
  /** The break after row r as the offsets count it: CR LF, a separator, or none (a wrap). */
  [[nodiscard]] std::u16string BreakText(int r) const {
    const TQXCustomMemo& memo = *Memo();
    const std::int64_t width = memo.TextFromPos(0, r + 1) - memo.TextFromPos(memo.Lines().GetLineLength(r), r);
    if (width >= 2) return u"\r\n";
    if (width == 1) return memo.Lines().GetLineBreakBefore(r + 1) == TLineBreak::LineSeparator ? u"\u2028" : u"\u2029";
    return {};
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0) Memo()->EMGetSel(startOffset, endOffset);
  }
  [[nodiscard]] int selectionCount() const override {
    int s = 0, e = 0;
    Memo()->EMGetSel(&s, &e);
    return s != e ? 1 : 0;
  }
  void addSelection(int startOffset, int endOffset) override { Memo()->EMSetSel(endOffset, startOffset); }
  void removeSelection(int /*selectionIndex*/) override { Memo()->EMSetSel(0, 0); }
  void setSelection(int /*selectionIndex*/, int startOffset, int endOffset) override {
    Memo()->EMSetSel(endOffset, startOffset);
  }
  // Offsets are the control's own (TextFromPos): every line break counts as CR LF, whatever the
  // document holds, so the caret, the text and the rectangles all agree.
  [[nodiscard]] int cursorPosition() const override {
    return ToInt(Memo()->TextFromPos(Memo()->CurX(), Memo()->CurY()));
  }
  void setCursorPosition(int position) override { Memo()->EMSetSel(position, position); }
  [[nodiscard]] QString text(int startOffset, int endOffset) const override {
    const TQXCustomMemo& memo = *Memo();
    const TQXMemoStrings& store = memo.Lines();
    const std::int64_t count = Count();
    const std::int64_t from = std::clamp<std::int64_t>(startOffset, 0, count);
    const std::int64_t to = std::clamp<std::int64_t>(endOffset, from, count);
    if (to <= from) return {};
    int x = 0, row = 0;
    memo.PosFromText(from, x, row);
    // Only the rows the range touches are read, from the start of the first (an offset inside a
    // CR LF belongs to the row before it).
    std::int64_t base = memo.TextFromPos(0, row);
    while (row > 0 && base > from) base = memo.TextFromPos(0, --row);
    std::u16string part;
    for (int r = row; r < store.Count() && base + static_cast<std::int64_t>(part.size()) < to; ++r) {
      part.append(store.GetLineView(r));
      if (r + 1 < store.Count()) part.append(BreakText(r));
    }
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(0, from - base));
    if (at >= part.size()) return {};
    return QString::fromStdU16String(part.substr(at, static_cast<std::size_t>(to - from)));
  }
  [[nodiscard]] int characterCount() const override { return ToInt(Count()); }
  [[nodiscard]] QRect characterRect(int offset) const override {
    int x = 0, row = 0;
    Memo()->PosFromText(std::max(offset, 0), x, row);
    const platform::TRect r = Memo()->GetCharRect(x, row);
    const QPoint origin = Memo()->viewport()->mapToGlobal(QPoint(r.Left, r.Top));
    return QRect(origin, QSize(r.Width(), r.Height()));
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Memo()->viewport()->mapFromGlobal(point);
    const TFullPos p = Memo()->CharXYFromWindowPos(local.x(), local.y(), false, true);
    return ToInt(Memo()->TextFromPos(p.x, p.Y));
  }
  void scrollToSubstring(int startIndex, int /*endIndex*/) override {
    int x = 0, row = 0;
    Memo()->PosFromText(std::max(startIndex, 0), x, row);
    Memo()->SetTopLine(row);
  }
  [[nodiscard]] QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return {};
  }
};

QAccessibleInterface* memoAccessibleFactory(const QString& /*classname*/, QObject* object) {
  if (auto* memo = qobject_cast<TQXCustomMemo*>(object)) return new TMemoAccessible(memo);
  return nullptr;
}

}  // namespace

void TQXCustomMemo::ConnectAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(memoAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace wexo
