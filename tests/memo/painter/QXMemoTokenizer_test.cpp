// The tokenizer: rows of shipped and hand-written definitions painted offscreen, and the class
// of every segment read back from its colour ("[text]class", blanks in text colour left out).
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <vector>

#include "SyntaxTraceSupport.h"

namespace wexo {
namespace {

using test::SyntaxTracer;

struct TokenRow {
  const char16_t* Text;
  const char* Trace;
};

/** A row of a shipped language, painted alone from the start of the document. */
struct LanguageRow {
  const char* File;
  const char16_t* Text;
  const char* Trace;
};

/** A row painted from a state other than the start of the document. */
struct StateRow {
  const char16_t* Text;
  TStyle Start;
  const char* Trace;
};

class TokenizerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::SetUpPaintedEditor(FMemo, 1400, 200); }

  /** Each row alone, from the start-of-document state. */
  void ExpectRows(const std::vector<TokenRow>& rows) {
    for (const TokenRow& r : rows) {
      FMemo.SetText(r.Text);
      EXPECT_EQ(SyntaxTracer::Row(FMemo, 0), r.Trace) << SyntaxTracer::Utf8(r.Text);
    }
  }
  /** Each row as the second row of a document whose first row ends in the given state. */
  void ExpectRowsFrom(const std::vector<StateRow>& rows) {
    for (const StateRow& r : rows) {
      FMemo.SetText(u"\n" + std::u16string(r.Text));
      EXPECT_EQ(SyntaxTracer::Row(FMemo, 1, &r.Start), r.Trace) << SyntaxTracer::Utf8(r.Text);
    }
  }
  /** Each row with its language's shipped definition; the rows of a text may run over several
   *  rows ("\n"), the trace is that of the last one. */
  void ExpectLanguageRows(const std::vector<LanguageRow>& rows) {
    for (const LanguageRow& r : rows) {
      const std::string file(r.File);
      ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, file, std::u16string(file.begin(), file.end() - 4)));
      FMemo.SetText(r.Text);
      EXPECT_EQ(SyntaxTracer::Row(FMemo, FMemo.Lines().Count() - 1), r.Trace) << file << ": " << SyntaxTracer::Utf8(r.Text);
    }
  }
  static TStyle Fresh() { return StartOfDocumentStyle(); }
  static TStyle InCommentA() {
    TStyle s = Fresh();
    s.Properties.SetInComment(true);
    s.Properties.CommentStyle = 1;
    return s;
  }

  test::SyntaxTraceMemo FMemo;
};

// ---- One small fixture per language family -----------------------------------------------------

TEST_F(TokenizerTest, CppRowsTakeTheirClassesFromTheShippedDefinition) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Cpp.syx", u"C++"));
  ExpectRows({
      // A header name is one token in the string colours, however it is written.
      {u"#include <vector>", "[#include]kw:Preprocessor [<vector>]string"},
      {u"#  include <sys/types.h> // c", "[#]text [include]text [<sys/types.h>]string [// c]linecomment"},
      {u"#include_next <it's.h>", "[#include_next]kw:Preprocessor [<it's.h>]string"},
      {u"#if __has_include(<optional>) && X < Y",
       "[#if]kw:Preprocessor [__has_include]kw:Preprocessor [(]symbol [<optional>]string [)]symbol [&&]symbol [X]text "
       "[<]symbol [Y]text"},
      {u"#include \"ring.h\"", "[#include]kw:Preprocessor [\"]string [ring.h]string [\"]string"},
      {u"#define LESS(a, b) a < b > c",
       "[#define]kw:Preprocessor [LESS]text [(]symbol [a]text [,]symbol [b]text [)]symbol [a]text [<]symbol [b]text "
       "[>]symbol [c]text"},
      {u"x = include < map > y;", "[x]text [=]symbol [include]text [<]symbol [map]kw:Types [>]symbol [y]text [;]symbol"},
      {u"int main() { return 0x1F + 1'000 * 2.5e3; } // done",
       "[int]kw:Types [main]text [(]symbol [)]symbol [{]symbol [return]kw:Keywords [0x1F]hex [+]symbol "
       "[1'000]number+b [*]symbol [2.5e3]number+b [;]symbol [}]symbol [// done]linecomment"},
      {u"const char* s = \"a\\\"b\"; char c = '\\n';",
       "[const]kw:Keywords [char]kw:Types [*]symbol [s]text [=]symbol [\"]string [a\\\"]string [b]string "
       "[\"]string [;]symbol [char]kw:Types [c]text [=]symbol [']char [\\n]char [']char [;]symbol"},
      {u"x != y && a == b", "[x]text [!=]symbol [y]text [&&]symbol [a]text [==]symbol [b]text"},
      {u"/* a */ b /* c", "[/*]comment [ ]comment [a ]comment [*/]comment [b]text [/*]comment [ ]comment [c]comment"},
      {u"s = \"open", "[s]text [=]symbol [\"]string [open]string"},
  });
  ExpectRowsFrom({
      {u"still */ x", InCommentA(), "[still ]comment [*/]comment [x]text"},
      {u"all comment", InCommentA(), "[all comment]comment"},
  });
}

