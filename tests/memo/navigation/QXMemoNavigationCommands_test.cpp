// The editor's navigation and selection commands over small documents: the caret and the
// selection before and after each command, and the macro step it records; then the selections
// with logic of their own (word, sentence, paragraph, brackets, tags), go to line over wrap rows,
// changed rows past folds, scrolling by pages and lines, and the path named at the caret.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXMemoMatching.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// Turns UTF-16 text into a UTF-8 std::string, so that a failed comparison prints readable text.
// The view is copied first because QString::fromStdU16String takes a std::u16string.
std::string NavUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

// One step as the macro recorder reports it: the command and its number. The defaulted comparison
// lets a test compare a whole vector of steps, so the order and the count are checked along with
// the values.
struct NavStep {
  TMacroCmd Cmd;
  int Nr;
  friend bool operator==(const NavStep&, const NavStep&) = default;
};
// GoogleTest finds this operator through the namespace of NavStep and uses it to print steps in a
// failure message. The command appears as its integer value.
std::ostream& operator<<(std::ostream& os, const NavStep& s) {
  return os << "(" << static_cast<int>(s.Cmd) << ", " << s.Nr << ")";
}

/** The editor with its word wrap flag reachable, so that a test can lay out wrap rows itself. */
class NavMemo : public TQXMemo {
public:
  // Writes the flag directly and does nothing else, so rows that a test has put into the store by
  // hand stay cut where the test cut them.
  void SetWordwrapField(bool value) { FWordWrap = value; }
};

// GoogleTest builds a new fixture for each test, so the memo and the step list start fresh every
// time. Within one test they are shared by all the cases of a table, which is why the loops reload
// the text and put modes back.
class NavigationTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetKeepTrailing(true);
    // The height of a row depends on the font, so it is read after the test font is set. The
    // widget then gets the height of kRows rows plus the frame at the top and the bottom.
    const int h = memo.CellSize().H;
    memo.resize(400, kRows * h + memo.frameWidth() * 2);
    // Qt holds back the resize event of a hidden widget until it is shown, and many of these tests
    // never show the memo. The viewport is therefore given its size by hand, or the page commands
    // would work with a stale height.
    memo.viewport()->resize(400 - memo.frameWidth() * 2, kRows * h);
    // Collects the steps in the order they arrive. The text value is not stored but must be empty,
    // so a command that records text with its step fails here, whichever test runs it.
    memo.MacroHolder().SetStepListener(
        [this](TMacroCmd cmd, int nr, std::u16string_view value) {
          steps.push_back({cmd, nr});
          EXPECT_TRUE(value.empty());
        });
  }
  // Puts the memo into a known state: text first, then the view at the top, then the caret, which
  // needs the rows to exist. The steps are cleared last, so whatever loading or placing the caret
  // recorded does not count for the command under test. Calling it again in one test also drops
  // the steps of the part before.
  void Load(std::u16string_view text, int x = 0, int y = 0) {
    memo.SetText(text);
    memo.SetTopLine(0);
    memo.SetTextCursor(x, y, true);
    steps.clear();
  }
  // The selection as text, with rows joined by CR LF, as the expected strings below have it.
  [[nodiscard]] std::u16string Selected() const { return memo.GetSelectionText(); }

  static constexpr int kRows = 10;
  NavMemo memo;
  std::vector<NavStep> steps;
};

// ---- The caret and selection moves with their macro steps -------------------------------------

