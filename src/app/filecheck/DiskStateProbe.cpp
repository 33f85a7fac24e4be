/** @file DiskStateProbe.cpp */
#include "app/filecheck/DiskStateProbe.h"

#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/SafeSave.h"

namespace wexo::app {

TDiskChange CompareDiskStamps(const std::optional<platform::FileStamp>& recorded,
                              const std::optional<platform::FileStamp>& current) noexcept {
  if (!current) return recorded ? TDiskChange::Deleted : TDiskChange::None;
  if (!recorded) return TDiskChange::Changed;
  if (recorded->device != current->device || recorded->inode != current->inode || recorded->size != current->size ||
      recorded->modifiedNs != current->modifiedNs) {
    return TDiskChange::Changed;
  }
  return recorded->changedNs != current->changedNs ? TDiskChange::Attributes : TDiskChange::None;
}

namespace {

/** The files some probe thread is examining right now, across all probes of the process. It is
 *  never freed: a thread stuck on a dead mount may still use it while the program ends. */
struct TBusyFiles {
  std::mutex Mutex;
  std::multiset<std::string> Paths;
};

TBusyFiles& busyFiles() {
  static auto* files = new TBusyFiles;
  return *files;
}

}  // namespace

struct TDiskStateProbe::TShared {
  std::vector<std::string> Paths;
  std::function<void(const std::string&)> BeforeExamine;
  mutable std::mutex Mutex;
  std::vector<std::optional<TDiskState>> Results;
  std::size_t Done = 0;  // answered or left out
};

TDiskStateProbe::TDiskStateProbe(std::vector<std::string> paths) : FShared(std::make_shared<TShared>()) {
  FShared->Paths = std::move(paths);
  FShared->BeforeExamine = BeforeExamine;
  FShared->Results.resize(FShared->Paths.size());
  // The thread shares the state, not the probe: a probe given up on may end before its thread.
  try {
    std::thread([shared = FShared] {
      for (std::size_t i = 0; i < shared->Paths.size(); ++i) {
        const std::string& path = shared->Paths[i];
        TBusyFiles& busy = busyFiles();
        {
          const std::lock_guard lock(busy.Mutex);
          if (busy.Paths.count(path) != 0) {
            const std::lock_guard results(shared->Mutex);
            ++shared->Done;  // still hanging from an earlier probe: left out this time
            continue;
          }
          busy.Paths.insert(path);
        }
        TDiskState state;
        try {
          if (shared->BeforeExamine) shared->BeforeExamine(path);
          state.Stamp = platform::fileStamp(path);
          state.Writable = state.Stamp.has_value() && platform::isWritableByMode(path);
        } catch (...) {
          state = {};  // a file that cannot be examined counts as gone
        }
        {
          const std::lock_guard lock(busy.Mutex);
          busy.Paths.erase(busy.Paths.find(path));
        }
        const std::lock_guard results(shared->Mutex);
        shared->Results[i] = state;
        ++shared->Done;
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread to be had: nothing is examined this time, the next check tries again.
    const std::lock_guard lock(FShared->Mutex);
    FShared->Done = FShared->Paths.size();
  }
}

TDiskStateProbe::~TDiskStateProbe() = default;

bool TDiskStateProbe::Finished() const {
  const std::lock_guard lock(FShared->Mutex);
  return FShared->Done == FShared->Paths.size();
}

std::optional<TDiskState> TDiskStateProbe::Result(std::size_t index) const {
  const std::lock_guard lock(FShared->Mutex);
  return index < FShared->Results.size() ? FShared->Results[index] : std::nullopt;
}

}  // namespace wexo::app
