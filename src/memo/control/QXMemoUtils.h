/** @file QXMemoUtils.h
 *  Small routines the editor's units share: blanks and markers in a row, colour blending and
 *  gradients, selection ordering, code-page strings, file sizes. String indexes are 1-based,
 *  as everywhere in the editor. */
#pragma once

#include "platform/Geometry.h"
#include "platform/qt/Colors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo {

class TElWideStrings;

namespace platform::qt {
class TCanvas;
}

using platform::qt::TColor;

/** The first index from Index on that holds no tab, space or U+00A0; Length(S)+1 when none. */
[[nodiscard]] int SkipBlanks(std::u16string_view S, int Index) noexcept;
/** Whether Marker stands in Line at Index (within the first LineLen characters), exactly or
 *  ignoring case. */
[[nodiscard]] bool MatchMarkerAt(std::u16string_view Marker, std::u16string_view Line, int Index, int LineLen,
                                 bool bCaseSensitive);
/** A marker with k leading spaces matches when exactly k spaces stand right before Index and
 *  the rest of the marker follows from Index; any other marker is compared at Index. */
[[nodiscard]] bool MatchBlockMarker(std::u16string_view Marker, std::u16string_view Line, int Index,
                                    int LineLen) noexcept;

/** Color1 over Color2 at Percent (0 … 100, clamped): alpha = Percent × 2.55 rounded half to
 *  even, computed exactly (50 % gives 128). */
[[nodiscard]] TColor BlendColorsByPercent(TColor Color1, TColor Color2, int Percent);
/** Color1 over Color2 at Alpha (taken as a byte): c2 + floor((c1 − c2) × alpha / 256). */
[[nodiscard]] TColor BlendColorsByAlpha(TColor Color1, TColor Color2, int Alpha);
/** The indent guide colour of a nesting level. */
[[nodiscard]] TColor IndentGuideColor(int Level) noexcept;

/** Text in CodePage (taken as a 16-bit number); empty for an empty Text. */
[[nodiscard]] std::string UnicodeToCodePageString(std::u16string_view Text, int CodePage);
/** Source in CodePage into Dest: the UTF-16 units written, 0 (Dest untouched) for an empty
 *  Source or when nothing decodes. */
int CodePageToUnicodeString(std::string_view Source, std::u16string& Dest, int CodePage);

/** The data folder every editor shares (set when an editor is created with one). */
[[nodiscard]] std::u16string GetMemoDataFolder();
void SetMemoDataFolder(std::u16string_view folder);

/** S without leading spaces and U+00A0 (and tabs with bTabs). */
[[nodiscard]] std::u16string TrimLeadingBlanks(std::u16string_view S, bool bTabs);
/** S without trailing spaces and U+00A0; tabs stay. */
[[nodiscard]] std::u16string TrimTrailingBlanks(std::u16string_view S);
/** The file's size in bytes; −1 when it cannot be read (or is no regular file). */
[[nodiscard]] std::int64_t GetFileSizeByName(std::u16string_view Path);

/** Bands of colours from FromColor to ToColor across Rect (left to right when bHorizontal, else
 *  top to bottom); Bands 0 counts as 1. */
void DrawGradientRect(platform::qt::TCanvas& Canvas, TColor FromColor, TColor ToColor, int Bands,
                      const platform::TRect& Rect, bool bHorizontal);

/** Natural order of two items of a string list ("a2" before "a10"). */
[[nodiscard]] int CompareStringsLogical(const TElWideStrings& List, int Index1, int Index2);
/** Natural order of two strings. */
[[nodiscard]] int CompareStringsLogical(std::u16string_view S1, std::u16string_view S2);

/** Whether P lies in R, all four edges included. */
[[nodiscard]] constexpr bool PointInRect(const platform::TPoint& P, const platform::TRect& R) noexcept {
  return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}
constexpr void SwapIntegers(int& A, int& B) noexcept {
  const int t = A;
  A = B;
  B = t;
}
/** Puts (X1, Y1) before (X2, Y2); a column selection also gets X1 ≤ X2. */
constexpr void OrderSelectionPoints(int& X1, int& Y1, int& X2, int& Y2, bool bColumn) noexcept {
  if (Y2 < Y1 || (Y2 == Y1 && X2 < X1)) {
    SwapIntegers(X1, X2);
    SwapIntegers(Y1, Y2);
  }
  if (bColumn && X2 < X1) SwapIntegers(X1, X2);
}

}  // namespace wexo