TEST_F(NavigationTest, EachMoveLandsWhereItShouldAndRecordsItsStep) {
  using C = TMacroCmd;
  // Carets are given as column and row, both counted from 0. Run gets the plain TQXMemo, and Steps
  // lists exactly what the command may record, where an empty list means that nothing is recorded.
  struct Case {
    const char* What;
    std::u16string Text;
    int X, Y;  // the caret before
    std::function<void(TQXMemo&)> Run;
    int ToX, ToY;
    std::u16string Selection;
    std::vector<NavStep> Steps;
  };
  // Two rows of three characters. From column 1 of the first row to column 1 of the second, the
  // selection is "bc", the row break and "d".
  const std::u16string two = u"abc\r\ndef";
  // Some rows show rules that are easy to miss. acnGotoLine counts lines from 1 but columns from
  // 0, so (2, 2) lands on column 2 of row 1. "Select all above" records two steps: from (2, 1) the
  // caret goes to the row start, then selects to the document start, which leaves "de" out. The
  // block moves record a caret move with the number 1, where the other commands record 0. A block
  // select down from column 1 to column 1 has no width, so its text is empty.
  const Case cases[] = {
      {"document beginning", two, 2, 1, [](TQXMemo& m) { m.acnDocumentBeginning(); }, 0, 0, u"", {{C::cmdGoDocHome, 0}}},
      {"document end", two, 1, 0, [](TQXMemo& m) { m.acnDocumentEnd(); }, 3, 1, u"", {{C::cmdGoDocEnd, 0}}},
      {"home", u"abc def", 4, 0, [](TQXMemo& m) { m.acnHome(); }, 0, 0, u"", {{C::cmdGoHome, 0}}},
      {"end", u"abc def", 1, 0, [](TQXMemo& m) { m.acnEnd(); }, 7, 0, u"", {{C::cmdGoEnd, 0}}},
      {"next word", u"alpha beta", 0, 0, [](TQXMemo& m) { m.acnNextWord(false, false); }, 5, 0, u"",
       {{C::cmdGoWordNext, 0}}},
      {"next word, beginnings only", u"alpha beta", 0, 0, [](TQXMemo& m) { m.acnNextWord(false, true); }, 6, 0, u"",
       {{C::cmdGoWordNext, 0}}},
      {"previous word", u"alpha beta", 10, 0, [](TQXMemo& m) { m.acnPreviousWord(false, false); }, 6, 0, u"",
       {{C::cmdGoWordPrevious, 0}}},
      {"select left", two, 2, 0, [](TQXMemo& m) { m.acnSelectLeft(); }, 1, 0, u"b", {{C::cmdSelectLeft, 0}}},
      {"select right", two, 1, 0, [](TQXMemo& m) { m.acnSelectRight(); }, 2, 0, u"b", {{C::cmdSelectRight, 0}}},
      {"select up", two, 1, 1, [](TQXMemo& m) { m.acnSelectUp(); }, 1, 0, u"bc\r\nd", {{C::cmdSelectUp, 0}}},
      {"select down", two, 1, 0, [](TQXMemo& m) { m.acnSelectDown(); }, 1, 1, u"bc\r\nd", {{C::cmdSelectDn, 0}}},
      {"select down on the last row: to its end", two, 1, 1, [](TQXMemo& m) { m.acnSelectDown(); }, 3, 1, u"ef",
       {{C::cmdSelectDn, 0}}},
      {"select next word", u"alpha beta", 6, 0, [](TQXMemo& m) { m.acnSelectNextWord(false, false, false); }, 10, 0,
       u"beta", {{C::cmdSelectWordRight, 0}}},
      {"select previous word", u"alpha beta", 5, 0, [](TQXMemo& m) { m.acnSelectPreviousWord(false, false); }, 0, 0,
       u"alpha", {{C::cmdSelectWordLeft, 0}}},
      {"select to the document start", two, 1, 1, [](TQXMemo& m) { m.acnSelectHome(); }, 0, 0, u"abc\r\nd",
       {{C::cmdSelectHome, 0}}},
      {"select to the document end", two, 1, 0, [](TQXMemo& m) { m.acnSelectEnd(); }, 3, 1, u"bc\r\ndef",
       {{C::cmdSelectEnd, 0}}},
      {"select to the line start", two, 2, 1, [](TQXMemo& m) { m.acnSelectToBOL(); }, 0, 1, u"de",
       {{C::cmdSelectLineHome, 0}}},
      {"select to the line end", two, 1, 1, [](TQXMemo& m) { m.acnSelectToEOL(); }, 3, 1, u"ef",
       {{C::cmdSelectLineEnd, 0}}},
      {"select to the screen row start", two, 2, 1, [](TQXMemo& m) { m.acnSelectToBeginOfScreenLine(); }, 0, 1, u"de",
       {{C::cmdSelectScreenLineHome, 0}}},
      {"select to the screen row end", two, 1, 1, [](TQXMemo& m) { m.acnSelectToEndOfScreenLine(); }, 3, 1, u"ef",
       {{C::cmdSelectScreenLineEnd, 0}}},
      {"select all above", two, 2, 1, [](TQXMemo& m) { m.acnSelectAllAboveCurrent(); }, 0, 0, u"abc\r\n",
       {{C::cmdGoHome, 0}, {C::cmdSelectHome, 0}}},
      {"select all below", two, 1, 0, [](TQXMemo& m) { m.acnSelectAllBelowCurrent(); }, 3, 1, u"\r\ndef",
       {{C::cmdGoEnd, 0}, {C::cmdSelectEnd, 0}}},
      {"select all below on the last row: nothing", two, 1, 1, [](TQXMemo& m) { m.acnSelectAllBelowCurrent(); }, 1, 1,
       u"", {}},
      {"select the caret's line", two, 1, 0, [](TQXMemo& m) { m.AcnSelectCurrentLine(); }, 0, 1, u"abc\r\n", {}},
      {"select the last line: no break after it", two, 1, 1, [](TQXMemo& m) { m.AcnSelectCurrentLine(); }, 3, 1,
       u"def", {}},
      {"block select right", two, 0, 0, [](TQXMemo& m) { m.acnBlockSelectRight(); }, 1, 0, u"a",
       {{C::cmdCaretMoveX, 1}}},
      {"block select down", two, 1, 0, [](TQXMemo& m) { m.acnBlockSelectDown(); }, 1, 1, u"",
       {{C::cmdCaretMoveY, 1}}},
      {"go to line", two, 0, 0, [](TQXMemo& m) { m.acnGotoLine(2, 2, false); }, 2, 1, u"", {{C::cmdGoLine, 0}}},
      {"go to line 0: the first", two, 2, 1, [](TQXMemo& m) { m.acnGotoLine(0, 0, false); }, 0, 0, u"",
       {{C::cmdGoLine, 0}}},
      {"go to a line past the end: the last", two, 0, 0, [](TQXMemo& m) { m.acnGotoLine(99, 1, false); }, 1, 1, u"",
       {{C::cmdGoLine, 0}}},
      {"go to line, extending", two, 1, 0, [](TQXMemo& m) { m.acnGotoLine(2, 1, true); }, 1, 1, u"bc\r\nd",
       {{C::cmdGoLine, 0}}},
      {"go to line: a column past the end stops there", two, 0, 0, [](TQXMemo& m) { m.acnGotoLine(1, 50, false); }, 3,
       0, u"", {{C::cmdGoLine, 0}}},
  };
  for (const Case& c : cases) {
    Load(c.Text, c.X, c.Y);
    // Recording is on only around the command itself, so the step list holds nothing from Load or
    // from the checks after it.
    memo.SetRecordMacro(true);
    c.Run(memo);
    memo.SetRecordMacro(false);
    EXPECT_EQ(memo.CurX(), c.ToX) << c.What;
    EXPECT_EQ(memo.CurY(), c.ToY) << c.What;
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
    EXPECT_EQ(steps, c.Steps) << c.What;
    // The block select cases leave column mode on. It is switched off here so that the following
    // case does not start in it.
    if (memo.ColumnMode()) memo.SetColumnMode(false);
  }
}

