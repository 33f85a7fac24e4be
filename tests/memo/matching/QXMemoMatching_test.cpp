// Brace, quote and tag matching in the editor: tables of small documents with the caret marked
// by "|", on a plain document, a C-like one and HTML/XML ones, and what the editor stores, jumps
// to and repaints.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../lexer/LexerTestSupport.h"
#include "memo/matching/QXMemoMatching.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {
namespace {

// Use turns a value into a loaded syntax, and DocName turns it into the word that failure messages
// show. A new value needs a case in both switches: without one in Use the memo would keep the
// syntax of the case that ran before it.
enum class TDoc { Plain, CLike, Html, Xml, Python, Java, CSharp };

const char* DocName(TDoc d) {
  switch (d) {
    case TDoc::Plain: return "plain";
    case TDoc::CLike: return "c-like";
    case TDoc::Html: return "html";
    case TDoc::Xml: return "xml";
    case TDoc::Python: return "python";
    case TDoc::Java: return "java";
    case TDoc::CSharp: return "c#";
  }
  return "?";
}

/** The point as "x,y" (1-based x), "-" when none. */
std::string Point(int x, int y) { return x < 0 || y < 0 ? "-" : std::to_string(x) + "," + std::to_string(y); }

// A test calls Use for the kind of document, then Load for the rows and the caret, and then
// compares the strings from Braces() or Tags(). GoogleTest builds a new fixture per test, but the
// table tests run many cases on one memo, so what a case leaves behind has to be undone by Use.
class MatchingTest : public ::testing::Test {
protected:
  // Runs once, before the first fixture and its memo member are constructed, so the application
  // object already exists by then.
  static void SetUpTestSuite() { test::guiApplication(); }

  // Returns void because ASSERT_TRUE needs that. A failed install leaves this method early, with
  // the budgets and switches below not set, but the calling test carries on with its next line.
  void Use(TDoc doc) {
    // The slots keep the kind of the document they held last: each one here is loaded afresh.
    memo.Syntax().Slots().IsHtml = false;
    memo.Syntax().Slots().XML = false;
    switch (doc) {
      case TDoc::Plain: memo.Syntax().FreeSyntaxStyles(); break;
      case TDoc::CLike:
        test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
          test::CLike(d);
          // Assigned after test::CLike has filled in the definition, so this list replaces
          // whatever symbols were set there.
          d.Symbols = u"(){}[];,=+-*/<>";
        });
        break;
      case TDoc::Html: ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"HTML", true)); break;
      case TDoc::Xml: ASSERT_TRUE(test::InstallShipped(memo, "XML.syx", u"XML")); break;
      case TDoc::Python: ASSERT_TRUE(test::InstallShipped(memo, "Python.syx", u"Python")); break;
      case TDoc::Java: ASSERT_TRUE(test::InstallShipped(memo, "Java.syx", u"Java")); break;
      case TDoc::CSharp: ASSERT_TRUE(test::InstallShipped(memo, "CSharp.syx", u"CSharp")); break;
    }
    // A loaded machine must not make a search run out of its time: the budgets have their own
    // tests.
    memo.Matching().SetBudget(Unbounded());
    // The jump commands search under this second budget. That lets a test shrink SetBudget and
    // still expect acnMatchingBrace to reach a partner the caret move gave up on.
    memo.Matching().SetCommandBudget(Unbounded());
    // While this mode is on, CheckBracesToHighlight returns false and leaves the stored pair
    // alone, so a case run after an enclosing-mode test step would compare a stale pair.
    memo.SetHighlightBracesWhenInside(false);
    memo.SetHighlightBraces(true);
    // The tag pair of an earlier document is forgotten.
    memo.SetHighlightHtml(false);
    memo.SetHighlightXML(false);
    // The text of the previous case is still loaded here and -1, -1 stands for the caret, so both
    // switches have to be off during this call and go back on after it.
    memo.FindMatchingTag(-1, -1, false);
    memo.SetHighlightHtml(true);
    memo.SetHighlightXML(true);
  }

  // The fields are rows, characters and time. The character limit is 2 to the power of 40, so the
  // 1 has to be 64 bits wide before the shift: shifting a 32-bit int that far is undefined.
  static TMatchBudget Unbounded() { return {1 << 30, std::int64_t{1} << 40, std::chrono::seconds(60)}; }

  /** Loads rows (the caret where "|" stands, which is removed) and returns the caret. */
  std::pair<int, int> Load(const std::vector<std::u16string>& rows) {
    // The caret x is the number of characters before the bar, so it is 0-based, while the expected
    // strings count from 1. For "a|(b)c" the text becomes "a(b)c", the caret is 1,0 and the
    // bracket to its right is reported as 2,0.
    std::u16string text;
    int cx = 0, cy = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::u16string row = rows[r];
      // Just the first bar of a row is taken out, and a bar in a later row replaces an earlier
      // caret. Without a bar the caret stays at 0,0.
      if (const std::size_t bar = row.find(u'|'); bar != std::u16string::npos) {
        cx = static_cast<int>(bar);
        cy = static_cast<int>(r);
        row.erase(bar, 1);
      }
      // The break goes in front of the second and later rows, so no empty row is added at the end
      // and row numbers match the indexes of the table.
      if (r > 0) text += u"\r\n";
      text += row;
    }
    memo.SetText(text);
    // This move already runs the bracket search. Budgets and switches that a test wants to apply
    // to it must be set before Load, and a later check at the same place may find nothing changed.
    memo.SetTextCursor(cx, cy, true);
    return {cx, cy};
  }

  /** What the line scanner records for each row, as the worker does after a scan. */
  void RecordBracketLists() {
    // The state lives outside the loop because a comment or block string left open at the end of
    // one row decides how the next row is read. The rows must therefore be scanned from the top
    // and in order.
    TStyle st = StartOfDocumentStyle();
    for (int r = 0; r < memo.Lines().Count(); ++r) {
      TLineScanMarks marks;
      TLineScanRow row;
      const std::u16string text(memo.Lines().GetLineView(r));
      row.Text = text;
      row.LineNo = r;
      ASSERT_TRUE(memo.Syntax().Scanner(TSyntaxSide::Main).Scan(row, 0, -1, st, TLineScanOptions{}, &marks));
      // The characters are added to the lists a row already has, so calling this twice for the
      // same loaded text would record the brackets twice. Order is kept within a kind, but not
      // between the three kinds.
      for (const std::u16string* list : {&marks.Braces1, &marks.Braces2, &marks.Braces3})
        for (const char16_t c : *list) memo.AddBraceToLine(r, c);
    }
  }

  // Gives for example "L2,0 R4,0", with x from 1 and the row from 0. A bracket whose partner was
  // not found shows as half a pair, such as "L1,0 R-".
  std::string Braces() const {
    return "L" + Point(memo.LeftBrace().x, memo.LeftBrace().Y) + " R" + Point(memo.RightBrace().x, memo.RightBrace().Y);
  }

  // Writes the three parts as x,row/length: S for the start tag, SE for what closes it, E for the
  // end tag. In "<div><p>x</p></div>" the outer pair is S1,0/3 SE5,0/1 E14,0/6: S stands at the
  // "<" but its length counts the name "div" alone, while the length of E covers the whole
  // "</div>".
  std::string Tags() const {
    const TTagPosData t = memo.TagPosData();
    return "S" + Point(t.StartX, t.StartY) + "/" + std::to_string(t.StartLen) + " SE" + Point(t.StartEndX, t.StartEndY) +
           "/" + std::to_string(t.StartEndLen) + " E" + Point(t.EndX, t.EndY) + "/" + std::to_string(t.EndLen);
  }

  TQXMemo memo;
};

