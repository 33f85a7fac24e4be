// The editor's spelling marks on the window thread: the row check through the host's
// OnSpellCheck, what the syntax lets be checked, the rows on screen checked at once by
// UpdateSpellCheck and RecheckSpellMarks, the zigzag, and the word at the caret replaced as one
// undo step.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>

#include "SpellingTestSupport.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

using test::MarkedWords;

// The memo is 20 rows high and its host knows eleven words; a word is misspelt here simply when it
// is missing from that set, so correct English such as "stop" or "line" gets a mark too. A test
// that needs another right word has to add it to the host.
class SpellingTest : public ::testing::Test {
protected:
  // Runs before the first fixture object is built, so the application exists by the time the memo
  // member, a widget, is constructed.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    // What is marked at once must not depend on how loaded the machine is; the slow-dictionary
    // test puts the real budget back.
    FRealBudget = TQXMemoSpelling::WindowCheckBudget;
    // The budget is a static of the class, so this value holds for every editor in the process
    // until TearDown puts the saved one back.
    TQXMemoSpelling::WindowCheckBudget = std::chrono::seconds(10);
    test::useTestFont(memo);
    // The height is counted in cells of the test font, so the font has to be set first; otherwise
    // the number of rows on screen would follow from another font.
    memo.resize(500, 20 * memo.CellSize().H);
    host.Hook(memo);
  }
  // Without this the ten seconds would leak into whatever test runs next in the same process.
  void TearDown() override { TQXMemoSpelling::WindowCheckBudget = FRealBudget; }
  std::chrono::milliseconds FRealBudget{};
  TQXMemo memo;
  test::WordListHost host{{u"the", u"quick", u"brown", u"fox", u"int", u"x", u"a", u"comment", u"string", u"don't", u"typo"}};
};

// Calls the row check directly, without any marks on the rows, to pin down its columns, its
// appending to the list and the two cases where it clears the list instead.
TEST_F(SpellingTest, TheRowCheckAsksTheHostPerWord) {
  test::LoadRows(memo, {u"the qiuck brown fx", u"don't stop"});
  TSpellList list;
  // The start column is 1-based and 18 is the row's full length, so this stretch covers the whole
  // row.
  memo.SpellCheck(0, 1, 18, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (TSpellRec{5, 5, -1, -1})) << "nl, nx: the 1-based start";
  // In the first record length and start are both 5 and could be swapped unnoticed; "fx" has
  // length 2 and starts at column 17, which settles the order of the two fields.
  EXPECT_EQ(list[1], (TSpellRec{2, 17, -1, -1}));
  list.clear();
  // Columns 11 to 18 hold "brown fx", so "qiuck" at columns 5 to 9 lies outside and only "fx" is
  // reported.
  memo.SpellCheck(0, 11, 8, list);
  EXPECT_EQ(list.size(), 1u) << "only the stretch is checked";
  // The list still holds "fx" from the call before; "stop" is not in the host's set and makes it
  // two, while "don't" is known as one word.
  memo.SpellCheck(1, 1, 10, list);
  EXPECT_EQ(list.size(), 2u) << "appended: the stretch's own misspelling";
  host.Allowed = false;
  memo.SpellCheck(0, 1, 18, list);
  EXPECT_TRUE(list.empty()) << "spelling not allowed: the list is cleared";
  host.Allowed = true;
  memo.OnSpellCheck = nullptr;
  // The list is already empty after the call before, so an entry is put in to show that the check
  // really clears it.
  list.push_back({});
  memo.SpellCheck(0, 1, 18, list);
  EXPECT_TRUE(list.empty()) << "no handler: nothing is misspelt";
}

