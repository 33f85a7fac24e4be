/** @file ColorMath.cpp
 *  Colour arithmetic; see ColorMath.h. */
#include "common/ColorMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace wexo::colors {

int RoundHalfEven(double value) noexcept {
  // The default rounding mode of the floating-point environment is to nearest, ties to even.
  const double r = std::nearbyint(value);
  if (!(r > -2147483648.0)) return -2147483647 - 1;
  if (!(r < 2147483647.0)) return 2147483647;
  return static_cast<int>(r);
}

THsv255 RgbToHsv(int red, int green, int blue) noexcept {
  const int hi = std::max({red, green, blue});
  const int lo = std::min({red, green, blue});
  THsv255 out;
  out.Val = hi;
  const double fraction = hi == 0 ? 0.0 : static_cast<double>(hi - lo) / hi;
  out.Sat = RoundHalfEven(fraction * 255);
  if (fraction == 0.0) return out;
  const double d = hi - lo;
  double hue = 0;
  if (red == hi)
    hue = 60.0 * (green - blue) / d;
  else if (green == hi)
    hue = 120.0 + 60.0 * (blue - red) / d;
  else
    hue = 240.0 + 60.0 * (red - green) / d;
  if (hue < 0) hue += 360;
  out.Hue = RoundHalfEven(hue);
  return out;
}

TRgb HsvToRgb(int hue, int sat, int val) noexcept {
  if (hue > 360) hue -= 360;
  if (hue < 0) hue += 360;
  if (hue == 360) hue = 0;
  hue = LimitTo(hue, 0, 359);
  sat = LimitTo(sat, 0, 255);
  val = LimitTo(val, 0, 255);
  if (sat == 0) return {val, val, val};
  const int c = sat * val;
  const int f = hue % 60;
  const int p = val - c / 255;
  const int q = val - c * f / 15300;
  const int t = val - c * (60 - f) / 15300;
  switch (hue / 60) {
    case 0: return {val, t, p};
    case 1: return {q, val, p};
    case 2: return {p, val, t};
    case 3: return {p, q, val};
    case 4: return {t, p, val};
    default: return {val, p, q};
  }
}

THslFractions RgbToHslFractions(int red, int green, int blue) noexcept {
  const double r = red / 255.0;
  const double g = green / 255.0;
  const double b = blue / 255.0;
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  THslFractions out;
  out.Lum = (hi + lo) / 2;
  if (hi != lo) {
    const double d = hi - lo;
    out.Sat = out.Lum < 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    if (r == hi)
      out.Hue = (g - b) / d;
    else if (g == hi)
      out.Hue = (b - r) / d + 2;
    else
      out.Hue = (r - g) / d + 4;
    out.Hue /= 6;
    if (out.Hue < 0) out.Hue += 1;
  }
  return out;
}

THsl100 RgbToHsl(int red, int green, int blue) noexcept {
  const THslFractions f = RgbToHslFractions(red, green, blue);
  return {RoundHalfEven(f.Hue * 360), RoundHalfEven(f.Sat * 100), RoundHalfEven(f.Lum * 100)};
}

