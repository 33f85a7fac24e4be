// The line scanner's lexical rules over definitions built in code: for each rule a table of
// (definition, rows) and the end states the rows must leave; the to-do and bracket reports of a
// worker's scan; and crafted rows that must end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

using test::CLike;
using test::Describe;

// What one row must hand on to the next. The defaults mean that nothing is open, so {} in a table
// stands for a row that carries nothing. {true} is an open comment, {false, 1} an open
// double-quoted string, {false, 0} an open character literal, and {false, -1, 1} the first block
// of the definition.
struct TRowEnd {
  bool InComment = false;
  int BracketId = -1;
  int BlockId = -1;
};

// One row of a rule table. Ends needs exactly one entry for each row of Text, or Check gives the
// case up before it compares any state.
struct TScanCase {
  const char* Name;
  std::function<void(TQXCustomMemoStyles&)> Configure;
  std::u16string Text;
  std::vector<TRowEnd> Ends;
};

// Runs the tables through the memo's line-style cache. Check judges the ends of whole rows, while
// Partial stops within a row or at its last character, for what a whole-row scan closes again.
// Each test gets a fresh fixture and so a fresh memo, but the cases of one test share it, which is
// why each case installs its definition and text before it asks for a state.
class ScannerRulesTest : public ::testing::Test {
protected:
  // The suite's set-up runs before the first fixture object is built, so this call comes before
  // any memo is constructed.
  static void SetUpTestSuite() { test::guiApplication(); }

  // Installs the case's definition, loads its text and compares each row's cached end state with
  // the table. The assertion on the sizes leaves only this method, so a caller's loop goes on with
  // its next case.
  void Check(const TScanCase& c) {
    SCOPED_TRACE(c.Name);
    test::InstallDefinition(memo, c.Configure);
    memo.SetText(c.Text);
    const std::vector<TStyle> states = test::CachedStates(memo);
    // The loop below indexes Ends by the row number, so a table with too few entries must stop
    // here rather than be read past its end.
    ASSERT_EQ(states.size(), c.Ends.size());
    for (std::size_t r = 0; r < states.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r) + ": " + Describe(states[r]));
      EXPECT_EQ(states[r].Properties.InComment(), c.Ends[r].InComment);
      EXPECT_EQ(states[r].Properties.BracketId, c.Ends[r].BracketId);
      EXPECT_EQ(states[r].Block.Id, c.Ends[r].BlockId);
      // A line comment ends with its row when the whole row is scanned, whatever the case, so this
      // has no column in the table.
      EXPECT_FALSE(states[r].Properties.InLineComment());
    }
  }

  /** The state after the first stop characters of a one-row document (a partial scan keeps a
   *  line comment open). */
  TStyle Partial(std::u16string_view row, int stop) {
    memo.SetText(row);
    TStyle s = StartOfDocumentStyle();
    // The state goes in as the start of the document and comes back as the state at stop. A failed
    // scan is only noted here, because a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(memo.GetUpLineStyle(0, 1, stop, s, false));
    return s;
  }

  TQXMemo memo;
};

