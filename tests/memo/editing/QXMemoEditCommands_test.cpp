// Insertion and deletion primitives beside the typing keys: silent insertions and deletions for
// replays, overwriting with a string, tag shortcuts, word, line-part and sentence deletions, and
// column blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndoRecords.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

class EditCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::PlainEditor(memo); }
  TQXMemo memo;
  [[nodiscard]] int Records() { return memo.InternalUndoList().Count(); }
};

TEST_F(EditCommandsTest, SilentInsertionSplitsOnlyAtCrLfAndLeavesNoRecord) {
  struct Case {
    std::u16string row;
    int x;
    std::u16string text;
    Rows rows;
  };
  const Case cases[] = {
      {u"xy", 1, u"a\r\nb", {u"xa", u"by"}},
      {u"xy", 1, u"a\rb\nc", {u"xa\rb\ncy"}},
      {u"xy", 2, u"\r\n\r\n", {u"xy", u"", u""}},
  };
  for (const Case& c : cases) {
    LoadRows(memo, {c.row});
    memo.SetTextCursor(c.x, 0, true);
    memo.InsertSelectionSilent(c.text);
    EXPECT_EQ(RowTexts(memo), c.rows);
    EXPECT_EQ(memo.CurX(), c.x);
    EXPECT_EQ(memo.CurY(), 0);
    EXPECT_EQ(Records(), 0);
    EXPECT_TRUE(memo.Modified());
  }
  // Split within the leading blanks: the row's marks go down with its text.
  LoadRows(memo, {u"top", u"  foo"});
  memo.Lines().GetMutableLineAttribute(1)->Bookmark = 4;
  memo.SetTextCursor(1, 1, true);
  memo.InsertSelectionSilent(u"A\r\nB\r\n");
  EXPECT_EQ(RowTexts(memo), (Rows{u"top", u" A", u"B", u" foo"}));
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).Bookmark, -1);
  EXPECT_EQ(memo.Lines().GetLineAttribute(3).Bookmark, 4);
  // A selection is replaced.
  LoadRows(memo, {u"abcdef"});
  memo.SetSelection(1, 0, 4, 0);
  memo.InsertSelectionSilent(u"X");
  EXPECT_EQ(RowTexts(memo), (Rows{u"aXef"}));
}

TEST_F(EditCommandsTest, SilentDeletionKeepsTheLastRowsMarksAndTheFirstRowsPlace) {
  LoadRows(memo, {u"r0", u"r1", u"abcdef", u"r3", u"wxyz", u"r5"});
  memo.Lines().GetMutableLineAttribute(2)->Bookmark = 3;
  memo.Lines().GetMutableLineAttribute(4)->Bookmark = 7;
  memo.SetSelection(3, 2, 1, 4);
  memo.DeleteSelectionSilent();
  EXPECT_EQ(RowTexts(memo), (Rows{u"r0", u"r1", u"abcxyz", u"r5"}));
  EXPECT_EQ(memo.Lines().GetLineAttribute(2).Bookmark, 7);
  EXPECT_EQ(memo.Lines().GetLineBreakBefore(2), TLineBreak::CRLF);
  EXPECT_EQ(Records(), 0);
  EXPECT_TRUE(memo.Modified());
  // Within one row.
  LoadRows(memo, {u"abcdef"});
  memo.SetSelection(4, 0, 1, 0);
  memo.DeleteSelectionSilent();
  EXPECT_EQ(RowTexts(memo), (Rows{u"aef"}));
}

TEST_F(EditCommandsTest, TextAtAPositionWithoutRecordOrCaretMove) {
  LoadRows(memo, {u"abc", u"def"});
  memo.SetTextCursor(2, 1, true);
  memo.InsertTextAtXY(u"XY", 1, 0);
  memo.InsertTextAtXY(u"Z", 99, 1);  // past the end: appended
  memo.InsertTextAtXY(u"Q", 0, 7);   // no such row: nothing
  EXPECT_EQ(RowTexts(memo), (Rows{u"aXYbc", u"defZ"}));
  EXPECT_EQ(memo.CurX(), 2);
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(Records(), 0);
  EXPECT_TRUE(memo.IsLineChanged(0));
}