// ---- Brackets and quotes ---------------------------------------------------------------------

struct TBraceCase {
  TDoc Doc;
  std::vector<std::u16string> Rows;
  std::string Expected;
};

TEST_F(MatchingTest, BracketAndQuotePartners) {
  // Counting one case by hand: in "f(a, ")")" the opening bracket is character 2, the quoted one
  // is 7 and the last one is 9. With the C-like syntax the quoted bracket is passed over, which
  // gives L2,0 R9,0; on a plain document the quotes mean nothing and the first closing bracket
  // ends the search.
  const std::vector<TBraceCase> cases = {
      // Which bracket next to the caret is taken.
      {TDoc::Plain, {u"a|(b)c"}, "L2,0 R4,0"},
      {TDoc::Plain, {u"a(b)|c"}, "L2,0 R4,0"},
      {TDoc::Plain, {u")|("}, "L- R1,0"},
      {TDoc::Plain, {u"(|("}, "L1,0 R-"},
      {TDoc::Plain, {u"((|a)b)"}, "L2,0 R4,0"},
      {TDoc::Plain, {u"f(a[1]|)"}, "L4,0 R6,0"},
      {TDoc::Plain, {u"ab|c"}, "L- R-"},
      {TDoc::Plain, {u"{", u"  x", u"}|"}, "L1,0 R1,2"},
      {TDoc::Plain, {u"|[", u"  (]", u"]"}, "L1,0 R4,1"},
      // Without a syntax nothing is a comment or a string.
      {TDoc::Plain, {u"f(|\")\")"}, "L2,0 R4,0"},
      // With one, brackets in strings and comments do not pair with code.
      {TDoc::CLike, {u"f(|a, \")\")"}, "L2,0 R9,0"},
      // A quote next to the caret goes before a bracket.
      {TDoc::CLike, {u"f(|\")\")"}, "L3,0 R5,0"},
      {TDoc::CLike, {u"f(|a /* ) */ )"}, "L2,0 R13,0"},
      {TDoc::CLike, {u"void f() {|", u"  // }", u"  if (x) { y(); }", u"}"}, "L10,0 R1,3"},
      {TDoc::CLike, {u"{", u"  /* } */", u"  s = \"}\";", u"}|"}, "L1,0 R1,3"},
      // Inside a string brackets pair within that string only.
      {TDoc::CLike, {u"s = \"(|a)\";"}, "L6,0 R8,0"},
      {TDoc::CLike, {u"s = \"(|a\"; )"}, "L6,0 R-"},
      // Quotes.
      {TDoc::CLike, {u"x = \"|abc\";"}, "L5,0 R9,0"},
      {TDoc::CLike, {u"x = \"abc\"|;"}, "L5,0 R9,0"},
      {TDoc::CLike, {u"x = \"a\\\"b\"|;"}, "L5,0 R10,0"},
      {TDoc::CLike, {u"x = |\"a\\\\\";"}, "L5,0 R9,0"},
      {TDoc::CLike, {u"c = '|(';"}, "L5,0 R7,0"},
      // In HTML only brackets of script sections pair.
      {TDoc::Html, {u"<p>(|x)</p>"}, "L- R-"},
      {TDoc::Html, {u"<script>", u"f(|a);", u"</script>"}, "L2,1 R4,1"},
      // Block strings are text: triple-quoted strings, text blocks.
      {TDoc::Python, {u"f(|x, '''", u" a)", u" ''', c)"}, "L2,0 R8,2"},
      {TDoc::Python, {u"f(|x, '''\\w)''', y)"}, "L2,0 R18,0"},
      {TDoc::Python, {u"f(|x, \"\"\"", u" (a", u" \"\"\", c)"}, "L2,0 R8,2"},
      {TDoc::Python, {u"f(x, '''", u" a)", u" ''', c)|"}, "L2,0 R8,2"},
      {TDoc::Python, {u"s = '''(|a)'''"}, "L8,0 R10,0"},
      {TDoc::Python, {u"@deco(|x)", u"def f(): pass"}, "L6,0 R8,0"},
      {TDoc::Java, {u"f(|x, \"\"\"", u" a)", u" \"\"\", c);"}, "L2,0 R8,2"},
      {TDoc::CSharp, {u"f(|x, \"\"\"", u" a)", u" \"\"\", c);"}, "L2,0 R8,2"},
  };
  for (const TBraceCase& c : cases) {
    Use(c.Doc);
    const auto [x, y] = Load(c.Rows);
    std::string rows;
    for (const auto& r : c.Rows) rows += QString::fromStdU16String(r).toStdString() + " / ";
    // With the rows read character by character, and passed by their lists.
    memo.CheckBracesToHighlight(x, y);
    EXPECT_EQ(Braces(), c.Expected) << DocName(c.Doc) << " without lists: " << rows;
    // The search runs again from the same caret, now with lists to go by, and must give the same
    // pair. The return value is ignored in both runs, since it tells whether the pair changed and
    // not whether one was found.
    RecordBracketLists();
    memo.CheckBracesToHighlight(x, y);
    EXPECT_EQ(Braces(), c.Expected) << DocName(c.Doc) << ": " << rows;
  }
}

