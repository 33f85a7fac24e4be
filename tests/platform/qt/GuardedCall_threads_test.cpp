// Calls from worker threads into the main thread: queued and blocking, dropped once the receiver
// closed its gate, and released by a halt so that a main thread waiting for its worker never
// deadlocks with a call that waits for the main thread.
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "../../common/GuiApplication.h"
#include "platform/qt/GuardedCall.h"

namespace wexo::platform::qt {
namespace {

using namespace std::chrono_literals;

class GuardedCallTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(GuardedCallTest, QueuedCallsRunOnTheMainThreadInOrder) {
  const auto gate = MainThreadGate::Create();
  std::vector<int> order;
  const Qt::HANDLE main = QThread::currentThreadId();
  std::atomic<bool> onMain{true};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(gate->Post([&, i] {
        order.push_back(i);
        if (QThread::currentThreadId() != main) onMain = false;
      }));
  });
  worker.join();
  ASSERT_TRUE(test::serveUntil([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(onMain);
}

TEST_F(GuardedCallTest, ABlockingCallWaitsUntilTheMainThreadRanIt) {
  const auto gate = MainThreadGate::Create();
  int value = 0;
  auto result = std::async(std::launch::async, [&] { return gate->Call([&] { value = 42; }); });
  ASSERT_TRUE(test::serveUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
  EXPECT_TRUE(result.get());
  EXPECT_EQ(value, 42);
}

TEST_F(GuardedCallTest, AHaltReleasesAWaitingCallWhichThenNeverRuns) {
  const auto gate = MainThreadGate::Create();
  std::atomic<bool> calling{false};
  bool ran = false;
  auto result = std::async(std::launch::async, [&] {
    calling = true;
    return gate->Call([&] { ran = true; });
  });
  while (!calling) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);  // the call is waiting now; the main thread serves nothing
  gate->Block();
  EXPECT_FALSE(result.get()) << "released without running";
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(gate->Call([&] { ran = true; })) << "blocked: refused at once";
  gate->Unblock();
  EXPECT_TRUE(gate->Call([&] { ran = true; })) << "on the main thread it runs at once";
  EXPECT_TRUE(ran);
}

TEST_F(GuardedCallTest, AStopFromInsideABlockingCallReleasesItsCaller) {
  // The receiver is destroyed by the very call its worker waits for: the stop must release the
  // worker, or joining it would wait for ever.
  const auto gate = MainThreadGate::Create();
  std::atomic<bool> result{true};
  std::thread* worker = nullptr;
  bool joined = false;
  std::thread thread([&] {
    result = gate->Call([&] {
      gate->Block(true);
      worker->join();
      joined = true;
    });
  });
  worker = &thread;
  ASSERT_TRUE(test::serveUntil([&] { return joined; }, 10s));
  EXPECT_FALSE(result) << "the caller learnt that its call did not complete for it";
}

TEST_F(GuardedCallTest, NothingRunsOnceTheGateIsClosed) {
  const auto gate = MainThreadGate::Create();
  int runs = 0;
  std::thread worker([&] { gate->Post([&] { ++runs; }); });
  worker.join();
  gate->Close();
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0) << "a queued call for a closed receiver does nothing";
  EXPECT_FALSE(gate->Post([&] { ++runs; }));
  auto result = std::async(std::launch::async, [&] { return gate->Call([&] { ++runs; }); });
  EXPECT_FALSE(result.get());
  EXPECT_EQ(runs, 0);
}

TEST_F(GuardedCallTest, ManyWorkersAndGatesComeAndGo) {
  for (int round = 0; round < 50; ++round) {
    auto gate = MainThreadGate::Create();
    std::atomic<int> ran{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
      workers.emplace_back([&, w] {
        while (!stop) {
          if (w == 0) gate->Call([&] { ++ran; });
          else gate->Post([&] { ++ran; });
        }
      });
    test::serveUntil([&] { return ran > 20; }, 2s);
    // The receiver goes: blocking calls are released, later ones refused, queued ones dropped.
    gate->Close();
    stop = true;
    for (std::thread& worker : workers) worker.join();
    gate.reset();
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace wexo::platform::qt
