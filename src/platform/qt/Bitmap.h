/** @file Bitmap.h
 *  An off-screen bitmap in device pixels (the editor's back buffer): 32 bits per pixel, each
 *  scan line an array of 0xFFRRGGBB values (bytes blue, green, red, 255 in memory), with a canvas
 *  to draw on it. */
#pragma once

#include "platform/Geometry.h"
#include "platform/qt/Canvas.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace wexo::platform::qt {

class TBitmap {
public:
  TBitmap() = default;
  TBitmap(int width, int height);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  ~TBitmap();

  [[nodiscard]] int Width() const noexcept { return FImage.width(); }
  [[nodiscard]] int Height() const noexcept { return FImage.height(); }
  /** New size; negative sizes count as 0. The pixels are kept where both sizes overlap and
   *  white elsewhere. */
  void SetSize(int width, int height);

  TCanvas& Canvas();
  /** Scan line y as writable pixels; nullptr outside the bitmap. Ends the canvas's painting. */
  [[nodiscard]] std::uint32_t* ScanLine(int y);
  [[nodiscard]] const std::uint32_t* ScanLine(int y) const;

  /** Moves the pixels of `rect` by dy rows (positive: down) inside the rectangle, as the
   *  painter does when the view scrolls; the rows uncovered keep their old pixels. */
  void ScrollRows(const TRect& rect, int dy);

  /** The pixels, after any painting in progress has ended. */
  [[nodiscard]] const QImage& Image() const;
  /** The pixels as drawn so far, the canvas left painting: raster painting writes straight into
   *  them, so they may be copied elsewhere meanwhile, and the next drawing needs no new painter
   *  (whose setup costs as much as drawing a typed row). */
  [[nodiscard]] const QImage& PaintedPixels() const noexcept { return FImage; }

private:
  void Finish() const;

  QImage FImage;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace wexo::platform::qt
