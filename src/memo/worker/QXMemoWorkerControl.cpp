/** @file QXMemoWorkerControl.cpp
 *  The editor's side of its background worker: creating, halting, releasing and stopping it, the
 *  request flags it polls and the result handlers it calls on the main thread.
 *
 *  Halting is a handshake: SuspendThread(True) returns only once the worker holds no row, and it
 *  first releases any call of the worker that waits for the main thread, so the two threads never
 *  wait for each other. Stopping joins the worker; it checks between rows, so the join is short
 *  and nothing the worker reads is freed while it runs. */
#include "memo/worker/BkThread.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/lexer/QXMemoSyntax.h"

namespace wexo {

void TQXCustomMemo::CreateWorker() {
  // What the worker's passes reach is made here, on the window thread, never first by the worker.
  if (FLines) static_cast<void>(LineStyles());
  static_cast<void>(Syntax());
  FBkThread = std::make_unique<TBackgroundThread>(*this, *FCodeExplorerTagsList, FGate);
  FBkThread->Start();
}

void TQXCustomMemo::HaltWorker() {
  FGate->Block();
  if (FBkThread) FBkThread->Halt();
}

void TQXCustomMemo::ReleaseWorker() {
  if (FBkThread) FBkThread->Release();
  FGate->Unblock();
}

void TQXCustomMemo::SuspendThread(bool bSuspend) {
  const bool halt = bSuspend || BinaryMode() || Closing();
  const bool wasHalted = FHaltBkThread.exchange(halt, std::memory_order_relaxed);
  if (halt && !wasHalted) HaltWorker();
  else if (!halt && wasHalted) ReleaseWorker();
  if (halt) return;
  if (FBkThread && FBkThread->Finished()) {  // ended on its own (binary mode): make room
    FBkThread->StopAndJoin();
    FBkThread.reset();
  }
  if (!FBkThread) CreateWorker();  // a new worker begins released
}

void TQXCustomMemo::SetHaltBkThread(bool Value) { SuspendThread(Value); }

void TQXCustomMemo::StopBackgroundThread(bool bFree) {
  if (bFree && FExport) FExport->EndJob();
  if (!FBkThread || !FBkThread->Started()) return;
  FHaltBkThread.store(true, std::memory_order_relaxed);
  FBkThread->Stop();
  // A call waiting for the main thread returns at once, even the one this stop may run inside.
  FGate->Block(true);
  if (bFree) {
    FBkThread->StopAndJoin();
    FBkThread.reset();
  }
}

void TQXCustomMemo::BackgroundThreadTerminate() {
  if (FBkThread && FBkThread->Finished()) {
    FBkThread->StopAndJoin();
    FBkThread.reset();
  }
}

void TQXCustomMemo::SetBinaryMode(bool Value) {
  FBinaryMode.store(Value, std::memory_order_relaxed);
  if (!Value) return;
  SuspendThread(true);
  if (FBkThread) FBkThread->Terminate();
}

void TQXCustomMemo::SetUpdateCodeExplorer(bool Value) {
  EnterMemoLock();
  FUpdateCodeExplorer.store(Value, std::memory_order_relaxed);
  LeaveMemoLock();
  if (FBkThread) FBkThread->ResetCodeCounters();
}

void TQXCustomMemo::SetUpdateCodeExplorerTags(bool Value) {
  if (Closing()) return;
  FUpdateCodeExplorerTags.store(Value, std::memory_order_relaxed);
  if (FBkThread) FBkThread->ResetTagCounter();
}

void TQXCustomMemo::SetUpdateSpelling(bool Value) {
  FUpdateSpelling.store(Value, std::memory_order_relaxed);
  if (FBkThread) FBkThread->ResetSpellCounter();
}

void TQXCustomMemo::SetUpdateFolding(bool Value) {
  FUpdateFolding.store(Value, std::memory_order_relaxed);
  if (FBkThread) FBkThread->ResetFoldCounter();
}

void TQXCustomMemo::UpdateCodeExplorerTagsList(bool bNew, bool& bReturn) {
  if (IsJSON() && FJSONTimer.Enabled()) FJSONTimer.SetEnabled(false);
  if (OnUpdateCodeExplorerTagsList) OnUpdateCodeExplorerTagsList(this, FCodeExplorerTagsList.get(), bNew, bReturn);
}

void TQXCustomMemo::UpdateMatchingWordsInMethod(const std::u16string& AWord, int AStartY, int AEndY) {
  FHighlightMatchingWord = AWord;
  FHighlightMatchingWordStart = AStartY;
  FHighlightMatchingWordEnd = AEndY;
  Invalidate();
}

void TQXCustomMemo::UpdateTodoList(bool bBookmarksOnly) {
  if (!OnUpdateTodoList) return;
  OnUpdateTodoList(this, bBookmarksOnly ? nullptr : FTodoList.get());
}

void TQXCustomMemo::DoCodeExplorerUpdate(bool bFullScan, bool bNeedFocus) {
  if (Closing() || HaltBkThread() || !OnCodeExplorerUpdate) return;
  if (bNeedFocus && !HasFocus()) return;
  if (bFullScan && !FHasSyntaxStyles) return;
  OnCodeExplorerUpdate(nullptr, bFullScan);
}

}  // namespace wexo

namespace wexo {

void TQXCustomMemo::ClearRequestsFromWorker(bool bSyntaxAndFolding, bool bSpelling, bool bCodeExplorer) {
  if (bSyntaxAndFolding) {
    FUpdateFolding.store(false, std::memory_order_relaxed);
    FUpdateSyntax.store(false, std::memory_order_relaxed);
  }
  if (bSpelling) FUpdateSpelling.store(false, std::memory_order_relaxed);
  if (bCodeExplorer) {
    const std::lock_guard lock(FLock);
    FUpdateCodeExplorer.store(false, std::memory_order_relaxed);
  }
}

}  // namespace wexo
