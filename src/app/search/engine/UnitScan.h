/** @file UnitScan.h
 *  Vectorised scans over UTF-16 units, shared by the matcher and the line tracker. */
#pragma once

#include <array>
#include <cstddef>

namespace wexo::search::detail {

enum class TVectorLevel { Scalar, Sse2, Avx2, Best };

/** Tests run every level the processor has; the program keeps the best. */
void SetVectorLevel(TVectorLevel level) noexcept;

/** The first index in [from, to) whose unit is `a` or `b`, else `to`. */
[[nodiscard]] std::size_t FindEitherUnit(const char16_t* text, std::size_t from, std::size_t to, char16_t a,
                                         char16_t b) noexcept;

/** How many units in [from, to) end a line (an LF, or a CR not followed by an LF; the unit after
 *  `to - 1` is read when it exists below `size`), and where the last of them ends (`from` when
 *  none does). */
struct TBreakCount {
  std::size_t Count = 0;
  std::size_t LastEnd = 0;
};
[[nodiscard]] TBreakCount CountLineBreaks(const char16_t* text, std::size_t size, std::size_t from,
                                          std::size_t to) noexcept;

/** Up to four units a candidate position must show at one offset of the pattern. */
struct TAnchor {
  std::size_t Offset = 0;
  std::array<char16_t, 4> Units{};
  int Count = 0;  // 0: no anchor
};

/** Calls `verify(p)` for each p in [from, last] whose units at p + first.Offset and, when it is
 *  set, p + second.Offset are among the anchors' units, in order, until verify returns true;
 *  returns that p, or `last + 1` when none. Reads units up to last + the larger offset only. */
template <class Verify>
[[nodiscard]] std::size_t ScanCandidates(const char16_t* text, std::size_t from, std::size_t last,
                                         const TAnchor& first, const TAnchor& second, Verify&& verify);

/** The vector part of ScanCandidates: the next whole block from `pos` with a candidate, its
 *  candidates as a mask, and `pos` moved past it; false when no whole block is left before `last`
 *  (the caller finishes the rest one unit at a time from `pos`). */
struct TCandidateBlock {
  std::size_t Base = 0;
  unsigned Mask = 0;  // bits 2i and 2i + 1: Base + i is a candidate
};
[[nodiscard]] bool NextCandidateBlock(const char16_t* text, std::size_t& pos, std::size_t last,
                                      const TAnchor& first, const TAnchor& second, TCandidateBlock& block) noexcept;

[[nodiscard]] inline bool AnchorHolds(const TAnchor& anchor, char16_t unit) noexcept {
  for (int i = 0; i < anchor.Count; ++i)
    if (anchor.Units[static_cast<std::size_t>(i)] == unit) return true;
  return anchor.Count == 0;
}

template <class Verify>
std::size_t ScanCandidates(const char16_t* text, std::size_t from, std::size_t last, const TAnchor& first,
                           const TAnchor& second, Verify&& verify) {
  if (from > last) return last + 1;
  std::size_t pos = from;
  TCandidateBlock block;
  while (NextCandidateBlock(text, pos, last, first, second, block)) {
    unsigned mask = block.Mask;
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      const std::size_t p = block.Base + bit / 2;
      if (verify(p)) return p;
      mask &= ~(3U << (bit & ~1U));
    }
  }
  for (; pos <= last; ++pos) {
    if (AnchorHolds(first, text[pos + first.Offset]) && AnchorHolds(second, text[pos + second.Offset]) &&
        verify(pos))
      return pos;
  }
  return last + 1;
}

}  // namespace wexo::search::detail
