/** @file QXMemoExportText.h
 *  The small text routines of the HTML, XHTML and RTF exports: colours and font styles in both
 *  formats, escapes, and the lines around an exported document (the page's head and foot, the
 *  RTF header). Free of widgets; every text that comes from outside (a file name, a font name)
 *  is escaped so that it cannot change the structure of what is written. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"

namespace wexo {

using platform::qt::TColor;
using platform::qt::TFontStyles;

/** "#RRGGBB" in upper-case hexadecimal of the colour (system colours resolved first). */
[[nodiscard]] std::u16string ColorToHtml(TColor Color);
/** Empty without bold, italic or underline; else `class="` + the words "bold", "italic",
 *  "underline" that the set holds, in this order, one blank apart, + `" ` (with the blank). */
[[nodiscard]] std::u16string FontStyleToClass(TFontStyles Style);
/** Every UTF-16 unit as "\uc1\u" + its signed 16-bit value + "?". */
[[nodiscard]] std::u16string RtfUnicodeText(std::u16string_view Text);
void AppendRtfUnicodeText(std::u16string& Out, std::u16string_view Text);
/** "\b", "\i", "\ul" as the set holds them, and one blank after them when any was written. */
[[nodiscard]] std::u16string RtfStyleOn(TFontStyles Style);
/** The same with "\b0", "\i0", "\ul0". */
[[nodiscard]] std::u16string RtfStyleOff(TFontStyles Style);
void AppendRtfStyleOn(std::u16string& Out, TFontStyles Style);
void AppendRtfStyleOff(std::u16string& Out, TFontStyles Style);
/** Every character is a tab, a blank or U+00A0 (true for an empty text). */
[[nodiscard]] bool IsBlankText(std::u16string_view Text) noexcept;

/** Text as HTML character data: "&", "<" and ">" as entities; with bAttribute also the
 *  quotation mark and the apostrophe. */
void AppendHtmlEscaped(std::u16string& Out, std::u16string_view Text, bool bAttribute = false);
[[nodiscard]] std::u16string HtmlEscaped(std::u16string_view Text, bool bAttribute = false);
/** A name inside an RTF group (the font table): "\", "{" and "}" escaped, other characters
 *  outside printable ASCII as "\uN?". */
[[nodiscard]] std::u16string RtfEscapedName(std::u16string_view Name);

/** "\red" R "\green" G "\blue" B ";" of the colour. */
[[nodiscard]] std::u16string RtfColorLine(TColor Color);

/** The lines of an exported HTML page before the lines of text: `title` and `charset` are
 *  written escaped. bFragment gives the commented style block a fragment starts with. */
[[nodiscard]] std::vector<std::u16string> HtmlPageHead(bool bFragment, std::u16string_view charset,
                                                       std::u16string_view title, TColor background,
                                                       TColor linkColor);
/** The lines of a black-and-white XHTML 1.0 Transitional page before its "pre" line. */
[[nodiscard]] std::vector<std::u16string> XhtmlPageHead(std::u16string_view charset, std::u16string_view title);
/** The "pre" line of the black-and-white page: the font's name (escaped) and size in points. */
[[nodiscard]] std::u16string XhtmlPreLine(std::u16string_view fontName, int pointSize);
/** The first line of an RTF document with its font table. */
[[nodiscard]] std::u16string RtfHeaderLine(std::u16string_view fontName);

inline constexpr std::u16string_view kHtmlPreLine = u"<pre style=\"font-family: monospace;\">";

}  // namespace wexo
