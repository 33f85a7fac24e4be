/** @file DocumentWriter.h
 *  Writes a document's rows with the line break each row recorded (or the document's single
 *  break kind), and saves documents to files so that a failure never costs the file. */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SafeSave.h"
#include "text/loadsave/LineSplitter.h"
#include "text/loadsave/TextWriter.h"

namespace wexo {

/** How a document becomes bytes. */
struct TWriteFormat {
  TTextForm Form = TTextForm::Utf8;
  int CodePage = 65001;
  bool Mark = false;
  bool Binary = false;  // no breaks, no mark
  /** The break between rows; `None` takes each row's own break (mixed documents), where a
   *  row that recorded none gets CR LF. U+2028 and U+2029 are written back as read, except a
   *  U+2029 whose own empty row was given text: that one becomes an ordinary break. */
  TLineBreak SingleBreak = TLineBreak::None;
  /** Written after the text in the UTF-16 forms: the odd byte a load found at the end. */
  std::optional<unsigned char> TrailingOddByte;
};

/** Takes rows whose bytes are copied from the file they were read from: run `run` of the
 *  document's source runs, less the `skip` bytes of its first break (written already, or none
 *  when `first`: the run's first row became the document's first). */
using TSourceOutput = std::function<void(std::size_t run, std::size_t skip, bool first)>;

/** Where a piece of a document that is encoded in pieces stands. A piece after the first starts
 *  with a row that is enabled and begins a logical line; the piece before it ends with that
 *  row's break (EndWithBreakBefore), so that every piece's lines start at its own start. */
struct TPieceFrame {
  std::int64_t FirstRow = 0;
  bool First = true;  // writes the byte-order mark
  bool Last = true;   // writes the trailing odd byte
};

class TDocumentWriter {
public:
  TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output);
  /** A writer for one piece of a document (see TPieceFrame). */
  TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output, const TPieceFrame& frame,
                  std::size_t bufferSize);

  /** The rows in store order. A continuation row goes on its line without a break; a row that
   *  is not enabled (a compare-mode placeholder) is left out. */
  void AddRow(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled) {
    const std::int64_t row = FRow++;
    if (!enabled) return;
    if (FBreakWritten) FBreakWritten = false;
    else if (FAnyRow && !wrapped && !FFormat.Binary) FWriter.WriteBreak(BreakKind(text, before));
    FWriter.WriteRow(text, row, wrapped && FAnyRow);
    FAnyRow = true;
    FPreviousEmpty = text.empty();
    FPreviousBefore = wrapped ? TLineBreak::None : before;
  }
  /** AddRow, noting where the character at `column` of the row's text begins: the bytes
   *  written before it, the row's break and everything before included (a column between the
   *  halves of a pair goes to the pair's start; past the end, to the end). A row that is not
   *  enabled notes where the next byte goes. */
  std::uint64_t AddRowMarked(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled, std::size_t column);
  /** Whether AddLines may take rows now: a row was added before, and the form writes breaks and
   *  is one the writer takes lines in. */
  [[nodiscard]] bool TakesLines() const noexcept {
    return FAnyRow && !FBreakWritten && !FFormat.Binary && FWriter.WritesLines();
  }
  /** Rows that AddRow would take as enabled lines of their own, each after a break `before` of
   *  CR, LF or CR LF, their texts one after another from `text` on (see TTextWriter::WriteLines).
   *  Returns false, having added nothing, when they must go through AddRow. */
  bool AddLines(const char16_t* text, const std::uint32_t* lengths, std::size_t rows, std::size_t units,
                TLineBreak before) {
    if (!TakesLines() || !FWriter.WriteLines(text, lengths, rows, units, BreakKind({}, before), FRow)) return false;
    FRow += static_cast<std::int64_t>(rows);
    FPreviousEmpty = lengths[rows - 1] == 0;
    FPreviousBefore = before;
    return true;
  }
  /** Where AddSourceRows sends rows; empty: it takes none. */
  void SetSourceOutput(TSourceOutput output) { FSource = std::move(output); }
  /** Rows that AddRow would take as enabled lines of their own, each after a break of `before`
   *  (CR, LF or CR LF, the break AddRow would write), whose bytes are run `run` of the source,
   *  `breakBytes` of them its first break; the last row is empty when `lastEmpty`. Returns false,
   *  having added nothing, where they must go through AddRow. */
  bool AddSourceRows(std::size_t run, std::int64_t rows, std::size_t breakBytes, std::size_t lastLength,
                     TLineBreak before);
  /** The break AddRow would write before this row, without the row: the end of a piece. */
  void EndWithBreakBefore(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled);
  /** Writes what is left and hands every byte to the output. */
  void Finish();
  /** Finish without handing the last bytes to the output (see TTextWriter::ReleaseBuffer). */
  void EndText();

  [[nodiscard]] const TTextWriter& Writer() const noexcept { return FWriter; }
  [[nodiscard]] TTextWriter& Writer() noexcept { return FWriter; }

