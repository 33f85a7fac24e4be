/** @file Timer.h
 *  The editor's timers: an interval, an enabled switch and a tick handler, over QTimer. Tests
 *  install a ManualTimerClock; timers switched on while one is installed wait for its Advance
 *  instead of real time, so intervals are checked without waiting. Main thread only. */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace wexo::platform::qt {

class ManualTimerClock;

class TTimer {
public:
  explicit TTimer(int interval = 1000, std::function<void()> onTimer = {});
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  /** Switching on (re)starts the interval; a timer with interval 0 or no handler never ticks. */
  void SetEnabled(bool Value);
  [[nodiscard]] int Interval() const noexcept { return FInterval; }
  /** A negative interval counts as 0; a running timer starts its interval again. */
  void SetInterval(int Value);
  void SetOnTimer(std::function<void()> handler) { FOnTimer = std::move(handler); }
  [[nodiscard]] bool Running() const noexcept { return FEnabled && FInterval > 0; }

private:
  friend class ManualTimerClock;
  void Restart();
  void Stop();
  void Tick();

  int FInterval = 1000;
  bool FEnabled = false;
  std::function<void()> FOnTimer;
  std::unique_ptr<QTimer> FTimer;
  ManualTimerClock* FClock = nullptr;  // the clock this timer waits on, when one was installed
  std::int64_t FDue = 0;
};

/** A test clock: while it exists, timers that start wait for Advance. */
class ManualTimerClock {
public:
  ManualTimerClock();
  ~ManualTimerClock();
  ManualTimerClock(const ManualTimerClock&) = delete;
  ManualTimerClock& operator=(const ManualTimerClock&) = delete;

  /** Moves time on by `ms` milliseconds, ticking every timer whose interval ends meanwhile, in
   *  order of time (a periodic timer as often as its interval fits). */
  void Advance(std::int64_t ms);
  [[nodiscard]] std::int64_t Now() const noexcept { return FNow; }
  [[nodiscard]] static ManualTimerClock* Current() noexcept;

private:
  friend class TTimer;
  void Add(TTimer* timer);
  void Remove(TTimer* timer);

  std::int64_t FNow = 0;
  std::vector<TTimer*> FTimers;
  ManualTimerClock* FPrevious = nullptr;
};

}  // namespace wexo::platform::qt
