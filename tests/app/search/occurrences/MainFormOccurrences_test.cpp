// The window's occurrence, highlight and quick-find commands on an active document: going on
// from the other end of the document by the continue settings, removing all marks at once,
// Ctrl+E opening the find bar with its text in the status bar, and the bar's options written to
// the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "../../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXMemoFind.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

struct OccurrenceSel {
  int sx, sy, ex, ey;
  friend bool operator==(const OccurrenceSel&, const OccurrenceSel&) = default;
};

std::ostream& operator<<(std::ostream& os, const OccurrenceSel& s) {
  return os << '(' << s.sx << ',' << s.sy << ")-(" << s.ex << ',' << s.ey << ')';
}

class OccurrencesWindowTest : public test::MainWindowFixture {
protected:
  TQXMemo& Started(const std::u16string& text) {
    form().resize(700, 500);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    TQXMemo& memo = *form().FMemo;
    memo.SetText(text);
    memo.SetTextCursor(0, 0, true);
    return memo;
  }
  static OccurrenceSel Sel(const TQXMemo& memo) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.OrderedSelection(sx, sy, ex, ey);
    return {sx, sy, ex, ey};
  }
  bool Run(std::string_view action) { return form().ActionList()->Execute(action); }
};

TEST_F(OccurrencesWindowTest, NextOccurrenceAtTheLastOneAsksAndGoesOnFromTheTop) {
  TQXMemo& memo = Started(u"foo one foo\r\ntwo foo");
  memo.SetTextCursor(4, 1, true);
  ASSERT_TRUE(Run("NextOccurenceAction"));
  ASSERT_EQ(Sel(memo), (OccurrenceSel{4, 1, 7, 1}));
  EXPECT_TRUE(FPrompts.isEmpty());

  // The last one: the question, and No stops there.
  FAnswer = app::mrNo;
  ASSERT_TRUE(Run("NextOccurenceAction"));
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(FPrompts[0], app::LangString(u"Messages", u"088", u"Message"));
  EXPECT_FALSE(memo.CanCopy());

  // Yes: the first one from the top.
  memo.SetSelection2(4, 1, 7, 1, true, false);
  FAnswer = app::mrYes;
  ASSERT_TRUE(Run("NextOccurenceAction"));
  EXPECT_EQ(FPrompts.size(), 2);
  EXPECT_EQ(Sel(memo), (OccurrenceSel{0, 0, 3, 0}));

  // Without the message it goes on at once; with Continue off it stops silently.
  app::SettingsIni->WriteBool(u"Search", u"ContinueMessage", false);
  memo.SetSelection2(4, 1, 7, 1, true, false);
  ASSERT_TRUE(Run("NextOccurenceAction"));
  EXPECT_EQ(FPrompts.size(), 2);
  EXPECT_EQ(Sel(memo), (OccurrenceSel{0, 0, 3, 0}));
  app::SettingsIni->WriteBool(u"Search", u"Continue", false);
  memo.SetSelection2(4, 1, 7, 1, true, false);
  ASSERT_TRUE(Run("NextOccurenceAction"));
  EXPECT_EQ(FPrompts.size(), 2);
  EXPECT_FALSE(memo.CanCopy());
}

TEST_F(OccurrencesWindowTest, PreviousOccurrenceAtTheFirstOneGoesOnFromTheEnd) {
  TQXMemo& memo = Started(u"foo one foo\r\ntwo foo bar");
  memo.SetSelection2(0, 0, 3, 0, true, false);
  FAnswer = app::mrYes;
  ASSERT_TRUE(Run("PreviousOccurenceAction"));
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(Sel(memo), (OccurrenceSel{4, 1, 7, 1}));
  ASSERT_TRUE(Run("PreviousOccurenceAction"));
  EXPECT_EQ(Sel(memo), (OccurrenceSel{8, 0, 11, 0}));
  EXPECT_EQ(FPrompts.size(), 1);
  // Nothing at the caret to look for: no question.
  memo.SetText(u"   ");
  memo.SetTextCursor(1, 0, true);
  ASSERT_TRUE(Run("NextOccurenceAction"));
  EXPECT_EQ(FPrompts.size(), 1);
}

