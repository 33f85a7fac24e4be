/** @file TextWriter.h
 *  Writes a document row by row in its encoding through one reused buffer, so a save never holds
 *  the file's whole byte image. It counts what the encoding cannot hold and remembers where the
 *  first such character stood; in the byte-per-character forms a character above U+00FF stops
 *  the write (its high byte would be lost). */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Codec.h"
#include "text/loadsave/LineSplitter.h"
#include "text/loadsave/TextCodecs.h"

namespace wexo {

/** A place in the document: a logical line and a column in it, and the row that holds it. */
struct TTextPosition {
  std::int64_t Line = -1;
  std::int64_t Column = -1;
  std::int64_t Row = -1;
};

/** A character above U+00FF met while writing bytes one per character. */
class EWideCharInByteMode : public std::runtime_error {
public:
  EWideCharInByteMode(const TTextPosition& position, char16_t character);
  [[nodiscard]] const TTextPosition& Position() const noexcept { return FPosition; }
  [[nodiscard]] char16_t Character() const noexcept { return FCharacter; }

private:
  TTextPosition FPosition;
  char16_t FCharacter;
};

class TTextWriter {
public:
  using TOutput = std::function<void(const char* bytes, std::size_t count)>;

  /** `form` and `codePage` as for decoding; `output` receives the bytes in pieces. */
  TTextWriter(TTextForm form, int codePage, TOutput output, std::size_t bufferSize = 1 << 20);
  ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  /** The byte-order mark of the form (nothing for 8-bit forms). */
  void WriteMark();
  /** Raw bytes, written as they are. */
  void WriteBytes(std::string_view bytes);
  /** Text of row `row`; `continuation` when the row goes on the line of the row before. The
   *  rows of one line are one text: a surrogate pair that two rows share is written whole. */
  void WriteRow(std::u16string_view text, std::int64_t row, bool continuation) {
    if (!continuation || FLine < 0) BeginLine();
    FRow = row;
    // The common row: one call of the encoder, straight into the buffer, with the room that
    // lets it store whole steps.
    if (FForm == TTextForm::Utf8 && FHeldSurrogate == 0 && text.size() * 3 + kUtf8Slack <= FSize - FUsed) {
      WriteUtf8InRoom(text);
    } else {
      WriteRowText(text);
    }
    FLineColumn += static_cast<std::int64_t>(text.size());
  }
  /** A line break in the document's encoding. `AfterParagraph` and `None` write nothing. */
  void WriteBreak(TLineBreak kind) {
    // CR, LF and CR LF when nothing waits: all eight bytes in one move, only the break's own count.
    static_assert(static_cast<int>(TLineBreak::LF) == static_cast<int>(TLineBreak::CR) + 1 &&
                  static_cast<int>(TLineBreak::CRLF) == static_cast<int>(TLineBreak::CR) + 2);
    const auto k = static_cast<std::size_t>(kind) - static_cast<std::size_t>(TLineBreak::CR);
    if (k < 3 && FHeldSurrogate == 0 && !FEncoderOpen && !FStateful && FUsed + sizeof FBreakBytes[k] <= FSize) {
      std::memcpy(FBuffer.get() + FUsed, FBreakBytes[k], sizeof FBreakBytes[k]);
      FUsed += FBreakLength[k];
      return;
    }
    WriteOtherBreak(kind);
  }
  /** Rows `firstRow` on, each a line of its own after a break of `kind` (CR, LF or CR LF), their
   *  texts one after another from `text` on, `lengths[k]` units each and `units` in all (at most
   *  kUtf8RowsUnits): the same bytes, counts and places as WriteBreak and WriteRow for each.
   *  UTF-8, UTF-16 and the stateless code pages take them. Returns false, having written
   *  nothing, where they must go that way instead (another form, a surrogate in UTF-8 or in a
   *  code page, a line whose text is still open). */
  bool WriteLines(const char16_t* text, const std::uint32_t* lengths, std::size_t rows, std::size_t units,
                  TLineBreak kind, std::int64_t firstRow);
  /** Whether WriteLines can take rows in this form at all. */
  [[nodiscard]] bool WritesLines() const noexcept { return FWritesLines; }
  /** Whether lines written elsewhere may follow now (SkipLines): nothing waits for the next row. */
  [[nodiscard]] bool BetweenLines() const noexcept { return FHeldSurrogate == 0 && !FEncoderOpen && !FStateful; }
  /** Counts `rows` lines written elsewhere, the last of `lastLength` units, rows `firstRow` on. */
  void SkipLines(std::int64_t rows, std::size_t lastLength, std::int64_t firstRow) noexcept {
    FLine += rows;
    FLineColumn = static_cast<std::int64_t>(lastLength);
    FRow = firstRow + rows - 1;
  }
  /** Hands every buffered byte to the output (a line's text may still wait for its end). */
  void Flush();
  /** Ends the text: a stateful code page closes its shift state, then everything is flushed. */
  void Finish();
  /** Finish without the flush: the last bytes stay in the buffer (see ReleaseBuffer). */
  void EndText();

