// The value rules of the ".syx" format, each on the smallest definition that shows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// Pairs a tiny definition text with a predicate that must hold once the text is loaded. The single
// test walks a table of such pairs, gives each its own loader and editor slots, and passes the
// installed definition and the slots to the predicate. Rules about the file look at the first
// argument, rules about what a load switches in the editor at the second. A new rule needs only a
// new row.
struct TValueRule {
  const char* Name;
  const char* Text;  // the definition file
  std::function<bool(const TQXCustomMemoStyles&, const TSyntaxEditorSlots&)> Holds;
};

// Some rows depend on counting. In the "Keywords2" row, A has index 0, the line without an equals
// sign uses up index 1, and B therefore gets 2 although it is the second group stored. In the row
// on section ends, K is lost because the second header follows without an empty line; only L,
// after the empty line, becomes a group.
TEST(SyxValueRules, EachRuleOnItsOwnDefinition) {
  const TValueRule rules[] = {
      {"keys are case-sensitive", "[Options]\nlinecommenta=--\nLineCommentA=//\n",
       [](const auto& d, const auto&) { return d.LineCommentA == u"//"; }},
      {"-line cuts the end and the blank before it", "[Options]\nCommentEndA=*) -line\n",
       [](const auto& d, const auto&) { return d.CommentEndA == u"*)" && d.CommentEndA_Line; }},
      {"-line alone leaves an empty end", "[Options]\nCommentEndB=-line\n",
       [](const auto& d, const auto&) { return d.CommentEndB.empty() && d.CommentEndB_Line; }},
      {"an unknown sort value gives 1", "[Options]\nAutoCompleteSort=5\n",
       [](const auto& d, const auto&) { return d.AutoCompleteSort == 1; }},
      {"sort 0 and 2 are kept", "[Options]\nAutoCompleteSort=2\n",
       [](const auto& d, const auto&) { return d.AutoCompleteSort == 2; }},
      {"a line-comment mode other than 1 or 2 is ignored", "[Options]\nOnlyLineCommentIfFirstChar=3\n",
       [](const auto& d, const auto&) { return d.OnlyLineCommentIfFirstChar == 0; }},
      {"the A form of the line-comment mode", "[Options]\nOnlyLineCommentIfFirstCharA=2\n",
       [](const auto& d, const auto&) { return d.OnlyLineCommentIfFirstChar == 2; }},
      {"symbol words are trimmed and framed by blanks", "[Options]\nSymbolWordsA=  div mod  \n",
       [](const auto& d, const auto&) { return d.SymbolWordsA == u" div mod "; }},
      {"a character key takes the first character", "[Options]\nString=\"x\n",
       [](const auto& d, const auto&) { return d.StringSymbol == u'"'; }},
      {"an empty character value leaves it", "[Options]\nChar='\nChar=\n",
       [](const auto& d, const auto&) { return d.CharSymbol == u'\''; }},
      {"values keep their blanks and further equals signs", "[Options]\nSymbols= a=b \n",
       [](const auto& d, const auto&) { return d.Symbols == u" a=b "; }},
      {"only the value 1 switches a flag", "[Options]\nStringOnLine=true\nAllowNestedComments=1\n",
       [](const auto& d, const auto&) { return !d.StringLine && d.AllowNestedComments; }},
      {"Case sets the editor's case sensitivity", "[Options]\nCase=1\nCaseTags=0\n",
       [](const auto& d, const auto& m) { return d.KeywordCase && m.CaseSensitive && !m.TagsCaseSensitive; }},
      {"AutoCompleteTags switches the XML mode", "[Options]\nAutoCompleteTags=1\nHighlightUrl=1\n",
       [](const auto& d, const auto& m) { return d.AutoCompleteTags && m.XML && m.UrlAware; }},
      {"digits inside the symbols make numbers symbols", "[Options]\nSymbols=+0123456789\nNumbers=0123456789\n",
       [](const auto& d, const auto&) { return d.NumbersAsSymbols; }},
      {"no Numbers key empties the digits", "[Options]\nSymbols=+\n",
       [](const auto& d, const auto&) { return d.NumericChars.empty() && !d.NumbersAsSymbols; }},
      {"fold options default to folding comments and indentation", "[FoldOptions]\nCase=1\n",
       [](const auto& d, const auto&) {
         // The text sets only Case, so the other two flags must be on by default. The next row
         // shows the reverse of the usual flag rule: such a flag goes off only for "0", and "no"
         // leaves it on.
         return d.NodeOpt_Case && d.NodeOpt_FoldLineComments && d.NodeOpt_FoldOnIndention;
       }},
      {"0 switches a default-on fold flag off", "[FoldOptions]\nFoldOnIndention=0\nFoldLineComments=no\n",
       [](const auto& d, const auto&) { return !d.NodeOpt_FoldOnIndention && d.NodeOpt_FoldLineComments; }},
      {"List_Exclude fills both exclusion lists", "[FoldOptions]\nList_Exclude=if|for\n",
       [](const auto& d, const auto&) {
         // "if|for" is split at the bar, and both lists receive both words; index 1 is the second
         // word.
         return d.FoldListExclude.Count() == 2 && d.NodeOpt_AutoIdExcludes.Count() == 2 &&
                d.NodeOpt_AutoIdExcludes.Get(1) == u"for";
       }},
      {"a block name starting with # marks pattern groups", "[Block]\n1_Name=#Strings\n1_OnLine=1\n",
       [](const auto& d, const auto&) {
         // The text sets only OnLine, so the two highlight flags must be true without a key of
         // their own.
         return d.HasRegExKeywords && d.Blocks.size() == 1 && d.Blocks[0]->LineBlock &&
                d.Blocks[0]->HighlightChars && d.Blocks[0]->HighlightKeywords;
       }},
      {"a key without a group prefix is ignored", "[Block]\nName=X\n",
       [](const auto& d, const auto&) { return d.Blocks.empty(); }},
      {"the prefix is not interpreted", "[Block]\n1_Name=A\n9_Start=<\n",
       [](const auto& d, const auto&) { return d.Blocks.size() == 1 && d.Blocks[0]->Start == u"<"; }},
      {"a tilde fold id is stored whole", "[Fold]\n1_Id=~function\n",
       [](const auto& d, const auto&) {
         // The tilde stays in the stored id but not in the word list used for lookups, so a search
         // has to use the bare "function".
         return d.Nodes[0]->wId == u"~function" && d.NodeIdList.IndexOf(u"function") >= 0 &&
                d.NodeIdList.IndexOf(u"~function") < 0;
       }},
      {"fold begin words lose their @", "[Fold]\n1_Id=x\n1_Begin=@{|begin\n",
       [](const auto& d, const auto&) {
         // The node keeps its begin text unsplit with the "@", while the word list gets the pieces
         // "{" and "begin". Code that reads wStart therefore has to deal with the "@" and the bars
         // itself.
         return d.Nodes[0]->wStart == u"@{|begin" && d.NodeIdList.IndexOf(u"{") >= 0 &&
                d.NodeIdList.IndexOf(u"begin") >= 0;
       }},
      {"region pieces go to both lists, empty ones too", "[Region]\nStart=#region||x\n",
       [](const auto& d, const auto&) { return d.Rgn_Start.Count() == 3 && d.NodeIdList.IndexOf(u"#region") >= 0; }},
      {"keywords split only at bars", "[Keywords]\nR=if|then|else if\n",
       [](const auto& d, const auto&) {
         // The blank in "else if" does not split it, so the group holds three entries and finds
         // the two words as one.
         return d.KeyWords[0]->KeyWords->Count() == 3 && d.KeyWords[0]->KeyWords->IndexOf(u"else if") >= 0;
       }},
      {"a line without = still counts for the group index", "[Keywords]\nA=a\nno equals\nB=b\n",
       [](const auto& d, const auto&) { return d.KeyWords[1]->Info == u"Keywords2"; }},
      {"a # keyword group is a pattern", "[Keywords]\n#Num=[0-9]+\n",
       [](const auto& d, const auto&) {
         // The whole value goes into sRegEx, so a bar in a pattern is no word separator. The word
         // list still exists but stays empty, so code may ask for its count without a null check.
         return d.KeyWords[0]->RegEx && d.KeyWords[0]->sRegEx == u"[0-9]+" && d.KeyWords[0]->Pattern &&
                d.KeyWords[0]->KeyWords->Count() == 0 && d.HasRegExKeywords;
       }},
      {"tags switch the editor to HTML", "[Tags]\nT=div|DIV\n",
       [](const auto& d, const auto& m) {
         // "div|DIV" gives one entry because tags are compared without regard to case here,
         // whereas a keyword group keeps "W5" beside "w5". The address check shows that the HTML
         // slot shares the main definition instead of holding a copy.
         return m.IsHtml && m.CompletionShowImages && d.Tags[0]->KeyWords->Count() == 1 &&
                d.Tags[0]->Info == u"Tags0" && m.HtmlStyle.get() == &d;
       }},
      {"a header does not end a section; an empty line does",
       "[Options]\nLineCommentA=//\n[Keywords]\nK=a\n\n[Keywords]\nL=b\n",
       [](const auto& d, const auto&) { return d.KeyWords.size() == 1 && d.KeyWords[0]->Name == u"L"; }},
      {"a repeated header adds to what came before", "[Keywords]\nA=a\n\n[Keywords]\nB=b\n",
       [](const auto& d, const auto&) { return d.KeyWords.size() == 2; }},
  };
  // Fresh objects for each row keep a flag such as CaseSensitive or IsHtml, set by one definition,
  // from making a later rule pass.
  for (const TValueRule& rule : rules) {
    TQXSyntax loader;
    TSyntaxEditorSlots memo;
    // The definition comes from the text, so the path does not have to exist.
    const TSyntaxLoadResult result = loader.LoadStyleFromText(&memo, rule.Text, "/nonexistent-wexo/rule.syx", u"R");
    ASSERT_TRUE(result.Ok()) << rule.Name;
    // Both assertions guard the dereference below and end the whole test when they fail, while a
    // rule that does not hold is reported by name and the loop goes on.
    ASSERT_TRUE(memo.SyntaxStyles) << rule.Name;
    EXPECT_TRUE(rule.Holds(*memo.SyntaxStyles, memo)) << rule.Name;
  }
}

}  // namespace
}  // namespace wexo