TEST_F(MatchingTest, RowsPassedByTheirListsAndUnrecordedRowsReadByCharacter) {
  Use(TDoc::CLike);
  const std::vector<std::u16string> rows = {u"int f() {|", u"  a(b);", u"  // }", u"  c[1] = {2};", u"}"};
  const auto [x, y] = Load(rows);
  // Rows the scanner has not recorded yet are read character by character.
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L9,0 R1,4");
  RecordBracketLists();
  EXPECT_EQ(memo.Lines().GetLineAttribute(2).Braces2, u"");  // the comment's brace is not recorded
  EXPECT_EQ(memo.Lines().GetLineAttribute(3).Braces2, u"{}");
  EXPECT_EQ(memo.Lines().GetLineAttribute(3).Braces3, u"[]");
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L9,0 R1,4");
  // The partner is on row 4 and the caret on row 0, so the caret's own row is not in the count,
  // while rows passed by their lists are.
  EXPECT_EQ(memo.Matching().LastRowsVisited(), 4);
}

TEST_F(MatchingTest, QuotesAndOtherCharactersAreNotRecordedInTheRowLists) {
  Use(TDoc::CLike);
  Load({u"x"});
  // The three kinds are mixed on purpose: the quotes and the letter are dropped, and "{[]}" is
  // split into "{}" and "[]". The lists therefore don't show how brackets of different kinds nest.
  for (const char16_t c : std::u16string(u"(\"'a){[]}")) memo.AddBraceToLine(0, c);
  const TAttribute& a = memo.Lines().GetLineAttribute(0);
  EXPECT_EQ(a.Braces1, u"()");
  EXPECT_EQ(a.Braces2, u"{}");
  EXPECT_EQ(a.Braces3, u"[]");
  memo.AddBraceToLine(5, u'(');  // outside the document: nothing
}

TEST_F(MatchingTest, CheckReportsAChangeOnlyWhenThePairChanged) {
  Use(TDoc::Plain);
  const auto [x, y] = Load({u"a|(b)c"});  // the caret move found the pair already
  EXPECT_EQ(Braces(), "L2,0 R4,0");
  EXPECT_FALSE(memo.CheckBracesToHighlight(x, y));
  // The check uses the position it is given, not the memo's caret. There is no bracket beside 0,0,
  // so the pair L2,0 R4,0 is dropped, which is a change; asking again finds the same nothing and
  // reports false.
  EXPECT_TRUE(memo.CheckBracesToHighlight(0, 0));
  EXPECT_EQ(Braces(), "L- R-");
  EXPECT_FALSE(memo.CheckBracesToHighlight(0, 0));
  memo.SetHighlightBraces(false);
  EXPECT_FALSE(memo.CheckBracesToHighlight(x, y));
  EXPECT_EQ(Braces(), "L- R-");
}

