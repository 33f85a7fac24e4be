/** @file BkThread.cpp
 *  The worker's scheduler loop: one task per cycle, each debounced by a counter of quiet cycles;
 *  every wait returns at once when the worker is stopped. */
#include "memo/worker/BkThread.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/worker/QXTodoNotes.h"

namespace wexo {

using namespace std::chrono_literals;

TWorkerTask DueWorkerTask(const TWorkerCounters& c, const TWorkerRequests& r) noexcept {
  if (r.UpdateSyntax && r.UpdateFolding) return TWorkerTask::FullScan;
  if (r.UpdateFolding && c.FoldCounter > 30) return TWorkerTask::FoldScan;
  if (c.CodeCounter > 60) return TWorkerTask::CodeExplorer;
  if (c.SpellCounter > 50) return TWorkerTask::Spelling;
  if (c.TodoCounter > 55) return TWorkerTask::TodoList;
  if (r.UpdateCodeExplorerTags && c.TagCounter > c.TagCounterMax) return TWorkerTask::TagList;
  if (r.UpdateCheckTagsToHighlight && c.CheckTagCounter > 20) return TWorkerTask::CheckTags;
  if (c.FoldHighlightCounter > 20) return TWorkerTask::FoldHighlight;
  if (r.HighlightBraces && r.HighlightBracesWhenInside && c.BraceHighlightCounter > 30) return TWorkerTask::BraceHighlight;
  if (r.HighlightWordInsideMethod && c.WordHighlightCounter > 20) return TWorkerTask::WordHighlight;
  if (r.UpdateInvalidate && r.KeyScroll < 2 && r.InvalidateCounter > 20) return TWorkerTask::Invalidate;
  if (r.UpdateDocumentMapInvalidate && r.KeyScroll < 2 && r.InvalidateCounter > 20) return TWorkerTask::DocumentMapInvalidate;
  if (r.UpdateDocumentMap && r.InvalidateCounter > 20) return TWorkerTask::DocumentMap;
  if (r.UpdateAnnotationBar && r.InvalidateCounter > 20) return TWorkerTask::AnnotationBar;
  return TWorkerTask::None;
}

namespace {
std::mutex gTimingMutex;
TWorkerTiming gTiming;      // guarded by gTimingMutex
TWorkerServices gServices;  // guarded by gTimingMutex

/** Rows the probe for the first invalid state reads under one hold of the store's lock. */
constexpr int kProbeChunk = 4096;

/** How long one slice of the check of every row runs, and the spelling counter after it: two
 *  cycles until the next slice. */
constexpr auto kSpellSlice = std::chrono::milliseconds(100);
constexpr int kSpellResumeCounter = 49;
/** Rows the check of every row goes through under one hold of the rows, and how long at most. */
constexpr int kSpellBatchRows = 256;
constexpr auto kSpellBatch = std::chrono::milliseconds(2);

/** Cycles the lexer-state pass waits after the scanner refused a row (about a second). */
constexpr int kFullScanRetryCycles = 50;

/** The marks range: its first and last rows in one word. */
constexpr std::uint64_t PackMarks(int first, int last) noexcept {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32) | static_cast<std::uint32_t>(last);
}
constexpr int MarksFirst(std::uint64_t marks) noexcept { return static_cast<std::int32_t>(marks >> 32); }
constexpr int MarksLast(std::uint64_t marks) noexcept { return static_cast<std::int32_t>(marks & 0xffffffffu); }
constexpr std::uint64_t kNoMarks = PackMarks(INT_MAX, -1);

std::uint64_t ThreadCpuNs() noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}
}  // namespace

void TBackgroundThread::SetServices(TWorkerServices services) {
  const std::lock_guard lock(gTimingMutex);
  gServices = std::move(services);
}

TWorkerServices TBackgroundThread::Services() {
  const std::lock_guard lock(gTimingMutex);
  return gServices;
}

void TBackgroundThread::SetTiming(const TWorkerTiming& timing) noexcept {
  const std::lock_guard lock(gTimingMutex);
  gTiming = timing;
}

TWorkerTiming TBackgroundThread::Timing() noexcept {
  const std::lock_guard lock(gTimingMutex);
  return gTiming;
}

TBackgroundThread::TBackgroundThread(TQXCustomMemo& memo, TElWideStringList& list,
                                     std::shared_ptr<platform::qt::MainThreadGate> gate)
    : FMemo(memo), FList(list), FGate(std::move(gate)), FMarks(PackMarks(0, INT_MAX)), FTiming(Timing()), FServices(Services()) {}

TBackgroundThread::~TBackgroundThread() { StopAndJoin(); }

void TBackgroundThread::Start() {
  if (FWorker) return;
  FWorker = std::make_unique<BackgroundWorker>([this](WorkerHalt& halt) { Execute(halt); });
}

void TBackgroundThread::Stop() {
  FTerminated.store(true, std::memory_order_relaxed);
  if (FWorker) FWorker->Halt().RequestStop();
}

// Every stop sets the flag before it wakes the worker; the worker never reads FWorker, which the
// main thread assigns after the thread has started.
bool TBackgroundThread::Terminated() const noexcept { return FTerminated.load(std::memory_order_relaxed); }

void TBackgroundThread::StopAndJoin() {
  FTerminated.store(true, std::memory_order_relaxed);
  if (FWorker) FWorker->Stop();  // wakes every wait, then joins
}

void TBackgroundThread::Halt() {
  // Counted before the handshake: a pass that resumes after it sees that rows may have changed.
  FHaltEpoch.fetch_add(1, std::memory_order_acq_rel);
  if (FWorker) FWorker->Halt().Halt();
}

void TBackgroundThread::RowsChangedFrom(int row) noexcept {
  row = std::max(row, 0);
  std::uint64_t now = FMarks.load(std::memory_order_acquire);
  if (MarksLast(now) == INT_MAX && MarksFirst(now) <= row) {
    // Within a drop not yet rescanned: nothing to add, and no narrowing may follow.
    FMarksDropRow = -1;
    return;
  }
  std::uint64_t next = 0;
  do {
    // How far the change reaches is not known: everything below.
    next = PackMarks(std::min(MarksFirst(now), row), INT_MAX);
  } while (!FMarks.compare_exchange_weak(now, next, std::memory_order_acq_rel));
  FMarksBeforeDrop = now;
  FMarksAfterDrop = next;
  FMarksDropRow = row;
  FMarksDropSeq = FMemo.Lines().RetractableStyleClear();
}

