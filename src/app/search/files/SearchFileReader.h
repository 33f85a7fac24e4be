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

/** A buffer reused from file to file; growing it never clears it. Large ones come straight from
 *  the system with huge pages, so that the first touch of a big file's bytes or text is cheap. */
class TByteBuffer {
public:
  TByteBuffer() = default;
  ~TByteBuffer() { Release(); }
  TByteBuffer(const TByteBuffer&) = delete;
  TByteBuffer& operator=(const TByteBuffer&) = delete;

  /** Room for `size` bytes; `writtenWhole`: the caller fills all of it at once. */
  [[nodiscard]] char* Reserve(std::size_t size, bool writtenWhole = false);
  /** Room for `count` UTF-16 units. */
  [[nodiscard]] char16_t* ReserveUnits(std::size_t count) {
    return reinterpret_cast<char16_t*>(Reserve(count * sizeof(char16_t)));
  }
  [[nodiscard]] std::size_t Capacity() const noexcept { return FCapacity; }
  /** Gives the memory back when it grew beyond `keep` bytes. */
  void Shrink(std::size_t keep) noexcept;

private:
  void Release() noexcept;

  char* FData = nullptr;
  std::size_t FCapacity = 0;
  bool FLarge = false;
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

/** Whether some byte or pair of bytes of a code page stands for the long s (U+017F) or the Kelvin
 *  sign (U+212A), which fold into ASCII letters when case is ignored. */
[[nodiscard]] bool CodePageFoldsIntoAscii(int codePage);

/** The code page of 8-bit text that is not UTF-8 when nothing is detected. */
[[nodiscard]] int LegacyCodePage(const TLegacyDecoding& legacy) noexcept;

/** The whole text of `bytes` in `encoding`. */
[[nodiscard]] std::u16string DecodeSearchText(std::string_view bytes, const TSearchEncoding& encoding);

/** The text of a piece of bytes of an ASCII-transparent encoding that starts and ends at a line's
 *  edges, decoded into `buffer` (valid until its next use). */
[[nodiscard]] std::u16string_view DecodeLine(std::string_view bytes, const TSearchEncoding& encoding,
                                             TByteBuffer& buffer);

/** The system's reason for an error number, as text for the results. */
[[nodiscard]] std::u16string ErrorReason(int error);

}  // namespace wexo::search
