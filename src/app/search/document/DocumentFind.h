/** @file DocumentFind.h
 *  Find next and the single replace in one document, by regular expression: escapes in a typed
 *  text, the next or previous match over the whole document text, whether a selection is still
 *  a match, and the replacement of one match. The expression always sees the whole text, so
 *  look-behind, "\A", "\z" and matches over many lines work, and "$`", "$'" and "$_" of a
 *  replacement refer to the document. No Qt; main thread. */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/BoundedRegex.h"

namespace wexo::search {

/** Escapes of a find or replace text turned into their characters, in place: "\a" 7, "\e" 27,
 *  "\f" 12, "\t" tab, "\n" and "\r" CR LF ("\r\n" one CR LF), "\x" with hex digits the character
 *  of the low 16 bits of their value. A doubled backslash stays doubled, and every other escape
 *  stays as written, so the expression's own escapes and group references pass through. */
void ExpandEscapes(std::u16string& text);

/** Groups of one match as (from, to) in the subject; npos for a group that took no part. */
using TMatchGroups = std::vector<std::pair<std::size_t, std::size_t>>;

/** The replacement of one match: "$0".."$99" and "\0".."\99" (two digits only when that group
 *  exists), "${n}", "${name}", "\g<name>", "$&", "$`" and "$'" (the subject before and after the
 *  match), "$_" (the whole subject), "$+" (the highest-numbered group), "$$", "\$", "\\", and
 *  "\U", "\L", "\I", "\F" (or lower case) before a group number: the group upper-cased,
 *  lower-cased, with initial capitals, with a capital first letter. "\&", "\`", "\'" and "\+"
 *  work like their "$" forms. Anything else stands for itself. */
[[nodiscard]] std::u16string ExpandHitReplacement(std::u16string_view replaceTemplate, std::u16string_view subject,
                                                  const TMatchGroups& groups,
                                                  const std::function<int(std::u16string_view)>& groupNumber);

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

/** One expression over document texts; keeps the groups of the last match it found. */
class TDocumentRegexFind {
public:
  /** Compiles the expression unless it is the one already compiled with the same case rule.
   *  False, with *error filled, for an empty or invalid expression. */
  bool Prepare(std::u16string_view expression, bool matchCase, std::u16string* error = nullptr);
  [[nodiscard]] bool Prepared() const noexcept { return FPattern != nullptr; }

  /** The first match beginning at or after `from`; with notEmptyAtFrom an empty match at `from`
   *  is refused (the search goes on after an empty hit). */
  [[nodiscard]] TDocumentFindStatus Forward(std::u16string_view text, std::size_t from, bool notEmptyAtFrom,
                                            TDocumentHit& hit);
  /** The last match, walking forward, that begins before `limit` (a limit beyond the text
   *  accepts every match). The walk starts a window before the limit and widens it until a match
   *  is found or the window reaches the text's start, so a previous hit costs about the distance
   *  to it. */
  [[nodiscard]] TDocumentFindStatus Backward(std::u16string_view text, std::size_t limit, TDocumentHit& hit);
  /** Whether the expression, run at `from`, matches exactly text[from, from + length). */
  [[nodiscard]] TDocumentFindStatus MatchesExactly(std::u16string_view text, std::size_t from, std::size_t length);

  /** The replacement of the last match found, in the text it was found in. */
  [[nodiscard]] std::u16string Replacement(std::u16string_view replaceTemplate, std::u16string_view text) const;

  /** The first window of a backward search, in characters; tests make it small. */
  std::size_t BackwardWindow = 64 * 1024;

private:
  [[nodiscard]] TDocumentFindStatus Run(std::u16string_view text, std::size_t from, bool notEmpty, TDocumentHit& hit);

  std::unique_ptr<common::TBoundedPattern> FPattern;
  common::TBoundedMatcher FMatcher;
  TMatchGroups FGroups;
};

}  // namespace wexo::search
