/** @file TextCodecs.cpp
 *  The UTF-8 decoder runs ASCII stretches 64 bytes at a time and mixed text up to sixteen
 *  characters a step with a byte shuffle, anything rarer one character at a time; the encoder packs
 *  eight units a step with a byte shuffle where the processor has one (sixteen with AVX2, in
 *  Utf8EncodeAvx2.cpp). Ill-formed UTF-8 is replaced by the maximal-subpart rule, as ICU does. */
#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Character.h"
#include "text/loadsave/Utf8Spread.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

#include "text/loadsave/Utf8EncodeAvx2.h"

namespace wexo {

namespace {

[[nodiscard]] inline bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
[[nodiscard]] inline bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
using utf8::decodeOneUtf8;
using utf8::isContinuation;

void copyUnits(const unsigned char* bytes, std::size_t units, char16_t* out, bool bigEndian) noexcept {
  constexpr bool hostLittle = std::endian::native == std::endian::little;
  if (units == 0) return;
  std::memcpy(out, bytes, units * 2);
  if (bigEndian == hostLittle) SwapUtf16ByteOrder(out, static_cast<std::ptrdiff_t>(units));
}

}  // namespace

void SwapUtf16ByteOrder(char16_t* units, std::ptrdiff_t count) noexcept {
  if (count <= 0) {
    count = 0;
    while (units[count] != 0) ++count;
  }
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const auto u = static_cast<std::uint16_t>(units[i]);
    units[i] = static_cast<char16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
  }
}

TTextForm TextFormOfCodePage(int codePage) noexcept {
  switch (codePage) {
    case platform::kCodePageUtf16LE: return TTextForm::Utf16LE;
    case platform::kCodePageUtf16BE: return TTextForm::Utf16BE;
    case platform::kCodePageUtf8: return TTextForm::Utf8;
    default: return TTextForm::CodePage;
  }
}

namespace {

/** Sixteen bytes of ASCII at `s` as sixteen units at `o`. */
inline void widenSixteen(const unsigned char* s, char16_t* o) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
}

// For every pattern of character starts among twelve bytes (bit j: byte j is no continuation
// byte), where the first characters lie: Pos[k] is where character k starts, for k up to Count,
// which is where the bytes taken end; later entries repeat that end (so that their lengths come
// out 0). Only characters of one to three bytes whose end is known are taken, at most eight;
// Count 0 sends the bytes down the long way.
struct TUtf8StartTable {
  struct Entry {
    alignas(16) unsigned char Pos[16];
  };
  Entry Entries[4096];
};

constexpr TUtf8StartTable makeUtf8StartTable() {
  TUtf8StartTable table{};
  for (unsigned pattern = 0; pattern < 4096; ++pattern) {
    unsigned char starts[12] = {};
    unsigned found = 0;
    for (unsigned j = 0; j < 12; ++j) {
      if ((pattern >> j & 1u) != 0) starts[found++] = static_cast<unsigned char>(j);
    }
    unsigned count = 0;
    if ((pattern & 1u) != 0) {
      while (count + 1 < found && count < 8 && starts[count + 1] - starts[count] <= 3) ++count;
    }
    auto& pos = table.Entries[pattern].Pos;
    for (unsigned k = 0; k < 15; ++k) pos[k] = k <= count ? starts[k] : starts[count];
    pos[15] = static_cast<unsigned char>(count);
  }
  return table;
}

constexpr TUtf8StartTable kUtf8StartTable = makeUtf8StartTable();

// The bytes each pattern's characters take (its entry's Pos[14]), in a table small enough to stay
// in the first-level cache: a step waits for this lookup alone.
struct TUtf8StepTable {
  unsigned char Bytes[4096];
};

constexpr TUtf8StepTable makeUtf8StepTable() {
  TUtf8StepTable table{};
  for (unsigned pattern = 0; pattern < 4096; ++pattern) table.Bytes[pattern] = kUtf8StartTable.Entries[pattern].Pos[14];
  return table;
}

constexpr TUtf8StepTable kUtf8StepTable = makeUtf8StepTable();

}  // namespace

std::size_t DecodeUtf8Plain(const unsigned char* s, std::size_t n, char16_t* out, bool flush,
                            std::size_t& consumed, std::uint64_t& invalidBytes) noexcept {
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
    if (s[i] < 0x80 && i + 16 <= n) {
      // Units written never outrun bytes read, so the 16-unit store stays inside the caller's room.
      widenSixteen(s + i, o);
      const unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))));
      if (mask == 0) {
        i += 16;
        o += 16;
        continue;
      }
      const unsigned ascii = static_cast<unsigned>(std::countr_zero(mask));
      i += ascii;
      o += ascii;
    }
    const unsigned char b = s[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
      continue;
    }
    // The well-formed two- and three-byte characters straight away; anything else, and any
    // sequence the input cuts off, takes the general path.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && isContinuation(s[i + 1])) {
      *o++ = static_cast<char16_t>(((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
      i += 2;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n && isContinuation(s[i + 1]) && isContinuation(s[i + 2])) {
      const std::uint32_t cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      // Overlong forms and surrogates are ill-formed.
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *o++ = static_cast<char16_t>(cp);
        i += 3;
        continue;
      }
    }
    if (!decodeOneUtf8(s, n, i, o, flush, invalidBytes)) break;
  }
  consumed = i;
  return static_cast<std::size_t>(o - out);
}

