/** @file Timer.cpp */
#include "platform/qt/Timer.h"

#include <QTimer>

#include <algorithm>

namespace wexo::platform::qt {

namespace {
// Runs periodic callbacks from a QTimer or, while a ManualTimerClock exists, from that clock's
// Advance. A timer picks its source in Restart and keeps it until stopped. Clocks nest: each
// remembers the previous one and restores it when destroyed, so they must end in reverse order.
ManualTimerClock* gCurrentClock = nullptr;
}

TTimer::TTimer(int interval, std::function<void()> onTimer) : FInterval(std::max(0, interval)), FOnTimer(std::move(onTimer)) {}

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (FEnabled) Restart();
  else Stop();
}

void TTimer::SetInterval(int Value) {
  const int interval = std::max(0, Value);
  if (interval == FInterval) return;
  FInterval = interval;
  if (FEnabled) Restart();
}

void TTimer::Stop() {
  if (FTimer) FTimer->stop();
  if (FClock != nullptr) {
    FClock->Remove(this);
    FClock = nullptr;
  }
}

void TTimer::Restart() {
  Stop();
  // With interval 0 an enabled timer stays idle until SetInterval gives it a positive value.
  if (FInterval <= 0) return;
  if (ManualTimerClock* clock = ManualTimerClock::Current()) {
    FClock = clock;
    FDue = clock->Now() + FInterval;
    clock->Add(this);
    return;
  }
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
  }
  FTimer->start(FInterval);
}

void TTimer::Tick() {
  if (!FEnabled) return;
  // The handler may switch the timer off or change its interval; a copy keeps it alive meanwhile.
  const std::function<void()> handler = FOnTimer;
  if (handler) handler();
}

ManualTimerClock::ManualTimerClock() : FPrevious(gCurrentClock) { gCurrentClock = this; }

ManualTimerClock::~ManualTimerClock() {
  // The timers may outlive the clock; clearing the link keeps their Stop from reaching it.
  for (TTimer* timer : FTimers) timer->FClock = nullptr;
  gCurrentClock = FPrevious;
}

ManualTimerClock* ManualTimerClock::Current() noexcept { return gCurrentClock; }

void ManualTimerClock::Add(TTimer* timer) { FTimers.push_back(timer); }

void ManualTimerClock::Remove(TTimer* timer) { std::erase(FTimers, timer); }

void ManualTimerClock::Advance(std::int64_t ms) {
  const std::int64_t end = FNow + std::max<std::int64_t>(0, ms);
  // The list is searched afresh after each tick because a handler may add, remove or reschedule
  // timers.
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* timer : FTimers)
      if (timer->FDue <= end && (next == nullptr || timer->FDue < next->FDue)) next = timer;
    if (next == nullptr) break;
    FNow = next->FDue;
    // Moved on before the tick so that a handler's restart wins. With interval 10 from time 0,
    // Advance(25) ticks at 10 and 20 and leaves 30 due.
    next->FDue += std::max(1, next->FInterval);  // periodic until switched off
    next->Tick();
  }
  FNow = end;
}

}  // namespace wexo::platform::qt
