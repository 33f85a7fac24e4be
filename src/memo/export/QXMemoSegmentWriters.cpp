/** @file QXMemoSegmentWriters.cpp
 *  The HTML and RTF segment writers and the RTF colour table. */
#include "memo/export/QXMemoSegmentWriters.h"

#include <cstdint>

#include "memo/export/QXMemoExportText.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"

namespace wexo {

// Literal lengths known when compiling: a plain u"" literal is measured on every append.
using namespace std::string_view_literals;

namespace {

using platform::qt::TFontStyles;

// Turns runs of highlighted text into HTML spans or coloured RTF runs, and builds the colour table
// the RTF runs index. For HTML, HtmlLook resolves a state to colours and style, and
// THtmlSpanOpenings caches the resulting opening tag first by state, then by the bytes written.
// For RTF, BuildRtfColorTable lays the colours out in one group per definition and records where
// groups start, RtfGroupBase looks that start up, and AppendRtfSegment adds its group base to a
// position within the group. The order of the table's lines and that index arithmetic must
// therefore change together.
constexpr TColor kGray = colors::RGB(128, 128, 128);

struct TSegmentLook {
  TColor Text = 0;
  TColor Back = 0;
  TFontStyles Style = 0;
};

/** colorToRGB without a call for the colours that are RGB already. */
std::uint32_t PlainRgb(TColor color) {
  return static_cast<std::uint32_t>(platform::qt::isSystemColor(color) ? platform::qt::colorToRGB(color) : color);
}

// Index is looked up in the Tags list only for these two kinds of definition; both writers ask
// here, so they agree.
bool IsMarkupDefinition(const TQXCustomMemoStyles& s) noexcept {
  return s.ScriptType == TScriptType::scHtml || s.ScriptType == TScriptType::scSVG;
}

// Takes the background as well, unlike blocks, tags and keywords, which are drawn on the page's
// background.
void TakeCharStyle(TSegmentLook& look, const TCharStyle& c) {
  look.Text = c.TextColor;
  look.Back = c.BkColor;
  look.Style = c.Style;
}

void AppendColorHex(std::u16string& out, std::uint32_t rgb) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t hex[7] = {u'#'};
  // Red is the lowest byte and is written first: 0x0000FF becomes "#FF0000". The seven units carry
  // no closing zero, so the append gives their count.
  for (int i = 0; i < 3; ++i) {
    const unsigned byte = (rgb >> (8 * i)) & 0xFFu;
    hex[1 + 2 * i] = kDigits[byte >> 4];
    hex[2 + 2 * i] = kDigits[byte & 0xFu];
  }
  out.append(hex, 7);
}

// The only styles that are written as classes. The span cache masks its key with the same set, so
// looks that differ in another style share one tag.
constexpr TFontStyles kClassStyles = platform::qt::fsBold | platform::qt::fsItalic | platform::qt::fsUnderline;

/** FontStyleToClass appended in place. */
void AppendFontStyleClass(std::u16string& out, TFontStyles style) {
  // Tests the masked set, since a set with only other styles would otherwise produce an empty
  // class attribute.
  if ((style & kClassStyles) == 0) return;
  out.append(u"class=\""sv);
  bool first = true;
  const auto add = [&](std::u16string_view word) {
    if (!first) out.push_back(u' ');
    out.append(word);
    first = false;
  };
  if ((style & platform::qt::fsBold) != 0) add(u"bold");
  if ((style & platform::qt::fsItalic) != 0) add(u"italic");
  if ((style & platform::qt::fsUnderline) != 0) add(u"underline");
  out.append(u"\" "sv);
}

/** The string colours of the HTML writer, by the state's Index. */
void HtmlStringColors(TSegmentLook& look, const TStyle& state, const THtmlSegmentColors& c,
                      const TSegmentLook& defaults) {
  const TQXCustomMemoStyles* s = c.Styles;
  // For strings and symbols Index names a kind, not a list position. Without a definition, kinds 0
  // to 2 leave the look as the caller had it.
  switch (state.Properties.Index) {
    case 0:
      if (s != nullptr) TakeCharStyle(look, s->CharStyle);
      break;
    case 1:
      if (s != nullptr) TakeCharStyle(look, s->StringStyle);
      break;
    case 2:
      if (s != nullptr) TakeCharStyle(look, s->SymbolsStyle);
      break;
    case 3:
      look.Text = kGray;
      look.Style = 0;
      look.Back = c.Background;
      break;
    // Drops whatever earlier steps chose, such as a number's or an attribute name's look.
    default: look = defaults; break;
  }
}

// Resolves a state by precedence: comment, forced block, bracketed string, then the remaining
// flags, where a later match overrides an earlier one. Colours still unset at the end fall back to
// the page's.
TSegmentLook HtmlLook(const TStyle& state, const THtmlSegmentColors& c) {
  const TQXCustomMemoStyles* s = c.Styles;
  TSegmentLook defaults;
  defaults.Text = s != nullptr ? s->TextColor : c.FontColor;
  defaults.Style = s != nullptr ? s->TextStyle : c.FontStyle;
  defaults.Back = c.Background;
  TSegmentLook look = defaults;
  const TStyleProperties& p = state.Properties;
  // Zero without a definition, which also keeps takeBlock from being reached with a null one.
  const int blockCount = s != nullptr ? static_cast<int>(s->Blocks.size()) : 0;
  const auto takeBlock = [&](int id) {
    // Block ids count from 1, so id 1 is Blocks[0]; both uses check the range 1 to blockCount
    // first.
    const TBlock& b = *s->Blocks[static_cast<std::size_t>(id - 1)];
    look.Text = b.Color;
    look.Style = b.Style;
    look.Back = c.Background;
  };
  // A URL inside a comment or a string is let through to the last branch to get its link colours,
  // unless a forced block claims it.
  if (p.InComment() && !p.Url() && s != nullptr) {
    TakeCharStyle(look, p.InLineComment() ? s->LineCommentStyle : s->CommentStyle);
  } else if (state.Block.Force && state.Block.Id > 0 && state.Block.Id <= blockCount) {
    takeBlock(state.Block.Id);
  } else if (p.BracketId >= 0 && !p.Url()) {
    // A bracketed string inside a tag is an attribute's value, and takes that style instead of the
    // string's.
    if (c.Html && p.InTag() && !p.Keyword() && s != nullptr) TakeCharStyle(look, s->AttributeValue);
    else HtmlStringColors(look, state, c, defaults);
  } else {
    // The tests from here on are not exclusive and their order is the priority: a keyword inside a
    // block ends up with the keyword's colours.
    if (state.Block.Id > 0 && state.Block.Id <= blockCount) takeBlock(state.Block.Id);
    if (s != nullptr && p.Number()) TakeCharStyle(look, s->NumberStyle);
    if (s != nullptr && p.HexNumber()) TakeCharStyle(look, s->HexNumberStyle);
    if (c.Html && p.InTag() && !p.Keyword() && s != nullptr)
      TakeCharStyle(look, (c.HtmlStyle != nullptr ? c.HtmlStyle : s)->AttributeName);
    if (p.Symbol()) HtmlStringColors(look, state, c, defaults);
    // Index counts in Tags for a tag name and in KeyWords for a keyword, so each lookup needs its
    // flag and its own range check.
    if (s != nullptr && p.TagName() && IsMarkupDefinition(*s) && p.Index >= 0 &&
        p.Index < static_cast<int>(s->Tags.size())) {
      const TKeyWord& t = *s->Tags[static_cast<std::size_t>(p.Index)];
      look.Text = t.Color;
      look.Style = t.Style;
      look.Back = c.Background;
    }
    if (s != nullptr && p.Keyword() && p.Index >= 0 && p.Index < static_cast<int>(s->KeyWords.size())) {
      const TKeyWord& k = *s->KeyWords[static_cast<std::size_t>(p.Index)];
      look.Text = k.Color;
      look.Style = k.Style;
      look.Back = c.Background;
    }
    // Replaces text colour and style only; the background found so far stays.
    if (p.Url()) {
      look.Text = c.UrlColor;
      look.Style = c.UrlStyle;
    }
  }
  // A colour left unset in a definition draws as the text on the page.
  if (look.Text == colors::clNone) look.Text = defaults.Text == colors::clNone ? colors::clBlack : defaults.Text;
  // An unset background becomes the page's, which ForState then recognises as equal and leaves out
  // of the tag.
  if (look.Back == colors::clNone) look.Back = c.Background;
  return look;
}

}  // namespace

