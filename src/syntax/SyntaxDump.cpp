/** @file SyntaxDump.cpp */
#include "syntax/SyntaxDump.h"

#include <cstdio>

#include "platform/Codec.h"

namespace wexo {

namespace {

// Writes a loaded syntax definition, and the state of a loader and its editor slots, as plain text
// with one name=value pair per line. The typed methods of TDumpWriter format a value and hand it
// to Line, which appends it to FOut. DumpSyntaxLoad writes loader, editor flags and slots first
// and then appends the full DumpSyntaxDefinition of the main slot. The order of the calls is the
// order of the output, so moving or renaming one changes the dump for everything that compares it.
class TDumpWriter {
public:
  // Escapes control characters and the backslash as \x and two hex digits, then encodes the text
  // as UTF-8. A line break in a value thus can't split its line, and an escape can't be confused
  // with literal text: a tab becomes \x09 and a backslash \x5C.
  void Text(std::string_view name, std::u16string_view value) {
    std::u16string escaped;
    for (const char16_t c : value) {
      if (c < u' ' || c == u'\\') {
        // Eight bytes are enough: the largest value that gets here is the backslash, 5C, so the
        // text has four characters and a terminator.
        char buffer[8] = {};
        std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
        for (const char* p = buffer; *p != 0; ++p) escaped.push_back(static_cast<char16_t>(*p));
      } else {
        escaped.push_back(c);
      }
    }
    Line(name, platform::encodeText(platform::kCodePageUtf8, escaped));
  }
  void Char(std::string_view name, char16_t value) {
    // A zero character is written as #0, which sets an unset symbol apart from an empty text.
    if (value == 0) Line(name, "#0");
    else Text(name, std::u16string(1, value));
  }
  void Flag(std::string_view name, bool value) { Line(name, value ? "1" : "0"); }
  void Number(std::string_view name, long long value) { Line(name, std::to_string(value)); }
  void Color(std::string_view name, std::int32_t value) {
    char buffer[16] = {};
    // The cast shows negative values as their 32-bit pattern: -1 gives $FFFFFFFF and 255 gives
    // $000000FF.
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(value));
    Line(name, buffer);
  }
  // The count comes first, so an empty list still leaves a line. The elements follow with indexes
  // from 0, as in Name[0].
  void List(std::string_view name, const TElWideStrings& list) {
    Number(std::string(name) + ".Count", list.Count());
    for (int i = 0; i < list.Count(); ++i) Text(std::string(name) + "[" + std::to_string(i) + "]", list.Get(i));
  }
  void Style(std::string_view name, const TCharStyle& style) {
    const std::string base(name);
    Color(base + ".TextColor", style.TextColor);
    Color(base + ".BkColor", style.BkColor);
    Number(base + ".Style", style.Style);
    Number(base + ".Boldness", style.Boldness);
  }
  // Appends name and value unescaped, so text that may hold line breaks has to come through Text.
  void Line(std::string_view name, std::string_view value) {
    FOut.append(name);
    FOut.push_back('=');
    FOut.append(value);
    FOut.push_back('\n');
  }
  // The whole dump. The two dump functions move it out as their last use of the writer.
  std::string FOut;
};

// Shared by keywords and tags, which have the same group type. Each group pointer and its KeyWords
// list must be set, as both are dereferenced without a test.
void dumpGroups(TDumpWriter& w, std::string_view name, const std::vector<std::unique_ptr<TKeyWord>>& groups) {
  w.Number(std::string(name) + ".Count", static_cast<long long>(groups.size()));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const TKeyWord& g = *groups[i];
    const std::string base = std::string(name) + "[" + std::to_string(i) + "]";
    w.Text(base + ".Name", g.Name);
    w.Text(base + ".Info", g.Info);
    w.Flag(base + ".RegEx", g.RegEx);
    // The expression and its state appear for regular expression groups only. PatternCompiled is 1
    // when the group holds a Pattern object, so an expression that has none can be told from one
    // that does.
    if (g.RegEx) {
      w.Text(base + ".sRegEx", g.sRegEx);
      w.Flag(base + ".PatternCompiled", g.Pattern != nullptr);
    }
    w.Color(base + ".Color", g.Color);
    w.Flag(base + ".Sorted", g.KeyWords->Sorted());
    w.Flag(base + ".CaseSensitive", g.KeyWords->CaseSensitive());
    w.List(base + ".KeyWords", *g.KeyWords);
  }
}

