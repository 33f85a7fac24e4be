/** @file GuardedCall.cpp */
#include "platform/qt/GuardedCall.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace wexo::platform::qt {

namespace {

/** Lives on the main thread. Workers wake it through an event counter descriptor, so that a
 *  worker never runs Qt code: the main loop's socket notifier sees the descriptor readable and
 *  runs the pending calls of every gate that asked. The gates' own mutexes order all data. */
class Dispatcher final : public QObject {
public:
  Dispatcher() : FWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (FWakeFd < 0) return;
    FNotifier = new QSocketNotifier(FWakeFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Drain(); });
  }

  void Ask(const std::shared_ptr<MainThreadGate>& gate) {
    const std::lock_guard lock(Mutex);
    const bool wake = Waiting.empty();
    Waiting.push_back(gate);
    if (wake && FWakeFd >= 0) {
      const std::uint64_t one = 1;
      const ssize_t written = ::write(FWakeFd, &one, sizeof one);
      static_cast<void>(written);  // a full counter still wakes the loop
    }
  }

private:
  void Drain() {
    std::uint64_t count = 0;
    const ssize_t got = ::read(FWakeFd, &count, sizeof count);
    static_cast<void>(got);
    std::vector<std::weak_ptr<MainThreadGate>> gates;
    {
      const std::lock_guard lock(Mutex);
      gates.swap(Waiting);
    }
    for (const auto& weak : gates)
      if (const auto gate = weak.lock()) gate->RunPending();
  }

  std::mutex Mutex;
  std::vector<std::weak_ptr<MainThreadGate>> Waiting;  // guarded by Mutex
  int FWakeFd = -1;
  QSocketNotifier* FNotifier = nullptr;
};

Dispatcher* gDispatcher = nullptr;
std::atomic<Qt::HANDLE> gMainThread{nullptr};

}  // namespace

std::shared_ptr<MainThreadGate> MainThreadGate::Create() {
  if (gDispatcher == nullptr) {
    gDispatcher = new Dispatcher;  // lives as long as the process, on this (the main) thread
    gMainThread.store(QThread::currentThreadId(), std::memory_order_release);
  }
  return std::shared_ptr<MainThreadGate>(new MainThreadGate);
}

MainThreadGate::~MainThreadGate() = default;

bool MainThreadGate::OnMainThread() noexcept {
  return gMainThread.load(std::memory_order_acquire) == QThread::currentThreadId();
}

void MainThreadGate::Wake() {
  if (FWakePosted) return;
  FWakePosted = true;
  if (gDispatcher != nullptr) gDispatcher->Ask(shared_from_this());
}

bool MainThreadGate::Post(std::function<void()> call) {
  const std::lock_guard lock(FMutex);
  if (FClosed) return false;
  FPending.push_back(Pending{std::move(call), nullptr});
  Wake();
  return true;
}

bool MainThreadGate::Call(std::function<void()> call) {
  if (OnMainThread()) {
    {
      const std::lock_guard lock(FMutex);
      if (FClosed || FBlocked) return false;
    }
    try {
      call();
    } catch (...) {
      // A failing call must not take the thread down; it counts as run.
    }
    return true;
  }
  auto state = std::make_shared<State>(State::Waiting);
  std::unique_lock lock(FMutex);
  if (FClosed || FBlocked) return false;
  FPending.push_back(Pending{std::move(call), state});
  Wake();
  FChanged.wait(lock, [&] { return *state == State::Done || *state == State::Released; });
  return *state == State::Done;
}

void MainThreadGate::Block(bool bReleaseRunning) {
  bool released = false;
  {
    const std::lock_guard lock(FMutex);
    FBlocked = true;
    if (bReleaseRunning && FRunningCall && *FRunningCall == State::Running) {
      *FRunningCall = State::Released;
      released = true;
    }
    for (Pending& pending : FPending) {
      if (pending.Blocking && *pending.Blocking == State::Waiting) {
        *pending.Blocking = State::Released;
        released = true;
      }
    }
  }
  // Callers wait only for their own call's state: with none released there is nobody to wake,
  // and the halt of every key skips the broadcast.
  if (released) FChanged.notify_all();
}

void MainThreadGate::Unblock() {
  const std::lock_guard lock(FMutex);
  FBlocked = false;
}

bool MainThreadGate::Blocked() const {
  const std::lock_guard lock(FMutex);
  return FBlocked;
}

void MainThreadGate::Close() {
  std::deque<Pending> dropped;
  {
    const std::lock_guard lock(FMutex);
    FClosed = true;
    if (FRunningCall && *FRunningCall == State::Running) *FRunningCall = State::Released;
    for (Pending& pending : FPending)
      if (pending.Blocking && *pending.Blocking == State::Waiting) *pending.Blocking = State::Released;
    dropped.swap(FPending);
  }
  FChanged.notify_all();
  // The dropped calls' captures are destroyed here, outside the lock.
}

bool MainThreadGate::Closed() const {
  const std::lock_guard lock(FMutex);
  return FClosed;
}

void MainThreadGate::RunPending() {
  // Only the calls present now: calls posted meanwhile wait for the next wake, so busy workers
  // cannot keep the main thread in here.
  std::unique_lock lock(FMutex);
  FWakePosted = false;
  std::deque<Pending> batch;
  batch.swap(FPending);
  while (!batch.empty()) {
    Pending pending = std::move(batch.front());
    batch.pop_front();
    if (pending.Blocking) {
      // A halt or a close that came while this batch ran releases the caller instead.
      if (*pending.Blocking != State::Waiting || FClosed || FBlocked) {
        *pending.Blocking = State::Released;
        FChanged.notify_all();
        continue;
      }
      *pending.Blocking = State::Running;
      FRunningCall = pending.Blocking;
    } else if (FClosed) {
      continue;
    }
    lock.unlock();
    try {
      pending.Call();
    } catch (...) {
      // Exceptions never cross the event loop.
    }
    pending.Call = nullptr;
    lock.lock();
    if (pending.Blocking) {
      if (*pending.Blocking == State::Running) *pending.Blocking = State::Done;
      FRunningCall.reset();
      FChanged.notify_all();
    }
  }
}

}  // namespace wexo::platform::qt