void TBackgroundThread::ClearRanOut(std::uint64_t seq, int row, bool kept) noexcept {
  if (!kept) {
    FRefusedClear.store(seq, std::memory_order_relaxed);
    return;
  }
  // The rows below `row` kept their text and the state they start from, so their marks stand
  // unless an earlier change left them due; the pass published those down to `row`.
  if (seq != FMarksDropSeq) return;
  FMarksDropSeq = 0;
  FMarksDropRow = -1;
  const int last = MarksLast(FMarksBeforeDrop);
  std::uint64_t now = FMarks.load(std::memory_order_acquire);
  if (last == INT_MAX || MarksLast(now) != INT_MAX || MarksFirst(now) <= row) return;
  const std::uint64_t next = MarksFirst(now) > last ? kNoMarks : PackMarks(MarksFirst(now), last);
  FMarks.compare_exchange_strong(now, next, std::memory_order_acq_rel);
}

void TBackgroundThread::RowEditedAlone(int row) noexcept {
  // The editing code drops the states from the edited row or the one above it.
  if (row < 0 || FMarksDropRow < row - 1 || FMarksDropRow > row) return;
  FMarksDropRow = -1;
  const int first = std::min(MarksFirst(FMarksBeforeDrop), row);
  const int last = std::max(MarksLast(FMarksBeforeDrop), row);
  // Only when nothing moved the range since the drop; otherwise it stays wide.
  std::uint64_t expected = FMarksAfterDrop;
  FMarks.compare_exchange_strong(expected, PackMarks(first, last), std::memory_order_acq_rel);
}

void TBackgroundThread::MarksDueAt(int row) noexcept {
  std::uint64_t now = FMarks.load(std::memory_order_acquire);
  while (!FMarks.compare_exchange_weak(
      now, PackMarks(std::min(MarksFirst(now), row), std::max(MarksLast(now), row)), std::memory_order_acq_rel)) {
  }
}

void TBackgroundThread::MarksPublished(int row) noexcept {
  std::uint64_t now = FMarks.load(std::memory_order_acquire);
  // Moves on only if no change came meanwhile (a change lowers the first row below this one).
  while (MarksFirst(now) == row) {
    const std::uint64_t next = row + 1 > MarksLast(now) ? kNoMarks : PackMarks(row + 1, MarksLast(now));
    if (FMarks.compare_exchange_weak(now, next, std::memory_order_acq_rel)) break;
  }
}

void TBackgroundThread::Release() {
  if (FWorker) FWorker->Halt().Release();
}

bool TBackgroundThread::Halted() const noexcept { return FMemo.HaltBkThread(); }

bool TBackgroundThread::Wait(WorkerHalt& halt, std::chrono::milliseconds ms) {
  return halt.WaitForWork(ms) && !Terminated();
}

bool TBackgroundThread::IsEditorActive() {
  if (Terminated() || Halted()) return false;
  if (FMemo.Closing()) {
    Stop();
    return false;
  }
  return FMemo.WorkerActive();
}

void TBackgroundThread::ApplyCounterResets() noexcept {
  if (FResetCode.exchange(false, std::memory_order_relaxed)) FCounters.CodeCounter = FCounters.TodoCounter = 0;
  if (FResetTag.exchange(false, std::memory_order_relaxed)) FCounters.TagCounter = 0;
  if (FExpediteTag.exchange(false, std::memory_order_relaxed)) FCounters.TagCounter = FCounters.TagCounterMax + 1;
  if (FResetSpell.exchange(false, std::memory_order_relaxed)) FCounters.SpellCounter = 0;
  if (FResetFold.exchange(false, std::memory_order_relaxed)) FCounters.FoldCounter = 0;
}

void TBackgroundThread::CountCycle() noexcept {
  ++FCounters.CodeCounter;
  ++FCounters.FoldCounter;
  ++FCounters.SpellCounter;
  ++FCounters.TodoCounter;
  ++FCounters.TagCounter;
  ++FCounters.FoldHighlightCounter;
  ++FCounters.BraceHighlightCounter;
  ++FCounters.WordHighlightCounter;
  FMemo.IncInvalidateCounter();
  ++FCounters.CheckTagCounter;
}

void TBackgroundThread::Execute(WorkerHalt& halt) {
  FRunning.store(false, std::memory_order_relaxed);
  if (Wait(halt, FTiming.StartDelay)) {
    FCounters = TWorkerCounters{};
    FMemo.SetInvalidateCounter(0);
    FNew = true;
    while (Cycle(halt)) {
    }
  }
  FRunning.store(false, std::memory_order_relaxed);
  FFinished.store(true, std::memory_order_release);
  // The editor forgets a worker that ended on its own; a closed gate (editor gone) drops this.
  TQXCustomMemo* memo = &FMemo;
  FGate->Post([memo] { memo->BackgroundThreadTerminate(); });
}