// Returns string literals, which stay valid after the call. A new enumerator needs its own case
// here, or it is written as a question mark.
const char* scriptTypeName(TScriptType type) noexcept {
  switch (type) {
    case TScriptType::scNone: return "scNone";
    case TScriptType::scASP: return "scASP";
    case TScriptType::scPHP: return "scPHP";
    case TScriptType::scJS: return "scJS";
    case TScriptType::scVB: return "scVB";
    case TScriptType::scCSS: return "scCSS";
    case TScriptType::scCF: return "scCF";
    case TScriptType::scHtml: return "scHtml";
    case TScriptType::scSVG: return "scSVG";
    case TScriptType::scHyperscript: return "scHyperscript";
  }
  return "?";
}

}  // namespace

// Reads the definition without changing it, scalar fields first, then groups, blocks, nodes, lists
// and styles. A field added to the definition shows up in the dump only once it gets a line here.
std::string DumpSyntaxDefinition(const TQXCustomMemoStyles& d) {
  TDumpWriter w;
  w.Text("SyntaxName", d.SyntaxName);
  w.Line("ScriptType", scriptTypeName(d.ScriptType));
  w.Text("LineCommentA", d.LineCommentA);
  w.Text("LineCommentB", d.LineCommentB);
  w.Text("CommentStartA", d.CommentStartA);
  w.Text("CommentEndA", d.CommentEndA);
  w.Flag("CommentEndA_Line", d.CommentEndA_Line);
  w.Text("CommentStartB", d.CommentStartB);
  w.Text("CommentEndB", d.CommentEndB);
  w.Flag("CommentEndB_Line", d.CommentEndB_Line);
  w.Text("CommentDocA", d.CommentDocA);
  w.Text("CommentDocB", d.CommentDocB);
  w.Flag("AllowNestedComments", d.AllowNestedComments);
  w.Number("OnlyLineCommentIfFirstChar", d.OnlyLineCommentIfFirstChar);
  w.Number("OnlyLineCommentIfFirstCharB", d.OnlyLineCommentIfFirstCharB);
  w.Char("CharSymbol", d.CharSymbol);
  // Written only when set, so that the dumps of definitions without them read as before.
  if (d.ShortChar) w.Flag("ShortChar", d.ShortChar);
  w.Char("StringSymbol", d.StringSymbol);
  w.Char("String2Symbol", d.String2Symbol);
  if (!d.StringPrefixes.empty()) w.Text("StringPrefixes", d.StringPrefixes);
  w.Flag("StringLine", d.StringLine);
  w.Char("VerbatimStringStart", d.VerbatimStringStart);
  w.Text("HexIdentifier", d.HexIdentifier);
  w.Text("Escape", d.Escape);
  w.Flag("AllowEscapeOutsideString", d.AllowEscapeOutsideString);
  w.Text("Symbols", d.Symbols);
  w.Text("NumericChars", d.NumericChars);
  w.Flag("NumbersAsSymbols", d.NumbersAsSymbols);
  w.Flag("KeywordCase", d.KeywordCase);
  w.Flag("TagCase", d.TagCase);
  w.Text("BlockEsc", d.BlockEsc);
  w.Text("CommentEsc", d.CommentEsc);
  w.Text("EndOpenBlockAt", d.EndOpenBlockAt);
  w.Flag("OnlyHighlightInBlock", d.OnlyHighlightInBlock);
  w.Flag("AllowHighlightBetweenTags", d.AllowHighlightBetweenTags);
  w.Text("SymbolWordsA", d.SymbolWordsA);
  w.Text("SymbolWordsB", d.SymbolWordsB);
  w.Text("SymbolWordsC", d.SymbolWordsC);
  w.Text("HereDocSymbol", d.HereDocSymbol);
  w.Text("DigitSeparator", d.DigitSeparator);
  w.Flag("HasRegExKeywords", d.HasRegExKeywords);
  w.Text("AutoCloseBraceStart", d.AutoCloseBraceStart);
  w.Text("AutoCloseBraceEnd", d.AutoCloseBraceEnd);
  w.Text("AutoCloseBlockStart", d.AutoCloseBlockStart);
  w.Text("AutoCloseBlockEnd", d.AutoCloseBlockEnd);
  w.Char("AutoCompleteCharA", d.AutoCompleteCharA);
  w.Char("AutoCompleteCharB", d.AutoCompleteCharB);
  w.Char("AutoCompleteCharC", d.AutoCompleteCharC);
  w.Number("AutoCompleteSort", d.AutoCompleteSort);
  w.Flag("AutoCompleteTags", d.AutoCompleteTags);
  w.Flag("AddProjectClassesToCompletion", d.AddProjectClassesToCompletion);
  w.Char("HintCharStart", d.HintParameter.HintCharStart);
  w.Char("HintCharEnd", d.HintParameter.HintCharEnd);
  w.Flag("AllowCmdEF", d.AllowCmdEF);
  w.Flag("AllowCmdIN", d.AllowCmdIN);
  w.Flag("AllowCmdLF", d.AllowCmdLF);
  dumpGroups(w, "KeyWords", d.KeyWords);
  dumpGroups(w, "Tags", d.Tags);
  // The count is written even when it is 0. Entries are addressed by position, so blocks in
  // another order give a different dump, with keys such as Blocks[0].Start.
  w.Number("Blocks.Count", static_cast<long long>(d.Blocks.size()));
  for (std::size_t i = 0; i < d.Blocks.size(); ++i) {
    const TBlock& b = *d.Blocks[i];
    const std::string base = "Blocks[" + std::to_string(i) + "]";
    w.Text(base + ".Name", b.Name);
    w.Text(base + ".Start", b.Start);
    w.Text(base + ".Stop", b.Stop);
    w.Text(base + ".OnlyAfter", b.OnlyAfter);
    w.Flag(base + ".LineBlock", b.LineBlock);
    w.Flag(base + ".ForceColor", b.ForceColor);
    w.Flag(base + ".FirstOnLine", b.FirstOnLine);
    w.Flag(base + ".HighlightKeywords", b.HighlightKeywords);
    w.Flag(base + ".HighlightSymbols", b.HighlightSymbols);
    w.Flag(base + ".HighlightBlocks", b.HighlightBlocks);
    w.Flag(base + ".HighlightNumbers", b.HighlightNumbers);
    w.Flag(base + ".HighlightStrings", b.HighlightStrings);
    w.Flag(base + ".HighlightChars", b.HighlightChars);
  }
  w.Number("Nodes.Count", static_cast<long long>(d.Nodes.size()));
  for (std::size_t i = 0; i < d.Nodes.size(); ++i) {
    const TNodes& n = *d.Nodes[i];
    const std::string base = "Nodes[" + std::to_string(i) + "]";
    w.Text(base + ".wId", n.wId);
    w.Text(base + ".wStart", n.wStart);
    w.Text(base + ".wEnd", n.wEnd);
    w.Text(base + ".Name", n.Name);
    // The casts to int make both fields print as plain numbers.
    w.Number(base + ".level", static_cast<int>(n.level));
    w.Number(base + ".list_Item", static_cast<int>(n.list_Item));
  }
  w.List("NodeIdList", d.NodeIdList);
  w.List("Rgn_Start", d.Rgn_Start);
  w.List("Rgn_End", d.Rgn_End);
  w.Text("Rgn_CommentStart", d.Rgn_CommentStart);
  w.Flag("NodeOpt_Case", d.NodeOpt_Case);
  w.Text("NodeOpt_DefaultBegin", d.NodeOpt_DefaultBegin);
  w.Text("NodeOpt_DefaultEnd", d.NodeOpt_DefaultEnd);
  w.Text("NodeOpt_AllowedWordSymbols", d.NodeOpt_AllowedWordSymbols);
  w.Flag("NodeOpt_FoldLineComments", d.NodeOpt_FoldLineComments);
  w.Flag("NodeOpt_FoldOnIndention", d.NodeOpt_FoldOnIndention);
  w.Flag("NodeOpt_AlwaysAllowNesting", d.NodeOpt_AlwaysAllowNesting);
  w.List("NodeOpt_AutoIdExcludes", d.NodeOpt_AutoIdExcludes);
  w.List("FoldListExclude", d.FoldListExclude);
  w.Text("List_Class_Separator", d.List_Class_Separator);
  w.List("CodeExplorerHintList", d.CodeExplorerHintList);
  w.Style("CommentStyle", d.CommentStyle);
  w.Style("NumberStyle", d.NumberStyle);
  w.Style("StringStyle", d.StringStyle);
  w.Style("FoldMarkStyle", d.FoldMarkStyle);
  // FOut is a member of a local object, so a plain return would copy it; std::move hands the
  // buffer over instead.
  return std::move(w.FOut);
}

