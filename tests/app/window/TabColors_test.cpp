// The user's tab colour rules on the window's tab row: a tab of a ruled file painted in its
// rule's gradient with its caption and state marker on top, the active tab in the active
// colours unless its rule overrides them, nothing when the rules are off, and changed rules
// reaching the open tabs when the options are applied.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "../MainWindowFixture.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/window/TabBar.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::SettingsIni;
using platform::qt::RGB;

class TabColorsTest : public test::MainWindowFixture {
protected:
  void TearDown() override {
    if (SettingsIni != nullptr) SettingsIni->EraseSection(u"TabColors");
    MainWindowFixture::TearDown();
  }
  /** a.pas, b.txt and c.pas open in a shown window; c.pas is active. */
  void openThree() {
    form().resize(700, 400);
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
    for (const char* name : {"a.pas", "b.txt", "c.pas"}) {
      ASSERT_NE(openDocument(QString::fromLatin1(name), QByteArray("begin end.\n")), nullptr) << name;
    }
    QApplication::processEvents();
  }
  void setRules(bool enabled, bool overrideActive) {
    SettingsIni->WriteBool(u"TabColors", u"Enabled", enabled);
    SettingsIni->WriteString(u"TabColors", u"0", u".PAS;.dpr;");
    SettingsIni->WriteInteger(u"TabColors", u"clTop0", RGB(255, 0, 0));
    SettingsIni->WriteInteger(u"TabColors", u"clBottom0", RGB(0, 255, 0));
    SettingsIni->WriteBool(u"TabColors", u"OverrideActive0", overrideActive);
    form().SetCustomize(false, false, false);
  }
  app::TDocumentTabBar* tabRow() { return static_cast<app::TPageControl*>(form().PageControl1)->DocumentTabBar(); }
  QImage grabRow() {
    tabRow()->repaint();
    return tabRow()->grab().toImage();
  }
  /** The colour near the top (or the bottom) of a tab, left of its caption. */
  QColor tabEdge(const QImage& image, int index, bool top) {
    const QRect r = tabRow()->tabRect(index);
    return image.pixelColor(r.left() + 3, top ? r.top() + 3 : r.bottom() - 3);
  }
};

bool reddish(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 60; }
bool greenish(const QColor& c) { return c.green() > 200 && c.red() < 80 && c.blue() < 60; }

TEST_F(TabColorsTest, RuledTabsShowTheirGradientAndTheActiveTabItsActiveColours) {
  openThree();
  ASSERT_EQ(form().PageControl1->currentIndex(), 2);
  const QImage plain = grabRow();
  EXPECT_FALSE(reddish(tabEdge(plain, 0, true)));

  // Rules switched on by applying the options: the open .pas tab takes its rule's gradient.
  setRules(true, false);
  const QImage ruled = grabRow();
  EXPECT_TRUE(reddish(tabEdge(ruled, 0, true))) << tabEdge(ruled, 0, true).name().toStdString();
  EXPECT_TRUE(greenish(tabEdge(ruled, 0, false))) << tabEdge(ruled, 0, false).name().toStdString();
  // Its caption is drawn over the fill: the middle row is not one colour.
  const QRect first = tabRow()->tabRect(0);
  const QColor fill = ruled.pixelColor(first.left() + 3, first.center().y());
  int captionEnd = first.right() - 3;
  for (const auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
    if (const QWidget* button = tabRow()->tabButton(0, side)) captionEnd = std::min(captionEnd, button->geometry().left() - 1);
  }
  int caption = 0;
  for (int x = first.left() + 3; x < captionEnd; ++x) caption += ruled.pixelColor(x, first.center().y()) != fill;
  EXPECT_GT(caption, 0);
  // The state marker of a modified document shows over the fill.
  form().GetMemoControl(0)->InsertSelection(u"x", false, false, false, false, false, true);
  form().RefreshDocumentStates();
  const QImage marked = grabRow();
  int yellow = 0;
  for (int y = first.top(); y <= first.bottom(); ++y) {
    for (int x = first.left(); x <= first.right(); ++x) yellow += marked.pixelColor(x, y) == QColor(255, 255, 0);
  }
  EXPECT_GT(yellow, 4);
  // The .txt tab has no rule and the active .pas tab keeps the active colours.
  EXPECT_EQ(tabEdge(ruled, 1, true), tabEdge(plain, 1, true));
  EXPECT_EQ(tabEdge(ruled, 2, true), tabEdge(plain, 2, true));
  EXPECT_EQ(tabEdge(ruled, 2, false), tabEdge(plain, 2, false));

  // Another tab becomes active: the one left takes its rule's colours, the new one loses them.
  form().PageControl1->setCurrentIndex(0);
  QApplication::processEvents();
  const QImage switched = grabRow();
  EXPECT_TRUE(reddish(tabEdge(switched, 2, true)));
  EXPECT_FALSE(reddish(tabEdge(switched, 0, true)));

  // A rule that overrides the active colours keeps them on the active tab too.
  setRules(true, true);
  EXPECT_TRUE(reddish(tabEdge(grabRow(), 0, true)));

  // Rules switched off: the style's look again.
  setRules(false, true);
  form().PageControl1->setCurrentIndex(2);
  QApplication::processEvents();
  const QImage off = grabRow();
  for (int index = 0; index < 3; ++index) EXPECT_EQ(tabEdge(off, index, true), tabEdge(plain, index, true)) << index;
}

TEST_F(TabColorsTest, GetTabColorsAnswersTheInactiveColourWhenTheRulesAreOff) {
  openThree();
  setRules(false, false);
  const QString path = QStringLiteral("/w/unit.pas");
  const app::TTabColors off = form().GetTabColors(QStringLiteral(".pas"), path);
  EXPECT_FALSE(off.Ruled);
  EXPECT_EQ(off.Top, form().FInactiveTabColor);
  EXPECT_EQ(off.Bottom, form().FInactiveTabColor);
  setRules(true, false);
  const app::TTabColors on = form().GetTabColors(QStringLiteral(".pas"), path);
  EXPECT_TRUE(on.Ruled);
  EXPECT_EQ(on.Top, RGB(255, 0, 0));
  // A missing colour of the rule is the inactive colour.
  SettingsIni->DeleteKey(u"TabColors", u"clBottom0");
  form().SetCustomize(false, false, false);
  EXPECT_EQ(form().GetTabColors(QStringLiteral(".pas"), path).Bottom, form().FInactiveTabColor);
}

}  // namespace
}  // namespace wexo
