/** @file QXMemoCompletionWorker.cpp
 *  The worker's side of the document-word index: while nothing else is due it reads the rows in
 *  chunks (holding them only while it copies a chunk), builds the index and hands it to the
 *  window. A build that finds the rows changed under it, or a halt, gives up and is asked for
 *  again; the window decides when an index is due (large documents, after changes, not too
 *  often). */
#include <mutex>

#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/worker/BkThread.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Rows and characters copied under one hold of the rows. */
constexpr std::size_t kChunkRows = 4096;
constexpr std::size_t kChunkChars = 1u << 18;
/** Different words the index holds at most. */
constexpr std::size_t kMaxIndexedWords = 2'000'000;

}  // namespace

void TBackgroundThread::BuildWordIndex(WorkerHalt& halt) {
  if (Terminated() || Halted() || FMemo.KeyIsDown() || FMemo.Closing()) return;
  TQXMemoCompletion* completion = FMemo.CompletionIfAny();
  if (completion == nullptr || !completion->WordIndexMayBeWanted()) return;
  std::uint64_t generation = 0;
  std::u16string separators;
  int count = 0;
  bool wanted = false;
  if (!SynchronizeMemo([&] {
        wanted = completion->WordIndexWanted(generation, separators);
        count = FMemo.Lines().Count();
      }))
    return;
  if (!wanted) return;
  const auto started = std::chrono::steady_clock::now();
  TDocumentWordIndex::TBuilder builder(TWordSeparators(separators), kMaxIndexedWords);
  const std::uint64_t epoch = FHaltEpoch.load(std::memory_order_acquire);
  TQXMemoStrings& lines = FMemo.Lines();
  std::vector<std::u16string> chunk;
  int row = 0;
  while (row < count) {
    // Keys go on meanwhile (a row is read whole under the lock); a halt or a change of rows ends
    // the build, which is asked for again.
    if (PassInterrupted(halt, epoch)) return;
    if (!halt.EnterRows()) return;
    const int first = row;
    bool changed = false;
    chunk.clear();
    {
      const std::lock_guard lock(lines.Lock());
      if (lines.Count() != count) {
        changed = true;
      } else {
        std::size_t chars = 0;
        for (; row < count && chunk.size() < kChunkRows && chars < kChunkChars; ++row) {
          chunk.push_back(lines.GetLineStringFromThread(row));
          chars += chunk.back().size() + 1;
        }
      }
    }
    halt.LeaveRows();
    if (changed) return;
    for (std::size_t i = 0; i < chunk.size(); ++i) builder.AddRow(first + static_cast<int>(i), chunk[i]);
  }
  std::shared_ptr<const TDocumentWordIndex> index = builder.Finish(generation, count);
  const auto took = std::chrono::steady_clock::now() - started;
  SynchronizeMemo([&] {
    if (FMemo.Closing()) return;
    completion->SetWordIndex(std::move(index));
    completion->WordIndexBuilt(std::chrono::duration_cast<std::chrono::milliseconds>(took));
  });
}

}  // namespace wexo