// Two hundred rows against a window of twenty separate the part checked inside the call from the
// part left as a request for the worker.
TEST_F(SpellingTest, UpdateSpellCheckMarksTheRowsOnScreenAtOnce) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < 200; ++i) rows.push_back(i % 2 == 0 ? u"the qiuck fox" : u"brown fox");
  test::LoadRows(memo, rows);
  ASSERT_GT(memo.LastVisibleLine(), 5);
  memo.UpdateSpellCheck();
  for (int row = 0; row <= memo.LastVisibleLine(); ++row)
    EXPECT_EQ(MarkedWords(memo, row), row % 2 == 0 ? std::vector<std::u16string>{u"qiuck"} : std::vector<std::u16string>{}) << row;
  // The rows below are the worker's: nothing here goes through the whole document.
  EXPECT_TRUE(MarkedWords(memo, 150).empty());
  // The call leaves a request for a pass over all rows, which the worker would take up later.
  EXPECT_EQ(memo.Spelling().PendingSweep(), TSpellSweep::All);
  // The rows hold only four different words: the, qiuck, fox and brown. Asking per row instead of
  // per word would give far more questions on this screen.
  EXPECT_LE(host.Asked.load(), 4) << "a cache of answers: each word asked once";
  // Not allowed: the marks on screen go at once.
  host.Allowed = false;
  // The same call that sets marks also removes them, so switching the check off needs no separate
  // clearing.
  memo.UpdateSpellCheck();
  EXPECT_TRUE(MarkedWords(memo, 0).empty());
}

// Puts the window's real time budget against a dictionary too slow for it, to show where the
// window stops and how it hands over the rows it did not reach.
TEST_F(SpellingTest, ASlowDictionaryLeavesTheRestOfTheScreenToTheWorker) {
  std::vector<std::u16string> rows;
  // The added letter gives 26 different misspelt words before they repeat, more than the window
  // has rows, so cached answers cannot make the screen cheap to check.
  for (int i = 0; i < 200; ++i) rows.push_back(u"qiuck" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" fox");
  test::LoadRows(memo, rows);
  const int last = memo.LastVisibleLine();
  ASSERT_GT(last, 10);
  // The real budget returns only now because SetUp replaced it by ten seconds, within which the
  // slow answers for one screen would all fit.
  TQXMemoSpelling::WindowCheckBudget = FRealBudget;
  host.DelayUs = 2000;  // every word new, each answer 2 ms: more than the window's budget for a screen
  memo.UpdateSpellCheck();
  host.DelayUs = 0;
  EXPECT_EQ(MarkedWords(memo, 0).size(), 1u) << "the first row is checked at once";
  EXPECT_TRUE(MarkedWords(memo, last).empty());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(last).SpellCheck()) << "flagged: the worker checks it first";
  EXPECT_FALSE(memo.Lines().GetLineAttribute(last + 5).SpellCheck()) << "off screen: the worker's pass over every row";
}

// Loads the shipped C++ definition and checks that words are looked up by what the lexer says
// about their place in the row.
TEST_F(SpellingTest, WithASyntaxOnlyCommentsAndStringsAreChecked) {
  // The order matters: the old styles are freed, the loader fills the memo's own slots from
  // outside, and only then is the memo told through Installed that a definition is there.
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok());
  memo.Syntax().Installed();
  test::LoadRows(memo, {u"int qiuckvar = 1; // a comment wiht typo", u"const char* s = \"a strng\";", u"/* mulit",
                        u"line commnet */ int y;"});
  memo.UpdateSpellCheck();
  // "qiuckvar" is unknown to the host as well, so it would appear here if code were checked. The
  // words "a", "comment" and "typo" are in the set and leave "wiht" alone.
  EXPECT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"wiht"}) << "code is not checked, the comment is";
  // "const" and "char" are unknown too and stay unmarked, as they stand outside the quotes.
  EXPECT_EQ(MarkedWords(memo, 1), std::vector<std::u16string>{u"strng"});
  EXPECT_EQ(MarkedWords(memo, 2), std::vector<std::u16string>{u"mulit"});
  // "line" is marked only because the host's set lacks it. The row itself has no comment opening,
  // so the check has to know the lexer state carried over from the row before; "y" after the
  // closing stays unmarked.
  EXPECT_EQ(MarkedWords(memo, 3), (std::vector<std::u16string>{u"line", u"commnet"})) << "a comment over rows";
}

