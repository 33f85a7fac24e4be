// Bulk row changes: runs of rows taken out and put in at once, in place for a few rows and by
// one pass for many, against a plain list of rows; the same call with the returned runs undoes.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LineStoreTestHost.h"

using namespace wexo;

namespace {

struct BulkRunRow {
  std::u16string Text;
  int Bookmark = -1;
  bool Wrapped = false;
  friend bool operator==(const BulkRunRow&, const BulkRunRow&) = default;
};

class BulkRuns : public wexo::testing::StoreFixture {
protected:
  std::vector<BulkRunRow> BulkRunRows() {
    std::vector<BulkRunRow> rows;
    for (int i = 0; i < store.Count(); ++i) {
      rows.push_back(BulkRunRow{std::u16string(store.GetLineView(i)), store.GetLineAttribute(i).Bookmark, store.IsLineWrapped(i)});
    }
    return rows;
  }
};

TEST_F(BulkRuns, RunsReplaceRowsAndTheReturnedRunsPutThemBackWithTheirMarks) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    store.Clear();
    const int count = 1 + static_cast<int>(random() % 150);
    for (int i = 0; i < count; ++i) {
      store.DoAdd(u"row " + std::u16string(static_cast<std::size_t>(random() % 12), u'x') + static_cast<char16_t>(u'0' + i % 10));
      if (random() % 4 == 0) store.GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(random() % 10);
    }
    const std::vector<BulkRunRow> before = BulkRunRows();
    std::vector<BulkRunRow> expected;
    std::vector<TQXMemoStrings::TRowRun> runs;
    int row = 0;
    while (row <= count) {
      row += static_cast<int>(random() % 6);
      if (row > count) break;
      const int out = std::min(static_cast<int>(random() % 4), count - row);
      const int in = static_cast<int>(random() % (round % 2 == 0 ? 3 : 40));
      if (out == 0 && in == 0) {
        ++row;
        continue;
      }
      TQXMemoStrings::TRowRun run{row, out, {}};
      for (int k = 0; k < in; ++k) run.Rows.push_back(store.NewLooseRow(u"new|" + std::u16string(1, static_cast<char16_t>(u'a' + k % 26))));
      runs.push_back(std::move(run));
      row += out + 1;
    }
    // The expected rows from the plain list.
    std::size_t next = 0;
    for (const TQXMemoStrings::TRowRun& run : runs) {
      while (static_cast<int>(next) < run.Row) expected.push_back(before[next++]);
      for (const TQXMemoStrings::TLooseRow& loose : run.Rows) expected.push_back(BulkRunRow{loose.Text, -1, false});
      next += static_cast<std::size_t>(run.Count);
    }
    while (next < before.size()) expected.push_back(before[next++]);
    if (expected.empty()) continue;  // a store is never left without rows

    store.ReplaceRowRuns(runs);
    EXPECT_EQ(BulkRunRows(), expected);
    store.ReplaceRowRuns(runs);
    EXPECT_EQ(BulkRunRows(), before);
    store.ReplaceRowRuns(runs);
    EXPECT_EQ(BulkRunRows(), expected);
  }
}

TEST_F(BulkRuns, ARunOutsideTheStoreChangesNothing) {
  Fill({u"a", u"b"});
  std::vector<TQXMemoStrings::TRowRun> runs;
  runs.push_back(TQXMemoStrings::TRowRun{1, 2, {}});
  EXPECT_THROW(store.ReplaceRowRuns(runs), std::out_of_range);
  EXPECT_EQ(store.Count(), 2);
}

}  // namespace

namespace {

// Joins write each group's text once with the separator between its rows; the split cuts the
// joined text apart again into the same rows and marks. A joined row that no longer matches its
// skeleton is refused and the store stays as it was.
TEST_F(BulkRuns, JoinedRowsSplitBackIntoTheirRows) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    store.Clear();
    const int count = 2 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      store.DoAdd(random() % 5 == 0 ? std::u16string() : u"r" + std::u16string(static_cast<std::size_t>(random() % 9), u'y'));
      if (random() % 3 == 0) store.GetMutableLineAttribute(i)->Bookmark = static_cast<std::int8_t>(random() % 10);
    }
    const std::vector<BulkRunRow> before = BulkRunRows();
    const std::u16string separator = round % 3 == 0 ? u"" : (round % 3 == 1 ? u" " : u"--");
    std::vector<TQXMemoStrings::TJoinRun> runs;
    std::vector<std::u16string> joined;
    for (int row = static_cast<int>(random() % 3); row + 1 < count;) {
      const int rows = std::min(2 + static_cast<int>(random() % 8), count - row);
      std::u16string text;
      for (int k = 0; k < rows; ++k) text += (k > 0 ? separator : u"") + before[static_cast<std::size_t>(row + k)].Text;
      joined.push_back(text);
      runs.push_back(TQXMemoStrings::TJoinRun{row, rows, {}});
      row += rows + static_cast<int>(random() % 4);
    }
    if (runs.empty()) continue;
    store.JoinRowRuns(runs, separator);
    for (std::size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(store.GetLineView(runs[k].Row), joined[k]);
      EXPECT_EQ(store.GetLineAttribute(runs[k].Row).Bookmark, before[static_cast<std::size_t>(runs[k].Row + [&] {
        int shift = 0;
        for (std::size_t j = 0; j < k; ++j) shift += static_cast<int>(runs[j].Rows.Lengths.size()) - 1;
        return shift;
      }())].Bookmark) << "the joined row keeps the first row's marks";
    }
    const std::vector<BulkRunRow> afterJoin = BulkRunRows();
    if (round % 10 == 0) {
      // A skeleton that does not fit its joined row: nothing changes.
      runs.back().Rows.Lengths.back() += 1;
      EXPECT_THROW(store.SplitRowRuns(runs, separator.size()), std::out_of_range);
      EXPECT_EQ(BulkRunRows(), afterJoin);
      runs.back().Rows.Lengths.back() -= 1;
    }
    store.SplitRowRuns(runs, separator.size());
    EXPECT_EQ(BulkRunRows(), before);
    store.JoinRowRuns(runs, separator);
    EXPECT_EQ(BulkRunRows(), afterJoin);
  }
}

}  // namespace
