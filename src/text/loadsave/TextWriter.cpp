/** @file TextWriter.cpp */
#include "text/loadsave/TextWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "text/loadsave/DoubleByteEncoder.h"
#include "text/loadsave/SingleByteEncoder.h"

namespace wexo {

namespace {

std::string describeWideChar(const TTextPosition& position, char16_t character) {
  char code[8];
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(character));
  return "The character U+" + std::string(code) + " at line " + std::to_string(position.Line + 1) + ", column " +
         std::to_string(position.Column + 1) + " does not fit in one byte; it cannot be saved in this mode.";
}

}  // namespace

EWideCharInByteMode::EWideCharInByteMode(const TTextPosition& position, char16_t character)
    : std::runtime_error(describeWideChar(position, character)), FPosition(position), FCharacter(character) {}

// Sets up the converter for a code page and encodes the three plain breaks once, so that later
// calls only copy bytes. Throws when a break does not fit its slot. Both the allocation and FSize
// apply the same minimum of 64 bytes and must agree, since Room trusts FSize.
TTextWriter::TTextWriter(TTextForm form, int codePage, TOutput output, std::size_t bufferSize)
    : FForm(form),
      FCodePage(codePage),
      FOutput(std::move(output)),
      FBuffer(new char[std::max<std::size_t>(bufferSize, 64)]),
      FSize(std::max<std::size_t>(bufferSize, 64)) {
  if (form == TTextForm::CodePage) {
    FCodec = std::make_unique<platform::Codec>(codePage);
    FStateful = FCodec->isStateful();
  }
  // The order CR, LF, CRLF is the index order of FBreakBytes and FBreakLength, which WriteLines
  // and WriteOtherBreak rely on.
  const std::u16string_view breaks[3] = {u"\r", u"\n", u"\r\n"};
  const bool wide = form == TTextForm::Utf16LE || form == TTextForm::Utf16BE;
  // Stretches of lines go in UTF-8 (with the wide steps), UTF-16 and the stateless code pages:
  // the one-byte ones through the page's table, the others through one converter call a stretch.
  FWritesLines = (form == TTextForm::Utf8 && Utf8RowsEncoderAvailable()) || wide ||
                 (form == TTextForm::CodePage && !FStateful);
  const bool bigEndian = form == TTextForm::Utf16BE;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string bytes;
    if (form == TTextForm::CodePage) {
      // Not every page writes them as the bytes 0D and 0A (UTF-32, EBCDIC). A row's text ends
      // with the converter back in its first state, where the break starts too.
      bytes = platform::encodeText(codePage, breaks[k]);
    } else if (!wide) {
      for (char16_t unit : breaks[k]) bytes += static_cast<char>(unit);
    } else {
      // CR and LF lie below U+0100, so the high byte is always zero: CRLF becomes 0D 00 0A 00 in
      // little endian and 00 0D 00 0A in big endian.
      for (char16_t unit : breaks[k]) {
        const char low = static_cast<char>(unit);
        bytes += bigEndian ? '\0' : low;
        bytes += bigEndian ? low : '\0';
      }
    }
    if (bytes.size() > sizeof FBreakBytes[k]) throw std::length_error("Line break too long in code page " + std::to_string(codePage));
    std::memcpy(FBreakBytes[k], bytes.data(), bytes.size());
    FBreakLength[k] = bytes.size();
  }
}

TTextWriter::~TTextWriter() = default;

// Returns a place for `bytes` more bytes behind the ones waiting, flushing or growing the buffer
// as needed. It does not advance FUsed: the caller adds what it really wrote. A later call may
// flush or replace the buffer, so the pointer must not be kept across one.
char* TTextWriter::Room(std::size_t bytes) {
  if (FUsed + bytes > FSize) Flush();
  // A request larger than the whole buffer has already caused the flush above, so FUsed is 0 and
  // the old buffer can go without copying.
  if (bytes > FSize) {
    FBuffer.reset(new char[bytes]);
    FSize = bytes;
  }
  return FBuffer.get() + FUsed;
}

// The counters change only after FOutput returns: if it throws, the bytes still count as waiting
// and not as written.
void TTextWriter::Flush() {
  if (FUsed == 0) return;
  FOutput(FBuffer.get(), FUsed);
  FWritten += FUsed;
  FUsed = 0;
}

