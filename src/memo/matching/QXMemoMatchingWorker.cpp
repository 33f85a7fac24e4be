/** @file QXMemoMatchingWorker.cpp
 *  The worker's side of the enclosing bracket pair: the window hands over where the caret is,
 *  the worker reads the rows, their states and their bracket lists itself (holding the rows, as
 *  every pass does) and hands the pair back. So the window's thread spends on it only the two
 *  short calls, however long the rows or far the brackets. */
#include <array>
#include <mutex>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXBraceMatch.h"
#include "memo/matching/QXMemoMatching.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {

namespace {

/** Rows above a needed state the worker scans down from a valid one; further up the state is
 *  not there yet and the search waits for the lexer pass. */
constexpr int kStateReach = 2000;

}  // namespace

class TWorkerMatchSource final : public TMatchSource {
public:
  TWorkerMatchSource(TBackgroundThread& worker, WorkerHalt& halt, std::uint64_t epoch,
                     const TQXMemoMatching::TEnclosingRequest& request, TSyntaxEditorSlots held)
      : FWorker(worker), FLines(worker.FMemo.Lines()), FHalt(halt), FEpoch(epoch), FRequest(request), FHeld(std::move(held)) {}

  /** The search read what it needed: nothing interrupted it and every state was there. */
  [[nodiscard]] bool Complete() const noexcept { return !FInterrupted; }

  [[nodiscard]] int RowCount() const override { return FRequest.Rows; }

  [[nodiscard]] std::u16string_view Row(int row) const override {
    if (row < 0 || row >= FRequest.Rows || FInterrupted) return {};
    // A few rows stay at hand: a search reads the caret's row, then one or two others, again.
    for (const TCachedRow& c : FRows)
      if (c.Row == row) return c.Text;
    TCachedRow& slot = FRows[FNextRow++ % FRows.size()];
    slot.Row = row;
    slot.Text = FLines.GetLineStringFromThread(row);
    return slot.Text;
  }

  [[nodiscard]] TStyle StateAt(int row, int count) override {
    if (FInterrupted) return StartOfDocumentStyle();
    TStyle state;
    if (!StartState(row, state)) return StartOfDocumentStyle();
    // Start 1: a partial scan, which publishes nothing of the row.
    if (count > 0 && !FWorker.Scan(row, 1, count, state, false, true, false)) {
      FInterrupted = true;
      return StartOfDocumentStyle();
    }
    return state;
  }

  [[nodiscard]] const TQXCustomMemoStyles* DefinitionFor(const TStyle& state) override {
    if (!FRequest.HasSyntax) return nullptr;
    return SlotForScriptType(FHeld, state.Properties.ScriptType);
  }
  [[nodiscard]] bool HasSyntax() const override { return FRequest.HasSyntax; }
  [[nodiscard]] bool IsHtml() const override { return FRequest.Html; }
  [[nodiscard]] bool XML() const override { return FRequest.Xml; }
  [[nodiscard]] bool AllowSyntaxInStrings() const override { return FRequest.SyntaxInStrings; }

  [[nodiscard]] std::u16string_view RowBraces(int row, int kind) const override {
    if (row < 0 || row >= FRequest.Rows || kind < 1 || kind > 3 || FInterrupted) return {};
    if (row != FBracesRow) {
      const std::lock_guard lock(FLines.Lock());
      const TAttribute& a = FLines.GetLineAttributeFromThread(row);
      FBraces = {a.Braces1, a.Braces2, a.Braces3};
      FBracesRow = row;
    }
    return FBraces[static_cast<std::size_t>(kind) - 1];
  }

  [[nodiscard]] bool Interrupted() override {
    if (!FInterrupted && FWorker.PassInterrupted(FHalt, FEpoch)) FInterrupted = true;
    return FInterrupted;
  }

private:
  struct TCachedRow {
    int Row = -1;
    std::u16string Text;
  };

  /** The state row starts with: the stored one of the row above when it is valid, else one
   *  scanned down from the nearest valid state a short way up. False (and the search ends) when
   *  none is near: the lexer pass has not come so far yet. */
  bool StartState(int row, TStyle& state) {
    if (row == FStartRow) {
      state = FStart;
      return true;
    }
    int from = row;
    {
      const std::lock_guard lock(FLines.Lock());
      while (from > 0 && row - from < kStateReach && !FLines.IsLineStyleValid(from - 1)) --from;
      if (from > 0 && !FLines.IsLineStyleValid(from - 1)) {
        FInterrupted = true;
        return false;
      }
      state = from == 0 ? StartOfDocumentStyle() : FLines.GetStoredLineStyle(from - 1);
    }
    state.SetCachedValid(false);
    for (int r = from; r < row; ++r) {
      if (Interrupted() || !FWorker.Scan(r, 1, -1, state, false, true, false)) {
        FInterrupted = true;
        return false;
      }
    }
    FStartRow = row;
    FStart = state;
    return true;
  }

  TBackgroundThread& FWorker;
  TQXMemoStrings& FLines;
  WorkerHalt& FHalt;
  std::uint64_t FEpoch;
  TQXMemoMatching::TEnclosingRequest FRequest;
  // The definitions stay alive for the search even when the editor frees them meanwhile (it
  // halts the worker for that, and the search then ends at its next look).
  const TSyntaxEditorSlots FHeld;
  mutable std::array<TCachedRow, 4> FRows;
  mutable std::size_t FNextRow = 0;
  mutable int FBracesRow = -1;
  mutable std::array<std::u16string, 3> FBraces;
  int FStartRow = -1;
  TStyle FStart;
  bool FInterrupted = false;
};

void TBackgroundThread::ScanEnclosingBraces(WorkerHalt& halt) {
  if (Terminated() || Halted()) return;
  auto* memo = &FMemo;
  TQXMemoMatching::TEnclosingRequest request;
  TSyntaxEditorSlots held;
  bool due = false;
  std::uint64_t epoch = 0;
  if (!SynchronizeMemo([&] {
        due = memo->Matching().TakeEnclosingRequest(request);
        if (due && request.HasSyntax) held = memo->Syntax().Slots();
        // Read here: an edit after this call moves the count, and the search then ends.
        epoch = FHaltEpoch.load(std::memory_order_acquire);
      }) ||
      !due)
    return;
  TBracePair pair;
  bool complete = false;
  if (halt.EnterRows()) {
    TWorkerMatchSource source(*this, halt, epoch, request, std::move(held));
    try {
      TBraceMatcher matcher(source, TMatchBudget::Worker());
      pair = matcher.EnclosingPair(request.X, request.Y);
      complete = source.Complete();
    } catch (...) {
      complete = false;
    }
    halt.LeaveRows();
  }
  if (Terminated()) return;
  SynchronizeMemo([&] {
    const bool same = complete && FHaltEpoch.load(std::memory_order_acquire) == epoch;
    memo->Matching().EnclosingFound(request, pair, same);
  });
}

}  // namespace wexo