// Describes the outcome of a load: what the loader holds, the editor flags, which slot has which
// definition, and last the main definition in full.
std::string DumpSyntaxLoad(const TQXSyntax& loader, const TSyntaxEditorSlots& memo) {
  TDumpWriter w;
  w.Text("Loader.StandardFileExtensions", loader.StandardFileExtensions());
  w.List("Loader.KeyWords", loader.KeyWords);
  w.List("Loader.Tags", loader.Tags);
  w.List("Loader.Blocks", loader.Blocks);
  w.Flag("Editor.HtmlMultiSyntax", memo.HtmlMultiSyntax);
  w.Flag("Editor.IsHtml", memo.IsHtml);
  w.Flag("Editor.CaseSensitive", memo.CaseSensitive);
  w.Flag("Editor.TagsCaseSensitive", memo.TagsCaseSensitive);
  w.Flag("Editor.UrlAware", memo.UrlAware);
  w.Flag("Editor.XML", memo.XML);
  w.Flag("Editor.CompletionShowImages", memo.CompletionShowImages);
  w.Text("Editor.ASPLanguage", memo.ASPLanguage);
  // The table points to the shared pointers in memo, so no reference is added, and memo must stay
  // alive during the loop.
  const std::pair<const char*, const std::shared_ptr<TQXCustomMemoStyles>*> slots[] = {
      {"SyntaxStyles", &memo.SyntaxStyles},   {"SyntaxStylesThread", &memo.SyntaxStylesThread},
      {"HtmlStyle", &memo.HtmlStyle},         {"HtmlStyleASP", &memo.HtmlStyleASP},
      {"HtmlStylePHP", &memo.HtmlStylePHP},   {"HtmlStyleJS", &memo.HtmlStyleJS},
      {"HtmlStyleVB", &memo.HtmlStyleVB},     {"HtmlStyleCSS", &memo.HtmlStyleCSS},
      {"HtmlStyleCF", &memo.HtmlStyleCF},     {"HtmlStyleSVG", &memo.HtmlStyleSVG},
      {"HtmlStyleHyperscript", &memo.HtmlStyleHyperscript},
  };
  for (const auto& [name, slot] : slots) {
    const std::string base = std::string("Slot.") + name;
    // An empty slot is written as a dash, so each slot has its line whether it is filled or not.
    if (!*slot) {
      w.Line(base, "-");
      continue;
    }
    // A filled slot is identified by syntax name and script type, separated by a blank. The type
    // name is decoded first because Text takes UTF-16.
    w.Text(base, (*slot)->SyntaxName + u" " + platform::decodeBytes(platform::kCodePageUtf8,
                                                                      scriptTypeName((*slot)->ScriptType)));
  }
  std::string out = std::move(w.FOut);
  // Only the definition in SyntaxStyles is written out in full, and nothing is added when that
  // slot is empty. The other slots show just their identifying line.
  if (memo.SyntaxStyles) out += DumpSyntaxDefinition(*memo.SyntaxStyles);
  return out;
}

}  // namespace wexo