TEST_F(EditCommandsTest, OverwriteWithStringAndIndentedText) {
  LoadRows(memo, {u"abcdef"});
  memo.SetTextCursor(4, 0, true);
  memo.OverwriteWithString(u"XYZ");
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdXYZ"}));
  EXPECT_EQ(Records(), 1);
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdef"}));

  LoadRows(memo, {u"..", u""});
  memo.SetTextCursor(2, 0, true);
  memo.InsertIndentedText(u"x\r\ny\r\nz");
  EXPECT_EQ(RowTexts(memo), (Rows{u"..x", u"  y", u"  z", u""}));
  EXPECT_EQ(Records(), 1);
}

TEST_F(EditCommandsTest, TagShortcutPutsTheCaretInsideTheText) {
  struct Case {
    std::u16string W;
    int dx;
    Rows rows;
    int caretX, caretY;
  };
  const Case cases[] = {
      {u"a\r\nb", 3, {u"xya", u"b"}, 0, 1},
      {u"<b></b>", 3, {u"xy<b></b>"}, 5, 0},
      {u"<b></b>", 0, {u"xy<b></b>"}, 2, 0},
      {u"a\r\n  b\r\nc", 5, {u"xya", u"  b", u"c"}, 2, 1},
      {u"a\r\nb", 2, {u"xya", u"b"}, 0, 1},
  };
  for (const Case& c : cases) {
    LoadRows(memo, {u"xy"});
    memo.SetTextCursor(2, 0, true);
    memo.InsertTagShortcut(c.W, c.dx, 11);
    EXPECT_EQ(RowTexts(memo), c.rows);
    EXPECT_EQ(memo.CurX(), c.caretX);
    EXPECT_EQ(memo.CurY(), c.caretY);
    EXPECT_FALSE(memo.CanCopy());
  }
  // Over a selection: from the selection start.
  LoadRows(memo, {u"a-sel-b"});
  memo.SetSelection(5, 0, 1, 0);
  memo.InsertTagShortcut(u"[]", 1, 11);
  EXPECT_EQ(RowTexts(memo), (Rows{u"a[]-b"}));
  EXPECT_EQ(memo.CurX(), 2);
}

TEST_F(EditCommandsTest, WordDeletionsStopAtWordsSymbolsAndBlanks) {
  struct Case {
    std::u16string row;
    int x;
    bool left;
    std::u16string after;
    int caretX;
  };
  const Case cases[] = {
      {u"foo bar  baz", 12, true, u"foo bar  ", 9},
      {u"foo bar  baz", 9, true, u"foo baz", 4},
      {u"foo bar  baz", 4, false, u"foo baz", 4},
      {u"foo bar  baz", 3, false, u"foobar  baz", 3},
      {u"a->b", 1, false, u"ab", 1},
      {u"a->b", 3, true, u"ab", 1},
      {u"x = y;", 6, true, u"x = y", 5},
  };
  for (const Case& c : cases) {
    LoadRows(memo, {c.row});
    memo.SetTextCursor(c.x, 0, true);
    if (c.left) memo.DeleteWordLeft();
    else memo.DeleteWordRight();
    EXPECT_EQ(RowTexts(memo), (Rows{c.after})) << QString::fromStdU16String(c.row).toStdString() << " " << c.x;
    EXPECT_EQ(memo.CurX(), c.caretX);
    EXPECT_EQ(Records(), 1);
    memo.Undo();
    EXPECT_EQ(RowTexts(memo), (Rows{c.row}));
  }
  // At the row edges the line break goes.
  LoadRows(memo, {u"ab", u"cd"});
  memo.SetTextCursor(0, 1, true);
  memo.DeleteWordLeft();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcd"}));
  EXPECT_EQ(memo.CurX(), 2);
  LoadRows(memo, {u"ab", u"cd"});
  memo.SetTextCursor(2, 0, true);
  memo.DeleteWordRight();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcd"}));
  // At the document's edges nothing happens.
  memo.SetTextCursor(0, 0, true);
  memo.DeleteWordLeft();
  memo.SetTextCursor(4, 0, true);
  memo.DeleteWordRight();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcd"}));
}

