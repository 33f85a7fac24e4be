/** @file SingleByteEncoder.cpp */
#include "text/loadsave/SingleByteEncoder.h"

#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <emmintrin.h>

#include "platform/Codec.h"
#include "text/loadsave/CodePageTables.h"
#include "text/loadsave/LostCharacters.h"

namespace wexo {

namespace {

constexpr std::uint16_t kNotHeld = 0x100;
constexpr std::uint16_t kSurrogate = 0x200;
// Rows up to this many bytes are placed in one fixed run of moves.
constexpr std::size_t kPlaceRun = 64;

}  // namespace

TSingleByteEncoder::TSingleByteEncoder(int codePage) {
  FTable.fill(kNotHeld | kSurrogate);
  const std::array<std::uint64_t, 1024>& held = EncodableUnitBits(codePage);
  // Every unit but the surrogates in one conversion: a one-byte page gives one byte each, the
  // substitute included, so byte k belongs to unit k of the text.
  std::u16string all;
  all.reserve(0x10000);
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
  }
  std::size_t substituted = 0;
  const std::string bytes = platform::encodeText(codePage, all, &substituted);
  if (bytes.size() != all.size()) return;  // not one byte a unit after all: the converter writes
  std::size_t notHeld = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const char16_t c = all[k];
    const bool isHeld = ((held[c >> 6] >> (c & 63)) & 1) != 0;
    notHeld += isHeld ? 0 : 1;
    FTable[c] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[k]) | (isHeld ? 0 : kNotHeld));
  }
  if (notHeld != substituted) {
    // The converter writes some of them some other way (a fallback byte): it decides, as before.
    FTable.fill(kNotHeld | kSurrogate);
    return;
  }
  FAsciiSame = true;
  for (std::uint16_t c = 0; c < 0x80; ++c) FAsciiSame = FAsciiSame && FTable[c] == c;
}

const TSingleByteEncoder* TSingleByteEncoder::For(int codePage) {
  return tableForCodePage<TSingleByteEncoder>(codePage, [](int page) {
    std::unique_ptr<TSingleByteEncoder> table;
    if (platform::isCodePageSupported(page)) {
      const platform::Codec codec(page);
      if (!codec.isStateful() && codec.maxCharSize() == 1) table = std::make_unique<TSingleByteEncoder>(page);
    }
    return table;
  });
}

