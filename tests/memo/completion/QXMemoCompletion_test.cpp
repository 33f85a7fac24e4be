// The editor's completion driven by keys and the mouse as a user drives it: what opens the list,
// its keys, the characters that close or accept it, what an accepted entry leaves in the row and
// where the caret lands, and that one Undo takes the acceptance back. The completion timer runs
// on a manual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "../lexer/LexerTestSupport.h"
#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "platform/qt/Timer.h"
#include "syntax/support/LSPTypes.h"

namespace wexo {
namespace {

using Words = std::vector<std::u16string>;

std::string Narrow(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

class EditorCompletion : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  void SetUp() override {
    memo.resize(900, 500);
    test::useTestFont(memo);
    memo.SetProcessShortcuts(true);
    memo.SetAutoCompletionActive(true);
    memo.SetAutoCompletionDelay(500);
    memo.show();
    QApplication::setActiveWindow(&memo);
    memo.setFocus();
    QApplication::processEvents();
  }

  void Load(const char* file, std::u16string_view name, bool multi = false) {
    ASSERT_TRUE(test::InstallShipped(memo, file, name, multi));
  }
  /** The document with "|" at the caret. */
  void Text(std::u16string_view text) {
    std::u16string plain;
    int x = 0, y = 0, row = 0;
    for (const char16_t c : text) {
      if (c == u'|') {
        x = static_cast<int>(plain.size() - (plain.rfind(u'\n') == std::u16string::npos ? 0 : plain.rfind(u'\n') + 1));
        y = row;
        continue;
      }
      if (c == u'\n') ++row;
      plain.push_back(c == u'\n' ? u'\n' : c);
    }
    std::u16string crlf;
    for (const char16_t c : plain) {
      if (c == u'\n') crlf += u"\r\n";
      else crlf.push_back(c);
    }
    memo.SetText(crlf);
    memo.SetTextCursor(x, y, true);
  }
  void Type(const QString& text) { QTest::keyClicks(&memo, text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&memo, key, mods); }
  void Wait() {
    clock.Advance(600);
    QApplication::processEvents();
  }
  [[nodiscard]] bool Showing() { return memo.CompletionShowing(); }
  [[nodiscard]] Words Entries() {
    Words v;
    if (!Showing()) return v;
    TCompletionEngine& engine = memo.Completion().Engine();
    for (const int i : engine.Visible()) v.emplace_back(engine.Collected().View(i));
    return v;
  }
  [[nodiscard]] std::u16string Selected() {
    TAutoCompletionListBox* list = memo.Completion().FormAutoCompletion().list();
    const int row = list->ItemIndex();
    if (row < 0) return {};
    TCompletionEngine& engine = memo.Completion().Engine();
    return std::u16string(engine.Collected().View(engine.Visible()[static_cast<std::size_t>(row)]));
  }
  /** The caret row with "|" at the caret. */
  [[nodiscard]] std::u16string Row() {
    std::u16string row(memo.Lines().GetLineView(memo.CurY()));
    row.insert(static_cast<std::size_t>(std::min<int>(memo.CurX(), static_cast<int>(row.size()))), u"|");
    return row;
  }

  platform::qt::ManualTimerClock clock;
  TQXMemo memo;
};

TEST_F(EditorCompletion, ATriggerOpensTheListAfterTheDelayAndTypingFiltersIt) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"|");
  Type(QStringLiteral("console."));
  EXPECT_FALSE(Showing());
  Wait();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries(), (Words{u"log", u"error", u"warn", u"info", u"table"}));
  EXPECT_EQ(Selected(), u"log");
  Type(QStringLiteral("w"));
  EXPECT_EQ(Entries(), (Words{u"warn"}));
  EXPECT_EQ(Row(), u"console.w|");
  Key(Qt::Key_Return);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"console.warn(|)");
  memo.Undo();
  EXPECT_EQ(Row(), u"console.w|");
  // Typing on at once does not wait for a list: the next key stops the timer.
  Text(u"|");
  Type(QStringLiteral("console.l"));
  Wait();
  EXPECT_FALSE(Showing());
}

