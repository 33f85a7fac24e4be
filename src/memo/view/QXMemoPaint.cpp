/** @file QXMemoPaint.cpp
 *  The screen output loop: rows are drawn into the back buffer by the line painter and reach the
 *  screen in one copy, with gutter, ruler and caret drawn in the same paint event. A scroll by
 *  fewer rows than the window holds shifts the back buffer and draws only the rows it uncovers:
 *  a one-row wheel step costs two rows, not a window. */
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "memo/painter/QXMemoGlyphs.h"
#include "memo/control/QXMemoUtils.h"
#include "platform/qt/Colors.h"

namespace wexo {

namespace {

/** Clears a flag when the scope ends, whatever way it ends. */
struct FlagScope {
  explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~FlagScope() { FFlag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  bool& FFlag;
};

QColor qcolor(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

}  // namespace

void TQXCustomMemo::Invalidate() {
  if (Closing() || FNoUpdate) return;
  FFullDirty = true;
  viewport()->update();
}

void TQXCustomMemo::UpdateView() {
  if (Closing() || FNoUpdate) return;
  viewport()->update();
}

void TQXCustomMemo::paintEvent(QPaintEvent* event) {
  if (Closing() || FSuspendPainting) return;
  try {
    QPainter painter(viewport());
    Paint(painter, event->region());
  } catch (...) {
    // Painting never throws into the event loop; the next paint starts afresh.
    FBufferValid = false;
  }
  // The paint measured the gutter again: a new text width re-wraps once it has settled. Unwrapped
  // rows have nothing to re-cut, and the check formats the font's key.
  if (FRewrap && FWordWrap) FRewrap->CheckWidth();
}

QFont TQXCustomMemo::PlainTextFont() const {
  QFont font = (FUseAltFont ? FMemoFonts.AltFont() : FMemoFonts.BufferFont()).ToQFont();
  if (FUseAltFont) font.setPixelSize(std::max(1, std::abs(FMemoFonts.AltFont().Height())));
  return font;
}

void TQXCustomMemo::PrepareFirstPaint() {
  // The editor's area never exceeds its window until the window grows.
  GrowBackBuffers(window()->width(), window()->height());
  const QFont& font = GlyphCache().StyledFont(PlainTextFont(), {}, 0);
  std::u16string latin;
  for (char16_t c = u'!'; c <= u'~'; ++c) latin += c;
  for (char16_t c = u'\u00A1'; c <= u'\u00FF'; ++c) latin += c;
  const QFontMetrics metrics(font);
  const int cell = CellWidth();
  QImage image(cell * static_cast<int>(latin.size()), std::max(1, metrics.height()), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  (void)GlyphCache().DrawCells(painter, font, 0, metrics.ascent(), latin, cell);
  // Text beyond Latin-1 is measured in fallback fonts, which the font system looks up slowly
  // the first time; a few letters of each common script settle the lookups now.
  static const QString scripts = QStringLiteral(
      u"\u0434\u0430\u043D\u03B1\u03B2\u03B3\u6587\u5B57\u4E2D\u3042\u304B\u30A2\u30AB\uD55C\uAD6D"
      u"\u05D0\u05D1\u0627\u0644\u0939\u093F\u0E01\u0E32\u2500\u2502\u2192\u20AC");
  (void)metrics.horizontalAdvance(scripts);
  painter.setFont(font);
  painter.drawText(QPoint(0, metrics.ascent()), scripts);
}

void TQXCustomMemo::Paint(QPainter& painter, const QRegion& region) {
  const QRect clipIn = region.boundingRect();
  if (!isVisible() || Closing() || FSuspendPainting) return;
  const FlagScope inPaint(FInPaint);
  if (FHexView && FHexViewer) {
    // Rows marked changed by the editing primitives: the hex rows do not map to them.
    if (FFullDirty || FDirtyLo <= FDirtyHi) FHexViewer->InvalidateAllRows();
    FFullDirty = false;
    FDirtyLo = INT_MAX;
    FDirtyHi = INT_MIN;
    FHexViewer->Paint(painter, clipIn);
    return;
  }
  const QColor background = qcolor(FBkColor);
  GrowBackBuffers();
  if (!FBmpOut || FCellSize.H <= 0 || !FLines) {
    painter.fillRect(clipIn, background);
    return;
  }
  const int H = FCellSize.H;
  FUpdateDraw = false;
  // The gutter's width comes first: the text area starts right of it.
  const int gutterBefore = FGutterWidth;
  CalcSetGutterWidth(&FBmpOut->Canvas(), false);
  if (FGutterWidth != gutterBefore) FBufferValid = false;
  const platform::TRect window = EditorRect(true, -1);
  const platform::TRect buffer = EditorRect(false, -1);
  const int gutterLeft = window.Left - buffer.Left;  // the control's x of the buffer's x = 0
  const int textTop = window.Top;
  const int textHeight = window.Bottom - textTop;
  const QRect whole = viewport()->rect();
  if (textHeight <= 0 || buffer.IsEmpty()) {
    painter.fillRect(clipIn, background);
    return;
  }
  if (FLines->Count() != FBarsRowCount) ResizeScrollBars(false, 0);  // waits until this paint ends

  // Which screen rows (redraw) are drawn again: the rows a shift uncovered, the rows invalidated,
  // or the rows Qt asked for; a paint for the caret's blink alone draws none.
  const int wholeRows = textHeight / H;
  const int slotCount = (textHeight + H - 1) / H;
  std::vector<char> redraw(static_cast<std::size_t>(slotCount), 0);
  const auto markBand = [&](int top, int bottom) {  // control y, bottom excluded
    const int a = std::max(0, (top - textTop) / H);
    const int b = std::min(slotCount - 1, (bottom - 1 - textTop) / H);
    for (int i = a; i <= b; ++i) redraw[static_cast<std::size_t>(i)] = 1;
  };
  const auto markRows = [&](int lo, int hi) {  // store rows
    if (lo > hi) return;
    const int a = GetRowFromLine(lo), b = GetRowFromLine(hi);
    for (int i = std::max(0, a); i <= std::min(slotCount - 1, b); ++i) redraw[static_cast<std::size_t>(i)] = 1;
  };
  int shifted = 0;
  const int pos = VertScrollPosition();
  const bool coversText = region.contains(QRect(gutterLeft, textTop, whole.width() - gutterLeft, textHeight));
  const bool sameView = FBufferValid && FPaintedLeftCol == FLeftCol;
  if (FOffsetScrollMode == TOffsetScrollMode::osmAllow && FCanShowVScrollbar && pos != FPrevTopLine && sameView &&
      !FFullDirty && FPaintedTop != TopLine() && coversText) {
    if (KeyIsDown() && KeyScroll() < 2) SetKeyScroll(KeyScroll() + 1);
    const int diff = pos - FPrevTopLine;
    if (std::abs(diff) < wholeRows - 1 && GetVisibleLines(FPaintedTop, TopLine()) == diff) {
      FBmpOut->ScrollRows({0, 0, FBmpOut->Width(), std::min(FBmpOut->Height(), (wholeRows + 1) * H)}, -diff * H);
      shifted = diff;
      const int extra = FCaretScrollVDistance > 1 ? 1 : 0;
      if (diff > 0) markBand(textTop + (wholeRows - diff - extra) * H, window.Bottom);
      else markBand(textTop, std::min(window.Bottom, textTop + (-diff + extra) * H));
      markRows(std::max(FDirtyLo, TopLine()), FDirtyHi);  // rows invalidated meanwhile, at their new places
    }
  }
  if (shifted == 0) {
    if (!sameView || FPaintedTop != TopLine()) {
      // The buffer shows another view: every row is drawn again, and the screen outside this
      // paint's region follows in the next paint.
      markBand(textTop, window.Bottom);
      if (!coversText) viewport()->update();
    } else {
      for (const QRect& rect : region) {
        const bool caretOnly = std::any_of(FCaretTrail.begin(), FCaretTrail.end(), [&](const QRect& c) { return c.contains(rect); }) ||
                               (FCaret && [&] {
                                  const platform::TRect c = FCaret->Rect();
                                  return QRect(c.Left, c.Top, c.Width(), c.Height()).contains(rect);
                                }());
        if (!caretOnly && rect.bottom() >= textTop && rect.right() >= gutterLeft) markBand(rect.top(), rect.bottom() + 1);
      }
    }
  }
  FHighlightMatchingWordColor =
      BlendColorsByPercent(FBkColor, colors::RGB(120, 140, 180), platform::qt::GetBValue(platform::qt::colorToRGB(FBkColor)) >= 128 ? 80 : 50);
  FLastLeftCol = FLeftCol;
  FOffsetScrollMode = TOffsetScrollMode::osmNone;
  int firstSlot = slotCount, lastSlot = -1;
  for (int i = 0; i < slotCount; ++i) {
    if (!redraw[static_cast<std::size_t>(i)]) continue;
    firstSlot = std::min(firstSlot, i);
    lastSlot = i;
  }
  if (FPaintRecorder)
    FPaintRecorder->PaintStarted(lastSlot < 0 ? QRect() : QRect(0, textTop + firstSlot * H, whole.width(), (lastSlot - firstSlot + 1) * H), shifted);

  platform::qt::TCanvas& canvas = FBmpOut->Canvas();
  if (lastSlot >= 0) {
    const int bufferWidth = FBmpOut->Width();
    int belowText = -1;  // buffer y where the document ended, when it did
    {
      // Rows are checked against the store under its lock: one removed since the view was laid
      // out is not read.
      std::lock_guard lock(FLines->Lock());
      int previous = INT_MIN;
      TStyle style{};
      for (int slot = firstSlot; slot <= lastSlot; ++slot) {
        if (!redraw[static_cast<std::size_t>(slot)]) continue;
        // Each slot starts from the background: the row drawn above leaves its own brush behind.
        canvas.Brush().Color = FBkColor;
        canvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
        const int row = GetLineFromRow(slot, false);
        if (row < 0 || row >= FLines->Count()) {
          canvas.FillRect({0, slot * H, bufferWidth, (slot + 1) * H});
          if (belowText < 0 || slot * H < belowText) belowText = slot * H;
          continue;
        }
        if (FMonospacedFont) {
          // A monospaced row fills its own rectangle before its text: only what lies beside it is
          // filled here, so that the row's pixels are written once.
          const platform::TRect own = EditorRect(false, row);
          const int ownLeft = own.Left < 2 ? 0 : own.Left;
          canvas.FillRect({0, slot * H, std::min(ownLeft, bufferWidth), (slot + 1) * H});
          canvas.FillRect({std::max(0, own.Right), slot * H, bufferWidth, (slot + 1) * H});
        } else {
          canvas.FillRect({0, slot * H, bufferWidth, (slot + 1) * H});
        }
        if (row != previous + 1) {
          FLetRefresh = false;
          style = GetUpStyle(row - 1, false);  // the lexer state at the row's start
          FLetRefresh = true;
        }
        const platform::TRect band{buffer.Left, slot * H, buffer.Right, (slot + 1) * H};
        DrawTextLine(canvas, row, style, TDrawMode::dmScreen, band, false, false);
        if (FPaintRecorder) FPaintRecorder->RowPainted(row);
        previous = row;
      }
    }
    // Below the document: background, and the right margin going on.
    if (belowText >= 0 && FRightMargin > 0) {
      const long long x = static_cast<long long>(buffer.Left) + (static_cast<long long>(FRightMargin) - FLeftCol) * FCellSize.W - 1;
      const int dpiWidth = std::max(1, (FCurrentDPI > 0 ? FCurrentDPI : 96) / 96);
      if (x >= 0 && x < bufferWidth) {
        canvas.EndPaint();
        DrawRightMarginLine(*FBmpOut, static_cast<int>(x), belowText, static_cast<int>(x) + dpiWidth - 1, (lastSlot + 1) * H);
      }
    }
  }

  FDocMapDrawType = TDocumentMapRedrawType::dmrAllow;
  // The control's own parts: gutter and ruler over a background, the text from the buffer.
  {
    platform::qt::TCanvas control(painter);
    // Nothing outside the region reaches the screen: the gutter draws the rows inside it only.
    control.SetClipRect({clipIn.left(), clipIn.top(), clipIn.left() + clipIn.width(), clipIn.top() + clipIn.height()});
    const QRect left(0, 0, gutterLeft, whole.height());
    if (clipIn.intersects(left)) painter.fillRect(clipIn.intersected(left), background);  // the gutter paints over it
    if (textTop > 0) painter.fillRect(clipIn.intersected(QRect(0, 0, whole.width(), textTop)), background);
    const QRect below(0, window.Bottom, whole.width(), whole.height() - window.Bottom);
    if (clipIn.intersects(below)) painter.fillRect(clipIn.intersected(below), background);
    DrawGutter(&control);
    {
      DrawRuler(&control);
      DrawLeftMargin(control);
    }
  }
  // Everything Qt asked for, and everything the shift moved.
  QRect blit = clipIn.intersected(QRect(gutterLeft, textTop, whole.width() - gutterLeft, textHeight));
  if (shifted != 0) blit = QRect(gutterLeft, textTop, whole.width() - gutterLeft, textHeight);
  if (!blit.isEmpty()) {
    // The buffer's painter stays open for the next paint: beginning one costs as much as a row.
    const QImage& image = FBmpOut->PaintedPixels();
    painter.drawImage(blit.topLeft(), image, blit.translated(-gutterLeft, -textTop));
  }
  // The caret and the text an input method is composing lie over everything.
  if (!FPreeditText.empty() && FCaret) {
    const platform::TRect c = FCaret->Rect();
    painter.setFont(FMemoFonts.BufferFont().ToQFont());
    const QString text = QString::fromStdU16String(FPreeditText);
    const QRect box(c.Left, c.Top, painter.fontMetrics().horizontalAdvance(text) + 2, std::max(1, H - 1));
    painter.fillRect(box, background);
    painter.setPen(qcolor(FBkTextColor == colors::clNone ? colors::clBlack : FBkTextColor));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
  }
  if (FCaret) FCaret->Paint(painter);

  FBufferValid = true;
  FPaintedTop = TopLine();
  FPaintedLeftCol = FLeftCol;
  FDirtyLo = INT_MAX;
  FDirtyHi = INT_MIN;
  FFullDirty = false;
  FCaretTrail.clear();

  // The horizontal bar follows the widest row the painter met.
  const bool horzAllowed = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
  if (!FWordWrap && horzAllowed && FCellSize.W > 0) {
    const long long needed = static_cast<long long>(FMaxTextWidth) + FGutterWidth + FMargin;
    if (!HorzScrollBarVisible() && buffer.Width() - 3LL * FCellSize.W < needed && FHorzPage < 0 && !FAutoHideHorzScrollBar)
      ResizeScrollBars(false, 0);
    else if (HorzScrollBarVisible() && (FMaxTextWidth + 3LL * FCellSize.W) / FCellSize.W > FHorzMax)
      ResizeScrollBars(false, 0);
  }
  if (FRepositionCaret) {
    FRepositionCaret = false;
    FHideCaret = false;
    QMetaObject::invokeMethod(this, [this] {
      if (Closing()) return;
      PlaceCaret(false);
      PlaceCaret(true);
    }, Qt::QueuedConnection);
  }
  FUpdate = false;
  FPrevTopLine = VertScrollPosition();
  if (!FHasSyntaxStyles) FCanSaveFileInfo = true;
}

// ---- Invalidation --------------------------------------------------------------------------------

void TQXCustomMemo::InvalidateLine(int LineNo) {
  if (Closing() || !FLines || FLines->LockCount() > 0) return;
  // The row's new end state decides first, wherever the row is: a changed one reaches the rows
  // below it, which may be in view.
  if (LineStyles().EditedRowChangedBelow(LineNo)) {
    StatesDroppedFrom(LineNo);
    LineStyles().SetUpdateMemo(true);
    Invalidate();
    LineStyles().SetUpdateMemo(false);
    return;
  }
  if (LineNo < TopLine()) return;
  // Only the row is drawn, unless it grew wider than the window.
  if (HorzScrollBarVisible()) {
    RedrawLine(LineNo);
    return;
  }
  const long long width = static_cast<long long>(TextLength(LineNo, FLines->GetLineLength(LineNo) + 1, false, false)) - FCellSize.H;
  if (width < (static_cast<long long>(FLeftCol) + VisiblePosCount()) * FCellSize.W) {
    RedrawLine(LineNo);
  } else {
    ResizeScrollBars(false, 0);
    Invalidate();
  }
}

void TQXCustomMemo::RedrawLine(int line) {
  if (Closing() || !FLines || FLines->LockCount() > 0 || line < TopLine()) return;
  platform::TRect r = EditorRect(true, -1);
  r.Top += GetRowFromLine(line) * FCellSize.H;
  r.Bottom = r.Top + FCellSize.H;
  r.Left = 0;
  if (FShowDocumentMap) {
    if (FDocMapDrawType == TDocumentMapRedrawType::dmrAllow) FDocMapDrawType = TDocumentMapRedrawType::dmrNone;
    r.Right += FGutterWidth - FDocumentMapInfo.Width + 3;
  }
  FDirtyLo = std::min(FDirtyLo, line);
  FDirtyHi = std::max(FDirtyHi, line);
  if (r.Bottom > r.Top && r.Right > r.Left) viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TQXCustomMemo::InvalidateLines(int ay, int by) {
  if (Closing() || FNoUpdate) return;
  platform::TRect r = EditorRect(true, -1);
  if (ay == -1 && by == -1) {
    FDirtyLo = std::min(FDirtyLo, TopLine());
    FDirtyHi = std::max(FDirtyHi, LastVisibleLine() + 1);
    viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    return;
  }
  if (ay == -1) ay = TopLine();
  if (by == -1) by = LastVisibleLine();
  const int lo = std::max(std::min(ay, by), TopLine());
  int hi = std::min(std::max(ay, by), LastVisibleLine() + 1);
  // The rest of the logical line (as far as it shows) may have moved.
  if (FWordWrap && FLines && hi < FLines->Count()) hi = std::max(hi, std::min(FLines->GetWrappedLastRow(hi), LastVisibleLine() + 1));
  if (hi < lo) return;
  const int loRow = GetRowFromLine(lo);
  r.Left = 1;
  const int top = r.Top + loRow * FCellSize.H;
  r.Bottom = std::min(r.Bottom, top + (GetRowFromLine(hi + 1) - loRow) * FCellSize.H);
  r.Top = top;
  if (FShowDocumentMap) {
    if (FDocMapDrawType == TDocumentMapRedrawType::dmrAllow) FDocMapDrawType = TDocumentMapRedrawType::dmrNone;
    r.Right += FGutterWidth - FDocumentMapInfo.Width + 3;
  }
  FDirtyLo = std::min(FDirtyLo, lo);
  FDirtyHi = std::max(FDirtyHi, hi);
  if (r.Bottom > r.Top && r.Right > r.Left) viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TQXCustomMemo::DoInvalidate() {
  // A hidden editor (a background tab) stays hidden: it paints when it shows.
  FRepositionCaret = true;
  Invalidate();
}

void TQXCustomMemo::UpdateSelection(bool bRedraw) {
  if (FSelStartX != FSelEndX || FSelStartY != FSelEndY) ClearSelection(bRedraw);
}

void TQXCustomMemo::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The editor scrolls itself (DoScroll, SetTopLine): the bars' moves repaint nothing here.
}

}  // namespace wexo
