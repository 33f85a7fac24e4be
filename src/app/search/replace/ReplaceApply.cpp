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

/** Ends the editor's undo step (worker released, styles dropped, lines refreshed) however the
 *  change ends. */
class TStepScope {
public:
  explicit TStepScope(TQXMemoUndo& undo) : FUndo(undo) { FUndo.BeginUndoStep(); }
  ~TStepScope() {
    try {
      FUndo.EndUndoStep();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }
  TStepScope(const TStepScope&) = delete;
  TStepScope& operator=(const TStepScope&) = delete;

private:
  TQXMemoUndo& FUndo;
};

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
  TReplaceApplied outcome;
  if (result.Status != TReplaceStatus::Replaced || !result.Record || result.Record->PieceCount() == 0) {
    outcome.Error = result.Error;
    return outcome;
  }
  if (memo.ReadOnly()) {
    outcome.Error = u"The document is read-only.";
    return outcome;
  }
  std::unique_ptr<TReplaceAllUndo> record = std::move(result.Record);
  TQXMemoUndo& undo = memo.UndoEditor();
  try {
    const TUndoPos caret = undo.CaretPos();
    record->SetMasterMemo(&undo);
    record->SetBefore(caret);
    record->SetAfter(caret);
    {
      const TStepScope step(undo);
      record->Apply(undo);
      // A new edit: each changed line's history steps once (a fresh line only gets its flag).
      TQXMemoStrings& store = memo.Lines();
      for (const int line : record->ChangedLines()) {
        const int row = undo.HeadRow(line);
        store.MarkFreshRowsChanged(row, row, [&memo](int r) { memo.ChangeLineHistory(r); });
      }
    }
    memo.InternalUndoList().Add(std::move(record));
    memo.SetModified(true);
    outcome.Applied = true;
  } catch (const EUndoError&) {
    outcome.Error = u"The document changed while it was searched; nothing was replaced.";
  } catch (const std::exception& e) {
    outcome.Error = messageOf(e);
  }
  return outcome;
}

}  // namespace wexo::search
