/** @file QXMemoSegmentWriters.h
 *  The HTML and RTF segment writers: one segment of the line painter (its characters and the
 *  lexer state that classifies them) turned into HTML with colours, classes, escapes and links,
 *  or into RTF with a colour-table reference, style switches and Unicode escapes; and the RTF
 *  colour table whose layout the references follow. Free of widgets. */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemoTypes.h"
#include "memo/export/QXPrintStyles.h"
#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemoStyles;
struct TSyntaxEditorSlots;

/** The opening tags of the HTML segments' spans, kept by what they depend on alone: the text
 *  colour, the background when it is written, and the bold, italic and underline styles. A
 *  document has few of them, while it has a span per segment. Direct-mapped: a miss formats the
 *  tag anew in place of the one it meets. */
struct THtmlSegmentColors;
class THtmlSpanOpenings {
public:
  /** `<span class=".." style="..;">` for these colours (as RGB) and style. */
  [[nodiscard]] std::u16string_view Get(std::uint32_t TextRgb, std::uint32_t BackRgb, bool bBack,
                                        platform::qt::TFontStyles Style);
  /** The opening of a segment in `State`: its look is kept by the parts of the state it comes
   *  from (the definition in force, the background, the token's flags, kind and block). */
  [[nodiscard]] std::u16string_view ForState(const TStyle& State, bool bDiffLine, const THtmlSegmentColors& Colors);

private:
  static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
  struct TEntry {
    std::uint64_t Key = kNoKey;
    std::u16string Text;
  };
  std::array<TEntry, 64> FEntries;
  struct TStateEntry {
    const void* Styles = nullptr;
    std::uint64_t Key = kNoKey;
    std::uint32_t TextRgb = 0, BackRgb = 0;
    bool bBack = false;
    platform::qt::TFontStyles Style = 0;
  };
  std::array<TStateEntry, 256> FStates;
};

/** What the HTML writer reads besides the segment. */
struct THtmlSegmentColors {
  /** The definition in force (an embedded language's inside its section); null when plain. */
  const TQXCustomMemoStyles* Styles = nullptr;
  /** The HTML definition of an HTML editor (attribute names take its colours). */
  const TQXCustomMemoStyles* HtmlStyle = nullptr;
  bool Html = false;
  /** The background the export draws on. */
  TColor Background = colors::clWhite;
  /** Text colour and style without a definition (the editor font's). */
  TColor FontColor = colors::clBlack;
  platform::qt::TFontStyles FontStyle = 0;
  TColor UrlColor = colors::clBlue;
  platform::qt::TFontStyles UrlStyle = platform::qt::fsUnderline;
  /** The span openings written so far: each export's own, as are these colours. */
  mutable THtmlSpanOpenings Openings;
};

/** Appends the HTML of one segment to Out. */
void AppendHtmlSegment(std::u16string& Out, std::u16string_view Text, const TStyle& State, bool bDiffLine,
                       const THtmlSegmentColors& Colors);

/** The layout of the RTF colour table. Colour 1 is the default colour; each definition's group
 *  of start b holds, from colour b + 2 on, ten fixed colours (text, character, string, symbol,
 *  number, hexadecimal number, comment, attribute name, attribute value, URL), then one colour
 *  per block, per tag group and per keyword group of that definition. The writer's references
 *  and the table follow this one layout, so that each kind of segment shows its own colour. */
struct TRtfColorTable {
  static constexpr int kText = 2, kChar = 3, kString = 4, kSymbol = 5, kNumber = 6, kHexNumber = 7, kComment = 8,
                       kAttributeName = 9, kAttributeValue = 10, kUrl = 11, kFirstList = 12;
  /** The colour lines after "{\colortbl;", one per colour from colour 1 on. */
  std::vector<std::u16string> Lines;
  /** Each embedded language's group start (-1 where it has none). */
  TRTFTableRanges Ranges{-1, -1, -1, -1, -1, -1, -1};
};

/** The table for an editor: without a definition, the default colour nine times and the URL
 *  colour (the default one when URL highlighting is off); with one, one group, or for a
 *  multi-syntax HTML editor one group per loaded definition in the order HTML, ASP, PHP,
 *  JavaScript, VBScript, CSS, ColdFusion, SVG. */
[[nodiscard]] TRtfColorTable BuildRtfColorTable(const StylesRecord& Print, const TSyntaxEditorSlots* Slots,
                                                const TQXCustomMemoStyles* Main, bool bHtml, bool bMultiSyntax,
                                                bool bAllowUrl);

/** What the RTF writer reads besides the segment. */
struct TRtfSegmentContext {
  const TQXCustomMemoStyles* Styles = nullptr;     // the definition in force
  const TQXCustomMemoStyles* HtmlStyle = nullptr;  // the HTML definition
  bool Html = false;
  /** Start of the group of the definition in force. */
  int GroupBase = 0;
  const StylesRecord* Print = nullptr;
};

/** The group start of `styles` among the slots (0 for the HTML definition and for any that is
 *  not an embedded language's). */
[[nodiscard]] int RtfGroupBase(const TSyntaxEditorSlots* Slots, const TRTFTableRanges& Ranges,
                               const TQXCustomMemoStyles* Styles) noexcept;

/** Appends the RTF of one segment to Out. */
void AppendRtfSegment(std::u16string& Out, std::u16string_view Text, const TStyle& State,
                      const TRtfSegmentContext& Context);

}  // namespace wexo
