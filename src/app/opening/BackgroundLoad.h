/** @file BackgroundLoad.h
 *  A document read on a thread of its own while the window goes on serving its events: a file,
 *  or a pipe's bytes (read to the end first, up to a cap). The window's store takes the rows
 *  over when the load has ended; stopping it ends the thread at its next step. */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "text/linestore/DetachedLoad.h"

namespace wexo::app {

class TBackgroundLoad {
public:
  /** Starts reading settings.FileName; from a pipe when `pipe` is true. */
  explicit TBackgroundLoad(TLoadSettings settings, bool pipe = false);
  /** Starts loading `bytes` (a pipe's, read elsewhere) as if settings.FileName held them. */
  TBackgroundLoad(TLoadSettings settings, std::string bytes);
  /** Stops the load at its next step and waits for the thread. */
  ~TBackgroundLoad();
  TBackgroundLoad(const TBackgroundLoad&) = delete;
  TBackgroundLoad& operator=(const TBackgroundLoad&) = delete;

  /** Asks the thread to end at its next step (a tenth of a second at most). */
  void Stop() noexcept { FStop = true; }
  [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }
  /** How far the load has come: bytes of `total` (0 while a pipe is read: its size is unknown). */
  [[nodiscard]] std::int64_t Position() const noexcept { return FPosition.load(); }
  [[nodiscard]] std::int64_t Total() const noexcept { return FTotal.load(); }

  /** Once finished: the load to take over, or null when it failed, was stopped, or cut a long
   *  line (which needs the editor: the file is then read by the window itself). */
  [[nodiscard]] TDetachedLoad* Result() noexcept;
  /** Once finished: why the load failed (empty when it did not). */
  [[nodiscard]] const std::string& Error() const noexcept { return FError; }
  /** Once finished: a pipe gave more than the cap; the document holds the first part. */
  [[nodiscard]] bool Capped() const noexcept { return FCapped; }
  /** Once finished: the pipe's or the given bytes (for a load the window has to make itself). */
  [[nodiscard]] const std::string& PipeBytes() const noexcept { return FPipeBytes; }

private:
  void Run() noexcept;

  struct TStopped {};
  TDetachedLoad FLoad;
  bool FPipe;
  bool FHasBytes = false;
  std::string FError;      // written by the thread before FFinished
  bool FCapped = false;    // likewise
  std::string FPipeBytes;  // likewise
  bool FStopped = false;   // likewise
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
  std::atomic<std::int64_t> FPosition{0};
  std::atomic<std::int64_t> FTotal{0};
  std::thread FThread;
};

}  // namespace wexo::app