TEST_F(MatchingTest, TheEnclosingModeLeavesThePairToTheWorker) {
  Use(TDoc::Plain);
  const auto [x, y] = Load({u"a|(b)c"});
  // Stores a pair by hand, as a stand for what the worker would deliver. In enclosing mode neither
  // the check nor ClearLineAndBraces may wipe it; with the mode off the same clearing call does.
  memo.UpdateBraceLines(2, 0, 4, 0);
  memo.SetHighlightBracesWhenInside(true);
  EXPECT_FALSE(memo.CheckBracesToHighlight(x, y));
  memo.ClearLineAndBraces(false);
  EXPECT_EQ(Braces(), "L2,0 R4,0");
  memo.SetHighlightBracesWhenInside(false);
  memo.ClearLineAndBraces(false);
  EXPECT_EQ(Braces(), "L- R-");
}

TEST_F(MatchingTest, CaretMovesRecomputeThePair) {
  Use(TDoc::CLike);
  Load({u"if (a) {", u"  b(c);", u"}"});
  memo.SetTextCursor(3, 0, true);
  EXPECT_EQ(Braces(), "L4,0 R6,0");
  // Column 8 is the end of the row, so the bracket is taken from the left of the caret. At column
  // 3 above it was the one on the right. No check is called here: the caret move alone updates the
  // pair.
  memo.SetTextCursor(8, 0, true);
  EXPECT_EQ(Braces(), "L8,0 R1,2");
  memo.SetTextCursor(1, 1, true);
  EXPECT_EQ(Braces(), "L- R-");
}

// ---- Budgets ---------------------------------------------------------------------------------

TEST_F(MatchingTest, ACaretMoveReadsABoundedNumberOfCharactersOnLongRows) {
  // A plain document of long rows without the partner: the search gives up after its characters,
  // not after thousands of rows of them.
  Use(TDoc::Plain);
  // Use has just set the unbounded budget, so the default one is put back here, before Load moves
  // the caret and searches.
  memo.Matching().SetBudget(TMatchBudget{});
  std::vector<std::u16string> rows{u"(|" + std::u16string(4094, u'x')};
  rows.insert(rows.end(), 1000, std::u16string(4096, u'x'));
  const auto [x, y] = Load(rows);
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L1,0 R-");
  EXPECT_TRUE(memo.Matching().LastBudgetSpent());
  // The limit may be overshot by up to one row of 4,096 characters. The document holds about 4.1
  // million, and fewer than 1,000 visited rows show that the search stopped before its end.
  EXPECT_LE(memo.Matching().LastCharsRead(), TMatchBudget{}.MaxChars + 4096);
  EXPECT_LT(memo.Matching().LastRowsVisited(), 1000);
}

TEST_F(MatchingTest, TheSearchStopsAfterItsRowsCharactersOrTime) {
  Use(TDoc::Plain);
  memo.Matching().SetBudget({50, std::int64_t{1} << 40, std::chrono::seconds(60)});
  // With 49 rows between, the partner is on row 50, the fiftieth row after the caret's, and is
  // still found. With 50 between it is on row 51, one past the limit, so the bracket at the caret
  // is left without a partner.
  for (const int between : {49, 50}) {
    std::vector<std::u16string> rows{u"(|"};
    rows.insert(rows.end(), static_cast<std::size_t>(between), u"text");
    rows.push_back(u")");
    const auto [x, y] = Load(rows);
    memo.CheckBracesToHighlight(x, y);
    EXPECT_EQ(Braces(), between < 50 ? "L1,0 R1," + std::to_string(between + 1) : "L1,0 R-") << between;
    EXPECT_EQ(memo.Matching().LastBudgetSpent(), between >= 50);
    // Backward the same.
    memo.CheckBracesToHighlight(1, between + 1);
    EXPECT_EQ(Braces(), between < 50 ? "L1,0 R1," + std::to_string(between + 1) : "L- R1," + std::to_string(between + 1));
  }
  // Characters: a partner 3,000 characters away on the caret's own row.
  memo.Matching().SetBudget({50, 1000, std::chrono::seconds(60)});
  // The closing bracket is character 3,002 of the same row. No other row is entered, so the row
  // limit plays no part: 1,000 characters are too few and 4,000 are enough.
  const auto [x, y] = Load({u"(|" + std::u16string(3000, u'x') + u")"});
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L1,0 R-");
  memo.Matching().SetBudget({50, 4000, std::chrono::seconds(60)});
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L1,0 R3002,0");
}

TEST_F(MatchingTest, WithASyntaxTheSearchStopsWhenItsTimeIsUp) {
  Use(TDoc::CLike);
  // Rows and characters are ample, so time is the one limit that can stop the search. The partner
  // is just seven characters further on, yet it is not reported, while the bracket at the caret
  // still is.
  memo.Matching().SetBudget({50, std::int64_t{1} << 40, std::chrono::nanoseconds(0)});
  const auto [x, y] = Load({u"f(|a, (b)) {", u"}"});
  RecordBracketLists();
  memo.CheckBracesToHighlight(x, y);
  EXPECT_EQ(Braces(), "L2,0 R-");
  EXPECT_TRUE(memo.Matching().LastBudgetSpent());
}

// ---- Jump ------------------------------------------------------------------------------------

TEST_F(MatchingTest, JumpGoesToTheOtherEndOfThePair) {
  Use(TDoc::CLike);
  Load({u"a(b", u"c)d"});
  memo.SetTextCursor(1, 0, true);  // before "("
  memo.acnMatchingBrace();
  // The caret lands on the outer side of the partner, so that bracket is again next to it and a
  // second jump leads back to where the first one began.
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "2,1");  // after ")"
  memo.acnMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,0");  // before "("
  Load({u"a(b"});
  memo.SetTextCursor(1, 0, true);
  memo.acnMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,0");  // no partner: the caret stays
}

