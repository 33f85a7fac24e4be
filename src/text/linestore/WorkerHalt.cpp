/** @file WorkerHalt.cpp */
#include "text/linestore/WorkerHalt.h"

namespace wexo {

void WorkerHalt::Halt() {
  std::unique_lock lock(FMutex);
  FHaltDepth.fetch_add(1, std::memory_order_acq_rel);
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return !FBusy; });
}

void WorkerHalt::Release() {
  {
    const std::lock_guard lock(FMutex);
    if (FHaltDepth.load(std::memory_order_relaxed) > 0) FHaltDepth.fetch_sub(1, std::memory_order_acq_rel);
  }
  FChanged.notify_all();
}

void WorkerHalt::RequestStop() {
  {
    const std::lock_guard lock(FMutex);
    FStop.store(true, std::memory_order_release);
  }
  FChanged.notify_all();
}

bool WorkerHalt::EnterRows() {
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return FStop.load(std::memory_order_relaxed) || FHaltDepth.load(std::memory_order_relaxed) == 0; });
  if (FStop.load(std::memory_order_relaxed)) return false;
  FBusy = true;
  return true;
}

bool WorkerHalt::Checkpoint() {
  if (FHaltDepth.load(std::memory_order_acquire) == 0 && !FStop.load(std::memory_order_acquire)) return true;
  std::unique_lock lock(FMutex);
  FBusy = false;
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return FStop.load(std::memory_order_relaxed) || FHaltDepth.load(std::memory_order_relaxed) == 0; });
  if (FStop.load(std::memory_order_relaxed)) return false;
  FBusy = true;
  return true;
}

void WorkerHalt::LeaveRows() {
  {
    const std::lock_guard lock(FMutex);
    FBusy = false;
  }
  FChanged.notify_all();
}

bool WorkerHalt::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(FMutex);
  FBusy = false;
  FChanged.notify_all();
  FChanged.wait_for(lock, timeout, [this] { return FStop.load(std::memory_order_relaxed) || FNotified; });
  FNotified = false;
  return !FStop.load(std::memory_order_relaxed);
}

void WorkerHalt::Notify() {
  {
    const std::lock_guard lock(FMutex);
    FNotified = true;
  }
  FChanged.notify_all();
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
