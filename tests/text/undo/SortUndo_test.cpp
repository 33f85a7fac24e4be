// The sort record: undo puts every line back with its attributes (removed lines included), redo
// sorts again, over random documents with marks and wrapped lines.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "StoreUndoEditor.h"
#include "text/sort/AdvancedSort.h"
#include "text/undo/SortUndo.h"

namespace wexo::testing {
namespace {

/** The test editor with rows the sort record may move; `wrapped` makes continuation rows part of
 *  their line. */
class SortUndoEditor : public StoreUndoEditor {
public:
  using StoreUndoEditor::StoreUndoEditor;
  // Read again on each replay, so it must keep its value for as long as sort records are on the
  // list.
  bool wrapped = false;
  int rearranged = 0;
  TQXMemoStrings* UndoRowStore() override { return &Store(); }
  [[nodiscard]] bool UndoRowsWrapped() const override { return wrapped; }
  // Turns a line number into the row where that line starts. Without wrapping the two are equal; a
  // line past the end gives the row count.
  [[nodiscard]] int UndoHeadRow(int line) const override {
    if (!wrapped) return line;
    // Store() is not const, while this override has to be.
    auto& store = const_cast<SortUndoEditor*>(this)->Store();
    std::vector<int> heads = store.LineHeads(0, line + 1, true);
    return line < static_cast<int>(heads.size()) ? heads[static_cast<std::size_t>(line)] : store.Count();
  }
  void UndoRowsRearranged(int, int) override { ++rearranged; }
};

/** Sorts lines first .. first + n - 1 as the editor's commands do and pushes the record. */
void SortUndoRunSort(SortUndoEditor& editor, int firstLine, int n, const TAdvancedSortOptions& options) {
  TQXMemoStrings& store = editor.Store();
  const int firstRow = editor.UndoHeadRow(firstLine);
  const std::vector<int> heads = store.LineHeads(firstRow, n, editor.wrapped);
  // One entry more than there are lines: line k covers the rows from heads[k] up to heads[k + 1] -
  // 1. On a mismatch only this helper returns, before anything is sorted.
  ASSERT_EQ(static_cast<int>(heads.size()), n + 1);
  // A deque does not move its strings when it grows, so the views in lines stay valid. In a
  // growing vector, short strings kept inside the string object would move and leave the views
  // dangling.
  std::deque<std::u16string> texts;
  std::vector<std::u16string_view> lines;
  for (int k = 0; k < n; ++k) {
    int rows = 0;
    texts.push_back(editor.wrapped ? store.GetUnwrappedLine(heads[static_cast<std::size_t>(k)], rows)
                                   : store.GetLineString(heads[static_cast<std::size_t>(k)]));
    lines.push_back(texts.back());
  }
  const TSortOutcome outcome = AdvancedSortLines(lines, 4, options);
  std::vector<int> order = outcome.Kept;
  // The permutation has to name each of the n lines once, so the removed ones follow the kept ones
  // and end up together at the bottom of the block.
  order.insert(order.end(), outcome.Removed.begin(), outcome.Removed.end());
  store.PermuteLines(heads, order);
  // Looked up again because wrapped lines may differ in their number of rows, so the heads shift
  // when lines change places.
  const std::vector<int> sorted = store.LineHeads(firstRow, n, editor.wrapped);
  const int kept = static_cast<int>(outcome.Kept.size());
  std::vector<TQXMemoStrings::TTakenRow> taken;
  // The removed lines now form one run of rows. sorted.back() is the row after the block and
  // TakeRows includes its last row, hence the - 1. Nothing is taken when each line was kept.
  if (kept < n) taken = store.TakeRows(sorted[static_cast<std::size_t>(kept)], sorted.back() - 1);
  auto record = std::make_unique<TSortUndo>(&editor, TUndoPos{0, firstLine}, TUndoPos{0, firstLine});
  std::vector<std::int32_t> keptLines(outcome.Kept.begin(), outcome.Kept.end());
  std::vector<std::int32_t> removedLines(outcome.Removed.begin(), outcome.Removed.end());
  for (auto& l : keptLines) l += firstLine;
  for (auto& l : removedLines) l += firstLine;
  record->SetSorted(firstLine, std::move(keptLines), std::move(removedLines), std::move(taken));
  editor.List().Add(std::move(record));
}

TEST(SortUndoRecord, ActionCodeAndUndoRedoWithRemovedDuplicates) {
  SortUndoEditor editor;
  editor.Load({u"top", u"b", u"a", u"b", u"c", u"a", u"end"});
  // This row is dropped as a duplicate, so its bookmark survives only in the rows the record took.
  editor.Store().GetMutableLineAttribute(3)->Bookmark = 2;  // the second "b"
  editor.Store().GetMutableLineAttribute(2)->SetLinemark(true);
  const auto before = editor.Snapshot();
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  o.bRemoveDuplicates = true;
  SortUndoRunSort(editor, 1, 5, o);
  ASSERT_EQ(editor.List().Count(), 1);
  EXPECT_EQ(editor.List().Get(0)->Action(), u"034");
  EXPECT_EQ(editor.Text(), u"top\r\na\r\nb\r\nc\r\nend");
  const auto sorted = editor.Snapshot();
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_EQ(editor.Store().GetLineAttribute(3).Bookmark, 2);
  editor.List().Redo();
  EXPECT_EQ(editor.Snapshot(), sorted);
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_TRUE(editor.messages.empty());
}

TEST(SortUndoRecord, CloneReplaysOnItsOwnRows) {
  SortUndoEditor editor;
  editor.Load({u"b", u"a", u"a"});
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  o.bRemoveDuplicates = true;
  SortUndoRunSort(editor, 0, 3, o);
  const auto copy = editor.List().Get(0)->Clone(&editor);
  const auto& sortCopy = dynamic_cast<const TSortUndo&>(*copy);
  EXPECT_EQ(sortCopy.nLines(), (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(sortCopy.RemovedLines(), (std::vector<std::int32_t>{2}));
  ASSERT_EQ(sortCopy.wStrings().size(), 1u);
  EXPECT_EQ(sortCopy.wStrings()[0].Text, u"a");
  // The size includes the line numbers and the removed row held outside the object itself.
  EXPECT_GT(sortCopy.MemoryBytes(), sizeof(TSortUndo));
}

TEST(SortUndoRecord, RefusesWhenTheLinesAreGone) {
  SortUndoEditor editor;
  editor.Load({u"b", u"a", u"c"});
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  SortUndoRunSort(editor, 0, 3, o);
  // Leaves one row, while the record needs three lines to put back in order.
  editor.Store().DoDelete(2);
  editor.Store().DoDelete(1);
  editor.List().Undo();
  EXPECT_FALSE(editor.messages.empty());  // reported, the list cleared
  EXPECT_EQ(editor.List().Count(), 0);
}

// Joins up to three of ten short words. Equal lines, empty lines and lines that differ only in
// case turn up often, which gives the duplicate options something to remove.
std::u16string SortUndoRandomLine(std::mt19937& rng) {
  static const char16_t* words[] = {u"a", u"b", u"A", u"10", u"9", u"x y", u"", u"|", u"\t", u"b 2"};
  // The upper bound is the last index of words and has to follow its length.
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> len(0, 3);
  std::u16string line;
  for (int k = len(rng); k > 0; --k) line += words[pick(rng)];
  return line;
}

TEST(SortUndoRecord, RandomDocumentsComeBackExactlyThroughUndoRedoUndo) {
  // A fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 60; ++round) {
    SortUndoEditor editor(TLineStoreTuning{4, 16, 64, 16, 64});
    // Rounds 0, 3, 6 and so on treat continuation rows as part of their line.
    editor.wrapped = round % 3 == 0;
    std::vector<std::u16string> rows;
    std::vector<TLineBreak> breaks;
    const int count = 2 + static_cast<int>(rng() % 30);
    for (int i = 0; i < count; ++i) {
      rows.push_back(SortUndoRandomLine(rng));
      const TLineBreak kinds[] = {TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR};
      breaks.push_back(kinds[rng() % 3]);
    }
    editor.Load(rows, breaks);
    TQXMemoStrings& store = editor.Store();
    for (int i = 0; i < count; ++i) {
      if (rng() % 4 == 0) store.GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(rng() % 10);
      if (rng() % 5 == 0) store.SetHiddenLine(i, true);
      // Row 0 has no row before it that it could continue.
      if (editor.wrapped && i > 0 && rng() % 3 == 0) store.SetLineWrapped(i, true);
    }
    int lines = 0;
    // Counts logical lines: a continuation row adds nothing. Row 0 always counts, so lines is at
    // least 1 and the modulo below never divides by zero.
    for (int i = 0; i < count; ++i) lines += editor.wrapped && i > 0 && store.IsLineWrapped(i) ? 0 : 1;
    const int first = static_cast<int>(rng() % static_cast<unsigned>(lines));
    // At least one line and never past the end: with 5 lines and first = 3, n is 1 or 2.
    const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(lines - first));
    TAdvancedSortOptions o;
    o.bUseKeyA = true;
    o.sColumnStartA = u"1";
    o.sColumnEndA = u"2";
    o.bAscendingA = rng() % 2 == 0;
    o.bNumericA = rng() % 4 == 0;
    o.bRemoveKeyDuplicatesA = rng() % 4 == 0;
    // Removing key duplicates and keeping only them are never switched on together.
    o.bOnlyKeepKeyDuplicatesA = !o.bRemoveKeyDuplicatesA && rng() % 4 == 0;
    o.bUseKeyB = rng() % 2 == 0;
    o.sColumnStartB = u"2";
    o.sColumnEndB = u"9";
    o.bRemoveKeyDuplicatesB = rng() % 3 == 0;
    o.bRemoveDuplicates = rng() % 2 == 0;
    const auto before = editor.Snapshot();
    SortUndoRunSort(editor, first, n, o);
    const auto sorted = editor.Snapshot();
    editor.List().Undo();
    ASSERT_EQ(editor.Snapshot(), before) << "round " << round;
    editor.List().Redo();
    ASSERT_EQ(editor.Snapshot(), sorted) << "round " << round;
    // The second undo shows that redo gave the record back the removed rows it needs.
    editor.List().Undo();
    ASSERT_EQ(editor.Snapshot(), before) << "round " << round;
    ASSERT_TRUE(editor.messages.empty()) << "round " << round;
  }
}

}  // namespace
}  // namespace wexo::testing
