// Clearing the rows' lexer states from a row on: what a typed character costs the state cache
// (rows written, however long the document), and the validity rules under clears, stores,
// rows moving, inserted and erased, against a model that keeps a state and a valid bit per row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LineStoreTestHost.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

namespace {

/** A scanner that counts "{" and "}" (Brace2Level): enough to give rows distinct states. */
class BraceScanner : public TLineStyleHost {
public:
  explicit BraceScanner(TQXMemoStrings& lines) : FLines(lines) {}
  [[nodiscard]] bool HasSyntax() const override { return true; }
  bool GetUpLineStyle(int LineNo, int, int Stop, TStyle& Style, bool) override {
    std::u16string_view row = FLines.GetLineView(LineNo);
    if (Stop >= 0) row = row.substr(0, std::min<std::size_t>(static_cast<std::size_t>(Stop), row.size()));
    for (const char16_t c : row) {
      if (c == u'{') ++Style.Properties.Brace2Level;
      if (c == u'}') --Style.Properties.Brace2Level;
    }
    return true;
  }

private:
  TQXMemoStrings& FLines;
};

TStyle DepthState(int depth, bool valid) {
  TStyle s = StartOfDocumentStyle();
  s.Properties.Brace2Level = static_cast<std::int8_t>(depth);
  s.SetCachedValid(valid);
  return s;
}

/** What the store should answer for one row. */
struct StyleModelRow {
  int depth = 0;
  bool valid = false;
};

}  // namespace

TEST(LineStyleClear, ATypedCharacterWritesAFewRowsOfTheCacheHoweverLongTheDocument) {
  for (const int rows : {20'000, 200'000}) {
    LineStoreTestHost host;
    TQXMemoStrings store(&host);  // blocks of the editor's own size
    BraceScanner scanner(store);
    TLineStyleCache cache(store, scanner);
    for (int i = 0; i < rows; ++i) store.DoAdd(i % 10 == 0 ? u"  {" : u"  x = y;");
    // Every row's state stored, a screen at a time as painting going down stores them (a walk
    // over the whole document at once would restart from a guess past its bound).
    for (int r = 0; r < rows; r += 1000) static_cast<void>(cache.GetUpStyle(r, false));
    static_cast<void>(cache.GetUpStyle(rows - 1, false));
    ASSERT_TRUE(store.IsLineStyleValid(rows - 1));
    const std::int64_t blockRows = TLineStoreTuning{}.BlockRows;
    // Keys from the bottom up, each above the rows the one before cleared.
    std::mt19937 random(3);
    std::vector<int> keyRows;
    for (int key = 0; key < 40; ++key) keyRows.push_back(static_cast<int>(random() % static_cast<unsigned>(rows - 1)));
    std::sort(keyRows.begin(), keyRows.end(), std::greater<>());
    for (const int row : keyRows) {
      // What a typed character does to the cache: the rows below go, the row is rescanned.
      std::u16string text(store.GetLineView(row));
      text.insert(text.size() / 2, u"x");
      store.Put(row, text);
      store.ResetStyleRowsTouched();
      cache.ClearLineStylesFrom(row + 1);
      EXPECT_FALSE(cache.EditedRowChangedBelow(row));
      // At most the rest of the row's block has its bits cleared, once, and the row is stored.
      EXPECT_LE(store.StyleRowsTouched(), blockRows + 1) << rows << " rows, key at " << row;
      // A second key at the same place finds the block caught up: the row alone.
      store.ResetStyleRowsTouched();
      cache.ClearLineStylesFrom(row + 1);
      EXPECT_FALSE(cache.EditedRowChangedBelow(row));
      EXPECT_EQ(store.StyleRowsTouched(), 1) << rows << " rows, key at " << row;
      // The rules hold: the row and those above are valid, every row below is not.
      EXPECT_TRUE(store.IsLineStyleValid(row));
      if (row > 0) {
        EXPECT_TRUE(store.IsLineStyleValid(row - 1));
      }
      for (const int below : {row + 1, std::min(row + 600, rows - 1), rows - 1}) EXPECT_FALSE(store.IsLineStyleValid(below)) << below;
    }
    // Restored from the top key down, the states equal a scan from scratch.
    for (int r = 0; r < rows; r += 1000) static_cast<void>(cache.GetUpStyle(r, false));
    static_cast<void>(cache.GetUpStyle(rows - 1, false));
    TStyle expected = StartOfDocumentStyle();
    for (int r = 0; r < rows; ++r) {
      static_cast<void>(scanner.GetUpLineStyle(r, 0, -1, expected, false));
      bool valid = false;
      const TStyle stored = store.GetLineStyle(r, valid);
      ASSERT_TRUE(valid) << r;
      ASSERT_EQ(stored.Properties.Brace2Level, expected.Properties.Brace2Level) << r;
    }
  }
}

