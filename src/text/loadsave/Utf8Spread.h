/** @file Utf8Spread.h
 *  UTF-8 decoding sixteen bytes a step (AVX2): every byte is decoded as if a character began at it,
 *  and the units of the bytes that do begin one are then packed together. Dropping the units of
 *  chosen characters on the way (the line breaks) lets a load decode lines straight into place. */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

namespace wexo::utf8 {

#define WEXO_SPREAD_TARGET __attribute__((target("avx2,popcnt,bmi")))

// For every pattern of eight 16-bit lanes, the byte shuffle that packs the chosen lanes to the front.
struct TPackTable {
  alignas(16) unsigned char Shuffle[256][16];
};

constexpr TPackTable makePackTable() {
  TPackTable table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    unsigned at = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if ((pattern >> lane & 1u) == 0) continue;
      table.Shuffle[pattern][at++] = static_cast<unsigned char>(2 * lane);
      table.Shuffle[pattern][at++] = static_cast<unsigned char>(2 * lane + 1);
    }
    for (; at < 16; ++at) table.Shuffle[pattern][at] = 0x80;
  }
  return table;
}

inline constexpr TPackTable kPackTable = makePackTable();

/** Bit j: byte j of `v` has `equal` in the bits of `bits`. */
WEXO_SPREAD_TARGET inline std::uint32_t bytesWith(__m256i v, unsigned char bits, unsigned char equal) noexcept {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(bits))), _mm256_set1_epi8(static_cast<char>(equal)))));
}

/** What one step found in its sixteen bytes. */
struct TSpreadStep {
  std::uint32_t Starts = 0;  // bit j: a character begins at byte j
  std::uint32_t Taken = 0;   // bytes of the characters that begin among the sixteen (16 to 18)
};

/** The units of the sixteen bytes at `s` as if a character of one to three bytes began at each
 *  byte (18 bytes at `s` are read; lanes of continuation bytes hold nothing of use). */
WEXO_SPREAD_TARGET inline __m256i spreadUnits(const unsigned char* s) noexcept {
  const __m256i x3F = _mm256_set1_epi16(0x3F);
  const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  const __m256i b = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1))), x3F);
  const __m256i c = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2))), x3F);
  const __m256i two = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(a, _mm256_set1_epi16(0x1F)), 6), b);
  const __m256i three = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a, 12), _mm256_slli_epi16(b, 6)), c);
  const __m256i is1 = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), a);
  const __m256i is3 = _mm256_cmpgt_epi16(a, _mm256_set1_epi16(0xDF));
  return _mm256_blendv_epi8(_mm256_blendv_epi8(two, three, is3), a, is1);
}

/** The lanes of `units` whose bits are in `keep` (16 bits), packed at `o` (stores 16 units at
 *  `o`, moves `o` on). */
WEXO_SPREAD_TARGET inline void packUnits(__m256i units, std::uint32_t keep, char16_t*& o) noexcept {
  const __m128i low = _mm_shuffle_epi8(_mm256_castsi256_si128(units),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(kPackTable.Shuffle[keep & 0xFF])));
  const __m128i upper = _mm_shuffle_epi8(_mm256_extracti128_si256(units, 1),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(kPackTable.Shuffle[keep >> 8 & 0xFF])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), low);
  o += std::popcount(keep & 0xFF);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), upper);
  o += std::popcount(keep >> 8 & 0xFF);
}

/** Sixteen ASCII bytes at `s` as units at `o`, less those whose bit is in `drop` (stores 16 units
 *  at `o`, moves `o` on). */
WEXO_SPREAD_TARGET inline void packAsciiStep(const unsigned char* s, std::uint32_t drop, char16_t*& o) noexcept {
  packUnits(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))), ~drop & 0xFFFF, o);
}

/** The lead bytes whose characters need a check of their value: C0 and C1 (overlong), E0 before
 *  a byte below A0 (overlong), ED before one from A0 on (a surrogate) and F0 to FF (four bytes,
 *  or no character). Bit j: byte j of `v`; `next` holds the bytes one further on. */
WEXO_SPREAD_TARGET inline std::uint32_t suspectLeads(__m256i v, __m256i next) noexcept {
  const __m256i nextBelowA0 = _mm256_cmpeq_epi8(_mm256_min_epu8(next, _mm256_set1_epi8(static_cast<char>(0x9F))), next);
  const __m256i e0 = _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0))), nextBelowA0);
  const __m256i ed = _mm256_andnot_si256(nextBelowA0, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xED))));
  const __m256i c0 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))),
                                       _mm256_set1_epi8(static_cast<char>(0xC0)));
  const __m256i f0 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                       _mm256_set1_epi8(static_cast<char>(0xF0)));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(e0, ed), _mm256_or_si256(c0, f0))));
}

