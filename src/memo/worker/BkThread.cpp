/** @file BkThread.cpp
 *  The worker's scheduler loop: one task per cycle, each debounced by a counter of quiet cycles;
 *  every wait returns at once when the worker is stopped. */
#include "memo/worker/BkThread.h"

#include <mutex>
#include <thread>

#include "memo/control/QXCustomMemo.h"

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
TWorkerTiming gTiming;  // guarded by gTimingMutex
}  // namespace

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
    : FMemo(memo), FList(list), FGate(std::move(gate)), FTiming(Timing()) {}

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
  if (FWorker) FWorker->Halt().Halt();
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

    if (Terminated()) return false;
    switch (DueWorkerTask(FCounters, requests)) {
      case TWorkerTask::FullScan: {
        try {
          RescanLineStyles(halt, false);
          if (Halted()) return true;
          ScanFoldRegions(halt, false);
        } catch (...) {
        }
        if (Halted()) return true;
        if (FMemo.Closing()) {
          Stop();
          return false;
        }
        // The first code-structure list is built once, right after the first full pass.
        if (FCounters.TagCounterMax < 80 && FMemo.IsJSON()) FCounters.TagCounterMax = 80;
        else if (FCounters.TagCounterMax < 82 && FMemo.XML()) FCounters.TagCounterMax = 82;
        else if (FCounters.TagCounterMax < 84 && FMemo.IsHtml()) FCounters.TagCounterMax = 84;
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
      case TWorkerTask::Spelling:
        FMemo.ClearRequestsFromWorker(false, true, false);
        FCounters.SpellCounter = 0;
        break;
      case TWorkerTask::TodoList:
        FGate->Post([memo = &FMemo] {
          if (!memo->Closing() && !memo->HaltBkThread()) memo->UpdateTodoList(true);
        });
        FCounters.TodoCounter = 0;
        break;
      case TWorkerTask::TagList:
        if (Halted()) return true;
        if (FMemo.IsJSON()) FCounters.TagCounterMax = 82;
        else if (FMemo.XML()) FCounters.TagCounterMax = 84;
        else if (FMemo.IsHtml()) FCounters.TagCounterMax = 86;
        FCounters.TagCounter = 0;
        break;
      case TWorkerTask::CheckTags:
        SynchronizeMemo([memo = &FMemo] { memo->CheckTagsToHighlight(); });
        FCounters.CheckTagCounter = 0;
        break;
      case TWorkerTask::FoldHighlight:
        if (FMemo.HighlightCurrentNode()) FCounters.BraceHighlightCounter = 0;
        FCounters.FoldHighlightCounter = 0;
        if (FMemo.HighlightCurrentNode()) {
          FMemo.SetUpdateInvalidate(false);
          DoRepaintFromCaret();
          FMemo.SetInvalidateCounter(0);
        }
        break;
      case TWorkerTask::BraceHighlight:
        if (FMemo.HighlightCurrentNode()) FCounters.FoldHighlightCounter = 0;
        FCounters.BraceHighlightCounter = 0;
        if (FMemo.HighlightCurrentNode()) {
          FMemo.SetUpdateInvalidate(false);
          DoRepaintFromCaret();
          FMemo.SetInvalidateCounter(0);
        }
        break;
      case TWorkerTask::WordHighlight:
        FCounters.WordHighlightCounter = 0;
        break;
      case TWorkerTask::Invalidate:
        FMemo.SetUpdateInvalidate(false);
        DoRepaintFromCaret();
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
      case TWorkerTask::None: break;
    }
    if (Terminated()) return false;
    CountCycle();
  } catch (...) {
    // A failing cycle is forgotten; the next one starts afresh.
  }
  return true;
}

void TBackgroundThread::RescanLineStyles(WorkerHalt& halt, bool bApply) {
  if (Terminated() || Halted()) return;
  TQXMemoStrings& lines = FMemo.Lines();
  if (!halt.EnterRows()) return;
  int n = 0;
  {
    const std::lock_guard lock(lines.Lock());
    n = static_cast<int>(lines.GetCount());
  }
  for (int row = 0; row < n; ++row) {
    // Between rows: a halt or a stop ends the pass holding no row; the request stays set.
    if (Terminated() || Halted() || halt.Halted()) {
      halt.LeaveRows();
      return;
    }
    if (FMemo.Closing()) {
      halt.LeaveRows();
      Stop();
      return;
    }
    const std::u16string text = lines.GetLineStringFromThread(row);
    static_cast<void>(text);
    FRowsRead.fetch_add(1, std::memory_order_relaxed);
    int count = 0;
    {
      const std::lock_guard lock(lines.Lock());
      count = static_cast<int>(lines.GetCount());
    }
    if (count != n) {  // the document changed meanwhile: the pass starts over later
      halt.LeaveRows();
      FMemo.RequestFullScanFromWorker();
      return;
    }
    if (n > 5000 && row % 500 == 499) {
      halt.LeaveRows();
      std::this_thread::sleep_for(1ms);
      if (!halt.EnterRows()) return;
    }
  }
  halt.LeaveRows();
  FMemo.ClearRequestsFromWorker(true, false, false);
  FFullPasses.fetch_add(1, std::memory_order_relaxed);
  if (bApply) DoUpdateFoldData();
}

void TBackgroundThread::ScanFoldRegions(WorkerHalt& /*halt*/, bool /*bClearTemp*/) {
  // The fold scan comes with folding; without it there is nothing to hand over, but the request
  // is answered all the same, or the task would come round again every few cycles.
  if (!Terminated() && !Halted()) FMemo.SetUpdateFolding(false);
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

void TBackgroundThread::DoUpdateFoldData() {
  SynchronizeMemo([memo = &FMemo] {
    if (memo->Closing() || memo->HaltBkThread()) return;
    memo->UpdateFoldData(true);
    if (memo->DoThreadInvalidate() || memo->ShowIndentLines()) memo->Invalidate();
    memo->SetDoThreadInvalidate(false);
  });
}

void TBackgroundThread::DoRepaintFromCaret() {
  SynchronizeMemo([memo = &FMemo] {
    if (memo->Closing() || memo->HaltBkThread()) return;
    memo->ClearLineStylesFrom(memo->CurY());
    memo->Invalidate();
  });
}

void TBackgroundThread::DoRepaintDocumentMap() {
  SynchronizeMemo([memo = &FMemo] {
    if (!memo->Closing() && !memo->HaltBkThread()) memo->Invalidate();
  });
}

void TBackgroundThread::QueueRepaintAnnotationBar() {
  FGate->Post([memo = &FMemo] {
    if (!memo->Closing() && !memo->HaltBkThread()) memo->SetUpdateAnnotationBar(false);
  });
}

}  // namespace wexo
