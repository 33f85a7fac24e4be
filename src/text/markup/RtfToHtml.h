/** @file RtfToHtml.h
 *  A small Rich Text Format reader that writes HTML: bold, italic and underline as b, i and u,
 *  foreground colours as font elements, paragraphs and line ends as p elements and line breaks,
 *  plain text escaped. It reads what a rich-text clipboard entry carries and skips the rest.
 *  It never throws and never recurses, so any input, however nested, ends with a result. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo::markup {

enum class TRtfError : std::uint8_t {
  None,
  MismatchedBrackets,  // a closing brace outside every group
  ColorTable,          // a colour-table entry that is not a control word or ";"
  BadHexEscape,        // "\'" not followed by two hexadecimal digits
};

struct TRtfResult {
  std::u16string Html;  // what was written, with every open element closed (also after an error)
  TRtfError Error = TRtfError::None;
  std::u16string Message;  // the error's text; empty without an error
};

/** The HTML of `rtf`; with bFragment no body element is written. Text without "{" gives "". */
[[nodiscard]] TRtfResult RTFToHTML(std::u16string_view rtf, bool bFragment);

/** Clipboard RTF as it comes (8-bit bytes) read as UTF-16, each byte one character. */
[[nodiscard]] std::u16string RtfBytesToText(std::string_view bytes);

}  // namespace wexo::markup