TEST_F(TokenizerTest, PythonRowsTakeTheirClassesFromTheShippedDefinition) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Python.syx", u"Python"));
  ExpectRows({
      {u"def f(x): return x * 2  # twice",
       "[def]kw:Keywords [f]text [(]symbol [x]text [)]symbol [:]symbol [return]kw:Keywords [x]text [*]symbol "
       "[2]number+b [# twice]linecomment"},
      {u"s = \"\"\"doc\"\"\" + 'a'",
       "[s]text [=]symbol [\"\"\"]block:Long string [doc]block:Long string [\"\"\"]block:Long string [+]symbol "
       "[']string [a]string [']string"},
      {u"@decorator", "[@]block:Decorator [decorator]block:Decorator"},
      {u"x = @y", "[x]text [=]symbol [@]symbol [y]text"},
      {u"n = 0xFF + 1_000_000", "[n]text [=]symbol [0xFF]hex [+]symbol [1_000_000]number+b"},
  });
}

// A prefix ("r", "b", "f", "u", "rb", "Rb", "br") ends where its quote opens the string, single
// quote or double, as the scanner takes it: the closing quote opens nothing more.
TEST_F(TokenizerTest, PythonPrefixedStringsAreStrings) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Python.syx", u"Python"));
  ExpectRows({
      {u"c = r'\\d+' # note", "[c]text [=]symbol [r]text [']string [\\d+]string [']string [# note]linecomment"},
      {u"d = b'\\x00'; e = f'n={n!r}'",
       "[d]text [=]symbol [b]text [']string [\\x00]string [']string [;]symbol [e]text [=]symbol [f]text [']string "
       "[n={n!r}]string [']string"},
      {u"g = rb'\\x' + Rb'y' + br\"z\" + u'w'",
       "[g]text [=]symbol [rb]text [']string [\\x]string [']string [+]symbol [Rb]text [']string [y]string [']string "
       "[+]symbol [br]text [\"]string [z]string [\"]string [+]symbol [u]text [']string [w]string [']string"},
      {u"re.compile(r'(?P<name>\\w+)=').match(s)  # c",
       "[re]text [.]symbol [compile]kw:Built-ins [(]symbol [r]text [']string [(?P<name>\\w+)=]string [']string [)]symbol "
       "[.]symbol [match]kw:Keywords [(]symbol [s]text [)]symbol [# c]linecomment"},
      {u"h = f'''{a}''' + r\"\"\"b\"\"\"",
       "[h]text [=]symbol [f]text [''']block:Long string 2 [{a}]block:Long string 2 [''']block:Long string 2 [+]symbol "
       "[r]text [\"\"\"]block:Long string [b]block:Long string [\"\"\"]block:Long string"},
  });
}

TEST_F(TokenizerTest, HtmlRowsSwitchToTheEmbeddedLanguagesAndBack) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Html.syx", u"HTML", true));
  ExpectRows({
      {u"<p class='x'>Tom &amp; Jerry</p>",
       "[<p]tag:Elements [ ]attr [class=]attr [']value [x]value [']value [>]tag:Elements [Tom ]text "
       "[&]block:Entity [amp]block:Entity [;]block:Entity [Jerry]text [</p]tag:Elements [>]tag:Elements"},
      {u"<script type=\"text/javascript\">var x = 1; // c</script>",
       "[<script]tag:Elements [ ]attr [type=]attr [\"]value [text/javascript]value [\"]value [>]tag:Elements "
       "[var]JavaScript:kw:Keywords [x]JavaScript:text [=]JavaScript:symbol [1]JavaScript:number+b [;]JavaScript:symbol "
       "[// c]JavaScript:linecomment [</script]tag:Elements [>]tag:Elements"},
      {u"<style>body { color: red; }</style>",
       "[<style]tag:Elements [>]tag:Elements [body]css:text [{]css:symbol [color]css:kw:Properties "
       "[:]css:symbol [red]css:text [;]css:symbol [}]css:symbol [</style]tag:Elements [>]tag:Elements"},
      {u"<?php echo \"hi\"; ?>",
       "[<?php]PHP:delim [echo]PHP:kw:Keywords [\"]PHP:string [hi]PHP:string [\"]PHP:string [;]PHP:symbol "
       "[?>]PHP:delim"},
      {u"<!-- note -->", "[<!--]comment [ ]comment [note ]comment [-->]comment"},
      // The shipped entity block runs to the row end when no ";" closes it.
      {u"a & b", "[a]text [&]block:Entity [ ]block:Entity [b]block:Entity"},
  });
}

TEST_F(TokenizerTest, HtmlTagCutOffAtTheRowEndLeavesAttributeTextForTheNextRow) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Html.syx", u"HTML", true));
  FMemo.SetText(u"<div\nid=\"a\">x");
  TStyle inTag = StartOfDocumentStyle();
  inTag.Properties.SetInTag(true);
  EXPECT_EQ(SyntaxTracer::Row(FMemo, 1, &inTag),
            "[id=]attr [\"]value [a]value [\"]value [>]tag:Elements [x]text");
}

