// The block commands: comments from the syntax definition, indentation by one unit and case
// conversion; what each does to the text and the selection, the record it pushes, and undo and
// redo that give back the same text and marks.
#include <gtest/gtest.h>

#include <cctype>

#include <memory>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/undo/BlockUndo.h"

namespace wexo {
namespace {

// Runs the block commands of one TQXMemo over tables of cases and compares the text, the selection
// and the pushed undo record with what each case expects. A test installs comment strings with
// useSyntax() where it needs them, then load() sets the text, empties the undo list and places the
// selection, and only then does the command run. Because the list starts empty, a count of one
// afterwards proves that the command pushed a single step. expectRoundTrip() then undoes, redoes
// and undoes that step. The wrapping tests compare GetText() and not the rows, since a long line
// then fills several rows of the store.
std::u16string BlockJoin(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

/** A selection as (start x, start y, end x, end y); the caret alone when start = end. */
struct BlockSel {
  // x counts char16_t units from 0 and y counts rows; the end column is exclusive, so (2,0)-(3,0)
  // holds one character.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  friend bool operator==(const BlockSel&, const BlockSel&) = default;
};

// GoogleTest finds this operator by argument-dependent lookup when it prints a failed comparison,
// so it has to stay in the namespace of BlockSel.
std::ostream& operator<<(std::ostream& out, const BlockSel& s) {
  return out << "(" << s.sx << "," << s.sy << ")-(" << s.ex << "," << s.ey << ")";
}

class BlockToolsTest : public ::testing::Test {
protected:
  // Qt needs its application object before any widget is built. This runs before the first
  // fixture, and so before the memo member below is constructed.
  static void SetUpTestSuite() { test::guiApplication(); }

  void SetUp() override {
    // The expected texts and records below are worked out for a unit of 4 columns made of spaces;
    // a case that wants tabs switches the second setting itself.
    memo.SetTabSize(4);
    memo.SetTabAsSpaces(true);
  }

  void useSyntax(std::u16string lineComment, std::u16string start, std::u16string end,
                 TScriptType type = TScriptType::scNone, std::u16string name = u"Test") {
    // The definition is filled in completely before it goes into the slot, and Installed() is
    // called last, once the old styles are freed and the new ones are in place.
    auto d = std::make_shared<TQXCustomMemoStyles>();
    d->SyntaxName = std::move(name);
    d->ScriptType = type;
    d->LineCommentA = std::move(lineComment);
    d->CommentStartA = std::move(start);
    d->CommentEndA = std::move(end);
    memo.Syntax().FreeSyntaxStyles();
    memo.Syntax().Slots().SyntaxStyles = d;
    memo.Syntax().Installed();
  }
  void load(const std::vector<std::u16string>& lines, BlockSel sel) {
    memo.SetText(BlockJoin(lines));
    // Setting the text may not leave a step behind: the tests read Items(0) and expect a count of
    // exactly 1 after one command.
    memo.InternalUndoList().Clear();
    // Equal ends mean a caret without a selection, which many commands treat differently, so this
    // case goes through SetTextCursor and never through SetSelection.
    if (sel.sx == sel.ex && sel.sy == sel.ey) memo.SetTextCursor(sel.sx, sel.sy, true);
    else memo.SetSelection(sel.sx, sel.sy, sel.ex, sel.ey);
  }
  [[nodiscard]] std::u16string text() const { return memo.Lines().GetTextWithLinefeeds(); }
  [[nodiscard]] BlockSel selection() const {
    // Without a selection both ends are the caret, which matches the way load() reads a BlockSel,
    // so the result can be compared directly with a case's sel or after.
    if (!memo.CanCopy()) return {memo.CurX(), memo.CurY(), memo.CurX(), memo.CurY()};
    int sx = 0, sy = 0, ex = 0, ey = 0;
    // The ends come back in document order, whichever end the caret is on: a selection made from
    // (1,1) to (1,0) is reported as (1,0)-(1,1).
    memo.OrderedSelection(sx, sy, ex, ey);
    return {sx, sy, ex, ey};
  }
  [[nodiscard]] std::u16string recordText() const {
    const TQXUndoList& list = memo.InternalUndoList();
    // "(none)" keeps a missing record apart from a record whose text is empty; the block uncomment
    // inside one row expects the latter.
    return list.Count() > 0 ? list.Items(0)->UndoText() : u"(none)";
  }
  /** Undo gives back before (and the selection before), redo after, undo before again. */
  void expectRoundTrip(const std::u16string& before, BlockSel selBefore, const std::u16string& after) {
    // ASSERT leaves only this helper, not the calling test, so a case loop goes on with its next
    // case, which starts again from load().
    ASSERT_EQ(memo.InternalUndoList().Count(), 1) << "one undo step";
    memo.Undo();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(selection(), selBefore);
    memo.Redo();
    EXPECT_EQ(text(), after);
    // The second undo shows that a redone step can be taken back again. It also leaves the memo
    // holding the text from before the command, so checks of the command's result belong before
    // this helper.
    memo.Undo();
    EXPECT_EQ(text(), before);
  }

  // Each test gets a fresh memo, but the cases within one test share it; text, selection and undo
  // list are reset by load(), while tab and syntax settings stay as last set.
  TQXMemo memo;
};

// One run of a comment command. The expected selection shows how the ends move with the inserted
// or removed strings, and the record shows which rows the command noted for undo.
struct CommentCase {
  const char* name;
  std::vector<std::u16string> lines;
  BlockSel sel;
  int command;  // 0 toggle, 1 comment "//", 2 uncomment "//", 3 comment "/*" "*/", 4 uncomment "/*" "*/"
  std::vector<std::u16string> expected;
  BlockSel after;
  std::u16string record;  // the record's text; "(none)": no record
};

// Without a selection the toggle acts on the caret's row and steps down a row. With one it looks
// at the first row: if that starts with the comment, the comment is removed from the rows that
// have it, otherwise every row gets one.
TEST_F(BlockToolsTest, CommentCommands) {
  useSyntax(u"//", u"/*", u"*/");
  const std::vector<CommentCase> cases = {
      {"toggle without a selection removes the comment after the indentation",
       {u"    // word", u"next"}, {6, 0, 6, 0}, 0, {u"     word", u"next"}, {4, 1, 4, 1}, u"0.1|"},
      {"toggle of the selected row adds a comment at column 0",
       {u"    // word", u"next"}, {0, 0, 11, 0}, 0, {u"//    // word", u"next"}, {0, 0, 13, 0}, u"//"},
      {"toggle without a selection comments the row and moves down",
       {u"abc", u"defgh"}, {2, 0, 2, 0}, 0, {u"//abc", u"defgh"}, {2, 1, 2, 1}, u"//"},
      {"toggle of rows whose first starts with the comment uncomments them all",
       {u"//a", u"b", u"//c"}, {0, 0, 3, 2}, 0, {u"a", u"b", u"c"}, {0, 0, 1, 2}, u"0.1|2.1|"},
      {"a selection ending at column 0 leaves that row out",
       {u"0", u"1", u"2", u"3", u"4", u"5"}, {0, 2, 0, 4}, 1, {u"0", u"1", u"//2", u"//3", u"4", u"5"}, {0, 2, 0, 4}, u"//"},
      {"uncomment takes the comment only from rows that begin with it",
       {u"a", u"b", u"//c", u"d", u"//e", u"f", u"g", u"//h"}, {0, 1, 3, 7}, 2,
       {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}, {0, 1, 1, 7}, u"2.1|4.1|7.1|"},
      {"uncomment of an indented comment with a selection leaves it",
       {u"  //a", u"b"}, {0, 0, 1, 1}, 2, {u"  //a", u"b"}, {0, 0, 1, 1}, u"(none)"},
      {"block comment inside one row",
       {u"a b c"}, {2, 0, 3, 0}, 3, {u"a /*b*/ c"}, {2, 0, 7, 0}, u"/*"},
      {"block comment over rows",
       {u"one", u"two"}, {1, 0, 2, 1}, 3, {u"o/*ne", u"tw*/o"}, {1, 0, 4, 1}, u"/*"},
      {"block uncomment inside one row",
       {u"a /*b*/ c"}, {2, 0, 7, 0}, 4, {u"a b c"}, {2, 0, 3, 0}, u""},
      {"block uncomment without the end string changes nothing",
       {u"a /*b c"}, {2, 0, 7, 0}, 4, {u"a /*b c"}, {2, 0, 7, 0}, u"(none)"},
      {"the end string is never taken from inside the start string",
       {u"/*/ x"}, {0, 0, 3, 0}, 4, {u"/*/ x"}, {0, 0, 3, 0}, u"(none)"},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lines, c.sel);
    // The state is read back from the memo and not taken from the case, so the undo is compared
    // with what the memo really held before the command.
    const std::u16string before = text();
    const BlockSel selBefore = selection();
    // An empty end string selects the line comment form, which works at the start of each row;
    // with both strings the command works at the two ends of the selection.
    switch (c.command) {
      case 0: memo.ToggleCommentBlock(); break;
      case 1: memo.CommentBlock(u"//", u""); break;
      case 2: memo.UnCommentBlock(u"//", u""); break;
      case 3: memo.CommentBlock(u"/*", u"*/"); break;
      default: memo.UnCommentBlock(u"/*", u"*/"); break;
    }
    EXPECT_EQ(text(), BlockJoin(c.expected));
    EXPECT_EQ(selection(), c.after);
    EXPECT_EQ(recordText(), c.record);
    // text() returns a copy that is made before the helper runs, so it still holds the command's
    // result while the helper undoes it. Cases that push no record have nothing to undo and are
    // skipped.
    if (memo.InternalUndoList().Count() > 0) expectRoundTrip(before, selBefore, text());
  }
}

TEST_F(BlockToolsTest, CommentStringsFollowTheDefinition) {
  // This check has to come before the first useSyntax() call of the test, because it needs a memo
  // without comment strings.
  load({u"  p { }", u"q"}, {0, 0, 0, 0});
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"  p { }\r\nq") << "no definition: nothing";
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);

