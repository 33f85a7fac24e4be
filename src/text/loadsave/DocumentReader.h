/** @file DocumentReader.h
 *  Reads a document's bytes from a stream into lines: decides the encoding (byte-order marks, the
 *  requested code page, or automatic detection), reads large streams in chunks through one reused
 *  buffer and one streaming decoder, and hands the text to a line sink. The line store's loading
 *  operations are built on it; it changes nothing but the sink. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "text/loadsave/LineSplitter.h"
#include "text/strings/QXUnicodeStrings.h"
#include "text/strings/Streams.h"

namespace wexo {

inline constexpr std::size_t kLoadChunkSize = 500'000;
/** Loads above this size report progress. */
inline constexpr std::int64_t kProgressThreshold = 100'000;

/** Raised after automatic detection: the detected code page (the handler may change it), the
 *  candidates best first, and the document's path. The sender is always null. */
using TDetectCPEvent =
    std::function<void(TObject* Sender, std::uint32_t& cp, const TElWideStrings& ls, const std::string& Filename)>;
/** (0, total) at the start of a load, (position, total) on the way, (-1, 0) at its end. */
using TProgressEvent = std::function<void(std::int64_t i, std::int64_t len)>;

/** What steers a load: the requested code page and the editor's settings. */
struct TLoadRequest {
  int CodePage = 0;  // 1200, 1201, 65001, 50001 (detect) or a code page; 0 is the ANSI code page
  bool BinaryMode = false;
  bool IsASCII = false;
  bool Csv = false;
  int DefaultEncoding = 0;
  bool DetectUTF8 = false;
  bool DetectAll = false;
  int CodePageXML = -1;
  std::string FilePath;
  std::size_t ChunkSize = kLoadChunkSize;
  TDetectCPEvent OnDetectCP;
  TProgressEvent OnProgress;
};

/** What a load found. */
struct TLoadOutcome {
  bool Empty = false;  // nothing to read: code page and mark flag keep their meaning below
  int CodePage = 0;
  bool UseBOM = false;
  bool BytePerChar = false;  // the bytes were read one per character (binary or ASCII mode)
  std::uint64_t InvalidBytes = 0;
  /** Bytes that decoded to characters the code page writes back as other bytes. */
  std::uint64_t ChangedBytes = 0;
  std::optional<unsigned char> OddTrailingByte;  // UTF-16 of odd length
  TSplitTotals Totals;
  bool InQuotes = false;
  std::int64_t BytesRead = 0;
  /** The last bytes, which a writer still at work may yet complete (a log file's tail takes
   *  them again): the start of a character, shown as `HeldUnits` U+FFFD at the end of the text
   *  and counted in the invalid and changed bytes below; or a final CR that made a break of its
   *  own (`HeldLoneCR`). The UTF-16 odd byte is not among them. */
  std::size_t HeldBytes = 0;
  std::size_t HeldUnits = 0;
  std::uint64_t HeldInvalidBytes = 0;
  std::uint64_t HeldChangedBytes = 0;
  bool HeldLoneCR = false;
};

/** The first piece of a file as code-page detection sees it: when more follows, it ends before
 *  its trailing bytes of 0x80 and above and then before its trailing CR and LF bytes (unless
 *  nothing would be left). Other readers that detect as the loader does use the same sample. */
[[nodiscard]] std::string_view DetectionSample(std::string_view first, bool moreFollows) noexcept;

/** Reads `stream` from its position to its end into `sink`, calling the sink's BeginText first
 *  unless the stream is empty. Throws EStreamError ("Invalid AnsiString header read from the
 *  stream") when the position lies beyond the end, platform::UnsupportedCodePage for a code page
 *  without converter (both before BeginText), and whatever the stream throws; the lines read so
 *  far stay in the sink. */
TLoadOutcome ReadDocument(TStream& stream, const TLoadRequest& request, TLineSink& sink);

/** The text of a continued document tail: `bytes` decoded as the document's code page says,
 *  without the incomplete character or lone CR at its end, whose bytes are not consumed. */
struct TTailText {
  std::u16string Text;
  std::size_t Consumed = 0;
  std::uint64_t InvalidBytes = 0;
  std::uint64_t ChangedBytes = 0;
};
[[nodiscard]] TTailText DecodeTail(std::string_view bytes, int codePage, bool bytePerChar);

}  // namespace wexo
