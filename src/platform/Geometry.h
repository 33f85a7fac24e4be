/** @file Geometry.h
 *  Points and rectangles in device pixels, in the form the drawing code is written in: a
 *  rectangle holds its left and top edges and excludes its right and bottom ones. */
#pragma once

#include <algorithm>

namespace wexo::platform {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  [[nodiscard]] constexpr int Width() const noexcept { return Right - Left; }
  [[nodiscard]] constexpr int Height() const noexcept { return Bottom - Top; }
  [[nodiscard]] constexpr bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
  /** Whether the pixel at (x, y) lies inside (right and bottom edges excluded). */
  [[nodiscard]] constexpr bool Contains(int x, int y) const noexcept {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  [[nodiscard]] constexpr TRect Intersected(const TRect& other) const noexcept {
    return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
            std::min(Bottom, other.Bottom)};
  }
  constexpr void Offset(int dx, int dy) noexcept {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

[[nodiscard]] constexpr TRect Rect(int left, int top, int right, int bottom) noexcept {
  return {left, top, right, bottom};
}

}  // namespace wexo::platform