TEST_F(EditCommandsTest, DeletionCommandsOfWordsLinePartsAndSentences) {
  using Command = void (*)(TQXMemo&);
  struct Case {
    const char* name;
    Command run;
    std::u16string row;
    int x;
    std::u16string after;
  };
  const std::u16string text = u"One two. Three four! Five";
  const Case cases[] = {
      {"previous word", [](TQXMemo& m) { m.acnDeletePreviousWord(false, false); }, u"foo bar", 7, u"foo "},
      {"previous word over symbols", [](TQXMemo& m) { m.acnDeletePreviousWord(true, false); }, u"foo bar();", 10, u"foo "},
      {"word", [](TQXMemo& m) { m.acnDeleteWord(false, false); }, u"foo bar", 0, u"bar"},
      {"to line start", [](TQXMemo& m) { m.acnDeleteToBeginOfLine(); }, u"hello world", 5, u" world"},
      {"to line end", [](TQXMemo& m) { m.acnDeleteToEndOfLine(); }, u"hello world", 5, u"hello"},
      {"to row start", [](TQXMemo& m) { m.acnDeleteToBeginOfScreenLine(); }, u"hello world", 6, u"world"},
      {"to row end", [](TQXMemo& m) { m.acnDeleteToEndOfScreenLine(); }, u"hello world", 6, u"hello "},
      {"sentence", [](TQXMemo& m) { m.acnDeleteSentence(); }, text, 16, u"One two. Five"},
      {"first sentence", [](TQXMemo& m) { m.acnDeleteSentence(); }, text, 2, u"Three four! Five"},
      {"last sentence", [](TQXMemo& m) { m.acnDeleteSentence(); }, text, 23, u"One two. Three four! "},
      {"caret behind the end mark", [](TQXMemo& m) { m.acnDeleteSentence(); }, text, 8, u"Three four! Five"},
      {"to sentence end", [](TQXMemo& m) { m.acnDeleteToSentenceEnd(); }, text, 15, u"One two. Three  Five"},
      {"to sentence start", [](TQXMemo& m) { m.acnDeleteToSentenceHome(); }, text, 15, u"One two. four! Five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadRows(memo, {c.row});
    memo.SetTextCursor(c.x, 0, true);
    c.run(memo);
    EXPECT_EQ(RowTexts(memo), (Rows{c.after}));
    EXPECT_EQ(Records(), 1);
    memo.Undo();
    EXPECT_EQ(RowTexts(memo), (Rows{c.row}));
  }
  // Sentences run over rows and end at an empty row.
  LoadRows(memo, {u"First one. Second", u"goes on here. Third.", u"", u"Next"});
  memo.SetTextCursor(2, 1, true);
  memo.acnDeleteSentence();
  EXPECT_EQ(RowTexts(memo), (Rows{u"First one. Third.", u"", u"Next"}));
  LoadRows(memo, {u"No end here", u"", u"Next"});
  memo.SetTextCursor(3, 0, true);
  memo.acnDeleteToSentenceEnd();
  EXPECT_EQ(RowTexts(memo), (Rows{u"No ", u"", u"Next"}));
}

TEST_F(EditCommandsTest, DeletionCommandsDoNothingWhenReadOnly) {
  LoadRows(memo, {u"foo bar"});
  memo.SetTextCursor(7, 0, true);
  memo.SetReadOnly(true);
  memo.acnDeletePreviousWord(false, false);
  memo.acnDeleteWord(false, false);
  memo.acnDeleteSentence();
  memo.DeleteWordLeft();
  EXPECT_EQ(RowTexts(memo), (Rows{u"foo bar"}));
  EXPECT_FALSE(memo.CanCopy());
  memo.SetReadOnly(false);
}

TEST_F(EditCommandsTest, ColumnBlockTextAndDeletion) {
  LoadRows(memo, {u"abcdef", u"ab", u"a\tbcdef"});
  memo.SetTabSize(4);
  memo.SetColumnMode(true);
  memo.SetSelection(1, 0, 2, 2);  // display columns 1 .. 4 (the tab spans 1 .. 3)
  EXPECT_EQ(memo.GetColumnSelText(), u"bcd\r\nb  \r\n\t");  // the short row padded to the block
  memo.DeleteColSelection(true, true, false, false);
  EXPECT_EQ(RowTexts(memo), (Rows{u"aef", u"a", u"abcdef"}));
  EXPECT_EQ(Records(), 1);
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdef", u"ab", u"a\tbcdef"}));
  memo.Redo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"aef", u"a", u"abcdef"}));
  memo.SetColumnMode(false);
}

