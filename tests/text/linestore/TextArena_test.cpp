// The text arena: texts keep what was written into them, in chunks whose pages come ahead of the
// writer and in small ones that come page by page; chunks left without text go whole, and only
// those where garbage outweighs text are drained.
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

TEST(TextArena, ChunksWithoutTextGoWholeAndOnlySparseOnesAreDrained) {
  // Chunks of 64 units: four texts of 16 fill one.
  TextArena arena(64, 64);
  std::vector<char16_t*> texts;
  for (int i = 0; i < 16; ++i) texts.push_back(arena.Allocate(16));  // four chunks
  ASSERT_EQ(arena.ChunkCount(), 4u);
  // The first chunk loses every text, the second three of four, the third one of four.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8}) arena.Release(texts[static_cast<std::size_t>(i)], 16);
  EXPECT_EQ(arena.Live(), 8u * 16);
  EXPECT_EQ(arena.Garbage(), 8u * 16);
  std::vector<std::pair<const char16_t*, const char16_t*>> freed;
  EXPECT_EQ(arena.FreeEmptyChunks([&freed](const char16_t* begin, const char16_t* end) { freed.emplace_back(begin, end); }), 1u);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].first, texts[0]);
  EXPECT_EQ(freed[0].second, texts[0] + 64);
  EXPECT_EQ(arena.ChunkCount(), 3u);
  EXPECT_EQ(arena.Garbage(), 4u * 16);
  EXPECT_FALSE(arena.Holds(texts[0]));
  EXPECT_TRUE(arena.Holds(texts[7]));
  // Only the second chunk has more garbage than text; the newest is never drained.
  EXPECT_TRUE(arena.MarkSparseChunks());
  EXPECT_TRUE(arena.InDrainingChunk(texts[7]));
  EXPECT_FALSE(arena.InDrainingChunk(texts[9]));
  EXPECT_FALSE(arena.InDrainingChunk(texts[12]));
  // Its last text moved aside (not behind the latest text, which keeps its room), it goes, and
  // nothing is drained any more.
  char16_t* moved = arena.AllocateAside(16);
  EXPECT_TRUE(arena.Holds(moved));
  std::copy_n(texts[7], 16, moved);
  arena.Release(texts[7], 16);
  EXPECT_EQ(arena.FreeEmptyChunks([](const char16_t*, const char16_t*) {}), 1u);
  EXPECT_FALSE(arena.Draining());
  EXPECT_EQ(arena.Live(), 8u * 16);
}

TEST(TextArena, ALongTextAloneInItsChunkGrowsWithTheChunkAndKeepsItsUnits) {
  TextArena arena(64, 64);
  char16_t* small = arena.Allocate(10);
  // Larger than a chunk: a chunk of its own, where it stands alone.
  const std::size_t length = 300'000;
  char16_t* text = arena.Allocate(length);
  for (std::size_t k = 0; k < length; ++k) text[k] = static_cast<char16_t>(u'a' + k % 26);
  const char16_t* oldBegin = nullptr;
  const char16_t* oldEnd = nullptr;
  EXPECT_EQ(arena.GrowAlone(small, 10, 200, oldBegin, oldEnd), nullptr) << "not the latest text";
  char16_t* grown = arena.GrowAlone(text, length, 4 * length, oldBegin, oldEnd);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(oldBegin, text);
  EXPECT_EQ(oldEnd, text + length);
  bool same = true;
  for (std::size_t k = 0; k < length; ++k) same = same && grown[k] == static_cast<char16_t>(u'a' + k % 26);
  EXPECT_TRUE(same);
  EXPECT_EQ(arena.Reserved(), 64 + 4 * length);
  // The room is behind it now: it grows in place, and it is still the latest text.
  EXPECT_TRUE(arena.Resize(grown, length, 3 * length));
  EXPECT_EQ(arena.Live(), 10 + 3 * length);
  EXPECT_TRUE(arena.Holds(grown + 3 * length - 1));
  EXPECT_EQ(arena.GrowAlone(grown, 3 * length, 2 * length, oldBegin, oldEnd), nullptr) << "room enough already";
  arena.Release(grown, 3 * length);
  EXPECT_EQ(arena.Live(), 10u);
  EXPECT_EQ(arena.Garbage(), 54u) << "only the end of the first chunk, left when the long text came";
}
