/** @file PrivateFiles.h
 *  Files and folders only their owner may read, written so that a crash at any moment leaves
 *  either the old content or the whole new one: what keeps copies of a user's unsaved work. */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::platform {

/** Creates a new folder `parent`/`prefix`XXXXXX (mode 0700, a name no other folder has) and returns
 *  its path. Throws FileError. */
[[nodiscard]] std::string createPrivateSubfolder(const std::string& parent, const std::string& prefix);

/** Thrown by writePrivateFile when its stop flag was raised. */
struct WriteStopped {};

/** Creates `path` (which must not exist yet) with mode 0600, writes the `parts` one after another,
 *  and puts the data on the device. With `stop`, the flag is looked at between pieces of a few
 *  megabytes; once raised, the file is removed and WriteStopped thrown. Throws FileError (the
 *  file removed) on any failure. */
void writePrivateFile(const std::string& path, const std::vector<std::string_view>& parts,
                      const std::atomic<bool>* stop = nullptr);

/** Replaces `path` by a file of mode 0600 holding `bytes`: a temporary file beside it, synced,
 *  renamed over it, and the folder synced. Throws FileError. */
void replacePrivateFile(const std::string& path, std::string_view bytes);

/** Makes a new name `path` for the existing file `existing` (a hard link): no byte is copied. Throws
 *  FileError. */
void linkFile(const std::string& existing, const std::string& path);

/** The folder part of `path`: "." without a slash, "/" for the root. */
std::string folderOf(const std::string& path);

/** Puts the folder's entries (new, renamed or removed names) on the device. Throws FileError. */
void syncFolder(const std::string& path);

/** Removes the files of `path` and then the folder; sub-folders are left (and so the folder).
 *  Links are removed, never followed. False when anything stayed. */
bool removeFlatFolder(const std::string& path) noexcept;

/** The names in folder `path` (no "." or ".."); empty when it cannot be read. */
[[nodiscard]] std::vector<std::string> folderNames(const std::string& path);

/** Whether `path` is a folder (not a link) of the current user that no one else may enter. */
[[nodiscard]] bool isPrivateFolder(const std::string& path) noexcept;

/** Whether `path` is a regular file (not a link) of the current user. */
[[nodiscard]] bool isOwnRegularFile(const std::string& path) noexcept;

/** An exclusive lock on the file `path` (created 0600 when missing), held while the object lives:
 *  one writer at a time among the processes of the user. Waits for the lock. Throws FileError. */
class FileLock {
public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  int FDescriptor = -1;
};

}  // namespace wexo::platform
