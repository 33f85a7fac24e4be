// Column mode of the editor control on the offscreen platform: block edits over rows with tabs
// and short rows (typing, insertion, pastes, Backspace, Delete, cut), each one undo step back to
// the original bytes and forward again; a randomized round trip; the conversions; the deletion
// text; edits over the rows of one forced-wrapped line; the mode's setter.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {
namespace {

using ColumnRows = std::vector<std::u16string>;

void ColumnLoad(TQXCustomMemo& memo, const ColumnRows& rows) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), TLineBreak::CRLF);
  }
  if (store.Count() == 0) store.DoAdd(u"");
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
}

ColumnRows ColumnRowTexts(const TQXCustomMemo& memo) {
  ColumnRows rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
  return rows;
}

bool ColumnHasLoneSurrogate(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

class ColumnTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(500, 300);
    memo.SetTabSize(4);
    memo.SetTabAsSpaces(false);
    memo.SetPreserveTab(true);
    memo.SetAutoIndent(false);
    memo.SetUndoLimit(100000);
    memo.SetColumnMode(true);
    memo.SetProcessShortcuts(true);
  }
  [[nodiscard]] int Records() const { return memo.InternalUndoList().Count(); }
  TQXMemo memo;
};

// Rows with a tab, a short row and an empty row; TabSize 4. Row 1 "a\tbc" shows a at column 0,
// the tab over columns 1 .. 3, b at 4, c at 5.
const ColumnRows kColumnRows = {u"abcdefgh", u"a\tbc", u"xy", u"", u"0123456789"};