TEST_F(TokenizerTest, MarkdownRowsTakeTheirBlocks) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Markdown.syx", u"Markdown"));
  ExpectRows({
      {u"# Title", "[#]block:Heading [ ]block:Heading [Title]block:Heading"},
      {u"a # b", "[a]text [#]symbol [b]text"},
      {u"Some **bold** and `code`",
       "[Some]text [**]block:Strong [bold]block:Strong [**]block:Strong [and]text [`]block:Code span "
       "[code]block:Code span [`]block:Code span"},
      {u"> quote", "[>]block:Quote [ ]block:Quote [quote]block:Quote"},
  });
}

TEST_F(TokenizerTest, HtmlAttributeStringsResumeAfterAnEmbeddedPhpSection) {
  FMemo.SetAllowSyntaxInStrings(true);
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Html.syx", u"HTML", true));
  ExpectRows({
      {u"<a href=\"x<?php echo $v; ?>y\">t</a>",
       "[<a]tag:Elements [ ]attr [href=]attr [\"]value [x]value [<?php]PHP:delim [echo]PHP:kw:Keywords "
       "[$]PHP:block:Variable [v]PHP:block:Variable [;]PHP:symbol [?>]PHP:delim [y]value [\"]value [>]tag:Elements "
       "[t]text [</a]tag:Elements [>]tag:Elements"},
      {u"<?php $s = \"a $name b\"; ?>",
       "[<?php]PHP:delim [$]PHP:block:Variable [s]PHP:block:Variable [=]PHP:symbol [\"]PHP:string [a ]PHP:string "
       "[$name]PHP:block:Variable [ b]PHP:string [\"]PHP:string [;]PHP:symbol [?>]PHP:delim"},
  });
}

constexpr std::string_view kMarkupSyntax = R"([Options]
String="
String2='
Symbols=<>/=!&;
CaseTags=0

[Keywords]
Entities=unused

[Tags]
Elements=p|div|a
)";

TEST_F(TokenizerTest, TextBetweenTagsShowsCharacterEntities) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kMarkupSyntax));
  ExpectRows({
      {u"<p>Tom &amp; Jerry &lt;3 & co</p>",
       "[<p]tag:Elements [>]tag:Elements [Tom ]text [&amp;]kw:Entities [ Jerry ]text [&lt;]kw:Entities "
       "[3 & co]text [</p]tag:Elements [>]tag:Elements"},
      {u"<div id=a>x", "[<div]tag:Elements [ ]attr [id=a]attr [>]tag:Elements [x]text"},
      {u"<unknown>", "[<]text [unknown]text [>]text"},
  });
}

// ---- The rules' edge cases, on small hand-written definitions ----------------------------------

