/** @file TextHash.cpp
 *  Four independent lanes take a 64-bit word each in turn, so the multiplications of one word
 *  overlap those of the next three. Every step is one-to-one in the lane (for a given word) and in
 *  the word (for a given lane), and so is the folding of the lanes: texts of one length that
 *  differ in a single word always hash differently. */
#include "text/strings/TextHash.h"

#include <bit>
#include <cstring>

namespace wexo {

namespace {

// Odd, so that multiplying by them loses no bit; their bits are spread evenly.
constexpr std::uint64_t kHashStep = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kHashSpread = 0xC2B2AE3D27D4EB4Full;

constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(char16_t);

inline std::uint64_t HashRound(std::uint64_t lane, std::uint64_t word) noexcept {
  return std::rotl(lane + word * kHashStep, 31) * kHashSpread;
}

inline std::uint64_t LoadHashWord(const unsigned char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Every bit of the result depends on every bit of `value`.
inline std::uint64_t HashAvalanche(std::uint64_t value) noexcept {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ull;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBull;
  value ^= value >> 31;
  return value;
}

}  // namespace

std::uint64_t HashUnits(const char16_t* text, std::size_t count) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t words = count / kUnitsPerWord;
  // Different starts, so that equal words in different lanes do not give equal lanes.
  std::uint64_t lane0 = 0x243F6A8885A308D3ull;
  std::uint64_t lane1 = 0x13198A2E03707344ull;
  std::uint64_t lane2 = 0xA4093822299F31D0ull;
  std::uint64_t lane3 = 0x082EFA98EC4E6C89ull;
  std::size_t word = 0;
  for (; word + 4 <= words; word += 4) {
    const unsigned char* at = bytes + word * sizeof(std::uint64_t);
    lane0 = HashRound(lane0, LoadHashWord(at));
    lane1 = HashRound(lane1, LoadHashWord(at + 8));
    lane2 = HashRound(lane2, LoadHashWord(at + 16));
    lane3 = HashRound(lane3, LoadHashWord(at + 24));
  }
  // At most three whole words are left, then at most three units.
  const unsigned char* at = bytes + word * sizeof(std::uint64_t);
  if (word < words) lane0 = HashRound(lane0, LoadHashWord(at));
  if (word + 1 < words) lane1 = HashRound(lane1, LoadHashWord(at + 8));
  if (word + 2 < words) lane2 = HashRound(lane2, LoadHashWord(at + 16));
  const std::size_t restUnits = count % kUnitsPerWord;
  if (restUnits != 0) {
    // Zeros stand for the missing units; the length told to the final mix tells them from real ones.
    std::uint64_t rest = 0;
    std::memcpy(&rest, bytes + words * sizeof(std::uint64_t), restUnits * sizeof(char16_t));
    lane3 = HashRound(lane3, rest);
  }
  std::uint64_t hash = HashRound(lane0, lane1);
  hash = HashRound(hash, lane2);
  hash = HashRound(hash, lane3);
  return HashAvalanche(hash + count * kHashSpread);
}

std::size_t SampleDigest(const char16_t* text, std::size_t count) noexcept {
  std::size_t digest = count;
  const auto mix = [&digest](char16_t c) { digest = digest * 1099511628211u ^ c; };
  const std::size_t edge = count < 64 ? count : 64;
  for (std::size_t i = 0; i < edge; ++i) mix(text[i]);
  for (std::size_t i = count - edge; i < count; ++i) mix(text[i]);
  if (count > 128) {
    const std::size_t step = count / 64;
    for (std::size_t i = 0; i < count; i += step) mix(text[i]);
  }
  return digest;
}

}  // namespace wexo