TEST_F(ColumnTest, BlockEditsUndoToTheOriginalBytesAndRedo) {
  struct Case {
    const char* name;
    int sx, sy, ex, ey;  // the selection corners as character indexes
    std::function<void(TQXMemo&)> edit;
    ColumnRows after;
  };
  const auto type = [](const char* keys) { return [keys](TQXMemo& m) { QTest::keyClicks(&m, keys); }; };
  const auto key = [](Qt::Key k) { return [k](TQXMemo& m) { QTest::keyClick(&m, k); }; };
  const auto paste = [](std::u16string text, bool smart) {
    return [text, smart](TQXMemo& m) {
      QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
      m.SetSmartPaste(smart);
      m.PasteFromClipboard(false);
      m.SetSmartPaste(false);
    };
  };
  const ColumnRows& R = kColumnRows;
  const Case cases[] = {
      // Block of display columns 2 .. 5 over rows 0 .. 2: "cde"; on the second row the tab the
      // left edge cuts becomes spaces, two of them and the "b" go; nothing of the short row. The
      // letter lands in the block's column on every row, the short one included.
      {"typing over a block", 2, 0, 5, 2, type("Z"), {u"abZfgh", u"a Zc", u"xyZ", u"", R[4]}},
      // A column caret at display column 6 over rows 1 .. 3: short rows are padded.
      {"typing at a column caret", 4, 1, 6, 3, type("Q"), {R[0], u"a\tbcQ", u"xy    Q", u"      Q", R[4]}},
      {"insertion takes one row", 2, 0, 5, 2, [](TQXMemo& m) { m.InsertText(u"12", false); },
       {u"ab12fgh", R[1], R[2], R[3], R[4]}},
      {"one-line smart paste on every row", 2, 0, 5, 2, paste(u"--", true), {u"ab--fgh", u"a --c", u"xy--", u"", R[4]}},
      {"three lines into a two-row block", 2, 0, 3, 1, paste(u"A\r\nB\r\nC", false),
       {u"abAfgh", u"a Bc", u"xyC", u"", R[4]}},
      {"three lines on the last row append two", 3, 4, 3, 4, paste(u"A\r\nB\r\nC", false),
       {R[0], R[1], R[2], R[3], u"012A3456789", u"   B", u"   C"}},
      // Backspace at a column caret takes the character before it on every row long enough.
      {"Backspace at a column caret", 5, 0, 5, 2, key(Qt::Key_Backspace), {u"abcdfgh", u"a\tc", u"xy", u"", R[4]}},
      {"Delete at a column caret", 1, 0, 1, 2, key(Qt::Key_Delete), {u"acdefgh", u"abc", u"x", u"", R[4]}},
      {"cut of a block", 2, 0, 5, 2, [](TQXMemo& m) { m.CutToClipboard(); }, {u"abfgh", u"a\tc", u"xy", u"", R[4]}},
      {"Delete key on a block", 2, 0, 5, 2, key(Qt::Key_Delete), {u"abfgh", u"a\tc", u"xy", u"", R[4]}},
      {"Backspace key on a block", 2, 0, 5, 2, key(Qt::Key_Backspace), {u"abfgh", u"a\tc", u"xy", u"", R[4]}},
      // The caret on the block's left corner at column 0: Backspace still takes the block.
      {"Backspace on a block ending at column 0", 3, 0, 0, 2, key(Qt::Key_Backspace), {u"defgh", u"bc", u"", u"", R[4]}},
      {"Tab as spaces at a column caret", 2, 2, 2, 4,
       [](TQXMemo& m) {
         m.SetTabAsSpaces(true);
         QTest::keyClick(&m, Qt::Key_Tab);
         m.SetTabAsSpaces(false);
       },
       {R[0], R[1], u"xy  ", u"    ", u"01  23456789"}},
      {"tag shortcut at a column caret", 2, 2, 2, 4, [](TQXMemo& m) { m.InsertTagShortcut(u"<>", 1, 0); },
       {R[0], R[1], u"xy<>", u"  <>", u"01<>23456789"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnLoad(memo, R);
    const bool tag = std::string(c.name).starts_with("tag");
    const std::u16string original = memo.GetText();
    memo.SetSelection(c.sx, c.sy, c.ex, c.ey);
    c.edit(memo);
    const std::u16string edited = memo.GetText();
    EXPECT_EQ(ColumnRowTexts(memo), c.after);
    EXPECT_EQ(Records(), 1);
    EXPECT_TRUE(memo.ColumnMode());
    if (tag) {
      // The column caret stands inside the tag on every row.
      EXPECT_EQ(memo.FromRealCursorPos(memo.SelStartX(), memo.SelStartY()), 3);
      EXPECT_EQ(memo.FromRealCursorPos(memo.SelEndX(), memo.SelEndY()), 3);
      EXPECT_EQ(memo.SelEndY() - memo.SelStartY(), 2);
    }
    memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
    EXPECT_FALSE(memo.CanUndo());
    memo.Redo();
    EXPECT_EQ(memo.GetText(), edited);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
  }
}

TEST_F(ColumnTest, TypingLeavesAColumnCaretRightOfTheText) {
  ColumnLoad(memo, kColumnRows);
  memo.SetSelection(4, 0, 6, 2);  // display columns 4 .. 6: "ef", "bc" after the tab, nothing of "xy"
  QTest::keyClicks(&memo, "XY");
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"abcdXYgh", u"a\tXY", u"xy  XY", u"", kColumnRows[4]}));
  EXPECT_EQ(memo.SelStartY(), 0);
  EXPECT_EQ(memo.SelEndY(), 2);
  EXPECT_EQ(memo.FromRealCursorPos(memo.SelStartX(), 0), 6);
  EXPECT_EQ(memo.FromRealCursorPos(memo.SelEndX(), 2), 6);
  EXPECT_EQ(Records(), 2);  // the replacement, then the letter written on every row
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(ColumnRowTexts(memo), kColumnRows);
}

TEST_F(ColumnTest, TypingAtAColumnCaretInsideTabsKeepsTheOrderOnEveryRow) {
  ColumnLoad(memo, {u"alpha", u"\tone", u"\t\ttwo", u"x"});
  memo.SetSelection(2, 0, 2, 3);  // column 2: inside the first tab of rows 1 and 2
  QTest::keyClicks(&memo, "XY");
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"alXYpha", u"  XY  one", u"  XY  \ttwo", u"x XY"}));
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"alpha", u"\tone", u"\t\ttwo", u"x"}));
}