namespace {

/** Mixed text up to sixteen characters a step: the starts among twelve bytes pick where up to
 *  eight characters of one to three bytes lie, and two such windows, one after the other, go
 *  through the two halves of a 256-bit register: a byte shuffle gathers the characters' first,
 *  second and third bytes into 16-bit lanes, and each lane's length is checked against its lead
 *  byte, which also rules out overlong forms and surrogates, before the units count. The starts
 *  are found for 64 bytes at once, so that a step waits only for the table, never for the check.
 *  Anything else (four-byte characters, ill-formed bytes, the last 80 bytes) goes the long way,
 *  one character. */
__attribute__((target("avx2"))) std::size_t decodeUtf8Shuffled(const unsigned char* s, std::size_t n, char16_t* out,
                                                               bool flush, std::size_t& consumed,
                                                               std::uint64_t& invalidBytes) noexcept {
  const __m128i continuationMask = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  const __m256i zeroHigh = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i oneHigh = _mm256_set1_epi8(1);
  const __m256i two8 = _mm256_set1_epi8(2);
  const __m256i is1Length = _mm256_set1_epi16(0x0101);
  const __m256i is2Length = _mm256_set1_epi16(0x0102);
  const __m256i x3F = _mm256_set1_epi16(0x3F);
  const __m256i x1F = _mm256_set1_epi16(0x1F);
  const __m256i xFF80 = _mm256_set1_epi16(static_cast<short>(0xFF80));
  const __m256i xF800 = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i xD800 = _mm256_set1_epi16(static_cast<short>(0xD800));
  const __m256i zero256 = _mm256_setzero_si256();
  // The length a lead byte promises, by its high four bits, over a high byte of 1 (the shuffle
  // reads that from index 0): 0 for a continuation byte, 4 for F0-FF.
  const __m256i leadLength = _mm256_broadcastsi128_si256(_mm_setr_epi8(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3, 4));
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kLastStep = kBlock - 12;  // a step reads twelve bits of the block's starts
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
    // Units written never outrun bytes read, so the 16-unit stores stay inside the caller's room.
    if (i + kBlock + 16 <= n) {
      std::uint64_t high = 0;
      std::uint64_t follows = 0;
      for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16 * k));
        high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * k);
        follows |= static_cast<std::uint64_t>(static_cast<unsigned>(
                       _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, continuationMask), continuation))))
                   << (16 * k);
      }
      if (high == 0) {
        for (unsigned k = 0; k < 4; ++k) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16 * k));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k), _mm_unpacklo_epi8(v, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k + 8), _mm_unpackhi_epi8(v, zero));
        }
        i += kBlock;
        o += kBlock;
        continue;
      }
      const std::uint64_t starts = ~follows;
      std::size_t at = 0;
      bool stopped = false;
      while (at <= kLastStep) {
        const unsigned firstPattern = static_cast<unsigned>(starts >> at) & 0xFFFu;
        const TUtf8StartTable::Entry& first = kUtf8StartTable.Entries[firstPattern];
        const std::size_t second = at + kUtf8StepTable.Bytes[firstPattern];
        // Past the block's last step the second window repeats the first, its units unused.
        const unsigned secondPattern = static_cast<unsigned>(starts >> (second <= kLastStep ? second : at)) & 0xFFFu;
        const TUtf8StartTable::Entry& next = kUtf8StartTable.Entries[secondPattern];
        const unsigned count0 = first.Pos[15];
        const unsigned count1 = second <= kLastStep ? next.Pos[15] : 0;
        if (count0 == 0) {
          stopped = true;
          break;
        }
        const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + i + (count1 > 0 ? second : at)),
                                              reinterpret_cast<const __m128i*>(s + i + at));
        const __m256i pos = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(next.Pos),
                                                reinterpret_cast<const __m128i*>(first.Pos));
        const __m256i length = _mm256_unpacklo_epi8(_mm256_sub_epi8(_mm256_srli_si256(pos, 1), pos), oneHigh);
        const __m256i a = _mm256_shuffle_epi8(v, _mm256_unpacklo_epi8(pos, zeroHigh));
        const __m256i b =
            _mm256_and_si256(_mm256_shuffle_epi8(v, _mm256_unpacklo_epi8(_mm256_add_epi8(pos, oneHigh), zeroHigh)), x3F);
        const __m256i c =
            _mm256_and_si256(_mm256_shuffle_epi8(v, _mm256_unpacklo_epi8(_mm256_add_epi8(pos, two8), zeroHigh)), x3F);
        const __m256i two = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(a, x1F), 6), b);
        const __m256i three =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a, 12), _mm256_slli_epi16(b, 6)), c);
        const __m256i is1 = _mm256_cmpeq_epi16(length, is1Length);
        const __m256i is2 = _mm256_cmpeq_epi16(length, is2Length);
        const __m256i units = _mm256_blendv_epi8(_mm256_blendv_epi8(three, two, is2), a, is1);
        // The lead byte promises the length the starts give; a two-byte character is U+0080 or
        // above, a three-byte one U+0800 or above and no surrogate.
        const __m256i promised = _mm256_shuffle_epi8(leadLength, _mm256_srli_epi16(a, 4));
        const __m256i top = _mm256_and_si256(units, _mm256_blendv_epi8(xF800, xFF80, is2));
        const __m256i bad = _mm256_or_si256(_mm256_andnot_si256(is1, _mm256_cmpeq_epi16(top, zero256)),
                                            _mm256_cmpeq_epi16(top, xD800));
        const __m256i ok = _mm256_andnot_si256(bad, _mm256_cmpeq_epi16(promised, length));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(units));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + count0), _mm256_extracti128_si256(units, 1));
        const unsigned wanted = ((1u << (2 * count0)) - 1) | (((1u << (2 * count1)) - 1) << 16);
        const unsigned failed = ~static_cast<unsigned>(_mm256_movemask_epi8(ok)) & wanted;
        if (failed != 0) [[unlikely]] {
          // The characters before the first bad one stand; that one goes the long way.
          const unsigned lane = static_cast<unsigned>(std::countr_zero(failed)) / 2;
          if (lane < 8) {
            o += lane;
            at += first.Pos[lane];
          } else {
            o += count0 + (lane - 8);
            at = second + next.Pos[lane - 8];
          }
          stopped = true;
          break;
        }
        o += count0 + count1;
        at = count1 > 0 ? second + kUtf8StepTable.Bytes[secondPattern] : second;
      }
      i += at;
      if (!stopped) continue;
    }
    if (!decodeOneUtf8(s, n, i, o, flush, invalidBytes)) break;
  }
  consumed = i;
  return static_cast<std::size_t>(o - out);
}

}  // namespace