// Each variant below starts from the same C-like definition and changes one setting, so a
// different result for the same row comes from that setting alone.
TEST_F(ScannerRulesTest, CommentsAndStringsOfACLikeDefinition) {
  const auto cLike = [](TQXCustomMemoStyles& d) { CLike(d); };
  const auto nested = [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.AllowNestedComments = true;
  };
  // With '@' as the mark, the backslash in @"a\" is plain text and the next quote closes the
  // string. Without it, backslash and quote form an escape, and the string is still open at the
  // end of the row with bracket 1.
  const auto verbatim = [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.VerbatimStringStart = u'@';
  };
  const auto stringLine = [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.StringLine = true;
  };
  const auto commentB = [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.CommentStartB = u"(*";
    d.CommentEndB = u"*)";
  };
  // Many rows end in a probe that would leave something open if the rule failed. In x // "open the
  // quote would give bracket 1 if the comment were missed, and in s = "\\" + "x the last quote
  // opens a string only if the first one closed after the escaped backslash.
  const std::vector<TScanCase> cases = {
      {"a comment opener inside a string, then a line comment", cLike, u"x = \"a /* b\" // c", {{}}},
      {"an open comment carries to the next rows", cLike, u"x /* y\nstill\n*/ z", {{true}, {true}, {}}},
      {"a comment opened and closed on one row", cLike, u"a /* b */ c", {{}}},
      {"an escaped quote stays inside the string", cLike, u"s = \"a\\\"b\"; t", {{}}},
      {"a string ending in an escaped backslash closes", cLike, u"s = \"a\\\\\"; t", {{}}},
      {"a verbatim string ignores the escape", verbatim, u"s = @\"a\\\"; t", {{}}},
      {"without the verbatim mark the same string stays open", cLike, u"s = @\"a\\\"; t", {{false, 1}}},
      {"an open string carries to the next row", cLike, u"s = \"abc\nxyz\" + 1", {{false, 1}, {}}},
      {"a string that ends with its row", stringLine, u"s = \"abc\nxyz", {{}, {}}},
      {"a character literal", cLike, u"c = '\"'; d", {{}}},
      {"an open character literal", cLike, u"c = 'x", {{false, 0}}},
      {"nested comments need as many ends as starts", nested, u"/* a /* b */ c\nd */ e", {{true}, {}}},
      {"comment B carries on its own", commentB, u"(* a\nb *) c", {{true}, {}}},
      {"a line comment hides a string opener", cLike, u"x // \"open", {{}}},
      {"an escaped backslash before a quote", cLike, u"s = \"\\\\\" + \"x", {{false, 1}}},
  };
  for (const TScanCase& c : cases) Check(c);
}

TEST_F(ScannerRulesTest, NestedCommentsCountTheirDepth) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.AllowNestedComments = true;
  });
  // Two openers and one end leave the comment open with an index of 1. Without nesting, the single
  // end would have closed it.
  memo.SetText(u"/* /* */");
  const TStyle s = memo.GetUpStyle(0, false);
  EXPECT_TRUE(s.Properties.InComment());
  EXPECT_EQ(s.Properties.CommentStyle, 1);
  EXPECT_EQ(s.Properties.NestedCommentIndex, 1);
}

// The bar in LineCommentA separates alternative markers. As the table shows, restriction 0 accepts
// a marker anywhere, 1 only after leading blanks or tabs, and 2 only in the first column.
TEST_F(ScannerRulesTest, LineCommentAlternativesAndTheirColumns) {
  struct TCase {
    int Restriction;
    std::u16string Row;
    bool Comment;
  };
  // A quote after the marker opens a string only where the marker is no comment.
  const std::vector<TCase> cases = {
      {0, u"# \"x", true},       {0, u"a # \"x", true},      {0, u"// \"x", true},
      {2, u"# \"x", true},       {2, u"  # \"x", false},     {1, u"  # \"x", true},
      {1, u"\t# \"x", true},     {1, u"a # \"x", false},     {0, u"a \"x\" #", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Row.begin(), c.Row.end()) + " restriction " + std::to_string(c.Restriction));
    test::InstallDefinition(memo, [&](TQXCustomMemoStyles& d) {
      CLike(d);
      d.LineCommentA = u"//|#";
      d.OnlyLineCommentIfFirstChar = c.Restriction;
    });
    // Stopping at the row's length still counts as a partial scan, so a line comment is left open
    // and can be seen.
    const TStyle s = Partial(c.Row, static_cast<int>(c.Row.size()));
    EXPECT_EQ(s.Properties.InLineComment(), c.Comment);
    // The row that ends in its marker has a closed string before it, so neither value expected
    // below would test anything there.
    if (c.Row.back() != u'#') {
      EXPECT_EQ(s.Properties.BracketId, c.Comment ? -1 : 1);
    }
  }
}