TEST_F(ColumnTest, DeletionTextHoldsEachRowsStartAndPiece) {
  ColumnLoad(memo, kColumnRows);
  memo.SetSelection(2, 0, 5, 2);
  EXPECT_EQ(memo.GetColumnSelText(), u"cde\r\nb\r\n   ");  // the short row padded to the block
  memo.DeleteColSelection(true, true, false, false);
  ASSERT_EQ(Records(), 1);
  const TUndo* record = memo.InternalUndoList().Get(0);
  EXPECT_EQ(record->Action(), u"018");
  EXPECT_EQ(record->UndoText(), u"2\u0003cde\n\n2\u0003b\n\n\n\n");
  // The block is a zero-width column at its left edge, and undo selects it again.
  EXPECT_EQ(memo.FromRealCursorPos(memo.SelStartX(), 0), 2);
  EXPECT_EQ(memo.SelEndY(), 2);
  memo.Undo();
  EXPECT_EQ(ColumnRowTexts(memo), kColumnRows);
  EXPECT_EQ(memo.GetColumnSelText(), u"cde\r\nb\r\n   ");
}

TEST_F(ColumnTest, ReplaceAndPasteRecordsKeepTheirTexts) {
  ColumnLoad(memo, kColumnRows);
  memo.SetSelection(2, 0, 5, 2);
  memo.SetColSelText(u"Q", true, true, false, false, false);
  const auto* replace = dynamic_cast<const TColReplaceUndo*>(memo.InternalUndoList().Get(0));
  ASSERT_NE(replace, nullptr);
  EXPECT_EQ(replace->UndoText(), u"cde\r  b\r\r");  // the cut tab was spaces by then
  EXPECT_EQ(replace->CString(), u"Q");
  EXPECT_TRUE(replace->AllColumns());
  memo.SetSelection(1, 3, 1, 4);
  memo.SetColSelText(u"P", true, true, false, false, false);
  const auto* paste = dynamic_cast<const TColPasteUndo*>(memo.InternalUndoList().Get(0));
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->UndoText(), u"P");
  EXPECT_TRUE(paste->AddedTrailingSpaces());  // the empty row was padded
}

TEST_F(ColumnTest, ConversionsFollowTabStops) {
  ColumnLoad(memo, {u"\tab", u"ab\tc", u"a"});
  EXPECT_EQ(memo.ToRealCursorPos(1, 0), 0);
  EXPECT_EQ(memo.ToRealCursorPos(2, 0), 1);
  EXPECT_EQ(memo.FromRealCursorPos(1, 0), 4);
  EXPECT_EQ(memo.FromRealCursorPos(3, 1), 4);  // the tab at column 2 reaches 4
  EXPECT_EQ(memo.ToRealCursorPos(3, 1), 3);    // 3 lies within half a tab of the stop
  EXPECT_EQ(memo.FromRealCursorPos(4, 2), 4);  // past the end, one column each
  EXPECT_EQ(memo.ToRealCursorPos(6, 2), 6);
  EXPECT_EQ(memo.StringToVisual(u"\t a\tb"), u"     a\tb");
  EXPECT_EQ(memo.StringToVisual(u" \tx"), u"    x");
  EXPECT_EQ(TQXCustomMemo::CountLines(u"a\r\nb\r\n"), 3);
  EXPECT_EQ(TQXCustomMemo::CountLines(u"a\rb"), 1);
  EXPECT_EQ(memo.GetColLineText(2, 0, 2, 2), u"ab\rb\t\r\r");
}

TEST_F(ColumnTest, BlockEdgesNeverSplitASurrogatePair) {
  ColumnLoad(memo, {u"acd", u"a\U0001F600b"});
  memo.SetSelection(1, 0, 2, 1);  // display columns 1 .. 2: the second row's edge is inside the pair
  EXPECT_EQ(memo.GetColumnSelText(), u"c\r\n\U0001F600");
  memo.DeleteColSelection(true, true, false, false);
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"ad", u"ab"}));
  memo.Undo();
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"acd", u"a\U0001F600b"}));
  // A column caret inside the pair: typing goes after it, Backspace takes it whole.
  memo.SetSelection(2, 0, 2, 1);
  QTest::keyClicks(&memo, "z");
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"aczd", u"a\U0001F600zb"}));
  memo.Undo();
  memo.SetSelection(2, 0, 2, 1);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"ad", u"ab"}));
}

