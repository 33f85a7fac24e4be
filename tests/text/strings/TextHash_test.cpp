// The text hash: equal texts agree wherever they lie, and small changes of every kind show.
#include "text/strings/TextHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

using namespace wexo;

namespace {

// Text of varied units, surrogates and units with only high bits among them.
std::u16string variedText(std::size_t length, std::uint32_t seed) {
  std::u16string text(length, u'\0');
  std::uint32_t state = seed;
  for (char16_t& unit : text) {
    state = state * 1664525u + 1013904223u;
    unit = static_cast<char16_t>(state >> 16);
  }
  return text;
}

// A copy in a buffer of exactly its size, `shift` units into it, so reading past the end shows.
std::uint64_t hashOfCopy(const std::u16string& text, std::size_t shift) {
  const auto buffer = std::make_unique<char16_t[]>(text.size() + shift);
  std::copy(text.begin(), text.end(), buffer.get() + shift);
  return HashUnits(buffer.get() + shift, text.size());
}

}  // namespace

TEST(TextHash, EqualTextsHashEqualAtAnyAddress) {
  for (const std::size_t length : {0, 1, 3, 4, 5, 15, 16, 17, 31, 33, 64, 1001}) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const std::u16string text = variedText(length, 7);
    const std::uint64_t expected = HashUnits(text.data(), text.size());
    for (std::size_t shift = 0; shift < 4; ++shift) EXPECT_EQ(hashOfCopy(text, shift), expected) << "shift " << shift;
  }
  EXPECT_EQ(HashUnits(nullptr, 0), HashUnits(u"", 0));
}

TEST(TextHash, EverySingleChangedUnitGivesADistinctHash) {
  // All texts of lengths 0..100 and every text with one unit changed at any place, in three ways
  // (lowest bit, highest bit, to zero): no two hashes agree.
  std::unordered_map<std::uint64_t, std::string> seen;
  const auto record = [&seen](const std::u16string& text, const std::string& what) {
    const auto [at, added] = seen.emplace(HashUnits(text.data(), text.size()), what);
    EXPECT_TRUE(added) << what << " hashes like " << at->second;
  };
  for (std::size_t length = 0; length <= 100; ++length) {
    const std::u16string text = variedText(length, static_cast<std::uint32_t>(length));
    record(text, "length " + std::to_string(length));
    for (std::size_t position = 0; position < length; ++position) {
      const char16_t original = text[position];
      const char16_t changes[] = {static_cast<char16_t>(original ^ 1u), static_cast<char16_t>(original ^ 0x8000u),
                                  original == 0 ? u'\x20' : u'\0'};
      for (const char16_t changed : changes) {
        std::u16string copy = text;
        copy[position] = changed;
        record(copy, "length " + std::to_string(length) + ", unit " + std::to_string(position) + " as " +
                         std::to_string(static_cast<unsigned>(changed)));
      }
    }
  }
}

TEST(TextHash, SwappedUnitsChangeIt) {
  struct Case {
    std::size_t length;
    std::size_t first;
    std::size_t second;
  };
  const Case cases[] = {
      {2, 0, 1},    {8, 3, 4},    {16, 0, 15},    // in one word, in two lanes
      {37, 1, 17},  {64, 5, 21},  {1000, 2, 998},  // in two rounds of one lane
      {100, 98, 99}, {39, 37, 38}, {39, 2, 38},   // in the words and the units after the last round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", " << c.first << " and " << c.second);
    const std::u16string text = variedText(c.length, 3);
    ASSERT_NE(text[c.first], text[c.second]);
    std::u16string swapped = text;
    std::swap(swapped[c.first], swapped[c.second]);
    EXPECT_NE(HashUnits(swapped.data(), swapped.size()), HashUnits(text.data(), text.size()));
  }
  // Whole words trading places: between two lanes, and between two rounds of one lane.
  const std::u16string text = variedText(64, 11);
  for (const std::size_t other : {4, 16}) {
    std::u16string traded = text;
    std::swap_ranges(traded.begin(), traded.begin() + 4, traded.begin() + static_cast<std::ptrdiff_t>(other));
    EXPECT_NE(HashUnits(traded.data(), traded.size()), HashUnits(text.data(), text.size())) << "word at " << other;
  }
}

TEST(TextHash, TrailingZeroUnitsCount) {
  for (const std::size_t length : {0, 1, 4, 13, 16, 40}) {
    std::u16string text = variedText(length, 5);
    std::unordered_map<std::uint64_t, std::size_t> seen;
    for (std::size_t zeros = 0; zeros <= 9; ++zeros) {
      const auto [at, added] = seen.emplace(HashUnits(text.data(), text.size()), zeros);
      EXPECT_TRUE(added) << "length " << length << " with " << zeros << " zeros hashes like " << at->second;
      text.push_back(u'\0');
    }
  }
}