TEST_F(ScannerRulesTest, AMarkerThatEndsTheRowIsNoComment) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { CLike(d); });
  // The two rows differ by one trailing blank: a marker needs at least one character after it to
  // start a comment.
  EXPECT_FALSE(Partial(u"x //", 4).Properties.InLineComment());
  EXPECT_TRUE(Partial(u"x // ", 5).Properties.InLineComment());
}

TEST_F(ScannerRulesTest, DigitRunsAreOneToken) {
  // With "--" as the line comment, the "--" inside the date must not start one: the quote after
  // it then opens a string.
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    d.LineCommentA = u"--";
    d.StringSymbol = u'"';
  });
  EXPECT_EQ(Partial(u"2024-01--05 12:30 \"x", 20).Properties.BracketId, 1);
  // The counterpart: here "--" follows a blank instead of standing within a run of digits, so it
  // does start a comment and hides the quote.
  EXPECT_TRUE(Partial(u"a --05 \"x", 9).Properties.InLineComment());
}

TEST_F(ScannerRulesTest, DigitSeparatorsAfterPrefixesAndOddCountsOpenNoCharacter) {
  // A separator opens no character literal, whatever the digits around it: the brackets after
  // the number still count, and the row ends with nothing open.
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    CLike(d);
    d.CharSymbol = u'\'';
    d.DigitSeparator = u"'";
  });
  // If the separator in f(0b1010'0101) { opened a literal, the closing parenthesis and the brace
  // would fall inside it, leaving depths 1 and 0 instead of 0 and 1. The third row has three
  // separators, so pairing them up as quotes would still leave one open.
  for (const char16_t* row : {u"f(0b1010'0101) {", u"f(10'00) {", u"f(0x1F'FF, 1'000'000ull) {", u"f(1'0) {"}) {
    memo.SetText(row);
    const TStyle s = memo.GetUpStyle(0, false);
    EXPECT_EQ(s.Properties.Brace1Level, 0) << test::Describe(s);
    EXPECT_EQ(s.Properties.Brace2Level, 1) << test::Describe(s);
    EXPECT_EQ(s.Properties.BracketId, -1) << test::Describe(s);
  }
  // A quote after a word that merely ends in a digit still opens one.
  memo.SetText(u"x1'(");
  EXPECT_NE(memo.GetUpStyle(0, false).Properties.BracketId, -1);
}

TEST_F(ScannerRulesTest, BracketDepthsAndTheWorkersReports) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { CLike(d); });
  memo.SetText(u"f((x) { a[1] } \"(\" // (\n// TODO fix\n/* NOTE: here */ x\ny /* TODO later */");
  // Two parentheses open and one closes, which gives depth 1. Those inside the string and the line
  // comment are not counted.
  EXPECT_EQ(memo.GetUpStyle(0, false).Properties.Brace1Level, 1);
  EXPECT_EQ(memo.GetUpStyle(0, false).Properties.Brace2Level, 0);

  TLineScanner& scanner = memo.Syntax().Scanner(TSyntaxSide::Worker);
  TLineScanOptions options;
  // Scans one row as the worker does, starting from the end state of the row above as the window's
  // cache gives it, and returns the marks the scan collected.
  const auto scanRow = [&](int row) {
    TLineScanMarks marks(true);
    TStyle s = memo.GetUpStyle(row - 1, false);
    const std::u16string text = memo.Lines().Get(row);
    EXPECT_TRUE(scanner.Scan({text, row, false}, 0, -1, s, options, &marks));
    return marks;
  };
  const TLineScanMarks first = scanRow(0);
  // The marks keep the brackets in the order they stand in the row, one string for each kind,
  // again without those in the string and the comment.
  EXPECT_EQ(first.Braces1, u"(()");
  EXPECT_EQ(first.Braces2, u"{}");
  EXPECT_EQ(first.Braces3, u"[]");
  EXPECT_FALSE(first.Todo);
  EXPECT_TRUE(scanRow(1).Todo);
  EXPECT_TRUE(scanRow(2).Todo);
  // In a block comment the marker counts for the worker only at the start of the row's text.
  EXPECT_TRUE(scanRow(3).Todo);
}

