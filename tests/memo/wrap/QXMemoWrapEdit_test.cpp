// Editing under word wrap, forced wrap and hard wrap on the offscreen platform: every edit and
// every undo and redo leaves the rows cut as a whole pass would cut them, the text as the edit
// says and the caret on its character; hard wrap breaks a line as one edit that one undo takes
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoWrapHelpers.h"

namespace wexo {
namespace {

/** The offset of row position (x, y) in the text with CR LF breaks (no break before a
 *  continuation row). */
std::size_t WrapEditOffsetOf(const TQXCustomMemo& memo, int x, int y) {
  const TQXMemoStrings& store = memo.Lines();
  std::size_t offset = 0;
  for (int r = 0; r < y; ++r) {
    offset += store.GetLineView(r).size();
    if (!store.IsLineWrapped(r + 1)) offset += 2;
  }
  return offset + static_cast<std::size_t>(x);
}

std::size_t WrapEditCaretOffset(const TQXCustomMemo& memo) { return WrapEditOffsetOf(memo, memo.CurX(), memo.CurY()); }

/** Forced rows after edits: every row but an empty line's holds text, none is longer than the
 *  width and its slack, and no row edge parts a surrogate pair or a CR LF. */
std::string ForcedLayoutFault(TQXCustomMemo& memo) {
  const TQXMemoStrings& store = memo.Lines();
  const std::size_t most =
      static_cast<std::size_t>(memo.ForcewrapLength()) + TQXMemoStrings::ForcedRowSlack(memo.ForcewrapLength());
  for (int row = 0; row < store.Count(); ++row) {
    const std::u16string_view text = store.GetLineView(row);
    const bool continued = row + 1 < store.Count() && store.IsLineWrapped(row + 1);
    if (row == 0 && store.IsLineWrapped(row)) return "continuation row without head at 0";
    if (text.size() > most) return "row " + std::to_string(row) + " longer than the width and its slack";
    if (text.empty() && (continued || store.IsLineWrapped(row))) return "empty row in a cut line at " + std::to_string(row);
    if (continued && !text.empty() && !store.GetLineView(row + 1).empty() &&
        IsInseparablePair(text.back(), store.GetLineView(row + 1).front()))
      return "row edge parts a pair at " + std::to_string(row);
  }
  return {};
}

/** Empty when every logical line is cut where a cut of the whole line puts its rows (forced
 *  rows: as edits may leave them); else the first line that is not. */
std::string WrapEditLayoutFault(TQXCustomMemo& memo) {
  if (memo.ForceWrap() && !memo.WordWrap()) return ForcedLayoutFault(memo);
  TQXMemoStrings& store = memo.Lines();
  int row = 0;
  while (row < store.Count()) {
    if (store.IsLineWrapped(row)) return "continuation row without head at " + std::to_string(row);
    std::u16string line(store.GetLineView(row));
    std::vector<std::size_t> starts{0};
    int end = row;
    while (end + 1 < store.Count() && store.IsLineWrapped(end + 1)) {
      ++end;
      starts.push_back(line.size());
      line.append(store.GetLineView(end));
    }
    if (line.empty()) starts = {0};
    if (store.RowStartsOfLine(row, line) != starts) return "line at row " + std::to_string(row) + " is not cut as a whole pass cuts it";
    row = end + 1;
  }
  return {};
}

class WrapEditTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(600, 400);
    memo.SetUndoLimit(100000);
  }
  TQXMemo memo;
};

std::u16string WrapEditRandomText(std::mt19937& random, bool breaks) {
  static constexpr char16_t kAlphabet[] = u"abcdefgh ijkl mnop, (q) r.s; xyz  {[<";
  std::u16string text;
  for (std::size_t n = 1 + random() % 30; n > 0; --n) {
    if (breaks && random() % 12 == 0) text += u"\r\n";
    else text.push_back(kAlphabet[random() % (std::size(kAlphabet) - 1)]);
  }
  return text;
}

/** Column x of row y, moved off the second half of a surrogate pair. */
int WrapEditWholeColumn(const TQXCustomMemo& memo, int x, int y) {
  const std::u16string_view row = memo.Lines().GetLineView(y);
  if (x > 0 && x < static_cast<int>(row.size()) &&
      IsInseparablePair(row[static_cast<std::size_t>(x - 1)], row[static_cast<std::size_t>(x)]))
    --x;
  return x;
}

