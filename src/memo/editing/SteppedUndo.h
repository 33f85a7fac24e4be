/** @file SteppedUndo.h
 *  Undo and redo of a large replace-all in bounded steps from the window's event loop, so that
 *  the window keeps serving its events however many lines the pass joined or split. While it
 *  runs the editor is held read-only (no edit, undo or redo comes in between) and its worker
 *  waits; when the record's replay has ended, the undo list takes the step as its own (position,
 *  save point, caret, messages), as after an undo in one piece.
 *
 *  Once the first change is made the replay runs to its end: taking it back would cost as much
 *  as finishing it, and a document left half undone would match neither step. Escape does not
 *  stop it. */
#pragma once

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace wexo {

class TQXCustomMemo;
class TReplaceAllUndo;
class IUndoEditor;
class TQXUndoList;

class TSteppedUndo : public QObject {
public:
  /** Told the share done (0 to 1) as the parts run, and once more with `ended` when it ends. */
  using TProgress = std::function<void(bool undo, double fraction, bool ended)>;

  /** Records with fewer replacements than this replay in one piece. */
  static constexpr std::size_t kStepFromPieces = 16384;

  explicit TSteppedUndo(TQXCustomMemo& memo);

  /** Begins the next undo (undo true) or redo in steps when it is a large replace-all; false:
   *  it is not one, and the caller runs it as usual. When the record's replay has ended,
   *  `finish` runs the list's own undo (redo) step, which then only ends it. */
  bool Start(bool undo, std::function<void()> finish);
  /** The next undo (redo) of the list is a replace-all alone, large enough to run in steps. */
  [[nodiscard]] static TReplaceAllUndo* LargeReplaceAll(const TQXUndoList& list, bool undo);
  [[nodiscard]] bool Running() const noexcept { return FRecord != nullptr; }
  /** From 0 to 1 while it runs. */
  [[nodiscard]] double Progress() const noexcept;
  /** Runs what is left at once (a caller that needs the document whole now). */
  void Finish();
  void SetProgress(TProgress progress) { FProgress = std::move(progress); }

private:
  /** One bounded part; true when the replay has ended (or failed). */
  bool Step(bool unbounded);
  void End(const std::exception* failure);

  TQXCustomMemo& FMemo;
  IUndoEditor* FEditor = nullptr;
  TReplaceAllUndo* FRecord = nullptr;  // owned by the undo list
  bool FUndo = true;
  bool FHeld = false;
  std::function<void()> FFinish;
  TProgress FProgress;
  int FShownPercent = -1;
  QTimer FTimer;
};

/** Begins the editor's next undo (undo true) or redo in steps when it is a large replace-all
 *  (TSteppedUndo::Start); false: the caller runs it as usual. */
bool StartUndoSteps(TQXCustomMemo& memo, bool undo, std::function<void()> finish);
/** A large undo or redo of the editor runs in steps now. */
[[nodiscard]] bool UndoStepping(const TQXCustomMemo& memo);
/** Its progress, from 0 to 1. */
[[nodiscard]] double UndoStepProgress(const TQXCustomMemo& memo);
/** Runs the rest of it at once. */
void FinishUndoSteps(TQXCustomMemo& memo);
/** Where the editor's stepped undos and redos report their progress (the window's status line). */
void SetUndoStepProgress(TQXCustomMemo& memo, TSteppedUndo::TProgress progress);

}  // namespace wexo
