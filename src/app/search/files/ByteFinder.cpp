/** @file ByteFinder.cpp
 *  SSE2 is part of every x86-64 processor; elsewhere the same test runs a byte at a time. */
#include "app/search/files/ByteFinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexo::search {

namespace {

// Finds a fixed byte string by testing the needle's first and last bytes at many starts at once,
// and compares whole only where both fit. The constructor folds the needle a single time, so
// SameAt and Find fold just the haystack side. Find keeps no state between calls: a caller goes on
// by passing a later start.
constexpr bool isUpperAscii(unsigned char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool isLowerAscii(unsigned char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr unsigned char lowerAscii(unsigned char c) noexcept {
  return isUpperAscii(c) ? static_cast<unsigned char>(c | 0x20) : c;
}

}  // namespace

TByteFinder::TByteFinder(std::string needle, bool asciiIgnoreCase)
    : FNeedle(std::move(needle)), FIgnoreCase(asciiIgnoreCase) {
  if (FIgnoreCase) {
    for (char& c : FNeedle) c = static_cast<char>(lowerAscii(static_cast<unsigned char>(c)));
  }
}

bool TByteFinder::SameAt(const char* at) const noexcept {
  if (!FIgnoreCase) return std::memcmp(at, FNeedle.data(), FNeedle.size()) == 0;
  for (std::size_t k = 0; k < FNeedle.size(); ++k) {
    if (lowerAscii(static_cast<unsigned char>(at[k])) != static_cast<unsigned char>(FNeedle[k])) return false;
  }
  return true;
}

std::size_t TByteFinder::Find(std::string_view haystack, std::size_t from) const noexcept {
  const std::size_t length = FNeedle.size();
  // With the needle known to fit, the subtraction cannot wrap; an empty needle leaves before
  // front() and back() are called.
  if (length == 0 || haystack.size() < length || from > haystack.size() - length) return std::string_view::npos;
  const char* base = haystack.data();
  const std::size_t lastStart = haystack.size() - length;
  const auto first = static_cast<unsigned char>(FNeedle.front());
  const auto last = static_cast<unsigned char>(FNeedle.back());
  // With case ignored a letter is compared with bit 5 set: only its two cases give its lower case.
  const unsigned char firstOr = FIgnoreCase && isLowerAscii(first) ? 0x20 : 0;
  // A byte that is no letter keeps 0: with bit 5 set, "[" (0x5B) would turn into "{" (0x7B) and
  // never equal itself.
  const unsigned char lastOr = FIgnoreCase && isLowerAscii(last) ? 0x20 : 0;
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i firstByte = _mm_set1_epi8(static_cast<char>(first));
  const __m128i lastByte = _mm_set1_epi8(static_cast<char>(last));
  const __m128i firstBits = _mm_set1_epi8(static_cast<char>(firstOr));
  const __m128i lastBits = _mm_set1_epi8(static_cast<char>(lastOr));
  // The tail load ends at `at + length + 15`, at most the haystack's size. With 20 bytes and a
  // needle of 3, lastStart is 17: one block takes starts 0 to 15, the loop below 16 and 17.
  for (; at + 16 <= lastStart + 1; at += 16) {
    const __m128i heads = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at)), firstBits);
    const __m128i tails =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + length - 1)), lastBits);
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, firstByte), _mm_cmpeq_epi8(tails, lastByte))));
    while (candidates != 0) {
      const std::size_t position = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (SameAt(base + position)) return position;
      // Drops the lowest set bit; going from low to high makes the returned position the leftmost.
      candidates &= candidates - 1;
    }
  }
#endif
  for (; at <= lastStart; ++at) {
    if ((static_cast<unsigned char>(base[at]) | firstOr) == first && SameAt(base + at)) return at;
  }
  return std::string_view::npos;
}

}  // namespace wexo::search
