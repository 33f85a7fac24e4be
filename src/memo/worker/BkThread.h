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
#include <functional>
#include <memory>
#include <set>

#include "memo/folding/QXMemoFoldScan.h"
#include "memo/spelling/SpellSweep.h"
#include "platform/qt/GuardedCall.h"
#include "text/linestore/QXLexerState.h"
#include "text/linestore/WorkerHalt.h"

namespace wexo {

class TQXCustomMemo;
class TElWideStringList;
enum class TTagScanKind : std::uint8_t;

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

/** What the spelling pass asks of the spell checker's host. */
class TSpellingHost {
public:
  TSpellingHost() = default;
  TSpellingHost(const TSpellingHost&) = delete;
  TSpellingHost& operator=(const TSpellingHost&) = delete;
  virtual ~TSpellingHost() = default;
  /** Asked from the worker thread, so it may only read a setting: whether the editor's rows are
   *  checked at all. */
  [[nodiscard]] virtual bool AllowSpellCheck(TQXCustomMemo& memo) = 0;
};

/** The line scanner as the passes call it: advances `state` over row `row` from column `start`
 *  to column `stop` (-1: the whole row); false when it scanned nothing. */
using TWorkerScanner = std::function<bool(TQXCustomMemo& memo, int row, int start, int stop, TStyle& state,
                                          bool bCheckSpelling, bool bThread, bool bThreadInSync)>;

/** What the passes call outside the worker: the editor's scanner and the editor's
 *  OnAllowSpellCheck when left empty. Tests put stand-ins here. */
struct TWorkerServices {
  TWorkerScanner Scanner;
  std::shared_ptr<TSpellingHost> Spelling;
};

class TBackgroundThread {
public:
  /** The services of workers created from now on (process-wide, like the timing). */
  static void SetServices(TWorkerServices services);
  [[nodiscard]] static TWorkerServices Services();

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
  /** The editor dropped the states from `row` on: the rows' marks (to-do, brackets) are stale
   *  from there too, even where the window stores a state again before the next pass. */
  void RowsChangedFrom(int row) noexcept;
  /** The last drop came from an edit of `row` alone whose end state stayed the same, and the
   *  states below were kept: only that row's marks are stale (main thread, right after the
   *  drop). */
  void RowEditedAlone(int row) noexcept;
  /** Main thread, worker halted: a rescan found row `row` handing on what it held before the
   *  store's clear `seq`, and the clear was taken back (`kept`) or refused. */
  void ClearRanOut(std::uint64_t seq, int row, bool kept) noexcept;
  [[nodiscard]] WorkerHalt* HaltHandshake() noexcept { return FWorker ? &FWorker->Halt() : nullptr; }

  [[nodiscard]] bool Running() const noexcept { return FRunning.load(std::memory_order_relaxed); }
  [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }

  // Request counters the editor's request setters reset (plain values both threads write; a lost
  // update only shifts a task by one cycle).
  void ResetCodeCounters() noexcept { FResetCode.store(true, std::memory_order_relaxed); }
  void ResetTagCounter() noexcept { FResetTag.store(true, std::memory_order_relaxed); }
  /** A tag list the user asked for is due at the next cycle, not after the usual wait. */
  void ExpediteTagList() noexcept { FExpediteTag.store(true, std::memory_order_relaxed); }
  void ResetSpellCounter() noexcept { FResetSpell.store(true, std::memory_order_relaxed); }
  void ResetFoldCounter() noexcept { FResetFold.store(true, std::memory_order_relaxed); }

