// Snippet clips in an editor: the first stop selected, Tab and Shift+Tab through the stops, shared
// numbers edited at once, Escape, the fields following edits above and inside the clip, one undo
// step for the expansion, the document never holding field markers, and the Tab and Space
// triggers with a host that expands.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndo.h"

namespace wexo {
namespace {

std::string MemoUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

class MemoClipsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetKeepTrailing(true);
    memo.SetAutoIndent(false);
    memo.SetAllowMultiEditMode(true);
    memo.SetTabAsSpaces(false);
    memo.SetTabSize(4);
    const int h = memo.CellSize().H;
    memo.resize(600, 12 * h + memo.frameWidth() * 2);
    memo.viewport()->resize(600 - memo.frameWidth() * 2, 12 * h);
  }
  void Load(std::u16string_view text, int x = 0, int y = 0) {
    memo.SetText(text);
    memo.SetTopLine(0);
    memo.SetTextCursor(x, y, true);
  }
  std::string Text() const { return MemoUtf8(memo.GetText()); }
  std::string Selected() const { return MemoUtf8(memo.GetSelectionText()); }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(memo.viewport(), static_cast<Qt::Key>(key), mods); }
  void Type(const QString& s) { QTest::keyClicks(memo.viewport(), s); }
  /** A host that expands the abbreviations of `table` and nothing else. */
  void Host(std::vector<std::pair<std::u16string, std::u16string>> table) {
    memo.OnExpandAbbreviationAtCursor = [this, table](TQXCustomMemo*, bool& expanded) {
      const std::u16string abbreviation = memo.GetSelectionText();
      for (const auto& [name, value] : table) {
        if (name != abbreviation) continue;
        memo.InsertExpandedAbbreviation(value, false);
        expanded = true;
        return;
      }
    };
  }

  TQXMemo memo;
};

