/** @file QXMemoStringsSave.cpp
 *  The line store's saving: rows straight to the file or stream in the document's encoding, each
 *  with the break it recorded, through the safe-save recipe; the line-break type setters; and
 *  the row conversions between code pages and the byte-per-character (ASCII) view. */
#include <algorithm>
#include <array>
#include <stdexcept>

#include <unicode/uchar.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "text/loadsave/DocumentWriter.h"
#include "text/loadsave/TextCodecs.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Glyphs that stand for the control bytes 0 .. 31 in the ASCII view. */
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x25AB, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x25CF, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x2584, 0x21A8, 0x2191, 0x2193, 0x002E, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

[[nodiscard]] TLineBreak singleBreakOf(TSysTextType type) noexcept {
  switch (type) {
    case TSysTextType::sttWindows: return TLineBreak::CRLF;
    case TSysTextType::sttUnix: return TLineBreak::LF;
    case TSysTextType::sttMac: return TLineBreak::CR;
    default: return TLineBreak::None;  // mixed: each row's own
  }
}

[[nodiscard]] TLineBreak breakOfRecord(const linestore::RowRecord& record) noexcept {
  const std::uint16_t bits = linestore::EffectiveBits(record);
  const bool ls = (bits & linestore::kRowLinefeedLS) != 0;
  const bool ps = (bits & linestore::kRowLinefeedPS) != 0;
  if (ls && ps) return TLineBreak::AfterParagraph;
  if (ls) return TLineBreak::LineSeparator;
  if (ps) return TLineBreak::ParagraphSeparator;
  const bool cr = (bits & linestore::kRowLinefeedCR) != 0;
  const bool lf = (bits & linestore::kRowLinefeedLF) != 0;
  if (cr && lf) return TLineBreak::CRLF;
  if (cr) return TLineBreak::CR;
  if (lf) return TLineBreak::LF;
  return TLineBreak::None;
}

[[nodiscard]] bool isUnicodeCodePage(int codePage) noexcept {
  return codePage == platform::kCodePageUtf16LE || codePage == platform::kCodePageUtf16BE ||
         codePage == platform::kCodePageUtf8 || codePage == 65000;
}

}  // namespace

TLineBreak TQXMemoStrings::GetLineBreakBefore(int Index) const {
  return InStore(Index) ? breakOfRecord(FRows.Get(Index)) : TLineBreak::None;
}

TWriteFormat TQXMemoStrings::MakeWriteFormat() const {
  const MemoStringsHost& host = Host();
  TWriteFormat format;
  format.CodePage = FCodePage == 0 ? platform::ansiCodePage() : static_cast<int>(FCodePage);
  format.Form = TextFormOfCodePage(format.CodePage);
  // ASCII mode writes the bytes of an 8-bit code page back one per character.
  if (host.IsASCII() && format.Form == TTextForm::CodePage) format.Form = TTextForm::BytePerChar;
  format.Binary = host.BinaryMode();
  format.Mark = FUseBOM && !format.Binary;
  format.SingleBreak = singleBreakOf(FSysTextType);
  format.TrailingOddByte = FTrailingOddByte;
  return format;
}

namespace {

/** How a row goes to the writer: its text, its break and whether it counts. */
struct TRowForWriter {
  std::u16string_view Text;
  TLineBreak Before;
  bool Wrapped;
  bool Enabled;
};

[[nodiscard]] TRowForWriter rowForWriter(const linestore::RowRecord& record) noexcept {
  const TAttribute* attribute = linestore::LoadAttr(record);
  return {{record.text, record.length},
          breakOfRecord(record),
          (linestore::EffectiveBits(record) & linestore::kRowWrapped) != 0,
          attribute == nullptr || attribute->Enabled};
}

/** Hands rows to a writer, gathering runs of plain lines (no attribute object, a CR, LF or CR LF
 *  break, texts one after another in the store, as a load leaves them) that the writer encodes
 *  as one stretch; every other row goes on its own. */
class TRowFeeder {
public:
  explicit TRowFeeder(TDocumentWriter& writer) noexcept : FWriter(writer) {}
  TRowFeeder(const TRowFeeder&) = delete;
  TRowFeeder& operator=(const TRowFeeder&) = delete;
  ~TRowFeeder() = default;

