/** @file WorkerHalt.h
 *  The halting handshake between the main thread and a background worker that reads rows of a
 *  line store. The main thread asks the worker to halt and waits, without time-out, until the
 *  worker acknowledges that it holds no row (no text, no attribute object); only then does it
 *  insert, delete, replace or re-wrap rows. The worker checks between rows and parks on a
 *  condition variable while halted. BackgroundWorker owns the thread and joins it when it is
 *  destroyed, so nothing the worker may read is freed while it runs.
 *
 *  Rules for the worker: call EnterRows before touching rows, Checkpoint between rows and
 *  LeaveRows when done; never wait for the main thread (a synchronous call into it) between
 *  EnterRows and LeaveRows, and never halt while holding the store's lock. */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace wexo {

class WorkerHalt {
public:
  WorkerHalt() = default;
  WorkerHalt(const WorkerHalt&) = delete;
  WorkerHalt& operator=(const WorkerHalt&) = delete;

  // ---- Main thread -------------------------------------------------------------------------
  /** Asks the worker to halt and returns once it holds no row. Halts nest: the worker stays
   *  parked until every Halt has its Release. */
  void Halt();
  void Release();
  [[nodiscard]] bool Halted() const noexcept { return FHaltDepth.load(std::memory_order_acquire) > 0; }
  /** Asks the worker to end: parked or waiting, it wakes and its next call returns false. */
  void RequestStop();

  // ---- Worker ------------------------------------------------------------------------------
  /** Before reading rows: waits while halted; false when the worker must end. */
  [[nodiscard]] bool EnterRows();
  /** Between rows: while a halt is asked for, acknowledges it (holding no row) and parks until
   *  released; false when the worker must end (it then holds no row either). */
  [[nodiscard]] bool Checkpoint();
  /** Done with the rows for now. */
  void LeaveRows();
  /** Waits, holding no row, until Notify, a stop, or `timeout`; false when the worker must end. */
  [[nodiscard]] bool WaitForWork(std::chrono::milliseconds timeout);
  /** Wakes a worker that waits for work. */
  void Notify();
  [[nodiscard]] bool StopRequested() const noexcept { return FStop.load(std::memory_order_acquire); }
  /** Wake-ups sent to the condition so far (for tests: a halt and its release of a worker that
   *  waits for work send none). */
  [[nodiscard]] std::uint64_t Wakes() const noexcept { return FWakes.load(std::memory_order_relaxed); }

  /** RAII halt for the main thread. */
  class Scope {
  public:
    explicit Scope(WorkerHalt& halt) : FHalt(halt) { FHalt.Halt(); }
    ~Scope() { FHalt.Release(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    WorkerHalt& FHalt;
  };

private:
  void Wake();
  /** Waits, the mutex held by lock, until no halt is asked for or a stop is. */
  void ParkWhileHalted(std::unique_lock<std::mutex>& lock);

  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::atomic<int> FHaltDepth{0};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FBusy{false};  // the worker holds rows (written under the mutex)
  bool FNotified = false; // work arrived while nobody waited
  int FParkedByHalt = 0;  // workers waiting for the halts to end
  std::atomic<std::uint64_t> FWakes{0};
};

/** A worker thread with its halt; destruction asks it to stop and joins it. */
class BackgroundWorker {
public:
  explicit BackgroundWorker(std::function<void(WorkerHalt&)> body);
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  [[nodiscard]] WorkerHalt& Halt() noexcept { return FHalt; }
  /** Asks the worker to stop and waits until it has ended. */
  void Stop();

private:
  WorkerHalt FHalt;
  std::thread FThread;
};

}  // namespace wexo