  // CSS: the toggle takes the block comment over the row's text even with a line comment.
  useSyntax(u"//", u"/*", u"*/", TScriptType::scCSS, u"css");
  // The caret stands inside the indentation at column 1, yet the comment opens at column 2, where
  // the row's text starts.
  load({u"  p { }", u"q"}, {1, 0, 1, 0});
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"  /*p { }*/\r\nq");
  // The undo runs with the whole text selected, so it succeeds only if the record itself says
  // where the strings went in, without leaning on the current selection.
  memo.SelectAll(false);
  memo.Undo();
  EXPECT_EQ(text(), u"  p { }\r\nq");

  // HTML: the whole lines of the selection, between the definition's block strings.
  useSyntax(u"", u"<!--", u"-->", TScriptType::scHtml, u"html");
  load({u"  <p>x</p>", u"<b>"}, {5, 0, 5, 0});
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"  <!--<p>x</p>-->\r\n<b>");
  // The opposite direction starts from a fresh load with the caret back on row 0; the toggle finds
  // the strings behind the two blanks and takes both out.
  load({u"  <!--<p>x</p>-->", u"<b>"}, {5, 0, 5, 0});
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"  <p>x</p>\r\n<b>");

  // A line comment holding "|" is put in up to the bar.
  useSyntax(u"#|rem", u"", u"");
  load({u"a"}, {0, 0, 0, 0});
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"#a");
}

