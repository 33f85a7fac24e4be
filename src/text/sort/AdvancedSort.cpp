/** @file AdvancedSort.cpp
 *  The one-key and multi-key sorts of a range of lines, as orders of line indexes. */
#include "text/sort/AdvancedSort.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include <unicode/uchar.h>

namespace wexo {

namespace {

/** The dialog's defaults for a key whose columns were left empty. */
constexpr std::u16string_view kDefaultStart = u"1";
constexpr std::u16string_view kDefaultEnd = u"8192";

// Columns are 1-based and both ends count: 3 to 5 of "abcdefg" is "cde", and of "abcd" it is "cd".
// A line that ends before start has an empty key text, so all such lines compare equal.
std::u16string_view Slice(std::u16string_view line, int start, int end) noexcept {
  start = std::max(start, 1);
  if (end < start || static_cast<std::size_t>(start) > line.size()) return {};
  return line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
}

// Folds one UTF-16 unit at a time, which cannot change a length, so texts of different size are
// ruled out first.
bool SameText(std::u16string_view a, std::u16string_view b, bool ignoreCase) noexcept {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k] && u_tolower(a[k]) != u_tolower(b[k])) return false;
  }
  return true;
}

// Recursive sort over line indexes: Level orders a sequence by one key, drops rows by that key's
// duplicate rules, then calls itself with the next key on each group of equal key texts. Every row
// dropped at any depth goes into the one FRemoved list, so an index ends up either there or in the
// sequence given back.
class MultiKeySort {
public:
  MultiKeySort(std::span<const std::u16string_view> lines, int tabSize, std::vector<TSortKeySpec> keys,
               std::vector<int>& removed)
      : FLines(lines), FTabSize(tabSize), FKeys(std::move(keys)), FRemoved(removed) {}

  /** Sorts seq by key `level`, handles that key's duplicates and refines its groups of equal
   *  key texts by the next key; each group is sorted once. */
  void Level(std::size_t level, std::vector<int>& seq) {
    const TSortKeySpec& key = FKeys[level];
    TSuperSort sorter;
    sorter.SetTabSize(FTabSize);
    TSuperSortOptionSet options{srtIgnoreBlank};
    if (key.IgnoreCase) options += srtIgnoreCase;
    if (!key.Ascending) options += srtDescending;
    if (key.Numeric) options += srtEvalNumeric;
    // The sorter gets the columns as a switch text, such as "-k3,10", while Same uses the parsed
    // numbers of the same key.
    const std::u16string sw = u"-k" + key.StartText + u"," + key.EndText;
    sorter.Prepare(std::span<const std::u16string>(&sw, 1), options);
    sorter.SortIndexes(FLines, seq);

    if (key.OnlyKeepKeyDuplicates) {
      // Rows whose key text equals neither neighbour's go (within this group only).
      std::vector<int> kept;
      kept.reserve(seq.size());
      // Neighbours are read from seq, which stays unchanged until the swap, so dropping a row does
      // not affect the test of the next.
      for (std::size_t p = 0; p < seq.size(); ++p) {
        const bool before = p > 0 && Same(key, seq[p], seq[p - 1], key.IgnoreCase);
        const bool after = p + 1 < seq.size() && Same(key, seq[p], seq[p + 1], key.IgnoreCase);
        if (before || after) kept.push_back(seq[p]);
        else FRemoved.push_back(seq[p]);
      }
      seq.swap(kept);
    }
    // Runs after the step above, so with both options on, key texts a, a, b, c, c first become a,
    // a, c, c and then a, c. For a key that minds case this leaves no group of two, so the next
    // key is not reached.
    if (key.RemoveKeyDuplicates) {
      // Of a run of adjacent rows with equal key text only the last stays; the innermost key
      // compares by its case rule, the others exactly.
      const bool ignoreCase = level == 3 && key.IgnoreCase;
      std::vector<int> kept;
      kept.reserve(seq.size());
      for (std::size_t p = 0; p < seq.size(); ++p) {
        if (p + 1 < seq.size() && Same(key, seq[p], seq[p + 1], ignoreCase)) FRemoved.push_back(seq[p]);
        else kept.push_back(seq[p]);
      }
      seq.swap(kept);
    }
    if (level + 1 >= FKeys.size()) return;
    std::vector<int> refined;
    refined.reserve(seq.size());
    std::size_t i = 0;
    while (i < seq.size()) {
      std::size_t j = i + 1;
      while (j < seq.size() && Same(key, seq[i], seq[j], key.IgnoreCase)) ++j;
      // A row alone in its group skips the deeper keys altogether, including their duplicate
      // rules, so a later OnlyKeepKeyDuplicates cannot remove it.
      if (j - i >= 2) {
        std::vector<int> group(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(j));
        Level(level + 1, group);
        // The group may have come back shorter, since deeper levels remove rows too; refined
        // therefore collects what is left and does not write back in place.
        refined.insert(refined.end(), group.begin(), group.end());
      } else {
        refined.push_back(seq[i]);
      }
      i = j;
    }
    seq.swap(refined);
  }

private:
  // Both a and b are line indexes, not positions in seq. The case rule is passed separately
  // because duplicate removal may compare exactly where the key itself ignores case.
  [[nodiscard]] bool Same(const TSortKeySpec& key, int a, int b, bool ignoreCase) const noexcept {
    return SameText(Slice(FLines[static_cast<std::size_t>(a)], key.Start, key.End),
                    Slice(FLines[static_cast<std::size_t>(b)], key.Start, key.End), ignoreCase);
  }