// Takes over a buffer of `size` bytes in place of the present one. Waiting bytes move along when
// they fit; otherwise they go to the output first, and the new buffer starts empty.
void TTextWriter::AdoptBuffer(std::unique_ptr<char[]> buffer, std::size_t size) {
  if (FUsed > size) Flush();
  if (FUsed != 0) std::memcpy(buffer.get(), FBuffer.get(), FUsed);
  FBuffer = std::move(buffer);
  FSize = size;
}

// Hands the buffer and its waiting bytes to the caller, who now has to write them out: they count
// in FWritten at once, though FOutput never sees them. The writer keeps no buffer until
// AdoptBuffer gives it one or Room allocates one.
std::unique_ptr<char[]> TTextWriter::ReleaseBuffer(std::size_t& used, std::size_t& size) noexcept {
  used = FUsed;
  size = FSize;
  FWritten += FUsed;
  FUsed = 0;
  FSize = 0;
  return std::move(FBuffer);
}

// The order matters: ending the text may still add bytes to the buffer, which the flush then sends
// out.
void TTextWriter::Finish() {
  EndText();
  Flush();
}

// Ends the whole text. A stateful page is flushed only here, not at each line, because its shift
// state runs on across rows and breaks; the flush writes whatever returns it to the initial state.
// If nothing was encoded there is nothing to end.
void TTextWriter::EndText() {
  EndLineText();
  if (FStateful && FEncodedText) {
    const std::size_t room = FCodec->maxEncodedBytes(0);
    const std::uint64_t before = FCodec->unmappableChars();
    // Room may flush and set FUsed to 0 while the arguments are evaluated. The sum is still right,
    // because the right side of a compound assignment is evaluated before the left side is read.
    FUsed += FCodec->encodeInto({}, {Room(room), room}, true);
    if (FCodec->unmappableChars() != before) {
      // A lone high surrogate the converter held at the end.
      FUnencodable += FCodec->unmappableChars() - before;
      if (FFirstUnencodable.Row < 0) FFirstUnencodable = {FLine, FLineColumn, FRow};
    }
  }
}

// Copies raw bytes with no conversion and no change to the line position. Pieces of at most FSize
// bytes keep Room from ever growing the buffer.
void TTextWriter::WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), FSize);
    std::memcpy(Room(take), bytes.data(), take);
    FUsed += take;
    bytes.remove_prefix(take);
  }
}

// Only the Unicode forms with their own paths have a mark here; for a code page or byte mode the
// call writes nothing.
void TTextWriter::WriteMark() {
  switch (FForm) {
    case TTextForm::Utf16LE: WriteBytes(kUtf16LEMark); break;
    case TTextForm::Utf16BE: WriteBytes(kUtf16BEMark); break;
    case TTextForm::Utf8: WriteBytes(kUtf8Mark); break;
    default: break;
  }
}

// Settles what a row left open in case the line went on: a held high surrogate in UTF-8, or an
// unflushed converter in a stateless code page. Must run before a break or a new line, or the half
// would come out after the break or pair with a character of another line.
void TTextWriter::EndLineText() {
  // Zero is no low surrogate, so the held half is written alone, as U+FFFD, and counted.
  if (FHeldSurrogate != 0) static_cast<void>(WriteHeldSurrogate(0));
  if (!FEncoderOpen) return;
  FEncoderOpen = false;
  const std::size_t room = FCodec->maxEncodedBytes(0);
  const std::uint64_t before = FCodec->unmappableChars();
  FUsed += FCodec->encodeInto({}, {Room(room), room}, true);
  if (FCodec->unmappableChars() != before) {
    FUnencodable += FCodec->unmappableChars() - before;
    // The lost unit is the last one before the current column: with three units counted in
    // FLineColumn, it is column 2. The maximum keeps the column from going below 0.
    if (FFirstUnencodable.Row < 0) FFirstUnencodable = {FLine, std::max<std::int64_t>(FLineColumn - 1, 0), FRow};
  }
}

