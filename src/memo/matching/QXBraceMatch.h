/** @file QXBraceMatch.h
 *  The partner of a bracket or string quote next to the caret, and the bracket pair that
 *  encloses the caret. Brackets pair only with brackets of the same kind that the lexer state
 *  lets count (code with code, inside one string with the same string); rows between the two
 *  ends are passed by their recorded bracket lists when the document has a syntax. Every search
 *  is bounded by rows, characters and time (TMatchBudget): past the bound it reports no
 *  partner. */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "memo/matching/QXMatchSource.h"

namespace wexo {

/** A character position: x the 1-based index in row Y; (-1, -1) when none. */
struct TMatchPoint {
  int x = -1;
  int Y = -1;
  [[nodiscard]] bool Found() const noexcept { return x >= 0 && Y >= 0; }
  bool operator==(const TMatchPoint&) const = default;
};

struct TBracePair {
  TMatchPoint Left, Right;
  bool operator==(const TBracePair&) const = default;
};

class TBraceMatcher {
public:
  TBraceMatcher(TMatchSource& Source, const TMatchBudget& Budget);

  /** The pair of the bracket or quote next to caret column x (0-based) of row y: nullopt when
   *  no bracket or quote there is one to match; otherwise the pair, with the missing end at
   *  (-1, -1). Aborted (when given) tells that a quote match met the abort quote. */
  [[nodiscard]] std::optional<TBracePair> PairAtCaret(int x, int y, bool* Aborted = nullptr);

  /** The innermost bracket pair around caret column x of row y (a bracket at the caret counts as
   *  inside); ends not found are (-1, -1). */
  [[nodiscard]] TBracePair EnclosingPair(int x, int y);

  /** The opener of kind k (1 "()", 2 "{}", 3 "[]") for a closer, scanning row y from 1-based
   *  index `from` down. */
  [[nodiscard]] TMatchPoint FindOpener(int kind, int y, int from);
  /** The closer of kind k for an opener, scanning row y from 1-based index `from` on. */
  [[nodiscard]] TMatchPoint FindCloser(int kind, int y, int from);

  /** Whether a bracket of kind k with this lexer state is one the searches count. */
  [[nodiscard]] bool Counts(int kind, const TStyle& state);

  /** The search ended because the budget ran out (reset by each search). */
  [[nodiscard]] bool BudgetSpent() const noexcept { return FSpent; }
  /** Rows the last search read past the row it started on. */
  [[nodiscard]] int RowsVisited() const noexcept { return FRowsVisited; }
  /** Characters the last search read one by one (counted in steps of a few hundred). */
  [[nodiscard]] std::int64_t CharsRead() const noexcept { return FCharsRead; }

  static constexpr std::u16string_view kOpeners = u"({[";
  static constexpr std::u16string_view kClosers = u")}]";

private:
  enum class TRowScan { Partner, None, Abort, Spent };
  void StartSearch();
  TMatchPoint SearchOpener(int kind, int y, int from);
  TMatchPoint SearchCloser(int kind, int y, int from);
  /** One more row read past the start; false once the budget is spent. */
  bool NextRow();
  /** One more character read one by one; false once the budget is spent. */
  bool NextChar() { return --FCredit >= 0 || Refill(); }
  bool Refill();
  /** `chars` more characters read at once; false once the budget is spent. */
  bool Spend(std::int64_t chars);
  bool CountsAt(int kind, int y, int index);
  bool EndsString(std::u16string_view text, int index) const;
  /** The colour block of the state when it is a string (it has a stop and is coloured as a
   *  string, such as a triple-quoted string or a text block); 0 when it is none. */
  [[nodiscard]] static int StringBlockOf(const TStyle& state, const TQXCustomMemoStyles& d) noexcept;
  /** Sets the string mode from the lexer state at caret column x of row y. */
  void SetStringMode(int x, int y);
  TRowScan ScanBack(int kind, int y, int from, int& depth, int& found);
  TRowScan ScanForward(int kind, int y, int from, int& depth, int& found);
  [[nodiscard]] bool RowHasKind(int kind, int y);
  /** The quote at 1-based index opens a string (the state enters one there) or closes one. */
  bool OpensString(int y, int index);
  bool ClosesString(int y, int index);
  /** The partner of quote q at 1-based index of row y when it opens or closes a string;
   *  nullopt when it does neither. */
  std::optional<TBracePair> MatchQuote(char16_t q, int index, int y, const TQXCustomMemoStyles& d, bool& aborted);
  /** The bracket search of PairAtCaret; nullopt when no bracket next to the caret counts. */
  std::optional<TBracePair> MatchBracket(int x, int y);

  TMatchSource& FSource;
  TMatchBudget FBudget;
  std::chrono::steady_clock::time_point FStart;
  int FRowsVisited = 0;
  std::int64_t FCharsRead = 0;
  int FCredit = 0;
  bool FSpent = false;
  bool FStringMode = false;
  char16_t FDelimiter = 0;
  int FStringBlock = 0;  // brackets of this string block pair with each other only; 0: code
};

/** Whether the character at 1-based index of text follows an odd number of escape strings. */
[[nodiscard]] bool IsEscapedAt(std::u16string_view text, int index, std::u16string_view escape) noexcept;

}  // namespace wexo