TEST_F(MatchingTest, JumpFindsAPartnerFarBeyondTheCaretMovesBounds) {
  // A function of 100,000 rows whose body holds brackets in strings and comments: the caret
  // move gives up, the command does not.
  for (const TDoc doc : {TDoc::Plain, TDoc::CLike}) {
    Use(doc);
    // Has to follow Use, which would set the unbounded budget again. 5,000 rows are far short of
    // the 100,000 in between, and the command budget stays as Use left it.
    memo.Matching().SetBudget({5000, std::int64_t{1} << 40, std::chrono::seconds(60)});
    std::vector<std::u16string> rows{u"void f() {"};
    // The rows with brackets in a string and a comment go into the C-like document alone. In a
    // plain one the "}" of row 1 would count as the partner of the "{" on row 0.
    for (int i = 0; i < 100000; ++i)
      rows.push_back(doc == TDoc::CLike && i % 1000 == 0 ? u"  s = \"}\"; // {"
                     : i % 7 == 0                     ? u"  if (a) { b(); }"
                                                      : u"  x = y;");
    rows.push_back(u"}");
    Load(rows);
    if (doc == TDoc::CLike) RecordBracketLists();
    memo.SetTextCursor(9, 0, true);  // before "{"
    EXPECT_EQ(Braces(), "L10,0 R-") << DocName(doc);
    memo.acnMatchingBrace();
    EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,100001") << DocName(doc);
    memo.acnMatchingBrace();
    EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "9,0") << DocName(doc);
  }
}

TEST_F(MatchingTest, JumpOnAFoldHeadGoesToTheBlockEnd) {
  Use(TDoc::Plain);
  Load({u"begin", u"  x", u"  end"});
  // The fold is set by hand, and no bracket is near the caret, so the jump has to use these rows.
  // It goes to the first character that is not blank: column 2 in "  end", and column 0 on the way
  // back, not the column 2 it started from.
  memo.SetCurFoldStart(0);
  memo.SetCurFoldEnd(2);
  memo.SetTextCursor(2, 0, true);
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "2,2");
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "0,0");
}

// ---- Tags ------------------------------------------------------------------------------------

struct TTagCase {
  TDoc Doc;
  std::vector<std::u16string> Rows;
  std::string Expected;
};

