/** @file Utf8Lines.cpp
 *  Sixteen bytes a step: the CR and LF bytes among them are found with the other byte masks, their
 *  units are left out of the packed step, and each break's place in the text is the count of the
 *  characters kept before it, taken once the steps of its block are done. */
#include "text/loadsave/Utf8Lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Character.h"
#include "text/loadsave/Utf8Spread.h"

namespace wexo {

namespace {

/** Where the lines that `count` bytes settle end: after the last LF, or after the last CR that a
 *  byte follows (an LF may yet come after a CR at the very end); 0 when there is neither. */
std::size_t settledEnd(const unsigned char* s, std::size_t count) noexcept {
  const void* lf = ::memrchr(s, '\n', count);
  const std::size_t from = lf != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - s) + 1 : 0;
  if (count - from >= 2) {
    if (const void* cr = ::memrchr(s + from, '\r', count - 1 - from); cr != nullptr) {
      return static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - s) + 1;
    }
  }
  return from;
}

/** Bit j: byte j of the 64 in `low` and `high` is `byte`, for the bits of `inside`. */
WEXO_SPREAD_TARGET inline std::uint64_t blockBytesEqual(__m256i low, __m256i high, char byte, std::uint64_t inside) noexcept {
  const __m256i wanted = _mm256_set1_epi8(byte);
  const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
  const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
  return (static_cast<std::uint64_t>(highBits) << 32 | lowBits) & inside;
}

}  // namespace

bool TUtf8DirectLines::Available() noexcept { return Utf8DecoderAvailable(TUtf8Decoder::Spread); }

TUtf8DirectLines::TUtf8DirectLines(TLineSink& sink, std::function<void(std::int64_t, std::int64_t)> reached)
    : FSink(sink), FReached(std::move(reached)), FLimit(sink.DirectLineLimit()) {}

void TUtf8DirectLines::Flush() {
  if (FPending == 0) return;
  const std::size_t count = FPending;
  FPending = 0;
  FSink.TakeDirectLines(FLines.data(), count, FPendingBytes);
}

