// The replace prompt in a real window: its texts, its buttons on the active document (Find Next,
// Replace, Replace All, Once, Close), a read-only document that stops it from going on, and its
// place kept relative to the main window.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "app/program/Main.h"
#include "app/search/prompt/ReplaceToolForm.h"
#include "app/settings/LanguageFiles.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

class ReplacePromptTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::filesystem::path shipped =
        std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().resize(700, 500);
    form().move(100, 50);
    form().show();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }

  TQXMemo& memo() { return *form().GetMemoControl(-1); }
  /** The prompt after a hit of a new search was selected, as the dialog opens it. */
  search::TReplaceToolForm& open(const QString& find, const QString& replace) {
    form().FFindText = find;
    form().FReplaceText = replace;
    form().FFindNew = true;
    EXPECT_TRUE(form().FindNext(false, find));
    form().ShowReplaceToolWindow();
    EXPECT_TRUE(form().FReplaceToolWindow != nullptr);
    return *static_cast<search::TReplaceToolForm*>(form().FReplaceToolWindow.data());
  }
  bool promptGone() {
    return test::serveUntil([this] { return form().FReplaceToolWindow == nullptr; });
  }
  std::string selection() {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo().OrderedSelection(sx, sy, ex, ey);
    return std::to_string(sx) + "," + std::to_string(sy) + "-" + std::to_string(ex) + "," + std::to_string(ey);
  }
};

TEST_F(ReplacePromptTest, ButtonsStepReplaceAndCloseOnTheActiveDocument) {
  memo().SetText(u"red red\r\nred red");
  search::TReplaceToolForm& prompt = open(QStringLiteral("red"), QStringLiteral("blue"));
  EXPECT_EQ(prompt.windowTitle(), app::LangString(u"Buttons", u"158"));
  EXPECT_EQ(prompt.btnFindNext->text(), app::LangString(u"Buttons", u"157"));
  EXPECT_EQ(prompt.btnReplaceAll->text(), app::LangString(u"Buttons", u"159"));
  EXPECT_EQ(prompt.btnOnce->text(), app::LangString(u"Buttons", u"160"));
  EXPECT_EQ(prompt.btnClose->text(), app::LangString(u"Buttons", u"108"));
  EXPECT_FALSE(prompt.btnFindNext->text().isEmpty());
  // A second show keeps the one prompt.
  form().ShowReplaceToolWindow();
  EXPECT_EQ(form().FReplaceToolWindow.data(), &prompt);

  EXPECT_EQ(selection(), "0,0-3,0");
  prompt.btnFindNext->click();
  EXPECT_EQ(selection(), "4,0-7,0");
  prompt.btnReplace->click();
  EXPECT_EQ(memo().GetText(), u"red blue\r\nred red");
  EXPECT_EQ(selection(), "0,1-3,1");
  prompt.btnOnce->click();
  EXPECT_EQ(memo().GetText(), u"red blue\r\nblue red");
  ASSERT_TRUE(promptGone());
  EXPECT_EQ(selection(), "4,1-4,1");  // Once does not look for the next hit
  EXPECT_TRUE(FPrompts.isEmpty());
}

TEST_F(ReplacePromptTest, ReplaceAllReplacesFromTheCaretAndCloses) {
  memo().SetText(u"a x a x a");
  search::TReplaceToolForm& prompt = open(QStringLiteral("a"), QStringLiteral("b"));
  prompt.btnFindNext->click();
  prompt.btnReplaceAll->click();
  ASSERT_TRUE(promptGone());
  ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
  ASSERT_TRUE(test::serveUntil([this] { return memo().GetText() != u"a x a x a"; }));
  EXPECT_EQ(memo().GetText().substr(0, 2), u"a ");  // before the caret: kept
  EXPECT_EQ(memo().GetText().back(), u'b');
}

TEST_F(ReplacePromptTest, AReadOnlyDocumentStopsThePromptFromGoingOn) {
  memo().SetText(u"cat cat");
  search::TReplaceToolForm& prompt = open(QStringLiteral("cat"), QStringLiteral("dog"));
  memo().SetReadOnly(true);
  prompt.btnReplace->click();
  EXPECT_EQ(memo().GetText(), u"cat cat");
  EXPECT_EQ(selection(), "0,0-3,0");  // no step to the next hit
  EXPECT_EQ(form().FReplaceResultString, app::LangString(u"FindReplace", u"904"));
  prompt.btnOnce->click();
  EXPECT_EQ(memo().GetText(), u"cat cat");
  EXPECT_TRUE(form().FReplaceToolWindow != nullptr);  // still open: nothing was replaced
  memo().SetReadOnly(false);
  prompt.btnClose->click();
  EXPECT_TRUE(promptGone());
}

TEST_F(ReplacePromptTest, ThePromptReopensWhereItWasLeftRelativeToTheMainWindow) {
  memo().SetText(u"one one");
  search::TReplaceToolForm& first = open(QStringLiteral("one"), QStringLiteral("two"));
  EXPECT_EQ(first.pos() - form().pos(), QPoint(search::TReplaceToolForm::kDefaultLeft, search::TReplaceToolForm::kDefaultTop));
  first.move(form().pos() + QPoint(30, 200));
  first.close();
  ASSERT_TRUE(promptGone());
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"Windows", u"ReplaceToolLeft", 0), 30);
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"Windows", u"ReplaceToolTop", 0), 200);

  // The main window moves; the prompt keeps its place beside it.
  form().move(form().pos() + QPoint(40, 20));
  ASSERT_TRUE(test::serveUntil([] { return true; }));
  form().ShowReplaceToolWindow();
  ASSERT_TRUE(form().FReplaceToolWindow != nullptr);
  EXPECT_EQ(form().FReplaceToolWindow->pos() - form().pos(), QPoint(30, 200));
  form().FReplaceToolWindow->close();
  EXPECT_TRUE(promptGone());
}

}  // namespace
}  // namespace wexo
