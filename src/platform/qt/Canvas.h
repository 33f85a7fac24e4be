/** @file Canvas.h
 *  The drawing surface the editor paints on: a pen, a brush and a font, and the operations the
 *  painter code calls (rectangles, lines, text with opaque cells and clipping, polygons, copies
 *  between bitmaps), in device pixels with the right and bottom edges of a rectangle excluded.
 *  Pen, brush and font reach QPainter only when they changed since the last operation, so code
 *  may set them before every segment at no cost. */
#pragma once

#include "platform/Geometry.h"
#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"

#include <QFont>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QPainter;
class QPaintDevice;

namespace wexo::platform::qt {

class TBitmap;

enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psClear };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross, bsHorizontal, bsVertical };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Options of ExtTextOut.
inline constexpr unsigned ETO_OPAQUE = 2u;
inline constexpr unsigned ETO_CLIPPED = 4u;

class TCanvas {
public:
  /** A canvas that paints on `device` (a QImage, a printer); painting starts with the first
   *  operation and ends with EndPaint or the canvas's end. */
  explicit TCanvas(QPaintDevice* device);
  /** A canvas over a painter that is already active (a widget's paint event); it is not ended. */
  explicit TCanvas(QPainter& painter);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  TPen& Pen() noexcept { return FPen; }
  TBrush& Brush() noexcept { return FBrush; }
  TFont& Font() noexcept { return FFont; }
  const TFont& Font() const noexcept { return FFont; }
  /** Draws with `font` until Font changes next; Font itself keeps its values. */
  void SelectFont(const TFont& font);
  /** The font text is drawn and measured with at this moment. */
  [[nodiscard]] QFont CurrentQFont() const;

  [[nodiscard]] TPoint PenPos() const noexcept { return FPenPos; }
  void MoveTo(int x, int y) noexcept { FPenPos = {x, y}; }
  /** A line from the pen position to (x, y), the end point excluded. */
  void LineTo(int x, int y);
  void Polyline(std::span<const TPoint> points);

  /** Fills with the brush; no outline. */
  void FillRect(const TRect& rect);
  /** A one-pixel frame in the brush colour. */
  void FrameRect(const TRect& rect);
  /** Outline with the pen, inside filled with the brush. Without a pen the shape is one pixel
   *  narrower and lower, as on the system this code comes from. */
  void Rectangle(const TRect& rect);
  void Ellipse(const TRect& rect);
  void Polygon(std::span<const TPoint> points);

  [[nodiscard]] TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  /** Text whose cell starts at (x, y): its background is filled with the brush unless the
   *  brush is clear. */
  void TextOut(int x, int y, std::u16string_view text);
  /** TextOut with ETO_OPAQUE (fill `rect` with the brush colour first) and ETO_CLIPPED (draw
   *  inside `rect` only). */
  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::u16string_view text);
  /** Text clipped to `rect`, the rectangle filled first unless the brush is clear. */
  void TextRect(const TRect& rect, int x, int y, std::u16string_view text);
  /** Text with tabs expanded to stops every `tabWidth` pixels counted from `tabOrigin`;
   *  returns the drawn width. A tab width below 1 counts as eight average characters. */
  int TabbedTextOut(int x, int y, std::u16string_view text, int tabWidth, int tabOrigin);
  [[nodiscard]] TSize TextExtent(std::u16string_view text) const;
  [[nodiscard]] int TextWidth(std::u16string_view text) const { return TextExtent(text).cx; }
  [[nodiscard]] int TextHeight(std::u16string_view text) const { return TextExtent(text).cy; }

  /** Drawing is limited to `rect` (replacing any earlier limit). */
  void SetClipRect(const TRect& rect);
  void IntersectClipRect(const TRect& rect);
  void ExcludeClipRect(const TRect& rect);
  void ResetClip();
  /** The area drawing may reach: the clip's bounds, or the whole device. */
  [[nodiscard]] TRect ClipBox() const;

  /** Copies `source`'s rectangle `sourceRect` to `dest`, scaled when the sizes differ. */
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
  void Draw(int x, int y, const TBitmap& source);

  /** Smooth edges for shapes and glyphs (off by default, so rectangles stay pixel-exact). */
  void SetAntialiasing(bool value);

  /** The painter with the canvas's pen, brush, font and clip in force, for the code that draws
   *  with Qt directly (shaped text). */
  QPainter& Painter();
  /** Ends painting on the device (a bitmap's pixels may then be read and written directly). */
  void EndPaint();
  [[nodiscard]] QPaintDevice* Device() const noexcept { return FDevice; }

  /** How many times pen, brush and font were handed to the painter. */
  [[nodiscard]] std::uint64_t StateChanges() const noexcept { return FStateChanges; }

private:
  QPainter& Active();
  void ApplyPen(QPainter& painter);
  void ApplyBrush(QPainter& painter);
  void ApplyFont(QPainter& painter);
  void ApplyClip(QPainter& painter);
  void DrawDottedLine(QPainter& painter, TPoint from, TPoint to);
  void DrawTextAt(QPainter& painter, int x, int y, std::u16string_view text, bool fillBackground);
  [[nodiscard]] QRegion DeviceRegion() const;

  QPaintDevice* FDevice = nullptr;
  std::unique_ptr<QPainter> FOwnPainter;
  QPainter* FPainter = nullptr;
  bool FBorrowed = false;

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  std::optional<TFont> FSelectedFont;
  std::uint64_t FSelectedAtChange = 0;
  TPoint FPenPos;
  bool FAntialiasing = false;

  std::optional<TPen> FAppliedPen;
  std::optional<TBrush> FAppliedBrush;
  std::optional<QFont> FAppliedFont;
  bool FHasClip = false;
  QRegion FClip;
  bool FClipApplied = false;
  std::uint64_t FStateChanges = 0;
};

}  // namespace wexo::platform::qt