// The result is a 1-based position with 0 for "not found": three blanks before "//" give 4. With
// false as the last argument the comment has to start the row, so two leading blanks give 0. An
// empty comment string and a row that ends in the middle of the comment give 0 as well.
TEST_F(BlockToolsTest, PosAfterIndent) {
  EXPECT_EQ(TQXMemoBlockTools::PosAfterIndent(u"//", u" \t\u00A0// x", true), 4);
  EXPECT_EQ(TQXMemoBlockTools::PosAfterIndent(u"//", u"  // x", false), 0);
  EXPECT_EQ(TQXMemoBlockTools::PosAfterIndent(u"//", u"// x", false), 1);
  EXPECT_EQ(TQXMemoBlockTools::PosAfterIndent(u"", u"x", true), 0);
  EXPECT_EQ(TQXMemoBlockTools::PosAfterIndent(u"//", u"  /", true), 0);
}

// tabs chooses the unit, a tab or spaces, and unindent chooses the command; the other fields have
// the same meaning as in CommentCase.
struct IndentCase {
  const char* name;
  std::vector<std::u16string> lines;
  BlockSel sel;
  bool tabs;
  bool unindent;
  std::vector<std::u16string> expected;
  BlockSel after;
  std::u16string record;
};

TEST_F(BlockToolsTest, IndentCommands) {
  // The first row sets the amount for all rows. Indenting from 2 spaces needs 4 - 2 = 2 to reach
  // the next stop, so every non-empty row gets 2 and the record is "2". Unindenting from 6 spaces
  // takes 6 - 4 = 2, but a row with one space loses 1 and a row with none loses 0, hence "2;1;0;".
  // A "$" in a record stands for a tab.
  const std::vector<IndentCase> cases = {
      {"the first row's 2 spaces make a unit of 2", {u"  a", u"b", u"", u"c"}, {1, 0, 1, 3}, false, false,
       {u"    a", u"  b", u"", u"  c"}, {3, 0, 3, 3}, u"2"},
      {"an empty first row gives a whole unit", {u"", u"b"}, {0, 0, 1, 1}, false, false, {u"", u"    b"}, {0, 0, 5, 1}, u"4"},
      {"a tab unit", {u"a", u"b"}, {0, 0, 1, 1}, true, false, {u"\ta", u"\tb"}, {1, 0, 2, 1}, u"$"},
      {"a selection ending at column 0 leaves that row out", {u"a", u"b", u"c"}, {0, 0, 0, 2}, false, false,
       {u"    a", u"    b", u"c"}, {4, 0, 0, 2}, u"4"},
      {"no selection indents the caret's row, also at column 0", {u"a", u"b"}, {0, 1, 0, 1}, false, false,
       {u"a", u"    b"}, {4, 1, 4, 1}, u"4"},
      {"unindent by the first row's spaces past a stop, at most a row's own", {u"      a", u" b", u"c"}, {0, 0, 1, 2}, false, true,
       {u"    a", u"b", u"c"}, {0, 0, 1, 2}, u"2;1;0;"},
      {"unindent of a tab, two spaces and text", {u"\ta", u"  b", u"c"}, {0, 0, 1, 2}, false, true,
       {u"a", u"b", u"c"}, {0, 0, 1, 2}, u"$;2;0;"},
      {"unindent of a whole unit", {u"    a", u"     b"}, {4, 0, 6, 1}, false, true, {u"a", u" b"}, {0, 0, 2, 1}, u"4;4;"},
      {"unindent of nothing pushes nothing", {u"a", u"b"}, {0, 0, 1, 1}, false, true, {u"a", u"b"}, {0, 0, 1, 1}, u"(none)"},
  };
  for (const IndentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The memo is shared by the cases, so the unit is set each time, for space cases too;
    // otherwise the case after the tab case would indent with tabs.
    memo.SetTabAsSpaces(!c.tabs);
    load(c.lines, c.sel);
    const std::u16string before = text();
    const BlockSel selBefore = selection();
    if (c.unindent) memo.acnUnIndent();
    else memo.acnIndent();
    EXPECT_EQ(text(), BlockJoin(c.expected));
    EXPECT_EQ(selection(), c.after);
    EXPECT_EQ(recordText(), c.record);
    if (memo.InternalUndoList().Count() > 0) expectRoundTrip(before, selBefore, text());
  }
}