/** Runs `steps` random edits (typing, Enter, Backspace, Delete, overwrite, replaced selections
 *  of several lines), checking text, caret and cut after each, then undoes and redoes all. */
void WrapEditRandomRun(TQXMemo& memo, unsigned seed, int steps) {
  std::mt19937 random(seed);
  const std::u16string start = memo.GetMemoText();
  ASSERT_EQ(WrapEditLayoutFault(memo), "");
  for (int step = 0; step < steps; ++step) {
    TQXMemoStrings& store = memo.Lines();
    const int y = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
    const int x = static_cast<int>(random() % (store.GetLineView(y).size() + 1));
    // Never between the halves of a pair: the model would not know where the caret goes.
    memo.SetTextCursor(WrapEditWholeColumn(memo, x, y), y, true);
    const std::u16string before = memo.GetMemoText();
    const std::size_t at = WrapEditCaretOffset(memo);
    std::u16string expected = before;
    std::size_t caret = at;
    const unsigned kind = random() % 7;
    std::string name;
    if (kind <= 1 && random() % 3 == 0) {
      // Letters of other scripts, ideographs twice as wide as a cell, and a character beyond
      // the basic plane, which a key gives in one piece.
      static const std::u16string kTyped[] = {u"\u05E9", u"\uD55C", u"\u4E2D", u"\u0436", u"\U0001F600", u"\u00E9"};
      const std::u16string& typed = kTyped[random() % std::size(kTyped)];
      name = "type other";
      if (typed.size() == 1) memo.InsertChar(typed[0]);
      else memo.InsertText(typed, false);
      expected.insert(at, typed);
      caret = at + typed.size();
    } else if (kind <= 1) {
      name = "type";
      const char16_t c = u"abc (x).y"[random() % 9];
      memo.InsertChar(c);
      expected.insert(at, 1, c);
      caret = at + 1;
    } else if (kind == 2) {
      name = "enter";
      const std::u16string inserted = u"\r\n" + memo.GetAutoIndentText();
      memo.EnterPress();
      expected.insert(at, inserted);
      caret = at + inserted.size();
    } else if (kind == 3) {
      name = "backspace";
      memo.Backspace();
      if (at >= 2 && (before.compare(at - 2, 2, u"\r\n") == 0 || IsInseparablePair(before[at - 2], before[at - 1]))) {
        expected.erase(at - 2, 2);
        caret = at - 2;
      } else if (at > 0) {
        expected.erase(at - 1, 1);
        caret = at - 1;
      }
    } else if (kind == 4) {
      name = "delete";
      memo.DeleteChar(-1, -1);
      if (before.compare(at, 2, u"\r\n") == 0 || (at + 1 < before.size() && IsInseparablePair(before[at], before[at + 1])))
        expected.erase(at, 2);
      else if (at < before.size()) expected.erase(at, 1);
    } else {
      const int ey = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
      const int ex = WrapEditWholeColumn(memo, static_cast<int>(random() % (store.GetLineView(ey).size() + 1)), ey);
      std::size_t a = at, b = WrapEditOffsetOf(memo, ex, ey);
      if (a > b) std::swap(a, b);
      memo.SetSelection(memo.CurX(), y, ex, ey);
      if (kind == 5 || a == b) {
        name = "replace selection";
        const std::u16string text = WrapEditRandomText(random, true);
        memo.SetSelectionText(text);
        expected.replace(a, b - a, text);
        caret = a + text.size();
      } else {
        name = "delete selection";
        memo.DeleteSelection(true, true, false, false);
        expected.erase(a, b - a);
        caret = a;
      }
    }
    SCOPED_TRACE("step " + std::to_string(step) + " " + name);
    ASSERT_EQ(memo.GetMemoText(), expected);
    ASSERT_EQ(WrapEditCaretOffset(memo), caret);
    ASSERT_EQ(WrapEditLayoutFault(memo), "");
    if (step % 10 == 0) {
      // A selection across rows takes the characters between its ends.
      const int sy = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
      const int sx = WrapEditWholeColumn(memo, static_cast<int>(random() % (store.GetLineView(sy).size() + 1)), sy);
      const int ey = std::min(sy + static_cast<int>(random() % 3), store.Count() - 1);
      const int ex = WrapEditWholeColumn(memo, static_cast<int>(random() % (store.GetLineView(ey).size() + 1)), ey);
      std::size_t a = WrapEditOffsetOf(memo, sx, sy), b = WrapEditOffsetOf(memo, ex, ey);
      memo.SetSelection(sx, sy, ex, ey);
      if (a > b) std::swap(a, b);
      ASSERT_EQ(memo.GetSelectionText(), expected.substr(a, b - a));
      memo.ClearSelection(false);
    }
  }
  const std::u16string end = memo.GetMemoText();
  while (memo.CanUndo()) {
    memo.Undo();
    ASSERT_EQ(WrapEditLayoutFault(memo), "");
  }
  EXPECT_EQ(memo.GetMemoText(), start);
  while (memo.CanRedo()) {
    memo.Redo();
    ASSERT_EQ(WrapEditLayoutFault(memo), "");
  }
  EXPECT_EQ(memo.GetMemoText(), end);
}