TEST_F(MatchingTest, TagPairs) {
  // A tag that closes itself has the same place in SE and E, as "a<br>b" with 5,0/1 for both. A
  // start tag without its end gives "E-/0", and an end tag without its start gives "S-/3", where
  // the length of the name is kept though there is no position.
  const std::vector<TTagCase> cases = {
      {TDoc::Html, {u"<d|iv><p>x</p></div>"}, "S1,0/3 SE5,0/1 E14,0/6"},
      {TDoc::Html, {u"<div><p>x</|p></div>"}, "S6,0/1 SE8,0/1 E10,0/4"},
      {TDoc::Html, {u"<div>", u"  <div>x</div>", u"</d|iv>"}, "S1,0/3 SE5,0/1 E1,2/6"},
      {TDoc::Html, {u"a<b|r>b"}, "S2,0/2 SE5,0/1 E5,0/1"},
      {TDoc::Html, {u"<im|g src=\"a.png\"/>"}, "S1,0/3 SE17,0/2 E17,0/2"},
      {TDoc::Html, {u"<d|iv", u"  class=\"a\">x</div>"}, "S1,0/3 SE12,1/1 E14,1/6"},
      {TDoc::Html, {u"<d|iv><!-- </div> --></div>"}, "S1,0/3 SE5,0/1 E21,0/6"},
      {TDoc::Html, {u"<d|iv title=\"a>b\">x</div>"}, "S1,0/3 SE17,0/1 E19,0/6"},
      {TDoc::Html, {u"<d|iv>x"}, "S1,0/3 SE5,0/1 E-/0"},
      {TDoc::Html, {u"x</d|iv>"}, "S-/3 SE-/0 E2,0/6"},
      {TDoc::Html, {u"<!-- <d|iv> --><div></div>"}, "S-/0 SE-/0 E-/0"},
      {TDoc::Html, {u"<?p|hp echo 1; ?>"}, "S1,0/4 SE1,0/1 E15,0/2"},
      {TDoc::Html, {u"<?php echo 1; ?|>"}, "S1,0/4 SE1,0/1 E15,0/2"},
      {TDoc::Xml, {u"<a><b|>x</b><b/></a>"}, "S4,0/1 SE6,0/1 E8,0/4"},
      {TDoc::Xml, {u"<a><b/|></a>"}, "S4,0/1 SE6,0/2 E6,0/2"},
      {TDoc::Xml, {u"<?x|ml version=\"1.0\"?>"}, "S-/0 SE-/0 E-/0"},
      {TDoc::Xml, {u"<a>", u"  <a>x</a>", u"</a|>"}, "S1,0/1 SE3,0/1 E1,2/4"},
      // Elements that close themselves or never have an end tag open nothing inside a pair.
      {TDoc::Html, {u"<d|iv>", u"<br />", u"</div>"}, "S1,0/3 SE5,0/1 E1,2/6"},
      {TDoc::Html, {u"<d|iv><img src=\"a\" /></div>"}, "S1,0/3 SE5,0/1 E21,0/6"},
      {TDoc::Html, {u"<p|><img src=\"a\" />text</p>"}, "S1,0/1 SE3,0/1 E23,0/4"},
      {TDoc::Html, {u"<colgroup|><col /></colgroup>"}, "S1,0/8 SE10,0/1 E18,0/11"},
      {TDoc::Html, {u"<d|iv><br><input type=\"text\"><wbr></div>"}, "S1,0/3 SE5,0/1 E34,0/6"},
      {TDoc::Html, {u"<u|l><li><img", u"  src=\"a\"", u"  /></li></ul>"}, "S1,0/2 SE4,0/1 E10,2/5"},
      {TDoc::Html, {u"<d|iv><a title=\"x/>\">t</a></div>"}, "S1,0/3 SE5,0/1 E26,0/6"},
      {TDoc::Html, {u"<div><div/></d|iv>"}, "S1,0/3 SE5,0/1 E12,0/6"},
      // Elements whose end tag is left out close where a parser closes them, and end tags that
      // close nothing are passed.
      {TDoc::Html, {u"<u|l><li>a<li>b</ul>"}, "S1,0/2 SE4,0/1 E15,0/5"},
      {TDoc::Html, {u"<ul><li>a<li>b</u|l>"}, "S1,0/2 SE4,0/1 E15,0/5"},
      {TDoc::Html, {u"<l|i>x<ul><li>y</ul></li>"}, "S1,0/2 SE4,0/1 E20,0/5"},
      {TDoc::Html, {u"<li>x<ul><li>y</ul></l|i>"}, "S1,0/2 SE4,0/1 E20,0/5"},
      {TDoc::Html, {u"<d|iv><b>x</i></b></div>"}, "S1,0/3 SE5,0/1 E18,0/6"},
      {TDoc::Html, {u"<div><b>x</i></b></d|iv>"}, "S1,0/3 SE5,0/1 E18,0/6"},
      {TDoc::Html, {u"<span>a --> b</sp|an>"}, "S1,0/4 SE6,0/1 E14,0/7"},
      {TDoc::Html, {u"<style>", u"a {}", u"</st|yle>"}, "S1,0/5 SE7,0/1 E1,2/8"},
      {TDoc::Xml, {u"<a><b|><c/></b></a>"}, "S4,0/1 SE6,0/1 E11,0/4"},
      {TDoc::Xml, {u"<a><b|><c", u"  x=\"1\"/></b></a>"}, "S4,0/1 SE6,0/1 E10,1/4"},
  };
  for (const TTagCase& c : cases) {
    Use(c.Doc);
    const auto [x, y] = Load(c.Rows);
    // The caret is passed in and the result is read back through Tags(), so a case that expects no
    // pair depends on Use having dropped the pair of the case before.
    memo.FindMatchingTag(x, y, false);
    std::string rows;
    for (const auto& r : c.Rows) rows += QString::fromStdU16String(r).toStdString() + " / ";
    EXPECT_EQ(Tags(), c.Expected) << DocName(c.Doc) << ": " << rows;
  }
}

TEST_F(MatchingTest, CheckTagsRepaintsAndListsThePairRows) {
  Use(TDoc::Html);
  Load({u"<d|iv", u"  class=\"a\">", u"x", u"</div>"});
  memo.SetUpdateCheckTagsToHighlight(true);
  memo.CheckTagsToHighlight();
  EXPECT_FALSE(memo.UpdateCheckTagsToHighlight());
  EXPECT_EQ(Tags(), "S1,0/3 SE12,1/1 E1,3/6");
  // The list holds the rows that carry a part of the pair, here 0, 1 and 3. Row 2 has just text
  // and is left out, and -1 marks the end of the list.
  EXPECT_EQ(memo.TagLine(0), 0);
  EXPECT_EQ(memo.TagLine(1), 1);
  EXPECT_EQ(memo.TagLine(2), 3);
  EXPECT_EQ(memo.TagLine(3), -1);
}

TEST_F(MatchingTest, TheCaretInsideTheHighlightedTagKeepsThePair) {
  Use(TDoc::Html);
  Load({u"<d|iv class=\"a\">x</div>"});
  memo.CheckTagsToHighlight();
  EXPECT_EQ(Tags(), "S1,0/3 SE15,0/1 E17,0/6");
  // Typing inside the start tag before its ">" moves the highlighted end with the text.
  memo.SetTextCursor(13, 0, true);
  memo.InsertText(u"bc", false);
  EXPECT_EQ(QString::fromStdU16String(std::u16string(memo.Lines().GetLineView(0))).toStdString(),
            "<div class=\"abc\">x</div>");
  // Two characters went in after the start and before the ">", so S stays, SE moves from 15 to 17
  // and E, on the same row, from 17 to 19. Deleting one character below moves both back by one.
  EXPECT_EQ(Tags(), "S1,0/3 SE17,0/1 E19,0/6");
  EXPECT_FALSE(memo.FindMatchingTag(-1, -1, false));
  EXPECT_EQ(Tags(), "S1,0/3 SE17,0/1 E19,0/6");
  memo.DeleteChar(-1, -1);  // Delete at the caret: "c" goes
  EXPECT_EQ(Tags(), "S1,0/3 SE16,0/1 E18,0/6");
}

