// The editor's find on the offscreen platform: FindText over rows with its options, ranges,
// column blocks, texts of several lines, hits over soft-wrap boundaries and in closed folds; a
// seeded random table against a plain search of the joined text; FindTextPos; the find bar's
// handlers with their wrap-around, beep and colour rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXMemoFind.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"

namespace wexo {
namespace {

using TO = TQXFindOption;

// Gives the tests write access to the memo's inherited state. The helpers assign the fields
// directly and check nothing against the loaded text, so a caller passes rows and columns that
// exist.
class FindMemo : public TQXMemo {
public:
  TAttribute& Attr(int row) { return *Lines().GetMutableLineAttribute(row); }
  // Marks one fold in the live and in the Temp fields with the same number, so both sets describe
  // the same fold. The number is what ties the head row to its end row.
  void Node(int head, int end, int id) {
    Attr(head).SetNodeHead(true), Attr(head).SetTempNodeHead(true);
    Attr(head).NodeTopIdNr = Attr(head).TempNodeTopIdNr = id;
    Attr(end).SetNodeEnd(true), Attr(end).SetTempNodeEnd(true);
    Attr(end).NodeTopIdNr = Attr(end).TempNodeTopIdNr = id;
  }
  void Caret(int x, int y) {
    FCurX = x, FCurY = y;
    ClearSelection(false);
  }
  // The caret goes to the selection's end, as it stands after a hit. Equal start and end give a
  // bare caret, which is how most rows of the case table begin.
  void Select(int sx, int sy, int ex, int ey) {
    FSelStartX = sx, FSelStartY = sy, FSelEndX = ex, FSelEndY = ey;
    FCurX = ex, FCurY = ey;
  }
  void Column(bool on) { FColumnMode = on; }
};

/** Rows of the document; a row written "~text" continues the row above (soft wrap). */
void Load(FindMemo& memo, const std::vector<std::u16string>& rows, TLineBreak brk = TLineBreak::CRLF) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool wrapped = !rows[i].empty() && rows[i][0] == u'~';
    store.DoAdd(wrapped ? rows[i].substr(1) : rows[i]);
    const int r = static_cast<int>(i);
    // A row is either a soft-wrap continuation or the start of a new logical line with its own
    // break. Row 0 has no row above it, so it gets no break.
    if (wrapped) store.SetLineWrapped(r, true);
    else if (r > 0) store.SetLineBreakBefore(r, brk);
  }
  memo.ClearUndoList();
  // The rows went into the store directly, so the memo is told of the change before the cursor is
  // placed in the new text.
  memo.LinesChanged(false, true, true);
  memo.SetTextCursor(0, 0, true);
}

// A selection as start column, start row, end column, end row. The defaulted comparison lets one
// EXPECT_EQ check all four numbers.
struct TSel {
  int sx, sy, ex, ey;
  friend bool operator==(const TSel&, const TSel&) = default;
};

// Reads the selection in document order, so hits of upward and downward searches can be compared
// with the same expected values.
TSel Sel(const TQXCustomMemo& m) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.OrderedSelection(sx, sy, ex, ey);
  return {sx, sy, ex, ey};
}

// Lets GoogleTest print a failed comparison as positions, for example (6,0)-(9,0).
std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << '(' << s.sx << ',' << s.sy << ")-(" << s.ex << ',' << s.ey << ')';
}

class FindTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    // The random rows can end in blanks, and the reference search counts them in its offsets, so
    // the memo has to hold the rows exactly as loaded.
    memo.SetKeepTrailing(true);
    memo.SetAutoIndent(false);
    memo.resize(600, 400);
    memo.SetAllowNodes(true);
    memo.Find().OnBeep = [this] { ++beeps; };
    // Records each question and replies with the member's value at that moment, so a test can
    // switch from No to Yes between two searches without installing a new handler.
    memo.Find().OnAskContinue = [this](const std::u16string& m) {
      asked.push_back(m);
      return answer;
    };
  }
  // Coordinates left at -1 mean that no range is given; the search then runs from the caret or
  // selection.
  bool Find(std::u16string_view text, TQXFindOptions o, int sx = -1, int sy = -1, int ex = -1, int ey = -1) {
    return memo.FindText(text, o, sx, sy, ex, ey, false);
  }
  FindMemo memo;
  int beeps = 0;
  std::vector<std::u16string> asked;
  bool answer = false;
};