bool TBackgroundThread::Cycle(WorkerHalt& halt) {
  if (Terminated()) return false;
  try {
    ApplyCounterResets();
    FCycles.fetch_add(1, std::memory_order_relaxed);
    // Paused: binary mode, halted, or a key held down; only two counters go on.
    if (FMemo.BinaryModeFlag() || Halted() || FMemo.KeyIsDown()) {
      FRunning.store(false, std::memory_order_relaxed);
      if (!Wait(halt, FTiming.PauseWait)) return false;
      ++FCounters.CodeCounter;
      ++FCounters.SpellCounter;
      return true;
    }
    FRunning.store(true, std::memory_order_relaxed);
    if (!Wait(halt, FTiming.CycleWait)) return false;
    if (Halted()) return true;
    if (FMemo.Closing()) {
      FRunning.store(false, std::memory_order_relaxed);
      Stop();
      return false;
    }
    if (!IsEditorActive()) {
      if (!Wait(halt, FTiming.InactiveWait)) return false;
      CountCycle();
      return true;
    }
    if (FMemo.KeyIsDown()) FCounters.CheckTagCounter = 0;

    TWorkerRequests requests;
    requests.UpdateSyntax = FMemo.UpdateSyntax();
    requests.UpdateFolding = FMemo.UpdateFolding();
    requests.UpdateCodeExplorerTags = FMemo.UpdateCodeExplorerTags();
    requests.UpdateCheckTagsToHighlight = FMemo.UpdateCheckTagsToHighlight();
    requests.HighlightBraces = FMemo.HighlightBraces();
    requests.HighlightBracesWhenInside = FMemo.HighlightBracesWhenInside();
    requests.HighlightWordInsideMethod = FMemo.HighlightWordInsideMethod();
    requests.UpdateInvalidate = FMemo.UpdateInvalidate();
    requests.UpdateDocumentMap = FMemo.UpdateDocumentMap();
    requests.UpdateDocumentMapInvalidate = FMemo.UpdateDocumentMapInvalidate();
    requests.UpdateAnnotationBar = FMemo.UpdateAnnotationBar();
    requests.KeyScroll = FMemo.KeyScroll();
    requests.InvalidateCounter = FMemo.InvalidateCounter();
    // After the scanner refused a row the pass waits its turn, and so does the fold scan that
    // follows it (which would answer the fold request and leave the pass never due); the other
    // tasks go on meanwhile.
    if (FFullScanBackoff > 0) {
      --FFullScanBackoff;
      requests.UpdateSyntax = requests.UpdateFolding = false;
    }

    if (Terminated()) return false;
    switch (DueWorkerTask(FCounters, requests)) {
      case TWorkerTask::FullScan: {
        try {
          // The fold scan follows only a finished pass: an unfinished one asked for both again,
          // and a fold scan now would answer the fold request and leave the pass never due.
          if (!RescanLineStyles(halt, false)) return true;
          if (Halted()) return true;
          ScanFoldRegions(halt, false);
        } catch (...) {
          return true;
        }
        if (Halted()) return true;
        if (FMemo.Closing()) {
          Stop();
          return false;
        }
        // The first code-structure list is built once, right after the first full pass.
        try {
          if (FCounters.TagCounterMax < 80 && FMemo.IsJSON()) {
            ScanJsonTree(halt, true);
            FCounters.TagCounterMax = 80;
          } else if (FCounters.TagCounterMax < 82 && FMemo.XML()) {
            ScanXmlTags(halt, true);
            FCounters.TagCounterMax = 82;
          } else if (FCounters.TagCounterMax < 84 && FMemo.IsHtml()) {
            ScanHtmlTags(halt, true);
            FCounters.TagCounterMax = 84;
          }
        } catch (...) {
        }
        if (Halted()) return true;
        if (IsEditorActive()) DoCodeExplorerUpdate(true);
        break;
      }
      case TWorkerTask::FoldScan:
        if (!Wait(halt, 50ms)) return false;
        try {
          ScanFoldRegions(halt, true);
        } catch (...) {
        }
        if (Halted()) return true;
        if (FMemo.Closing()) {
          Stop();
          return false;
        }
        if (IsEditorActive()) DoCodeExplorerUpdate(true);
        FCounters.FoldCounter = 0;
        break;
      case TWorkerTask::CodeExplorer:
        if (Halted()) return true;
        if (IsEditorActive() && FMemo.UpdateCodeExplorer()) {
          FMemo.ClearRequestsFromWorker(false, false, true);
          FCounters.TodoCounter = 0;
          DoCodeExplorerUpdate(true);
        } else if (IsEditorActive()) {
          const bool ran = SynchronizeMemo([memo = &FMemo] { memo->DoCodeExplorerUpdate(false, true); });
          static_cast<void>(ran);
        }
        FCounters.CodeCounter = 0;
        break;
      case TWorkerTask::Spelling: {
        bool more = false;
        try {
          more = SpellCheckVisibleLines(halt);
        } catch (...) {
        }
        FMemo.ClearRequestsFromWorker(false, true, false);
        // A check of every row goes on in slices, two cycles apart, so that the other tasks
        // keep their turns.
        FCounters.SpellCounter = more ? kSpellResumeCounter : 0;
        break;
      }
      case TWorkerTask::TodoList:
        try {
          // The host refreshes its bookmark entries first; the to-do entries follow the scan.
          FGate->Post([memo = &FMemo] {
            if (!memo->Closing() && !memo->HaltBkThread()) memo->UpdateTodoList(true);
          });
          ScanTodoNotes(halt);
        } catch (...) {
        }
        FCounters.TodoCounter = 0;
        break;
      case TWorkerTask::TagList:
        if (Halted()) return true;
        try {
          if (FMemo.IsJSON()) {
            ScanJsonTree(halt, true);
            FCounters.TagCounterMax = 82;
          } else if (FMemo.XML()) {
            ScanXmlTags(halt, true);
            FCounters.TagCounterMax = 84;
          } else if (FMemo.IsHtml()) {
            ScanHtmlTags(halt, true);
            FCounters.TagCounterMax = 86;
          }
        } catch (...) {
        }
        FCounters.TagCounter = 0;
        break;
      case TWorkerTask::CheckTags:
        SynchronizeMemo([memo = &FMemo] { memo->CheckTagsToHighlight(); });
        FCounters.CheckTagCounter = 0;
        break;
      case TWorkerTask::FoldHighlight:
        try {
          ScanFoldBlock(halt);
        } catch (...) {
        }
        if (FMemo.HighlightCurrentNode()) {
          // The brace task waits while this one runs: the enclosing pair comes with it.
          FCounters.BraceHighlightCounter = 0;
          if (FMemo.HighlightBraces() && FMemo.HighlightBracesWhenInside()) ScanEnclosingBraces(halt);
        }
        FCounters.FoldHighlightCounter = 0;
        if (FMemo.HighlightCurrentNode()) {
          FMemo.SetUpdateInvalidate(false);
          DoRepaintFromCaret(false);
          // This repaint restarts the counter the annotation bar waits for: it takes the bar
          // along, or the bar would never be due while the caret's fold block is highlighted.
          if (requests.UpdateAnnotationBar) QueueRepaintAnnotationBar();
          FMemo.SetInvalidateCounter(0);
        }
        break;
      case TWorkerTask::BraceHighlight:
        if (FMemo.HighlightCurrentNode()) {
          try {
            ScanFoldBlock(halt);
          } catch (...) {
          }
          FCounters.FoldHighlightCounter = 0;
        }
        // The pair around the caret is searched here; the window only hands over the caret.
        ScanEnclosingBraces(halt);
        FCounters.BraceHighlightCounter = 0;
        if (FMemo.HighlightCurrentNode()) {
          FMemo.SetUpdateInvalidate(false);
          DoRepaintFromCaret(false);
          // This repaint restarts the counter the annotation bar waits for: it takes the bar
          // along, or the bar would never be due while the caret's fold block is highlighted.
          if (requests.UpdateAnnotationBar) QueueRepaintAnnotationBar();
          FMemo.SetInvalidateCounter(0);
        }
        break;
      case TWorkerTask::WordHighlight:
        SynchronizeMemo([memo = &FMemo] { memo->HighlightWordInMethod(); });
        FCounters.WordHighlightCounter = 0;
        break;
      case TWorkerTask::Invalidate:
        FMemo.SetUpdateInvalidate(false);
        DoRepaintFromCaret(true);
        if (requests.UpdateAnnotationBar) QueueRepaintAnnotationBar();
        FMemo.SetInvalidateCounter(0);
        break;
      case TWorkerTask::DocumentMapInvalidate:
      case TWorkerTask::DocumentMap:
        DoRepaintDocumentMap();
        if (requests.UpdateAnnotationBar) QueueRepaintAnnotationBar();
        FMemo.SetInvalidateCounter(0);
        break;
      case TWorkerTask::AnnotationBar:
        QueueRepaintAnnotationBar();
        FMemo.SetInvalidateCounter(0);
        break;
      case TWorkerTask::None:
        BuildWordIndex(halt);
        break;
    }
    if (Terminated()) return false;
    CountCycle();
  } catch (...) {
    // A failing cycle is forgotten; the next one starts afresh.
  }
  return true;
}

