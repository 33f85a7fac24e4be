/** @file QXMemoGutterPaint.cpp
 *  The gutter's own work: its width rules and the painting of its band, row by row (numbers,
 *  bookmark boxes, change bar, wrap markers, fold marks and the fold-block line). */
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/gutter/QXGutter.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "platform/Dpi.h"

namespace wexo {

namespace {

using platform::TRect;
using platform::qt::TBrushStyle;
using platform::qt::TCanvas;
using platform::qt::TPenStyle;

// Works out the gutter's width and paints the strip into an off-screen band that is then copied to
// the canvas. PaintGutter settles the bounds and width, fills the background and margin line, and
// walks the rows under the clip, handing each to PaintGutterRow. Coordinates in the band count
// from clip.Top, not from the gutter's top. The widths stored by CalcSetGutterWidth are read again
// for each row, so it has to run before any row is painted. A paint that reaches its end also
// moves the fading of the fold marks on by one step.
constexpr char16_t kMiddleDot[] = u"\u00B7";
constexpr char16_t kDash[] = u"-";
constexpr char16_t kBrokenBar[] = u"\u00A6";

// Counts divisions by ten: 999 gives 3 and 1000 gives 4, the point where the number column gets
// wider.
int DecimalDigits(int count) {
  // An empty store (between Clear and its first row) still shows one digit.
  int value = std::max(count, 1);
  int digits = 0;
  while (value > 0) {
    ++digits;
    value /= 10;
  }
  return digits;
}

std::u16string NumberText(int n) { return QString::number(n).toStdU16String(); }

}  // namespace

// Both cases meet at a row height of 17, which gives 15. From there up the column is as wide as
// the box in HitFoldMark; lower rows and a gutter without an editor keep 15.
int TQXGutter::FoldColumnWidth() const {
  const int h = Memo != nullptr ? Memo->FCellSize.H : 0;
  return h >= 17 ? h - 2 : 15;
}

bool TQXGutter::FoldingShown() const { return Memo != nullptr && Memo->RegionNodes() && Memo->AllowNodes(); }

// The colour under the fold column, where a gradient has reached its end; marks that clear their
// place have to use this one to leave no visible patch.
TColor TQXGutter::BackgroundColor() const { return FColorTo != colors::clNone ? FColorTo : FColor; }

// Needs Memo set. While fading in, the percentage rises as Inc counts down, from 10 at Inc 8 to 80
// at Inc 1; while fading out it falls from 90 to 20. The test for Inc <= 0 also keeps the division
// from dividing by zero.
TColor TQXGutter::Faded(TColor Color, TColor Background) const {
  const TFoldNodeVisibilityRec& fade = Memo->FoldNodesVisibilityRec;
  if (Memo->FAlwaysShowFoldNodes || fade.Inc <= 0 || Color == colors::clNone) return Color;
  const int percent = fade.FadeIn ? 80 / fade.Inc : 100 - 80 / fade.Inc;
  return BlendColorsByPercent(platform::qt::colorToRGB(Color), platform::qt::colorToRGB(Background), percent);
}

// With the left margin switched off the rectangle has no width but keeps its height. A gutter
// without an editor counts as switched on.
platform::TRect TQXGutter::GetFullRect() const {
  const bool on = Memo == nullptr || Memo->FEnableLeftMargin;
  return {FLeft, FTop, on ? FLeft + FWidth : FLeft, FTop + FHeight};
}

// A first estimate that CalcSetGutterWidth later replaces. Without a canvas the number's width is
// taken from the cell: 12345 rows at 8 pixels a digit give 40, plus 32 with folding or 20 without.
void TQXGutter::Init(TCanvas* ACanvas) {
  if (Memo == nullptr) return;
  TQXCustomMemo& m = *Memo;
  int width = 0;
  if (m.FEnableLeftMargin) {
    if (m.FLineNumbers) {
      const std::u16string count = NumberText(m.FLines ? m.FLines->Count() : 0);
      const int textWidth = ACanvas != nullptr ? ACanvas->TextWidth(count)
                                               : static_cast<int>(count.size()) * std::max(1, m.FCellSize.W);
      width = std::max(40, textWidth + (FoldingShown() ? 32 : 20));
    } else {
      width = m.FHasSyntaxStyles ? 40 : 24;
    }
  }
  m.FGutterWidth = width;
  FWidth = width;
}

void TQXGutter::CalcSetGutterWidth(TCanvas* /*ACanvas*/, bool /*bNodesOnly*/) {
  if (Memo == nullptr) return;
  TQXCustomMemo& m = *Memo;
  int width = 0;
  if (m.FEnableLeftMargin) {
    const int dpi = m.FCurrentDPI;
    const int cw = platform::ScaleByDpi(4, dpi);
    const int nm = platform::ScaleByDpi(2, dpi);
    // Kept in fields because PaintGutterRow places the change bar and the numbers by them; they
    // have to match the widths added up here.
    FLineChangeWidth = cw;
    FLineNumberMargin = nm;
    const bool folding = FoldingShown();
    const int fw = FoldColumnWidth();
    if (!m.FLineNumbers) {
      // Without numbers, a fold column of 16 gives 32 in all; with neither numbers nor folding, 96
      // DPI gives 4 + 2 + 2 = 8.
      width = folding ? 2 * fw : cw + nm + 2;
    } else {
      const int d = DecimalDigits(m.FLines ? m.FLines->Count() : 0);
      const int cell = std::max(0, m.FCellSize.W);
      // For 1000 rows, a cell 8 wide and a row height of 18 at 96 DPI: 32 + 16 + 4 + 2 + 4 = 58
      // with folding, 32 + 4 + 2 + 6 = 44 without.
      width = folding ? d * cell + fw + cw + nm + 4 : d * cell + cw + nm + 6;
      width = std::max(width, 40);
    }
  }
  // Has to come before FGutterWidth is overwritten, or a change would never be noticed.
  if (width != m.FGutterWidth) m.FRepositionCaret = true;
  m.FGutterWidth = width;
  FWidth = width;
}

void TQXGutter::DrawMarginLine(TCanvas& canvas, int bandHeight, int clipTop) {
  const TQXCustomMemo& m = *Memo;
  const int p = std::max(1, platform::ScaleByDpi(1, m.FCurrentDPI));
  // The line runs down the middle of the fold column: a column of 16 puts it 9 pixels from the
  // right edge. PaintGutter and PaintGutterRow use the same formula for the block line and the end
  // ticks, and all three must agree.
  const int f = FoldingShown() ? FoldColumnWidth() / 2 + 1 : 1;
  const int x = FWidth - f;
  canvas.Brush().Style = TBrushStyle::bsSolid;
  switch (m.FMarginLine) {
    case TMarginLineType::m3d:
      // Grey and white side by side, so that both show.
      canvas.Brush().Color = colors::RGB(0x80, 0x80, 0x80);
      canvas.FillRect({x, 0, x + p, bandHeight});
      canvas.Brush().Color = colors::clWhite;
      canvas.FillRect({x + p, 0, x + 2 * p, bandHeight});
      break;
    case TMarginLineType::mDotted: {
      canvas.Brush().Color = m.FBkColor;
      canvas.FillRect({x + 1, 0, x + 1 + p, bandHeight});
      canvas.Brush().Color = m.FMarginLineColor;
      // The dots keep their rows of the gutter, whatever band is repainted.
      const int start = ((FTop ^ clipTop) & 1) != 0 ? 1 : 0;
      // With FTop 15 and a clip top of 18 the parities differ, so the dots start at band row 1,
      // which is control row 19, an even distance from the gutter's top.
      for (int y = start; y < bandHeight; y += 2) canvas.FillRect({x, y, x + p, y + 1});
      break;
    }
    case TMarginLineType::mSolid:
      canvas.Brush().Color = m.FMarginLineColor;
      canvas.FillRect({x, 0, x + p, bandHeight});
      break;
    case TMarginLineType::mNone: break;
  }
}

// Top and Bottom take effect only with bNodesOnly, where they bound the fold column; otherwise the
// canvas's clip alone decides. With the left margin off, both stored widths are set to 0 and
// nothing is drawn.
void TQXGutter::PaintGutter(TCanvas& Canvas, int Top, int Bottom, bool bNodesOnly) {
  if (Memo == nullptr || Memo->Closing()) return;
  TQXCustomMemo& m = *Memo;
  if (!m.FEnableLeftMargin) {
    FWidth = 0;
    m.FGutterWidth = 0;
    return;
  }
  const bool rulerVisible = m.FRuler && m.FRuler->FVisible;
  // The band moves up to the control's top without a ruler; its bottom stays the text's bottom.
  const int bottomEdge = FTop + FHeight;
  FTop = rulerVisible ? m.FRuler->FHeight + 1 : 0;
  // The bottom edge is held while the top moves: FTop 15 and FHeight 400 become 0 and 415 when the
  // ruler is hidden.
  FHeight = std::max(0, bottomEdge - FTop);

  const int oldWidth = m.FGutterWidth;
  // W is read after this call because the row count may have gained a digit since the last paint.
  CalcSetGutterWidth(&Canvas, bNodesOnly);
  const int W = FWidth;
  const int fw = FoldColumnWidth();
  const int H = std::max(1, m.FCellSize.H);
  const bool folding = FoldingShown();

  TRect clip = Canvas.ClipBox();
  const int gutterTop = Top >= 0 ? Top : FTop;
  const int gutterBottom = Bottom >= 0 ? Bottom : FTop + FHeight;
  if (bNodesOnly) clip = clip.Intersected({W - fw, gutterTop, W, gutterBottom});
  if (clip.IsEmpty() || clip.Left > FLeft + W || clip.Bottom < FTop) return;
  clip.Top = std::max(clip.Top, FTop);
  clip.Bottom = std::min(clip.Bottom, FTop + FHeight);
  if (clip.Bottom <= clip.Top) return;

  const int bandHeight = clip.Bottom - clip.Top;
  // The band covers the whole gutter even without a border (left 0), so that the margin line
  // in its last column shows.
  const int bitmapWidth = std::max(1, W + std::max(0, FLeft - 1));
  // The height only grows, so small repaints reuse a tall bitmap; just bandHeight rows of it are
  // copied out at the end.
  if (bmp.Width() != bitmapWidth || bmp.Height() < bandHeight)
    bmp.SetSize(bitmapWidth, std::max(bmp.Height(), bandHeight));
  TCanvas& band = bmp.Canvas();
  // The bitmap lives on between paints, so its canvas may still carry a clip from earlier.
  band.ResetClip();
  band.Font().Assign(Canvas.Font());
  band.Font().SetStyle(0);
  band.Font().SetColor(FTextColor);

  // Background: flat, or a gradient ending in a solid strip under the fold column.
  const bool partial = clip.Left > 20;
  band.Pen().Style = TPenStyle::psSolid;
  band.Pen().Width = 1;
  band.Brush().Style = TBrushStyle::bsSolid;
  if (partial || FColorTo == colors::clNone) {
    band.Brush().Color = FColor;
    band.FillRect({partial ? clip.Left : 0, 0, W + 1, bandHeight});
  } else {
    // The solid strip stops 2 pixels short of the fold column's full width, and the gradient takes
    // all that lies left of it.
    const int s = folding ? fw - 2 : 2;
    band.Brush().Color = FColorTo;
    band.FillRect({W - s, 0, W + 1, bandHeight});
    DrawGradient(bmp, std::max(0, W - s), bandHeight);
  }
  // Drawn before the rows, so that fold glyphs can clear their place on the line and cover it.
  DrawMarginLine(band, bandHeight, clip.Top);

  band.Pen().Style = TPenStyle::psSolid;
  band.Pen().Width = 1;
  band.Brush().Style = TBrushStyle::bsSolid;
  band.Brush().Color = FColor;

  const int count = m.FLines ? m.FLines->Count() : 0;
  // The first row may begin above the band: FTop 15, row height 18 and clip.Top 50 give screen row
  // 1 and y = 18 + 15 - 50 = -17.
  const int screenRow = (clip.Top - FTop) / H;
  int row = m.GetLineFromRow(screenRow, false);
  if (folding && row >= 0 && row < count && m.FLines->GetHiddenLine(row))
    row = m.FLines->GetNextVisibleLine(row, row + 1, true);
  int y = screenRow * H + FTop - clip.Top;
  // Looked up once here and then carried along in the loop, since wrapped rows share the number of
  // their line.
  int logical = row >= 0 && row < count ? m.FLines->GetRealLine(row) : 0;

  const bool foldMarks = m.FFoldNodesVisible && folding;
  // A block that starts and ends on the same row is not highlighted.
  const bool highlightBlock = foldMarks && m.HighlightFoldBlock() && m.FHasSyntaxStyles &&
                              m.FCurFoldStart != m.FCurFoldEnd;
  const int p = std::max(1, platform::ScaleByDpi(1, m.FCurrentDPI));
  const int f = folding ? fw / 2 + 1 : 1;
  // Doubles as a signal: PaintGutterRow takes a left edge of 20 or more to mean that only the fold
  // column is wanted.
  const int rowLeft = partial ? 40 : 0;

  while (y < bandHeight && row >= 0 && row < count) {
    const TAttribute& attr = m.FLines->GetLineAttribute(row);
    TColor b = colors::clNone;
    TColor c = colors::clNone;
    if (highlightBlock && m.FCurFoldStart <= row && row <= m.FCurFoldEnd) {
      b = m.FFoldHighlightColor;
      // Equal colours b and c tell PaintGutterRow that the row is an end of the block; inside it c
      // is the second colour and the block's line is drawn here, behind the row's own marks.
      if (row == m.FCurFoldStart || row == m.FCurFoldEnd) {
        c = b;
      } else {
        c = m.FFoldHighlightColor2;
        if (!attr.Hidden() && b != colors::clNone) {
          band.Brush().Style = TBrushStyle::bsSolid;
          band.Brush().Color = Faded(b, BackgroundColor());
          const int lx = W - f + p / 2;
          band.FillRect({lx, y, lx + p, y + H});
          band.Brush().Color = FColor;
        }
      }
    }
    PaintGutterRow(m, band, row, {rowLeft, y, W, y + H}, logical, attr, b, c);
    // A hidden row takes up no height, so the next one is painted in its place.
    if (!(folding && attr.Hidden())) y += H;

    int next = row + 1;
    if (folding && next < count && m.FLines->GetHiddenLine(next)) next = m.FLines->GetNextVisibleLine(row, next, true);
    // The next row down raises the number unless it continues a wrapped line. After a jump over a
    // fold, say from row 10 to 25, counting would be wrong, so the number is looked up. When no
    // later visible row exists the loop must end, or it would stay on the same row for ever.
    if (next == row + 1) {
      if (next < count && !m.FLines->IsLineWrapped(next)) ++logical;
    } else if (next > row && next < count) {
      logical = m.FLines->GetRealLine(next);
    } else {
      break;
    }
    row = next;
  }

  // Painting on the bitmap has to be finished before it serves as the source of the copy.
  band.EndPaint();
  Canvas.CopyRect({0, clip.Top, bitmapWidth, clip.Top + bandHeight}, bmp, {0, 0, bitmapWidth, bandHeight});

  TFoldNodeVisibilityRec& fade = m.FoldNodesVisibilityRec;
  // The timer is set from Inc before the step down, so it still runs after the paint with Inc 1.
  // The paint that finds Inc 0 draws the marks in their full colour and stops it.
  m.FoldNodeFadeTimer.SetEnabled(fade.Inc > 0);
  if (fade.Inc > 0) --fade.Inc;
  if (oldWidth != m.FGutterWidth) m.FRepositionCaret = true;
}

void TQXGutter::DrawGradient(platform::qt::TBitmap& Target, int width, int height) {
  // The copy below writes straight into the bitmap's rows, so width and height must not exceed the
  // bitmap's own.
  width = std::min(width, Target.Width());
  height = std::min(height, Target.Height());
  if (width <= 0 || height <= 0) return;
  // The kept row is valid for just one width and one pair of colours; anything else that comes to
  // affect the gradient has to be tested here too.
  if (FGradientRow.Width() != width || FGradientFrom != FColor || FGradientTo != FColorTo) {
    // Every band is one colour from top to bottom: one row of them serves the whole height.
    FGradientRow.SetSize(width, 1);
    DrawGradientRect(FGradientRow.Canvas(), FColor, FColorTo, std::max(1, width), {0, 0, width, 1}, true);
    FGradientFrom = FColor;
    FGradientTo = FColorTo;
  }
  // Copied row by row: a pattern fill of this size went to Qt's thread pool.
  const std::uint32_t* row = FGradientRow.ScanLine(0);
  // Counts on four bytes a pixel in both bitmaps.
  const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (int y = 0; y < height; ++y) std::memcpy(Target.ScanLine(y), row, bytes);
}

// Works from the back to the front: bookmark fill, number, bookmark frame, change bar, wrap
// marker, fold marks. Each later part may cover an earlier one, so the order matters. Hidden rows
// return before the trace counts them.
void TQXGutter::PaintGutterRow(TQXCustomMemo& Editor, TCanvas& Canvas, int Row, const TRect& Rect, int LogicalLine,
                               const TTextAttribute& Attribute, TColor b, TColor c) {
  TQXCustomMemo& m = Editor;
  if (m.Closing() || !m.FLines || Row < 0 || Row >= m.FLines->Count()) return;
  const bool folding = FoldingShown();
  if (folding && Attribute.Hidden()) return;
  if (Trace != nullptr) ++Trace->RowsVisited;
  if (LogicalLine < 0) LogicalLine = m.FLines->GetRealLine(Row);

  // An editor that is not a TQXMemo gets the sparse numbering and shows the change bar.
  const auto* memo = dynamic_cast<const TQXMemo*>(&m);
  const bool numEveryLine = memo != nullptr && memo->NumEveryLine();
  const bool showLineChanges = memo == nullptr || memo->ShowLineChanges();

  const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  const bool flag = L >= 20;
  const int fw = FoldColumnWidth();
  const int cw = FLineChangeWidth;
  const int nm = FLineNumberMargin;
  const int dpi = m.FCurrentDPI;
  const TColor oldBrush = Canvas.Brush().Color;
  const TColor oldFontColor = Canvas.Font().Color();
  const int oldPenWidth = Canvas.Pen().Width;

  const bool marked = Attribute.Bookmark >= 0 || Attribute.Linemark();
  // The room kept free on the right of the bookmark box: 16 + 4 + 2 = 22 with a fold column of 16,
  // so in a gutter 58 wide the fill runs from 2 to 36.
  const int k = folding ? fw + cw + nm : cw + nm + 1;
  if (!flag && marked) {
    Canvas.Pen().Color = colors::clBlack;
    Canvas.Brush().Style = TBrushStyle::bsSolid;
    Canvas.Brush().Color = m.FBookmarkColor;
    Canvas.FillRect({L + 2, T, R - k, B});
  }

  const int k2 = folding ? fw + cw + nm : cw + nm + 2;
  const bool continuation = Attribute.Wrapped();
  // A row where a language server's diagnostic starts takes its severity's colour.
  const TColor diagnostic = !flag && !marked && m.FLSPDiagnostics->Count() > 0 ? m.GetLSPDiagnosticColorAt(Row, 0) : colors::clNone;
  if (!flag && m.FLineNumbers && !continuation) {
    // Over a gradient the row is left unfilled so that the gradient shows through, unless a
    // diagnostic gives it a colour. A bookmarked row keeps the fill made above.
    if ((FColorTo == colors::clNone && !marked) || diagnostic != colors::clNone) {
      Canvas.Brush().Style = TBrushStyle::bsSolid;
      Canvas.Brush().Color = diagnostic != colors::clNone ? diagnostic : FColor;
      Canvas.FillRect({L + 2, T, R - fw - cw - nm, B});
    }
    const int n = LogicalLine + m.FLineNumberStart;
    // A caret in a wrapped continuation counts for the row where its line begins, since only that
    // row carries a number.
    const int caretRow = m.FLines->GetWrappedMainLineNumber(m.FCurY);
    std::u16string text;
    // Without a number on every line, 1 and 10 are written out, 5 shows a dash, and 2 to 4 and 6
    // to 9 show dots; the caret's line always shows its number. A bookmarked row gets a dot in
    // either mode, as its digit is drawn in the box.
    if (numEveryLine)
      text = Attribute.Bookmark >= 0 ? kMiddleDot : NumberText(n);
    else if (Attribute.Bookmark >= 0)
      text = kMiddleDot;
    else if (n % 10 == 0 || n == 1 || Row == caretRow)
      text = NumberText(n);
    else if (n % 10 == 5)
      text = kDash;
    else
      text = kMiddleDot;
    const bool placeholder = text == kMiddleDot || text == kDash;
    Canvas.Brush().Style = TBrushStyle::bsClear;
    Canvas.Font().SetColor(FTextColor);
    const TRect box{L + 1, T, R - k2, B};
    // Right-aligned, with dots and dashes 2 pixels further in: a right edge of 36 and a text 16
    // wide start at 20.
    const int x = box.Right - Canvas.TextWidth(text) - (placeholder ? 2 : 0);
    Canvas.TextRect(box, x, T, text);
    if (Trace != nullptr) Trace->Numbers.push_back({Row, text});
  } else if (!flag && (FColorTo == colors::clNone || diagnostic != colors::clNone)) {
    // Continuation rows and gutters without numbers still need their flat or diagnostic
    // background.
    Canvas.Brush().Style = TBrushStyle::bsSolid;
    Canvas.Brush().Color = diagnostic != colors::clNone ? diagnostic : FColor;
    Canvas.FillRect({L, T, R - k2, B});
  }

  if (!flag && marked) {
    // A clear brush keeps the number drawn above visible inside the frame.
    Canvas.Brush().Style = TBrushStyle::bsClear;
    Canvas.Pen().Color = colors::clBlack;
    Canvas.Pen().Width = 1;
    Canvas.Rectangle({L + 2, m.FInternalFontLeading != 0 ? T : T - 1, R - k + 1, B});
    if (Attribute.Bookmark >= 0) {
      const std::u16string digit = NumberText(Attribute.Bookmark);
      const platform::qt::TFont saved = Canvas.Font();
      Canvas.Font().SetSize(std::max(1, saved.Size() - 4));
      Canvas.Font().SetColor(colors::clBlack);
      Canvas.TextOut(L + 3, T, digit);
      Canvas.Font().Assign(saved);
      if (Trace != nullptr) Trace->Bookmarks.push_back({Row, digit});
    }
  }
  Canvas.Font().SetStyle(0);
  Canvas.Brush().Style = TBrushStyle::bsSolid;

  if (!flag && showLineChanges) {
    TColor color = BackgroundColor();
    // The saved state is asked first, so it wins where both tests hold. An unchanged row is
    // painted too, in the background colour, which gives the bar's strip an even ground beside a
    // gradient.
    if (m.IsLineChangedAndSaved(Row))
      color = m.FLineChangedSavedColor;
    else if (m.IsLineChanged(Row))
      color = m.FLineChangedColor;
    const int r = folding ? R - fw : R - 2;
    Canvas.Brush().Color = color;
    Canvas.FillRect({r - cw, T, r, B});
  }

  // Uses the number column, which the branch above leaves empty for continuation rows.
  if (!flag && m.FDisplayWrapMarkers && (m.FWordWrap || m.FForceWrap) && continuation) {
    const TRect box{L + 3, T, folding ? R - fw - 2 : R - 2, B};
    Canvas.Brush().Style = TBrushStyle::bsClear;
    Canvas.Font().SetColor(FTextColor);
    Canvas.TextRect(box, box.Right - Canvas.TextWidth(kBrokenBar), T, kBrokenBar);
    Canvas.Brush().Style = TBrushStyle::bsSolid;
    if (Trace != nullptr) Trace->Numbers.push_back({Row, kBrokenBar});
  }

  // A node or region that opens and closes on the same row cancels out and gets no mark, unless
  // one of the other pairs differs.
  const bool opensOrCloses = Attribute.NodeHead() != Attribute.NodeEnd() ||
                             Attribute.Rgn_Begin() != Attribute.Rgn_End() ||
                             Attribute.SelNodeHead() != Attribute.SelNodeEnd();
  if (m.FFoldNodesVisible && folding && (!Attribute.NodeComment() || m.FFoldComments) && opensOrCloses) {
    const TColor background = BackgroundColor();
    const TColor mark = Faded(c != colors::clNone ? c : m.FMarginLineColor, background);
    const int f = fw / 2 + 1;
    const int y0 = T + (B - T) / 2 - f;
    const bool head = Attribute.NodeHead() || Attribute.Rgn_Begin();
    if (head || Attribute.SelNodeHead()) {
      const bool closed = head ? Attribute.NodeClosed() || Attribute.Rgn_Closed() || Attribute.SelNodeClosed()
                               : Attribute.SelNodeClosed();
      Canvas.Brush().Color = background;
      // Clears the margin line and the block's line behind the glyph; with a row height of 18 and
      // a column of 16 this covers rows -1 to 16, counted from the row's top.
      Canvas.FillRect({R - fw, y0 - 1, R, y0 + fw + 1});
      // State 1 draws the closed form and 2 the open one.
      m.DrawFoldGlyph(Canvas, {R - fw, T, R, B}, m.FNodeIndex, closed ? 1 : 2, mark);
    }
    if (Attribute.NodeEnd() || Attribute.Rgn_End() || Attribute.SelNodeEnd()) {
      const int n = platform::ScaleByDpi(6, dpi);
      const int l = R - f;
      const int y = B - 5;
      const bool dotted = m.FMarginLine == TMarginLineType::mDotted;
      const auto tick = [&](TColor color, bool dots) {
        Canvas.Brush().Color = color;
        if (dots) {
          // At 96 DPI n is 6, so the loop runs once and sets dots at 2 and 4 pixels from the
          // margin line; the solid tick covers 1 to 6.
          for (int o = 2; o < n - 1; o += 4) {
            Canvas.FillRect({l + o, y, l + o + 1, y + 1});
            Canvas.FillRect({l + o + 2, y, l + o + 3, y + 1});
          }
        } else {
          Canvas.FillRect({l + 1, y, l + n + 1, y + 1});
        }
      };
      if (b == colors::clNone) {
        tick(Faded(m.FMarginLineColor, background), dotted);
      } else {
        const TColor pen = b == c ? b : c;
        // The tick is dotted only when the margin line is dotted and the row lies inside the
        // highlighted block; the block's ends get a solid one.
        tick(Faded(pen, background), !(b == c || !dotted));
        if (!Attribute.Hidden()) {
          const int pw = std::max(1, platform::ScaleByDpi(1, dpi));
          Canvas.Brush().Color = Faded(b, background);
          const int lx = l + pw / 2;
          // Carries the block's line down to the tick and no further: with pw at 1 it stops at B -
          // 4, just past the tick's row B - 5, so the two form a corner.
          Canvas.FillRect({lx, T, lx + pw, B - pw / 2 - 4});
        }
      }
    }
  }

  // The next row saves and reuses this state, so a colour left behind here would spread down the
  // band.
  Canvas.Pen().Width = oldPenWidth;
  Canvas.Font().SetColor(oldFontColor);
  Canvas.Brush().Style = TBrushStyle::bsSolid;
  Canvas.Brush().Color = oldBrush;
}

}  // namespace wexo