// ---- FindText ----------------------------------------------------------------------------------

TEST_F(FindTest, FindTextCasesSelectTheHitAndPutTheCaretAtItsEnd) {
  struct TCase {
    const char* what;
    std::vector<std::u16string> rows;
    TSel start;  // selection before (caret at its end)
    std::u16string find;
    TQXFindOptions options;
    std::u16string user;
    std::vector<TSel> hits;  // successive finds; then not found
  };
  const TO D = TO::frDownward, U = TO::frUpward;
  // Columns count UTF-16 units: in the case with the surrogate pair the hit is three letters, a
  // blank and a pair, 3 + 1 + 2 = 6, so it ends at column 6. A hit over a soft wrap starts on one
  // row and ends on a later one: "world" in "hello wo" / "rld!" runs from column 6 of row 0 to
  // column 3 of row 1.
  const TCase cases[] = {
      {"caret between two hits: the second, then the one below", {u"foo x foo", u"foo"}, {3, 0, 3, 0}, u"foo", D, u"",
       {{6, 0, 9, 0}, {0, 1, 3, 1}}},
      {"caret at the start finds column 0", {u"foo"}, {0, 0, 0, 0}, u"foo", D, u"", {{0, 0, 3, 0}}},
      {"hits do not overlap", {u"aaa"}, {0, 0, 0, 0}, u"aa", D, u"", {{0, 0, 2, 0}}},
      {"case is ignored without frCase", {u"x FOO"}, {0, 0, 0, 0}, u"foo", D, u"", {{2, 0, 5, 0}}},
      {"frCase keeps it", {u"x FOO foo"}, {0, 0, 0, 0}, u"foo", D | TO::frCase, u"", {{6, 0, 9, 0}}},
      {"folding covers letters outside ASCII and pairs", {u"\u00C9t\u00C9 \U00010400x"}, {0, 0, 0, 0},
       u"\u00E9t\u00E9 \U00010428", D, u"", {{0, 0, 6, 0}}},
      {"backward from the row end", {u"ab ab ab"}, {8, 0, 8, 0}, u"ab", U, u"", {{6, 0, 8, 0}, {3, 0, 5, 0}, {0, 0, 2, 0}}},
      {"backward with the selection at column 0 goes to the row above", {u"ab", u"ab cd"}, {0, 1, 2, 1}, u"ab", U, u"",
       {{0, 0, 2, 0}}},
      {"whole word: the underscore is no delimiter", {u"x_foo bar"}, {0, 0, 0, 0}, u"foo", D | TO::frWord, u"", {}},
      {"whole word: with the underscore as user delimiter", {u"x_foo bar"}, {0, 0, 0, 0}, u"foo", D | TO::frWord, u"_",
       {{2, 0, 5, 0}}},
      {"whole word: a cut at the selection is no word start", {u"foobar bar"}, {0, 0, 3, 0}, u"bar", D | TO::frWord, u"",
       {{7, 0, 10, 0}}},
      {"whole word looks across a soft wrap", {u"go fo", u"~obar foo"}, {0, 0, 0, 0}, u"foo", D | TO::frWord, u"",
       {{5, 1, 8, 1}}},
      {"skip tags: not in a start tag's name (an end tag's name follows a slash)", {u"<div>div</div>"}, {0, 0, 0, 0},
       u"div", D | TO::frSkipTags, u"", {{5, 0, 8, 0}, {10, 0, 13, 0}}},
      {"skip tags: the same text outside tags", {u"<b>div"}, {0, 0, 0, 0}, u"div", D | TO::frSkipTags, u"",
       {{3, 0, 6, 0}}},
      {"skip tags off: the tag name is a hit", {u"<div>"}, {0, 0, 0, 0}, u"div", D, u"", {{1, 0, 4, 0}}},
      {"skip tags: a text beginning with < is found", {u"x <div>"}, {0, 0, 0, 0}, u"<div", D | TO::frSkipTags, u"",
       {{2, 0, 6, 0}}},
      {"two lines across a break", {u"the end", u"start here"}, {0, 0, 0, 0}, u"end\r\nstart", D, u"",
       {{4, 0, 5, 1}}},
      {"three lines: the middle one is a whole line", {u"a b", u"mid", u"c d", u"b", u"midx", u"c"}, {0, 0, 0, 0},
       u"b\r\nmid\r\nc", D, u"", {{2, 0, 1, 2}}},
      {"a text ending with a break matches only at a line end", {u"foo bar", u"foo", u""}, {0, 0, 0, 0}, u"foo\r\n", D, u"",
       {{0, 1, 0, 2}}},
      {"two lines never across a soft wrap", {u"the end", u"~start", u"x"}, {0, 0, 0, 0}, u"end\r\nstart", D, u"", {}},
      {"two lines with the first running over a soft wrap", {u"the e", u"~nd", u"start"}, {0, 0, 0, 0}, u"end\r\nst", D,
       u"", {{4, 0, 2, 2}}},
      {"one line over a soft-wrap boundary", {u"hello wo", u"~rld!"}, {0, 0, 0, 0}, u"world", D, u"", {{6, 0, 3, 1}}},
      {"over a boundary after a selection on the row", {u"world hello wo", u"~rld"}, {0, 0, 5, 0}, u"world", D, u"",
       {{12, 0, 3, 1}}},
      {"over two boundaries", {u"xab", u"~c", u"~de"}, {0, 0, 0, 0}, u"abcd", D, u"", {{1, 0, 1, 2}}},
      {"backward over a boundary", {u"hello wo", u"~rld!"}, {4, 1, 4, 1}, u"world", U, u"", {{6, 0, 3, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(memo, c.rows);
    memo.SetUserDelimiters(c.user);
    memo.Select(c.start.sx, c.start.sy, c.start.ex, c.start.ey);
    // Each search goes on from the selection the previous hit left, so the order of the expected
    // hits matters and a miss ends the case at once.
    for (const TSel& want : c.hits) {
      ASSERT_TRUE(Find(c.find, c.options));
      EXPECT_EQ(Sel(memo), want);
      // The caret is at the hit's end after an upward search too. The next upward search therefore
      // has to go on from the selection's start: in "ab ab ab" the hit 6..8 leaves the caret at 8,
      // and starting there would give 6..8 again instead of 3..5.
      EXPECT_EQ(memo.CurX(), want.ex);
      EXPECT_EQ(memo.CurY(), want.ey);
    }
    // The final miss must leave the caret where the last hit put it, while the selection is
    // dropped, which CanCopy shows.
    const int x = memo.CurX(), y = memo.CurY();
    EXPECT_FALSE(Find(c.find, c.options));
    EXPECT_EQ(memo.CurX(), x);
    EXPECT_EQ(memo.CurY(), y);
    EXPECT_FALSE(memo.CanCopy());
    EXPECT_FALSE(memo.FindScroll());
  }
}

TEST_F(FindTest, EmptyTextAndCaretOutsideFindNothing) {
  Load(memo, {u"abc"});
  EXPECT_FALSE(Find(u"", TO::frDownward));
  // The document has one row, so row 5 does not exist; the search has to report a miss although
  // the text occurs in the document.
  memo.SetaCurY(5);
  EXPECT_FALSE(Find(u"abc", TO::frDownward));
}

TEST_F(FindTest, RangeLimitsAndColumnBlocks) {
  Load(memo, {u"ab x", u"x ab", u"ab", u"ab"});
  // Forward within rows 0..1, from column 1 of row 0: the hit on row 1 only.
  memo.Caret(1, 0);
  // Row 0 holds "ab" at column 0, left of the start column 1, so it does not count. The hit on row
  // 1 ends at column 4, exactly the range's end, which is still inside.
  ASSERT_TRUE(Find(u"ab", TO::frDownward, 1, 0, 4, 1));
  EXPECT_EQ(Sel(memo), (TSel{2, 1, 4, 1}));
  // Rows 2 and 3 also hold "ab"; a miss here shows that the search does not run on below the
  // range.
  EXPECT_FALSE(Find(u"ab", TO::frDownward, 1, 0, 4, 1));
  // A hit ending right of the range's end column on its last row stops the search.
  memo.Caret(0, 1);
  EXPECT_FALSE(Find(u"ab", TO::frDownward, 0, 1, 3, 1));
  // Backward: nothing before the range's start column on its first row.
  memo.Caret(4, 1);
  ASSERT_TRUE(Find(u"ab", TO::frUpward, 1, 0, 4, 1));
  EXPECT_EQ(Sel(memo), (TSel{2, 1, 4, 1}));
  // The one "ab" left above is at column 0 of row 0, before the range's start column 1.
  EXPECT_FALSE(Find(u"ab", TO::frUpward, 1, 0, 4, 1));

  // A column block over columns 1..4 of rows 0..2: hits left or right of it are passed over.
  Load(memo, {u"xx ab", u"ab xx ab", u"x ab x"});
  // In column mode the columns 1 and 4 bound each row, not just the first and the last. Row 0 has
  // its hit at 3..5, over the right edge; row 1 has 0..2 and 6..8, both outside; row 2 has 2..4,
  // which fits.
  memo.Column(true);
  memo.Caret(0, 0);
  ASSERT_TRUE(Find(u"ab", TO::frDownward, 1, 0, 4, 2));
  EXPECT_EQ(Sel(memo), (TSel{2, 2, 4, 2}));
  // The caret stands at the row's end, right of the block, so the upward search must first come
  // back to column 4.
  memo.Caret(6, 2);
  ASSERT_TRUE(Find(u"ab", TO::frUpward, 1, 0, 4, 2));
  EXPECT_EQ(Sel(memo), (TSel{2, 2, 4, 2}));
  EXPECT_FALSE(Find(u"ab", TO::frUpward, 1, 0, 4, 2));
  memo.Column(false);
}

TEST_F(FindTest, AHitInAClosedFoldOpensIt) {
  Load(memo, {u"head {", u"  a", u"  needle", u"}", u"after"});
  memo.Node(0, 3, 1);
  // Closes the fold. The assertion after it makes sure that the needle's row really is hidden,
  // since otherwise the test would pass without any fold being opened.
  memo.ToggleNode(0, false, false);
  ASSERT_TRUE(memo.IsLineHidden(2));
  memo.Caret(0, 0);
  ASSERT_TRUE(Find(u"needle", TO::frDownward));
  EXPECT_FALSE(memo.IsLineHidden(2));
  EXPECT_EQ(Sel(memo), (TSel{2, 2, 8, 2}));
  EXPECT_EQ(memo.CurY(), 2);
}

TEST_F(FindTest, SkippingCommentsAndStringsReadsTheLexerStates) {
  // A C-like definition: block and line comments, double-quoted strings.
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  d->CommentStartA = u"/*";
  d->CommentEndA = u"*/";
  d->LineCommentA = u"//";
  d->StringSymbol = u'"';
  d->Escape = u"\\";
  memo.Syntax().FreeSyntaxStyles();
  // The definition is put in its slot before Installed() is called, so that call finds it in
  // place.
  memo.Syntax().Slots().SyntaxStyles = d;
  memo.Syntax().Installed();
  // The first row has "foo" in a string at 5..8 and in a line comment at 14..17. Row 1 is inside a
  // block comment that closes on row 2, so with both skips the first hit is at 3..6 of row 2. That
  // needs the comment state carried over from the row above.
  const struct {
    TQXFindOptions options;
    TSel want;
  } cases[] = {
      {TO::frDownward, {5, 0, 8, 0}},
      {TO::frDownward | TO::frSkipStrings, {14, 0, 17, 0}},
      {TO::frDownward | TO::frSkipComments, {5, 0, 8, 0}},
      {TO::frDownward | TO::frSkipStrings | TO::frSkipComments, {3, 2, 6, 2}},
  };
  for (const auto& c : cases) {
    Load(memo, {u"x = \"foo\"; // foo", u"/* foo", u"*/ foo"});
    memo.Caret(0, 0);
    ASSERT_TRUE(Find(u"foo", c.options));
    EXPECT_EQ(Sel(memo), c.want);
  }
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Installed();
}

// ---- Against a plain search of the joined text ----------------------------------------------------

struct TDoc {
  std::vector<std::u16string> rows;  // "~" marks continuation rows
  std::u16string joined;             // logical lines joined by "\n"
  // Offset in the joined text of each row's first unit. A continuation row starts where the row
  // above ended, a new logical line one unit later: rows "ab", "~c", "d" join to "abc\nd" and
  // start at 0, 2 and 4.
  std::vector<std::int64_t> rowStart;
};

// Folds case for the reference search without changing the text's length, so an offset found in
// the folded text is also valid in the original.
std::u16string FoldForReference(std::u16string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    UChar32 c = 0;
    // U16_NEXT moves the index past the code point it reads, a whole surrogate pair included; that
    // is why the loop has no increment of its own.
    U16_NEXT(s.data(), i, s.size(), c);
    UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A folding that would turn one unit into two or the reverse is dropped, because it would
    // shift every later offset.
    if ((c < 0x10000) != (f < 0x10000)) f = c;
    char16_t buf[2];
    int n = 0;
    U16_APPEND_UNSAFE(buf, n, f);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

TDoc RandomDoc(std::mt19937& rng) {
  // The pieces are chosen to collide often: few letters in both cases, accented letters, and
  // surrogate pairs with and without a case partner.
  static const std::u16string pieces[] = {u"a", u"b", u"A", u"B", u" ", u"\u00E9", u"\u00C9", u"\U0001F600",
                                          u"\U00010400", u"\U00010428", u"_", u"ab"};
  TDoc d;
  const int lines = 1 + static_cast<int>(rng() % 6);
  for (int l = 0; l < lines; ++l) {
    const int rowsInLine = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < rowsInLine; ++k) {
      std::u16string row;
      const int n = static_cast<int>(rng() % 7);
      for (int i = 0; i < n; ++i) row += pieces[rng() % std::size(pieces)];
      if (k > 0 && row.empty()) row = u"a";  // a continuation row holds text
      // The start is taken before the row is appended. The "~" mark goes into the rows but not
      // into the joined text, so offsets do not count it.
      d.rowStart.push_back(static_cast<std::int64_t>(d.joined.size()));
      d.joined += row;
      d.rows.push_back(k > 0 ? u"~" + row : row);
    }
    if (l + 1 < lines) d.joined += u'\n';
  }
  return d;
}

// The end of a row and the start of its continuation give the same offset: with "ab" and "~c",
// both (2,0) and (0,1) are 2. The comparison therefore accepts either way of naming a soft-wrap
// boundary.
std::int64_t Offset(const TDoc& d, int x, int row) { return d.rowStart[static_cast<std::size_t>(row)] + x; }

/** A random code-point-aligned slice of the joined text, at most 6 units. */
std::u16string RandomNeedle(std::mt19937& rng, const std::u16string& text, bool allowBreaks) {
  // An empty text has no position to draw, and the modulo below would divide by zero.
  if (text.empty()) return u"a";
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::size_t a = rng() % text.size();
    std::size_t len = 1 + rng() % 6;
    std::size_t b = std::min(text.size(), a + len);
    // A slice must not begin in the middle of a surrogate pair. One that would end there is
    // lengthened by a unit instead, so a draw of six units can yield seven.
    if (U16_IS_TRAIL(text[a])) continue;
    if (b < text.size() && U16_IS_TRAIL(text[b])) ++b;
    std::u16string s = text.substr(a, b - a);
    // A break is accepted just when the caller allows it, and then inside the slice, with text on
    // both sides of it.
    if (s.find(u'\n') != std::u16string::npos && (!allowBreaks || s.front() == u'\n' || s.back() == u'\n')) continue;
    if (s.find(u'\n') == std::u16string::npos && allowBreaks) continue;
    return s;
  }
  // Used when 20 draws gave nothing suitable. It holds no break, which the caller checks before a
  // query of several lines.
  return u"ab";
}

TEST_F(FindTest, RandomTableAgreesWithAPlainSearchOfTheJoinedText) {
  // The seed is fixed and the values are drawn with plain modulo, so a failing round and query can
  // be reproduced on any standard library.
  std::mt19937 rng(20261216);
  const TLineBreak breaks[] = {TLineBreak::CRLF, TLineBreak::CR, TLineBreak::LF};
  int compared = 0;
  for (int round = 0; round < 150; ++round) {
    const TDoc d = RandomDoc(rng);
    Load(memo, d.rows, breaks[round % 3]);
    for (int q = 0; q < 4; ++q) {
      // Of the four queries per document, the last one spans several lines; the first three stay
      // within one logical line.
      const bool multi = q == 3;
      const bool bCase = (rng() & 1) != 0;
      std::u16string needle = RandomNeedle(rng, d.joined, multi);
      if (multi && needle.find(u'\n') == std::u16string::npos) continue;
      SCOPED_TRACE(testing::Message() << "round " << round << " query " << q);
      const std::u16string hay = bCase ? d.joined : FoldForReference(d.joined);
      const std::u16string pat = bCase ? needle : FoldForReference(needle);
      std::u16string findText = needle;
      // Resuming at i + 2 steps over the CR LF just written; from i + 1 the same LF would be found
      // and replaced again. The search text uses CR LF whatever break the document was loaded
      // with.
      for (std::size_t i = findText.find(u'\n'); i != std::u16string::npos; i = findText.find(u'\n', i + 2))
        findText.replace(i, 1, u"\r\n");
      const TQXFindOptions caseOpt = bCase ? TQXFindOptions(TO::frCase) : TQXFindOptions();
      // Forward from the start: every non-overlapping hit in order.
      memo.Caret(0, 0);
      std::size_t from = 0;
      // The guard caps the hits compared per query, so the loop ends even if the search kept
      // reporting hits.
      for (int guard = 0; guard < 50; ++guard) {
        const std::size_t want = hay.find(pat, from);
        const bool found = Find(findText, caseOpt | TO::frDownward);
        ASSERT_EQ(found, want != std::u16string::npos) << "forward";
        if (!found) break;
        const TSel s = Sel(memo);
        ASSERT_EQ(Offset(d, s.sx, s.sy), static_cast<std::int64_t>(want));
        ASSERT_EQ(Offset(d, s.ex, s.ey), static_cast<std::int64_t>(want + pat.size()));
        from = want + pat.size();
        ++compared;
      }
      // Queries of several lines are compared downward only.
      if (multi) continue;
      // Backward from the end: every hit that ends before the previous one starts.
      const int last = memo.Lines().Count() - 1;
      memo.Caret(memo.Lines().GetLineLength(last), last);
      std::size_t to = hay.size();
      for (int guard = 0; guard < 50; ++guard) {
        // The hit must end at or before "to", so the latest allowed start is "to" minus the
        // pattern's length: with to = 5 and a pattern of 2, rfind starts at 3. The test before it
        // keeps the unsigned subtraction from wrapping when less text is left than the pattern
        // needs.
        const std::size_t want = to < pat.size() ? std::u16string::npos : hay.rfind(pat, to - pat.size());
        const bool found = Find(findText, caseOpt | TO::frUpward);
        ASSERT_EQ(found, want != std::u16string::npos) << "backward";
        if (!found) break;
        const TSel s = Sel(memo);
        ASSERT_EQ(Offset(d, s.sx, s.sy), static_cast<std::int64_t>(want));
        to = want;
        ++compared;
      }
    }
  }
  // Agreement on misses alone would also pass the loop; this demands that more than 300 real hits
  // were compared.
  EXPECT_GT(compared, 300);
}

// ---- FindTextPos ---------------------------------------------------------------------------------

TEST_F(FindTest, FindTextPosUsesTrimmedRowsAndASpaceOnlyWordRule) {
  // The result is an offset into the whole text with breaks counted: "AB" below "zz" is at 2
  // letters + 2 units of CR LF = 4. For the whole-word rule a comma is no boundary, so "x,ab y"
  // gives -1, while the start and end of the text are boundaries.
  const struct {
    std::vector<std::u16string> rows;
    TQXFindOptions options;
    std::int64_t want;
  } cases[] = {
      {{u"x ab y"}, TO::frDownward | TO::frWord, 2},
      {{u"ab"}, TO::frDownward | TO::frWord, 0},
      {{u"xab y"}, TO::frDownward | TO::frWord, -1},
      {{u"x,ab y"}, TO::frDownward | TO::frWord, -1},
      {{u"zz", u"AB"}, TO::frDownward, 4},
      {{u"zz", u"AB"}, TO::frDownward | TO::frCase, -1},
  };
  for (const auto& c : cases) {
    Load(memo, c.rows);
    memo.Caret(0, 0);
    EXPECT_EQ(memo.FindTextPos(u"ab", c.options), c.want) << std::string(QString::fromStdU16String(c.rows[0]).toUtf8());
  }
  Load(memo, {u""});
  // An empty search text gives -1, even in an empty document.
  EXPECT_EQ(memo.FindTextPos(u"", TO::frDownward), -1);
}

// ---- The find bar --------------------------------------------------------------------------------

TEST_F(FindTest, IncrementalSearchWhileTypingAndItsFailureColour) {
  Load(memo, {u"alpha beta", u"gamma beta"});
  TQFindForm& bar = memo.Find().ShowFindForm();
  ASSERT_EQ(memo.Find().FindForm(), &bar);
  bar.txtFind()->setText(QStringLiteral("beta"));  // the text change runs the search
  EXPECT_EQ(Sel(memo), (TSel{6, 0, 10, 0}));
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());
  // One more letter makes the text miss: one beep, the failure colour, and the earlier hit is no
  // longer selected.
  bar.txtFind()->setText(QStringLiteral("betax"));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(bar.EditColor(), colors::RGB(255, 220, 200));
  EXPECT_FALSE(memo.CanCopy());
  // From the cursor: the search starts at the selection's start.
  bar.mStartFromCursor()->setChecked(true);
  // Row 0 also has a "beta", so a hit on row 1 shows that the search began at this selection and
  // not at the top.
  memo.Select(0, 1, 3, 1);
  bar.txtFind()->setText(QStringLiteral("beta"));
  EXPECT_EQ(Sel(memo), (TSel{6, 1, 10, 1}));
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());
  // Whole word from the button.
  bar.mStartFromCursor()->setChecked(false);
  bar.mWord()->setChecked(true);
  // "bet" occurs in the rows just as part of "beta", so with whole words on it is a miss and beeps
  // a second time.
  bar.txtFind()->setText(QStringLiteral("bet"));
  EXPECT_EQ(beeps, 2);
  bar.txtFind()->setText(QStringLiteral(""));
  EXPECT_FALSE(memo.CanCopy());
}

