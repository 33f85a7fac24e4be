/** @file DelimiterDisplay.cpp
 *  The character description beside the word-delimiter field. */
#include "app/options/DelimiterDisplay.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "app/window/StatusBar.h"

namespace wexo::app {

namespace {

/** Refreshes the label when a key or a mouse button is released in the field. */
class TDelimiterDisplayFilter : public QObject {
public:
  // The field becomes the filter's parent, so the filter needs no other owner and is deleted
  // together with the field.
  TDelimiterDisplayFilter(QLineEdit& field, QLabel& label) : QObject(&field), FField(&field), FLabel(&label) {}

  void Refresh() {
    if (FField != nullptr && FLabel != nullptr) FLabel->setText(DelimiterCharInfo(FField->text(), FField->cursorPosition()));
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A filter sees an event before its target does. By the time of a release the matching press
    // has normally been handled, so the text and caret are already the new ones.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) Refresh();
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<QLineEdit> FField;
  // Becomes null when the label is destroyed before the field, and Refresh then does nothing.
  QPointer<QLabel> FLabel;
};

}  // namespace

QString DelimiterCharInfo(const QString& text, int caret) {
  if (caret < 0 || caret >= text.size()) return QStringLiteral("-");
  char32_t code = text.at(caret).unicode();
  QString character(text.at(caret));
  // Joins a surrogate pair into one code: D83D followed by DE00 gives 1F600, shown as
  // "($1F600=128512)". With the caret between the two halves, the low half is described alone.
  if (text.at(caret).isHighSurrogate() && caret + 1 < text.size() && text.at(caret + 1).isLowSurrogate()) {
    code = QChar::surrogateToUcs4(text.at(caret), text.at(caret + 1));
    character += text.at(caret + 1);
  }
  const QString hex = QString::number(static_cast<uint>(code), 16).toUpper();
  return character + QStringLiteral("  ($") + hex + QLatin1Char('=') + QString::number(static_cast<uint>(code)) +
         QStringLiteral(") ") + QString::fromStdU16String(UnicodeCharName(code));
}

void AttachDelimiterDisplay(QLineEdit& field, QLabel& label) {
  auto* filter = new TDelimiterDisplayFilter(field, label);
  field.installEventFilter(filter);
  // Fills the label at once, before any key or click.
  filter->Refresh();
}

}  // namespace wexo::app