// The listener is installed by SetUp for this test as well, so an empty list shows that the
// commands hold their steps back while recording is off, and not that nobody was listening.
TEST_F(NavigationTest, NothingIsRecordedWhileNoMacroIsRecorded) {
  Load(u"abc\r\ndef");
  memo.acnDocumentEnd();
  memo.acnSelectPageUp();
  memo.acnGotoLine(1, 0, false);
  EXPECT_TRUE(steps.empty());
}

TEST_F(NavigationTest, SelectionPageMovesRecordTheirSteps) {
  std::u16string text;
  // Forty numbered rows are several times the ten that fit the viewport, so a page down has room
  // to move.
  for (int i = 0; i < 40; ++i) text += u"row " + QString::number(i).toStdU16String() + u"\r\n";
  Load(text, 0, 0);
  memo.SetRecordMacro(true);
  memo.acnSelectPageDown();
  EXPECT_GT(memo.CurY(), 0);
  EXPECT_TRUE(memo.CanCopy());
  // The length of a page depends on the viewport and the font, so the row reached is remembered
  // and compared with, instead of a fixed number.
  const int down = memo.CurY();
  memo.acnSelectPageUp();
  EXPECT_LT(memo.CurY(), down);
  memo.SetRecordMacro(false);
  EXPECT_EQ(steps, (std::vector<NavStep>{{TMacroCmd::cmdSelectPageDn, 0}, {TMacroCmd::cmdSelectPageUp, 0}}));

  // The keys record the same steps; plain page keys record none of them.
  memo.SetProcessShortcuts(true);
  // The caret goes back to the top so that Shift+PageDown has rows below it again. The steps of
  // the first half are cleared before recording starts, or they would be counted twice.
  memo.SetTextCursor(0, 0, true);
  steps.clear();
  memo.SetRecordMacro(true);
  QTest::keyClick(&memo, Qt::Key_PageDown, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_PageUp, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_PageDown);
  memo.SetRecordMacro(false);
  EXPECT_EQ(steps, (std::vector<NavStep>{{TMacroCmd::cmdSelectPageDn, 0}, {TMacroCmd::cmdSelectPageUp, 0}}));
}

// ColumnModeRelease tells the two kinds of column mode apart. It is true when a block select
// command switched the mode on, and then a plain move ends the mode and clears the flag. When
// SetColumnMode switched it on beforehand, a block select leaves the flag false, and a plain move
// such as acnEnd keeps the mode.
TEST_F(NavigationTest, AGestureColumnModeEndsWithTheNextPlainMove) {
  Load(u"abc\r\ndef");
  memo.acnBlockSelectRight();
  ASSERT_TRUE(memo.ColumnMode());
  EXPECT_TRUE(memo.ColumnModeRelease());
  memo.acnBlockSelectDown();
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_TRUE(memo.ColumnMode()) << "the gesture goes on";
  memo.acnHome();
  EXPECT_FALSE(memo.ColumnMode());
  EXPECT_FALSE(memo.ColumnModeRelease());

  // A column mode the user switched on stays.
  memo.SetColumnMode(true);
  memo.acnBlockSelectRight();
  EXPECT_FALSE(memo.ColumnModeRelease());
  memo.acnEnd();
  EXPECT_TRUE(memo.ColumnMode());
  memo.SetColumnMode(false);
}

// ---- Word, sentence and paragraph -------------------------------------------------------------

TEST_F(NavigationTest, TheWordUnderTheCaret) {
  struct Case {
    const char* What;
    std::u16string Text;
    int X;
    std::u16string Selection;
    int ToX;
  };
  // The caret normally ends behind the selected word, but for a single blank or tab it stays in
  // front of it, at 3 in "foo bar". Columns count UTF-16 units: in the last case the emoji takes
  // columns 3 and 4, so the word runs from 2 to 6 and the caret lands on 6, not 5.
  const Case cases[] = {
      {"inside a word", u"foo bar", 5, u"bar", 7},
      {"at a word's start", u"foo bar", 4, u"bar", 7},
      {"a space under the caret selects that space", u"foo bar", 3, u" ", 3},
      {"a tab likewise", u"foo\tbar", 3, u"\t", 3},
      {"at the row's end: nothing", u"foo bar", 7, u"", 7},
      {"a character outside the BMP stays whole", u"x a\U0001F600b y", 3, u"a\U0001F600b", 6},
  };
  for (const Case& c : cases) {
    Load(c.Text, c.X, 0);
    memo.AcnSelectCurrentWord();
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
    EXPECT_EQ(memo.CurX(), c.ToX) << c.What;
  }
}

