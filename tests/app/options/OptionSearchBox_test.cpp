// The search box and its hit list on a bare host window: typing lists the hits below the box,
// Up and Down move within the list and stop at its ends, Enter and a click jump, Escape empties
// the search, and no key reaches the host while hits are listed.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../AppTestSupport.h"
#include "app/options/OptionSearchBox.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class OptionSearchBoxTest : public ::testing::Test {
protected:
  OptionSearchBoxTest() {
    auto* layout = new QVBoxLayout(&FHost);
    FBox = new QLineEdit(&FHost);
    layout->addWidget(FBox);
    for (const char16_t* caption : {u"Tab insert spaces", u"Smart tab", u"Print line numbers"}) {
      auto* box = new QCheckBox(QString::fromUtf16(caption), &FHost);
      layout->addWidget(box);
      FBoxes.push_back(box);
    }
    FHost.resize(600, 450);
    FSearch = new TOptionSearch(FBox, &FHost);
    const char16_t* pages[] = {u"Font and tabs", u"Font and tabs", u"Printing"};
    for (int i = 0; i < 3; ++i) {
      TFindInfo info;
      info.PageIndex = i == 2 ? 7 : 4;
      info.ControlIndex = i;
      info.Ctrl = FBoxes[static_cast<std::size_t>(i)];
      info.bCheck = true;
      FSearch->Index().Add(pages[i], FBoxes[static_cast<std::size_t>(i)]->text().toStdU16String(), info);
    }
    FSearch->SetJump([this](const TFindInfo& info) { FJumped = info; });
    FHost.show();
    FHost.activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(&FHost));
    FBox->setFocus();
  }

  QStringList HitTexts() const {
    QStringList texts;
    for (int i = 0; i < FSearch->HitList()->count(); ++i) texts << FSearch->HitList()->item(i)->text();
    return texts;
  }

  bool FApplication = (test::guiApplication(), true);
  QDialog FHost;
  QLineEdit* FBox = nullptr;
  std::vector<QCheckBox*> FBoxes;
  TOptionSearch* FSearch = nullptr;
  std::optional<TFindInfo> FJumped;
};

}  // namespace

TEST_F(OptionSearchBoxTest, TypingListsTheHitsBelowTheBox) {
  QTest::keyClicks(FBox, QStringLiteral("TAB"));
  QListWidget* list = FSearch->HitList();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(HitTexts(), (QStringList{QStringLiteral("Font and tabs → Smart tab"), QStringLiteral("Font and tabs → Tab insert spaces")}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(FBox->hasFocus());
  const QPoint boxCorner = FBox->mapTo(&FHost, QPoint(0, 0));
  EXPECT_EQ(list->geometry().topLeft(), QPoint(boxCorner.x(), boxCorner.y() + FBox->height() + 1));
  EXPECT_EQ(list->height(), FHost.height() / 3);
  EXPECT_GE(list->width(), FHost.width() / 2);
  EXPECT_LE(list->geometry().right(), FHost.width());
  // No hits: the list stays, empty; Enter then does nothing and stays in the search.
  QTest::keyClicks(FBox, QStringLiteral("zz"));
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 0);
  QTest::keyClick(FBox, Qt::Key_Return);
  EXPECT_FALSE(FJumped.has_value());
  EXPECT_EQ(FHost.result(), 0);
  // Emptying the box hides the list.
  FBox->clear();
  EXPECT_FALSE(list->isVisible());
}

TEST_F(OptionSearchBoxTest, UpAndDownStopAtTheEndsAndEnterJumps) {
  QTest::keyClicks(FBox, QStringLiteral("t"));
  QListWidget* list = FSearch->HitList();
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 4; ++i) QTest::keyClick(FBox, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 2);
  QTest::keyClick(FBox, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_FALSE(FJumped.has_value());  // moving does not jump
  QTest::keyClick(FBox, Qt::Key_Return);
  ASSERT_TRUE(FJumped.has_value());
  EXPECT_EQ(FJumped->Ctrl, FBoxes[0]);  // "Tab insert spaces", second in index order
  EXPECT_EQ(FJumped->PageIndex, 4);
  EXPECT_TRUE(FBox->text().isEmpty());
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(FHost.isVisible());  // the dialog's default button never saw the key
}

TEST_F(OptionSearchBoxTest, EscapeEmptiesAndTheListTakesSpaceAndClicks) {
  QTest::keyClicks(FBox, QStringLiteral("print"));
  QTest::keyClick(FBox, Qt::Key_Escape);
  EXPECT_TRUE(FBox->text().isEmpty());
  EXPECT_FALSE(FSearch->HitList()->isVisible());
  EXPECT_TRUE(FHost.isVisible());

  QTest::keyClicks(FBox, QStringLiteral("smart"));
  FSearch->HitList()->setFocus();
  QTest::keyClick(FSearch->HitList(), Qt::Key_Space);
  ASSERT_TRUE(FJumped.has_value());
  EXPECT_EQ(FJumped->Ctrl, FBoxes[1]);

  FJumped.reset();
  QTest::keyClicks(FBox, QStringLiteral("line"));
  QListWidget* list = FSearch->HitList();
  const QRect first = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_TRUE(FJumped.has_value());
  EXPECT_EQ(FJumped->Ctrl, FBoxes[2]);
}
