/** @file UnitScan.cpp
 *  SSE2 is the x86-64 baseline; AVX2 is taken when the processor has it. Other processors get
 *  the plain loops. */
#include "app/search/engine/UnitScan.h"

#include <atomic>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define WEXO_SEARCH_X86 1
#endif

namespace wexo::search::detail {

namespace {

#ifdef WEXO_SEARCH_X86

namespace sse2 {
// The vector operations under one set of names. The kernel is included inside this namespace and
// again inside avx2, so the same source is compiled once per width against the TVec beside it.
struct TVec {
  using Vec = __m128i;
  static constexpr std::size_t Width = 8;
  static Vec Load(const char16_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vec Splat(char16_t c) noexcept { return _mm_set1_epi16(static_cast<short>(c)); }
  static Vec Eq(Vec a, Vec b) noexcept { return _mm_cmpeq_epi16(a, b); }
  static Vec Or(Vec a, Vec b) noexcept { return _mm_or_si128(a, b); }
  static Vec And(Vec a, Vec b) noexcept { return _mm_and_si128(a, b); }
  // The first operand is the one inverted: (~a) & b, so swapping the arguments changes the result.
  static Vec AndNot(Vec a, Vec b) noexcept { return _mm_andnot_si128(a, b); }
  // The mask is taken per byte, so each matching unit sets two adjacent bits: a match in unit 3
  // gives bits 6 and 7. A bit index must be halved to get a unit index.
  static unsigned Mask(Vec a) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(a)); }
};
#include "app/search/engine/UnitScanKernel.inc"
}  // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
// This type and its kernel must stay between the push and pop of the target options, which confine
// AVX2 instructions to them; level() picks them only after hasAvx2() has agreed.
struct TVec {
  using Vec = __m256i;
  static constexpr std::size_t Width = 16;
  static Vec Load(const char16_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Vec Splat(char16_t c) noexcept { return _mm256_set1_epi16(static_cast<short>(c)); }
  static Vec Eq(Vec a, Vec b) noexcept { return _mm256_cmpeq_epi16(a, b); }
  static Vec Or(Vec a, Vec b) noexcept { return _mm256_or_si256(a, b); }
  static Vec And(Vec a, Vec b) noexcept { return _mm256_and_si256(a, b); }
  static Vec AndNot(Vec a, Vec b) noexcept { return _mm256_andnot_si256(a, b); }
  static unsigned Mask(Vec a) noexcept { return static_cast<unsigned>(_mm256_movemask_epi8(a)); }
};
#include "app/search/engine/UnitScanKernel.inc"
}  // namespace avx2
#pragma GCC pop_options

bool hasAvx2() noexcept {
  // Needed before the query below when this runs during static start-up, ahead of the runtime's
  // own constructors.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

#endif

std::atomic<TVectorLevel> gLevel{TVectorLevel::Best};

/** The level in force; the best is found on first use, so that a search during another unit's
 *  static start-up still works. */
TVectorLevel level() noexcept {
  // Relaxed order is enough: the level publishes no other data.
  const TVectorLevel chosen = gLevel.load(std::memory_order_relaxed);
  if (chosen != TVectorLevel::Best) return chosen;
#ifdef WEXO_SEARCH_X86
  static const TVectorLevel best = hasAvx2() ? TVectorLevel::Avx2 : TVectorLevel::Sse2;
  return best;
#else
  return TVectorLevel::Scalar;
#endif
}

}  // namespace

bool NextCandidateBlock(const char16_t* text, std::size_t& pos, std::size_t last, const TAnchor& first,
                        const TAnchor& second, TCandidateBlock& block) noexcept {
  if (first.Count == 0) return false;
  switch (level()) {
#ifdef WEXO_SEARCH_X86
    case TVectorLevel::Avx2:
      return avx2::nextBlock(text, pos, last, first, second, block);
    case TVectorLevel::Sse2:
      return sse2::nextBlock(text, pos, last, first, second, block);
#endif
    // The scalar level leaves `pos` where it was, so a caller's plain loop then covers the whole
    // range.
    default:
      (void)text, (void)pos, (void)last, (void)second, (void)block;
      return false;
  }
}

std::size_t FindEitherUnit(const char16_t* text, std::size_t from, std::size_t to, char16_t a, char16_t b) noexcept {
  if (from >= to) return to;
  TAnchor anchor;
  anchor.Units = {a, b, a, b};
  anchor.Count = a == b ? 1 : 2;
  std::size_t pos = from;
  TCandidateBlock block;
  // `last` is inclusive, hence to - 1, which the early return keeps from wrapping at 0. A block
  // mask of 0x30 has its lowest bit at 4, so the hit is Base + 2.
  if (NextCandidateBlock(text, pos, to - 1, anchor, TAnchor{}, block))
    return block.Base + static_cast<std::size_t>(__builtin_ctz(block.Mask)) / 2;
  for (; pos < to; ++pos)
    if (text[pos] == a || text[pos] == b) return pos;
  return to;
}

void SetVectorLevel(TVectorLevel level) noexcept {
#ifdef WEXO_SEARCH_X86
  // Lowered here, because level() returns a stored level without asking the processor again.
  if (level == TVectorLevel::Avx2 && !hasAvx2()) level = TVectorLevel::Sse2;
#else
  if (level != TVectorLevel::Best) level = TVectorLevel::Scalar;
#endif
  gLevel.store(level, std::memory_order_relaxed);
}

// Counts the breaks whose last unit lies in [from, to); LastEnd stays `from` when there is none.
// `size` bounds the look past `to`: in "a\r\nb", a range ending at 2 sees the LF after its CR and
// counts nothing, and the range starting at 2 counts it, so adjoining ranges add up.
TBreakCount CountLineBreaks(const char16_t* text, std::size_t size, std::size_t from, std::size_t to) noexcept {
  TBreakCount result{0, from};
  std::size_t pos = from;
  switch (level()) {
#ifdef WEXO_SEARCH_X86
    case TVectorLevel::Avx2:
      avx2::countBreaks(text, size, pos, to, result);
      break;
    case TVectorLevel::Sse2:
      sse2::countBreaks(text, size, pos, to, result);
      break;
#endif
    default:
      break;
  }
  while (pos < to) {
    pos = FindEitherUnit(text, pos, to, u'\r', u'\n');
    if (pos >= to) break;
    // The CR of a CR LF ends nothing; its LF ends the line.
    if (text[pos] == u'\n' || pos + 1 >= size || text[pos + 1] != u'\n') {
      ++result.Count;
      result.LastEnd = pos + 1;
    }
    ++pos;
  }
  return result;
}

}  // namespace wexo::search::detail
