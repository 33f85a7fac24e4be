// The halting handshake: a halt returns only when the worker holds no row, halts nest, a stop
// wakes a parked worker, and destruction joins.
#include "text/linestore/WorkerHalt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

using namespace wexo;

TEST(WorkerHalt, HaltWaitsUntilTheWorkerHoldsNoRow) {
  std::atomic<bool> holding{false};
  std::atomic<long> rows{0};
  BackgroundWorker worker([&](WorkerHalt& halt) {
    while (halt.EnterRows()) {
      for (int k = 0; k < 100; ++k) {
        holding = true;
        std::this_thread::sleep_for(std::chrono::microseconds(20));  // a row takes a while
        ++rows;
        holding = false;
        if (!halt.Checkpoint()) return;
      }
      halt.LeaveRows();
    }
  });
  while (rows.load() == 0) std::this_thread::yield();
  for (int round = 0; round < 50; ++round) {
    worker.Halt().Halt();
    EXPECT_FALSE(holding.load());
    const long before = rows.load();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(rows.load(), before);  // parked: no row is read while halted
    worker.Halt().Release();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

TEST(WorkerHalt, HaltsNest) {
  std::atomic<long> rows{0};
  BackgroundWorker worker([&](WorkerHalt& halt) {
    while (halt.EnterRows()) {
      ++rows;
      if (!halt.Checkpoint()) return;
      halt.LeaveRows();
    }
  });
  WorkerHalt& halt = worker.Halt();
  halt.Halt();
  halt.Halt();
  halt.Release();
  EXPECT_TRUE(halt.Halted());
  const long before = rows.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(rows.load(), before);
  halt.Release();
  EXPECT_FALSE(halt.Halted());
  halt.Release();  // an unmatched release changes nothing
  EXPECT_FALSE(halt.Halted());
}

TEST(WorkerHalt, StopWakesAParkedOrWaitingWorker) {
  std::atomic<bool> ended{false};
  {
    BackgroundWorker worker([&](WorkerHalt& halt) {
      while (halt.WaitForWork(std::chrono::hours(1))) {
      }
      ended = true;
    });
    worker.Halt().Notify();
  }  // destruction stops and joins
  EXPECT_TRUE(ended.load());

  ended = false;
  {
    BackgroundWorker worker([&](WorkerHalt& halt) {
      while (halt.EnterRows()) {
        if (!halt.Checkpoint()) break;
        halt.LeaveRows();
      }
      ended = true;
    });
    worker.Halt().Halt();  // parked; never released
    worker.Stop();
    EXPECT_TRUE(ended.load());
  }
}

TEST(WorkerHalt, AWorkerThatThrowsDoesNotBlockHalts) {
  BackgroundWorker worker([](WorkerHalt& halt) {
    if (halt.EnterRows()) throw std::runtime_error("scan failed");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  worker.Halt().Halt();  // returns: the worker left its rows when it ended
  worker.Halt().Release();
}

TEST(WorkerHalt, HaltsOfAWorkerWaitingForWorkWakeNothing) {
  // The window halts the worker around every typed key: a worker that only waits for work must
  // not be woken each time, while one parked by a halt is woken by its release.
  std::atomic<int> waits{0};
  std::atomic<long> rows{0};
  BackgroundWorker worker([&](WorkerHalt& halt) {
    while (true) {
      ++waits;
      if (!halt.WaitForWork(std::chrono::hours(1))) return;
      if (!halt.EnterRows()) return;
      ++rows;
      if (!halt.Checkpoint()) return;
      halt.LeaveRows();
    }
  });
  WorkerHalt& halt = worker.Halt();
  while (waits.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // inside WaitForWork
  const std::uint64_t before = halt.Wakes();
  for (int k = 0; k < 100; ++k) {
    halt.Halt();
    halt.Release();
  }
  EXPECT_EQ(halt.Wakes(), before);
  EXPECT_EQ(waits.load(), 1);

  // Work arrives while the window holds a halt: the worker parks, and the release lets it go on.
  halt.Halt();
  halt.Notify();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(rows.load(), 0);
  halt.Release();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (rows.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(rows.load(), 1);
}
