/** @file EvalForm.cpp
 *  The evaluate dialog and the evaluation the three evaluate commands share. */
#include "app/tools/EvalForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"
#include "common/ExpressionEvaluator.h"

namespace wexo::app {

// Evaluates an expression and offers the result for pasting. The text is prepared for the decimal
// separator, evaluated with Pi and e predefined, and other identifiers go to the callback; `text`
// receives either the formatted value or the error. The dialog's Evaluate wraps this function for
// both buttons and keeps a good result in FGoodResult, which PasteText returns. Each call uses a
// new evaluator, so no names carry over between evaluations.
bool EvaluateExpressionText(std::u16string_view selection, char16_t decimalSeparator,
                            const std::function<bool(std::u16string_view, double&)>& getValue, QString& text) {
  common::TExpressionEvaluator evaluator;
  evaluator.NamedValues.Add(u"Pi", 3.141592653589793);
  evaluator.NamedValues.Add(u"e", 2.718281828459045);
  evaluator.OnGetValue = [&getValue](std::u16string_view name, double& value) {
    // Function names are the table's; only other identifiers are asked.
    if (common::TExpressionEvaluator::IsBuiltIn(name) || !getValue) return false;
    return getValue(name, value);
  };
  const common::TEvalResult result = evaluator.Evaluate(common::PrepareExpression(selection, decimalSeparator));
  text = QString::fromStdU16String(result.Ok ? common::FormatEvalResult(result.Value, decimalSeparator) : result.Error);
  return result.Ok;
}

TEvalForm::TEvalForm(QWidget* owner, std::function<bool(std::u16string_view, double&)> getValue, char16_t decimalSeparator)
    : QDialog(owner), FGetValue(std::move(getValue)), FDecimalSeparator(decimalSeparator) {
  setObjectName(QStringLiteral("EvalForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  // The dialog keeps to the size its layout asks for, so it adapts to the length of the translated
  // texts and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Shape1"));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  auto* grid = new QVBoxLayout(panel);
  lblExpression = new QLabel(panel);
  txtExpression = new QLineEdit(panel);
  txtExpression->setObjectName(QStringLiteral("txtExpression"));
  txtExpression->setMinimumWidth(360);
  lblResult = new QLabel(panel);
  txtResult = new QLineEdit(panel);
  txtResult->setObjectName(QStringLiteral("txtResult"));
  txtResult->setReadOnly(true);
  lblExpression->setBuddy(txtExpression);
  lblResult->setBuddy(txtResult);
  grid->addWidget(lblExpression);
  grid->addWidget(txtExpression);
  grid->addWidget(lblResult);
  grid->addWidget(txtResult);
  layout->addWidget(panel);

  cbPasteAfter = new QCheckBox(this);
  cbPasteAfter->setObjectName(QStringLiteral("cbPasteAfter"));
  layout->addWidget(cbPasteAfter);
  auto* buttons = new QHBoxLayout;
  btnEvaluate = new QPushButton(this);
  btnEvaluate->setObjectName(QStringLiteral("btnEvaluate"));
  // Enter in the expression box evaluates. The other two buttons have autoDefault off so that they
  // do not take over the default role when focused.
  btnEvaluate->setDefault(true);
  btnPaste = new QPushButton(this);
  btnPaste->setObjectName(QStringLiteral("btnPaste"));
  btnPaste->setAutoDefault(false);
  // Starts disabled because the expression box is empty; from then on the state follows whether
  // that box holds more than blanks.
  btnPaste->setEnabled(false);
  btnClose = new QPushButton(this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  buttons->addWidget(btnEvaluate);
  buttons->addStretch(1);
  buttons->addWidget(btnPaste);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);

  connect(btnEvaluate, &QPushButton::clicked, this, [this] { Evaluate(); });
  // On failure the dialog stays open with the error in the result box. Because the expression is
  // evaluated anew, its identifiers can reach the callback again.
  connect(btnPaste, &QPushButton::clicked, this, [this] {
    // Paste evaluates the text as it stands: only a value goes into the document.
    if (Evaluate()) accept();
  });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited fires for the user's edits but not for setText. An edit drops the stored result at
  // once, so PasteText cannot return the value of an earlier expression, although the result box
  // still shows it until the next evaluation.
  connect(txtExpression, &QLineEdit::textEdited, this, [this] {
    FGoodResult.clear();
    btnPaste->setEnabled(!txtExpression->text().trimmed().isEmpty());
  });
  // Comes last because it sets texts on widgets that must all exist by now.
  LoadLanguageTexts();
}

void TEvalForm::LoadLanguageTexts() {
  setWindowTitle(LangString(u"Misc", u"133", u"Evaluate Expression"));
  lblExpression->setText(LangString(u"Misc", u"131", u"Expression"));
  lblResult->setText(LangString(u"Misc", u"132", u"Result"));
  btnEvaluate->setText(LangString(u"Buttons", u"132", u"&Evaluate"));
  cbPasteAfter->setText(LangString(u"Misc", u"244", u"Paste after"));
  btnPaste->setText(LangString(u"Buttons", u"133", u"&Paste Result"));
  btnClose->setText(LangString(u"Buttons", u"108", u"Close"));
}

// An error is shown in the result box but never stored: FGoodResult becomes empty, so PasteText
// gives nothing. The Paste button depends on the expression text alone and stays enabled after an
// error; the return value is what decides whether a click on it closes the dialog.
bool TEvalForm::Evaluate() {
  QString text;
  const bool ok = EvaluateExpressionText(txtExpression->text().toStdU16String(), FDecimalSeparator, FGetValue, text);
  txtResult->setText(text);
  FGoodResult = ok ? text : QString();
  btnPaste->setEnabled(!txtExpression->text().trimmed().isEmpty());
  return ok;
}

}  // namespace wexo::app
