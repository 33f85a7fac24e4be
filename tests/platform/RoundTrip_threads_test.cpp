// Loads on several threads ask for a code page's round-trip profile at once: it is probed once
// and every thread counts with the same table.
#include "platform/RoundTrip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Codec.h"

using namespace wexo::platform;

TEST(RoundTripThreads, FirstUseFromManyThreadsProbesOnce) {
  const int codePages[] = {932, 950, 51932, 50220, 1252};
  std::vector<const RoundTripProfile*> seen(8 * std::size(codePages));
  std::atomic<int> wrongCounts{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < std::size(codePages); ++k) {
        const int codePage = codePages[(k + t) % std::size(codePages)];
        seen[t * std::size(codePages) + (k + t) % std::size(codePages)] = &roundTripProfile(codePage);
        std::size_t changed = 0;
        (void)decodeBytes(932, "\x87\x90 \x81\xE0", nullptr, &changed);
        if (changed != 2) ++wrongCounts;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrongCounts.load(), 0);
  for (std::size_t t = 1; t < 8; ++t) {
    for (std::size_t k = 0; k < std::size(codePages); ++k) {
      EXPECT_EQ(seen[t * std::size(codePages) + k], seen[k]) << codePages[k];
    }
  }
  EXPECT_EQ(seen[0]->ChangingSequences, 398u);
}
