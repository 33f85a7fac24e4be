/** @file Utf8EncodeAvx2.cpp */
#include "text/loadsave/Utf8EncodeAvx2.h"

#include <cstring>

#include <immintrin.h>

#include "text/loadsave/TextCodecs.h"

namespace wexo::utf8avx2 {

namespace {

#define WEXO_AVX2_TARGET __attribute__((target("avx2,popcnt")))

// For every pattern of four units (bit 2 j: unit j takes more than one byte, bit 2 j + 1: three),
// the byte shuffle that packs their UTF-8 bytes, the last one to three of the first three bytes of
// four 32-bit lanes, side by side, and how many bytes that makes.
struct TPackTable {
  alignas(16) unsigned char Shuffle[256][16];
  unsigned char Length[256];
};

constexpr TPackTable makePackTable() {
  TPackTable table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    unsigned at = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      const unsigned length = 1 + (pattern >> (2 * lane) & 1) + (pattern >> (2 * lane + 1) & 1);
      for (unsigned b = 3 - length; b < 3; ++b) table.Shuffle[pattern][at++] = static_cast<unsigned char>(4 * lane + b);
    }
    table.Length[pattern] = static_cast<unsigned char>(at);
    for (; at < 16; ++at) table.Shuffle[pattern][at] = 0x80;
  }
  return table;
}

constexpr TPackTable kPack = makePackTable();

/** The constants of a step, made once a call: the compiler would make them again every step. */
struct TConstants {
  __m128i Zero, Above7F, Above7FF, Surrogate, Tail, Trail, Bit6, Lead3, HighBytes;
  WEXO_AVX2_TARGET TConstants() noexcept
      : Zero(_mm_setzero_si128()),
        Above7F(_mm_set1_epi16(static_cast<short>(0xFF80))),
        Above7FF(_mm_set1_epi16(static_cast<short>(0xF800))),
        Surrogate(_mm_set1_epi16(static_cast<short>(0xD800))),
        Tail(_mm_set1_epi16(0x3F)),
        Trail(_mm_set1_epi16(0x80)),
        Bit6(_mm_set1_epi16(0x40)),
        Lead3(_mm_set1_epi16(0xE0)),
        HighBytes(_mm_set1_epi16(static_cast<short>(0xFF00))) {}
};

/** Eight units below U+10000 and outside the surrogates as UTF-8 at `o`: stores up to 28 bytes
 *  and returns the end of the 8 to 24 that count. `pattern` receives two bits a unit (bit 2 j:
 *  unit j takes more than one byte, bit 2 j + 1: three), so that unit j begins j plus the set
 *  bits below bit 2 j from the first. `surrogates` gathers the units that are surrogates (whose
 *  bytes here are wrong). 128-bit steps: on processors that split 256-bit operations in two,
 *  they take fewer operations than 256-bit ones. */
WEXO_AVX2_TARGET inline unsigned char* packEight(const TConstants& k, __m128i v, unsigned char* o,
                                                 std::uint32_t& pattern, __m128i& surrogates) noexcept {
  const __m128i top5 = _mm_and_si128(v, k.Above7FF);
  const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(v, k.Above7F), k.Zero);
  const __m128i two = _mm_cmpeq_epi16(top5, k.Zero);
  surrogates = _mm_or_si128(surrogates, _mm_cmpeq_epi16(top5, k.Surrogate));
  // Every unit as three bytes, its character's bytes the last one to three of them: a lead of
  // three, a middle byte that with bit 6 set is the lead of two, and a last byte that is the unit
  // itself below U+0080. The first two in the 16-bit lane, the last apart.
  const __m128i middle = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), k.Tail), k.Trail),
                                      _mm_and_si128(two, k.Bit6));
  const __m128i last = _mm_blendv_epi8(_mm_or_si128(_mm_and_si128(v, k.Tail), k.Trail), v, one);
  const __m128i lead = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(v, 12), k.Lead3), _mm_slli_epi16(middle, 8));
  // Each unit's low byte from `one`, its high byte from `two`: both marks in one move.
  pattern = ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_blendv_epi8(one, two, k.HighBytes))) & 0xFFFF;
  const unsigned p0 = pattern & 0xFF;
  const unsigned p1 = pattern >> 8;
  const __m128i low = _mm_shuffle_epi8(_mm_unpacklo_epi16(lead, last),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.Shuffle[p0])));
  const __m128i high = _mm_shuffle_epi8(_mm_unpackhi_epi16(lead, last),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.Shuffle[p1])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), low);
  o += kPack.Length[p0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), high);
  return o + kPack.Length[p1];
}

/** Sixteen units as packEight takes them: stores up to 52 bytes, `pattern` two bits a unit. */
WEXO_AVX2_TARGET inline unsigned char* packSixteen(const TConstants& k, const char16_t* text, unsigned char* o,
                                                   std::uint32_t& pattern, __m128i& surrogates) noexcept {
  std::uint32_t second = 0;
  o = packEight(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), o, pattern, surrogates);
  o = packEight(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8)), o, second, surrogates);
  pattern |= second << 16;
  return o;
}

/** The rows of a save come from memory: waiting for them costs more than encoding them. */
inline void prefetchAhead(const char16_t* text) noexcept {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text) + 2048), _MM_HINT_T0);
}

/** Whole steps of sixteen units from `text` on while they hold no surrogate and the room (to
 *  `end`) takes them; returns the units written, `o` the end of their bytes. No call inside:
 *  a call would cost the constants their registers. */
