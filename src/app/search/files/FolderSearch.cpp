/** @file FolderSearch.cpp
 *  The pipeline: the walker appends a slot per listed entry, workers take the slots in order and
 *  fill them, and the caller's thread hands out the front slot's hits as they come and drops the
 *  slot once it is done. Workers run at most a window of files ahead of the caller and hold a
 *  bounded number of hits per file, so neither a slow caller nor a file of millions of hits
 *  makes the memory grow without end. One lock guards the slots; it is held only to move hits
 *  and flags, never while reading or searching. */
#include "app/search/files/FolderSearch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <cerrno>

#include "app/search/files/FileSearcher.h"
#include "app/search/files/FolderWalker.h"
#include "platform/Processors.h"

namespace wexo::search {

namespace {

constexpr std::size_t kHitBatch = 256;               // hits a worker collects before it hands them over
constexpr std::size_t kPendingHitsPerFile = 8192;    // hits a file holds until the caller takes them
constexpr std::size_t kListedAhead = 100'000;        // entries the walker may list beyond the caller
constexpr std::int64_t kBytesInFlight = std::int64_t{1} << 30;  // file bytes being read or searched at once
constexpr std::size_t kKeptBuffer = std::size_t{16} << 20;       // a worker's buffer beyond this is given back
constexpr auto kPoll = std::chrono::milliseconds(10);

struct Slot {
  std::size_t Index = 0;  // in walk order
  std::string Path;
  std::u16string File;
  std::vector<TSearchHit> Pending;
  TFileStatus Status = TFileStatus::Searched;
  std::u16string Reason;
  std::int64_t Size = 0;
  std::size_t Delivered = 0;
  bool Done = false;
};

class Pipeline {
public:
  Pipeline(const TFolderSearchRequest& request, const std::atomic<bool>& cancel, TFileSearchSetup setup)
      : FRequest(request), FCancel(cancel), FSetup(std::move(setup)) {
    FThreads = request.Threads != 0 ? request.Threads : DefaultFolderSearchThreads();
    FWindow = std::max<std::size_t>(64, 8 * std::size_t{FThreads});
  }

  TFolderSearchTotals Run(const TFileReportHandler& handler);

private:
  void WalkerMain() noexcept;
  void WorkerMain() noexcept;
  void Process(Slot& slot, TFileSearcher& searcher, TByteBuffer& buffer);
  void HandOver(Slot& slot, std::vector<TSearchHit>& hits);
  void Fail(const char* what) noexcept;
  [[nodiscard]] bool Stopped() const noexcept { return FStop.load(std::memory_order_relaxed); }
  [[nodiscard]] std::size_t Listed() const noexcept { return FFront + FSlots.size(); }

