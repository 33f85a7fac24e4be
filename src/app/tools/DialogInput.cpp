/** @file DialogInput.cpp */
#include "app/tools/DialogInput.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

namespace wexo::app {

// Parses a typed whole number and refuses unusable box input. Digits accumulate without sign, the
// sign is applied, then the range is checked; `value` is written only on success.
bool ReadWholeNumber(const QString& text, long long low, long long high, long long& value) {
  const QString trimmed = text.trimmed();
  int i = 0;
  const bool negative = !trimmed.isEmpty() && trimmed.at(0) == QLatin1Char('-');
  if (!trimmed.isEmpty() && (negative || trimmed.at(0) == QLatin1Char('+'))) i = 1;
  if (i >= trimmed.size()) return false;
  long long n = 0;
  for (; i < trimmed.size(); ++i) {
    const char16_t c = trimmed.at(i).unicode();
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
    // Stops only once n is past both limits, since the sign is not applied yet: for 0 to 100,
    // "1025" ends at 102.
    if (n > high + 1 && n > -low + 1) return false;  // far out of range: no overflow either
  }
  if (negative) n = -n;
  if (n < low || n > high) return false;
  value = n;
  return true;
}

void RefuseInput(QWidget* owner, QLineEdit* box, const QString& text, const TRefusalHook& hook) {
  const QString caption = owner != nullptr ? owner->windowTitle() : QString();
  if (hook) hook(caption, text);
  else QMessageBox::warning(owner, caption, text);
  // A null box still gets the message, without focus or selection.
  if (box != nullptr) {
    box->setFocus();
    box->selectAll();
  }
}

}  // namespace wexo::app
