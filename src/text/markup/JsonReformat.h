/** @file JsonReformat.h
 *  JSON minify and pretty-print on the text as it stands: no parse, so broken or partial JSON is
 *  reformatted as far as it goes. String literals are copied unchanged; a quote ends a string only
 *  when an even number of backslashes stands before it. */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wexo::markup {

/** The text without tab, LF, CR, space and U+00A0 outside string literals; never longer. */
[[nodiscard]] std::u16string JSONMinify(std::u16string_view text);

/** The largest pretty-printed text we build, in UTF-16 units (deep nesting grows the output with
 *  the square of the depth). */
inline constexpr std::size_t kJSONPrettyPrintMaxUnits = std::size_t{1} << 30;

/** The minified text, trimmed, with a line break (CR LF) after each "[", "{" and "," and before
 *  each "]" and "}", one tab per nesting level, and a space after ":". An empty text gives an
 *  empty one; nullopt when the result would exceed maxUnits. */
[[nodiscard]] std::optional<std::u16string> JSONPrettyPrint(std::u16string_view text,
                                                            std::size_t maxUnits = kJSONPrettyPrintMaxUnits);

}  // namespace wexo::markup