// The returned view points into the cache entry and holds only until another key takes that slot,
// so it has to be used before the next call.
std::u16string_view THtmlSpanOpenings::Get(std::uint32_t TextRgb, std::uint32_t BackRgb, bool bBack,
                                           TFontStyles Style) {
  // Only the bytes written count: the colours' low 24 bits, the class styles, the background's
  // when it is written.
  const std::uint64_t key = (TextRgb & 0xFFFFFFu) | (std::uint64_t{Style & kClassStyles} << 24) |
                            (bBack ? (std::uint64_t{1} << 27) | (std::uint64_t{BackRgb & 0xFFFFFFu} << 32) : 0);
  // The multiplication mixes the key into the high bits, and the top 6 choose a slot from 0 to 63.
  // Two keys may share a slot; the full comparison below tells them apart, and the newer one
  // replaces the older.
  TEntry& entry = FEntries[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58)];
  if (entry.Key == key) return entry.Text;
  std::u16string& text = entry.Text;
  text.assign(u"<span ");
  AppendFontStyleClass(text, Style);
  if (bBack) {
    text.append(u"style=\"background-color: "sv);
    AppendColorHex(text, BackRgb);
    text.append(u";color: "sv);
  } else {
    text.append(u"style=\"color: "sv);
  }
  AppendColorHex(text, TextRgb);
  text.append(u";\">"sv);
  entry.Key = key;
  return text;
}

