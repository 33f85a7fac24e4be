/** @file NaturalCompare.h
 *  Natural ("logical") order of two strings, as file managers sort names: runs of digits
 *  compare by their numeric value ("file9" before "file10"), everything else case-insensitively
 *  in the user's locale, character by character as its collation orders them (blanks and
 *  punctuation before digits, letters after them: "file.txt" before "file1.txt"). Equal numbers
 *  spelled with more leading zeros come after. Safe to call from any thread. */
#pragma once

#include <string_view>

namespace wexo::platform {

/** Negative, 0 or positive. */
[[nodiscard]] int naturalCompare(std::u16string_view a, std::u16string_view b);

}  // namespace wexo::platform
