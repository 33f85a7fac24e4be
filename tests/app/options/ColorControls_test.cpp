// The colour controls of the options dialog: the button's "Automatic", grid and "More colors...",
// the colour edit's list and custom entry, and the colour choice through the web colour dialog,
// whose chosen colour is taken as the dialog gave it (a shorthand text in its entry included).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "../AppTestSupport.h"
#include "app/options/ColorControls.h"
#include "app/themes/webcolor/WebColorDialog.h"

namespace wexo {
namespace {

namespace optcolours = platform::qt;
using app::TColor;

class ColorControlsTest : public ::testing::Test {
protected:
  void SetUp() override { test::guiApplication(); }
  void TearDown() override { app::ColorSelectionHandler = nullptr; }
};

TEST_F(ColorControlsTest, ButtonMenuChoicesReportTheirColour) {
  app::TOptionColorButton button(optcolours::RGB(0, 128, 255));
  QSignalSpy changed(&button, &app::TOptionColorButton::ColorChanged);
  button.SetColor(optcolours::RGB(255, 120, 0));
  EXPECT_EQ(changed.count(), 0) << "showing a colour reports nothing";

  QMenu* menu = button.ColorMenu();
  menu->findChild<QAction*>(QStringLiteral("Automatic"))->trigger();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<TColor>(), 16744448);
  EXPECT_EQ(button.Color(), 16744448);

  menu->findChild<QToolButton*>(QStringLiteral("Yellow"))->click();
  EXPECT_EQ(button.Color(), optcolours::clYellow);

  // "More colors...": the dialog starts at the shown colour; Cancel keeps it, OK takes the choice.
  QString started;
  app::ColorSelectionHandler = [&](const QString& initial) -> std::optional<TColor> {
    started = initial;
    return std::nullopt;
  };
  menu->findChild<QAction*>(QStringLiteral("MoreColors"))->trigger();
  EXPECT_EQ(started, QStringLiteral("FFFF00"));
  EXPECT_EQ(button.Color(), optcolours::clYellow);
  app::ColorSelectionHandler = [](const QString&) -> std::optional<TColor> { return optcolours::RGB(70, 130, 180); };
  menu->findChild<QAction*>(QStringLiteral("MoreColors"))->trigger();
  EXPECT_EQ(button.Color(), 11829830);
}

TEST_F(ColorControlsTest, EditShowsListedAndCustomColoursAndReportsTheUsersChoice) {
  app::TOptionColorEdit edit;
  QSignalSpy changed(&edit, &app::TOptionColorEdit::ColorChanged);
  edit.SetSelectedColor(optcolours::clRed);
  EXPECT_EQ(edit.currentText(), QStringLiteral("Red"));
  edit.SetSelectedColor(3201584);  // RGB(48,218,48)
  EXPECT_EQ(edit.currentText(), QStringLiteral("Spring"));
  edit.SetSelectedColor(optcolours::RGB(1, 2, 3));
  EXPECT_EQ(edit.currentText(), QStringLiteral("#010203"));
  EXPECT_EQ(changed.count(), 0);

  emit edit.activated(edit.findText(QStringLiteral("Navy")));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(edit.SelectedColor(), optcolours::clNavy);
  app::ColorSelectionHandler = [](const QString& initial) -> std::optional<TColor> {
    return initial == QStringLiteral("000080") ? std::optional<TColor>(optcolours::RGB(255, 0, 1)) : std::nullopt;
  };
  emit edit.activated(edit.count() - 1);
  EXPECT_EQ(edit.SelectedColor(), optcolours::RGB(255, 0, 1));
  EXPECT_EQ(edit.currentText(), QStringLiteral("#FF0001"));
}

TEST_F(ColorControlsTest, TheWebColourDialogsChoiceIsTakenAsItGaveIt) {
  // The dialog opens with the colour as six digits; a shorthand typed into its entry is taken
  // through the colour the dialog chose, not read again from the text.
  QString entryAtStart;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<webcolor::TWebColorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    entryAtStart = form->Edit1->text();
    form->Edit1->setText(QStringLiteral("#f80"));
    emit form->Edit1->textEdited(form->Edit1->text());
    form->btnOk->click();
  });
  EXPECT_EQ(app::ColorSelection(nullptr, optcolours::RGB(255, 120, 0)), optcolours::RGB(255, 136, 0));
  EXPECT_TRUE(entryAtStart.contains(QStringLiteral("FF7800"), Qt::CaseInsensitive)) << entryAtStart.toStdString();

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<webcolor::TWebColorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->btnCancel->click();
  });
  EXPECT_EQ(app::ColorSelection(nullptr, optcolours::RGB(255, 120, 0)), optcolours::RGB(255, 120, 0));
}

}  // namespace
}  // namespace wexo
