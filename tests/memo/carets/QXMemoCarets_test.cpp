// Several carets: adding, merging and removing carets; typing, deleting, Enter and pasting at
// every caret as one undo step that brings the text and the carets back; moves of every caret;
// the next-occurrence commands; and a randomized comparison with a model that applies the same
// edit at each caret from the last to the first.
#include <gtest/gtest.h>

#include <QTest>

#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/blocktools/QXMemoBlockTools.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/undo/QXUndo.h"

namespace wexo {
namespace {

// Both sides of a comparison go through UTF-8, so a failed check prints readable text instead of a
// list of UTF-16 code units.
std::string CaretUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

// A place as zero-based column, then row. The defaulted equality lets whole vectors of carets be
// compared in one check; some tests also use the type as a plain pair of numbers.
struct CaretAt {
  int X, Y;
  friend bool operator==(const CaretAt&, const CaretAt&) = default;
};
// gtest finds this operator through the argument's namespace, so a mismatch prints as (3, 0)
// rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const CaretAt& c) { return os << "(" << c.X << ", " << c.Y << ")"; }

// gtest builds a fresh fixture for each test, so options a test sets on the memo end with it.
// Loops inside one test share the memo and have to leave multi-caret mode themselves.
class CaretsTest : public ::testing::Test {
protected:
  // The memo is a member and a widget, so the application object must exist before the first
  // fixture is constructed; this hook runs earlier than any constructor of the suite.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetKeepTrailing(true);
    // Without auto-indent Enter adds a bare line break, which is what the expected texts and the
    // model's inserted CR LF count on.
    memo.SetAutoIndent(false);
    memo.SetAllowMultiEditMode(true);
    const int h = memo.CellSize().H;
    memo.resize(600, 12 * h + memo.frameWidth() * 2);
    // The widget is not shown here, so the viewport gets its size directly: 12 rows high, with the
    // frame taken off. Clicks and painting are then measured against a known area.
    memo.viewport()->resize(600 - memo.frameWidth() * 2, 12 * h);
  }
  // Replaces the text and puts the view and the single caret at the top. It neither leaves
  // multi-caret mode nor clears the undo list, so tests that load repeatedly or undo to the very
  // bottom do that on their own.
  void Load(std::u16string_view text) {
    memo.SetText(text);
    memo.SetTopLine(0);
    memo.SetTextCursor(0, 0, true);
  }
  /** Plain carets, in the order given. */
  void Carets(const std::vector<CaretAt>& at) {
    // The six numbers are selection start, selection end and caret, each as column and row; equal
    // ends make a plain caret. A place given twice would be taken away again, so the list passed
    // in must not repeat one.
    for (const CaretAt& c : at) memo.AddMultiCursorPos(c.X, c.Y, c.X, c.Y, c.X, c.Y);
    memo.SetMultiEditMode(true);
  }
  // Keeps the list's order and drops the selections; tests that care about those read the entries
  // or the joined selection text.
  [[nodiscard]] std::vector<CaretAt> CaretsNow() {
    std::vector<CaretAt> r;
    for (const TMultiCursorPos& e : memo.MultiCursorList()) r.push_back({e.aCurX, e.aCurY});
    return r;
  }
  [[nodiscard]] std::string Text() const { return CaretUtf8(memo.GetText()); }
  /** A click (with Ctrl, a Ctrl+click) on the character cell at a column of a row. */
  void Click(int x, int y, TShiftState shift) {
    // One pixel inside the cell's left edge resolves to the column itself and not to the next one.
    // Press and release share the same point, so the click never turns into a drag.
    const platform::TRect r = memo.GetCharRect(x, y);
    memo.MouseDown(Qt::LeftButton, shift, r.Left + 1, r.Top + 2);
    memo.MouseUp(Qt::LeftButton, shift, r.Left + 1, r.Top + 2);
  }

  TQXMemo memo;
};

// ---- The list ------------------------------------------------------------------------------------

TEST_F(CaretsTest, CaretsAreKeptInOrderAndASecondAddOnTheSameSpotRemovesIt) {
  Load(u"abcdef\r\nghijkl\r\n");
  Carets({{4, 1}, {2, 0}, {5, 0}, {0, 1}});
  // The order is by row, then by column, whatever order the carets were added in: (2,0) and (5,0)
  // come before (0,1) and (4,1).
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{2, 0}, {5, 0}, {0, 1}, {4, 1}}));
  memo.AddMultiCursorPos(5, 0, 5, 0, 5, 0);
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{2, 0}, {0, 1}, {4, 1}}));
}

TEST_F(CaretsTest, AnOverlappingSelectionReplacesAnEntryAndAnAdjacentOneStaysSeparate) {
  Load(u"abcdefghij\r\n");
  // Selects columns 2 to 5 with the caret at the end. The next one covers 5 to 7: sharing only the
  // border at 5 is no overlap, so two entries remain.
  memo.AddMultiCursorPos(2, 0, 5, 0, 5, 0);
  memo.AddMultiCursorPos(5, 0, 7, 0, 7, 0);  // starts where the first ends
  ASSERT_EQ(memo.MultiCursorList().size(), 2u);
  memo.AddMultiCursorPos(3, 0, 4, 0, 4, 0);  // overlaps the first
  ASSERT_EQ(memo.MultiCursorList().size(), 2u);
  const TMultiCursorPos& e = memo.MultiCursorList().front();
  // The pair here holds a start and an end column. The entry 2 to 5 is gone and 3 to 4 stands in
  // its place, which is why the count stayed at two.
  EXPECT_EQ((CaretAt{e.aSelStartX, e.aSelEndX}), (CaretAt{3, 4}));
  EXPECT_EQ((CaretAt{e.aCurX, e.aCurY}), (CaretAt{4, 0}));
  // Overlapping both: the two would take a key twice where they share text, so they join.
  memo.AddMultiCursorPos(2, 0, 6, 0, 6, 0);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  const TMultiCursorPos& joined = memo.MultiCursorList().front();
  // The result spans everything involved: 2 to 6 was added over 3 to 4 and 5 to 7, so the join
  // runs from the lowest start, 2, to the highest end, 7. Its caret sits at that end, not at the
  // added 6.
  EXPECT_EQ((CaretAt{joined.aSelStartX, joined.aSelEndX}), (CaretAt{2, 7}));
  EXPECT_EQ((CaretAt{joined.aCurX, joined.aCurY}), (CaretAt{7, 0}));
}

TEST_F(CaretsTest, TheSelectionBecomesAnEntryAndTheEditorsSelectionCollapses) {
  Load(u"one two\r\n");
  memo.SetSelection(4, 0, 7, 0);
  memo.AddSelectionAsMultiSelection(false);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  EXPECT_TRUE(memo.MultiCursorList().front().aSelectMode);
  // With the selection moved into the list, the editor has none of its own left to copy.
  EXPECT_FALSE(memo.CanCopy());
  EXPECT_TRUE(memo.MultiEditMode());
}

