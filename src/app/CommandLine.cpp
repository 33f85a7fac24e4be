/** @file CommandLine.cpp */
#include "app/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/Process.h"

namespace wexo::app {

// Sorts command-line arguments into switches and file names and makes file names absolute. The
// switch test matches prefixes against this shared list, then lets an existing file or folder of
// the same name win. File names are resolved against the current folder, and the last check tells
// whether an argument can join a "|"-separated line.
const QStringList& CommandLineSwitchNames() {
  static const QStringList names{QStringLiteral("MULTI"), QStringLiteral("HEX"), QStringLiteral("L"),
                                 QStringLiteral("RL"),    QStringLiteral("R"),   QStringLiteral("CP="),
                                 QStringLiteral("C"),     QStringLiteral("MONITOR")};
  return names;
}

bool IsSwitchArgument(const QString& argument) {
  if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-'))) return false;
  const QStringView rest = QStringView(argument).mid(1);
  if (rest.contains(QLatin1Char('/'))) return false;
  // Only the start has to match, so a value may follow: "/cp=1251" passes through "CP=".
  const bool named = std::any_of(CommandLineSwitchNames().begin(), CommandLineSwitchNames().end(),
                                 [&rest](const QString& name) { return rest.startsWith(name, Qt::CaseInsensitive); });
  // "/root" matches "R", yet counts as a file name where that folder exists.
  return named && !QFileInfo::exists(argument);
}

QString ExpandFileArgument(const QString& argument) {
  QString folder = QFile::decodeName(QByteArray::fromStdString(platform::currentFolder()));
  if (folder.isEmpty()) folder = QFile::decodeName(QByteArray::fromStdString(platform::environmentVariable("PWD").value_or("/")));
  const QString path = QDir::isAbsolutePath(argument) ? argument : folder + QLatin1Char('/') + argument;
  // Through a symbolic link ".." leads to the link target's parent, so the folder is resolved
  // by the file system rather than by cutting the text.
  if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
    const QFileInfo info(path);
    // With /a/link pointing to /b/c, "/a/link/../f.txt" gives parent "/b", where cutting text
    // would give "/a". The file itself need not exist; a missing parent yields an empty string and
    // falls through to cleanPath.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (!parent.isEmpty() && info.fileName() != QStringLiteral("..") && info.fileName() != QStringLiteral(".")) {
      // The root already ends in "/", so a second one would give "//name".
      return parent == QStringLiteral("/") ? parent + info.fileName() : parent + QLatin1Char('/') + info.fileName();
    }
  }
  return QDir::cleanPath(path);
}

bool CanPassInCommandLine(const QString& argument) { return !argument.contains(QLatin1Char('|')); }

}  // namespace wexo::app