TEST_F(EditCommandsTest, DeleteAndBackspaceAtAWrapBoundaryTakeTheNextCharacter) {
  memo.SetWordwrapField(true);
  auto load = [&] {
    LoadRows(memo, {u"abcd", u"efgh", u"ij"});
    memo.SetWrapped(1, true);  // "abcdefgh" is one line over two rows
  };
  // The edited line is cut again afterwards: the window holds it in one row.
  load();
  memo.SetTextCursor(4, 0, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdfgh", u"ij"}));
  EXPECT_EQ(memo.CurX(), 4);
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(Records(), 1);
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");
  EXPECT_EQ(memo.CurX(), 4);
  EXPECT_EQ(memo.CurY(), 0);

  load();
  memo.SetTextCursor(0, 1, true);
  memo.Backspace();
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcefgh", u"ij"}));
  EXPECT_EQ(memo.CurX(), 3);
  EXPECT_EQ(memo.CurY(), 0);
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");

  // Before a real line break the rows join as ever.
  load();
  memo.SetTextCursor(4, 1, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(RowTexts(memo), (Rows{u"abcdefghij"}));
  memo.SetWordwrapField(false);
}

TEST_F(EditCommandsTest, JoinsAroundAClosedFoldKeepTextOutOfHiddenRows) {
  auto fold = [&](int head, int first, int last) {
    TAttribute* a = memo.Lines().GetMutableLineAttribute(head);
    a->SetNodeHead(true);
    a->SetNodeClosed(true);
    for (int r = first; r <= last; ++r) memo.Lines().SetHiddenLine(r, true);
  };
  auto hidden = [&] {
    std::vector<int> rows;
    for (int r = 0; r < memo.Lines().Count(); ++r)
      if (memo.Lines().GetHiddenLine(r)) rows.push_back(r);
    return rows;
  };
  // Delete at the end of a folded head: the row after the fold joins the fold's last row.
  LoadRows(memo, {u"head {", u"  a", u"}", u"after"});
  fold(0, 1, 2);
  memo.SetTextCursor(6, 0, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}after"}));
  EXPECT_TRUE(hidden().empty());
  EXPECT_FALSE(memo.Lines().GetLineAttribute(0).NodeClosed());
  memo.Undo();
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}", u"after"}));
  // An empty row after the fold goes, and the fold stays closed.
  LoadRows(memo, {u"head {", u"  a", u"}", u"", u"next"});
  fold(0, 1, 2);
  memo.SetTextCursor(6, 0, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}", u"next"}));
  EXPECT_EQ(hidden(), (std::vector<int>{1, 2}));
  LoadRows(memo, {u"head {", u"  a", u"}", u""});
  fold(0, 1, 2);
  memo.SetTextCursor(6, 0, true);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}"}));
  EXPECT_EQ(hidden(), (std::vector<int>{1, 2}));
  // Backspace below a fold, and at the start of a folded head: the fold opens first.
  LoadRows(memo, {u"head {", u"  a", u"}", u"after"});
  fold(0, 1, 2);
  memo.SetTextCursor(0, 3, true);
  memo.Backspace();
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}after"}));
  EXPECT_TRUE(hidden().empty());
  LoadRows(memo, {u"x", u"head {", u"  a", u"}"});
  fold(1, 2, 3);
  memo.SetTextCursor(0, 1, true);
  memo.Backspace();
  EXPECT_EQ(RowTexts(memo), (Rows{u"xhead {", u"  a", u"}"}));
  EXPECT_TRUE(hidden().empty());
}

