// The main window's spelling and links: the language menu lists "(None)" and every dictionary of
// the settings' Spell folder and the system's, each name once; choosing one marks the documents'
// misspellings, "(None)" takes them away; a dictionary that cannot be loaded says so and leaves
// the one before in use; the context menu's suggestion replaces the word as one undo step; an
// added word is written to the user's list and kept, with the language, across a restart; links
// open through the desktop, web and mail at once and other schemes only after a question.
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/spelling/NHunspell.h"
#include "platform/qt/DesktopOpener.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class RecordingOpener final : public platform::qt::TDesktopOpener {
public:
  bool Open(const QUrl& url) override {
    Opened.append(url.toString());
    return true;
  }
  QStringList Opened;
};

class SpellingWindowTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The fixture dictionary in the settings' Spell folder, an upper-case twin of it elsewhere.
    const QString fixtures = QStringLiteral(WEXO_TEST_DATA_DIR "/spelling/");
    for (const char* ext : {".aff", ".dic"}) {
      QDir().mkpath(settingsFolder() + QStringLiteral("/Spell"));
      QFile::copy(fixtures + "latin1" + ext, settingsFolder() + "/Spell/latin1" + ext);
      QDir().mkpath(file(QStringLiteral("system")));
      QFile::copy(fixtures + "latin1" + ext, file(QStringLiteral("system/LATIN1")) + ext);
      QFile::copy(fixtures + "latin1" + ext, file(QStringLiteral("system/other")) + ext);
    }
    QFile broken(file(QStringLiteral("system/broken.aff")));
    broken.open(QIODevice::WriteOnly);
    broken.write("SET UTF-8\n");
    platform::qt::SetDesktopOpener(&FOpener);
  }
  void TearDown() override {
    platform::qt::SetDesktopOpener(nullptr);
    MainWindowFixture::TearDown();
  }
  QMenu* LanguageMenu() { return form().MainMenus()->Menu("emiSpellers"); }
  QStringList LanguageItems() {
    QStringList items;
    for (QAction* item : LanguageMenu()->actions()) items.append((item->isChecked() ? "*" : "") + item->text());
    return items;
  }
  void Choose(const QString& caption) {
    for (QAction* item : LanguageMenu()->actions())
      if (item->text() == caption) item->trigger();
  }
  TQXMemo& OpenText(const QString& name, const QByteArray& text) {
    const QString path = write(name, text);
    EXPECT_TRUE(form().OpenDocument(path, 65001, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    memo->resize(600, 300);
    return *memo;
  }
  static std::vector<std::u16string> Marked(TQXMemo& memo, int row) {
    std::vector<std::u16string> words;
    const std::u16string text = memo.Lines().GetLineString(row);
    const std::lock_guard lock(memo.Lines().Lock());
    for (const TSpellRec& mark : memo.Lines().GetLineAttribute(row).SpellList)
      words.push_back(text.substr(static_cast<std::size_t>(mark.nx - 1), static_cast<std::size_t>(mark.nl)));
    return words;
  }
  RecordingOpener FOpener;
};

TEST_F(SpellingWindowTest, TheLanguageMenuMarksAndUnmarksTheDocuments) {
  form().SetDictionaryFolders({file(QStringLiteral("system"))});
  form().FillSpellersMenu();
  EXPECT_EQ(LanguageItems(), (QStringList{"*(None)", "latin1", "broken", "other"})) << "LATIN1 is latin1 again";
  TQXMemo& memo = OpenText(QStringLiteral("a.txt"), "hello wrold\ncaf\xC3\xA9 cafe\n");
  Choose(QStringLiteral("latin1"));
  EXPECT_EQ(form().SpellLanguage(), QStringLiteral("latin1"));
  EXPECT_EQ(LanguageItems()[1], QStringLiteral("*latin1"));
  EXPECT_EQ(Marked(memo, 0), std::vector<std::u16string>{u"wrold"});
  EXPECT_EQ(Marked(memo, 1), std::vector<std::u16string>{u"cafe"});
  EXPECT_EQ(memo.SpellLanguage(), u"latin1");
  Choose(QStringLiteral("(None)"));
  EXPECT_TRUE(Marked(memo, 0).empty());
  EXPECT_FALSE(form().Speller()->Loaded());
  // A dictionary that cannot be loaded: the message, and the one before stays.
  Choose(QStringLiteral("latin1"));
  FPrompts.clear();
  Choose(QStringLiteral("broken"));
  ASSERT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(FPrompts[0].startsWith(QStringLiteral("The spell checker could not be selected.\r\n"))) << FPrompts[0].toStdString();
  EXPECT_EQ(form().SpellLanguage(), QStringLiteral("latin1"));
  EXPECT_EQ(LanguageItems()[1], QStringLiteral("*latin1"));
  EXPECT_TRUE(form().Speller()->Loaded());
  EXPECT_EQ(Marked(memo, 0), std::vector<std::u16string>{u"wrold"});
}

TEST_F(SpellingWindowTest, SuggestionsAndAddedWordsLastAcrossARestart) {
  form().SetDictionaryFolders({});
  form().FillSpellersMenu();
  Choose(QStringLiteral("latin1"));
  TQXMemo& memo = OpenText(QStringLiteral("b.txt"), "hello wrold wexo\n");
  ASSERT_EQ(Marked(memo, 0), (std::vector<std::u16string>{u"wrold", u"wexo"}));
  // The suggestion for the word at the caret replaces it, one undo step.
  memo.SetTextCursor(8, 0, true);
  TMainMenus& menus = *form().MainMenus();
  menus.PopupOpening();
  QAction* first = menus.PopupMenu()->actions().front();
  ASSERT_EQ(first->data().toInt(), TMainMenus::kSuggestionTag);
  EXPECT_EQ(first->text(), QStringLiteral("world"));
  first->trigger();
  EXPECT_EQ(memo.Lines().GetLineString(0), u"hello world wexo");
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineString(0), u"hello wrold wexo");
  // The edited row is checked again by the editor's worker.
  form().show();
  EXPECT_TRUE(test::serveUntil([&] { return Marked(memo, 0).size() == 2; }, std::chrono::seconds(30)));
  // "Add word" for "wexo": written to the user's list; its mark goes.
  memo.SetTextCursor(13, 0, true);
  menus.PopupOpening();
  memo.SetTextCursor(8, 0, true);  // the caret moves on; the opening's word is added
  menus.Item("popAddSpellWord")->trigger();
  EXPECT_EQ(Marked(memo, 0), std::vector<std::u16string>{u"wrold"});
  QFile list(settingsFolder() + QStringLiteral("/Spell/latin1.user"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  EXPECT_EQ(list.readAll(), QByteArray("\xEF\xBB\xBF" "wexo\n"));
  list.close();
  // The restart keeps the language and the word.
  ASSERT_TRUE(form().close());
  FForm.reset();
  form();
  EXPECT_EQ(form().SpellLanguage(), QStringLiteral("latin1"));
  EXPECT_TRUE(form().Speller()->Spell(u"wexo"));
}

TEST_F(SpellingWindowTest, LinksOpenThroughTheDesktopOtherSchemesAfterAQuestion) {
  form();
  const struct {
    QString link;
    bool asked;
  } cases[] = {
      {QStringLiteral("http://example.org/a"), false},  {QStringLiteral("https://example.org/b"), false},
      {QStringLiteral("mailto:me@example.org"), false}, {QStringLiteral("ftp://example.org/c"), true},
      {QStringLiteral("file:///usr/bin/xterm"), true},   {QStringLiteral("javascript:alert(1)"), true},
      {QStringLiteral("custom-app:run?x=1"), true},
  };
  for (const int answer : {mrNo, mrYes}) {
    FAnswer = answer;
    for (const auto& c : cases) {
      FOpener.Opened.clear();
      FPrompts.clear();
      form().OpenDocumentLink(c.link);
      EXPECT_EQ(FPrompts.size(), c.asked ? 1 : 0) << c.link.toStdString();
      if (c.asked) {
        EXPECT_TRUE(FPrompts[0].contains(QUrl(c.link).scheme() + ":")) << "the question names the scheme";
      }
      const bool opened = !c.asked || answer == mrYes;
      EXPECT_EQ(FOpener.Opened, opened ? QStringList{c.link} : QStringList{}) << c.link.toStdString();
    }
  }
}

TEST_F(SpellingWindowTest, CtrlClickOnAnAddressInADocument) {
  TQXMemo& memo = OpenText(QStringLiteral("links.txt"), "go http://example.org/a or file:///etc/passwd now\n");
  memo.SetAllowURLClick(true);
  form().show();
  ASSERT_TRUE(test::serveUntil([&] { return memo.isVisible(); }));
  const auto click = [&](int col, Qt::KeyboardModifiers mods) {
    const platform::TRect r = memo.EditorRect(true, -1);
    const QPoint p(r.Left + col * memo.CellSize().W + 1, r.Top + memo.CellSize().H / 2);
    QWidget* view = memo.viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mods);
      QApplication::sendEvent(view, &event);
    }
  };
  click(8, Qt::ControlModifier);
  EXPECT_EQ(FOpener.Opened, QStringList{QStringLiteral("http://example.org/a")}) << "a web address opens at once";
  EXPECT_TRUE(FPrompts.isEmpty());
  FOpener.Opened.clear();
  FAnswer = mrNo;
  click(30, Qt::ControlModifier);
  ASSERT_EQ(FPrompts.size(), 1) << "a file address is asked about";
  EXPECT_TRUE(FPrompts[0].contains(QStringLiteral("\"file:\""))) << FPrompts[0].toStdString();
  EXPECT_TRUE(FOpener.Opened.isEmpty()) << "declined";
  click(8, Qt::NoModifier);
  EXPECT_TRUE(FOpener.Opened.isEmpty()) << "a click without Ctrl opens nothing";
}

}  // namespace