// The row check after a word was added, called without naming the word: each marked word on screen
// is asked again, and the rows below are left for the worker.
TEST_F(SpellingTest, AnAddedWordLosesItsMarksOnScreenAtOnce) {
  std::vector<std::u16string> rows(300, u"the wexo fox");
  test::LoadRows(memo, rows);
  memo.UpdateSpellCheck();
  ASSERT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"wexo"});
  {
    // A row off screen holds marks from an earlier check.
    const TQXCustomMemo::HaltScope halt(memo);
    // Length 4 at column 5 is "wexo". The mark is written by hand because UpdateSpellCheck set
    // marks on screen only, and the worker is halted so that nobody else touches the row's
    // attribute meanwhile.
    memo.Lines().GetMutableLineAttribute(250)->SpellList = {TSpellRec{4, 5, -1, -1}};
  }
  // UpdateSpellCheck left a request for all rows; it is taken away here so that the request seen
  // at the end can only come from RecheckSpellMarks.
  static_cast<void>(memo.Spelling().TakeSweepRequest());
  host.Add(u"wexo");
  // The host's counter runs on through the whole test, so later figures are differences from this
  // point.
  const int asked = host.Asked.load();
  memo.RecheckSpellMarks();
  EXPECT_TRUE(MarkedWords(memo, 0).empty());
  EXPECT_EQ(host.Asked.load() - asked, 1) << "only the marked words are asked again, each once";
  EXPECT_EQ(MarkedWords(memo, 250), std::vector<std::u16string>{u"wexo"}) << "off screen: the worker's";
  EXPECT_EQ(memo.Spelling().PendingSweep(), TSpellSweep::Marked);
}

// Naming the added word narrows the recheck: only marks that contain it, whatever their case, are
// put to the host again. The other marks stay without a question.
TEST_F(SpellingTest, AKnownAddedWordAsksOnlyTheMarksThatHoldIt) {
  test::LoadRows(memo, {u"the wexo fox", u"Wexo wexa WEXO fox", u"the qiuck rwexor"});
  memo.UpdateSpellCheck();
  ASSERT_EQ(MarkedWords(memo, 1), (std::vector<std::u16string>{u"Wexo", u"wexa", u"WEXO"}));
  static_cast<void>(memo.Spelling().TakeSweepRequest());
  // The host compares exactly, so the two spellings are added one by one and "WEXO" remains
  // misspelt although it is asked again.
  host.Add(u"wexo");
  host.Add(u"Wexo");
  const int asked = host.Asked.load();
  memo.RecheckSpellMarks(u"wexo");
  EXPECT_TRUE(MarkedWords(memo, 0).empty());
  EXPECT_EQ(MarkedWords(memo, 1), (std::vector<std::u16string>{u"wexa", u"WEXO"})) << "this host takes no other case";
  EXPECT_EQ(MarkedWords(memo, 2), (std::vector<std::u16string>{u"qiuck", u"rwexor"}));
  // The order follows the rows. "rwexor" is asked because it contains "wexo", and stays marked
  // since the host does not know it; "wexa" differs in its last letter.
  EXPECT_EQ(host.AskedSince(asked), (std::vector<std::u16string>{u"wexo", u"Wexo", u"WEXO", u"rwexor"})) << "not wexa or qiuck";
  // The worker takes the word with its request.
  EXPECT_EQ(memo.Spelling().PendingSweep(), TSpellSweep::Marked);
  // Taking the words empties the store, so a word is handed over once; the second take below comes
  // back empty.
  const TSpellAddedWords taken = memo.Spelling().TakeAddedWords();
  EXPECT_FALSE(taken.Unknown);
  EXPECT_EQ(taken.Words, std::vector<std::u16string>{u"wexo"});
  EXPECT_TRUE(memo.Spelling().TakeAddedWords().Empty());
}

