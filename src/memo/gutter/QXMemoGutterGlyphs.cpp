/** @file QXMemoGutterGlyphs.cpp
 *  The fold glyphs the gutter draws (squares, chevrons and triangles, anti-aliased, scaled by
 *  DPI) and the marker behind the text of a folded row. */
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "memo/control/QXCustomMemo.h"
#include "memo/gutter/FoldGlyphShapes.h"
#include "platform/Dpi.h"

namespace wexo {

namespace {

using platform::qt::colorToRGB;
using platform::qt::GetBValue;
using platform::qt::GetGValue;
using platform::qt::GetRValue;
using platform::qt::RGB;

// Draws the fold marks of the gutter and the marker after a folded row's text. A style number is
// the index into this table, which gives the shape, pen, inset and colour source, so moving an
// entry changes the glyph that an existing number shows. DrawFoldGlyph settles colour, pen and
// box, draws squares itself and leaves chevrons and triangles to PaintFoldGlyphPath, which knows
// nothing of the editor. DrawCollapsedMark is separate and works on the text area.
constexpr TFoldGlyphStyle kGlyphStyles[kFoldGlyphStyleCount] = {
    {TFoldGlyphKind::Square, 1, false, false},           {TFoldGlyphKind::Square, 1, false, true},
    {TFoldGlyphKind::Chevron, 2, false, false},          {TFoldGlyphKind::Chevron, 2, false, true},
    {TFoldGlyphKind::TriangleOutlined, 1, false, false}, {TFoldGlyphKind::TriangleOutlined, 1, false, true},
    {TFoldGlyphKind::TriangleFilled, 2, false, false},   {TFoldGlyphKind::TriangleFilled, 2, false, true},
    {TFoldGlyphKind::TriangleOutlined, 2, false, false}, {TFoldGlyphKind::TriangleOutlined, 2, false, true},
    {TFoldGlyphKind::Chevron, 2, true, false},           {TFoldGlyphKind::Square, 1, true, false},
    {TFoldGlyphKind::TriangleOutlined, 1, true, false},  {TFoldGlyphKind::TriangleFilled, 2, true, false},
};

// Each channel is halved with the fraction dropped: 255 and 0 give 127. Nested calls therefore
// give weights of a quarter and three quarters.
TColor Average(TColor a, TColor b) {
  const TColor x = colorToRGB(a);
  const TColor y = colorToRGB(b);
  return RGB((GetRValue(x) + GetRValue(y)) / 2, (GetGValue(x) + GetGValue(y)) / 2, (GetBValue(x) + GetBValue(y)) / 2);
}

// A plain mean without weights for brightness: pure green (0, 255, 0) gives 85 and counts as dark.
bool IsDark(TColor color) {
  const TColor c = colorToRGB(color);
  return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 128;
}

}  // namespace

// The result points into the static table, so it stays valid and is not the caller's to free.
const TFoldGlyphStyle* FoldGlyphStyle(int style) noexcept {
  return style >= 0 && style < kFoldGlyphStyleCount ? &kGlyphStyles[style] : nullptr;
}

// drawPath also fills with the painter's current brush, so a caller that wants a bare chevron or
// outline sets NoBrush first, as DrawFoldGlyph does.
void PaintFoldGlyphPath(QPainter& painter, double x, double y, double w, double h, TFoldGlyphKind kind, bool collapsed,
                        const QColor& colour) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  if (kind == TFoldGlyphKind::Chevron) {
    if (collapsed) {
      // The chevron is inset by a quarter of the box along its pointing direction: in a box of 8
      // by 8 at 0 it runs (2, 0), (6, 4), (2, 8). The path stays open, so the back has no line.
      path.moveTo(x + w / 4, y);
      path.lineTo(x + w - w / 4, y + h / 2);
      path.lineTo(x + w / 4, y + h);
    } else {
      path.moveTo(x, y + h / 4);
      path.lineTo(x + w / 2, y + h - h / 4);
      path.lineTo(x + w, y + h / 4);
    }
    painter.drawPath(path);
    return;
  }
  if (kind == TFoldGlyphKind::Square) return;
  // The base lies one pixel inside the box while the tip touches its edge: 8 by 8 at 0 gives the
  // tip (8, 4) and the base at x = 1.
  if (collapsed) {
    path.moveTo(x + w, y + h / 2);
    path.lineTo(x + 1, y);
    path.lineTo(x + 1, y + h);
  } else {
    path.moveTo(x + w / 2, y + h);
    path.lineTo(x, y + 1);
    path.lineTo(x + w, y + 1);
  }
  // Closing adds the third side and gives the first corner a proper join instead of two loose line
  // ends.
  path.closeSubpath();
  if (kind == TFoldGlyphKind::TriangleFilled) painter.fillPath(path, colour);
  painter.drawPath(path);
}

