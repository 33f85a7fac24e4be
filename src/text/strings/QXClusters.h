/** @file QXClusters.h
 *  Grapheme cluster boundaries in UTF-16 text: where text may be cut (into pieces to shape or
 *  draw) without tearing a surrogate pair or separating a base from its marks. */
#pragma once

#include <string_view>

struct UBreakIterator;

namespace wexo {

/** This thread's grapheme cluster iterator (with bWord its word iterator) set to s, which must
 *  outlive its use; nullptr when ICU cannot give one. */
[[nodiscard]] UBreakIterator* ThreadBreakIterator(bool bWord, std::u16string_view s);

/** The last cluster boundary at or before pos in s (pos clamped to 0 … s.size()); 0 when the
 *  first cluster reaches past pos. Thread-safe. */
[[nodiscard]] int ClusterBoundaryAtOrBefore(std::u16string_view s, int pos);

/** The first cluster boundary at or after pos in s (pos clamped to 0 … s.size()). */
[[nodiscard]] int ClusterBoundaryAtOrAfter(std::u16string_view s, int pos);

}  // namespace wexo
