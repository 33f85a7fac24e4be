// The caret, the selection and the keys of the editor control, driven by real key events on the
// offscreen platform: word, line and page moves, Home and End, stream and column selections and
// their text, Alt codes, the key-repeat step, and the caret over clusters of complex text.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

/** The editor with its protected delimiters reachable. */
class Memo : public TQXMemo {
public:
  // Writes the cached delimiters directly, so a test can choose them without loading a
  // highlighter.
  void SetDocumentDelimiters(std::u16string value) { FCachedDelimiters = std::move(value); }
  // Hides a single row directly in the store, with no fold behind it.
  void SetHidden(int row, bool value) { Lines().SetHiddenLine(row, value); }
};

// Fills the document row by row and puts the caret and the view back at the start, so cases that
// share one editor don't see each other's text or position.
void Load(TQXCustomMemo& memo, const std::vector<std::u16string>& rows, TLineBreak kind = TLineBreak::CRLF) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    // The break kind is stored with the row that follows the break, so the first row has none.
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), kind);
  }
  // An empty list still gives one empty row, which the caret needs to stand on.
  if (store.Count() == 0) store.DoAdd(u"");
  // Otherwise an undo key in a test could go back past the loaded text into the case before it.
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.SetTopLine(0);
}

std::string Utf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

struct Caret {
  int x, y;
  // Both coordinates are compared at once, so a failed check names the whole position through the
  // operator below.
  friend bool operator==(const Caret&, const Caret&) = default;
};
std::ostream& operator<<(std::ostream& os, const Caret& c) { return os << "(" << c.x << ", " << c.y << ")"; }

class CaretTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetProcessShortcuts(true);
    memo.SetTabAsSpaces(false);
    // With indenting on, Enter could add blanks and shift the expected columns and texts.
    memo.SetAutoIndent(false);
    memo.SetKeepTrailing(true);
    const int h = memo.CellSize().H;
    // A view of exactly kRows whole rows.
    memo.resize(400, kRows * h + memo.frameWidth() * 2);
    // The editor isn't shown in these tests, so the viewport is sized by hand and not left to the
    // layout. Without the frame on both sides it is exactly ten rows high, which the page tests
    // count on.
    memo.viewport()->resize(400 - memo.frameWidth() * 2, kRows * h);
  }
  // Presses and releases the key each time, so several times means separate strokes and not a key
  // held down.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&memo, key, mods);
  }
  [[nodiscard]] Caret At() const { return {memo.CurX(), memo.CurY()}; }
  void Place(int x, int y) { memo.SetTextCursor(x, y, true); }
  // The height of the view in rows; page moves and the visible ends are computed from it.
  static constexpr int kRows = 10;
  Memo memo;
};

// ---- Word moves ---------------------------------------------------------------------------------

TEST_F(CaretTest, WordMovesStopWhereTheDelimitersSay) {
  // Each row gives a start, one Ctrl+arrow and the stop. A move right ends at the end of a word,
  // so foo stops at 3; a move left ends at a word's first character, so bar in foo-bar stops at 4.
  const struct {
    const char* what;
    std::vector<std::u16string> rows;
    std::u16string delimiters;  // empty: the defaults
    Caret from;
    Qt::Key key;
    Caret to;
  } cases[] = {
      {"right over foo with - a delimiter", {u"foo-bar baz"}, u"", {0, 0}, Qt::Key_Right, {3, 0}},
      {"right over foo-bar when - is not one", {u"foo-bar baz"}, u"()[]{}.,;", {0, 0}, Qt::Key_Right, {7, 0}},
      {"left from the end stops before bar", {u"foo-bar"}, u"", {7, 0}, Qt::Key_Left, {4, 0}},
      {"left stops right of an opening bracket", {u"foo(bar"}, u"", {7, 0}, Qt::Key_Left, {4, 0}},
      {"left at column 0 goes to the row above's end", {u"abc  ", u"def"}, u"", {0, 1}, Qt::Key_Left, {5, 0}},
      {"right in trailing blanks: first non-blank below", {u"ab   ", u"  cd"}, u"", {3, 0}, Qt::Key_Right, {2, 1}},
      {"right at the trimmed end: first non-blank below", {u"ab", u"\tcd"}, u"", {2, 0}, Qt::Key_Right, {1, 1}},
      {"right stops at a closing bracket", {u"f(x) y"}, u"", {2, 0}, Qt::Key_Right, {3, 0}},
      {"right on the last row ends at the trimmed end", {u"one two  "}, u"", {4, 0}, Qt::Key_Right, {7, 0}},
  };
  for (const auto& c : cases) {
    // The default set is written again for an empty entry, because an earlier case may have left
    // its own delimiters in the editor.
    memo.SetDocumentDelimiters(c.delimiters.empty() ? std::u16string(u"!\"#%&/()=?@${}[]*;:,.<>|\\-+~'") : c.delimiters);
    Load(memo, c.rows);
    Place(c.from.x, c.from.y);
    Key(c.key, Qt::ControlModifier);
    EXPECT_EQ(At(), c.to) << c.what;
    // A word move without Shift must not leave a selection behind.
    EXPECT_FALSE(memo.CanCopy()) << c.what;
  }
}