namespace {

/** One character of `text` at `i` (a surrogate pair counts as one); false when a high surrogate
 *  ends the text and `flush` is not set: its low half may come with the next piece. */
inline bool encodeOneUtf8(const char16_t* text, std::size_t n, std::size_t& i, unsigned char*& o, bool flush,
                          std::uint64_t& unencodable) noexcept {
  const char16_t c = text[i];
  if (c < 0x80) {
    *o++ = static_cast<unsigned char>(c);
    ++i;
  } else if (c < 0x800) {
    *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    ++i;
  } else if (c < 0xD800 || c > 0xDFFF) {
    *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    ++i;
  } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(text[i + 1])) {
    const std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) +
                             (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
    *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    i += 2;
  } else if (isHighSurrogate(c) && i + 1 == n && !flush) {
    return false;
  } else {
    // A lone surrogate has no UTF-8 form.
    *o++ = 0xEF;
    *o++ = 0xBF;
    *o++ = 0xBD;
    ++unencodable;
    ++i;
  }
  return true;
}

// For every pattern of four characters' lengths (bit k: character k takes one byte, bit 4 + k:
// at most two), the byte shuffle that packs their UTF-8 bytes, held in four 32-bit lanes, side by
// side, and how many bytes that makes.
struct TUtf8PackTable {
  alignas(16) unsigned char Shuffle[256][16];
  unsigned char Length[256];
};

constexpr TUtf8PackTable makeUtf8PackTable() {
  TUtf8PackTable table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    unsigned at = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      const unsigned length = (pattern >> lane & 1) != 0 ? 1 : (pattern >> (4 + lane) & 1) != 0 ? 2 : 3;
      for (unsigned b = 0; b < length; ++b) table.Shuffle[pattern][at++] = static_cast<unsigned char>(4 * lane + b);
    }
    table.Length[pattern] = static_cast<unsigned char>(at);
    for (; at < 16; ++at) table.Shuffle[pattern][at] = 0x80;  // a zero byte, past the length
  }
  return table;
}

constexpr TUtf8PackTable kUtf8Pack = makeUtf8PackTable();

/** Four characters below U+10000 and outside the surrogates, one in each 32-bit lane of `x`, as
 *  UTF-8 at `o`; stores 16 bytes and returns the end of the 4 to 12 that count. */
__attribute__((target("ssse3"))) inline unsigned char* packFourUtf8(__m128i x, unsigned char* o) noexcept {
  const __m128i one = _mm_cmplt_epi32(x, _mm_set1_epi32(0x80));
  const __m128i two = _mm_cmplt_epi32(x, _mm_set1_epi32(0x800));
  const __m128i tail = _mm_set1_epi32(0x3F);
  const __m128i last = _mm_or_si128(_mm_and_si128(x, tail), _mm_set1_epi32(0x80));
  const __m128i high6 = _mm_srli_epi32(x, 6);
  const __m128i middle = _mm_or_si128(_mm_and_si128(high6, tail), _mm_set1_epi32(0x80));
  const __m128i lead2 = _mm_or_si128(high6, _mm_set1_epi32(0xC0));
  const __m128i lead3 = _mm_or_si128(_mm_srli_epi32(x, 12), _mm_set1_epi32(0xE0));
  const __m128i three = _mm_or_si128(lead3, _mm_or_si128(_mm_slli_epi32(middle, 8), _mm_slli_epi32(last, 16)));
  const __m128i twoBytes = _mm_or_si128(lead2, _mm_slli_epi32(last, 8));
  const __m128i wide = _mm_or_si128(_mm_and_si128(two, twoBytes), _mm_andnot_si128(two, three));
  const __m128i bytes = _mm_or_si128(_mm_and_si128(one, x), _mm_andnot_si128(one, wide));
  const unsigned pattern = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(one))) |
                           static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(two))) << 4;
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kUtf8Pack.Shuffle[pattern]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, shuffle));
  return o + kUtf8Pack.Length[pattern];
}