TEST_F(CaretsTest, AWholeRowSelectionTogglesTheEntryOverItsRows) {
  Load(u"a\r\nb\r\nc\r\nd\r\n");
  // The selection ends at column 0 of row 3, so row 3 is not part of it.
  memo.SetSelection(0, 1, 0, 3);  // rows 1 and 2, whole
  memo.AddSelectionAsMultiSelection(false);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  // This one ends at (0,1), exactly where the first entry starts; touching does not count as being
  // inside, so the count goes up to two.
  memo.SetSelection(0, 0, 0, 1);  // row 0: another entry
  memo.AddSelectionAsMultiSelection(false);
  ASSERT_EQ(memo.MultiCursorList().size(), 2u);
  memo.SetSelection(0, 2, 0, 3);  // inside the first entry's rows: that entry goes
  memo.AddSelectionAsMultiSelection(false);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  // The entry over rows 1 and 2 was removed although just row 2 was selected, and nothing was
  // added for row 2. What remains is the entry for row 0.
  EXPECT_EQ(memo.MultiCursorList().front().aSelStartY, 0);
  memo.SetSelection(0, 0, 0, 1);  // the same rows again: taken away
  memo.AddSelectionAsMultiSelection(false);
  EXPECT_TRUE(memo.MultiCursorList().empty());
}

TEST_F(CaretsTest, CtrlClicksAddCaretsAndAPlainClickLeaves) {
  Load(u"abcdef\r\nghijkl\r\n");
  Click(1, 0, {});
  // The first Ctrl+click makes two entries: the caret left by the plain click at (1,0) joins the
  // list together with the new one.
  Click(3, 1, Qt::ControlModifier);
  EXPECT_TRUE(memo.MultiEditMode());
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 0}, {3, 1}}));
  Click(5, 0, Qt::ControlModifier);
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 0}, {5, 0}, {3, 1}}));
  Click(5, 0, Qt::ControlModifier);  // again: taken away
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 0}, {3, 1}}));
  Click(2, 1, {});
  EXPECT_FALSE(memo.MultiEditMode());
  EXPECT_TRUE(memo.MultiCursorList().empty());
}

// ---- Edits ---------------------------------------------------------------------------------------

TEST_F(CaretsTest, TypingAtThreeCaretsOnOneRowIsOneUndoStepThatRestoresTheCarets) {
  Load(u"0123456789ab\r\n");
  Carets({{2, 0}, {5, 0}, {9, 0}});
  // A copy of the full entries, selections included, so the check after Undo covers more than the
  // caret positions.
  const std::vector<TMultiCursorPos> before = memo.MultiCursorList();
  memo.MultiEditInsertChar(u'x');
  EXPECT_EQ(Text(), "01x234x5678x9ab\r\n");
  // A caret shifts by one for its own character and one for each caret to its left: 2+1=3, 5+2=7,
  // 9+3=12.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{3, 0}, {7, 0}, {12, 0}}));
  const std::vector<TMultiCursorPos> after = memo.MultiCursorList();
  memo.Undo();
  EXPECT_EQ(Text(), "0123456789ab\r\n");
  EXPECT_EQ(memo.MultiCursorList(), before);
  EXPECT_TRUE(memo.MultiEditMode());
  memo.Redo();
  EXPECT_EQ(Text(), "01x234x5678x9ab\r\n");
  EXPECT_EQ(memo.MultiCursorList(), after);
}

// Runs a table of edits and checks the text, the carets and that a single Undo restores the text.
// The expected carets count the changes made by the carets before them.
TEST_F(CaretsTest, EachEditLandsAtEveryCaret) {
  struct Case {
    const char* What;
    std::u16string Text;
    std::vector<CaretAt> At;
    std::function<void(TQXMemo&)> Run;
    const char* Expected;
    std::vector<CaretAt> After;
  };
  // In the case that joins rows by Backspace, the first caret turns "ab" and "cd" into "abcd"; the
  // second, now at column 3, removes the c. Both end at column 2 and become one. In the Delete
  // case the first caret pulls "cdef" up, so the second, at column 3, removes the d.
  const std::vector<Case> cases = {
      {"Delete on one row", u"abcdef\r\n", {{1, 0}, {4, 0}}, [](TQXMemo& m) { m.MultiEditDeleteChar(-1, -1); },
       "acdf\r\n", {{1, 0}, {3, 0}}},
      {"Backspace on two rows", u"abcdef\r\nghij\r\n", {{3, 0}, {6, 0}, {2, 1}},
       [](TQXMemo& m) { m.MultiEditBackspace(); }, "abde\r\ngij\r\n", {{2, 0}, {4, 0}, {1, 1}}},
      {"Backspace at a row start joins the rows", u"ab\r\ncd\r\n", {{0, 1}, {1, 1}},
       [](TQXMemo& m) { m.MultiEditBackspace(); }, "abd\r\n", {{2, 0}}},
      // The row joined by the first caret's Delete carries the second caret with its text.
      {"Delete at a row end joins the next row", u"ab\r\ncdef\r\n", {{2, 0}, {1, 1}},
       [](TQXMemo& m) { m.MultiEditDeleteChar(-1, -1); }, "abcef\r\n", {{2, 0}, {3, 0}}},
      {"Enter on one row", u"abcdefgh\r\n", {{2, 0}, {5, 0}}, [](TQXMemo& m) { m.MultiEditEnterPress(); },
       "ab\r\ncde\r\nfgh\r\n", {{0, 1}, {0, 2}}},
      {"Paste of two lines", u"ab\r\ncd\r\n", {{1, 0}, {1, 1}}, [](TQXMemo& m) { m.MultiEditPaste(u"X\r\nY"); },
       "aX\r\nYb\r\ncX\r\nYd\r\n", {{1, 1}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(c.Text);
    Carets(c.At);
    c.Run(memo);
    EXPECT_EQ(Text(), c.Expected);
    EXPECT_EQ(CaretsNow(), c.After);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), c.Text);
    // The Undo brought the carets back, so the mode has to be left; leftovers would mix with, or
    // be toggled off by, the carets of the next case.
    memo.ExitMultiEditMode();
  }
}

TEST_F(CaretsTest, EnterAndPasteAtManyCaretsKeepTheRowsMarksWithTheirText) {
  Load(u"a\r\n  b\r\ncd\r\nef\r\n");
  memo.InternalUndoList().Clear();
  memo.SetBookmark(1, 1);
  memo.SetBookmark(2, 2);
  // At the start of a row its mark goes down with its text; inside a row it stays.
  Carets({{0, 1}, {1, 2}});
  memo.MultiEditEnterPress();
  // The caret at (0,1) leaves an empty row above "  b", and the one inside "cd" splits it.
  // Bookmark 1 therefore follows "  b" to row 2, and bookmark 2 stays with the "c" half, which is
  // now row 3.
  EXPECT_EQ(Text(), "a\r\n\r\n  b\r\nc\r\nd\r\nef\r\n");
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{0, 2}, {0, 4}}));
  EXPECT_EQ(memo.GetBookmark(2), 1);
  EXPECT_EQ(memo.GetBookmark(3), 2);
  memo.Undo();
  EXPECT_EQ(Text(), "a\r\n  b\r\ncd\r\nef\r\n");
  EXPECT_EQ(memo.GetBookmark(1), 1);
  EXPECT_EQ(memo.GetBookmark(2), 2);
  memo.ExitMultiEditMode();
  // Three carets on one row, the same three-line text at each.
  Carets({{0, 3}, {1, 3}, {2, 3}});
  // The lone LF and the lone CR both count as breaks and come back as CR LF in the text, so this
  // is three lines at each caret.
  memo.MultiEditPaste(u"1\n2\r3");
  EXPECT_EQ(Text(), "a\r\n  b\r\ncd\r\n1\r\n2\r\n3e1\r\n2\r\n3f1\r\n2\r\n3\r\n");
  // Each paste adds two rows and its last line joins what follows the caret. "ef" becomes the rows
  // 1, 2, 3e1, 2, 3f1, 2, 3 from row 3 on, and a caret stands after each "3", on rows 5, 7 and 9.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 5}, {1, 7}, {1, 9}}));
  memo.Undo();
  EXPECT_EQ(Text(), "a\r\n  b\r\ncd\r\nef\r\n");
  memo.Redo();
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 5}, {1, 7}, {1, 9}}));
}

