/** @file TabWarning.cpp
 *  The tab-characters warning (see TabWarning.h). */
#include "app/tools/TabWarning.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

// Builds the warning dialog from translated texts with English fallbacks and runs it on demand.
// The constructor leaves the two number labels empty; ShowTabCharsWarning fills them before the
// modal loop starts. That function first checks the count and the stored setting, and afterwards
// reads the tick box from the form, which still exists because it lives on the stack.
TTabCharsForm::TTabCharsForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TabCharsForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(LangString(u"Messages", u"021", u"Warning"));
  auto* layout = new QVBoxLayout(this);
  lblHead = new QLabel(LangString(u"Messages", u"080", u"Tab characters were found in the file."), this);
  lblHead->setObjectName(QStringLiteral("lblHead"));
  lblHead->setWordWrap(true);
  layout->addWidget(lblHead);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  // A plain child frame does not paint its palette's Window colour by itself; without this the
  // cream background would not show.
  panel->setAutoFillBackground(true);
  QPalette cream = panel->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  cream.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
  panel->setPalette(cream);
  auto* grid = new QGridLayout(panel);
  // font() gives a copy, so the changed font has to be set back on the label.
  const auto bold = [](QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  };
  lblTabs = new QLabel(LangString(u"Messages", u"081", u"Tab characters found:"), panel);
  lblTabs->setObjectName(QStringLiteral("lblTabs"));
  lblLines = new QLabel(LangString(u"Messages", u"082", u"Lines changed:"), panel);
  lblLines->setObjectName(QStringLiteral("lblLines"));
  lblTabNr = new QLabel(panel);
  lblTabNr->setObjectName(QStringLiteral("lblTabNr"));
  lblLineNr = new QLabel(panel);
  lblLineNr->setObjectName(QStringLiteral("lblLineNr"));
  bold(lblTabs);
  bold(lblLines);
  grid->addWidget(lblTabs, 0, 0);
  grid->addWidget(lblTabNr, 0, 1);
  grid->addWidget(lblLines, 1, 0);
  grid->addWidget(lblLineNr, 1, 1);
  // Stretch 1 gives the panel the spare height when the dialog grows.
  layout->addWidget(panel, 1);
  cbDontShow = new QCheckBox(LangString(u"Messages", u"083", u"Don't show this dialog"), this);
  cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
  layout->addWidget(cbDontShow);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  layout->addLayout(buttons);
  // accept() ends exec() with Accepted, the result that ShowTabCharsWarning requires before it
  // stores the tick.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  resize(410, 217);
}

void ShowTabCharsWarning(QWidget* owner, int tabs, int lines) {
  if (tabs <= 0) return;
  // Without a settings object the warning still appears, but a tick cannot be stored.
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"NoTabsWarning", false)) return;
  TTabCharsForm form(owner);
  form.lblTabNr->setText(QString::number(tabs));
  form.lblLineNr->setText(QString::number(lines));
  // Escape or the title bar's close button gives Rejected, so a ticked box is then ignored and the
  // next call warns again.
  if (form.exec() == QDialog::Accepted && form.cbDontShow->isChecked() && SettingsIni != nullptr)
    static_cast<void>(SettingsIni->WriteBool(u"EditorMisc", u"NoTabsWarning", true));
}

}  // namespace wexo::app
