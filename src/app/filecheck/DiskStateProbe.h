/** @file DiskStateProbe.h
 *  How a file on disk stands against what a document last read or wrote, and a probe that reads
 *  the files' states off the window's thread, so that a file on a mount that no longer answers
 *  never freezes the window. */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileStamp.h"

namespace wexo::app {

/** What happened to a file since its state was recorded. */
enum class TDiskChange {
  None,        // the same file, untouched
  Changed,     // other content or another file (a rename put over it): new size, time or inode
  Deleted,     // no file any more
  Attributes,  // the same content, but its mode or owner changed (made read-only, for one)
};

/** Compares exactly: any difference of device, inode, size or modification time (nanoseconds)
 *  is a change, so that a rewrite within the same second as the load is seen too. A file where
 *  nothing was recorded counts as changed. */
[[nodiscard]] TDiskChange CompareDiskStamps(const std::optional<platform::FileStamp>& recorded,
                                            const std::optional<platform::FileStamp>& current) noexcept;

/** The state of one file as the probe found it. */
struct TDiskState {
  std::optional<platform::FileStamp> Stamp;  // nothing: no file (or it cannot be examined)
  bool Writable = false;
};

/** Reads the states of a list of files on a thread of its own. Results arrive one by one; the
 *  owner takes what has arrived when it stops waiting. A file whose examination still hangs from
 *  an earlier probe (an unreachable mount) is not examined again until that one returns, so a
 *  dead mount costs one waiting thread, never one per probe. */
class TDiskStateProbe {
public:
  explicit TDiskStateProbe(std::vector<std::string> paths);
  ~TDiskStateProbe();
  TDiskStateProbe(const TDiskStateProbe&) = delete;
  TDiskStateProbe& operator=(const TDiskStateProbe&) = delete;

  /** Every file has its answer (or was left out because an earlier probe still waits on it). */
  [[nodiscard]] bool Finished() const;
  /** The state of file `index`, nothing when it has not answered (yet). */
  [[nodiscard]] std::optional<TDiskState> Result(std::size_t index) const;

  /** Tests stand in for the file system here (called on the probe's thread before each file). */
  static inline std::function<void(const std::string& path)> BeforeExamine;

private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
};

}  // namespace wexo::app
