// The recent-files menus and the list file's first loading.
#include "app/commands/QXMRUListMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <filesystem>

#include "platform/File.h"

namespace wexo::app {

// Refills the menu from a fresh RefreshList. The clear action holds the list by reference, so the
// list must outlive the menu's actions, while `open`, `cleared` and each path are copied into the
// handlers.
void FillRecentMenu(QMenu& menu, TQXMRUList& list, TMRUMenu kind, std::function<void(const std::u16string&)> open,
                    std::function<void()> cleared) {
  menu.clear();
  for (const TMRUMenuItem& item : list.RefreshList(kind)) {
    switch (item.ItemKind) {
      case TMRUMenuItem::Kind::Separator: menu.addSeparator(); break;
      case TMRUMenuItem::Kind::Clear: {
        QAction* action = menu.addAction(QString::fromStdU16String(item.Caption));
        QObject::connect(action, &QAction::triggered, &menu, [&list, cleared] {
          list.ClearList();
          if (cleared) cleared();
        });
        break;
      }
      case TMRUMenuItem::Kind::File: {
        QAction* action = menu.addAction(QString::fromStdU16String(item.Caption));
        const std::u16string path = item.Path;
        QObject::connect(action, &QAction::triggered, &menu, [open, path] {
          if (open) open(path);
        });
        break;
      }
    }
  }
}

TMRUResult LoadRecentFiles(TQXMRUList& list, const std::string& settingsFolder, std::u16string clearCaption) {
  list.ClearMenuString = std::move(clearCaption);
  const std::string folder = settingsFolder + "/Data";
  std::error_code error;
  // With the error code overload a failure does not throw; a folder that could not be made shows
  // up when SaveList cannot write.
  std::filesystem::create_directories(folder, error);
  const std::string path = folder + "/MRU.txt";
  // Noted before loading, because a missing file also loads as an empty list.
  const bool existed = platform::fileExists(path);
  TMRUResult result = list.SetFilename(path);
  // Only a missing file is written here, so one that exists but cannot be read is not replaced by
  // the empty list.
  if (!existed) result = list.SaveList();
  return result;
}

}  // namespace wexo::app
