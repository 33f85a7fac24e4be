/** @file SafeSave.cpp */
#include "platform/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/PrivateFiles.h"
#include "platform/SaveLeftovers.h"

namespace wexo::platform {

namespace {

// Follows symbolic links (relative ones against their own folder), so the link itself is kept.
std::string resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0) return current;
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = !target.empty() && target[0] == '/' ? target : folderOf(current) + "/" + target;
  }
  throw SaveError(SaveError::Kind::WriteFailed, path, "Cannot save \"" + path + "\": too many symbolic links", ELOOP);
}

mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

bool writableByMode(const struct stat& info) noexcept {
  if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (info.st_gid == ::getegid()) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

void copyContent(File& from, File& to) {
  std::vector<char> buffer(1 << 20);
  from.seek(0, SEEK_SET);
  for (;;) {
    const std::size_t got = from.read(buffer.data(), buffer.size());
    if (got == 0) break;
    to.write(buffer.data(), got);
  }
}

// Whether the folder's free space takes `size` bytes written over a file of `originalSize`.
bool roomFor(const std::string& folder, std::uint64_t originalSize, std::uint64_t size) noexcept {
  if (size <= originalSize) return true;
  struct statvfs space {};
  return ::statvfs(folder.c_str(), &space) != 0 ||
         static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize >= size - originalSize;
}

// Every few megabytes the disk is set to work on what was written, so that the sync of the commit
// finds little left to write. Only a hint: the sync reports any failure.
void startWriteback(int descriptor, std::uint64_t before, std::uint64_t after) noexcept {
  constexpr std::uint64_t kSpan = std::uint64_t{8} << 20;
  if (before / kSpan == after / kSpan) return;
  const std::uint64_t from = before / kSpan * kSpan;
  const std::uint64_t to = after / kSpan * kSpan;
  static_cast<void>(::sync_file_range(descriptor, static_cast<off_t>(from), static_cast<off_t>(to - from),
                                      SYNC_FILE_RANGE_WRITE));
}

void closeQuietly(File& file) noexcept {
  try {
    if (file.isOpen()) file.close();
  } catch (const FileError&) {
  }
}

SaveError noRoom(const std::string& path) {
  return {SaveError::Kind::NoRoom, path, "Cannot save \"" + path + "\": not enough free space", ENOSPC};
}

void syncFolderQuietly(const std::string& folder) noexcept {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);  // some file systems refuse; the rename itself has happened
  ::close(descriptor);
}

// Creates a fresh file next to `pattern` ("...XXXXXX"), returning its path, or "" when impossible.
std::string makeTemporary(std::string pattern, File& file) {
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) return {};
  ::close(descriptor);
  try {
    file = File(pattern, File::Mode::ReadWrite);
  } catch (const FileError&) {
    ::unlink(pattern.c_str());
    throw;
  }
  // Held while the writer lives: a later save tells a killed writer's file from a live one's.
  LockAsInUse(file.descriptor());
  return pattern;
}

// Gives a new file the owner, group and permissions the replaced one had. False when the group
// cannot be given (a user who is no member of it): the file must then be written in place.
bool takeOwnerAndMode(const File& file, const struct stat* original, mode_t mode) {
  if (original != nullptr) {
    struct stat created {};
    if (::fstat(file.descriptor(), &created) != 0) throw FileError(file.path(), "read the owner of", errno);
    const bool root = ::geteuid() == 0;
    if (root || created.st_gid != original->st_gid) {
      const uid_t owner = root ? original->st_uid : static_cast<uid_t>(-1);
      if (::fchown(file.descriptor(), owner, original->st_gid) != 0) {
        if (!root && errno == EPERM) return false;
        throw FileError(file.path(), "set the owner of", errno);
      }
    }
  }
  // After the owner: changing it clears the set-user-ID and set-group-ID bits.
  if (::fchmod(file.descriptor(), mode) != 0) throw FileError(file.path(), "set the permissions of", errno);
  return true;
}

}  // namespace