constexpr std::string_view kEdgeSyntax = R"([Options]
LineCommentA=//
CommentStartA=/*
CommentEndA=*/
CommentDocA=/**
String="
Char='
Escape=\
HexIdentifier=0x
Numbers=0123456789
DigitSeparator=_
Symbols=!%&()*+,-./:;<=>?[]^{|}~
SymbolWordsA=== !=
VerbatimStringStart=@
Case=1

[Keywords]
Keywords=int|return|abcdefghijabcdefghijabcdefghijabcdefghijabcdefghija
Types=string
Names=unused
TypesDoc=unused2
?Doc=@param={} *|@return=
)";

TEST_F(TokenizerTest, NumbersFollowTheirEdgeCases) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kEdgeSyntax));
  ExpectRows({
      {u"1_000_", "[1_000]number+b [_]text"},
      {u"1.5E", "[1.5]number+b [E]text"},
      {u"- .", "[-]symbol [.]symbol"},
      {u"7", "[7]number+b"},
      {u"5-3", "[5-]number+b [3]number+b"},
      {u"1.5e+3+2E-8 0x1E+5", "[1.5e+3]number+b [+]symbol [2E-8]number+b [0x1E]hex [+]symbol [5]number+b"},
      {u"0x1F 0x1Fg", "[0x1F]hex [0x1Fg]text"},
  });
}

TEST_F(TokenizerTest, LiteralsKeepTheirSuffixesPrefixesAndSeparators) {
  ExpectLanguageRows({
      {"Cpp.syx", u"10ul 10UL 1.5f 2.0L 1.5E", "[10ul]number+b [10UL]number+b [1.5f]number+b [2.0L]number+b [1.5]number+b [E]text"},
      // The separator after a prefix opens no character literal.
      {"Cpp.syx", u"0b1010'0101 + 0x1F'FF; 0o17 0x1Fu 0x1Fg",
       "[0b1010'0101]number+b [+]symbol [0x1F'FF]hex [;]symbol [0o17]number+b [0x1Fu]hex [0x1Fg]text"},
      {"JavaScript.syx", u"100n + 0xFFn + 1_000_", "[100n]number+b [+]symbol [0xFFn]hex [+]symbol [1_000]number+b [_]text"},
      {"Rust.syx", u"1_000u32 3.5e-2f64 1_u8 2x", "[1_000u32]number+b [3.5e-2f64]number+b [1_u8]number+b [2]number+b [x]text"},
      // A unit is no suffix.
      {"css.syx", u"a { margin: 1.5em; }", "[a]text [{]symbol [margin]kw:Properties [:]symbol [1.5]number+b [em]text [;]symbol [}]symbol"},
  });
}

// The longer marker wins: a directive's "{$" over the brace comment, a levelled long bracket's
// "--[==[" over the line comment "--".
TEST_F(TokenizerTest, DirectivesAndLevelledLongBracketsAreNoPlainComments) {
  ExpectLanguageRows({
      {"Pascal.syx", u"{$IFDEF X} a { c }",
       "[{$]block:Directive [IFDEF]block:Directive [ ]block:Directive [X]block:Directive [}]block:Directive [a]text "
       "[{]comment [ ]comment [c ]comment [}]comment"},
      {"Pascal.syx", u"(*$R+*) (* c *)",
       "[(*$]block:Directive 2 [R]block:Directive 2 [+]symbol [*)]block:Directive 2 [(*]comment [ ]comment [c ]comment "
       "[*)]comment"},
      {"Lua.syx", u"s = [==[ a ]] b ]==] .. [=[ c ]=] -- d",
       "[s]text [=]symbol [[==[]block:Long string 2 [ a ]] b ]block:Long string 2 []==]]block:Long string 2 [..]symbol "
       "[[=[]block:Long string 1 [ c ]block:Long string 1 []=]]block:Long string 1 [-- d]linecomment"},
      {"Lua.syx", u"--[==[ a ]] b ]==] x", "[--[==[]block:Long comment 2 [ a ]] b ]block:Long comment 2 []==]]block:Long comment 2 [x]text"},
      {"Lua.syx", u"--[=[ a ]] b ]=] x", "[--[=[]comment [ ]comment [a ]] b ]comment []=]]comment [x]text"},
      // Over rows: the row after an open level-2 bracket stays in it past "]]".
      {"Lua.syx", u"x = [==[\na ]] b ]==] y",
       "[a ]] b ]block:Long string 2 []==]]block:Long string 2 [y]text"},
  });
}

// A definition that declares its here-document symbol: the opener row in number colours, the
// body as string text (quotes open nothing), the terminator where the scanner finds it.
TEST_F(TokenizerTest, DeclaredHereDocumentsPaintTheirBodyAsStringText) {
  ExpectLanguageRows({
      {"Shell.syx", u"cat <<EOF > f", "[cat]kw:Commands [<<EOF > f]number+b"},
      {"Shell.syx", u"cat <<'EOF'\nsay \"hi", "[say]string [ ]string [\"hi]string"},
      {"Shell.syx", u"cat <<-EOF\n\tEOF", "[\t]string [EOF]number+b"},
      // Inside a run of words the terminator is text, as the scanner sees it.
      {"Shell.syx", u"cat <<EOF\nno EOF here", "[no]string [ ]string [EOF]string [ ]string [here]string"},
      {"Shell.syx", u"echo $((1<<2)) \"s\"",
       "[echo]kw:Built-ins [$]block:Variable [(]symbol [(]symbol [1]number+b [<<]symbol [2]number+b [)]symbol [)]symbol "
       "[\"]string [s]string [\"]string"},
      {"Ruby.syx", u"s = <<~EOS\n  'a\n  EOS", "[  ]string [EOS]number+b"},
      {"Ruby.syx", u"list << x", "[list]text [<<]symbol [x]text"},
      {"Perl.syx", u"print <<\"END\";\n'a", "['a]string"},
      {"Perl.syx", u"print <<END;\nEND", "[END]number+b"},
  });
}

// A plain XML document: inside a tag the token rules apply (values are strings), between tags
// the text stays text, quotes and all.
TEST_F(TokenizerTest, XmlTagsShowTheirAttributeValuesOutsideHtml) {
  ExpectLanguageRows({
      {"XML.syx", u"<a b=\"1\" c='x'>it's \"t\"</a>",
       "[<]symbol [a]text [b]text [=]symbol [\"]string [1]string [\"]string [c]text [=]symbol [']string [x]string "
       "[']string [>]symbol [it's \"t\"]text [</]symbol [a]text [>]symbol"},
      {"XML.syx", u"<a>x > y</a>", "[<]symbol [a]text [>]symbol [x ]text [>]symbol [y]text [</]symbol [a]text [>]symbol"},
  });
}

TEST_F(TokenizerTest, RustLifetimesAndRawStringsWithHashes) {
  ExpectLanguageRows({
      {"Rust.syx", u"fn f<'a>(s: &'static str)",
       "[fn]kw:Keywords [f]text [<]symbol ['a]kw:#Lifetimes [>]symbol [(]symbol [s]text [:]symbol [&]symbol "
       "['static]kw:#Lifetimes [str]kw:Types [)]symbol"},
      // Character literals are characters; a quote that begins none is a lifetime or a label.
      {"Rust.syx", u"c = 'x'; n = '\\n'; q = '\\''; b = b'a'; e = '\\u{1F600}'; z = '\\x7F';",
       "[c]text [=]symbol [']char [x]char [']char [;]symbol [n]text [=]symbol [']char [\\n]char [']char [;]symbol "
       "[q]text [=]symbol [']char [\\']char [']char [;]symbol [b]text [=]symbol [b]text [']char [a]char [']char "
       "[;]symbol [e]text [=]symbol [']char [\\u{1F600}]char [']char [;]symbol [z]text [=]symbol [']char [\\x7F]char "
       "[']char [;]symbol"},
      {"Rust.syx", u"impl<'a> T<'a> for &'a str { fn f(&'static self) -> char { 'a' } }",
       "[impl]kw:Keywords [<]symbol ['a]kw:#Lifetimes [>]symbol [T]text [<]symbol ['a]kw:#Lifetimes [>]symbol "
       "[for]kw:Keywords [&]symbol ['a]kw:#Lifetimes [str]kw:Types [{]symbol [fn]kw:Keywords [f]text [(]symbol [&]symbol "
       "['static]kw:#Lifetimes [self]kw:Constants [)]symbol [->]symbol [char]kw:Types [{]symbol [']char [a]char [']char "
       "[}]symbol [}]symbol"},
      {"Rust.syx", u"'outer: loop { break 'outer; } let w = '\U0001F600';",
       "['outer]kw:#Lifetimes [:]symbol [loop]kw:Keywords [{]symbol [break]kw:Keywords ['outer]kw:#Lifetimes [;]symbol "
       "[}]symbol [let]kw:Keywords [w]text [=]symbol [']char [\xF0\x9F\x98\x80]char [']char [;]symbol"},
      // A double quote as a character opens no string.
      {"Rust.syx", u"q = '\"'; e = b'\\\"'; s = \"x\"",
       "[q]text [=]symbol [']char [\"]char [']char [;]symbol [e]text [=]symbol [b]text [']char [\\\"]char [']char "
       "[;]symbol [s]text [=]symbol [\"]string [x]string [\"]string"},
      {"Rust.syx", u"r#\"a \"q\" // b\"# x",
       "[r]text [#\"]block:Raw string [a \"q\" // b]block:Raw string [\"#]block:Raw string [x]text"},
      {"Rust.syx", u"br##\"a\"#b\"## x", "[br]text [##\"]block:Raw string 2 [a\"#b]block:Raw string 2 [\"##]block:Raw string 2 [x]text"},
      {"Rust.syx", u"s = r#\"one\ntwo\"# + \"#\"",
       "[two]block:Raw string [\"#]block:Raw string [+]symbol [\"]string [#]string [\"]string"},
  });
}

// A slash where an operand is expected opens a regular-expression literal, drawn as one string
// token; after an operand it divides.
TEST_F(TokenizerTest, RegularExpressionLiteralsAreOneTokenAndDivisionStaysOperators) {
  ExpectLanguageRows({
      {"JavaScript.syx", u"r = /ab+c/gi; x = a / b / c;",
       "[r]text [=]symbol [/ab+c/gi]string [;]symbol [x]text [=]symbol [a]text [/]symbol [b]text [/]symbol [c]text "
       "[;]symbol"},
      {"JavaScript.syx", u"if (/\"x\\/\\/[/]/.test(s)) return /a'b/;",
       "[if]kw:Keywords [(]symbol [/\"x\\/\\/[/]/]string [.]symbol [test]text [(]symbol [s]text [)]symbol [)]symbol "
       "[return]kw:Keywords [/a'b/]string [;]symbol"},
      {"JavaScript.syx", u"/^a$/.test(t) && f(x) / 2",
       "[/^a$/]string [.]symbol [test]text [(]symbol [t]text [)]symbol [&&]symbol [f]text [(]symbol [x]text [)]symbol "
       "[/]symbol [2]number+b"},
      {"JavaScript.syx", u"returns / 2 // c", "[returns]text [/]symbol [2]number+b [// c]linecomment"},
      {"JavaScript.syx", u"x = a ? /\"/ : {b: /'/}",
       "[x]text [=]symbol [a]text [?]symbol [/\"/]string [:]symbol [{]symbol [b]text [:]symbol [/'/]string [}]symbol"},
      {"TypeScript.syx", u"const re: RegExp = /[/\"]+/u;",
       "[const]kw:Keywords [re]text [:]symbol [RegExp]kw:Built-ins [=]symbol [/[/\"]+/u]string [;]symbol"},
      // Other languages keep their slashes.
      {"Cpp.syx", u"x = /a/;", "[x]text [=]symbol [/]symbol [a]text [/;]symbol"},
  });
}

// Where "-" and "." are no symbols, a run of them alone must not pass for a number.
TEST_F(TokenizerTest, SignsAndPointsWithoutADigitAreNoNumber) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, "[Options]\nNumbers=0123456789\nSymbols=()\n"));
  ExpectRows({
      {u"--git -. .. -5 --5 2.", "[--git]text [-.]text [..]text [-5]number+b [--5]text [2.]number+b"},
  });
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, "[Options]\nNumbers=\nSymbols=\n"));
  ExpectRows({{u"--- a", "[---]text [a]text"}});
}

// Dots and dashes are no symbols here, and the hexadecimal prefix begins with one.
constexpr std::string_view kHexSymbolSyntax = R"([Options]
HexIdentifier=&H
Numbers=0123456789
Symbols=&()+
Case=0
)";

TEST_F(TokenizerTest, NumbersNeedADigitAndMayStartWithASymbol) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kHexSymbolSyntax));
  ExpectRows({
      {u".. --- ...", "[..]text [---]text [...]text"},
      {u"1.5 -2 .5", "[1.5]number+b [-2]number+b [.5]number+b"},
      {u"0..10 1...", "[0]number+b [..10]text [1]number+b [...]text"},
      {u"a & &H1F + &h0a", "[a]text [&]symbol [&H1F]hex [+]symbol [&h0a]hex"},
      {u"&Hz &HFFg (&H7)", "[&]symbol [Hz]text [&]symbol [HFFg]text [(]symbol [&H7]hex [)]symbol"},
  });
}

// Both string kinds run on over rows in the string colours.
TEST_F(TokenizerTest, StringsOfEitherKindKeepTheirColoursOnTheNextRow) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, "[Options]\nString=\"\nString2='\nSymbols=:;\n"));
  for (const char16_t* text : {u"a: 'one\n  more'; b", u"a: \"one\n  more\"; b"}) {
    FMemo.SetText(text);
    const std::string q = SyntaxTracer::Utf8(std::u16string_view(text).substr(3, 1));
    EXPECT_EQ(SyntaxTracer::Row(FMemo, 1), "[  ]string [more]string [" + q + "]string [;]symbol [b]text");
  }
}

TEST_F(TokenizerTest, SymbolWordsKeywordsAndStringsFollowTheirEdgeCases) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kEdgeSyntax));
  ExpectRows({
      {u"a == b = c != d", "[a]text [==]symA [b]text [=]symbol [c]text [!=]symA [d]text"},
      {u"int abcdefghijabcdefghijabcdefghijabcdefghijabcdefghija",
       "[int]kw:Keywords [abcdefghijabcdefghijabcdefghijabcdefghijabcdefghija]text"},
      {u"x = @\"c:\\dir\\\" + \"a\\\"b\"",
       "[x]text [=]symbol [@]text [\"]string [c:\\dir\\]string [\"]string [+]symbol [\"]string [a\\\"]string "
       "[b]string [\"]string"},
      {u"\"never closed; 12 int", "[\"]string [never closed; 12 int]string"},
  });
}

constexpr std::string_view kKeywordGroupsSyntax = R"([Options]
Symbols=;,()
Case=0

[Keywords]
First=select|Größe|ärger|from
Second=SELECT|into|sélect
#Numbered=[0-9]+x
Third=from|7x|where
)";

TEST_F(TokenizerTest, KeywordGroupsKeepTheirOrderCaseModeAndChangesOfTheirLists) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kKeywordGroupsSyntax));
  // Without case: A-Z fold, and a letter past ASCII in its other case is the listed one where
  // the list's own look-up takes it (early in a word, as the lists hash); the first group that
  // holds a word wins, a pattern group in its place among them.
  ExpectRows({
      {u"select SELECT \u00C4rger GR\u00D6\u00DFE from 7x where s\u00E9lect S\u00C9LECT into caf\u00C9",
       "[select]kw:First [SELECT]kw:First [\u00C4rger]kw:First [GR\u00D6\u00DFE]kw:First [from]kw:First "
       "[7x]kw:#Numbered [where]kw:Third [s\u00E9lect]kw:Second [S\u00C9LECT]kw:Second [into]kw:Second "
       "[caf\u00C9]text"},
  });
  FMemo.SetCaseSensitive(true);
  ExpectRows({
      {u"select SELECT \u00C4rger \u00E4rger from 7x where S\u00C9LECT s\u00E9lect",
       "[select]kw:First [SELECT]kw:Second [\u00C4rger]text [\u00E4rger]kw:First [from]kw:First [7x]kw:#Numbered "
       "[where]kw:Third [S\u00C9LECT]text [s\u00E9lect]kw:Second"},
  });
  // A list changed in place between two paints.
  TQXCustomMemoStyles& styles = *FMemo.Syntax().Slots().SyntaxStyles;
  ExpectRows({{u"newword from", "[newword]text [from]kw:First"}});
  styles.KeyWords[3]->KeyWords->Add(u"newword");
  styles.KeyWords[0]->KeyWords->Delete(styles.KeyWords[0]->KeyWords->IndexOf(u"from"));
  ExpectRows({{u"newword from", "[newword]kw:Third [from]kw:Third"}});
  FMemo.SetCaseSensitive(false);
  ExpectRows({{u"NEWWORD FROM Select", "[NEWWORD]kw:Third [FROM]kw:Third [Select]kw:First"}});
}

TEST_F(TokenizerTest, ManyKeywordGroupsKeepTheirOrder) {
  // Up to 64 groups are looked up at once, more one by one: both find the first that holds a word.
  for (const int groups : {64, 65}) {
    std::string syx = "[Options]\nSymbols=;\nCase=1\n\n[Keywords]\n";
    for (int g = 0; g < groups; ++g)
      syx += "G" + std::to_string(g) + "=w" + std::to_string(g) + (g >= 62 ? "|shared" : "") + "\n";
    SCOPED_TRACE(groups);
    ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, syx));
    const std::string trace = std::string("[w0]kw:G0 [w63]kw:G63 [shared]kw:G62 ") +
                              (groups > 64 ? "[w64]kw:G64" : "[w64]text") + " [W0]text";
    ExpectRows({{u"w0 w63 shared w64 W0", trace.c_str()}});
  }
}

TEST_F(TokenizerTest, DocumentationCommentsShowTagTypeAndName) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kEdgeSyntax));
  ExpectRows({
      {u"/** @param {int} count the number */",
       "[/*]comment [* ]comment [@param]kw:?Doc [ ]comment [{int}]kw:TypesDoc [ count]kw:Names "
       "[ the number ]comment [*/]comment"},
      {u"/* @param {int} count */", "[/*]comment [ ]comment [@param {int} count ]comment [*/]comment"},
  });
}

