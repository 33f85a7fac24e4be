/** @file LostCharacters.h
 *  The characters of a document that a code page cannot hold, counted by one table look-up per
 *  character instead of a conversion of the whole text. */
#pragma once

#include <array>
#include <cstdint>

#include "text/loadsave/TextWriter.h"

namespace wexo {

class TQXMemoStrings;

/** Characters of the store's rows (disabled rows left out) that code page codePage would write
 *  as a substitute, with the place of the first in *first (logical line and column, row);
 *  a lone surrogate counts as one. The code page must have a converter. Tables of the code pages
 *  asked for are built once (about 65,000 single conversions each) and kept. */
[[nodiscard]] std::uint64_t CountLostCharacters(const TQXMemoStrings& store, int codePage, TTextPosition* first);

/** The UTF-16 units (surrogates left out) that code page codePage writes as themselves, not as a
 *  substitute, one bit each (unit c is bit c % 64 of word c / 64). Built once per page and kept. */
[[nodiscard]] const std::array<std::uint64_t, 1024>& EncodableUnitBits(int codePage);

}  // namespace wexo
