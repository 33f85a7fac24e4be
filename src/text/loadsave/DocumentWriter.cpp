/** @file DocumentWriter.cpp */
#include "text/loadsave/DocumentWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Processors.h"

namespace wexo {

TDocumentWriter::TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output)
    : TDocumentWriter(format, std::move(output), TPieceFrame{}, std::size_t{1} << 20) {}

TDocumentWriter::TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output, const TPieceFrame& frame,
                                 std::size_t bufferSize)
    : FFormat(format),
      FWriter(format.Binary ? TTextForm::BytePerChar : format.Form, format.CodePage, std::move(output), bufferSize),
      FRow(frame.FirstRow),
      FLast(frame.Last),
      FBreakWritten(!frame.First) {
  if (FFormat.Mark && !FFormat.Binary && frame.First) FWriter.WriteMark();
}

std::uint64_t TDocumentWriter::AddRowMarked(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled,
                                            std::size_t column) {
  const std::int64_t row = FRow++;
  if (!enabled) return FWriter.BytesWritten();
  column = std::min(column, text.size());
  if (column > 0 && column < text.size() && text[column] >= 0xDC00 && text[column] <= 0xDFFF &&
      text[column - 1] >= 0xD800 && text[column - 1] <= 0xDBFF)
    --column;
  // The row as AddRow writes it, its text in two calls: the second goes on the line of the first,
  // so the bytes are the same.
  if (FBreakWritten) FBreakWritten = false;
  else if (FAnyRow && !wrapped && !FFormat.Binary) FWriter.WriteBreak(BreakKind(text, before));
  FWriter.WriteRow(text.substr(0, column), row, wrapped && FAnyRow);
  std::uint64_t at = FWriter.BytesWritten();
  if (at == 0 && FFormat.Form == TTextForm::CodePage && !FFormat.Binary) {
    // A page with shift states writes its header with its first text: the character begins after it.
    platform::Codec fresh(FFormat.CodePage);
    if (fresh.isStateful()) {
      std::string header;
      fresh.encode({}, header, false);
      at = header.size();
    }
  }
  FWriter.WriteRow(text.substr(column), row, true);
  FAnyRow = true;
  FPreviousEmpty = text.empty();
  FPreviousBefore = wrapped ? TLineBreak::None : before;
  return at;
}

void TDocumentWriter::WriteBreakBefore(std::u16string_view text, TLineBreak before, bool wrapped) {
  if (!FAnyRow || wrapped || FFormat.Binary) return;
  FWriter.WriteBreak(BreakKind(text, before));
}

TLineBreak TDocumentWriter::OtherBreakKind(std::u16string_view text, TLineBreak before) const noexcept {
  TLineBreak kind = FFormat.SingleBreak == TLineBreak::None ? before : FFormat.SingleBreak;
  switch (before) {
    case TLineBreak::LineSeparator: kind = before; break;
    case TLineBreak::ParagraphSeparator:
      // A U+2029 always reads back as its own empty row, so once that row holds text no
      // bytes with the separator give the rows back: it becomes an ordinary break, and the
      // file reopens as the rows the editor shows. Left empty, it is written as read.
      if (!text.empty() && FFormat.SingleBreak == TLineBreak::None) kind = TLineBreak::CRLF;
      else if (text.empty()) kind = before;
      break;
    case TLineBreak::AfterParagraph:
      // Nothing stands between a paragraph separator's own empty row and the next line; once
      // that row got text of its own, the line after it needs a break again.
      if (FPreviousEmpty && FPreviousBefore == TLineBreak::ParagraphSeparator) kind = TLineBreak::AfterParagraph;
      else if (FFormat.SingleBreak == TLineBreak::None) kind = TLineBreak::CRLF;
      break;
    case TLineBreak::None:
      if (FFormat.SingleBreak == TLineBreak::None) kind = TLineBreak::CRLF;
      break;
    default: break;
  }
  return kind;
}

bool TDocumentWriter::AddSourceRows(std::size_t run, std::int64_t rows, std::size_t breakBytes, std::size_t lastLength,
                                    TLineBreak before) {
  if (!FSource || rows <= 0 || FFormat.Binary || !FWriter.BetweenLines()) return false;
  // The run's bytes begin with its first row's break: a piece's first row had it written by the
  // piece before, and the document's first row has none.
  const bool first = !FAnyRow && !FBreakWritten;
  const std::size_t skip = FBreakWritten || first ? breakBytes : 0;
  FWriter.Flush();
  FSource(run, skip, first);
  FWriter.SkipLines(rows, lastLength, FRow);
  FRow += rows;
  FBreakWritten = false;
  FAnyRow = true;
  FPreviousEmpty = lastLength == 0;
  FPreviousBefore = before;
  return true;
}

