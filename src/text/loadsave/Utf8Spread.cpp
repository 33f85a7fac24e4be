/** @file Utf8Spread.cpp
 *  DecodeUtf8 by spread steps: ASCII 32 bytes at a time, mixed text sixteen bytes a step, the
 *  rest (and the last 32 bytes) one character at a time. */
#include "text/loadsave/Utf8Spread.h"

#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Character.h"

namespace wexo::utf8 {

WEXO_SPREAD_TARGET std::size_t decodeUtf8Spread(const unsigned char* s, std::size_t n, char16_t* out, bool flush,
                                                std::size_t& consumed, std::uint64_t& invalidBytes) noexcept {
  std::size_t i = 0;
  char16_t* o = out;
  // Units written never outrun bytes read, so the stores stay inside the caller's room.
  while (i + 32 <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_movemask_epi8(v) == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
      i += 32;
      o += 32;
      continue;
    }
    TSpreadStep step;
    if (spreadStep(s + i, 0, o, step)) {
      i += step.Taken;
      continue;
    }
    for (const std::size_t stop = i + 16; i < stop;) (void)decodeOneUtf8(s, n, i, o, flush, invalidBytes);
  }
  while (i < n) {
    if (!decodeOneUtf8(s, n, i, o, flush, invalidBytes)) break;
  }
  consumed = i;
  return static_cast<std::size_t>(o - out);
}

}  // namespace wexo::utf8