TEST_F(ScannerRulesTest, AWindowSideScanLeavesTheRowsAlone) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { CLike(d); });
  memo.SetText(u"f(x) // TODO");
  static_cast<void>(memo.GetUpStyle(0, false));
  EXPECT_TRUE(memo.GetLineAttributes(0).Braces1.empty());
  EXPECT_FALSE(memo.GetLineAttributes(0).TodoItem());
  // The worker's scan publishes its findings and starts the fold pass's staged marks over.
  memo.Lines().GetMutableLineAttribute(0)->SetTempNodeHead(true);
  memo.Lines().GetMutableLineAttribute(0)->SetTempRgn_End(true);
  TStyle s = StartOfDocumentStyle();
  // The worker's entry point is called on the test's own thread, with the halt flag lowered for
  // this one call and raised again after it.
  memo.SetHaltBkThread(false);
  EXPECT_TRUE(memo.GetUpLineStyleFromThread(0, 0, -1, s, false, false, true, false));
  memo.SetHaltBkThread(true);
  EXPECT_EQ(memo.GetLineAttributes(0).Braces1, u"()");
  EXPECT_TRUE(memo.GetLineAttributes(0).TodoItem());
  EXPECT_NE(memo.GetLineAttributes(0).TodoId, 0);
  EXPECT_FALSE(memo.GetLineAttributes(0).TempNodeHead());
  EXPECT_FALSE(memo.GetLineAttributes(0).TempRgn_End());
  EXPECT_EQ(memo.GetLineAttributes(0).TempNodeLevel, -1);
}

// The flag is already up when the scan begins, so it must return false, which tells the caller not
// to use the state.
TEST_F(ScannerRulesTest, AHaltedWorkerScanIsDiscarded) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { CLike(d); });
  memo.SetText(u"/* open");
  std::atomic<bool> halt{true};
  TStyle s = StartOfDocumentStyle();
  const std::u16string text = memo.Lines().Get(0);
  EXPECT_FALSE(memo.Syntax().Scanner(TSyntaxSide::Worker).Scan({text, 0, false}, 0, -1, s, {}, nullptr, &halt));
}

TEST_F(ScannerRulesTest, LineCommentsAndStringsCarryIntoWrapContinuations) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) { CLike(d); });
  TLineScanner& scanner = memo.Syntax().Scanner(TSyntaxSide::Main);
  TStyle s = StartOfDocumentStyle();
  // The true in the row's description says that the row wraps into the next one, so its line
  // comment stays open even though the whole row was scanned.
  ASSERT_TRUE(scanner.Scan({u"x // comment", 0, true}, 0, -1, s, {}));
  EXPECT_TRUE(s.Properties.InLineComment());
  // The same state goes on into the continuation, where the quote is still comment text and opens
  // no string. This row does not wrap further, so the comment ends with it.
  ASSERT_TRUE(scanner.Scan({u"continued \"x", 1, false}, 0, -1, s, {}));
  EXPECT_FALSE(s.Properties.InLineComment());
  EXPECT_EQ(s.Properties.BracketId, -1);
}

