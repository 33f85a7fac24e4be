// The byte search under the folder search's fast path, against a plain search of every position.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/search/files/ByteFinder.h"

namespace wexo::search {
namespace {

// Tries each start from `from` upwards and returns the first that fits, or npos. A `from` past the
// end never enters the loop.
std::size_t referenceFind(const std::string& hay, const std::string& needle, std::size_t from, bool ignoreCase) {
  // Sets bit 0x20 for A to Z only, so "@" and "`", which differ in just that bit, stay different.
  auto fold = [&](char c) { return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
  for (std::size_t at = from; at + needle.size() <= hay.size(); ++at) {
    std::size_t k = 0;
    while (k < needle.size() && fold(hay[at + k]) == fold(needle[k])) ++k;
    if (k == needle.size()) return at;
  }
  return std::string::npos;
}

TEST(ByteFinderTest, AgreesWithAPlainSearchEverywhere) {
  std::mt19937 random(7);
  // Puts the neighbours of the letter ranges beside the letters, and the two UTF-8 bytes of "é"
  // for values above 0x7F.
  const std::string alphabet = "aAbB@`[{ \n\xC3\xA9";
  for (int round = 0; round < 400; ++round) {
    // From 0 to 89 bytes, against needles of 1 to 5, so the needle can be longer than the text.
    std::string hay(random() % 90, ' ');
    for (char& c : hay) c = alphabet[random() % alphabet.size()];
    std::string needle(1 + random() % 5, ' ');
    for (char& c : needle) c = alphabet[random() % alphabet.size()];
    const bool ignoreCase = (round & 1) != 0;
    const TByteFinder finder(needle, ignoreCase);
    // Goes one past the end, where both searches must answer npos.
    for (std::size_t from = 0; from <= hay.size() + 1; ++from) {
      ASSERT_EQ(finder.Find(hay, from), referenceFind(hay, needle, from, ignoreCase))
          << "round " << round << " from " << from;
    }
  }
}

TEST(ByteFinderTest, LetterCaseOnlyForLetters) {
  const TByteFinder finder("a@", true);
  EXPECT_EQ(finder.Find("xx`@ A@", 0), 5U);  // "`" is not "@"'s other case, nor "A" "a"'s only
  EXPECT_EQ(finder.Find(std::string(40, 'a') + "A@", 0), 40U);
  EXPECT_EQ(TByteFinder("A@", false).Find(std::string(40, 'a') + "A@", 0), 40U);
}

}  // namespace
}  // namespace wexo::search