constexpr std::string_view kNestedSyntax = R"([Options]
CommentStartA=(*
CommentEndA=*)
CommentStartB={
CommentEndB=}
AllowNestedComments=1
Symbols=;
)";

TEST_F(TokenizerTest, NestedCommentsEndAtTheirOwnEndMarker) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kNestedSyntax));
  ExpectRows({{u"(* a (* b *) c *) d",
               "[(*]comment [ a ]comment [(*]comment [ b ]comment [*)]comment [ c ]comment [*)]comment [d]text"}});
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, std::string(kNestedSyntax).replace(
                                                std::string(kNestedSyntax).find("AllowNestedComments=1"), 21,
                                                "AllowNestedComments=0")));
  ExpectRows({{u"(* a (* b *) c *) d",
               "[(*]comment [ ]comment [a (* b ]comment [*)]comment [c]text [*)]text [d]text"}});
  ExpectRowsFrom({{u"x *) y } z", InCommentA(), "[x ]comment [*)]comment [y]text [}]text [z]text"}});
}

constexpr std::string_view kLineCommentSyntax = R"([Options]
LineCommentA=#
OnlyLineCommentIfFirstChar=%1
CommentStartA=/*
CommentEndA=*/ -line
Symbols=;=
)";

TEST_F(TokenizerTest, LineCommentsKeepTheirPositionRules) {
  const auto load = [&](const char* mode) {
    std::string text(kLineCommentSyntax);
    text.replace(text.find("%1"), 2, mode);
    return SyntaxTracer::LoadText(FMemo, text);
  };
  ASSERT_TRUE(load("2"));
  ExpectRows({{u"# top", "[# top]linecomment"}, {u"  # indented", "[#]text [indented]text"}});
  ASSERT_TRUE(load("1"));
  ExpectRows({{u"  # indented", "[# indented]linecomment"}, {u"x # late", "[x]text [#]text [late]text"}});
  ASSERT_TRUE(load("0"));
  ExpectRows({{u"x #", "[x]text [#]linecomment"}});
  // The end marker of a comment that ends its row takes the rest of the row with it.
  ExpectRowsFrom({{u"a */ b; c", InCommentA(), "[a ]comment [*/ b; c]comment"}});
}