TEST_F(ColumnTest, RandomBlockEditsUndoToTheOriginal) {
  std::mt19937 random(20261216);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::u16string alphabet = u"ab \t\U0001F600xyz";
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    ColumnRows rows;
    for (int r = 0, n = 3 + pick(8); r < n; ++r) {
      std::u16string row;
      for (int k = 0, len = pick(12); k < len; ++k) {
        const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())));
        // The emoji is two units: take both halves.
        if (alphabet[at] >= 0xD800 && alphabet[at] <= 0xDFFF) row += u"\U0001F600";
        else row.push_back(alphabet[at]);
      }
      rows.push_back(row);
    }
    ColumnLoad(memo, rows);
    const std::u16string original = memo.GetText();
    std::vector<std::u16string> states{original};
    for (int step = 0; step < 40; ++step) {
      const int count = memo.Lines().Count();
      const int y1 = pick(count), y2 = pick(count);
      const int c1 = pick(14), c2 = pick(3) == 0 ? c1 : pick(14);
      // The corners stand on characters, never between the halves of a pair (as the caret
      // does); the block's edges on the rows between them may still fall inside one.
      const auto corner = [&](int c, int y) {
        const std::u16string_view row = memo.Lines().GetLineView(y);
        const int x = memo.ToRealCursorPos(c, y);
        const bool inPair = x > 0 && static_cast<std::size_t>(x) < row.size() && row[static_cast<std::size_t>(x)] >= 0xDC00 &&
                            row[static_cast<std::size_t>(x)] <= 0xDFFF;
        return inPair ? x + 1 : x;
      };
      memo.SetSelection(corner(c1, y1), y1, corner(c2, y2), y2);
      const int undoable = Records() - memo.InternalUndoList().Pos();
      const int op = pick(9);
      SCOPED_TRACE(op);
      switch (op) {
        case 0: QTest::keyClicks(&memo, "k"); break;
        case 1: QTest::keyClick(&memo, Qt::Key_Backspace); break;
        case 2: QTest::keyClick(&memo, Qt::Key_Delete); break;
        case 3: memo.CutToClipboard(); break;
        case 4: memo.InsertText(u"i\t\U0001F600", false); break;
        case 5: memo.SetColSelText(u"p1\r\n\tp2\r\np3", false, true, false, true, false); break;
        case 6: memo.SetColSelText(u"s\U0001F600", true, true, false, true, false); break;
        case 7:
          if (memo.CanUndo()) {
            memo.Undo();
            states.pop_back();
            ASSERT_EQ(memo.GetText(), states.back());
          }
          continue;
        default: QTest::keyClick(&memo, Qt::Key_Tab); break;
      }
      const std::u16string text = memo.GetText();
      ASSERT_FALSE(ColumnHasLoneSurrogate(text)) << step;
      // One record for every edit that changed the text, none for one that did not.
      if (Records() - memo.InternalUndoList().Pos() > undoable) {
        ASSERT_EQ(Records() - memo.InternalUndoList().Pos(), undoable + 1) << step;
        states.push_back(text);
      } else {
        ASSERT_EQ(text, states.back()) << step;
      }
      if (pick(6) == 0 && memo.CanUndo()) {
        memo.Undo();
        ASSERT_EQ(memo.GetText(), states[states.size() - 2]);
        memo.Redo();
        ASSERT_EQ(memo.GetText(), states.back());
      }
    }
    while (memo.CanUndo()) memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
  }
}

