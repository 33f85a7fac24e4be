/** @file NaturalCompare.h
 *  Natural ("logical") order of two strings, as file managers sort names: runs of digits
 *  compare by their numeric value ("file9" before "file10"), everything else case-insensitively
 *  in the user's locale. Safe to call from any thread. */
#pragma once

#include <string_view>

namespace wexo::platform {

/** Negative, 0 or positive. A digit run sorts before a run of other characters. */
[[nodiscard]] int naturalCompare(std::u16string_view a, std::u16string_view b);

}  // namespace wexo::platform