TEST_F(NavigationTest, Sentences) {
  // "One. Two three." : the second sentence starts at 5, the row ends at 15.
  Load(u"One. Two three.", 6, 0);
  // Recording stays on for the first three parts. Each Load empties the step list, so the check
  // after them sees the step of the last command alone.
  memo.SetRecordMacro(true);
  memo.acnSelectSentence();
  EXPECT_EQ(NavUtf8(Selected()), "Two three.") << "the blank after the full stop is skipped";
  EXPECT_EQ(memo.CurX(), 15);

  // Column 9 is the "t" of "three". Selecting back takes columns 5 to 9 including the blank, and
  // selecting forward from the same place takes 9 to 15, so the two halves meet without gap or
  // overlap.
  Load(u"One. Two three.", 9, 0);
  memo.acnSelectSentenceHome();
  EXPECT_EQ(NavUtf8(Selected()), "Two ");
  EXPECT_EQ(memo.CurX(), 5);

  Load(u"One. Two three.", 9, 0);
  memo.acnSelectSentenceEnd();
  EXPECT_EQ(NavUtf8(Selected()), "three.");
  EXPECT_EQ(memo.CurX(), 15);
  memo.SetRecordMacro(false);
  EXPECT_EQ(steps, (std::vector<NavStep>{{TMacroCmd::cmdSelectSentenceEnd, 0}}));

  // Across rows, up to the empty row that ends a paragraph.
  Load(u"First one. Second\r\nrow goes on\r\n\r\nNext.", 3, 1);
  // The caret is on row 1, but the sentence begins on row 0 at column 11, behind "First one. ". No
  // full stop closes it, so the empty row 2 does.
  memo.acnSelectSentence();
  EXPECT_EQ(NavUtf8(Selected()), "Second\r\nrow goes on");

  // An exclamation mark and a question mark end sentences as well.
  Load(u"Stop! Why? Go", 12, 0);
  // Column 12 lies between "G" and "o". The sentence starts behind the question mark at 9 and the
  // blank at 10, and the end of the text closes it at 13.
  memo.acnSelectSentence();
  EXPECT_EQ(NavUtf8(Selected()), "Go");
}

// A paragraph runs between blank rows or the ends of the text. The selection stops at the end of
// its last row, so the break after it is left out and the caret stands at (1, 1) for "a", "b".
TEST_F(NavigationTest, Paragraphs) {
  Load(u"a\r\nb\r\n\r\nc", 0, 0);
  memo.SetRecordMacro(true);
  memo.acnSelectParagraph();
  memo.SetRecordMacro(false);
  EXPECT_EQ(NavUtf8(Selected()), "a\r\nb");
  EXPECT_EQ(memo.CurX(), 1);
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(steps, (std::vector<NavStep>{{TMacroCmd::cmdSelectParagraph, 0}}));

  Load(u"a\r\n  \t\r\nc\r\nd", 0, 3);
  memo.acnSelectParagraph();
  EXPECT_EQ(NavUtf8(Selected()), "c\r\nd") << "a row of blanks separates paragraphs";

  Load(u"a\r\n  \r\nc", 1, 1);
  // The caret is on the blank row itself, which belongs to neither neighbour. CanCopy serves here
  // as the test for whether there is a selection.
  memo.acnSelectParagraph();
  EXPECT_FALSE(memo.CanCopy()) << "nothing on a blank row";
}

// ---- Brackets and tags --------------------------------------------------------------------------

TEST_F(NavigationTest, TheTextInsideBrackets) {
  struct Case {
    const char* What;
    std::u16string Text;
    int X, Y;
    bool Include;
    std::u16string Selection;
  };
  // In "f(a(b)c)" the outer brackets are at 1 and 7, the inner ones at 3 and 5. Caret 4 is inside
  // the inner pair, while 3, just before its opening bracket, and 6, just after its closing one,
  // belong to the outer pair. When a bracket has no partner nothing is selected, rather than the
  // text up to the document's end.
  const Case cases[] = {
      {"the inner pair", u"f(a(b)c)", 4, 0, false, u"b"},
      {"the inner pair with its brackets", u"f(a(b)c)", 4, 0, true, u"(b)"},
      {"nested pairs are counted", u"f(a(b)c)", 3, 0, false, u"a(b)c"},
      {"after the inner pair", u"f(a(b)c)", 6, 0, false, u"a(b)c"},
      {"different kinds", u"x = [1, {a: 2}, 3]", 9, 0, false, u"a: 2"},
      {"a string", u"say \"hi there\" now", 7, 0, false, u"hi there"},
      {"a string with its quotes", u"say \"hi there\" now", 7, 0, true, u"\"hi there\""},
      {"over rows", u"call(\r\n  one,\r\n  two)", 2, 1, false, u"\r\n  one,\r\n  two"},
      {"no pair around the caret: nothing", u"a (b) c", 6, 0, false, u""},
      {"an unclosed bracket: nothing", u"a (b c", 4, 0, false, u""},
  };
  for (const Case& c : cases) {
    Load(c.Text, c.X, c.Y);
    memo.AcnSelectBraceEnclosed(c.Include);
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
  }
}

