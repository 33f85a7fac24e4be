// Comparing a file's recorded state with its state now, and the probe that reads the states on a
// thread of its own: every file answers, a missing one answers "no file", and a file whose
// examination hangs is left out of later probes until it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "../../common/TemporaryFolder.h"
#include "app/filecheck/DiskStateProbe.h"

using namespace wexo;
using namespace wexo::app;

namespace {

platform::FileStamp stampOf(std::uint64_t inode, std::int64_t size, std::int64_t modified, std::int64_t changed) {
  platform::FileStamp stamp;
  stamp.device = 1;
  stamp.inode = inode;
  stamp.size = size;
  stamp.modifiedNs = modified;
  stamp.changedNs = changed;
  return stamp;
}

bool waitFor(const TDiskStateProbe& probe) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!probe.Finished()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(DiskStateProbeTest, ChangesAreToldFromExactStamps) {
  const platform::FileStamp loaded = stampOf(7, 100, 1'700'000'000'000'000'001, 1'700'000'000'000'000'001);
  struct Case {
    const char* name;
    std::optional<platform::FileStamp> recorded;
    std::optional<platform::FileStamp> current;
    TDiskChange expected;
  };
  const Case cases[] = {
      {"untouched", loaded, loaded, TDiskChange::None},
      {"one nanosecond later", loaded, stampOf(7, 100, loaded.modifiedNs + 1, loaded.changedNs + 1), TDiskChange::Changed},
      {"other size, same time", loaded, stampOf(7, 101, loaded.modifiedNs, loaded.changedNs), TDiskChange::Changed},
      {"another inode, same size and time", loaded, stampOf(8, 100, loaded.modifiedNs, loaded.changedNs), TDiskChange::Changed},
      {"mode or owner changed", loaded, stampOf(7, 100, loaded.modifiedNs, loaded.changedNs + 5), TDiskChange::Attributes},
      {"gone", loaded, std::nullopt, TDiskChange::Deleted},
      {"nothing recorded, a file now", std::nullopt, loaded, TDiskChange::Changed},
      {"nothing recorded, no file", std::nullopt, std::nullopt, TDiskChange::None},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareDiskStamps(c.recorded, c.current), c.expected) << c.name;
}

TEST(DiskStateProbeTest, EveryFileAnswersAndAHangingOneIsExaminedOnce) {
  test::TemporaryFolder folder;
  const std::string there = folder / "there.txt";
  const std::string missing = folder / "missing.txt";
  const std::string hanging = folder / "hanging.txt";
  std::ofstream(there) << "x";
  std::ofstream(hanging) << "y";

  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int examined = 0;
  };
  auto gate = std::make_shared<Gate>();
  TDiskStateProbe::BeforeExamine = [gate, hanging](const std::string& path) {
    if (path != hanging) return;
    std::unique_lock lock(gate->mutex);
    ++gate->examined;
    gate->opened.wait(lock, [&gate] { return gate->open; });
  };
  {
    TDiskStateProbe quick({there, missing});
    ASSERT_TRUE(waitFor(quick));
    ASSERT_TRUE(quick.Result(0).has_value());
    EXPECT_TRUE(quick.Result(0)->Stamp.has_value());
    EXPECT_TRUE(quick.Result(0)->Writable);
    ASSERT_TRUE(quick.Result(1).has_value());
    EXPECT_FALSE(quick.Result(1)->Stamp.has_value());
  }

  auto first = std::make_unique<TDiskStateProbe>(std::vector<std::string>{hanging, there});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nothing to await: it must hang
  EXPECT_FALSE(first->Finished());
  EXPECT_FALSE(first->Result(0).has_value());
  // A later probe leaves the hanging file out and answers the rest.
  TDiskStateProbe second({hanging, there});
  ASSERT_TRUE(waitFor(second));
  EXPECT_FALSE(second.Result(0).has_value());
  EXPECT_TRUE(second.Result(1).has_value());
  first.reset();  // given up on while its thread still waits

  {
    const std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->examined, 1);
    gate->open = true;
  }
  gate->opened.notify_all();
  // The first thread may still be on its way out of the examination.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<TDiskState> state;
  while (!state && std::chrono::steady_clock::now() < until) {
    TDiskStateProbe again({hanging});
    ASSERT_TRUE(waitFor(again));
    state = again.Result(0);
  }
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(state->Stamp.has_value());
  TDiskStateProbe::BeforeExamine = nullptr;
}

}  // namespace