bool TBackgroundThread::Scan(int row, int start, int stop, TStyle& state, bool bCheckSpelling, bool bThread,
                             bool bThreadInSync) {
  if (FServices.Scanner) return FServices.Scanner(FMemo, row, start, stop, state, bCheckSpelling, bThread, bThreadInSync);
  return FMemo.GetUpLineStyleFromThread(row, start, stop, state, false, bCheckSpelling, bThread, bThreadInSync);
}

bool TBackgroundThread::AllowSpellCheck() {
  if (FServices.Spelling) return FServices.Spelling->AllowSpellCheck(FMemo);
  bool allow = false;
  if (FMemo.OnAllowSpellCheck) FMemo.OnAllowSpellCheck(&FMemo, allow);
  return allow;
}

bool TBackgroundThread::PassInterrupted(WorkerHalt& halt, std::uint64_t epoch) {
  if (Terminated() || Halted() || halt.Halted()) return true;
  if (FMemo.Closing()) {
    Stop();
    return true;
  }
  return FHaltEpoch.load(std::memory_order_acquire) != epoch;
}

int TBackgroundThread::FirstInvalidRow(WorkerHalt& halt, int from, int last, std::uint64_t epoch) {
  TQXMemoStrings& lines = FMemo.Lines();
  for (int chunk = std::max(from, 0); chunk < last; chunk += kProbeChunk) {
    if (PassInterrupted(halt, epoch)) return -1;
    const std::lock_guard lock(lines.Lock());
    const int end = std::min(last, chunk + kProbeChunk);
    for (int row = chunk; row < end; ++row) {
      if (!lines.IsLineStyleValid(row)) return row;
    }
  }
  return last;
}

bool TBackgroundThread::RescanLineStyles(WorkerHalt& halt, bool bApply) {
  if (Terminated() || Halted()) return false;
  TQXMemoStrings& lines = FMemo.Lines();
  if (!halt.EnterRows()) return false;
  const std::uint64_t cpuAtStart = ThreadCpuNs();
  // Edits happen only while the worker is halted; every halt counts, so a pass that sees the
  // count move knows its carried state may describe text that is gone.
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  const auto rowCount = [&lines] {
    const std::lock_guard lock(lines.Lock());
    return static_cast<int>(lines.GetCount());
  };
  const int n = rowCount();
  const auto leaveRearmed = [&] {
    halt.LeaveRows();
    FMemo.RequestFullScanFromWorker();
  };
  if (PassInterrupted(halt, epoch)) {
    leaveRearmed();
    return false;
  }
  // A plain editor keeps no states: the pass has nothing to do.
  if (!FMemo.HasSyntaxStyles()) {
    FMemo.ClearRequestsFromWorker(true, false, false);
    halt.LeaveRows();
    FFullPasses.fetch_add(1, std::memory_order_relaxed);
    if (bApply) DoUpdateFoldData();
    return true;
  }
  // The definitions are installed and freed only while the worker is halted; holding them here
  // as well keeps them alive for the pass whatever happens.
  const std::shared_ptr<const TQXCustomMemoStyles> definitions = FMemo.Syntax().Slots().SyntaxStyles;
  const bool bSpelling = AllowSpellCheck();

  // Every row above the low-water mark the store hands over still holds a valid state; the
  // pass resumes at the first row without one, or higher where rows need their marks published.
  // What the pass cannot vouch for when it ends early goes back to the store.
  const int low = std::min(lines.TakeStyleLowWater(), n);
  int validBelow = low;  // every row above it holds a valid state, as far as this pass knows
  struct GiveBack {
    TQXMemoStrings& Lines;
    int& Row;
    bool Done = false;
    ~GiveBack() {
      if (!Done) Lines.LowerStyleLowWater(Row);
    }
  } giveBack{lines, validBelow};
  const int firstInvalid = FirstInvalidRow(halt, low, n, epoch);
  if (firstInvalid < 0) {
    leaveRearmed();
    return false;
  }
  validBelow = firstInvalid;
  // A pass after a change of text may find where the change runs out: a row that hands on the
  // state it held, validly, before the store's clear; the rows below then keep theirs.
  const std::uint64_t clearSeq = lines.RetractableStyleClear();
  const bool mayRunOut = clearSeq != 0 && clearSeq != FRefusedClear.load(std::memory_order_relaxed);
  const std::uint64_t marksAtStart = FMarks.load(std::memory_order_acquire);
  const int first = std::min(firstInvalid, MarksFirst(marksAtStart));
  FLastPassFirstRow.store(first, std::memory_order_relaxed);
  TStyle carry = first == 0 ? StartOfDocumentStyle() : lines.GetStoredLineStyle(first - 1);
  carry.SetCachedValid(false);
  // The to-do rows are read again as the pass goes; a pass that goes to the end (rows may have
  // moved) forgets the ones below it first. The row above the first is read as well (an edited
  // row may have been rescanned and stored valid by the window already).
  const int todoFrom = std::max(first - 1, 0);
  if (MarksLast(marksAtStart) == INT_MAX) FTodoRows.erase(FTodoRows.lower_bound(todoFrom), FTodoRows.end());
  if (todoFrom < first) {
    const std::lock_guard lock(lines.Lock());
    if (lines.GetLineAttributeFromThread(todoFrom).TodoItem()) FTodoRows.insert(todoFrom);
    else FTodoRows.erase(todoFrom);
  }

  // Rows stored valid with another state than the one they were painted from are drawn again
  // as the pass goes, not only at its end: a pass that an edit ends never reaches its end, and
  // the next one resumes below those rows.
  int changedFirst = INT_MAX, changedLast = -1;
  const auto repaintChanged = [&](bool bToBottom) {
    if (changedLast < 0) return;
    // An edit that ended the pass may have moved the rows: everything below the first is drawn.
    DoRepaintRows(changedFirst + 1, bToBottom ? INT_MAX : changedLast + 1);
    changedFirst = INT_MAX;
    changedLast = -1;
  };
  for (int row = first; row < n; ++row) {
    // Between rows: a halt, a stop or an edit ends the pass holding no row; the request stays.
    if (PassInterrupted(halt, epoch)) {
      repaintChanged(true);
      leaveRearmed();
      return false;
    }
    TStyle old = lines.GetStoredLineStyle(row);
    const bool oldBeforeClear = mayRunOut && !old.CachedValid() && lines.StyleValidBeforeLastClear(row);
    if (!Scan(row, 0, -1, carry, bSpelling, true, false)) {
      // Nothing was scanned (hex view, painting suspended): the carried state is unknown from
      // here on, so nothing more is stored. The request stays; the pass tries again a while
      // later instead of every cycle.
      repaintChanged(true);
      halt.LeaveRows();
      FFullScanBackoff = kFullScanRetryCycles;
      return false;
    }
    FRowsRead.fetch_add(1, std::memory_order_relaxed);
    TStyle stored = carry;
    stored.SetCachedValid(true);
    {
      const std::lock_guard lock(lines.Lock());
      if (static_cast<int>(lines.GetCount()) != n || FHaltEpoch.load(std::memory_order_acquire) != epoch) {
        // The document changed meanwhile: nothing of this row is published, the pass runs again.
        repaintChanged(true);
        leaveRearmed();
        return false;
      }
      FMemo.LineStyles().SetLineStyleFromThread(row, stored);
      if (lines.GetLineAttributeFromThread(row).TodoItem()) FTodoRows.insert(row);
      else FTodoRows.erase(row);
      MarksPublished(row);
    }
    validBelow = std::max(validBelow, row + 1);
    const bool oldValid = old.CachedValid();
    old.SetCachedValid(false);
    const bool same = old == carry;
    if (!same) {
      changedFirst = std::min(changedFirst, row);
      changedLast = row;
    }
    carry.SetCachedValid(false);
    // Brackets that the change put into a comment or a string (or took out) leave every row
    // below with the same state but for its depths: the change runs out there too, the rows
    // below taking the depths' difference.
    TBraceShift shift;
    if (oldBeforeClear && (same || SameButBraceLevels(old, carry, shift))) {
      // The change ran out here. The window takes the clear back (the worker halted), and the
      // next pass finds the rows below valid again; refused, the next pass scans on.
      repaintChanged(false);
      halt.LeaveRows();
      FGate->Post([memo = &FMemo, seq = clearSeq, row, shift] {
        if (memo->Closing()) return;
        const TQXCustomMemo::HaltScope halted(*memo);
        const bool kept = memo->LineStyles().KeepStatesBelowChange(seq, row, shift);
        if (TBackgroundThread* worker = memo->BkThread()) worker->ClearRanOut(seq, row, kept);
        memo->RequestFullScanFromWorker();
      });
      return false;
    }
    // Converged: the row held a valid state and hands on the same, so the rows below that hold
    // valid states keep them. The pass goes on at the next row without one, or the next row
    // whose marks are due, whichever comes first.
    if (oldValid && same && row + 1 < n) {
      const std::uint64_t marks = FMarks.load(std::memory_order_acquire);
      const int marksFirst = MarksFirst(marks);
      const bool marksDue = marksFirst <= row + 1 && row + 1 <= MarksLast(marks);
      if (!marksDue) {
        const int limit = marksFirst > row + 1 ? std::min(marksFirst, n) : n;
        const int next = row + 1 < validBelow ? std::min(validBelow, limit) : FirstInvalidRow(halt, row + 1, limit, epoch);
        if (next < 0) {
          repaintChanged(true);
          leaveRearmed();
          return false;
        }
        if (next >= n) {
          validBelow = n;
          break;
        }
        // The state the next row starts from; the window may have dropped it meanwhile (a guess
        // stored over it), and then the pass simply goes on row by row.
        TStyle above = next > row + 1 ? lines.GetStoredLineStyle(next - 1) : TStyle{};
        if (next > row + 1 && above.CachedValid()) {
          validBelow = std::max(validBelow, next);
          above.SetCachedValid(false);
          carry = above;
          row = next - 1;
          continue;
        }
      }
    }
    if (n > 5000 && row % 500 == 499) {
      repaintChanged(false);
      halt.LeaveRows();
      std::this_thread::sleep_for(1ms);
      if (!halt.EnterRows()) return false;
    }
  }
  giveBack.Done = true;
  {
    // A pass that ran to the end published every row's marks.
    std::uint64_t marks = FMarks.load(std::memory_order_acquire);
    while (MarksFirst(marks) >= n && MarksFirst(marks) != INT_MAX &&
           !FMarks.compare_exchange_weak(marks, kNoMarks, std::memory_order_acq_rel)) {
    }
  }
  // Cleared while the rows are held: an edit (which halts first) asks again only after this.
  FMemo.ClearRequestsFromWorker(true, false, false);
  halt.LeaveRows();
  FLastPassCpuNs.store(ThreadCpuNs() - cpuAtStart, std::memory_order_relaxed);
  FFullPasses.fetch_add(1, std::memory_order_relaxed);
  // A row's end state colours the row below it.
  repaintChanged(false);
  if (bApply) DoUpdateFoldData();
  return true;
}