  void Add(const linestore::RowRecord& record) {
    constexpr std::uint16_t kOwnBreak = linestore::kRowWrapped | linestore::kRowLinefeedLS | linestore::kRowLinefeedPS;
    constexpr std::uint16_t kLineBreak = linestore::kRowLinefeedCR | linestore::kRowLinefeedLF;
    const std::uint16_t breakBits = record.bits & kLineBreak;
    const bool plain = linestore::LoadAttr(record) == nullptr && (record.bits & kOwnBreak) == 0 && breakBits != 0 &&
                       record.length <= kUtf8RowsUnits;
    if (plain && FRows != 0 && breakBits == FBreakBits && (record.length == 0 || FNext == nullptr || record.text == FNext) &&
        FRows < kRows && FUnits + record.length <= kUtf8RowsUnits) {
      Take(record);
      return;
    }
    Flush();
    if (plain && FWriter.TakesLines()) {
      FBreakBits = breakBits;
      Take(record);
      return;
    }
    const TRowForWriter row = rowForWriter(record);
    FWriter.AddRow(row.Text, row.Before, row.Wrapped, row.Enabled);
  }

  /** Writes the run gathered so far. */
  void Flush() {
    if (FRows == 0) return;
    const TLineBreak before = FBreakBits == (linestore::kRowLinefeedCR | linestore::kRowLinefeedLF) ? TLineBreak::CRLF
                              : FBreakBits == linestore::kRowLinefeedCR                                ? TLineBreak::CR
                                                                                                       : TLineBreak::LF;
    if (!FWriter.AddLines(FText, FLengths.data(), FRows, FUnits, before)) {
      const char16_t* text = FText;
      for (std::size_t k = 0; k < FRows; ++k) {
        FWriter.AddRow({FLengths[k] == 0 ? nullptr : text, FLengths[k]}, before, false, true);
        text += FLengths[k];
      }
    }
    FRows = 0;
    FUnits = 0;
    FText = nullptr;
    FNext = nullptr;
  }

private:
  static constexpr std::size_t kRows = 1024;

  void Take(const linestore::RowRecord& record) noexcept {
    if (record.length != 0) {
      if (FNext == nullptr) FText = record.text;
      FNext = record.text + record.length;
    }
    FLengths[FRows++] = record.length;
    FUnits += record.length;
  }

  TDocumentWriter& FWriter;
  std::array<std::uint32_t, kRows> FLengths{};
  std::size_t FRows = 0;
  std::size_t FUnits = 0;
  const char16_t* FText = nullptr;
  const char16_t* FNext = nullptr;  // where the run's next text must begin
  std::uint16_t FBreakBits = 0;
};

}  // namespace

void TQXMemoStrings::WriteRows(TDocumentWriter& writer, int markRow, std::size_t markColumn, std::uint64_t* marked) const {
  if (Count() == 0) return;
  TRowFeeder feeder(writer);
  FRows.ForEach(0, Count() - 1, [&](int row, const linestore::RowRecord& record) {
    if (row != markRow || marked == nullptr) {
      feeder.Add(record);
      return;
    }
    feeder.Flush();
    const TRowForWriter text = rowForWriter(record);
    *marked = writer.AddRowMarked(text.Text, text.Before, text.Wrapped, text.Enabled, markColumn);
  });
  feeder.Flush();
}

namespace {

/** The bytes of a break of `kind` in UTF-8. */
[[nodiscard]] std::size_t utf8BreakBytes(TLineBreak kind) noexcept { return kind == TLineBreak::CRLF ? 2 : 1; }

}  // namespace