TEST_F(OccurrencesWindowTest, UnhighlightAllRemovesWordSelectionAndFindMarks) {
  TQXMemo& memo = Started(u"alpha beta\r\nbeta gamma");
  memo.SetTextCursor(2, 0, true);
  ASSERT_TRUE(Run("HighlightWordAction"));
  memo.SetSelection2(0, 1, 4, 1, true, false);
  ASSERT_TRUE(Run("HighlightSelectionAction"));
  memo.AddHighlightFindToList(u"gamma", false, false, false);
  ASSERT_EQ(memo.HighlightWords().Count(), 1);
  ASSERT_EQ(memo.HighlightSelections().Count(), 1);
  ASSERT_TRUE(Run("UnhighlightSearchAction"));
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  EXPECT_EQ(memo.HighlightWords().Count(), 1);
  memo.AddHighlightFindToList(u"gamma", false, false, false);
  ASSERT_TRUE(Run("UnhighlightAllAction"));
  EXPECT_EQ(memo.HighlightWords().Count(), 0);
  EXPECT_EQ(memo.HighlightSelections().Count(), 0);
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);

  // The word and selection commands remove their own entries.
  memo.SetTextCursor(2, 0, true);
  ASSERT_TRUE(Run("HighlightWordAction"));
  ASSERT_TRUE(Run("UnhighlightWordAction"));
  EXPECT_EQ(memo.HighlightWords().Count(), 0);
  memo.SetSelection2(0, 1, 4, 1, true, false);
  ASSERT_TRUE(Run("HighlightSelectionAction"));
  ASSERT_TRUE(Run("UnhighlightSelectionAction"));
  EXPECT_EQ(memo.HighlightSelections().Count(), 0);
}

TEST_F(OccurrencesWindowTest, CtrlEOpensTheFindBarAndItsTextShowsInTheStatusBar) {
  TQXMemo& memo = Started(u"alpha beta\r\nbeta gamma");
  memo.Find().OnBeep = [] {};
  EXPECT_EQ(form().ActionList()->Action("QuickFindAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
  memo.setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::serveUntil([&] { return memo.hasFocus(); }, std::chrono::seconds(10)));
  QTest::keyClick(&memo, Qt::Key_E, Qt::ControlModifier);
  TQFindForm* bar = memo.Find().FindForm();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->txtFind()->text().isEmpty());
  ASSERT_TRUE(test::serveUntil([&] { return bar->txtFind()->hasFocus(); }, std::chrono::seconds(10)));

  QTest::keyClicks(bar->txtFind(), QStringLiteral("gam"));
  EXPECT_EQ(Sel(memo), (OccurrenceSel{5, 1, 8, 1}));
  EXPECT_TRUE(form().StatusBar->SimplePanel());
  EXPECT_EQ(form().StatusBar->SimpleText(), app::LangString(u"FindReplace", u"052") + QStringLiteral(" gam"));

  // The options the user clicks are the window's settings.
  QTest::mouseClick(bar->mCase(), Qt::LeftButton);
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"Search", u"IncrementCase", false));
  bar->mHighlight()->trigger();
  EXPECT_FALSE(app::SettingsIni->ReadBool(u"Search", u"IncrementHighlightAll", true));

  // Quick find again with the caret on a word: the visible bar takes it.
  memo.SetTextCursor(1, 0, true);
  ASSERT_TRUE(Run("QuickFindAction"));
  EXPECT_EQ(bar->txtFind()->text(), QStringLiteral("alpha"));

  QTest::keyClick(bar->txtFind(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(form().StatusBar->SimplePanel());
  EXPECT_TRUE(memo.hasFocus());

  // Read again at the next opening.
  ASSERT_TRUE(Run("QuickFindAction"));
  EXPECT_TRUE(bar->mCase()->isChecked());
  EXPECT_FALSE(bar->mHighlight()->isChecked());
}

}  // namespace
}  // namespace wexo
