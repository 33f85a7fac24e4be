/** @file UiStyleMark.cpp */
#include "platform/qt/UiStyleMark.h"

#include <QCoreApplication>
#include <QVariant>

namespace wexo::platform::qt {

// Reads the application property afresh on each call; without an application object or a set
// property the answer is false.
bool OwnUiStyleActive() {
  const QString name = qApp != nullptr ? qApp->property(kUiStyleProperty).toString() : QString();
  return !name.isEmpty() && name != QLatin1String("Windows");
}

}  // namespace wexo::platform::qt