/** Eight characters as packFourUtf8 takes them, as UTF-8 at `o` (stores up to 28 bytes). */
__attribute__((target("ssse3"))) inline unsigned char* packEightUtf8(__m128i v, unsigned char* o) noexcept {
  const __m128i zero = _mm_setzero_si128();
  o = packFourUtf8(_mm_unpacklo_epi16(v, zero), o);
  return packFourUtf8(_mm_unpackhi_epi16(v, zero), o);
}

/** Whether a unit of `v` is a surrogate. */
inline bool anySurrogate(__m128i v) noexcept {
  const __m128i masked = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(masked, _mm_set1_epi16(static_cast<short>(0xD800)))) != 0;
}

// For k = 0 .. 7: the byte shuffle that moves the last 8 - k units of a step to its start and
// fills the rest with zeros.
struct TUnitShiftTable {
  alignas(16) unsigned char Shuffle[8][16];
};

constexpr TUnitShiftTable makeUnitShiftTable() {
  TUnitShiftTable table{};
  for (unsigned k = 0; k < 8; ++k) {
    for (unsigned b = 0; b < 16; ++b) table.Shuffle[k][b] = b + 2 * k < 16 ? static_cast<unsigned char>(b + 2 * k) : 0x80;
  }
  return table;
}

constexpr TUnitShiftTable kUnitShift = makeUnitShiftTable();

// Sixteen ASCII units a step, else eight at a time: a mix of one- to three-byte characters packed
// by a byte shuffle, anything with a surrogate one character at a time. The last units of a text
// of at least eight go as the end of the step that ends with them.
__attribute__((target("ssse3"))) std::size_t encodeUtf8Packed(const char16_t* text, std::size_t n, char* out,
                                                              const char* outEnd, bool flush, std::size_t& consumed,
                                                              std::uint64_t& unencodable) noexcept {
  const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  auto* const start = reinterpret_cast<unsigned char*>(out);
  // A packed step stores up to 28 bytes, whatever it counts.
  const auto* const end = reinterpret_cast<const unsigned char*>(outEnd);
  unsigned char* o = start;
  std::size_t i = 0;
  while (i + 8 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (i + 16 <= n) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(v, w), highBits), zero)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, w));
        i += 16;
        o += 16;
        continue;
      }
    }
    if (!anySurrogate(v) && end - o >= 28) {
      o = packEightUtf8(v, o);
      i += 8;
      continue;
    }
    for (const std::size_t stop = i + 8; i < stop;) {
      if (!encodeOneUtf8(text, n, i, o, flush, unencodable)) {
        consumed = i;
        return static_cast<std::size_t>(o - start);
      }
    }
  }
  if (i < n && n >= 8 && end - o >= 28) {
    const std::size_t done = 8 - (n - i);  // units of the last step written already
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 8));
    const __m128i v = _mm_shuffle_epi8(last, _mm_load_si128(reinterpret_cast<const __m128i*>(kUnitShift.Shuffle[done])));
    if (!anySurrogate(v)) {
      // The zeros that fill the step are one byte each, after the text's bytes.
      o = packEightUtf8(v, o) - done;
      i = n;
    }
  }
  while (i < n) {
    if (!encodeOneUtf8(text, n, i, o, flush, unencodable)) break;
  }
  consumed = i;
  return static_cast<std::size_t>(o - start);
}

// The AVX-512 headers of GCC 12 leave the unused source of a masked operation undefined, which
// its flow analysis reports as a read of an uninitialised value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define WEXO_COMPRESS_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt")))

/** Stores the `length` first bytes of `bytes` at `o`: all 64 where the room allows, which is
 *  cheaper than a masked store, else exactly those. */
WEXO_COMPRESS_TARGET inline void storeBytes(unsigned char* o, const unsigned char* end, __m512i bytes,
                                            unsigned length) noexcept {
  if (end - o >= 64) _mm512_storeu_si512(o, bytes);
  else _mm512_mask_storeu_epi8(o, _bzhi_u64(~0ull, length), bytes);
}

/** Up to sixteen characters below U+10000 and outside the surrogates, one in each 32-bit lane of
 *  `x` where `lanes` is set, as UTF-8 at `o`; returns the end of the bytes that count. */
