/** @file RTLForm.cpp
 *  The right-to-left text dialog (see RTLForm.h). */
#include "app/tools/RTLForm.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "app/settings/LanguageFiles.h"
#include "memo/control/QXMemo.h"
#include "platform/qt/Colors.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

// Moves a piece of the editor's text into a right-to-left box and back. PrepareRTLForm leaves the
// editor with a selection that matches the box, and ApplyRTLForm replaces whatever is selected, so
// they must run in that order with the selection untouched between them. acnShowRTL keeps to this
// by showing the dialog modally. On Cancel the text stays, but a row selected by the preparation
// remains selected.
TRTLForm::TRTLForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("RTLForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLayoutDirection(Qt::RightToLeft);
  // The layout direction above mirrors the widget; the text option sets the direction and
  // alignment of the paragraphs.
  QTextOption option = Memo1->document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  option.setAlignment(Qt::AlignRight);
  Memo1->document()->setDefaultTextOption(option);
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  // Qt would otherwise make the first auto-default button the dialog's default.
  btnOk->setAutoDefault(false);
  btnCancel = new QPushButton(LangString(u"Buttons", u"101", u"Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setWindowTitle(LangString(u"Menu", u"1085", u"Right-to-left text"));
}

void PrepareRTLForm(TRTLForm& form, TQXMemo& memo) {
  QPalette colours = form.Memo1->palette();
  const QColor background = platform::qt::toQColor(memo.BackgroundColor());
  if (background.isValid()) colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Text, memo.palette().color(QPalette::Text));
  form.Memo1->setPalette(colours);
  form.Memo1->setFont(memo.Font());
  // 100 pixels smaller than the editor each way, but at least 200 by 120: an editor of 250 by 400
  // gives 200 by 300.
  form.resize(std::max(200, memo.width() - 100), std::max(120, memo.height() - 100));
  if (memo.CanCopy()) {
    // The text box keeps plain breaks; the selection setter splits rows at any of them.
    QString text = QString::fromStdU16String(memo.GetSelectionText());
    // The pairs must go first; replacing single "\r" first would make two breaks of each pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    form.Memo1->setPlainText(text);
    return;
  }
  // With no lines Count() - 1 is -1; the inner max keeps the upper bound at 0, as std::clamp needs
  // it not below the lower one.
  const int row = std::clamp(memo.CurY(), 0, std::max(0, memo.Lines().Count() - 1));
  const int length = memo.Lines().GetLineLength(row);
  // A caret beyond the row's end is held to it: column 12 on a row of 8 characters gives 8.
  const int caret = std::clamp(memo.CurX(), 0, length);
  memo.SetSelection(0, row, length, row);
  form.Memo1->setPlainText(QString::fromStdU16String(memo.Lines().GetLineString(row)));
  QTextCursor cursor = form.Memo1->textCursor();
  cursor.setPosition(caret);
  form.Memo1->setTextCursor(cursor);
}

void ApplyRTLForm(const TRTLForm& form, TQXMemo& memo) {
  if (memo.ReadOnly()) return;
  memo.SetSelectionText(form.Memo1->toPlainText().toStdU16String());
}

void acnShowRTL(TQXMemo& memo, QWidget* centreOn) {
  TRTLForm form(centreOn != nullptr ? centreOn : &memo);
  PrepareRTLForm(form, memo);
  if (form.exec() == QDialog::Accepted) ApplyRTLForm(form, memo);
}

}  // namespace wexo::app