TEST_F(CaretsTest, TypingReplacesEveryCaretsSelection) {
  Load(u"foo bar foo\r\n");
  memo.AddMultiCursorPos(0, 0, 3, 0, 3, 0);
  memo.AddMultiCursorPos(8, 0, 11, 0, 11, 0);
  memo.SetMultiEditMode(true);
  memo.MultiEditInsertChar(u'Z');
  EXPECT_EQ(Text(), "Z bar Z\r\n");
  // The second selection ran from 8 to 11. The first replacement shortened the row by 2, so its Z
  // goes in at 6 and the caret stands at 7.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{1, 0}, {7, 0}}));
  for (const TMultiCursorPos& e : memo.MultiCursorList()) EXPECT_FALSE(e.aSelectMode);
}

// With as many lines as carets, each caret gets one line, and the leading blanks of "  one" and
// the tab before "two" are dropped. On any other count the whole text goes in at each caret.
TEST_F(CaretsTest, SmartPasteGivesOneLinePerCaretOnlyWhenTheCountsMatch) {
  struct Case {
    const char* What;
    std::u16string Paste;
    int Carets;
    const char* Expected;
  };
  // "1\n2\n" counts as three lines because of its closing break, so two carets do not match it and
  // each receives the full text.
  const std::vector<Case> cases = {
      {"three lines, three carets", u"  one\r\n\ttwo\r\nthree", 3, "a:one\r\nb:two\r\nc:three\r\n"},
      {"three lines, two carets", u"1\r\n2\r\n3", 2, "a:1\r\n2\r\n3\r\nb:1\r\n2\r\n3\r\nc:\r\n"},
      {"a closing break is one line more", u"1\n2\n", 2, "a:1\n2\n\r\nb:1\n2\n\r\nc:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(u"a:\r\nb:\r\nc:\r\n");
    std::vector<CaretAt> at;
    for (int i = 0; i < c.Carets; ++i) at.push_back({2, i});
    Carets(at);
    memo.MultiEditSmartPasteText(c.Paste, false, false, -1, false);
    std::string got = Text();
    // Breaks as the store keeps them are not the question here.
    std::string want = c.Expected;
    // Reduces both break styles to LF: the CR of a CR LF pair is skipped and a lone CR becomes LF.
    // "a:1\r\nb" and "a:1\nb" then compare equal.
    const auto plain = [](std::string s) {
      std::string r;
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        r += s[i] == '\r' ? '\n' : s[i];
      }
      return r;
    };
    EXPECT_EQ(plain(got), plain(want));
    memo.ExitMultiEditMode();
  }
}

TEST_F(CaretsTest, CopyJoinsTheSelectionsWithLineBreaks) {
  Load(u"ab cd\r\n");
  memo.AddMultiCursorPos(0, 0, 2, 0, 2, 0);
  memo.AddMultiCursorPos(3, 0, 5, 0, 5, 0);
  memo.SetMultiEditMode(true);
  // The selections are joined in list order with CR LF between them and none after the last.
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "ab\r\ncd");
}

// Each of the two keys makes 300 changes. If trimming the undo list cut into such a group, some
// rows would keep a # after the two Undos.
TEST_F(CaretsTest, AnEditAtManyCaretsStaysOneStepPastTheUndoLimit) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"line\r\n";
  Load(text);
  std::vector<CaretAt> at;
  for (int i = 0; i < 300; ++i) at.push_back({2, i});
  Carets(at);
  memo.MultiEditInsertChar(u'#');
  memo.MultiEditInsertChar(u'#');
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(memo.GetText(), text);
  ASSERT_EQ(memo.MultiCursorList().size(), 300u);
  EXPECT_EQ(memo.MultiCursorList().back().aCurX, 2);
}

// Each case runs twice, once typing and once pasting, because both must land once on the merged
// caret. With "abc" and carets at 1 and 2, Backspace leaves "c" and both carets at column 0, so x
// gives "xc" and not "xxc".
TEST_F(CaretsTest, CaretsThatMeetBecomeOneSoTheNextKeyLandsOnce) {
  struct Case {
    const char* What;
    std::u16string Text;
    std::vector<CaretAt> At;
    std::function<void(TQXMemo&)> Meet;
    const char* Typed;  // after the carets met, x typed
    const char* Pasted;  // after the carets met, "YZ" pasted instead
  };
  // Delete twice on "ab" and "cd": the first round takes b and c, the second takes the line break
  // and then d. Only "a" is left, with one caret behind it.
  const std::vector<Case> cases = {
      {"Backspace", u"abc", {{1, 0}, {2, 0}}, [](TQXMemo& m) { m.MultiEditBackspace(); }, "xc", "YZc"},
      {"Delete twice, across a line break", u"ab\r\ncd", {{1, 0}, {0, 1}},
       [](TQXMemo& m) {
         m.MultiEditDeleteChar(-1, -1);
         m.MultiEditDeleteChar(-1, -1);
       },
       "ax", "aYZ"},
      // The second caret joins its row to the first's; the third then meets it.
      {"Backspace at row starts", u"a\r\nb\r\nc", {{0, 1}, {0, 2}, {1, 2}}, [](TQXMemo& m) { m.MultiEditBackspace(); },
       "axbx", "aYZbYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    for (const bool paste : {false, true}) {
      Load(c.Text);
      // The loop below undoes until nothing is left, so the list must start empty for it to stop
      // at the text of this case.
      memo.InternalUndoList().Clear();
      Carets(c.At);
      c.Meet(memo);
      if (paste) memo.MultiEditPaste(u"YZ");
      else memo.MultiEditInsertChar(u'x');
      EXPECT_EQ(Text(), paste ? c.Pasted : c.Typed);
      while (memo.CanUndo()) memo.Undo();
      EXPECT_EQ(memo.GetText(), c.Text);
      memo.ExitMultiEditMode();
    }
  }
}

