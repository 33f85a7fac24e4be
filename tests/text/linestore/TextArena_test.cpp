// The text arena: texts keep what was written into them, in chunks whose pages come ahead of the
// writer and in small ones that come page by page.
#include "text/linestore/QXMemoStringsRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace wexo::linestore;

TEST(TextArena, TextsKeepTheirUnitsInLargeAndSmallChunks) {
  struct Case {
    std::size_t firstChunk;
    std::size_t maxChunk;
  };
  // Chunks of 4 MB and more get their pages a step ahead; the small ones fault them in.
  const Case cases[] = {{std::size_t{2} << 20, std::size_t{4} << 20}, {4096, 16384}};
  // Short texts, texts longer than a populating step (512 K units), and one larger than a chunk.
  const std::size_t lengths[] = {1, 7, 40, 4095, 600'000, 3, 1'200'000, 17, 4'500'000, 64};
  for (const Case& c : cases) {
    TextArena arena(c.firstChunk, c.maxChunk);
    std::vector<std::pair<char16_t*, std::size_t>> texts;
    std::size_t total = 0;
    for (int round = 0; round < 2; ++round) {
      for (const std::size_t length : lengths) {
        char16_t* text = arena.Allocate(length);
        std::fill_n(text, length, static_cast<char16_t>(texts.size() + 1));
        // Marks a stride apart and at the end tell one text's units from another's.
        for (std::size_t k = 0; k < length; k += 97) text[k] = static_cast<char16_t>(0x4000 + k % 0x1000);
        text[length - 1] = u'\uFFFE';
        texts.emplace_back(text, length);
        total += length;
      }
    }
    EXPECT_EQ(arena.Live(), total);
    for (std::size_t t = 0; t < texts.size(); ++t) {
      const auto [text, length] = texts[t];
      ASSERT_TRUE(arena.Holds(text));
      bool same = text[length - 1] == u'\uFFFE';
      for (std::size_t k = 0; k + 1 < length; k += 97) {
        same = same && text[k] == static_cast<char16_t>(0x4000 + k % 0x1000);
        same = same && (k + 2 >= length || text[k + 1] == static_cast<char16_t>(t + 1));
      }
      EXPECT_TRUE(same) << "text " << t << " of " << length << " units, first chunk " << c.firstChunk;
    }
  }
}
