/** @file FolderWalker.h
 *  Lists the files of the searched folders in a stable order: each folder's entries sorted by
 *  name (byte order), sub-folders walked where they stand, depth first. Hidden entries (names
 *  starting with ".") are not searched but reported as skipped (files that pass the file test,
 *  and folders when sub-folders are searched); devices, pipes and sockets are left out. Links are
 *  followed, but a folder already walked under the same root is not walked again, so link loops
 *  end. */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/files/FileMasks.h"

namespace wexo::search {

/** The entries of a folder list ("a;b"): empty entries are dropped, and each kept one ends with
 *  "/" (added when missing). */
[[nodiscard]] std::vector<std::u16string> SplitFolderList(std::u16string_view folders);

/** Conversions between the UTF-16 names the search reports and the file system's bytes (UTF-8;
 *  bytes that are not UTF-8 become U+FFFD in the reported name only). */
[[nodiscard]] std::string NativePath(std::u16string_view path);
[[nodiscard]] std::u16string DisplayPath(std::string_view nativePath);

struct TWalkEntry {
  enum class TKind : std::uint8_t {
    File,              // to be read
    Binary,            // its extension is one of BinaryFileExtensions: never read
    UnreadableFile,    // its name passes the file test, but it cannot be examined (dangling link, ...)
    UnreadableFolder,  // a folder that cannot be listed
    Hidden,            // a hidden file or folder: not searched
  };
  std::string Path;  // the file system's name
  TKind Kind = TKind::File;
  int Error = 0;  // the system's error number of the unreadable kinds
};

class TFolderWalker {
public:
  /** `roots` as SplitFolderList gives them. */
  TFolderWalker(std::vector<std::u16string> roots, std::u16string_view fileTypes, bool subFolders);

  /** Calls `visit` for every entry in walk order. Returns false when `cancel` stopped it. */
  bool Walk(const std::function<void(TWalkEntry&&)>& visit, const std::atomic<bool>& cancel) const;

private:
  bool WalkRoot(const std::string& root, const std::function<void(TWalkEntry&&)>& visit,
                const std::atomic<bool>& cancel) const;

  std::vector<std::u16string> FRoots;
  TFileTypeFilter FFilter;
  bool FSubFolders = false;
};

}  // namespace wexo::search
