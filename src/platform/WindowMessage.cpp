/** @file WindowMessage.cpp */
#include "platform/WindowMessage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/PrivateFolder.h"

namespace wexo::platform {

namespace {

// Carries one message to a window and brings back one 64-bit result, over a local stream socket
// whose path is derived from the window id. The sender builds a 28-byte header plus data,
// connects, checks the user id behind the socket, writes the frame and reads a 12-byte reply, all
// against one deadline. WindowMessageParser puts such a frame together again from pieces of any
// size, and encodeWindowReply builds the answer. Window ids hold the process id in their upper
// half, which is how the sockets of ended processes are recognized.
constexpr char kFrameMagic[4] = {'W', 'X', 'M', '1'};
// Like the frame's magic, this array has no terminating zero, so sizeof is exactly the four bytes
// sent.
constexpr char kReplyMagic[4] = {'W', 'X', 'R', '1'};

// The argument's type decides how many bytes are written: 0x004A as a 32-bit value becomes 4A 00
// 00 00.
template <typename T>
void putLittleEndian(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// The caller makes sure that offset + sizeof(T) bytes are there; nothing is checked here.
template <typename T>
T getLittleEndian(std::string_view bytes, std::size_t offset) noexcept {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Without the step through unsigned char, a byte such as 0xFF could be sign-extended and set
    // all the higher bits.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return static_cast<T>(value);
}

using Clock = std::chrono::steady_clock;

// Less than a full millisecond counts as 0. The result is never negative, because poll takes a
// negative timeout as waiting forever.
int remainingMilliseconds(Clock::time_point deadline) noexcept {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits until the socket is ready for `events`; false when the deadline passed first.
bool waitFor(int descriptor, short events, Clock::time_point deadline) noexcept {
  for (;;) {
    pollfd entry{descriptor, events, 0};
    // The remaining time is computed anew on each pass, so signals that interrupt the wait cannot
    // lengthen it. An error or hang-up also counts as ready; the caller's next send or recv then
    // reports it.
    const int ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Owns the descriptor and closes it on every return path of the sender. Copying is deleted, since
// two owners would close the same number twice.
class Descriptor {
public:
  explicit Descriptor(int value) noexcept : FValue(value) {}
  ~Descriptor() {
    if (FValue >= 0) ::close(FValue);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const noexcept { return FValue; }

private:
  int FValue;
};

SendResult failure(SendResult::Status status, std::string error) {
  SendResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Process 0x1234 gets 0x0000123400000001 as its first id. The process id keeps the value from
// being 0 even when the counter wraps.
WindowId newWindowId() noexcept {
  static std::atomic<std::uint32_t> counter{0};
  return (static_cast<WindowId>(static_cast<std::uint32_t>(::getpid())) << 32) | (counter.fetch_add(1) + 1);
}

std::string windowSocketPath(WindowId window) {
  char name[32] = {};
  std::snprintf(name, sizeof name, "/w-%016llx.sock", static_cast<unsigned long long>(window));
  return privateRuntimeFolder() + name;
}

void removeStaleWindowSockets() noexcept {
  try {
    const std::string folder = privateRuntimeFolder();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
      unsigned long long id = 0;
      // sscanf also returns 1 when the text after the digits does not match, but %n is then not
      // reached and length stays 0. Comparing it with the name's length rejects those names and
      // names with a longer tail.
      int length = 0;
      // The process id is the window id's upper half; a process that is gone answers ESRCH.
      if (std::sscanf(entry->d_name, "w-%16llx.sock%n", &id, &length) == 1 &&
          static_cast<std::size_t>(length) == std::strlen(entry->d_name) &&
          ::kill(static_cast<pid_t>(id >> 32), 0) != 0 && errno == ESRCH) {
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
      }
    }
    ::closedir(listing);
  } catch (...) {
    // Leftover sockets do no harm beyond their names.
  }
}

// The fields land at offsets 0, 4, 8, 16 and 24, which feed reads back. The length field has 32
// bits; sendWindowMessageTo checks the data's size before it calls this.
std::string encodeWindowMessage(const WindowMessage& message) {
  std::string frame(kFrameMagic, sizeof kFrameMagic);
  putLittleEndian(frame, message.message);
  putLittleEndian(frame, message.wParam);
  putLittleEndian(frame, message.dwData);
  putLittleEndian(frame, static_cast<std::uint32_t>(message.data.size()));
  frame += message.data;
  return frame;
}

std::string encodeWindowReply(std::uint64_t result) {
  std::string reply(kReplyMagic, sizeof kReplyMagic);
  putLittleEndian(reply, result);
  return reply;
}

WindowMessageParser::State WindowMessageParser::feed(std::string_view bytes) {
  while (FState == State::NeedMore && !bytes.empty()) {
    if (!FHaveHeader) {
      // The header may arrive in several pieces; no more than its missing bytes are taken, so data
      // in the same piece stays for the step below.
      const std::size_t take = std::min(bytes.size(), kMessageHeaderSize - FHeader.size());
      FHeader.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (FHeader.size() < kMessageHeaderSize) break;
      FLength = getLittleEndian<std::uint32_t>(FHeader, 24);
      if (std::memcmp(FHeader.data(), kFrameMagic, sizeof kFrameMagic) != 0 || FLength > kMaxMessageData) {
        FState = State::Malformed;
        break;
      }
      FMessage.message = getLittleEndian<std::uint32_t>(FHeader, 4);
      FMessage.wParam = getLittleEndian<std::uint64_t>(FHeader, 8);
      FMessage.dwData = getLittleEndian<std::uint64_t>(FHeader, 16);
      // Reserving comes after the length check, so a frame cannot make the parser allocate more
      // than kMaxMessageData.
      FMessage.data.reserve(FLength);
      FHaveHeader = true;
    }
    // This runs in the same pass that completes the header, so a message with no data is complete
    // at once, with 0 of 0 bytes taken.
    const std::size_t take = std::min<std::size_t>(bytes.size(), FLength - FMessage.data.size());
    FMessage.data.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (FMessage.data.size() == FLength) FState = State::Complete;
  }
  // This also catches bytes handed over in a later call, after the frame was already complete.
  if (FState == State::Complete && !bytes.empty()) FState = State::Malformed;
  return FState;
}

// Starts at 28 and, once the header is in, counts the data. A reader that asks for no more than
// this never takes bytes beyond the frame.
std::size_t WindowMessageParser::missing() const noexcept {
  if (FState != State::NeedMore) return 0;
  if (!FHaveHeader) return kMessageHeaderSize - FHeader.size();
  return FLength - FMessage.data.size();
}

// The kernel supplies these credentials, not the peer's own data. No value means they could not be
// read, which the sender treats as a refusal.
std::optional<unsigned> peerUserId(int socketDescriptor) noexcept {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials) {
    return std::nullopt;
  }
  return static_cast<unsigned>(credentials.uid);
}

SendResult sendWindowMessage(WindowId window, const WindowMessage& message, std::chrono::milliseconds timeout) {
  std::string path;
  try {
    path = windowSocketPath(window);
  } catch (const PrivateFolderError& error) {
    return failure(SendResult::Status::NoWindow, error.what());
  }
  return sendWindowMessageTo(path, message, timeout);
}

SendResult sendWindowMessageTo(const std::string& socketPath, const WindowMessage& message,
                               std::chrono::milliseconds timeout) {
  // Connecting, sending and waiting for the reply share this one deadline, so their waits do not
  // add up.
  const auto deadline = Clock::now() + timeout;
  if (message.data.size() > kMaxMessageData) return failure(SendResult::Status::Refused, "The message is too large");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero, hence >= and the extra byte in the copy.
  if (socketPath.size() >= sizeof address.sun_path) {
    return failure(SendResult::Status::NoWindow, "The socket path is too long: " + socketPath);
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

  // Non-blocking, so that every wait goes through code that watches the deadline.
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return failure(SendResult::Status::NoWindow, std::string("socket: ") + std::strerror(errno));
  // A local connect either succeeds at once or finds the window's queue full (EAGAIN).
  while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      return failure(SendResult::Status::NoWindow, "Cannot reach the window: " + std::string(std::strerror(errno)));
    }
    if (remainingMilliseconds(deadline) == 0) {
      return failure(SendResult::Status::NotAnswering, "The window did not accept the connection in time");
    }
    // Tries again every 10 ms until the queue has room or the deadline is reached.
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  if (const auto owner = peerUserId(socket.get()); !owner || !isPeerAllowed(*owner, static_cast<unsigned>(::geteuid()))) {
    return failure(SendResult::Status::Refused, "The window's socket belongs to another user");
  }

  const std::string frame = encodeWindowMessage(message);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    // send may take just part of the frame, so sent marks where to go on. MSG_NOSIGNAL turns a
    // closed peer into an error instead of a SIGPIPE that could end the process.
    const ssize_t written = ::send(socket.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(socket.get(), POLLOUT, deadline)) {
        return failure(SendResult::Status::NotAnswering, "The window did not take the message in time");
      }
    } else {
      return failure(SendResult::Status::Refused, "The window closed the connection: " + std::string(std::strerror(errno)));
    }
  }

  std::string reply;
  while (reply.size() < kReplySize) {
    char buffer[kReplySize];
    // Asks for the missing bytes only, so buffer cannot overflow and reply ends at exactly
    // kReplySize.
    const ssize_t received = ::recv(socket.get(), buffer, kReplySize - reply.size(), 0);
    if (received > 0) {
      reply.append(buffer, static_cast<std::size_t>(received));
    } else if (received == 0) {
      // An end of stream before all 12 bytes have come counts as a refusal, even after part of a
      // reply.
      return failure(SendResult::Status::Refused, "The window refused the message");
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitFor(socket.get(), POLLIN, deadline)) {
        return failure(SendResult::Status::NotAnswering, "The window did not answer in time");
      }
    } else {
      return failure(SendResult::Status::Refused, "The window closed the connection: " + std::string(std::strerror(errno)));
    }
  }
  if (std::memcmp(reply.data(), kReplyMagic, sizeof kReplyMagic) != 0) {
    return failure(SendResult::Status::Refused, "The window's answer is not understood");
  }
  SendResult result;
  result.status = SendResult::Status::Answered;
  result.result = getLittleEndian<std::uint64_t>(reply, 4);
  return result;
}

}  // namespace wexo::platform
