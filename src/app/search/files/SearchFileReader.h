/** @file SearchFileReader.h
 *  Reading a searched file: its bytes whole (below a size limit), the encoding decided the way
 *  the editor's loader decides it for a file opened with automatic detection (byte-order marks,
 *  then UTF-8 when the bytes are UTF-8, else the legacy code page or, when asked, the charset
 *  detector), and the text decoded. Failures are reported with the system's reason. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text/loadsave/TextCodecs.h"

namespace wexo::search {

/** A byte buffer reused from file to file; growing it never clears the bytes. */
class TByteBuffer {
public:
  [[nodiscard]] char* Reserve(std::size_t size);
  [[nodiscard]] std::size_t Capacity() const noexcept { return FCapacity; }
  /** Gives the memory back when it grew beyond `keep` bytes. */
  void Shrink(std::size_t keep) noexcept;

private:
  std::unique_ptr<char[]> FData;
  std::size_t FCapacity = 0;
};

enum class TReadStatus : std::uint8_t {
  Read,
  Unreadable,  // the file could not be opened or read; Error is the system's error number
  TooLarge,    // above the size limit: not read
  NotAFile,    // not a regular file (another took its place since it was listed); Error says what
};

struct TReadResult {
  TReadStatus Status = TReadStatus::Read;
  int Error = 0;
  std::int64_t Size = 0;
  std::string_view Bytes;  // in the buffer, valid until its next use
};

/** Reads a whole regular file into `buffer`, unless it is larger than `sizeLimit` bytes.
 *  `beforeRead`, when given, learns the size before the bytes are read (and may wait for room). */
[[nodiscard]] TReadResult ReadFileBytes(const std::string& path, std::int64_t sizeLimit, TByteBuffer& buffer,
                                        const std::function<void(std::int64_t size)>& beforeRead = {});

/** How 8-bit text that is not UTF-8 is read. */
struct TLegacyDecoding {
  int CodePage = 0;             // 0: the system ANSI code page
  bool DetectCodePage = false;  // ask the charset detector first, as the loader's full detection does
};

/** The encoding of a file's bytes. */
struct TSearchEncoding {
  TTextForm Form = TTextForm::Utf8;
  int CodePage = 65001;
  std::size_t Skip = 0;     // the byte-order mark's bytes
  bool StripMarks = false;  // UTF-16 with a mark: U+FEFF and U+FFFE that begin the text go too
};

[[nodiscard]] TSearchEncoding DecideSearchEncoding(std::string_view bytes, const TLegacyDecoding& legacy);

/** Whether a text in this encoding can be cut into lines at its CR and LF bytes and searched as
 *  bytes for the ASCII text `asciiText`: each of these characters, CR and LF among them, stands in
 *  the text exactly where its byte stands in the bytes (UTF-8 and most 8-bit and double-byte code
 *  pages; never UTF-16, EBCDIC or a page with shift states). */
[[nodiscard]] bool CanSearchAsBytes(const TSearchEncoding& encoding, std::string_view asciiText);

/** The whole text of `bytes` in `encoding`. */
[[nodiscard]] std::u16string DecodeSearchText(std::string_view bytes, const TSearchEncoding& encoding);

/** The text of a piece of bytes of an ASCII-transparent encoding that starts and ends at a line's
 *  edges, appended to `out`. */
void DecodeLine(std::string_view bytes, const TSearchEncoding& encoding, std::u16string& out);

/** The system's reason for an error number, as text for the results. */
[[nodiscard]] std::u16string ErrorReason(int error);

}  // namespace wexo::search
