// The editor's background worker: started halted, released by the host, halted around bulk
// changes with a handshake, stopped and joined before the editor's data go; and many editors
// created and destroyed while their workers read their documents.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../MemoTestSupport.h"
#include "WorkerTestSupport.h"
#include "memo/worker/BkThread.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

class MemoWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
    test::useStubScanner();
  }
  static void TearDownTestSuite() {
    TBackgroundThread::SetTiming(TWorkerTiming{});
    TBackgroundThread::SetServices({});
  }

  // A named definition, so that the worker's pass has rows to scan.
  static void Fill(TQXMemo& memo, int rows) {
    test::installStubDefinition(memo);
    memo.Lines().SetOnChange(nullptr);
    for (int i = 0; i < rows; ++i) memo.Lines().Add(u"row " + std::u16string(static_cast<std::size_t>(i % 40), u'x'));
  }
  static void RequestFullScan(TQXMemo& memo) {
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
  }
};

TEST_F(MemoWorkerTest, ANewEditorsWorkerDoesNothingUntilReleased) {
  TQXMemo memo;
  memo.setFocusPolicy(Qt::NoFocus);  // taking the focus would release the worker
  memo.show();
  Fill(memo, 200);
  RequestFullScan(memo);
  ASSERT_NE(memo.BkThread(), nullptr);
  EXPECT_FALSE(test::serveUntil([&] { return memo.BkThread()->RowsRead() > 0; }, 150ms)) << "a halted worker reads no row";
  EXPECT_GT(memo.BkThread()->Cycles(), 0u) << "it idles in its loop meanwhile";
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->FullPasses() > 0; }));
  EXPECT_FALSE(memo.UpdateSyntax());
  EXPECT_FALSE(memo.UpdateFolding());
  // Every row, those the window already scanned for its paint included: only the worker's scan
  // publishes a row's marks.
  EXPECT_EQ(memo.BkThread()->RowsRead(), 201u);
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

TEST_F(MemoWorkerTest, AHiddenEditorsWorkerOnlyCounts) {
  TQXMemo memo;
  Fill(memo, 50);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  EXPECT_FALSE(test::serveUntil([&] { return memo.BkThread()->FullPasses() > 0; }, 100ms));
  memo.show();
  EXPECT_TRUE(test::serveUntil([&] { return memo.BkThread()->FullPasses() > 0; }));
}

TEST_F(MemoWorkerTest, BinaryModeKeepsTheWorkerHaltedAndEndsIt) {
  TQXMemo memo;
  memo.show();
  memo.SetBinaryMode(true);
  memo.SuspendThread(false);
  EXPECT_TRUE(memo.HaltBkThread());
  // The ended worker is forgotten on the main thread.
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() == nullptr; }));
  memo.SetBinaryMode(false);
  Fill(memo, 30);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_NE(memo.BkThread(), nullptr) << "a release without a worker creates one";
  EXPECT_FALSE(memo.HaltBkThread());
  EXPECT_TRUE(test::serveUntil([&] { return memo.BkThread() != nullptr && memo.BkThread()->FullPasses() > 0; }));
}

// A request is answered once: the fold task after a font change, the tag-pair check after a caret
// move, each clears its flag, so neither comes round again on an idle document.
TEST_F(MemoWorkerTest, TheFoldAndTagRequestsAreClearedByTheirTasks) {
  TQXMemo memo;
  memo.show();
  Fill(memo, 30);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Running(); }));
  memo.SetUpdateFolding(true);
  EXPECT_TRUE(test::serveUntil([&] { return !memo.UpdateFolding(); }));
  memo.SetUpdateCheckTagsToHighlight(true);
  EXPECT_TRUE(test::serveUntil([&] { return !memo.UpdateCheckTagsToHighlight(); }));
  test::useTestFont(memo);  // a font change asks for the fold scan again
  EXPECT_TRUE(test::serveUntil([&] { return !memo.UpdateFolding(); }));
}

TEST_F(MemoWorkerTest, StopBackgroundThreadJoinsAndStopsTwiceHarmlessly) {
  TQXMemo memo;
  memo.StopBackgroundThread(true);
  EXPECT_EQ(memo.BkThread(), nullptr);
  EXPECT_TRUE(memo.HaltBkThread());
  memo.StopBackgroundThread(true);  // no worker: nothing
  EXPECT_FALSE(memo.Synchronize([] { FAIL() << "no worker runs: nothing is synchronised"; }));
}

