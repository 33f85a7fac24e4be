// Large blocks: zero-filled, writable to their last byte, given back whole.
#include "platform/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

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