TEST_F(EditCommandsTest, UndoKeepsItsPlaceWhenWrappedRowsAreCutAgain) {
  // Records keep positions in logical lines: after the rows of a wrapped line are cut anew (a
  // resize, another font), undo and redo still change the same characters and put the caret on
  // the same character.
  memo.SetWordwrapField(true);
  // The first logical line cut by hand into the two rows given (an edit cuts it for the window).
  auto recut = [&](std::u16string_view first, std::u16string_view second) {
    TQXMemoStrings& store = memo.Lines();
    while (store.Count() > 1 && store.IsLineWrapped(1)) store.DeleteSilent(1, false);
    store.Put(0, first);
    store.InsertContinuationRow(1, second);
  };
  LoadRows(memo, {u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(1, true);
  memo.SetTextCursor(1, 1, true);  // between "e" and "f"
  memo.InsertChar(u'X');
  EXPECT_EQ(memo.GetText(), u"abcdeXfgh\r\nij");
  recut(u"abcdeX", u"fgh");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 5);
  recut(u"ab", u"cdefgh");
  memo.Redo();
  EXPECT_EQ(memo.GetText(), u"abcdeXfgh\r\nij");
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 6);  // behind the X, the line cut again in one row

  // A deleted range over a wrap boundary holds no line break; Enter in a continuation row splits
  // the logical line there.
  LoadRows(memo, {u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(1, true);
  memo.SetSelection(2, 0, 2, 1);
  memo.DeleteSelection(true, true, false, false);
  EXPECT_EQ(memo.GetText(), u"abgh\r\nij");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");
  LoadRows(memo, {u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(1, true);
  memo.SetTextCursor(2, 1, true);
  memo.EnterPress();
  EXPECT_EQ(memo.GetText(), u"abcdef\r\ngh\r\nij");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"abcdefgh\r\nij");

  // Whole logical lines go and come back with all their rows' text.
  LoadRows(memo, {u"top", u"abcd", u"efgh", u"ij"});
  memo.SetWrapped(2, true);
  memo.SetTextCursor(1, 2, true);
  memo.DeleteCurrentLine();
  EXPECT_EQ(memo.GetText(), u"top\r\nij");
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"top\r\nabcdefgh\r\nij");
  memo.SetWordwrapField(false);
}

TEST_F(EditCommandsTest, RandomEditsOverWrappedRowsUndoToTheSameText) {
  memo.SetWordwrapField(true);
  for (const unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Rows rows;
    for (int i = 0; i < 14; ++i) {
      std::u16string row;
      for (int k = 1 + pick(8); k > 0; --k) row.push_back(static_cast<char16_t>(u'a' + pick(26)));
      rows.push_back(row);
    }
    LoadRows(memo, rows);
    for (int i = 1; i < 14; ++i)
      if (pick(2) == 0) memo.SetWrapped(i, true);
    const std::u16string original = memo.GetText();
    for (int step = 0; step < 1500; ++step) {
      const int count = memo.Lines().Count();
      switch (pick(10)) {
        case 0: memo.SetTextCursor(pick(9), pick(count), true); break;
        case 1: memo.SetSelection(pick(9), pick(count), pick(9), pick(count)); break;
        case 2: case 3: memo.InsertChar(static_cast<char16_t>(u'A' + pick(26))); break;
        case 4: memo.EnterPress(); break;
        case 5: memo.Backspace(); break;
        case 6: memo.DeleteChar(-1, -1); break;
        case 7: memo.InsertText(pick(2) ? u"1\r\n2" : u"xyz", false); break;
        case 8: if (pick(4) == 0) memo.DeleteCurrentLine(); else memo.DeleteWordRight(); break;
        case 9: if (pick(3) == 0) memo.Undo(); else if (pick(3) == 0) memo.Redo(); break;
      }
      ASSERT_GE(memo.Lines().Count(), 1);
      ASSERT_FALSE(memo.Lines().IsLineWrapped(0));
    }
    while (memo.CanRedo()) memo.Redo();
    const std::u16string final = memo.GetText();
    while (memo.CanUndo()) memo.Undo();
    EXPECT_EQ(memo.GetText(), original);
    while (memo.CanRedo()) memo.Redo();
    EXPECT_EQ(memo.GetText(), final);
  }
  memo.SetWordwrapField(false);
}

TEST_F(EditCommandsTest, FoldDataStagingMovesTheFieldsOfTheTable) {
  LoadRows(memo, {u"head {", u"  a", u"}"});
  TAttribute& a = *memo.Lines().GetMutableLineAttribute(0);
  a.SetNodeHead(true);
  a.SetNodeClosed(true);
  a.SetNodeComment(true);
  a.SetTag(true);
  a.NodeLevel = 3;
  a.NodeTopIdNrList = {1, 2};
  memo.CopyLineToTempAttribute(0);
  EXPECT_TRUE(a.TempNodeHead());
  EXPECT_TRUE(a.TempNodeClosed());
  EXPECT_TRUE(a.TempTag());
  EXPECT_EQ(a.TempNodeLevel, 3);
  EXPECT_EQ(a.TempNodeTopIdNrList, (std::vector<std::int32_t>{1, 2}));

  // A rescan found no fold here any more, but the closed state of the row survives the commit.
  memo.ClearTempLineAttribute(0);
  EXPECT_FALSE(a.TempNodeHead());
  EXPECT_TRUE(a.TempNodeComment());  // kept
  EXPECT_EQ(a.TempNodeLevel, -1);
  EXPECT_TRUE(a.TempNodeTopIdNrList.empty());
  a.SetTempNodeHead(true);
  a.TempNodeLevel = 5;
  memo.CopyTempToLineAttribute(0);
  EXPECT_TRUE(a.NodeHead());
  EXPECT_TRUE(a.NodeClosed());
  EXPECT_FALSE(a.Tag());
  EXPECT_EQ(a.NodeLevel, 5);

  // Clearing the row's fold data opens its fold first when asked to, and shows the row.
  memo.Lines().SetHiddenLine(1, true);
  memo.Lines().SetHiddenLine(2, true);
  memo.ClearLineAttribute(0, true);
  EXPECT_FALSE(a.NodeHead());
  EXPECT_FALSE(a.NodeClosed());
  EXPECT_TRUE(a.NodeComment());  // kept
  EXPECT_EQ(a.NodeLevel, -1);
  EXPECT_FALSE(memo.Lines().GetHiddenLine(1));
  EXPECT_FALSE(memo.Lines().GetHiddenLine(2));
  // Rows without marks of their own stop the range clear; out of range calls change nothing.
  memo.ClearTempLineAttributes(-5, 99);
  memo.CopyLineToTempAttributes(-1, 99);
  memo.CopyTempToLineAttribute(42);
  EXPECT_EQ(RowTexts(memo), (Rows{u"head {", u"  a", u"}"}));
}

}  // namespace
}  // namespace wexo