TEST_F(EditorCompletion, ListKeysMoveTheSelectionAndAccept) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"Math.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Selected(), u"abs");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Selected(), u"ceil");
  Key(Qt::Key_Up);
  EXPECT_EQ(Selected(), u"floor");
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Selected(), u"PI");
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Selected(), u"abs");
  Key(Qt::Key_End);
  Key(Qt::Key_Up);
  EXPECT_EQ(Selected(), u"random");
  Key(Qt::Key_Tab);
  EXPECT_FALSE(Showing());
  // The caret after the "(" the entry brings.
  EXPECT_EQ(Row(), u"Math.random(|)");
  memo.Undo();
  EXPECT_EQ(Row(), u"Math.|");
}

TEST_F(EditorCompletion, ListKeysReachEveryEntryOfALongList) {
  // More entries than the list lays out at once: the keys at once after the list opened.
  memo.SetWordCompleteActive(true);
  std::u16string text;
  for (int i = 0; i < 1200; ++i) {
    const std::u16string n = QString::number(1000 + i).toStdU16String();
    text += u"w" + n + (i % 10 == 9 ? u"\n" : u" ");
  }
  Text(text + u"w|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries().size(), 1200u);
  EXPECT_EQ(Selected(), u"w1000");
  Key(Qt::Key_End);
  EXPECT_EQ(Selected(), u"w2199");
  // The list shows the entry the key went to.
  QApplication::processEvents();
  TAutoCompletionListBox* list = memo.Completion().FormAutoCompletion().list();
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
  Key(Qt::Key_Home);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Selected(), u"w1013");
  Key(Qt::Key_End);
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"w2199|");
}

TEST_F(EditorCompletion, ALanguageServerSnippetGoesInWithItsFields) {
  Text(u"|");
  TElWideStringList& list = memo.Completion().AutoCompleteList();
  list.Clear();
  auto item = std::make_unique<TLSPCompletionItem>();
  item->slabel = u"for";
  item->insertText = u"for (${1:i} = 0; ${2:n}) {$0}";
  item->insertTextFormat = 2;
  list.AddObject(u"for", item.release());
  memo.ShowCompletion(true);
  ASSERT_TRUE(Showing());
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"for (i| = 0; n) {}");
  EXPECT_EQ(Narrow(memo.GetSelectionText()), "i");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Narrow(memo.GetSelectionText()), "n");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Row(), u"for (i = 0; n) {|}");
  memo.Undo();
  EXPECT_EQ(Row(), u"|");
}