TEST_F(NavigationTest, WithASyntaxBracketsInStringsDoNotCount) {
  // A C-like definition: double-quoted strings with backslash escapes.
  auto definition = std::make_shared<TQXCustomMemoStyles>();
  definition->SyntaxName = u"Test";
  definition->StringSymbol = u'"';
  definition->Escape = u"\\";
  definition->Symbols = u"(){}[];,=+-*/<>";
  memo.Syntax().FreeSyntaxStyles();
  // The definition goes into its slot after the old styles are freed and before Installed is
  // called. HasSyntax is asserted because without an installed syntax the test would say nothing
  // about how strings are treated.
  memo.Syntax().Slots().SyntaxStyles = definition;
  memo.Syntax().Installed();
  ASSERT_TRUE(memo.HasSyntax());
  // The limits are far above what these short texts need, so a slow machine cannot cut the search
  // short and change the result. The cast is needed because 1 << 40 does not fit a 32-bit int.
  memo.Matching().SetBudget({1 << 30, std::int64_t{1} << 40, std::chrono::seconds(60)});
  // The ")" inside the string closes nothing: the call's own bracket does.
  Load(u"f(a, \")\", b)", 3, 0);
  // The call's opening bracket is at 1, the quoted one at 6 and the real closing one at 11.
  // Stopping at 6 would give only the text up to the opening quote mark.
  memo.AcnSelectBraceEnclosed(false);
  EXPECT_EQ(NavUtf8(Selected()), "a, \")\", b");
  memo.Syntax().FreeSyntaxStyles();
}

TEST_F(NavigationTest, InMarkupTheTagAtTheCaretIsTheBracket) {
  struct Case {
    const char* What;
    bool Xml;
    std::u16string Text;
    int X, Y;
    bool Include;
    std::u16string Selection;
  };
  // A caret directly before "<" already counts as in the tag: in "<i>(x <b>y</b>)</i>" column 6
  // gives "b", while column 5, before the blank, gives the whole content of the i element. In the
  // title example the ">" at 11 is quoted, so the tag ends at 19. With the brackets included, HTML
  // yields the tag but XML yields an element, and since an empty-element tag encloses nothing,
  // that is the r element around it.
  const Case cases[] = {
      {"a start tag", false, u"<div><p class=\"a\">x</p></div>", 8, 0, false, u"p class=\"a\""},
      {"a start tag with its brackets", false, u"<div><p class=\"a\">x</p></div>", 8, 0, true, u"<p class=\"a\">"},
      {"an end tag", false, u"<p>x</p>", 6, 0, false, u"/p"},
      {"an empty-element tag", false, u"<p>a<br/>b</p>", 6, 0, false, u"br/"},
      {"a quoted > does not end the tag", false, u"<a title=\"x>y\" id=1>t</a>", 16, 0, false,
       u"a title=\"x>y\" id=1"},
      {"inside a quoted value: the quotes", false, u"<a title=\"x>y\" id=1>t</a>", 11, 0, false, u"x>y"},
      {"a tag over rows", false, u"<p\r\n  id=\"a\">x</p>", 2, 1, false, u"p\r\n  id=\"a\""},
      {"outside any tag: the element's content", false, u"<p>f(a)</p>", 5, 0, false, u"f(a)"},
      {"outside any tag with the brackets: the element", false, u"<p>f(a)</p>", 5, 0, true, u"<p>f(a)</p>"},
      {"just before a tag's <: the tag", false, u"<i>(x <b>y</b>)</i>", 6, 0, false, u"b"},
      {"before the blank before a tag: the element around", false, u"<i>(x <b>y</b>)</i>", 5, 0, false,
       u"(x <b>y</b>)"},
      {"a tag inside a comment is text", false, u"<p>(<!-- <b> -->)</p>", 11, 0, false, u"(<!-- <b> -->)"},
      {"XML without the brackets: the tag", true, u"<r><a k=\"v\"/></r>", 5, 0, false, u"a k=\"v\"/"},
      {"XML with the brackets: the element", true, u"<r><a k=\"v\"/></r>", 5, 0, true,
       u"<r><a k=\"v\"/></r>"},
  };
  for (const Case& c : cases) {
    // The two flags are set as opposites in each round, so a case never inherits the markup kind
    // of the one before. This test installs no highlighter and steers the choice through the flags
    // alone.
    memo.SetIsHtml(!c.Xml);
    memo.SetXML(c.Xml);
    Load(c.Text, c.X, c.Y);
    memo.AcnSelectBraceEnclosed(c.Include);
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
  }
  memo.SetIsHtml(false);
  memo.SetXML(false);
}