void TDocumentWriter::EndWithBreakBefore(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled) {
  if (enabled) WriteBreakBefore(text, before, wrapped);
}

void TDocumentWriter::Finish() {
  EndText();
  FWriter.Flush();
}

void TDocumentWriter::EndText() {
  const bool utf16 = FFormat.Form == TTextForm::Utf16LE || FFormat.Form == TTextForm::Utf16BE;
  if (FFormat.TrailingOddByte && utf16 && !FFormat.Binary && FLast) {
    const char byte = static_cast<char>(*FFormat.TrailingOddByte);
    FWriter.WriteBytes({&byte, 1});
  }
  FWriter.EndText();
}

namespace {

// Small enough that a piece's buffer stays in the processor's cache until it is written, and
// that the few buffers a save holds are not fresh pages for every save.
std::atomic<std::size_t> gSavePieceUnits{std::size_t{1} << 18};

}  // namespace

std::size_t test_hooks::exchangeSavePieceUnits(std::size_t units) noexcept { return gSavePieceUnits.exchange(units); }

std::size_t SavePieceUnits() noexcept { return gSavePieceUnits.load(); }

bool CanWriteInPieces(const TWriteFormat& format) {
  if (format.Binary || format.Form != TTextForm::CodePage) return true;
  try {
    return !platform::Codec(format.CodePage).isStateful();
  } catch (const std::exception&) {
    return false;  // the one writer reports it
  }
}

TPiecesSummary WriteInPieces(const TWriteFormat& format, const std::vector<std::int64_t>& firstRows,
                             const std::function<void(std::size_t, TDocumentWriter&)>& writePiece,
                             const TTextWriter::TOutput& output, const TSourceOutput& copy) {
  struct Cut {
    std::size_t SpillEnd;  // the spilled bytes before it
    std::size_t Run;
    std::size_t Skip;
    bool First;
  };
  struct Piece {
    std::string Spill;  // what did not fit the buffer, before it
    std::vector<Cut> Cuts;  // rows copied from the source, among the spilled bytes
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
    bool Reusable = false;  // of the size the pieces share
    bool Done = false;
    std::exception_ptr Error;
    std::uint64_t Unencodable = 0;
    TTextPosition FirstUnencodable;
    std::int64_t Lines = 0;
  };
  const std::size_t count = firstRows.size();
  const std::size_t threads = std::clamp<std::size_t>(platform::usableProcessors(), 1, 4);
  // Pieces encoded but not yet written: enough to keep every thread busy while one is written.
  const std::size_t window = 2 * threads + 1;
  // Room for a piece of the planned size in the widest form; a larger piece spills over. The
  // buffers are reused, so that their pages are not new to the process for every piece.
  const std::size_t bufferSize = 3 * SavePieceUnits() + (std::size_t{1} << 16);
  std::vector<Piece> pieces(count);
  std::vector<std::unique_ptr<char[]>> spare;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::size_t written = 0;
  bool stop = false;

  const auto work = [&]() noexcept {
    for (;;) {
      std::size_t k = 0;
      std::unique_ptr<char[]> buffer;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < written + window; });
        if (stop || next >= count) return;
        k = next++;
        if (!spare.empty()) {
          buffer = std::move(spare.back());
          spare.pop_back();
        }
      }
      Piece done;
      try {
        if (!buffer) buffer.reset(new char[bufferSize]);
        TDocumentWriter writer(
            format, [&done](const char* data, std::size_t size) { done.Spill.append(data, size); },
            TPieceFrame{firstRows[k], k == 0, k + 1 == count}, 64);
        writer.Writer().AdoptBuffer(std::move(buffer), bufferSize);
        if (copy) {
          writer.SetSourceOutput([&done](std::size_t run, std::size_t skip, bool first) {
            done.Cuts.push_back({done.Spill.size(), run, skip, first});
          });
        }
        writePiece(k, writer);
        writer.EndText();
        done.Unencodable = writer.Writer().Unencodable();
        done.FirstUnencodable = writer.Writer().FirstUnencodable();
        done.Lines = writer.Writer().Lines();
        std::size_t size = 0;
        done.Buffer = writer.Writer().ReleaseBuffer(done.Used, size);
        done.Reusable = size == bufferSize;
      } catch (...) {
        done.Error = std::current_exception();
      }
      done.Done = true;
      {
        std::lock_guard lock(mutex);
        pieces[k] = std::move(done);
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> workers;
  const auto stopAll = [&]() noexcept {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  };

  TPiecesSummary summary;
  std::int64_t linesBefore = 0;
  try {
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::size_t k = 0; k < count; ++k) {
      Piece piece;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pieces[k].Done; });
        piece = std::move(pieces[k]);
      }
      if (piece.Error) {
        try {
          std::rethrow_exception(piece.Error);
        } catch (const EWideCharInByteMode& error) {
          TTextPosition place = error.Position();
          place.Line += linesBefore;
          throw EWideCharInByteMode(place, error.Character());
        }
      }
      if (piece.Unencodable != 0 && summary.Unencodable == 0) {
        summary.FirstUnencodable = piece.FirstUnencodable;
        summary.FirstUnencodable.Line += linesBefore;
      }
      summary.Unencodable += piece.Unencodable;
      linesBefore += piece.Lines;
      std::size_t spilled = 0;
      for (const Cut& cut : piece.Cuts) {
        if (cut.SpillEnd > spilled) output(piece.Spill.data() + spilled, cut.SpillEnd - spilled);
        spilled = cut.SpillEnd;
        copy(cut.Run, cut.Skip, cut.First);
      }
      if (piece.Spill.size() > spilled) output(piece.Spill.data() + spilled, piece.Spill.size() - spilled);
      if (piece.Used != 0) output(piece.Buffer.get(), piece.Used);
      {
        std::lock_guard lock(mutex);
        ++written;
        if (piece.Reusable) spare.push_back(std::move(piece.Buffer));
      }
      changed.notify_all();
    }
  } catch (...) {
    stopAll();
    throw;
  }
  stopAll();
  return summary;
}

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

