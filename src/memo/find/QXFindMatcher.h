/** @file QXFindMatcher.h
 *  The plain text search under the editor's find and highlights: a pattern compiled once and
 *  searched forward or backward in a row without copying it, with or without case. Ignoring
 *  case folds each code point by simple case folding (a surrogate pair is folded as one
 *  character and keeps its length), so positions in the folded and the real text agree.
 *  No Qt; no state besides the pattern. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::find {

inline constexpr std::size_t npos = std::u16string_view::npos;

/** Unit i of `text` after simple case folding (a pair folded together, each half in place). */
[[nodiscard]] char16_t FoldedUnit(std::u16string_view text, std::size_t i) noexcept;
/** The whole text folded unit by unit (same length). */
[[nodiscard]] std::u16string FoldedCopy(std::u16string_view text);
/** Whether text[at, at + pattern.size()) equals pattern (exactly, or after folding both). */
[[nodiscard]] bool EqualAt(std::u16string_view text, std::size_t at, std::u16string_view pattern, bool bCase) noexcept;

/** The lines of a text cut at CR LF, CR and LF; no empty line after a final break. */
[[nodiscard]] std::vector<std::u16string> SplitAtBreaks(std::u16string_view s);

class TFindPattern {
public:
  TFindPattern(std::u16string_view Find, bool bCase);

  [[nodiscard]] std::size_t Length() const noexcept { return FFind.size(); }
  [[nodiscard]] bool Empty() const noexcept { return FFind.empty(); }
  [[nodiscard]] bool CaseSensitive() const noexcept { return FCase; }
  /** The first hit p with from <= p and p + Length() <= to; npos when none. */
  [[nodiscard]] std::size_t Next(std::u16string_view text, std::size_t from, std::size_t to) const noexcept;
  /** The last hit p with from <= p and p + Length() <= to; npos when none. */
  [[nodiscard]] std::size_t Prev(std::u16string_view text, std::size_t from, std::size_t to) const noexcept;

private:
  [[nodiscard]] char16_t UnitAt(std::u16string_view text, std::size_t i) const noexcept {
    return FCase ? text[i] : FoldedUnit(text, i);
  }
  [[nodiscard]] bool MatchesAt(std::u16string_view text, std::size_t at) const noexcept;

  std::u16string FFind;  // folded when case is ignored
  bool FCase;
  // Skips by the low byte of a unit: the smallest distance over the pattern's units sharing it.
  std::array<std::uint32_t, 256> FShift{};
  std::array<std::uint32_t, 256> FBackShift{};
};

/** The word delimiters of the editor's find: blanks, punctuation, the Unicode spaces, the
 *  breaks, and the document's own extra delimiters. */
[[nodiscard]] bool IsFindDelimiter(char16_t c, std::u16string_view UserDelimiters) noexcept;
/** The delimiters that end a word when looking back for a tag opener. */
[[nodiscard]] bool IsTagDelimiter(char16_t c) noexcept;
/** Whether the hit at `at` in `row` names a tag: looking back from its first character, the
 *  first tag delimiter is "<". A hit that itself begins with "<" is never a tag name (so "<div"
 *  can be found while tags are skipped). */
[[nodiscard]] bool IsTagNameHit(std::u16string_view row, std::size_t at) noexcept;

}  // namespace wexo::find