// Saves resolving the look again for a state seen before. The other fields of Colors are not part
// of the key, so one cache may serve only calls that agree on them, and a definition's colours
// must not change while it is in use: only its address is compared.
std::u16string_view THtmlSpanOpenings::ForState(const TStyle& State, bool bDiffLine,
                                                const THtmlSegmentColors& Colors) {
  // What HtmlLook reads of the state: the flags from InComment (bit 2) to Url (bit 12), the kind,
  // whether a bracket's string is open, the block; besides the export's fixed colours, the
  // definition and the background.
  const TStyleProperties& p = State.Properties;
  // Ties the shift by 2 and the 11-bit mask below to the flags' positions; a flag that HtmlLook
  // starts to read outside bits 2 to 12 would need both changed.
  static_assert(spInComment == 2 && spUrl == 12 && spNumber < spUrl && spTagName < spUrl);
  // From the low end: background 32 bits, flags 11, Index 8, block id 8, then one bit each for
  // bracket, force and diff line. The casts to 8 bits make an Index of -1 the value 255 rather
  // than sign bits running over the higher fields.
  const std::uint64_t key = static_cast<std::uint32_t>(Colors.Background) |
                            (std::uint64_t{(p.Flags() >> 2) & 0x7FFu} << 32) |
                            (std::uint64_t{static_cast<std::uint8_t>(p.Index)} << 43) |
                            (std::uint64_t{static_cast<std::uint8_t>(State.Block.Id)} << 51) |
                            (std::uint64_t{p.BracketId >= 0} << 59) | (std::uint64_t{State.Block.Force} << 60) |
                            (std::uint64_t{bDiffLine} << 61);
  // Used for choosing the slot only; the low bits of an address vary little because of alignment
  // and are shifted out. The entry compares the whole pointer.
  const auto styles = reinterpret_cast<std::uintptr_t>(Colors.Styles);
  TStateEntry& entry = FStates[static_cast<std::size_t>(((key ^ (styles >> 4)) * 0x9E3779B97F4A7C15ull) >> 56)];
  if (entry.Key != key || entry.Styles != Colors.Styles) {
    const TSegmentLook look = HtmlLook(State, Colors);
    entry.Styles = Colors.Styles;
    entry.Key = key;
    entry.TextRgb = PlainRgb(look.Text);
    entry.BackRgb = PlainRgb(look.Back);
    // On a diff line the span carries no background of its own. Both sides are compared as plain
    // RGB, so a system colour equals the RGB value it resolves to.
    entry.bBack = !bDiffLine && entry.BackRgb != PlainRgb(Colors.Background);
    entry.Style = look.Style;
  }
  // Many states share one look, so a state that is new here may still find its tag made.
  return Get(entry.TextRgb, entry.BackRgb, entry.bBack, entry.Style);
}

