// Word wrap of the editor control on the offscreen platform: switching it on and off keeps the
// text, the caret's character and the modified state; unwrapping moves the caret onto the joined
// line; the whole-document pass fixes a too small margin and reports its progress; a re-wrap in
// a long forced-wrapped line starts at the edited row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoWrap.h"

namespace wexo {
namespace {

void WrapLoad(TQXCustomMemo& memo, const std::vector<std::u16string>& lines) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (const auto& line : lines) store.DoAdd(line);
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
}

std::vector<std::size_t> WrapRowLengths(const TQXCustomMemo& memo) {
  std::vector<std::size_t> lengths;
  for (int i = 0; i < memo.Lines().Count(); ++i) lengths.push_back(memo.Lines().GetLineView(i).size());
  return lengths;
}

/** The character after the caret, found through its logical position. */
char16_t WrapCaretCharacter(const TQXCustomMemo& memo) {
  const TQXMemoStrings& store = memo.Lines();
  int row = memo.CurY();
  std::u16string line;
  int column = memo.CurX();
  while (row > 0 && store.IsLineWrapped(row)) {
    --row;
    column += static_cast<int>(store.GetLineView(row).size());
  }
  line = store.GetLineView(row);
  for (int k = row + 1; k < store.Count() && store.IsLineWrapped(k); ++k) line += store.GetLineView(k);
  return static_cast<std::size_t>(column) < line.size() ? line[static_cast<std::size_t>(column)] : u'\0';
}

class WrapTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(400, 300);
    memo.SetUndoLimit(100000);
  }
  TQXMemo memo;
};

std::u16string WrapWords(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
  return text;
}

TEST_F(WrapTest, SwitchingKeepsTextCaretCharacterAndModifiedState) {
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified);
    memo.SetWordWrap(false);
    WrapLoad(memo, {u"first", WrapWords(60), u"\tindented " + WrapWords(40), u"last"});
    if (modified) {
      memo.SetTextCursor(0, 3, true);
      memo.InsertChar(u'x');
    }
    const std::u16string text = memo.GetText();
    memo.SetTextCursor(137, 1, true);
    const char16_t caret = WrapCaretCharacter(memo);
    ASSERT_NE(caret, u'\0');
    const int undoCount = memo.InternalUndoList().Count();

    memo.SetWordWrap(true);
    EXPECT_GT(memo.Lines().Count(), 4);
    EXPECT_EQ(memo.GetText(), text);
    EXPECT_EQ(WrapCaretCharacter(memo), caret);
    EXPECT_EQ(memo.Modified(), modified);
    EXPECT_NE(memo.CurY(), 1);  // the caret's row moved with its character

    memo.SetWordWrap(false);
    EXPECT_EQ(memo.Lines().Count(), 4);
    EXPECT_EQ(memo.GetText(), text);
    EXPECT_EQ(memo.CurY(), 1);
    EXPECT_EQ(memo.CurX(), 137);
    EXPECT_EQ(memo.Modified(), modified);
    EXPECT_EQ(memo.InternalUndoList().Count(), undoCount);
  }
}

TEST_F(WrapTest, UnwrapPutsTheCaretAfterThePrecedingRows) {
  memo.SetWordwrapField(true);
  WrapLoad(memo, {u"head"});
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  store.DoAdd(u"abcdef");
  store.DoAdd(u"ghij");
  store.DoAdd(u"klmnop");
  store.SetLineWrapped(1, true);
  store.SetLineWrapped(2, true);
  store.DoAdd(u"next");
  memo.SetTextCursor(3, 2, true);
  memo.UnWrap(true);
  EXPECT_EQ(memo.Lines().Count(), 2);
  EXPECT_EQ(memo.Lines().GetLineView(0), u"abcdefghijklmnop");
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 6 + 4 + 3);
  EXPECT_FALSE(memo.ForceWrap());
}

TEST_F(WrapTest, WholePassFixesASmallMarginAndReportsProgress) {
  std::vector<std::u16string> lines(6000, WrapWords(12));
  WrapLoad(memo, lines);
  memo.SetRightMargin(10);
  memo.SetWrapAtRightMargin(true);
  std::vector<int> percents;
  memo.Wrap().SetProgress([&percents](int percent) { percents.push_back(percent); });
  std::vector<std::u16string> trace;
  memo.OnDebugWrite = [&trace](TQXCustomMemo*, const std::u16string& ws, bool) { trace.push_back(ws); };
  memo.SetWordwrapField(true);
  memo.WrapAll(true);
  EXPECT_EQ(memo.RightMargin(), 80);
  EXPECT_EQ(trace, (std::vector<std::u16string>{u">TQXMemo.WrapAll()", u"TQXMemo.WrapAll() - DONE!"}));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  for (int i = 0; i < memo.Lines().Count(); ++i) ASSERT_LE(memo.Lines().GetLineView(i).size(), 80u);
  memo.Wrap().SetProgress({});
  memo.OnDebugWrite = {};
}

TEST_F(WrapTest, ForcedRewrapStartsAboveTheEditedRow) {
  memo.SetForcewrapLength(100);
  std::u16string line;
  for (int i = 0; i < 1000; ++i) line += static_cast<char16_t>(u'a' + i % 26);
  WrapLoad(memo, {});
  memo.Lines().Clear();
  memo.Lines().AddQuickLine(line, false);  // the adder switches forced wrap on
  ASSERT_TRUE(memo.ForceWrap());
  ASSERT_EQ(WrapRowLengths(memo), std::vector<std::size_t>(10, 100));
  TQXMemoStrings& store = memo.Lines();
  // Rows 1 and 2 cut one character apart from where a full re-cut would: the text stays the same.
  const std::u16string row1(store.GetLineView(1));
  const std::u16string row2(store.GetLineView(2));
  store.Put(1, row1.substr(0, 99));
  store.Put(2, row1.substr(99) + row2);
  // An edit in row 6: one character more.
  std::u16string row6(store.GetLineView(6));
  row6.insert(10, u"Z");
  store.Put(6, row6);
  memo.InvalidateWrap(6, 6, false, true, false);
  // Row 6 is cut at the width and keeps the rest as a row of its own: the rows after it keep
  // their cut.
  EXPECT_EQ(WrapRowLengths(memo), (std::vector<std::size_t>{100, 99, 101, 100, 100, 100, 100, 1, 100, 100, 100}));
  line.insert(610, u"Z");
  EXPECT_EQ(memo.GetText(), line);
  // The whole document again: all rows at the forced width.
  memo.InvalidateWrap(0, store.Count() - 1, false, true, false);
  EXPECT_EQ(WrapRowLengths(memo), (std::vector<std::size_t>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 1}));
  EXPECT_EQ(memo.GetText(), line);
}

TEST_F(WrapTest, SetterRules) {
  memo.SetForcewrapLength(100000);
  EXPECT_EQ(memo.ForcewrapLength(), 16384);
  memo.SetWrapAtColumn(true);
  memo.SetWrapAtRightMargin(true);
  EXPECT_FALSE(memo.WrapAtColumn());
  memo.SetWrapAtColumn(true);
  EXPECT_FALSE(memo.WrapAtRightMargin());
  memo.SetHardWrapAtRightMargin(true);
  EXPECT_TRUE(memo.HardWrapAtRightMargin());
  memo.SetWrapAtColumn(false);
  memo.SetHardWrapAtRightMargin(true);
  EXPECT_FALSE(memo.HardWrapAtRightMargin());
}

}  // namespace
}  // namespace wexo
