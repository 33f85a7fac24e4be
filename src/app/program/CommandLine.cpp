/** @file CommandLine.cpp */
#include "app/program/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "platform/Process.h"

namespace wexo::app {

// Sorts command-line arguments into switches and files, and prepares both for use.
// IsSwitchArgument decides by the names listed here, matched as prefixes in any case, and
// ApplyCommandLineSwitch records the switch in a TCommandLineRun. File arguments are made absolute
// by ExpandFileArgument. Several arguments can travel as one text joined by '|', which
// CanPassInCommandLine guards and SplitPendingCommandLine takes apart. A new switch needs both an
// entry here and a branch in ApplyCommandLineSwitch.
const QStringList& CommandLineSwitchNames() {
  static const QStringList names{QStringLiteral("MULTI"), QStringLiteral("HEX"), QStringLiteral("L"),
                                 QStringLiteral("RL"),    QStringLiteral("R"),   QStringLiteral("CP="),
                                 QStringLiteral("C"),     QStringLiteral("MONITOR")};
  return names;
}

bool IsSwitchArgument(const QString& argument) {
  if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-'))) return false;
  const QStringView rest = QStringView(argument).mid(1);
  // A second slash marks an absolute path, such as "/home/a.txt".
  if (rest.contains(QLatin1Char('/'))) return false;
  const bool named = std::any_of(CommandLineSwitchNames().begin(), CommandLineSwitchNames().end(),
                                 [&rest](const QString& name) { return rest.startsWith(name, Qt::CaseInsensitive); });
  // An existing file wins over a switch: "-letter.txt" starts with L and would count as one unless
  // such a file is there.
  return named && !QFileInfo::exists(argument);
}

QString ExpandFileArgument(const QString& argument) {
  QString folder = QFile::decodeName(QByteArray::fromStdString(platform::currentFolder()));
  // PWD stands in when the current folder cannot be told, and the root when that is not set
  // either.
  if (folder.isEmpty()) folder = QFile::decodeName(QByteArray::fromStdString(platform::environmentVariable("PWD").value_or("/")));
  const QString path = QDir::isAbsolutePath(argument) ? argument : folder + QLatin1Char('/') + argument;
  // Through a symbolic link ".." leads to the link target's parent, so the folder is resolved
  // by the file system rather than by cutting the text.
  if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
    const QFileInfo info(path);
    // Only the folder is resolved; the last name is kept, even if it is a link itself. With
    // /a/link pointing to /b/c, "/a/link/../x" becomes /b/x, not /a/x. A folder that does not
    // exist gives an empty result, and the path is then cleaned as text.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (!parent.isEmpty() && info.fileName() != QStringLiteral("..") && info.fileName() != QStringLiteral(".")) {
      return parent == QStringLiteral("/") ? parent + info.fileName() : parent + QLatin1Char('/') + info.fileName();
    }
  }
  return QDir::cleanPath(path);
}

// '|' separates the arguments in the joined text, so a name containing it would arrive as two.
bool CanPassInCommandLine(const QString& argument) { return !argument.contains(QLatin1Char('|')); }

QStringList SplitPendingCommandLine(const QString& text) {
  return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

namespace {

// A decimal number after the first `separator`, blanks trimmed; nothing when it is none.
std::optional<int> numberAfter(const QString& argument, QChar separator, int lowest, int highest) {
  const qsizetype at = argument.indexOf(separator);
  if (at < 0) return std::nullopt;
  bool ok = false;
  // "L:12" gives 12. Text that is not a number, or one too large for an int, clears `ok`.
  const int value = argument.mid(at + 1).trimmed().toInt(&ok, 10);
  if (!ok || value < lowest || value > highest) return std::nullopt;
  return value;
}

}  // namespace

bool ApplyCommandLineSwitch(const QString& argument, TCommandLineRun& run) {
  if (!IsSwitchArgument(argument)) return false;
  const QString name = argument.mid(1);
  auto is = [&name](const char* prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); };
  // The tests match prefixes, so longer names must come before shorter ones: with R first, "/RL"
  // would set ReadOnly, and with C first, "/CP=1252" would set Close.
  if (is("MULTI")) {
    run.Multi = true;
  } else if (is("HEX")) {
    run.Hex = true;
  } else if (is("L")) {
    // A missing or unusable number, as in "/L:0", leaves Line as it was, yet the argument still
    // counts as a switch and the result is true.
    if (const auto line = numberAfter(name, QLatin1Char(':'), 1, 2'000'000'000)) run.Line = *line;
  } else if (is("RL")) {
    run.Reload = true;
  } else if (is("R")) {
    run.ReadOnly = true;
  } else if (is("CP=")) {
    if (const auto codePage = numberAfter(name, QLatin1Char('='), 1, 65535)) run.CodePage = *codePage;
  } else if (is("C")) {
    run.Close = true;
  } else if (is("MONITOR")) {
    run.Monitor = true;
  }
  return true;
}

QStringList GetDirList(const QString& folder, const QString& filter) {
  const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
  QStringList result;
  if (!dir.exists()) return result;
  // Hidden and system files are included, folders are not, and the list is sorted by name.
  const QFileInfoList entries =
      dir.entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) result.append(entry.absoluteFilePath());
  return result;
}

}  // namespace wexo::app
