/** @file ReplaceApply.h
 *  The main-thread step that puts a successful replace-all into an editor: one undo step, the
 *  changed lines rewritten (rows that hold no replacement are left alone), lines added or
 *  removed where replacements take out or put in line breaks, the changed lines marked as
 *  changed, the editor marked modified. The worker is held for the whole change.
 *
 *  The result is checked against the document first: when the document no longer holds a
 *  replaced text where the pass found it (it changed while the pass ran), nothing is changed
 *  and the step reports why. */
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/replace/ReplaceEngine.h"

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::search {

struct TReplaceApplied {
  bool Applied = false;
  /** Why nothing was applied (empty when there was simply nothing to apply). */
  std::u16string Error;
};

/** The document's text as a replace pass reads it, the same as TQXCustomMemo::GetText (each
 *  line followed by the break its row records), taken in one block with the worker held. Main
 *  thread only. */
[[nodiscard]] std::u16string ReplaceSnapshot(TQXCustomMemo& memo);

/** Takes result.Record and hands it, applied, to the editor's undo list. Main thread only. A
 *  read-only editor is refused. */
TReplaceApplied ApplyReplaceResult(TQXCustomMemo& memo, TReplaceResult& result);

/** The same in bounded steps, so that the window serves its events between them over a pass of
 *  any size: each Step does what fits before `expired` says so. Until the last step the editor
 *  holds the pass in part, its background work waits, and nothing else may change the document
 *  (the caller keeps it from input). A pass can be taken back part-way (RollBack). When the
 *  editor goes away in between, the applier lets go of it without touching it. */
class TReplaceApplier {
public:
  /** Takes result.Record. A read-only editor is refused at the first step. */
  TReplaceApplier(TQXCustomMemo& memo, TReplaceResult& result);
  ~TReplaceApplier();
  TReplaceApplier(const TReplaceApplier&) = delete;
  TReplaceApplier& operator=(const TReplaceApplier&) = delete;

  /** True when it has ended; Outcome() then says how. */
  bool Step(const std::function<bool()>& expired);
  /** Takes back what the steps put in, also in steps; true when the document is as it was
   *  (Outcome() then says nothing was applied). */
  bool RollBack(const std::function<bool()>& expired);
  [[nodiscard]] bool Ended() const noexcept { return FPhase == TPhase::Ended; }
  [[nodiscard]] const TReplaceApplied& Outcome() const noexcept { return FOutcome; }
  /** From 0 to 1. */
  [[nodiscard]] double Progress() const noexcept;

private:
  enum class TPhase { Start, Replacing, Marking, Ended };
  /** True when it has ended, also because the editor has gone (which ends it). */
  bool EndedOrGone();
  void Finish(bool applied);
  void Fail(std::u16string error);

  QPointer<TQXCustomMemo> FMemo;
  std::unique_ptr<TReplaceAllUndo> FRecord;
  std::u16string FError;
  TPhase FPhase = TPhase::Start;
  bool FStepOpen = false;
  // Marking: the next piece whose lines are marked, and the first line not marked yet.
  std::size_t FMarkPiece = 0;
  int FMarkLine = 0;
  TReplaceApplied FOutcome;
};

}  // namespace wexo::search