// Writes the held high surrogate, joined with `next` if that is a low one, and returns whether
// `next` was used up. Held D83D with DE00 gives F0 9F 98 80 and true; with "a" it gives EF BF BD
// and false, and the caller must still write the "a".
bool TTextWriter::WriteHeldSurrogate(char16_t next) {
  const bool paired = next >= 0xDC00 && next <= 0xDFFF;
  const char16_t units[2] = {FHeldSurrogate, next};
  FHeldSurrogate = 0;
  std::size_t consumed = 0;
  const std::uint64_t before = FUnencodable;
  FUsed += EncodeUtf8(units, paired ? 2 : 1, Room(8), true, consumed, FUnencodable);
  if (FUnencodable != before && FFirstUnencodable.Row < 0) {
    FFirstUnencodable = {FLine, std::max<std::int64_t>(FLineColumn - 1, 0), FRow};
  }
  return paired;
}

// Closes the previous line while FLine and FLineColumn still describe it, so that a loss found now
// is reported there.
void TTextWriter::BeginLine() {
  if (FHeldSurrogate != 0 || FEncoderOpen) EndLineText();
  ++FLine;
  FLineColumn = 0;
}

// Encodes straight into the rest of the buffer. The caller has made room for at least 3 bytes a
// unit and holds no surrogate, as one left from the row before would not be joined here.
void TTextWriter::WriteUtf8InRoom(std::u16string_view text) {
  const std::uint64_t before = FUnencodable;
  std::size_t consumed = 0;
  FUsed += EncodeUtf8WithRoom(text.data(), text.size(), FBuffer.get() + FUsed, FSize - FUsed, false, consumed,
                              FUnencodable);
  if (FUnencodable != before && FFirstUnencodable.Row < 0) {
    FFirstUnencodable = {FLine, FLineColumn + static_cast<std::int64_t>(FirstUnencodableIn(text)), FRow};
  }
  // A high surrogate ends the text: its low half may begin the line's next row.
  if (consumed < text.size()) FHeldSurrogate = text[consumed];
}

