// The main-thread step of a replace-all: the pass's record applied to the editor and pushed as
// one undo step.
#include "app/search/replace/ReplaceApply.h"

#include <algorithm>
#include <exception>

#include "memo/control/QXCustomMemo.h"
#include "platform/LargeMemory.h"

namespace wexo::search {

namespace {

[[nodiscard]] std::u16string messageOf(const std::exception& e) {
  std::u16string text;
  for (const char* p = e.what(); *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    text.push_back(c < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD');
  }
  return text;
}

}  // namespace

std::u16string ReplaceSnapshot(TQXCustomMemo& memo) {
  const TQXCustomMemo::HaltScope halt(memo);
  const TQXMemoStrings& store = memo.Lines();
  const int rows = store.Count();
  std::u16string text;
  // One block, offered for huge pages and put in place before it is written: the pages of a
  // copy of hundreds of megabytes cost more than the copy.
  text.reserve(store.TextUnits() + 2 * static_cast<std::size_t>(std::max(rows, 1)));
  platform::adviseHugePages(text.data(), text.capacity() * sizeof(char16_t));
  platform::populateInParallel(text.data(), text.capacity() * sizeof(char16_t));
  const TQXMemoUndo& undo = memo.UndoEditor();
  for (int i = 0; i < rows; ++i) {
    if (i > 0 && !store.GetLineAttribute(i).Wrapped()) {
      const TLineBreak kind = store.GetLineBreakBefore(i);
      text.append(LineBreakChars(kind == TLineBreak::None ? undo.NewRowBreak(i) : kind));
    }
    text.append(store.GetLineView(i));
  }
  return text;
}

TReplaceApplied ApplyReplaceResult(TQXCustomMemo& memo, TReplaceResult& result) {
  TReplaceApplier applier(memo, result);
  while (!applier.Step([] { return false; })) {
  }
  return applier.Outcome();
}

TReplaceApplier::TReplaceApplier(TQXCustomMemo& memo, TReplaceResult& result) : FMemo(&memo) {
  if (result.Status != TReplaceStatus::Replaced || !result.Record || result.Record->PieceCount() == 0) {
    FError = result.Error;
    return;
  }
  FRecord = std::move(result.Record);
}

TReplaceApplier::~TReplaceApplier() {
  // Cut off part-way (the search was stopped without a roll-back): the step ends all the same,
  // so that the editor's background work goes on.
  if (FStepOpen && FMemo) {
    try {
      FMemo->UndoEditor().EndUndoStep();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }
}

void TReplaceApplier::Fail(std::u16string error) {
  FOutcome = TReplaceApplied{false, std::move(error)};
  if (FStepOpen && FMemo) {
    FStepOpen = false;
    FMemo->UndoEditor().EndUndoStep();
  }
  FRecord.reset();
  FPhase = TPhase::Ended;
}

void TReplaceApplier::Finish(bool applied) {
  TQXCustomMemo& memo = *FMemo;
  if (FStepOpen) {
    FStepOpen = false;
    memo.UndoEditor().EndUndoStep();
  }
  if (applied) {
    memo.InternalUndoList().Add(std::move(FRecord));
    memo.SetModified(true);
  }
  FRecord.reset();
  FOutcome.Applied = applied;
  FPhase = TPhase::Ended;
}

bool TReplaceApplier::EndedOrGone() {
  if (FPhase == TPhase::Ended) return true;
  if (FMemo) return false;
  // The editor has gone: there is nothing left to change.
  FStepOpen = false;
  Fail(u"The document was closed.");
  return true;
}

bool TReplaceApplier::Step(const std::function<bool()>& expired) {
  if (EndedOrGone()) return true;
  TQXCustomMemo& memo = *FMemo;
  TQXMemoUndo& undo = memo.UndoEditor();
  try {
    if (FPhase == TPhase::Start) {
      if (!FRecord) {
        FOutcome.Error = FError;
        FPhase = TPhase::Ended;
        return true;
      }
      if (memo.ReadOnly()) {
        Fail(u"The document is read-only.");
        return true;
      }
      const TUndoPos caret = undo.CaretPos();
      FRecord->SetMasterMemo(&undo);
      FRecord->SetBefore(caret);
      FRecord->SetAfter(caret);
      undo.BeginUndoStep();
      FStepOpen = true;
      FPhase = TPhase::Replacing;
    }
    if (FPhase == TPhase::Replacing) {
      if (!FRecord->ApplySome(undo, expired)) return false;
      FMarkPiece = 0;
      FMarkLine = 0;
      FPhase = TPhase::Marking;
      if (expired()) return false;
    }
    if (FPhase == TPhase::Marking) {
      // A new edit: each changed line's history steps once (a fresh line only gets its flag).
      // The lines come from the pieces as the marking goes, a batch at a time: a pass of
      // millions of joins is walked over several steps, not in one.
      TQXMemoStrings& store = memo.Lines();
      constexpr std::size_t kBatch = 4096;
      const std::size_t pieces = FRecord->PieceCount();
      while (FMarkPiece < pieces) {
        const std::size_t end = std::min(pieces, FMarkPiece + kBatch);
        for (; FMarkPiece < end; ++FMarkPiece) {
          const TReplaceAllPiece& piece = FRecord->Piece(FMarkPiece);
          const int last = FRecord->LastNewLine(piece);
          for (int line = std::max(piece.NewLine, FMarkLine); line <= last; ++line) {
            const int row = undo.HeadRow(line);
            store.MarkFreshRowsChanged(row, row, [&memo](int r) { memo.ChangeLineHistory(r); });
          }
          FMarkLine = std::max(FMarkLine, last + 1);
        }
        if (FMarkPiece < pieces && expired()) return false;
      }
      Finish(true);
    }
  } catch (const EUndoError&) {
    Fail(u"The document changed while it was searched; nothing was replaced.");
  } catch (const std::exception& e) {
    Fail(messageOf(e));
  }
  return FPhase == TPhase::Ended;
}

bool TReplaceApplier::RollBack(const std::function<bool()>& expired) {
  if (EndedOrGone()) return true;
  if (FPhase == TPhase::Start) {
    Fail(std::u16string());
    return true;
  }
  try {
    if (!FRecord->RollBackSome(FMemo->UndoEditor(), expired)) return false;
    // Marks already set on lines that are back as they were stay: the pass changed them.
    Fail(std::u16string());
  } catch (const std::exception& e) {
    Fail(messageOf(e));
  }
  return true;
}

double TReplaceApplier::Progress() const noexcept {
  switch (FPhase) {
    case TPhase::Start: return 0.0;
    case TPhase::Replacing: return FRecord ? 0.9 * FRecord->StepProgress() : 0.0;
    case TPhase::Marking: {
      const std::size_t pieces = FRecord ? FRecord->PieceCount() : 0;
      return 0.9 + 0.1 * (pieces == 0 ? 1.0 : static_cast<double>(FMarkPiece) / static_cast<double>(pieces));
    }
    case TPhase::Ended: return 1.0;
  }
  return 0.0;
}

}  // namespace wexo::search
