/** @file NaturalCompare.h
 *  Natural ("logical") order of two strings, as file managers sort names: runs of digits
 *  compare by their numeric value ("file9" before "file10"), everything else case-insensitively
 *  in the user's locale, character by character as its collation orders them (blanks and
 *  punctuation before digits, letters after them: "file.txt" before "file1.txt"). Equal numbers
 *  spelled with more leading zeros come after. Safe to call from any thread. */
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace wexo::platform {

/** Negative, 0 or positive. */
[[nodiscard]] int naturalCompare(std::u16string_view a, std::u16string_view b);

/** What orders texts the numeric collation finds equal: the lengths of the digit runs in order
 *  when one of them starts with a zero, else nothing (the shortest spelling comes first). */
void spelledNumberLengths(std::u16string_view s, std::vector<std::size_t>& lengths);

}  // namespace wexo::platform