void AppendHtmlSegment(std::u16string& Out, std::u16string_view Text, const TStyle& State, bool bDiffLine,
                       const THtmlSegmentColors& Colors) {
  if (Text.empty()) return;
  // Blank text shows no text colour and goes out bare, which keeps indentation small; on a diff
  // line it gets its span all the same.
  const bool span = bDiffLine || !IsBlankText(Text);
  if (span) Out.append(Colors.Openings.ForState(State, bDiffLine, Colors));
  if (State.Properties.Url()) {
    Out.append(u"<a href=\""sv);
    // The same text serves as target and as label; only the target stands in quotes and needs them
    // escaped.
    AppendHtmlEscaped(Out, Text, true);
    Out.append(u"\">"sv);
    AppendHtmlEscaped(Out, Text);
    Out.append(u"</a>"sv);
  } else {
    AppendHtmlEscaped(Out, Text);
  }
  if (span) Out.append(u"</span>"sv);
}

// ---- RTF ----------------------------------------------------------------------------------

namespace {

/** The definitions with a group of their own, in table order, and the range field of each. */
struct TRtfGroup {
  const TQXCustomMemoStyles* Styles = nullptr;
  // Null for a group that needs no recorded start because it comes first.
  int TRTFTableRanges::*Range = nullptr;
};

// Gives a single group for the main definition, or one per filled slot for HTML with several
// syntaxes. The result is empty without a main definition, and also when no slot is filled.
std::vector<TRtfGroup> RtfGroups(const TSyntaxEditorSlots* editorSlots, const TQXCustomMemoStyles* main, bool bHtml,
                                 bool bMultiSyntax) {
  std::vector<TRtfGroup> groups;
  if (main == nullptr) return groups;
  if (!(bHtml && bMultiSyntax) || editorSlots == nullptr) {
    groups.push_back({main, nullptr});
    return groups;
  }
  // The HTML definition leads so that its group starts at 0, the base RtfGroupBase returns for it.
  // The others may stand in any order, as their starts are recorded.
  const std::pair<const TQXCustomMemoStyles*, int TRTFTableRanges::*> order[] = {
      {editorSlots->HtmlStyle.get(), nullptr},         {editorSlots->HtmlStyleASP.get(), &TRTFTableRanges::nASP},
      {editorSlots->HtmlStylePHP.get(), &TRTFTableRanges::nPHP}, {editorSlots->HtmlStyleJS.get(), &TRTFTableRanges::nJS},
      {editorSlots->HtmlStyleVB.get(), &TRTFTableRanges::nVB},   {editorSlots->HtmlStyleCSS.get(), &TRTFTableRanges::nCSS},
      {editorSlots->HtmlStyleCF.get(), &TRTFTableRanges::nCF},   {editorSlots->HtmlStyleSVG.get(), &TRTFTableRanges::nSVG}};
  for (const auto& [styles, range] : order)
    if (styles != nullptr) groups.push_back({styles, range});
  return groups;
}

}  // namespace

