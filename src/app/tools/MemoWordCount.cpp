/** @file MemoWordCount.cpp
 *  The editor's side of the word count. */
#include "app/tools/MemoWordCount.h"

#include "memo/control/QXCustomMemo.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

namespace {

// Lets the word counter read an editor without knowing its classes. TMemoRows presents the line
// store row by row, and acnWordCount hands it to CountWords with the selection and the options.
// The adapter borrows the store by reference, so it must not outlive it.
class TMemoRows final : public TWordCountRows {
public:
  TMemoRows(const TQXMemoStrings& store, bool wraps) : FStore(store), FWraps(wraps) {}
  [[nodiscard]] int Count() const override { return FStore.Count(); }
  [[nodiscard]] std::u16string_view Row(int index) const override { return FStore.GetLineView(index); }
  [[nodiscard]] bool Continues(int index) const override { return FWraps && FStore.IsLineWrapped(index); }

private:
  const TQXMemoStrings& FStore;
  bool FWraps;
};

}  // namespace

void acnWordCount(const TQXCustomMemo& memo, TWordCountData& data, std::vector<TFreq>* words, bool caseSensitive) {
  const TQXMemoStrings& store = memo.Lines();
  TWordCountSelection selection;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo.OrderedSelection(sx, sy, ex, ey);
  // Equal ends mean an empty selection; it and a column block leave `selection` at its defaults.
  if (!memo.ColumnMode() && (sx != ex || sy != ey)) {
    // Logical lines and columns, so that a soft wrap changes nothing.
    store.GetUnwrappedPos(sx, sy);
    store.GetUnwrappedPos(ex, ey);
    selection = TWordCountSelection{true, sx, sy, ex, ey};
  }
  TWordCountOptions options;
  options.UserDelimiters = memo.UserDelimiters();
  options.CaseSensitive = caseSensitive;
  // Either kind of wrapping makes Continues() heed the store's wrap marks; with both off each row
  // stands alone.
  const TMemoRows rows(store, memo.WordWrap() || memo.ForceWrap());
  CountWords(rows, selection, options, data, words);
}

}  // namespace wexo::app
