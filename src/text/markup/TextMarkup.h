/** @file TextMarkup.h
 *  The text work of the reformatting and markup commands, free of the editor: re-flowing text to
 *  a pixel budget (the measure is handed in), "<br />" lines, stripping tags, the file-name text
 *  at a column, and the relative path an HTML link to a file uses. Line breaks in the results are
 *  CR LF; the editor's insertion turns them into the document's own. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::markup {

/** The text split at CR LF, LF and CR; a final line break adds no empty line. */
[[nodiscard]] std::vector<std::u16string_view> SplitTextLines(std::u16string_view text);

/** Each line of `text` with "<br />" appended, joined by CR LF; with bCaretAtColumn0 a CR LF
 *  follows (the selection ended at the start of a row). */
[[nodiscard]] std::u16string AddHtmlLineBreaks(std::u16string_view text, bool bCaretAtColumn0);

/** `text` without its tags: "<" up to the next ">" is dropped, a tag may run over lines, a line
 *  that ends inside a tag loses its rest. Lines joined by CR LF, a CR LF after them with
 *  bCaretAtColumn0. */
[[nodiscard]] std::u16string StripTags(std::u16string_view text, bool bCaretAtColumn0);

/** How re-flowed lines are measured. Fit(text, pixels) is the number of leading characters of
 *  `text` (tabs already expanded) whose painted width fits `pixels`. */
struct TReflowMeasure {
  int TabSize = 8;
  std::function<int(std::u16string_view, int)> Fit;
};

/** The length of the first piece of `text` that fits `budget` pixels: the fit, moved back (at most
 *  15 characters) to just after a break character (U+00A0, space, tab, ",.:;=-)}>") and then past
 *  the blanks that follow; the whole text when it fits or no break is found. */
[[nodiscard]] std::size_t ReflowPieceLength(std::u16string_view text, int budget, const TReflowMeasure& measure);

/** Runs of spaces made one space, leading spaces removed. */
[[nodiscard]] std::u16string NormalizeSpaces(std::u16string_view text);

/** Block re-flow: line breaks and tabs become spaces, spaces normalised, and the text cut into
 *  pieces of `budget` pixels, each line `indent` spaces + piece, joined by CR LF. */
[[nodiscard]] std::u16string ReformatBlockText(std::u16string_view text, int indent, int budget,
                                               const TReflowMeasure& measure);

/** Paragraph re-flow of `rows` (whole logical lines): each run of rows that are not blank after
 *  trailing spaces and U+00A0 is joined, normalised and cut as in a block (with bIndentFirst a tab
 *  before it; with bIndentFollowing a tab before every later line, whose budget is one tab
 *  narrower); every blank row stays an empty line. Lines joined by CR LF. */
[[nodiscard]] std::u16string ReformatParagraphRows(const std::vector<std::u16string_view>& rows, int indent,
                                                   int budget, int tabPixels, bool bIndentFirst,
                                                   bool bIndentFollowing, const TReflowMeasure& measure);

/** Paths longer than this are not taken from a document's text. */
inline constexpr std::size_t kPathAtCursorMaxLength = 4096;

/** The file-name-like text at 0-based `column` of `row`: left from the column up to a delimiter
 *  (spaces belong to it), right from the character after the next "." (or the row's first ".")
 *  up to a space or a delimiter. Empty at or past the row's end, without a ".", or longer than
 *  kPathAtCursorMaxLength. */
[[nodiscard]] std::u16string PathAtColumn(std::u16string_view row, int column);

/** The path of `file` relative to the folder `baseFolder`, normalised ("x/../y" is "y"), with "/"
 *  between its parts; `file` as it stands (normalised) when there is no folder. */
[[nodiscard]] std::u16string RelativeLinkPath(std::u16string_view file, std::u16string_view baseFolder);

/** `text` escaped for an HTML attribute or text: & < > and the double quote. */
[[nodiscard]] std::u16string HtmlEscaped(std::u16string_view text);

}  // namespace wexo::markup
