/** @file WindowMessage.h
 *  Messages between windows of different processes of one user. A window is a 64-bit id of
 *  ours; each receiving window listens on a local socket named after its id in the private
 *  runtime folder. A message is one frame on one connection, answered with one result.
 *
 *  Frame (little-endian): magic "WXM1" (4), message (4), wParam (8), dwData (8), cbData (4),
 *  then cbData bytes. Reply: magic "WXR1" (4), result (8). */
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wexo::platform {

using WindowId = std::uint64_t;

inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
/** Ours: the receiver brings its window to the front when it is visible and not active. */
inline constexpr std::uint32_t WM_BRING_TO_FRONT = 0x8101;

/** The largest data a message may carry: generous for a command line or a text to paste. */
inline constexpr std::size_t kMaxMessageData = 64u * 1024u * 1024u;
inline constexpr std::size_t kMessageHeaderSize = 28;
inline constexpr std::size_t kReplySize = 12;

/** The data record a copy-data message carries, as the sender hands it over. */
struct CopyDataStruct {
  std::uint64_t dwData = 0;
  std::uint32_t cbData = 0;
  const void* lpData = nullptr;
};

struct WindowMessage {
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::uint64_t dwData = 0;
  std::string data;
};

/** A new id for a window of this process, never 0, unique among the user's live processes. */
[[nodiscard]] WindowId newWindowId() noexcept;
/** The receiving socket of a window: <private runtime folder>/w-<16 hex digits>.sock. Throws
 *  PrivateFolderError when the folder is not usable. */
[[nodiscard]] std::string windowSocketPath(WindowId window);

/** Removes the sockets that crashed processes left in the private runtime folder. */
void removeStaleWindowSockets() noexcept;

[[nodiscard]] std::string encodeWindowMessage(const WindowMessage& message);
[[nodiscard]] std::string encodeWindowReply(std::uint64_t result);

/** Reads one frame from bytes as they arrive; refuses a bad magic or an oversized length at
 *  once, before the data is read. */
class WindowMessageParser {
public:
  enum class State { NeedMore, Complete, Malformed };
  /** Takes the next bytes; bytes after a complete frame are malformed input. */
  State feed(std::string_view bytes);
  [[nodiscard]] State state() const noexcept { return FState; }
  [[nodiscard]] const WindowMessage& message() const noexcept { return FMessage; }
  /** How many more bytes the frame needs (0 once complete or malformed). */
  [[nodiscard]] std::size_t missing() const noexcept;

private:
  State FState = State::NeedMore;
  std::string FHeader;
  std::uint32_t FLength = 0;
  bool FHaveHeader = false;
  WindowMessage FMessage;
};

/** Whether a peer of the given user may send to a window of `ownUserId`: only the same user. */
[[nodiscard]] constexpr bool isPeerAllowed(unsigned peerUserId, unsigned ownUserId) noexcept {
  return peerUserId == ownUserId;
}
/** The user id of the process at the other end of a connected local socket. */
[[nodiscard]] std::optional<unsigned> peerUserId(int socketDescriptor) noexcept;

struct SendResult {
  enum class Status { Answered, NoWindow, NotAnswering, Refused };
  Status status = Status::NoWindow;
  std::uint64_t result = 0;
  std::string error;
  [[nodiscard]] bool answered() const noexcept { return status == Status::Answered; }
};

/** Sends one message to the window's socket and waits for the answer, at most `timeout` for
 *  the whole exchange. A socket that belongs to another user is not written to. */
[[nodiscard]] SendResult sendWindowMessage(WindowId window, const WindowMessage& message,
                                           std::chrono::milliseconds timeout);
/** The same to an explicit socket path. */
[[nodiscard]] SendResult sendWindowMessageTo(const std::string& socketPath, const WindowMessage& message,
                                             std::chrono::milliseconds timeout);

}  // namespace wexo::platform
