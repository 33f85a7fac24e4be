/** @file QXMemoBackup.h
 *  Timestamped backups of a document's previous file, made before a save, and their pruning to
 *  the configured number. A backup of "notes.txt" is "notes_(qx-penwix_2024-03-05 14.07.09.045).txt"
 *  (optionally with ".bak" appended) beside the document or in a backup folder.
 *
 *  Milliseconds are written with three digits, and backups are ordered by the time their names
 *  carry, so that the oldest go first even within one second; names written with unpadded
 *  milliseconds still count. The previous file is copied, never moved: the document's own file
 *  stays in place until the new content replaces it safely. */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** The infix that marks a backup name. */
inline constexpr std::string_view kBackupInfix = "_(qx-penwix_";
/** MaxBackupFiles: default, and the range the options offer. */
inline constexpr int kDefaultMaxBackupFiles = 3;

/** A local time to the millisecond. */
struct TBackupTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;

  friend auto operator<=>(const TBackupTime&, const TBackupTime&) = default;
};

/** The current local time. */
[[nodiscard]] TBackupTime CurrentBackupTime();
/** "yyyy-mm-dd hh.mm.ss.zzz". */
[[nodiscard]] std::string BackupTimeStamp(const TBackupTime& time);

/** The name and extension parts of a file name: "notes.txt" gives "notes" and ".txt". */
struct TBackupNameParts {
  std::string Base;
  std::string Ext;  // with its dot; empty when the name has none
};
[[nodiscard]] TBackupNameParts SplitBackupName(std::string_view fileName);

/** The backup's file name (no folder) for a document name split into base and ext. */
[[nodiscard]] std::string BackupFileName(const TBackupNameParts& parts, const TBackupTime& time, bool backupExt);
/** The time a backup name carries, when `fileName` is a backup of the document `parts` names
 *  (with ".bak" exactly when `backupExt`); milliseconds of one to three digits are read. */
[[nodiscard]] std::optional<TBackupTime> ParseBackupFileName(std::string_view fileName, const TBackupNameParts& parts,
                                                             bool backupExt);

struct TBackupFile {
  std::string Path;
  TBackupTime Time;
};
/** The backups in `folder` of the document `parts` names, oldest first. */
[[nodiscard]] std::vector<TBackupFile> CollectBackupFiles(const std::string& folder, const TBackupNameParts& parts,
                                                          bool backupExt);
/** Deletes the oldest backups so that a new one keeps the count at `maxBackupFiles`; returns the
 *  paths deleted. Deletions that fail are left alone. */
std::vector<std::string> PruneBackups(const std::string& folder, const TBackupNameParts& parts, bool backupExt,
                                      int maxBackupFiles);

/** Where a document's backup goes. */
struct TBackupPlace {
  std::string Folder;              // where the backup is written; empty: no backup
  bool MissingAbsoluteFolder = false;  // the absolute backup folder does not exist (OnBackupError)
};
/** The folder for the backup of `filename` (an absolute path): beside it when `backupFolder` is
 *  empty; a relative `backupFolder` lies in the document's folder and is made when missing (one
 *  level); an absolute one that does not exist gives MissingAbsoluteFolder and no folder when
 *  the caller handles that error, else a folder named like its last part in the document's
 *  folder. */
[[nodiscard]] TBackupPlace BackupPlace(const std::string& filename, const std::string& backupFolder,
                                       bool handlesBackupError);

struct TBackupResult {
  bool Made = false;
  std::string BackupPath;
  std::vector<std::string> Deleted;
  bool MissingAbsoluteFolder = false;
  std::string Message;  // why no backup was made, when one was due and failed
};
/** The backup step of a save: prunes the old backups and copies the document's file to a new
 *  backup name. A document whose file does not exist yet gets none; `maxBackupFiles` below 1
 *  means no backups. Never throws; a failure only fills Message, and the save goes on. */
TBackupResult MakeBackup(const std::string& filename, const std::string& backupFolder, bool backupExt,
                         int maxBackupFiles, const TBackupTime& now, bool handlesBackupError = false);

}  // namespace wexo
