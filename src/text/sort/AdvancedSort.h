/** @file AdvancedSort.h
 *  The orders the editor's sort commands give a range of lines, worked out on the line texts
 *  alone: the one-key sort with optional removal of adjacent equal lines, and the multi-key sort
 *  of the sort dialog (up to four column keys, each refining the groups of equal texts of the
 *  key before, with key-duplicate handling, and removal of duplicate lines). The result names
 *  lines by their index in the range; the editor applies it to its rows in one pass. */
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/sort/SuperSort.h"

namespace wexo {

/** The sort dialog's settings for the multi-key sort; keys A to D are the dialog's keys 1 to 4. */
struct TAdvancedSortOptions {
  bool bUseKeyA = false, bUseKeyB = false, bUseKeyC = false, bUseKeyD = false;
  std::u16string sColumnStartA, sColumnStartB, sColumnStartC, sColumnStartD;
  std::u16string sColumnEndA, sColumnEndB, sColumnEndC, sColumnEndD;
  bool bAscendingA = true, bAscendingB = true, bAscendingC = true, bAscendingD = true;
  bool bNumericA = false, bNumericB = false, bNumericC = false, bNumericD = false;
  bool bIgnoreCaseA = false, bIgnoreCaseB = false, bIgnoreCaseC = false, bIgnoreCaseD = false;
  bool bRemoveKeyDuplicatesA = false, bRemoveKeyDuplicatesB = false, bRemoveKeyDuplicatesC = false,
       bRemoveKeyDuplicatesD = false;
  bool bOnlyKeepKeyDuplicatesA = false, bOnlyKeepKeyDuplicatesB = false, bOnlyKeepKeyDuplicatesC = false,
       bOnlyKeepKeyDuplicatesD = false;
  bool bRemoveDuplicates = false;
};

/** The outcome of a sort of n lines: the lines left, in their new order, and the lines removed
 *  (indexes into the range, each line once in one of the two). */
struct TSortOutcome {
  std::vector<int> Kept;
  std::vector<int> Removed;
};

/** One key of the multi-key sort, its columns already read. */
struct TSortKeySpec {
  std::u16string StartText;
  std::u16string EndText;
  int Start = 1;
  int End = 1;
  bool Ascending = true;
  bool Numeric = false;
  bool IgnoreCase = false;
  bool RemoveKeyDuplicates = false;
  bool OnlyKeepKeyDuplicates = false;
};

/** The keys in use, in order: key A, then B while A is in use, and so on (a key is reached only
 *  inside the groups of the one before). Every column is read before anything is sorted, so an
 *  invalid one (ESuperSortError) leaves the document as it is. */
[[nodiscard]] std::vector<TSortKeySpec> AdvancedSortKeys(const TAdvancedSortOptions& SortOpt);

/** The sort of the four one-key commands and of acnSort: the whole line (or columns c1..c2 of
 *  it with a switch) by the options; with bNoDuplicates, of adjacent equal lines after the sort
 *  only the first stays. */
[[nodiscard]] TSortOutcome SortLinesByKey(std::span<const std::u16string_view> lines, int TabSize,
                                          std::span<const std::u16string> Switches, TSuperSortOptionSet Options,
                                          bool bNoDuplicates);

/** The multi-key sort. */
[[nodiscard]] TSortOutcome AdvancedSortLines(std::span<const std::u16string_view> lines, int TabSize,
                                             const TAdvancedSortOptions& SortOpt);

}  // namespace wexo
