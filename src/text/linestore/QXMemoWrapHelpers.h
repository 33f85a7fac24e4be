/** @file QXMemoWrapHelpers.h
 *  The editor's helpers that cutting lines into rows relies on: display columns with tabs,
 *  the break search for word wrap (break characters, the comment-terminator rule, complex-script
 *  break opportunities from ICU's line-break analysis) and the complex-script test. The line
 *  store's splitters call them; the editor's own wrap engine and painter use the same ones.
 *  Positions are 1-based, as in the row texts the callers cut. Safe on any thread. */
#pragma once

#include <string>
#include <string_view>

namespace wexo {

/** Space, tab, comma, full stop, colon, semicolon, "=", ")", "}", "]", ">", "(", "{", "[", "<". */
[[nodiscard]] bool IsLineBreakCharacter(char16_t c) noexcept;
/** "(", "{", "[", "<": the row ends before them. */
[[nodiscard]] bool IsOpeningBracket(char16_t c) noexcept;

/** Two units no row edge may come between: the halves of a surrogate pair, and CR LF (which
 *  rows hold as text inside a quoted CSV field). A row edge there would write a lone surrogate
 *  or make two breaks of one. */
[[nodiscard]] constexpr bool IsInseparablePair(char16_t first, char16_t second) noexcept {
  return (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) ||
         (first == u'\r' && second == u'\n');
}
/** The last position (1-based) of a row of W that starts at p and was cut after f, moved so that
 *  it does not part an inseparable pair: one back, or one on when the row would be left empty. */
[[nodiscard]] int KeepPairsWhole(std::u16string_view W, int p, int f) noexcept;
/** The same for grapheme clusters: a row of W that starts at p and was cut after f ends before
 *  the cluster the cut would split (after it when that cluster starts the row). Only text
 *  around the cut is looked at; plain letters cost two property lookups. */
[[nodiscard]] int KeepClustersWhole(std::u16string_view W, int p, int f);

/** The number of characters of W from 0-based offset indx (within the first ALen characters;
 *  ALen < 0: all of W) that fill vx display columns: a tab advances to the next multiple of
 *  TabSize and counts only when at most half of it lies beyond vx; characters past the end take
 *  one column each. vx <= 0, an empty W or indx not below ALen gives vx. */
[[nodiscard]] int ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen, int TabSize) noexcept;
/** The character index of display column vx in `text` (vx < 1 gives vx). */
[[nodiscard]] int ToRealCursorPos(std::u16string_view text, int vx, int TabSize) noexcept;

/** The last position of a row of W whose cut is wanted before position nMargin: the last break
 *  character in the look-back window of nOffset positions (never at positions 1 .. 8; before an
 *  opening bracket), else nMargin - 1; 0 for an empty W, W's length when W is shorter than
 *  nMargin. A comment terminator of two or more characters (commentEndA first, then
 *  commentEndB) that the cut would split moves whole to the next row. */
[[nodiscard]] int FindLineBreakFromString(std::u16string_view W, int nMargin, int nOffset,
                                          std::u16string_view commentEndA = {},
                                          std::u16string_view commentEndB = {}) noexcept;
/** The same over the first len characters of W, without the comment rule. */
[[nodiscard]] int FindLineBreakFromBuffer(std::u16string_view W, int len, int nMargin, int nOffset) noexcept;

/** How the complex-script break analysis sees a row. */
struct TComplexBreakOptions {
  bool Enabled = false;  // the editor's WrapAtComplexBreakpoints
  bool OemText = false;  // byte-per-character text shown as OEM glyphs
};

/** The last position of a row of W ending before nMargin, scanning from the end of W: the last
 *  break character before nMargin (before an opening bracket) and, when enabled, the last
 *  complex-script break or white-space opportunity before nMargin, the later of the two;
 *  nMargin - 1 when neither lies after nMargin - nOffset. W itself is left as it is. */
[[nodiscard]] int FindLineBreak(std::u16string_view W, int nMargin, int nOffset, const TComplexBreakOptions& options);
/** The last complex-script break opportunity at or before nPos (1-based result: the last
 *  character of the row; 0 when there is none). The analysis runs on a copy of W made visible
 *  as painted; W itself is left as it is. */
[[nodiscard]] int FindComplexLineBreak(std::u16string_view W, int nPos, bool OemText);

/** Whether text needs complex-script shaping: right-to-left characters, combining marks, joiners,
 *  surrogate pairs, or the scripts that reorder or form clusters (Indic, South-East Asian, ...). */
[[nodiscard]] bool IsComplexScriptText(std::u16string_view text) noexcept;

}  // namespace wexo
