/** @file ColorLiterals.h
 *  Colour values written in a row of text: the row scanner that the swatches run over each painted
 *  row (FindColorLiteral: the next literal from a column, as "#RRGGBB" or "#RRGGBBAA") and the point
 *  recogniser behind the colour hint and the colour dialog (the literal under a column, in every
 *  notation). Both work on one row's text; what they need of the editor (lexer state, separators,
 *  the host's colour names) comes in through the scan's context. No widgets. */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wexo {

using TColorValue = std::int32_t;
inline constexpr TColorValue kNoColorValue = 0x1FFFFFFF;

enum class TColorType : std::uint8_t {
  clrNone, clrColor, clrRGB, clrRGBA, clrHSV, clrHSVA, clrHSL, clrHSLA, clrHTML, clrHTMLA, clrHTMLName, clrInt, clrHex
};

/** A literal recognised at a point, in every notation the colour hint offers. */
struct TColorHintInfo {
  int Alpha = 255;
  TColorValue Color = 0xFFFFFF;
  std::u16string HEX_Value = u"#ffffff";
  int RGB_Red = 255;
  int RGB_Green = 255;
  int RGB_Blue = 255;
  std::u16string RGB_Alpha;
  int HSV_Hue = 0;
  int HSV_Sat = 0;
  int HSV_Val = 0;
  std::u16string HSV_Alpha;
  int HSL_Hue = 0;
  int HSL_Sat = 0;
  int HSL_Lum = 0;
  std::u16string HSL_Alpha;
  std::u16string HTML_Hex;
  std::u16string HTML_Name;
  bool SpaceAfterComma = false;
  TColorType TypeUnderCursor = TColorType::clrNone;
  int PosLen = 0;
  int PosX = 0;  // 1-based column of the first character
  int PosY = 0;
};

enum class TColorScanMode : std::uint8_t { scmGeneric, scmStyleSheet, scmHtml };

/** The host's colour-name look-up: a name gives "#rrggbb", a "#" text its name; empty otherwise.
 *  An empty function means the host answers nothing (no names, no style-sheet modes). */
using TColorNameLookUp = std::function<std::u16string(std::u16string_view)>;

/** Whether column `c` of a row lies in a value: scanning left from c (c first, column 1 never), a
 *  quote, "<" or ">" says no, ":" or "=" yes. */
[[nodiscard]] bool IsValuePosition(std::u16string_view row, int c) noexcept;

/** The digits and points of a functional notation's component, up to the first "," or ")". */
[[nodiscard]] std::u16string ExtractColorNumber(std::u16string_view s, bool* passedSpace = nullptr);

/** One row under the row scanner. */
struct TColorRowScan {
  std::u16string_view Row;
  TColorScanMode Mode = TColorScanMode::scmGeneric;
  bool InValueBlock = false;
  /** In scmHtml: whether a 1-based column lies inside a tag or an embedded block. */
  std::function<bool(int)> InTagOrBlock;
  /** The editor's token separators. */
  std::function<bool(char16_t)> IsTokenSeparator;
  const TColorNameLookUp* LookUp = nullptr;
};

/** The next literal at or after 1-based column Start: its value ("#" and six or eight hex digits),
 *  its first column and the column after it. */
[[nodiscard]] bool FindColorLiteral(const TColorRowScan& scan, int Start, std::u16string& Value, int& First,
                                    int& After);

/** What the point recogniser knows of the place. */
struct TColorPointContext {
  bool HasSyntax = false;
  std::u16string_view SyntaxName;
  /** The point lies inside an HTML tag (by the lexer state there). */
  bool InTag = false;
  /** The syntax's hex prefix; "#" when it has none. */
  std::u16string_view HexPrefix = u"#";
  const TColorNameLookUp* LookUp = nullptr;
};

/** The colour of the literal that covers 1-based column X of row text `row` (row number Y),
 *  filling `info`; kNoColorValue when there is none (a plain integer fills `info` but answers
 *  none). */
[[nodiscard]] TColorValue ColorAtPoint(std::u16string_view row, int X, int Y, TColorHintInfo& info,
                                       const TColorPointContext& context);

/** Whether a syntax name takes the style-sheet mode: "css", "sass" or "less". */
[[nodiscard]] bool IsStyleSheetSyntax(std::u16string_view name) noexcept;

}  // namespace wexo
