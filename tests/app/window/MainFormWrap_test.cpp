// View > Word wrap: it switches the active document alone, its check follows the editor, it
// writes no setting, and a document in binary mode keeps its wrapped rows.
#include <gtest/gtest.h>

#include <QAction>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

class WordwrapWindowTest : public test::MainWindowFixture {
protected:
  /** Two documents; the second is active. */
  void OpenTwo() {
    form().resize(700, 500);
    form().show();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    form().emfNewClick();
    ASSERT_EQ(form().GetPageCount(), 2);
    ASSERT_NE(form().FMemo, nullptr);
    for (const char* text : {"first line of the active document that is long enough to wrap somewhere", "second"}) {
      form().FMemo->Lines().DoAdd(QString::fromLatin1(text).toStdU16String());
    }
  }
  QAction* WrapAction() { return form().ActionList()->Action("WordwrapModeAction"); }
};

TEST_F(WordwrapWindowTest, TheActionSwitchesTheActiveDocumentOnly) {
  OpenTwo();
  TQXMemo* active = form().FMemo;
  TQXMemo* other = form().GetMemoControl(0) == active ? form().GetMemoControl(1) : form().GetMemoControl(0);
  const bool otherWrap = other->WordWrap();
  ASSERT_NE(WrapAction(), nullptr);
  EXPECT_TRUE(WrapAction()->isCheckable());

  for (const bool expected : {!active->WordWrap(), active->WordWrap()}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(form().ActionList()->Execute("WordwrapModeAction"));
    EXPECT_EQ(active->WordWrap(), expected);
    EXPECT_EQ(WrapAction()->isChecked(), expected);
    EXPECT_EQ(other->WordWrap(), otherWrap);
    EXPECT_FALSE(active->Modified());
    form().ActionList()->UpdateAll();
    EXPECT_EQ(WrapAction()->isChecked(), expected);
    // Word wrap is remembered per file, not in the settings.
    EXPECT_FALSE(app::SettingsIni->ValueExists(u"EditorMisc", u"Wordwrap"));
  }
}

TEST_F(WordwrapWindowTest, BinaryModeKeepsWrappingAndDisablesTheAction) {
  OpenTwo();
  TQXMemo* active = form().FMemo;
  active->SetBinaryMode(true);
  active->SetWordWrap(true);
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(WrapAction()->isEnabled());
  EXPECT_FALSE(form().ActionList()->Execute("WordwrapModeAction"));
  EXPECT_TRUE(active->WordWrap());
  // Run by hand all the same, the editor refuses and the check shows it.
  form().WordwrapModeActionExecute();
  EXPECT_TRUE(active->WordWrap());
  EXPECT_TRUE(WrapAction()->isChecked());

  active->SetBinaryMode(false);
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(WrapAction()->isEnabled());
  EXPECT_TRUE(WrapAction()->isChecked());
}

}  // namespace
}  // namespace wexo