WEXO_COMPRESS_TARGET inline unsigned char* compressSixteenUtf8(__m512i x, __mmask16 lanes, unsigned char* o,
                                                               const unsigned char* end) noexcept {
  const __mmask16 one = _mm512_cmplt_epu32_mask(x, _mm512_set1_epi32(0x80));
  const __mmask16 two = _mm512_cmplt_epu32_mask(x, _mm512_set1_epi32(0x800));
  const __m512i tail = _mm512_set1_epi32(0x3F);
  const __m512i last = _mm512_or_si512(_mm512_and_si512(x, tail), _mm512_set1_epi32(0x80));
  const __m512i high6 = _mm512_srli_epi32(x, 6);
  const __m512i middle = _mm512_or_si512(_mm512_and_si512(high6, tail), _mm512_set1_epi32(0x80));
  const __m512i lead2 = _mm512_or_si512(high6, _mm512_set1_epi32(0xC0));
  const __m512i lead3 = _mm512_or_si512(_mm512_srli_epi32(x, 12), _mm512_set1_epi32(0xE0));
  const __m512i three = _mm512_or_si512(lead3, _mm512_or_si512(_mm512_slli_epi32(middle, 8), _mm512_slli_epi32(last, 16)));
  const __m512i twoBytes = _mm512_or_si512(lead2, _mm512_slli_epi32(last, 8));
  __m512i bytes = _mm512_mask_blend_epi32(two, three, twoBytes);
  bytes = _mm512_mask_blend_epi32(one, bytes, x);
  // Byte 0 of every lane counts, byte 1 of a lane of two or three bytes, byte 2 of three.
  const std::uint64_t keep = _pdep_u64(lanes, 0x1111111111111111ull) |
                             _pdep_u64(lanes & static_cast<unsigned>(~one), 0x2222222222222222ull) |
                             _pdep_u64(lanes & static_cast<unsigned>(~two), 0x4444444444444444ull);
  const unsigned length = static_cast<unsigned>(_mm_popcnt_u64(keep));
  storeBytes(o, end, _mm512_maskz_compress_epi8(keep, bytes), length);
  return o + length;
}

// Thirty-two units a step, read under a mask, so that the end of the text is never passed, and
// stored whole only where the room allows. ASCII is narrowed at once until the first other
// character; from there every step goes the same way, so that mixed text costs no guess of the
// step's kind: its characters up to the first surrogate packed by two byte compresses, the
// surrogate on its own. The text is read well ahead: the rows of a save come from memory, and
// waiting for it costs more than the encoding.
WEXO_COMPRESS_TARGET std::size_t encodeUtf8Compressed(const char16_t* text, std::size_t n, char* out,
                                                      const char* outEnd, bool flush, std::size_t& consumed,
                                                      std::uint64_t& unencodable) noexcept {
  auto* const start = reinterpret_cast<unsigned char*>(out);
  const auto* const end = reinterpret_cast<const unsigned char*>(outEnd);
  unsigned char* o = start;
  std::size_t i = 0;
  const __m512i highBits = _mm512_set1_epi16(static_cast<short>(0xFF80));
  const __m512i surrogateBits = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  // ASCII steps as long as they come.
  while (i < n) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text + i) + 2048), _MM_HINT_T0);
    const std::size_t left = n - i;
    const __mmask32 units =
        left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(left)));
    const __m512i v = _mm512_maskz_loadu_epi16(units, text + i);
    if (_mm512_mask_test_epi16_mask(units, v, highBits) != 0) break;
    const unsigned taken = static_cast<unsigned>(_mm_popcnt_u32(units));
    if (end - o >= 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm512_cvtepi16_epi8(v));
    else _mm512_mask_cvtepi16_storeu_epi8(o, units, v);
    i += taken;
    o += taken;
  }
  while (i < n) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text + i) + 2048), _MM_HINT_T0);
    const std::size_t left = n - i;
    __mmask32 units = left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(left)));
    const __m512i v = _mm512_maskz_loadu_epi16(units, text + i);
    const __mmask32 surrogates = _mm512_mask_cmpeq_epi16_mask(units, _mm512_and_si512(v, surrogateBits), surrogate);
    if (surrogates != 0) [[unlikely]] {
      const unsigned before = static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(surrogates)));
      if (before == 0) {
        if (!encodeOneUtf8(text, n, i, o, flush, unencodable)) break;
        continue;
      }
      units = static_cast<__mmask32>(_bzhi_u32(~0u, before));
    }
    o = compressSixteenUtf8(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(v)), static_cast<__mmask16>(units), o, end);
    o = compressSixteenUtf8(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(v, 1)), static_cast<__mmask16>(units >> 16),
                            o, end);
    i += static_cast<unsigned>(_mm_popcnt_u32(units));
  }
  consumed = i;
  return static_cast<std::size_t>(o - start);
}

/** Sixteen characters as compressSixteenUtf8 takes them, their UTF-8 bytes packed to the front
 *  of `packed`; returns which of the 64 bytes of the lanes count (four bits a lane). */
WEXO_COMPRESS_TARGET inline std::uint64_t packSixteenUtf8(__m512i x, __mmask16 lanes, __m512i& packed) noexcept {
  const __mmask16 one = _mm512_cmplt_epu32_mask(x, _mm512_set1_epi32(0x80));
  const __mmask16 two = _mm512_cmplt_epu32_mask(x, _mm512_set1_epi32(0x800));
  const __m512i tail = _mm512_set1_epi32(0x3F);
  const __m512i last = _mm512_or_si512(_mm512_and_si512(x, tail), _mm512_set1_epi32(0x80));
  const __m512i high6 = _mm512_srli_epi32(x, 6);
  const __m512i middle = _mm512_or_si512(_mm512_and_si512(high6, tail), _mm512_set1_epi32(0x80));
  const __m512i lead2 = _mm512_or_si512(high6, _mm512_set1_epi32(0xC0));
  const __m512i lead3 = _mm512_or_si512(_mm512_srli_epi32(x, 12), _mm512_set1_epi32(0xE0));
  const __m512i three = _mm512_or_si512(lead3, _mm512_or_si512(_mm512_slli_epi32(middle, 8), _mm512_slli_epi32(last, 16)));
  const __m512i twoBytes = _mm512_or_si512(lead2, _mm512_slli_epi32(last, 8));
  __m512i bytes = _mm512_mask_blend_epi32(two, three, twoBytes);
  bytes = _mm512_mask_blend_epi32(one, bytes, x);
  const std::uint64_t keep = _pdep_u64(lanes, 0x1111111111111111ull) |
                             _pdep_u64(lanes & static_cast<unsigned>(~one), 0x2222222222222222ull) |
                             _pdep_u64(lanes & static_cast<unsigned>(~two), 0x4444444444444444ull);
  packed = _mm512_maskz_compress_epi8(keep, bytes);
  return keep;
}

