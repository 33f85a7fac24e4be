/** @file DocumentPreload.h
 *  The file named first on the command line is read on a thread of its own from the moment the
 *  program starts, while the window is being built; the opener takes the rows over when its own
 *  load would have read the file the same way, and reads the file itself otherwise. */
#pragma once

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "text/linestore/DetachedLoad.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

/** Files below this size load faster than a thread is worth. */
inline constexpr std::int64_t kPreloadMinimumBytes = std::int64_t{2} << 20;

/** One file read on a thread of its own. */
class TDocumentPreload {
public:
  /** Starts reading settings.FileName. */
  explicit TDocumentPreload(TLoadSettings settings);
  /** Stops the load at its next step and waits for the thread. */
  ~TDocumentPreload();
  TDocumentPreload(const TDocumentPreload&) = delete;
  TDocumentPreload& operator=(const TDocumentPreload&) = delete;

  [[nodiscard]] const TLoadSettings& Settings() const noexcept { return FLoad.Settings(); }
  /** Waits for the load's end, calling `progress(position, total)` on this thread about every
   *  25 ms meanwhile; whatever `progress` throws stops the load and leaves here. The finished
   *  load, or null when it failed, could not be taken over, or the file changed since. */
  [[nodiscard]] TDetachedLoad* Wait(const std::function<void(std::int64_t, std::int64_t)>& progress);
  /** Whether less than half of the file has been read: waiting for it will take a while. */
  [[nodiscard]] bool EarlyInLoad() const noexcept;

private:
  /** What tells one version of a file from another. */
  struct TFileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  [[nodiscard]] static std::optional<TFileStamp> StampOf(const std::string& fileName);
  void Run() noexcept;

  struct TStopped {};
  TDetachedLoad FLoad;
  mutable std::mutex FMutex;
  std::condition_variable FEnded;
  bool FFinished = false;               // guarded by FMutex
  std::optional<TFileStamp> FStamp;     // of the file read; set before FFinished
  std::atomic<bool> FStop{false};
  std::atomic<std::int64_t> FPosition{0};
  std::atomic<std::int64_t> FTotal{0};
  std::thread FThread;
};

/** The load settings a new editor of the main window has for `fileName` when it is opened from
 *  the command line with `codePage`: from the settings file, for the cases a preload serves (a
 *  text file without declared encoding and without a file type of its own); none otherwise. */
[[nodiscard]] std::optional<TLoadSettings> PreloadSettings(const std::string& fileName, int codePage,
                                                           const TCustomIniFile* settings);

/** Starts reading the first file of the program's command line (without the program's name)
 *  when a preload serves it. Needs no application object. */
void StartStartupPreload(const QStringList& arguments);
/** Has `store` take the start-up preload of `fileName` when there is one and its settings are
 *  the store's; waits for it meanwhile (see TDocumentPreload::Wait). False when the store must
 *  load the file itself. The preload is gone afterwards either way. */
bool TakeStartupPreload(TQXMemoStrings& store, const std::string& fileName,
                        const std::function<void(std::int64_t, std::int64_t)>& progress);
/** Stops and frees a start-up preload that no one took. */
void DropStartupPreload() noexcept;
/** Whether a start-up preload is waiting to be taken. */
[[nodiscard]] bool StartupPreloadPending() noexcept;
/** Whether the start-up load of `fileName` still has more than half of the file to read. */
[[nodiscard]] bool StartupPreloadEarly(const std::string& fileName) noexcept;
/** How many start-up preloads stores have taken over in this process. */
[[nodiscard]] int StartupPreloadsTaken() noexcept;

}  // namespace wexo::app
