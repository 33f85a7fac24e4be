/** @file DocumentReader.cpp
 *  One buffer of the chunk size is read into again and again, and one decoder carries every
 *  character a chunk's end cuts into the next chunk, so chunk edges never show in the text. */
#include "text/loadsave/DocumentReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Codec.h"
#include "text/codepages/CharsetMap.h"
#include "text/strings/QXUniUtils.h"
#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Lines.h"

namespace wexo {

namespace {

constexpr const char* kInvalidHeader = "Invalid AnsiString header read from the stream";

std::size_t readFully(TStream& stream, char* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = stream.Read(buffer + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

[[nodiscard]] bool startsWith(std::string_view bytes, std::string_view prefix) noexcept {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

/** Feeds decoded text to the sink: split into lines, or in binary mode as one growing line
 *  that the sink cuts into rows. Reports progress as the stream position (in bytes, so that it
 *  fits the total) that the split has reached, each time more than 10,000 characters have passed
 *  since the last report; within a chunk the position is taken in proportion to the characters. */
class TextFeed {
public:
  TextFeed(TLineSink& sink, const TLoadRequest& request, bool binary, std::int64_t total)
      : FSink(sink), FSplitter(sink), FBinary(binary), FTotal(total) {
    FSplitter.Reset(request.Csv);
    if (request.OnProgress && total > kProgressThreshold) {
      FProgress = request.OnProgress;
      FSplitter.OnProgress = [this](std::int64_t characters, std::int64_t) { ReachedCharacter(characters); };
    }
  }
  TextFeed(const TextFeed&) = delete;
  TextFeed& operator=(const TextFeed&) = delete;

  /** Feeds the text decoded from the stream's bytes before .. after. */
  void Feed(std::u16string_view text, std::int64_t bytesBefore, std::int64_t bytesAfter) {
    FBytesBefore = bytesBefore;
    FBytesAfter = bytesAfter;
    FChunkStart = FCharacters;
    FChunkCharacters = static_cast<std::int64_t>(text.size());
    if (!FBinary) {
      FSplitter.Split(text);
    } else {
      // The sink cuts the line into rows as it grows; feeding it up to each point where progress
      // is due lets the reports follow.
      for (std::size_t at = 0; at < text.size();) {
        std::size_t length = text.size() - at;
        if (FProgress) {
          const std::int64_t due = FReportedCharacters + kProgressStep + 1 - (FChunkStart + static_cast<std::int64_t>(at));
          length = std::min(length, static_cast<std::size_t>(std::max<std::int64_t>(due, 1)));
        }
        const std::u16string_view piece = text.substr(at, length);
        if (FStarted) {
          FSink.ContinueSplitLine(piece);
        } else {
          FSink.AddSplitLine(piece, TLineBreak::None);
          FStarted = true;
        }
        at += length;
        if (FProgress) ReachedCharacter(FChunkStart + static_cast<std::int64_t>(at));
      }
    }
    FCharacters += FChunkCharacters;
  }
  void Finish() {
    if (!FBinary) FSplitter.Finish();
  }
  void Start() const {
    if (FProgress) FProgress(0, FTotal);
  }
  /** What lines decoded straight into the sink report: nothing when no one listens. */
  [[nodiscard]] std::function<void(std::int64_t, std::int64_t)> DirectProgress() {
    if (!FProgress) return {};
    return [this](std::int64_t characters, std::int64_t position) { Report(characters, position); };
  }
  /** Whole lines went to the sink straight; the text fed next begins a new line after `before`. */
  void ContinueAfterDirectLines(const TSplitTotals& totals, TLineBreak before, std::int64_t characters) {
    FSplitter.ContinueAfterDirectLines(totals, before, characters);
    FCharacters += characters;
  }
  /** The chunk is split: its end is reported when far enough from the last report, or when it is
   *  the end of the stream. */
  void ChunkDone(bool last) {
    if (!FProgress || FBytesAfter <= FReportedPosition) return;
    if (last || FCharacters - FReportedCharacters > kProgressStep) Report(FCharacters, FBytesAfter);
  }
  [[nodiscard]] const TLineSplitter& Splitter() const noexcept { return FSplitter; }

private:
  static constexpr std::int64_t kProgressStep = 10'000;

  void ReachedCharacter(std::int64_t characters) {
    if (characters - FReportedCharacters <= kProgressStep) return;
    const std::int64_t within = std::clamp<std::int64_t>(characters - FChunkStart, 0, FChunkCharacters);
    const std::int64_t bytes = FBytesAfter - FBytesBefore;
    const std::int64_t position = FBytesBefore + (FChunkCharacters > 0 ? within * bytes / FChunkCharacters : bytes);
    Report(characters, position);
  }
  void Report(std::int64_t characters, std::int64_t position) {
    FReportedCharacters = characters;
    FReportedPosition = std::max(position, FReportedPosition);
    FProgress(FReportedPosition, FTotal);
  }

  TLineSink& FSink;
  TLineSplitter FSplitter;
  bool FBinary;
  bool FStarted = false;
  TProgressEvent FProgress;
  std::int64_t FTotal = 0;
  std::int64_t FCharacters = 0;       // characters fed so far
  std::int64_t FChunkStart = 0;       // characters fed before the current chunk
  std::int64_t FChunkCharacters = 0;  // characters of the current chunk
  std::int64_t FBytesBefore = 0;      // the current chunk's bytes in the stream
  std::int64_t FBytesAfter = 0;
  std::int64_t FReportedCharacters = 0;
  std::int64_t FReportedPosition = 0;
};

/** Whether `bytes` are whole UTF-32 little-endian units of scalar values. */
[[nodiscard]] bool isUtf32LittleEndianText(std::string_view bytes) noexcept {
  if (bytes.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t unit = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16 |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24;
    if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
  }
  return true;
}

/** Whether the whole stream from `start` on, of which `first` was read already, is UTF-32
 *  little-endian text. FF FE 00 00 begins a UTF-32 file, but also a UTF-16 file whose first
 *  character is U+0000; only the whole file tells them apart. The stream is read ahead and set
 *  back. */
bool isUtf32LittleEndianStream(TStream& stream, std::string_view first, std::int64_t start, std::int64_t size,
                               std::size_t chunkSize) {
  if (size % 4 != 0) return false;
  if (static_cast<std::int64_t>(first.size()) == size) return isUtf32LittleEndianText(first);
  const std::size_t whole = first.size() - first.size() % 4;
  if (!isUtf32LittleEndianText(first.substr(0, whole))) return false;
  const std::int64_t resume = stream.GetPosition();
  stream.SetPosition(start + static_cast<std::int64_t>(whole));
  const std::size_t step = std::max<std::size_t>(chunkSize - chunkSize % 4, 4);
  const std::unique_ptr<char[]> ahead(new char[step]);
  bool utf32 = true;
  for (;;) {
    const std::size_t got = readFully(stream, ahead.get(), step);
    if (got == 0) break;
    if (!isUtf32LittleEndianText({ahead.get(), got})) {
      utf32 = false;
      break;
    }
  }
  stream.SetPosition(resume);
  return utf32;
}

/** The code page automatic detection settles on for `sample`; `preferred` is the default encoding. */
int detectCodePage(std::string_view sample, const TLoadRequest& request, int preferred, bool moreFollows) {
  // UTF-8 as the default encoding takes plain ASCII and UTF-8 text; 8-bit text that is not UTF-8
  // is read in the system code page, never as UTF-8 (which would turn it into U+FFFD).
  if (preferred == platform::kCodePageUtf8 && !IsWellFormedUtf8(sample, moreFollows)) preferred = platform::ansiCodePage();
  if (!request.DetectUTF8 && !request.DetectAll) return preferred;
  bool plain = false;
  const bool utf8 = LooksLikeUtf8(sample, plain);
  int cp = preferred;
  TElWideStringList candidates;
  if (!utf8 && request.DetectAll) cp = CharsetMap::DetectCodePage(sample, candidates, preferred);
  if (utf8 || cp == platform::kCodePageUtf8) return platform::kCodePageUtf8;
  // A declared UTF-8 that the bytes contradict is not believed, nor a declared code page that
  // has no converter: the declaration is the file's word, and the file must still open.
  auto declared = [&](int fallback) {
    if (request.CodePageXML < 0) return fallback;
    if (request.CodePageXML != 0 && !platform::isCodePageSupported(request.CodePageXML)) return fallback;
    return request.CodePageXML == platform::kCodePageUtf8 && !plain ? preferred : request.CodePageXML;
  };
  if (request.DetectAll) {
    cp = declared(cp);
    if (request.OnDetectCP) {
      auto value = static_cast<std::uint32_t>(cp);
      request.OnDetectCP(nullptr, value, candidates, request.FilePath);
      cp = static_cast<int>(value);
    }
    return cp;
  }
  return declared(preferred);
}

/** The bytes a CR takes in this form and code page, on its own after a line's end. */
std::size_t loneCRBytes(TTextForm form, int codePage) {
  switch (form) {
    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE: return 2;
    case TTextForm::CodePage:
      // Without the header a stateful page writes before its first character.
      return platform::encodeText(codePage, u"\n\r").size() - platform::encodeText(codePage, u"\n").size();
    default: return 1;
  }
}

}  // namespace

TLoadOutcome ReadDocument(TStream& stream, const TLoadRequest& request, TLineSink& sink) {
  TLoadOutcome outcome;
  const std::int64_t start = stream.GetPosition();
  const std::int64_t size = stream.GetSize() - start;
  if (size < 0) throw EStreamError(kInvalidHeader);
  const int defaultEncoding = request.DefaultEncoding != 0 ? request.DefaultEncoding : platform::defaultEncoding();
  if (size == 0) {
    outcome.Empty = true;
    outcome.CodePage = defaultEncoding;
    return outcome;
  }
  const std::size_t chunkSize = std::max<std::size_t>(request.ChunkSize, 4);
  // The padding lets the line decoder read a step past the data (cleared there as it goes); the
  // rest is never cleared, as it is read into before it is looked at.
  const std::unique_ptr<char[]> buffer(new char[chunkSize + TUtf8DirectLines::kPadding]);
  std::size_t got = readFully(stream, buffer.get(), static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(chunkSize))));
  std::int64_t readSoFar = static_cast<std::int64_t>(got);
  const std::string_view first(buffer.get(), got);

  int requested = request.CodePage != 0 ? request.CodePage : platform::ansiCodePage();
  const bool wantUtf16LE = requested == platform::kCodePageUtf16LE;
  // A UTF-16 big-endian file without a mark takes the UTF-16 path too, never the 8-bit one.
  const bool wantUtf16BE = requested == platform::kCodePageUtf16BE;
  TTextForm form = TTextForm::CodePage;
  int codePage = requested;
  std::size_t skip = 0;
  bool useBOM = false;

  // FF FE 00 00 is the mark of UTF-32 when the whole file reads as UTF-32; else it is the
  // UTF-16 mark and a U+0000. A request for UTF-16 takes it as UTF-16 in any case.
  const bool utf32LittleMark = !wantUtf16LE && startsWith(first, kUtf32LEMark) &&
                               isUtf32LittleEndianStream(stream, first, start, size, chunkSize);
  const bool utf32BigMark = startsWith(first, kUtf32BEMark);
  const bool littleMark = startsWith(first, kUtf16LEMark) && !utf32LittleMark;
  const bool bigMark = startsWith(first, kUtf16BEMark);

  if (littleMark || bigMark || wantUtf16LE || wantUtf16BE) {
    if (request.BinaryMode) {
      // The mark stays part of the data.
      form = TTextForm::BytePerChar;
      codePage = wantUtf16BE && !littleMark ? platform::kCodePageUtf16BE : platform::kCodePageUtf16LE;
      useBOM = littleMark || bigMark;  // only a mark that is there: no mark is written in binary mode
    } else {
      const bool big = bigMark || (wantUtf16BE && !littleMark);
      form = big ? TTextForm::Utf16BE : TTextForm::Utf16LE;
      codePage = big ? platform::kCodePageUtf16BE : platform::kCodePageUtf16LE;
      if (littleMark || bigMark) {
        skip = 2;  // exactly one mark: a further U+FEFF is text
        useBOM = true;
      }
    }
  } else if (request.BinaryMode) {
    form = TTextForm::BytePerChar;
    if (codePage == platform::kCodePageAutoDetect) codePage = defaultEncoding;
  } else if (requested == platform::kCodePageUtf8 || (first.size() > 2 && startsWith(first, kUtf8Mark))) {
    form = TTextForm::Utf8;
    codePage = platform::kCodePageUtf8;
    if (startsWith(first, kUtf8Mark)) {
      skip = 3;
      useBOM = true;
    }
  } else {
    if (requested == platform::kCodePageAutoDetect && (utf32LittleMark || utf32BigMark)) {
      // The converter reads the mark as a character, so that it is written back as it stood.
      codePage = utf32LittleMark ? platform::kCodePageUtf32LE : platform::kCodePageUtf32BE;
    } else if (requested == platform::kCodePageAutoDetect) {
      const bool moreFollows = size > static_cast<std::int64_t>(got);
      codePage = detectCodePage(DetectionSample(first, moreFollows), request, defaultEncoding, moreFollows);
      if (codePage == 0 || codePage == platform::kCodePageAutoDetect) codePage = defaultEncoding;
    }
    form = TextFormOfCodePage(codePage);
    // ASCII mode reads the bytes of an 8-bit code page one per character, as it writes them.
    if (form == TTextForm::CodePage && request.IsASCII) form = TTextForm::BytePerChar;
  }

  outcome.CodePage = codePage;
  outcome.UseBOM = useBOM;
  outcome.BytePerChar = form == TTextForm::BytePerChar;
  TTextDecoder decoder(form, codePage);
  sink.BeginText();
  TextFeed feed(sink, request, request.BinaryMode, size);
  feed.Start();

  std::string_view piece = first.substr(skip);
  std::int64_t chunkStart = 0;
  std::uint64_t directInvalid = 0;
  if (form == TTextForm::Utf8 && !request.BinaryMode && !request.Csv && TUtf8DirectLines::Available() &&
      sink.DirectLineLimit() > 0) {
    // Whole lines are decoded straight into the sink, chunk by chunk, the line a chunk's end cuts
    // moved to the buffer's front to be read on. The decoder and the splitter take over from a
    // line's start for the last line and for anything the direct way leaves.
    TUtf8DirectLines lines(sink, feed.DirectProgress());
    std::size_t have = piece.size();
    if (skip > 0) std::memmove(buffer.get(), buffer.get() + skip, have);
    auto bufferAt = static_cast<std::int64_t>(skip);  // the stream position of the buffer's start
    bool ended = false;
    for (;;) {
      if (!ended && have < chunkSize) {
        const std::size_t wanted = chunkSize - have;
        const std::size_t more = readFully(stream, buffer.get() + have, wanted);
        readSoFar += static_cast<std::int64_t>(more);
        have += more;
        ended = more < wanted;
      }
      std::memset(buffer.get() + have, 0, TUtf8DirectLines::kPadding);
      const TUtf8DirectLines::TTaken taken =
          lines.Take(reinterpret_cast<const unsigned char*>(buffer.get()), have, bufferAt);
      std::memmove(buffer.get(), buffer.get() + taken.Bytes, have - taken.Bytes);
      have -= taken.Bytes;
      bufferAt += static_cast<std::int64_t>(taken.Bytes);
      // A line that fills the buffer goes the splitter's way too.
      if (taken.Stop || ended || have == chunkSize) break;
    }
    feed.ContinueAfterDirectLines(lines.Totals(), lines.Before(), lines.Characters());
    directInvalid = lines.InvalidBytes();
    piece = std::string_view(buffer.get(), have);
    chunkStart = bufferAt;
  }
  for (;;) {
    feed.Feed(decoder.Decode(piece, false), chunkStart, readSoFar);
    chunkStart = readSoFar;
    got = readFully(stream, buffer.get(), chunkSize);
    feed.ChunkDone(got == 0);
    if (got == 0) break;
    readSoFar += static_cast<std::int64_t>(got);
    piece = std::string_view(buffer.get(), got);
  }
  const std::size_t pending = decoder.PendingBytes();
  const std::uint64_t invalidBefore = decoder.InvalidBytes();
  const std::uint64_t changedBefore = decoder.ChangedBytes();
  const std::u16string_view flushed = decoder.Decode({}, true);
  feed.Feed(flushed, readSoFar, readSoFar);
  feed.Finish();
  if (!request.BinaryMode) {
    // A stateful page cannot take up a character again in the middle of a line: its state there
    // is not the one a tail starts from.
    const bool retakable = form == TTextForm::Utf8 || (form == TTextForm::CodePage && !decoder.IsStateful());
    const bool onlyReplacements =
        !flushed.empty() && std::all_of(flushed.begin(), flushed.end(), [](char16_t c) { return c == 0xFFFD; });
    if (pending > 0 && retakable && onlyReplacements) {
      outcome.HeldBytes = pending;
      outcome.HeldUnits = flushed.size();
      outcome.HeldInvalidBytes = decoder.InvalidBytes() - invalidBefore;
      outcome.HeldChangedBytes = decoder.ChangedBytes() - changedBefore;
    } else if (feed.Splitter().EndedWithLoneCR()) {
      outcome.HeldBytes = loneCRBytes(form, codePage);
      outcome.HeldLoneCR = true;
    }
  }

  outcome.InvalidBytes = decoder.InvalidBytes() + directInvalid;
  outcome.ChangedBytes = decoder.ChangedBytes();
  outcome.OddTrailingByte = decoder.OddTrailingByte();
  outcome.Totals = feed.Splitter().Totals();
  outcome.InQuotes = feed.Splitter().InQuotes();
  outcome.BytesRead = readSoFar;
  return outcome;
}

TTailText DecodeTail(std::string_view bytes, int codePage, bool bytePerChar) {
  TTailText tail;
  const TTextForm form = bytePerChar ? TTextForm::BytePerChar : TextFormOfCodePage(codePage);
  TTextDecoder decoder(form, codePage);
  decoder.ContinueText();
  tail.Text = std::u16string(decoder.Decode(bytes, false));
  // A character the writer has only begun waits in the decoder: its bytes are not consumed.
  std::size_t consumed = bytes.size() - decoder.PendingBytes();
  // A lone CR at the end waits too: its LF may still come.
  if (!tail.Text.empty() && tail.Text.back() == u'\r') {
    tail.Text.pop_back();
    consumed -= loneCRBytes(form, codePage);
  }
  tail.InvalidBytes = decoder.InvalidBytes();
  tail.ChangedBytes = decoder.ChangedBytes();
  tail.Consumed = consumed;
  return tail;
}

std::string_view DetectionSample(std::string_view first, bool moreFollows) noexcept {
  if (!moreFollows) return first;
  std::size_t end = first.size();
  while (end > 0 && static_cast<unsigned char>(first[end - 1]) >= 0x80) --end;
  while (end > 0 && (first[end - 1] == '\r' || first[end - 1] == '\n')) --end;
  return end == 0 ? first : first.substr(0, end);
}

}  // namespace wexo
