/** @file AdvSearchThread.h
 *  The search thread: find all, count, replace all and find in files run here, over copies of
 *  the texts, while the window stays responsive. Everything that reads or changes a window or an
 *  editor is a step on the main thread (TSearchChannel), through the window's TSearchHost.
 *
 *  One search per window: the owner stops the running one before it starts another. Stopping
 *  cancels, serves the steps still coming until the worker has ended, and joins it; the clean-up
 *  steps (an editor given back what the search held) still run, nothing else does. */
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/search/engine/SearchOptions.h"
#include "app/search/thread/SearchHost.h"

namespace wexo::search {

/** What a folder search hands back while it runs, on the search thread. */
class TFolderSink {
public:
  TFolderSink() = default;
  TFolderSink(const TFolderSink&) = delete;
  TFolderSink& operator=(const TFolderSink&) = delete;
  virtual ~TFolderSink() = default;
  /** Hits of one file, in text order (files come in a stable order). */
  virtual void Hits(std::vector<TSearchHit>&& hits) = 0;
  virtual void FileSearched() = 0;
  /** A file or folder that could not be read, with the system's reason. */
  virtual void Unreadable(const std::u16string& path, const std::u16string& reason) = 0;
  /** A file above the size limit. */
  virtual void Skipped(const std::u16string& path) = 0;
  /** A hidden file or folder, not searched. */
  virtual void Hidden(const std::u16string& path) { static_cast<void>(path); }
  /** The expression failed (bad pattern, limit hit) in one file. */
  virtual void Failed(TSearchError error, const std::u16string& detail) = 0;
};

/** The folder scope's search over the folders of the options: runs on the search thread and
 *  polls `cancel`. */
using TFolderSearch =
    std::function<void(const TAdvSearchOptions& options, TFolderSink& sink, const std::atomic<bool>& cancel)>;
/** The program's folder search (the files engine, its workers in parallel, results in a stable
 *  order). */
[[nodiscard]] TFolderSearch DefaultFolderSearch();

class TAdvSearchThread {
public:
  /** Hits handed to the window in one step at most (a count of a million hits makes a thousand
   *  steps, not a million). */
  static constexpr std::size_t kHitBatch = 1024;

  TAdvSearchThread(TSearchHost& host, const TAdvSearchOptions& options, TFolderSearch folderSearch = {});
  /** Stops the search if it still runs; the end handler is not called then. */
  ~TAdvSearchThread();
  TAdvSearchThread(const TAdvSearchThread&) = delete;
  TAdvSearchThread& operator=(const TAdvSearchThread&) = delete;

  /** Starts the worker; when it has ended, the host's SearchDone runs on the main thread (the
   *  host may destroy this object there). */
  void Start();
  /** Cancels and waits for the worker while serving its steps. With `hostAlive` false (the
   *  window is going) no step runs at all. SearchDone is not called. Main thread; never from
   *  inside a step. */
  void Stop(bool hostAlive = true);
  /** Asks the worker to stop; its end handler still runs (with Cancelled set). */
  void Cancel() noexcept;
  [[nodiscard]] bool Running() const noexcept;

private:
  struct TRun;
  void Finished();

  std::shared_ptr<TRun> FRun;
  std::thread FThread;
  bool FStarted = false;
  bool FEnded = false;
};

}  // namespace wexo::search
