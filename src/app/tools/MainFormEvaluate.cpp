/** @file MainFormEvaluate.cpp
 *  Tools > Evaluate: the evaluate dialog, Evaluate and Paste, Evaluate and Replace, and the
 *  question for an identifier's value. */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "app/settings/LanguageFiles.h"
#include "app/tools/EvalForm.h"
#include "app/tools/QXInputDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/LocaleFormats.h"
#include "app/program/Main.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

/** The selection with its line breaks removed (an expression may run over lines). */
QString SelectedExpression(const TQXMemo& memo) {
  // The breaks are removed and not replaced by a space, so the parts of a broken expression join:
  // "1 +" and "2" on two rows give "1 +2", and "12" and "3" give "123".
  QString text = QString::fromStdU16String(memo.GetSelectionText());
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

/** The result goes right after the selected expression. */
void InsertAfterSelection(TQXMemo& memo, const QString& text) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  // The ends come back in document order, so ex and ey are the later end even if the selection was
  // made backwards.
  memo.OrderedSelection(sx, sy, ex, ey);
  // The caret goes to the end of the selection before the insertion, so the expression stays and
  // the result follows it. Without a selection the text goes in at the caret.
  if (memo.CanCopy()) memo.SetTextCursor(ex, ey, true);
  memo.InsertText(text.toStdU16String(), false);
}

}  // namespace

// Called for a name in the expression whose value is needed. It returns false when the user
// cancels or the answer is not a number, and value is then left untouched.
bool TMainForm::EvaluatorGetValue(std::u16string_view identifier, double& value) {
  const QString prompt = QString::fromStdU16String(std::u16string(identifier)) + QStringLiteral(" = ?");
  QString answer;
  // A handler, if one is set, answers in place of the dialog; the prompt is the same for both.
  const bool ok = EvaluatorAskHandler ? EvaluatorAskHandler(prompt, answer)
                                      : ShowInputQuery(QString(), prompt, answer, false, false, this);
  if (!ok) return false;
  const std::u16string text = answer.trimmed().toStdU16String();
  // The condition tests whether a number was read and not its value, so the answer 0 is accepted.
  // The text is read in the format of the locale.
  if (const std::optional<double> number = platform::parseLocaleNumber(text)) {
    value = *number;
    return true;
  }
  return false;
}

void TMainForm::EvaluateActionExecute() {
  if (FMemo == nullptr) return;
  // The callback holds "this" and is handed to a form that lives on this stack frame, so it cannot
  // outlast the window's call.
  const auto ask = [this](std::u16string_view name, double& value) { return EvaluatorGetValue(name, value); };
  TEvalForm form(this, ask, platform::localeDecimalSeparator());
  form.cbPasteAfter->setChecked(SettingsIni != nullptr && SettingsIni->ReadBool(u"Window", u"ExpressionPasteAfter", false));
  form.txtExpression->setText(SelectedExpression(*FMemo));
  // Set by hand after the expression is filled in, so that an empty or blank selection opens the
  // dialog with Paste disabled.
  form.btnPaste->setEnabled(!form.txtExpression->text().trimmed().isEmpty());
  // A cancelled dialog ends here, so neither the document nor the remembered paste choice changes.
  if (form.exec() != QDialog::Accepted || FMemo == nullptr) return;
  if (SettingsIni != nullptr) {
    static_cast<void>(SettingsIni->WriteBool(u"Window", u"ExpressionPasteAfter", form.cbPasteAfter->isChecked()));
  }
  // The box decides between the two ways of pasting: behind the selected expression, which stays,
  // or in its place.
  if (form.cbPasteAfter->isChecked()) InsertAfterSelection(*FMemo, form.PasteText());
  else FMemo->SetSelectionText(form.PasteText().toStdU16String());
}

void TMainForm::EvaluateAndPasteActionExecute() { EvaluateSelection(true); }

void TMainForm::EvaluateAndReplaceActionExecute() { EvaluateSelection(false); }

// Evaluates without the dialog; both commands share it and differ in where the result goes. Names
// in the expression are still asked for through EvaluatorGetValue.
void TMainForm::EvaluateSelection(bool bPasteAfter) {
  if (FMemo == nullptr) return;
  QString text;
  const auto ask = [this](std::u16string_view name, double& value) { return EvaluatorGetValue(name, value); };
  // "text" has two uses: on success it is the result to insert, on failure the message to show.
  if (!EvaluateExpressionText(SelectedExpression(*FMemo).toStdU16String(), platform::localeDecimalSeparator(), ask, text)) {
    Prompt(text, QString(), pbOk, TPromptType::Error);  // the text stays as it is
    return;
  }
  if (bPasteAfter) InsertAfterSelection(*FMemo, text);
  else FMemo->SetSelectionText(text.toStdU16String());
}

}  // namespace wexo::app