// Index n in a run means Lines[n - 1]: index 1 is the default colour that precedes all groups.
// Each group then holds ten fixed lines, its blocks, its tags and its keywords.
TRtfColorTable BuildRtfColorTable(const StylesRecord& Print, const TSyntaxEditorSlots* Slots,
                                  const TQXCustomMemoStyles* Main, bool bHtml, bool bMultiSyntax, bool bAllowUrl) {
  TRtfColorTable table;
  table.Lines.push_back(RtfColorLine(Print.DefaultStyle.Color));
  const std::vector<TRtfGroup> groups = RtfGroups(Slots, Main, bHtml, bMultiSyntax);
  if (groups.empty()) {
    // Eight fillers between the default colour and the URL colour put the latter on the tenth
    // line, the index 10 that AppendRtfSegment uses without a definition.
    for (int i = 0; i < 8; ++i) table.Lines.push_back(RtfColorLine(Print.DefaultStyle.Color));
    table.Lines.push_back(RtfColorLine(bAllowUrl ? Print.URLStyle.Color : Print.DefaultStyle.Color));
    return table;
  }
  const bool attributes = bHtml && Slots != nullptr && Slots->HtmlStyle != nullptr;
  int count = 0;
  for (const TRtfGroup& g : groups) {
    // Stored before the group's own lines are counted, and without the default line. After a first
    // group with 3 blocks, 100 tags and 50 keywords the next one starts at 163.
    if (g.Range != nullptr) table.Ranges.*(g.Range) = count;
    // These seven, the two attribute lines and the URL line are the 10 added to count below; their
    // order is what the TRtfColorTable positions rely on.
    for (const StyleRecord* r : {&Print.TextStyle, &Print.CharStyle, &Print.StringStyle, &Print.SymbolStyle,
                                 &Print.NumberStyle, &Print.HexNumberStyle, &Print.CommentStyle})
      table.Lines.push_back(RtfColorLine(r->Color));
    // Black keeps the place when there is no HTML definition, so the lines after it do not shift.
    table.Lines.push_back(RtfColorLine(attributes ? Print.AttributeStyle.Color : colors::clBlack));
    table.Lines.push_back(RtfColorLine(attributes ? Print.AttributeValueStyle.Color : colors::clBlack));
    table.Lines.push_back(RtfColorLine(Print.URLStyle.Color));
    const auto blocks = static_cast<int>(g.Styles->Blocks.size());
    const auto tags = static_cast<int>(g.Styles->Tags.size());
    const auto keywords = static_cast<int>(g.Styles->KeyWords.size());
    // The definition decides how many lines there are, the print styles give their colours.
    for (int i = 0; i < blocks; ++i) table.Lines.push_back(RtfColorLine(PrintListColor(Print.BlockStyles, i)));
    for (int i = 0; i < tags; ++i) table.Lines.push_back(RtfColorLine(PrintListColor(Print.TagStyles, i)));
    for (int i = 0; i < keywords; ++i) table.Lines.push_back(RtfColorLine(PrintListColor(Print.KeywordStyles, i)));
    count += 10 + blocks + tags + keywords;
  }
  return table;
}

// Finds the group by the definition's address. The HTML definition, one that is in no slot and one
// whose range is negative all give 0, the first group.
int RtfGroupBase(const TSyntaxEditorSlots* Slots, const TRTFTableRanges& Ranges,
                 const TQXCustomMemoStyles* Styles) noexcept {
  if (Slots == nullptr || Styles == nullptr) return 0;
  const std::pair<const TQXCustomMemoStyles*, int> embedded[] = {
      {Slots->HtmlStyleASP.get(), Ranges.nASP}, {Slots->HtmlStyleJS.get(), Ranges.nJS},
      {Slots->HtmlStyleVB.get(), Ranges.nVB},   {Slots->HtmlStyleCSS.get(), Ranges.nCSS},
      {Slots->HtmlStyleCF.get(), Ranges.nCF},   {Slots->HtmlStylePHP.get(), Ranges.nPHP},
      {Slots->HtmlStyleSVG.get(), Ranges.nSVG}};
  if (Styles == Slots->HtmlStyle.get()) return 0;
  for (const auto& [slot, range] : embedded)
    if (slot == Styles) return range >= 0 ? range : 0;
  return 0;
}

namespace {

/** A colour index: small and not negative. */
void AppendRtfNumber(std::u16string& out, int n) {
  char16_t digits[12];
  int count = 0;
  // Negating as unsigned is defined even for the smallest int, whose positive value an int cannot
  // hold.
  unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < 0) out.push_back(u'-');
  while (count > 0) out.push_back(digits[--count]);
}

/** A run: its colour, its style switched on, the text's escapes written straight into `out`,
 *  the style switched off. */
void AppendRtfRun(std::u16string& out, int colorIndex, TFontStyles style, std::u16string_view text) {
  style &= platform::qt::fsBold | platform::qt::fsItalic | platform::qt::fsUnderline;
  out.append(u"\\cf"sv);
  AppendRtfNumber(out, colorIndex);
  // Ends the \cf control word and is not part of the text.
  out.push_back(u' ');
  if (style != 0) AppendRtfStyleOn(out, style);
  AppendRtfUnicodeText(out, text);
  if (style != 0) AppendRtfStyleOff(out, style);
}

struct TRtfChoice {
  // The table's default colour.
  int Index = 1;
  TFontStyles Style = 0;
};