TEST_F(CaretTest, CtrlShiftArrowsSelectWordsAndCtrlUpDownScrollOnly) {
  Load(memo, {u"alpha beta gamma"});
  // The first stroke ends at 5, after alpha, and the second at 10, after beta; the blank between
  // them is selected as well.
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 2);
  EXPECT_EQ(memo.GetSelectionText(), u"alpha beta");
  std::vector<std::u16string> rows(40, u"row");
  Load(memo, rows);
  // Row 5 stays inside the ten visible rows while the view scrolls by one, so the caret has no
  // reason to move.
  Place(1, 5);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(memo.TopLine(), 1);
  EXPECT_EQ(At(), (Caret{1, 5}));
  Key(Qt::Key_Up, Qt::ControlModifier, 3);
  EXPECT_EQ(memo.TopLine(), 0);
}

// ---- Home, End, Up and Down ---------------------------------------------------------------------

TEST_F(CaretTest, HomeAlternatesBetweenColumnZeroAndTheFirstNonBlank) {
  for (const bool toLineStart : {false, true}) {
    // The setting decides only which stop comes first. From column 5 the first Home goes to 0 when
    // it is off, and to the x at 4 when it is on; the second Home goes to the other stop.
    memo.SetHomeKeyToLineStart(toLineStart);
    Load(memo, {u"    x"});
    Place(5, 0);
    Key(Qt::Key_Home);
    EXPECT_EQ(memo.CurX(), toLineStart ? 4 : 0);
    Key(Qt::Key_Home);
    EXPECT_EQ(memo.CurX(), toLineStart ? 0 : 4);
    Key(Qt::Key_End);
    EXPECT_EQ(memo.CurX(), 5);
  }
  memo.SetHomeKeyToLineStart(false);
}

TEST_F(CaretTest, DocumentEndsAndTheFirstAndLastRows) {
  Load(memo, {u"first", u"second row", u"last"});
  Place(3, 1);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(At(), (Caret{4, 2}));
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(At(), (Caret{0, 0}));
  Place(3, 0);
  Key(Qt::Key_Up);  // acts as Home on the first row
  EXPECT_EQ(At(), (Caret{0, 0}));
  Place(1, 2);
  Key(Qt::Key_Down);  // acts as End on the last row
  EXPECT_EQ(At(), (Caret{4, 2}));
  // Column 9 is inside the second row but beyond the five letters of the first.
  Place(9, 1);
  Key(Qt::Key_Up);
  EXPECT_EQ(At(), (Caret{9, 0}));  // the display column is kept (virtual space)
  // The selection starts at column 9 of a row with five letters, so nothing of "first" is in it
  // and the text begins with the line break.
  Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo.GetSelectionText(), u"\r\nsecond row\r\nlast");
}

TEST_F(CaretTest, AltArrowsGoToTheRowEdgesAndTheVisibleEnds) {
  std::vector<std::u16string> rows(30, u"some text");
  Load(memo, rows);
  Place(4, 3);
  Key(Qt::Key_Right, Qt::AltModifier);
  // The row has nine characters, so 9 is its end.
  EXPECT_EQ(At(), (Caret{9, 3}));
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(At(), (Caret{0, 3}));
  Key(Qt::Key_Down, Qt::AltModifier);
  // The view still starts at row 0, so its last whole row is 9, although the document has thirty.
  EXPECT_EQ(memo.CurY(), kRows - 1);
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(memo.CurY(), 0);
}

TEST_F(CaretTest, DisplayColumnsAreKeptAcrossTabs) {
  memo.SetTabSize(4);
  Load(memo, {u"\tab", u"abcdef"});
  // With a tab size of 4 the tab covers display columns 0 to 3, and the a after it stands at 4.
  Place(1, 0);  // display column 4
  Key(Qt::Key_Down);
  EXPECT_EQ(At(), (Caret{4, 1}));
  Key(Qt::Key_Left);
  Key(Qt::Key_Up);
  EXPECT_EQ(At(), (Caret{1, 0}));  // column 3 lies inside the tab: its nearer edge
}

TEST_F(CaretTest, HeldDownMovesCaretScrollVDistanceRowsPerRepeat) {
  std::vector<std::u16string> rows(30, u"x");
  Load(memo, rows);
  memo.SetCaretScrollVDistance(3);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    // A press with no release before the next one counts as a repeat. The first press moves one
    // row, to 1; the next two move three rows each, to 4 and 7.
    QTest::keyPress(&memo, Qt::Key_Down);
    seen.push_back(memo.CurY());
  }
  // The release ends the repeat, so the click after it moves a single row, from 7 to 8.
  QTest::keyRelease(&memo, Qt::Key_Down);
  QTest::keyClick(&memo, Qt::Key_Down);
  seen.push_back(memo.CurY());
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 7, 8}));
  memo.SetCaretScrollVDistance(1);
}

