/** @file SpellWords.h
 *  How rows are cut into the words the spelling check asks about, and the word at a column, with
 *  their two sets of separators. Pure functions over UTF-16 text; no widget, no dictionary. */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** A set of separator characters: a bit table for the first 256 code units and a short list of
 *  the others (the typographic quotes and the user's extra delimiters). */
class TSpellSeparators {
public:
  /** The separators of the row check: tab, space, the four typographic quotes, the characters of
   *  "<>!.,;:/\|", the double quote, "[]{}()+-_=`~@&$%^*?#", the digits, and `userDelimiters`.
   *  The ASCII apostrophe is not one. */
  [[nodiscard]] static TSpellSeparators ForRows(std::u16string_view userDelimiters);
  /** The separators of the word at a column: the same without the typographic quotes. */
  [[nodiscard]] static TSpellSeparators ForWordAt(std::u16string_view userDelimiters);

  [[nodiscard]] bool Contains(char16_t c) const noexcept {
    if (c < 256) return (FLow[c >> 6] >> (c & 63)) & 1u;
    for (const char16_t other : FHigh)
      if (other == c) return true;
    return false;
  }

private:
  void Add(char16_t c);
  std::array<std::uint64_t, 4> FLow{};
  std::u16string FHigh;
};

/** One word of a row: its 0-based start in the row and its length. */
struct TSpellWord {
  int Start = 0;
  int Length = 0;
  bool operator==(const TSpellWord&) const = default;
};

/** The words of row[from, from + length) that the check asks about, in order: runs between
 *  separators, trimmed of blanks and control characters; a word that begins or ends with an
 *  apostrophe is skipped, and in HTML mode one directly preceded by "&" (a character entity). */
void SplitSpellWords(std::u16string_view row, int from, int length, const TSpellSeparators& separators, bool bHtml,
                     std::vector<TSpellWord>& words);

/** The word around column `column` of `row` by the word-at separators; empty (length 0) when
 *  the row has no character there or it is a separator, and in HTML mode when the word follows
 *  "&". */
[[nodiscard]] TSpellWord SpellWordAt(std::u16string_view row, int column, const TSpellSeparators& separators, bool bHtml);

}  // namespace wexo