WEXO_SPREAD_TARGET TUtf8DirectLines::TTaken TUtf8DirectLines::Take(const unsigned char* s, std::size_t count,
                                                                   std::int64_t position) {
  const std::size_t end = settledEnd(s, count);
  if (end == 0 || FLimit == 0) return {};
  constexpr std::size_t kRoomBytes = 32'768;
  constexpr std::size_t kNoLF = std::numeric_limits<std::size_t>::max();
  char16_t* room = nullptr;
  char16_t* roomEnd = nullptr;
  char16_t* lineStart = nullptr;
  char16_t* o = nullptr;
  std::size_t lineByte = 0;    // where the line being decoded starts
  std::size_t takenLF = kNoLF;  // an LF taken with the CR before it
  std::uint64_t lineInvalid = 0;  // counted once the line is taken

  // Ends the line at `unit`; false when the sink would not take it as it stands.
  auto endLine = [&](char16_t* unit, TLineBreak kind, std::size_t breakBytes, std::size_t next) {
    const auto length = static_cast<std::size_t>(unit - lineStart);
    if (length > FLimit) return false;
    const std::int64_t textEnd = position + static_cast<std::int64_t>(next - breakBytes);
    if (FPending == 0) FPendingBytes.Begin = FTextEnd;
    FPendingBytes.End = textEnd;
    FTextEnd = textEnd;
    FLines[FPending++] = TDirectLine{static_cast<std::uint32_t>(length), FBefore};
    if (FPending == kBatch) Flush();
    if (kind == TLineBreak::CR) ++FTotals.CR;
    else if (kind == TLineBreak::LF) ++FTotals.LF;
    else ++FTotals.CRLF;
    const auto line = static_cast<std::int64_t>(length + breakBytes);  // a break byte is one unit
    FTotals.LongestLine = std::max(FTotals.LongestLine, line);
    FCharacters += line;
    FInvalidBytes += lineInvalid;
    lineInvalid = 0;
    FBefore = kind;
    lineStart = unit;
    lineByte = next;
    if (FReached && FCharacters - FReportedCharacters > kProgressStep) {
      FReportedCharacters = FCharacters;
      FReached(FCharacters, position + static_cast<std::int64_t>(next));
    }
    return true;
  };
  auto stopHere = [&] {
    Flush();
    return TTaken{lineByte, true};
  };

  // Blocks of 64 bytes at `i`: their break, tab, separator, continuation and lead bytes are found
  // at once, the characters are decoded sixteen bytes a step (up to two more for a character the
  // sixteenth begins), and the lines the steps ended are taken after them, a run of steps at a
  // time: within a run every byte that begins a character and is no break gave one unit, so a
  // break's unit is a count of bits, and no step waits on a line's end.
  constexpr std::size_t kLastStep = 64 - 18;
  std::uint64_t breakBits = 0;  // the block's CR and LF bytes
  std::uint64_t keptBits = 0;   // the block's bytes that begin a character and are no break
  std::uint64_t carry = 0;      // bit j: byte j of the block ends a character the block before began
  std::size_t i = 0;
  // Ends the lines of the breaks among bytes [from, to) of the block at `i`, whose units were
  // written from `runOut` on.
  auto endRun = [&](std::size_t from, std::size_t to, char16_t* runOut) {
    const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    const std::uint64_t after = from >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << from) - 1;
    std::uint64_t breaks = breakBits & below & ~after;
    if (takenLF == i + from) breaks &= ~(std::uint64_t{1} << from);
    const std::uint64_t kept = keptBits & ~after;
    while (breaks != 0) {
      const auto b = static_cast<unsigned>(std::countr_zero(breaks));
      breaks &= breaks - 1;
      char16_t* const unit = runOut + std::popcount(kept & ((std::uint64_t{1} << b) - 1));
      TLineBreak kind = TLineBreak::LF;
      std::size_t bytes = 1;
      if (s[i + b] == '\r') {
        kind = TLineBreak::CR;
        if (s[i + b + 1] == '\n') {
          kind = TLineBreak::CRLF;
          bytes = 2;
          if (b + 1 < to) breaks &= ~(std::uint64_t{1} << (b + 1));
          else takenLF = i + b + 1;
        }
      }
      if (!endLine(unit, kind, bytes, i + b + bytes)) return false;
    }
    return true;
  };

  while (i < end) {
    if (roomEnd - o < 128) {
      // The line begun so far moves along when the room comes from a new block.
      Flush();
      const auto partial = static_cast<std::size_t>(o - lineStart);
      if (partial > FLimit) return stopHere();
      const std::size_t want = partial + std::min(end - i, kRoomBytes) + 128;
      room = FSink.DirectRoom(want);
      if (partial > 0 && room != lineStart) std::memmove(room, lineStart, partial * sizeof(char16_t));
      lineStart = room;
      o = room + partial;
      roomEnd = room + want;
    }
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    const std::uint64_t inside = end - i >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - i)) - 1;
    breakBits = blockBytesEqual(low, high, '\n', inside) | blockBytesEqual(low, high, '\r', inside);
    if (!FTotals.HasTabs && blockBytesEqual(low, high, '\t', inside) != 0) FTotals.HasTabs = true;
    const std::uint64_t nonAscii = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32 |
                                    static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) & inside;
    char16_t* runOut = o;
    if (nonAscii == 0) {
      // ASCII alone: four steps, a unit for every byte but the breaks.
      keptBits = ~breakBits;
      for (std::size_t off = 0; off < 64; off += 16) {
        utf8::packAsciiStep(s + i + off, static_cast<std::uint32_t>(breakBits >> off) & 0xFFFFu, o);
      }
      const std::size_t to = std::min<std::size_t>(64, end - i);
      if (!endRun(0, to, runOut)) return stopHere();
      i += to;
      continue;
    }
    // A line or paragraph separator: its line and all after it go the splitter's way.
    if (const std::uint64_t leads = blockBytesEqual(low, high, static_cast<char>(0xE2), inside); leads != 0) {
      for (std::uint64_t rest = leads; rest != 0; rest &= rest - 1) {
        const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(rest));
        if (s[j + 1] == 0x80 && (s[j + 2] & 0xFE) == 0xA8) return stopHere();
      }
    }
    const std::uint64_t continuation =
        static_cast<std::uint64_t>(utf8::bytesWith(high, 0xC0, 0x80)) << 32 | utf8::bytesWith(low, 0xC0, 0x80);
    keptBits = ~continuation & ~breakBits;
    const std::uint64_t lead2 = static_cast<std::uint64_t>(utf8::bytesWith(high, 0xE0, 0xC0)) << 32 | utf8::bytesWith(low, 0xE0, 0xC0);
    const std::uint64_t lead3 = static_cast<std::uint64_t>(utf8::bytesWith(high, 0xF0, 0xE0)) << 32 | utf8::bytesWith(low, 0xF0, 0xE0);
    // Lead bytes whose values need a look are rare: without them, and with every lead byte
    // followed by just the continuation bytes it promises, the block is decoded in four fixed
    // steps, a character's bytes after the sixteenth read by the step of its lead byte.
    const __m256i lowNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
    const __m256i highNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 33));
    const std::uint64_t suspects =
        (static_cast<std::uint64_t>(utf8::suspectLeads(high, highNext)) << 32 | utf8::suspectLeads(low, lowNext)) & inside;
    const std::uint64_t expected = (lead2 | lead3) << 1 | lead3 << 2 | carry;
    // The bytes after the block that its last characters promise (for a whole block only: the
    // last line of a part ends in it).
    const std::uint32_t carryOut = inside == ~std::uint64_t{0}
        ? static_cast<std::uint32_t>(((lead2 | lead3) >> 63) | ((lead3 >> 62) & 1) | (lead3 >> 63) << 1)
        : 0;
    const bool carriedWell = (carryOut & 1) == 0 || ((s[i + 64] & 0xC0) == 0x80 && ((carryOut & 2) == 0 || (s[i + 65] & 0xC0) == 0x80));
    if (suspects == 0 && ((continuation ^ expected) & inside) == 0 && carriedWell) {
      for (std::size_t off = 0; off < 64; off += 16) {
        utf8::packUnits(utf8::spreadUnits(s + i + off), static_cast<std::uint32_t>(keptBits >> off) & 0xFFFFu, o);
      }
      const std::size_t to = std::min<std::size_t>(64, end - i);
      if (!endRun(0, to, runOut)) return stopHere();
      i += to;
      carry = carryOut;
      continue;
    }
    const bool checkValues = suspects != 0;
    // The bytes a character of the block before took are passed over.
    std::size_t off = static_cast<std::size_t>(std::popcount(carry));
    std::size_t runFrom = off;
    carry = 0;
    while (off <= kLastStep && i + off < end) {
      const std::size_t at = i + off;
      const auto drop = static_cast<std::uint32_t>(breakBits >> off) & 0xFFFFu;
      std::uint32_t starts = 0;
      std::uint32_t taken = 0;
      if (checkValues ? utf8::spreadMixedStep<true>(s + at, drop, o, starts, taken)
                      : utf8::spreadMixedStep<false>(s + at, drop, o, starts, taken)) {
        off += taken;
        continue;
      }
      // The long way, one character at a time, to the end of the sixteen bytes; the run before
      // it ends its lines first.
      if (!endRun(runFrom, off, runOut)) return stopHere();
      std::size_t k = at;
      for (const std::size_t stop = std::min(at + 16, end); k < stop;) {
        const unsigned char c = s[k];
        if (c == '\n' && k == takenLF) {
          ++k;
          continue;
        }
        if (c == '\n' || c == '\r') {
          TLineBreak kind = TLineBreak::LF;
          std::size_t bytes = 1;
          if (c == '\r') {
            kind = s[k + 1] == '\n' ? TLineBreak::CRLF : TLineBreak::CR;
            bytes = kind == TLineBreak::CRLF ? 2 : 1;
          }
          if (!endLine(o, kind, bytes, k + bytes)) return stopHere();
          k += bytes;
          continue;
        }
        (void)utf8::decodeOneUtf8(s, count, k, o, true, lineInvalid);
      }
      off = k - i;
      runFrom = off;
      runOut = o;
    }
    if (runFrom < 64 && !endRun(runFrom, std::min<std::size_t>(off, 64), runOut)) return stopHere();
    i += off;
  }
  Flush();
  return {lineByte, false};
}

}  // namespace wexo
