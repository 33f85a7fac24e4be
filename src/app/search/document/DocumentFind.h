/** @file DocumentFind.h
 *  Find next and the single replace in one document, by regular expression: the next or
 *  previous match in the document, whether a selection is still a match, and
 *  the replacement of one match. The expression answers as over the whole text, so look-behind,
 *  "\A", "\z" and matches over many lines work, and "$`", "$'" and "$_" of a replacement refer
 *  to the document. No Qt; main thread. */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/search/document/DocumentText.h"
#include "app/search/replace/ReplaceTemplate.h"
#include "common/BoundedRegex.h"

namespace wexo::search {

enum class TDocumentFindStatus {
  Found,
  NotFound,
  LimitHit,   // the expression ran into its step or memory limit: no answer
  Failed,     // no expression, or the matcher could not run it
  Abandoned,  // the text's reading was given up (TDocumentText::Abandoned)
};

/** Whether a match of the expression may hold a CR or an LF, so that it may run over the start
 *  of a line. Errs towards true: false only when nothing in the pattern takes such a character
 *  (no escape, class, property, dot in single-line mode or literal that may). */
[[nodiscard]] bool MayMatchLineBreak(std::u16string_view expression);

struct TDocumentHit {
  std::size_t From = 0;
  std::size_t Length = 0;
};

/** One expression over a document, read in windows of rows that grow until the answer cannot
 *  change with more text: a match that runs into a window's end (a partial match) or no match
 *  in a window short of the document's end widens it. The results are those of a search over
 *  the whole text, and nothing of the text is kept between searches but the last match's
 *  groups. */
class TDocumentRegexFind {
public:
  /** Compiles the expression unless it is the one already compiled with the same case rule.
   *  False, with *error filled, for an empty or invalid expression. */
  bool Prepare(std::u16string_view expression, bool matchCase, std::u16string* error = nullptr);
  [[nodiscard]] bool Prepared() const noexcept { return FPattern != nullptr; }

  /** The first match beginning at or after `from`; with notEmptyAtFrom an empty match at `from`
   *  is refused (the search goes on after an empty hit). */
  [[nodiscard]] TDocumentFindStatus Forward(const TDocumentText& text, std::size_t from, bool notEmptyAtFrom,
                                            TDocumentHit& hit);
  /** The last match that begins before `limit` (a limit beyond the text accepts every match) of
   *  the walk from the text's start that Forward steps make: each match from the end of the one
   *  before. So stepping backward meets the same matches as stepping forward. An expression that
   *  cannot match a line break is walked from the nearest line start (the walk is the same from
   *  there), read in windows that grow upward from the limit's row; one that can is walked from
   *  the nearest place the walk is known to pass, which the walks of this text leave every few
   *  hundred thousand characters (while its Stamp stays). */
  [[nodiscard]] TDocumentFindStatus Backward(const TDocumentText& text, std::size_t limit, TDocumentHit& hit);
  /** Whether the expression, run at `from`, matches exactly [from, from + length). */
  [[nodiscard]] TDocumentFindStatus MatchesExactly(const TDocumentText& text, std::size_t from, std::size_t length);
  /** The replacement of the last match found, in the text it was found in. The whole text is
   *  read only for a template that refers to it ("$`", "$'", "$_"). */
  [[nodiscard]] std::u16string Replacement(std::u16string_view replaceTemplate, const TDocumentText& text) const;

  // The same over a text in memory.
  [[nodiscard]] TDocumentFindStatus Forward(std::u16string_view text, std::size_t from, bool notEmptyAtFrom,
                                            TDocumentHit& hit);
  [[nodiscard]] TDocumentFindStatus Backward(std::u16string_view text, std::size_t limit, TDocumentHit& hit);
  [[nodiscard]] TDocumentFindStatus MatchesExactly(std::u16string_view text, std::size_t from, std::size_t length);
  [[nodiscard]] std::u16string Replacement(std::u16string_view replaceTemplate, std::u16string_view text) const;

  // The first windows; each round doubles them. Tests make them small.
  std::size_t WindowRows = 1000;            // rows after the start row, at most
  std::size_t ForwardWindow = 512 * 1024;   // characters after the start, at most
  std::size_t BackwardWindow = 64 * 1024;   // characters before the limit, at most
  std::size_t WalkPointUnits = 256 * 1024;  // characters between two kept places of the walk

private:
  /** Where the text read for a search from `at` begins: a row or more before it, enough for the
   *  expression's look-behinds. */
  [[nodiscard]] std::size_t ContextStart(const TDocumentText& text, std::size_t at) const;
  /** Keeps the groups of the match the matcher just found in `window` (read from `base`). */
  void KeepGroups(std::u16string_view window, std::size_t base);

  /** Where the walk from the text's start stands at a place: the next match begins at or after
   *  Pos (and is not empty there with NotEmpty). */
  struct TWalkPoint {
    std::size_t Pos = 0;
    bool NotEmpty = false;
  };
  struct TWalkHit {
    bool Found = false;
    std::size_t From = 0;
    std::size_t To = 0;
    TWalkPoint Before;  // the walk's place when it found it
  };
  /** Walks from `start` and keeps the last match that begins before `limit`. */
  TDocumentFindStatus Walk(const TDocumentText& text, TWalkPoint start, std::size_t limit, TWalkHit& last);
  TDocumentFindStatus BackwardByWalk(const TDocumentText& text, std::size_t limit, TDocumentHit& hit);
  void KeepWalkPoint(TWalkPoint point);

  std::unique_ptr<common::TBoundedPattern> FPattern;
  common::TBoundedMatcher FMatcher;
  std::size_t FLookBehindUnits = 1;
  bool FSlides = false;  // a search may move its start past attempts that failed
  bool FMultiLine = false;  // a match may hold a line break
  // Places the walk from the start passes, ascending, for the text of FWalkStamp.
  std::vector<TWalkPoint> FWalkPoints;
  std::uint64_t FWalkStamp = 0;
  TMatchGroups FGroups;         // in document offsets
  std::u16string FGroupsText;   // the text that holds every group, from FGroupsBase
  std::size_t FGroupsBase = 0;
};

}  // namespace wexo::search
