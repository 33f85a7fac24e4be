/** @file ColorThemeNameForm.cpp */
#include "app/themes/ColorThemeNameForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"
#include "app/themes/ColorThemeFile.h"

namespace wexo::app {

// Builds a modal dialog for a colour theme's name, author and description, used both to save a
// theme and to show one's details. The constructor only lays out the widgets; showEvent picks the
// title, heading and modified line from SaveTheme and ModifiedString, so both must be set before
// the dialog is shown. OK follows the name field through txtNameChange, and Description returns
// the memo text reduced to one line.
TColorThemeForm::TColorThemeForm(QWidget* parent) : QDialog(parent) {
  setModal(true);
  resize(443, 325);
  auto* layout = new QVBoxLayout(this);
  TntLabel1 = new QLabel(this);
  QFont title = TntLabel1->font();
  title.setBold(true);
  TntLabel1->setFont(title);
  layout->addWidget(TntLabel1);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(LangString(u"Misc", u"315", u"Name:"), this));
  TntLabel5 = new QLabel(this);
  TntLabel5->setVisible(false);
  nameRow->addWidget(TntLabel5, 1, Qt::AlignRight);
  layout->addLayout(nameRow);
  txtName = new QLineEdit(this);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->setMaxLength(kMaxColorThemeTextLength);
  layout->addWidget(txtName);
  layout->addWidget(new QLabel(LangString(u"Misc", u"309", u"Author:"), this));
  txtAuthor = new QLineEdit(this);
  txtAuthor->setObjectName(QStringLiteral("txtAuthor"));
  txtAuthor->setMaxLength(kMaxColorThemeTextLength);
  layout->addWidget(txtAuthor);
  layout->addWidget(new QLabel(LangString(u"Misc", u"310", u"Description:"), this));
  memoDesc = new QPlainTextEdit(this);
  memoDesc->setObjectName(QStringLiteral("memoDesc"));
  layout->addWidget(memoDesc, 1);

  auto* buttons = new QDialogButtonBox(this);
  btnOk = buttons->addButton(LangString(u"Buttons", u"100", u"OK"), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(LangString(u"Buttons", u"101", u"Cancel"), QDialogButtonBox::RejectRole);
  btnOk->setDefault(true);
  // The name starts empty and textChanged has not fired yet, so OK must begin disabled.
  btnOk->setEnabled(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textChanged also fires when code fills in the name, so OK follows a preset name too.
  connect(txtName, &QLineEdit::textChanged, this, [this] { txtNameChange(); });
}

// The memo has no length limit of its own, so the cut happens here. Control characters become
// spaces first: "a", line feed, "b" gives "a b". Trimming comes last, so the result can be shorter
// than the limit.
QString TColorThemeForm::Description() const {
  QString text = memoDesc->toPlainText();
  for (QChar& c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
  }
  return text.left(kMaxColorThemeTextLength).trimmed();
}

// A name of blanks alone counts as empty.
void TColorThemeForm::txtNameChange() { btnOk->setEnabled(!txtName->text().trimmed().isEmpty()); }

void TColorThemeForm::showEvent(QShowEvent* event) {
  setWindowTitle(SaveTheme ? LangString(u"Misc", u"306", u"Save color theme") : LangString(u"Misc", u"305", u"Color theme"));
  if (SaveTheme) {
    TntLabel1->setText(LangString(u"Misc", u"308", u"Name the color theme to export"));
    TntLabel5->setVisible(false);
  } else {
    TntLabel1->setText(LangString(u"Misc", u"307", u"Color theme details"));
    TntLabel5->setText(LangString(u"Misc", u"316", u"Modified:") + QStringLiteral("  ") + ModifiedString);
    TntLabel5->setVisible(true);
  }
  txtNameChange();
  if (txtName->isEnabled()) txtName->setFocus();
  QDialog::showEvent(event);
}

}  // namespace wexo::app