/** Where the bytes of 16 units of a stretch begin, and which bytes of their lanes count: the
 *  bytes before unit j of them are the set bits below bit 4 j. */
struct TUtf8Sixteen {
  std::uint64_t Keep;
  std::uint32_t Offset;
};
static_assert(sizeof(TUtf8Sixteen) <= 16);

/** Where unit `unit` of a stretch begins in its bytes. */
WEXO_COMPRESS_TARGET inline std::uint32_t utf8OffsetOf(const TUtf8Sixteen* sixteens, std::size_t unit) noexcept {
  const TUtf8Sixteen& at = sixteens[unit / 16];
  return at.Offset + static_cast<std::uint32_t>(_mm_popcnt_u64(_bzhi_u64(at.Keep, 4 * static_cast<unsigned>(unit % 16))));
}

WEXO_COMPRESS_TARGET std::optional<std::size_t> encodeUtf8RowsCompressed(const char16_t* text,
                                                                        const std::uint32_t* lengths, std::size_t rows,
                                                                        std::size_t units, const char* breakBytes,
                                                                        std::size_t breakLength, char* out,
                                                                        char* scratch) noexcept {
  // The stretch first, 32 units a step, into the scratch space, noting each step's bytes.
  auto* const bytes = reinterpret_cast<unsigned char*>(scratch);
  auto* const sixteens = reinterpret_cast<TUtf8Sixteen*>(scratch + 3 * kUtf8RowsUnits + 192);
  const __m512i highBits = _mm512_set1_epi16(static_cast<short>(0xFF80));
  const __m512i surrogateBits = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  constexpr std::uint64_t kAsciiLanes = 0x1111111111111111ull;
  unsigned char* t = bytes;
  TUtf8Sixteen* at = sixteens;
  for (std::size_t i = 0; i < units; i += 32, at += 2) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text + i) + 2048), _MM_HINT_T0);
    const std::size_t left = units - i;
    const __mmask32 mask = left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(left)));
    const __m512i v = _mm512_maskz_loadu_epi16(mask, text + i);
    const auto offset = static_cast<std::uint32_t>(t - bytes);
    if (_mm512_mask_test_epi16_mask(mask, v, highBits) == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), _mm512_cvtepi16_epi8(v));
      at[0] = {kAsciiLanes, offset};
      at[1] = {kAsciiLanes, offset + 16};
      t += _mm_popcnt_u32(mask);
      continue;
    }
    if (_mm512_mask_cmpeq_epi16_mask(mask, _mm512_and_si512(v, surrogateBits), surrogate) != 0) return std::nullopt;
    if (_mm512_mask_cmpge_epu16_mask(mask, v, _mm512_set1_epi16(0x800)) == 0) {
      // One or two bytes a character (Latin, Greek, Cyrillic ...): each in its own 16-bit lane,
      // the lead byte in the low half, and one compress for all 32.
      const __mmask32 two = _mm512_mask_cmpge_epu16_mask(mask, v, _mm512_set1_epi16(0x80));
      const __m512i lead = _mm512_or_si512(_mm512_srli_epi16(v, 6), _mm512_set1_epi16(0xC0));
      const __m512i trail = _mm512_or_si512(_mm512_and_si512(v, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80));
      const __m512i pairs = _mm512_mask_blend_epi16(two, v, _mm512_or_si512(lead, _mm512_slli_epi16(trail, 8)));
      const std::uint64_t keep = _pdep_u64(mask, 0x5555555555555555ull) | _pdep_u64(two, 0xAAAAAAAAAAAAAAAAull);
      _mm512_storeu_si512(t, _mm512_maskz_compress_epi8(keep, pairs));
      // The steps count four bits a unit.
      const std::uint64_t low = keep & 0xFFFFFFFFull;
      at[0] = {_pdep_u64(low, 0x3333333333333333ull), offset};
      at[1] = {_pdep_u64(keep >> 32, 0x3333333333333333ull), offset + static_cast<std::uint32_t>(_mm_popcnt_u64(low))};
      t += _mm_popcnt_u64(keep);
      continue;
    }
    __m512i packed;
    const std::uint64_t low = packSixteenUtf8(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(v)), static_cast<__mmask16>(mask), packed);
    _mm512_storeu_si512(t, packed);
    t += _mm_popcnt_u64(low);
    at[0] = {low, offset};
    const std::uint64_t high = packSixteenUtf8(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(v, 1)),
                                               static_cast<__mmask16>(mask >> 16), packed);
    at[1] = {high, static_cast<std::uint32_t>(t - bytes)};
    _mm512_storeu_si512(t, packed);
    t += _mm_popcnt_u64(high);
  }
  const auto total = static_cast<std::uint32_t>(t - bytes);
  // Then each row: its break, and its bytes cut from the stretch, 64 at a time (the scratch space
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
    const std::uint32_t to = unit < units ? utf8OffsetOf(sixteens, unit) : total;
    const unsigned char* source = bytes + from;
    const std::uint32_t length = to - from;
    // Most rows take the first two moves alone, whatever their length: no branch to guess.
    _mm512_storeu_si512(o, _mm512_loadu_si512(source));
    _mm512_storeu_si512(o + 64, _mm512_loadu_si512(source + 64));
    for (std::uint32_t c = 128; c < length; c += 64) {
      _mm512_storeu_si512(o + c, _mm512_loadu_si512(source + c));
    }
    o += length;
    from = to;
  }
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