TEST_F(FindTest, NextHitWrapsAroundByTheContinueRules) {
  Load(memo, {u"one x", u"two x", u"three"});
  TQFindForm& bar = memo.Find().ShowFindForm();
  bar.txtFind()->setText(QStringLiteral("x"));
  ASSERT_EQ(Sel(memo), (TSel{4, 0, 5, 0}));
  bool found = false;
  memo.IncrementSearchNext(&bar, true, found);
  ASSERT_TRUE(found);
  ASSERT_EQ(Sel(memo), (TSel{4, 1, 5, 1}));

  // No continue: stays, beeps, colours the edit, keeps the selection.
  memo.SetSearchContinue(false);
  // The row below the current hit has no "x", so this search runs out at the document's end.
  // Unlike a miss while typing, it keeps the selection, and the next step can go on from there.
  memo.IncrementSearchNext(&bar, true, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(bar.EditColor(), colors::RGB(255, 220, 200));
  EXPECT_EQ(Sel(memo), (TSel{4, 1, 5, 1}));

  // Continue without a message: wraps without asking, with the beep when asked for.
  memo.SetSearchContinue(true);
  // This beep marks the wrap itself. The count goes from 1 to 2 although the search succeeds, and
  // the edit gets its normal colour back.
  memo.SetSearchContinueBeep(true);
  memo.IncrementSearchNext(&bar, true, found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Sel(memo), (TSel{4, 0, 5, 0}));
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());

  // Backward from the first hit wraps to the last.
  memo.SetSearchContinueBeep(false);
  memo.IncrementSearchNext(&bar, false, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Sel(memo), (TSel{4, 1, 5, 1}));

  // With a message: No keeps the old selection, beeps and colours.
  memo.SetSearchContinueMessage(u"Continue from the top?");
  // A message turns the silent wrap into a question. The answer is still No, so the step counts as
  // a failure and the hit on row 1 stays selected.
  memo.IncrementSearchNext(&bar, true, found);
  EXPECT_FALSE(found);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], u"Continue from the top?");
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(Sel(memo), (TSel{4, 1, 5, 1}));
  EXPECT_EQ(bar.EditColor(), colors::RGB(255, 220, 200));
  // Yes wraps.
  answer = true;
  memo.IncrementSearchNext(&bar, true, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Sel(memo), (TSel{4, 0, 5, 0}));

  memo.CloseFindForm(&bar);
  EXPECT_FALSE(bar.isVisible());
}

}  // namespace
}  // namespace wexo