TEST_F(MatchingTest, TagPositionsShiftForEitherHighlightSwitchAndOnRowZero) {
  Use(TDoc::Xml);
  Load({u"<a |x=\"1\">t</a>"});
  memo.FindMatchingTag(-1, -1, false);
  EXPECT_EQ(Tags(), "S1,0/1 SE9,0/1 E11,0/4");
  memo.SetHighlightHtml(false);
  // No text is inserted here; the call just shifts the stored positions behind the caret by 2. One
  // highlight switch is enough for that, and with both off it returns false.
  EXPECT_TRUE(memo.UpdateTagPositions(2));
  EXPECT_EQ(Tags(), "S1,0/1 SE11,0/1 E13,0/4");
  memo.SetHighlightXML(false);
  EXPECT_FALSE(memo.UpdateTagPositions(2));
}

TEST_F(MatchingTest, TagFromCursorAndScriptTagFromCursor) {
  Use(TDoc::Html);
  struct TNameCase {
    std::u16string Row;
    std::string Name;
  };
  for (const TNameCase& c : std::vector<TNameCase>{{u"<div><p>x</|p>", "/p"},
                                                   {u"<!-- a| -->", "!--"},
                                                   {u"<p>x|", ""},
                                                   {u"<a hr|ef=\"x\">", "a"}}) {
    const auto [x, y] = Load({c.Row});
    int cx = x, cy = y;
    EXPECT_EQ(QString::fromStdU16String(memo.TagFromCursor(cx, cy)).toStdString(), c.Name)
        << QString::fromStdU16String(c.Row).toStdString();
  }
  // Unlike TagFromCursor, the result keeps the opening "<", as in "<?php". Outside a script tag it
  // is the word at the caret, so a result that isn't empty does not prove there is a tag.
  for (const TNameCase& c : std::vector<TNameCase>{{u"<?p|hp echo 1; ?>", "<?php"},
                                                   {u"<?php echo 1; ?|>", "?>"},
                                                   {u"<?|= $a ?>", "<?="},
                                                   {u"<%|= a %>", "<%="},
                                                   {u"<% a %|>", "%>"},
                                                   {u"a = b|", "b"}}) {
    Load({c.Row});
    int start = 0;
    EXPECT_EQ(QString::fromStdU16String(memo.ScriptTagFromCursor(start)).toStdString(), c.Name)
        << QString::fromStdU16String(c.Row).toStdString();
  }
}

TEST_F(MatchingTest, JumpBetweenTags) {
  Use(TDoc::Html);
  Load({u"<d|iv>", u"x", u"</div>"});
  memo.CheckTagsToHighlight();
  memo.JumpToMatchingBrace();
  // The caret lands right after the "<" of the other tag, so it is inside that tag and the next
  // jump can return.
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,2");
  memo.CheckTagsToHighlight();
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,0");
  Load({u"<d|iv>x"});
  memo.CheckTagsToHighlight();
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "2,0");  // no end tag: the caret stays
}

TEST_F(MatchingTest, JumpFindsAnEndTagFarBeyondTheCaretMovesBounds) {
  Use(TDoc::Html);
  memo.Matching().SetBudget({50, std::int64_t{1} << 40, std::chrono::seconds(60)});
  std::vector<std::u16string> rows{u"<d|iv>"};
  rows.insert(rows.end(), 5000, u"<p>text</p>");
  rows.push_back(u"</div>");
  Load(rows);
  memo.CheckTagsToHighlight();
  EXPECT_EQ(Tags(), "S1,0/3 SE5,0/1 E-/0");
  // The stored pair has no end, since the caret's search stopped after 50 rows, so the jump has to
  // search again under the command budget. The end tag follows the first row and 5,000 more, which
  // makes it row 5001.
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,5001");
  memo.JumpToMatchingBrace();
  EXPECT_EQ(Point(memo.CurX(), memo.CurY()), "1,0");
}

// ---- What the worker asks for ---------------------------------------------------------------

TEST_F(MatchingTest, EnclosingPair) {
  struct TCase {
    std::vector<std::u16string> Rows;
    std::string Expected;
  };
  Use(TDoc::CLike);
  // Set after Use, which turns this mode off.
  memo.SetHighlightBracesWhenInside(true);
  // A closing bracket just left of the caret still counts as enclosing, an opening one just right
  // of it does not. In "f(a[1])" the caret after "]" gives L4,0 R6,0, but the caret before "["
  // gives the round pair L2,0 R7,0.
  for (const TCase& c : std::vector<TCase>{{{u"f(a|[1])"}, "L2,0 R7,0"},
                                           {{u"f(a[1]|)"}, "L4,0 R6,0"},
                                           {{u"f(a[|1])"}, "L4,0 R6,0"},
                                           {{u"{", u"  g(\")\"); |x;", u"}"}, "L1,0 R1,2"},
                                           {{u"x|"}, "L- R-"}}) {
    const auto [x, y] = Load(c.Rows);
    RecordBracketLists();
    // Raised by hand before the scan, which has to lower it again, also when it finds no pair.
    memo.SetHasCursorMoved(true);
    memo.ScanEnclosingBraces();
    EXPECT_FALSE(memo.HasCursorMoved());
    EXPECT_EQ(Braces(), c.Expected) << QString::fromStdU16String(c.Rows[0]).toStdString();
    static_cast<void>(x);
    static_cast<void>(y);
  }
}