std::u16string WrapEditParagraph(int words) {
  std::u16string text;
  for (int i = 0; i < words; ++i) {
    text.push_back(u'w');
    text.append(static_cast<std::size_t>(1 + i % 7), static_cast<char16_t>(u'a' + i % 26));
    text.append(i % 5 == 4 ? u", " : u" ");
  }
  return text;
}

TEST_F(WrapEditTest, WordWrapEditsKeepTextCaretAndCut) {
  struct Mode {
    const char* name;
    bool atColumn;
    bool indent;
  };
  for (const Mode mode : {Mode{"window width", false, false}, Mode{"column 24", true, false}, Mode{"column 24, indented", true, true}}) {
    SCOPED_TRACE(mode.name);
    memo.SetWordWrap(false);
    memo.SetWrapAtColumn(mode.atColumn);
    memo.SetWrapAtColumnValue(24);
    memo.SetIndentWrappedLines(mode.indent);
    memo.SetText(u"first line\r\n" + WrapEditParagraph(40) + u"\r\n    " + WrapEditParagraph(30) + u"\r\n\r\nend");
    memo.ClearUndoList();
    memo.SetWordWrap(true);
    ASSERT_GT(memo.Lines().Count(), 8);
    WrapEditRandomRun(memo, 11 + (mode.atColumn ? 1u : 0u) + (mode.indent ? 2u : 0u), 300);
  }
}

TEST_F(WrapEditTest, ForcedWrapEditsKeepRowsAtTheForcedLength) {
  memo.SetForcewrapLength(64);
  std::u16string line;
  for (int i = 0; i < 2000; ++i) line += static_cast<char16_t>(u'a' + i % 26);
  // Added as a file's lines are: the long one switches forced wrap on.
  TQXMemoStrings& lines = memo.Lines();
  lines.Clear();
  for (const std::u16string& text : {std::u16string(u"short"), line, std::u16string(u"tail")}) lines.AddQuickLine(text, false);
  memo.ClearUndoList();
  ASSERT_TRUE(memo.ForceWrap());
  ASSERT_FALSE(memo.WordWrap());
  ASSERT_EQ(lines.Count(), 1 + 32 + 1);
  WrapEditRandomRun(memo, 7, 300);
  // Below 1,024 columns rows get no slack: none is longer than the forced length.
  const TQXMemoStrings& store = memo.Lines();
  for (int r = 0; r < store.Count(); ++r) EXPECT_LE(store.GetLineView(r).size(), 64u) << r;
  // A whole pass cuts them at the forced length again, the text as it was.
  const std::u16string text = memo.GetMemoText();
  memo.RefreshWrap();
  EXPECT_EQ(memo.GetMemoText(), text);
  for (int r = 0; r + 1 < store.Count(); ++r) {
    if (store.IsLineWrapped(r + 1)) {
      EXPECT_EQ(store.GetLineView(r).size(), 64u) << r;
    }
  }
}