// ---- Pages --------------------------------------------------------------------------------------

TEST_F(CaretTest, PagesMoveByTheViewAndCentreTheCaretRow) {
  std::vector<std::u16string> rows(100, u"text");
  Load(memo, rows);
  Place(2, 3);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(At(), (Caret{2, 3 + kRows}));
  // With the caret on row 13 the view starts at 13 - 5 = 8.
  EXPECT_EQ(memo.TopLine(), 3 + kRows - kRows / 2);  // the caret row is centred
  Key(Qt::Key_PageUp);
  EXPECT_EQ(memo.CurY(), 3);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(memo.CurY(), 0);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  // With Ctrl the caret goes to the last row of the view and doesn't turn a page.
  EXPECT_EQ(memo.CurY(), memo.TopLine() + kRows - 1);
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(memo.CurY(), memo.TopLine());
  Place(0, 0);
  Key(Qt::Key_PageDown, Qt::ShiftModifier);
  // Ten rows of four letters and two characters for the break: 60. The caret ends at column 0 of
  // row 10, so that row adds nothing.
  EXPECT_EQ(memo.SelLength(), static_cast<std::int64_t>(kRows) * 6);  // "text" + CR LF per row
  Place(0, 95);
  Key(Qt::Key_PageDown, Qt::NoModifier, 2);
  // From row 95 a full page would reach 105; the move stops at the last row, and a second one
  // stays there.
  EXPECT_EQ(memo.CurY(), 99);
}

// ---- Stream and column selections ---------------------------------------------------------------

TEST_F(CaretTest, StreamSelectionsUseCrLfBetweenRowsWhateverTheDocumentHolds) {
  // The same keys run for the three break kinds, and the text and lengths must not differ: a break
  // counts as CR LF, two characters, even where the document stores one.
  for (const TLineBreak kind : {TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF}) {
    Load(memo, {u"one", u"two", u"three"}, kind);
    Place(1, 0);
    // Down goes to (1, 1) and two steps right to (3, 1), so the selection runs from after the o to
    // the end of two: 2 + 2 + 3 = 7 characters.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier, 2);
    EXPECT_EQ(memo.GetSelectionText(), u"ne\r\ntwo");
    EXPECT_EQ(memo.SelStart(), 1);
    EXPECT_EQ(memo.SelLength(), 7);
    // Up goes back to (3, 0) and three steps left to column 0, while the anchor stays at 1.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier, 3);  // left of the anchor: the points are unordered
    EXPECT_EQ(memo.GetSelectionText(), u"o");
    // The start is the smaller of the two ends, wherever the anchor is.
    EXPECT_EQ(memo.SelStart(), 0);
  }
}

TEST_F(CaretTest, AShiftMoveExtendsOnlyFromWhereTheSelectionEnded) {
  Load(memo, {u"abcdef"});
  Place(2, 0);
  Key(Qt::Key_Right, Qt::ShiftModifier, 2);
  EXPECT_EQ(memo.GetSelectionText(), u"cd");
  memo.SetaCurX(5);  // the caret was placed elsewhere without the selection
  // The old selection ended at 4 and the caret is at 5, so the two don't fit together. A new
  // anchor is set where the move lands, at 6, and nothing is selected yet.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_FALSE(memo.CanCopy());  // a fresh start: nothing carried over
  Key(Qt::Key_Left, Qt::ShiftModifier);
  // From the new anchor at 6 one step left to 5 takes the f.
  EXPECT_EQ(memo.GetSelectionText(), u"f");
}

TEST_F(CaretTest, ShiftAltArrowsSelectARectangleThatAPlainMoveEnds) {
  Load(memo, {u"abcdef", u"gh", u"klmnop"});
  Place(1, 0);
  // The block grows from (1, 0) to columns 1 to 5 over the three rows. The middle row gives only
  // its h, filled up with three blanks.
  Key(Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier, 2);
  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier, 4);
  EXPECT_TRUE(memo.ColumnMode());
  EXPECT_EQ(memo.GetSelectionText(), u"bcde\r\nh   \r\nlmno");  // short rows padded to the block
  EXPECT_EQ(memo.GetColumnSelText(), memo.GetSelectionText());
  // A move without the modifiers drops both the selection and the column mode that the first
  // stroke switched on.
  Key(Qt::Key_Left);
  EXPECT_FALSE(memo.ColumnMode());
  EXPECT_FALSE(memo.CanCopy());
}

