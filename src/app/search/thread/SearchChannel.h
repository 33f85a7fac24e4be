/** @file SearchChannel.h
 *  How a search worker gets work done on the main thread: it hands over one step at a time, the
 *  step is queued on a main-thread object, and the worker waits for the answer. The main side can
 *  cancel at any time and then wait for the worker without the event loop: the waiting loop
 *  answers the steps itself, so the two threads can never wait for each other.
 *
 *  After a cancel, ordinary steps are answered "cancelled" without running; clean-up steps (those
 *  that give an editor back what the search took from it) still run while the host is attached.
 *  After a detach (the host is going away) no step runs at all. */
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace wexo::search {

enum class TStepKind { Normal, Cleanup };
enum class TStepResult { Done, Cancelled, Failed };

class TSearchChannel : public std::enable_shared_from_this<TSearchChannel> {
public:
  /** Steps are queued on `context`, a main-thread object that outlives the worker. */
  static std::shared_ptr<TSearchChannel> Create(QObject* context);

  TSearchChannel(const TSearchChannel&) = delete;
  TSearchChannel& operator=(const TSearchChannel&) = delete;

  // ---- Worker side ----------------------------------------------------------------------------
  /** Runs `step` on the main thread and waits for it. Failed: the step threw (nothing escapes
   *  into the event loop). */
  TStepResult Call(TStepKind kind, const std::function<void()>& step);
  [[nodiscard]] bool Cancelled() const noexcept;
  /** The flag long computations poll. */
  [[nodiscard]] const std::atomic<bool>& CancelFlag() const noexcept { return FCancelFlag; }
  /** The worker's last act: `onFinished` is queued on the main thread (unless detached). */
  void Finish(std::function<void()> onFinished);

  // ---- Main side ------------------------------------------------------------------------------
  void Cancel() noexcept;
  /** Cancels, and from now on runs no step at all. */
  void Detach() noexcept;
  /** Serves the worker's steps until it has finished. Never call it from inside a step. */
  void WaitServing();
  [[nodiscard]] bool Finished() const noexcept;
  /** True while a step runs on the main thread (a step must not wait for its own worker). */
  [[nodiscard]] bool Serving() const noexcept;
  /** The finish notification is dropped: the owner has taken the end into its own hands. */
  void DropFinish() noexcept;

private:
  explicit TSearchChannel(QObject* context) noexcept : FContext(context) {}
  void ServePending();

  QObject* FContext;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::atomic<bool> FCancelFlag{false};
  // Guarded by FMutex.
  std::function<void()> FPendingStep;
  TStepKind FPendingKind = TStepKind::Normal;
  bool FHasPending = false;
  bool FAnswered = false;
  TStepResult FAnswer = TStepResult::Done;
  bool FDetached = false;
  bool FFinished = false;
  bool FServing = false;
  // Main thread only.
  bool FFinishDropped = false;
};

}  // namespace wexo::search
