/** @file DocumentSnapshot.cpp
 *  Taking and checking the kept text of a document. */
#include "app/search/document/DocumentSnapshot.h"

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "text/loadsave/LineSplitter.h"

namespace wexo::search {

namespace {

/** The break the offsets count before row `row` (none before a continuation row). */
[[nodiscard]] std::u16string_view breakBefore(const TQXMemoStrings& store, int row, bool binary) {
  if (row == 0 || binary || store.IsLineWrapped(row)) return {};
  switch (store.GetLineBreakBefore(row)) {
    case TLineBreak::LineSeparator: return u"\u2028";
    case TLineBreak::ParagraphSeparator: return u"\u2029";
    case TLineBreak::AfterParagraph: return {};
    default: return u"\r\n";
  }
}

}  // namespace

std::u16string_view TDocumentSnapshot::Of(TQXCustomMemo& memo) {
  const TQXCustomMemo::HaltScope halt(memo);
  FReused = StillHolds(memo);
  if (FReused) return FText;
  Forget();
  const TQXMemoStrings& store = memo.Lines();
  const int rows = store.Count();
  const bool binary = memo.BinaryMode();
  FText.reserve(store.TextUnits() + (binary ? 0 : 2 * static_cast<std::size_t>(std::max(rows, 1))));
  for (int i = 0; i < rows; ++i) {
    FText.append(breakBefore(store, i, binary));
    FText.append(store.GetLineView(i));
  }
  FMemo = &memo;
  FRows = rows;
  FUnits = store.TextUnits();
  FBinary = binary;
  return FText;
}

void TDocumentSnapshot::Forget() noexcept {
  FMemo = nullptr;
  FText = std::u16string();
  FRows = -1;
  FUnits = 0;
  FReused = false;
}

bool TDocumentSnapshot::StillHolds(TQXCustomMemo& memo) const {
  const TQXMemoStrings& store = memo.Lines();
  if (FMemo != &memo || FRows != store.Count() || FUnits != store.TextUnits() || FBinary != memo.BinaryMode()) {
    return false;
  }
  // Counts can stay equal through an edit: the rows are compared, which reads but writes nothing.
  const std::u16string_view kept(FText);
  std::size_t at = 0;
  for (int i = 0; i < FRows; ++i) {
    for (const std::u16string_view piece : {breakBefore(store, i, FBinary), store.GetLineView(i)}) {
      if (piece.size() > kept.size() - at || kept.compare(at, piece.size(), piece) != 0) return false;
      at += piece.size();
    }
  }
  return at == kept.size();
}

}  // namespace wexo::search