// A light window with dark controls gets a colour mixed from the text and editor background, and
// only there does State matter. Elsewhere the result is three parts button text to one part button
// face: text 0 and face 240 give 120, then 60.
TColor TQXCustomMemo::FoldGlyphThemeColor(int State, TColor CanvasFontColor) const {
  using namespace platform::qt;
  const bool faceDark = IsDark(clBtnFace);
  const bool windowDark = IsDark(clWindow);
  if (faceDark && !windowDark) {
    const TColor first = Average(CanvasFontColor, FBkColor);
    if (State == 1) return Average(Average(first, clWindow), first);
    return Average(first, clWindowText);
  }
  return Average(Average(clBtnText, clBtnFace), clBtnText);
}

void TQXCustomMemo::DrawFoldGlyph(platform::qt::TCanvas& Canvas, const platform::TRect& Rect, int Style, int State,
                                  TColor Color) {
  // The bound 13 repeats kFoldGlyphStyleCount - 1; a longer table needs both changed, or the new
  // styles draw nothing.
  if (Style < 0 || Style > 13 || Rect.IsEmpty()) return;
  const TFoldGlyphStyle& style = kGlyphStyles[Style];
  const int dpi = FCurrentDPI > 0 ? FCurrentDPI : platform::kDefaultDpi;
  const double scale = dpi / 96.0;

  TColor color = Color;
  // A colour passed in wins over the style's own source. If the margin line's colour is clNone as
  // well, the pen becomes fully transparent.
  if (color == colors::clNone) color = style.Themed ? FoldGlyphThemeColor(State, Canvas.Font().Color()) : FMarginLineColor;
  QColor qcolor = color == colors::clNone ? QColor(0, 0, 0, 0) : platform::qt::toQColor(colorToRGB(color));
  if (color != colors::clNone) qcolor.setAlpha(255);

  // Whole pixels, rounded down but never below 1: factor 2 gives 2 at 120 DPI and 3 at 144, factor
  // 1 stays 1 at both.
  const int penWidth = std::max(1, static_cast<int>(style.PenFactor * dpi / 96));
  const double s = FCharSpaceEx / 2.0;
  const double smallInset = style.Small ? scale : 0.0;

  QPainter& painter = Canvas.Painter();
  // Brackets the pen, the antialiasing and the half-pixel shift below; without the restore at the
  // end the shift would move whatever is painted next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(qcolor);
  pen.setWidthF(penWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Odd pen widths centred on pixel centres stay one pixel sharp instead of two half-tones.
  if (penWidth % 2 == 1) painter.translate(0.5, 0.5);

  double left = Rect.Left;
  double top = Rect.Top;
  double width = Rect.Width();
  double height = Rect.Height();

  if (style.Kind == TFoldGlyphKind::Square) {
    // In rows lower than 15 pixels the square keeps a readable size and reaches below the
    // rectangle.
    if (height < 15) {
      width = 15;
      height = 15;
    }
    // Even sides put the centre on a whole coordinate, so the sign's lines, after the half-pixel
    // shift, fall on pixel centres and stay sharp.
    if (style.PenFactor % 2 == 1) {
      if (static_cast<int>(height) % 2 == 1) height -= 1;
      if (static_cast<int>(width) % 2 == 1) width -= 1;
    }
    // For a box of 15 by 15, cut to 14, with s at 0: 14 / 7.2 rounds to 2, the square is 10 wide,
    // and at 96 DPI its outline is 8 wide and the sign 4.
    const double step = platform::RoundHalfEven((height - s) / 7.2);
    const double inset = step + smallInset + s;
    const double side = width;
    const double y = top + (height - side) / 2;
    QRectF square(left + inset, y + inset, side - 2 * inset, side - 2 * inset);
    const QRectF outline = square.adjusted(scale, scale, -scale, -scale);
    painter.drawRect(outline);
    const double signInset = step + style.PenFactor;
    const QRectF sign = square.adjusted(signInset, signInset, -signInset, -signInset);
    const QPointF centre = sign.center();
    painter.drawLine(QPointF(sign.left(), centre.y()), QPointF(sign.right(), centre.y()));
    // State 1 adds the upright stroke, so a collapsed node shows a plus and an open one a minus.
    if (State == 1) painter.drawLine(QPointF(centre.x(), sign.top()), QPointF(centre.x(), sign.bottom()));
  } else {
    // The width sets the glyph's side and the height only centres it: 16 by 18 with no extra inset
    // gives an inset of 3 and a shape of 10 by 10, starting 4 below the top.
    const double inset = platform::RoundHalfEven(height / 6.0) + smallInset + s;
    const double side = width;
    const double y0 = top + (height - side) / 2;
    const double x = left + inset;
    const double y = y0 + inset;
    const double w = side - 2 * inset;
    const double h = side - 2 * inset;
    PaintFoldGlyphPath(painter, x, y, w, h, style.Kind, State == 1, qcolor);
  }
  painter.restore();
}

// Draws a filled "{...}" when the syntax styles supply a background colour, otherwise a framed
// "...". Font and brush are changed on the way and put back at the end, because the caller's
// canvas is used directly.
void TQXCustomMemo::DrawCollapsedMark(platform::qt::TCanvas& Canvas, int line, const platform::TRect& Rect) {
  if (Closing() || !FLines || line < 0 || line >= FLines->Count()) return;
  using platform::qt::TBrushStyle;
  const TColor oldBrush = Canvas.Brush().Color;
  const TBrushStyle oldBrushStyle = Canvas.Brush().Style;
  const platform::qt::TFont oldFont = Canvas.Font();

  const int rowWidth = TextLength(line, FLines->GetLineLength(line), false, false);
  // The marker follows the text 20 pixels behind its end and scrolls with it: text left 60,
  // FLeftCol 5, cell width 8 and row width 200 give 60 - 40 + 200 + 20 = 240.
  const int x = EditorRect(false, -1).Left - FLeftCol * FCellSize.W + rowWidth + 20;

  bool braces = false;
  if (FHasSyntaxStyles) {
    Canvas.Font().SetColor(FFoldMarkStyle.TextColor);
    Canvas.Font().SetStyle(FFoldMarkStyle.Style);
    if (FFoldMarkStyle.BkColor != colors::clNone) {
      Canvas.Brush().Style = TBrushStyle::bsSolid;
      Canvas.Brush().Color = FFoldMarkStyle.BkColor;
      braces = true;
    }
  } else {
    Canvas.Brush().Style = TBrushStyle::bsSolid;
    Canvas.Brush().Color = colors::RGB(102, 204, 102);
    Canvas.Font().SetColor(colors::RGB(51, 51, 51));
    Canvas.Font().SetStyle(0);
  }

  if (braces) {
    const std::u16string_view text = u"{...}";
    const platform::TRect box{x, Rect.Top, x + Canvas.TextWidth(text), Rect.Bottom};
    Canvas.TextRect(box, x, Rect.Top + FTextLead, text);
  } else {
    const std::u16string_view text = u"...";
    const int c = std::max(1, platform::ScaleByDpi(1, FCurrentDPI));
    // The frame leaves 2 * c on either side of the text, which is why the text starts at x + 2 * c
    // further down.
    platform::TRect frame{x, Rect.Top, x + Canvas.TextWidth(text) + 4 * c, Rect.Bottom};
    Canvas.Pen().Color = Canvas.Font().Color();
    Canvas.Pen().Width = 1;
    Canvas.Pen().Style = platform::qt::TPenStyle::psSolid;
    // A thicker frame is built from nested one-pixel rectangles, two for bold text at 96 DPI and
    // one otherwise. The empty test stops the loop before a very low row turns the rectangle
    // inside out.
    const int frames = (Canvas.Font().Style() & platform::qt::fsBold) != 0 ? 2 * c : c;
    for (int i = 0; i < frames && !frame.IsEmpty(); ++i) {
      Canvas.Rectangle(frame);
      frame = {frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1};
    }
    const platform::TRect inner{frame.Left, frame.Top, frame.Right, frame.Bottom};
    Canvas.TextRect(inner, x + 2 * c, Rect.Top, text);
  }

  Canvas.Font().Assign(oldFont);
  Canvas.Brush().Style = oldBrushStyle;
  Canvas.Brush().Color = oldBrush;
}

}  // namespace wexo
