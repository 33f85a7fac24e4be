/** @file LineDiff.h
 *  The line comparison of the compare mode: CRC-32 line hashes of the UTF-16LE text (optionally
 *  ignoring case or blanks), and a minimal line diff (Myers' O(ND) with the linear-space middle
 *  snake) giving one aligned record per row of the side-by-side view.
 *
 *  Equal hashes are confirmed by the texts, so two different lines are never taken as equal.
 *  Lines that occur in only one of the texts cannot match and are set aside before the search,
 *  and the common start and end are trimmed, so a million lines with scattered changes cost
 *  little more than hashing them. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::diff {

/** The kinds of an aligned record and of a row's compare mark. */
enum class TChangeKind : std::int8_t { ckNone = 0, ckAdd = 1, ckDelete = 2, ckModify = 3 };

struct TDiffOptions {
  bool IgnoreCase = false;
  bool IgnoreBlanks = false;
};

/** The standard CRC-32 (reflected, polynomial EDB88320, initial and final XOR FFFFFFFF). */
[[nodiscard]] std::uint32_t CalcCrc32(const void* data, std::size_t bytes, std::uint32_t crc = 0) noexcept;

/** The line as it is compared: without white space with IgnoreBlanks, upper-cased with
 *  IgnoreCase. */
[[nodiscard]] std::u16string NormalizedLine(std::u16string_view line, const TDiffOptions& options);

/** CRC-32 of the normalised line's UTF-16LE bytes; an empty (normalised) line hashes to 0. */
[[nodiscard]] std::uint32_t LineHash(std::u16string_view line, const TDiffOptions& options);

/** One record per row of the aligned view, in order: ckNone an equal line, ckDelete a line only
 *  `oldLines` has, ckAdd one only `newLines` has, ckModify a changed line (a deleted line paired
 *  with an added one within a run of changes). */
[[nodiscard]] std::vector<TChangeKind> CompareLineLists(const std::vector<std::u16string_view>& oldLines,
                                                        const std::vector<std::u16string_view>& newLines,
                                                        const TDiffOptions& options);

/** The edit script behind CompareLineLists: which lines of each side are not in the longest
 *  common subsequence. */
struct TLineChanges {
  std::vector<std::uint8_t> OldChanged;
  std::vector<std::uint8_t> NewChanged;
};
[[nodiscard]] TLineChanges DiffLineLists(const std::vector<std::u16string_view>& oldLines,
                                         const std::vector<std::u16string_view>& newLines, const TDiffOptions& options);

/** The records of an edit script: each run of changes gives its pairs as ckModify, then the
 *  lines left over as ckDelete or ckAdd. */
[[nodiscard]] std::vector<TChangeKind> AlignedRecords(const TLineChanges& changes);

}  // namespace wexo::diff