TEST_F(CaretsTest, ABackspaceThatReachesBackOverTheCaretBeforeItTakesThatCaretAlong) {
  Load(u"abc\r\nxy");
  memo.InternalUndoList().Clear();
  // The selection is given backwards, from column 2 to column 0. The caret at its start differs
  // from the plain caret at column 2, so the two entries can exist side by side.
  memo.AddMultiCursorPos(2, 1, 0, 1, 0, 1);  // "xy" selected, the caret at its start
  memo.AddMultiCursorPos(2, 1, 2, 1, 2, 1);  // a caret where the selection ends
  memo.SetMultiEditMode(true);
  ASSERT_EQ(memo.MultiCursorList().size(), 2u);
  memo.MultiEditBackspace();  // the selection goes, then the second caret joins the rows
  EXPECT_EQ(Text(), "abc");
  // Removing "xy" puts both carets at (0,1). The second then joins the empty row to "abc", and the
  // first, whose row is gone, has to move to (3,0) with it.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{3, 0}}));
  memo.MultiEditInsertChar(u'Q');
  EXPECT_EQ(Text(), "abcQ");
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(Text(), "abc\r\nxy");
}

TEST_F(CaretsTest, CtrlClickedCaretsThatMeetThroughBackspaceTypeOnce) {
  memo.SetProcessShortcuts(true);
  Load(u"abc");
  Click(1, 0, {});
  // From here the keys travel through real key events, so this checks the keyboard handling as
  // well as the edit methods the other tests call directly.
  Click(2, 0, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{0, 0}}));
  QTest::keyClick(&memo, Qt::Key_X);
  EXPECT_EQ(Text(), "xc");
}

TEST_F(CaretsTest, CaretsMovedOntoEachOtherMergeAndOverlappingSelectionsJoin) {
  memo.SetProcessShortcuts(true);
  Load(u"abcdef\r\nghij");
  Carets({{1, 0}, {2, 0}, {4, 1}});
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Left);
  // After the first Left the carets stand at 0, 1 and 3; after the second the first stays at 0 and
  // the next reaches it, so two carets remain.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{0, 0}, {2, 1}}));
  QTest::keyClick(&memo, Qt::Key_X);
  EXPECT_EQ(Text(), "xabcdef\r\nghxij");
  // Undo comes before leaving the mode because it puts the carets back and turns the mode on
  // again.
  memo.Undo();
  memo.ExitMultiEditMode();
  // Shift+End from two carets of one row: one selection to the row's end, replaced once.
  Carets({{1, 0}, {3, 0}});
  QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  // The two selections, 1 to 6 and 3 to 6, overlap, so Y replaces one joined range. Kept apart,
  // they would have typed two characters.
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "bcdef");
  QTest::keyClick(&memo, Qt::Key_Y);
  EXPECT_EQ(Text(), "ay\r\nghij");
  memo.Undo();
  memo.ExitMultiEditMode();
  // Shift+Home: the joined selection keeps its caret at the start.
  Carets({{2, 0}, {4, 0}});
  QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
  ASSERT_EQ(memo.MultiCursorList().size(), 1u);
  // From columns 2 and 4 the selections are 0 to 2 and 0 to 4. The join covers 0 to 4, but the
  // caret stays at 0, the end the user was moving.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{0, 0}}));
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "abcd");
}

// Compares full entries after Undo and Redo, then edits again. The follow-up edits show that the
// restored carets are also the places where text goes in, not merely what the list reports.
TEST_F(CaretsTest, UndoOfAMultiCaretCommandPutsTheCaretsBackInTheirOrder) {
  struct Case {
    const char* What;
    std::function<void(TQXMemo&)> Run;
  };
  const std::vector<Case> cases = {
      {"move lines down", [](TQXMemo& m) { m.acnMoveLinesDown(); }},
      {"move lines up", [](TQXMemo& m) { m.acnMoveLinesUp(); }},
      {"upper case", [](TQXMemo& m) { m.acnUpperCase(); }},
      {"indent", [](TQXMemo& m) { m.acnIndent(); }},
      {"sort", [](TQXMemo& m) { m.acnSortSelectedLines(); }},
      {"insert numbers", [](TQXMemo& m) { m.acnColumnInsertNumbers(1, 1, false, false, false, false, false); }},
      {"paste", [](TQXMemo& m) { m.MultiEditPaste(u"p\r\nq"); }},
  };
  memo.SetTabAsSpaces(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(u"aa\r\nbb\r\ncc\r\ndd\r\nee\r\nff");
    memo.InternalUndoList().Clear();
    // Rows 3 and 4 are neighbours and row 1 stands alone, so the line commands meet both a block
    // of rows and a single one.
    Carets({{1, 1}, {1, 3}, {1, 4}});
    const std::vector<TMultiCursorPos> before = memo.MultiCursorList();
    c.Run(memo);
    const std::vector<TMultiCursorPos> after = memo.MultiCursorList();
    memo.Undo();
    EXPECT_EQ(Text(), "aa\r\nbb\r\ncc\r\ndd\r\nee\r\nff");
    EXPECT_EQ(memo.MultiCursorList(), before);
    memo.Redo();
    EXPECT_EQ(memo.MultiCursorList(), after);
    memo.Undo();
    // The next edit lands where the carets show.
    memo.MultiEditInsertChar(u'x');
    EXPECT_EQ(Text(), "aa\r\nbxb\r\ncc\r\ndxd\r\nexe\r\nff");
    memo.Undo();
    // The x was undone first, so Backspace starts from the same carets at column 1 and takes the
    // first letter of rows 1, 3 and 4.
    memo.MultiEditBackspace();
    EXPECT_EQ(Text(), "aa\r\nb\r\ncc\r\nd\r\ne\r\nff");
    memo.ExitMultiEditMode();
  }
}

TEST_F(CaretsTest, MovingLinesWithTwoCaretsOnOneRowMovesTheRowOnce) {
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "down" : "up");
    Load(u"a\r\nbcd\r\ne");
    memo.InternalUndoList().Clear();
    Carets({{0, 1}, {2, 1}});
    if (down) memo.acnMoveLinesDown();
    else memo.acnMoveLinesUp();
    // Moving once per caret would show here: a second move down at the old row 1 would swap "e"
    // and "bcd" back into the first order.
    EXPECT_EQ(Text(), down ? "a\r\ne\r\nbcd" : "bcd\r\na\r\ne");
    for (const CaretAt& c : CaretsNow()) EXPECT_EQ(c.Y, down ? 2 : 0);
    memo.Undo();
    EXPECT_EQ(Text(), "a\r\nbcd\r\ne");
    memo.ExitMultiEditMode();
  }
}

// ---- Block commands at every caret -----------------------------------------------------------------

/** A caret with its selection; the caret at the selection's end. */
struct CaretSel {
  // Start column and row, then end column and row. Equal ends stand for a caret without a
  // selection.
  int SX, SY, EX, EY;
};