TEST_F(CaretTest, SelectAllStreamAndColumn) {
  Load(memo, {u"ab", u"cde", u"f"});
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(memo.GetSelectionText(), u"ab\r\ncde\r\nf");
  // The caret goes to the end of the selection, after the f in row 2.
  EXPECT_EQ(At(), (Caret{1, 2}));
  memo.SetReadOnly(true);  // selecting needs no write access
  Place(0, 0);
  Key(Qt::Key_A, Qt::ControlModifier);
  // Letters and breaks together: 2 + 2 + 3 + 2 + 1.
  EXPECT_EQ(memo.SelLength(), 10);
  memo.SetReadOnly(false);
  Place(2, 1);
  memo.SetColumnMode(true);
  // In column mode this takes no text: the result is a block without width at the caret's column
  // 2, from the first row to the last.
  memo.SelectAll(false);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo.GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(std::vector<int>({sx, sy, ex, ey}), std::vector<int>({2, 0, 2, 2}));
  memo.SetColumnMode(false);
}

TEST_F(CaretTest, OffsetsRangesAndTestsOfTheSelection) {
  Load(memo, {u"hello", u"world", u"again"}, TLineBreak::LF);
  // The offsets count a break as two characters although the rows are joined by LF here. Offset 3
  // is the second l of hello, and six characters reach two letters into world.
  memo.SetSelection(std::int64_t{3}, std::int64_t{6}, false);  // "lo" CR LF "wo"
  EXPECT_EQ(memo.GetSelectionText(), u"lo\r\nwo");
  EXPECT_TRUE(memo.IsInSelection(4, 0));
  // Column 2 of row 1 is the selection's end and still counts as inside; column 3 doesn't.
  EXPECT_TRUE(memo.IsInSelection(2, 1));
  EXPECT_FALSE(memo.IsInSelection(2, 0));
  EXPECT_FALSE(memo.IsInSelection(3, 1));
  // The start stays and the end moves: "lo", the break and the five letters of world make 9.
  memo.SetSelLength(9);
  EXPECT_EQ(memo.GetSelectionText(), u"lo\r\nworld");
  // 14 is the start of again: two words of five and two breaks of two. Setting the start leaves
  // nothing selected.
  memo.SetSelStart(14);
  EXPECT_FALSE(memo.CanCopy());
  memo.SetSelection2(2, 2, 1, 0, false, false);  // anchor below the end
  TElWideStringList ranges;
  // One entry for each row touched, listed from the top although the anchor is in the lowest row.
  EXPECT_EQ(memo.GetSelectionRanges(ranges), 3);
  EXPECT_EQ(ranges.Get(0), u"0=2");
  // The upper point, (1, 0), gives the start even though the selection was made from below.
  EXPECT_EQ(memo.SelStart(), 1);
  Place(5, 0);
  EXPECT_TRUE(memo.IsTextBeforeCaret(u"lo"));
  EXPECT_FALSE(memo.IsTextBeforeCaret(u"ol"));
  // The text asked for is longer than the five characters before the caret, so it can't match and
  // must not read before the row's start.
  EXPECT_FALSE(memo.IsTextBeforeCaret(u"xhello"));
}

TEST_F(CaretTest, SmartHighlightTakesWholeWordsAndTags) {
  memo.SetSmartHighlight(true);
  memo.SetSmartHighlightWholeWords(true);
  // Columns in the row: the tag is 0 to 2, hello 3 to 7, world 9 to 13. So 4 to 6 is a piece of a
  // word and 12 to 18 runs from a word into the closing tag; neither gives a word to highlight.
  const struct {
    int from, to;
    std::u16string word;
  } cases[] = {{0, 3, u"<b>"}, {3, 8, u"hello"}, {4, 6, u""}, {9, 14, u"world"}, {12, 18, u""}};
  for (const auto& c : cases) {
    Load(memo, {u"<b>hello world</b>"});
    Place(c.from, 0);
    Key(Qt::Key_Right, Qt::ShiftModifier, c.to - c.from);
    EXPECT_EQ(memo.AutoHighlightWordString(), c.word) << c.from;
  }
  // Without the whole-word rule, two letters inside hello are enough.
  memo.SetSmartHighlightWholeWords(false);
  Load(memo, {u"<b>hello world</b>"});
  Place(4, 0);
  Key(Qt::Key_Right, Qt::ShiftModifier, 2);
  EXPECT_EQ(memo.AutoHighlightWordString(), u"el");
  // The highlight follows the selection: a plain move ends both.
  Key(Qt::Key_Right);
  EXPECT_EQ(memo.AutoHighlightWordString(), u"");
  memo.SetSmartHighlight(false);
}

TEST_F(CaretTest, PlainRightWithASelectionJumpsToItsEnd) {
  memo.SetSelectionMoveCaret(true);
  Load(memo, {u"abcdefgh"});
  Place(5, 0);
  // The selection runs from 5 back to 2. With the option on, Right goes to its right end, 5, and
  // not one step on from the caret.
  Key(Qt::Key_Left, Qt::ShiftModifier, 3);
  Key(Qt::Key_Right);
  EXPECT_EQ(At(), (Caret{5, 0}));
  Key(Qt::Key_Left, Qt::ShiftModifier, 2);
  // In the same way Left goes to the left end: after two steps from 5 that is 3.
  Key(Qt::Key_Left);
  EXPECT_EQ(At(), (Caret{3, 0}));
  memo.SetSelectionMoveCaret(false);
  // With the option off, the caret at 5 just moves one step on, to 6.
  Key(Qt::Key_Right, Qt::ShiftModifier, 2);
  Key(Qt::Key_Right);
  EXPECT_EQ(At(), (Caret{6, 0}));
}