TEST_F(ScannerRulesTest, HereDocuments) {
  const auto shell = [](TQXCustomMemoStyles& d) {
    d.LineCommentA = u"#";
    d.StringSymbol = u'"';
    d.HereDocSymbol = u"<<";
  };
  test::InstallDefinition(memo, shell);
  memo.SetText(u"cat <<\"EOT\"\n\"not a string\n  # nor a comment\nEOT\necho \"x");
  std::vector<TStyle> states = test::CachedStates(memo);
  ASSERT_EQ(states.size(), 5u);
  // Rows 0 to 2 are the opener and the body. They carry block -2 and the bare word EOT, without
  // the quotes of the opener, and no quote in them opens a string.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(states[static_cast<std::size_t>(r)].Block.Id, -2);
    EXPECT_EQ(states[static_cast<std::size_t>(r)].Block.HereDocString, u"EOT");
    EXPECT_EQ(states[static_cast<std::size_t>(r)].Properties.BracketId, -1);
  }
  // The row that holds only the word ends the here-document and clears the word. The quote on the
  // row after it opens a string again, so normal scanning has resumed.
  EXPECT_EQ(states[3].Block.Id, -1);
  EXPECT_TRUE(states[3].Block.HereDocString.empty());
  EXPECT_EQ(states[4].Properties.BracketId, 1);

  // Dash, tilde, quotes and whatever follows the word are not part of it: each of these rows must
  // give plain EOT.
  for (const std::u16string row : {u"cat <<-EOT", u"cat << 'EOT' > f", u"cat <<EOT", u"cat <<-'EOT'", u"print <<EOT;",
                                   u"x = <<~EOT", u"f(<<\"EOT\")"}) {
    memo.SetText(row);
    SCOPED_TRACE(std::string(row.begin(), row.end()));
    EXPECT_EQ(memo.GetUpStyle(0, false).Block.HereDocString, u"EOT");
  }
  // Shifts and here-strings open none.
  for (const std::u16string row : {u"echo $((1<<2))", u"$x = $a << $b;", u"grep x <<< word", u"a << ", u"a <<\"\""}) {
    memo.SetText(row);
    SCOPED_TRACE(std::string(row.begin(), row.end()));
    EXPECT_EQ(memo.GetUpStyle(0, false).Block.Id, -1);
  }
}

TEST_F(ScannerRulesTest, RegularExpressionLiteralsOpenNoStringOrComment) {
  // The literals depend on the syntax name, so the same settings can be tried under several names.
  // The name is captured by value because the returned function runs after this one has ended.
  const auto language = [](std::u16string name) {
    return [name](TQXCustomMemoStyles& d) {
      d.SyntaxName = name;
      d.LineCommentA = u"//";
      d.CommentStartA = u"/*";
      d.CommentEndA = u"*/";
      d.StringSymbol = u'"';
      d.String2Symbol = u'\'';
    };
  };
  // The first literal holds both quotes and, within a character class, a slash and a star: the
  // slash there neither ends the literal nor opens a comment. Under the name Test the quote in the
  // same kind of row does open a string, which then runs on into the next row.
  const std::vector<TScanCase> cases = {
      {"quotes and a comment opener in a literal", language(u"JavaScript"), u"r = /\"'[/*]/g; s = 'a'\nx",
       {{}, {}}},
      {"after return and at the row's start", language(u"TypeScript"), u"return /\"/;\n/'/.test(s)", {{}, {}}},
      {"a slash after an operand divides", language(u"JavaScript"), u"x = a / b / \"c\ny", {{false, 1}, {false, 1}}},
      {"other languages have no literals", language(u"Test"), u"r = /\"/;\nx", {{false, 1}, {false, 1}}},
  };
  for (const TScanCase& c : cases) Check(c);
  // A scan that stops inside a literal is outside any string.
  test::InstallDefinition(memo, language(u"JavaScript"));
  // Seven characters end just after the quote, in the middle of the literal.
  EXPECT_EQ(Partial(u"r = /a\"b/;", 7).Properties.BracketId, -1);
}

