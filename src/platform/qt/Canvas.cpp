/** @file Canvas.cpp */
#include "platform/qt/Canvas.h"

#include "platform/qt/Bitmap.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace wexo::platform::qt {

namespace {

// Draws shapes, text and bitmaps through a QPainter, with pen, brush, font, clip and pen position
// kept in the canvas itself. Drawing methods get the painter from Active, which starts one on the
// device when none is running, and then apply the settings they need; records of what the painter
// last received spare repeated calls. EndPaint drops a painter of the canvas's own, while the
// settings live on for the next one. Rectangles exclude their right and bottom edges, and lines
// leave out their end point.
QString toQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A rectangle whose edges are reversed, such as Left 5 and Right 3, gets width 0 instead of a
// negative one.
QRect toQRect(const TRect& rect) { return {rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height())}; }

// A color that gives no valid QColor is painted black, so code that takes clNone as painting
// nothing tests for it first.
QColor colorOf(TColor color) {
  QColor result = toQColor(color);
  return result.isValid() ? result : QColor(Qt::black);
}

Qt::BrushStyle brushPattern(TBrushStyle style) {
  switch (style) {
    case TBrushStyle::bsSolid: return Qt::SolidPattern;
    case TBrushStyle::bsClear: return Qt::NoBrush;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
  }
  // Reached only for a value outside the listed styles. With no default case above, a compiler can
  // warn when a new style is not handled.
  return Qt::SolidPattern;
}

// Callers that fill directly test the result for NoBrush and then skip the fill.
QBrush toQBrush(const TBrush& brush) {
  if (brush.Style == TBrushStyle::bsClear || brush.Color == clNone) return Qt::NoBrush;
  return {colorOf(brush.Color), brushPattern(brush.Style)};
}

}  // namespace

TCanvas::TCanvas(QPaintDevice* device) : FDevice(device) {}

// The painter stays the caller's: EndPaint and the destructor leave it running, and it must live
// as long as the canvas draws with it.
TCanvas::TCanvas(QPainter& painter) : FDevice(painter.device()), FPainter(&painter), FBorrowed(true) {}

TCanvas::~TCanvas() { EndPaint(); }

// Must run before the device's pixels are replaced or accessed directly, as TBitmap does. Clearing
// FPainter makes the next Active start a new painter, so drawing can simply go on afterwards.
void TCanvas::EndPaint() {
  if (FBorrowed || !FOwnPainter) return;
  if (FOwnPainter->isActive()) FOwnPainter->end();
  FOwnPainter.reset();
  FPainter = nullptr;
}

QPainter& TCanvas::Active() {
  if (FPainter != nullptr && FPainter->isActive()) return *FPainter;
  if (!FBorrowed) {
    FOwnPainter = std::make_unique<QPainter>();
    FPainter = FOwnPainter.get();
    if (FDevice != nullptr) FOwnPainter->begin(FDevice);
  }
  // A new painter has Qt's defaults, so the records of the previous one no longer hold. Without
  // these resets the Apply methods would skip settings this painter never received.
  FAppliedPen.reset();
  FAppliedBrush.reset();
  FAppliedFont.reset();
  FClipApplied = false;
  FPainter->setRenderHint(QPainter::Antialiasing, FAntialiasing);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
  FPainter->setBackgroundMode(Qt::TransparentMode);
  return *FPainter;
}

// Gives code that draws with Qt directly a painter with all of the canvas's settings in place.
// Changes made through the reference are not seen by the applied records.
QPainter& TCanvas::Painter() {
  QPainter& painter = Active();
  ApplyPen(painter);
  ApplyBrush(painter);
  ApplyFont(painter);
  ApplyClip(painter);
  return painter;
}

// The value is stored for painters started later and also set on one already running.
void TCanvas::SetAntialiasing(bool value) {
  FAntialiasing = value;
  if (FPainter != nullptr && FPainter->isActive()) FPainter->setRenderHint(QPainter::Antialiasing, value);
}