#undef WEXO_COMPRESS_TARGET
#pragma GCC diagnostic pop

// Asked while globals are initialised: the processor's description may not be read yet.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool kHasSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
const bool kHasCompress = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}();

}  // namespace

bool Utf8EncoderAvailable(TUtf8Encoder encoder) noexcept {
  switch (encoder) {
    case TUtf8Encoder::Plain: return true;
    case TUtf8Encoder::Shuffle: return kHasSsse3;
    case TUtf8Encoder::Compress: return kHasCompress;
    case TUtf8Encoder::WideShuffle: return utf8avx2::Available();
  }
  return false;
}

bool Utf8RowsEncoderAvailable() noexcept { return kHasCompress || utf8avx2::Available(); }

std::size_t EncodeUtf8Using(TUtf8Encoder encoder, const char16_t* text, std::size_t n, char* out, std::size_t room,
                            bool flush, std::size_t& consumed, std::uint64_t& unencodable) noexcept {
  if (encoder == TUtf8Encoder::Compress && kHasCompress) return encodeUtf8Compressed(text, n, out, out + room, flush, consumed, unencodable);
  if ((encoder == TUtf8Encoder::Compress || encoder == TUtf8Encoder::WideShuffle) && utf8avx2::Available()) {
    return utf8avx2::Encode(text, n, out, out + room, flush, consumed, unencodable);
  }
  if (encoder != TUtf8Encoder::Plain && kHasSsse3) return encodeUtf8Packed(text, n, out, out + room, flush, consumed, unencodable);
  return EncodeUtf8Plain(text, n, out, flush, consumed, unencodable);
}

std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t count, char16_t* out, bool flush,
                       std::size_t& consumed, std::uint64_t& invalidBytes) noexcept {
  if (kHasAvx2) return utf8::decodeUtf8Spread(bytes, count, out, flush, consumed, invalidBytes);
  return DecodeUtf8Plain(bytes, count, out, flush, consumed, invalidBytes);
}

bool Utf8DecoderAvailable(TUtf8Decoder decoder) noexcept {
  return decoder == TUtf8Decoder::Plain || kHasAvx2;
}

std::size_t DecodeUtf8Using(TUtf8Decoder decoder, const unsigned char* bytes, std::size_t count, char16_t* out,
                            bool flush, std::size_t& consumed, std::uint64_t& invalidBytes) noexcept {
  if (decoder == TUtf8Decoder::Spread && kHasAvx2) return utf8::decodeUtf8Spread(bytes, count, out, flush, consumed, invalidBytes);
  if (decoder == TUtf8Decoder::Shuffle && kHasAvx2) {
    return decodeUtf8Shuffled(bytes, count, out, flush, consumed, invalidBytes);
  }
  return DecodeUtf8Plain(bytes, count, out, flush, consumed, invalidBytes);
}

std::size_t EncodeUtf8Plain(const char16_t* text, std::size_t n, char* out, bool flush, std::size_t& consumed,
                            std::uint64_t& unencodable) noexcept {
  auto* o = reinterpret_cast<unsigned char*>(out);
  std::size_t i = 0;
  while (i < n) {
    if (!encodeOneUtf8(text, n, i, o, flush, unencodable)) break;
  }
  consumed = i;
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

std::size_t EncodeUtf8(const char16_t* text, std::size_t n, char* out, bool flush, std::size_t& consumed,
                       std::uint64_t& unencodable) noexcept {
  return EncodeUtf8WithRoom(text, n, out, 3 * n, flush, consumed, unencodable);
}

std::size_t EncodeUtf8WithRoom(const char16_t* text, std::size_t n, char* out, std::size_t room, bool flush,
                               std::size_t& consumed, std::uint64_t& unencodable) noexcept {
  if (kHasCompress) return encodeUtf8Compressed(text, n, out, out + room, flush, consumed, unencodable);
  if (utf8avx2::Available()) return utf8avx2::Encode(text, n, out, out + room, flush, consumed, unencodable);
  if (kHasSsse3) return encodeUtf8Packed(text, n, out, out + room, flush, consumed, unencodable);
  return EncodeUtf8Plain(text, n, out, flush, consumed, unencodable);
}

std::optional<std::size_t> EncodeUtf8Rows(const char16_t* text, const std::uint32_t* lengths, std::size_t rows,
                                          std::size_t units, const char* breakBytes, std::size_t breakLength,
                                          char* out, char* scratch) noexcept {
  if (units > kUtf8RowsUnits || breakLength > 8) return std::nullopt;
  if (!kHasCompress) {
    if (!utf8avx2::Available()) return std::nullopt;
    return utf8avx2::EncodeRows(text, lengths, rows, units, breakBytes, breakLength, out, scratch);
  }
  return encodeUtf8RowsCompressed(text, lengths, rows, units, breakBytes, breakLength, out, scratch);
}

void WidenBytes(const unsigned char* bytes, std::size_t count, char16_t* out) noexcept {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
  for (; i < count; ++i) out[i] = bytes[i];
}

std::size_t NarrowToBytes(const char16_t* text, std::size_t count, char* out) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] > 0xFF) return i;
    out[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
  }
  return count;
}

