/** @file DocumentWriter.cpp */
#include "text/loadsave/DocumentWriter.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace wexo {

TDocumentWriter::TDocumentWriter(const TWriteFormat& format, TTextWriter::TOutput output)
    : FFormat(format), FWriter(format.Binary ? TTextForm::BytePerChar : format.Form, format.CodePage, std::move(output)) {
  if (FFormat.Mark && !FFormat.Binary) FWriter.WriteMark();
}

void TDocumentWriter::AddRow(std::u16string_view text, TLineBreak before, bool wrapped, bool enabled) {
  const std::int64_t row = FRow++;
  if (!enabled) return;
  if (FAnyRow && !wrapped && !FFormat.Binary) {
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
    FWriter.WriteBreak(kind);
  }
  FWriter.WriteRow(text, row, wrapped && FAnyRow);
  FAnyRow = true;
  FPreviousEmpty = text.empty();
  FPreviousBefore = wrapped ? TLineBreak::None : before;
}

void TDocumentWriter::Finish() {
  const bool utf16 = FFormat.Form == TTextForm::Utf16LE || FFormat.Form == TTextForm::Utf16BE;
  if (FFormat.TrailingOddByte && utf16 && !FFormat.Binary) {
    const char byte = static_cast<char>(*FFormat.TrailingOddByte);
    FWriter.WriteBytes({&byte, 1});
  }
  FWriter.Finish();
}

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

TSaveResult SaveFileSafely(const std::string& path, bool overwriteReadOnly, std::optional<std::uint64_t> expectedSize,
                           const std::function<void(const TTextWriter::TOutput&)>& produce,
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
      produce([&size](const char*, std::size_t count) { size += count; });
      if (!mayCommit()) {
        result.Status = TSaveResult::TStatus::Lossy;
        return result;
      }
      writer.checkRoom(size);
    }
    produce([&writer](const char* bytes, std::size_t count) { writer.write(bytes, count); });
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