void TCanvas::ApplyPen(QPainter& painter) {
  // Compares with what the painter last received, not with the last change of FPen, so switching
  // the pen back and forth without drawing costs nothing.
  if (FAppliedPen && *FAppliedPen == FPen) return;
  if (FPen.Style == TPenStyle::psClear || FPen.Color == clNone) {
    painter.setPen(Qt::NoPen);
  } else {
    QPen pen(colorOf(FPen.Color));
    pen.setWidth(FPen.Width <= 1 ? 0 : FPen.Width);  // 0: the one-pixel cosmetic pen
    switch (FPen.Style) {
      // Dash and gap lengths are in units of the pen's width.
      case TPenStyle::psDash: pen.setDashPattern({3, 1}); break;
      case TPenStyle::psDot: pen.setDashPattern({1, 1}); break;
      case TPenStyle::psDashDot: pen.setDashPattern({3, 1, 1, 1}); break;
      default: break;
    }
    pen.setCapStyle(Qt::SquareCap);  // a cosmetic line then keeps both of its end pixels
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
  }
  FAppliedPen = FPen;
  ++FStateChanges;
}

void TCanvas::ApplyBrush(QPainter& painter) {
  if (FAppliedBrush && *FAppliedBrush == FBrush) return;
  painter.setBrush(toQBrush(FBrush));
  FAppliedBrush = FBrush;
  ++FStateChanges;
}

// The selected font overrides FFont until FFont is changed again. Remembering the change count
// shows this without FFont having to tell the canvas.
void TCanvas::SelectFont(const TFont& font) {
  FSelectedFont = font;
  FSelectedAtChange = FFont.ChangeCount();
}

QFont TCanvas::CurrentQFont() const {
  if (FSelectedFont && FSelectedAtChange == FFont.ChangeCount()) return FSelectedFont->ToQFont();
  return FFont.ToQFont();
}

void TCanvas::ApplyFont(QPainter& painter) {
  // The outdated selection is dropped here because CurrentQFont is const and can only ignore it.
  if (FSelectedFont && FSelectedAtChange != FFont.ChangeCount()) FSelectedFont.reset();
  const QFont font = CurrentQFont();
  if (FAppliedFont && *FAppliedFont == font) return;
  painter.setFont(font);
  FAppliedFont = font;
  ++FStateChanges;
}

// Stands in for the clip when none is set, so that combining has a finite area to start from;
// without a device it is empty.
QRegion TCanvas::DeviceRegion() const {
  if (FDevice == nullptr) return {};
  return QRegion(0, 0, FDevice->width(), FDevice->height());
}

void TCanvas::ApplyClip(QPainter& painter) {
  if (FClipApplied) return;
  if (FHasClip)
    painter.setClipRegion(FClip);
  else
    painter.setClipping(false);
  FClipApplied = true;
}

// An empty rectangle gives an empty region with FHasClip still true: nothing is drawn then, unlike
// after ResetClip, which lifts the limit. The painter learns of the change at the next ApplyClip.
void TCanvas::SetClipRect(const TRect& rect) {
  FClip = QRegion(toQRect(rect));
  FHasClip = true;
  FClipApplied = false;
}

void TCanvas::IntersectClipRect(const TRect& rect) {
  FClip = (FHasClip ? FClip : DeviceRegion()).intersected(toQRect(rect));
  FHasClip = true;
  FClipApplied = false;
}

// The result may have holes or several parts; ClipBox then gives just the rectangle around them.
void TCanvas::ExcludeClipRect(const TRect& rect) {
  FClip = (FHasClip ? FClip : DeviceRegion()).subtracted(toQRect(rect));
  FHasClip = true;
  FClipApplied = false;
}

void TCanvas::ResetClip() {
  FHasClip = false;
  FClip = QRegion();
  FClipApplied = false;
}

TRect TCanvas::ClipBox() const {
  const QRect box = FHasClip ? FClip.boundingRect() : DeviceRegion().boundingRect();
  // QRect's right() is the last column inside, so the exclusive edges are computed from left plus
  // width and top plus height.
  return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

// The brush is passed along with the call, so the painter's own pen and brush need not be applied.
void TCanvas::FillRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  QPainter& painter = Active();
  ApplyClip(painter);
  const QBrush brush = toQBrush(FBrush);
  if (brush.style() != Qt::NoBrush) painter.fillRect(toQRect(rect), brush);
}

// Draws a one-pixel border inside the rectangle in the brush's color; the pen plays no part. For 0
// to 10 the right edge is column 9.
void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  QPainter& painter = Active();
  ApplyClip(painter);
  const QColor color = colorOf(FBrush.Color);
  painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), color);
  painter.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), color);
  painter.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), color);
  painter.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), color);
}

