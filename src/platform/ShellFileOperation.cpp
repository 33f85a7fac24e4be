/** @file ShellFileOperation.cpp */
#include "platform/ShellFileOperation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Process.h"
#include "platform/SafeSave.h"

namespace wexo::platform {

namespace fs = std::filesystem;

namespace {

// Copies, moves, renames, deletes or trashes files and folders. shellFileOperation expands the
// sources, has operationTarget work out where a copy, move or rename goes, and hands copies and
// moves to an Operation, which carries the flags, the confirm callback and the memory of a refused
// question through the recursion. A step that cannot go on throws Failure; shellFileOperation and
// moveToTrash turn it into the result's message, and what was done before it stays done. Moving
// and trashing try rename first and fall back on copy and delete when the target is on another
// file system.
struct Failure {
  std::string message;
};

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }

std::string absolutePath(const std::string& path) {
  fs::path result(path);
  if (result.is_relative()) result = fs::path(currentFolder()) / result;
  // Works on the text alone and follows no links: "/a/b/../c/" becomes "/a/c". The trailing slash
  // has to go because fileNameOf would give an empty name for "/a/c/", and the "into itself"
  // checks append their own slash; the root keeps its one character.
  std::string text = result.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::optional<struct stat> linkStatus(const std::string& path) {
  struct stat info {};
  // lstat describes a link itself, so a dangling link still counts as existing. On failure errno
  // is left for the caller's message.
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

bool isFolder(const std::optional<struct stat>& info) { return info && S_ISDIR(info->st_mode); }

// Inode numbers are unique within one file system only, so the device is compared too. Two hard
// links to one file count as the same entry.
bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// "name (2).ext", "name (3).ext", ... beside `target`, the first that does not exist.
std::string uniqueName(const std::string& target) {
  const fs::path path(target);
  // Only the last extension is split off: "a.tar.gz" gives "a.tar (2).gz".
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  for (int number = 2;; ++number) {
    const std::string candidate =
        (path.parent_path() / (stem + " (" + std::to_string(number) + ")" + extension)).string();
    if (!linkStatus(candidate)) return candidate;
  }
}

class Operation {
public:
  Operation(unsigned flags, const ShellConfirm& confirm) : FFlags(flags), FConfirm(confirm) {}

  // True to go ahead; a no is remembered as an aborted step.
  bool ask(const std::string& question) {
    // Without a callback, or with FOF_NOCONFIRMATION, the answer is yes and no abort is recorded.
    if ((FFlags & FOF_NOCONFIRMATION) != 0 || !FConfirm) return true;
    if (FConfirm(question)) return true;
    FAnyAborted = true;
    return false;
  }
  [[nodiscard]] bool anyAborted() const noexcept { return FAnyAborted; }
  [[nodiscard]] unsigned flags() const noexcept { return FFlags; }

  void copyEntry(const std::string& source, std::string target);
  void moveEntry(const std::string& source, std::string target);

private:
  // Copies an entry whose target was settled already: nothing is asked again.
  void copySettled(const std::string& source, const std::string& target, const struct stat& info);
  void copyFile(const std::string& source, const std::string& target, const struct stat& info);
  void copyLink(const std::string& source, const std::string& target);
  // Settles an existing target: false when the entry is to be skipped; `target` may change.
  bool settleCollision(std::string& target, const struct stat& sourceInfo, bool copying);

  unsigned FFlags;
  // Held by reference, so the callback has to outlive the Operation; a temporary passed to the
  // constructor would dangle.
  const ShellConfirm& FConfirm;
  bool FAnyAborted = false;
};

void removeEntry(const std::string& path) {
  std::error_code error;
  // remove_all deletes a symbolic link itself, not what it points to, and a path that is already
  // gone is no error.
  fs::remove_all(path, error);
  if (error) throw Failure{"Cannot delete \"" + path + "\": " + error.message()};
}

bool Operation::settleCollision(std::string& target, const struct stat& sourceInfo,
                                bool copying) {
  const auto targetInfo = linkStatus(target);
  if (!targetInfo) return true;
  if (sameEntry(sourceInfo, *targetInfo)) {
    if (!copying) return false;  // moving onto itself changes nothing
    // Copying a file onto itself makes a duplicate beside it, so "a.txt" yields "a (2).txt"
    // without a question.
    target = uniqueName(target);
    return true;
  }
  // Tested before FOF_RENAMEONCOLLISION, so two folders merge even with that flag, and the
  // collisions are settled entry by entry inside them.
  if (S_ISDIR(sourceInfo.st_mode) && S_ISDIR(targetInfo->st_mode)) return true;  // folders merge
  if ((FFlags & FOF_RENAMEONCOLLISION) != 0) {
    target = uniqueName(target);
    return true;
  }
  // Neither a folder over a file nor a file over a folder is offered as a question; replacing
  // would mean deleting a whole tree or a file of another kind.
  if (S_ISDIR(sourceInfo.st_mode) != S_ISDIR(targetInfo->st_mode)) {
    throw Failure{"Cannot replace \"" + target + "\": one is a folder and the other is not"};
  }
  return ask("The destination already contains \"" + fileNameOf(target) + "\". Replace it?");
}

void Operation::copyFile(const std::string& source, const std::string& target, const struct stat& info) {
  // Failure is not a std::exception, and the public functions catch Failure alone, so errors of
  // the reader and writer are converted here.
  try {
    File input(source, File::Mode::Read);
    SafeFileWriter output(target, static_cast<std::uint64_t>(info.st_size));
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const std::size_t got = input.read(buffer.data(), buffer.size());
      if (got == 0) break;
      output.write(buffer.data(), got);
    }
    output.commit();
  } catch (const std::exception& error) {
    throw Failure{"Cannot copy \"" + source + "\": " + error.what()};
  }
  ::chmod(target.c_str(), info.st_mode & 07777);
  // The times are set last because writing the content changes the modification time.
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ::utimensat(AT_FDCWD, target.c_str(), times, 0);
}

void Operation::copyLink(const std::string& source, const std::string& target) {
  std::error_code error;
  const fs::path linkTarget = fs::read_symlink(source, error);
  // create_symlink does not replace an existing name, so the old target goes first. It cannot be a
  // folder here, as settleCollision refuses that pairing. Reading the link before this keeps the
  // target when the source is unreadable.
  if (!error && linkStatus(target)) fs::remove(target, error);
  if (!error) fs::create_symlink(linkTarget, target, error);
  if (error) throw Failure{"Cannot copy \"" + source + "\": " + error.message()};
}

void Operation::copyEntry(const std::string& source, std::string target) {
  const auto info = linkStatus(source);
  if (!info) throw Failure{"Cannot find \"" + source + "\": " + systemReason(errno)};
  // Such a copy would keep finding its own output. The added slash keeps siblings apart: for
  // "/a/b", the target "/a/b/c" is refused and "/a/bc" is allowed.
  if (S_ISDIR(info->st_mode) && (target == source || target.rfind(source + "/", 0) == 0)) {
    throw Failure{"Cannot copy the folder \"" + source + "\" into itself"};
  }
  if (!settleCollision(target, *info, true)) return;
  copySettled(source, target, *info);
}

void Operation::copySettled(const std::string& source, const std::string& target, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) {
    copyLink(source, target);
  } else if (S_ISDIR(info.st_mode)) {
    // The owner's rwx bits are added because the children still have to be created inside: a
    // source folder of mode 0555 asks for 0755, less the umask. An existing folder is accepted,
    // which is how a merge continues.
    if (::mkdir(target.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0 && !(errno == EEXIST && isFolder(linkStatus(target)))) {
      throw Failure{"Cannot create the folder \"" + target + "\": " + systemReason(errno)};
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(source, error)) {
      // Children go through copyEntry, not copySettled, because in a merged folder their own
      // targets may exist and need settling.
      copyEntry(entry.path().string(), target + "/" + entry.path().filename().string());
    }
    if (error) throw Failure{"Cannot read the folder \"" + source + "\": " + error.message()};
  } else {
    copyFile(source, target, info);
  }
}

void Operation::moveEntry(const std::string& source, std::string target) {
  const auto info = linkStatus(source);
  if (!info) throw Failure{"Cannot find \"" + source + "\": " + systemReason(errno)};
  if (S_ISDIR(info->st_mode) && target.rfind(source + "/", 0) == 0) {
    throw Failure{"Cannot move the folder \"" + source + "\" into itself"};
  }
  if (!settleCollision(target, *info, false)) return;
  if (S_ISDIR(info->st_mode) && isFolder(linkStatus(target))) {
    std::error_code error;
    // The names are collected first, since moving children changes the folder that is being read.
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(source, error)) children.push_back(entry.path());
    if (error) throw Failure{"Cannot read the folder \"" + source + "\": " + error.message()};
    for (const auto& child : children) moveEntry(child.string(), target + "/" + child.filename().string());
    // rmdir removes an empty folder only, so a child that stayed behind keeps its parent.
    if (!FAnyAborted) ::rmdir(source.c_str());
    return;
  }
  if (::rename(source.c_str(), target.c_str()) == 0) return;
  // EXDEV means that the target is on another file system, where rename cannot work; other errors
  // are final.
  if (errno != EXDEV) throw Failure{"Cannot move \"" + source + "\": " + systemReason(errno)};
  // The collision was settled above: asking again could leave the copy undone and the source gone.
  copySettled(source, target, *info);
  // Reached only when copySettled has returned; a Failure thrown there leaves the source in place.
  removeEntry(source);
}

// Sources with a wildcard in their name stand for every matching entry of their folder.
std::vector<std::string> expandSources(const std::vector<std::string>& sources, unsigned flags) {
  std::vector<std::string> result;
  for (const std::string& source : sources) {
    if (source.empty()) continue;
    const std::string path = absolutePath(source);
    const std::string name = fileNameOf(path);
    if (!hasWildcard(name)) {
      result.push_back(path);
      continue;
    }
    // "*.*" stands for every name, as a literal match would miss names without a dot, such as
    // "README".
    const std::string pattern = name == "*.*" ? std::string("*") : name;
    const std::string folder = fs::path(path).parent_path().string();
    std::error_code error;
    std::vector<std::string> matches;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string entryName = entry.path().filename().string();
      if (::fnmatch(pattern.c_str(), entryName.c_str(), 0) != 0) continue;
      // FOF_FILESONLY filters wildcard matches; a folder named outright was already added above.
      if ((flags & FOF_FILESONLY) != 0 && isFolder(linkStatus(entry.path().string()))) continue;
      matches.push_back(entry.path().string());
    }
    // Directory order is unspecified, and FOF_MULTIDESTFILES pairs sources with destinations by
    // position, so the matches need a stable order. A pattern that matches nothing adds nothing.
    std::sort(matches.begin(), matches.end());
    result.insert(result.end(), matches.begin(), matches.end());
  }
  return result;
}

