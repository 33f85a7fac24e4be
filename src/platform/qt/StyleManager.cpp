/** @file StyleManager.cpp */
#include "platform/qt/StyleManager.h"

namespace wexo::platform::qt {

// Keeps style names in one process-wide list that starts with the system style; loadFromFile would
// append a name after isValidStyle accepts the file, but that check rejects every file, so the
// list does not grow.
StyleManager::StyleManager() : FNames{systemStyleName()} {}

StyleManager& StyleManager::instance() {
  static StyleManager manager;
  return manager;
}

bool StyleManager::isValidStyle(const QString& fileName, QString* styleName) const {
  Q_UNUSED(fileName);
  if (styleName != nullptr) styleName->clear();
  return false;
}

bool StyleManager::loadFromFile(const QString& fileName) {
  QString name;
  if (!isValidStyle(fileName, &name) || styleExists(name)) return false;
  FNames.append(name);
  return true;
}

bool StyleManager::styleExists(const QString& name) const { return FNames.contains(name); }

}  // namespace wexo::platform::qt
