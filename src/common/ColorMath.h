/** @file ColorMath.h
 *  The arithmetic of colour notations, shared by the editor's colour literals and the web colour
 *  dialog: rounding (halves to the even neighbour), alpha texts, and the RGB, HSV and HSL
 *  conversions with the exact integer and rounding rules the notations are written with. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo::colors {

/** Rounds to the nearest integer, halves to the even neighbour (0.5 → 0, 127.5 → 128). */
[[nodiscard]] int RoundHalfEven(double value) noexcept;
/** Limits an integer to lo..hi. */
[[nodiscard]] constexpr int LimitTo(int value, int lo, int hi) noexcept { return value < lo ? lo : value > hi ? hi : value; }

struct TRgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};
/** Hue in whole degrees 0..360, saturation and value 0..255. */
struct THsv255 {
  int Hue = 0;
  int Sat = 0;
  int Val = 0;
  friend bool operator==(const THsv255&, const THsv255&) = default;
};
/** Hue in whole degrees 0..360, saturation and lightness 0..100. */
struct THsl100 {
  int Hue = 0;
  int Sat = 0;
  int Lum = 0;
  friend bool operator==(const THsl100&, const THsl100&) = default;
};

/** The colour value (red in the low byte) of three channels, each limited to 0..255. */
[[nodiscard]] constexpr std::int32_t ColorOf(int red, int green, int blue) noexcept {
  return LimitTo(red, 0, 255) | (LimitTo(green, 0, 255) << 8) | (LimitTo(blue, 0, 255) << 16);
}
[[nodiscard]] constexpr TRgb ChannelsOf(std::int32_t color) noexcept {
  return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

/** RGB to HSV: value the largest channel, saturation (max − min) / max × 255 rounded, hue in
 *  degrees rounded (a hue just below 360 comes out as 360). */
[[nodiscard]] THsv255 RgbToHsv(int red, int green, int blue) noexcept;
/** HSV to RGB with integer arithmetic and truncating division (hue 360 counts as 0). */
[[nodiscard]] TRgb HsvToRgb(int hue, int sat, int val) noexcept;
/** RGB to hue, saturation and lightness as fractions of 1 (the hue of a grey is 0). */
struct THslFractions {
  double Hue = 0;
  double Sat = 0;
  double Lum = 0;
};
[[nodiscard]] THslFractions RgbToHslFractions(int red, int green, int blue) noexcept;
/** RGB to HSL on fractions; hue × 360, saturation and lightness × 100, rounded. */
[[nodiscard]] THsl100 RgbToHsl(int red, int green, int blue) noexcept;
/** HSL to RGB from fractions 0..1 (hue outside 0..1 is brought in by whole turns). */
[[nodiscard]] TRgb HslToRgb(double hue, double sat, double lum) noexcept;
/** The row scanner's HSL conversion: hue in degrees (0..360 and a little beyond), saturation and
 *  lightness as fractions. */
[[nodiscard]] TRgb HslDegreesToRgb(double hueDegrees, double sat, double lum) noexcept;
/** The row scanner's HSV conversion from fractions; false when one lies outside 0..1. */
[[nodiscard]] bool HsvFractionsToRgb(double hue, double sat, double val, TRgb& out) noexcept;
/** A 0..255 quantity as a percentage: round(x × 100 / 255). */
[[nodiscard]] int PercentOf255(int value) noexcept;
/** Whether text over the colour should be black: 0.299 r + 0.587 g + 0.114 b > 127. */
[[nodiscard]] bool WantsBlackText(int red, int green, int blue) noexcept;

/** An alpha text read as a fraction of 1 ("." as the decimal point, whatever the locale), times
 *  255, rounded, limited to 0..255: 255 when empty or unreadable. */
[[nodiscard]] int AlphaToByte(std::u16string_view text) noexcept;
/** AlphaToByte's value as upper-case hex of two digits; empty when the text is empty or unreadable. */
[[nodiscard]] std::u16string AlphaToHex(std::u16string_view text);
/** An alpha 0..255 as a fraction of 1 with one significant digit: 128 → "0.5", 245 → "1". */
[[nodiscard]] std::u16string AlphaText(int alpha);
/** Upper-case hex of at least `digits` digits. */
[[nodiscard]] std::u16string HexText(std::uint32_t value, int digits);
/** The value of a run of hex digits; false when empty, too long or not all hex digits. */
[[nodiscard]] bool ReadHex(std::u16string_view digits, std::uint32_t& value) noexcept;
[[nodiscard]] constexpr bool IsHexDigit(char16_t c) noexcept {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
/** "#" and six hex digits, as the colour-name list writes its values. */
[[nodiscard]] bool IsHashRgbText(std::u16string_view text) noexcept;

}  // namespace wexo::colors
