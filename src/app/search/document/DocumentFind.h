/** @file DocumentFind.h
 *  Find next and the single replace in one document, by regular expression: escapes in a typed
 *  text, the next or previous match in the document, whether a selection is still a match, and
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

/** Escapes of a find or replace text turned into their characters, in place: "\a" 7, "\e" 27,
 *  "\f" 12, "\t" tab, "\n" and "\r" CR LF ("\r\n" one CR LF), "\x" with hex digits the character
 *  of the low 16 bits of their value. A doubled backslash stays doubled, and every other escape
 *  stays as written, so the expression's own escapes and group references pass through. */
void ExpandEscapes(std::u16string& text);

enum class TDocumentFindStatus {
  Found,
  NotFound,
  LimitHit,  // the expression ran into its step or memory limit: no answer
  Failed,    // no expression, or the matcher could not run it
};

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
  /** The last match that begins before `limit` (a limit beyond the text accepts every match), as
   *  a walk of matches from the nearest line start (after CR LF, LF or CR) that meets one sees it:
   *  the walk from the text's start gives the same hits unless a match runs over a line break.
   *  Windows grow upward from the limit's row, so a previous hit costs about the distance to it. */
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

private:
  /** Where the text read for a search from `at` begins: a row or more before it, enough for the
   *  expression's look-behinds. */
  [[nodiscard]] std::size_t ContextStart(const TDocumentText& text, std::size_t at) const;
  /** Keeps the groups of the match the matcher just found in `window` (read from `base`). */
  void KeepGroups(std::u16string_view window, std::size_t base);

  std::unique_ptr<common::TBoundedPattern> FPattern;
  common::TBoundedMatcher FMatcher;
  std::size_t FLookBehindUnits = 1;
  bool FSlides = false;  // a search may move its start past attempts that failed
  TMatchGroups FGroups;         // in document offsets
  std::u16string FGroupsText;   // the text that holds every group, from FGroupsBase
  std::size_t FGroupsBase = 0;
};

}  // namespace wexo::search