  std::span<const std::u16string_view> FLines;
  int FTabSize;
  std::vector<TSortKeySpec> FKeys;
  // Refers to the caller's list, which must outlive this object; rows arrive in order of removal,
  // not by index.
  std::vector<int>& FRemoved;
};

/** A column text, or the default when it holds nothing but blanks. */
std::u16string TrimmedOrDefault(const std::u16string& text, std::u16string_view fallback) {
  const std::size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return std::u16string(fallback);
  // Blanks inside the text stay, so ParseSortColumn still gets to see them.
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

TSortKeySpec MakeKey(const std::u16string& start, const std::u16string& end, bool ascending, bool numeric,
                     bool ignoreCase, bool removeKeyDuplicates, bool onlyKeepKeyDuplicates) {
  TSortKeySpec key;
  key.StartText = TrimmedOrDefault(start, kDefaultStart);
  key.EndText = TrimmedOrDefault(end, kDefaultEnd);
  // Both forms of a column are kept: the texts for the sorter's switch, the numbers for Slice.
  if (!ParseSortColumn(key.StartText, key.Start) || !ParseSortColumn(key.EndText, key.End)) {
    throw ESuperSortError(kInvalidKSwitch);
  }
  key.Ascending = ascending;
  key.Numeric = numeric;
  key.IgnoreCase = ignoreCase;
  key.RemoveKeyDuplicates = removeKeyDuplicates;
  key.OnlyKeepKeyDuplicates = onlyKeepKeyDuplicates;
  return key;
}

}  // namespace

std::vector<TSortKeySpec> AdvancedSortKeys(const TAdvancedSortOptions& o) {
  std::vector<TSortKeySpec> keys;
  // Stopping at the first unused key keeps position and letter in step, so key D can only be at
  // index 3, which the test for level 3 in Level relies on.
  if (!o.bUseKeyA) return keys;
  keys.push_back(MakeKey(o.sColumnStartA, o.sColumnEndA, o.bAscendingA, o.bNumericA, o.bIgnoreCaseA,
                         o.bRemoveKeyDuplicatesA, o.bOnlyKeepKeyDuplicatesA));
  if (!o.bUseKeyB) return keys;
  keys.push_back(MakeKey(o.sColumnStartB, o.sColumnEndB, o.bAscendingB, o.bNumericB, o.bIgnoreCaseB,
                         o.bRemoveKeyDuplicatesB, o.bOnlyKeepKeyDuplicatesB));
  if (!o.bUseKeyC) return keys;
  keys.push_back(MakeKey(o.sColumnStartC, o.sColumnEndC, o.bAscendingC, o.bNumericC, o.bIgnoreCaseC,
                         o.bRemoveKeyDuplicatesC, o.bOnlyKeepKeyDuplicatesC));
  if (!o.bUseKeyD) return keys;
  keys.push_back(MakeKey(o.sColumnStartD, o.sColumnEndD, o.bAscendingD, o.bNumericD, o.bIgnoreCaseD,
                         o.bRemoveKeyDuplicatesD, o.bOnlyKeepKeyDuplicatesD));
  return keys;
}

TSortOutcome SortLinesByKey(std::span<const std::u16string_view> lines, int TabSize,
                            std::span<const std::u16string> Switches, TSuperSortOptionSet Options, bool bNoDuplicates) {
  TSortOutcome outcome;
  TSuperSort sorter;
  sorter.SetTabSize(TabSize);
  sorter.Prepare(Switches, Options);
  outcome.Kept.resize(lines.size());
  std::iota(outcome.Kept.begin(), outcome.Kept.end(), 0);
  sorter.SortIndexes(lines, outcome.Kept);
  if (bNoDuplicates && outcome.Kept.size() > 1) {
    std::vector<int> kept;
    kept.reserve(outcome.Kept.size());
    for (const int i : outcome.Kept) {
      // Whole lines are compared exactly with the last one kept, even if the sort used columns or
      // ignored case. Sorted lines "A", "a", "A" therefore all stay, as no two neighbours are
      // equal.
      if (!kept.empty() && lines[static_cast<std::size_t>(kept.back())] == lines[static_cast<std::size_t>(i)]) {
        outcome.Removed.push_back(i);
      } else {
        kept.push_back(i);
      }
    }
    outcome.Kept.swap(kept);
  }
  return outcome;
}

TSortOutcome AdvancedSortLines(std::span<const std::u16string_view> lines, int TabSize,
                               const TAdvancedSortOptions& SortOpt) {
  TSortOutcome outcome;
  // Comes first because a bad column throws here, before any ordering is done.
  std::vector<TSortKeySpec> keys = AdvancedSortKeys(SortOpt);
  outcome.Kept.resize(lines.size());
  std::iota(outcome.Kept.begin(), outcome.Kept.end(), 0);
  // Without a key the lines keep their order, and the removal of duplicate lines below is not
  // reached either.
  if (keys.empty()) return outcome;
  MultiKeySort sort(lines, TabSize, std::move(keys), outcome.Removed);
  sort.Level(0, outcome.Kept);
  // Done after the keys, so "first" means first in the sorted order. Unlike the per-key rules,
  // this compares whole lines, with case.
  if (SortOpt.bRemoveDuplicates) {
    // The first occurrence of a text stays, however far the others stand from it.
    std::unordered_set<std::u16string_view> seen;
    seen.reserve(outcome.Kept.size());
    std::vector<int> kept;
    kept.reserve(outcome.Kept.size());
    for (const int i : outcome.Kept) {
      if (seen.insert(lines[static_cast<std::size_t>(i)]).second) kept.push_back(i);
      else outcome.Removed.push_back(i);
    }
    outcome.Kept.swap(kept);
  }
  return outcome;
}

}  // namespace wexo