TEST_F(CaretsTest, BlockCommandsActOnEveryCaretsOwnSelectionAsOneUndoStep) {
  struct Case {
    const char* What;
    std::u16string Text;
    std::vector<CaretSel> At;
    std::function<void(TQXMemo&)> Run;
    const char* Expected;
    std::vector<CaretAt> After;
  };
  memo.SetTabAsSpaces(false);
  // A selection ending at column 0 leaves that row out: (0,0) to (0,2) indents rows 0 and 1, and
  // its caret stays at (0,2). In the numeric sort the second caret goes from column 2 to 1, since
  // "3" now stands where "20" was.
  const std::vector<Case> cases = {
      {"upper case of two selections on one row", u"foo bar baz\r\n", {{0, 0, 3, 0}, {8, 0, 11, 0}},
       [](TQXMemo& m) { m.MultiEditChangeCase(TCaseType::ctUpper); }, "FOO bar BAZ\r\n", {{3, 0}, {11, 0}}},
      {"capitalize at carets without selections takes the character at each",
       u"abc def\r\nghi\r\n", {{0, 0, 0, 0}, {4, 0, 4, 0}, {1, 1, 1, 1}},
       [](TQXMemo& m) { m.MultiEditChangeCase(TCaseType::ctCapitalize); }, "Abc Def\r\ngHi\r\n",
       {{1, 0}, {5, 0}, {2, 1}}},
      {"invert case over rows", u"aB\r\ncD\r\neF\r\n", {{1, 0, 1, 1}, {0, 2, 2, 2}},
       [](TQXMemo& m) { m.MultiEditChangeCase(TCaseType::ctInvert); }, "ab\r\nCD\r\nEf\r\n", {{1, 1}, {2, 2}}},
      {"indent of the carets' rows", u"a\r\nb\r\nc\r\n", {{1, 0, 1, 0}, {0, 2, 0, 2}},
       [](TQXMemo& m) { m.MultiEditIndent(); }, "\ta\r\nb\r\n\tc\r\n", {{2, 0}, {1, 2}}},
      // Two carets on one row: the row is indented once, and both carets move with their text.
      {"indent with two carets on one row", u"abcd\r\n", {{1, 0, 1, 0}, {3, 0, 3, 0}},
       [](TQXMemo& m) { m.MultiEditIndent(); }, "\tabcd\r\n", {{2, 0}, {4, 0}}},
      {"indent of a selection over rows and of a caret below it", u"a\r\nb\r\nc\r\nd\r\n",
       {{0, 0, 0, 2}, {1, 3, 1, 3}}, [](TQXMemo& m) { m.MultiEditIndent(); }, "\ta\r\n\tb\r\nc\r\n\td\r\n",
       {{0, 2}, {2, 3}}},
      {"a caret inside another caret's rows does not indent them twice", u"a\r\nb\r\nc\r\n",
       {{0, 0, 1, 1}, {1, 2, 1, 2}}, [](TQXMemo& m) { m.MultiEditIndent(); }, "\ta\r\n\tb\r\n\tc\r\n",
       {{2, 1}, {2, 2}}},
      {"unindent", u"\ta\r\n    b\r\nc\r\n", {{1, 0, 1, 0}, {5, 1, 5, 1}, {1, 2, 1, 2}},
       [](TQXMemo& m) { m.MultiEditUnindent(); }, "a\r\nb\r\nc\r\n", {{0, 0}, {1, 1}, {1, 2}}},
      {"sort of each caret's rows; a caret without rows sorts nothing",
       u"c\r\nb\r\na\r\nz\r\ny\r\nx\r\nm\r\nk\r\n", {{0, 0, 1, 2}, {0, 3, 1, 5}, {0, 6, 0, 6}},
       [](TQXMemo& m) { m.MultiEditSortSelectedLines(); }, "a\r\nb\r\nc\r\nx\r\ny\r\nz\r\nm\r\nk\r\n",
       {{1, 2}, {1, 5}, {0, 6}}},
      {"descending numeric sort", u"2\r\n10\r\n1\r\n-\r\n3\r\n20\r\n", {{0, 0, 1, 2}, {0, 4, 2, 5}},
       [](TQXMemo& m) { m.MultiEditSortSelectedLinesNumericDesc(); }, "10\r\n2\r\n1\r\n-\r\n20\r\n3\r\n",
       {{1, 2}, {1, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Load(c.Text);
    memo.InternalUndoList().Clear();
    // The end is passed a second time as the caret, so each caret stands at the end of its
    // selection.
    for (const CaretSel& a : c.At) memo.AddMultiCursorPos(a.SX, a.SY, a.EX, a.EY, a.EX, a.EY);
    memo.SetMultiEditMode(true);
    const std::vector<TMultiCursorPos> before = memo.MultiCursorList();
    c.Run(memo);
    EXPECT_EQ(Text(), c.Expected);
    EXPECT_EQ(CaretsNow(), c.After);
    const std::vector<TMultiCursorPos> after = memo.MultiCursorList();
    memo.Undo();
    EXPECT_EQ(memo.GetText(), c.Text);
    EXPECT_EQ(memo.MultiCursorList(), before);
    // The list was cleared after loading, so nothing left to undo means the whole command was
    // recorded as one step.
    EXPECT_FALSE(memo.CanUndo());
    memo.Redo();
    EXPECT_EQ(Text(), c.Expected);
    EXPECT_EQ(memo.MultiCursorList(), after);
    memo.ExitMultiEditMode();
  }
}

// Two selections share row 2. Toggling that row once per caret would add the // and take it off
// again, so the row would come out unchanged.
TEST_F(CaretsTest, ToggleCommentAtEveryCaretCommentsEachRowOnce) {
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  // The toggle takes its comment mark from the installed syntax style; this bare one supplies //
  // and nothing else the test needs.
  d->LineCommentA = u"//";
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Slots().SyntaxStyles = d;
  memo.Syntax().Installed();
  Load(u"one\r\ntwo\r\nthree\r\n");
  memo.InternalUndoList().Clear();
  memo.AddMultiCursorPos(0, 0, 3, 0, 3, 0);
  memo.AddMultiCursorPos(1, 2, 3, 2, 3, 2);
  memo.AddMultiCursorPos(4, 2, 5, 2, 5, 2);  // the same row again: left alone
  memo.SetMultiEditMode(true);
  memo.MultiEditToggleComment();
  EXPECT_EQ(Text(), "//one\r\ntwo\r\n//three\r\n");
  memo.MultiEditToggleComment();
  EXPECT_EQ(Text(), "one\r\ntwo\r\nthree\r\n");
  memo.Undo();
  EXPECT_EQ(Text(), "//one\r\ntwo\r\n//three\r\n");
  memo.Undo();
  EXPECT_EQ(Text(), "one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(memo.CanUndo());
}

TEST_F(CaretsTest, TheCaseIndentAndSortCommandsAndTabKeysActAtEveryCaret) {
  memo.SetProcessShortcuts(true);
  memo.SetTabAsSpaces(false);
  Load(u"b\r\na\r\nd\r\nc\r\n");
  // The two selections touch at (0,2) and stay separate entries. Each sorts its own two rows, so
  // b,a and d,c become a,b and c,d.
  memo.AddMultiCursorPos(0, 0, 0, 2, 0, 2);
  memo.AddMultiCursorPos(0, 2, 1, 3, 1, 3);
  memo.SetMultiEditMode(true);
  memo.acnSortSelectedLines();
  EXPECT_EQ(Text(), "a\r\nb\r\nc\r\nd\r\n");
  memo.acnUpperCase();
  EXPECT_EQ(Text(), "A\r\nB\r\nC\r\nD\r\n");
  memo.ExitMultiEditMode();
  // This selection ends at the start of row 1, so row B is in neither entry and must stay without
  // a tab in the checks below.
  memo.AddMultiCursorPos(0, 0, 0, 1, 0, 1);
  memo.AddMultiCursorPos(0, 2, 1, 3, 1, 3);
  memo.SetMultiEditMode(true);
  QTest::keyClick(&memo, Qt::Key_Tab);  // selections over rows: indented, not replaced
  EXPECT_EQ(Text(), "\tA\r\nB\r\n\tC\r\n\tD\r\n");
  QTest::keyClick(&memo, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Text(), "A\r\nB\r\nC\r\nD\r\n");
  memo.acnIndent();
  EXPECT_EQ(Text(), "\tA\r\nB\r\n\tC\r\n\tD\r\n");
  memo.acnUnIndent();
  EXPECT_EQ(Text(), "A\r\nB\r\nC\r\nD\r\n");
  memo.ExitMultiEditMode();
  Carets({{0, 0}, {0, 1}});
  QTest::keyClick(&memo, Qt::Key_Tab);  // plain carets: a tab at each
  EXPECT_EQ(Text(), "\tA\r\n\tB\r\nC\r\nD\r\n");
}

TEST_F(CaretsTest, CaretsOfAnEditUnderWordWrapComeBackOnTheirTextWhenTheUndoFindsWrapOff) {
  Load(u"one two three four five six seven eight nine ten eleven twelve\r\nend");
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  memo.InternalUndoList().Clear();
  // Makes sure the text really wrapped; with two unwrapped rows the test would pass without
  // touching continuation rows.
  ASSERT_GT(memo.Lines().Count(), 3);
  // A caret on a continuation row (at "seven") and one on the last line.
  int row = 0, column = -1;
  for (; row < memo.Lines().Count() && column < 0; ++row) {
    const std::size_t at = memo.Lines().GetLineView(row).find(u"seven");
    if (at != std::u16string_view::npos) column = static_cast<int>(at);
  }
  // The loop's increment runs once more after the match before the condition ends it, so this
  // steps back to the row that holds the word.
  --row;
  ASSERT_GT(row, 0);
  Carets({{column, row}, {1, memo.Lines().Count() - 1}});
  memo.MultiEditInsertChar(u'#');
  memo.SetWordWrap(false);  // the rows are lines again; multi-caret mode has ended
  EXPECT_FALSE(memo.MultiEditMode());
  memo.Undo();
  EXPECT_EQ(Text(), "one two three four five six seven eight nine ten eleven twelve\r\nend");
  EXPECT_TRUE(memo.MultiEditMode());
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{28, 0}, {1, 1}}));
  memo.MultiEditInsertChar(u'x');
  EXPECT_EQ(Text(), "one two three four five six xseven eight nine ten eleven twelve\r\nexnd");
}

TEST_F(CaretsTest, SortingAtCaretsUnderWordWrapMovesWrappedLinesWhole) {
  Load(u"zz zz zz zz zz zz zz zz zz zz zz zz\r\naa\r\nq\r\nyy yy yy yy yy yy yy yy yy yy yy yy\r\nbb\r\n");
  memo.SetRightMargin(20);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  const int rows = memo.Lines().Count();
  ASSERT_GT(rows, 6);
  // The first caret selects the first two lines, the second the last two.
  const std::u16string before = memo.GetText();
  int y3 = 0;
  while (y3 < rows && memo.Lines().GetLineView(y3) != u"q") ++y3;
  // "q" is the line between the two selections. Its row depends on how the first line wrapped, so
  // it is searched for rather than assumed.
  ASSERT_LT(y3, rows);
  memo.AddMultiCursorPos(0, 0, 0, y3, 0, y3);
  // The text ends with a break, so the last row is empty and rows - 2 is "bb"; column 2 is its
  // end.
  memo.AddMultiCursorPos(0, y3 + 1, 2, rows - 2, 2, rows - 2);
  memo.SetMultiEditMode(true);
  memo.MultiEditSortSelectedLines();
  memo.ExitMultiEditMode();
  // Turning wrap off first makes the Undo below restore, in unwrapped rows, a sort that was made
  // on wrapped ones.
  memo.SetWordWrap(false);
  EXPECT_EQ(Text(), "aa\r\nzz zz zz zz zz zz zz zz zz zz zz zz\r\nq\r\nbb\r\nyy yy yy yy yy yy yy yy yy yy yy yy\r\n");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), before);
}