// ---- Keys that edit -----------------------------------------------------------------------------

TEST_F(CaretTest, AltKeypadCodes) {
  // A leading zero picks the Windows-1252 table and no zero the old OEM one, so 0130 is a low
  // quotation mark and 130 an e with an acute accent. Numbers beyond the byte range are Unicode
  // code points: 128512 is 0x1F600. In ASCII mode 1 stays a control character.
  const struct {
    const char* digits;
    bool ascii;
    std::u16string text;
  } cases[] = {
      {"65", false, u"A"},         {"0128", false, u"\u20AC"}, {"130", false, u"\u00E9"},
      {"0130", false, u"\u201A"},  {"1", false, u"\u263A"},    {"1", true, u"\u0001"},
      {"128512", false, u"\U0001F600"}, {"0129", false, u"\u0081"}, {"99999999999999", false, u""},
  };
  for (const auto& c : cases) {
    Load(memo, {u""});
    memo.SetIsASCII(c.ascii);
    // Raw events: QTest would press and release Alt around every digit.
    const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
      QKeyEvent event(type, key, mods, text);
      QApplication::sendEvent(&memo, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, {});
    for (const char* d = c.digits; *d != 0; ++d) {
      const int key = Qt::Key_0 + (*d - '0');
      // The keypad modifier marks the digit as one from the number pad.
      send(QEvent::KeyPress, key, Qt::AltModifier | Qt::KeypadModifier, QString(QChar(*d)));
      send(QEvent::KeyRelease, key, Qt::AltModifier | Qt::KeypadModifier, QString(QChar(*d)));
    }
    // The code is complete only when Alt is released; that is when the character goes into the
    // text.
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, {});
    EXPECT_EQ(memo.Lines().GetLineString(0), c.text) << c.digits;
    // The caret moves by UTF-16 units, so it stands at 2 after the emoji, and at 0 when the number
    // was too large and nothing was inserted.
    EXPECT_EQ(memo.CurX(), static_cast<int>(c.text.size())) << c.digits;
  }
  memo.SetIsASCII(false);
}

TEST_F(CaretTest, TypingEditingAndUndoKeys) {
  Load(memo, {u"abc"});
  Place(3, 0);
  QTest::keyClicks(&memo, "de");
  EXPECT_EQ(memo.Lines().GetLineString(0), u"abcde");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Return);
  EXPECT_EQ(memo.Lines().Count(), 2);
  // The undo takes back only the Enter; the typed letters and the Backspace are steps of their
  // own.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo.Lines().Count(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo.Lines().Count(), 2);
  // Alt+Backspace is a second key for undo, and with Shift added for redo, so the row count goes
  // to 1 and back to 2.
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(memo.Lines().Count(), 1);
  Key(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo.Lines().Count(), 2);
  // Overwrite mode: Insert toggles it and the handler hears of it; a selection is still replaced.
  Load(memo, {u"abcdef"});
  bool heard = false;
  memo.OnOverwriteToggle = [&](TQXCustomMemo*, bool& value) { heard = value; };
  Key(Qt::Key_Insert);
  EXPECT_TRUE(memo.Overwrite());
  EXPECT_TRUE(heard);
  QTest::keyClicks(&memo, "XY");
  EXPECT_EQ(memo.Lines().GetLineString(0), u"XYcdef");
  // The three letters after the caret, cde, are selected. Z replaces just these; the f stays,
  // since overwriting must not take one more character on top.
  Key(Qt::Key_Right, Qt::ShiftModifier, 3);
  QTest::keyClicks(&memo, "Z");
  EXPECT_EQ(memo.Lines().GetLineString(0), u"XYZf");
  Key(Qt::Key_Insert);
  EXPECT_FALSE(memo.Overwrite());
  // The handler holds a reference to a local variable and must not outlive this test in the
  // editor.
  memo.OnOverwriteToggle = nullptr;
  // Ctrl+Backspace and Ctrl+Delete remove words.
  Load(memo, {u"one two three"});
  // Column 8 is the t of three, so the word before the caret is removed along with its blank.
  Place(8, 0);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(memo.Lines().GetLineString(0), u"one three");
  Place(4, 0);
  // Only the word goes; the blank before the caret stays.
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(memo.Lines().GetLineString(0), u"one ");
  Load(memo, {u"one three"});
  // Read-only: typing and deleting do nothing.
  memo.SetReadOnly(true);
  QTest::keyClicks(&memo, "q");
  Key(Qt::Key_Delete);
  Key(Qt::Key_Return);
  EXPECT_EQ(memo.Lines().GetLineString(0), u"one three");
  memo.SetReadOnly(false);
}

