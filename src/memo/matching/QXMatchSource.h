/** @file QXMatchSource.h
 *  What the bracket, quote and tag searches read of a document: rows, the lexer state at a
 *  character, the definition in force for a state and the rows' recorded bracket lists. The
 *  editor implements it over its line store; the searches themselves draw nothing. */
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <string_view>

#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TMatchSource {
public:
  TMatchSource() = default;
  TMatchSource(const TMatchSource&) = delete;
  TMatchSource& operator=(const TMatchSource&) = delete;
  virtual ~TMatchSource() = default;

  [[nodiscard]] virtual int RowCount() const = 0;
  /** The row's text; valid until the next call. */
  [[nodiscard]] virtual std::u16string_view Row(int row) const = 0;
  /** The lexer state of row after its first `count` characters (0: the state the row starts
   *  with); so the state "at" 1-based index i is StateAt(row, i). */
  [[nodiscard]] virtual TStyle StateAt(int row, int count) = 0;
  /** The definition that a position with this state is read with; nullptr when none. */
  [[nodiscard]] virtual const TQXCustomMemoStyles* DefinitionFor(const TStyle& state) = 0;
  /** The document has a syntax definition (the per-row bracket lists are kept then). */
  [[nodiscard]] virtual bool HasSyntax() const = 0;
  [[nodiscard]] virtual bool IsHtml() const = 0;
  [[nodiscard]] virtual bool XML() const = 0;
  [[nodiscard]] virtual bool AllowSyntaxInStrings() const = 0;
  /** The row's recorded brackets of kind 1 "()", 2 "{}" or 3 "[]", in row order. */
  [[nodiscard]] virtual std::u16string_view RowBraces(int row, int kind) const = 0;
  /** The search must end now (a source read on another thread whose rows are about to
   *  change); asked between rows and every few hundred characters. */
  [[nodiscard]] virtual bool Interrupted() { return false; }
};

/** How far a partner search may go before it gives up and shows no partner: rows passed beyond
 *  the first, characters read one by one, and time, on every kind of document (a plain
 *  document of long rows reads millions of characters in few rows). The default is the bound of
 *  the searches that follow each caret move on the window's thread. */
struct TMatchBudget {
  int MaxRows = 200000;
  std::int64_t MaxChars = 2'000'000;
  std::chrono::nanoseconds MaxTime = std::chrono::microseconds(1500);

  /** The bound of a command the user gave (jump to the partner, select what the brackets
   *  enclose): a partner 100,000 rows away is found. */
  [[nodiscard]] static TMatchBudget Command() noexcept {
    return {std::numeric_limits<int>::max(), std::int64_t{1} << 30, std::chrono::seconds(2)};
  }
  /** The bound of the enclosing-pair search on the worker. */
  [[nodiscard]] static TMatchBudget Worker() noexcept {
    return {std::numeric_limits<int>::max(), std::int64_t{1} << 28, std::chrono::seconds(1)};
  }
};

}  // namespace wexo