void TBackgroundThread::DoRepaintRows(int first, int last) {
  FGate->Post([memo = &FMemo, first, last] {
    if (memo->Closing()) return;
    const int top = memo->TopLine();
    const int bottom = memo->LastVisibleLine();
    const int a = std::max(first, top);
    const int b = std::min(last, bottom);
    if (a <= b) memo->InvalidateLines(a, b);
  });
}

bool TBackgroundThread::SpellCheckRow(int row) {
  TQXMemoStrings& lines = FMemo.Lines();
  TStyle state = StartOfDocumentStyle();
  if (row > 0 && FMemo.HasSyntaxStyles()) {
    // The row is checked from the state above it; without a valid one the lexer-state pass,
    // which checks spelling as it goes, comes to it.
    const std::lock_guard lock(lines.Lock());
    if (!lines.IsLineStyleValid(row - 1)) return false;
    state = lines.GetStoredLineStyle(row - 1);
    state.SetCachedValid(false);
  }
  return Scan(row, 0, -1, state, true, true, false);
}

bool TBackgroundThread::SpellCheckVisibleLines(WorkerHalt& halt) {
  if (Terminated() || Halted()) return false;
  if (!AllowSpellCheck()) return SpellSweep(halt, false);
  int top = 0, last = -1;
  if (!SynchronizeMemo([memo = &FMemo, &top, &last] {
        top = memo->TopLine();
        last = std::min(memo->LastVisibleLine(), memo->Lines().Count() - 1);
      }))
    return false;
  FSpellPasses.fetch_add(1, std::memory_order_relaxed);
  TQXMemoStrings& lines = FMemo.Lines();
  int rechecked = 0;
  int firstRechecked = INT_MAX, lastRechecked = -1;
  for (int row = top; row <= last; ++row) {
    if (!halt.EnterRows()) return false;
    const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
    if (PassInterrupted(halt, epoch)) {
      halt.LeaveRows();
      return false;
    }
    {
      const std::lock_guard lock(lines.Lock());
      if (row >= lines.Count() || !lines.GetLineAttributeFromThread(row).SpellCheck()) {
        halt.LeaveRows();
        continue;
      }
      // A row inside a fold loses its marks but keeps its request, so that it is checked once
      // it is shown.
      if (lines.GetHiddenLine(row)) {
        if (!lines.GetLineAttributeFromThread(row).SpellList.empty())
          if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SpellList.clear();
        halt.LeaveRows();
        continue;
      }
    }
    // The row is checked here, holding the rows: the dictionary keeps its own operations apart.
    if (SpellCheckRow(row)) {
      const std::lock_guard lock(lines.Lock());
      if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SetSpellCheck(false);
      ++rechecked;
      firstRechecked = std::min(firstRechecked, row);
      lastRechecked = row;
    }
    halt.LeaveRows();
  }
  if (rechecked > 0) DoRepaintRows(firstRechecked, lastRechecked);
  return SpellSweep(halt, true);
}

