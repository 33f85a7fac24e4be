/** @file SearchCountForm.cpp
 *  The count dialog. */
#include "app/search/dialogs/SearchCountForm.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"

namespace wexo::search {

// Builds a dialog of two labels, a read-only list of text and two buttons, and handles copying and
// closing. The labels and the list start empty, for the opener to fill through the public fields.
// Copying takes text from the list to the clipboard and leaves the dialog open; the Close button
// and Escape both end in reject. The widgets are children of the dialog or of its frames, so Qt
// deletes them with it.
TSearchCountForm::TSearchCountForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SearchCountForm"));
  setWindowTitle(app::LangString(u"Hints", u"298", u"Count"));
  auto* layout = new QVBoxLayout(this);
  // The labels sit on a light frame, the buttons on the dialog's own colour below.
  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setAutoFillBackground(true);
  QPalette light = Shape1->palette();
  // An auto-filled frame paints itself with its Window colour, so the Base colour is put in that
  // role.
  light.setColor(QPalette::Window, light.color(QPalette::Base));
  Shape1->setPalette(light);
  auto* info = new QVBoxLayout(Shape1);
  lblInfo1 = new QLabel(Shape1);
  lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
  lblInfo2 = new QLabel(Shape1);
  lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
  info->addWidget(lblInfo1);
  info->addWidget(lblInfo2);
  memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("memo"));
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setPointSize(11);
  // The hint lets Qt choose another monospaced font where Courier New is not installed.
  fixed.setStyleHint(QFont::Monospace);
  memo->setFont(fixed);
  Shape2 = new QFrame(this);
  Shape2->setObjectName(QStringLiteral("Shape2"));
  auto* buttons = new QHBoxLayout(Shape2);
  btnCopy = new QPushButton(app::LangString(u"Buttons", u"152", u"Copy to Clipboard"), Shape2);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  // Without this, Enter on a focused btnCopy would copy; now it goes to the default button,
  // btnClose.
  btnCopy->setAutoDefault(false);
  btnClose = new QPushButton(app::LangString(u"Buttons", u"108", u"Close"), Shape2);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  buttons->addWidget(btnCopy);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  layout->addWidget(Shape1);
  layout->addWidget(memo, 1);
  layout->addWidget(Shape2);
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 360);
}

void TSearchCountForm::btnCopyClick() {
  const QString selected = memo->textCursor().selectedText();
  // The editor's selection holds paragraph separators where the lines break.
  QString text = selected.isEmpty() ? memo->toPlainText() : selected;
  // "ab" and "cd" selected across a break arrive joined by U+2029 and leave as "ab\ncd". The whole
  // text from toPlainText already holds "\n" and passes unchanged.
  text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Escape is accepted here, so it goes no further; other keys get QDialog's handling, where Enter
// presses the default button.
void TSearchCountForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace wexo::search