// Tests the filter behind the narrowed recheck on its own, without an editor.
TEST(SpellAddedWords, WhichMarksAWordConcerns) {
  TSpellAddedWords added;
  EXPECT_FALSE(added.Concerns(u"anything")) << "nothing added";
  added.Add(u"Can't");
  added.Add(u"wexo");
  // Folds to the same word as the line before, so the list holds "can't" and "wexo" only.
  added.Add(u"WEXO");
  EXPECT_EQ(added.Words.size(), 2u) << "case-folded, each once";
  struct Case {
    std::u16string mark;
    bool concerns;
  };
  // A mark is concerned when it contains an added word, after folding case and treating the
  // typographic apostrophe like the ASCII one. "wex" is shorter than the word and "cant" lacks the
  // apostrophe, so neither matches.
  for (const Case& c : std::vector<Case>{{u"wexo", true},
                                         {u"WEXO", true},
                                         {u"wexos", true},
                                         {u"pre-wexo", true},
                                         {u"can\u2019t", true},
                                         {u"CAN’T", true},
                                         {u"wex", false},
                                         {u"cant", false}})
    EXPECT_EQ(added.Concerns(c.mark), c.concerns) << QString::fromStdU16String(c.mark).toStdString();
  TSpellAddedWords unknown;
  // An empty word stands for an unknown one: nothing can be ruled out, so every mark is concerned.
  unknown.Add(u"");
  EXPECT_TRUE(unknown.Unknown);
  EXPECT_TRUE(unknown.Concerns(u"anything"));
  // Merging carries the unknown state over. "x" contains neither "can't" nor "wexo", so only that
  // state can make it concerned.
  added.Merge(unknown);
  EXPECT_TRUE(added.Concerns(u"x"));
}

TEST_F(SpellingTest, ZoomKeepsTheMarks) {
  test::LoadRows(memo, {u"the qiuck fox"});
  memo.UpdateSpellCheck();
  ASSERT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"qiuck"});
  // The cell size changes here, while the records hold only a start column and a length.
  memo.acnIncreaseFontSize(false);
  EXPECT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"qiuck"}) << "marks hold columns, not pixels";
}

// Covers reading and replacing the word round a column, including positions where there is none.
TEST_F(SpellingTest, TheWordAtTheCaretIsReplacedAsOneUndoStep) {
  test::LoadRows(memo, {u"a qiuck, brown fox"});
  // Column 4 lies inside "qiuck", which spans columns 2 to 6 counted from 0.
  memo.SetTextCursor(4, 0, true);
  EXPECT_EQ(memo.SpellWordAtCursor(false), u"qiuck");
  // Reading the word with false leaves nothing selected that could be copied.
  EXPECT_FALSE(memo.CanCopy());
  EXPECT_EQ(memo.SpellWordAt(8, 0, false), u"") << "on the comma's space";
  memo.SpellReplaceWordAtCursor(u"quick");
  EXPECT_EQ(memo.Lines().GetLineString(0), u"a quick, brown fox");
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineString(0), u"a qiuck, brown fox");
  EXPECT_FALSE(memo.CanUndo()) << "one step";
  // Column 1 is the space after "a"; a word that ends right before the caret does not count.
  memo.SetTextCursor(1, 0, true);
  memo.SpellReplaceWordAtCursor(u"x");
  EXPECT_EQ(memo.Lines().GetLineString(0), u"a qiuck, brown fox") << "no word at the caret: nothing changes";
}

