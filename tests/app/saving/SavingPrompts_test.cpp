// The saving code's message boxes: the buttons asked for are shown, each answers its own modal
// result, closing the box answers Cancel, and an empty caption leaves the caption of its type.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

#include "../../memo/MemoTestSupport.h"
#include "app/saving/SavingPrompts.h"

namespace wexo::app {
namespace {

/** Clicks the button of `standard` in the message box once it shows; keeps what it saw. */
struct Clicker {
  QMessageBox::StandardButton standard;
  std::vector<QMessageBox::StandardButton> shown;
  QString title;
  void Arm() {
    QTimer::singleShot(0, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        title = box->windowTitle();
        for (QAbstractButton* button : box->buttons()) shown.push_back(box->standardButton(button));
        if (standard == QMessageBox::NoButton) box->reject();
        else box->button(standard)->click();
        return;
      }
      Arm();  // not shown yet
    });
  }
};

TEST(SavingPromptsTest, EveryButtonAnswersItsModalResult) {
  test::guiApplication();
  TQtSavingPrompts prompts(nullptr);
  const unsigned all = pbYes | pbNo | pbCancel | pbNoToAll | pbYesToAll;
  struct Case {
    QMessageBox::StandardButton click;
    int result;
  };
  for (const Case c : {Case{QMessageBox::Yes, mrYes}, Case{QMessageBox::No, mrNo}, Case{QMessageBox::Cancel, mrCancel},
                       Case{QMessageBox::NoToAll, mrNoToAll}, Case{QMessageBox::YesToAll, mrYesToAll},
                       Case{QMessageBox::NoButton, mrCancel}}) {
    Clicker clicker{c.click, {}, {}};
    clicker.Arm();
    EXPECT_EQ(prompts.Prompt(u"Wexo Message", u"Save changes made to file ?", all, TPromptType::Confirmation), c.result);
    EXPECT_EQ(clicker.shown.size(), 5u);
    EXPECT_EQ(clicker.title, QStringLiteral("Wexo Message"));
  }
  Clicker ok{QMessageBox::Ok, {}, {}};
  ok.Arm();
  EXPECT_EQ(prompts.Prompt(u"", u"Could not save the file!", pbOk, TPromptType::Error), mrOk);
  EXPECT_EQ(ok.shown, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
  EXPECT_EQ(ok.title, QStringLiteral("Error"));
}

}  // namespace
}  // namespace wexo::app