TEST_F(NavigationTest, InMarkupTheLexerStateAtTheCaretChoosesTagElementOrBrackets) {
  // With the shipped highlighters: in a tag the tag, in text or a comment the element around,
  // in a string or an embedded script the quotes and brackets.
  struct Case {
    const char* What;
    bool Xml;
    std::u16string Text;
    int X, Y;
    bool Include;
    std::u16string Selection;
  };
  // The same characters are read differently by context. In "<p>one (two)</p>" the caret is inside
  // the parentheses, yet the content of the element is taken, whereas in a script block "f(a, b)"
  // yields the text between its parentheses. In the script string the "<b>" is no tag, so the
  // quotes at both ends decide.
  const Case cases[] = {
      {"in text content", false, u"<div><p>one (two)</p></div>", 10, 0, false, u"one (two)"},
      {"in text content, with the brackets", false, u"<div><p>one (two)</p></div>", 10, 0, true, u"<p>one (two)</p>"},
      {"in brackets of text content", false, u"<p>one (two)</p>", 10, 0, false, u"one (two)"},
      {"after a nested element", false, u"<ul><li><b>x</b> y</li></ul>", 17, 0, false, u"<b>x</b> y"},
      {"in a nested element", false, u"<ul><li><b>x</b> y</li></ul>", 11, 0, false, u"x"},
      {"over rows", false, u"<ul>\r\n  <li>a</li>\r\n  </ul>", 1, 1, false, u"<li>a</li>"},
      {"in a start tag", false, u"<div><p class=\"a\">x</p></div>", 8, 0, false, u"p class=\"a\""},
      {"in a start tag, with the brackets", false, u"<div><p class=\"a\">x</p></div>", 8, 0, true, u"<p class=\"a\">"},
      {"in an end tag", false, u"<p>x</p>", 6, 0, false, u"/p"},
      {"in a comment", false, u"<p>a <!-- (b) --> c</p>", 12, 0, false, u"a <!-- (b) --> c"},
      {"in an attribute value: the quotes", false, u"<a title=\"f(x)\">t</a>", 12, 0, false, u"f(x)"},
      {"in a script block", false, u"<script>f(a, b);</script>", 11, 0, false, u"a, b"},
      {"in a script string", false, u"<script>s = \"x<b>y\";</script>", 15, 0, false, u"x<b>y"},
      {"XML: in text content", true, u"<r><a>one</a></r>", 7, 0, false, u"one"},
      {"XML: in text content, with the brackets", true, u"<r><a>one</a></r>", 7, 0, true, u"<a>one</a>"},
      {"XML: in a nested element", true, u"<r><a><b>x</b> y</a></r>", 10, 0, false, u"x"},
      {"XML: in a tag", true, u"<r><a k=\"v\"/></r>", 5, 0, false, u"a k=\"v\"/"},
      {"XML: in a tag, with the brackets: the element", true, u"<r><a k=\"v\"/></r>", 5, 0, true,
       u"<r><a k=\"v\"/></r>"},
      {"XML: in a comment", true, u"<r>x<!-- (c) -->y</r>", 11, 0, false, u"x<!-- (c) -->y"},
      {"XML: in an attribute value: the quotes", true, u"<r k=\"(v)\"/>", 7, 0, false, u"(v)"},
      {"XML: in an end tag", true, u"<r><a>one</a></r>", 11, 0, false, u"/a"},
      {"XML: in an end tag, with the brackets: the element", true, u"<r><a>one</a></r>", 11, 0, true, u"<a>one</a>"},
  };
  memo.Matching().SetBudget({1 << 30, std::int64_t{1} << 40, std::chrono::seconds(60)});
  for (const Case& c : cases) {
    // The highlighter is installed before the text is loaded, and again for each case, since the
    // table holds both kinds. A failed ASSERT leaves the test at once, so the remaining cases do
    // not run with the wrong definition.
    if (c.Xml) ASSERT_TRUE(test::InstallShipped(memo, "XML.syx", u"XML"));
    else ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"HTML", true));
    // Nothing in this loop sets the XML flag, so installing the highlighter has to bring it along.
    // A wrong flag would make the cases with brackets expect the wrong thing.
    ASSERT_EQ(memo.XML(), c.Xml);
    Load(c.Text, c.X, c.Y);
    memo.AcnSelectBraceEnclosed(c.Include);
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
  }
  memo.Syntax().FreeSyntaxStyles();
}

TEST_F(NavigationTest, TheContentOfTheElementAroundTheCaret) {
  struct Case {
    const char* What;
    std::u16string Text;
    int X, Y;
    bool Include;
    std::u16string Selection;
  };
  // In "<div><p>x</p> </div>" the caret at 13 is behind the closed p element, so the div is the
  // one around it, and its content loses the trailing blank. Trimming applies only without the
  // tags; an element holding nothing but blanks is trimmed to nothing and leaves no selection. In
  // the comment over rows, the "</i>" on a row of its own is text, so the comment has to be
  // followed from one row to the next.
  const Case cases[] = {
      {"trimmed of the blanks around it", u"<p>  word  </p>", 6, 0, false, u"word"},
      {"with the tags", u"<p>  word  </p>", 6, 0, true, u"<p>  word  </p>"},
      {"the innermost element", u"<div><p>x</p></div>", 8, 0, false, u"x"},
      {"between two elements: the outer one", u"<div><p>x</p> </div>", 13, 0, false, u"<p>x</p>"},
      {"names compare without case", u"<B>bold</b>", 4, 0, false, u"bold"},
      {"attributes with a quoted >", u"<a title=\"x>y\">link</a>", 17, 0, false, u"link"},
      {"empty-element tags do not nest", u"<p>a<br/>b</p>", 10, 0, false, u"a<br/>b"},
      {"over rows, blank rows trimmed", u"<ul>\r\n  \r\n  <li>x</li>\r\n</ul>", 1, 2, false, u"<li>x</li>"},
      {"tags inside a comment are text", u"<b>x<!-- </b> -->y</b>", 18, 0, false, u"x<!-- </b> -->y"},
      {"a comment over rows", u"<i>a<!--\r\n</i>\r\n-->b</i>", 1, 2, false, u"a<!--\r\n</i>\r\n-->b"},
      {"no element: nothing", u"plain text", 3, 0, false, u""},
      {"an empty element: nothing", u"<p>   </p>", 4, 0, false, u""},
  };
  for (const Case& c : cases) {
    Load(c.Text, c.X, c.Y);
    memo.AcnSelectTag(c.Include);
    EXPECT_EQ(NavUtf8(Selected()), NavUtf8(c.Selection)) << c.What;
  }
}

