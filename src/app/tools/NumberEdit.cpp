/** @file NumberEdit.cpp
 *  The tool dialogs' number box (see NumberEdit.h). */
#include "app/tools/NumberEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace wexo::app {

namespace {

// Filters typed keys and pasted text before they reach the line edit, both by the same character
// test. Typing also admits the characters in FExtra. With filtering off, key presses go straight
// to QLineEdit.
bool isNumberChar(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':') || c == QLatin1Char(',') ||
         c == QLatin1Char('.');
}

}  // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent) {
  // Dropped text and the context menu's paste would pass by the filter.
  setAcceptDrops(false);
  setContextMenuPolicy(Qt::NoContextMenu);
}

QString TNumberEdit::PasteFiltered(const QString& text) {
  QString kept;
  // Refused characters drop out singly: "12 a:3" becomes "12:3".
  for (const QChar c : text)
    if (isNumberChar(c)) kept += c;
  return kept;
}

void TNumberEdit::PasteText(const QString& text) {
  const QString kept = PasteFiltered(text);
  // insert() deletes the selected text even when given nothing, so a paste with no usable
  // character is skipped.
  if (!kept.isEmpty()) insert(kept);
}

void TNumberEdit::keyPressEvent(QKeyEvent* event) {
  if (!FFiltering) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const bool paste = event->matches(QKeySequence::Paste) ||
                     (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier);
  if (paste) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard != nullptr && !isReadOnly()) PasteText(clipboard->text());
    event->accept();
    return;
  }
  const QString text = event->text();
  // Backspace, the arrow keys and shortcuts such as Ctrl+C do not count as printable and reach the
  // base class unfiltered.
  const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                         (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (printable) {
    for (const QChar c : text) {
      // One refused character drops the whole event.
      if (!isNumberChar(c) && !FExtra.contains(c)) {
        event->accept();  // dropped
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace wexo::app