  /** Buffers in `buffer` of `size` bytes from now on; what the old buffer holds moves over. */
  void AdoptBuffer(std::unique_ptr<char[]> buffer, std::size_t size);
  /** Gives up the buffer (of `size` bytes) with the `used` bytes not yet handed to the output;
   *  nothing may be written afterwards. */
  [[nodiscard]] std::unique_ptr<char[]> ReleaseBuffer(std::size_t& used, std::size_t& size) noexcept;

  /** Characters written as a substitute because the encoding cannot hold them. */
  [[nodiscard]] std::uint64_t Unencodable() const noexcept { return FUnencodable; }
  [[nodiscard]] const TTextPosition& FirstUnencodable() const noexcept { return FFirstUnencodable; }
  [[nodiscard]] std::uint64_t BytesWritten() const noexcept { return FWritten + FUsed; }
  /** The logical lines whose text was begun. */
  [[nodiscard]] std::int64_t Lines() const noexcept { return FLine + 1; }

private:
  // Room beyond 3 bytes a unit that lets the UTF-8 encoder store whole steps to the text's end.
  static constexpr std::size_t kUtf8Slack = 64;

  char* Room(std::size_t bytes);
  void BeginLine();
  /** UTF-8 of a row into the buffer, which has room for 3 bytes a unit and kUtf8Slack. */
  void WriteUtf8InRoom(std::u16string_view text);
  void WriteRowText(std::u16string_view text);
  void WriteOtherBreak(TLineBreak kind);
  void WriteText(std::u16string_view text);
  /** Ends the line's text: what the encoder still holds (a high surrogate that no low one
   *  followed) is written, as a substitute. */
  void EndLineText();
  /** UTF-8: the high surrogate held from the end of the text before, with `next` when that is
   *  its low half; returns whether `next` was taken. */
  bool WriteHeldSurrogate(char16_t next);
  [[nodiscard]] std::size_t FirstUnencodableIn(std::u16string_view text) const;
  /** WriteLines for a stateless page of more than one byte a character: the rows with their
   *  breaks in one call of the converter. Nothing, having written nothing, when a row begins or
   *  ends with half of a surrogate pair. `lostRow` and `lostColumn` receive where the first
   *  substitute stands when one was written and none was reported before. */
  [[nodiscard]] std::optional<std::size_t> WriteLinesThroughConverter(const char16_t* text, const std::uint32_t* lengths,
                                                                      std::size_t rows, std::size_t units,
                                                                      std::u16string_view lineBreak,
                                                                      std::uint64_t& lost, std::size_t& lostRow,
                                                                      std::size_t& lostColumn);

  TTextForm FForm;
  int FCodePage;
  std::unique_ptr<platform::Codec> FCodec;
  // A stateful page (ISO-2022, HZ) is one stream from the first row to Finish, breaks included,
  // so that no row or break announces a shift state of its own.
  bool FStateful = false;
  // A stateful page writes its header with the first text: an empty document stays empty.
  bool FEncodedText = false;
  TOutput FOutput;
  std::unique_ptr<char[]> FBuffer;
  std::size_t FSize;
  std::size_t FUsed = 0;
  std::uint64_t FWritten = 0;
  std::uint64_t FUnencodable = 0;
  TTextPosition FFirstUnencodable;
  // The line's text so far ended with a high surrogate (UTF-8), or a code page's encoder may
  // hold one: the next row of the line may bring its low half.
  char16_t FHeldSurrogate = 0;
  bool FEncoderOpen = false;
  // Where the row being written stands, for reporting.
  std::int64_t FRow = -1;
  std::int64_t FLine = -1;
  std::int64_t FLineColumn = 0;
  bool FWritesLines = false;
  // WriteLines' stretch of text and its steps, made on first use.
  std::unique_ptr<char[]> FLinesScratch;
  std::u16string FLinesText;  // the rows with their breaks, for a converter
  // CR, LF and CR LF as bytes of the form, made once (eight for CR LF in UTF-32).
  char FBreakBytes[3][8] = {};
  std::size_t FBreakLength[3] = {};
};

}  // namespace wexo
