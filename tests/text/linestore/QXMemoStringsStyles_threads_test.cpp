// The worker storing lexer states (and so filling and sweeping the state table) while the main
// thread reads states, clears valid bits and appends rows. Built under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>

#include "LineStoreTestHost.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/WorkerHalt.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

TEST(LineStyleThreads, WorkerStoresStatesWhileTheMainThreadReadsAndClears) {
  TLineStoreTuning tuning = TinyStorage();
  tuning.MaxStoredStyles = 8;  // the worker sweeps the table again and again
  LineStoreTestHost host;  // a store with an editor locks its appends against the worker
  TQXMemoStrings store(&host, tuning);
  for (int i = 0; i < 100; ++i) store.DoAdd(u"row");
  std::atomic<long> stored{0};
  {
    BackgroundWorker worker([&](WorkerHalt& halt) {
      std::mt19937 random(1);
      while (halt.EnterRows()) {
        for (int k = 0; k < 64; ++k) {
          TStyle style = StartOfDocumentStyle();
          style.Properties.Brace1Level = static_cast<std::int8_t>(random() % 40);
          style.SetCachedValid(true);
          store.SetLineStyle(static_cast<int>(random() % 100), style);
          stored.fetch_add(1, std::memory_order_relaxed);
          if (!halt.Checkpoint()) return;
        }
        halt.LeaveRows();
      }
    });
    std::mt19937 random(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int round = 0; round < 2000 || (stored.load() < 20000 && std::chrono::steady_clock::now() < deadline);
         ++round) {
      const int row = static_cast<int>(random() % 100);
      bool valid = false;
      const TStyle style = store.GetLineStyle(row, valid);
      // A state read is always one that was stored whole.
      ASSERT_EQ(style.Properties.Brace2Level, 0);
      ASSERT_LT(style.Properties.Brace1Level, 40);
      if (round % 7 == 0) store.ClearLineStylesFrom(row);
      if (round % 100 == 0) store.Add(u"appended");
    }
  }
  EXPECT_GE(stored.load(), 20000);
}