WEXO_AVX2_TARGET std::size_t packSteps(const char16_t* text, std::size_t n, unsigned char*& o,
                                       const unsigned char* end) noexcept {
  const TConstants k;
  unsigned char* at = o;
  std::size_t i = 0;
  std::uint32_t pattern = 0;
  while (i + 16 <= n && end - at >= 64) {
    prefetchAhead(text + i);
    __m128i surrogates = k.Zero;
    unsigned char* const next = packSixteen(k, text + i, at, pattern, surrogates);
    if (!_mm_testz_si128(surrogates, surrogates)) break;
    at = next;
    i += 16;
  }
  o = at;
  return i;
}

/** The last `count` (below 16) units of a text, zeros after them, into `units`. */
inline void copyPart(const char16_t* text, std::size_t count, char16_t (&units)[16]) noexcept {
  std::memset(units, 0, sizeof units);
  std::memcpy(units, text, count * sizeof(char16_t));
}

// A step stores up to 52 bytes from where it begins.
constexpr std::ptrdiff_t kStepRoom = 64;

}  // namespace

bool Available() noexcept {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
  }();
  return available;
}

WEXO_AVX2_TARGET std::size_t Encode(const char16_t* text, std::size_t n, char* out, const char* outEnd, bool flush,
                                    std::size_t& consumed, std::uint64_t& unencodable) noexcept {
  auto* const start = reinterpret_cast<unsigned char*>(out);
  const auto* const end = reinterpret_cast<const unsigned char*>(outEnd);
  unsigned char* o = start;
  std::size_t i = 0;
  for (;;) {
    i += packSteps(text + i, n - i, o, end);
    if (i + 16 > n || end - o < kStepRoom) break;
    // A step with a surrogate, one character at a time; a high surrogate that ends it waits for
    // the next step, or, at the text's end, for the next piece unless flushed.
    std::size_t used = 0;
    o += EncodeUtf8Plain(text + i, 16, reinterpret_cast<char*>(o), flush && i + 16 == n, used, unencodable);
    i += used;
  }
  if (i < n && n - i < 16 && end - o >= kStepRoom) {
    alignas(16) char16_t units[16];
    copyPart(text + i, n - i, units);
    const TConstants k;
    __m128i surrogates = k.Zero;
    std::uint32_t pattern = 0;
    unsigned char* const next = packSixteen(k, units, o, pattern, surrogates);
    if (_mm_testz_si128(surrogates, surrogates)) {
      // The zeros after the text are one byte each, after the text's bytes.
      o = next - (16 - (n - i));
      i = n;
    }
  }
  if (i < n) {
    std::size_t used = 0;
    o += EncodeUtf8Plain(text + i, n - i, reinterpret_cast<char*>(o), flush, used, unencodable);
    i += used;
  }
  consumed = i;
  return static_cast<std::size_t>(o - start);
}

namespace {

/** Where the bytes of sixteen units of a stretch begin, and their pattern (see packSixteen). */
struct TStep {
  std::uint32_t Offset;
  std::uint32_t Pattern;
};

WEXO_AVX2_TARGET inline std::uint32_t offsetOf(const TStep* steps, std::size_t unit) noexcept {
  const TStep& at = steps[unit / 16];
  const auto place = static_cast<unsigned>(unit % 16);
  const std::uint32_t below = at.Pattern & ((std::uint32_t{1} << (2 * place)) - 1);
  return at.Offset + place + static_cast<std::uint32_t>(_mm_popcnt_u32(below));
}

}  // namespace

WEXO_AVX2_TARGET std::optional<std::size_t> EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                       std::size_t rows, std::size_t units, const char* breakBytes,
                                                       std::size_t breakLength, char* out, char* scratch) noexcept {
  // The stretch first, sixteen units a step, into the scratch space, noting each step's bytes.
  auto* const bytes = reinterpret_cast<unsigned char*>(scratch);
  auto* const steps = reinterpret_cast<TStep*>(scratch + 3 * kUtf8RowsUnits + 192);
  unsigned char* t = bytes;
  TStep* at = steps;
  const TConstants constants;
  __m128i surrogates = constants.Zero;
  std::size_t i = 0;
  for (; i + 16 <= units; i += 16, ++at) {
    // One read-ahead a cache line, and the step's record written once, from registers.
    if (i % 32 == 0) prefetchAhead(text + i);
    std::uint32_t pattern = 0;
    unsigned char* const next = packSixteen(constants, text + i, t, pattern, surrogates);
    *at = {static_cast<std::uint32_t>(t - bytes), pattern};
    t = next;
  }
  if (i < units) {
    alignas(16) char16_t part[16];
    copyPart(text + i, units - i, part);
    at->Offset = static_cast<std::uint32_t>(t - bytes);
    t = packSixteen(constants, part, t, at->Pattern, surrogates) - (16 - (units - i));
  }
  // Checked once for the whole stretch: a surrogate is rare.
  if (!_mm_testz_si128(surrogates, surrogates)) return std::nullopt;
  const auto total = static_cast<std::uint32_t>(t - bytes);
  // Then each row: its break, and its bytes cut from the stretch, 32 at a time (the scratch space
  // and the room both have 128 bytes to spare).
  auto* o = reinterpret_cast<unsigned char*>(out);
  std::uint64_t breakWord = 0;
  std::memcpy(&breakWord, breakBytes, breakLength);
  std::size_t unit = 0;
  std::uint32_t from = 0;
  for (std::size_t k = 0; k < rows; ++k) {
    std::memcpy(o, &breakWord, 8);
    o += breakLength;
    unit += lengths[k];
    const std::uint32_t to = unit < units ? offsetOf(steps, unit) : total;
    const unsigned char* source = bytes + from;
    const std::uint32_t length = to - from;
    // Most rows take the first two moves alone: no branch to guess.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32)));
    for (std::uint32_t c = 64; c < length; c += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + c),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + c)));
    }
    o += length;
    from = to;
  }
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

#undef WEXO_AVX2_TARGET

}  // namespace wexo::utf8avx2
