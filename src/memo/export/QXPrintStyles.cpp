/** @file QXPrintStyles.cpp
 *  The fixed print colours. */
#include "memo/export/QXPrintStyles.h"

#include <algorithm>

#include "syntax/QXMemoStyles.h"

namespace wexo {

namespace {

using platform::qt::RGB;

// Gives a StylesRecord colours that do not depend on what the screen shows, and reads its list
// colours back by index. InitPrintStyles sets the single records first; with a definition it then
// sizes the tag, keyword and block lists from that definition's counts through FillList.
// PrintListColor later reads such a list and answers the same gray that FillList uses past the
// palette's end, so an index beyond the list and one beyond the palette look alike.
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kPrintGray = RGB(128, 128, 128);
// FillList takes its palette by reference to an array of exactly this length, so a table declared
// with another size does not compile.
constexpr int kPaletteSize = 20;

// The position is the colour's index, so reordering entries recolours the output. The three tables
// differ only in their first nine entries; positions 9 to 19 are the same in each.
constexpr TColor kTagPalette[kPaletteSize] = {
    RGB(128, 0, 128),   RGB(144, 51, 0),    RGB(0, 128, 0),     RGB(255, 102, 0),   RGB(128, 128, 128),
    RGB(255, 0, 0),     RGB(128, 64, 128),  RGB(144, 51, 64),   RGB(32, 128, 32),   RGB(255, 102, 64),
    RGB(160, 128, 128), RGB(255, 64, 32),   RGB(160, 64, 128),  RGB(144, 102, 64),  RGB(64, 128, 32),
    RGB(255, 102, 102), RGB(128, 160, 128), RGB(255, 51, 51),   RGB(128, 102, 128), RGB(144, 51, 102)};
constexpr TColor kKeywordPalette[kPaletteSize] = {
    RGB(0, 0, 255),     RGB(51, 102, 255),  RGB(255, 102, 0),   RGB(153, 51, 0),    RGB(0, 128, 0),
    RGB(128, 0, 128),   RGB(255, 0, 255),   RGB(128, 128, 128), RGB(51, 51, 153),   RGB(255, 102, 64),
    RGB(160, 128, 128), RGB(255, 64, 32),   RGB(160, 64, 128),  RGB(144, 102, 64),  RGB(64, 128, 32),
    RGB(255, 102, 102), RGB(128, 160, 128), RGB(255, 51, 51),   RGB(128, 102, 128), RGB(144, 51, 102)};
// Positions 2 and 5 hold one colour, as do 3 and 6, so blocks at those positions print alike.
constexpr TColor kBlockPalette[kPaletteSize] = {
    RGB(0, 0, 255),     RGB(0, 128, 0),     RGB(128, 0, 128),   RGB(255, 0, 255),   RGB(255, 102, 0),
    RGB(128, 0, 128),   RGB(255, 0, 255),   RGB(128, 128, 128), RGB(51, 51, 153),   RGB(255, 102, 64),
    RGB(160, 128, 128), RGB(255, 64, 32),   RGB(160, 64, 128),  RGB(144, 102, 64),  RGB(64, 128, 32),
    RGB(255, 102, 102), RGB(128, 160, 128), RGB(255, 51, 51),   RGB(128, 102, 128), RGB(144, 51, 102)};

// Leaves Enabled, Border, Gradient and the line flags as they were, so callers set those
// separately.
void SetText(StyleRecord& r, TColor color, bool bold = false, bool italic = false, bool underline = false) {
  r.Color = color;
  r.ColorBk = kWhite;
  r.Bold = bold;
  r.Italic = italic;
  r.Underline = underline;
}

void FillList(std::vector<StyleRecord>& list, std::size_t count, const TColor (&palette)[kPaletteSize]) {
  // assign drops the earlier entries with their flags. A count of 3 still gives 20 entries; a
  // count of 23 gives 23, the last three gray.
  list.assign(std::max<std::size_t>(kPaletteSize, count), StyleRecord{});
  for (std::size_t i = 0; i < list.size(); ++i) SetText(list[i], i < kPaletteSize ? palette[i] : kPrintGray);
}

}  // namespace

// Writes field by field into the given record: what is not named here, such as FoldMarkStyle or
// SyntaxFile, keeps its former value.
void InitPrintStyles(StylesRecord& s, const TQXCustomMemoStyles* definition) {
  s.Section = "Default";
  SetText(s.DefaultStyle, RGB(0, 0, 0));
  s.SelectionStyle.Color = platform::qt::clHighlightText;
  s.SelectionStyle.ColorBk = platform::qt::clHighlight;
  SetText(s.BraceHighlightStyle, RGB(0, 0, 128), true);
  s.BraceHighlightStyle.Enabled = true;
  SetText(s.BraceHighlightErrorStyle, RGB(255, 0, 0), true);
  s.LineHighlightStyle.Color = RGB(0, 0, 0);
  s.LineHighlightStyle.ColorBk = RGB(255, 251, 240);
  s.LineHighlightStyle.Enabled = true;
  s.LineHighlightStyle.Border = true;
  s.FoldHighlightStyle.Color = RGB(0, 0, 0);
  s.FoldHighlightStyle.ColorBk = RGB(228, 241, 248);
  s.FoldHighlightStyle.Enabled = true;
  s.SyncEditStyle.Color = RGB(0, 0, 0);
  s.SyncEditStyle.ColorBk = RGB(224, 252, 255);
  SetText(s.CharStyle, RGB(255, 0, 0));
  SetText(s.StringStyle, RGB(128, 0, 128));
  SetText(s.LineCommentStyle, RGB(0, 128, 0));
  SetText(s.CommentStyle, RGB(128, 128, 128));
  SetText(s.NumberStyle, RGB(255, 0, 255), true);
  SetText(s.HexNumberStyle, RGB(0, 51, 0), true);
  SetText(s.TextStyle, RGB(0, 0, 0));
  SetText(s.SymbolStyle, RGB(0, 128, 128));
  SetText(s.SymbolStyleA, RGB(0, 0, 0));
  SetText(s.SymbolStyleB, RGB(0, 0, 0));
  SetText(s.SymbolStyleC, RGB(0, 0, 0));
  SetText(s.URLStyle, RGB(51, 102, 255), false, false, true);
  SetText(s.AttributeStyle, RGB(205, 95, 95));
  SetText(s.AttributeValueStyle, RGB(0, 0, 255));
  SetText(s.ASPTagStyle, RGB(0, 0, 255));
  SetText(s.PHPTagStyle, RGB(0, 0, 255));
  s.LeftMarginStyle.Color = RGB(0, 0, 0);
  s.LeftMarginStyle.ColorBk = RGB(240, 240, 240);
  s.LeftMarginStyle.Gradient = true;
  // Just one of the three line flags is on; the other two are cleared explicitly because the
  // record may have been used before.
  for (StyleRecord* r : {&s.LeftMarginLineStyle, &s.RightMarginLineStyle}) {
    r->Color = kPrintGray;
    r->LineDotted = true;
    r->LineNone = false;
    r->LineSolid = false;
  }
  s.LeftMarginLineStyle.Node = 0;
  s.BookmarkStyle.ColorBk = RGB(200, 220, 255);
  s.ChangedLineStyle.Color = RGB(255, 255, 0);
  s.ChangedSavedLineStyle.Color = RGB(0, 255, 0);
  for (StyleRecord* r : {&s.HTMLTagHighlightStyle, &s.XMLTagHighlightStyle}) {
    r->ColorBk = RGB(204, 255, 204);
    r->ColorBkError = RGB(255, 190, 170);
    r->Enabled = true;
  }
  s.HTMLTagHighlightStyle.Color = RGB(220, 185, 255);
  s.XMLTagHighlightStyle.Color = RGB(153, 204, 255);
  s.ControlCharStyle.Color = kPrintGray;
  s.ControlCharStyle.ColorBk = kWhite;
  s.ControlCharStyle.Enabled = true;
  // On a fresh record the lists stay empty here, and PrintListColor then answers gray for every
  // index.
  if (definition == nullptr) return;
  FillList(s.TagStyles, definition->Tags.size(), kTagPalette);
  FillList(s.KeywordStyles, definition->KeyWords.size(), kKeywordPalette);
  FillList(s.BlockStyles, definition->Blocks.size(), kBlockPalette);
}

TColor PrintListColor(const std::vector<StyleRecord>& list, int index) noexcept {
  // With 20 entries, index 19 gives its own colour, while 20 and -1 give gray.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return kPrintGray;
  return list[static_cast<std::size_t>(index)].Color;
}

}  // namespace wexo
