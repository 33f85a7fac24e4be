/** @file QXHexReopenLoad.cpp */
#include "memo/hexview/QXHexReopenLoad.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "memo/hexview/QXHexTextOffsets.h"
#include "platform/LargeMemory.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo::hexview {

namespace {
// Bytes of a reopen from this many on are freed on a thread of their own.
constexpr std::size_t kBytesFreedAway = std::size_t{4} << 20;
}  // namespace

std::size_t THexBytesStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = FPosition < FBytes.size() ? std::min(count, FBytes.size() - FPosition) : 0;
  if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

std::size_t THexBytesStream::Write(const void* buffer, std::size_t count) {
  if (FPosition > FBytes.size()) FBytes.resize(FPosition);
  const std::size_t overlap = std::min(count, FBytes.size() - FPosition);
  const char* bytes = static_cast<const char*>(buffer);
  if (overlap > 0) std::memcpy(FBytes.data() + FPosition, bytes, overlap);
  FBytes.append(bytes + overlap, count - overlap);
  FPosition += count;
  return count;
}

std::int64_t THexBytesStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(FPosition);
  else if (origin == TSeekOrigin::soEnd) base = static_cast<std::int64_t>(FBytes.size());
  FPosition = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
  return static_cast<std::int64_t>(FPosition);
}

std::string THexBytesStream::TakeBytes() noexcept {
  FPosition = 0;
  return std::exchange(FBytes, {});
}

THexReopenLoad::THexReopenLoad(TLoadSettings from) { FSource.emplace(std::move(from)); }

THexReopenLoad::THexReopenLoad(TLoadSettings settings, std::string bytes, std::int64_t byteOffset, int codePage, bool bom)
    : FBytes(std::move(bytes)) {
  Start(std::move(settings), 0, -1, byteOffset, codePage, bom);
}

void THexReopenLoad::Start(TLoadSettings settings, int caretX, int caretY, std::int64_t byteOffset, int codePage, bool bom) {
  if (FThread.joinable()) return;
  FLoad.emplace(std::move(settings));
  FCaretX = caretX;
  FCaretY = caretY;
  FByteOffset = byteOffset;
  FCodePage = codePage;
  FBom = bom;
  FThread = std::thread([this] { Run(); });
}

THexReopenLoad::~THexReopenLoad() {
  if (FThread.joinable()) FThread.join();
  // The bytes are as large as the document: letting them go takes tens of milliseconds, which
  // is not the window's to wait for.
  if (std::string bytes = FBytes.TakeBytes(); bytes.size() >= kBytesFreedAway) {
    try {
      platform::releaseAside([gone = std::make_shared<std::string>(std::move(bytes))] { std::string().swap(*gone); });
    } catch (...) {
      // No memory for the hand-over: they go here.
    }
  }
}

void THexReopenLoad::Run() noexcept {
  try {
    if (FSource) {
      TQXMemoStrings& rows = FSource->Store();
      for (int row = 0; row < rows.Count(); ++row) {
        const TAttribute& attribute = rows.GetLineAttribute(row);
        if (attribute.Bookmark >= 0 || attribute.Linemark()) FMarks.push_back({row, attribute.Bookmark, attribute.Linemark()});
      }
      // About as many bytes as the document was read from (a little more for what was added).
      const auto read = static_cast<std::size_t>(std::max<std::int64_t>(0, rows.Size()));
      FBytes.Reserve(read + read / 16 + 4096);
      // The caret's offset on the pass that writes the bytes: no walk of its own.
      const TSaveResult written = rows.SaveToStreamMarked(FBytes, FCaretX, FCaretY, FCaretOffset);
      if (!written.Ok()) FWriteError = written.Message;
      if (FCaretY < 0) FCaretOffset = -1;
      FSource.reset();  // the text's memory goes before the bytes are read
      FBytes.Seek(0, TSeekOrigin::soBeginning);
    }
    FLoad->Load([](std::int64_t, std::int64_t) {}, &FBytes);
    // The caret's place is looked for in the rows the window will take over, here and not there:
    // the bytes before it are what the search goes through.
    if (FByteOffset >= 0 && FLoad->Complete()) TextPosOfByteOffset(FLoad->Store(), FByteOffset, FCodePage, FBom, FX, FY);
  } catch (const std::exception& error) {
    FError = error.what();
    if (FError.empty()) FError = "The bytes could not be read.";
  } catch (...) {
    FError = "The bytes could not be read.";
  }
  FFinished.store(true, std::memory_order_release);
}

TDetachedLoad* THexReopenLoad::Result() {
  if (FThread.joinable()) FThread.join();
  if (!FError.empty() || !FLoad || !FLoad->Complete()) return nullptr;
  return &*FLoad;
}

}  // namespace wexo::hexview