// Counterpart of HtmlStringColors, with the kind in Index; b moves the position into the
// definition's group. Kind 3 leaves b out because the default colour stands before all groups.
TRtfChoice RtfStringOutput(const TStyle& state, const TQXCustomMemoStyles* s, int b) {
  if (s == nullptr) return {1, 0};
  switch (state.Properties.Index) {
    case 0: return {b + TRtfColorTable::kChar, s->CharStyle.Style};
    case 1: return {b + TRtfColorTable::kString, s->StringStyle.Style};
    case 2: return {b + TRtfColorTable::kSymbol, s->SymbolsStyle.Style};
    case 3: return {1, 0};  // script delimiters: the default colour of the table
    default: return {b + TRtfColorTable::kText, s->TextStyle};
  }
}

}  // namespace

// Follows the precedence of HtmlLook but yields a table index: the colour comes from the print
// styles through the table, the font style from the definition.
void AppendRtfSegment(std::u16string& Out, std::u16string_view Text, const TStyle& State,
                      const TRtfSegmentContext& Context) {
  const TQXCustomMemoStyles* s = Context.Styles;
  const int b = Context.GroupBase;
  const TStyleProperties& p = State.Properties;
  if (s == nullptr) {
    // Without a definition the table holds the default colour and, last, the URL colour.
    if (!Text.empty() && p.Url()) AppendRtfRun(Out, 10, platform::qt::fsUnderline, Text);
    else AppendRtfRun(Out, 1, 0, Text);
    return;
  }
  // Also what an empty text keeps: its run is still written, with the colour and style words but
  // no characters.
  TRtfChoice choice{b + TRtfColorTable::kText, s->TextStyle};
  if (!Text.empty()) {
    const auto blocks = static_cast<int>(s->Blocks.size());
    const auto tags = static_cast<int>(s->Tags.size());
    const TQXCustomMemoStyles* html = Context.HtmlStyle != nullptr ? Context.HtmlStyle : s;
    const auto blockChoice = [&](int id) {
      // Blocks follow the URL line directly and ids count from 1, so id 1 is the line right after
      // it.
      return TRtfChoice{b + TRtfColorTable::kUrl + id, s->Blocks[static_cast<std::size_t>(id - 1)]->Style};
    };
    // The table has one comment line per group, so line comments and block comments look the same
    // here.
    if (p.InComment() && !p.Url()) {
      choice = {b + TRtfColorTable::kComment, s->CommentStyle.Style};
    } else if (State.Block.Force && State.Block.Id > 0 && State.Block.Id <= blocks) {
      choice = blockChoice(State.Block.Id);
    } else if (p.BracketId >= 0 && !p.Url()) {
      if (Context.Html && p.InTag() && !p.Keyword()) choice = {b + TRtfColorTable::kAttributeValue, html->AttributeValue.Style};
      else choice = RtfStringOutput(State, s, b);
    } else {
      // As in HtmlLook, the last matching test wins.
      if (State.Block.Id > 0 && State.Block.Id <= blocks) choice = blockChoice(State.Block.Id);
      if (p.Number()) choice = {b + TRtfColorTable::kNumber, s->NumberStyle.Style};
      if (p.HexNumber()) choice = {b + TRtfColorTable::kHexNumber, s->HexNumberStyle.Style};
      if (Context.Html && p.InTag() && !p.Keyword()) choice = {b + TRtfColorTable::kAttributeName, html->AttributeName.Style};
      if (p.Symbol()) choice = RtfStringOutput(State, s, b);
      // Tags come after the group's blocks: with 3 blocks, tag 0 is at kFirstList + 3.
      if (p.TagName() && IsMarkupDefinition(*s) && p.Index >= 0 && p.Index < tags)
        choice = {b + TRtfColorTable::kFirstList + blocks + p.Index, s->Tags[static_cast<std::size_t>(p.Index)]->Style};
      // Keywords come after blocks and tags: with 3 blocks and 100 tags, keyword 5 is at
      // kFirstList + 108.
      if (p.Keyword() && p.Index >= 0 && p.Index < static_cast<int>(s->KeyWords.size()))
        choice = {b + TRtfColorTable::kFirstList + blocks + tags + p.Index,
                  s->KeyWords[static_cast<std::size_t>(p.Index)]->Style};
      // Tested last so that a link looks like one whatever else it lies in; its underline is
      // fixed, not taken from a definition.
      if (p.Url()) choice = {b + TRtfColorTable::kUrl, platform::qt::fsUnderline};
    }
  }
  AppendRtfRun(Out, choice.Index, choice.Style, Text);
}

}  // namespace wexo
