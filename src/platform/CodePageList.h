/** @file CodePageList.h
 *  The code-page service's list: every code page of our converter table with a description, its
 *  web (MIME) charset names and the font character set that goes with it. */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wexo::platform {

/** One record of the list. A code page known under several web charset names has one record per
 *  name, the preferred name first; such records follow each other and share the description. */
struct CodePageInfo {
  int codePage = 0;
  std::u16string_view description;
  std::u16string_view webCharset;
  std::uint8_t gdiCharset = 0;
};

/** The records of every code page of the table, ordered by description (stable for one code page:
 *  the preferred web charset first). Built once, valid for the life of the process. */
[[nodiscard]] std::span<const CodePageInfo> codePageList();

/** The description of a code page of the table, empty for any other number. */
[[nodiscard]] std::u16string_view codePageDescription(int codePage) noexcept;

/** Code pages of the table whose ICU converter does not open (empty on a sound installation).
 *  Meant for a check at start-up. */
[[nodiscard]] std::vector<int> unavailableCodePages();

}  // namespace wexo::platform
