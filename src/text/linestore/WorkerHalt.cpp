/** @file WorkerHalt.cpp */
#include "text/linestore/WorkerHalt.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace wexo {

namespace {

/** How long a halt watches a busy worker before it sleeps: a worker reaches its next checkpoint
 *  within a row, and being woken after it costs a key tens of microseconds. */
constexpr auto kHaltSpin = std::chrono::microseconds(50);

inline void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

void WorkerHalt::Halt() {
  {
    const std::lock_guard lock(FMutex);
    // No wake: a worker holding rows sees the depth at its next checkpoint, and no parked or
    // waiting worker has anything to do with a halt. Waking one costs the window a system call
    // on every key.
    FHaltDepth.fetch_add(1, std::memory_order_acq_rel);
    if (!FBusy.load(std::memory_order_relaxed)) return;
  }
  const auto until = std::chrono::steady_clock::now() + kHaltSpin;
  do {
    for (int i = 0; i < 64; ++i) {
      if (!FBusy.load(std::memory_order_acquire)) return;
      pause();
    }
  } while (std::chrono::steady_clock::now() < until);
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return !FBusy.load(std::memory_order_relaxed); });
}

void WorkerHalt::Release() {
  bool wake = false;
  {
    const std::lock_guard lock(FMutex);
    if (FHaltDepth.load(std::memory_order_relaxed) > 0) FHaltDepth.fetch_sub(1, std::memory_order_acq_rel);
    // Only a worker parked by a halt waits for its end; one waiting for work sleeps on.
    wake = FHaltDepth.load(std::memory_order_relaxed) == 0 && FParkedByHalt > 0;
  }
  if (wake) Wake();
}

void WorkerHalt::Wake() {
  FWakes.fetch_add(1, std::memory_order_relaxed);
  FChanged.notify_all();
}

void WorkerHalt::RequestStop() {
  {
    const std::lock_guard lock(FMutex);
    FStop.store(true, std::memory_order_release);
  }
  Wake();
}

bool WorkerHalt::EnterRows() {
  std::unique_lock lock(FMutex);
  ParkWhileHalted(lock);
  if (FStop.load(std::memory_order_relaxed)) return false;
  FBusy.store(true, std::memory_order_relaxed);
  return true;
}

void WorkerHalt::ParkWhileHalted(std::unique_lock<std::mutex>& lock) {
  ++FParkedByHalt;
  FChanged.wait(lock, [this] { return FStop.load(std::memory_order_relaxed) || FHaltDepth.load(std::memory_order_relaxed) == 0; });
  --FParkedByHalt;
}

bool WorkerHalt::Checkpoint() {
  if (FHaltDepth.load(std::memory_order_acquire) == 0 && !FStop.load(std::memory_order_acquire)) return true;
  std::unique_lock lock(FMutex);
  FBusy.store(false, std::memory_order_release);
  Wake();
  ParkWhileHalted(lock);
  if (FStop.load(std::memory_order_relaxed)) return false;
  FBusy.store(true, std::memory_order_relaxed);
  return true;
}

void WorkerHalt::LeaveRows() {
  {
    const std::lock_guard lock(FMutex);
    FBusy.store(false, std::memory_order_release);
  }
  Wake();
}

bool WorkerHalt::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(FMutex);
  FBusy.store(false, std::memory_order_release);
  Wake();
  FChanged.wait_for(lock, timeout, [this] { return FStop.load(std::memory_order_relaxed) || FNotified; });
  FNotified = false;
  return !FStop.load(std::memory_order_relaxed);
}

void WorkerHalt::Notify() {
  {
    const std::lock_guard lock(FMutex);
    FNotified = true;
  }
  Wake();
}

BackgroundWorker::BackgroundWorker(std::function<void(WorkerHalt&)> body)
    : FThread([this, work = std::move(body)] {
        try {
          work(FHalt);
        } catch (...) {
          // Background work never takes the program down; the editor notices the worker ended.
        }
        FHalt.LeaveRows();
      }) {}

BackgroundWorker::~BackgroundWorker() { Stop(); }

void BackgroundWorker::Stop() {
  FHalt.RequestStop();
  if (FThread.joinable()) FThread.join();
}

}  // namespace wexo
