// Built into every test program: a test that runs past its bound is ended with its name and the
// main thread's stack, which shows what it waits for, before CTest's own timeout kills it
// without a word. WEXO_TEST_WATCHDOG_SECONDS sets the bound (240 s; 0 turns the watch off).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

using Clock = std::chrono::steady_clock;

void printMainStack(int) {
  if (__sanitizer_print_stack_trace != nullptr) {
    __sanitizer_print_stack_trace();
  } else {
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  }
}

// What the watch and the listener share; made once and never freed, since the watch runs until
// the process ends, past the listener's destruction at exit.
struct WatchState {
  std::mutex mutex;
  std::condition_variable changed;
  std::string name;
  Clock::time_point deadline{};
  bool running = false;
};

void watch(WatchState& state, std::chrono::seconds bound, pthread_t mainThread) {
  std::unique_lock lock(state.mutex);
  for (;;) {
    if (!state.running) {
      state.changed.wait(lock);
    } else if (state.changed.wait_until(lock, state.deadline) == std::cv_status::timeout && state.running &&
               Clock::now() >= state.deadline) {
      std::fprintf(stderr, "\n%s is still running after %lld s. Where the main thread waits:\n", state.name.c_str(),
                   static_cast<long long>(bound.count()));
      std::fflush(stderr);
      ::pthread_kill(mainThread, SIGUSR2);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      std::_Exit(124);
    }
  }
}

class Watchdog : public ::testing::EmptyTestEventListener {
public:
  explicit Watchdog(std::chrono::seconds bound) : FBound(bound), FState(new WatchState) {
    std::signal(SIGUSR2, printMainStack);
    std::thread(watch, std::ref(*FState), bound, ::pthread_self()).detach();
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    const std::lock_guard lock(FState->mutex);
    FState->name = std::string(info.test_suite_name()) + "." + info.name();
    FState->deadline = Clock::now() + FBound;
    FState->running = true;
    FState->changed.notify_one();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard lock(FState->mutex);
    FState->running = false;
    FState->changed.notify_one();
  }

private:
  const std::chrono::seconds FBound;
  WatchState* FState;
};

// Registered before main runs; the listener list owns the listener.
[[maybe_unused]] const bool kWatching = [] {
  const char* setting = std::getenv("WEXO_TEST_WATCHDOG_SECONDS");
  const long seconds = setting != nullptr ? std::strtol(setting, nullptr, 10) : 240;
  if (seconds > 0) ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(std::chrono::seconds(seconds)));
  return seconds > 0;
}();

}  // namespace
