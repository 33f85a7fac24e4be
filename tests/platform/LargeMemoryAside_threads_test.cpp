// Large blocks given back by the helper thread: gone once it has caught up, small ones at once,
// and many handed over from several threads alike.
#include "platform/LargeMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

using namespace wexo::platform;

namespace {

/** Whether every page of the range is still mapped (mincore fails with ENOMEM where one is not). */
bool StillMapped(void* block, std::size_t bytes) {
  std::vector<unsigned char> pages((bytes + 4095) / 4096 + 1);
  errno = 0;
  const int result = ::mincore(block, bytes, pages.data());
  return result == 0 || errno != ENOMEM;
}

}  // namespace

TEST(LargeMemoryAside, BlocksGoBackToTheSystemLargeOnesByTheHelper) {
  // A small block goes at once; a large written one once the helper has caught up.
  for (const std::size_t bytes : {std::size_t{5000}, 3 * kHugePageThreshold + 5}) {
    auto* block = static_cast<unsigned char*>(allocateLarge(bytes, TPageSize::Small));
    std::memset(block, 7, bytes);
    ASSERT_TRUE(StillMapped(block, bytes));
    freeLargeAside(block, bytes);
    if (bytes < kHugePageThreshold) EXPECT_FALSE(StillMapped(block, bytes)) << bytes;
    waitForLargeFreesAside();
    EXPECT_FALSE(StillMapped(block, bytes)) << bytes;
  }
  freeLargeAside(nullptr, 10);
  waitForLargeFreesAside();
}

TEST(LargeMemoryAside, BlocksFromSeveralThreadsAllGo) {
  constexpr std::size_t kBytes = 2 * kHugePageThreshold;
  constexpr int kThreads = 4;
  constexpr int kEach = 6;
  std::vector<void*> blocks(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&blocks, t] {
      for (int k = 0; k < kEach; ++k) {
        void* block = allocateLarge(kBytes);
        static_cast<unsigned char*>(block)[kBytes - 1] = 1;
        blocks[static_cast<std::size_t>(t * kEach + k)] = block;
        freeLargeAside(block, kBytes);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  waitForLargeFreesAside();
  for (void* block : blocks) EXPECT_FALSE(StillMapped(block, kBytes));
}
