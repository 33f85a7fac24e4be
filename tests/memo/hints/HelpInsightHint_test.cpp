// The help-insight hint in the editor: the code under the resting mouse (hint lines, a picture's
// name first, the CSS custom data), the selected completion entry beside the list (hint lines, a
// word of the document, an abbreviation's preview, a documented entry) and the hiding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>

#include "../lexer/LexerTestSupport.h"
#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hints/QXMemoHints.h"
#include "platform/qt/Timer.h"
#include "syntax/support/QXBitmap.h"

namespace wexo {
namespace {

using InsightRows = std::vector<std::u16string>;

class HelpInsightHintTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.resize(900, 400);
    test::useTestFont(memo);
    memo.SetProcessShortcuts(true);
    memo.SetEnableCodeHint(true);
    memo.SetEnableImageHint(true);
    memo.SetAutoCompletionActive(true);
    memo.SetAutoCompletionDelay(500);
    memo.show();
    QApplication::setActiveWindow(&memo);
    memo.setFocus();
    QApplication::processEvents();
  }
  void Load(const char* file, std::u16string_view name) { ASSERT_TRUE(test::InstallShipped(memo, file, name)); }
  /** The mouse moves onto the character (column, row) of the text and rests there. */
  void RestOn(int column, int row) {
    const platform::TRect r = memo.GetCharRect(column, row);
    const QPoint at(r.Left + 2, r.Top + memo.CellSize().H / 2);
    Move(at);
    clock.Advance(900);
    QApplication::processEvents();
  }
  void Move(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, memo.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &move);
  }
  [[nodiscard]] bool Shown() {
    TQXHintWindow* hint = memo.Hints().HintFormIfAny();
    return hint != nullptr && hint->isVisible() && hint->Active == 10;
  }
  [[nodiscard]] InsightRows Rows() { return Shown() ? memo.Hints().HintFormIfAny()->list : InsightRows{}; }
  void Wait() {
    clock.Advance(600);
    QApplication::processEvents();
  }

  platform::qt::ManualTimerClock clock;
  TQXMemo memo;
};

TEST_F(HelpInsightHintTest, TheRestingMouseShowsTheHintLinesOfTheCodeUnderIt) {
  Load("Python.syx", u"Python");
  memo.SetText(u"n = len(x)\r\nm = lent(x)\r\nf = open('pics/a.png')");
  RestOn(5, 0);  // on "len"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows(), (InsightRows{u"The number of items of a container.", u"len(s)"}));
  TQXHintWindow& hint = *memo.Hints().HintFormIfAny();
  EXPECT_FALSE(hint.TextHint) << "category 1: the code layout";
  EXPECT_EQ(hint.HeaderNr, 1);
  EXPECT_GT(hint.y(), memo.GetCharRect(5, 0).Top) << "off the top: below the row";
  EXPECT_LE(hint.x() + hint.width(), memo.viewport()->width());
  if (const char* folder = std::getenv("WEXO_HINT_SHOTS")) memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/insight_mouse.png"));
  // A move of more than two pixels hides it; a word without a hint line shows nothing.
  Move(QPoint(hint.x() + 300, 200));
  EXPECT_FALSE(Shown());
  RestOn(5, 1);  // "lent": the whole name must match
  EXPECT_FALSE(Shown());
  // A picture's name is the image hint's: no code hint for it, even unreadable.
  RestOn(15, 2);
  EXPECT_FALSE(Shown());
  RestOn(5, 2);  // "open"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows().front(), u"Opens a file and returns a file object.");
  // A row of more than 64 K characters is not looked into.
  memo.SetText(u"n = len(x) # " + std::u16string(70000, u'x'));
  Move(QPoint(1, 300));
  RestOn(5, 0);
  EXPECT_FALSE(Shown());
  memo.SetText(u"n = len(x)");
  Move(QPoint(1, 300));
  RestOn(5, 0);
  EXPECT_TRUE(Shown());
  // Without the code hint only pictures are looked for.
  memo.SetEnableCodeHint(false);
  Move(QPoint(1, 300));
  RestOn(5, 0);
  EXPECT_FALSE(Shown());
}

TEST_F(HelpInsightHintTest, StyleSheetsShowTheirCustomData) {
  Load("css.syx", u"css");
  memo.SetText(u"a {\r\n  color: red;\r\n  margin: calc(1px);\r\n}");
  RestOn(4, 1);  // on "color"
  ASSERT_TRUE(Shown());
  // The texts as the custom-data file holds them (python3 -c "json.load(...)['properties']").
  EXPECT_EQ(Rows(), (InsightRows{u"color", u"The colour of the text and its decorations.", u"", u"color: <color>"}));
  EXPECT_TRUE(memo.Hints().HintFormIfAny()->TextHint);
  if (const char* folder = std::getenv("WEXO_HINT_SHOTS")) memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/insight_css.png"));
  // A value the data does not describe: the property's own text.
  Move(QPoint(1, 300));
  RestOn(10, 1);  // on "red"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows().front(), u"color");
  // A function of the hint lines.
  Move(QPoint(1, 300));
  RestOn(12, 2);  // on "calc"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows(), (InsightRows{u"Computes a length, number or percentage from an expression.", u"calc(expression)"}));
  EXPECT_FALSE(memo.Hints().HintFormIfAny()->TextHint) << "a category-1 line: the code layout";
}

