/** @file HelpInsight.h
 *  The help-insight hint's text and shape: the search of a definition's hint lines for a word
 *  (categories, the "*" member and prefix forms, consecutive matches), the lines of a documented
 *  entry, and the two layouts (text with wrapping and a code part; code with a wrapped header
 *  and split signatures). Pure functions: the window glue measures text through `THintMeasure`. */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** One hint line of a definition: "key=value". */
struct THintLine {
  std::u16string Key;
  std::u16string Value;
};

/** Splits "key=value" lines (a line without "=" has an empty key). */
[[nodiscard]] std::vector<THintLine> SplitHintLines(const std::vector<std::u16string>& lines);

/** What the search of the hint lines found. */
struct THintLineSearch {
  bool Matched = false;
  /** The text layout (the category of the last line inspected was "2" or "3"). */
  bool AtMouse = false;
  /** A member line ("*name¦…") matched: the member the window is placed at. */
  std::u16string Member;
};

/** Appends to `list` the lines that describe `word` (the search of the hint lines). `entry` is
 *  the completion entry's text (empty for the mouse); `htmlDefinition` tells that the definition
 *  is named "Html"; `hintCharStart` is its parameter opener. When nothing matched and `entry` is
 *  not empty, `entry` alone is appended. */
THintLineSearch SearchHintLines(const std::vector<THintLine>& lines, std::u16string_view word, std::u16string_view entry,
                                bool htmlDefinition, char16_t hintCharStart, std::vector<std::u16string>& list);

/** The lines of a documented entry: the header (when not empty), the detail cut at its "\n"
 *  markers, an empty line after the detail when there is a header, the documentation. */
[[nodiscard]] std::vector<std::u16string> DocumentedEntryLines(std::u16string_view header, std::u16string_view detail,
                                                               std::u16string_view documentation);

/** How the layout measures and what room it has. */
struct THintMeasure {
  /** The pixel width of a text in the window's font. */
  std::function<int(std::u16string_view)> Width;
  int TextHeight = 16;  // of the sample "T,g_`"
  int CharWidth = 8;    // of "T"
  bool FixedPitch = false;
  int EditorWidth = 800;
  /** The editor width less the gutter, the document map and 200 pixels: the room a long header
   *  may widen the window to. */
  int Room = 400;
};

struct THelpInsightLayout {
  std::vector<std::u16string> List;
  int HeaderNr = 1;
  int CodeStart = -1;
  bool TextHint = false;
  int Width = 0;
  int Height = 0;
};

/** Lays `list` out. `textLayout`: atMouse or a documented entry; `forEntry`: the hint of a
 *  completion entry (not the mouse). */
[[nodiscard]] THelpInsightLayout LayoutHelpInsight(std::vector<std::u16string> list, bool textLayout, bool forEntry,
                                                   const THintMeasure& measure);

/** The CSS property a value at `column` of `row` belongs to: the text between the blank before
 *  the nearest ":" left of the column and that ":", trimmed; empty without a ":". */
[[nodiscard]] std::u16string CssPropertyLeftOf(std::u16string_view row, int column);

/** The lines of a CSS or HTML custom-data hint: the name, the text, and when there is a syntax
 *  text an empty line and the syntax with its first "$(name)" replaced by the name. */
[[nodiscard]] std::vector<std::u16string> CustomDataHintLines(std::u16string_view name, std::u16string_view text,
                                                              std::u16string_view syntax);

}  // namespace wexo