TEST_F(ColumnTest, EditsOverTheRowsOfAForcedWrappedLineUndoExactly) {
  std::u16string longLine;
  for (int i = 0; i < 8292; ++i) longLine.push_back(static_cast<char16_t>(u'a' + i % 26));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("wexo_column_long_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "head\r\n" << QString::fromStdU16String(longLine).toStdString() << "\r\ntail";
  }
  memo.Lines().LoadFromFile(path.string(), true, nullptr);
  std::filesystem::remove(path);
  ASSERT_EQ(memo.Lines().Count(), 5);  // the long line is three rows
  const std::u16string loaded = memo.GetText();
  const ColumnRows rows = ColumnRowTexts(memo);
  const auto joined = [](const ColumnRows& r) { return r[0] + u"\r\n" + r[1] + r[2] + r[3] + u"\r\n" + r[4]; };

  struct Case {
    const char* name;
    int sx, sy, ex, ey;
    std::function<void(TQXMemo&)> edit;
    std::function<void(ColumnRows&)> expect;
  };
  const Case cases[] = {
      {"typing on three rows", 50, 1, 53, 3, [](TQXMemo& m) { QTest::keyClicks(&m, "Z"); },
       [](ColumnRows& r) {
         for (int k = 1; k <= 3; ++k) r[static_cast<std::size_t>(k)].replace(50, 3, u"Z");
       }},
      {"Backspace at a column caret", 60, 0, 60, 3, [](TQXMemo& m) { QTest::keyClick(&m, Qt::Key_Backspace); },
       [](ColumnRows& r) {
         for (int k = 1; k <= 3; ++k) r[static_cast<std::size_t>(k)].erase(59, 1);  // "head" is too short
       }},
      {"paste of three lines", 10, 1, 12, 3,
       [](TQXMemo& m) { m.SetColSelText(u"1\r\n2\r\n3", false, true, false, true, false); },
       [](ColumnRows& r) {
         for (int k = 1; k <= 3; ++k) r[static_cast<std::size_t>(k)].replace(10, 2, std::u16string(1, u'0' + k));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnRows expected = rows;
    c.expect(expected);
    memo.SetSelection(c.sx, c.sy, c.ex, c.ey);
    c.edit(memo);
    EXPECT_EQ(memo.GetText(), joined(expected));
    const std::u16string edited = memo.GetText();
    memo.Undo();
    EXPECT_EQ(memo.GetText(), loaded);
    memo.Redo();
    EXPECT_EQ(memo.GetText(), edited);
    memo.Undo();
    EXPECT_EQ(memo.GetText(), loaded);
  }
}

TEST_F(ColumnTest, NothingChangesUnderWordWrapOrReadOnly) {
  ColumnLoad(memo, kColumnRows);
  memo.SetSelection(2, 0, 5, 2);
  memo.SetReadOnly(true);
  memo.SetColSelText(u"X", true, true, false, false, false);
  memo.DeleteColSelection(true, true, false, false);
  memo.SetReadOnly(false);
  memo.SetWordwrapField(true);
  memo.SetColSelText(u"X", true, true, false, false, false);
  memo.DeleteColSelection(true, true, false, false);
  memo.SetWordwrapField(false);
  EXPECT_EQ(ColumnRowTexts(memo), kColumnRows);
  EXPECT_EQ(Records(), 0);
}

TEST_F(ColumnTest, TheSetterTellsTheHostOnceAndMeasuresFixedCells) {
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPointSize(10);
  memo.SetColumnMode(false);
  memo.SetFont(sans);
  memo.FontChanged();
  ASSERT_FALSE(memo.MonospacedFont());
  std::vector<std::pair<TQXCustomMemo*, bool>> events;
  memo.OnColumnModeChange = [&](TQXCustomMemo* sender, bool value) { events.emplace_back(sender, value); };
  memo.SetColumnModeRelease(true);
  memo.SetColumnMode(true);
  memo.SetColumnMode(true);
  EXPECT_TRUE(memo.MonospacedFont());
  EXPECT_FALSE(memo.ColumnModeRelease());
  memo.SetColumnMode(false);
  EXPECT_FALSE(memo.MonospacedFont());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], std::make_pair(static_cast<TQXCustomMemo*>(&memo), true));
  EXPECT_EQ(events[1], std::make_pair(static_cast<TQXCustomMemo*>(&memo), false));
}

TEST_F(ColumnTest, ShiftAltArrowsMakeABlockThatTheDeleteKeyTakes) {
  memo.SetColumnMode(false);
  ColumnLoad(memo, {u"abcd", u"efgh", u"ijkl"});
  memo.SetTextCursor(1, 0, true);
  QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  ASSERT_TRUE(memo.ColumnMode());
  EXPECT_EQ(memo.GetSelectionText(), u"bc\r\nfg\r\njk");
  QTest::keyClick(&memo, Qt::Key_Delete);
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"ad", u"eh", u"il"}));
  memo.Undo();
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"abcd", u"efgh", u"ijkl"}));
}