TEST_F(ScannerRulesTest, Blocks) {
  const auto twoChar = [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"Angle";
    b->Start = u"<<";
    b->Stop = u">>";
    b->HighlightBlocks = true;
    d.Blocks.push_back(std::move(b));
    d.StringSymbol = u'"';
  };
  // The stop marker does not occur in the test's rows, so only LineBlock can end this block.
  const auto lineBlock = [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"Directive";
    b->Start = u"#";
    b->Stop = u"$";
    b->LineBlock = true;
    d.Blocks.push_back(std::move(b));
  };
  // Block ids count from 1 in the order the blocks are added, so "{{" is block 1 and "[[" is block
  // 2.
  const auto nesting = [](TQXCustomMemoStyles& d) {
    for (const auto& [start, stop] : {std::pair{u"{{", u"}}"}, std::pair{u"[[", u"]]"}}) {
      auto b = std::make_unique<TBlock>();
      b->Name = u"B";
      b->Start = start;
      b->Stop = stop;
      d.Blocks.push_back(std::move(b));
    }
  };
  const std::vector<TScanCase> cases = {
      {"start and stop on one row", twoChar, u"a << b >> c", {{}}},
      {"only the start", twoChar, u"a << b\nc >> d", {{false, -1, 1}, {}}},
      {"a line block ends with its row", lineBlock, u"#include x\ny", {{}, {}}},
      // A whole-row scan gives the rest of the row to an open block: inner blocks open at the
      // start of later rows.
      {"an inner block returns to the outer one", nesting, u"{{ a [[ b\n[[ b\n]] c\n}}",
       {{false, -1, 1}, {false, -1, 2}, {false, -1, 1}, {}}},
  };
  for (const TScanCase& c : cases) Check(c);

  test::InstallDefinition(memo, nesting);
  memo.SetText(u"{{ a\n[[ b");
  const TStyle s = memo.GetUpStyle(1, false);
  ASSERT_EQ(s.Block.Cache.size(), 1u);
  // While the inner block 2 is open, the cache holds the outer id 1, the block that "]]" returns
  // to.
  EXPECT_EQ(s.Block.Cache[0], 1);
}

TEST_F(ScannerRulesTest, BlockMarkersWithLeadingSpacesAndPositionRules) {
  // The stop marker occurs in none of the rows, so a block that opens is still open at the end of
  // its row and shows as id 1.
  const auto make = [](std::u16string start, std::u16string onlyAfter, bool firstOnLine) {
    return [=](TQXCustomMemoStyles& d) {
      auto b = std::make_unique<TBlock>();
      b->Name = u"B";
      b->Start = start;
      b->Stop = u"!!";
      b->OnlyAfter = onlyAfter;
      b->FirstOnLine = firstOnLine;
      d.Blocks.push_back(std::move(b));
      d.StringSymbol = u'"';
    };
  };
  struct TCase {
    std::u16string Start, OnlyAfter;
    bool FirstOnLine;
    std::u16string Row;
    bool Opens;
  };
  // Leading blanks in a start marker must match exactly: two are accepted, one or three are not.
  // OnlyAfter lists the characters that may stand before the marker, with blanks between skipped,
  // as in x = ~. A marker in the first column passes too, but one after nothing except blanks does
  // not.
  const std::vector<TCase> cases = {
      {u"  ~", u"", false, u"x  ~ a", true},
      {u"  ~", u"", false, u"x ~ a", false},
      {u"  ~", u"", false, u"x   ~ a", false},
      {u"~", u"=(", false, u"x = ~ a", true},
      {u"~", u"=(", false, u"f(~ a", true},
      {u"~", u"=(", false, u"~ a", true},
      {u"~", u"=(", false, u"  ~ a", false},
      {u"~", u"=(", false, u"x ~ a", false},
      {u"~", u"", true, u"~ a", true},
      {u"~", u"", true, u"x ~ a", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Row.begin(), c.Row.end()));
    test::InstallDefinition(memo, make(c.Start, c.OnlyAfter, c.FirstOnLine));
    memo.SetText(c.Row);
    EXPECT_EQ(memo.GetUpStyle(0, false).Block.Id, c.Opens ? 1 : -1);
  }
}