TPiecesSummary TQXMemoStrings::WriteDocument(const TWriteFormat& format, const TTextWriter::TOutput& output,
                                             const TSourceOutput& copy) const {
  // Pieces are runs of whole blocks; one starts only where a row begins a logical line and is
  // written, so that no line and no surrogate pair is cut between two pieces.
  std::vector<std::int64_t> firstRows;
  std::vector<int> firstBlocks;
  if (CanWriteInPieces(format)) {
    const std::size_t pieceUnits = SavePieceUnits();
    std::size_t units = 0;
    std::int64_t row = 0;
    for (int b = 0; b < FRows.BlockCount(); ++b) {
      const linestore::RowBlock& block = FRows.Block(b);
      if (block.count > 0) {
        const TRowForWriter first = rowForWriter(block.rows()[0]);
        if (firstRows.empty() || (units >= pieceUnits && first.Enabled && !first.Wrapped)) {
          firstRows.push_back(row);
          firstBlocks.push_back(b);
          units = 0;
        }
      }
      units += static_cast<std::size_t>(block.totals.length) + static_cast<std::size_t>(block.count);
      row += block.count;
    }
  }
  if (firstRows.size() < 2) {
    TDocumentWriter writer(format, output);
    WriteRows(writer);
    writer.Finish();
    return {writer.Writer().Unencodable(), writer.Writer().FirstUnencodable()};
  }
  firstBlocks.push_back(FRows.BlockCount());
  const bool runs = static_cast<bool>(copy) && !FSourceRuns.Empty();
  return WriteInPieces(
      format, firstRows,
      [this, &firstBlocks, &format, runs](std::size_t k, TDocumentWriter& writer) {
        TRowFeeder feeder(writer);
        if (runs) {
          WritePieceWithRuns(firstBlocks[k], firstBlocks[k + 1], format, feeder, writer);
        } else {
          for (int b = firstBlocks[k]; b < firstBlocks[k + 1]; ++b) {
            const linestore::RowBlock& block = FRows.Block(b);
            const linestore::RowRecord* rows = block.rows();
            for (int i = 0; i < block.count; ++i) feeder.Add(rows[i]);
          }
        }
        feeder.Flush();
        if (k + 2 < firstBlocks.size()) {
          const TRowForWriter next = rowForWriter(FRows.Block(firstBlocks[k + 1]).rows()[0]);
          writer.EndWithBreakBefore(next.Text, next.Before, next.Wrapped, next.Enabled);
        }
      },
      output, runs ? copy : TSourceOutput{});
}

template <class Feeder>
void TQXMemoStrings::WritePieceWithRuns(int firstBlock, int endBlock, const TWriteFormat& format, Feeder& feeder,
                                        TDocumentWriter& writer) const {
  // Rows that still are a run of the file read go as that run's bytes; the others are encoded.
  linestore::TSourceRunFinder finder(FSourceRuns, format.SingleBreak);
  // The record at (block, index), moved on past the ends of blocks; null at the piece's end.
  const auto recordAt = [this, endBlock](int& block, int& index) -> const linestore::RowRecord* {
    while (block < endBlock && index >= FRows.Block(block).count) {
      ++block;
      index = 0;
    }
    return block < endBlock ? &FRows.Block(block).rows()[index] : nullptr;
  };
  int b = firstBlock;
  int i = 0;
  while (const linestore::RowRecord* row = recordAt(b, i)) {
    if (const std::optional<std::size_t> run = finder.Candidate(*row)) {
      finder.Start(*run);
      const std::size_t want = finder.Rows();
      std::size_t seen = 0;
      std::size_t lastLength = 0;
      int atBlock = b;
      int at = i;
      while (seen < want) {
        const linestore::RowRecord* next = recordAt(atBlock, at);
        if (next == nullptr || !finder.Next(*next)) break;
        lastLength = next->length;
        ++seen;
        ++at;
      }
      if (finder.Complete()) {
        const TLineBreak kind = FSourceRuns.Runs()[*run].Break;
        feeder.Flush();
        if (writer.AddSourceRows(*run, static_cast<std::int64_t>(want), utf8BreakBytes(kind), lastLength, kind)) {
          b = atBlock;
          i = at;
          continue;
        }
      }
    }
    feeder.Add(*row);
    ++i;
  }
}

void TQXMemoStrings::PrepareSave() {
  FUseBOM = Host().UseBOM();
  FSaveUnicode = FCodePage == platform::kCodePageUtf16LE;
  FSaveBigUnicode = FCodePage == platform::kCodePageUtf16BE;
  FSaveUTF = FCodePage == platform::kCodePageUtf8;
  FSaveCodePage = false;
}

bool TQXMemoStrings::SaveToFile(const std::string& FileName, TStream* AStream) {
  const TSaveResult result = SaveToFile(FileName, AStream, TSaveOptions{});
  if (!result.Ok() && FMemo != nullptr) FMemo->ShowErrorMessage(result.Message);
  return result.Ok();
}