/** A one-line document of `length` characters (words, with `mixed` a few combining marks,
 *  conjuncts and surrogate pairs) cut into forced rows of `width`. */
void LoadForcedLine(TQXMemo& memo, int width, std::size_t length, bool mixed) {
  memo.SetForcewrapLength(width);
  std::mt19937 random(3);
  std::u16string line;
  while (line.size() < length) {
    switch (mixed ? random() % 16 : 15) {
      case 0: line += u"\u00e9\u0301"; break;        // a letter and its combining mark
      case 1: line += u"\U0001D400"; break;           // a surrogate pair
      case 2: line += u"\u0928\u094D\u0928"; break;  // a conjunct
      default: line += static_cast<char16_t>(u'a' + random() % 26); break;
    }
    if (random() % 9 == 0) line += u' ';
  }
  TQXMemoStrings& lines = memo.Lines();
  lines.Clear();
  lines.AddQuickLine(line, false);
  memo.ClearUndoList();
}

TEST_F(WrapEditTest, TypingInALongForcedLineRecutsAFewRows) {
  LoadForcedLine(memo, 1024, 60'000, true);
  ASSERT_TRUE(memo.ForceWrap());
  TQXMemoStrings& store = memo.Lines();
  ASSERT_GE(store.Count(), 55);
  const std::u16string start = memo.GetMemoText();
  std::mt19937 random(17);
  std::uint64_t most = 0;
  for (int place = 0; place < 12; ++place) {
    const int y = place % 3 == 0 ? 0 : place % 3 == 1 ? store.Count() / 2 : store.Count() - 1;
    memo.SetTextCursor(static_cast<int>(random() % (store.GetLineView(y).size() + 1)), y, true);
    for (int key = 0; key < 40; ++key) {
      const std::uint64_t before = store.RowsRecut();
      if (key % 10 == 9) memo.Backspace();
      else memo.InsertChar(u'x');
      most = std::max(most, store.RowsRecut() - before);
    }
  }
  // The rows from the one above the edit to the one after it, whatever the line's length.
  EXPECT_LE(most, 4u);
  EXPECT_EQ(ForcedLayoutFault(memo), "");
  // Undo takes everything back, rows cut as edits leave them.
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(memo.GetMemoText(), start);
  EXPECT_EQ(ForcedLayoutFault(memo), "");
}

TEST_F(WrapEditTest, EditsInALongForcedLineKeepTextCaretAndSelection) {
  LoadForcedLine(memo, 1024, 30'000, false);
  ASSERT_TRUE(memo.ForceWrap());
  WrapEditRandomRun(memo, 23, 400);
  // A fresh cut of the same text has the same text, caret and selection on the same characters.
  const std::u16string text = memo.GetMemoText();
  TQXMemoStrings& store = memo.Lines();
  const int y = store.Count() / 2;
  memo.SetSelection(5, y - 1, 7, y + 1);
  const std::u16string selected = memo.GetSelectionText();
  const std::size_t caret = WrapEditCaretOffset(memo);
  memo.RefreshWrap();
  EXPECT_EQ(memo.GetMemoText(), text);
  EXPECT_EQ(memo.GetSelectionText(), selected);
  EXPECT_EQ(WrapEditCaretOffset(memo), caret);
}

/** One logical line of about `length` characters: words between blanks, commas and brackets,
 *  as minified JSON has them, with a few letters of other scripts. */
std::u16string WrapEditLongLine(std::size_t length) {
  std::mt19937 random(41);
  std::u16string line;
  while (line.size() < length) {
    for (std::size_t n = 2 + random() % 9; n > 0; --n) line.push_back(static_cast<char16_t>(u'a' + random() % 26));
    if (random() % 23 == 0) line += u"\u05E9\u05DC\u05DD";
    line += u", :{["[random() % 5];
  }
  return line;
}

// A key and its undo in a very long soft-wrapped line cut the rows around them again, as far as
// the new cut differs from the old (a few rows, a few hundred at most, whatever the line's
// length), and leave the line cut as a whole pass would cut it.
TEST_F(WrapEditTest, KeysAndUndoInALongWrappedLineRecutAFewRows) {
  const std::u16string line = WrapEditLongLine(120'000);
  memo.SetText(u"head\r\n" + line + u"\r\ntail");
  memo.ClearUndoList();
  memo.SetWordWrap(true);
  TQXMemoStrings& store = memo.Lines();
  ASSERT_GT(store.Count(), 1000);
  const std::u16string start = memo.GetMemoText();
  // A row far from every key: its text stays where it is (the line is never copied whole).
  const int far = 1 + (store.Count() - 3) / 8;
  const char16_t* farText = store.GetLineView(far).data();
  std::mt19937 random(5);
  std::uint64_t most = 0;
  for (int place = 0; place < 5; ++place) {
    const int y = 1 + (place * (store.Count() - 3)) / 4;
    memo.SetTextCursor(static_cast<int>(random() % (store.GetLineView(y).size() + 1)), y, true);
    for (int key = 0; key < 12; ++key) {
      const std::uint64_t before = store.RowsRecut();
      if (key % 4 == 3) memo.Backspace();
      else if (key % 4 == 2) memo.InsertChar(u'\u05E9');
      else memo.InsertChar(key % 2 == 0 ? u'x' : u' ');
      most = std::max(most, store.RowsRecut() - before);
    }
  }
  EXPECT_LE(most, 300u);
  EXPECT_EQ(store.GetLineView(far).data(), farText);
  EXPECT_EQ(WrapEditLayoutFault(memo), "");
  while (memo.CanUndo()) {
    const std::uint64_t before = store.RowsRecut();
    memo.Undo();
    most = std::max(most, store.RowsRecut() - before);
  }
  EXPECT_LE(most, 300u);
  EXPECT_EQ(store.GetLineView(far).data(), farText);
  EXPECT_EQ(memo.GetMemoText(), start);
  EXPECT_EQ(WrapEditLayoutFault(memo), "");
}

// A line without a single break character moves every row edge after an insertion: the re-cut
// still ends after a bounded number of rows, every row fits the window and the text is whole.
TEST_F(WrapEditTest, ALongLineWithoutBreaksKeepsRowsInTheWindow) {
  std::u16string line;
  for (int i = 0; i < 60'000; ++i) line.push_back(static_cast<char16_t>(u'a' + (i * 7) % 26));
  memo.SetText(line);
  memo.ClearUndoList();
  memo.SetWordWrap(true);
  TQXMemoStrings& store = memo.Lines();
  const int columns = memo.VisiblePosCount();
  memo.SetTextCursor(10, 2, true);
  const std::size_t at = store.GetLineView(0).size() + store.GetLineView(1).size() + 10;
  const std::uint64_t before = store.RowsRecut();
  for (int key = 0; key < 20; ++key) memo.InsertChar(u'Z');
  EXPECT_LE(store.RowsRecut() - before, 20u * 300u);  // the line is 800 rows
  std::u16string text;
  for (int row = 0; row < store.Count(); ++row) {
    EXPECT_LE(static_cast<int>(store.GetLineView(row).size()), columns) << row;
    EXPECT_TRUE(row == 0 || store.IsLineWrapped(row)) << row;
    text += store.GetLineView(row);
  }
  std::u16string expected = line;
  expected.insert(at, 20, u'Z');
  EXPECT_EQ(text, expected);
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(memo.GetMemoText(), line);
}

TEST_F(WrapEditTest, EditsWithoutWrapLeaveRowsAlone) {
  memo.SetText(u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen");
  memo.SetTextCursor(10, 0, true);
  for (int i = 0; i < 100; ++i) memo.InsertChar(u'x');
  EXPECT_EQ(memo.Lines().Count(), 1);
  EXPECT_FALSE(memo.ForceWrap());
}

TEST_F(WrapEditTest, EditedHeadKeepsItsBookmark) {
  memo.SetWrapAtColumn(true);
  memo.SetWrapAtColumnValue(20);
  memo.SetText(u"top\r\n" + WrapEditParagraph(20));
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 4;
  memo.SetWordWrap(true);
  memo.SetTextCursor(0, 1, true);
  for (int i = 0; i < 30; ++i) memo.InsertChar(u'z');
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).Bookmark, 4);
  for (int r = 2; r < memo.Lines().Count(); ++r) EXPECT_NE(memo.Lines().GetLineAttribute(r).Bookmark, 4) << r;
  EXPECT_EQ(WrapEditLayoutFault(memo), "");
}

class HardWrapTest : public WrapEditTest {
protected:
  void SetUp() override {
    WrapEditTest::SetUp();
    memo.SetRightMargin(30);
    memo.SetWrapAtRightMargin(true);
    memo.SetHardWrapAtRightMargin(true);
  }
  /** The document as single rows, then wrap on. */
  void HardWrapLoad(std::u16string_view text) {
    memo.SetWordwrapField(false);
    memo.SetText(text);
    memo.ClearUndoList();
    memo.SetWordwrapField(true);
  }
};

TEST_F(HardWrapTest, TypingPastTheMarginBreaksTheLineAsOneUndoableEdit) {
  const std::u16string line = u"alpha beta gamma delta epsilon";  // 30 characters
  HardWrapLoad(u"above\r\n" + line + u"\r\nbelow");
  memo.SetTextCursor(static_cast<int>(line.size()), 1, true);
  memo.InsertChar(u's');
  // The line broke at the last break character before the margin: real lines, no soft rows.
  const std::u16string broken = u"above\r\nalpha beta gamma delta \r\nepsilons\r\nbelow";
  EXPECT_EQ(memo.GetMemoText(), broken);
  ASSERT_EQ(memo.Lines().Count(), 4);
  for (int r = 0; r < memo.Lines().Count(); ++r) EXPECT_FALSE(memo.Lines().IsLineWrapped(r)) << r;
  EXPECT_EQ(memo.CurY(), 2);
  EXPECT_EQ(memo.CurX(), 8);  // behind the character typed
  // One undo: the unbroken line with the character; the next one takes the character.
  memo.Undo();
  EXPECT_EQ(memo.GetMemoText(), u"above\r\n" + line + u"s\r\nbelow");
  EXPECT_EQ(memo.Lines().Count(), 3);
  memo.Undo();
  EXPECT_EQ(memo.GetMemoText(), u"above\r\n" + line + u"\r\nbelow");
  EXPECT_FALSE(memo.CanUndo());
  memo.Redo();
  memo.Redo();
  EXPECT_EQ(memo.GetMemoText(), broken);

  // Typing on: the new line takes the characters; a space that does not fit ends its row.
  memo.SetTextCursor(8, 2, true);
  for (const char16_t c : std::u16string(u" and zeta eta theta iota")) memo.InsertChar(c);
  EXPECT_EQ(memo.GetMemoText(), u"above\r\nalpha beta gamma delta \r\nepsilons and zeta eta theta \r\niota\r\nbelow");
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.CurX(), 4);
}

TEST_F(HardWrapTest, TypingInsideTheLineKeepsTheCaretOnItsCharacter) {
  memo.SetIndentWrappedLines(true);
  const std::u16string line = u"  one two three four five six";  // 29 characters
  HardWrapLoad(line);
  memo.SetTextCursor(6, 0, true);  // after "  one "
  for (const char16_t c : std::u16string(u"new ")) memo.InsertChar(c);
  const std::u16string text = memo.GetMemoText();
  // The continuation keeps the line's indent.
  EXPECT_EQ(text, u"  one new two three four five \r\n  six");
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 10);
  memo.InsertChar(u'!');
  EXPECT_EQ(memo.Lines().GetLineView(0).substr(0, 11), u"  one new !");
}

TEST_F(HardWrapTest, NoBreaksWithoutTheOption) {
  memo.SetHardWrapAtRightMargin(false);
  memo.SetText(u"alpha beta gamma delta epsilon");
  memo.SetWordWrap(false);
  memo.SetWordWrap(true);
  memo.SetTextCursor(30, 0, true);
  for (const char16_t c : std::u16string(u" zeta eta theta")) memo.InsertChar(c);
  EXPECT_EQ(memo.GetText(), u"alpha beta gamma delta epsilon zeta eta theta");
  EXPECT_GT(memo.Lines().Count(), 1);
  EXPECT_TRUE(memo.Lines().IsLineWrapped(1));
}

}  // namespace
}  // namespace wexo