// The two commands work out their amounts separately. Indenting adds 2, because the first row has
// 2 spaces. Unindenting then starts from a first row with 4 spaces, a whole unit, and takes up to
// 4 from each row: 4, 2 and 3. The result has no indentation, although the loaded text had some.
TEST_F(BlockToolsTest, IndentThenUnindentGivesTheTextBack) {
  load({u"  a", u"b", u" c"}, {0, 0, 2, 2});
  memo.acnIndent();
  EXPECT_EQ(text(), u"    a\r\n  b\r\n   c");
  memo.acnUnIndent();
  EXPECT_EQ(text(), u"a\r\nb\r\nc") << "4 from a full unit, as many as there are";
  memo.SetReadOnly(true);
  memo.acnIndent();
  memo.acnUnIndent();
  EXPECT_EQ(text(), u"a\r\nb\r\nc") << "read-only: nothing";
}

TEST_F(BlockToolsTest, TabKeysIndentASelectionOfRows) {
  load({u"a", u"b"}, {0, 0, 1, 1});
  // The key code sits in a variable that is set again before each KeyDown call, so a handler that
  // changes it cannot influence the next key press.
  int Key = Qt::Key_Tab;
  memo.KeyDown(Key, Qt::NoModifier);
  EXPECT_EQ(text(), u"    a\r\n    b");
  // The Indent command moves the start of a selection along with the text, but the Tab key keeps
  // it at column 0; only the end moves, from 1 to 5.
  EXPECT_EQ(selection(), (BlockSel{0, 0, 5, 1})) << "whole lines from column 0";
  Key = Qt::Key_Tab;
  memo.KeyDown(Key, Qt::ShiftModifier);
  EXPECT_EQ(text(), u"a\r\nb");

  // Without a selection Shift+Tab removes blanks in front of the caret: the eight between "a" and
  // "b" become four, so "b" moves from column 9 to column 5.
  load({u"a        b"}, {9, 0, 9, 0});
  Key = Qt::Key_Tab;
  memo.KeyDown(Key, Qt::ShiftModifier);
  EXPECT_EQ(text(), u"a    b") << "from display column 9 back to the tab stop 4 columns left";
}

