// Completion in the program: keys pressed on the main window (its shortcuts compete for them),
// the shipped highlighters and the first-start settings. The list opens on a trigger after the
// delay, its keys work although the window binds Home, End and Del, accepting is one undo step,
// the menu commands open it, and Word Completion follows its setting.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/qt/Timer.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

const QString kShipped = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");

class MainWindowCompletionTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    for (const QString& folder : {QStringLiteral("Syntax"), QStringLiteral("Language")}) {
      copyShippedFolder(folder);
      if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(QFile::copy(kShipped + QStringLiteral("/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
  }

  TQXMemo* open(const QString& name, const QByteArray& bytes) {
    form().show();
    if (!form().OpenDocument(write(name, bytes), platform::kCodePageAutoDetect, false, false, false, false, {}, false))
      return nullptr;
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    QApplication::setActiveWindow(&form());
    memo->setFocus();
    QApplication::processEvents();
    return memo;
  }
  void keys(const char* text) {
    for (const char* c = text; *c != 0; ++c) QTest::keyClick(form().windowHandle(), *c);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(form().windowHandle(), k, mods); }
  void wait() {
    clock.Advance(600);
    QApplication::processEvents();
  }
  static std::u16string row(TQXMemo& memo) {
    std::u16string r(memo.Lines().GetLineView(memo.CurY()));
    r.insert(static_cast<std::size_t>(std::min<int>(memo.CurX(), static_cast<int>(r.size()))), u"|");
    return r;
  }
  static std::u16string selected(TQXMemo& memo) {
    TAutoCompletionListBox* list = memo.Completion().FormAutoCompletion().list();
    TCompletionEngine& engine = memo.Completion().Engine();
    const int i = list->ItemIndex();
    return i < 0 ? std::u16string() : std::u16string(engine.Collected().View(engine.Visible()[static_cast<std::size_t>(i)]));
  }

  platform::qt::ManualTimerClock clock;  // made before the editors: their timers wait for it
};

TEST_F(MainWindowCompletionTest, KeysThroughTheWindowOpenFilterMoveAndAccept) {
  TQXMemo* memo = open(QStringLiteral("app.js"), "let x = 1;\n");
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->HasSyntax());
  key(Qt::Key_End, Qt::ControlModifier);
  keys("console.");
  wait();
  ASSERT_TRUE(memo->CompletionShowing());
  // The highlighter asks for its entries sorted (the definitions' default).
  EXPECT_EQ(selected(*memo), u"error");
  // Home, End and Del are the window's shortcuts; while the list is open they are its keys.
  key(Qt::Key_End);
  EXPECT_EQ(selected(*memo), u"warn");
  key(Qt::Key_Home);
  EXPECT_EQ(selected(*memo), u"error");
  key(Qt::Key_Down);
  EXPECT_EQ(selected(*memo), u"info");
  key(Qt::Key_Return);
  EXPECT_FALSE(memo->CompletionShowing());
  EXPECT_EQ(row(*memo), u"console.info(|)");
  // One Undo through the window's Edit > Undo takes the acceptance back.
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(row(*memo), u"console.|");
  // Escape closes the list, and the find panel's Escape is not reached meanwhile.
  key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(memo->CompletionShowing());
  key(Qt::Key_Escape);
  EXPECT_FALSE(memo->CompletionShowing());
  EXPECT_EQ(row(*memo), u"console.|");
  EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(MainWindowCompletionTest, TheMenuCommandsAndTheWordCompletionSetting) {
  TQXMemo* memo = open(QStringLiteral("page.py"), "counter_value = 1\ncount_down = 2\n");
  ASSERT_NE(memo, nullptr);
  key(Qt::Key_End, Qt::ControlModifier);
  keys("cou");
  wait();
  // Word completion is off by default: typing a word opens nothing.
  EXPECT_FALSE(memo->CompletionShowing());
  ASSERT_TRUE(form().ActionList()->Execute("WordCompleteAction"));
  ASSERT_TRUE(memo->CompletionShowing());
  std::vector<std::u16string> entries;
  for (const int i : memo->Completion().Engine().Visible())
    entries.emplace_back(memo->Completion().Engine().Collected().View(i));
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"count_down", u"counter_value"}));
  key(Qt::Key_Tab);
  EXPECT_EQ(row(*memo), u"count_down|");
  // The completion list command: the user menu at the caret.
  key(Qt::Key_Return);
  ASSERT_TRUE(form().ActionList()->Execute("AutoCompleteAction"));
  EXPECT_TRUE(memo->CompletionShowing());
  key(Qt::Key_Escape);
  // With the setting on, a word typed opens the list after the delay.
  SettingsIni->WriteBool(u"EditorMisc", u"WordCompletion", true);
  form().ApplyEditorOptions(memo);
  keys("counter_v");
  wait();
  ASSERT_TRUE(memo->CompletionShowing());
  key(Qt::Key_Return);
  EXPECT_EQ(row(*memo), u"counter_value|");
}

TEST_F(MainWindowCompletionTest, TheActionsAreEnabledWhereTheyWork) {
  TQXMemo* memo = open(QStringLiteral("notes.txt"), "text\n");
  ASSERT_NE(memo, nullptr);
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(form().ActionList()->Action("AutoCompleteAction")->isEnabled());
  EXPECT_TRUE(form().ActionList()->Action("WordCompleteAction")->isEnabled());
  const QMenu* edit = form().MainMenus()->Menu("emEdit");
  ASSERT_NE(edit, nullptr);
  QStringList captions;
  for (const QAction* a : edit->actions()) captions << a->text();
  EXPECT_TRUE(captions.contains(QStringLiteral("Completion List\tCtrl+Space"))) << captions.join(u'|').toStdString();
  memo->SetHexView(true);
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(form().ActionList()->Action("WordCompleteAction")->isEnabled());
  memo->SetHexView(false);
}

}  // namespace