  // Progress, for tests and benchmarks.
  [[nodiscard]] std::uint64_t FullPasses() const noexcept { return FFullPasses.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t RowsRead() const noexcept { return FRowsRead.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t Cycles() const noexcept { return FCycles.load(std::memory_order_relaxed); }
  /** The row the last lexer-state pass began at (the first row without a valid state or
   *  without the marks of a worker's scan). */
  [[nodiscard]] int LastPassFirstRow() const noexcept { return FLastPassFirstRow.load(std::memory_order_relaxed); }
  /** Halts asked of the worker; a pass that sees this change ends (the rows may have changed). */
  [[nodiscard]] std::uint64_t HaltEpoch() const noexcept { return FHaltEpoch.load(std::memory_order_acquire); }
  /** CPU time of the worker thread in the last finished lexer-state pass (its pauses cost none). */
  [[nodiscard]] std::uint64_t LastPassCpuNs() const noexcept { return FLastPassCpuNs.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t SpellPasses() const noexcept { return FSpellPasses.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t TodoScans() const noexcept { return FTodoScans.load(std::memory_order_relaxed); }
  /** Fold scans that finished and handed their folds over. */
  [[nodiscard]] std::uint64_t FoldScans() const noexcept { return FFoldScans.load(std::memory_order_relaxed); }
  /** Tag scans that finished (handed over or not). */
  [[nodiscard]] std::uint64_t TagScans() const noexcept { return FTagScans.load(std::memory_order_relaxed); }

private:
  void Execute(WorkerHalt& halt);
  bool Cycle(WorkerHalt& halt);  // false: leave the loop
  bool Wait(WorkerHalt& halt, std::chrono::milliseconds ms);
  bool Halted() const noexcept;
  bool IsEditorActive();
  void ApplyCounterResets() noexcept;
  void CountCycle() noexcept;
  /** The lexer-state pass: from the first row without a valid state to the last, each row
   *  scanned from the state above and published under the store's lock. False when it did not
   *  finish; it is then still asked for (after a refused row, only some cycles later). */
  bool RescanLineStyles(WorkerHalt& halt, bool bApply);
  /** The first row of from .. last - 1 whose stored state is not valid (last when every
   *  row's is); -1 when the pass must end (halted, stopped). Holding the rows. */
  int FirstInvalidRow(WorkerHalt& halt, int from, int last, std::uint64_t epoch);
  /** Marks the row's marks as published; the range ends after its last row. */
  void MarksPublished(int row) noexcept;
  /** The row's marks are due (its text changed, its states kept). */
  void MarksDueAt(int row) noexcept;
  /** Between rows: the pass ends (stopped, halted, closing, or rows changed under it). */
  bool PassInterrupted(WorkerHalt& halt, std::uint64_t epoch);
  bool Scan(int row, int start, int stop, TStyle& state, bool bCheckSpelling, bool bThread, bool bThreadInSync);
  [[nodiscard]] bool AllowSpellCheck();
  /** The rows on screen that wait for their spelling check, then a slice of the check of every
   *  row when one was asked for; true when that check goes on in a later cycle. */
  bool SpellCheckVisibleLines(WorkerHalt& halt);
  /** A slice of the check of every row (or of the marked rows, or with spelling not `allowed`,
   *  of taking every mark away) that the editor asked for; true when it goes on later. */
  bool SpellSweep(WorkerHalt& halt, bool allowed);
  /** Checks the spelling of one row (holding the rows) from the state above it; false when that
   *  state is not known yet or nothing was scanned. */
  bool SpellCheckRow(int row);
  void ScanTodoNotes(WorkerHalt& halt);
  /** Repaints the rows of first .. last that are on screen, on the main thread. */
  void DoRepaintRows(int first, int last);
  /** The fold scan into the rows' Temp fields, handed over only when it finished. */
  void ScanFoldRegions(WorkerHalt& halt, bool bClearTemp);
  /** The fold-block highlight: the fold around the caret row, repainted when it changed. */
  void ScanFoldBlock(WorkerHalt& halt);
  /** Updates the editor's CurFoldStart and CurFoldEnd; true when they changed. */
  bool FindCurrentFoldRange(WorkerHalt& halt);
  friend class TWorkerFoldScanSource;
  // The code-structure tag lists (memo/structure/QXMemoTagScanWorker.cpp): true when the host
  // took the list.
  bool ScanJsonTree(WorkerHalt& halt, bool bReturn);
  bool ScanXmlTags(WorkerHalt& halt, bool bReturn);
  bool ScanHtmlTags(WorkerHalt& halt, bool bReturn);
  bool ScanTagList(WorkerHalt& halt, TTagScanKind kind, bool bReturn);
  friend class TWorkerTagScanSource;
  /** The index of the document's words that completion reads (memo/completion), built while
   *  nothing else is due. */
  void BuildWordIndex(WorkerHalt& halt);
  /** The bracket pair around the caret, searched here and handed to the window when it changed
   *  (memo/matching/QXMemoMatchingWorker.cpp). */
  void ScanEnclosingBraces(WorkerHalt& halt);
  friend class TWorkerMatchSource;
  /** Runs `call` on the main thread unless the worker is terminated or the editor halted. */
  bool SynchronizeMemo(const std::function<void()>& call);
  void DoCodeExplorerUpdate(bool bFullScan);
  /** Commits the finished fold scan; false when it was abandoned (and asked for again). */
  bool DoUpdateFoldData();
  void DoRepaintFromCaret(bool bDropStates);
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
  std::atomic<bool> FExpediteTag{false};
  std::atomic<std::uint64_t> FFullPasses{0}, FRowsRead{0}, FCycles{0}, FSpellPasses{0}, FTodoScans{0};
  std::atomic<std::uint64_t> FFoldScans{0};
  std::atomic<std::uint64_t> FTagScans{0};
  TFoldIdSource FFoldIds;  // worker thread only: the editor's fold identity numbers
  // The check of every row: where it goes on (worker thread only).
  int FSweepRow = 0;
  TSpellSweep FSweepKind = TSpellSweep::None;
  TSpellAddedWords FSweepAdded;  // the words a pass over the marked rows asks about
  std::atomic<std::uint64_t> FHaltEpoch{0};
  std::atomic<std::uint64_t> FLastPassCpuNs{0};
  std::atomic<int> FLastPassFirstRow{-1};
  // The rows whose marks no pass has published since their text, the state they start from or
  // the definitions changed, first and last packed in one word (first INT_MAX: none). The window
  // stores states while painting but publishes no marks, so a valid state alone does not tell
  // the pass it may skip a row.
  std::atomic<std::uint64_t> FMarks;
  // Main thread: the range before and after the last drop, and the drop's row, so that an edit of
  // one row that kept the states below can narrow the range again.
  std::uint64_t FMarksBeforeDrop = 0;
  std::uint64_t FMarksAfterDrop = 0;
  int FMarksDropRow = -1;
  std::uint64_t FMarksDropSeq = 0;  // the store's clear the last drop came with
  // A clear whose taking back the window refused: a pass scans past where it ran out.
  std::atomic<std::uint64_t> FRefusedClear{0};
  TWorkerTiming FTiming;      // taken at construction
  TWorkerServices FServices;  // taken at construction
  // Rows whose to-do flag was seen set (worker thread only): the to-do scan examines these
  // instead of every row. Seeded by one sweep over the rows, then kept by the lexer pass.
  std::set<int> FTodoRows;
  bool FTodoSeeded = false;
  TWorkerCounters FCounters;  // worker thread only
  int FFullScanBackoff = 0;   // worker thread only: cycles before a refused pass runs again
  bool FNew = true;
};

}  // namespace wexo