TEST_F(ScannerRulesTest, PatternBlocks) {
  // These starts and stops are regular expressions, matched without regard to case: #REGION opens
  // the block declared with #region. The second block's pattern is malformed on purpose.
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"#Region";
    b->Start = u"#region\\b";
    b->Stop = u"#endregion";
    d.Blocks.push_back(std::move(b));
    auto bad = std::make_unique<TBlock>();
    bad->Name = u"#Bad";
    bad->Start = u"([";
    bad->Stop = u"x";
    d.Blocks.push_back(std::move(bad));
    d.LineCommentA = u"//";
  });
  std::vector<std::u16string> reports;
  memo.OnDebugWrite = [&](TQXCustomMemo*, const std::u16string& text, bool) { reports.push_back(text); };
  memo.SetText(u"#REGION one\ncode\n#endregion\n#region");
  const std::vector<TStyle> states = test::CachedStates(memo);
  static_cast<void>(test::CachedStates(memo));
  // The handler refers to a local of this test, while the memo belongs to the fixture and outlives
  // it, so the handler must be taken off before the test returns.
  memo.OnDebugWrite = nullptr;
  // The pattern that does not compile is reported once and never tried again.
  ASSERT_EQ(reports.size(), 1u);
  // Only the start of the report is compared, since the rest comes from the pattern's error.
  EXPECT_EQ(reports[0].rfind(u"GetUpStyleFromThread.IsBlockRegEx() 2 - ", 0), 0u);
  // The broken block does not keep the valid one beside it from working.
  EXPECT_EQ(states[0].Block.Id, 1);
  EXPECT_EQ(states[1].Block.Id, 1);
  EXPECT_EQ(states[2].Block.Id, -1);
  // A pattern as long as the row is never tried on it.
  EXPECT_EQ(states[3].Block.Id, -1);
}

TEST_F(ScannerRulesTest, ARunawayPatternDoesNotHangTheScan) {
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"#Slow";
    b->Start = u"(a+)+$";
    b->Stop = u"x";
    d.Blocks.push_back(std::move(b));
    d.LineCommentA = u"//";
  });
  // The "!" makes the match fail at the end of the run. A backtracking matcher would then try each
  // way of splitting 40 letters into groups, about 2 to the power of 39.
  memo.SetText(std::u16string(40, u'a') + u"!");
  const auto start = std::chrono::steady_clock::now();
  static_cast<void>(test::CachedStates(memo));
  // The limit is generous, because it only has to tell a bounded scan from a runaway one, even on
  // a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(ScannerRulesTest, CraftedRowsEnd) {
  // A block whose stop begins with a word character, escaped where a partial scan stands.
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"B";
    b->Start = u"{{";
    b->Stop = u"end";
    b->HighlightBlocks = true;
    d.Blocks.push_back(std::move(b));
    d.BlockEsc = u"\\";
    d.StringSymbol = u'"';
    d.EndOpenBlockAt = u"";
  });
  memo.SetText(u"{{ x\n\\end \\end y end");
  TStyle s = memo.GetUpStyle(0, false);
  // Row 1 has to start inside the block, or its stop marker would not be looked for at all.
  ASSERT_EQ(s.Block.Id, 1);
  // Ten characters take in both escaped markers and the blank after them, so this scan stops just
  // before y.
  EXPECT_TRUE(memo.GetUpLineStyle(1, 0, 10, s, false));
  // The partial scan has changed the state, so the start of row 1 is fetched anew for the
  // whole-row scan. That one passes the two escaped markers and closes the block at the last,
  // unescaped one.
  s = memo.GetUpStyle(0, false);
  EXPECT_TRUE(memo.GetUpLineStyle(1, 0, -1, s, false));
  EXPECT_EQ(s.Block.Id, -1);

  // Text between XML tags where a block start is not opened.
  test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
    auto b = std::make_unique<TBlock>();
    b->Name = u"B";
    b->Start = u"&";
    b->Stop = u";";
    b->FirstOnLine = true;
    d.Blocks.push_back(std::move(b));
    d.StringSymbol = u'"';
  });
  memo.SetXML(true);
  memo.SetText(u"a & b & c <x> & d");
  // The states are not judged. The marker is never first on its row, so it matches without opening
  // a block, and the scan must still move past it and return.
  static_cast<void>(test::CachedStates(memo));
  memo.SetXML(false);
}

}  // namespace
}  // namespace wexo
