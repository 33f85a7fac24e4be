// Locale-aware comparison is called from worker threads: each thread has its own collator.
#include "platform/Collation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace wexo::platform;

TEST(Collation, IgnoresCaseOnlyWhenAsked) {
  EXPECT_EQ(collateIgnoreCase(u"abc", u"ABC"), 0);
  EXPECT_NE(collate(u"abc", u"ABC"), 0);
  EXPECT_LT(collateIgnoreCase(u"apple", u"Banana"), 0);
  EXPECT_GT(collateIgnoreCase(u"b", u"A"), 0);
}

TEST(Collation, ThreadsCompareConcurrently) {
  // Taken once on the main thread instead of being written as a fixed number, so the test demands
  // only that the workers agree with it, whatever sharp s against SS gives.
  const int expected = collateIgnoreCase(u"Stra\u00DFe", u"STRASSE");
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&mismatches, expected] {
      for (int i = 0; i < 2000; ++i) {
        if (collateIgnoreCase(u"Stra\u00DFe", u"STRASSE") != expected || collateIgnoreCase(u"x", u"X") != 0) {
          ++mismatches;
        }
      }
    });
  }
  // Joining first puts every worker's increments before the load below and keeps the captured
  // counter alive while they run.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}