// ---- Moves and keys ------------------------------------------------------------------------------

TEST_F(CaretsTest, ArrowKeysAndShiftMoveEveryCaret) {
  memo.SetProcessShortcuts(true);
  Load(u"abcdef\r\nghijkl\r\n");
  // Two carets at different columns of different rows show that each moves from its own place and
  // not by a shared column.
  Carets({{1, 0}, {3, 1}});
  QTest::keyClick(&memo, Qt::Key_Right);
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{2, 0}, {4, 1}}));
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
  // From columns 2 and 4 two Shift+Rights select two characters on each row; in row 1 that reaches
  // the row's end at column 6.
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "cd\r\nkl");
  QTest::keyClick(&memo, Qt::Key_X);
  EXPECT_EQ(Text(), "abxef\r\nghijx\r\n");
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_Home);
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{0, 0}, {0, 1}}));
  QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "abef\r\nghij");
  QTest::keyClick(&memo, Qt::Key_Escape);
  EXPECT_FALSE(memo.MultiEditMode());
}

TEST_F(CaretsTest, TheNavigationCommandsActAtEveryCaret) {
  Load(u"one two three\r\nfour five six\r\n");
  Carets({{0, 0}, {0, 1}});
  memo.acnNextWord(false, false);
  // As with one caret: to the end of the word.
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{3, 0}, {4, 1}}));
  memo.acnSelectNextWord(false, false, false);
  // The selection starts at the word ends reached before, so it takes in the blank ahead of the
  // next word.
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), " two\r\n five");
  memo.acnEnd();
  EXPECT_EQ(CaretsNow(), (std::vector<CaretAt>{{13, 0}, {13, 1}}));
  memo.acnSelectToBOL();
  EXPECT_EQ(CaretUtf8(memo.GetMultiSelectionText()), "one two three\r\nfour five six");
}

TEST_F(CaretsTest, MovingLinesDownWithTwoCaretsMovesBothBlocks) {
  Load(u"a\r\nb\r\nc\r\nd\r\ne\r\n");
  Carets({{0, 0}, {0, 2}});
  memo.acnMoveLinesDown();
  // Each caret's row swaps with the one below: a with b, c with d. The last row, "e", has no caret
  // above it that would move it.
  EXPECT_EQ(Text(), "b\r\na\r\nd\r\nc\r\ne\r\n");
  memo.Undo();
  EXPECT_EQ(Text(), "a\r\nb\r\nc\r\nd\r\ne\r\n");
}

TEST_F(CaretsTest, AddNextOccurrenceSelectsTheWordAgainAndUndoTakesItBack) {
  Load(u"foo bar foo baz foo\r\n");
  memo.SetSelection(0, 0, 3, 0);
  // The first call turns the editor's selection into an entry and adds the next "foo", so the list
  // goes from empty to two entries.
  memo.acnMultiSelectionAddWord();
  EXPECT_EQ(memo.MultiCursorList().size(), 2u);
  memo.acnMultiSelectionAddWord();
  EXPECT_EQ(memo.MultiCursorList().size(), 3u);
  memo.MultiEditInsertChar(u'q');
  EXPECT_EQ(Text(), "q bar q baz q\r\n");
}