TSaveResult TQXMemoStrings::SaveToFile(const std::string& FileName, TStream* AStream, const TSaveOptions& Options) {
  PrepareSave();
  TSaveResult result;
  if (AStream != nullptr) {
    try {
      SaveTextToStream(*AStream);
    } catch (const EWideCharInByteMode& error) {
      result.Status = TSaveResult::TStatus::WideCharInByteMode;
      result.FirstUnencodable = error.Position();
      result.Message = error.what();
    }
    result.Unencodable = FLastUnencodable;
    return result;
  }
  if (FLoadIncomplete && platform::sameFile(FileName, FFileName) && !Options.OverwriteIncomplete) {
    result.Status = TSaveResult::TStatus::IncompleteDocument;
    result.Message = "\"" + FileName + "\" could not be read completely; saving now would replace it with the part "
                     "that was read.";
    return result;
  }
  if ((FLoadInvalidBytes > 0 || FLoadChangedBytes > 0) && !Options.AllowLossy) {
    result.Status = TSaveResult::TStatus::Lossy;
    result.UndecodedBytes = FLoadInvalidBytes;
    result.ChangedBytes = FLoadChangedBytes;
    result.Message = LoadLossMessage(FFileName.empty() ? FileName : FFileName);
    return result;
  }
  const TWriteFormat format = MakeWriteFormat();
  std::optional<TPiecesSummary> written;
  // The bytes of rows read from a UTF-8 file come back as they were read.
  const bool useRuns = !FSourceRuns.Empty() && format.Form == TTextForm::Utf8 && !format.Binary;
  bool sourceChanged = false;
  result = SaveFileByRecipe(FileName, Options, format, useRuns, written, sourceChanged);
  if (sourceChanged) {
    // The file the rows were read from changed under the save: every row is encoded instead.
    FSourceRuns.Clear();
    result = SaveFileByRecipe(FileName, Options, format, false, written, sourceChanged);
  }
  if (written && result.Status != TSaveResult::TStatus::WideCharInByteMode) {
    result.Unencodable = written->Unencodable;
    result.FirstUnencodable = written->FirstUnencodable;
  }
  if (result.Status == TSaveResult::TStatus::Lossy) {
    result.Message = std::to_string(result.Unencodable) + " characters of the document cannot be saved in code page " +
                     std::to_string(format.CodePage) + "; the first stands at line " +
                     std::to_string(result.FirstUnencodable.Line + 1) + ", column " +
                     std::to_string(result.FirstUnencodable.Column + 1) + ".";
  }
  if (result.Ok()) {
    FCurrentStreamPos = static_cast<std::int64_t>(result.BytesWritten);
    FHeldAtOpen.reset();
    FLoadIncomplete = false;
    FLoadInvalidBytes = 0;
    FLoadChangedBytes = 0;
    FFileName = FileName;
  }
  return result;
}

TSaveResult TQXMemoStrings::SaveFileByRecipe(const std::string& FileName, const TSaveOptions& Options,
                                             const TWriteFormat& format, bool useRuns,
                                             std::optional<TPiecesSummary>& written, bool& sourceChanged) {
  sourceChanged = false;
  std::vector<linestore::TSourceRun> copied;  // where the runs copied stand in the new file
  const TSaveResult result = SaveFileSafely(
      FileName, Options.OverwriteReadOnly, std::nullopt,
      [&](const TTextWriter::TOutput& output, platform::SafeFileWriter* file) {
        written.reset();
        copied.clear();
        std::optional<platform::File> source;
        if (useRuns && file != nullptr) {
          try {
            source.emplace(FSourceRuns.Path(), platform::File::Mode::Read);
            if (platform::regularFileStamp(source->descriptor()) != FSourceRuns.Identity()) source.reset();
          } catch (const platform::FileError&) {
            source.reset();  // gone or unreadable: the rows are encoded
          }
        }
        if (!source) {
          written = WriteDocument(format, output);
          return;
        }
        // Runs that follow each other in the file go as one copy: far fewer calls, each larger.
        const std::vector<linestore::TSourceRun>& runs = FSourceRuns.Runs();
        std::uint64_t copyBegin = 0;
        std::uint64_t copyEnd = 0;
        const auto copyNow = [&] {
          if (copyEnd == copyBegin) return;
          const std::uint64_t count = copyEnd - copyBegin;
          if (!sourceChanged && file->copyFrom(*source, copyBegin, count) != count) sourceChanged = true;
          copyBegin = copyEnd = 0;
        };
        written = WriteDocument(
            format,
            [&](const char* bytes, std::size_t count) {
              copyNow();
              output(bytes, count);
            },
            [&](std::size_t run, std::size_t skip, bool first) {
              const linestore::TSourceRun& from = runs[run];
              if (from.Begin + skip != copyEnd) copyNow();
              const std::uint64_t at = file->bytesWritten() + (copyEnd - copyBegin);
              if (copyEnd == copyBegin) copyBegin = copyEnd = from.Begin + skip;
              copyEnd = from.End;
              if (!first) {
                linestore::TSourceRun moved = from;
                moved.Begin = at - skip;
                moved.End = at + (from.End - from.Begin - skip);
                copied.push_back(moved);
              }
            });
        copyNow();
        // A change while the bytes were copied may have mixed two versions of the file.
        if (platform::regularFileStamp(source->descriptor()) != FSourceRuns.Identity()) sourceChanged = true;
      },
      [&] { return !sourceChanged && (written->Unencodable == 0 || Options.AllowLossy); });
  if (result.Ok()) {
    // The runs now stand in the new file; rows encoded are not noted again.
    const std::optional<platform::FileStamp> saved = copied.empty() ? std::nullopt : platform::regularFileStamp(FileName);
    if (saved) FSourceRuns.Assign(std::move(copied), *saved, FileName);
    else FSourceRuns.Clear();
  }
  return result;
}