std::optional<std::size_t> TSingleByteEncoder::Encode(const char16_t* text, std::size_t count, char* out,
                                                      std::size_t& firstLost) const noexcept {
  std::uint16_t flags = 0;
  std::size_t lost = 0;
  // Without branches: a text in a script the page lacks loses every few characters.
  const auto lookUp = [&](std::size_t from, std::size_t to) noexcept {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint16_t entry = FTable[text[i]];
      out[i] = static_cast<char>(entry & 0xFF);
      lost += (entry >> 8) & 1;
      flags |= entry;
    }
  };
  // 64 units: the look-ups alone one by one, their bytes, losses and flags eight at a time.
  const auto lookUpStep = [&](std::size_t from) noexcept {
    alignas(16) std::uint16_t entries[64];
    for (std::size_t k = 0; k < 64; ++k) entries[k] = FTable[text[from + k]];
    const __m128i low = _mm_set1_epi16(0xFF);
    const __m128i notHeld = _mm_set1_epi16(static_cast<short>(kNotHeld));
    __m128i any = _mm_setzero_si128();
    __m128i lostLanes = _mm_setzero_si128();
    for (std::size_t k = 0; k < 64; k += 16) {
      const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(entries + k));
      const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(entries + k + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + from + k), _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
      any = _mm_or_si128(any, _mm_or_si128(a, b));
      // A lane's compare is -1 where the page lacks the unit.
      lostLanes = _mm_sub_epi16(lostLanes, _mm_cmpeq_epi16(_mm_and_si128(a, notHeld), notHeld));
      lostLanes = _mm_sub_epi16(lostLanes, _mm_cmpeq_epi16(_mm_and_si128(b, notHeld), notHeld));
    }
    any = _mm_or_si128(any, _mm_srli_si128(any, 8));
    any = _mm_or_si128(any, _mm_srli_si128(any, 4));
    any = _mm_or_si128(any, _mm_srli_si128(any, 2));
    flags |= static_cast<std::uint16_t>(_mm_cvtsi128_si32(any));
    __m128i sums = _mm_madd_epi16(lostLanes, _mm_set1_epi16(1));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    lost += static_cast<std::size_t>(_mm_cvtsi128_si32(sums));
  };
  std::size_t i = 0;
  if (FAsciiSame) {
    // Source text is mostly ASCII: 64 units a step where they are. A step that holds any other
    // unit looks all of them up, without a branch per unit or per few units: in a text with
    // words of another script, where they fall is too random for the branch predictor, while
    // whole steps of ASCII come in runs.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 64 <= count; i += 64) {
      __m128i units[8];
      __m128i others = _mm_setzero_si128();
      for (int k = 0; k < 8; ++k) {
        units[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8 * k));
        others = _mm_or_si128(others, _mm_and_si128(units[k], high));
      }
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(others, _mm_setzero_si128())) != 0xFFFF) {
        lookUpStep(i);
        continue;
      }
      for (int k = 0; k < 8; k += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8 * k), _mm_packus_epi16(units[k], units[k + 1]));
      }
    }
    for (; i + 8 <= count; i += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const auto ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())));
      if (ascii == 0xFFFFU) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
        continue;
      }
      lookUp(i, i + 8);
    }
  }
  lookUp(i, count);
  if ((flags & kSurrogate) != 0) return std::nullopt;
  if (lost != 0) {
    for (firstLost = 0; (FTable[text[firstLost]] & kNotHeld) == 0; ++firstLost) {
    }
  }
  return lost;
}

std::optional<std::size_t> TSingleByteEncoder::EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                          std::size_t rows, const char* breakBytes,
                                                          std::size_t breakLength, char* out,
                                                          TRowsLoss& loss) const noexcept {
  loss = {};
  std::size_t units = 0;
  for (std::size_t k = 0; k < rows; ++k) units += lengths[k];
  // The texts lie one after another: they are encoded in one run, behind the room the rows take
  // with their breaks, and then placed between the breaks. Row by row, every row's end would be
  // a loop of its own of a random length, which costs more than the copy.
  char* const encoded = out + units + rows * breakLength;
  std::size_t first = 0;
  const std::optional<std::size_t> lost = Encode(text, units, encoded, first);
  if (!lost) return std::nullopt;
  char* at = out;
  const char* from = encoded;
  if (units >= kPlaceRun && breakLength <= 8) {
    // Rows are short: a call of memcpy a row costs more than the copy. A row of up to 64 bytes
    // goes in four moves of 16 whatever its length (no branch on it), a longer one in steps of
    // 16; the moves run on past the row's end, where the next row is written over them. The
    // source stays ahead of the writes by the room between them (at least `units`), and the room
    // after the encoded bytes takes the last row's overrun.
    std::uint64_t lineBreak = 0;
    std::memcpy(&lineBreak, breakBytes, breakLength);
    const auto move = [](char* to, const char* source) noexcept {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
    };
    for (std::size_t k = 0; k < rows; ++k) {
      std::memcpy(at, &lineBreak, sizeof lineBreak);
      at += breakLength;
      const std::size_t length = lengths[k];
      if (length <= kPlaceRun) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 48), d);
      } else {
        for (std::size_t i = 0; i < length; i += 16) move(at + i, from + i);
      }
      at += length;
      from += length;
    }
  } else {
    for (std::size_t k = 0; k < rows; ++k) {
      std::memcpy(at, breakBytes, breakLength);
      at += breakLength;
      std::memcpy(at, from, lengths[k]);
      at += lengths[k];
      from += lengths[k];
    }
  }
  if (*lost != 0) {
    loss.Count = *lost;
    std::size_t row = 0;
    for (; first >= lengths[row]; ++row) first -= lengths[row];
    loss.Row = row;
    loss.Column = first;
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace wexo