// ---- Painting -------------------------------------------------------------------------------------

TEST_F(CaretsTest, EveryCaretIsDrawnAndBlinksAndSelectionsAreFilled) {
  memo.SetSelBkColor(colors::RGB(0, 0, 128));
  Load(u"abc\r\nabcdef\r\nxy\r\n");
  // The plain carets stand behind the last character of their rows, so a dark pixel found there
  // comes from the caret and not from a letter.
  memo.AddMultiCursorPos(3, 0, 3, 0, 3, 0);
  memo.AddMultiCursorPos(1, 1, 4, 1, 4, 1);
  memo.AddMultiCursorPos(2, 2, 2, 2, 2, 2);
  memo.SetMultiEditMode(true);
  memo.show();
  // The limit of 80 for each channel keeps the selection colour, whose blue is 128, from passing
  // as a caret.
  const auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
  // Samples three pixels around the cell's left edge at half its height, which allows the caret
  // bar to be a pixel off to either side.
  const auto barAt = [&](const QImage& image, int x, int y) {
    const platform::TRect r = memo.GetCharRect(x, y);
    const int mid = (r.Top + r.Bottom) / 2;
    for (int px = r.Left - 1; px <= r.Left + 1; ++px)
      if (dark(image.pixelColor(px, mid))) return true;
    return false;
  };
  QImage image = memo.viewport()->grab().toImage();
  EXPECT_TRUE(barAt(image, 3, 0));
  EXPECT_TRUE(barAt(image, 2, 2));
  // The selected piece of row 1 has the selection's background.
  const platform::TRect sel = memo.GetCharRect(2, 1);
  const QColor inside = image.pixelColor(sel.Left + 1, sel.Top + 1);
  EXPECT_EQ(inside, QColor(0, 0, 128));
  // Calling the timer's handler directly flips the blink phase at once, so the test does not wait
  // or depend on timing.
  memo.MultiCursorTimerTimer();  // the blank phase
  image = memo.viewport()->grab().toImage();
  EXPECT_FALSE(barAt(image, 3, 0));
  EXPECT_FALSE(barAt(image, 2, 2));
}

// ---- The model ---------------------------------------------------------------------------------

/** The document as lines with CR LF between them, and its carets: an edit applies at each caret
 *  in document order, and carets that land on one spot become one. */
struct CaretModel {
  // Holds at least one line once text is set, even for an empty document. The breaks are implied
  // between lines and not stored.
  std::vector<std::u16string> Lines;
  // Must stay sorted by row and column without repeats: the edits below carry offsets, the last
  // indented row and the row list from one caret to the next.
  std::vector<CaretAt> Carets;

  [[nodiscard]] std::u16string Text() const {
    std::u16string t;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      t += Lines[i];
      if (i + 1 < Lines.size()) t += u"\r\n";
    }
    return t;
  }
  // Each row above adds its length plus 2 for CR LF. With the lines "ab" and "cd", the caret (1,1)
  // is at 4 + 1 = 5.
  [[nodiscard]] std::size_t Offset(CaretAt c) const {
    std::size_t o = 0;
    for (int y = 0; y < c.Y; ++y) o += Lines[static_cast<std::size_t>(y)].size() + 2;
    return o + static_cast<std::size_t>(c.X);
  }
  // Splits the flat text into lines and turns offsets back into carets in the same pass. The
  // offsets must ascend and must not lie between a CR and its LF: that position is stepped over,
  // and the offsets behind it would be lost too.
  void SetText(const std::u16string& t, const std::vector<std::size_t>& offsets) {
    Lines.assign(1, {});
    std::vector<CaretAt> at;
    std::size_t k = 0;
    // Runs one past the last character, so a caret at the very end of the text is placed as well.
    for (std::size_t i = 0; i <= t.size(); ++i) {
      while (k < offsets.size() && offsets[k] == i) {
        at.push_back({static_cast<int>(Lines.back().size()), static_cast<int>(Lines.size()) - 1});
        ++k;
      }
      if (i == t.size()) break;
      if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
        Lines.emplace_back();
        ++i;
      } else {
        Lines.back() += t[i];
      }
    }
    // Equal offsets produced equal neighbours, so removing adjacent repeats is enough to merge the
    // carets that met.
    at.erase(std::unique(at.begin(), at.end()), at.end());
    Carets = at;
  }
  /** What each caret does to the flat text at its offset: the caret's new offset. */
  template <typename Edit>
  void Apply(Edit edit) {
    std::u16string t = Text();
    std::vector<std::size_t> offsets;
    std::ptrdiff_t delta = 0;
    for (const CaretAt& c : Carets) {
      // Offset still reads the old lines, so delta adds what the earlier carets changed. Backspace
      // on "abc" at 1 and 2: the first goes to 0 and delta becomes -1, the second works at 2 - 1 =
      // 1 and also ends at 0.
      std::size_t o = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Offset(c)) + delta);
      const std::size_t before = t.size();
      o = edit(t, o);
      delta += static_cast<std::ptrdiff_t>(t.size()) - static_cast<std::ptrdiff_t>(before);
      offsets.push_back(o);
    }
    SetText(t, offsets);
  }
  void Insert(std::u16string_view s) {
    Apply([s](std::u16string& t, std::size_t o) {
      t.insert(o, s);
      return o + s.size();
    });
  }
  void Backspace() {
    Apply([](std::u16string& t, std::size_t o) {
      if (o == 0) return o;
      // A line break goes as a whole; taking just the LF would leave a CR that no longer separates
      // lines.
      const std::size_t n = o >= 2 && t.compare(o - 2, 2, u"\r\n") == 0 ? 2 : 1;
      t.erase(o - n, n);
      return o - n;
    });
  }
  void Delete() {
    Apply([](std::u16string& t, std::size_t o) {
      if (o >= t.size()) return o;
      // Comparing two characters is fine at the last one too, since compare shortens the range at
      // the end of the text.
      t.erase(o, t.compare(o, 2, u"\r\n") == 0 ? 2 : 1);
      return o;
    });
  }
  /** A tab before each row that holds a caret, once per row; an empty row stays as it is. */
  void Indent() {
    // Remembering the last indented row is enough because carets of one row are neighbours in the
    // list.
    int done = -1;
    for (CaretAt& c : Carets) {
      std::u16string& line = Lines[static_cast<std::size_t>(c.Y)];
      if (line.empty()) continue;
      if (c.Y != done) line.insert(0, u"\t");
      done = c.Y;
      // Runs for every caret on a row that is not empty, including a second one, because all of
      // them stand behind the new tab.
      ++c.X;
    }
  }
  /** Each row with carets swaps with its neighbour, the carets going with it; taken from the edge
   *  it moves towards, a row stays at the edge or against a row that stayed. */
  void MoveLines(bool up) {
    const int n = static_cast<int>(Lines.size());
    // The nearest row that cannot give way, at first the one just outside the document. With
    // carets on rows 0 and 1 moving up, row 0 stays and becomes the block, so row 1 stays as well.
    int blocked = up ? -1 : n;
    std::vector<int> rows;
    for (const CaretAt& c : Carets)
      if (rows.empty() || rows.back() != c.Y) rows.push_back(c.Y);
    // Moving down starts with the lowest row, so it makes room for the one above. With a, b, c and
    // carets on rows 0 and 1, the steps are a, c, b and then c, a, b.
    if (!up) std::reverse(rows.begin(), rows.end());
    std::vector<int> shift(static_cast<std::size_t>(n), 0);
    for (const int r : rows) {
      if (up ? r > blocked + 1 : r + 1 < blocked) {
        std::swap(Lines[static_cast<std::size_t>(r)], Lines[static_cast<std::size_t>(up ? r - 1 : r + 1)]);
        shift[static_cast<std::size_t>(r)] = up ? -1 : 1;
      } else {
        blocked = r;
      }
    }
    // The shifts are stored by old row and applied after all swaps; changing carets during the
    // loop would look up rows that had already moved.
    for (CaretAt& c : Carets) c.Y += shift[static_cast<std::size_t>(c.Y)];
  }
};

