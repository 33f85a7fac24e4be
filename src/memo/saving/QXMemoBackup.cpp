/** @file QXMemoBackup.cpp
 *  Backup names, the backups of a document in a folder, pruning and the copy. */
#include "memo/saving/QXMemoBackup.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace wexo {

namespace fs = std::filesystem;

// Keeps a limited number of timestamped copies of a document, using the file names as the sole
// record of when each was made. MakeBackup drives the rest: it settles the folder, splits the
// document's name, prunes old copies and then copies the file. BackupFileName and
// ParseBackupFileName are two halves of one format and must change together, or existing backups
// are no longer found and pruned. File system calls report through error codes, which end up as
// skipped entries, empty results or a message.
TBackupTime CurrentBackupTime() {
  // Date and time come from one reading of the clock, so midnight passing between two reads cannot
  // pair the old day with a new time.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

// Four-digit years give 23 characters. The fields run from year to millisecond at fixed width, so
// such stamps also sort by time as plain text. Larger values are cut at the buffer's size by
// snprintf, which still ends the string.
std::string BackupTimeStamp(const TBackupTime& time) {
  char text[48] = {};
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d.%02d.%02d.%03d", time.Year, time.Month, time.Day, time.Hour,
                time.Minute, time.Second, time.Millisecond);
  return text;
}

TBackupNameParts SplitBackupName(std::string_view fileName) {
  // The folder goes first, so that a dot in it is not taken for the extension: "/a.b/notes" gives
  // "notes" and no extension.
  const std::size_t slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  // The last dot decides: "archive.tar.gz" gives "archive.tar" and ".gz", while ".profile" gives
  // an empty base and ".profile" as the extension.
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos) return {std::string(fileName), {}};
  return {std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot))};
}

// The document's extension stays after the closing bracket, with ".bak" following it if asked for:
// "notes.txt" then ends in ").txt.bak".
std::string BackupFileName(const TBackupNameParts& parts, const TBackupTime& time, bool backupExt) {
  std::string name = parts.Base;
  name += kBackupInfix;
  name += BackupTimeStamp(time);
  name += ')';
  name += parts.Ext;
  if (backupExt) name += ".bak";
  return name;
}

