// Words, tokens, identifiers and the completion context helpers over plain rows: tables of rows
// with the caret marked by "|" and what each helper answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/words/QXMemoWords.h"
#include "syntax/QXMemoStyles.h"

namespace wexo {
namespace {

// Keeps ASCII and turns any other UTF-16 unit into one "?", so "liä" prints as "li?". The result
// only labels failed expectations and must not be compared, because different rows can print
// alike.
std::string U8(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

/** Rows from text with "\n" between rows; the caret at the "|" (removed). */
struct TCaretDoc {
  TStringRows Rows;
  TWordCaret Caret;
  // Walks the text once. The bar is never stored, and its column is the length of the row so far,
  // in UTF-16 units from 0. For "<a\n href=|" the rows are "<a" and " href=" with the caret at
  // column 6 of row 1. Without a bar the caret keeps its default, and with several the last one
  // counts, so a row that should contain a bar cannot be written this way.
  explicit TCaretDoc(std::u16string_view text) {
    std::u16string row;
    int y = 0;
    for (const char16_t c : text) {
      if (c == u'|') {
        Caret.X = static_cast<int>(row.size());
        Caret.Y = y;
      } else if (c == u'\n') {
        Rows.Rows().push_back(row);
        row.clear();
        ++y;
      } else {
        row.push_back(c);
      }
    }
    // The last row has no line break after it and is added here, so even an empty text gives one
    // row.
    Rows.Rows().push_back(row);
  }
};

// Returns one static object, so the pointer handed to Settings stays valid for the whole run. The
// fields are set again on each call, which undoes any change a test made to them.
TQXCustomMemoStyles& JsLike() {
  static TQXCustomMemoStyles d;
  d.SyntaxName = u"JScript";
  // The choice of characters matters to the tests below: "^" is in this list but not in the cached
  // delimiters, while "#" is in the delimiters but not here.
  d.Symbols = u"!%&()*+,-./:;<=>?[]^{|}~";
  d.AutoCompleteCharA = u'.';
  return d;
}

TQXCustomMemoStyles& HtmlLike() {
  static TQXCustomMemoStyles d;
  d.SyntaxName = u"Html";
  d.Symbols = u"<>/=!&;";
  return d;
}

// A null syntax leaves the cached delimiters as the only character list. The HTML styles are
// passed only together with the HTML flag, so the two cannot disagree.
TWordSettings Settings(const TQXCustomMemoStyles* syntax, bool html = false) {
  TWordSettings s;
  s.Syntax = syntax;
  s.HtmlSyntax = html ? &HtmlLike() : nullptr;
  s.CachedDelimiters = u"!\"#\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'";
  s.IsHtml = html;
  return s;
}

TEST(MemoWords, TokensAroundAndLeftOfAColumn) {
  {
    const TCaretDoc d(u"abc def");
    const TMemoWords w(d.Rows, Settings(nullptr), d.Caret);
    // Columns count from 0 here: 1 is the "b" of "abc", 5 the "e" of "def". The token is extended
    // to both sides of the column.
    EXPECT_EQ(w.TokenAtXY(1, 0, false), u"abc");
    EXPECT_EQ(w.TokenAtXY(3, 0, false), u"");  // a separator right of the column
    EXPECT_EQ(w.TokenAtXY(7, 0, false), u"");  // after the last character
    EXPECT_EQ(w.TokenAtXY(5, 0, false), u"def");
  }
  {
    // The left-point check never reaches left of the anchor.
    TCaretDoc d(u"console.log|");
    // Puts the anchor just after the dot: "console" fills columns 0 to 6, the dot is column 7 and
    // "log" starts at 8. Asked at 8 there is nothing between anchor and column, and at 9 only the
    // "l".
    d.Caret.DotX = 8;
    const TMemoWords w(d.Rows, Settings(&JsLike()), d.Caret);
    EXPECT_EQ(w.TokenAtLeftOfXY(11, 0, true, false, u""), u"log");
    EXPECT_EQ(w.TokenAtLeftOfXY(11, 0, false, false, u""), u"log");
    EXPECT_EQ(w.TokenAtLeftOfXY(8, 0, true, false, u""), u"");
    EXPECT_EQ(w.TokenAtLeftOfXY(9, 0, true, false, u""), u"l");
  }
  {
    // Extra word characters join the token; word-completion mode reads the syntax's symbols.
    const TCaretDoc d(u"a $my-var|");
    const TMemoWords w(d.Rows, Settings(&JsLike()), d.Caret);
    // Both "$" and "-" are in the extra characters, so the walk to the left stops only at the
    // space. Without them it stops at "-" and leaves "var".
    EXPECT_EQ(w.TokenAtLeftOfXY(9, 0, false, false, u"!&@$-_"), u"$my-var");
    EXPECT_EQ(w.TokenAtLeftOfXY(9, 0, false, false, u""), u"var");
    EXPECT_EQ(w.TokenAtLeftOfXY(9, 0, false, true, u""), u"var");
  }
}

TEST(MemoWords, IdentifiersAndTheirEnds) {
  struct Case {
    const char16_t* Doc;
    // Column just past the identifier, counted from 0. In "x = pri|nt[1]" the name covers columns
    // 4 to 8, so the end is 9.
    int End;
    // The opening bracket found at the end column, or empty. Another character there, such as the
    // ":" after "font-size", is not reported.
    const char16_t* Bracket;
    // The whole name around the caret, also the part left of it. It needs a name character at the
    // caret itself: "ab|" at the end of the row gives nothing.
    const char16_t* Identifier;
  };
  const Case cases[] = {
      {u"|abc(", 3, u"(", u"abc"},
      {u"|abc", 3, u"", u"abc"},
      {u"x = pri|nt[1]", 9, u"[", u"print"},
      {u"|font-size: 1", 9, u"", u"font-size"},
      {u"a |{", 2, u"{", u""},
      {u"ab|", 2, u"", u""},
  };
  for (const Case& c : cases) {
    const TCaretDoc d(c.Doc);
    const TMemoWords w(d.Rows, Settings(nullptr), d.Caret);
    std::u16string bracket;
    EXPECT_EQ(w.FindEndOfIdentifier(bracket), c.End) << U8(c.Doc);
    EXPECT_EQ(bracket, c.Bracket) << U8(c.Doc);
    EXPECT_EQ(w.IdentifierAtCursor(), c.Identifier) << U8(c.Doc);
  }
}

TEST(MemoWords, CodeExpressionsFoldBracketContents) {
  struct Case {
    const char16_t* Row;
    int Column;
    // Bracket contents are dropped but the pair stays, nested pairs folding into the outer one:
    // "a(b(c)).d" becomes "a().d". The expression also runs on to the right of the column, as
    // "value" asked at its "l" shows.
    const char16_t* Code;
    int Start;
  };
  const Case cases[] = {
      {u"x = a(b(c)).d", 12, u"a().d", 4},
      {u"a = obj.items(i, 2).name", 20, u"obj.items().name", 4},
      {u"f(x)[1].y", 8, u"f()[].y", 0},
      {u"  value", 4, u"value", 2},
  };
  for (const Case& c : cases) {
    const TStringRows rows({c.Row});
    const TMemoWords w(rows, Settings(&JsLike()), {});
    // No row expects -1, so a start that was never written fails the check.
    int start = -1;
    EXPECT_EQ(w.CodeAtPosXY(c.Column, 0, start), c.Code) << U8(c.Row);
    EXPECT_EQ(start, c.Start) << U8(c.Row);
  }
}

TEST(MemoWords, WholeWordsAndTagNames) {
  const TStringRows rows({u"foo.bar foobar", u"<div class", u"a div"});
  const TMemoWords w(rows, Settings(nullptr), {});
  // The column counts from 1 here: 5 is the "b" of the separate "bar". Column 12 is the "b" inside
  // "foobar", where the same three letters continue a longer word.
  EXPECT_TRUE(w.IsWholeWordAt(0, 5, 3));
  EXPECT_FALSE(w.IsWholeWordAt(0, 12, 3));
  EXPECT_TRUE(w.IsTagNameAt(1, 3));
  EXPECT_FALSE(w.IsTagNameAt(1, 8));
  EXPECT_FALSE(w.IsTagNameAt(2, 4));
  EXPECT_FALSE(w.IsTagNameAt(1, 0));
}

TEST(MemoWords, StructureLinesAndClassNames) {
  TStringRows rows({u"procedure TFoo.Bar(x);", u"int Foo::bar()", u"class Greeter(Base):", u"  def greet(self):",
                    u"    pass"});
  rows.SetKind(2, TCEListItemType::ceClass);
  rows.SetKind(3, TCEListItemType::ceMethod);
  const TMemoWords w(rows, Settings(nullptr), {});
  // Rows 0 and 1 get no kind above, and their class comes from the qualifier before "." or "::".
  // Row 4 has no qualifier, so the class row above it answers, with everything after "class ",
  // base list and colon included.
  EXPECT_EQ(w.FindMethodClass(0), u"TFoo");
  EXPECT_EQ(w.FindMethodClass(1), u"Foo");
  EXPECT_EQ(w.FindMethodClass(4), u"Greeter(Base):");
  EXPECT_EQ(w.FindMethodStartLine(0), 0);
  EXPECT_EQ(w.FindMethodStartLine(4), 3);
  // The class row itself belongs to no method, and the search does not carry on to the method head
  // in row 0.
  EXPECT_EQ(w.FindMethodStartLine(2), -1);
  EXPECT_EQ(TMemoWords::ExtractClassName(u"TFoo = class(TBar)"), u"TFoo");
  EXPECT_EQ(TMemoWords::ExtractClassName(u"public class Foo extends Bar"), u"Foo");
  EXPECT_EQ(TMemoWords::ExtractClassName(u"struct S"), u"struct S");
  int calls = 0;
  // The callback accepts the first candidate, as ++calls is already above 0. The plain name
  // "Greeter" is enough to match the row with the base list, and the column counts from 0: "greet"
  // follows the six characters "  def ".
  const TMemoWords::TFoundName found =
      w.FindClassMethodPosition(u"Greeter", u"greet", 0, [&calls](int, int) { return ++calls > 0; });
  EXPECT_EQ(found.Row, 3);
  EXPECT_EQ(found.Column, 6);
}

TEST(MemoWords, VariableTypesFromTheLastAssignmentAbove) {
  struct Case {
    const char16_t* Syntax;
    std::vector<std::u16string> Rows;
    const char16_t* Expr;
    const char16_t* Prefix;  // empty: no type
  };
  const Case cases[] = {
      {u"JScript", {u"var s = 'abc';", u"s."}, u"s.len", u"string."},
      {u"JavaScript", {u"d = new Date();", u""}, u"d.x", u"date."},
      {u"JScript", {u"a = [1, 2];", u""}, u"a.x", u"array."},
      {u"JScript", {u"n = Math.floor(x);", u""}, u"n.x", u"number."},
      {u"JScript", {u"k = 5;", u""}, u"k.x", u"number."},
      {u"python", {u"f = open('x')", u""}, u"f.x", u"file."},
      {u"python", {u"l = [1]", u""}, u"l.x", u"list."},
      {u"python", {u"d = {'a': 1}", u""}, u"d.x", u"dictionary."},
      {u"python", {u"s = {1, 2}", u""}, u"s.x", u"set."},
      {u"python", {u"n = 3", u""}, u"n.x", u"number."},
      {u"Cpp", {u"s = 'abc';", u""}, u"s.x", u""},
      {u"JScript", {u"ss = 'abc';", u""}, u"s.x", u""},  // not a whole word
      {u"JScript", {u"s = x;", u""}, u"s.x", u""},
  };
  for (const Case& c : cases) {
    const TStringRows rows(c.Rows);
    TWordCaret caret;
    // The caret goes to the last row, so the assignment to be found lies above it.
    caret.Y = static_cast<int>(c.Rows.size()) - 1;
    const TMemoWords w(rows, Settings(nullptr), caret);
    std::u16string prefix;
    const bool found = w.InferVariableType(c.Expr, prefix, c.Syntax, -1);
    // The view makes this a comparison of characters; two bare literals would compare their
    // addresses.
    EXPECT_EQ(found, std::u16string_view(c.Prefix) != u"") << U8(c.Rows[0]);
    EXPECT_EQ(prefix, c.Prefix) << U8(c.Rows[0]);
  }
  // More than 21 rows up, or the head of the method between, gives nothing.
  std::vector<std::u16string> far{u"s = 'abc';"};
  // With 22 rows between, the assignment in row 0 is 22 rows above the caret's row, one beyond the
  // reach.
  for (int i = 0; i < 22; ++i) far.emplace_back(u"x();");
  TStringRows farRows(far);
  std::u16string prefix;
  EXPECT_FALSE(TMemoWords(farRows, Settings(nullptr), {0, 22}).InferVariableType(u"s.x", prefix, u"JScript", -1));
  TStringRows headRows({u"s = 'abc';", u"function f() {", u"s."});
  // The assignment is only two rows up, well within reach, so it is the method head in row 1 that
  // ends the search.
  headRows.SetKind(1, TCEListItemType::ceMethod, true);
  EXPECT_FALSE(TMemoWords(headRows, Settings(nullptr), {0, 2}).InferVariableType(u"s.x", prefix, u"JScript", -1));
}

TEST(MemoWords, WordsLeftOfTheCaret) {
  struct Case {
    const char16_t* Doc;
    // The second flag lets the word run through symbols, giving "a>b" instead of "b". The third
    // steps over a space before the caret but keeps it in the answer: "Foo " rather than nothing.
    bool TokenBoundary, NoTokenCheck, IgnoreLeftSpace;
    const char16_t* Word;
  };
  const Case cases[] = {
      {u"call(arg|", true, false, false, u"arg"},
      {u"a>b|", false, false, false, u"b"},
      {u"a>b|", false, true, false, u"a>b"},
      {u"new Foo |", true, false, true, u"Foo "},
      {u"new Foo |", true, false, false, u""},
      {u"|x", true, false, false, u""},
  };
  for (const Case& c : cases) {
    const TCaretDoc d(c.Doc);
    const TMemoWords w(d.Rows, Settings(nullptr), d.Caret);
    EXPECT_EQ(w.LeftWordAtCursor(c.TokenBoundary, c.NoTokenCheck, c.IgnoreLeftSpace), c.Word) << U8(c.Doc);
  }
}

TEST(MemoWords, ExpressionsLeftOfTheCaretForMembers) {
  struct Case {
    const char16_t* Syntax;
    const char16_t* Doc;
    // In scripts bracket contents are folded and a leading "return" is left out, while a bare "new
    // " is kept. In CSS a value being typed yields its property, "color:", and not the typed "re".
    const char16_t* Expression;
  };
  const Case cases[] = {
      {u"JScript", u"foo(a, b).ba|", u"foo().ba"},
      {u"JScript", u"x[i + 1].len|", u"x[].len"},
      {u"JScript", u"  return obj.me|", u"obj.me"},
      {u"JScript", u"new |", u"new "},
      {u"JScript", u"if (a.b|", u"a.b"},
      {u"css", u"a { color: re|", u"color:"},
      {u"css", u"a { color: red; back|", u" back"},  // from the ";" on
      {u"css", u"back|", u"back"},
      {u"Html", u"a &nb|", u""},
      {u"Html", u"a &|", u"&"},
  };
  for (const Case& c : cases) {
    const TCaretDoc d(c.Doc);
    const TMemoWords w(d.Rows, Settings(nullptr), d.Caret);
    // The rules are chosen by the syntax name passed here; the settings carry no syntax in these
    // cases.
    EXPECT_EQ(w.LeftAutoCompleteWordAtCursor(c.Syntax), c.Expression) << U8(c.Doc);
  }
}

TEST(MemoWords, CssContextAndTagNames) {
  struct Css {
    const char16_t* Doc;
    bool Html;
    // Includes the colon, and is empty while the property name itself is still being typed. The
    // typed part is then the last word only: "au" after "margin: 0 ".
    const char16_t* Property;
    const char16_t* Typed;
  };
  const Css css[] = {
      {u"a { color: re|", false, u"color:", u"re"},
      {u"a { col|", false, u"", u"col"},
      {u"a { color:|", false, u"color:", u""},
      {u"<p style=\"col|", true, u"", u"col"},
      {u"a { margin: 0 au|", false, u"margin:", u"au"},
  };
  for (const Css& c : css) {
    const TCaretDoc d(c.Doc);
    const TMemoWords w(d.Rows, Settings(nullptr, c.Html), d.Caret);
    std::u16string property, typed;
    w.GetCssCompletionContext(property, typed);
    EXPECT_EQ(property, c.Property) << U8(c.Doc);
    EXPECT_EQ(typed, c.Typed) << U8(c.Doc);
  }
  struct Tag {
    const char16_t* Doc;
    bool CaretRule;
    const char16_t* Name;
    // Compared only when a name is expected, so the numbers in the rows with an empty name have no
    // effect.
    int Line, Col;  // where the name starts (1-based column)
  };
  const Tag tags[] = {
      {u"<div class=\"x\" |", false, u"div", 0, 2},
      {u"<div>|", false, u"", 0, 5},
      {u"<? echo 1 ?> <a |", false, u"a", 0, 15},
      {u"<di|v", true, u"", 0, 3},
      {u"<div|", true, u"div", 0, 2},
      {u"</|", true, u"/", 0, 2},
      {u"<a\n href=|", false, u"a", 0, 2},
  };
  for (const Tag& t : tags) {
    const TCaretDoc d(t.Doc);
    const TMemoWords w(d.Rows, Settings(&HtmlLike(), true), d.Caret);
    // Both variables go in as the caret's place and come back as the start of the name. For "<a\n
    // href=|" the row changes from 1 to 0 and the column from 6 to 2.
    int line = d.Caret.Y;
    int col = d.Caret.X;
    EXPECT_EQ(w.GetTagNameAt(line, col, t.CaretRule), t.Name) << U8(t.Doc);
    if (std::u16string_view(t.Name) != u"") {
      EXPECT_EQ(line, t.Line) << U8(t.Doc);
      EXPECT_EQ(col, t.Col) << U8(t.Doc);
    }
  }
  // A huge document without a tag gives up within its budget.
  TStringRows many(std::vector<std::u16string>(50000, u"plain text without any tag at all"));
  // The search starts in the last of 50,000 rows of 33 characters, so without a limit it would
  // read about 1.65 million characters before giving up.
  const TMemoWords bounded(many, Settings(&HtmlLike(), true), {0, 49999}, TWordBudget{1000, 10000});
  int line = 49999, col = 10;
  EXPECT_EQ(bounded.GetTagNameAt(line, col, false), u"");
}

TEST(MemoWords, AbbreviationsKeysAndDeclarations) {
  {
    const TCaretDoc d(u"x ul>liä|");
    const TMemoWords w(d.Rows, Settings(nullptr), d.Caret);
    // The abbreviation begins after the ">", and a letter beyond ASCII belongs to it, although
    // IsIdentifierChar refuses the same letter.
    EXPECT_EQ(w.LeftAbbreviationAtCursor(), u"li\u00E4");
    EXPECT_FALSE(w.IsCaretAfterTagOpen());
  }
  {
    const TCaretDoc d(u"a <span|");
    EXPECT_TRUE(TMemoWords(d.Rows, Settings(nullptr), d.Caret).IsCaretAfterTagOpen());
  }
  EXPECT_EQ(TMemoWords::NormalizeCompletionKey(u"a[i].b(c, d)."), u"a[].b().");
  // A closing bracket without its opening one ends the key, so only the "a" before it remains.
  EXPECT_EQ(TMemoWords::NormalizeCompletionKey(u"a]b[c]"), u"a");
  EXPECT_EQ(TMemoWords::NormalizeCompletionKey(u"f(g(x)).y"), u"f().y");
  const TStringRows rows({u"  Foo item = Foo();", u"x=Bar.make;"});
  const TMemoWords w(rows, Settings(nullptr), {});
  EXPECT_TRUE(w.IsDeclarationAt(0, 7, u"item"));
  // Columns count from 1, so 7 is the "i" of "item". At 8 the text "tem" does match, but it starts
  // inside a word.
  EXPECT_FALSE(w.IsDeclarationAt(0, 8, u"tem"));
  EXPECT_TRUE(w.IsClassNameAt(0, 3, u"Foo"));
  EXPECT_TRUE(w.IsClassNameAt(1, 3, u"Bar"));
  // "Fo" is found at the second "Foo", but the word goes on after it, so the right end is checked
  // as well.
  EXPECT_FALSE(w.IsClassNameAt(0, 14, u"Fo"));
}

TEST(MemoWords, SeparatorClassesFollowTheSyntax) {
  const TStringRows rows({u""});
  const TMemoWords plain(rows, Settings(nullptr), {});
  const TMemoWords js(rows, Settings(&JsLike()), {});
  EXPECT_TRUE(plain.IsTokenSeparator(u'.'));
  EXPECT_FALSE(plain.IsTokenSeparator(u'^'));
  EXPECT_TRUE(js.IsTokenSeparator(u'^'));  // a symbol of the syntax
  EXPECT_FALSE(js.IsSymbolBoundary(u'#'));  // the syntax's symbols replace the delimiters
  EXPECT_TRUE(plain.IsSymbolBoundary(u'#'));
  EXPECT_TRUE(TMemoWords::CharIsWhiteSpace(u'\u2003', false));
  EXPECT_FALSE(TMemoWords::CharIsWhiteSpace(u'\t', false));
  EXPECT_TRUE(TMemoWords::IsIdentifierChar(u'-'));
  EXPECT_FALSE(TMemoWords::IsIdentifierChar(u'\u00E4'));
  // The order counts, as whole strings are compared: the symbols first, then space, tab and the
  // two quotes.
  EXPECT_EQ(js.DocumentWordSeparators(), JsLike().Symbols + u" \t'\"");
}

}  // namespace
}  // namespace wexo
