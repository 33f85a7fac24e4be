/** @file QXInputDialog.cpp
 *  The input query (see QXInputDialog.h). */
#include "app/tools/QXInputDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"
#include "app/tools/NumberEdit.h"

namespace wexo::app {

// Builds the query dialog, and ShowInputQuery runs it once, modally, from a local object. The edit
// is a number box that acts as an ordinary one until a query asks for numbers. The button captions
// are read from the language each time the dialog is shown, not when it is built.
TInputQ::TInputQ(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("InputQ"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  Prompt = new QLabel(this);
  Prompt->setObjectName(QStringLiteral("Prompt"));
  Prompt->setWordWrap(true);
  Prompt->setMinimumSize(314, 70);
  Prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Edit = new TNumberEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  // Number boxes filter by default; a plain query must take any text.
  Edit->SetFiltering(false);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->hide();
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // A focused auto-default button takes over the Enter key; without this, Enter on Cancel would
  // cancel instead of reaching OK.
  btnCancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addWidget(Prompt);
  layout->addWidget(Edit);
  layout->addWidget(ComboBox1);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(349, 175);
}

void TInputQ::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  btnOk->setText(LangString(u"Buttons", u"100", u"OK"));
  btnCancel->setText(LangString(u"Buttons", u"101", u"Cancel"));
  // isVisible() is true only while the dialog is showing too, so the focus is chosen here and not
  // in the constructor.
  if (Edit->isVisible()) Edit->setFocus();
  else ComboBox1->setFocus();
}

bool ShowInputQuery(const QString& ACaption, const QString& APrompt, QString& AValue, bool bMask, bool bNumbersOnly,
                    QWidget* owner) {
  TInputQ query(owner);
  query.Edit->SetFiltering(bNumbersOnly);
  if (bMask) query.Edit->setEchoMode(QLineEdit::Password);
  query.setWindowTitle(ACaption);
  query.Prompt->setText(APrompt);
  // setText() does not pass through the key filter, so the starting value appears exactly as
  // given.
  query.Edit->setText(AValue);
  const bool ok = query.exec() == QDialog::Accepted;
  if (ok) AValue = query.Edit->text();
  return ok;
}

}  // namespace wexo::app
