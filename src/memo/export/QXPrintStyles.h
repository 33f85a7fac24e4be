/** @file QXPrintStyles.h
 *  The editor's print colour set: one record per style element with the fixed colours printing
 *  and the RTF export use, whatever colours the screen shows. */
#pragma once

#include <string>
#include <vector>

#include "platform/qt/Colors.h"

namespace wexo {

class TQXCustomMemoStyles;
using platform::qt::TColor;

struct StyleRecord {
  TColor Color = 0;
  TColor ColorBk = 0;
  TColor ColorBkError = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool LineNone = false;
  bool LineDotted = false;
  bool LineSolid = false;
  int Node = 0;
  int Position = 0;
  bool Gradient = false;
  bool Enabled = false;
  bool Border = false;
};

struct StylesRecord {
  std::string Section;
  StyleRecord DefaultStyle, SelectionStyle, BraceHighlightStyle, BraceHighlightErrorStyle, LineHighlightStyle,
      FoldHighlightStyle, FoldMarkStyle, SyncEditStyle, CharStyle, StringStyle, LineCommentStyle, CommentStyle,
      NumberStyle, HexNumberStyle, TextStyle, SymbolStyle, SymbolStyleA, SymbolStyleB, SymbolStyleC, URLStyle,
      AttributeStyle, AttributeValueStyle, ASPTagStyle, PHPTagStyle;
  std::string SyntaxFile, FileExt;
  std::vector<StyleRecord> BlockStyles, KeywordStyles, TagStyles;
  StyleRecord LeftMarginStyle, LeftMarginLineStyle, RightMarginLineStyle, BookmarkStyle, ChangedLineStyle,
      ChangedSavedLineStyle, HTMLTagHighlightStyle, XMLTagHighlightStyle, ControlCharStyle;
};

/** Fills the set with the fixed print colours. The block, keyword and tag lists are rebuilt
 *  only when `definition` is given: max(20, its count) entries each from the list's palette,
 *  gray from position 20 on. */
void InitPrintStyles(StylesRecord& styles, const TQXCustomMemoStyles* definition);

/** Entry `index` of a list, gray (128, 128, 128) where the list has none: the colours of a
 *  definition with more blocks, tags or keyword groups than the list was made for. */
[[nodiscard]] TColor PrintListColor(const std::vector<StyleRecord>& list, int index) noexcept;

}  // namespace wexo
