// A save killed at a random moment leaves the old file or the new one, never a damaged one.
// A child process (this program again) builds a large document in an editor and saves it over
// the target; the parent kills it with SIGKILL somewhere within the time a save takes, then checks
// the target byte for byte and whether the kill came while the new file was being written (the
// temporary file of the save is then left behind).
//
// WEXO_SAVE_KILL_ITERATIONS (default 4) and WEXO_SAVE_KILL_MB (default 16) size the run; the
// share of kills during the write is checked from 20 kills on. tests/save_kill.sh runs the long
// form: 100 kills of a 50 MB save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <string>
#include <thread>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::readAll;

constexpr const char* kTargetVariable = "WEXO_SAVE_KILL_TARGET";
constexpr const char* kVersionVariable = "WEXO_SAVE_KILL_VERSION";
constexpr const char* kPipeVariable = "WEXO_SAVE_KILL_FD";

int environmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

/** The child: builds version A or B of the document and saves it over the target, telling the
 *  parent when the save starts ('R') and when it has ended ('D'). */
TEST(SaveKillChild, Save) {
  const char* target = std::getenv(kTargetVariable);
  if (target == nullptr) GTEST_SKIP() << "only run by SaveKill";
  test::guiApplication();
  const char version = std::getenv(kVersionVariable)[0];
  const int pipe = std::atoi(std::getenv(kPipeVariable));
  const std::size_t bytes = static_cast<std::size_t>(environmentNumber("WEXO_SAVE_KILL_MB", 16)) << 20;
  // Long lines keep the building quick; each line differs so that no block repeats.
  std::u16string filler;
  while (filler.size() < 1000) filler += u" the quick brown fox jumps over the lazy dog";
  filler += u"\r\n";
  std::u16string text;
  text.reserve(bytes + 2000);
  for (int line = 0; text.size() < bytes; ++line) {
    text += version == 'A' ? u"alpha " : u"beta ";
    for (const char c : std::to_string(line)) text += static_cast<char16_t>(c);
    text += filler;
  }
  TQXMemo memo;
  memo.SetText(text);
  memo.SetFilePath(target);
  memo.Lines().SetCodePage(65001);
  ASSERT_EQ(::write(pipe, "R", 1), 1);
  const TSaveResult result = memo.SaveDocument({});
  ASSERT_TRUE(result.Ok()) << result.Message;
  ASSERT_EQ(::write(pipe, "D", 1), 1);
}

struct ChildRun {
  bool done = false;          // the save ended before the kill
  double saveSeconds = 0;     // from 'R' to 'D' when done
};

class SaveKill : public ::testing::Test {
protected:
  /** How long the child may take to start its save, and to end it. */
  static constexpr std::chrono::seconds kChildBound{240};

  /** Waits for the child to end; false when the bound passed first. */
  static bool WaitForChild(pid_t pid, int& status) {
    const Clock::time_point deadline = Clock::now() + kChildBound;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  /** Starts the child for `version`; kills it `killAfter` after it began saving (never when not
   *  given). */
  ChildRun Run(char version, std::optional<std::chrono::microseconds> killAfter) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::setenv(kTargetVariable, target.c_str(), 1);
      const std::string versionText(1, version);
      ::setenv(kVersionVariable, versionText.c_str(), 1);
      ::setenv(kPipeVariable, std::to_string(fds[1]).c_str(), 1);
      ::execl("/proc/self/exe", "save-kill-child", "--gtest_filter=SaveKillChild.Save", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    ChildRun run;
    char signal = 0;
    pollfd waitFor{fds[0], POLLIN, 0};
    const bool ready = ::poll(&waitFor, 1, static_cast<int>(kChildBound.count() * 1000)) > 0;
    EXPECT_TRUE(ready) << "the child did not start its save within " << kChildBound.count() << " s";
    if (ready) {
      EXPECT_EQ(::read(fds[0], &signal, 1), 1);
      EXPECT_EQ(signal, 'R');
    }
    const Clock::time_point started = Clock::now();
    if (killAfter) {
      std::this_thread::sleep_for(*killAfter);
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    if (!WaitForChild(pid, status)) {
      ADD_FAILURE() << "the child did not end within " << kChildBound.count() << " s";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    if (::read(fds[0], &signal, 1) == 1 && signal == 'D') {
      run.done = true;
      run.saveSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    }
    ::close(fds[0]);
    if (!killAfter) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return run;
  }

  /** Removes what a killed save left behind; true when there was something. */
  bool RemoveLeftovers() {
    bool found = false;
    const std::string prefix = "." + fs::path(target).filename().string() + ".wexo-";
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename().string().starts_with(prefix)) {
        fs::remove(entry.path());
        found = true;
      }
    }
    return found;
  }

  test::TemporaryFolder folder;
  std::string target = folder / "large.txt";
};

TEST_F(SaveKill, KilledSaveLeavesTheOldOrTheNewFile) {
  const int iterations = environmentNumber("WEXO_SAVE_KILL_ITERATIONS", 4);
  // The two versions as whole saves write them, and how long a save takes.
  ChildRun first = Run('A', std::nullopt);
  ASSERT_TRUE(first.done);
  const std::string versionA = readAll(target);
  ChildRun second = Run('B', std::nullopt);
  ASSERT_TRUE(second.done);
  const std::string versionB = readAll(target);
  ASSERT_NE(versionA, versionB);
  ASSERT_GE(versionA.size(), static_cast<std::size_t>(environmentNumber("WEXO_SAVE_KILL_MB", 16)) << 20);
  // The moment is drawn within the time a save takes; that time is estimated from the whole
  // saves and follows what the kills find (a loaded machine makes saves slower or faster).
  double window = std::min(first.saveSeconds, second.saveSeconds);
  const double saveSeconds = window;

  std::mt19937 random(20261214);
  int duringWrite = 0;
  int finished = 0;
  for (int i = 0; i < iterations; ++i) {
    const std::string before = readAll(target);
    const char version = before == versionA ? 'B' : 'A';
    const std::string& after = version == 'A' ? versionA : versionB;
    std::uniform_real_distribution<double> moment(0.0, window);
    const auto delay = std::chrono::microseconds(static_cast<long long>(moment(random) * 1e6));
    const ChildRun run = Run(version, delay);
    const bool leftovers = RemoveLeftovers();
    if (run.done) {
      ++finished;
      window *= 0.85;  // the save ended first: aim earlier
    } else if (leftovers) {
      ++duringWrite;
    } else {
      window *= 1.1;  // before the file was begun (or just after it was replaced)
    }
    const std::string now = readAll(target);
    ASSERT_TRUE(now == before || now == after) << "iteration " << i << ": the file is damaged (" << now.size() << " bytes)";
    if (run.done) {
      EXPECT_EQ(now, after);
    }
  }
  std::printf("save of %zu bytes (%.3f s): %d kills, %d while the new file was written, %d after the save\n",
              versionA.size(), saveSeconds, iterations, duringWrite, finished);
  if (iterations >= 20) {
    EXPECT_GT(duringWrite * 2, iterations) << "most kills should land while the file is written";
  }
}

}  // namespace
}  // namespace wexo