// ---- Go to line over wrap rows, changed rows ----------------------------------------------------

TEST_F(NavigationTest, GoToLineCarriesTheColumnOverWrapRows) {
  // One logical line of 70 characters cut into rows of 40 and 30, then a short line.
  memo.SetText(u"");
  memo.SetWordwrapField(true);
  // The rows are added straight to the store, so each DoAdd makes one screen row of exactly the
  // given length.
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  store.DoAdd(std::u16string(40, u'a'));
  store.DoAdd(std::u16string(30, u'b'));
  store.DoAdd(u"next");
  // The mark sits on the continuing row: row 1 carries on the logical line begun on row 0. Row 2
  // has no mark and so begins the second logical line.
  store.SetLineWrapped(1, true);
  memo.SetTextCursor(0, 0, true);

  // Column 100 is past the line's 70 characters, so the caret stops at its end. Of these 70, row 0
  // holds 40, which leaves column 30 on row 1.
  EXPECT_TRUE(memo.acnGotoLine(1, 100, false));
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.CurX(), 30);
  // Column 45 is 5 behind the 40 characters of row 0, so it becomes column 5 of row 1.
  EXPECT_TRUE(memo.acnGotoLine(1, 45, false));
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.CurX(), 5);
  EXPECT_TRUE(memo.acnGotoLine(2, 3, false));
  EXPECT_EQ(memo.CurY(), 2) << "the second logical line is the third row";
  EXPECT_EQ(memo.CurX(), 3);
  EXPECT_TRUE(memo.acnGotoLine(7, 0, false));
  EXPECT_EQ(memo.CurY(), 2) << "past the end: the last logical line";
  memo.SetWordwrapField(false);
}

TEST_F(NavigationTest, ChangedRowsAreFoundPastHiddenOnes) {
  Load(u"r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5", 0, 0);
  TQXMemoStrings& store = memo.Lines();
  // Both change marks are cleared on all rows first, so only the three rows marked below can be
  // found, whatever loading the text has set.
  for (int row = 0; row < store.Count(); ++row) {
    store.GetMutableLineAttribute(row)->SetChanged(false);
    store.GetMutableLineAttribute(row)->SetChangeSaved(false);
  }
  memo.SetAllowNodes(true);
  memo.SetRegionNodes(true);
  store.GetMutableLineAttribute(1)->SetChanged(true);
  store.SetHiddenLine(1, true);
  store.GetMutableLineAttribute(3)->SetChangeSaved(true);
  store.GetMutableLineAttribute(5)->SetChanged(true);

  EXPECT_TRUE(memo.acnFindNextChangedLine());
  EXPECT_EQ(memo.CurY(), 3) << "the hidden row 1 is passed over; a saved change counts";
  EXPECT_TRUE(memo.acnFindNextChangedLine());
  EXPECT_EQ(memo.CurY(), 5);
  // The search does not wrap around to the top. When it finds nothing it returns false and leaves
  // the caret on its row.
  EXPECT_FALSE(memo.acnFindNextChangedLine());
  EXPECT_EQ(memo.CurY(), 5);
  EXPECT_TRUE(memo.acnFindPreviousChangedLine());
  EXPECT_EQ(memo.CurY(), 3);
  // Row 1 is changed too, but it is hidden, so going back from row 3 finds nothing.
  EXPECT_FALSE(memo.acnFindPreviousChangedLine());
  EXPECT_EQ(memo.CurY(), 3);

  // Selecting down passes over the folded row too.
  memo.SetTextCursor(1, 0, true);
  memo.acnSelectDown();
  EXPECT_EQ(memo.CurY(), 2);
  // The caret skips the hidden row 1 and lands on row 2, but the selected text still contains
  // "r1": a fold hides rows from caret moves, not from the selection's text.
  EXPECT_EQ(NavUtf8(Selected()), "0\r\nr1\r\nr");
  store.SetHiddenLine(1, false);
  memo.SetAllowNodes(false);
}

TEST_F(NavigationTest, TheMethodAroundTheCaret) {
  Load(u"x\r\nvoid f() {\r\n  if (a) {\r\n  }\r\n}\r\ny", 2, 3);
  TQXMemoStrings& store = memo.Lines();
  // Marks a fold in the row attributes. The head and the end carry the same id, which ties them
  // together, and only the head carries the kind.
  const auto fold = [&](int head, int end, int id, TCEListItemType kind) {
    store.GetMutableLineAttribute(head)->SetNodeHead(true);
    store.GetMutableLineAttribute(head)->NodeTopIdNr = id;
    store.GetMutableLineAttribute(head)->ceListItem = kind;
    store.GetMutableLineAttribute(end)->SetNodeEnd(true);
    store.GetMutableLineAttribute(end)->NodeTopIdNr = id;
  };
  fold(1, 4, 7, TCEListItemType::ceMethod);
  fold(2, 3, 8, TCEListItemType::ceNone);  // a block inside it is passed over
  // From row 3 the first fold head above is the inner block on row 2, which is not a method. The
  // one on row 1 is, and its end with the same id is on row 4, so the selection runs from (0, 1)
  // to the end of the closing brace at (1, 4).
  EXPECT_TRUE(memo.acnSelectCurrentProcedure());
  EXPECT_EQ(memo.SelStartX(), 0);
  EXPECT_EQ(memo.SelStartY(), 1);
  EXPECT_EQ(memo.SelEndX(), 1);
  EXPECT_EQ(memo.SelEndY(), 4);

  // Row 0 lies before the method's head on row 1, so the caret is outside it and the command
  // reports false.
  memo.SetTextCursor(0, 0, true);
  EXPECT_FALSE(memo.acnSelectCurrentProcedure()) << "no method above the caret";
}