// A block extended by keys keeps the column it started at through rows where that column falls
// inside a tab or between the halves of a surrogate pair (TabSize 4): on such a row the edge
// stands at a character boundary, and on the rows after it at the column again.
TEST_F(ColumnTest, BlocksExtendedByKeysKeepTheirColumnThroughTabsAndPairs) {
  memo.SetColumnMode(false);
  const std::u16string outer = u"abcdefghij";
  for (const std::u16string middle : {u"abcdefgh", u"a\tbcdefg", u"\u4e2d\u6587\u5b57\u7b26\u6d4b\u8bd5", u"ab",
                                      u"xy\U0001F600zw", u"\t\tx"}) {
    for (const int column : {1, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "column " << column << " over " << QString::fromStdU16String(middle).toStdString());
      ColumnLoad(memo, {outer, middle, outer, middle, outer});
      memo.SetTextCursor(column, 0, true);
      for (int k = 0; k < 4; ++k) QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
      ASSERT_TRUE(memo.ColumnMode());
      EXPECT_EQ(memo.CurY(), 4);
      EXPECT_EQ(memo.CurX(), column);
      // Three columns to the right: the block is three columns wide on every row of letters.
      for (int k = 0; k < 3; ++k) QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
      QTest::keyClick(&memo, Qt::Key_Delete);
      const ColumnRows rows = ColumnRowTexts(memo);
      std::u16string cut = outer;
      cut.erase(static_cast<std::size_t>(column), 3);
      EXPECT_EQ(rows[0], cut);
      EXPECT_EQ(rows[2], cut);
      EXPECT_EQ(rows[4], cut);
      memo.Undo();
      EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{outer, middle, outer, middle, outer}));
      memo.SetColumnMode(false);
    }
  }
}

TEST_F(ColumnTest, AColumnCaretMadeByKeysBackspacesAtItsColumnBelowATabRow) {
  memo.SetColumnMode(false);
  ColumnLoad(memo, {u"abcdefghij", u"a\tbcdefg", u"abcdefghij", u"0123456789", u"0123456789"});
  memo.SetTextCursor(3, 0, true);
  for (int k = 0; k < 4; ++k) QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  const ColumnRows rows = ColumnRowTexts(memo);
  EXPECT_EQ(rows[0], u"abdefghij");
  EXPECT_EQ(rows[2], u"abdefghij");
  EXPECT_EQ(rows[3], u"013456789");
  EXPECT_EQ(rows[4], u"013456789");
}

// Plain Up and Down keep their column through such rows too.
TEST_F(ColumnTest, UpAndDownKeepTheColumnThroughTabsAndPairs) {
  memo.SetColumnMode(false);
  ColumnLoad(memo, {u"abcdefghij", u"a\tbc", u"xy\U0001F600zw", u"abcdefghij"});
  memo.SetTextCursor(3, 0, true);
  for (int k = 0; k < 3; ++k) QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.CurX(), 3);
  for (int k = 0; k < 3; ++k) QTest::keyClick(&memo, Qt::Key_Up);
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 3);
  // A move to the side starts a new run from where the caret stands.
  QTest::keyClick(&memo, Qt::Key_Down);
  QTest::keyClick(&memo, Qt::Key_Right);
  const int goal = memo.FromRealCursorPos(memo.CurX(), memo.CurY());
  QTest::keyClick(&memo, Qt::Key_Down);
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.CurX(), goal);
}

TEST_F(ColumnTest, AMovedBlockDropsRightOfItself) {
  ColumnLoad(memo, {u"abcdef", u"ghijkl"});
  memo.SetSelection(1, 0, 3, 1);  // "bc" / "hi"
  const platform::TRect r = memo.EditorRect(true, -1);
  // The cell of column 5 on the first row.
  memo.DropText(r.Left + 5 * memo.CellSize().W + 1, r.Top + memo.CellSize().H / 2, true, &memo, {});
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"adebcf", u"gjkhil"}));
  memo.Undo();  // the paste and the deletion below it go together
  EXPECT_EQ(ColumnRowTexts(memo), (ColumnRows{u"abcdef", u"ghijkl"}));
}

}  // namespace
}  // namespace wexo