std::string TQXMemoStrings::LoadLossMessage(const std::string& FileName) const {
  std::string message;
  if (FLoadInvalidBytes > 0) {
    message = std::to_string(FLoadInvalidBytes) + " bytes of \"" + FileName +
              "\" could not be read in its encoding; they would be saved as U+FFFD.";
  }
  if (FLoadChangedBytes > 0) {
    if (!message.empty()) message += ' ';
    message += std::to_string(FLoadChangedBytes) + " bytes of \"" + FileName + "\" were read in code page " +
               std::to_string(FCodePage) + " as characters it writes as other bytes; saving would change them.";
  }
  return message;
}

TSaveResult TQXMemoStrings::SaveToStreamMarked(TStream& Stream, int X, int Y, std::int64_t& Offset) {
  PrepareSave();
  TSaveResult result;
  const TWriteFormat format = MakeWriteFormat();
  TDocumentWriter writer(format, [&Stream](const char* bytes, std::size_t count) { Stream.WriteBuffer(bytes, count); });
  std::uint64_t marked = 0;
  const bool inside = Y >= 0 && Y < Count();
  try {
    WriteRows(writer, inside ? Y : -1, static_cast<std::size_t>(std::max(X, 0)), &marked);
    if (!inside) marked = writer.Writer().BytesWritten();  // past the end: the end; an empty document: its mark
    writer.Finish();
    marked = std::min<std::uint64_t>(marked, writer.Writer().BytesWritten());
  } catch (const EWideCharInByteMode& error) {
    result.Status = TSaveResult::TStatus::WideCharInByteMode;
    result.FirstUnencodable = error.Position();
    result.Message = error.what();
  }
  Offset = static_cast<std::int64_t>(marked);
  FLastUnencodable = writer.Writer().Unencodable();
  result.Unencodable = FLastUnencodable;
  FCurrentStreamPos = Stream.GetSize();
  FHeldAtOpen.reset();
  return result;
}

void TQXMemoStrings::SaveTextToStream(TStream& Stream) {
  PrepareSave();
  TDocumentWriter writer(MakeWriteFormat(),
                         [&Stream](const char* bytes, std::size_t count) { Stream.WriteBuffer(bytes, count); });
  WriteRows(writer);
  writer.Finish();
  FLastUnencodable = writer.Writer().Unencodable();
  FCurrentStreamPos = Stream.GetSize();
  FHeldAtOpen.reset();
}

void TQXMemoStrings::SaveToStream(TStream& Stream) {
  PrepareSave();
  TWriteFormat format = MakeWriteFormat();
  format.Binary = false;
  format.TrailingOddByte.reset();
  // The whole text with the document's single break kind.
  if (format.SingleBreak == TLineBreak::None) format.SingleBreak = TLineBreak::CRLF;
  const bool utf16 = format.Form == TTextForm::Utf16LE || format.Form == TTextForm::Utf16BE;
  const bool empty = Count() == 0 || (Count() == 1 && GetLineLength(0) == 0);
  if (empty && !utf16) {
    FCurrentStreamPos = Stream.GetSize();
    FHeldAtOpen.reset();
    return;
  }
  TDocumentWriter writer(format, [&Stream](const char* bytes, std::size_t count) { Stream.WriteBuffer(bytes, count); });
  WriteRows(writer);
  writer.Finish();
  FLastUnencodable = writer.Writer().Unencodable();
  FCurrentStreamPos = Stream.GetSize();
  FHeldAtOpen.reset();
}