// There is no record text here; undo and redo are checked through the text alone.
struct CaseCase {
  const char* name;
  std::vector<std::u16string> lines;
  BlockSel sel;
  TCaseType type;
  std::vector<std::u16string> expected;
  BlockSel after;
};

TEST_F(BlockToolsTest, CaseCommands) {
  // A case command gives up the selection and leaves the caret at its end; without one it converts
  // a single character and steps past it. Capitalize also lowers the rest of each word, and a line
  // break starts a new word: "eF" on the second row becomes "Ef".
  const std::vector<CaseCase> cases = {
      {"capitalize", {u"hello wORLD"}, {0, 0, 11, 0}, TCaseType::ctCapitalize, {u"Hello World"}, {11, 0, 11, 0}},
      {"capitalize after a line break", {u"ab cd", u"eF"}, {3, 0, 2, 1}, TCaseType::ctCapitalize, {u"ab Cd", u"Ef"}, {2, 1, 2, 1}},
      {"upper", {u"abc déf"}, {1, 0, 6, 0}, TCaseType::ctUpper, {u"aBC DÉf"}, {6, 0, 6, 0}},
      {"lower", {u"ABC"}, {0, 0, 2, 0}, TCaseType::ctLower, {u"abC"}, {2, 0, 2, 0}},
      {"invert", {u"aBc"}, {0, 0, 3, 0}, TCaseType::ctInvert, {u"AbC"}, {3, 0, 3, 0}},
      {"no selection: the character at the caret", {u"abc"}, {1, 0, 1, 0}, TCaseType::ctUpper, {u"aBc"}, {2, 0, 2, 0}},
      {"no selection at the row's end: nothing", {u"abc"}, {3, 0, 3, 0}, TCaseType::ctUpper, {u"abc"}, {3, 0, 3, 0}},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lines, c.sel);
    const std::u16string before = text();
    const BlockSel selBefore = selection();
    switch (c.type) {
      case TCaseType::ctUpper: memo.acnUpperCase(); break;
      case TCaseType::ctLower: memo.acnLowerCase(); break;
      case TCaseType::ctInvert: memo.acnInvertCase(); break;
      case TCaseType::ctCapitalize: memo.acnCapitalize(); break;
    }
    EXPECT_EQ(text(), BlockJoin(c.expected));
    EXPECT_EQ(selection(), c.after);
    // At the end of a row there is no character to convert and no record is pushed, so that case
    // has no step to undo.
    if (memo.InternalUndoList().Count() > 0) expectRoundTrip(before, selBefore, text());
  }
  // The string version changes its argument in place by the same rule as the command.
  std::u16string words = u"hello wORLD";
  memo.Capitalize(words);
  EXPECT_EQ(words, u"Hello World");
}

TEST_F(BlockToolsTest, CaseCommandsInColumnModeConvertTheBlock) {
  load({u"abcd", u"efgh", u"ij"}, {0, 0, 0, 0});
  memo.SetColumnMode(true);
  // The block covers columns 1 and 2 of rows 0 to 2. The last row is only two characters long, so
  // only its "j" lies in the block.
  memo.SetSelection(1, 0, 3, 2);
  memo.acnUpperCase();
  EXPECT_EQ(text(), u"aBCd\r\neFGh\r\niJ");
  EXPECT_EQ(memo.InternalUndoList().Count(), 1);
  memo.Undo();
  EXPECT_EQ(text(), u"abcd\r\nefgh\r\nij");
  memo.Redo();
  EXPECT_EQ(text(), u"aBCd\r\neFGh\r\niJ");
  memo.SetColumnMode(false);
}