TEST_F(EditorCompletion, ACallersListAndClassMembers) {
  // A list the caller filled is shown as it stands and narrowed by what follows.
  Text(u"x = |");
  TElWideStringList& list = memo.Completion().AutoCompleteList();
  list.Clear();
  list.Add(u"alpha");
  list.Add(u"beta(x)");
  memo.ShowCompletion(true);
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries(), (Words{u"alpha", u"beta(x)"}));
  Type(QStringLiteral("b"));
  EXPECT_EQ(Entries(), (Words{u"beta(x)"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"x = beta(|x)");
  // A member with parameters comes with its brackets and the caret between them.
  const struct {
    const char16_t* before;
    const char16_t* member;
    const char16_t* after;
  } cases[] = {
      {u"obj.|", u"size", u"obj.size|"},
      {u"obj.|", u"resize(int n)", u"obj.resize(|)"},
      {u"obj.|;", u"clear()", u"obj.clear(|);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.member));
    Text(c.before);
    memo.InsertAutoClassMember(c.member);
    EXPECT_EQ(Row(), c.after);
  }
}

TEST_F(EditorCompletion, ClosingCharactersCloseAndSomeAcceptFirst) {
  Load("JavaScript.syx", u"JavaScript");
  struct Case {
    QChar Typed;
    const char16_t* After;
  };
  const Case cases[] = {
      {u'(', u"console.log(|)"},  // accepted; the "(" is the entry's own
      {u';', u"console.log(;|)"}, // accepted, then typed where the entry put the caret
      {u')', u"console.l|"},      // closes, typed nowhere
      {u'.', u"console.l.|"},     // closes and goes to the editor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.After));
    Text(u"|");
    Type(QStringLiteral("console."));
    Wait();
    Type(QStringLiteral("l"));
    ASSERT_TRUE(Showing());
    Type(QString(c.Typed));
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Row(), c.After);
    memo.Completion().HideAutoCompletion();
  }
}

TEST_F(EditorCompletion, EscapeSpaceBackspaceAndLeftCloseTheList) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"|");
  Type(QStringLiteral("console."));
  Wait();
  ASSERT_TRUE(Showing());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"console.|");

  // Space in a list a trigger opened types the space.
  Key(Qt::Key_Backspace);
  Type(QStringLiteral("."));
  Wait();
  ASSERT_TRUE(Showing());
  Key(Qt::Key_Space);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"console. |");

  // In a list Ctrl+Space opened it does not.
  Text(u"console.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  Key(Qt::Key_Space);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"console.|");

  // Backspace over the anchor, and Left past it, close the list; Right refilters.
  Text(u"console.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  Type(QStringLiteral("lo"));
  EXPECT_EQ(Entries(), (Words{u"log"}));
  Key(Qt::Key_Backspace);
  EXPECT_TRUE(Showing());
  Key(Qt::Key_Backspace);
  EXPECT_TRUE(Showing());
  EXPECT_EQ(Entries().size(), 5u);
  Key(Qt::Key_Left);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"console|.");
}

TEST_F(EditorCompletion, AMouseClickAcceptsTheEntryUnderIt) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"x = console.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  TAutoCompletionListBox* list = memo.Completion().FormAutoCompletion().list();
  const QRect second = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"x = console.error(|)");
  EXPECT_TRUE(memo.hasFocus());
  memo.Undo();
  EXPECT_EQ(Row(), u"x = console.|");
}

TEST_F(EditorCompletion, TheListOpensUnderTheCaretOrAboveNearTheBottom) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"console.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  const TAutoForm& form = memo.Completion().FormAutoCompletion();
  const platform::TRect cell = memo.GetCharRect(memo.CurX(), memo.CurY());
  const QPoint caret = memo.viewport()->mapTo(&memo, QPoint(cell.Left, cell.Bottom));
  EXPECT_EQ(form.y(), caret.y() + 1);
  EXPECT_EQ(form.x(), caret.x());
  Key(Qt::Key_Escape);
  // At the bottom of the view it opens above the caret row.
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"//\n";
  text += u"console.|";
  Text(text);
  memo.SetTopLine(std::max(0, memo.CurY() - memo.VisibleRowMax() + 1));
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  const platform::TRect bottom = memo.GetCharRect(memo.CurX(), memo.CurY());
  EXPECT_LT(form.y() + form.height(), memo.viewport()->mapTo(&memo, QPoint(0, bottom.Bottom)).y());
}

TEST_F(EditorCompletion, WordCompletionOffersTheDocumentsWords) {
  Load("JavaScript.syx", u"JavaScript");
  memo.SetWordCompleteActive(true);
  Text(u"const counterValue = 1, countdown = 2;\n|");
  Type(QStringLiteral("cou"));
  Wait();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries(), (Words{u"countdown", u"counterValue"}));
  // Typing goes on through the list; a space ends the word and is typed.
  Type(QStringLiteral("nte"));
  EXPECT_EQ(Entries(), (Words{u"counterValue"}));
  Key(Qt::Key_Space);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Row(), u"counte |");
  // The command lists them on demand, also without word completion while typing.
  memo.SetWordCompleteActive(false);
  Text(u"const counterValue = 1;\nco|");
  memo.acnShowWordComplete();
  ASSERT_TRUE(Showing());
  EXPECT_NE(std::find(Entries().begin(), Entries().end(), u"counterValue"), Entries().end());
}

