/** @file QXMRUList.h
 *  The recent-files list: the paths of the files most recently opened, saved or closed, most
 *  recent first, kept in Data/MRU.txt (UTF-16 little-endian with the mark FF FE, each path
 *  followed by CR LF) and shown in the "ReOpen" submenu and the Open button's drop-down. The list
 *  knows nothing of documents or menus: the main window adds paths and builds its menus from the
 *  items RefreshList gives. Paths compare exactly, as the file system does. */
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

/** Bounds that keep a damaged or hostile list file from costing memory or time. */
inline constexpr int kMRUMaxCapacity = 10000;
inline constexpr std::size_t kMRUMaxFileBytes = 4u << 20;

/** What a read or a write of the list file came to; Message says what went wrong, to show. */
struct TMRUResult {
  bool Ok = true;
  std::string Message;
};

/** One item of a recent-files menu. */
struct TMRUMenuItem {
  enum class Kind { File, Separator, Clear };
  Kind ItemKind = Kind::File;
  std::u16string Caption;
  std::u16string Path;  // Kind::File: the path to open
};

enum class TMRUMenu {
  RecentMenu,  // the "ReOpen" submenu: the caption shows the path as it is
  PopupMenu,   // the Open button's drop-down: the first "|" of a path shows as "?"
};

/** The caption of the item at `index` (0-based): "&0 path" … "&9 path", "&A path" … "&Z path",
 *  then "& path". An "&" of the path is doubled so that it shows as itself. */
[[nodiscard]] std::u16string MRUMenuCaption(int index, std::u16string_view path, TMRUMenu menu);

class TQXMRUList {
public:
  TQXMRUList() = default;

  /** Most entries kept (1 to kMRUMaxCapacity; default 10). */
  [[nodiscard]] int Capacity() const noexcept { return FCapacity; }
  void SetCapacity(int value) noexcept;
  /** Most items shown in each menu (0 to 65535; default 65535). */
  [[nodiscard]] int MaxDisplay() const noexcept { return FMaxDisplay; }
  void SetMaxDisplay(int value) noexcept;

  std::u16string ClearMenuString;  // caption of the item that empties the list
  std::u16string FileExtensions;   // when set, entries with another extension are dropped
  bool RemoveInvalid = false;      // entries whose file is gone are dropped while menus are filled

  [[nodiscard]] const std::string& Filename() const noexcept { return FFilename; }
  /** Sets the list file's path and loads it (see LoadList). */
  TMRUResult SetFilename(std::string path);
  /** The entries, most recent first; loads the list first. */
  [[nodiscard]] const std::vector<std::u16string>& Strings();
  /** The first entry, or empty; and its folder. */
  [[nodiscard]] std::u16string MRUFile();
  [[nodiscard]] std::u16string MRUDirectory();
  [[nodiscard]] bool Loaded() const noexcept { return FLoaded; }

  /** Puts a path at the front (an entry for the same path moves there), dropping the oldest
   *  entries beyond Capacity. Only absolute paths are listed; a name holding a line break or NUL
   *  cannot be stored one per line and is refused. The file is not written. */
  void AddFile(std::u16string_view fileName);
  /** Empties the list and writes the file at once. */
  TMRUResult ClearList();
  /** Reads the file unless the list was read already. A missing file gives an empty list; a file
   *  that cannot be read gives an empty list and a message. */
  TMRUResult LoadList();
  /** Writes the file through the safe-save recipe; a failed write is tried once more after
   *  RetryDelay. Nothing happens without a Filename. */
  TMRUResult SaveList();
  void RemoveItem(int index);
  void RemovePath(std::u16string_view path);

  /** The items of a menu: the entries from the front, up to MaxDisplay, dropping on the way the
   *  empty ones, those of another extension (FileExtensions) and, with RemoveInvalid, those
   *  whose file is gone; then a separator and the clear item. */
  [[nodiscard]] std::vector<TMRUMenuItem> RefreshList(TMRUMenu menu);

  /** The pause before the second try of a failed write (tests shorten it). */
  std::chrono::milliseconds RetryDelay{500};

private:
  TMRUResult WriteFile() const;

  std::vector<std::u16string> FMRU;
  int FCapacity = 10;
  int FMaxDisplay = 65535;
  std::string FFilename;
  bool FLoaded = false;
};

/** The list's options from section [Customize]: Capacity the larger of MenuRecent (default 20)
 *  and HomeRecent (default 50), MaxDisplay MenuRecent, RemoveInvalid RemoveInvalidMRU (default
 *  `removeInvalidDefault`: false where the options are applied, true at the first show). */
void ApplyMRUSettings(TQXMRUList& list, const TCustomIniFile* settings, bool removeInvalidDefault = false);

/** The list file's bytes for `paths`: the mark FF FE, then each path in UTF-16 little-endian
 *  followed by CR LF. */
[[nodiscard]] std::string EncodeMRUFile(const std::vector<std::u16string>& paths);
/** The paths of a list file's bytes: the byte-order mark decides the encoding (UTF-8, UTF-16 in
 *  either order; without one UTF-8 when the bytes are valid UTF-8, else the ANSI code page);
 *  lines end at CR LF, LF or CR; lines holding NUL are dropped. */
[[nodiscard]] std::vector<std::u16string> DecodeMRUFile(std::string_view bytes);

}  // namespace wexo::app