TEST_F(SpellingTest, TheZigzagRunsUnderTheWord) {
  // There is one point for each pixel column, both ends included, so 10 to 15 gives six points.
  // The height repeats over four columns as base, one up, base, one down.
  EXPECT_EQ(TQXMemoSpelling::Zigzag(10, 15, 20),
            (std::vector<platform::TPoint>{{10, 20}, {11, 19}, {12, 20}, {13, 21}, {14, 20}, {15, 19}}));
  // A mark of no width yields no points, so there is no line to draw.
  EXPECT_TRUE(TQXMemoSpelling::Zigzag(5, 5, 0).empty());
  test::LoadRows(memo, {u"the qiuck fox"});
  memo.UpdateSpellCheck();
  for (const int width : {1, 2}) {
    memo.SetSpellLineWidth(width);
    memo.SetSpellLineColor(colors::RGB(255, 0, 0));
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      platform::qt::TCanvas canvas(&image);
      // The band ends at 20 and the line's base lies two pixels above its lower edge, hence the 18
      // in the checks below.
      memo.DrawSpellErrors(canvas, 0, {0, 0, 400, 20});
    }
    const int cell = memo.CellSize().W;
    const auto red = [&](int x, int y) { return image.pixelColor(x, y) == QColor(255, 0, 0); };
    // "qiuck" spans columns 4 to 9; the line runs at y 18 with the pattern 18, 17, 18, 19.
    EXPECT_TRUE(red(4 * cell, 18)) << width;
    EXPECT_TRUE(red(4 * cell + 1, 17)) << width;
    EXPECT_TRUE(red(4 * cell + 3, 19)) << width;
    EXPECT_FALSE(red(2 * cell, 18)) << "not under \"the\"";
    EXPECT_FALSE(red(11 * cell, 18)) << "not under \"fox\"";
    // At offset 2 the pattern is back at its base; the red pixels in that one column of the image
    // show the pen's thickness.
    int reddest = 0;
    for (int y = 0; y < 40; ++y)
      if (red(4 * cell + 2, y)) ++reddest;
    EXPECT_GE(reddest, width) << "the pen's width";
  }
}

TEST_F(SpellingTest, AllMarksOfARowDrawTheSamePixelsAsAPolylinePerMark) {
  // Marks cut by the band's edges, touching marks and one running past the row's end: the one
  // call per row puts every pixel where one polyline per mark put it.
  test::LoadRows(memo, {u"qiuck brwn fxo jumpz ovr teh lazzy dgo qiuck brwn fxo jumpz ovr teh"});
  memo.UpdateSpellCheck();
  ASSERT_GE(memo.Lines().GetLineAttribute(0).SpellList.size(), 10U);
  const int cell = memo.CellSize().W;
  memo.SetSpellLineWidth(1);
  memo.SetSpellLineColor(colors::RGB(200, 0, 30));
  // A band is the pixel strip of the row to draw into; column 1 of the text starts at its left
  // edge.
  struct Case {
    int BandLeft, BandRight;
  };
  // In the last band, nine cells wide, "qiuck" fits whole, "brwn" on cells 6 to 9 is cut at the
  // right edge, and "fxo" starts at cell 11 and is left out.
  for (const Case c : {Case{0, 500}, Case{3 * cell + 2, 40 * cell - 3}, Case{7, 7 + 9 * cell}}) {
    const platform::TRect band{c.BandLeft, 0, c.BandRight, 20};
    QImage drawn(520, 30, QImage::Format_RGB32), expected(520, 30, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    expected.fill(Qt::white);
    {
      platform::qt::TCanvas canvas(&drawn);
      memo.DrawSpellErrors(canvas, 0, band);
    }
    {
      // The inner blocks end the canvas and the painter, so both images are finished before they
      // are compared.
      QPainter painter(&expected);
      QPen pen(QColor(200, 0, 30), 0);
      // Cap and join decide which pixels the ends and corners cover, so they are part of the
      // expected picture just as the colour is.
      pen.setCapStyle(Qt::SquareCap);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(pen);
      for (const TSpellRec& mark : memo.Lines().GetLineAttribute(0).SpellList) {
        const int left = std::max(band.Left, band.Left + (mark.nx - 1) * cell);
        const int right = std::min(band.Right, band.Left + (mark.nx - 1 + mark.nl) * cell);
        // Marks wholly outside the band are skipped before their points are made; a mark that
        // merely touches an edge still goes on.
        if (right < band.Left || left > band.Right) continue;
        QPolygon polygon;
        for (const platform::TPoint& p : TQXMemoSpelling::Zigzag(left, right, band.Bottom - 2)) polygon << QPoint(p.X, p.Y);
        if (polygon.size() >= 2) painter.drawPolyline(polygon);
      }
    }
    EXPECT_EQ(drawn, expected) << "band " << c.BandLeft << " to " << c.BandRight;
  }
}

}  // namespace
}  // namespace wexo
