/** @file SaveLeftovers.h
 *  What a save that never finished leaves behind, found again: the temporary file of a save by
 *  rename, and the copy of the old content that an in-place save keeps until its write is on disk.
 *  A writer holds a lock on both files while it lives, so that a file still in use by any process
 *  is never taken for a leftover; only files of this user's writers, by their names, are touched. */
#pragma once

#include <string>
#include <vector>

namespace wexo::platform {

/** The start of the names of a writer's files beside `resolvedPath`: ".NAME.wexo-". */
[[nodiscard]] std::string SaveFilePrefix(const std::string& resolvedPath);
/** The mkstemp pattern of a kept copy in `temporaryFolder`, for a target whose own folder takes
 *  none: the name carries a digest of `resolvedPath`, so that the copy can be found again. */
[[nodiscard]] std::string KeptCopyPatternIn(const std::string& temporaryFolder, const std::string& resolvedPath);

/** Marks an open writer's file as in use for as long as the descriptor stays open. */
void LockAsInUse(int descriptor) noexcept;

/** Before a save of `resolvedPath`: removes the temporary files that killed saves of it left in
 *  its folder (this user's, named as a writer names them, not in use and not written to for a
 *  while), and returns the kept copies of interrupted in-place saves that this save may make
 *  redundant: those in its folder, or in the temporary folder when its own takes none. One pass
 *  over the folder. */
[[nodiscard]] std::vector<std::string> PrepareSave(const std::string& resolvedPath, bool folderWritable) noexcept;

/** The copies of old content left by in-place saves of `path` (links followed) that never
 *  finished: not in use, and holding something else than the file holds now. Oldest first. */
[[nodiscard]] std::vector<std::string> KeptCopiesOf(const std::string& path);

/** After a save: removes those of `copies` whose content the file holds now. They keep nothing
 *  that would otherwise be lost. */
void RemoveKeptCopiesEqualToFile(const std::string& resolvedPath, const std::vector<std::string>& copies) noexcept;

}  // namespace wexo::platform