bool TBackgroundThread::SpellSweep(WorkerHalt& halt, bool allowed) {
  TQXMemoSpelling& spelling = FMemo.Spelling();
  // A new request starts over from the first row, with the wider of the two kinds.
  if (const TSpellSweep asked = spelling.TakeSweepRequest(); asked != TSpellSweep::None) {
    FSweepRow = 0;
    FSweepKind = std::max(FSweepKind, asked);
    FSweepAdded.Merge(spelling.TakeAddedWords());
  }
  if (FSweepKind == TSpellSweep::None || Terminated() || Halted()) return false;
  const std::uint64_t cpuAtStart = ThreadCpuNs();
  TQXMemoStrings& lines = FMemo.Lines();
  const auto sliceEnd = std::chrono::steady_clock::now() + kSpellSlice;
  int firstChanged = INT_MAX, lastChanged = -1;
  const auto changed = [&](int row) {
    firstChanged = std::min(firstChanged, row);
    lastChanged = std::max(lastChanged, row);
  };
  bool done = false;
  while (!done) {
    if (!halt.EnterRows()) break;
    const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
    if (PassInterrupted(halt, epoch)) {
      halt.LeaveRows();
      break;
    }
    // A batch of rows under one hold of the rows, short enough that an edit waits little.
    const auto batchEnd = std::chrono::steady_clock::now() + kSpellBatch;
    for (int k = 0; k < kSpellBatchRows; ++k) {
      const int row = FSweepRow;
      bool check = false;
      TSpellList marks;
      std::u16string text;
      {
        const std::lock_guard lock(lines.Lock());
        if (row >= lines.Count()) {
          done = true;
          break;
        }
        const TAttribute& attribute = lines.GetLineAttributeFromThread(row);
        if (!allowed) {
          // Without a dictionary every mark goes.
          if (!attribute.SpellList.empty()) {
            if (TAttribute* a = lines.GetMutableLineAttributeFromThread(row)) a->SpellList.clear();
            changed(row);
          }
        } else if (FSweepKind == TSpellSweep::All || attribute.SpellCheck()) {
          check = true;
        } else if (!attribute.SpellList.empty()) {
          marks = attribute.SpellList;
          text = lines.GetLineStringFromThread(row);
        }
      }
      if (check) {
        if (SpellCheckRow(row)) {
          const std::lock_guard lock(lines.Lock());
          if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SetSpellCheck(false);
          changed(row);
        } else if (PassInterrupted(halt, epoch) || FMemo.HaltBkThread()) {
          break;  // an edit or a halt came first: the row is checked in the next slice
        }
        ++FSweepRow;
      } else {
        ++FSweepRow;
        // A word taken into the dictionary can only make marks go: the marks' own words are
        // asked again.
        TSpellList kept = spelling.KeptMarks(text, marks, true, FSweepAdded.Empty() ? nullptr : &FSweepAdded);
        if (kept.size() != marks.size()) {
          const std::lock_guard lock(lines.Lock());
          if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SpellList = std::move(kept);
          changed(row);
        }
      }
      if (std::chrono::steady_clock::now() >= batchEnd) break;
    }
    halt.LeaveRows();
    if (std::chrono::steady_clock::now() >= sliceEnd) break;
  }
  if (lastChanged >= 0) DoRepaintRows(firstChanged, lastChanged);
  spelling.SweepSliceDone(ThreadCpuNs() - cpuAtStart, done);
  if (!done) return true;
  FSweepKind = TSpellSweep::None;
  FSweepAdded = {};
  return false;
}

void TBackgroundThread::ScanTodoNotes(WorkerHalt& halt) {
  if (Terminated() || Halted() || !FMemo.HasSyntaxStyles()) return;
  TQXMemoStrings& lines = FMemo.Lines();
  if (!halt.EnterRows()) return;
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  const auto interrupted = [&] {
    if (!PassInterrupted(halt, epoch)) return false;
    halt.LeaveRows();
    return true;
  };
  if (interrupted() || !FMemo.HasSyntaxStyles()) return;
  const std::shared_ptr<const TQXCustomMemoStyles> definitions = FMemo.Syntax().Slots().SyntaxStyles;
  const int n = [&lines] {
    const std::lock_guard lock(lines.Lock());
    return static_cast<int>(lines.GetCount());
  }();
  if (!FTodoSeeded) {
    // Once per worker: every row's flag, then the lexer pass keeps the set.
    FTodoRows.clear();
    for (int chunk = 0; chunk < n; chunk += kProbeChunk) {
      if (interrupted()) return;
      const std::lock_guard lock(lines.Lock());
      const int last = std::min(n, chunk + kProbeChunk);
      for (int row = chunk; row < last; ++row) {
        if (lines.GetLineAttributeFromThread(row).TodoItem()) FTodoRows.insert(row);
      }
    }
    FTodoSeeded = true;
  }
  std::vector<TTodoEntry> entries;
  const std::vector<int> candidates(FTodoRows.begin(), FTodoRows.lower_bound(n));
  for (const int row : candidates) {
    if (interrupted()) return;
    std::u16string text;
    int todoId = 0;
    {
      const std::lock_guard lock(lines.Lock());
      const TAttribute& attribute = lines.GetLineAttributeFromThread(row);
      if (!attribute.TodoItem()) {
        FTodoRows.erase(row);
        continue;
      }
      todoId = attribute.TodoId;
      text = lines.GetLineStringFromThread(row);
    }
    const std::optional<TTodoMarker> marker = FindTodoMarker(text);
    if (!marker) {
      const std::lock_guard lock(lines.Lock());
      if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SetTodoItem(false);
      FTodoRows.erase(row);
      continue;
    }
    TStyle state = row == 0 ? StartOfDocumentStyle() : lines.GetStoredLineStyle(row - 1);
    state.SetCachedValid(false);
    // The state just after the marker's first letter tells whether it stands in a comment.
    if (!Scan(row, 0, marker->Column + 1, state, false, true, false)) continue;
    const TTodoPlace place = state.Properties.InLineComment() ? TTodoPlace::LineComment
                             : state.Properties.InComment()   ? TTodoPlace::BlockComment
                                                              : TTodoPlace::Code;
    const TQXCustomMemoStyles* styles = FMemo.Syntax().SyntaxStylesForScriptType(state.Properties.ScriptType);
    if (styles == nullptr) styles = definitions.get();
    std::u16string entry = TodoEntryText(row, text, *marker, place, styles ? std::u16string_view(styles->CommentEndA) : u"",
                                         styles ? std::u16string_view(styles->CommentEndB) : u"");
    if (entry.empty()) continue;
    entries.push_back(TTodoEntry{std::move(entry), std::move(text), marker->Kind, todoId});
  }
  halt.LeaveRows();
  FTodoScans.fetch_add(1, std::memory_order_relaxed);
  if (!IsEditorActive()) return;
  FGate->Post([memo = &FMemo, entries = std::move(entries)] {
    if (memo->Closing()) return;
    ReplaceTodoEntries(memo->TodoList(), entries);
    memo->UpdateTodoList(false);
  });
}

