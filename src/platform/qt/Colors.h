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

}  // namespace wexo::platform::qt
