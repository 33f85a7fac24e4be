/** @file SearchChannel.cpp
 *  The worker's steps on the main thread, with cancel and a wait that serves them. */
#include "app/search/thread/SearchChannel.h"

#include <QMetaObject>
#include <QObject>

namespace wexo::search {

// The constructor is private, so make_shared cannot reach it; a shared_ptr must own the channel
// before Call or Finish uses shared_from_this.
std::shared_ptr<TSearchChannel> TSearchChannel::Create(QObject* context) {
  return std::shared_ptr<TSearchChannel>(new TSearchChannel(context));
}

TStepResult TSearchChannel::Call(TStepKind kind, const std::function<void()>& step) {
  std::unique_lock lock(FMutex);
  if (FDetached || (kind == TStepKind::Normal && FCancelFlag.load())) return TStepResult::Cancelled;
  FPendingStep = step;
  FPendingKind = kind;
  FHasPending = true;
  FAnswered = false;
  // Posted under the lock: once Detach has returned, nothing more reaches the context, which
  // may then go.
  QMetaObject::invokeMethod(FContext, [self = shared_from_this()] { self->ServePending(); }, Qt::QueuedConnection);
  // Wakes a main thread blocked in WaitServing, which may then serve the step before the queued
  // call arrives. That late call finds nothing pending, or takes the worker's next step early.
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return FAnswered; });
  FPendingStep = nullptr;
  return FAnswer;
}

bool TSearchChannel::Cancelled() const noexcept { return FCancelFlag.load(); }

void TSearchChannel::Finish(std::function<void()> onFinished) {
  std::lock_guard lock(FMutex);
  FFinished = true;
  if (!FDetached) {
    QMetaObject::invokeMethod(
        FContext,
        [self = shared_from_this(), done = std::move(onFinished)] {
          // Read on delivery, not when queued, so DropFinish still works after the worker has
          // finished.
          if (!self->FFinishDropped && done) done();
        },
        Qt::QueuedConnection);
  }
  FChanged.notify_all();
}

void TSearchChannel::Cancel() noexcept {
  std::lock_guard lock(FMutex);
  FCancelFlag.store(true);
}

void TSearchChannel::Detach() noexcept {
  std::lock_guard lock(FMutex);
  FCancelFlag.store(true);
  FDetached = true;
}

void TSearchChannel::ServePending() {
  std::function<void()> step;
  bool run = false;
  {
    std::lock_guard lock(FMutex);
    // The queued call and WaitServing can both come for one step: the first clears FHasPending, so
    // it runs once.
    if (!FHasPending || FServing) return;
    step = std::move(FPendingStep);
    FPendingStep = nullptr;
    FHasPending = false;
    FServing = true;
    // Checked again because a cancel or detach may have come after Call queued the step. A refused
    // step is still answered, as Call waits until FAnswered is set.
    run = !FDetached && (FPendingKind == TStepKind::Cleanup || !FCancelFlag.load());
  }
  TStepResult result = TStepResult::Cancelled;
  if (run) {
    try {
      // Runs without FMutex, so the step itself may call Cancel or Serving, which lock it.
      step();
      result = TStepResult::Done;
    } catch (...) {
      result = TStepResult::Failed;
    }
  }
  {
    std::lock_guard lock(FMutex);
    FServing = false;
    FAnswer = result;
    FAnswered = true;
  }
  FChanged.notify_all();
}

void TSearchChannel::WaitServing() {
  std::unique_lock lock(FMutex);
  for (;;) {
    // Inside a step of this worker the worker waits for us: waiting here could never end.
    if (FServing) return;
    if (FHasPending) {
      // ServePending takes FMutex itself, and the mutex is not recursive.
      lock.unlock();
      ServePending();
      lock.lock();
      continue;
    }
    if (FFinished) return;
    // Needs no predicate: any wake-up, even a spurious one, goes round the loop and tests the
    // state again.
    FChanged.wait(lock);
  }
}

bool TSearchChannel::Finished() const noexcept {
  std::lock_guard lock(FMutex);
  return FFinished;
}

bool TSearchChannel::Serving() const noexcept {
  std::lock_guard lock(FMutex);
  return FServing;
}

void TSearchChannel::DropFinish() noexcept { FFinishDropped = true; }

}  // namespace wexo::search
