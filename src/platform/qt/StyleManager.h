/** @file StyleManager.h
 *  The registry of user-interface styles. "Windows" stands for the desktop's own look and is
 *  always there; style files join it once a style engine can read them. */
#pragma once

#include <QString>
#include <QStringList>

namespace wexo::platform::qt {

class StyleManager {
public:
  static StyleManager& instance();

  /** The name of the style the desktop's own look stands for. */
  static QString systemStyleName() { return QStringLiteral("Windows"); }

  /** Whether the file holds a style this program can load, with the style's name. No style
   *  engine reads style files yet, so none qualifies. */
  [[nodiscard]] bool isValidStyle(const QString& fileName, QString* styleName = nullptr) const;
  /** Registers the file's style; false when it is not a valid style or its name is taken. */
  bool loadFromFile(const QString& fileName);
  [[nodiscard]] bool styleExists(const QString& name) const;
  [[nodiscard]] QStringList styleNames() const { return FNames; }

private:
  StyleManager();
  QStringList FNames;
};

}  // namespace wexo::platform::qt
