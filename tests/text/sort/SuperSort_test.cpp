// The line sorter: switches, keys, orders against a reference sort, and the store's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/NaturalCompare.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/sort/AdvancedSort.h"
#include "text/sort/SuperSort.h"

namespace wexo {
namespace {

// Builds a store from the rows, sorts lines first to last inclusive and reads every row back, so
// rows outside the range show up in the result too. A negative last stands for the final row,
// which is known only once the store is filled.
std::vector<std::u16string> SortRows(std::vector<std::u16string> rows, std::vector<std::u16string> switches,
                                     TSuperSortOptionSet options, int first = 0, int last = -1) {
  TQXMemoStrings store;
  for (const auto& r : rows) store.DoAdd(r);
  TSuperSort sorter;
  sorter.SetTabSize(4);
  // The range and the tab size are sorter state that SortStrings works from, so they have to be
  // set before it is called.
  sorter.SetStartAtLine(first);
  sorter.SetEndAtLine(last < 0 ? store.Count() - 1 : last);
  sorter.SortStrings(store, switches, options);
  std::vector<std::u16string> out;
  for (int i = 0; i < store.Count(); ++i) out.emplace_back(store.GetLineView(i));
  return out;
}

using Rows = std::vector<std::u16string>;

TEST(SuperSortTable, OrdersOfThePartsEdgeCases) {
  struct Case {
    const char* name;
    Rows rows;
    Rows switches;
    TSuperSortOptionSet options;
    Rows expected;
  };
  // Columns count from 1 after tabs are expanded: with a tab size of 4, "\tb" has its b in column
  // 5, where "  a  " has a blank, so the blank sorts first. A row too short for the range, like
  // "q" under -K3,5, has an empty key and comes first. Fields count from 0: -F2 of "a,b,c" is "c"
  // and of "x,y,a" is "a". Under the numeric order "abc" counts as 0 and lands between -1 and 9.
  const std::vector<Case> cases = {
      {"natural", {u"a10", u"a2", u"a1"}, {}, {}, {u"a1", u"a2", u"a10"}},
      {"natural file", {u"file10", u"file2"}, {}, {}, {u"file2", u"file10"}},
      {"columns, short row first", {u"xxzzz", u"yyaaa", u"q"}, {u"-K3,5"}, {}, {u"q", u"yyaaa", u"xxzzz"}},
      {"columns after tab expansion", {u"\tb", u"  a  "}, {u"-K5,5"}, {}, {u"  a  ", u"\tb"}},
      {"field 2 by comma", {u"a,b,c", u"x,y,a"}, {u"-D,", u"-F2"}, {}, {u"x,y,a", u"a,b,c"}},
      {"field 0", {u"b x", u"a z", u"c"}, {u"-F0"}, {}, {u"a z", u"b x", u"c"}},
      {"lower-case k", {u"xxb", u"yya"}, {u"-k3,3"}, {}, {u"yya", u"xxb"}},
      {"numeric", {u"10", u"9", u"-1", u"abc"}, {}, {srtEvalNumeric}, {u"-1", u"abc", u"9", u"10"}},
      {"numeric desc", {u"9", u"10", u"-1"}, {}, {srtEvalNumeric, srtDescending}, {u"10", u"9", u"-1"}},
      {"descending natural", {u"a1", u"a10", u"a2"}, {}, {srtDescending}, {u"a10", u"a2", u"a1"}},
      {"blanks ignored", {u"file10", u"file9", u"  file1"}, {}, {srtIgnoreBlank}, {u"  file1", u"file9", u"file10"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortRows(c.rows, c.switches, c.options), c.expected) << c.name;
  }
}

TEST(SuperSortTable, NumericKeys) {
  TSuperSort sorter;
  const std::vector<std::u16string> none;
  // Prepare sets the switches and options without any store, so the key functions can be called
  // directly. With no switches the whole text is the key.
  sorter.Prepare(none, {srtEvalNumeric});
  struct Case {
    std::u16string text;
    double value;
  };
  // When both separators occur, the last one is the decimal mark: "1.234,56" gives 1234.56 and
  // "1,234.5" gives 1234.5. Reading stops at a blank or at a minus after the digits, so in
  // "1.5-3,2" the later comma must not turn the dot into a thousands mark. Text without digits
  // gives 0.
  const std::vector<Case> cases = {{u"1.234,56", 1234.56}, {u"1,234.5", 1234.5}, {u"1.234,5", 1234.5},
                                   {u"12-05-2020", 12},     {u"-5 apples", -5},   {u"12 34", 12},
                                   {u"apple", 0},           {u"", 0},             {u"  7", 7},
                                   {u"+3", 3},              {u"-", 0},            {u"1.5-3,2", 1.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(sorter.NumericSortKey(c.text), c.value);
  const std::vector<std::u16string> column = {u"-K4,9"};
  // A second Prepare replaces the earlier switches. Columns 4 to 9 of "ab 42x" are "42x", which
  // reads as 42; "ab" ends before column 4, so its key is empty and counts as 0.
  sorter.Prepare(column, {srtEvalNumeric});
  EXPECT_DOUBLE_EQ(sorter.NumericSortKey(u"ab 42x"), 42);
  EXPECT_DOUBLE_EQ(sorter.NumericSortKey(u"ab"), 0);
}

TEST(SuperSortTable, SwitchErrorsLeaveTheRowsAlone) {
  TQXMemoStrings store;
  // The rows go in reverse order, so a sort that ran in spite of a bad switch would show as "a" in
  // row 0.
  store.DoAdd(u"b");
  store.DoAdd(u"a");
  TSuperSort sorter;
  sorter.SetEndAtLine(1);
  // In turn: a start that is no number, a missing end column, an end left empty after the comma, a
  // missing field number, and a field that is no number.
  for (const std::u16string sw : {u"-Kx,5", u"-K5", u"-k 3,", u"-F", u"-Fz"}) {
    const std::vector<std::u16string> switches = {sw};
    try {
      sorter.SortStrings(store, switches, {});
      ADD_FAILURE() << "accepted";
    } catch (const ESuperSortError& e) {
      // The letter after the dash picks the expected message; both -K and -k belong to the column
      // message.
      const std::string expected = sw[1] == u'F' ? kInvalidFSwitch : kInvalidKSwitch;
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(std::u16string(store.GetLineView(0)), u"b");
  }
}

TEST(SuperSortTable, RangesAndAttributesTravel) {
  TQXMemoStrings store;
  for (const char16_t* r : {u"z", u"c", u"b", u"a", u"y"}) store.DoAdd(r);
  store.GetMutableLineAttribute(3)->Bookmark = 4;  // "a"
  TSuperSort sorter;
  sorter.SetStartAtLine(1);
  sorter.SetEndAtLine(3);
  sorter.SortStrings(store, {}, {});
  EXPECT_EQ(std::u16string(store.GetLineView(0)), u"z");
  EXPECT_EQ(std::u16string(store.GetLineView(1)), u"a");
  // The bookmark set on row 3 has to follow its text "a" to row 1 instead of staying at the old
  // position.
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 4);
  EXPECT_EQ(std::u16string(store.GetLineView(3)), u"c");
  EXPECT_EQ(std::u16string(store.GetLineView(4)), u"y");
  // One row, and an empty store: nothing happens.
  sorter.SetStartAtLine(2);
  sorter.SetEndAtLine(2);
  sorter.SortStrings(store, {}, {});
  EXPECT_EQ(std::u16string(store.GetLineView(2)), u"b");
  TQXMemoStrings empty;
  // The sorter still has the range 2 to 2, which lies outside an empty store; the call must cope
  // with that and add no rows.
  sorter.SortStrings(empty, {}, {});
  EXPECT_EQ(empty.Count(), 0);
}

// Random documents: the sorter's order equals a stable sort that compares the extracted keys
// with the natural compare (or as numbers) at every comparison.
std::u16string SortRandomLine(std::mt19937& rng) {
  // The pieces mix letter case, accents, blanks, separators and numbers with leading zeros.
  // Neighbouring digit pieces run together, so "7" and "12" form the number 712.
  static const std::u16string pieces[] = {u"a", u"B", u"file", u"File", u"x", u"0", u"00", u"7", u"12", u"012",
                                          u"999", u" ", u"\t", u"-", u",", u".", u"é", u"É", u"z9", u"Zz"};
  // Both bounds are inclusive, so a count of 0 gives an empty line now and then.
  std::uniform_int_distribution<int> count(0, 6);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1);
  std::u16string line;
  for (int n = count(rng); n > 0; --n) line += pieces[pick(rng)];
  return line;
}

TEST(SuperSortReference, AgreesWithAComparisonSortForEveryOrderAndOption) {
  std::mt19937 rng(4711);
  const std::vector<std::vector<std::u16string>> switchSets = {{}, {u"-K2,4"}, {u"-D,", u"-F1"}, {u"-F0"}};
  for (int round = 0; round < 40; ++round) {
    // The sizes run from 1 row in round 0 to 274 rows in round 39.
    std::vector<std::u16string> text(static_cast<std::size_t>(1 + round * 7));
    for (auto& line : text) line = SortRandomLine(rng);
    // The views point into text, which therefore must not change while the sets and options below
    // are tried.
    std::vector<std::u16string_view> lines(text.begin(), text.end());
    for (const auto& switches : switchSets) {
      for (std::uint8_t bits = 0; bits < 16; ++bits) {
        TSuperSortOptionSet options;
        for (int o = 0; o < 4; ++o) {
          // Bit o switches on the option whose enumerator value is o, so the 16 values of bits
          // cover each subset of the values 0 to 3.
          if ((bits & (1u << o)) != 0) options += static_cast<TSuperSortOptions>(o);
        }
        TSuperSort sorter;
        sorter.SetTabSize(4);
        sorter.Prepare(switches, options);
        std::vector<int> order(lines.size());
        std::iota(order.begin(), order.end(), 0);
        // SortIndexes rearranges the index list and leaves the lines alone. The list starts in
        // document order, which is also the order that rows with equal keys must keep.
        sorter.SortIndexes(lines, order);

        std::vector<int> expected(lines.size());
        std::iota(expected.begin(), expected.end(), 0);
        // The keys come from the prepared sorter itself, so this comparison checks the ordering
        // alone; the tables above pin the keys. The numeric option takes precedence over the
        // natural compare.
        auto less = [&](int a, int b) {
          if (options.Has(srtEvalNumeric)) {
            return sorter.NumericSortKey(lines[static_cast<std::size_t>(a)]) < sorter.NumericSortKey(lines[static_cast<std::size_t>(b)]);
          }
          return platform::naturalCompare(sorter.ExtractSortKey(lines[static_cast<std::size_t>(a)]),
                                          sorter.ExtractSortKey(lines[static_cast<std::size_t>(b)])) < 0;
        };
        // Descending swaps the arguments instead of reversing the sorted list, so ties stay in
        // document order: equal rows 0 and 1 remain 0, 1, where a reversal would give 1, 0.
        if (options.Has(srtDescending)) std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return less(b, a); });
        else std::stable_sort(expected.begin(), expected.end(), less);
        ASSERT_EQ(order, expected) << "round " << round << " options " << int(bits);
      }
    }
  }
}

TEST(SuperSortReference, NaturalKeysOrderAsTheNaturalCompare) {
  std::mt19937 rng(99);
  for (int k = 0; k < 3000; ++k) {
    const std::u16string a = SortRandomLine(rng);
    const std::u16string b = SortRandomLine(rng);
    std::string ka;
    std::string kb;
    // The key is appended to the string, so each one starts empty here. Plain byte order of two
    // such keys must agree with the natural compare, which lets a sort build each key once.
    TSuperSort::AppendNaturalKey(a, ka);
    TSuperSort::AppendNaturalKey(b, kb);
    const int byKey = ka < kb ? -1 : (kb < ka ? 1 : 0);
    const int c = platform::naturalCompare(a, b);
    // Just the signs are compared, because the size of the natural compare's result carries no
    // meaning here.
    ASSERT_EQ(byKey, c < 0 ? -1 : (c > 0 ? 1 : 0));
  }
}

// ---- The commands' orders --------------------------------------------------------------------

std::vector<std::u16string> Apply(const std::vector<std::u16string>& text, const TSortOutcome& outcome) {
  std::vector<std::u16string> out;
  // Kept holds indexes into the input rows, listed in output order.
  for (const int i : outcome.Kept) out.push_back(text[static_cast<std::size_t>(i)]);
  return out;
}

TSortOutcome Advanced(const std::vector<std::u16string>& text, const TAdvancedSortOptions& o) {
  // The views borrow from text, while Kept and Removed are read as indexes, so a caller may pass a
  // temporary list and apply the outcome to an equal one.
  std::vector<std::u16string_view> lines(text.begin(), text.end());
  return AdvancedSortLines(lines, 4, o);
}

TAdvancedSortOptions KeyA(const char16_t* start, const char16_t* end) {
  TAdvancedSortOptions o;
  o.bUseKeyA = true;
  // Columns are handed over as text, and AdvancedSortKeys turns them into numbers or refuses them.
  o.sColumnStartA = start;
  o.sColumnEndA = end;
  return o;
}

TEST(AdvancedSortTable, KeyDuplicatesAndKeepOnly) {
  const Rows apples = {u"Apple", u"apple"};
  {
    // Remove key duplicates on key 1 with Ignore Case: letter case still counts there.
    TAdvancedSortOptions o = KeyA(u"1", u"5");
    o.bIgnoreCaseA = true;
    o.bRemoveKeyDuplicatesA = true;
    EXPECT_EQ(Advanced(apples, o).Kept.size(), 2u);
  }
  {
    // On key 4 with Ignore Case (rows equal in keys 1 to 3) one of them goes.
    TAdvancedSortOptions o = KeyA(u"1", u"5");
    o.bIgnoreCaseA = o.bIgnoreCaseB = o.bIgnoreCaseC = o.bIgnoreCaseD = true;
    // All four keys read columns 1 to 5, so the two rows tie on each key before the removal on key
    // D is decided.
    o.bUseKeyB = o.bUseKeyC = o.bUseKeyD = true;
    o.sColumnStartB = o.sColumnStartC = o.sColumnStartD = u"1";
    o.sColumnEndB = o.sColumnEndC = o.sColumnEndD = u"5";
    o.bRemoveKeyDuplicatesD = true;
    const TSortOutcome r = Advanced(apples, o);
    EXPECT_EQ(r.Kept.size(), 1u);
    EXPECT_EQ(r.Removed.size(), 1u);
  }
  {
    // Of three adjacent rows with equal key text only the third stays.
    TAdvancedSortOptions o = KeyA(u"1", u"1");
    o.bRemoveKeyDuplicatesA = true;
    const TSortOutcome r = Advanced({u"a1", u"a2", u"a3", u"b"}, o);
    EXPECT_EQ(Apply({u"a1", u"a2", u"a3", u"b"}, r), (Rows{u"a3", u"b"}));
  }
  {
    // Only keep key duplicates: 'xyz', alone with its key, goes; rows shorter than the end
    // column are compared by what they have.
    TAdvancedSortOptions o = KeyA(u"1", u"3");
    o.bOnlyKeepKeyDuplicatesA = true;
    const Rows rows = {u"abc1", u"xyz", u"abc2"};
    EXPECT_EQ(Apply(rows, Advanced(rows, o)), (Rows{u"abc1", u"abc2"}));
    const Rows same = {u"abc", u"xyz", u"abc"};
    // An end column of 8192 far beyond the three-character rows is allowed, and without a
    // duplicate option all three rows stay.
    EXPECT_EQ(Apply(same, Advanced(same, KeyA(u"1", u"8192"))).size(), 3u);
    TAdvancedSortOptions whole = KeyA(u"1", u"8192");
    whole.bOnlyKeepKeyDuplicatesA = true;
    EXPECT_EQ(Apply(same, Advanced(same, whole)), (Rows{u"abc", u"abc"}));
  }
}

TEST(AdvancedSortTable, KeysRefineGroupsAndDuplicatesGo) {
  const Rows rows = {u"b 2", u"a 9", u"b 1", u"a 10", u"a 9"};
  TAdvancedSortOptions o = KeyA(u"1", u"1");
  o.bUseKeyB = true;
  o.sColumnStartB = u"3";
  o.sColumnEndB = u"4";
  o.bNumericB = true;
  o.bAscendingB = false;
  // Key A splits the rows by their first letter, then key B orders each group by number, highest
  // first: 10, 9, 9 under "a" and 2, 1 under "b". Compared as text from the left, "9" would come
  // before "10" in this descending order.
  EXPECT_EQ(Apply(rows, Advanced(rows, o)), (Rows{u"a 10", u"a 9", u"a 9", u"b 2", u"b 1"}));
  o.bRemoveDuplicates = true;
  const TSortOutcome r = Advanced(rows, o);
  EXPECT_EQ(Apply(rows, r), (Rows{u"a 10", u"a 9", u"b 2", u"b 1"}));
  EXPECT_EQ(r.Removed, (std::vector<int>{4}));  // the second "a 9": the first stays
  // Without key A nothing is sorted.
  TAdvancedSortOptions none;
  EXPECT_EQ(Apply(rows, Advanced(rows, none)), rows);
}

TEST(AdvancedSortTable, InvalidColumnsAreRefusedBeforeAnySort) {
  TAdvancedSortOptions o = KeyA(u"1", u"3");
  o.bUseKeyB = true;
  o.sColumnStartB = u"x";
  o.sColumnEndB = u"4";
  // Key A is valid here, yet the bad start column of key B alone makes the whole call throw.
  EXPECT_THROW(static_cast<void>(AdvancedSortKeys(o)), ESuperSortError);
  // Empty columns take the dialog's defaults.
  o.sColumnStartB.clear();
  o.sColumnEndB.clear();
  const auto keys = AdvancedSortKeys(o);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].Start, 1);
  EXPECT_EQ(keys[1].End, 8192);
}

TEST(AdvancedSortTable, OneKeySortDropsAdjacentEqualLines) {
  const Rows rows = {u"b", u"a", u"b", u"a", u"c"};
  std::vector<std::u16string_view> lines(rows.begin(), rows.end());
  const std::vector<std::u16string> sw = {u"-k1,8192"};
  // Columns 1 to 8192 take in these rows whole. Sorting gives a, a, b, b, c, which brings equal
  // lines together, and the final argument then drops one of each pair.
  const TSortOutcome r = SortLinesByKey(lines, 4, sw, {srtIgnoreBlank}, true);
  EXPECT_EQ(Apply(rows, r), (Rows{u"a", u"b", u"c"}));
  EXPECT_EQ(r.Removed.size(), 2u);
}

}  // namespace
}  // namespace wexo