void TCanvas::Rectangle(const TRect& rect) {
  QPainter& painter = Active();
  ApplyClip(painter);
  const bool outline = FPen.Style != TPenStyle::psClear && FPen.Color != clNone;
  const QBrush brush = toQBrush(FBrush);
  if (!outline) {
    // Without an outline the last row and column stay unpainted: a 10 by 10 rectangle fills 9 by 9
    // pixels.
    const TRect inner{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1};
    if (!inner.IsEmpty() && brush.style() != Qt::NoBrush) painter.fillRect(toQRect(inner), brush);
    return;
  }
  if (rect.IsEmpty()) return;
  const int penWidth = std::max(1, FPen.Width);
  // The outline lies wholly inside the rectangle and the fill begins within it: 10 by 10 with a
  // pen of 2 leaves 6 by 6 to fill.
  const TRect inner{rect.Left + penWidth, rect.Top + penWidth, rect.Right - penWidth, rect.Bottom - penWidth};
  if (!inner.IsEmpty() && brush.style() != Qt::NoBrush) painter.fillRect(toQRect(inner), brush);
  if (FPen.Style == TPenStyle::psSolid) {
    const QColor color = colorOf(FPen.Color);
    // A pen thicker than the rectangle is cut to its size, so the edges do not spill out: height 3
    // with pen 5 gives edges 3 high.
    const int w = std::min(penWidth, rect.Height());
    const int h = std::min(penWidth, rect.Width());
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), w), color);
    painter.fillRect(QRect(rect.Left, rect.Bottom - w, rect.Width(), w), color);
    painter.fillRect(QRect(rect.Left, rect.Top, h, rect.Height()), color);
    painter.fillRect(QRect(rect.Right - h, rect.Top, h, rect.Height()), color);
    return;
  }
  ApplyPen(painter);
  // These are the outermost pixels themselves, hence Right - 1 and Bottom - 1. Each side leaves
  // out its end, which the next side draws as its start.
  const TPoint corners[] = {{rect.Left, rect.Top}, {rect.Right - 1, rect.Top}, {rect.Right - 1, rect.Bottom - 1},
                            {rect.Left, rect.Bottom - 1}, {rect.Left, rect.Top}};
  for (int i = 0; i < 4; ++i) DrawDottedLine(painter, corners[i], corners[i + 1]);
}

void TCanvas::Ellipse(const TRect& rect) {
  if (rect.IsEmpty()) return;
  QPainter& painter = Active();
  ApplyPen(painter);
  ApplyBrush(painter);
  ApplyClip(painter);
  // Qt's one-pixel outline reaches one pixel past the given width and height, so both are reduced
  // by 1 to stay inside the rectangle.
  painter.drawEllipse(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
}

// Fewer than two points draw nothing. drawPolygon joins the last point to the first, so the caller
// need not repeat it.
void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  QPainter& painter = Active();
  ApplyPen(painter);
  ApplyBrush(painter);
  ApplyClip(painter);
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const TPoint& point : points) polygon << QPoint(point.X, point.Y);
  painter.drawPolygon(polygon);
}

