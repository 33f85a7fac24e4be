/** @file QXMRUListMenu.h
 *  The recent-files list on screen: its menus filled from the list, and the list file loaded at
 *  the window's first show. */
#pragma once

#include <functional>
#include <string>

#include "app/commands/QXMRUList.h"

class QMenu;

namespace wexo::app {

/** Fills `menu` with the list's items for `kind` (entries, a separator and the clear item).
 *  Choosing an entry calls `open` with its path; the clear item empties the list, writes the
 *  file and calls `cleared`. */
void FillRecentMenu(QMenu& menu, TQXMRUList& list, TMRUMenu kind, std::function<void(const std::u16string&)> open,
                    std::function<void()> cleared = {});

/** The first show's part: the clear item's caption, the list file `<settings>/Data/MRU.txt`
 *  read (created empty, with its folder, when missing). A file that cannot be read or written
 *  leaves an empty list; the result says why. */
TMRUResult LoadRecentFiles(TQXMRUList& list, const std::string& settingsFolder, std::u16string clearCaption);

}  // namespace wexo::app
