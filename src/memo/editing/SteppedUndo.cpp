// Undo and redo of a large replace-all, a bounded part per turn of the event loop.
#include "memo/editing/SteppedUndo.h"

#include <chrono>
#include <string>
#include <utility>

#include "memo/control/QXCustomMemo.h"
#include "text/undo/ReplaceAllUndo.h"

namespace wexo {

namespace {

// A part's time: the rest of a 16 ms frame is the window's.
constexpr std::chrono::microseconds kSteppedUndoBudget{6000};
constexpr char kSteppedUndoName[] = "wexoSteppedUndo";

[[nodiscard]] TSteppedUndo* findSteppedUndo(const TQXCustomMemo& memo) {
  return static_cast<TSteppedUndo*>(memo.findChild<QObject*>(QString::fromLatin1(kSteppedUndoName), Qt::FindDirectChildrenOnly));
}

/** The record the list's next undo (redo) step is, when that step is the record alone. */
[[nodiscard]] TUndo* nextLoneStep(const TQXUndoList& list, bool undo) {
  TUndo* R = list.Get(undo ? list.Pos() : list.Pos() - 1);
  if (R == nullptr || R->GroupRole() != TUndoGroupRole::None || R->GroupItems() != nullptr) return nullptr;
  if (undo ? R->IsDragDropPaste() : R->IsDragDropDeletion()) return nullptr;
  return R;
}

}  // namespace

bool StartUndoSteps(TQXCustomMemo& memo, bool undo, std::function<void()> finish) {
  TSteppedUndo* stepped = findSteppedUndo(memo);
  if (stepped != nullptr && stepped->Running()) return true;
  if (TSteppedUndo::LargeReplaceAll(memo.InternalUndoList(), undo) == nullptr) return false;
  if (stepped == nullptr) stepped = new TSteppedUndo(memo);  // a child of the editor
  return stepped->Start(undo, std::move(finish));
}

bool UndoStepping(const TQXCustomMemo& memo) {
  const TSteppedUndo* stepped = findSteppedUndo(memo);
  return stepped != nullptr && stepped->Running();
}

double UndoStepProgress(const TQXCustomMemo& memo) {
  const TSteppedUndo* stepped = findSteppedUndo(memo);
  return stepped != nullptr ? stepped->Progress() : 0.0;
}

void FinishUndoSteps(TQXCustomMemo& memo) {
  if (TSteppedUndo* stepped = findSteppedUndo(memo)) stepped->Finish();
}

void SetUndoStepProgress(TQXCustomMemo& memo, TSteppedUndo::TProgress progress) {
  TSteppedUndo* stepped = findSteppedUndo(memo);
  if (stepped == nullptr) stepped = new TSteppedUndo(memo);
  stepped->SetProgress(std::move(progress));
}

TSteppedUndo::TSteppedUndo(TQXCustomMemo& memo) : QObject(&memo), FMemo(memo) {
  setObjectName(QString::fromLatin1(kSteppedUndoName));
  FTimer.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    if (Step(false) || !FProgress) return;
    // Told whole percents only: the status line need not redraw after every part.
    const int percent = static_cast<int>(Progress() * 100);
    if (percent != FShownPercent) {
      FShownPercent = percent;
      FProgress(FUndo, Progress(), false);
    }
  });
}

TReplaceAllUndo* TSteppedUndo::LargeReplaceAll(const TQXUndoList& list, bool undo) {
  auto* record = dynamic_cast<TReplaceAllUndo*>(nextLoneStep(list, undo));
  return record != nullptr && record->PieceCount() >= kStepFromPieces ? record : nullptr;
}

bool TSteppedUndo::Start(bool undo, std::function<void()> finish) {
  if (Running()) return true;
  TQXUndoList& list = FMemo.InternalUndoList();
  TReplaceAllUndo* record = LargeReplaceAll(list, undo);
  if (record == nullptr) return false;
  IUndoEditor* editor = list.GetMemo();
  if (editor == nullptr) return false;
  FEditor = editor;
  FRecord = record;
  FUndo = undo;
  FFinish = std::move(finish);
  record->SetMasterMemo(editor);
  // One step of the editor from the first part to the list's own step at the end: the rows are
  // re-read and re-wrapped once, and the worker waits in between.
  editor->BeginUndoStep();
  const TUndoPos from = undo ? record->After() : record->Before();
  if (editor->IsLineHidden(from.Y)) editor->OpenNodesOnHiddenLine(from.Y);
  editor->SetTextCursor(from, record->Column());
  FHeld = !FMemo.ReadOnly();
  if (FHeld) FMemo.SetReadOnly(true);
  FShownPercent = -1;
  FTimer.start();
  return true;
}

double TSteppedUndo::Progress() const noexcept { return FRecord != nullptr ? FRecord->StepProgress() : 0.0; }

void TSteppedUndo::Finish() {
  while (Running() && !Step(true)) {
  }
}

bool TSteppedUndo::Step(bool unbounded) {
  if (!Running()) return true;
  if (nextLoneStep(FMemo.InternalUndoList(), FUndo) != FRecord) {
    // The list was emptied under it (its record is gone): nothing is left to replay.
    FRecord = nullptr;
    End(nullptr);
    return true;
  }
  const auto until = std::chrono::steady_clock::now() + kSteppedUndoBudget;
  const auto expired = [until, unbounded] { return !unbounded && std::chrono::steady_clock::now() >= until; };
  IUndoEditor& editor = *FEditor;
  // As a record's replay runs: in its column mode, the change history told the direction.
  const bool oldColumn = editor.ColumnMode();
  const auto history = [&](bool on) {
    if (FUndo) editor.SetChangeHistoryUndo(on);
    else editor.SetChangeHistoryRedo(on);
  };
  bool ended = false;
  try {
    editor.SetColumnModeSilent(FRecord->Column());
    history(true);
    ended = FRecord->ReplaySome(editor, FUndo, expired);
  } catch (const std::exception& e) {
    history(false);
    editor.SetColumnMode(oldColumn);
    End(&e);
    return true;
  }
  history(false);
  editor.SetColumnMode(oldColumn);
  if (ended) End(nullptr);
  return ended;
}

void TSteppedUndo::End(const std::exception* failure) {
  FTimer.stop();
  if (FHeld) FMemo.SetReadOnly(false);
  FHeld = false;
  TReplaceAllUndo* record = std::exchange(FRecord, nullptr);
  std::function<void()> finish = std::exchange(FFinish, nullptr);
  if (record != nullptr) {
    const std::string error = failure == nullptr ? std::string() : failure->what();
    record->ReplayEnded(FUndo, failure != nullptr && error.empty() ? std::string("Undo failed") : error);
    // The list's own step: it moves past the record (or reports the failure and empties itself),
    // places the caret and tells the window.
    if (finish) finish();
  }
  FEditor->EndUndoStep();
  FMemo.update();
  if (FProgress && FShownPercent >= 0) FProgress(FUndo, 1.0, true);
  FShownPercent = -1;
}

}  // namespace wexo
