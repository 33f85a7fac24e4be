/** @file TerminationSignals.cpp */
#include "platform/qt/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wexo::platform::qt {

namespace {

// The handler may only write to a descriptor: the notifier reads it on the main thread.
int gPipe[2] = {-1, -1};
// The dispositions in force before construction, put back by the destructor.
struct sigaction gOldTerm {}, gOldHangUp {};

void onSignal(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  // write may change errno, and the interrupted code may be about to read it.
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  // Non-blocking at both ends: the handler cannot stall on a full buffer, and the read loop ends
  // once the buffer is empty. On failure no handler is installed.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) return;
  FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &gOldTerm);
  ::sigaction(SIGHUP, &action, &gOldHangUp);
}

TerminationSignals::~TerminationSignals() {
  if (gPipe[0] < 0) return;
  ::sigaction(SIGTERM, &gOldTerm, nullptr);
  ::sigaction(SIGHUP, &gOldHangUp, nullptr);
  // The handlers are restored first, so no signal writes to a closed descriptor, and the notifier
  // goes before the descriptor it watches.
  delete FNotifier;
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::readPipe() {
  unsigned char byte = 0;
  while (::read(gPipe[0], &byte, 1) == 1) emit requested(byte);
}

}  // namespace wexo::platform::qt