TTextDecoder::TTextDecoder(TTextForm form, int codePage) : FForm(form) {
  if (form == TTextForm::CodePage) {
    FCodec = std::make_unique<platform::Codec>(codePage);
    FCodec->checkRoundTrip();
  }
}

TTextDecoder::~TTextDecoder() = default;

std::uint64_t TTextDecoder::InvalidBytes() const noexcept {
  return FCodec ? FCodec->invalidBytes() : FInvalidBytes;
}

void TTextDecoder::ContinueText() {
  if (!FCodec || !FCodec->isStateful()) return;
  const std::string lineEnd = platform::encodeText(FCodec->codePage(), u"\n");
  char16_t discarded[64];
  (void)FCodec->decodeInto(lineEnd, discarded, false);
}

std::uint64_t TTextDecoder::ChangedBytes() const noexcept {
  return FCodec ? FCodec->changedBytes() : 0;
}

std::size_t TTextDecoder::PendingBytes() const noexcept {
  if (FCodec) return FCodec->pendingBytes();
  return FPendingCount + (FHeldSurrogate != 0 ? 2 : 0);
}

char16_t* TTextDecoder::Reserve(std::size_t units) {
  if (units > FCapacity) {
    FCapacity = std::max(units, FCapacity + FCapacity / 2);
    FBuffer.reset(new char16_t[FCapacity]);  // default-initialised: no page is touched before use
  }
  return FBuffer.get();
}

std::u16string_view TTextDecoder::Decode(std::string_view input, bool last) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t count = input.size();
  switch (FForm) {
    case TTextForm::CodePage: {
      const std::size_t room = platform::maxDecodedUnits(count);
      char16_t* out = Reserve(room);
      return {out, FCodec->decodeInto(input, {out, room}, last)};
    }

    case TTextForm::BytePerChar: {
      char16_t* out = Reserve(count + 16);
      WidenBytes(bytes, count, out);
      return {out, count};
    }

    case TTextForm::Utf8: {
      char16_t* out = Reserve(count + FPendingCount + 16);
      std::size_t written = 0;
      if (FPendingCount > 0) {
        // Finish the character the last chunk cut off, from at most three further bytes.
        unsigned char joined[8] = {};
        std::memcpy(joined, FPending, FPendingCount);
        const std::size_t taken = std::min<std::size_t>(count, 4 - FPendingCount);
        if (taken > 0) std::memcpy(joined + FPendingCount, bytes, taken);
        const std::size_t joinedCount = FPendingCount + taken;
        std::size_t used = 0;
        char16_t units[8];
        const std::size_t made = DecodeUtf8(joined, joinedCount, units, last && taken == count, used, FInvalidBytes);
        if (used == 0) {  // still incomplete: every byte so far waits
          std::memcpy(FPending, joined, joinedCount);
          FPendingCount = joinedCount;
          return {out, 0};
        }
        std::copy_n(units, made, out);
        written = made;
        const std::size_t fromInput = used > FPendingCount ? used - FPendingCount : 0;
        bytes += fromInput;
        count -= fromInput;
        FPendingCount = 0;
      }
      std::size_t used = 0;
      written += DecodeUtf8(bytes, count, out + written, last, used, FInvalidBytes);
      FPendingCount = count - used;
      if (FPendingCount > 0) std::memcpy(FPending, bytes + used, FPendingCount);
      return {out, written};
    }

    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE: {
      const bool bigEndian = FForm == TTextForm::Utf16BE;
      char16_t* out = Reserve(count / 2 + 4);
      std::size_t written = 0;
      if (FHeldSurrogate != 0) {
        out[written++] = FHeldSurrogate;
        FHeldSurrogate = 0;
      }
      if (FPendingCount == 1 && count > 0) {
        const unsigned char pair[2] = {FPending[0], bytes[0]};
        copyUnits(pair, 1, out + written, bigEndian);
        ++written;
        ++bytes;
        --count;
        FPendingCount = 0;
      }
      const std::size_t units = count / 2;
      copyUnits(bytes, units, out + written, bigEndian);
      written += units;
      if (count % 2 != 0) {
        FPending[0] = bytes[count - 1];
        FPendingCount = 1;
      }
      if (last) {
        if (FPendingCount == 1) FOddByte = FPending[0];
        FPendingCount = 0;
      } else if (written > 0 && isHighSurrogate(out[written - 1])) {
        FHeldSurrogate = out[--written];
      }
      return {out, written};
    }
  }
  return {};
}

}  // namespace wexo