TEST_F(EditorCompletion, APlainDocumentCompletesItsWords) {
  memo.SetWordCompleteActive(true);
  Text(u"Handelsregister handeln\n|");
  Type(QStringLiteral("ha"));
  Wait();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries(), (Words{u"handeln", u"Handelsregister"}));
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"Handelsregister|");
  // Ctrl+Space asks the same.
  Text(u"Handelsregister handeln\nhandels|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Entries(), (Words{u"Handelsregister"}));
  // Where an earlier list began does not cut the word typed left of it, on any row, whether that
  // list was shown or found nothing.
  const struct {
    const char16_t* first;
    const char16_t* second;
    Words entries;
  } cases[] = {
      {u"Handelsregister handeln\n      handels|", u"Handelsregister handeln\n  ha|", {u"handeln", u"Handelsregister"}},
      {u"Handelsregister handeln\n      handels|", u"Handelsregister handeln\n  ha|\n      handels",
       {u"handeln", u"handels", u"Handelsregister"}},
      {u"Handelsregister handeln\n      qqqqqqqq|", u"Handelsregister handeln\nha|", {u"handeln", u"Handelsregister"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.second));
    Text(c.first);
    Key(Qt::Key_Space, Qt::ControlModifier);
    Key(Qt::Key_Escape);
    Text(c.second);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Entries(), c.entries);
  }
}

TEST_F(EditorCompletion, HtmlTagsAttributesAndTheirValuesFollowEachOther) {
  Load("Html.syx", u"Html", true);
  memo.SetEndTagsAtCompletion(true);
  Text(u"|");
  Type(QStringLiteral("<"));
  Wait();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries().front(), u"a");
  Type(QStringLiteral("a"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"<a>|</a>");
  Text(u"<a|>x</a>");
  Type(QStringLiteral(" "));
  Wait();
  ASSERT_TRUE(Showing());
  Type(QStringLiteral("tar"));
  EXPECT_EQ(Entries(), (Words{u"target"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"<a target=\"|\">x</a>");
  // The values follow after the delay.
  Wait();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries(), (Words{u"_blank", u"_parent", u"_self", u"_top"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"<a target=\"_blank|\">x</a>");
  // A closing tag.
  Text(u"<p>x|");
  Type(QStringLiteral("</"));
  Wait();
  ASSERT_TRUE(Showing());
  Type(QStringLiteral("p"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"<p>x</p>|");
}

TEST_F(EditorCompletion, CssPropertiesAndTheirValues) {
  Load("css.syx", u"css");
  Text(u"a {\n  co|\n}");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Entries().front(), u"color");
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"  color:|");
  Wait();
  ASSERT_TRUE(Showing());
  Type(QStringLiteral("tr"));
  EXPECT_EQ(Entries(), (Words{u"transparent"}));
  Key(Qt::Key_Return);
  EXPECT_EQ(Row(), u"  color:transparent|");
}

TEST_F(EditorCompletion, NothingOpensReadOnlyInCommentsOrWithCompletionOff) {
  Load("JavaScript.syx", u"JavaScript");
  Text(u"// console|");
  Type(QStringLiteral("."));
  Wait();
  EXPECT_FALSE(Showing());
  memo.SetAutoCompletionDelay(-5);
  EXPECT_FALSE(memo.AutoCompletionActive());
  EXPECT_EQ(memo.FAutoCompleteTimer.Interval(), 0);
  Text(u"console|");
  Type(QStringLiteral("."));
  Wait();
  EXPECT_FALSE(Showing());
  memo.SetAutoCompletionActive(true);
  memo.SetReadOnly(true);
  Text(u"console.|");
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(Showing());
}

}  // namespace
}  // namespace wexo
