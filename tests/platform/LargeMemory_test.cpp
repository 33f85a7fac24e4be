// Large blocks: zero-filled, writable to their last byte, given back whole.
#include "platform/LargeMemory.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

using namespace wexo::platform;

TEST(LargeMemory, BlocksAreZeroedAndWritable) {
  // Blocks with their pages put in place at once (written) behave the same.
  for (const bool written : {false, true}) {
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{5000}, kHugePageThreshold + 123}) {
      auto* block = static_cast<unsigned char*>(written ? allocateLargeWritten(bytes) : allocateLarge(bytes));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block[0], 0);
      EXPECT_EQ(block[bytes - 1], 0);
      block[0] = 1;
      block[bytes - 1] = 2;
      if (bytes >= kHugePageThreshold) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2u << 20), 0u);
      }
      freeLarge(block, bytes);
    }
  }
  // Blocks of ordinary pages, or of the pages this machine touches first for less, of any size,
  // alike.
  for (const auto& [bytes, pages] : std::vector<std::pair<std::size_t, TPageSize>>{
           {1, TPageSize::Small}, {kHugePageThreshold + 123, TPageSize::Small}, {3 * kHugePageThreshold, TPageSize::Small},
           {1, TPageSize::Cheapest}, {3 * kHugePageThreshold + 5, TPageSize::Cheapest}}) {
    auto* block = static_cast<unsigned char*>(allocateLarge(bytes, pages));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes / 2], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[0] = 1;
    block[bytes - 1] = 2;
    freeLarge(block, bytes);
  }
  freeLarge(nullptr, 10);
}

TEST(LargeMemory, PlannedFailureThrowsUntilLifted) {
  failLargeAllocationsAfter(1);
  void* first = allocateLarge(100);
  EXPECT_THROW(static_cast<void>(allocateLarge(100)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(allocateLargeWritten(kHugePageThreshold + 1)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(allocateLarge(100)), std::bad_alloc);
  failLargeAllocationsAfter(-1);
  void* later = allocateLarge(100);
  freeLarge(first, 100);
  freeLarge(later, 100);
}

TEST(LargeMemory, PopulatingInParallelKeepsWhatTheBlockHolds) {
  // A heap block, as an undo text's buffer is, and a block from the system; both unaligned at
  // their ends, large enough for the threads to share the work.
  constexpr std::size_t kBytes = (std::size_t{80} << 20) + 4097;
  auto heap = std::make_unique<unsigned char[]>(kBytes);
  auto* large = static_cast<unsigned char*>(allocateLarge(kBytes));
  for (unsigned char* block : {heap.get(), large}) {
    for (std::size_t i = 0; i < kBytes; i += 4093) block[i] = static_cast<unsigned char>(i % 251 + 1);
    populateInParallel(block + 3, kBytes - 3);
    bool same = true;
    for (std::size_t i = 0; i < kBytes; ++i) same = same && block[i] == (i % 4093 == 0 ? i % 251 + 1 : (block == large ? 0 : block[i]));
    EXPECT_TRUE(same);
  }
  populateInParallel(nullptr, kBytes);
  populateInParallel(large, 10);
  freeLarge(large, kBytes);
}

TEST(LargeMemory, PopulatingPagesKeepsWhatTheBlockHolds) {
  // Stretches that begin and end inside pages, a stretch of one byte, and none.
  constexpr std::size_t kBytes = (std::size_t{6} << 20) + 4097;
  auto* block = static_cast<unsigned char*>(allocateLarge(kBytes, TPageSize::Small));
  for (std::size_t i = 0; i < kBytes; i += 4093) block[i] = static_cast<unsigned char>(i % 251 + 1);
  const std::pair<std::size_t, std::size_t> stretches[] = {{3, 1 << 20}, {(1 << 20) + 3, 1}, {5000, 0}, {2 << 20, kBytes - (2 << 20)}};
  for (const auto& [from, bytes] : stretches) populatePages(block + from, bytes);
  populatePages(nullptr, 100);
  bool same = true;
  for (std::size_t i = 0; i < kBytes; ++i) same = same && block[i] == (i % 4093 == 0 ? i % 251 + 1 : 0);
  EXPECT_TRUE(same);
  freeLarge(block, kBytes);
}

TEST(LargeMemory, GrownBlocksKeepTheirBytesAndTheNewPartIsZero) {
  // Ordinary pages and huge ones; a failed growth leaves the block as it was.
  for (const auto& [bytes, pages] :
       std::vector<std::pair<std::size_t, TPageSize>>{{5000, TPageSize::Small}, {kHugePageThreshold + 123, TPageSize::Huge}}) {
    auto* block = static_cast<unsigned char*>(allocateLarge(bytes, pages));
    for (std::size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>(i % 251 + 1);
    failLargeAllocationsAfter(0);
    EXPECT_THROW(static_cast<void>(growLarge(block, bytes, 3 * bytes)), std::bad_alloc);
    failLargeAllocationsAfter(-1);
    EXPECT_EQ(block[bytes - 1], static_cast<unsigned char>((bytes - 1) % 251 + 1));
    auto* grown = static_cast<unsigned char*>(growLarge(block, bytes, 3 * bytes));
    ASSERT_NE(grown, nullptr);
    bool same = true;
    for (std::size_t i = 0; i < bytes; ++i) same = same && grown[i] == static_cast<unsigned char>(i % 251 + 1);
    EXPECT_TRUE(same);
    EXPECT_EQ(grown[3 * bytes - 1], 0);
    grown[3 * bytes - 1] = 7;
    freeLarge(grown, 3 * bytes);
  }
}