/** The characters that begin among the sixteen bytes at `s`, whose first byte must begin one, by
 *  the way for bytes that are not all ASCII (it takes ASCII too); 32 bytes at `s` must be
 *  readable. Writes the units of those whose start bit is not in `drop` at `o` (stores 16 units)
 *  and moves `o` on; `starts` gets their start bits, `taken` their bytes (16 to 18). False, with
 *  nothing counted, when the bytes are not well-formed characters of one to three bytes. With
 *  `CheckValues` false the caller has made sure that no lead byte among them is a suspect one
 *  (suspectLeads): only the order of lead and continuation bytes is checked. */
template <bool CheckValues>
WEXO_SPREAD_TARGET inline bool spreadMixedStep(const unsigned char* s, std::uint32_t drop, char16_t*& o,
                                               std::uint32_t& starts, std::uint32_t& taken) noexcept {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const std::uint32_t continuation = bytesWith(v, 0xC0, 0x80);
  const std::uint32_t lead2 = bytesWith(v, 0xE0, 0xC0) & 0xFFFF;
  const std::uint32_t lead3 = bytesWith(v, 0xF0, 0xE0) & 0xFFFF;
  // Each lead byte is followed by exactly the continuation bytes it promises, and no other byte
  // among the sixteen is one (the first included); the two bytes after them only as promised.
  const std::uint32_t expected = (lead2 | lead3) << 1 | lead3 << 2;
  if ((continuation & (0xFFFFu | expected)) != expected) return false;

  const __m256i units = spreadUnits(s);
  if constexpr (CheckValues) {
    // A two-byte character is U+0080 or above (no C0, C1), a three-byte one U+0800 or above and
    // no surrogate; F0 and above lead no character of three bytes or fewer.
    const __m256i a = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
    const __m256i is1 = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), a);
    const __m256i is3 = _mm256_cmpgt_epi16(a, _mm256_set1_epi16(0xDF));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bad2 = _mm256_andnot_si256(
        _mm256_or_si256(is1, is3), _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero));
    const __m256i top3 = _mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xF800)));
    const __m256i bad3 = _mm256_and_si256(
        is3, _mm256_or_si256(_mm256_cmpeq_epi16(top3, zero), _mm256_cmpeq_epi16(top3, _mm256_set1_epi16(static_cast<short>(0xD800)))));
    const __m256i bad4 = _mm256_cmpgt_epi16(a, _mm256_set1_epi16(0xEF));
    const __m256i continuationLanes =
        _mm256_cmpeq_epi16(_mm256_and_si256(a, _mm256_set1_epi16(0xC0)), _mm256_set1_epi16(0x80));
    const __m256i bad = _mm256_andnot_si256(continuationLanes, _mm256_or_si256(_mm256_or_si256(bad2, bad3), bad4));
    if (!_mm256_testz_si256(bad, bad)) return false;
  }

  starts = ~continuation & 0xFFFF;
  packUnits(units, starts & ~drop, o);
  taken = 16 + static_cast<std::uint32_t>(std::popcount(expected >> 16));
  return true;
}

/** The characters that begin among the sixteen bytes at `s`, whose first byte must begin one;
 *  32 bytes at `s` must be readable. Writes the units of those whose start bit is not in `drop`
 *  at `o` (stores 16 units) and moves `o` on. False, with nothing counted, when the bytes hold
 *  anything but well-formed characters of one to three bytes (four-byte characters, ill-formed
 *  bytes, overlong forms, surrogates): they then go the long way. */
WEXO_SPREAD_TARGET inline bool spreadStep(const unsigned char* s, std::uint32_t drop, char16_t*& o,
                                          TSpreadStep& step) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  if (_mm_movemask_epi8(bytes) == 0) {
    // Sixteen ASCII bytes: no structure to check.
    if ((drop & 0xFFFF) == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(bytes));
      o += 16;
    } else {
      packAsciiStep(s, drop, o);
    }
    step.Starts = 0xFFFF;
    step.Taken = 16;
    return true;
  }
  return spreadMixedStep<true>(s, drop, o, step.Starts, step.Taken);
}

/** DecodeUtf8 by spread steps; the processor must have AVX2. */
std::size_t decodeUtf8Spread(const unsigned char* bytes, std::size_t count, char16_t* out, bool flush,
                             std::size_t& consumed, std::uint64_t& invalidBytes) noexcept;

}  // namespace wexo::utf8
