/** @file BackgroundLoad.cpp */
#include "app/opening/BackgroundLoad.h"

#include <exception>
#include <utility>

#include "app/opening/PipeRead.h"
#include "text/strings/Streams.h"

namespace wexo::app {

// The thread starts in the body, when all members are initialised, because Run reads them at once.
TBackgroundLoad::TBackgroundLoad(TLoadSettings settings, bool pipe) : FLoad(std::move(settings)), FPipe(pipe) {
  FThread = std::thread([this] { Run(); });
}

TBackgroundLoad::TBackgroundLoad(TLoadSettings settings, std::string bytes)
    : FLoad(std::move(settings)), FPipe(false), FHasBytes(true), FPipeBytes(std::move(bytes)) {
  FThread = std::thread([this] { Run(); });
}

TBackgroundLoad::~TBackgroundLoad() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
}

void TBackgroundLoad::Run() noexcept {
  try {
    const auto progress = [this](std::int64_t position, std::int64_t total) {
      if (position < 0) return;  // the end of the load
      // Throwing is the way out of FLoad.Load; the catch below turns it into FStopped, not into an
      // error.
      if (FStop) throw TStopped{};
      FPosition = position;
      FTotal = total;
    };
    if (FPipe) {
      TPipeBytes read = ReadPipe(FLoad.Settings().FileName, kPipeReadCap, FStop, &FPosition);
      FCapped = read.Capped;
      FStopped = read.Stopped;
      FError = std::move(read.Error);
      if (FStopped || !FError.empty()) {
        FFinished.store(true, std::memory_order_release);
        return;
      }
      FPipeBytes = std::move(read.Bytes);
      // The count starts again, since it now measures the loading of the bytes and no longer the
      // reading of the pipe.
      FPosition = 0;
    }
    if (FPipe || FHasBytes) {
      TMemoryStream stream(FPipeBytes);
      FLoad.Load(progress, &stream);
    } else {
      FLoad.Load(progress);
    }
  } catch (const TStopped&) {
    FStopped = true;
  } catch (const std::exception& error) {
    FError = error.what();
    // Result takes an empty FError for success, so a failure must always leave some text.
    if (FError.empty()) FError = "The file could not be read.";
  } catch (...) {
    FError = "The file could not be read.";
  }
  // Must stay last: this release store pairs with the acquire in Finished and makes the plain
  // members written above visible to the window's thread.
  FFinished.store(true, std::memory_order_release);
}

TDetachedLoad* TBackgroundLoad::Result() noexcept {
  if (!Finished()) return nullptr;
  if (FThread.joinable()) FThread.join();
  if (FStopped || !FError.empty() || !FLoad.Complete()) return nullptr;
  return &FLoad;
}

}  // namespace wexo::app
