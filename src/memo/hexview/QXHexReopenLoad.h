/** @file QXHexReopenLoad.h
 *  A document's bytes read again on a thread of their own, as bytes for the hex view or as text
 *  in the encoding it had, while the window goes on serving its events; going to text, the
 *  thread also finds the character that holds the hex caret's byte. */
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <thread>

#include "text/linestore/DetachedLoad.h"
#include "text/strings/Streams.h"

namespace wexo::hexview {

/** A stream that writes into a string, which can then be moved out without a copy. */
class THexBytesStream : public TStream {
public:
  THexBytesStream() = default;
  /** A stream that reads `bytes` from their start. */
  explicit THexBytesStream(std::string bytes) noexcept : FBytes(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  [[nodiscard]] std::int64_t GetSize() override { return static_cast<std::int64_t>(FBytes.size()); }
  [[nodiscard]] std::string_view View() const noexcept { return FBytes; }
  /** Room for `bytes` in all, so that writing them moves nothing already written. */
  void Reserve(std::size_t bytes) { FBytes.reserve(bytes); }
  /** The bytes written; the stream is empty afterwards. */
  [[nodiscard]] std::string TakeBytes() noexcept;

private:
  std::string FBytes;
  std::size_t FPosition = 0;
};

/** A row's bookmark and line mark, which a reopen gives back to the same row. */
struct THexRowMark {
  int Row = 0;
  int Bookmark = -1;
  bool Linemark = false;
};

class THexReopenLoad {
public:
  /** A reopen of an editor's rows: they are handed to Source() (made with `from`, the handing
   *  store's LoadSettings), then Start runs the rest on the thread. */
  explicit THexReopenLoad(TLoadSettings from);
  /** A reopen of bytes already written: starts at once (see Start). */
  THexReopenLoad(TLoadSettings settings, std::string bytes, std::int64_t byteOffset = -1, int codePage = 0,
                 bool bom = false);
  /** Waits for the thread. */
  ~THexReopenLoad();
  THexReopenLoad(const THexReopenLoad&) = delete;
  THexReopenLoad& operator=(const THexReopenLoad&) = delete;

  /** The store that takes the rows to write (TQXMemoStrings::HandRowsTo). */
  [[nodiscard]] TDetachedLoad& Source() noexcept { return *FSource; }
  /** Starts the thread: the rows handed to Source() are written as bytes in their store's
   *  encoding, the offset of column `caretX` of row `caretY` noted on the same pass when
   *  `caretY` >= 0, their marks noted and the rows freed; then the bytes are read with
   *  `settings`, and with `byteOffset` >= 0 the text position whose bytes in `codePage` (with its
   *  mark when `bom`) hold that offset is found (see TextPosOfByteOffset). */
  void Start(TLoadSettings settings, int caretX, int caretY, std::int64_t byteOffset, int codePage, bool bom);

  [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }
  /** Waits for the end; the load to take over, or null when it failed or cut a long line (the
   *  window then loads Bytes() itself). */
  [[nodiscard]] TDetachedLoad* Result();
  /** Once finished: why the load failed (empty when it did not). */
  [[nodiscard]] const std::string& Error() const noexcept { return FError; }
  /** Once finished: why writing the rows failed (empty when it did not). */
  [[nodiscard]] const std::string& WriteError() const noexcept { return FWriteError; }
  /** Once finished: the bytes loaded. */
  [[nodiscard]] std::string_view Bytes() const noexcept { return FBytes.View(); }
  /** Once finished: the caret's byte offset noted while writing (-1 without one). */
  [[nodiscard]] std::int64_t CaretOffset() const noexcept { return FCaretOffset; }
  /** Once finished: the rows that held a bookmark or a line mark. */
  [[nodiscard]] const std::vector<THexRowMark>& Marks() const noexcept { return FMarks; }
  /** Once finished: the text position found for the byte offset (0, 0 without one). */
  [[nodiscard]] int X() const noexcept { return FX; }
  [[nodiscard]] int Y() const noexcept { return FY; }

private:
  void Run() noexcept;

  std::optional<TDetachedLoad> FSource;
  std::optional<TDetachedLoad> FLoad;
  THexBytesStream FBytes;
  int FCaretX = 0;
  int FCaretY = -1;
  std::int64_t FByteOffset = -1;
  int FCodePage = 0;
  bool FBom = false;
  // Written by the thread before FFinished.
  std::string FError;
  std::string FWriteError;
  std::int64_t FCaretOffset = -1;
  std::vector<THexRowMark> FMarks;
  int FX = 0;
  int FY = 0;
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};

}  // namespace wexo::hexview
