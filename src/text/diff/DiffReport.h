/** @file DiffReport.h
 *  The two sides of a comparison as the compare mode shows them (one row per aligned record,
 *  placeholder rows where a side lacks the line) and the difference reports read from them: the
 *  annotated form and the normal output form of the Unix diff tool. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/diff/LineDiff.h"

namespace wexo::diff {

/** One row of a side: its text (empty for a placeholder), its compare mark, and whether it is a
 *  line of the file (false: a placeholder for a line only the other side has). */
struct TCompareRow {
  std::u16string_view Text;
  TChangeKind Kind = TChangeKind::ckNone;
  bool Enabled = true;
};
using TCompareSide = std::vector<TCompareRow>;

/** Both sides from the records: the old side gets placeholders for added lines, the new side for
 *  deleted ones; row i of both belongs to record i. */
void AlignSides(const std::vector<std::u16string_view>& oldLines, const std::vector<std::u16string_view>& newLines,
                const std::vector<TChangeKind>& records, TCompareSide& oldSide, TCompareSide& newSide);

/** The normal diff output with `thisSide` as the new text and `otherSide` as the old one
 *  ("2,3c2,3", "< old", "---", "> new", "5a6", "7d6"); a run of changed lines followed by lines
 *  only one side has is one "c" hunk, as diff writes it. Lines end with CR LF. */
[[nodiscard]] std::u16string UnixDiffReport(const TCompareSide& thisSide, const TCompareSide& otherSide);

/** The annotated report: two header lines starting with `comment`, then per run of differences a
 *  head line ("[+] (line N)", "[-] (line N)", "[~] (line N)", or "([+])" / "([-])" on this side's
 *  placeholders) with the fold context `context(row)` gives (empty: none), and the run's text. */
[[nodiscard]] std::u16string AnnotatedDiffReport(const TCompareSide& thisSide, const TCompareSide& otherSide,
                                                 std::u16string_view comment,
                                                 const std::function<std::u16string(std::size_t)>& context = {});

}  // namespace wexo::diff
