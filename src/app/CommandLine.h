/** @file CommandLine.h
 *  What an argument of the command line is: a switch or a file name, and the form in which it
 *  joins a pending command line (arguments each followed by "|"). */
#pragma once

#include <QString>
#include <QStringList>

namespace wexo::app {

/** The switch names, in the order they are tested ("/RL" before "/R", "/CP=" before "/C"). */
[[nodiscard]] const QStringList& CommandLineSwitchNames();

/** A switch begins with "/" (or "-" in its place) followed by a switch name in any case, holds
 *  no further "/" and names no existing file or folder. Anything else is a file name. */
[[nodiscard]] bool IsSwitchArgument(const QString& argument);

/** A file name made absolute against the current folder, "." and ".." resolved. */
[[nodiscard]] QString ExpandFileArgument(const QString& argument);

/** Whether the argument survives the "|"-separated form unchanged: a "|" inside it would cut
 *  it into pieces (and a piece could pass for a switch). */
[[nodiscard]] bool CanPassInCommandLine(const QString& argument);

}  // namespace wexo::app
