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

/** The switches of one processing run of a pending command line; all off at its start. */
struct TCommandLineRun {
  int CodePage = 50001;  // automatic detection
  bool Hex = false;
  bool ReadOnly = false;
  bool Reload = false;
  bool Monitor = false;
  bool Close = false;
  bool Multi = false;
  int Line = 0;  // "/L:n", 1-based; 0 none
};

/** The arguments of a pending command line ("a|b|"): empty pieces are skipped, so that an empty
 *  argument never hides the ones after it. */
[[nodiscard]] QStringList SplitPendingCommandLine(const QString& text);

/** Applies the argument to the run when it is a switch (see IsSwitchArgument) and says so. A
 *  number after "/L:" or "/CP=" that is no decimal number, or lies out of range, leaves the
 *  switch without effect. */
bool ApplyCommandLineSwitch(const QString& argument, TCommandLineRun& run);

/** The files (not folders; hidden ones too) of `folder` (the current folder when empty) whose
 *  names match `filter` ("*" and "?"), as full paths; sub-folders are not searched. */
[[nodiscard]] QStringList GetDirList(const QString& folder, const QString& filter);

}  // namespace wexo::app