namespace {

/** Reads `count` digits (or, with `upTo`, one to `count`) at `pos`. */
bool readNumber(std::string_view text, std::size_t& pos, std::size_t count, int& value, bool upTo = false) {
  std::size_t read = 0;
  value = 0;
  // Stops after count digits even if more follow, which leaves them for the next check to reject.
  // With at most four digits asked for, value cannot overflow.
  while (read < count && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++read;
  }
  return upTo ? read >= 1 : read == count;
}

// Moves pos on a match alone, so pos always stands at the first character not yet accepted.
bool readChar(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// Strips the exact text BackupFileName puts around the stamp, then reads what is left. Backups of
// other documents fail on the prefix or suffix.
std::optional<TBackupTime> ParseBackupFileName(std::string_view fileName, const TBackupNameParts& parts, bool backupExt) {
  std::string prefix = parts.Base;
  prefix += kBackupInfix;
  std::string suffix = ")";
  suffix += parts.Ext;
  if (backupExt) suffix += ".bak";
  // The length test keeps prefix and suffix from sharing characters, and keeps the length computed
  // for the stamp from wrapping below zero.
  if (fileName.size() < prefix.size() + suffix.size() || !fileName.starts_with(prefix) || !fileName.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view stamp = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
  TBackupTime time;
  std::size_t pos = 0;
  // The chain shares pos and stops at the first mismatch. A last field of "045" and one of "45"
  // both read as 45 milliseconds, and the final comparison refuses anything after them.
  const bool ok = readNumber(stamp, pos, 4, time.Year) && readChar(stamp, pos, '-') &&
                  readNumber(stamp, pos, 2, time.Month) && readChar(stamp, pos, '-') &&
                  readNumber(stamp, pos, 2, time.Day) && readChar(stamp, pos, ' ') &&
                  readNumber(stamp, pos, 2, time.Hour) && readChar(stamp, pos, '.') &&
                  readNumber(stamp, pos, 2, time.Minute) && readChar(stamp, pos, '.') &&
                  readNumber(stamp, pos, 2, time.Second) && readChar(stamp, pos, '.') &&
                  readNumber(stamp, pos, 3, time.Millisecond, true) && pos == stamp.size();
  if (!ok) return std::nullopt;
  return time;
}

std::vector<TBackupFile> CollectBackupFiles(const std::string& folder, const TBackupNameParts& parts, bool backupExt) {
  std::vector<TBackupFile> files;
  std::error_code error;
  // A folder that cannot be opened gives an empty list, and an error while advancing ends the scan
  // with what was found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Has its own error code so that trouble with a single entry does not end the loop, whose
    // condition tests the other one.
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (const auto time = ParseBackupFileName(name, parts, backupExt)) files.push_back({it->path().string(), *time});
  }
  // Paths break ties, so the order does not depend on how the folder is listed; names ending in
  // ".045" and ".45" can carry the same time.
  std::sort(files.begin(), files.end(), [](const TBackupFile& a, const TBackupFile& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Path < b.Path;
  });
  return files;
}

std::vector<std::string> PruneBackups(const std::string& folder, const TBackupNameParts& parts, bool backupExt,
                                      int maxBackupFiles) {
  std::vector<std::string> deleted;
  if (maxBackupFiles < 1) return deleted;
  const std::vector<TBackupFile> files = CollectBackupFiles(folder, parts, backupExt);
  // The extra 1 makes room for the backup about to be made: with 5 files and a limit of 3, 3 go
  // and 2 stay. Signed arithmetic is needed, as no files and a limit of 3 give -2, and the loop
  // then does nothing.
  const std::ptrdiff_t excess = static_cast<std::ptrdiff_t>(files.size()) - maxBackupFiles + 1;
  for (std::ptrdiff_t i = 0; i < excess; ++i) {
    std::error_code error;
    // Nothing is listed as deleted unless remove reports that it removed the file; one that had
    // already vanished is left out.
    if (fs::remove(files[static_cast<std::size_t>(i)].Path, error)) deleted.push_back(files[static_cast<std::size_t>(i)].Path);
  }
  return deleted;
}

// An existing folder is used as it is. Otherwise a relative one is created beside the document,
// and an absolute one is either reported or replaced by a local folder of the same last name.
TBackupPlace BackupPlace(const std::string& filename, const std::string& backupFolder, bool handlesBackupError) {
  const std::string parent = fs::path(filename).parent_path().string();
  // A bare file name has no parent part; "." keeps the paths joined below from starting at the
  // root.
  const std::string documentFolder = parent.empty() ? std::string(".") : parent;
  if (backupFolder.empty()) return {documentFolder, false};
  const bool absolute = backupFolder.starts_with('/');
  // A relative folder always lies beside the document, whatever the current folder holds.
  const std::string wanted = absolute ? backupFolder : documentFolder + "/" + backupFolder;
  std::error_code error;
  if (fs::is_directory(wanted, error)) return {wanted, false};
  std::string folder = wanted;
  if (absolute) {
    if (handlesBackupError) return {{}, true};
    std::string trimmed = backupFolder;
    while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.pop_back();
    // Trailing slashes had to go first, because a path that ends in one has an empty filename:
    // "/mnt/store/backups/" gives "backups" here.
    const std::string last = fs::path(trimmed).filename().string();
    if (last.empty()) return {documentFolder, false};
    folder = documentFolder + "/" + last;
  }
  fs::create_directory(folder, error);  // one level; a failure shows when the copy fails
  return {folder, false};
}

TBackupResult MakeBackup(const std::string& filename, const std::string& backupFolder, bool backupExt,
                         int maxBackupFiles, const TBackupTime& now, bool handlesBackupError) {
  TBackupResult result;
  // These early returns leave Message empty: no backup was due, which a caller can tell from one
  // that failed.
  if (maxBackupFiles < 1 || filename.empty()) return result;
  std::error_code error;
  if (!fs::is_regular_file(filename, error)) return result;  // a new document has nothing to keep
  const TBackupPlace place = BackupPlace(filename, backupFolder, handlesBackupError);
  // Copied before the folder check, so the caller learns of the missing folder even though no
  // backup is attempted.
  result.MissingAbsoluteFolder = place.MissingAbsoluteFolder;
  if (place.Folder.empty()) return result;
  const TBackupNameParts parts = SplitBackupName(filename);
  // Pruning comes before the copy and counts on it, since PruneBackups leaves one place free for
  // the new file.
  result.Deleted = PruneBackups(place.Folder, parts, backupExt, maxBackupFiles);
  const std::string target = place.Folder + "/" + BackupFileName(parts, now, backupExt);
  // A backup already bearing the same stamp, down to the millisecond, is overwritten rather than
  // treated as an error.
  if (fs::copy_file(filename, target, fs::copy_options::overwrite_existing, error)) {
    result.Made = true;
    result.BackupPath = target;
  } else {
    result.Message = "The backup \"" + target + "\" could not be made: " + error.message();
  }
  return result;
}

}  // namespace wexo