// ---- Documents at their limits ------------------------------------------------------------------

TEST_F(CaretTest, KeysOnAnEmptyDocumentStayInsideIt) {
  const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
      {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier},
      {Qt::Key_PageUp, Qt::ShiftModifier}, {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::ControlModifier},
      {Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier}, {Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier},
      {Qt::Key_A, Qt::ControlModifier}};
  memo.Lines().Clear();  // not even one row
  // The text isn't loaded again between keys, so each key starts from what the one before it left:
  // selections, column mode, and the row that has to appear with the first key.
  for (const auto& [key, mods] : keys) {
    Key(key, mods);
    EXPECT_EQ(memo.Lines().Count(), 1);
    EXPECT_EQ(memo.CurY(), 0);
    EXPECT_LE(memo.CurX(), 1);
  }
  EXPECT_EQ(memo.GetSelectionText(), u"");
}

TEST_F(CaretTest, RowsPastTheEndAndHiddenRows) {
  Load(memo, {u"a", u"b", u"c", u"d", u"e"});
  // A row set through SetCurY is brought to the nearest existing one, 4 or 0, while SetCursor
  // leaves the caret alone when the row doesn't exist.
  memo.SetCurY(12);
  EXPECT_EQ(memo.CurY(), 4);
  memo.SetCurY(-3);
  EXPECT_EQ(memo.CurY(), 0);
  memo.SetCursor(0, 9, true);  // past the end: ignored
  EXPECT_EQ(memo.CurY(), 0);
  memo.SetAllowNodes(true);
  memo.SetRegionNodes(true);
  // Rows 2 and 3 now stand as in a closed fold, leaving 1 and 4 as visible neighbours.
  memo.SetHidden(2, true);
  memo.SetHidden(3, true);
  Place(0, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(memo.CurY(), 4);  // over the hidden rows
  Key(Qt::Key_Up);
  EXPECT_EQ(memo.CurY(), 1);
  memo.SetCurY(3);  // into the closed fold: the nearest visible row above
  EXPECT_EQ(memo.CurY(), 1);
  memo.SetHidden(2, false);
  memo.SetHidden(3, false);
  memo.SetAllowNodes(false);
}

TEST_F(CaretTest, HomeAndEndOverWrappedRows) {
  Load(memo, {u"first ", u"second ", u"third", u"next"});
  // The flag and the marks are set by hand, so rows 0 to 2 form one logical line with the breaks
  // given here and not with those the view's width would make.
  memo.SetWordwrapField(true);
  memo.SetWrapped(1, true);
  memo.SetWrapped(2, true);
  Place(6, 0);
  Key(Qt::Key_End);
  EXPECT_EQ(At(), (Caret{5, 2}));  // the end of the logical line
  Place(0, 2);
  Key(Qt::Key_Home);
  EXPECT_EQ(memo.CurY(), 0);
  // Column 7 is the end of "second " with its trailing blank.
  Place(7, 1);
  Key(Qt::Key_Right);  // past the row end: the next row's start
  EXPECT_EQ(At(), (Caret{0, 2}));
  memo.SetWordwrapField(false);
}

TEST_F(CaretTest, WrapModesKeepThePixelGoalColumnAndCrossRowEdges) {
  Load(memo, {u"abcdef", u"ghij", u"klmnopqr"});
  memo.SetWordwrapField(true);
  memo.SetWrapped(1, true);
  Place(4, 0);
  Key(Qt::Key_Right);  // a horizontal move sets the goal column
  // The goal column is 5. Row 1 has only four characters, so the caret stops at 4, but the goal
  // isn't replaced by that and holds again in the longer row 2.
  Key(Qt::Key_Down);
  EXPECT_EQ(At(), (Caret{4, 1}));  // the row is shorter: its end
  Key(Qt::Key_Down);
  EXPECT_EQ(At(), (Caret{5, 2}));  // the goal column again
  memo.SetWordwrapField(false);
  memo.SetWrapped(1, false);
  // In this mode a horizontal move goes over a row's edge: Left from the start of row 1 reaches
  // the end of row 0 at 6. At the very start of the document it stays.
  memo.SetNotepadCursor(true);
  Place(0, 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(At(), (Caret{6, 0}));
  Key(Qt::Key_Right);
  EXPECT_EQ(At(), (Caret{0, 1}));
  Place(0, 0);
  Key(Qt::Key_Left);
  EXPECT_EQ(At(), (Caret{0, 0}));
  memo.SetNotepadCursor(false);
  Place(0, 1);
  Key(Qt::Key_Left);  // with virtual space a row's start is a wall
  EXPECT_EQ(At(), (Caret{0, 1}));
}

TEST_F(CaretTest, NumberAtCursorAndLeftColumn) {
  // The number is the run of digits around the caret. In the first row the 0x prefix is left out;
  // in the fourth the caret stands behind the last digit, at the row's end, and gets nothing.
  const struct {
    std::u16string row;
    int x;
    bool hex;
    std::u16string number;
  } cases[] = {{u"x=0x1F;", 5, true, u"1F"}, {u"abc 123 def", 5, false, u"123"}, {u"abc 123 def", 1, false, u""},
               {u"99", 2, false, u""}, {u"v=ff", 3, true, u"ff"}};
  for (const auto& c : cases) {
    Load(memo, {c.row});
    // Sets the column directly, with no key and no selection involved.
    memo.SetaCurX(c.x);
    EXPECT_EQ(memo.NumberAtCursor(c.hex), c.number) << Utf8(c.row);
  }
  memo.SetLeftCol(3);
  // A negative column is ignored and not raised to 0, so the 3 stays.
  memo.SetLeftCol(-1);
  EXPECT_EQ(memo.LeftCol(), 3);
  memo.SetLeftCol(0);
}

// ---- Clusters of complex text -------------------------------------------------------------------

std::vector<int> Stops(Memo& memo, Qt::Key key, int from, int count) {
  // Holds the column after each stroke; the starting column isn't in it.
  std::vector<int> stops;
  memo.SetTextCursor(from, 0, true);
  for (int i = 0; i < count; ++i) {
    QTest::keyClick(&memo, key);
    stops.push_back(memo.CurX());
  }
  return stops;
}

TEST_F(CaretTest, TheCaretNeverStopsInsideACluster) {
  // Columns are UTF-16 units. The thumb and its skin tone take two units each, so after the a at 1
  // the next stop is 5. CR LF is one cluster as well: from 1 to 3.
  const struct {
    const char* what;
    std::u16string row;
    std::vector<int> right;  // stops from column 0 moving right to the row end
  } cases[] = {
      {"emoji with a skin tone", u"a\U0001F44D\U0001F3FDb", {1, 5, 6}},
      {"combining accent", u"e\u0301x", {2, 3}},
      {"Arabic with vowel marks", u"\u0628\u0650\u0633\u0652\u0645\u0650", {2, 4, 6}},
      {"Latin in a CR LF pair", u"a\r\nb", {1, 3, 4}},
      {"surrogate pair", u"\U0001F600\U0001F600", {2, 4}},
  };
  for (const auto& c : cases) {
    Load(memo, {c.row});
    EXPECT_EQ(Stops(memo, Qt::Key_Right, 0, static_cast<int>(c.right.size())), c.right) << c.what;
    // The stops to the left are those to the right in reverse, without the row's end, where the
    // move starts, and with 0 added. {1, 5, 6} becomes {6, 5, 1}, then {5, 1} and at last {5, 1,
    // 0}.
    std::vector<int> left(c.right.rbegin(), c.right.rend());
    left.erase(left.begin(), std::find_if(left.begin(), left.end(), [&](int v) { return v < static_cast<int>(c.row.size()); }));
    left.push_back(0);
    EXPECT_EQ(Stops(memo, Qt::Key_Left, static_cast<int>(c.row.size()), static_cast<int>(left.size())), left) << c.what;
  }
  // Devanagari: never after a virama or before a dependent vowel sign, whatever the Unicode data.
  const std::u16string namaste = u"\u0928\u092E\u0938\u094D\u0924\u0947";
  // Unicode versions differ in how they join such syllables, so no full list of stops is given
  // here; only columns that must not occur are checked, in both directions.
  Load(memo, {namaste});
  std::vector<int> seen = Stops(memo, Qt::Key_Right, 0, 6);
  const std::vector<int> back = Stops(memo, Qt::Key_Left, 6, 6);
  seen.insert(seen.end(), back.begin(), back.end());
  for (const int x : seen) {
    // Column 3 would part a consonant from its virama, and column 5 another one from its vowel
    // sign.
    EXPECT_NE(x, 3);
    EXPECT_NE(x, 5);
  }
  // The first two letters carry no marks, so each is a stop of its own under any version.
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 2);
  // A column inside a cluster: forward moves snap to its end, others to its start.
  Load(memo, {u"a\U0001F44D\U0001F3FDb"});
  memo.SetTextCursor(0, 0, true);
  // The cluster runs from 1 to 5. Coming from 0, column 3 is a forward move and ends at 5; coming
  // from 6 it ends at 1.
  memo.SetCurX(3);
  EXPECT_EQ(memo.CurX(), 5);
  memo.SetTextCursor(6, 0, true);
  memo.SetCurX(3);
  EXPECT_EQ(memo.CurX(), 1);
}

TEST_F(CaretTest, ASetColumnBetweenTwoClustersStaysAndOneInsideSnaps) {
  // Where forward and back are equal, the column lies between two clusters and must be kept; a
  // range check on the script alone would move it. The three Hangul jamo form one syllable, so 2
  // goes to 3 or to 0, while a joiner between two letters binds only to the one before it.
  const struct {
    const char* what;
    std::u16string row;
    int to, forward, back;  // the column asked for, where a move right and one left end
  } cases[] = {
      {"Cyrillic", u"\u0436\u0438\u0437\u043D\u044C", 2, 2, 2},
      {"CJK", u"\u6587\u5B57\u5217", 1, 1, 1},
      {"Cyrillic before a combining accent", u"\u0436x\u0301\u0436", 2, 3, 1},
      {"CJK before a variation selector", u"\u845B\uFE00\u5B57", 1, 2, 0},
      {"after a prepended number sign", u"\u0600\u0661\u0662", 1, 2, 0},
      {"before a spacing vowel sign", u"\u0915\u093E\u0915", 1, 2, 0},
      {"between Hangul jamo", u"\u1100\u1161\u11A8x", 2, 3, 0},
      {"after a zero width joiner", u"\u0436\u200D\u0436", 2, 2, 2},
  };
  for (const auto& c : cases) {
    Load(memo, {c.row});
    memo.SetTextCursor(0, 0, true);
    memo.SetCurX(c.to);
    EXPECT_EQ(memo.CurX(), c.forward) << c.what;
    // The same column is set again from the row's end, which makes it a move to the left.
    memo.SetTextCursor(static_cast<int>(c.row.size()), 0, true);
    memo.SetCurX(c.to);
    EXPECT_EQ(memo.CurX(), c.back) << c.what;
  }
}

TEST_F(CaretTest, VerticalMovesLandOnTheStartOfTheClusterUnderTheColumn) {
  // A move up or down takes the cluster's start and not the nearer edge: from column 2 onto the
  // emoji that runs from 1 to 5, the caret goes to 1. Beyond the row's end there is nothing to
  // split, so column 5 is kept.
  const struct {
    const char* what;
    std::vector<std::u16string> rows;
    Caret from;
    Qt::Key key;
    Caret to;
  } cases[] = {
      {"Down onto a surrogate pair", {u"abc", u"\U0001F600x"}, {1, 0}, Qt::Key_Down, {0, 1}},
      {"Up onto a surrogate pair", {u"\U0001F600", u"zq"}, {1, 1}, Qt::Key_Up, {0, 0}},
      {"Down onto e and a combining accent", {u"abc", u"e\u0301x"}, {1, 0}, Qt::Key_Down, {0, 1}},
      {"Down onto an emoji with a skin tone", {u"abcd", u"a\U0001F44D\U0001F3FDb"}, {2, 0}, Qt::Key_Down, {1, 1}},
      {"Down onto e and two marks", {u"abc", u"e\u0301\u0302x"}, {2, 0}, Qt::Key_Down, {0, 1}},
      {"Down past a row's end keeps the column", {u"abcdef", u"\U0001F600"}, {5, 0}, Qt::Key_Down, {5, 1}},
      {"Down between two clusters stays", {u"abc", u"\U0001F600\U0001F600"}, {2, 0}, Qt::Key_Down, {2, 1}},
  };
  for (const auto& c : cases) {
    Load(memo, c.rows);
    Place(c.from.x, c.from.y);
    Key(c.key);
    EXPECT_EQ(At(), c.to) << c.what;
  }
  // Page Down onto an emoji row.
  std::vector<std::u16string> rows(12, u"abc");
  // One page down from row 0 is row 10, where column 1 would fall between the two halves of the
  // pair.
  rows[kRows] = u"\U0001F600x";
  Load(memo, rows);
  Place(1, 0);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(At(), (Caret{0, kRows}));
}

TEST_F(CaretTest, EditsAfterAVerticalMoveKeepTheCharacterWhole) {
  const std::u16string emoji = u"\U0001F600";
  const struct {
    const char* what;
    // Each edit presses Down from column 1 first, so it works at the column the vertical move
    // chose. Had the caret stayed between the surrogates, Z or Enter would split the pair and
    // Delete would leave half of it.
    std::function<void()> edit;
    std::u16string text;  // the document afterwards, rows joined with CR LF
  } cases[] = {
      {"Down, type Z", [&] { Key(Qt::Key_Down); QTest::keyClicks(&memo, QStringLiteral("Z")); }, u"abc\r\nZ" + emoji + u"x"},
      {"Down, Delete", [&] { Key(Qt::Key_Down); Key(Qt::Key_Delete); }, u"abc\r\nx"},
      {"Down, Enter", [&] { Key(Qt::Key_Down); Key(Qt::Key_Return); }, u"abc\r\n\r\n" + emoji + u"x"},
  };
  for (const auto& c : cases) {
    Load(memo, {u"abc", emoji + u"x"});
    Place(1, 0);
    c.edit();
    EXPECT_EQ(memo.GetMemoText(), c.text) << c.what;
  }
  Load(memo, {u"abc", emoji + u"x"});
  Place(1, 0);
  // The same holds for a selection's end: it stops at column 0 of the second row, so the text ends
  // with the break and holds no half character.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(memo.GetSelectionText(), u"bc\r\n");
}

}  // namespace
}  // namespace wexo
