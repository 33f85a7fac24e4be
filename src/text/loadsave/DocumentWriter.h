/** @file DocumentWriter.h
 *  Writes a document's rows with the line break each row recorded (or the document's single
 *  break kind), and saves documents to files so that a failure never costs the file. */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

class TDocumentWriter {
public:
  TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output);

  /** The rows in store order. A continuation row goes on its line without a break; a row that
   *  is not enabled (a compare-mode placeholder) is left out. */
  void AddRow(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled);
  /** Writes what is left and hands every byte to the output. */
  void Finish();

  [[nodiscard]] const TTextWriter& Writer() const noexcept { return FWriter; }

private:
  TWriteFormat FFormat;
  TTextWriter FWriter;
  std::int64_t FRow = 0;
  bool FAnyRow = false;
  bool FPreviousEmpty = false;
  TLineBreak FPreviousBefore = TLineBreak::None;
};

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
 *  safe-save recipe. `mayCommit` is asked once the content is produced and before it becomes
 *  the file's: returning false keeps the old file. Where the file must be written in place,
 *  `produce` and `mayCommit` run once more beforehand, into no file, so that a refusal, an
 *  exception of `produce` or a lack of room never reaches the file. */
TSaveResult SaveFileSafely(const std::string& path, bool overwriteReadOnly, std::optional<std::uint64_t> expectedSize,
                           const std::function<void(const TTextWriter::TOutput&)>& produce,
                           const std::function<bool()>& mayCommit);

}  // namespace wexo