constexpr std::string_view kBlockSyntax = R"([Options]
Symbols=;=()[]\
BlockEsc=\
EndOpenBlockAt=;

[Block]
1_Name=Head
1_Start=#
1_End=$
1_OnLine=1
1_FirstOnLine=1
2_Name=List
2_Start=[
2_End=]
2_OnlyAfter==(
3_Name=Var
3_Start=$
3_End=
4_Name=Raw
4_Start=<<
4_End=]]
4_AsString=1
)";

TEST_F(TokenizerTest, BlocksKeepFirstOnLineOnlyAfterEscapesAndForcedContent) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kBlockSyntax));
  ExpectRows({
      {u"# head", "[#]block:Head [ ]block:Head [head]block:Head"},
      {u"a # b", "[a]text [#]text [b]text"},
      {u"x = [y]", "[x]text [=]symbol [[]block:List [y]block:List []]block:List"},
      {u"x [y]", "[x]text [[]symbol [y]text []]symbol"},
      {u"= \\[y]", "[=]symbol [\\]symbol [[]symbol [y]text []]symbol"},
      {u"$abc;d", "[$]block:Var [abc]block:Var [;]symbol [d]text"},
      {u"<<a\\]]b]]]c", "[<<]block:Raw [a\\]]b]]block:Raw []]]block:Raw [c]text"},
      {u"<<open", "[<<]block:Raw [open]block:Raw"},
  });
  TStyle raw = StartOfDocumentStyle();
  raw.Block.Id = 4;
  raw.Block.Force = true;
  ExpectRowsFrom({{u"still]] out", raw, "[still]block:Raw []]]block:Raw [out]text"}});
}

