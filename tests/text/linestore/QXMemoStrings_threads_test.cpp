// The worker's readers against the main thread's changes: the store's lock for the operations
// that take it, the halting handshake for every other one. Built under ThreadSanitizer too.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>

#include "LineStoreTestHost.h"
#include "text/linestore/WorkerHalt.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

namespace {

/** The worker's pass over random rows, checking between rows. */
void ReadRows(WorkerHalt& halt, TQXMemoStrings& store, std::atomic<long>& reads) {
  std::mt19937 random(11);
  TStyle style;
  style.SetValue(sfCachedValid, true);
  while (halt.EnterRows()) {
    for (int k = 0; k < 64; ++k) {
      const int row = static_cast<int>(random() % 300);
      const std::u16string text = store.GetLineStringFromThread(row);
      int rows = 0;
      const std::u16string line = store.GetUnwrappedLineFromThread(row, rows);
      if (!line.empty() && rows < 1) std::abort();
      const TAttribute& seen = store.GetLineAttributeFromThread(row);
      static_cast<void>(seen.Wrapped());
      static_cast<void>(seen.Hidden());
      if (TAttribute* own = store.GetMutableLineAttributeFromThread(row)) {
        own->SetTempNodeBegin(random() % 2 == 0);
        own->SetSpellCheck(false);
      }
      if (random() % 8 == 0) store.SetLineStyle(row, style);
      reads.fetch_add(1, std::memory_order_relaxed);
      if (!halt.Checkpoint()) return;
    }
    halt.LeaveRows();
    std::this_thread::yield();
  }
}

}  // namespace

TEST(LineStoreThreads, WorkerReadsWhileTheMainThreadChangesRows) {
  LineStoreTestHost host;
  host.wordWrap = true;
  host.visiblePosCount = 21;
  TQXMemoStrings store(&host, TinyStorage());
  for (int i = 0; i < 200; ++i) store.AddQuickLine(u"row with some words to wrap at twenty", false);
  std::atomic<long> reads{0};
  {
    BackgroundWorker worker([&](WorkerHalt& halt) { ReadRows(halt, store, reads); });
    std::mt19937 random(3);
    for (int round = 0; round < 400; ++round) {
      // Locked operations: no halt needed for appending.
      store.Add(u"added");
      store.AddLine(u"line", store.CreateAttribute());
      // Flags and attributes of existing rows, also while the worker runs.
      const int any = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
      store.SetHiddenLine(any, random() % 2 == 0);
      if (TAttribute* own = store.GetMutableLineAttribute(any)) own->SetLinemark(true);
      static_cast<void>(store.GetLineView(any));
      {
        // Everything that replaces, inserts or deletes rows runs with the worker halted.
        const WorkerHalt::Scope halted(worker.Halt());
        const int count = store.Count();
        const int at = static_cast<int>(random() % static_cast<unsigned>(count));
        switch (round % 8) {
          case 0: store.Put(at, u"replaced text of a row"); break;
          case 1: store.InsertAt(at, u"++", 2); break;
          case 2: store.DoDelete(at); break;
          case 3: store.InsertSilent(at, u"inserted"); break;
          case 4: store.DeleteLinesSilent(at, std::min(at + 3, count - 1), true); break;
          case 5: store.PutQuickLine(store.GetWrappedMainLineNumber(at), u"a new logical line that wraps again"); break;
          case 6: static_cast<void>(store.ClearLine(at, true)); break;
          case 7:
            if (round % 64 == 7) {
              store.Clear();
              for (int i = 0; i < 50; ++i) store.AddQuickLine(u"refilled row", false);
            } else {
              store.PrepareLines(at, 3);
            }
            break;
        }
      }
      if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The worker is joined here; nothing it read was freed while it ran.
  }
  EXPECT_GT(reads.load(), 0);
}

TEST(LineStoreThreads, ChangeHandlersMayHaltTheWorker) {
  LineStoreTestHost host;
  TQXMemoStrings store(&host, TinyStorage());
  for (int i = 0; i < 20; ++i) store.DoAdd(u"row");
  std::atomic<long> reads{0};
  BackgroundWorker worker([&](WorkerHalt& halt) { ReadRows(halt, store, reads); });
  // A handler that waits for the worker would deadlock if the store raised its events while
  // holding the lock the worker's readers wait for.
  store.SetOnChange([&](TObject*) { const WorkerHalt::Scope halted(worker.Halt()); });
  auto adding = std::async(std::launch::async, [&] {
    for (int i = 0; i < 300; ++i) store.Add(u"x");
  });
  ASSERT_EQ(adding.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  adding.get();
  store.SetOnChange(nullptr);
  EXPECT_EQ(store.Count(), 320);
}