std::string percentEncodedPath(const std::string& path) {
  std::string result;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        std::strchr("/-_.~", c) != nullptr) {
      result += c;
    } else {
      // Room for the percent sign, two digits and the terminator. Encoding goes byte by byte: a
      // space becomes "%20", and a UTF-8 letter of two bytes becomes two escapes. Line breaks are
      // escaped as well, so a path cannot break up the line-based record.
      char escaped[4] = {};
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      result += escaped;
    }
  }
  return result;
}

void ensureTrashFolder(const std::string& folder) {
  for (const std::string& path : {folder, folder + "/files", folder + "/info"}) {
    std::error_code error;
    fs::create_directories(path, error);
    // linkStatus does not follow links, so a symbolic link in place of one of these folders is
    // refused.
    if (error || !isFolder(linkStatus(path))) throw Failure{"Cannot create the trash folder \"" + path + "\""};
    ::chmod(path.c_str(), 0700);
  }
}

// Reserves a name in the trash by creating its .trashinfo file exclusively.
std::string reserveTrashName(const std::string& trash, const std::string& original, int& infoDescriptor) {
  const fs::path name(fileNameOf(original));
  for (int number = 1;; ++number) {
    const std::string candidate =
        number == 1 ? name.string() : name.stem().string() + "." + std::to_string(number) + name.extension().string();
    const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
    // O_EXCL lets one process win a name when several trash at once; the others see EEXIST and go
    // on to the next, "a.txt", then "a.2.txt", then "a.3.txt". On return the descriptor belongs to
    // the caller, who has to write and close it.
    infoDescriptor = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (infoDescriptor < 0) {
      if (errno == EEXIST) continue;
      throw Failure{"Cannot write \"" + infoPath + "\": " + systemReason(errno)};
    }
    // A file may lie in the trash without its record. Its name is given up again, because the
    // later rename would replace it.
    if (!linkStatus(trash + "/files/" + candidate)) return candidate;
    ::close(infoDescriptor);
    ::unlink(infoPath.c_str());
  }
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

void trashEntry(const std::string& source) {
  const std::string path = absolutePath(source);
  if (!linkStatus(path)) throw Failure{"Cannot find \"" + path + "\": " + systemReason(errno)};
  const std::string trash = trashFolder();
  if (trash.empty()) throw Failure{"There is no trash folder: the home folder is unknown"};
  ensureTrashFolder(trash);
  int infoDescriptor = -1;
  const std::string name = reserveTrashName(trash, path, infoDescriptor);
  const std::string infoPath = trash + "/info/" + name + ".trashinfo";
  const std::string record = "[Trash Info]\nPath=" + percentEncodedPath(path) + "\nDeletionDate=" + deletionDate() + "\n";
  // A short write counts as a failure, since half a record could not tell where the entry came
  // from. The record is complete before the entry moves, so an entry does not reach the trash
  // without one.
  const bool written = ::write(infoDescriptor, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  const bool closed = ::close(infoDescriptor) == 0;
  if (!written || !closed) {
    ::unlink(infoPath.c_str());
    throw Failure{"Cannot write \"" + infoPath + "\""};
  }
  const std::string target = trash + "/files/" + name;
  if (::rename(path.c_str(), target.c_str()) == 0) return;
  if (errno != EXDEV) {
    // Saved because unlink may change errno before the message is built.
    const int reason = errno;
    ::unlink(infoPath.c_str());
    throw Failure{"Cannot move \"" + path + "\" to the trash: " + systemReason(reason)};
  }
  // Another file system: the trash gets a copy, then the original goes.
  try {
    // Static because Operation keeps a reference to it. An empty callback means yes to everything,
    // so no entry is skipped before the original is deleted.
    static const ShellConfirm noQuestions;
    Operation copy(FOF_NOCONFIRMATION, noQuestions);
    copy.copyEntry(path, target);
  } catch (const Failure&) {
    // Takes back the partial copy and its record; the original has not been touched yet.
    removeEntry(target);
    ::unlink(infoPath.c_str());
    throw;
  }
  removeEntry(path);
}

std::string operationTarget(ShellOperation operation, const std::string& source, const std::vector<std::string>& destinations,
                            std::size_t index, std::size_t count, unsigned flags, Operation& run) {
  if (destinations.empty() || destinations[0].empty()) throw Failure{"No destination was given"};
  // Pairs sources and destinations one to one. The count is taken after wildcards are expanded;
  // when the numbers differ, the first destination serves for the whole list.
  if ((flags & FOF_MULTIDESTFILES) != 0 && destinations.size() == count) {
    return absolutePath(destinations[index]);
  }
  if (operation == ShellOperation::Rename) {
    const std::string& name = destinations[0];
    // A bare name stays in the source's folder: renaming "/a/x" to "y" gives "/a/y". With a slash
    // it is a path of its own.
    return name.find('/') == std::string::npos ? fs::path(source).parent_path().string() + "/" + name : absolutePath(name);
  }
  const std::string destination = absolutePath(destinations[0]);
  const auto info = linkStatus(destination);
  // With one source, a destination that is no folder, nor a link to one, is the full target name:
  // "/a/x" to "/b/y" gives "/b/y". If "/b/y" is a folder the target is "/b/y/x".
  if (count == 1 && !isFolder(info) && !(info && S_ISLNK(info->st_mode) && fs::is_directory(destination))) {
    return destination;
  }
  if (!info) {
    // Several sources need a folder to go into. Once created it is found for the next source, so
    // the question comes once; a no returns an empty target, which ends the caller's loop.
    if ((flags & FOF_NOCONFIRMMKDIR) == 0 && !run.ask("The folder \"" + destination + "\" does not exist. Create it?")) {
      return {};
    }
    std::error_code error;
    fs::create_directories(destination, error);
    if (error) throw Failure{"Cannot create the folder \"" + destination + "\": " + error.message()};
  }
  return destination + "/" + fileNameOf(source);
}

}  // namespace

std::string trashFolder() {
  const std::string data = xdgDataHome();
  return data.empty() ? std::string() : data + "/Trash";
}

ShellResult moveToTrash(const std::string& path) {
  ShellResult result;
  try {
    trashEntry(path);
  } catch (const Failure& failure) {
    result.ok = false;
    result.error = failure.message;
  }
  return result;
}

ShellResult shellFileOperation(ShellOperation operation, const std::vector<std::string>& sources,
                               const std::vector<std::string>& destinations, unsigned flags, const ShellConfirm& confirm) {
  ShellResult result;
  Operation run(flags, confirm);
  try {
    const std::vector<std::string> items = expandSources(sources, flags);
    if (operation == ShellOperation::Delete) {
      const bool toTrash = (flags & FOF_ALLOWUNDO) != 0;
      std::string what = std::to_string(items.size()) + " items";
      if (items.size() == 1) {
        what = '"';
        what += fileNameOf(items[0]);
        what += '"';
      }
      // One question covers the whole list, and an empty list asks nothing.
      if (!items.empty() &&
          !run.ask(toTrash ? "Do you want to move " + what + " to the trash?" : "Do you want to delete " + what + " for good?")) {
        result.anyAborted = true;
        return result;
      }
      for (const std::string& item : items) {
        if (!linkStatus(item)) throw Failure{"Cannot find \"" + item + "\": " + systemReason(errno)};
        if (toTrash) {
          trashEntry(item);
        } else {
          removeEntry(item);
        }
      }
    } else {
      for (std::size_t index = 0; index < items.size(); ++index) {
        const std::string target = operationTarget(operation, items[index], destinations, index, items.size(), flags, run);
        if (target.empty()) break;
        if (operation == ShellOperation::Copy) {
          run.copyEntry(items[index], target);
        } else if (operation == ShellOperation::Move) {
          run.moveEntry(items[index], target);
        } else {
          const auto existing = linkStatus(target);
          const auto own = linkStatus(items[index]);
          // rename would silently replace an existing file, so a different entry of that name is
          // refused. The same entry passes, which allows a change of case on file systems that
          // ignore case.
          if (existing && own && !sameEntry(*existing, *own)) {
            throw Failure{"Cannot rename \"" + items[index] + "\": \"" + fileNameOf(target) + "\" already exists"};
          }
          if (::rename(items[index].c_str(), target.c_str()) != 0) {
            throw Failure{"Cannot rename \"" + items[index] + "\": " + systemReason(errno)};
          }
        }
      }
    }
  } catch (const Failure& failure) {
    result.ok = false;
    result.error = failure.message;
  }
  // Adds refusals from inside the recursion, and is reached after a Failure too, so a result can
  // report both an error and an abort.
  result.anyAborted = result.anyAborted || run.anyAborted();
  return result;
}

}  // namespace wexo::platform
