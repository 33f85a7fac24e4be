// View > Annotation bar: the bar on every editor of the window, its width from the settings at
// the window's pixel density, the setting it writes, and the bar of a document opened while on.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QScreen>

#include <cmath>
#include <string_view>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Dpi.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

class AnnotationBarWindowTest : public test::MainWindowFixture {};

/** Settings text as the program keeps it: UTF-16LE with its byte-order mark. */
QByteArray SettingsBytes(std::u16string_view text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const char16_t c : text) {
    bytes.append(static_cast<char>(c & 0xFF));
    bytes.append(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST_F(AnnotationBarWindowTest, TheActionShowsAndHidesTheBarOfEveryEditor) {
  QFile ini(settingsFolder() + QStringLiteral("/Wexo.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(SettingsBytes(u"[EditorMisc]\r\nAnnotationBarWidth=30\r\n"));
  ini.close();
  form().resize(700, 500);
  form().show();
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  form().emfNewClick();
  ASSERT_EQ(form().GetPageCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(form().GetMemoControl(i)->AnnotationPanel(), nullptr);

  const int dpi = static_cast<int>(std::lround(form().screen()->logicalDotsPerInch()));
  const int width = platform::ScaleByDpi(30, dpi);
  ASSERT_TRUE(form().ActionList()->Execute("ShowAnnotationBarAction"));
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"EditorMisc", u"ShowAnnotationBar", false));
  for (int i = 0; i < 2; ++i) {
    TQXMemo* memo = form().GetMemoControl(i);
    ASSERT_NE(memo->AnnotationPanel(), nullptr) << i;
    EXPECT_TRUE(memo->HasAnnotationPanel()) << i;
    EXPECT_EQ(memo->AnnotationPanel()->width(), width) << i;
    EXPECT_EQ(memo->AnnotationPanelWidth(), width) << i;
    EXPECT_EQ(memo->AnnotationPanel()->parentWidget(), memo->parentWidget()) << i;
  }
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(form().ActionList()->Action("ShowAnnotationBarAction")->isChecked());

  // A document opened while the bar is on gets one too.
  form().emfNewClick();
  ASSERT_EQ(form().GetPageCount(), 3);
  EXPECT_NE(form().GetMemoControl(2)->AnnotationPanel(), nullptr);

  ASSERT_TRUE(form().ActionList()->Execute("ShowAnnotationBarAction"));
  EXPECT_FALSE(app::SettingsIni->ReadBool(u"EditorMisc", u"ShowAnnotationBar", true));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form().GetMemoControl(i)->AnnotationPanel(), nullptr) << i;
    EXPECT_FALSE(form().GetMemoControl(i)->HasAnnotationPanel()) << i;
  }
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(form().ActionList()->Action("ShowAnnotationBarAction")->isChecked());
}

}  // namespace
}  // namespace wexo
