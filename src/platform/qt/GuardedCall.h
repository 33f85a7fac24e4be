/** @file GuardedCall.h
 *  Calls from a worker thread into the main thread on behalf of one receiver (an editor).
 *  Post queues a call; Call queues it and waits until it has run. Nothing runs once the receiver
 *  has closed the gate, and Block (a halt) or Close (a stop) releases every blocking call still
 *  waiting, which then returns false without having run: so the main thread, while it waits for
 *  a worker to park or to end, can never deadlock with a call that waits for the main thread.
 *
 *  The main thread is the thread that created the first gate (it must run a Qt event loop for
 *  calls to run). A worker runs no Qt code here: it wakes the main loop through an event counter
 *  descriptor, and every hand-over goes through the gate's own mutex. */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace wexo::platform::qt {

class MainThreadGate : public std::enable_shared_from_this<MainThreadGate> {
public:
  /** Creates a gate; on the main thread. */
  [[nodiscard]] static std::shared_ptr<MainThreadGate> Create();
  ~MainThreadGate();
  MainThreadGate(const MainThreadGate&) = delete;
  MainThreadGate& operator=(const MainThreadGate&) = delete;

  // ---- Worker side ---------------------------------------------------------------------------
  /** Queues `call` for the main thread; false when the gate is closed. */
  bool Post(std::function<void()> call);
  /** Runs `call` on the main thread and waits for it; false when it did not run (the gate is
   *  blocked or closed, or became so while the call waited). Called on the main thread, it runs
   *  the call at once unless the gate is blocked or closed. */
  bool Call(std::function<void()> call);

  // ---- Main thread ---------------------------------------------------------------------------
  /** Releases waiting blocking calls and refuses new ones until Unblock; queued calls stay.
   *  With bReleaseRunning, the caller of a call the main thread is running right now is released
   *  as well: for a stop from inside such a call, which then waits for the worker to end. */
  void Block(bool bReleaseRunning = false);
  void Unblock();
  [[nodiscard]] bool Blocked() const;
  /** For good: waiting calls are released and nothing queued or later runs. */
  void Close();
  [[nodiscard]] bool Closed() const;
  /** Runs the calls that are due now (the event loop does this by itself). */
  void RunPending();
  [[nodiscard]] static bool OnMainThread() noexcept;

private:
  MainThreadGate() = default;

  enum class State : std::uint8_t { Waiting, Running, Done, Released };
  struct Pending {
    std::function<void()> Call;
    std::shared_ptr<State> Blocking;  // null for a queued call
  };
  std::shared_ptr<State> FRunningCall;  // the blocking call the main thread runs now

  void Wake();  // under FMutex

  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<Pending> FPending;
  bool FBlocked = false;
  bool FClosed = false;
  bool FWakePosted = false;
};

}  // namespace wexo::platform::qt