std::uint64_t TQXMemoStrings::CountUnencodable(int CodePage, TTextPosition* First) const {
  TWriteFormat format = MakeWriteFormat();
  format.CodePage = CodePage;
  format.Form = TextFormOfCodePage(CodePage);
  if (Host().IsASCII() && format.Form == TTextForm::CodePage) format.Form = TTextForm::BytePerChar;
  if (format.Form == TTextForm::CodePage && !platform::isCodePageSupported(CodePage)) {
    // A code page we cannot write in: every character would be lost, from the first on.
    if (First != nullptr) *First = FRows.Count() > 0 ? TTextPosition{0, 0, 0} : TTextPosition{};
    return static_cast<std::uint64_t>(FRows.Totals().length);
  }
  TDocumentWriter writer(format, [](const char*, std::size_t) {});
  try {
    WriteRows(writer);
  } catch (const EWideCharInByteMode& error) {
    if (First != nullptr) *First = error.Position();
    return writer.Writer().Unencodable() + 1;
  }
  writer.Finish();
  if (First != nullptr) *First = writer.Writer().FirstUnencodable();
  return writer.Writer().Unencodable();
}

namespace {

/** The type to set: EditorConfig's end_of_line decides when it names one ("crlf", "lf" or
 *  "cr"); false when it holds another value, which leaves the type alone. */
[[nodiscard]] bool editorConfigType(const MemoStringsHost& host, TSysTextType& type) {
  const std::string value = host.EdCfg_EndOfLine();
  if (value.empty()) return true;
  if (value == "crlf") type = TSysTextType::sttWindows;
  else if (value == "lf") type = TSysTextType::sttUnix;
  else if (value == "cr") type = TSysTextType::sttMac;
  else return false;  // an unknown value leaves the type alone
  return true;
}

}  // namespace

void TQXMemoStrings::SetNewlineType(TSysTextType Value) {
  TSysTextType type = Value;
  if (editorConfigType(Host(), type)) FSysTextType = type;
  const bool cr = FSysTextType == TSysTextType::sttWindows || FSysTextType == TSysTextType::sttMac;
  const bool lf = FSysTextType == TSysTextType::sttWindows || FSysTextType == TSysTextType::sttUnix;
  for (int row = 0; row < Count(); ++row) {
    SetLinefeedFlags(row, cr, lf);
    // Separators become ordinary breaks of the new kind too.
    const TAttribute& attribute = GetLineAttribute(row);
    if (attribute.LinefeedLS() || attribute.LinefeedPS()) {
      TAttribute* mutableAttribute = GetMutableLineAttribute(row);
      mutableAttribute->SetLinefeedLS(false);
      mutableAttribute->SetLinefeedPS(false);
    }
  }
}

void TQXMemoStrings::SetSysTextType(TSysTextType Value) {
  TSysTextType type = Value;
  if (editorConfigType(Host(), type)) FSysTextType = type;
}

// ---- Row conversions ---------------------------------------------------------------------------

namespace {

/** `row` as bytes of code page `from`, read again as code page `to`. `lost` counts the characters
 *  `from` cannot hold and the bytes `to` cannot read, both of which come back as substitutes, and
 *  the bytes `to` reads as characters it would write back as other bytes. */
std::u16string reread(std::u16string_view row, int from, int to, std::size_t& lost) {
  if (!platform::isCodePageSupported(from) || !platform::isCodePageSupported(to)) {
    // Refused, not converted with another page: the row stays, and all of it counts as lost.
    lost = row.size();
    return std::u16string(row);
  }
  std::size_t unencodable = 0;
  std::size_t undecodable = 0;
  std::size_t changed = 0;
  std::u16string text =
      platform::decodeBytes(to, platform::encodeText(from, row, &unencodable), &undecodable, &changed);
  lost = unencodable + undecodable + changed;
  return text;
}

}  // namespace

