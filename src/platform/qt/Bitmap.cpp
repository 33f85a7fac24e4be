/** @file Bitmap.cpp */
#include "platform/qt/Bitmap.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/LargeMemory.h"

namespace wexo::platform::qt {

namespace {

/** From this size on, a bitmap's pixels come straight from the system. */
constexpr std::size_t kLargeBitmapBytes = std::size_t{256} << 10;

struct TLargePixels {
  void* Data;
  std::size_t Bytes;
};

void freeLargePixels(void* info) {
  std::unique_ptr<TLargePixels> pixels(static_cast<TLargePixels*>(info));
  freeLarge(pixels->Data, pixels->Bytes);
}

/** A window-sized bitmap comes straight from the system with its pages in place (in huge pages
 *  where the kernel offers them): it is filled at once anyway, and one call into the kernel costs
 *  far less than a page fault per 4 KB page, most of what showing an editor costs on a virtual
 *  machine. */
QImage newImage(int width, int height) {
  const auto perLine = static_cast<qsizetype>(width) * 4;
  const auto bytes = static_cast<std::size_t>(perLine) * static_cast<std::size_t>(height);
  if (bytes < kLargeBitmapBytes) return QImage(width, height, QImage::Format_RGB32);
  auto pixels = std::make_unique<TLargePixels>(TLargePixels{nullptr, bytes});
  pixels->Data = allocateLargeWritten(bytes);
  QImage image(static_cast<uchar*>(pixels->Data), width, height, perLine, QImage::Format_RGB32, freeLargePixels,
               pixels.get());
  static_cast<void>(pixels.release());  // the image frees it
  return image;
}

}  // namespace

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() { FCanvas.reset(); }

void TBitmap::Finish() const {
  if (FCanvas) FCanvas->EndPaint();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == FImage.width() && height == FImage.height()) return;
  Finish();
  QImage image = newImage(width, height);
  image.fill(0xFFFFFFFFu);
  if (!FImage.isNull()) {
    const int rows = std::min(height, FImage.height());
    const auto bytes = static_cast<std::size_t>(std::min(width, FImage.width())) * sizeof(std::uint32_t);
    for (int y = 0; y < rows; ++y) std::memcpy(image.scanLine(y), FImage.constScanLine(y), bytes);
  }
  FImage = std::move(image);
  // The canvas paints on the image object, which stays the same; only its pixels changed.
}

TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
  return *FCanvas;
}

std::uint32_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= FImage.height()) return nullptr;
  Finish();
  return reinterpret_cast<std::uint32_t*>(FImage.scanLine(y));
}

const std::uint32_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= FImage.height()) return nullptr;
  Finish();
  return reinterpret_cast<const std::uint32_t*>(FImage.constScanLine(y));
}

void TBitmap::ScrollRows(const TRect& rect, int dy) {
  const TRect area = rect.Intersected({0, 0, Width(), Height()});
  if (area.IsEmpty() || dy == 0 || std::abs(dy) >= area.Height()) return;
  Finish();
  const auto bytes = static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t);
  const auto row = [this, &area](int y) {
    return reinterpret_cast<std::uint32_t*>(FImage.scanLine(y)) + area.Left;
  };
  if (dy > 0) {
    for (int y = area.Bottom - 1; y >= area.Top + dy; --y) std::memmove(row(y), row(y - dy), bytes);
  } else {
    for (int y = area.Top; y < area.Bottom + dy; ++y) std::memmove(row(y), row(y - dy), bytes);
  }
}

const QImage& TBitmap::Image() const {
  Finish();
  return FImage;
}

}  // namespace wexo::platform::qt
