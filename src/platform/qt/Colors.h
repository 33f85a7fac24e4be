/** @file Colors.h
 *  Colour values in the settings' 32-bit form (red in the low byte; a system colour is its index
 *  tagged with the high byte FF) and their Qt colours. System colours follow the active palette. */
#pragma once

#include <QColor>

#include <cstdint>

namespace wexo::platform::qt {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr std::uint32_t kSystemColorTag = 0xFF000000u;

/** A system colour: the tag in the high byte and the colour's index in the low byte. */
[[nodiscard]] constexpr TColor systemColor(int index) noexcept {
  return static_cast<TColor>(kSystemColorTag | (static_cast<std::uint32_t>(index) & 0xFFu));
}

// System colours by their index; they follow the active palette when resolved.
inline constexpr TColor clScrollBar = systemColor(0);
inline constexpr TColor clBackground = systemColor(1);
inline constexpr TColor clActiveCaption = systemColor(2);
inline constexpr TColor clInactiveCaption = systemColor(3);
inline constexpr TColor clMenu = systemColor(4);
inline constexpr TColor clWindow = systemColor(5);
inline constexpr TColor clWindowFrame = systemColor(6);
inline constexpr TColor clMenuText = systemColor(7);
inline constexpr TColor clWindowText = systemColor(8);
inline constexpr TColor clCaptionText = systemColor(9);
inline constexpr TColor clActiveBorder = systemColor(10);
inline constexpr TColor clInactiveBorder = systemColor(11);
inline constexpr TColor clAppWorkSpace = systemColor(12);
inline constexpr TColor clHighlight = systemColor(13);
inline constexpr TColor clHighlightText = systemColor(14);
inline constexpr TColor clBtnFace = systemColor(15);
inline constexpr TColor clBtnShadow = systemColor(16);
inline constexpr TColor clGrayText = systemColor(17);
inline constexpr TColor clBtnText = systemColor(18);
inline constexpr TColor clInactiveCaptionText = systemColor(19);
inline constexpr TColor clBtnHighlight = systemColor(20);
inline constexpr TColor cl3DDkShadow = systemColor(21);
inline constexpr TColor cl3DLight = systemColor(22);
inline constexpr TColor clInfoText = systemColor(23);
inline constexpr TColor clInfoBk = systemColor(24);
inline constexpr TColor clHotLight = systemColor(26);
inline constexpr TColor clGradientActiveCaption = systemColor(27);
inline constexpr TColor clGradientInactiveCaption = systemColor(28);
inline constexpr TColor clMenuHighlight = systemColor(29);
inline constexpr TColor clMenuBar = systemColor(30);

/** A plain colour from its channels (each taken as a byte). */
[[nodiscard]] constexpr TColor RGB(int red, int green, int blue) noexcept {
  return static_cast<TColor>((static_cast<std::uint32_t>(red) & 0xFFu) |
                             ((static_cast<std::uint32_t>(green) & 0xFFu) << 8) |
                             ((static_cast<std::uint32_t>(blue) & 0xFFu) << 16));
}
[[nodiscard]] constexpr int GetRValue(TColor color) noexcept { return static_cast<int>(static_cast<std::uint32_t>(color) & 0xFFu); }
[[nodiscard]] constexpr int GetGValue(TColor color) noexcept { return static_cast<int>((static_cast<std::uint32_t>(color) >> 8) & 0xFFu); }
[[nodiscard]] constexpr int GetBValue(TColor color) noexcept { return static_cast<int>((static_cast<std::uint32_t>(color) >> 16) & 0xFFu); }

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clMaroon = RGB(128, 0, 0);
inline constexpr TColor clGreen = RGB(0, 128, 0);
inline constexpr TColor clOlive = RGB(128, 128, 0);
inline constexpr TColor clNavy = RGB(0, 0, 128);
inline constexpr TColor clPurple = RGB(128, 0, 128);
inline constexpr TColor clTeal = RGB(0, 128, 128);
inline constexpr TColor clGray = RGB(128, 128, 128);
inline constexpr TColor clSilver = RGB(192, 192, 192);
inline constexpr TColor clRed = RGB(255, 0, 0);
inline constexpr TColor clLime = RGB(0, 255, 0);
inline constexpr TColor clYellow = RGB(255, 255, 0);
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clFuchsia = RGB(255, 0, 255);
inline constexpr TColor clAqua = RGB(0, 255, 255);
inline constexpr TColor clWhite = RGB(255, 255, 255);

[[nodiscard]] constexpr bool isSystemColor(TColor color) noexcept {
  return (static_cast<std::uint32_t>(color) & 0xFFFFFF00u) == kSystemColorTag;
}

/** The colour's red, green and blue; system colours come from the active palette. clNone and
 *  clDefault give an invalid QColor. */
[[nodiscard]] QColor toQColor(TColor color);
/** The plain value of a colour: red in the low byte. */
[[nodiscard]] TColor fromQColor(const QColor& color) noexcept;
/** A system colour resolved to its plain value; any other colour unchanged. */
[[nodiscard]] TColor colorToRGB(TColor color);
/** The colour as a 32-bit pixel (0xFFRRGGBB), as a back buffer's scan lines hold it; clNone
 *  and clDefault give black. */
[[nodiscard]] std::uint32_t toPixel(TColor color);
/** The plain colour of a 32-bit pixel. */
[[nodiscard]] constexpr TColor fromPixel(std::uint32_t pixel) noexcept {
  return RGB(static_cast<int>((pixel >> 16) & 0xFFu), static_cast<int>((pixel >> 8) & 0xFFu),
             static_cast<int>(pixel & 0xFFu));
}

}  // namespace wexo::platform::qt