namespace {

/** UTF-16 of rows whose texts lie one after another, each after its break's bytes. */
std::size_t writeUtf16Rows(const char16_t* text, const std::uint32_t* lengths, std::size_t rows, const char* breakBytes,
                           std::size_t breakLength, bool swap, char* out) noexcept {
  char* at = out;
  for (std::size_t k = 0; k < rows; ++k) {
    // The break bytes are already in the byte order of the file; only the text below may need
    // swapping.
    std::memcpy(at, breakBytes, breakLength);
    at += breakLength;
    const std::size_t bytes = std::size_t{lengths[k]} * 2;
    if (bytes == 0) continue;  // a run of empty rows has no text at all
    std::memcpy(at, text, bytes);
    if (swap) {
      for (std::size_t b = 0; b < bytes; b += 2) std::swap(at[b], at[b + 1]);
    }
    at += bytes;
    text += lengths[k];
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

// Writes a stretch of whole lines, each a break followed by one row's text, and moves the position
// on as if they had been written singly. Returns false when it cannot take the stretch; no byte of
// it is then counted, and the caller writes the rows one by one.
bool TTextWriter::WriteLines(const char16_t* text, const std::uint32_t* lengths, std::size_t rows, std::size_t units,
                             TLineBreak kind, std::int64_t firstRow) {
  // A kind that comes before CR wraps around to a huge value, so the single test k >= 3 turns away
  // kinds on either side. This needs CR, LF and CRLF to follow each other in the enumeration.
  const auto k = static_cast<std::size_t>(kind) - static_cast<std::size_t>(TLineBreak::CR);
  if (!FWritesLines || k >= 3 || rows == 0 || units > kUtf8RowsUnits || FHeldSurrogate != 0 || FEncoderOpen) return false;
  // The room EncodeUtf8Rows asks for, which also covers UTF-16 with 2 bytes a unit and at most 4 a
  // break. 1000 units in 20 rows ask for 3288 bytes.
  const std::size_t room = 3 * units + 8 * rows + 128;
  std::optional<std::size_t> written;
  switch (FForm) {
    case TTextForm::Utf8:
      if (!FLinesScratch) FLinesScratch.reset(new char[kUtf8RowsScratch]);
      written = EncodeUtf8Rows(text, lengths, rows, units, FBreakBytes[k], FBreakLength[k], Room(room), FLinesScratch.get());
      break;
    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE:
      // Swaps exactly when the file's byte order differs from the processor's: both sides are true
      // for big endian on a little-endian machine, both false for the reverse.
      written = writeUtf16Rows(text, lengths, rows, FBreakBytes[k], FBreakLength[k],
                               (FForm == TTextForm::Utf16BE) == (std::endian::native == std::endian::little), Room(room));
      break;
    case TTextForm::CodePage: {
      TSingleByteEncoder::TRowsLoss loss;
      // Tries the cheapest way first: a one-byte table, then a two-byte table, then the converter.
      // The second condition assigns `written` itself, so a table that declines leaves it empty
      // and control falls to the last branch.
      if (const TSingleByteEncoder* table = TSingleByteEncoder::For(FCodePage)) {
        written = table->EncodeRows(text, lengths, rows, FBreakBytes[k], FBreakLength[k], Room(room), loss);
      } else if (const TDoubleByteEncoder* pairs = TDoubleByteEncoder::For(FCodePage);
                 pairs != nullptr &&
                 (written = pairs->EncodeRows(text, lengths, rows, FBreakBytes[k], FBreakLength[k],
                                              Room(pairs->RoomFor(units, rows)), loss))) {
        // A two-byte page's table took the stretch; what it cannot take goes to the converter.
      } else {
        const std::u16string_view lineBreaks[3] = {u"\r", u"\n", u"\r\n"};
        std::uint64_t lost = 0;
        written = WriteLinesThroughConverter(text, lengths, rows, units, lineBreaks[k], lost, loss.Row, loss.Column);
        loss.Count = static_cast<std::size_t>(lost);
      }
      if (!written) break;
      FEncodedText = true;
      if (loss.Count != 0 && FFirstUnencodable.Row < 0) {
        FFirstUnencodable = {FLine + 1 + static_cast<std::int64_t>(loss.Row), static_cast<std::int64_t>(loss.Column),
                             firstRow + static_cast<std::int64_t>(loss.Row)};
      }
      FUnencodable += loss.Count;
      break;
    }
    case TTextForm::BytePerChar: break;
  }
  // FUsed has not moved yet, so whatever a declined attempt left in the buffer is simply
  // overwritten.
  if (!written) return false;
  FUsed += *written;
  FLine += static_cast<std::int64_t>(rows);
  FRow = firstRow + static_cast<std::int64_t>(rows) - 1;
  FLineColumn = lengths[rows - 1];
  return true;
}

// Joins breaks and rows into one UTF-16 text and converts it in a single call. Returns nothing,
// before touching the converter, if a row starts with a low or ends with a high surrogate.
// `lostRow` and `lostColumn` are set only while no earlier loss is on record, the one case in
// which the caller reads them.
std::optional<std::size_t> TTextWriter::WriteLinesThroughConverter(const char16_t* text, const std::uint32_t* lengths,
                                                                    std::size_t rows, std::size_t units,
                                                                    std::u16string_view lineBreak, std::uint64_t& lost,
                                                                    std::size_t& lostRow, std::size_t& lostColumn) {
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  // Row by row, the converter is flushed between a row's text and the break after it; in one
  // call it is not. Only a half of a pair at a row's edge can tell the two apart.
  const char16_t* at = text;
  for (std::size_t k = 0; k < rows; ++k) {
    if (lengths[k] != 0 && (isLow(at[0]) || isHigh(at[lengths[k] - 1]))) return std::nullopt;
    at += lengths[k];
  }
  FLinesText.resize(units + rows * lineBreak.size());
  char16_t* out = FLinesText.data();
  at = text;
  for (std::size_t k = 0; k < rows; ++k) {
    out = std::copy(lineBreak.begin(), lineBreak.end(), out);
    out = std::copy(at, at + lengths[k], out);
    at += lengths[k];
  }
  const std::size_t room = FCodec->maxEncodedBytes(FLinesText.size());
  char* target = Room(room);
  const std::uint64_t before = FCodec->unmappableChars();
  const std::size_t written = FCodec->encodeInto(FLinesText, {target, room}, true);
  lost = FCodec->unmappableChars() - before;
  if (lost != 0 && FFirstUnencodable.Row < 0) {
    // Found once a save: the first row that loses a character, and where in it.
    at = text;
    // `at` must advance before `k`, as it moves by the length of the row just examined. Each row
    // is first converted whole, and only the one that loses something is searched character by
    // character.
    for (std::size_t k = 0; k < rows; at += lengths[k], ++k) {
      const std::u16string_view row(at, lengths[k]);
      std::size_t rowLost = 0;
      static_cast<void>(platform::encodeText(FCodePage, row, &rowLost));
      if (rowLost == 0) continue;
      lostRow = k;
      lostColumn = FirstUnencodableIn(row);
      break;
    }
  }
  return written;
}

// Writes a row's text without its break, copying or encoding straight into the buffer where it
// fits and leaving the other cases to WriteText.
void TTextWriter::WriteRowText(std::u16string_view text) {
  if (text.empty()) return;  // an empty row writes nothing in any form
  // The rows of a save come from memory: read ahead (the UTF-8 encoder does so itself), two
  // lines a row, as a row is about that long.
  const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(text.data()) + 2048;
  // The address may lie past the end of the text. It is computed as an integer, since such pointer
  // arithmetic would be undefined, and a prefetch of an invalid address does not fault.
  __builtin_prefetch(reinterpret_cast<const void*>(ahead));
  __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
  const bool utf16 = FForm == TTextForm::Utf16LE || FForm == TTextForm::Utf16BE;
  if (utf16 && text.size() * 2 <= FSize - FUsed) {
    char* out = FBuffer.get() + FUsed;
    std::memcpy(out, text.data(), text.size() * 2);
    if ((FForm == TTextForm::Utf16BE) == (std::endian::native == std::endian::little)) {
      for (std::size_t k = 0; k < text.size(); ++k) std::swap(out[2 * k], out[2 * k + 1]);
    }
    FUsed += text.size() * 2;
  } else if (FForm == TTextForm::Utf8 && FHeldSurrogate == 0 && text.size() <= FSize / 4) {
    // Called only for its effect: it flushes if needed, and WriteUtf8InRoom then works out the
    // place and the remaining room itself.
    Room(text.size() * 3 + kUtf8Slack);
    WriteUtf8InRoom(text);
  } else {
    WriteText(text);
  }
}

// Ends the line's text and writes its break. Plain breaks of stateless forms are copied
// ready-made; a stateful page and the Unicode separators go through WriteText, so that the
// converter's shift state stays in step. Other kinds write nothing.
void TTextWriter::WriteOtherBreak(TLineBreak kind) {
  if (FHeldSurrogate != 0 || FEncoderOpen) EndLineText();
  if ((kind == TLineBreak::CR || kind == TLineBreak::LF || kind == TLineBreak::CRLF) && !FStateful) {
    const std::size_t k = kind == TLineBreak::CR ? 0 : kind == TLineBreak::LF ? 1 : 2;
    // Copies the whole slot, a size fixed at compile time, and then counts only the bytes that
    // belong to the break; the rest is overwritten later.
    std::memcpy(Room(sizeof FBreakBytes[k]), FBreakBytes[k], sizeof FBreakBytes[k]);
    FUsed += FBreakLength[k];
    return;
  }
  char16_t units[2] = {};
  std::size_t count = 0;
  switch (kind) {
    case TLineBreak::CR: units[count++] = u'\r'; break;
    case TLineBreak::LF: units[count++] = u'\n'; break;
    case TLineBreak::CRLF:
      units[count++] = u'\r';
      units[count++] = u'\n';
      break;
    case TLineBreak::LineSeparator: units[count++] = 0x2028; break;
    case TLineBreak::ParagraphSeparator: units[count++] = 0x2029; break;
    default: return;
  }
  // Without this, NarrowToBytes would stop at the separator and WriteText would throw. The
  // replacement is counted as a loss instead.
  if (count == 1 && units[0] > 0xFF && FForm == TTextForm::BytePerChar) {
    // A separator kept from an earlier encoding has no byte here: a plain break stands for it.
    ++FUnencodable;
    if (FFirstUnencodable.Row < 0) FFirstUnencodable = {FLine, FLineColumn, FRow};
    units[0] = u'\r';
    units[1] = u'\n';
    count = 2;
  }
  const std::int64_t column = FLineColumn;
  WriteText({units, count});
  FLineColumn = column;
}

// Writes text of any length in any form, slice by slice. Characters that cannot be encoded are
// counted and the first one's position kept, except in byte mode, which throws. A text that ends
// in half a pair leaves that half open for the next call or for EndLineText.
void TTextWriter::WriteText(std::u16string_view text) {
  // Slices keep every piece within the buffer; a pair of surrogates is never cut.
  const std::size_t slice = std::max<std::size_t>(FSize / 4, 16);
  std::int64_t offset = 0;
  while (!text.empty()) {
    const std::size_t take = std::min(text.size(), slice);
    const bool lastSlice = take == text.size();
    std::size_t consumed = take;
    switch (FForm) {
      case TTextForm::Utf16LE:
      case TTextForm::Utf16BE: {
        char* out = Room(take * 2);
        std::memcpy(out, text.data(), take * 2);
        const bool bigEndian = FForm == TTextForm::Utf16BE;
        if (bigEndian == (std::endian::native == std::endian::little)) {
          for (std::size_t k = 0; k < take; ++k) std::swap(out[2 * k], out[2 * k + 1]);
        }
        FUsed += take * 2;
        break;
      }
      case TTextForm::Utf8: {
        // If the first unit completes the held pair, it alone is consumed and the loop goes on
        // behind it. Otherwise the half has been written as U+FFFD and the slice is encoded in
        // full below.
        if (FHeldSurrogate != 0 && WriteHeldSurrogate(text.front())) {
          consumed = 1;
          break;
        }
        // Room beyond 3 bytes a unit lets the encoder store whole steps to the text's end.
        const std::size_t room = take * 3 + 32;
        char* out = Room(room);
        const std::uint64_t before = FUnencodable;
        FUsed += EncodeUtf8WithRoom(text.data(), take, out, room, false, consumed, FUnencodable);
        if (FUnencodable != before && FFirstUnencodable.Row < 0) {
          // `offset` counts the units taken by earlier slices: a loss at index 5 of the third
          // slice of 16384 units lies 32773 units past FLineColumn.
          FFirstUnencodable = {FLine, FLineColumn + offset + static_cast<std::int64_t>(FirstUnencodableIn(text)), FRow};
        }
        if (lastSlice && consumed < take) {
          // A high surrogate ends the text: its low half may begin the line's next row.
          FHeldSurrogate = text[consumed];
          consumed = take;
        }
        break;
      }
      case TTextForm::BytePerChar: {
        char* out = Room(take);
        const std::size_t good = NarrowToBytes(text.data(), take, out);
        if (good != take) {
          // FUsed does not yet include this slice, so the bytes narrowed before the bad character
          // are not part of the output; earlier slices are.
          throw EWideCharInByteMode({FLine, FLineColumn + offset + static_cast<std::int64_t>(good), FRow}, text[good]);
        }
        FUsed += take;
        break;
      }
      case TTextForm::CodePage: {
        const std::size_t room = FCodec->maxEncodedBytes(take);
        char* out = Room(room);
        const std::uint64_t before = FCodec->unmappableChars();
        // A text that ends with a high surrogate is not flushed: the line's next row may begin
        // with its low half (EndLineText flushes it otherwise).
        const bool open = lastSlice && !FStateful && text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF;
        // Between slices the converter is not flushed, so it can join a pair that the slice edge
        // divides. A stateful page is not flushed even at the end of the text; EndText does that.
        FUsed += FCodec->encodeInto(text.substr(0, take), {out, room}, lastSlice && !FStateful && !open);
        FEncodedText = true;
        FEncoderOpen = open;
        const std::uint64_t lost = FCodec->unmappableChars() - before;
        if (lost != 0) {
          if (FFirstUnencodable.Row < 0) {
            FFirstUnencodable = {FLine, FLineColumn + offset + static_cast<std::int64_t>(FirstUnencodableIn(text)), FRow};
          }
          FUnencodable += lost;
        }
        break;
      }
    }
    text.remove_prefix(consumed);
    offset += static_cast<std::int64_t>(consumed);
  }
}

// Finds the index of the first character that cannot be encoded by trying each one alone, a pair
// as one unit. In UTF-8 only lone surrogates fail: for "a", D83D DE00, D800 the result is 3. One
// converter call a character is slow, so callers ask only until a first loss is on record.
std::size_t TTextWriter::FirstUnencodableIn(std::u16string_view text) const {
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pair = isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]);
    if (FForm == TTextForm::Utf8) {
      if (!pair && (isHigh(text[i]) || isLow(text[i]))) return i;
    } else {
      std::size_t lost = 0;
      (void)platform::encodeText(FCodePage, text.substr(i, pair ? 2 : 1), &lost);
      if (lost != 0) return i;
    }
    if (pair) ++i;
  }
  // No character fails by itself, as when the loss belongs to a half held over from the row
  // before; the start of the text then stands for it.
  return 0;
}

}  // namespace wexo