TEST_F(MatchingTest, WordInMethodFollowsTheCaretInsideTheMethod) {
  Use(TDoc::CLike);
  Load({u"void f() {", u"  int count = 0;", u"  count++;", u"}", u"int other;"});
  // Rows 0 and 3 are made into the head and end of a method by hand, as no scan does it here. They
  // carry the same NodeTopIdNr; the number itself has no further meaning in this test.
  TAttribute* head = memo.Lines().GetMutableLineAttribute(0);
  head->SetNodeHead(true);
  head->NodeTopIdNr = 7;
  head->ceListItem = TCEListItemType::ceFunction;
  TAttribute* end = memo.Lines().GetMutableLineAttribute(3);
  end->SetNodeEnd(true);
  end->NodeTopIdNr = 7;

  memo.SetTextCursor(6, 1, true);
  memo.HighlightWordInMethod();
  EXPECT_EQ(memo.HighlightMatchingWord(), u"count");
  // Start and end are the rows of the method, 0 to 3, not the rows 1 and 2 where the word stands.
  EXPECT_EQ(memo.HighlightMatchingWordStart(), 0);
  EXPECT_EQ(memo.HighlightMatchingWordEnd(), 3);
  memo.SetTextCursor(6, 4, true);  // "other", below the method's end
  memo.HighlightWordInMethod();
  EXPECT_EQ(memo.HighlightMatchingWord(), u"");
  EXPECT_EQ(memo.HighlightMatchingWordStart(), -1);
}

// ---- Where a position lies in HTML -----------------------------------------------------------------

struct TPlaceCase {
  TDoc Doc;
  std::vector<std::u16string> Rows;
  bool InsideTag, InTagOrBlock, InStyle;
};

TEST_F(MatchingTest, PositionsInTagsStyleValuesAndBlocks) {
  // The flags differ on purpose: inside a quoted title value InsideTag is false but InTagOrBlock
  // is true, and right after "<" it is the other way round. The name must be "style" as a whole,
  // in upper or lower case, so "data-style" does not count.
  const TPlaceCase cases[] = {
      {TDoc::Html, {u"<p class=\"a\"|>x</p>"}, true, true, false},
      {TDoc::Html, {u"<p>te|xt</p>"}, false, false, false},
      {TDoc::Html, {u"<|p>"}, true, false, false},
      {TDoc::Html, {u"x</|p>"}, true, false, false},
      {TDoc::Html, {u"<p style=\"co|lor: red\">x</p>"}, true, true, true},
      {TDoc::Html, {u"<p style=\"|color: red\">x</p>"}, true, true, true},
      {TDoc::Html, {u"<p style=\"color: red|\">x</p>"}, true, true, true},
      {TDoc::Html, {u"<p style=\"color: red\" |title=\"t\">x</p>"}, true, true, false},
      // An attribute's quoted value is a string, not the tag, unless it is a style value.
      {TDoc::Html, {u"<p style=\"a\" title=\"t|\">x</p>"}, false, true, false},
      {TDoc::Html, {u"<p data-style=\"a|\">x</p>"}, false, true, false},
      {TDoc::Html, {u"<p STYLE=\"a|\">x</p>"}, true, true, true},
      {TDoc::Html, {u"<div", u"  style=\"margin:", u"    0 au|to\">x</div>"}, true, true, true},
      {TDoc::Html, {u"<p>style=\"a|\"</p>"}, false, false, false},
      {TDoc::Html, {u"<!-- <p style=\"a|\"> -->"}, false, false, false},
  };
  for (const TPlaceCase& c : cases) {
    Use(c.Doc);
    const auto [x, y] = Load(c.Rows);
    std::string rows;
    for (const auto& r : c.Rows) rows += QString::fromStdU16String(r).toStdString() + " / ";
    EXPECT_EQ(memo.IsInsideTagAt(x, y), c.InsideTag) << rows;
    EXPECT_EQ(memo.IsCaretInTag(), c.InsideTag) << rows;
    EXPECT_EQ(memo.IsInTagOrBlock(x, y, true), c.InTagOrBlock) << rows;
    // This call takes the row first and then the column, the reverse of the calls above. Swapped
    // arguments would compile without a complaint, as both are ints.
    EXPECT_EQ(memo.IsInStyleAttribute(y, x), c.InStyle) << rows;
  }
}

TEST_F(MatchingTest, PositionsOutsideTheDocumentAreNowhere) {
  Use(TDoc::Html);
  Load({u"<p>|</p>"});
  // Tries a column past the end of the row, then a row past the last one, a negative row, and a
  // row past the end again. They must give false rather than read outside the text.
  EXPECT_FALSE(memo.IsHTMLTagAt(99, 0));
  EXPECT_FALSE(memo.IsInsideTagAt(0, 5));
  EXPECT_FALSE(memo.IsInTagOrBlock(0, -1, true));
  EXPECT_FALSE(memo.IsInStyleAttribute(3, 0));
  Use(TDoc::Plain);
  Load({u"<p |a=\"1\">"});
  EXPECT_FALSE(memo.IsCaretInTag()) << "only HTML documents have tags here";
  EXPECT_FALSE(memo.IsInTagOrBlock(3, 0, true)) << "no syntax, no blocks";
}

}  // namespace
}  // namespace wexo
