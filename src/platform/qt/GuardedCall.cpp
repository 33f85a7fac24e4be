/** @file GuardedCall.cpp */
#include "platform/qt/GuardedCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <vector>

namespace wexo::platform::qt {

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

/** Lives on the main thread; a wake event makes it run the pending calls of every gate that
 *  asked. The event carries nothing: the gates' own mutexes order all data. */
class Dispatcher final : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    std::vector<std::weak_ptr<MainThreadGate>> gates;
    {
      const std::lock_guard lock(Mutex);
      gates.swap(Waiting);
    }
    for (const auto& weak : gates)
      if (const auto gate = weak.lock()) gate->RunPending();
    return true;
  }

  static void Ask(const std::shared_ptr<MainThreadGate>& gate);

  std::mutex Mutex;
  std::vector<std::weak_ptr<MainThreadGate>> Waiting;  // guarded by Mutex
};

Dispatcher* gDispatcher = nullptr;
std::atomic<Qt::HANDLE> gMainThread{nullptr};

void Dispatcher::Ask(const std::shared_ptr<MainThreadGate>& gate) {
  Dispatcher* dispatcher = gDispatcher;
  if (dispatcher == nullptr) return;
  const std::lock_guard lock(dispatcher->Mutex);
  const bool post = dispatcher->Waiting.empty();
  dispatcher->Waiting.push_back(gate);
  // Allocated and posted under the mutex that the receiving side takes first.
  if (post) QCoreApplication::postEvent(dispatcher, new QEvent(kWakeEvent));
}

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
  Dispatcher::Ask(shared_from_this());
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

void MainThreadGate::Block() {
  {
    const std::lock_guard lock(FMutex);
    FBlocked = true;
    for (Pending& pending : FPending)
      if (pending.Blocking && *pending.Blocking == State::Waiting) *pending.Blocking = State::Released;
  }
  FChanged.notify_all();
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
      *pending.Blocking = State::Done;
      FChanged.notify_all();
    }
  }
}

}  // namespace wexo::platform::qt
