/** @file cmpRunOnce.cpp */
#include "app/program/cmpRunOnce.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <QFile>

#include "app/opening/PipeRead.h"
#include "app/program/CommandLine.h"
#include "app/program/Main.h"
#include "platform/SharedBlock.h"

namespace wexo::app {

namespace {

// Keeps the window list in a shared memory block and hands a later start's arguments to the
// process that registered there. Check, UpdateHandle, AddHandle, RemoveHandle and ClearAll change
// the block through ModifyBlock, one locked read-change-write at a time, while the getters copy it
// under the same access. On the sending side, SendToInstance builds the text and sends it through
// SendCommandText, SendCopyData and Send, with the target window read from slot 0 of the block.
// Check has to come first, since a failure there turns the other block operations into no-ops.
constexpr int kWindowSlots = 11;

// Copying with memcpy puts no alignment demand on the mapped bytes.
TInstanceInfo readInfo(const std::byte* data) {
  TInstanceInfo info{};
  std::memcpy(&info, data, sizeof info);
  return info;
}

void writeInfo(std::byte* data, const TInstanceInfo& info) { std::memcpy(data, &info, sizeof info); }

// Two bytes per UTF-16 code unit and no terminator: "a|" becomes 61 00 7C 00, so the receiver has
// to go by the byte count.
std::string utf16LittleEndian(const QString& text) {
  std::string bytes(static_cast<std::size_t>(text.size()) * 2, '\0');
  qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
  return bytes;
}

}  // namespace

TRunOnce::TRunOnce(QObject* AOwner) : TRunOnce(AOwner, QStringLiteral("QXFileMap")) {}

TRunOnce::TRunOnce(QObject* AOwner, const QString& AMapName)
    : QObject(AOwner),
      FFilemapName(AMapName),
      mappingHandle(std::make_unique<platform::SharedBlock>(AMapName.toStdString(), sizeof(TInstanceInfo))) {}

// Defined here because the header only forward-declares SharedBlock, and unique_ptr needs the
// complete type to delete it.
TRunOnce::~TRunOnce() = default;

// After a failed Check this stays false, so reads give zeros and changes do nothing.
bool TRunOnce::OpenBlock() { return !FBlockUnavailable && mappingHandle->join(); }

// The copy is written back even when `change` returns false; UpdateHandle relies on that. A false
// result therefore means either that the block could not be opened or whatever the callback means
// by it.
template <typename Change>
bool TRunOnce::ModifyBlock(Change&& change) {
  if (!OpenBlock()) return false;
  auto access = mappingHandle->access();
  if (!access) return false;
  TInstanceInfo info = readInfo(access->data());
  const bool result = change(info);
  writeInfo(access->data(), info);
  return result;
}

bool TRunOnce::Check(WindowId AppHandle) {
  switch (mappingHandle->createOrJoin()) {
    case platform::SharedBlock::Attach::Joined:
      return false;
    // The process runs on its own: the caller gets true, but fFirstInstance stays false.
    case platform::SharedBlock::Attach::Failed:
      FBlockUnavailable = true;
      FLastError = QString::fromStdString(mappingHandle->lastError());
      return true;
    case platform::SharedBlock::Attach::Created:
      break;
  }
  ModifyBlock([AppHandle](TInstanceInfo& info) {
    info = TInstanceInfo{};
    info.AppWnd = AppHandle;
    // Slot 0 is counted before a window is registered, so the first AddHandle writes slot 1. Until
    // UpdateHandle fills slot 0, GetWinHandle returns 0.
    info.WndCount = 1;
    return true;
  });
  fFirstInstance = true;
  FAppHandle = AppHandle;
  return true;
}

TInstanceInfo TRunOnce::ReadInstanceInfo() {
  if (!OpenBlock()) return {};
  const auto access = mappingHandle->access();
  return access ? readInfo(access->data()) : TInstanceInfo{};
}

WindowId TRunOnce::GetWinHandle() { return ReadInstanceInfo().WndList[0]; }

int TRunOnce::GetWinCount() { return ReadInstanceInfo().WndCount; }

// True means `hnd` went into slot 0 because that was empty or `oldHandle` was not listed. False
// covers an `oldHandle` replaced in place, a taken slot 0 with no `oldHandle` given, and a block
// that cannot be opened. WndCount is left alone.
bool TRunOnce::UpdateHandle(WindowId hnd, WindowId oldHandle) {
  return ModifyBlock([hnd, oldHandle](TInstanceInfo& info) {
    if (info.WndList[0] == 0) {
      info.WndList[0] = hnd;
      return true;
    }
    if (oldHandle == 0) return false;
    const auto found = std::find(std::begin(info.WndList), std::end(info.WndList), oldHandle);
    if (found != std::end(info.WndList)) {
      *found = hnd;
      return false;
    }
    info.WndList[0] = hnd;
    return true;
  });
}

void TRunOnce::AddHandle(WindowId hnd) {
  if (FBlockUnavailable) return;
  // Without a held block this may create one, and then the window serves as both application
  // window and first entry. If the block exists already, the attempt joins it and the window is
  // appended below.
  if (!mappingHandle->isHeld() && mappingHandle->createOrJoin() == platform::SharedBlock::Attach::Created) {
    ModifyBlock([hnd](TInstanceInfo& info) {
      info = TInstanceInfo{};
      info.AppWnd = hnd;
      info.WndList[0] = hnd;
      info.WndCount = 1;
      return true;
    });
    return;
  }
  ModifyBlock([hnd](TInstanceInfo& info) {
    // The count is also the next free index, so 10 is the last one that fits; with all 11 slots
    // used the window is silently left out.
    if (info.WndCount < 0 || info.WndCount > kWindowSlots - 1) return false;
    info.WndList[info.WndCount] = hnd;
    ++info.WndCount;
    return true;
  });
}

// Removing A from {A, B, C} leaves {B, C, C} with a count of 2. B is now the window GetWinHandle
// returns, and the next AddHandle overwrites the leftover C.
void TRunOnce::RemoveHandle(WindowId hnd) {
  ModifyBlock([hnd](TInstanceInfo& info) {
    const int used = std::clamp(info.WndCount, 0, kWindowSlots);
    const auto end = std::begin(info.WndList) + used;
    const auto found = std::find(std::begin(info.WndList), end, hnd);
    if (found == end || info.WndCount <= 0) return false;
    // The entries after it move down; the last one keeps its old value.
    std::copy(found + 1, end, found);
    --info.WndCount;
    return true;
  });
}

// Restores the state Check sets up, but only in a block that can be joined; it never creates one.
void TRunOnce::ClearAll(WindowId AppHandle) {
  ModifyBlock([AppHandle](TInstanceInfo& info) {
    std::fill(std::begin(info.WndList), std::end(info.WndList), WindowId{0});
    info.AppWnd = AppHandle;
    info.WndCount = 1;
    return true;
  });
}

// Name "a" with bytes "xy" gives 01 00 00 00 61 78 79.
std::string EncodeHandedPipe(const QString& name, std::string_view bytes) {
  const QByteArray utf8 = name.toUtf8();
  std::string record(4, '\0');
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(utf8.size()), record.data());
  record.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  record.append(bytes);
  return record;
}