/** The fold scan's rows as the worker reads them: rows and attributes under the store's lock
 *  while it holds the rows, the syntax at a row and the code test on the main thread (the rows
 *  let go meanwhile), the one-line test by the worker's own scanner. */
class TWorkerFoldScanSource final : public TMemoFoldScanSource {
public:
  TWorkerFoldScanSource(TBackgroundThread& worker, WorkerHalt& halt, std::uint64_t epoch)
      : TMemoFoldScanSource(worker.FMemo),
        FWorker(worker),
        FHalt(halt),
        FEpoch(epoch),
        FHeld(worker.FMemo.Syntax().Slots()),
        FEmbedded(HasEmbeddedLanguages(worker.FMemo)) {}

  [[nodiscard]] bool Holding() const noexcept { return FHolding; }

  const TQXCustomMemoStyles* SyntaxAtRow(int row) override {
    // One language: the main definition at every row, without a call into the main thread.
    if (!FEmbedded) return FHeld.SyntaxStyles.get();
    // The language at the start of the row is the one the row above ends in: the pass that runs
    // before the scan stored it, so the window is asked only for a row it has not.
    if (row <= 0) return SlotForScriptType(FHeld, StartOfDocumentStyle().Properties.ScriptType);
    {
      TQXMemoStrings& lines = FMemo.Lines();
      const std::lock_guard lock(lines.Lock());
      const TStyle above = lines.GetStoredLineStyle(row - 1);
      if (above.CachedValid()) return SlotForScriptType(FHeld, above.Properties.ScriptType);
    }
    const TQXCustomMemoStyles* syntax = nullptr;
    OnMainThread([&] { syntax = SyntaxAtRowOf(FMemo, row); });
    return syntax;
  }

  bool StateBefore(int row, int column, bool bFresh, TStyle& state) override {
    if (bFresh) {
      state = StartOfDocumentStyle();
      return column <= 0 || FWorker.Scan(row, 0, column, state, false, true, false);
    }
    bool scanned = false;
    OnMainThread([&] {
      if (FMemo.Closing() || FMemo.HaltBkThread() || row >= FMemo.Lines().Count()) return;
      bool cached = false;
      state = row <= 0 ? StartOfDocumentStyle() : FMemo.LineStyles().GetLineStyle(row - 1, cached);
      scanned = column <= 0 || FMemo.GetUpLineStyleFromThread(row, 0, column, state, false, false, false, true);
    });
    return scanned;
  }

  bool RowStartState(int row, TStyle& state) override {
    // The lexer pass before the scan stored the states: read here, without the main thread.
    if (row <= 0) {
      state = StartOfDocumentStyle();
      return true;
    }
    TQXMemoStrings& lines = FMemo.Lines();
    const std::lock_guard lock(lines.Lock());
    state = lines.GetStoredLineStyle(row - 1);
    return state.CachedValid();
  }

  bool Interrupted() override { return !FHolding || FWorker.PassInterrupted(FHalt, FEpoch); }

private:
  /** A call into the main thread; the rows are let go meanwhile, so a halt never waits for it. */
  void OnMainThread(const std::function<void()>& call) {
    if (!FHolding) return;
    FHalt.LeaveRows();
    FHolding = false;
    if (!FWorker.SynchronizeMemo(call)) return;
    FHolding = FHalt.EnterRows();
  }

  TBackgroundThread& FWorker;
  WorkerHalt& FHalt;
  std::uint64_t FEpoch;
  // The definitions stay alive for the scan even when the editor frees them meanwhile (it halts
  // the worker for that, and the scan then ends at its next check).
  const TSyntaxEditorSlots FHeld;
  const bool FEmbedded;
  bool FHolding = true;
};

void TBackgroundThread::ScanFoldRegions(WorkerHalt& halt, bool /*bClearTemp*/) {
  // The scan clears the Temp fields itself every time (it reads back what it wrote), so the
  // argument only says whether a lexer pass ran before.
  if (Terminated() || Halted()) return;
  TFoldScanOptions options;
  if (!SynchronizeMemo([&] {
        FMemo.SetRegionNodes(true);
        options = FoldScanOptionsOf(FMemo);
      }))
    return;
  if (!halt.EnterRows()) return;
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  // The request is answered when the scan starts, so that one made while it runs stays. A full
  // pass asked for meanwhile needs the fold request as well, or it would never become due.
  FMemo.SetUpdateFolding(false);
  if (FMemo.UpdateSyntax()) FMemo.SetUpdateFolding(true);
  TFoldScanResult result = TFoldScanResult::Interrupted;
  TWorkerFoldScanSource source(*this, halt, epoch);
  try {
    TMemoFoldScan scan(source, options, FFoldIds);
    result = scan.Scan();
  } catch (...) {
    result = TFoldScanResult::Interrupted;
  }
  if (source.Holding()) halt.LeaveRows();
  // An abandoned scan hands nothing over and the next scan starts afresh. The lexer pass before
  // it may have answered the request already: it is asked for again, or the folds would stay
  // stale until the next edit.
  if (result == TFoldScanResult::Interrupted || Terminated() || Halted() ||
      FHaltEpoch.load(std::memory_order_acquire) != epoch) {
    if (!Terminated()) FMemo.SetUpdateFolding(true);
    return;
  }
  if (DoUpdateFoldData()) FFoldScans.fetch_add(1, std::memory_order_relaxed);
}

