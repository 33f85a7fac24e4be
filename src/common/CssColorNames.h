/** @file CssColorNames.h
 *  The 148 named colours of CSS and the two look-ups the editor and the web colour dialog ask:
 *  a name to its "#rrggbb" value, and a "#" value to the first name that has exactly that value. */
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wexo::colors {

struct TCssColorName {
  std::u16string_view Name;   // lower case
  std::u16string_view Value;  // "#rrggbb", lower case
};

/** The list in its order ("gray" names before their "grey" twins). */
[[nodiscard]] std::span<const TCssColorName> CssColorNames() noexcept;
/** The value of a name (letter case ignored); empty when it names no colour. */
[[nodiscard]] std::u16string_view CssColorValue(std::u16string_view name) noexcept;
/** The name of a "#rgb" or "#rrggbb" value (letter case ignored), the first in list order; empty
 *  for any other text or a value without a name. */
[[nodiscard]] std::u16string_view CssColorNameOf(std::u16string_view hashText) noexcept;
/** The host's answer to the editor: a name gives its value, a "#" text its name; empty otherwise. */
[[nodiscard]] std::u16string CssColorLookUp(std::u16string_view colorName);

}  // namespace wexo::colors