TEST_F(MemoWorkerTest, SynchronizeRunsOnlyWhileTheWorkerRuns) {
  TQXMemo memo;
  memo.show();
  bool ran = false;
  EXPECT_FALSE(memo.Synchronize([&] { ran = true; })) << "halted: the worker does not run";
  EXPECT_FALSE(ran);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Running(); }));
  EXPECT_TRUE(memo.Synchronize([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST_F(MemoWorkerTest, BulkChangesUnderTheHaltHandshakeRestartThePass) {
  TQXMemo memo;
  memo.show();
  Fill(memo, 50000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    test::serveUntil([&] { return memo.BkThread()->RowsRead() > static_cast<std::uint64_t>(round) * 1000; }, 200ms);
    {
      const TQXCustomMemo::HaltScope halt(memo);  // the worker holds no row from here on
      const int count = memo.Lines().Count();
      const int first = static_cast<int>(random() % static_cast<unsigned>(count - 10));
      memo.Lines().DeleteLinesSilent(first, first + 4, false);
      for (int i = 0; i < 6; ++i) memo.Lines().InsertSilent(first, u"inserted while halted");
    }
    EXPECT_FALSE(memo.HaltBkThread()) << "the earlier state comes back";
  }
  const int rows = memo.Lines().Count();
  RequestFullScan(memo);
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); }));
  EXPECT_EQ(rows, 50001 + 40);  // five rows out and six in per round
}

TEST_F(MemoWorkerTest, LargeDocumentsAreFreedAfterTheirEditorsWorkerEnded) {
  // Documents of many rows are freed away from the main thread, after the worker is joined.
  for (int i = 0; i < 3; ++i) {
    auto memo = std::make_unique<TQXMemo>();
    memo->show();
    Fill(*memo, 120000);
    RequestFullScan(*memo);
    memo->SuspendThread(false);
    test::serveUntil([&] { return memo->BkThread()->RowsRead() > 1000; }, 2s);
    memo.reset();
  }
}

TEST_F(MemoWorkerTest, HundredsOfEditorsDestroyedWhileTheirWorkersRead) {
  // A rolling set of live editors, each released on a document and destroyed at a random point
  // of its worker's pass; some get bulk changes under the halt first.
  std::mt19937 random(11);
  std::vector<std::unique_ptr<TQXMemo>> live;
  int destroyedMidPass = 0;
  for (int i = 0; i < 500; ++i) {
    auto memo = std::make_unique<TQXMemo>();
    memo->show();
    Fill(*memo, 500 + static_cast<int>(random() % 3000));
    RequestFullScan(*memo);
    memo->SuspendThread(false);
    live.push_back(std::move(memo));
    if (live.size() < 12) continue;
    const std::size_t victim = random() % live.size();
    TQXMemo& doomed = *live[victim];
    if (random() % 2 == 0) test::serveUntil([&] { return doomed.BkThread()->RowsRead() > 0; }, 100ms);
    if (random() % 4 == 0) {
      const TQXCustomMemo::HaltScope halt(doomed);
      doomed.Lines().DeleteLinesSilent(0, 10, false);
    }
    if (doomed.BkThread() != nullptr && doomed.BkThread()->RowsRead() > 0 && doomed.BkThread()->FullPasses() == 0)
      ++destroyedMidPass;
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
    QCoreApplication::processEvents();
  }
  // However the timing fell on a loaded machine, one editor goes in the middle of a long pass.
  auto last = std::make_unique<TQXMemo>();
  last->show();
  Fill(*last, 300000);
  RequestFullScan(*last);
  last->SuspendThread(false);
  test::serveUntil([&] { return last->BkThread()->RowsRead() > 0; }, 10s);
  if (last->BkThread()->RowsRead() > 0 && last->BkThread()->FullPasses() == 0) ++destroyedMidPass;
  last.reset();
  live.clear();
  QCoreApplication::processEvents();  // late calls of destroyed editors run nothing
  EXPECT_GT(destroyedMidPass, 0);
}

}  // namespace
}  // namespace wexo