TEST_F(HelpInsightHintTest, HtmlTagsAndAttributesShowTheirCustomData) {
  Load("Html.syx", u"Html");
  memo.SetText(u"<p>See <a href=\"x.html\">this</a> page</p>");
  // The texts as the custom-data file holds them (python3: json.load(...)['tags']).
  RestOn(11, 0);  // on "href"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows(), (InsightRows{u"href", u"The URL of the linked resource."}));
  Move(QPoint(1, 300));
  RestOn(8, 0);  // on the tag name "a"
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows(), (InsightRows{u"<a>", u"A hyperlink, or a placeholder for one."}));
  Move(QPoint(1, 300));
  RestOn(25, 0);  // "this": between tags, no hint
  EXPECT_FALSE(Shown());
}

TEST_F(HelpInsightHintTest, TheSelectedEntryIsExplainedBesideTheList) {
  Load("JavaScript.syx", u"JavaScript");
  memo.SetText(u"");
  QTest::keyClicks(&memo, QStringLiteral("console."));
  Wait();
  ASSERT_TRUE(memo.CompletionShowing());
  memo.Completion().CompletionHintTimerTick();  // "log" is selected
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Rows(), (InsightRows{u"Writes the values to the console.", u"console.log(", u"  ...data)"}))
      << "the token's object before the entry; an entry's signature is always split";
  TQXHintWindow& hint = *memo.Hints().HintFormIfAny();
  const QRect popup = memo.Completion().FormAutoCompletion().geometry();
  EXPECT_EQ(memo.viewport()->mapTo(&memo, hint.pos()), popup.topRight() + QPoint(1, 0)) << "beside the list";
  if (const char* folder = std::getenv("WEXO_HINT_SHOTS")) memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/insight_entry.png"));
  // An entry without a hint line shows itself.
  QTest::keyClick(&memo, Qt::Key_Down);
  memo.Completion().CompletionHintTimerTick();
  EXPECT_EQ(Rows(), InsightRows{u"error"});
  // Closing the list closes the hint.
  QTest::keyClick(&memo, Qt::Key_Escape);
  EXPECT_FALSE(memo.CompletionShowing());
  EXPECT_FALSE(Shown());
}

TEST_F(HelpInsightHintTest, WordsAbbreviationsAndDocumentedEntries) {
  Load("JavaScript.syx", u"JavaScript");
  memo.SetWordCompleteActive(true);
  memo.OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key, std::u16string& value) {
    if (section == u"Misc" && key == u"477") value = u"Wort im Dokument";
  };
  memo.SetText(u"const counterValue = 1;\r\n");
  memo.SetTextCursor(0, 1, true);
  QTest::keyClicks(&memo, QStringLiteral("cou"));
  Wait();
  ASSERT_TRUE(memo.CompletionShowing());
  memo.Completion().CompletionHintTimerTick();
  EXPECT_EQ(Rows(), (InsightRows{u"counterValue", u"Wort im Dokument"}));
  EXPECT_TRUE(memo.Hints().HintFormIfAny()->TextHint);
  QTest::keyClick(&memo, Qt::Key_Escape);

  // An abbreviation: the host's preview, with the selection when there is one.
  std::vector<std::u16string> asked;
  memo.OnExpandAbbreviation = [&](TQXCustomMemo*, const std::u16string& abbrev, std::u16string& value, std::u16string& title,
                                  bool bSnippet, bool&) {
    asked.push_back(abbrev + u"|" + value + (bSnippet ? u"|snippet" : u""));
    title = u"List";
    value = u"<ul>\r\n  <li></li>\r\n</ul>";
  };
  memo.SetText(u"pick me");
  memo.SelectAll(true);
  memo.Hints().ShowHelpInsightHint(u"ul>li", true, false, nullptr);
  EXPECT_EQ(asked, std::vector<std::u16string>{u"ul>li|1|snippet"});
  EXPECT_EQ(Rows(), (InsightRows{u"List", u"<ul>", u"  <li></li>", u"</ul>", u"", u"Press Shift+Enter to expand"}));

  // A documented entry: the host may resolve it first; the detail's markers cut lines.
  TLSPCompletionItem item;
  item.detail = u"ab\\ncd";
  item.documentation.value = u"Documentation";
  int resolved = 0;
  memo.OnMemoCompletionResolveLSP = [&](TQXCustomMemo*, const TLSPCompletionItem&) { ++resolved; };
  memo.Hints().ShowHelpInsightHint(u"name", false, false, &item);
  EXPECT_EQ(resolved, 0) << "it has a detail already";
  EXPECT_EQ(Rows(), (InsightRows{u"name", u"ab", u"cd", u"", u"Documentation"}));
  TLSPCompletionItem bare;
  memo.Hints().ShowHelpInsightHint(u"bare", false, false, &bare);
  EXPECT_EQ(resolved, 1);
  // An editor entry with a detail counts as documented too.
  TQXBitmap entry;
  entry.detail = u"From the user menu";
  memo.Hints().ShowHelpInsightHint(u"menu", false, false, &entry);
  EXPECT_EQ(Rows(), (InsightRows{u"menu", u"From the user menu", u"", u""}));
}

TEST_F(HelpInsightHintTest, ADefinitionWithoutHintLinesExplainsNoEntry) {
  Load("YAML.syx", u"YAML");
  memo.SetText(u"key: value");
  memo.Hints().ShowHelpInsightHint(u"key", false, true, nullptr);
  EXPECT_FALSE(Shown());
  memo.Hints().ShowHelpInsightHint(u"key", true, false, nullptr);
  EXPECT_FALSE(Shown());
  RestOn(1, 0);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace wexo
