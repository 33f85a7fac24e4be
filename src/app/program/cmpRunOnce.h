/** @file cmpRunOnce.h
 *  The single-instance component. The first process owns a small named block shared by the
 *  user's processes, in which it registers its main windows. A later start finds the block,
 *  brings the first main window to the front, hands it its arguments and ends. */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowMessage.h"

namespace wexo::platform {
class SharedBlock;
}

namespace wexo::app {

using platform::WindowId;

#pragma pack(push, 4)
/** The shared block: 100 bytes, little-endian, no padding between the fields. */
struct TInstanceInfo {
  WindowId AppWnd;        // the application window of the process that owns the block
  WindowId WndList[11];   // main windows; entry 0 is the first main window, 0 marks an empty entry
  std::int32_t WndCount;  // used entries of WndList, entry 0 counted from the block's creation
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the block is stored little-endian");
static_assert(sizeof(TInstanceInfo) == 100);
static_assert(offsetof(TInstanceInfo, AppWnd) == 0);
static_assert(offsetof(TInstanceInfo, WndList) == 8);
static_assert(offsetof(TInstanceInfo, WndCount) == 96);

inline constexpr std::uint64_t kCopyDataCommandLine = 1001;
inline constexpr std::uint64_t kCopyDataPaste = 1009;
/** A pipe's bytes, read by a later start: its name means nothing to another process. */
inline constexpr std::uint64_t kCopyDataPipe = 1010;
inline constexpr std::uint64_t kCopyDataResult = 2001;

class TRunOnce : public QObject {
public:
  /** The block "QXFileMap". */
  explicit TRunOnce(QObject* AOwner);
  TRunOnce(QObject* AOwner, const QString& AMapName);
  ~TRunOnce() override;
  TRunOnce(const TRunOnce&) = delete;
  TRunOnce& operator=(const TRunOnce&) = delete;

  /** Creates the block and owns it (True); False when a live block of this name exists. A block
   *  that cannot be made at all leaves this process on its own: True, and nothing is shared. */
  bool Check(WindowId AppHandle);
  [[nodiscard]] WindowId GetWinHandle();
  [[nodiscard]] int GetWinCount();
  bool UpdateHandle(WindowId hnd, WindowId oldHandle);
  void AddHandle(WindowId hnd);
  void RemoveHandle(WindowId hnd);
  void ClearAll(WindowId AppHandle);
  /** Brings the first main window to the front and hands it the command line. False when the
   *  window cannot be reached or does not answer in time (LastError tells why). */
  bool SendToInstance();
  void FreeFiles() {}
  /** The program's arguments, each followed by "|": switches unchanged, file names absolute.
   *  An argument holding "|" cannot be passed this way and is left out (RefusedArguments). */
  [[nodiscard]] QString BuildCommandLine();
  /** The arguments BuildCommandLine left out because they name pipes (absolute paths): the
   *  starting process reads them itself and sends their bytes (SendPipeBytes). */
  [[nodiscard]] const QStringList& PipeArguments() const noexcept { return FPipeArguments; }
  /** Sends a pipe's bytes as a document named `name` (identifier 1010). */
  bool SendPipeBytes(const QString& name, const std::string& bytes);
  /** Sends the text as a command line (identifier 1001); true when answered with 2001. */
  bool SendCommandText(const QString& text);
  /** Sends WM_COPYDATA to the window GetWinHandle names now and waits for its answer. */
  std::optional<std::uint64_t> SendCopyData(const platform::CopyDataStruct& data);
  /** Asks the window to come to the front; false when it cannot be reached in time. */
  bool BringWindowToFront(WindowId window);

  [[nodiscard]] bool IsFirstInstance() const noexcept { return fFirstInstance; }
  [[nodiscard]] const QString& FilemapName() const noexcept { return FFilemapName; }
  [[nodiscard]] WindowId OtherWindowHandle() const noexcept { return FOtherWindowHandle; }
  /** The whole block as it is now (zeros when it cannot be opened). */
  [[nodiscard]] TInstanceInfo ReadInstanceInfo();

  /** How long one message may wait for its answer (10 s unless a test shortens it). */
  void SetSendTimeout(std::chrono::milliseconds timeout) noexcept { FSendTimeout = timeout; }
  [[nodiscard]] std::uint64_t LastReply() const noexcept { return FLastReply; }
  [[nodiscard]] const QString& LastError() const noexcept { return FLastError; }
  [[nodiscard]] const QStringList& RefusedArguments() const noexcept { return FRefusedArguments; }

  static constexpr std::chrono::milliseconds kDefaultSendTimeout{10000};

private:
  bool OpenBlock();
  // Runs `change` on a copy of the block under the block's lock and stores it back.
  template <typename Change>
  bool ModifyBlock(Change&& change);
  std::optional<std::uint64_t> Send(WindowId window, const platform::WindowMessage& message);

  WindowId FAppHandle = 0;
  QString FFilemapName;
  bool fFirstInstance = false;
  WindowId FOtherWindowHandle = 0;
  std::unique_ptr<platform::SharedBlock> mappingHandle;  // the mapping and its view of the block
  bool FBlockUnavailable = false;

  std::chrono::milliseconds FSendTimeout = kDefaultSendTimeout;
  std::uint64_t FLastReply = 0;
  QString FLastError;
  QStringList FRefusedArguments;
  QStringList FPipeArguments;
};

/** A pipe's bytes handed over: the record's layout is the name's UTF-8 length (4 bytes,
 *  little-endian), the name, then the bytes. */
struct THandedPipe {
  QString Name;
  std::string Bytes;
};
[[nodiscard]] std::string EncodeHandedPipe(const QString& name, std::string_view bytes);
/** Nothing when the record is malformed. */
[[nodiscard]] std::optional<THandedPipe> DecodeHandedPipe(std::string_view record);

}  // namespace wexo::app