  const TFolderSearchRequest& FRequest;
  const std::atomic<bool>& FCancel;
  TFileSearchSetup FSetup;
  unsigned FThreads = 1;
  std::size_t FWindow = 64;

  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<Slot> FSlots;  // from the first entry not yet handed out completely
  std::size_t FFront = 0;   // walk index of FSlots.front()
  std::size_t FNext = 0;    // walk index of the next entry a worker takes
  bool FWalkDone = false;
  std::int64_t FBytesInFlight = 0;
  std::u16string FFailure;
  std::atomic<bool> FStop{false};
};

void Pipeline::Fail(const char* what) noexcept {
  try {
    const std::lock_guard lock(FLock);
    if (FFailure.empty()) FFailure = DisplayPath(what);
  } catch (...) {
  }
  FStop = true;
  FChanged.notify_all();
}

void Pipeline::WalkerMain() noexcept {
  try {
    const TAdvSearchOptions& options = FRequest.Options;
    const TFolderWalker walker(SplitFolderList(options.sFolder), options.sFileTypes, options.bSubFolders);
    walker.Walk(
        [&](TWalkEntry&& entry) {
          Slot slot;
          slot.File = DisplayPath(entry.Path);
          slot.Path = std::move(entry.Path);
          switch (entry.Kind) {
            case TWalkEntry::TKind::File: break;
            case TWalkEntry::TKind::Binary:
              slot.Status = TFileStatus::SkippedBinary;
              slot.Done = true;
              break;
            case TWalkEntry::TKind::Hidden:
              slot.Status = TFileStatus::SkippedHidden;
              slot.Done = true;
              break;
            case TWalkEntry::TKind::UnreadableFile:
            case TWalkEntry::TKind::UnreadableFolder:
              slot.Status = entry.Kind == TWalkEntry::TKind::UnreadableFile ? TFileStatus::Unreadable
                                                                            : TFileStatus::UnreadableFolder;
              slot.Reason = ErrorReason(entry.Error);
              slot.Done = true;
              break;
          }
          std::unique_lock lock(FLock);
          while (FSlots.size() >= kListedAhead && !Stopped()) FChanged.wait_for(lock, kPoll);
          slot.Index = Listed();
          FSlots.push_back(std::move(slot));
          lock.unlock();
          FChanged.notify_all();
        },
        FStop);
    {
      const std::lock_guard lock(FLock);
      FWalkDone = true;
    }
    FChanged.notify_all();
  } catch (const std::exception& error) {
    Fail(error.what());
  } catch (...) {
    Fail("folder walk failed");
  }
}

void Pipeline::WorkerMain() noexcept {
  try {
    const std::unique_ptr<TFileSearcher> searcher = TFileSearcher::Create(FSetup);
    if (!searcher) return Fail("the find text cannot be searched");
    TByteBuffer buffer;
    std::unique_lock lock(FLock);
    for (;;) {
      if (Stopped()) return;
      // The caller hands out the entries the walker settled without waiting for a worker.
      FNext = std::max(FNext, FFront);
      if (FNext == Listed() && FWalkDone) return;
      if (FNext == Listed() || FNext >= FFront + FWindow) {
        FChanged.wait_for(lock, kPoll);
        continue;
      }
      Slot& slot = FSlots[FNext - FFront];  // stays in place: the deque only grows at its end meanwhile
      ++FNext;
      if (slot.Done) continue;
      lock.unlock();
      Process(slot, *searcher, buffer);
      buffer.Shrink(kKeptBuffer);
      lock.lock();
    }
  } catch (const std::exception& error) {
    Fail(error.what());
  } catch (...) {
    Fail("search worker failed");
  }
}

void Pipeline::HandOver(Slot& slot, std::vector<TSearchHit>& hits) {
  std::unique_lock lock(FLock);
  while (slot.Pending.size() >= kPendingHitsPerFile && !Stopped()) FChanged.wait_for(lock, kPoll);
  if (slot.Pending.empty()) {
    slot.Pending.swap(hits);
  } else {
    std::move(hits.begin(), hits.end(), std::back_inserter(slot.Pending));
  }
  hits.clear();
  lock.unlock();
  FChanged.notify_all();
}

void Pipeline::Process(Slot& slot, TFileSearcher& searcher, TByteBuffer& buffer) {
  TFileStatus status = TFileStatus::Searched;
  std::u16string reason;
  std::int64_t size = 0;
  std::vector<TSearchHit> hits;
  std::int64_t reserved = 0;
  try {
    TReadResult read = ReadFileBytes(slot.Path, FRequest.SizeLimit, buffer, [&](std::int64_t bytes) {
      // Room for the bytes and the text they may decode to. One file always gets in, and so does
      // the caller's next one: the others may be waiting for the caller, which waits for it.
      reserved = 3 * bytes;
      std::unique_lock lock(FLock);
      while (FBytesInFlight > 0 && FBytesInFlight + reserved > kBytesInFlight && slot.Index != FFront && !Stopped())
        FChanged.wait_for(lock, kPoll);
      FBytesInFlight += reserved;
    });
    size = read.Size;
    switch (read.Status) {
      case TReadStatus::Read: {
        const TFileSearcher::TOutcome outcome = searcher.Search(read.Bytes, slot.File, [&](TSearchHit&& hit) {
          hits.push_back(std::move(hit));
          if (hits.size() >= kHitBatch) HandOver(slot, hits);
        }, FStop);
        if (outcome.Failed) {
          status = TFileStatus::Failed;
          reason = outcome.Message;
        }
        break;
      }
      case TReadStatus::Unreadable:
      case TReadStatus::NotAFile:
        status = TFileStatus::Unreadable;
        reason = ErrorReason(read.Error);
        break;
      case TReadStatus::TooLarge: status = TFileStatus::SkippedTooLarge; break;
    }
  } catch (const std::bad_alloc&) {
    status = TFileStatus::Failed;
    reason = ErrorReason(ENOMEM);
  } catch (const std::exception& error) {
    status = TFileStatus::Failed;
    reason = DisplayPath(error.what());
  }
  {
    std::unique_lock lock(FLock);
    FBytesInFlight -= reserved;
    std::move(hits.begin(), hits.end(), std::back_inserter(slot.Pending));
    slot.Status = status;
    slot.Reason = std::move(reason);
    slot.Size = size;
    slot.Done = true;
  }
  FChanged.notify_all();
}

TFolderSearchTotals Pipeline::Run(const TFileReportHandler& handler) {
  TFolderSearchTotals totals;
  std::exception_ptr handlerError;
  std::vector<std::thread> threads;
  // Whatever happens below, the threads are stopped and joined before the pipeline goes.
  struct Joiner {
    Pipeline& Owner;
    std::vector<std::thread>& Threads;
    ~Joiner() {
      Owner.FStop = true;
      Owner.FChanged.notify_all();
      for (std::thread& thread : Threads) thread.join();
    }
  } joiner{*this, threads};
  threads.emplace_back([this] { WalkerMain(); });
  for (unsigned i = 0; i < FThreads; ++i) threads.emplace_back([this] { WorkerMain(); });

  for (;;) {
    TFileReport report;
    {
      std::unique_lock lock(FLock);
      auto ready = [&] {
        return Stopped() || FCancel.load(std::memory_order_relaxed) || (FWalkDone && FSlots.empty()) ||
               (!FSlots.empty() && (FSlots.front().Done || !FSlots.front().Pending.empty()));
      };
      while (!ready()) FChanged.wait_for(lock, kPoll);
      if (FCancel.load(std::memory_order_relaxed)) {
        totals.Cancelled = true;
        break;
      }
      if (Stopped() || FSlots.empty()) break;
      Slot& front = FSlots.front();
      report.File = front.File;
      report.Hits.swap(front.Pending);
      front.Delivered += report.Hits.size();
      report.HitCount = front.Delivered;
      report.Final = front.Done;
      if (report.Final) {
        report.Status = front.Status;
        report.Reason = std::move(front.Reason);
        report.Size = front.Size;
        FSlots.pop_front();
        ++FFront;
      }
    }
    FChanged.notify_all();
    totals.Hits += report.Hits.size();
    if (report.Final) {
      switch (report.Status) {
        case TFileStatus::Searched:
          ++totals.FilesSearched;
          if (report.HitCount > 0) ++totals.FilesWithHits;
          break;
        case TFileStatus::Unreadable: ++totals.FilesUnreadable; break;
        case TFileStatus::UnreadableFolder: ++totals.FoldersUnreadable; break;
        case TFileStatus::SkippedBinary: ++totals.FilesSkippedBinary; break;
        case TFileStatus::SkippedTooLarge: ++totals.FilesSkippedTooLarge; break;
        case TFileStatus::SkippedHidden: ++totals.HiddenSkipped; break;
        case TFileStatus::Failed:
          ++totals.FilesFailed;
          if (report.HitCount > 0) ++totals.FilesWithHits;
          totals.ErrorMessage = report.Reason;
          break;
      }
    }
    try {
      handler(report);
    } catch (...) {
      handlerError = std::current_exception();
      break;
    }
  }
  FStop = true;
  FChanged.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  {
    const std::lock_guard lock(FLock);
    if (!FFailure.empty()) totals.ErrorMessage = FFailure;
  }
  if (handlerError) std::rethrow_exception(handlerError);
  return totals;
}

}  // namespace

unsigned DefaultFolderSearchThreads() noexcept { return platform::usableProcessors(); }

TFolderSearchTotals SearchFolders(const TFolderSearchRequest& request, const TFileReportHandler& handler,
                                  const std::atomic<bool>& cancel) {
  const TAdvSearchOptions& options = request.Options;
  TFileSearchSetup setup;
  setup.Match.Find = options.sFind;
  setup.Match.Case = options.bCase;
  setup.Match.Word = options.bMatchWord;
  setup.Match.Regular = options.bRegular;
  setup.Match.SkipTags = options.bSkipTags;
  setup.Legacy = request.Legacy;
  setup.SearchAsBytes = request.SearchAsBytes;
  TFolderSearchTotals totals;
  if (!TFileSearcher::Create(setup, &totals.ErrorMessage)) return totals;
  Pipeline pipeline(request, cancel, std::move(setup));
  return pipeline.Run(handler);
}

}  // namespace wexo::search
