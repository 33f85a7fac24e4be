/** @file Collation.h
 *  Locale-aware string comparison for the user's default locale (ICU collators). Safe to call
 *  from any thread: each thread uses its own collator. */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wexo::platform {

/** Case-insensitive, locale-aware comparison: negative, 0 or positive. */
[[nodiscard]] int collateIgnoreCase(std::u16string_view a, std::u16string_view b);
/** The key of `text` under collateIgnoreCase: comparing two keys byte by byte (as unsigned
 *  chars) orders them as collateIgnoreCase orders the texts. Cheaper when one text is compared
 *  many times, as in a sort. */
[[nodiscard]] std::string collationKeyIgnoreCase(std::u16string_view text);
/** As collateIgnoreCase, with every run of digits compared by its numeric value ("a9" before
 *  "a10"; leading zeros do not count). */
[[nodiscard]] int collateNumeric(std::u16string_view a, std::u16string_view b);
/** The key of `text` under collateNumeric, as collationKeyIgnoreCase. */
[[nodiscard]] std::string collationKeyNumeric(std::u16string_view text);
/** The order collateIgnoreCase gives texts of printable ASCII (U+0020 to U+007E) alone, when it
 *  is that of their characters taken one after another, a text first when it is the start of
 *  the other: each character's rank (entry c - 0x20, from 1 up; characters of one rank compare
 *  equal). Null when the user's collation orders them otherwise (contractions, expansions,
 *  ignored punctuation, numbers compared as numbers). For keys built without the collator. */
[[nodiscard]] const std::array<std::uint8_t, 95>* asciiRanksIgnoreCase();
/** Locale-aware comparison that also tells case apart: negative, 0 or positive. */
[[nodiscard]] int collate(std::u16string_view a, std::u16string_view b);

}  // namespace wexo::platform