void TCanvas::DrawDottedLine(QPainter& painter, TPoint from, TPoint to) {
  // Every other pixel from the start, the end excluded, so that two lines drawn from the same
  // phase line up however long they are.
  const int dx = to.X - from.X;
  const int dy = to.Y - from.Y;
  // The longer axis sets the pace, so a slanted line also gets one position per step. From (0,0)
  // to (5,0) there are 5 steps and dots at 0, 2 and 4.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  std::vector<QPoint> dots;
  dots.reserve(static_cast<std::size_t>(steps / 2 + 1));
  for (int i = 0; i < steps; i += 2)
    dots.emplace_back(from.X + dx * i / steps, from.Y + dy * i / steps);
  QPen pen(colorOf(FPen.Color));
  pen.setWidth(0);
  painter.setPen(pen);
  // The pen was set past ApplyPen, so its record is cleared and the next ApplyPen sets FPen again.
  FAppliedPen.reset();
  painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = FPenPos;
  // The position moves even when the pen is clear or the line has no length, so a following LineTo
  // starts from the right place.
  FPenPos = {x, y};
  if (FPen.Style == TPenStyle::psClear || FPen.Color == clNone) return;
  const int dx = x - from.X;
  const int dy = y - from.Y;
  if (dx == 0 && dy == 0) return;
  QPainter& painter = Active();
  ApplyClip(painter);
  if (FPen.Style == TPenStyle::psDot && FPen.Width <= 1) {
    DrawDottedLine(painter, from, {x, y});
    return;
  }
  const int width = std::max(1, FPen.Width);
  if ((dx == 0 || dy == 0) && FPen.Style == TPenStyle::psSolid) {
    // Straight lines are runs of whole pixels: the start included, the end left out.
    const int offset = (width - 1) / 2;
    // From x 2 to 6 this fills columns 2 to 5, and from 6 to 2 columns 6 down to 3. A width of 3
    // has offset 1 and covers one row on each side of the line.
    const QColor color = colorOf(FPen.Color);
    if (dy == 0)
      painter.fillRect(QRect(std::min(from.X, x - (dx > 0 ? 1 : -1)), from.Y - offset,
                             std::abs(dx), width),
                       color);
    else
      painter.fillRect(QRect(from.X - offset, std::min(from.Y, y - (dy > 0 ? 1 : -1)), width, std::abs(dy)), color);
    return;
  }
  ApplyPen(painter);
  // The end point is left out: step back one pixel along the longer axis.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // From (0,0) to (4,2) there are 4 steps, so back is 0.75 and the line ends at (3,2). With a
  // single step only the start is left, which is drawn as a point.
  const double back = static_cast<double>(steps - 1) / steps;
  const QPoint end(static_cast<int>(std::lround(from.X + dx * back)), static_cast<int>(std::lround(from.Y + dy * back)));
  if (steps == 1)
    painter.drawPoint(from.X, from.Y);
  else
    painter.drawLine(QPoint(from.X, from.Y), end);
}

// Each segment leaves out its end, which the next one draws as its start. A single point just
// moves the pen position.
void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  MoveTo(points.front().X, points.front().Y);
  for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
  // The polyline's last point belongs to it.
  if (points.size() > 1 && FPen.Style != TPenStyle::psClear) SetPixel(points.back().X, points.back().Y, FPen.Color);
}

TColor TCanvas::Pixel(int x, int y) {
  // The cast below is valid only for a QImage, which devType confirms. Other devices and positions
  // outside the image give clNone.
  if (FDevice == nullptr || FDevice->devType() != QInternal::Image) return clNone;
  const auto* image = static_cast<const QImage*>(FDevice);
  if (!image->valid(x, y)) return clNone;
  return fromPixel(image->pixel(x, y));
}

// Fills a one-pixel rectangle, which leaves the applied pen and brush alone and respects the clip.
void TCanvas::SetPixel(int x, int y, TColor color) {
  QPainter& painter = Active();
  ApplyClip(painter);
  painter.fillRect(QRect(x, y, 1, 1), colorOf(color));
}

// Measures with the device's resolution and the font that drawing would use, so the size fits what
// TextOut paints. It needs no painter.
TSize TCanvas::TextExtent(std::u16string_view text) const {
  const QFontMetrics metrics(CurrentQFont(), FDevice);
  return {metrics.horizontalAdvance(toQString(text)), metrics.height()};
}

void TCanvas::DrawTextAt(QPainter& painter, int x, int y, std::u16string_view text, bool fillBackground) {
  ApplyFont(painter);
  const QString string = toQString(text);
  const QFontMetrics metrics(painter.font(), FDevice);
  if (fillBackground && FBrush.Style != TBrushStyle::bsClear && FBrush.Color != clNone)
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()), colorOf(FBrush.Color));
  // Text takes its color from the painter's pen. Recording that pen in FAppliedPen lets further
  // text in the same color skip the call and makes ApplyPen bring FPen back before the next shape
  // if the two differ.
  const TPen textPen{FFont.Color(), 1, TPenStyle::psSolid};
  if (!FAppliedPen || *FAppliedPen != textPen) {
    painter.setPen(QPen(colorOf(textPen.Color), 0));
    FAppliedPen = textPen;
    ++FStateChanges;
  }
  // y is the top of the text while Qt expects the baseline, so the ascent is added.
  painter.drawText(QPoint(x, y + metrics.ascent()), string);
}