TEST_F(CaretsTest, RandomEditsAtCaretsThatMayMeetMatchTheModelAndUndoOneStepEach) {
  memo.SetTabAsSpaces(false);
  // The fixed seed repeats the same run. Plain remainders are used because the results of the
  // library's distributions may differ between implementations.
  std::mt19937 rng(20261216);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int met = 0, moves = 0;
  for (int round = 0; round < 60; ++round) {
    CaretModel model;
    const int rows = 1 + pick(6);
    for (int i = 0; i < rows; ++i) {
      std::u16string line;
      for (int n = pick(6); n > 0; --n) line += static_cast<char16_t>(u'a' + pick(26));
      model.Lines.push_back(line);
    }
    Load(model.Text());
    memo.InternalUndoList().Clear();
    // The carets come from a click and Ctrl+clicks (a second Ctrl+click on a caret takes it away)
    // or from the list itself.
    const bool byMouse = pick(2) == 0;
    std::vector<CaretAt> at;
    for (int n = 2 + pick(5); n > 0; --n) {
      const int y = pick(rows);
      const CaretAt c{pick(static_cast<int>(model.Lines[static_cast<std::size_t>(y)].size()) + 1), y};
      const auto found = std::find(at.begin(), at.end(), c);
      if (!byMouse) {
        // A second add on the same spot would remove the caret, so repeats are skipped when
        // filling the list directly. With the mouse they are kept on purpose, to test that
        // removal.
        if (found != at.end()) continue;
        memo.AddMultiCursorPos(c.X, c.Y, c.X, c.Y, c.X, c.Y);
        at.push_back(c);
        continue;
      }
      // An empty list calls for a plain click, either as the first one or after Ctrl+clicks took
      // the others away.
      if (at.empty()) {
        Click(c.X, c.Y, {});
        at.push_back(c);
        continue;
      }
      Click(c.X, c.Y, Qt::ControlModifier);
      if (found != at.end()) at.erase(found);
      else at.push_back(c);
    }
    if (!byMouse) memo.SetMultiEditMode(true);
    // The list reports carets in document order, while these were collected in the order they were
    // drawn.
    std::sort(at.begin(), at.end(), [](CaretAt a, CaretAt b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    if (at.size() < 2 && byMouse) {
      memo.ExitMultiEditMode();
      continue;  // one caret left: no multi-caret mode
    }
    ASSERT_EQ(CaretsNow(), at);
    model.Carets = at;
    for (int step = 0; step < 8; ++step) {
      const std::u16string before = memo.GetText();
      const std::vector<CaretAt> caretsBefore = model.Carets;
      const std::vector<TMultiCursorPos> listBefore = memo.MultiCursorList();
      // Backspace and Delete twice as often: they make carets meet.
      const int draw = pick(11);
      // Draws 9 and 10 become 1 and 2, giving Backspace and Delete two chances in eleven each.
      // Draws 7 and 8 both reach the default case, so pasting is as frequent.
      const int op = draw >= 9 ? draw - 8 : draw;
      const std::u16string pasted = pick(2) == 0 ? u"Q" : u"P\r\nR";
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " op " + std::to_string(op) +
                   " text " + CaretUtf8(before) + " carets " + [&] {
                     std::string r;
                     for (const CaretAt& c : caretsBefore) r += "(" + std::to_string(c.X) + "," + std::to_string(c.Y) + ")";
                     return r;
                   }());
      switch (op) {
        case 0: model.Insert(u"x"); memo.MultiEditInsertChar(u'x'); break;
        case 1: model.Backspace(); memo.MultiEditBackspace(); break;
        case 2: model.Delete(); memo.MultiEditDeleteChar(-1, -1); break;
        case 3: model.Insert(u"\r\n"); memo.MultiEditEnterPress(); break;
        case 4: model.Indent(); memo.MultiEditIndent(); break;
        case 5: model.MoveLines(false); memo.acnMoveLinesDown(); break;
        case 6: model.MoveLines(true); memo.acnMoveLinesUp(); break;
        default: model.Insert(pasted); memo.MultiEditPaste(pasted); break;
      }
      // Text and carets are compared after every step, so a difference is reported at the step
      // that caused it, with the state before it in the trace.
      ASSERT_EQ(CaretUtf8(memo.GetText()), CaretUtf8(model.Text()));
      ASSERT_EQ(CaretsNow(), model.Carets);
      // Fewer carets than before the step means that some met; the count is checked at the end of
      // the test.
      if (model.Carets.size() < caretsBefore.size()) ++met;
      const std::vector<TMultiCursorPos> listAfter = memo.MultiCursorList();
      memo.Undo();
      ASSERT_EQ(CaretUtf8(memo.GetText()), CaretUtf8(before));
      ASSERT_EQ(memo.MultiCursorList(), listBefore);
      // Redo must restore the text and the full entries, and it also returns the memo to the state
      // the model is in for the next step.
      memo.Redo();
      ASSERT_EQ(CaretUtf8(memo.GetText()), CaretUtf8(model.Text()));
      ASSERT_EQ(memo.MultiCursorList(), listAfter);
      if (op == 5 || op == 6) {
        // The carets an undo puts back take the next edit where they show.
        ++moves;
        if (pick(2) == 0) {
          memo.Undo();
          // The memo now stands before the move, so the model has to go back too. The helper model
          // takes over the old text merely to turn the old carets into offsets, which SetText
          // needs.
          model.SetText(before, [&] {
            std::vector<std::size_t> o;
            CaretModel m{model.Lines, caretsBefore};
            m.SetText(before, {});
            for (const CaretAt& c : caretsBefore) o.push_back(m.Offset(c));
            return o;
          }());
          ASSERT_EQ(CaretsNow(), model.Carets);
        }
      }
    }
    // The next round loads into the same memo and sets up new carets, which must not meet those of
    // this round.
    memo.ExitMultiEditMode();
  }
  // The run made carets meet and moved lines, or it proved little.
  EXPECT_GT(met, 10);
  EXPECT_GT(moves, 20);
}

}  // namespace
}  // namespace wexo
