/** @file StallProbe.h
 *  How long the window's thread served no event: a precise 2 ms timer whose longest gap between
 *  two ticks is the longest stall, and the loops that serve events while a benchmark waits. */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace wexo::bench {

/** The longest time between two ticks of a 2 ms timer of the window's thread. */
class StallProbe {
public:
  StallProbe() {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(2);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    FLongest = 0;
    FOver16 = 0;
    FClock.start();
    FLast = 0;
    FTimer.start();
  }
  /** The longest gap so far, the time since the last tick included. */
  double LongestMs() {
    Tick();
    return static_cast<double>(FLongest) / 1e6;
  }
  void Stop() { FTimer.stop(); }
  /** How many gaps were longer than 16 ms. */
  [[nodiscard]] int Over16() const noexcept { return FOver16; }

private:
  void Tick() {
    const qint64 now = FClock.nsecsElapsed();
    FLongest = std::max(FLongest, now - FLast);
    if (now - FLast > 16'000'000) ++FOver16;
    FLast = now;
  }
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FLast = 0;
  qint64 FLongest = 0;
  int FOver16 = 0;
};

/** Serves events until `done()` holds; false after `timeoutMs`. */
template <typename Done>
bool PumpUntil(Done done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

/** PumpUntil as the window's own loop serves: the thread sleeps until an event comes (a timer
 *  wakes it each millisecond to look at `done`), so that it takes no core from the threads
 *  whose work it waits for. */
template <typename Done>
bool ServeUntil(Done done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

/** Serves events for `ms` milliseconds. */
inline void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

/** What the longest gap of an idle window's thread is on this machine now. */
inline double IdleStallMs(int ms) {
  StallProbe probe;
  probe.Start();
  PumpFor(ms);
  const double idle = probe.LongestMs();
  probe.Stop();
  return idle;
}

}  // namespace wexo::bench