std::optional<THandedPipe> DecodeHandedPipe(std::string_view record) {
  if (record.size() < 4) return std::nullopt;
  const std::uint32_t length = qFromLittleEndian<std::uint32_t>(record.data());
  // The size test above keeps the subtraction from wrapping. An empty name is rejected, while a
  // length that reaches the record's end is valid and yields empty bytes.
  if (length == 0 || length > record.size() - 4) return std::nullopt;
  THandedPipe handed;
  handed.Name = QString::fromUtf8(record.data() + 4, static_cast<qsizetype>(length));
  handed.Bytes.assign(record.substr(4 + length));
  return handed;
}

QString TRunOnce::BuildCommandLine() {
  FRefusedArguments.clear();
  FPipeArguments.clear();
  QString text;
  // With three or more arguments and "--" in the first, nothing is handed over: the text and both
  // lists stay empty.
  if (ParamCount() > 2 && ParamStr(1).contains(QStringLiteral("--"))) return text;
  for (int index = 1; index <= ParamCount(); ++index) {
    const QString argument = ParamStr(index);
    if (!CanPassInCommandLine(argument)) {
      FRefusedArguments.append(argument);
      continue;
    }
    const bool file = !argument.isEmpty() && !IsSwitchArgument(argument);
    // The kind is judged on the expanded path, and a pipe goes to its own list instead of the
    // text.
    if (file && PathKindOf(QFile::encodeName(ExpandFileArgument(argument)).toStdString()) == TPathKind::Pipe) {
      FPipeArguments.append(ExpandFileArgument(argument));
      continue;
    }
    text += file ? ExpandFileArgument(argument) : argument;
    text += QLatin1Char('|');
  }
  return text;
}

