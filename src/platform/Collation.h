/** @file Collation.h
 *  Locale-aware string comparison for the user's default locale (ICU collators). Safe to call
 *  from any thread: each thread uses its own collator. */
#pragma once

#include <string_view>

namespace wexo::platform {

/** Case-insensitive, locale-aware comparison: negative, 0 or positive. */
[[nodiscard]] int collateIgnoreCase(std::u16string_view a, std::u16string_view b);
/** Locale-aware comparison that also tells case apart: negative, 0 or positive. */
[[nodiscard]] int collate(std::u16string_view a, std::u16string_view b);

}  // namespace wexo::platform
