// A D-Bus daemon of the test's own (a session-type bus nobody else uses), for services a test
// stands in for: started at construction, stopped at destruction. Address() is empty when no
// daemon could be started; tests then skip.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace wexo::test {

class PrivateBus {
public:
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string a0 = "dbus-daemon", a1 = "--session", a2 = "--nofork", a3 = "--print-address=1";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    const bool started = posix_spawnp(&FDaemon, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) FDaemon = -1;
    ::close(out[1]);
    pollfd pfd{out[0], POLLIN, 0};
    while (started && ::poll(&pfd, 1, 5000) > 0) {
      char c = 0;
      if (::read(out[0], &c, 1) != 1 || c == '\n') break;
      FAddress.push_back(c);
    }
    ::close(out[0]);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  ~PrivateBus() {
    if (FDaemon > 0) {
      ::kill(FDaemon, SIGTERM);
      ::waitpid(FDaemon, nullptr, 0);
    }
  }
  [[nodiscard]] const std::string& Address() const noexcept { return FAddress; }

private:
  std::string FAddress;
  pid_t FDaemon = -1;
};

}  // namespace wexo::test