constexpr std::string_view kPatternBlockSyntax = R"([Options]
Symbols=;

[Block]
1_Name=#Broken
1_Start=([a-
1_End=x
2_Name=#Region
2_Start=^\s*#region\b
2_End=$
2_OnLine=1
)";

TEST_F(TokenizerTest, PatternBlocksMatchShortRowsAndAnInvalidOneIsReportedOnce) {
  std::vector<std::u16string> reports;
  FMemo.OnDebugWrite = [&](TQXCustomMemo*, const std::u16string& text, bool) { reports.push_back(text); };
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, kPatternBlockSyntax));
  ExpectRows({{u"#region", "[#region]block:#Region"}, {u"#region", "[#region]block:#Region"}});
  FMemo.OnDebugWrite = nullptr;
  // The painter reports its own failure once (the scanner reports the pattern on its side).
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const std::u16string& r) { return r.starts_with(u"DrawSegments.IsBlockRegEx() 1 - "); }),
            1);
}

TEST_F(TokenizerTest, PhpHereDocumentsDrawTheirOpenerContentAndTerminator) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "PHP.syx", u"PHP"));
  ExpectRows({{u"$s = <<<EOT", "[$]block:Variable [s]block:Variable [=]symbol [<<<EOT]number+b"}});
  TStyle inside = StartOfDocumentStyle();
  inside.Block.Id = -2;
  inside.Block.HereDocString = u"EOT";
  ExpectRowsFrom({
      {u"Hello 42 \"x\" echo", inside, "[Hello]string [ ]string [42]string [ ]string [\"x]string [\"]string [ ]string [echo]string"},
      {u"a, b-c.", inside, "[a]string [,]string [ ]string [b]string [-]string [c]string [.]string"},
      {u"EOT;", inside, "[EOT]number+b [;]symbol"},
  });
}