TEST_F(BlockToolsTest, CaseCommandsOnAColumnBlockThroughWrappedRowsConvertEachRowsPiece) {
  test::useTestFont(memo);
  memo.resize(600, 300);
  load({u"alpha beta gamma delta epsilon zeta eta theta", u"ab", u"cd"}, {0, 0, 0, 0});
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  ASSERT_GT(memo.Lines().Count(), 4) << "the first line wraps";
  memo.SetColumnMode(true);
  // Columns 1 to 3 of rows 1 to 3: each row's piece of the block, whatever line it belongs to.
  std::vector<std::u16string> rows;
  // The expected rows are copied from the memo after wrapping, so the test does not depend on
  // where exactly the line breaks.
  for (int r = 0; r < memo.Lines().Count(); ++r) rows.emplace_back(memo.Lines().GetLineView(r));
  for (int r = 1; r <= 3; ++r) {
    // The row's length bounds the loop because a wrapped row may end before column 4; std::toupper
    // is enough since the loaded letters are plain ASCII.
    for (std::size_t x = 1; x < 4 && x < rows[static_cast<std::size_t>(r)].size(); ++x)
      rows[static_cast<std::size_t>(r)][x] = static_cast<char16_t>(std::toupper(rows[static_cast<std::size_t>(r)][x]));
  }
  const std::u16string before = memo.GetText();
  memo.SetSelection(1, 1, 4, 3);
  ASSERT_NO_THROW(memo.acnUpperCase());
  // All rows are compared, not just 1 to 3, so a change that spills into a neighbouring row of the
  // same wrapped line would show.
  for (int r = 0; r < memo.Lines().Count(); ++r) EXPECT_EQ(memo.Lines().GetLineView(r), rows[static_cast<std::size_t>(r)]) << "row " << r;
  ASSERT_EQ(memo.InternalUndoList().Count(), 1);
  memo.Undo();
  EXPECT_EQ(memo.GetText(), before);
  memo.SetColumnMode(false);
  memo.SetWordWrap(false);
}

TEST_F(BlockToolsTest, CaseCommandsConvertLettersOutsideTheBmp) {
  // Each of these Deseret and Adlam letters takes two char16_t units, so a conversion unit by unit
  // would leave them unchanged; they have to be converted as whole code points.
  load({u"\U00010400\U00010428 deseret \U0001E900\U0001E922"}, {0, 0, 0, 0});
  memo.SelectAll(false);
  memo.acnUpperCase();
  EXPECT_EQ(text(), u"\U00010400\U00010400 DESERET \U0001E900\U0001E900");
  memo.SelectAll(false);
  memo.acnLowerCase();
  EXPECT_EQ(text(), u"\U00010428\U00010428 deseret \U0001E922\U0001E922");
  memo.SelectAll(false);
  memo.acnCapitalize();
  EXPECT_EQ(text(), u"\U00010400\U00010428 Deseret \U0001E900\U0001E922");
  // Without a selection: the pair at the caret.
  memo.SetTextCursor(2, 0, true);
  // Columns count units, so column 2 is the start of the second letter, the first one filling
  // columns 0 and 1. The small U+10428 there becomes U+10400 and its neighbours stay as they are.
  memo.acnInvertCase();
  EXPECT_EQ(text(), u"\U00010400\U00010400 Deseret \U0001E900\U0001E922");
}

TEST_F(BlockToolsTest, ABlockCommandThatPlacesTheCaretOnAnotherRowCutsNoTrailingBlanksAndUndoesInOneStep) {
  // With trailing blanks cut when the caret leaves an edited row, the command's own caret
  // placement is no such leaving: the row keeps its blanks and one undo gives everything back.
  memo.SetKeepTrailing(false);
  load({u"\tQ ", u" xyz"}, {0, 0, 0, 0});
  memo.SetSelection(1, 1, 1, 0);  // from row 1 back to row 0: the caret ends on row 1
  memo.acnInvertCase();
  EXPECT_EQ(text(), u"\tq \r\n xyz");
  expectRoundTrip(u"\tQ \r\n xyz", {1, 0, 1, 1}, u"\tq \r\n xyz");
  // The same rule for a comment command without a selection: the two blanks after "ab" must
  // survive both the command and the round trip.
  load({u"ab  ", u"cd"}, {1, 0, 1, 0});
  memo.CommentBlock(u"//", u"");
  EXPECT_EQ(text(), u"//ab  \r\ncd");
  expectRoundTrip(u"ab  \r\ncd", {1, 0, 1, 0}, u"//ab  \r\ncd");
}