void TCanvas::TextOut(int x, int y, std::u16string_view text) {
  QPainter& painter = Active();
  ApplyClip(painter);
  DrawTextAt(painter, x, y, text, true);
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::u16string_view text) {
  QPainter& painter = Active();
  ApplyClip(painter);
  // The rectangle is filled before the text is drawn over it. With ETO_OPAQUE the text then gets
  // no background box of its own.
  if (rect != nullptr && (options & ETO_OPAQUE) != 0 && !rect->IsEmpty() && FBrush.Color != clNone)
    painter.fillRect(toQRect(*rect), colorOf(FBrush.Color));
  if (rect != nullptr && (options & ETO_CLIPPED) != 0) {
    painter.save();
    // Narrows an existing canvas clip; without one the rectangle alone is the clip.
    painter.setClipRect(toQRect(*rect), FHasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    DrawTextAt(painter, x, y, text, (options & ETO_OPAQUE) == 0);
    painter.restore();
    // restore undoes the font and pen set since save, so the records no longer describe the
    // painter and are cleared.
    FAppliedPen.reset();
    FAppliedBrush.reset();
    FAppliedFont.reset();
    FClipApplied = false;
    return;
  }
  DrawTextAt(painter, x, y, text, (options & ETO_OPAQUE) == 0);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::u16string_view text) {
  // A clear brush leaves out ETO_OPAQUE, and DrawTextAt then paints no background either.
  const unsigned options = ETO_CLIPPED | (FBrush.Style != TBrushStyle::bsClear ? ETO_OPAQUE : 0u);
  ExtTextOut(x, y, options, &rect, text);
}

int TCanvas::TabbedTextOut(int x, int y, std::u16string_view text, int tabWidth, int tabOrigin) {
  QPainter& painter = Active();
  ApplyClip(painter);
  ApplyFont(painter);
  const QFontMetrics metrics(painter.font(), FDevice);
  // A width below 1 stands for eight average characters, and at least one pixel, since the width
  // is a divisor below.
  if (tabWidth < 1) tabWidth = std::max(1, 8 * metrics.averageCharWidth());
  const bool opaque = FBrush.Style != TBrushStyle::bsClear && FBrush.Color != clNone;
  int position = x;
  std::size_t start = 0;
  // <= lets text that ends in a tab take one more pass, which finds no tab and leaves the loop.
  while (start <= text.size()) {
    const std::size_t tab = text.find(u'\t', start);
    const std::size_t end = tab == std::u16string_view::npos ? text.size() : tab;
    if (end > start) {
      const std::u16string_view run = text.substr(start, end - start);
      DrawTextAt(painter, position, y, run, true);
      position += metrics.horizontalAdvance(toQString(run));
    }
    if (tab == std::u16string_view::npos) break;
    // A tab always advances: with origin 0 and width 40, position 50 goes to 80, and position 80
    // goes on to 120.
    const int stop = tabOrigin + ((position - tabOrigin) / tabWidth + 1) * tabWidth;
    // Paints the gap too, so an opaque line has no holes between its runs.
    if (opaque) painter.fillRect(QRect(position, y, stop - position, metrics.height()), colorOf(FBrush.Color));
    position = stop;
    start = tab + 1;
  }
  return position - x;
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) {
  if (dest.IsEmpty() || sourceRect.IsEmpty()) return;
  // Copying within one bitmap goes through a copy of the source pixels. The source's own painting
  // goes on: its pixels are read as they stand.
  const QImage& image = source.PaintedPixels();
  // A bitmap's canvas paints on that bitmap's own image object, so equal addresses mean source and
  // target are the same.
  const bool self = FDevice != nullptr && FDevice->devType() == QInternal::Image && static_cast<const QImage*>(FDevice) == &image;
  const QImage pixels = self ? image.copy(toQRect(sourceRect)) : QImage();
  QPainter& painter = Active();
  ApplyClip(painter);
  if (self)
    painter.drawImage(toQRect(dest), pixels);
  else
    painter.drawImage(toQRect(dest), image, toQRect(sourceRect));
}

// Both rectangles have the source's size, so nothing is scaled; an empty bitmap draws nothing.
void TCanvas::Draw(int x, int y, const TBitmap& source) {
  CopyRect({x, y, x + source.Width(), y + source.Height()}, source, {0, 0, source.Width(), source.Height()});
}

}  // namespace wexo::platform::qt
