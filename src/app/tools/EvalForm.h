/** @file EvalForm.h
 *  The evaluate dialog: an expression box, a result box, Evaluate, "Paste after" and Paste
 *  result. Paste is offered only for a result of the expression as it stands, so an error text
 *  or an empty box never goes into the document. */
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wexo::app {

class TEvalForm final : public QDialog {
  Q_OBJECT

public:
  /** `getValue` answers identifiers (the window asks the user); `decimalSeparator` is the
   *  locale's. */
  TEvalForm(QWidget* owner, std::function<bool(std::u16string_view, double&)> getValue, char16_t decimalSeparator);

  QLabel* lblExpression = nullptr;
  QLineEdit* txtExpression = nullptr;
  QLabel* lblResult = nullptr;
  QLineEdit* txtResult = nullptr;
  QPushButton* btnEvaluate = nullptr;
  QCheckBox* cbPasteAfter = nullptr;
  QPushButton* btnPaste = nullptr;
  QPushButton* btnClose = nullptr;

  /** Evaluates the expression box into the result box; true for a value. */
  bool Evaluate();
  /** The text Paste result puts into the document: the last good result of the current text. */
  [[nodiscard]] QString PasteText() const { return FGoodResult; }

private:
  void LoadLanguageTexts();
  std::function<bool(std::u16string_view, double&)> FGetValue;
  char16_t FDecimalSeparator;
  QString FGoodResult;
};

/** The result text of the expression, or false with the error in `text`. */
bool EvaluateExpressionText(std::u16string_view selection, char16_t decimalSeparator,
                            const std::function<bool(std::u16string_view, double&)>& getValue, QString& text);

}  // namespace wexo::app