TEST_F(BlockToolsTest, CaseCommandsRecordTheirMacroStepOnly) {
  std::vector<TMacroCmd> steps;
  // The listener keeps a reference to the local vector, so it has to be taken off before the test
  // ends; the memo outlives that vector.
  memo.MacroHolder().SetStepListener([&steps](TMacroCmd cmd, int, std::u16string_view) { steps.push_back(cmd); });
  memo.SetRecordMacro(true);
  load({u"abc"}, {0, 0, 3, 0});
  memo.acnUpperCase();
  memo.acnLowerCase();
  memo.acnInvertCase();
  memo.acnCapitalize();
  memo.SetRecordMacro(false);
  // Recording is off by now, so this call must add no fifth step. The load made while recording
  // was on adds none either.
  memo.acnUpperCase();
  EXPECT_EQ(steps, (std::vector<TMacroCmd>{TMacroCmd::cmdUpperCase, TMacroCmd::cmdLowerCase, TMacroCmd::cmdInvertCase,
                                           TMacroCmd::cmdCapitalize}));
  memo.MacroHolder().SetStepListener({});
}

TEST_F(BlockToolsTest, UndoGivesBackTheMarksOfTheEditedLines) {
  useSyntax(u"//", u"/*", u"*/");
  load({u"a", u"b", u"c"}, {0, 0, 1, 2});
  // The marks are written straight into the row attributes after loading, so the command and its
  // undo are the only things that could lose them.
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 3;
  memo.Lines().GetMutableLineAttribute(2)->SetLinemark(true);
  const int historyBefore = memo.Lines().GetLineAttribute(0).ChangeHistory;
  memo.ToggleCommentBlock();
  EXPECT_EQ(text(), u"//a\r\n//b\r\n//c");
  EXPECT_NE(memo.Lines().GetLineAttribute(0).ChangeHistory, historyBefore) << "the edit shows in the change bar";
  memo.Undo();
  EXPECT_EQ(text(), u"a\r\nb\r\nc");
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).ChangeHistory, historyBefore);
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).Bookmark, 3);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(2).Linemark());
}

TEST_F(BlockToolsTest, WrappedLinesAreCommentedAndIndentedOnceAtTheirStart) {
  useSyntax(u"//", u"/*", u"*/");
  const std::u16string longLine = u"alpha beta gamma delta epsilon zeta eta theta iota kappa";
  load({u"top", longLine, u"end"}, {0, 0, 0, 0});
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  ASSERT_GT(memo.Lines().Count(), 4);
  memo.SetSelection(0, 2, 3, 2);  // a continuation row of the long line
  // Row 2 is a continuation of the long line that starts on row 1. The blanks go to the start of
  // that line, not to the selected row.
  memo.acnIndent();
  EXPECT_EQ(memo.GetText(), u"top\r\n    " + longLine + u"\r\nend");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"top\r\n" + longLine + u"\r\nend");
  // Rows 1 and 2 belong to the same line, so a selection of three rows gives two comments and not
  // three.
  memo.SetSelection(0, 0, 2, 2);
  memo.CommentBlock(u"//", u"");
  EXPECT_EQ(memo.GetText(), u"//top\r\n//" + longLine + u"\r\nend");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"top\r\n" + longLine + u"\r\nend");
  memo.Redo();
  EXPECT_EQ(memo.GetText(), u"//top\r\n//" + longLine + u"\r\nend");
  memo.SetWordWrap(false);
}

TEST_F(BlockToolsTest, ARecordRefusesADocumentThatNoLongerHoldsItsText) {
  load({u"a", u"b"}, {0, 0, 1, 1});
  memo.acnIndent();
  ASSERT_EQ(text(), u"    a\r\n    b");
  // The copy is taken while the indent can still be undone and stays usable after Undo() has dealt
  // with the original, which allows a second undo against a document that has moved on.
  auto copy = memo.InternalUndoList().Items(0)->Clone(&memo.UndoEditor());
  memo.Undo();
  // The document holds "a" where the record expects "    a": nothing changes.
  EXPECT_THROW(copy->PerformUndo(memo.UndoEditor()), EUndoError);
  // Both rows are checked, so a record that changed one row before it noticed the mismatch would
  // be caught as well.
  EXPECT_EQ(text(), u"a\r\nb");
}

}  // namespace
}  // namespace wexo