namespace {

double HslChannelOfTurn(double x, double m1, double m2) noexcept {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
  return m1;
}

double HueToValue(double h, double m2, double m1) noexcept {
  if (h < 0) h += 360;
  if (h >= 360) h -= 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

int ChannelOfFraction(double value) noexcept { return LimitTo(RoundHalfEven(value * 255), 0, 255); }

}  // namespace

TRgb HslToRgb(double hue, double sat, double lum) noexcept {
  // A hue of whole turns past the first (hsl(900, …)) is the same hue.
  if (hue < 0 || hue > 1) hue -= std::floor(hue);
  if (sat == 0) {
    const int v = ChannelOfFraction(lum);
    return {v, v, v};
  }
  const double m2 = lum <= 0.5 ? lum * (1 + sat) : lum + sat - lum * sat;
  const double m1 = 2 * lum - m2;
  return {ChannelOfFraction(HslChannelOfTurn(hue + 1.0 / 3, m1, m2)), ChannelOfFraction(HslChannelOfTurn(hue, m1, m2)),
          ChannelOfFraction(HslChannelOfTurn(hue - 1.0 / 3, m1, m2))};
}

TRgb HslDegreesToRgb(double hueDegrees, double sat, double lum) noexcept {
  const double m2 = lum <= 0.5 ? lum * (1 + sat) : lum + sat - lum * sat;
  const double m1 = 2 * lum - m2;
  return {ChannelOfFraction(HueToValue(hueDegrees + 120, m2, m1)), ChannelOfFraction(HueToValue(hueDegrees, m2, m1)),
          ChannelOfFraction(HueToValue(hueDegrees - 120, m2, m1))};
}

bool HsvFractionsToRgb(double hue, double sat, double val, TRgb& out) noexcept {
  const auto inUnit = [](double x) { return x >= 0 && x <= 1; };
  if (!inUnit(hue) || !inUnit(sat) || !inUnit(val)) return false;
  if (sat == 0) {
    const int v = ChannelOfFraction(val);
    out = {v, v, v};
    return true;
  }
  if (hue == 1) hue = 0;
  const int i = static_cast<int>(std::floor(6 * hue));
  const double f = 6 * hue - i;
  const double p = val * (1 - sat);
  const double q = val * (1 - sat * f);
  const double t = val * (1 - sat * (1 - f));
  double r = 0;
  double g = 0;
  double b = 0;
  switch (i) {
    case 0: r = val; g = t; b = p; break;
    case 1: r = q; g = val; b = p; break;
    case 2: r = p; g = val; b = t; break;
    case 3: r = p; g = q; b = val; break;
    case 4: r = t; g = p; b = val; break;
    default: r = val; g = p; b = q; break;
  }
  out = {ChannelOfFraction(r), ChannelOfFraction(g), ChannelOfFraction(b)};
  return true;
}

int PercentOf255(int value) noexcept { return RoundHalfEven(value * 100.0 / 255.0); }

bool WantsBlackText(int red, int green, int blue) noexcept { return 0.299 * red + 0.587 * green + 0.114 * blue > 127; }

namespace {

bool ReadFraction(std::u16string_view text, double& value) noexcept {
  if (text.empty() || text.size() > 64) return false;
  char buffer[65] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0x7F) return false;
    buffer[i] = static_cast<char>(text[i]);
  }
  const char* end = buffer + text.size();
  const auto [ptr, ec] = std::from_chars(buffer, end, value, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

int AlphaToByte(std::u16string_view text) noexcept {
  double value = 0;
  if (!ReadFraction(text, value)) return 255;
  // An alpha above 1 (or below 0) is limited before it becomes a byte.
  return LimitTo(RoundHalfEven(std::clamp(value, 0.0, 1.0) * 255), 0, 255);
}

std::u16string AlphaToHex(std::u16string_view text) {
  double value = 0;
  if (!ReadFraction(text, value)) return {};
  return HexText(static_cast<std::uint32_t>(AlphaToByte(text)), 2);
}

std::u16string AlphaText(int alpha) {
  char buffer[32] = {};
  const double fraction = LimitTo(alpha, 0, 255) / 255.0;
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, fraction, std::chars_format::general, 1);
  if (ec != std::errc()) return u"1";
  return std::u16string(buffer, ptr);
}

std::u16string HexText(std::uint32_t value, int digits) {
  static constexpr char16_t kHexDigitsUpper[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), kHexDigitsUpper[value & 0xFu]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < digits) out.insert(out.begin(), u'0');
  return out;
}

bool ReadHex(std::u16string_view digits, std::uint32_t& value) noexcept {
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t v = 0;
  for (const char16_t c : digits) {
    if (!IsHexDigit(c)) return false;
    const std::uint32_t d = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    v = (v << 4) | d;
  }
  value = v;
  return true;
}

bool IsHashRgbText(std::u16string_view text) noexcept {
  return text.size() == 7 && text[0] == u'#' && std::all_of(text.begin() + 1, text.end(), IsHexDigit);
}

}  // namespace wexo::colors