private:
  void WriteBreakBefore(std::u16string_view text, TLineBreak before, bool wrapped);
  /** The break written before a row that begins a line and follows another. */
  [[nodiscard]] TLineBreak BreakKind(std::u16string_view text, TLineBreak before) const noexcept {
    if (before == TLineBreak::CR || before == TLineBreak::LF || before == TLineBreak::CRLF) {
      return FFormat.SingleBreak == TLineBreak::None ? before : FFormat.SingleBreak;
    }
    return OtherBreakKind(text, before);
  }
  [[nodiscard]] TLineBreak OtherBreakKind(std::u16string_view text, TLineBreak before) const noexcept;

  TWriteFormat FFormat;
  TTextWriter FWriter;
  TSourceOutput FSource;
  std::int64_t FRow = 0;
  bool FLast = true;
  // A piece after the first: its first row's break ended the piece before.
  bool FBreakWritten = false;
  bool FAnyRow = false;
  bool FPreviousEmpty = false;
  TLineBreak FPreviousBefore = TLineBreak::None;
};

/** Whether `format` can be encoded in pieces independently of each other: every form but a
 *  code page with a shift state. */
[[nodiscard]] bool CanWriteInPieces(const TWriteFormat& format);

/** What WriteInPieces found: as TTextWriter's Unencodable and FirstUnencodable over the whole. */
struct TPiecesSummary {
  std::uint64_t Unencodable = 0;
  TTextPosition FirstUnencodable;
};

/** Encodes a document in `firstRows.size()` pieces (piece k starts at row firstRows[k]) on a few
 *  threads, each piece into its own buffer, and hands the buffers to `output` in order, on the
 *  calling thread; a bounded number of pieces waits at any time. `writePiece(k, writer)` adds
 *  piece k's rows, then the break before the next piece's first row, to a writer framed for it
 *  (it runs on the worker threads and must only read). The bytes are those one TDocumentWriter
 *  would write. An exception of a piece (the first in order) or of `output` is rethrown here once
 *  every thread stopped; a wide character's place is then the document's. With `copy`, the
 *  pieces' writers take source rows (AddSourceRows), handed to `copy` in their place. */
TPiecesSummary WriteInPieces(const TWriteFormat& format, const std::vector<std::int64_t>& firstRows,
                             const std::function<void(std::size_t, TDocumentWriter&)>& writePiece,
                             const TTextWriter::TOutput& output, const TSourceOutput& copy = {});

namespace test_hooks {
/** The UTF-16 units a piece of a save should hold at least; returns the value before. */
std::size_t exchangeSavePieceUnits(std::size_t units) noexcept;
}  // namespace test_hooks

/** The UTF-16 units a piece of a save should hold at least (large, unless a test set it). */
[[nodiscard]] std::size_t SavePieceUnits() noexcept;

/** What a save is allowed to do beyond the plain case; the host sets one after asking. */
struct TSaveOptions {
  /** Save over the file although loading it failed part-way. */
  bool OverwriteIncomplete = false;
  /** Write although characters are replaced (the encoding cannot hold them), bytes that did
   *  not decode when the file was read are written as U+FFFD, or bytes the file was read from
   *  come back as other bytes. */
  bool AllowLossy = false;
  /** Save over a read-only file of ours: it is made writable for the save and read-only again. */
  bool OverwriteReadOnly = false;
};

/** How a save ended. Everything but Saved left the file as it was. */
struct TSaveResult {
  enum class TStatus {
    Saved,
    Failed,                // the file could not be written (message says why)
    ReadOnlyTarget,        // refused: the file is read-only (may retry with OverwriteReadOnly)
    IncompleteDocument,    // refused: the document is what is left of a failed load
    Lossy,                 // refused: characters or bytes would be replaced (may retry with AllowLossy)
    WideCharInByteMode,    // refused: a character above U+00FF in binary or ASCII mode
  };
  TStatus Status = TStatus::Saved;
  std::string Message;
  std::uint64_t Unencodable = 0;  // characters replaced or that would be
  std::uint64_t UndecodedBytes = 0;
  std::uint64_t ChangedBytes = 0;  // read as characters the code page writes back as other bytes
  TTextPosition FirstUnencodable;
  std::uint64_t BytesWritten = 0;
  [[nodiscard]] bool Ok() const noexcept { return Status == TStatus::Saved; }
};

/** Runs `produce` (which writes the whole content to the output it is given) into `path` by the
 *  safe-save recipe; it is also given the file written, for the replacing way's real pass only
 *  (null otherwise), which bytes may be copied into. `mayCommit` is asked once the content is produced and before it becomes
 *  the file's: returning false keeps the old file. Where the file must be written in place,
 *  `produce` and `mayCommit` run once more beforehand, into no file, so that a refusal, an
 *  exception of `produce` or a lack of room never reaches the file. */
TSaveResult SaveFileSafely(const std::string& path, bool overwriteReadOnly, std::optional<std::uint64_t> expectedSize,
                           const std::function<void(const TTextWriter::TOutput&, platform::SafeFileWriter*)>& produce,
                           const std::function<bool()>& mayCommit);

}  // namespace wexo
