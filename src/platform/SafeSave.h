/** @file SafeSave.h
 *  Writing a file so that a failure never costs the old one. The usual way is a temporary file
 *  beside the target, synced and renamed over it, with the old file's owner, group and permissions.
 *  A file with several hard links, another owner or a group that a new file of this user cannot
 *  have is overwritten in place after a copy of it is put aside (renaming would break the links or
 *  change the owner); a target whose folder is not writable is overwritten in place after checking
 *  there is room. A symbolic link is followed and kept. A read-only target is refused.
 *  Temporary files of killed saves are removed by the next save of the same file; the copy of an
 *  in-place save that never finished stays until the user had it back (SaveLeftovers.h). */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

namespace wexo::platform {

class SaveError : public std::runtime_error {
public:
  enum class Kind {
    ReadOnlyTarget,  // the file itself is write-protected: the caller may ask and retry
    NotAFile,        // the target is a folder or a device
    NoRoom,          // not enough free space for writing in place
    WriteFailed,     // any I/O failure; the original is untouched
  };
  SaveError(Kind kind, const std::string& path, const std::string& message, int errorNumber = 0);
  [[nodiscard]] Kind kind() const noexcept { return FKind; }
  [[nodiscard]] const std::string& path() const noexcept { return FPath; }
  [[nodiscard]] int errorNumber() const noexcept { return FErrorNumber; }

private:
  Kind FKind;
  std::string FPath;
  int FErrorNumber;
};

class SafeFileWriter {
public:
  enum class Method { ReplaceByRename, InPlaceWithBackup, InPlace };

  /** Prepares writing `targetPath`. `expectedSize`, when known, lets in-place writing check for
   *  room first. Throws SaveError when the target cannot be written at all. */
  explicit SafeFileWriter(const std::string& targetPath, std::optional<std::uint64_t> expectedSize = {});
  /** Without commit() the target keeps its old content (and a new target is not created). */
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  /** Writing in place: throws SaveError (NoRoom) when `size` bytes of new content would not fit.
   *  Nothing happens for the other methods, whose failures never reach the target. */
  void checkRoom(std::uint64_t size) const;
  /** Appends bytes; throws SaveError (WriteFailed) on any failure. */
  void write(const void* data, std::size_t count);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  /** Appends `count` bytes of `source` from `offset` (see File::copyFrom); returns the bytes copied, fewer when the
   *  source ended or could not be read. Throws SaveError (WriteFailed) as write() does. */
  std::uint64_t copyFrom(const File& source, std::uint64_t offset, std::uint64_t count);
  /** Makes the written bytes the target's content, durably. */
  void commit();

  [[nodiscard]] Method method() const noexcept { return FMethod; }
  /** The file actually written: the target with symbolic links resolved. */
  [[nodiscard]] const std::string& resolvedPath() const noexcept { return FResolvedPath; }
  [[nodiscard]] std::uint64_t bytesWritten() const noexcept { return FWritten; }

private:
  /** Drops what was written; false when the target could not be given its old content back. */
  bool abandon() noexcept;
  [[noreturn]] void fail(const FileError& error);

  std::string FTargetPath;
  std::string FResolvedPath;
  std::string FTempPath;    // ReplaceByRename: the temporary file
  std::string FBackupPath;  // InPlaceWithBackup: the copy of the original
  Method FMethod = Method::ReplaceByRename;
  File FFile;
  File FBackupFile;  // kept open (and locked) until the write is on disk
  std::vector<std::string> FKeptCopies;  // copies of interrupted saves this save may make redundant
  std::uint64_t FWritten = 0;
  std::uint64_t FOriginalSize = 0;  // writing in place: the target's size before
  bool FCommitted = false;
  bool FTouchedTarget = false;
};

/** Writes `bytes` as the whole content of `path` with SafeFileWriter. */
void writeFileSafely(const std::string& path, std::string_view bytes);

/** True when the mode bits let the current user write `path` (for root: any write bit). */
[[nodiscard]] bool isWritableByMode(const std::string& path) noexcept;

}  // namespace wexo::platform