namespace {

/** The live fold fields of the rows, for the fold-block search (under the store's lock). */
class TStoreFoldBlockSource final : public TFoldBlockSource {
public:
  explicit TStoreFoldBlockSource(TQXMemoStrings& lines) noexcept : FLines(lines) {}
  int RowCount() override {
    const std::lock_guard lock(FLines.Lock());
    return FLines.Count();
  }
  TFoldBlockRow Row(int row) override {
    const std::lock_guard lock(FLines.Lock());
    const TAttribute& a = FLines.GetLineAttributeFromThread(row);
    TFoldBlockRow r;
    r.NodeHead = a.NodeHead();
    r.SelNodeHead = a.SelNodeHead();
    r.Rgn_Begin = a.Rgn_Begin();
    r.NodeEnd = a.NodeEnd();
    r.SelNodeEnd = a.SelNodeEnd();
    r.Rgn_End = a.Rgn_End();
    r.Hidden = a.Hidden();
    r.NodeTopIdNr = a.NodeTopIdNr;
    r.SelNodeTopIdNr = a.SelNodeTopIdNr;
    if (r.NodeEnd || r.Rgn_End) r.NodeTopIdNrList = a.NodeTopIdNrList;
    return r;
  }

private:
  TQXMemoStrings& FLines;
};

}  // namespace

bool TBackgroundThread::FindCurrentFoldRange(WorkerHalt& halt) {
  if (!(FMemo.HighlightFoldBlock() || FMemo.HighlightCurrentNode()) || !FMemo.AllowNodes()) return false;
  if (Terminated() || Halted()) return false;
  if (FMemo.Closing()) {
    Stop();
    return false;
  }
  // The caret and the stored block belong to the main thread (the painter reads them): they are
  // read and written there.
  bool diff = false, moved = false;
  int caret = -1, old = -1;
  if (!SynchronizeMemo([&] {
        const int last = FMemo.Lines().Count() - 1;
        diff = FMemo.TextDiffMode();
        caret = FMemo.CurY();
        old = FMemo.OldFoldLine();
        if (diff) {
          FMemo.SetCurFoldStart(-1);
          FMemo.SetCurFoldEnd(-1);
          FMemo.SetOldFoldLine(-1);
        } else if (caret > last && last >= 0) {
          FMemo.SetCurY(last);
          moved = true;
        }
      }))
    return false;
  if (diff) return true;
  if (moved || caret == old) return false;
  if (!halt.EnterRows()) return false;
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  TStoreFoldBlockSource rows(FMemo.Lines());
  const TFoldBlock block = FindFoldBlockAt(rows, caret);
  halt.LeaveRows();
  // A search the editor broke off (rows changed under it) leaves the old row, so that the next
  // one searches again.
  if (FHaltEpoch.load(std::memory_order_acquire) != epoch) return false;
  bool changed = false;
  SynchronizeMemo([&] {
    FMemo.SetOldFoldLine(caret);
    if (block.Start >= 0) {
      if (block.Start != FMemo.CurFoldStart() || block.End != FMemo.CurFoldEnd()) {
        FMemo.SetCurFoldStart(block.Start);
        FMemo.SetCurFoldEnd(block.End);
        changed = true;
      }
    } else if (FMemo.CurFoldStart() >= 0) {
      FMemo.SetCurFoldStart(-1);
      FMemo.SetCurFoldEnd(-1);
      changed = true;
    }
  });
  return changed;
}

void TBackgroundThread::ScanFoldBlock(WorkerHalt& halt) {
  if (!(FMemo.HighlightFoldBlock() || FMemo.HighlightCurrentNode()) || !FMemo.AllowNodes()) return;
  if (!FindCurrentFoldRange(halt)) return;
  SynchronizeMemo([memo = &FMemo] {
    if (!memo->Closing() && !memo->HaltBkThread()) memo->InvalidateNodes(false, -1, -1);
  });
}

bool TBackgroundThread::SynchronizeMemo(const std::function<void()>& call) {
  if (Terminated() || Halted()) return false;
  if (FMemo.Closing()) {
    Stop();
    return false;
  }
  return FGate->Call(call);
}

void TBackgroundThread::DoCodeExplorerUpdate(bool bFullScan) {
  SynchronizeMemo([memo = &FMemo, bFullScan] { memo->DoCodeExplorerUpdate(bFullScan, false); });
}

bool TBackgroundThread::DoUpdateFoldData() {
  // A huge document is committed in slices, the window serving its events between them. An edit
  // meanwhile abandons the commit and asks for a new scan, whose commit covers every row again.
  constexpr int kSliceRows = 1 << 16;
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  bool done = false;
  for (int from = 0; !done;) {
    bool ran = false;
    if (FHaltEpoch.load(std::memory_order_acquire) != epoch || !SynchronizeMemo([&] {
          if (FMemo.Closing() || FMemo.HaltBkThread()) return;
          ran = true;
          from = FMemo.Folding().CommitScannedRows(from, from + kSliceRows);
          done = from >= FMemo.Lines().Count();
        }) || !ran) {
      if (!Terminated()) FMemo.SetUpdateFolding(true);
      return false;
    }
  }
  bool finished = false;
  SynchronizeMemo([&] {
    if (FMemo.Closing() || FMemo.HaltBkThread()) return;
    FMemo.Folding().FinishFoldUpdate(true);
    if (FMemo.DoThreadInvalidate() || FMemo.ShowIndentLines()) FMemo.Invalidate();
    FMemo.SetDoThreadInvalidate(false);
    finished = true;
  });
  if (!finished && !Terminated()) FMemo.SetUpdateFolding(true);
  return finished;
}

void TBackgroundThread::DoRepaintFromCaret(bool bDropStates) {
  // Only a typed symbol may have changed what the rows below inherit. The block highlight and
  // the spelling marks change no row's lexer state: dropping the states below the caret for
  // them asked for a new pass over those rows every few cycles of an idle editor.
  // The typed row's own end state was checked as it was typed (the states below were dropped
  // there when it changed); what is left is the row's marks, which a pass over it publishes.
  SynchronizeMemo([this, memo = &FMemo, bDropStates] {
    if (memo->Closing() || memo->HaltBkThread()) return;
    if (bDropStates && memo->HasSyntaxStyles() && memo->CurY() < memo->Lines().Count()) {
      MarksDueAt(memo->CurY());
      memo->RequestFullScanFromWorker();
    }
    memo->Invalidate();
  });
}

void TBackgroundThread::DoRepaintDocumentMap() {
  SynchronizeMemo([memo = &FMemo] {
    if (!memo->Closing() && !memo->HaltBkThread()) memo->DoInvalidateDocumentMap();
  });
}

void TBackgroundThread::QueueRepaintAnnotationBar() {
  FGate->Post([memo = &FMemo] {
    if (!memo->Closing() && !memo->HaltBkThread()) memo->DoInvalidateAnnotationBar();
  });
}

}  // namespace wexo