std::size_t TQXMemoStrings::LineConvertAnsiToAnsi(int index, int nCodepage) {
  if (!InStore(index)) return 0;
  std::size_t lost = 0;
  SetAt(index, reread(GetLineView(index), static_cast<int>(FCodePage), nCodepage, lost));
  return lost;
}

std::size_t TQXMemoStrings::LineConvertStringToAnsi(int index, int nCodepage) {
  if (!InStore(index)) return 0;
  std::size_t lost = 0;
  SetAt(index, reread(GetLineView(index), nCodepage, nCodepage, lost));
  return lost;
}

std::size_t TQXMemoStrings::LineConvertStringToAscii(int index, int nCodepage) {
  if (!InStore(index)) return 0;
  std::size_t lost = 0;
  if (!platform::isCodePageSupported(nCodepage)) return GetLineView(index).size();  // refused: the row stays
  const std::string bytes = platform::encodeText(nCodepage, GetLineView(index), &lost);
  SetAt(index, BinaryToString(bytes, -1));
  return lost;
}

void TQXMemoStrings::LineConvertAsciiToString(int index, int nCodepage) {
  if (!InStore(index)) return;
  if (FAsciiTableCodePage != nCodepage) {
    // Each byte on its own: read together, a lead byte of a double-byte page would take the next.
    const bool supported = platform::isCodePageSupported(nCodepage);  // else every byte keeps its value
    for (std::size_t b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      std::size_t invalid = 0;
      const std::u16string one = supported ? platform::decodeBytes(nCodepage, {&byte, 1}, &invalid) : std::u16string();
      // A lead byte, or a byte that is no character of the page, keeps its own value: nothing is lost.
      FAsciiTable[b] = one.size() == 1 && invalid == 0 ? one[0] : static_cast<char16_t>(b);
    }
    FAsciiTableCodePage = nCodepage;
  }
  std::u16string row(GetLineView(index));
  for (char16_t& c : row) {
    if (c < 32) c = kControlGlyphs[c];
    else if (c <= 255) c = FAsciiTable[c];
  }
  SetAt(index, row);
}

std::size_t TQXMemoStrings::ConvertRows(std::size_t (TQXMemoStrings::*convert)(int, int), int cp) {
  std::size_t lost = 0;
  for (int row = 0; row < Count(); ++row) {
    lost += (this->*convert)(row, cp);
    if (FMemo != nullptr) FMemo->ChangeLineHistory(row);
  }
  return lost;
}

std::size_t TQXMemoStrings::ConvertAnsiLinesToAnsi(int cp) {
  if (isUnicodeCodePage(static_cast<int>(FCodePage))) return ConvertStringLinesToAnsi(cp);
  return ConvertRows(&TQXMemoStrings::LineConvertAnsiToAnsi, cp);
}

std::size_t TQXMemoStrings::ConvertStringLinesToAnsi(int cp) {
  return ConvertRows(&TQXMemoStrings::LineConvertStringToAnsi, cp);
}

std::size_t TQXMemoStrings::ConvertStringLinesToAscii(int cp) {
  return ConvertRows(&TQXMemoStrings::LineConvertStringToAscii, cp);
}

void TQXMemoStrings::ConvertAsciiLinesToString() {
  for (int row = 0; row < Count(); ++row) LineConvertAsciiToString(row, static_cast<int>(FCodePage));
}

std::string TQXMemoStrings::StringToBinary(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  const std::size_t good = NarrowToBytes(text.data(), text.size(), bytes.data());
  if (good != text.size()) {
    // Cutting the character to its low byte would change it silently.
    throw EWideCharInByteMode({0, static_cast<std::int64_t>(good), 0}, text[good]);
  }
  return bytes;
}

bool TQXMemoStrings::IsAnsiBetween(int line, int ns, int ne) const {
  const std::u16string_view row = GetLineView(line);
  const int length = static_cast<int>(row.size());
  const int first = std::max(ns, 1);
  const int last = ne <= 0 || ne > length ? length : ne;
  for (int i = first; i <= last; ++i) {
    const char16_t c = row[static_cast<std::size_t>(i - 1)];
    if (c > 0xFF || c == u'\t') return false;
  }
  return true;
}

bool TQXMemoStrings::IsLineBlank(int line) const {
  if (!InStore(line)) return true;
  const std::u16string_view row = GetLineView(line);
  return std::all_of(row.begin(), row.end(), [](char16_t c) { return u_isUWhiteSpace(c) != 0; });
}

}  // namespace wexo
