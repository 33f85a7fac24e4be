/** @file Dpi.h
 *  Lengths given for 96 DPI scaled to the editor's DPI. Rounding is to the nearest integer with
 *  halves going to the even neighbour (25.5 -> 26, 12.5 -> 12), computed on the exact ratio so
 *  that no floating-point error moves a half. */
#pragma once

#include <cmath>
#include <cstdint>

namespace wexo::platform {

inline constexpr int kDefaultDpi = 96;

/** The nearest integer to numerator / denominator (denominator > 0), halves to even. */
[[nodiscard]] constexpr std::int64_t RoundRatioHalfEven(std::int64_t numerator, std::int64_t denominator) noexcept {
  if (denominator <= 0) return 0;
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {  // floor division for negative lengths
    remainder += denominator;
    --quotient;
  }
  const std::int64_t twice = 2 * remainder;
  if (twice > denominator || (twice == denominator && (quotient % 2) != 0)) ++quotient;
  return quotient;
}

/** round(value x dpi / 96), halves to even; a DPI of 0 or below counts as 96. */
[[nodiscard]] constexpr int ScaleByDpi(int value, int dpi) noexcept {
  const int effective = dpi > 0 ? dpi : kDefaultDpi;
  return static_cast<int>(RoundRatioHalfEven(static_cast<std::int64_t>(value) * effective, kDefaultDpi));
}

/** The nearest integer, halves to even (for values computed in floating point). */
[[nodiscard]] inline int RoundHalfEven(double value) noexcept {
  if (!std::isfinite(value)) return 0;
  const double lower = std::floor(value);
  const double diff = value - lower;
  double result = lower;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) result = lower + 1.0;
  if (result > 2147483647.0) return 2147483647;
  if (result < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(result);
}

}  // namespace wexo::platform
