// The folder search's threads: cancelling mid-search, a caller slower than the workers, a file
// of more hits than a worker may hold, and a handler that throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SearchTree.h"
#include "app/search/files/FolderSearch.h"
#include "app/search/files/FolderWalker.h"

namespace wexo::search {
namespace {

using test::TemporaryFolder;
using test::writeBytes;

// Searches generated folder trees with several worker threads and checks what the handler sees
// when the search is cancelled, slowed or ended by an exception. buildFiles lays out a tree whose
// hit count is known beforehand, requestFor describes the search, and SearchFolders passes reports
// to the handler and returns the totals. The handlers change plain local counters without a lock,
// so the tests rely on reports arriving one at a time and on none coming after SearchFolders
// returns.
TFolderSearchRequest requestFor(const TemporaryFolder& root, unsigned threads) {
  TFolderSearchRequest request;
  request.Options.sFolder = DisplayPath(root.path());
  request.Options.sFind = u"needle";
  request.Options.sFileTypes = u"*.txt";
  request.Options.bSubFolders = true;
  request.Threads = threads;
  return request;
}

/** `files` files of `lines` lines, each line with one hit. */
void buildFiles(const TemporaryFolder& root, int files, int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) text += "some text and a needle here\n";
  for (int i = 0; i < files; ++i) {
    char name[32];
    // Zero padding keeps name order equal to number order within a folder, and i % 4 spreads the
    // files over four folders: i = 5 gives d1/f0005.txt.
    std::snprintf(name, sizeof name, "d%d/f%04d.txt", i % 4, i);
    writeBytes(root / name, text);
  }
}

TEST(FolderSearchThreadsTest, CancelFromTheHandlerStopsAtOnce) {
  TemporaryFolder root;
  buildFiles(root, 200, 200);
  std::atomic<bool> cancel{false};
  int reportsAfterCancel = 0;
  std::size_t finals = 0;
  const TFolderSearchTotals totals = SearchFolders(
      requestFor(root, 4),
      [&](TFileReport& report) {
        if (cancel) ++reportsAfterCancel;
        // The flag is raised inside the report that ends the third file, so a single further call
        // would show up in reportsAfterCancel. Reports that are not final leave finals alone
        // because && stops early.
        if (report.Final && ++finals == 3) cancel = true;
      },
      cancel);
  EXPECT_TRUE(totals.Cancelled);
  EXPECT_EQ(reportsAfterCancel, 0);
  // Files the workers may have read ahead do not count, only the three whose final report was
  // handed over.
  EXPECT_EQ(totals.FilesSearched, 3U);
}

TEST(FolderSearchThreadsTest, CancelFromAnotherThreadWhileTheHandlerWaits) {
  TemporaryFolder root;
  buildFiles(root, 100, 500);
  std::atomic<bool> cancel{false};
  std::mutex lock;
  std::condition_variable changed;
  bool firstSeen = false;
  bool released = false;
  std::thread canceller([&] {
    std::unique_lock guard(lock);
    // The predicate covers the case where the handler has already set firstSeen before this thread
    // starts to wait.
    changed.wait(guard, [&] { return firstSeen; });
    cancel = true;
    released = true;
    changed.notify_all();
  });
  std::size_t reports = 0;
  const TFolderSearchTotals totals = SearchFolders(
      requestFor(root, 3),
      [&](TFileReport&) {
        ++reports;
        std::unique_lock guard(lock);
        firstSeen = true;
        changed.notify_all();
        // Waiting gives up the lock, which the canceller needs. Since released is set after cancel
        // under that lock, the handler returns only once the cancel flag is up, and no second
        // report may follow.
        changed.wait(guard, [&] { return released; });
      },
      cancel);
  canceller.join();
  EXPECT_TRUE(totals.Cancelled);
  EXPECT_EQ(reports, 1U);
}

TEST(FolderSearchThreadsTest, ManyHitsComeInOrderWhateverTheWorkersPace) {
  TemporaryFolder root;
  buildFiles(root, 40, 50);
  // More hits in one file than a worker holds before the caller takes them.
  std::string many;
  for (int i = 0; i < 30000; ++i) many += "needle ";
  writeBytes(root / "d1/big.txt", many);
  std::vector<std::u16string> order;
  std::size_t hits = 0;
  int lastLine = -1;
  int lastPos = -1;
  std::u16string lastFile;
  const std::atomic<bool> cancel{false};
  const TFolderSearchTotals totals = SearchFolders(
      requestFor(root, 4),
      [&](TFileReport& report) {
        // One file may come in several reports. Its name is noted only when it changes, so reports
        // of two files mixed together would add a name twice and break the count of 41.
        if (report.File != lastFile) {
          order.push_back(report.File);
          lastFile = report.File;
          lastLine = -1;
          lastPos = -1;
        }
        for (const TSearchHit& hit : report.Hits) {
          // All hits of big.txt are on one line, so there the rising PosX alone proves the order.
          EXPECT_TRUE(hit.Line > lastLine || (hit.Line == lastLine && hit.PosX > lastPos));
          lastLine = hit.Line;
          lastPos = hit.PosX;
        }
        hits += report.Hits.size();
        // A slow caller: the workers run ahead and wait.
        if (report.Hits.size() > 100) std::this_thread::yield();
      },
      cancel);
  EXPECT_EQ(hits, 40U * 50U + 30000U);
  EXPECT_EQ(totals.Hits, hits);
  ASSERT_EQ(order.size(), 41U);
  std::vector<std::u16string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(order, sorted);  // "big.txt" sorts before "f…" within d1, and so on
}

TEST(FolderSearchThreadsTest, AHandlerThatThrowsEndsTheSearch) {
  TemporaryFolder root;
  buildFiles(root, 50, 100);
  const std::atomic<bool> cancel{false};
  int calls = 0;
  EXPECT_THROW(SearchFolders(
                   requestFor(root, 4),
                   [&](TFileReport&) {
                     if (++calls == 2) throw std::runtime_error("window closed");
                   },
                   cancel),
               std::runtime_error);
  // The exception reaches the caller with its own type, and the handler is not called again after
  // it threw.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace wexo::search