// ---- Scrolling ------------------------------------------------------------------------------------

TEST_F(NavigationTest, PageAndLineScrolls) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line " + QString::number(i).toStdU16String() + u"\r\n";
  Load(text, 2, 3);
  memo.show();
  memo.Loaded();
  // The number of rows in view is asked of the memo after it is shown, as the shown window need
  // not keep the height set in SetUp. At least five are required, so that the caret on row 3
  // starts in view and a page is longer than the steps below.
  const int rows = memo.VisibleRowMax();
  ASSERT_GE(rows, 5);

  // A page moves by one row less than fits, so two pages overlap by a row. With 10 rows in view
  // the top row would become 9 and the caret would go from row 3 to row 12.
  memo.acnScrollPageDown();
  EXPECT_EQ(memo.TopLine(), rows - 1) << "the last row in view becomes the top one";
  EXPECT_EQ(memo.CurY(), rows - 1 + 3) << "the caret keeps its place on the screen";
  memo.acnScrollPageUp();
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(memo.CurY(), 3);

  memo.acnScrollLineDown();
  EXPECT_EQ(memo.TopLine(), 1);
  EXPECT_EQ(memo.CurY(), 3) << "a caret in view stays";
  // Together with the first scroll these three bring the top row to 4. The caret stood on row 3,
  // now just above the view, so it is pulled down by one row.
  memo.acnScrollLineDown();
  memo.acnScrollLineDown();
  memo.acnScrollLineDown();
  EXPECT_EQ(memo.TopLine(), 4);
  EXPECT_EQ(memo.CurY(), 4) << "a caret above the view comes onto the top row";
  memo.acnScrollLineUp();
  EXPECT_EQ(memo.TopLine(), 3);

  memo.acnBottomOfPage();
  EXPECT_EQ(memo.CurY(), memo.LastVisibleLine());
  // The caret starts on the last visible row, so this selects the whole way up to the top row.
  // acnTopOfPage then drops the selection although the caret is on that row already.
  memo.acnSelectToTopOfPage();
  EXPECT_EQ(memo.CurY(), memo.TopLine());
  EXPECT_TRUE(memo.CanCopy());
  memo.acnTopOfPage();
  EXPECT_FALSE(memo.CanCopy());
  memo.acnSelectToBottomOfPage();
  EXPECT_EQ(memo.CurY(), memo.LastVisibleLine());
  memo.hide();
}

TEST_F(NavigationTest, APageScrollOfAShortDocumentGoesToItsEnds) {
  Load(u"a\r\nb\r\nc", 1, 1);
  // Three rows fit into the view of ten, so there is nothing to scroll. The caret goes to the last
  // row instead and loses its column, from (1, 1) to (0, 2), and the page up then takes it to (0,
  // 0).
  memo.acnScrollPageDown();
  EXPECT_EQ(memo.CurY(), 2);
  EXPECT_EQ(memo.CurX(), 0);
  memo.acnScrollPageUp();
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 0);
}

// ---- The path at the caret ------------------------------------------------------------------------

TEST_F(NavigationTest, ThePathAtTheCaretIsResolvedAgainstTheDocumentsFolder) {
  // The test creates nothing in this folder, so the expected paths have to come from the text of
  // the path and not from files on disk.
  const std::filesystem::path folder = std::filesystem::path("/tmp") / "wexo-nav" / "a";
  // Relative names start from the folder of this file, not from the file itself: "../b/c.txt" goes
  // from "a" up to "wexo-nav" and down into "b".
  memo.SetFilePath((folder / "x.txt").string());
  struct Case {
    const char* What;
    std::u16string Text;
    int X;
    std::string Expected;
  };
  // The parentheses around "notes.md" are not part of the name. In "a  b" the caret at 2 has a
  // blank on both sides, so no name touches it and the result is empty.
  const Case cases[] = {
      {"a relative path", u"see ../b/c.txt now", 7, "/tmp/wexo-nav/b/c.txt"},
      {"backslashes count as separators", u"see ..\\b\\c.txt", 8, "/tmp/wexo-nav/b/c.txt"},
      {"an absolute path stays", u"open /etc/hosts", 8, "/etc/hosts"},
      {"a name beside the document", u"(notes.md)", 3, "/tmp/wexo-nav/a/notes.md"},
      {"nothing at the caret", u"a  b", 2, ""},
  };
  for (const Case& c : cases) {
    Load(c.Text, c.X, 0);
    EXPECT_EQ(NavUtf8(memo.acnGetFullFilePathFromCursor()), c.Expected) << c.What;
  }
  Load(u"x ../y/z.txt", 0, 0);
  // Columns 2 to 12 cover exactly "../y/z.txt", leaving out the "x" and the blank before it. The
  // selected text is resolved against the document's folder just like a name found at the caret.
  memo.SetSelection2(2, 0, 12, 0, false, false);
  EXPECT_EQ(NavUtf8(memo.acnGetFullFilePathFromCursor()), "/tmp/wexo-nav/y/z.txt") << "the selection names it";
}

}  // namespace
}  // namespace wexo
