/** @file Utf8Lines.h
 *  UTF-8 lines decoded straight into a sink's room in one pass over the bytes: the breaks are
 *  found among the bytes and their units dropped as the text is decoded, so that no line is
 *  copied after decoding. Covers whole lines with CR, LF and CR LF breaks; whatever else the
 *  bytes hold (a line separator, a line longer than the sink takes, the last line) is left to the
 *  decoder and the line splitter, from a line's start. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "text/loadsave/LineSplitter.h"

namespace wexo {

class TUtf8DirectLines {
public:
  /** Bytes past the data that Take may read (never uses): the buffer must have them. */
  static constexpr std::size_t kPadding = 128;

  /** Whether the processor can take this path. */
  [[nodiscard]] static bool Available() noexcept;

  /** `reached(characters, position)` is called at a line's end whenever more than 10,000
   *  characters passed since the last call (characters so far, breaks included; the stream
   *  position after the break). */
  TUtf8DirectLines(TLineSink& sink, std::function<void(std::int64_t, std::int64_t)> reached);

  struct TTaken {
    std::size_t Bytes = 0;  // the lines taken end here: a line starts at this byte
    bool Stop = false;      // the line starting there must go the other way, and all after it
  };
  /** Takes the whole lines of `count` bytes at `bytes` (which begin a line) whose breaks are
   *  settled by the bytes given: a CR as the last byte waits for the next byte. `position` is
   *  the stream position of `bytes`. */
  TTaken Take(const unsigned char* bytes, std::size_t count, std::int64_t position);

  [[nodiscard]] const TSplitTotals& Totals() const noexcept { return FTotals; }
  /** The break before the next line. */
  [[nodiscard]] TLineBreak Before() const noexcept { return FBefore; }
  [[nodiscard]] std::int64_t Characters() const noexcept { return FCharacters; }
  [[nodiscard]] std::uint64_t InvalidBytes() const noexcept { return FInvalidBytes; }

private:
  friend struct TUtf8DirectPass;
  static constexpr std::size_t kBatch = 256;
  static constexpr std::int64_t kProgressStep = 10'000;

  void Flush();

  TLineSink& FSink;
  std::function<void(std::int64_t, std::int64_t)> FReached;
  std::size_t FLimit = 0;
  TSplitTotals FTotals;
  TLineBreak FBefore = TLineBreak::None;
  std::int64_t FCharacters = 0;
  std::int64_t FReportedCharacters = 0;
  std::uint64_t FInvalidBytes = 0;
  std::array<TDirectLine, kBatch> FLines{};
  std::size_t FPending = 0;
  // Stream positions: where the last line's text ended (its break begins there), and where the
  // lines waiting in FLines begin and end.
  std::int64_t FTextEnd = -1;
  TDirectBytes FPendingBytes;
};

}  // namespace wexo