SaveError::SaveError(Kind kind, const std::string& path, const std::string& message, int errorNumber)
    : std::runtime_error(message), FKind(kind), FPath(path), FErrorNumber(errorNumber) {}

bool isWritableByMode(const std::string& path) noexcept {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && writableByMode(info);
}

SafeFileWriter::SafeFileWriter(const std::string& targetPath, std::optional<std::uint64_t> expectedSize)
    : FTargetPath(targetPath), FResolvedPath(resolveLinks(targetPath)) {
  struct stat info {};
  const bool exists = ::stat(FResolvedPath.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    throw SaveError(SaveError::Kind::NotAFile, targetPath, "Cannot save \"" + targetPath + "\": it is not a file");
  }
  if (exists && !writableByMode(info)) {
    throw SaveError(SaveError::Kind::ReadOnlyTarget, targetPath,
                    "Cannot save \"" + targetPath + "\": the file is read-only", EACCES);
  }
  const std::string folder = folderOf(FResolvedPath);
  const std::string hiddenName = SaveFilePrefix(FResolvedPath);
  const bool folderWritable = isWritableByMode(folder);
  // What killed saves of this file left: their temporaries take as much room as the file.
  FKeptCopies = PrepareSave(FResolvedPath, folderWritable);
  const bool keepInode = exists && (info.st_nlink > 1 || info.st_uid != ::geteuid());

  const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~currentUmask());

  try {
    if (!keepInode && folderWritable) {
      FTempPath = makeTemporary(folder + "/" + hiddenName + "XXXXXX", FFile);
      if (!FTempPath.empty()) {
        if (takeOwnerAndMode(FFile, exists ? &info : nullptr, mode)) {
          FMethod = Method::ReplaceByRename;
          return;
        }
        FFile.close();
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
      }
    }
    if (!exists) {
      throw SaveError(SaveError::Kind::WriteFailed, targetPath,
                      "Cannot save \"" + targetPath + "\": cannot create a file in its folder", errno ? errno : EACCES);
    }
    // Overwrite in place: keep a copy of the original to put back if writing fails.
    FOriginalSize = static_cast<std::uint64_t>(info.st_size);
    if (expectedSize && !roomFor(folder, FOriginalSize, *expectedSize)) throw noRoom(targetPath);
    File original(FResolvedPath, File::Mode::Read);
    if (folderWritable) FBackupPath = makeTemporary(folder + "/" + hiddenName + "backup-XXXXXX", FBackupFile);
    if (FBackupPath.empty()) {
      std::error_code error;
      const auto temp = std::filesystem::temp_directory_path(error);
      if (!error) FBackupPath = makeTemporary(KeptCopyPatternIn(temp.string(), FResolvedPath), FBackupFile);
    }
    if (!FBackupPath.empty()) {
      try {
        copyContent(original, FBackupFile);
        FBackupFile.syncData();
        // The copy must outlive a crash inside the write that follows: its name too.
        syncFolderQuietly(folderOf(FBackupPath));
      } catch (const FileError&) {
        closeQuietly(FBackupFile);
        ::unlink(FBackupPath.c_str());
        FBackupPath.clear();
      }
    }
    FMethod = FBackupPath.empty() ? Method::InPlace : Method::InPlaceWithBackup;
    FFile = File(FResolvedPath, File::Mode::ReadWrite);
  } catch (const FileError& error) {
    abandon();
    throw SaveError(SaveError::Kind::WriteFailed, targetPath, error.what(), error.errorNumber());
  }
}

SafeFileWriter::~SafeFileWriter() {
  if (!FCommitted) abandon();
}

void SafeFileWriter::checkRoom(std::uint64_t size) const {
  if (FMethod != Method::ReplaceByRename && !roomFor(folderOf(FResolvedPath), FOriginalSize, size)) {
    throw noRoom(FTargetPath);
  }
}

