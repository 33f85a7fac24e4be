// The search worker's steps on the main thread: run there in order while the worker waits,
// answered "cancelled" after a cancel (clean-up steps still run), not run at all after a detach,
// served by the waiting main thread without its event loop, a throwing step contained, and the
// finish notice delivered once unless dropped.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "../../AppTestSupport.h"
#include "app/search/thread/SearchChannel.h"

namespace wexo {
namespace {

using search::TSearchChannel;
using search::TStepKind;
using search::TStepResult;

class SearchChannelTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  QObject context;
};

TEST_F(SearchChannelTest, StepsRunOnTheMainThreadInOrderWhileTheWorkerWaits) {
  auto channel = TSearchChannel::Create(&context);
  std::vector<int> order;  // written by the steps, on the main thread only
  std::atomic<bool> offThread{false};
  std::vector<TStepResult> results;
  bool finished = false;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      results.push_back(channel->Call(TStepKind::Normal, [&, i] {
        if (QThread::currentThread() != context.thread()) offThread = true;
        order.push_back(i);
      }));
    }
    channel->Finish([&] { finished = true; });
  });
  ASSERT_TRUE(test::serveUntil([&] { return finished; }));
  worker.join();
  EXPECT_FALSE(offThread);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const TStepResult r : results) EXPECT_EQ(r, TStepResult::Done);
}

TEST_F(SearchChannelTest, ACancelSkipsOrdinaryStepsButRunsCleanUpAndTheWaitServesWithoutTheEventLoop) {
  auto channel = TSearchChannel::Create(&context);
  std::atomic<bool> release{false};
  int ordinaryRuns = 0;
  int cleanupRuns = 0;
  TStepResult first = TStepResult::Failed;
  TStepResult ordinary = TStepResult::Done;
  TStepResult cleanup = TStepResult::Failed;
  std::thread worker([&] {
    first = channel->Call(TStepKind::Normal, [&] { ++ordinaryRuns; });
    while (!release) std::this_thread::yield();
    ordinary = channel->Call(TStepKind::Normal, [&] { ++ordinaryRuns; });
    cleanup = channel->Call(TStepKind::Cleanup, [&] { ++cleanupRuns; });
    channel->Finish({});
  });
  ASSERT_TRUE(test::serveUntil([&] { return ordinaryRuns == 1; }));
  channel->Cancel();
  release = true;
  // No event is served from here on: the wait itself answers the worker.
  channel->WaitServing();
  EXPECT_TRUE(channel->Finished());
  worker.join();
  EXPECT_EQ(first, TStepResult::Done);
  EXPECT_EQ(ordinary, TStepResult::Cancelled);
  EXPECT_EQ(cleanup, TStepResult::Done);
  EXPECT_EQ(ordinaryRuns, 1);
  EXPECT_EQ(cleanupRuns, 1);
}

TEST_F(SearchChannelTest, AfterADetachNoStepRunsAndNoFinishIsQueued) {
  auto channel = TSearchChannel::Create(&context);
  int runs = 0;
  bool finished = false;
  std::atomic<bool> detached{false};
  std::thread worker([&] {
    while (!detached) std::this_thread::yield();
    EXPECT_EQ(channel->Call(TStepKind::Normal, [&] { ++runs; }), TStepResult::Cancelled);
    EXPECT_EQ(channel->Call(TStepKind::Cleanup, [&] { ++runs; }), TStepResult::Cancelled);
    channel->Finish([&] { finished = true; });
  });
  channel->Detach();
  detached = true;
  channel->WaitServing();
  worker.join();
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(finished);
}

TEST_F(SearchChannelTest, AThrowingStepFailsAloneAndADroppedFinishIsNotDelivered) {
  auto channel = TSearchChannel::Create(&context);
  TStepResult thrown = TStepResult::Done;
  TStepResult after = TStepResult::Failed;
  std::atomic<bool> stepsDone{false};
  std::atomic<bool> serving{true};
  std::atomic<bool> ended{false};
  bool finished = false;
  std::thread worker([&] {
    thrown = channel->Call(TStepKind::Normal, [] { throw std::runtime_error("step failed"); });
    after = channel->Call(TStepKind::Normal, [] {});
    stepsDone = true;
    // The finish is queued only once the window has stopped serving, so it is still queued when
    // the window drops it.
    while (serving.load()) std::this_thread::yield();
    channel->Finish([&] { finished = true; });
    ended = true;
  });
  const bool stepsServed = test::serveUntil([&] { return stepsDone.load(); });
  serving = false;
  if (!stepsServed) {
    channel->Cancel();
    channel->WaitServing();
    worker.join();
  }
  ASSERT_TRUE(stepsServed);
  while (!ended.load()) std::this_thread::yield();
  channel->DropFinish();
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
  worker.join();
  EXPECT_EQ(thrown, TStepResult::Failed);
  EXPECT_EQ(after, TStepResult::Done);
  EXPECT_FALSE(finished);
}

TEST_F(SearchChannelTest, ManyWorkersCancelledWhileStepsAreQueuedAllEnd) {
  // Each round: a worker floods steps, the main thread serves a few, then cancels and waits.
  for (int round = 0; round < 20; ++round) {
    auto channel = TSearchChannel::Create(&context);
    std::atomic<int> runs{0};
    std::thread worker([&] {
      while (channel->Call(TStepKind::Normal, [&] { ++runs; }) == TStepResult::Done) {
      }
      channel->Call(TStepKind::Cleanup, [] {});
      channel->Finish({});
    });
    ASSERT_TRUE(test::serveUntil([&] { return runs.load() > round; }));
    channel->Cancel();
    channel->WaitServing();
    worker.join();
    EXPECT_TRUE(channel->Finished());
  }
}

}  // namespace
}  // namespace wexo