TEST(LineStyleClear, RowsInsertedAndErasedAroundAClearKeepWhatIsValidAndNothingElse) {
  struct Case {
    const char* name;
    int clearFrom;
    void (*edit)(TQXMemoStrings&);
    // The stored depths (the row's number before the edit; -1 a new row) and validity after.
    std::vector<int> depths;
    std::vector<bool> valid;
  };
  const Case cases[] = {
      {"insert above", 6, [](TQXMemoStrings& s) { s.InsertSilent(2, u"new"); },
       {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
      {"insert at", 6, [](TQXMemoStrings& s) { s.InsertSilent(6, u"new"); },
       {0, 1, 2, 3, 4, 5, -1, 6, 7, 8, 9}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"insert below", 6, [](TQXMemoStrings& s) { s.InsertSilent(8, u"new"); },
       {0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"erase above", 6, [](TQXMemoStrings& s) { s.DoDelete(1); },
       {0, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1, 1, 1, 0, 0, 0, 0}},
      {"erase across", 6, [](TQXMemoStrings& s) { s.DeleteLinesSilent(4, 7, false); },
       {0, 1, 2, 3, 8, 9}, {1, 1, 1, 1, 0, 0}},
      {"erase below", 6, [](TQXMemoStrings& s) { s.DoDelete(8); },
       {0, 1, 2, 3, 4, 5, 6, 7, 9}, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
      {"move a cleared row up", 6, [](TQXMemoStrings& s) { s.Move(8, 1); },
       {0, 8, 1, 2, 3, 4, 5, 6, 7, 9}, {1, 0, 1, 1, 1, 1, 1, 0, 0, 0}},
      {"move a valid row down", 6, [](TQXMemoStrings& s) { s.Move(1, 8); },
       {0, 2, 3, 4, 5, 6, 7, 8, 1, 9}, {1, 1, 1, 1, 1, 0, 0, 0, 1, 0}},
      {"swap across the clear", 6, [](TQXMemoStrings& s) { s.SwapLines(2, 7, false); },
       {0, 1, 7, 3, 4, 5, 6, 2, 8, 9}, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    LineStoreTestHost host;
    TQXMemoStrings store(&host, TinyStorage());  // blocks of 4 rows: every edit crosses blocks
    for (int i = 0; i < 10; ++i) store.DoAdd(u"x");
    for (int i = 0; i < 10; ++i) store.SetLineStyle(i, DepthState(i, true));
    store.ClearLineStylesFrom(c.clearFrom);
    c.edit(store);
    ASSERT_EQ(store.Count(), static_cast<int>(c.depths.size())) << c.name;
    for (int r = 0; r < store.Count(); ++r) {
      const auto i = static_cast<std::size_t>(r);
      EXPECT_EQ(store.IsLineStyleValid(r), c.valid[i]) << c.name << ", row " << r;
      EXPECT_EQ(store.GetStoredLineStyle(r).Properties.Brace2Level, std::max(c.depths[i], 0)) << c.name << ", row " << r;
    }
  }
}

TEST(LineStyleClear, AnySequenceOfStoresClearsAndRowMovesAnswersAsAModelDoes) {
  LineStoreTestHost host;
  TQXMemoStrings store(&host, TinyStorage());
  std::vector<StyleModelRow> model;
  for (int i = 0; i < 60; ++i) {
    store.DoAdd(u"x");
    model.push_back({});
  }
  std::mt19937 random(11);
  auto pick = [&] { return static_cast<int>(random() % static_cast<unsigned>(store.Count())); };
  for (int step = 0; step < 20'000; ++step) {
    const int what = static_cast<int>(random() % 100);
    if (what < 40) {
      // The painter's, the cache's or the worker's store.
      const int row = pick();
      const int depth = static_cast<int>(random() % 50);
      const bool valid = random() % 5 != 0;
      store.SetLineStyle(row, DepthState(depth, valid));
      model[static_cast<std::size_t>(row)] = {depth, valid};
    } else if (what < 55) {
      const int from = pick() - 2;  // now and then negative
      store.ClearLineStylesFrom(from);
      for (std::size_t r = static_cast<std::size_t>(std::max(from, 0)); r < model.size(); ++r) model[r].valid = false;
    } else if (what < 65) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(store.Count() + 1));
      store.InsertSilent(at, u"new");
      model.insert(model.begin() + at, StyleModelRow{});
    } else if (what < 75 && store.Count() > 20) {
      const int at = pick();
      const int n = std::min(1 + static_cast<int>(random() % 6), store.Count() - at);
      store.DeleteLinesSilent(at, at + n - 1, false);
      model.erase(model.begin() + at, model.begin() + at + n);
    } else if (what < 85) {
      const int a = pick();
      const int b = pick();
      store.SwapLines(a, b, false);
      std::swap(model[static_cast<std::size_t>(a)], model[static_cast<std::size_t>(b)]);
    } else if (what < 95) {
      const int from = pick();
      const int to = pick();
      store.Move(from, to);
      const StyleModelRow moved = model[static_cast<std::size_t>(from)];
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, moved);
    } else {
      store.DoAdd(u"appended");
      model.push_back({});
    }
    ASSERT_EQ(store.Count(), static_cast<int>(model.size()));
    for (int r = 0; r < store.Count(); ++r) {
      const StyleModelRow& expected = model[static_cast<std::size_t>(r)];
      ASSERT_EQ(store.IsLineStyleValid(r), expected.valid) << "step " << step << ", row " << r;
      ASSERT_EQ(store.GetStoredLineStyle(r).Properties.Brace2Level, expected.depth) << "step " << step << ", row " << r;
    }
  }
}

TEST(LineStyleClear, ManyClearsWithoutAStoreBetweenThemStillReachEveryRowTheyCleared) {
  // More clears than the log keeps, each from a row further down, over blocks that never catch
  // up: the merged oldest ones must still reach their rows.
  LineStoreTestHost host;
  TQXMemoStrings store(&host, TinyStorage());
  constexpr int kRows = 400;
  for (int i = 0; i < kRows; ++i) store.DoAdd(u"x");
  for (int i = 0; i < kRows; ++i) store.SetLineStyle(i, DepthState(i % 7, true));
  for (int k = 0; k < 300; ++k) {
    store.ClearLineStylesFrom(100 + k);
    // A store far above every clear catches its block up, not the others.
    store.SetLineStyle(k % 50, DepthState(k % 7, true));
  }
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(store.IsLineStyleValid(r), r < 100) << r;
}

TEST(LineStyleClear, TheWorkersStoreBelowAClearCountsForItsRowAlone) {
  LineStoreTestHost host;
  TQXMemoStrings store(&host, TinyStorage());
  BraceScanner scanner(store);
  TLineStyleCache cache(store, scanner);
  for (int i = 0; i < 12; ++i) store.DoAdd(u"x");
  for (int i = 0; i < 12; ++i) store.SetLineStyle(i, DepthState(i, true));
  cache.ClearLineStylesFrom(2);
  // Row 5 shares its block (rows 4 to 7) with rows the clear reached and no store has caught up.
  cache.SetLineStyleFromThread(5, DepthState(50, true));
  for (int r = 0; r < 12; ++r) EXPECT_EQ(store.IsLineStyleValid(r), r < 2 || r == 5) << r;
  EXPECT_EQ(store.GetStoredLineStyle(5).Properties.Brace2Level, 50);
  EXPECT_EQ(store.GetStoredLineStyle(6).Properties.Brace2Level, 6);  // the content stays, not valid
  // A state stored as not valid stays not valid.
  cache.SetLineStyleFromThread(1, DepthState(9, false));
  EXPECT_FALSE(store.IsLineStyleValid(1));
}

// An edit of one row drops the states from that row (or the one above) on; when the row's new
// end state is the one it had, the clear is taken back and the rows below count as valid again,
// so that nothing below needs a rescan. Anything else keeps the clear.
TEST(LineStyleClear, AnEditOfOneRowThatHandsOnTheSameKeepsTheRowsBelow) {
  constexpr int kRows = 3000;
  constexpr int kRow = 1500;
  constexpr int kNone = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    std::function<void(TQXMemoStrings&, TLineStyleCache&)> edit;
    bool changedBelow;
    std::vector<int> validBelow;    // rows below the edit that count as valid afterwards
    std::vector<int> invalidBelow;  // and those that do not
    int lowWater;                   // what the worker's pass is handed next
  };
  const auto type = [](TQXMemoStrings& store, int row, std::u16string_view what) {
    std::u16string text(store.GetLineView(row));
    text.insert(text.size() / 2, what);
    store.Put(row, text);
  };
  const std::vector<Case> cases = {
      {"a letter, the row above cleared",
       [&](TQXMemoStrings& s, TLineStyleCache& c) {
         type(s, kRow, u"x");
         c.ClearLineStylesFrom(kRow - 1);
       },
       false, {kRow + 1, kRow + 700, kRows - 1}, {}, kNone},
      {"a letter, the row itself cleared",
       [&](TQXMemoStrings& s, TLineStyleCache& c) {
         type(s, kRow, u"x");
         c.ClearLineStylesFrom(kRow);
       },
       false, {kRow + 1, kRows - 1}, {}, kNone},
      {"an opener", [&](TQXMemoStrings& s, TLineStyleCache& c) {
         type(s, kRow, u"{");
         c.ClearLineStylesFrom(kRow);
       },
       true, {}, {kRow + 1, kRows - 1}, kRow},
      {"two rows changed", [&](TQXMemoStrings& s, TLineStyleCache& c) {
         type(s, kRow, u"x");
         type(s, kRow + 40, u"{");
         c.ClearLineStylesFrom(kRow);
       },
       true, {}, {kRow + 1, kRow + 41, kRows - 1}, kRow},
      {"a clear without a text change", [&](TQXMemoStrings&, TLineStyleCache& c) { c.ClearLineStylesFrom(kRow); },
       true, {}, {kRow + 1, kRows - 1}, kRow},
      {"text changed after the clear", [&](TQXMemoStrings& s, TLineStyleCache& c) {
         c.ClearLineStylesFrom(kRow);
         type(s, kRow, u"x");
       },
       true, {}, {kRow + 1, kRows - 1}, kRow},
      {"rows inserted", [&](TQXMemoStrings& s, TLineStyleCache& c) {
         type(s, kRow, u"x");
         s.InsertSilent(kRow + 10, u"{");
         c.ClearLineStylesFrom(kRow);
       },
       true, {}, {kRow + 1, kRows - 1}, kRow},
      {"an earlier clear further down stays", [&](TQXMemoStrings& s, TLineStyleCache& c) {
         c.ClearLineStylesFrom(kRow + 100);
         type(s, kRow, u"x");
         c.ClearLineStylesFrom(kRow);
       },
       false, {kRow + 1, kRow + 99}, {kRow + 100, kRows - 1}, kRow + 100},
  };
  for (const Case& c : cases) {
    LineStoreTestHost host;
    TQXMemoStrings store(&host);
    BraceScanner scanner(store);
    TLineStyleCache cache(store, scanner);
    for (int i = 0; i < kRows; ++i) store.DoAdd(i % 10 == 0 ? u"  {" : i % 10 == 5 ? u"  }" : u"  x = y;");
    static_cast<void>(cache.GetUpStyle(kRows - 1, false));
    static_cast<void>(store.TakeStyleLowWater());
    c.edit(store, cache);
    EXPECT_EQ(cache.EditedRowChangedBelow(kRow), c.changedBelow) << c.name;
    EXPECT_TRUE(store.IsLineStyleValid(kRow - 1)) << c.name;
    EXPECT_EQ(store.IsLineStyleValid(kRow), !c.changedBelow) << c.name;
    for (const int row : c.validBelow) EXPECT_TRUE(store.IsLineStyleValid(row)) << c.name << ", row " << row;
    for (const int row : c.invalidBelow) EXPECT_FALSE(store.IsLineStyleValid(row)) << c.name << ", row " << row;
    EXPECT_LE(store.TakeStyleLowWater(), c.lowWater) << c.name;
    // Whatever counts as valid holds what a scan from scratch gives.
    TStyle expected = StartOfDocumentStyle();
    for (int r = 0; r < store.Count(); ++r) {
      static_cast<void>(scanner.GetUpLineStyle(r, 0, -1, expected, false));
      bool valid = false;
      const TStyle stored = store.GetLineStyle(r, valid);
      if (valid) { ASSERT_EQ(stored.Properties.Brace2Level, expected.Properties.Brace2Level) << c.name << ", row " << r; }
    }
  }
}

// The low-water mark the worker's pass takes: every row above it that counted as valid when it
// was last taken still does.
TEST(LineStyleClear, TheLowWaterMarkReachesEveryRowThatStoppedCounting) {
  LineStoreTestHost host;
  TQXMemoStrings store(&host, TinyStorage());
  for (int i = 0; i < 200; ++i) store.DoAdd(u"x");
  EXPECT_EQ(store.TakeStyleLowWater(), 0) << "a new store vouches for nothing";
  for (int i = 0; i < 200; ++i) store.SetLineStyle(i, DepthState(i % 7, true));
  EXPECT_EQ(store.TakeStyleLowWater(), std::numeric_limits<int>::max()) << "valid states stored, nothing dropped";
  store.DoAdd(u"z");
  EXPECT_EQ(store.TakeStyleLowWater(), 200) << "a row appended";
  store.ClearLineStylesFrom(150);
  store.SetLineStyle(120, DepthState(1, false));  // a guess
  EXPECT_EQ(store.TakeStyleLowWater(), 120);
  store.InsertSilent(90, u"y");
  store.LowerStyleLowWater(170);
  EXPECT_EQ(store.TakeStyleLowWater(), 90);
  store.LowerStyleLowWater(170);  // handed back by a pass that ended early
  EXPECT_EQ(store.TakeStyleLowWater(), 170);
}

// A rescan after an edit that found a row handing on its old state with other bracket depths:
// the clear is taken back and the rows below whose old states count again take the depths'
// difference; rows stored since the clear (new already) and guesses keep what they hold, and a
// shifted state the table has no room for leaves its row to be rescanned.
TEST(LineStyleClear, ATakenBackClearShiftsTheDepthsOfTheOldStatesBelow) {
  constexpr int kRows = 3000;
  constexpr int kRow = 1500;
  constexpr int kRunOut = kRow + 20;  // where the rescan found the old state, shifted
  constexpr int kPainted = kRow + 30;  // the window stored new states on from there to here
  constexpr int kGuess = 2000;
  constexpr int kDeeper = 2500;  // a brace no row above it reaches: its shifted depth is new
  // Depths 0 .. 100 in the first thousand rows, 101 from kDeeper on: 102 states.
  constexpr int kStatesInUse = 102;
  struct Case {
    const char* name;
    int maxStates;
  };
  const std::vector<Case> cases = {{"room in the table", linestore::kMaxStyleIds}, {"a full table", kStatesInUse}};
  for (const Case& c : cases) {
    LineStoreTestHost host;
    TLineStoreTuning tuning;
    tuning.MaxStoredStyles = c.maxStates;
    TQXMemoStrings store(&host, tuning);
    BraceScanner scanner(store);
    TLineStyleCache cache(store, scanner);
    for (int i = 0; i < kRows; ++i) store.DoAdd((i < 1000 && i % 10 == 0) || i == kDeeper ? u"  {" : u"  x = y;");
    static_cast<void>(cache.GetUpStyle(kRows - 1, false));
    static_cast<void>(store.TakeStyleLowWater());
    ASSERT_EQ(store.StoredStyleCount(), kStatesInUse) << c.name;
    store.Put(kRow, u"{" + std::u16string(store.GetLineView(kRow)));
    cache.ClearLineStylesFrom(kRow);
    const std::uint64_t seq = store.RetractableStyleClear();
    ASSERT_NE(seq, 0u) << c.name;
    // The rescan down to the run-out row, the window's paint below it and a guess further down.
    TStyle state = cache.GetUpStyle(kRow - 1, false);
    for (int r = kRow; r <= kPainted; ++r) {
      static_cast<void>(scanner.GetUpLineStyle(r, 0, -1, state, false));
      cache.SetLineStyle(r, state);
    }
    store.SetLineStyle(kGuess, DepthState(7, false));
    TBraceShift shift;
    shift.Brace2 = 1;
    ASSERT_TRUE(cache.KeepStatesBelowChange(seq, kRunOut, shift)) << c.name;

    const bool room = c.maxStates > kStatesInUse;
    // The rest of the painted rows' block dropped its bits when the paint stored into it.
    const int blockRows = TLineStoreTuning{}.BlockRows;
    const int blockEnd = (kPainted / blockRows + 1) * blockRows;
    TStyle expected = StartOfDocumentStyle();
    for (int r = 0; r < kRows; ++r) {
      static_cast<void>(scanner.GetUpLineStyle(r, 0, -1, expected, false));
      bool valid = false;
      const TStyle stored = store.GetLineStyle(r, valid);
      if (r == kGuess) {
        EXPECT_FALSE(valid) << c.name;
        EXPECT_EQ(stored.Properties.Brace2Level, 7) << c.name;
        continue;
      }
      if (valid) {
        ASSERT_EQ(stored.Properties.Brace2Level, expected.Properties.Brace2Level) << c.name << ", row " << r;
      }
      if (r <= kPainted || r >= blockEnd) {
        ASSERT_EQ(valid, r < kDeeper || room) << c.name << ", row " << r;
      }
    }
    // The next pass is sent to the rows without a valid state.
    EXPECT_LE(store.TakeStyleLowWater(), kPainted + 1) << c.name;
  }
}
