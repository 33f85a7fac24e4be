/** @file BkThread.h
 *  The editor's background worker: one thread per editor that keeps derived data (lexer states,
 *  folds, code-structure lists, spelling, highlights) current while the user types. It reads the
 *  line store only through its FromThread readers, checks the halt handshake between rows, and
 *  hands every result to the main thread through the editor's gate.
 *
 *  The editor owns the worker and joins it when it stops it; the worker never frees itself. */
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/qt/GuardedCall.h"
#include "text/linestore/WorkerHalt.h"

namespace wexo {

class TQXCustomMemo;
class TElWideStringList;

/** The cycle counters of the scheduler. */
struct TWorkerCounters {
  int CodeCounter = 0;
  int FoldCounter = 0;
  int SpellCounter = 0;
  int TodoCounter = 0;
  int TagCounter = 0;
  int CheckTagCounter = 0;
  int FoldHighlightCounter = 10;
  int BraceHighlightCounter = 0;
  int WordHighlightCounter = 0;
  int TagCounterMax = 10;
};

/** What the scheduler looks at in one active cycle. */
struct TWorkerRequests {
  bool UpdateSyntax = false;
  bool UpdateFolding = false;
  bool UpdateCodeExplorerTags = false;
  bool UpdateCheckTagsToHighlight = false;
  bool HighlightBraces = false;
  bool HighlightBracesWhenInside = false;
  bool HighlightWordInsideMethod = false;
  bool UpdateInvalidate = false;
  bool UpdateDocumentMap = false;
  bool UpdateDocumentMapInvalidate = false;
  bool UpdateAnnotationBar = false;
  int KeyScroll = 0;
  int InvalidateCounter = 0;
};

/** The tasks of one cycle, in the order the scheduler tries them. */
enum class TWorkerTask : std::uint8_t {
  None,
  FullScan,          // lexer states then folds
  FoldScan,
  CodeExplorer,
  Spelling,
  TodoList,
  TagList,
  CheckTags,
  FoldHighlight,
  BraceHighlight,
  WordHighlight,
  Invalidate,
  DocumentMapInvalidate,
  DocumentMap,
  AnnotationBar
};

/** The task due in an active cycle of an active editor: at most one per cycle, the first whose
 *  counter has passed its threshold (strictly), in the fixed order. */
[[nodiscard]] TWorkerTask DueWorkerTask(const TWorkerCounters& counters, const TWorkerRequests& requests) noexcept;

/** The worker's waits; tests shorten the start delay so that many workers start at once. */
struct TWorkerTiming {
  std::chrono::milliseconds StartDelay{500};
  std::chrono::milliseconds CycleWait{20};
  std::chrono::milliseconds PauseWait{100};
  std::chrono::milliseconds InactiveWait{500};
};

class TBackgroundThread {
public:
  /** The waits of workers started from now on (process-wide; set it before creating editors). */
  static void SetTiming(const TWorkerTiming& timing) noexcept;
  [[nodiscard]] static TWorkerTiming Timing() noexcept;

  /** Creates the worker for `memo` and the tag list it fills; Start runs it. */
  TBackgroundThread(TQXCustomMemo& memo, TElWideStringList& list, std::shared_ptr<platform::qt::MainThreadGate> gate);
  ~TBackgroundThread();
  TBackgroundThread(const TBackgroundThread&) = delete;
  TBackgroundThread& operator=(const TBackgroundThread&) = delete;

  void Start();
  [[nodiscard]] bool Started() const noexcept { return static_cast<bool>(FWorker); }
  /** Asks the loop to end at its next check (waits return at once). */
  void Stop();
  /** Asks the loop to end without waking it (binary mode). */
  void Terminate() noexcept { FTerminated.store(true, std::memory_order_relaxed); }
  [[nodiscard]] bool Terminated() const noexcept;
  /** Stops the worker and waits until its thread has ended. */
  void StopAndJoin();

  /** Halting handshake for the main thread: returns once the worker holds no row. */
  void Halt();
  void Release();
  [[nodiscard]] WorkerHalt* HaltHandshake() noexcept { return FWorker ? &FWorker->Halt() : nullptr; }

  [[nodiscard]] bool Running() const noexcept { return FRunning.load(std::memory_order_relaxed); }
  [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }

  // Request counters the editor's request setters reset (plain values both threads write; a lost
  // update only shifts a task by one cycle).
  void ResetCodeCounters() noexcept { FResetCode.store(true, std::memory_order_relaxed); }
  void ResetTagCounter() noexcept { FResetTag.store(true, std::memory_order_relaxed); }
  void ResetSpellCounter() noexcept { FResetSpell.store(true, std::memory_order_relaxed); }
  void ResetFoldCounter() noexcept { FResetFold.store(true, std::memory_order_relaxed); }

  // Progress, for tests and benchmarks.
  [[nodiscard]] std::uint64_t FullPasses() const noexcept { return FFullPasses.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t RowsRead() const noexcept { return FRowsRead.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t Cycles() const noexcept { return FCycles.load(std::memory_order_relaxed); }

private:
  void Execute(WorkerHalt& halt);
  bool Cycle(WorkerHalt& halt);  // false: leave the loop
  bool Wait(WorkerHalt& halt, std::chrono::milliseconds ms);
  bool Halted() const noexcept;
  bool IsEditorActive();
  void ApplyCounterResets() noexcept;
  void CountCycle() noexcept;
  /** The lexer-state pass: every row read through the locked readers, checked between rows. */
  void RescanLineStyles(WorkerHalt& halt, bool bApply);
  void ScanFoldRegions(WorkerHalt& halt, bool bClearTemp);
  /** Runs `call` on the main thread unless the worker is terminated or the editor halted. */
  bool SynchronizeMemo(const std::function<void()>& call);
  void DoCodeExplorerUpdate(bool bFullScan);
  void DoUpdateFoldData();
  void DoRepaintFromCaret();
  void DoRepaintDocumentMap();
  void QueueRepaintAnnotationBar();

  TQXCustomMemo& FMemo;
  TElWideStringList& FList;
  std::shared_ptr<platform::qt::MainThreadGate> FGate;
  std::unique_ptr<BackgroundWorker> FWorker;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FResetCode{false}, FResetTag{false}, FResetSpell{false}, FResetFold{false};
  std::atomic<std::uint64_t> FFullPasses{0}, FRowsRead{0}, FCycles{0};
  TWorkerTiming FTiming;      // taken at construction
  TWorkerCounters FCounters;  // worker thread only
  bool FNew = true;
};

}  // namespace wexo