void SafeFileWriter::write(const void* data, std::size_t count) {
  if (count == 0) return;
  try {
    if (FMethod != Method::ReplaceByRename) FTouchedTarget = true;
    FFile.write(data, count);
    const std::uint64_t before = FWritten;
    FWritten += count;
    startWriteback(FFile.descriptor(), before, FWritten);
  } catch (const FileError& error) {
    fail(error);
  }
}

std::uint64_t SafeFileWriter::copyFrom(const File& source, std::uint64_t offset, std::uint64_t count) {
  if (count == 0) return 0;
  try {
    if (FMethod != Method::ReplaceByRename) FTouchedTarget = true;
    const std::uint64_t copied = FFile.copyFrom(source, offset, count);
    const std::uint64_t before = FWritten;
    FWritten += copied;
    startWriteback(FFile.descriptor(), before, FWritten);
    return copied;
  } catch (const FileError& error) {
    fail(error);
  }
}

void SafeFileWriter::commit() {
  try {
    if (FMethod == Method::ReplaceByRename) {
      FFile.syncData();
      // Renamed while still open: its lock marks it as in use up to the moment it is the file.
      if (::rename(FTempPath.c_str(), FResolvedPath.c_str()) != 0) throw FileError(FResolvedPath, "replace", errno);
      FTempPath.clear();
      closeQuietly(FFile);  // its data is on disk already
      syncFolderQuietly(folderOf(FResolvedPath));
    } else {
      FTouchedTarget = true;
      FFile.truncate(static_cast<std::int64_t>(FWritten));
      FFile.syncData();
      FFile.close();
      if (!FBackupPath.empty()) ::unlink(FBackupPath.c_str());
      FBackupPath.clear();
      closeQuietly(FBackupFile);
    }
    FCommitted = true;
    // Copies kept by interrupted saves whose content the file has now keep nothing more.
    RemoveKeptCopiesEqualToFile(FResolvedPath, FKeptCopies);
  } catch (const FileError& error) {
    fail(error);
  }
}

void SafeFileWriter::fail(const FileError& error) {
  const bool intact = abandon();
  FCommitted = true;  // nothing left to undo
  const int number = error.errorNumber();
  std::string message = "Cannot save \"" + FTargetPath + "\": " + std::strerror(number) + ". ";
  if (intact) message += "The file on disk was not changed.";
  else if (!FBackupPath.empty()) message += "The file on disk may be incomplete; its old content is in \"" + FBackupPath + "\".";
  else message += "The file on disk may be incomplete.";
  throw SaveError(SaveError::Kind::WriteFailed, FTargetPath, message, number);
}

bool SafeFileWriter::abandon() noexcept {
  closeQuietly(FFile);
  if (!FTempPath.empty()) {
    ::unlink(FTempPath.c_str());
    FTempPath.clear();
  }
  if (!FBackupPath.empty()) {
    if (FTouchedTarget) {
      // Putting the original back must not be stopped by a simulated full disk.
      const std::int64_t budget = test_hooks::exchangeWriteBudget(-1);
      struct RestoreBudget {
        std::int64_t value;
        ~RestoreBudget() { test_hooks::exchangeWriteBudget(value); }
      } restoreBudget{budget};
      try {
        File backup(FBackupPath, File::Mode::Read);
        File target(FResolvedPath, File::Mode::CreateTruncate);
        copyContent(backup, target);
        target.syncData();
      } catch (const FileError&) {
        // Keep the copy on disk: it is the only intact version now, offered back at the next open.
        closeQuietly(FBackupFile);
        return false;
      }
    }
    ::unlink(FBackupPath.c_str());
    FBackupPath.clear();
    closeQuietly(FBackupFile);
    return true;
  }
  return !FTouchedTarget;
}

void writeFileSafely(const std::string& path, std::string_view bytes) {
  SafeFileWriter writer(path, bytes.size());
  writer.write(bytes);
  writer.commit();
}

}  // namespace wexo::platform
