/** @file FolderWalker.cpp
 *  POSIX listing: a folder is read whole and sorted before any of its entries is visited, and
 *  the walk keeps one open listing at a time, however deep the tree. */
#include "app/search/files/FolderWalker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "text/loadsave/TextCodecs.h"

namespace wexo::search {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct Child {
  std::string Name;
  // DT_UNKNOWN also comes from file systems that don't tell the type in a listing; the walk then
  // asks stat.
  unsigned char Type = DT_UNKNOWN;
};

// One level of the walk. Path keeps its final "/" so that a child's path is plain concatenation,
// and Next is the child to visit when the walk comes back to this level.
struct Frame {
  std::string Path;  // ends with "/"
  std::vector<Child> Children;
  std::size_t Next = 0;
};

using FolderId = std::pair<dev_t, ino_t>;

/** The sorted visible entries of an open folder. */
std::vector<Child> listFolder(DIR* dir, int& error) {
  std::vector<Child> children;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Without the reset an older error would pass for a failed listing.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // The name is copied because the next readdir may overwrite the entry.
    children.push_back({entry->d_name, entry->d_type});
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.Name < b.Name; });
  return children;
}

}  // namespace

std::vector<std::u16string> SplitFolderList(std::u16string_view folders) {
  std::vector<std::u16string> result;
  std::size_t start = 0;
  // With "a;b" the starts are 0 and 2, then 4 is beyond the size 3 and ends the loop. A start
  // equal to the size is the empty entry after a final ";", which is dropped below.
  while (start <= folders.size()) {
    std::size_t end = folders.find(u';', start);
    if (end == std::u16string_view::npos) end = folders.size();
    std::u16string_view entry = folders.substr(start, end - start);
    // An empty entry would be the process's current folder: nobody means that.
    if (entry.find_first_not_of(u' ') != std::u16string_view::npos) {
      // Only entries made wholly of spaces are dropped; spaces around a name stay part of it.
      std::u16string folder(entry);
      if (folder.back() != u'/') folder.push_back(u'/');
      result.push_back(std::move(folder));
    }
    start = end + 1;
  }
  return result;
}

std::string NativePath(std::u16string_view path) {
  // A UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair takes four for its two
  // units.
  std::string bytes(path.size() * 3, '\0');
  std::size_t consumed = 0;
  std::uint64_t unencodable = 0;
  bytes.resize(EncodeUtf8(path.data(), path.size(), bytes.data(), true, consumed, unencodable));
  return bytes;
}

std::u16string DisplayPath(std::string_view nativePath) {
  std::u16string text(nativePath.size() + 16, u'\0');
  std::size_t consumed = 0;
  std::uint64_t invalid = 0;
  text.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(nativePath.data()), nativePath.size(), text.data(),
                         true, consumed, invalid));
  return text;
}

TFolderWalker::TFolderWalker(std::vector<std::u16string> roots, std::u16string_view fileTypes, bool subFolders)
    : FRoots(std::move(roots)), FFilter(fileTypes), FSubFolders(subFolders) {}

bool TFolderWalker::Walk(const std::function<void(TWalkEntry&&)>& visit, const std::atomic<bool>& cancel) const {
  for (const std::u16string& root : FRoots) {
    if (!WalkRoot(NativePath(root), visit, cancel)) return false;
  }
  return true;
}

bool TFolderWalker::WalkRoot(const std::string& root, const std::function<void(TWalkEntry&&)>& visit,
                             const std::atomic<bool>& cancel) const {
  // Kept per root, so a folder reachable from two roots is listed under both.
  std::set<FolderId> visited;
  std::vector<Frame> stack;
  // Stacks a folder's listing, unless the folder was walked already (a link led back to it).
  auto enter = [&](const std::string& path) {
    DirHandle dir(opendir(path.c_str()));
    if (!dir) {
      visit({path, TWalkEntry::TKind::UnreadableFolder, errno});
      return;
    }
    struct stat info {};
    // Device and inode identify the folder whatever path led to it. It is recorded before its
    // children are visited, so a link back to an ancestor is caught too. If fstat fails, the
    // folder is walked without this check.
    if (fstat(dirfd(dir.get()), &info) == 0 && !visited.insert({info.st_dev, info.st_ino}).second) return;
    int error = 0;
    std::vector<Child> children = listFolder(dir.get(), error);
    // A listing that broke off is reported, and the entries read until then are still walked.
    if (error != 0) visit({path, TWalkEntry::TKind::UnreadableFolder, error});
    stack.push_back({path, std::move(children), 0});
  };

  enter(root);
  while (!stack.empty()) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    Frame& frame = stack.back();
    if (frame.Next == frame.Children.size()) {
      stack.pop_back();
      continue;
    }
    // Next moves on before a sub-folder is entered, so the walk resumes behind it once that
    // folder's frame is popped.
    const Child child = frame.Children[frame.Next++];
    std::string path = frame.Path + child.Name;
    unsigned char type = child.Type;
    int error = 0;
    // stat follows links, so a link counts as what it points to. A dangling one keeps DT_UNKNOWN
    // with its error set, which carries it past the test for devices below.
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat info {};
      if (stat(path.c_str(), &info) != 0) {
        error = errno;
        type = DT_UNKNOWN;
      } else {
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
      }
    }
    const bool hidden = child.Name.front() == '.';
    if (type == DT_DIR) {
      if (!FSubFolders) continue;
      if (hidden) visit({std::move(path), TWalkEntry::TKind::Hidden, 0});
      else enter(path + '/');  // may reallocate the stack: `frame` is not used again
      continue;
    }
    if (type != DT_REG && error == 0) continue;  // devices, pipes, sockets
    const std::u16string name = DisplayPath(child.Name);
    // The filter comes before the reports: a hidden or dangling entry whose name doesn't match is
    // left out without a report.
    if (!FFilter.MatchesTypes(name)) continue;
    // Hidden is tested first, so a hidden dangling link is reported as hidden, not as unreadable.
    if (hidden) {
      visit({std::move(path), TWalkEntry::TKind::Hidden, 0});
    } else if (error != 0) {
      visit({std::move(path), TWalkEntry::TKind::UnreadableFile, error});
    } else if (IsBinaryFileExtension(LowerCaseText(FileExtension(name)))) {
      visit({std::move(path), TWalkEntry::TKind::Binary, 0});
    } else {
      visit({std::move(path), TWalkEntry::TKind::File, 0});
    }
  }
  return true;
}

}  // namespace wexo::search
