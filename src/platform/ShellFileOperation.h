/** @file ShellFileOperation.h
 *  Moving, copying, deleting and renaming files and folders the way the desktop's file manager
 *  does: several sources at once, wildcards in a source's name, whole folders, deleting to the
 *  desktop's trash (the freedesktop.org trash in $XDG_DATA_HOME/Trash), and a question before an
 *  existing file is replaced or anything is deleted unless the flags waive it. */
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wexo::platform {

enum class ShellOperation { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

// The operation's flags, with the values callers store and pass.
inline constexpr unsigned FOF_MULTIDESTFILES = 0x0001;     // one destination per source
inline constexpr unsigned FOF_SILENT = 0x0004;             // no progress display
inline constexpr unsigned FOF_RENAMEONCOLLISION = 0x0008;  // a new name instead of replacing
inline constexpr unsigned FOF_NOCONFIRMATION = 0x0010;     // answer every question with yes
inline constexpr unsigned FOF_ALLOWUNDO = 0x0040;          // delete to the trash
inline constexpr unsigned FOF_FILESONLY = 0x0080;          // wildcards match files, not folders
inline constexpr unsigned FOF_NOCONFIRMMKDIR = 0x0200;     // create a missing destination folder unasked
inline constexpr unsigned FOF_NOERRORUI = 0x0400;          // the caller reports errors itself

/** Asks the user a yes-or-no question; true goes ahead. Without one every question is a yes. */
using ShellConfirm = std::function<bool(const std::string& question)>;

struct ShellResult {
  bool ok = true;
  bool anyAborted = false;  // the user said no to at least one question
  std::string error;        // why it failed
};

/** Runs the operation on every source in turn and stops at the first failure. Destinations:
 *  with FOF_MULTIDESTFILES one per source; otherwise one, which is the target's full name for a
 *  single source that is not an existing folder, else the folder that receives the sources.
 *  Rename takes a destination name in the source's folder or a full path. */
[[nodiscard]] ShellResult shellFileOperation(ShellOperation operation, const std::vector<std::string>& sources,
                                             const std::vector<std::string>& destinations, unsigned flags,
                                             const ShellConfirm& confirm = {});

/** Moves a file or folder into the user's trash with its .trashinfo record. */
[[nodiscard]] ShellResult moveToTrash(const std::string& path);

/** The user's trash folder ($XDG_DATA_HOME/Trash); empty when there is no home folder. */
[[nodiscard]] std::string trashFolder();

}  // namespace wexo::platform
