/** @file MainFormWrap.cpp
 *  The main window's Wrap Lines and Unwrap Lines commands. */
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/commands/Actions.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/WrapLinesDlg.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

// Binds and runs the two wrapping commands, both enabled only while a text memo is active.
// Wrapping takes its choice, column and indent setting from a dialog; unwrapping asks for a
// confirmation first. Free functions then change the text.
void TMainForm::BindWrapLinesActions() {
  if (FActionList == nullptr) return;
  FActionList->Bind("WrapLinesAtMarginAction", [this] { WrapLinesAtMarginActionExecute(); },
                    [this] { return TActionState{IsTextMemoActive(), false}; });
  FActionList->Bind("UnwrapLinesAction", [this] { UnwrapLinesActionExecute(); },
                    [this] { return TActionState{IsTextMemoActive(), false}; });
}

void TMainForm::WrapLinesAtMarginActionExecute() {
  if (FMemo == nullptr) return;
  TWrapLinesForm form(this, *FMemo);
  // A modal dialog runs its own event loop, in which FMemo can change, so it is tested again
  // before use.
  if (form.exec() != QDialog::Accepted || FMemo == nullptr) return;
  WrapLinesInMemo(*FMemo, form.Choice(), form.txtColumn->text(), form.cbIndentWrapped->isChecked());
}

void TMainForm::UnwrapLinesActionExecute() {
  if (FMemo == nullptr) return;
  const QString caption = LangString(u"Messages", u"031", u"Unwrap lines");
  const QString text = LangString(u"Messages", u"032", u"This action will unwrap lines and keep paragraphs.");
  bool unwrap = false;
  // A set PromptHandler answers instead of the message box, and any answer but mrOk means no.
  if (PromptHandler) {
    unwrap = PromptHandler(text, caption, pbOk | pbCancel) == mrOk;
  } else {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(LangString(u"Buttons", u"219", u"UnWrap"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(LangString(u"Buttons", u"101", u"Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and closing the box count as this button, so both leave the text alone.
    box.setEscapeButton(no);
    box.exec();
    // With custom buttons exec() returns no standard button value, so the clicked button itself is
    // compared.
    unwrap = box.clickedButton() == yes;
  }
  if (unwrap && FMemo != nullptr) UnwrapLinesInMemo(*FMemo);
}

}  // namespace wexo::app