TEST_F(MemoClipsTest, TabWalksTheStopsAndTypingReplacesEachDefault) {
  Load(u"x\r\n", 1, 0);
  memo.ExpandClip(u"", u"<a href=\"{#1 url}\">{#2 text}</a>{#3}", 3);
  EXPECT_EQ(Text(), "x<a href=\"url\">text</a>\r\n");
  EXPECT_EQ(Selected(), "url");
  Type(QStringLiteral("http://e"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Selected(), "text");
  Type(QStringLiteral("E"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(memo.CurX(), 25);
  EXPECT_EQ(Text(), "x<a href=\"http://e\">E</a>\r\n");
  // Every stop visited: the next Tab ends the clip and is typed.
  Key(Qt::Key_Tab);
  EXPECT_FALSE(memo.Clips().Active());
  EXPECT_EQ(Text(), "x<a href=\"http://e\">E</a>\t\r\n");
}

TEST_F(MemoClipsTest, ShiftTabGoesBackAndEscapeLeavesTheDefaults) {
  Load(u"");
  memo.ExpandClip(u"", u"{#1 a}-{#2 b}-{#3 c}", 3);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Selected(), "b");
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "a");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(memo.Clips().Active());
  EXPECT_EQ(memo.ClipTabIndex(), -1);
  EXPECT_EQ(Text(), "a-b-c");
}

TEST_F(MemoClipsTest, LongerNumbersAreOtherStopsAndSharedNumbersAreEditedTogether) {
  Load(u"");
  memo.ExpandClip(u"", u"{#1 p}{#10 a}{#11 b}", 11);
  EXPECT_EQ(Selected(), "p");
  EXPECT_EQ(memo.Clips().Fields().size(), 3u);

  Load(u"");
  memo.ExpandClip(u"", u"<{#1 div}>\r\n</{#1 div}>", 1);
  ASSERT_TRUE(memo.MultiEditMode());
  EXPECT_EQ(memo.MultiCursorList().size(), 2u);
  Type(QStringLiteral("p"));
  EXPECT_EQ(Text(), "<p>\r\n</p>");
}

TEST_F(MemoClipsTest, AClickOutsideTheClipsLinesEndsIt) {
  Load(u"above\r\n\r\nbelow", 0, 1);
  memo.ExpandClip(u"", u"{#1 a}\r\n{#2 b}", 2);
  memo.show();
  const auto click = [this](int row) {
    const platform::TRect area = memo.EditorRect(true, -1);
    const QPoint at(area.Left + memo.CellSize().W / 4, area.Top + row * memo.CellSize().H + memo.CellSize().H / 2);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  click(2);
  EXPECT_TRUE(memo.Clips().Active());
  click(3);
  EXPECT_FALSE(memo.Clips().Active());
  EXPECT_EQ(Text(), "above\r\na\r\nb\r\nbelow");
}

TEST_F(MemoClipsTest, NoStopsEndAtOnceAndSelectionMarkersTakeTheSelection) {
  Load(u"say hi now");
  memo.SetSelection2(4, 0, 6, 0, false, false);
  memo.ExpandClip(u"", u"<b>%sel%</b>", 0);
  EXPECT_FALSE(memo.Clips().Active());
  EXPECT_EQ(Text(), "say <b>hi</b> now");
  EXPECT_EQ(memo.CurX(), 13);

  Load(u"hi");
  memo.SetSelection2(0, 0, 2, 0, false, false);
  memo.ExpandClip(u"", u"[[sel]]%sel%", 0);
  EXPECT_EQ(Text(), "hi%sel%");

  // A named clip's lines start like the selection's row.
  Load(u"\tx", 1, 0);
  memo.ExpandClip(u"clip", u"a\r\nb", 0);
  EXPECT_EQ(Text(), "\ta\r\n\tbx");
}

TEST_F(MemoClipsTest, FieldsFollowRowsInsertedAboveAndInsideTheClip) {
  Load(u"top\r\n", 0, 1);
  memo.ExpandClip(u"", u"<p>{#1}</p>\r\n<q>{#2 z}</q>", 2);
  EXPECT_EQ(memo.ClipStartLine(), 1);
  EXPECT_EQ(memo.ClipEndLine(), 2);
  // Rows above: both ends of the clip move, and so do its fields.
  memo.SetTextCursor(0, 0, true);
  memo.InsertText(u"new\r\nrows\r\n", false);
  EXPECT_EQ(memo.ClipStartLine(), 3);
  EXPECT_EQ(memo.ClipEndLine(), 4);
  // A row inside the clip: the end moves.
  memo.SetTextCursor(3, 3, true);
  Key(Qt::Key_Return);
  EXPECT_EQ(memo.ClipEndLine(), 5);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Selected(), "z");
  EXPECT_EQ(memo.CurY(), 5);
  EXPECT_EQ(Text(), "new\r\nrows\r\ntop\r\n<p>\r\n</p>\r\n<q>z</q>");
}

TEST_F(MemoClipsTest, TabExpandsThroughTheHostAndOneUndoTakesItBack) {
  Host({{u"ul>li*2", u"<ul>\r\n\t<li>${1}</li>\r\n\t<li>${2}</li>\r\n</ul>"}});
  Load(u"");
  Type(QStringLiteral("ul>li*2"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(), "<ul>\r\n\t<li></li>\r\n\t<li></li>\r\n</ul>");
  EXPECT_EQ((std::pair{memo.CurX(), memo.CurY()}), (std::pair{5, 1}));
  Type(QStringLiteral("one"));
  Key(Qt::Key_Tab);
  EXPECT_EQ((std::pair{memo.CurX(), memo.CurY()}), (std::pair{5, 2}));
  // The document never held a field marker.
  EXPECT_EQ(Text(), "<ul>\r\n\t<li>one</li>\r\n\t<li></li>\r\n</ul>");
  memo.Undo();  // the typing
  EXPECT_EQ(Text(), "<ul>\r\n\t<li></li>\r\n\t<li></li>\r\n</ul>");
  memo.Undo();  // the whole expansion
  EXPECT_EQ(Text(), "ul>li*2");
  EXPECT_FALSE(memo.Clips().Active());

  // An abbreviation the host does not know: the Tab is typed.
  Load(u"");
  Type(QStringLiteral("zz"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(), "zz\t");
}

TEST_F(MemoClipsTest, TriggersNeedTheCaretBesideBlanksAndTheOptions) {
  Host({{u"p", u"<p>|</p>"}});
  Load(u"p x");
  memo.SetTextCursor(1, 0, true);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(), "<p></p> x");
  // With text right of the caret there is no expansion.
  Load(u"px");
  memo.SetTextCursor(1, 0, true);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(), "p\tx");
  // Space: typed while the option is off; with it on, the expansion swallows it.
  Load(u"p", 1, 0);
  Key(Qt::Key_Space);
  EXPECT_EQ(Text(), "p ");
  memo.SetSpaceShouldExpandAbbreviations(true);
  Load(u"p", 1, 0);
  Key(Qt::Key_Space);
  EXPECT_EQ(Text(), "<p></p>");
  // Tab off: no expansion.
  memo.SetTabShouldExpandAbbreviations(false);
  Load(u"p", 1, 0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(), "p\t");
}

TEST_F(MemoClipsTest, SnippetsAndPaintingWithAnActiveClip) {
  Load(u"  ", 2, 0);
  memo.InsertSnippet(u"if (${1:cond}) {\r\n\t$0\r\n}");
  EXPECT_EQ(Text(), "  if (cond) {\r\n      \r\n  }");
  EXPECT_EQ(Selected(), "cond");
  // The boxes are painted without harm while the clip is active.
  memo.show();
  QImage image(memo.viewport()->size(), QImage::Format_ARGB32);
  memo.viewport()->render(&image);
  Key(Qt::Key_Tab);
  EXPECT_EQ((std::pair{memo.CurX(), memo.CurY()}), (std::pair{6, 1}));
}

}  // namespace
}  // namespace wexo