// An empty result means no answer arrived, which differs from an answer of 0. FLastReply changes
// only on an answer, and FLastError is not cleared by a success.
std::optional<std::uint64_t> TRunOnce::Send(WindowId window, const platform::WindowMessage& message) {
  const platform::SendResult result = platform::sendWindowMessage(window, message, FSendTimeout);
  if (!result.answered()) {
    FLastError = result.status == platform::SendResult::Status::NotAnswering
                     ? QStringLiteral("Wexo is already running, but its window did not answer within %1 seconds.")
                           .arg(static_cast<double>(FSendTimeout.count()) / 1000.0)
                     : QStringLiteral("Wexo is already running, but its window cannot be reached: %1.")
                           .arg(QString::fromStdString(result.error));
    return std::nullopt;
  }
  FLastReply = result.result;
  return result.result;
}

bool TRunOnce::BringWindowToFront(WindowId window) {
  platform::WindowMessage message;
  message.message = platform::WM_BRING_TO_FRONT;
  return Send(window, message).has_value();
}

std::optional<std::uint64_t> TRunOnce::SendCopyData(const platform::CopyDataStruct& data) {
  platform::WindowMessage message;
  message.message = platform::WM_COPYDATA;
  message.dwData = data.dwData;
  if (data.cbData > 0 && data.lpData != nullptr) message.data.assign(static_cast<const char*>(data.lpData), data.cbData);
  return Send(GetWinHandle(), message);
}

bool TRunOnce::SendCommandText(const QString& text) {
  const std::string bytes = utf16LittleEndian(text);
  platform::CopyDataStruct data;
  data.dwData = kCopyDataCommandLine;
  data.cbData = static_cast<std::uint32_t>(bytes.size());
  data.lpData = bytes.data();
  const auto reply = SendCopyData(data);
  // Send has already set FLastError here, so only a wrong answer needs its own message.
  if (!reply) return false;
  if (*reply != kCopyDataResult) {
    FLastError = QStringLiteral("The running Wexo refused the file names.");
    return false;
  }
  return true;
}

bool TRunOnce::SendPipeBytes(const QString& name, const std::string& bytes) {
  const std::string record = EncodeHandedPipe(name, bytes);
  platform::CopyDataStruct data;
  data.dwData = kCopyDataPipe;
  data.cbData = static_cast<std::uint32_t>(record.size());
  data.lpData = record.data();
  const auto reply = SendCopyData(data);
  if (!reply) return false;
  if (*reply != kCopyDataResult) {
    FLastError = QStringLiteral("The running Wexo refused the text of %1.").arg(name);
    return false;
  }
  return true;
}

// Pipes are only collected here; their bytes need separate SendPipeBytes calls. The text is built
// before anything is sent, so PipeArguments and RefusedArguments are filled even when the window
// cannot be reached.
bool TRunOnce::SendToInstance() {
  FOtherWindowHandle = GetWinHandle();
  const QString text = BuildCommandLine();
  // The receiver decides whether its window needs bringing forward: only it knows its state.
  if (!BringWindowToFront(FOtherWindowHandle)) return false;
  return SendCommandText(text);
}

}  // namespace wexo::app
