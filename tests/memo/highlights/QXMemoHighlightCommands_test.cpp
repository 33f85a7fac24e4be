// The highlight commands: the word at the caret or a widened one-row selection into the word
// marks, the selection into the selection marks, instant entries, removing one entry or all of a
// list, Unhighlight all over the three kinds of marks, and nothing in the hex view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/highlights/QXMemoHighlights.h"

namespace wexo {
namespace {

class MarkCommandMemo : public TQXMemo {
public:
  void Select(int sx, int sy, int ex, int ey) {
    FSelStartX = sx, FSelStartY = sy, FSelEndX = ex, FSelEndY = ey;
    FCurX = ex, FCurY = ey;
  }
  void Caret(int x, int y) {
    FCurX = x, FCurY = y;
    ClearSelection(false);
  }
  [[nodiscard]] bool WholeWords() const { return FHighlightWholeWords; }
};

std::vector<std::u16string> MarkCommandEntries(const TElWideStringList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

class HighlightCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(600, 300);
    memo.SetText(u"alpha beta_gamma delta\r\nbeta_gamma and more");
    memo.Caret(0, 0);
  }
  MarkCommandMemo memo;
};

TEST_F(HighlightCommandsTest, TheWordToHighlightFromTheCaretOrTheSelection) {
  struct Case {
    int sx, sy, ex, ey;
    bool expand;
    std::u16string word;
    int selStart, selEnd;  // the selection afterwards on row 0 (-1: unchanged)
  };
  const Case cases[] = {
      {8, 0, 8, 0, true, u"beta_gamma", -1, -1},     // the token at the caret
      {8, 0, 10, 0, false, u"ta", -1, -1},           // the selection as it is
      {8, 0, 10, 0, true, u"beta_gamma", 6, 16},     // widened to the word and selected
      {2, 0, 3, 1, true, u"", -1, -1},               // several rows: nothing
      {17, 0, 17, 0, true, u"delta", -1, -1},        // at a token's start
  };
  for (const Case& c : cases) {
    if (c.sx == c.ex && c.sy == c.ey) memo.Caret(c.sx, c.sy);
    else memo.Select(c.sx, c.sy, c.ex, c.ey);
    EXPECT_EQ(memo.GetWordToHighlight(c.expand), c.word) << c.sx << ',' << c.ex;
    if (c.selStart >= 0) {
      int sx = 0, sy = 0, ex = 0, ey = 0;
      memo.OrderedSelection(sx, sy, ex, ey);
      EXPECT_EQ(sx, c.selStart);
      EXPECT_EQ(ex, c.selEnd);
      EXPECT_EQ(memo.CurX(), c.selEnd);
    }
  }
}

TEST_F(HighlightCommandsTest, HighlightAndUnhighlightWordsAndSelections) {
  memo.Select(7, 0, 9, 0);
  memo.acnHighlightText(false);
  EXPECT_TRUE(memo.WholeWords());
  EXPECT_EQ(MarkCommandEntries(memo.HighlightWords()), (std::vector<std::u16string>{u"beta_gamma"}));
  memo.acnHighlightText(false);  // already there
  memo.Caret(1, 0);
  memo.acnHighlightText(true);  // instant: marked as the editor's own
  EXPECT_EQ(MarkCommandEntries(memo.HighlightWords()),
            (std::vector<std::u16string>{u"beta_gamma", std::u16string(u"alpha") + u'\u007F'}));
  memo.RemoveHighlightWordsFromList({}, false, true);
  EXPECT_EQ(MarkCommandEntries(memo.HighlightWords()), (std::vector<std::u16string>{u"beta_gamma"}));

  memo.Select(0, 1, 4, 1);
  memo.acnHighlightSelection(false);
  memo.Select(15, 1, 19, 1);
  memo.acnHighlightSelection(false);
  memo.Caret(0, 0);
  memo.acnHighlightSelection(false);  // nothing selected: nothing
  EXPECT_EQ(MarkCommandEntries(memo.HighlightSelections()), (std::vector<std::u16string>{u"beta", u"more"}));

  // One entry goes; a text that is not there empties the list.
  memo.Select(15, 1, 19, 1);
  memo.acnUnHighlightSelection();
  EXPECT_EQ(MarkCommandEntries(memo.HighlightSelections()), (std::vector<std::u16string>{u"beta"}));
  memo.Select(0, 0, 5, 0);
  memo.acnUnHighlightSelection();
  EXPECT_EQ(memo.HighlightSelections().Count(), 0);
  memo.Caret(8, 1);
  memo.acnUnHighlightText();
  EXPECT_EQ(memo.HighlightWords().Count(), 0);
}

TEST_F(HighlightCommandsTest, UnhighlightAllRemovesWordSelectionAndFindMarks) {
  memo.Caret(2, 0);
  memo.acnHighlightText(false);
  memo.Select(0, 1, 4, 1);
  memo.acnHighlightSelection(false);
  memo.AddHighlightFindToList(u"and", false, false, false);
  memo.acnUnHighlightFoundText();
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  EXPECT_EQ(memo.HighlightWords().Count(), 1);
  memo.AddHighlightFindToList(u"and", false, false, false);
  memo.acnUnhighlightAll();
  EXPECT_EQ(memo.HighlightWords().Count(), 0);
  EXPECT_EQ(memo.HighlightSelections().Count(), 0);
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);

  // The hex view has no highlight commands.
  memo.SetHexView(true);
  memo.acnHighlightText(false);
  memo.acnHighlightSelection(false);
  EXPECT_EQ(memo.HighlightWords().Count(), 0);
  EXPECT_EQ(memo.HighlightSelections().Count(), 0);
  memo.SetHexView(false);
}

TEST_F(HighlightCommandsTest, RowFindMarksGoWithTheFindMarksWhoeverAddedThemLast) {
  // A search that marks rows adds its text the ordinary way; the find bar's text replacing it
  // later must not leave the rows marked.
  memo.AddHighlightFindToList(u"beta_gamma\r\nbeta", false, false, false);
  memo.Lines().GetMutableLineAttribute(0)->FindId = 1;
  memo.Lines().GetMutableLineAttribute(1)->FindId = 2;
  memo.Highlights().AddPlainHighlightFindToList(u"beta", false, false, false);
  memo.RemoveHighlightFindsFromList();
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).FindId, 0);
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).FindId, 0);
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  // Marked once more by a row-marking search: cleared again.
  memo.AddHighlightFindToList(u"beta", false, false, false);
  memo.Lines().GetMutableLineAttribute(1)->FindWrapPos = 3;
  memo.acnUnHighlightFoundText();
  EXPECT_EQ(memo.Lines().GetLineAttribute(1).FindWrapPos, 0);
}

}  // namespace
}  // namespace wexo