TSaveResult SaveFileSafely(const std::string& path, bool overwriteReadOnly, std::optional<std::uint64_t> expectedSize,
                           const std::function<void(const TTextWriter::TOutput&, platform::SafeFileWriter*)>& produce,
                           const std::function<bool()>& mayCommit) {
  TSaveResult result;
  // A read-only file of ours may be saved over when the user agreed; it is read-only again after.
  struct stat info {};
  bool restoreMode = false;
  if (overwriteReadOnly && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      !platform::isWritableByMode(path)) {
    if (info.st_uid != ::geteuid() && ::geteuid() != 0) {
      result.Status = TSaveResult::TStatus::ReadOnlyTarget;
      result.Message = "Cannot save " + quoted(path) + ": the file is read-only and belongs to another user";
      return result;
    }
    if (::chmod(path.c_str(), info.st_mode | S_IWUSR) != 0) {
      result.Status = TSaveResult::TStatus::Failed;
      result.Message = "Cannot save " + quoted(path) + ": " + std::strerror(errno);
      return result;
    }
    restoreMode = true;
  }
  struct ModeRestorer {
    const std::string& path;
    bool active;
    mode_t mode;
    ~ModeRestorer() {
      if (active) static_cast<void>(::chmod(path.c_str(), mode & 07777));
    }
  } restorer{path, restoreMode, info.st_mode};

  try {
    platform::SafeFileWriter writer(path, expectedSize);
    if (writer.method() != platform::SafeFileWriter::Method::ReplaceByRename) {
      // Writing in place changes the file from the first byte: first make sure the content may
      // be written at all and that it fits.
      std::uint64_t size = 0;
      produce([&size](const char*, std::size_t count) { size += count; }, nullptr);
      if (!mayCommit()) {
        result.Status = TSaveResult::TStatus::Lossy;
        return result;
      }
      writer.checkRoom(size);
    }
    const bool replacing = writer.method() == platform::SafeFileWriter::Method::ReplaceByRename;
    produce([&writer](const char* bytes, std::size_t count) { writer.write(bytes, count); }, replacing ? &writer : nullptr);
    if (!mayCommit()) {
      result.Status = TSaveResult::TStatus::Lossy;
      return result;  // the writer is dropped uncommitted: the old file stays
    }
    writer.commit();
    result.BytesWritten = writer.bytesWritten();
  } catch (const platform::SaveError& error) {
    result.Status = error.kind() == platform::SaveError::Kind::ReadOnlyTarget ? TSaveResult::TStatus::ReadOnlyTarget
                                                                              : TSaveResult::TStatus::Failed;
    result.Message = error.what();
  } catch (const EWideCharInByteMode& error) {
    result.Status = TSaveResult::TStatus::WideCharInByteMode;
    result.FirstUnencodable = error.Position();
    result.Message = "Cannot save " + quoted(path) + ": " + error.what();
  } catch (const std::exception& error) {
    result.Status = TSaveResult::TStatus::Failed;
    result.Message = "Cannot save " + quoted(path) + ": " + error.what();
  }
  return result;
}

}  // namespace wexo
