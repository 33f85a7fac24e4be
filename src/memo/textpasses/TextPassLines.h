/** @file TextPassLines.h
 *  What the whole-document text passes do to one line, without the editor: each function
 *  writes the new text to `out` and says whether the line changes. Columns are the line's own
 *  (each code unit one column, a tab up to the next multiple of the tab size), as the line store
 *  expands tabs. */
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace wexo::textpass {

/** Every tab becomes spaces up to the next multiple of tabSize. */
bool TabsToSpaces(std::u16string_view line, int tabSize, std::u16string& out);
/** Runs of spaces that reach a tab stop and cover at least two columns become one tab each, on
 *  the line with its tabs expanded; with leadingOnly only runs within the leading spaces. A
 *  line shorter than one tab size, or one where no tab is written, does not change. */
bool SpacesToTabs(std::u16string_view line, int tabSize, bool leadingOnly, std::u16string& out);
/** Tab, LF, VT, FF, CR, space, U+0085, U+00A0 and the space, line and paragraph separators. */
[[nodiscard]] bool IsTrailingWhiteSpace(char16_t c) noexcept;
/** Where the line's trailing white space begins (the line's length when there is none). */
[[nodiscard]] std::size_t TrailingWhiteSpaceStart(std::u16string_view line) noexcept;
/** U+200B, U+200C, U+200D and U+FEFF. */
[[nodiscard]] constexpr bool IsZeroWidth(char16_t c) noexcept {
  return c == u'\u200B' || c == u'\u200C' || c == u'\u200D' || c == u'\uFEFF';
}
bool RemoveZeroWidth(std::u16string_view line, std::u16string& out);
bool RemoveCharacter(std::u16string_view line, char16_t c, std::u16string& out);

/** The zero-width characters of a document, in the order U+200B, U+200C, U+200D, U+FEFF. */
using TZeroWidthCounts = std::array<std::size_t, 4>;
void CountZeroWidth(std::u16string_view line, TZeroWidthCounts& counts) noexcept;
/** One line per kind found: the count, " * [#8203]" (and so on) and CR LF. */
[[nodiscard]] std::u16string ZeroWidthReport(const TZeroWidthCounts& counts);

/** A character code as the remove-characters list gives it: a whole decimal number of a UTF-16
 *  code unit (0 … 65535), blanks around it allowed. False for anything else. */
bool ParseCharacterCode(std::u16string_view text, char16_t& c) noexcept;

/** The insert-text tool's settings. */
struct TInsertTextSettings {
  std::u16string Start;
  std::u16string End;
  bool NonBlankStart = false;
  bool TrimStart = false;
  bool TrimEnd = false;
  bool SkipBlankLines = false;
  int Increment = 0;
};
/** The numbering of Start when Increment > 0: the text before its first digit, the number its
 *  digits make (0 without digits), the text after them. */
struct TNumberTemplate {
  std::u16string Prefix;
  long long First = 0;
  std::u16string Suffix;
};
[[nodiscard]] TNumberTemplate ParseNumberTemplate(std::u16string_view start);
/** The insert tool on one line; `number` is the k-th number's value when numbering. */
void InsertIntoLine(std::u16string_view line, const TInsertTextSettings& settings, const TNumberTemplate& numbers,
                    long long number, std::u16string& out);

/** The block-alignment commands' rebuilt row. */
enum class TAlign { Left, Center, Right };
[[nodiscard]] std::u16string AlignRow(std::u16string_view row, TAlign align, int left, int right);

}  // namespace wexo::textpass