TEST_F(TokenizerTest, EscapeOutsideStringsIsOnePlainSegment) {
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, R"([Options]
String="
Escape=\
AllowEscapeOutsideString=1
Symbols=;
)"));
  ExpectRows({{u"\\\"x", "[\\\"]text [x]text"}});
}

TEST_F(TokenizerTest, LineCommentsWithoutAStyleOfTheirOwnTakeTheCommentColours) {
  // The shipped definitions carry no colours of their own yet: a line comment must not be drawn
  // as code.
  {
    TQXCustomMemo::HaltScope halt(FMemo);
    TQXSyntax loader;
    ASSERT_TRUE(loader.LoadStyleFromFile(&FMemo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok());
    FMemo.Syntax().Installed();
  }
  FMemo.SetText(u"x; // note");
  std::vector<TPaintSegment> segments;
  FMemo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
  static_cast<void>(test::PaintRows(FMemo, 0, 1));
  FMemo.OnPaintSegment = nullptr;
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments.back().Text, u"// note");
  EXPECT_EQ(segments.back().TextColor, FMemo.Syntax().Main()->CommentStyle.TextColor);
}

TEST_F(TokenizerTest, APlainEditorDrawsARowAsOneSegment) {
  FMemo.SetText(u"int x = 1; // not code");
  std::vector<TPaintSegment> segments;
  FMemo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
  static_cast<void>(test::PaintRows(FMemo, 0, 1));
  FMemo.OnPaintSegment = nullptr;
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].Text, u"int x = 1; // not code");
}

TEST_F(TokenizerTest, ALongRowIsTokenizedOnlyToTheRightEdge) {
  ASSERT_TRUE(SyntaxTracer::LoadShipped(FMemo, "Cpp.syx", u"C++"));
  FMemo.resize(400, 200);
  std::u16string row;
  for (int i = 0; i < 1000; ++i) row += u"a+1;";
  FMemo.SetText(row);
  std::vector<TPaintSegment> segments;
  FMemo.OnPaintSegment = [&](const TPaintSegment& s) { segments.push_back(s); };
  static_cast<void>(test::PaintRows(FMemo, 0, 1));
  FMemo.OnPaintSegment = nullptr;
  const int columns = 400 / std::max(1, FMemo.CellSize().W);
  EXPECT_LE(static_cast<int>(segments.size()), columns + 4);
}

TEST_F(TokenizerTest, CraftedRowsFinishQuickly) {
  // Rows that open and close every construct at once, and a pattern that backtracks badly:
  // painting each ends, and within a bound.
  ASSERT_TRUE(SyntaxTracer::LoadText(FMemo, R"([Options]
LineCommentA=//
CommentStartA=/*
CommentEndA=*/
String="
Escape=\
AllowEscapeOutsideString=1
Symbols=;[]$
BlockEsc=\
HexIdentifier=0x
DigitSeparator=_

[Keywords]
#Slow=(a+)+b

[Block]
1_Name=A
1_Start=[
1_End=
1_AsString=1
2_Name=#P
2_Start=(x*)*y
2_End=z
)"));
  const std::u16string rows[] = {std::u16string(3000, u'a'), u"\\\\\\\"\\[[[[$$$$__0x__0x", std::u16string(2000, u'x'),
                                 u"/*/*//\"\\\"/*", u"[[[[[[[[[[[[[[[[[[[[[[[[["};
  for (const std::u16string& r : rows) {
    FMemo.SetText(r);
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(SyntaxTracer::Row(FMemo, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << SyntaxTracer::Utf8(r.substr(0, 20));
  }
}

}  // namespace
}  // namespace wexo
