/** @file DoubleByteEncoder.cpp */
#include "text/loadsave/DoubleByteEncoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <immintrin.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>

#include "platform/Codec.h"
#include "text/loadsave/CodePageTables.h"

namespace wexo {

namespace {

/** Writes "?" for a character the page lacks, as the writer's converter does, and marks it. */
void U_CALLCONV substituteAndMark(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                                  UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  auto* notHeld = static_cast<std::vector<std::uint8_t>*>(const_cast<void*>(context));
  if (codePoint >= 0 && codePoint < 0x10000) (*notHeld)[static_cast<std::size_t>(codePoint)] = 1;
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, ConverterCloser>;

/** The writer's converter for `codePage`, set up as it is (no best-fit mappings, "?" for what
 *  the page lacks, marked in `notHeld`); null where it does not open. */
TConverter openConverter(int codePage, std::vector<std::uint8_t>& notHeld) {
  const char* name = platform::icuConverterName(codePage);
  if (name == nullptr) return {};
  UErrorCode status = U_ZERO_ERROR;
  TConverter converter(ucnv_open(name, &status));
  if (U_FAILURE(status) || !converter) return {};
  ucnv_setFallback(converter.get(), false);
  ucnv_setFromUCallBack(converter.get(), substituteAndMark, &notHeld, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return {};
  const UConverterType type = ucnv_getType(converter.get());
  // Only the table-driven pages: the Unicode forms and the algorithmic ones have state or marks.
  if (type != UCNV_DBCS && type != UCNV_MBCS) return {};
  return converter;
}

}  // namespace

// A longer sequence's bytes stand in the second half of the table, which is touched only where
// the page has such sequences.
constexpr std::size_t kLongBytes = 0x10000;

TDoubleByteEncoder::TDoubleByteEncoder(int codePage) : FTable(new std::uint32_t[2 * 0x10000]) {
  std::fill_n(FTable.get(), 0x10000, kConverter);
  FUsable = BuildInOneConversion(codePage);
  if (FUsable) MarkSequenceStarts(codePage);
  if (!FUsable) {
    std::fill_n(FTable.get(), 0x10000, kConverter);
    return;
  }
  FAsciiSame = true;
  for (std::uint32_t c = 0; c < 0x80; ++c) FAsciiSame = FAsciiSame && FTable[c] == c;
}

bool TDoubleByteEncoder::BuildInOneConversion(int codePage) {
  std::vector<std::uint8_t> notHeld(0x10000, 0);
  const TConverter converter = openConverter(codePage, notHeld);
  if (!converter) return false;
  // Every unit but the surrogates in one conversion; the offsets tell which bytes are whose.
  std::u16string all;
  all.reserve(0x10000);
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
  }
  const std::size_t room = all.size() * static_cast<std::size_t>(ucnv_getMaxCharSize(converter.get())) + 64;
  std::vector<char> bytes(room);
  std::vector<std::int32_t> offsets(room, -1);
  char* target = bytes.data();
  const UChar* source = reinterpret_cast<const UChar*>(all.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter.get(), &target, bytes.data() + room, &source, source + all.size(), offsets.data(), true,
                   &status);
  if (U_FAILURE(status) || source != reinterpret_cast<const UChar*>(all.data()) + all.size()) return false;
  const auto written = static_cast<std::size_t>(target - bytes.data());
  std::size_t next = 0;  // the unit whose bytes come next
  for (std::size_t j = 0; j < written;) {
    const std::int32_t owner = offsets[j];
    // Bytes in the order of the units, each unit's bytes together, none without a unit.
    if (owner < 0 || static_cast<std::size_t>(owner) < next) return false;
    std::size_t end = j + 1;
    while (end < written && offsets[end] == owner) ++end;
    const char16_t unit = all[static_cast<std::size_t>(owner)];
    const std::size_t length = end - j;
    std::uint32_t entry = kConverter;
    if (length <= 2) {
      entry = static_cast<unsigned char>(bytes[j]);
      if (length == 2) entry |= (std::uint32_t{static_cast<unsigned char>(bytes[j + 1])} << 8) | kTwoBytes;
    } else if (length <= 4) {
      std::uint32_t sequence = 0;
      std::memcpy(&sequence, bytes.data() + j, length);
      FTable[kLongBytes + unit] = sequence;
      entry = kLong | static_cast<std::uint32_t>(length);
      FMaxUnitBytes = std::max(FMaxUnitBytes, length);
    }
    if (notHeld[unit] != 0) entry = length == 1 && bytes[j] == '?' ? (entry | kNotHeld) : kConverter;
    FTable[unit] = entry;
    next = static_cast<std::size_t>(owner) + 1;
    j = end;
  }
  // A unit that wrote nothing keeps its converter mark.
  return true;
}

void TDoubleByteEncoder::MarkSequenceStarts(int codePage) {
  // A mapping of several characters to one code is found by the converter only where the
  // first of them is followed by the rest: a unit that begins one is left to the converter.
  std::vector<std::uint8_t> notHeld(0x10000, 0);
  const TConverter converter = openConverter(codePage, notHeld);
  USet* set = uset_openEmpty();
  UErrorCode status = U_ZERO_ERROR;
  if (converter && set != nullptr) ucnv_getUnicodeSet(converter.get(), set, UCNV_ROUNDTRIP_AND_FALLBACK_SET, &status);
  if (!converter || set == nullptr || U_FAILURE(status)) {
    FUsable = false;
  } else {
    const std::int32_t items = uset_getItemCount(set);
    for (std::int32_t k = 0; k < items; ++k) {
      UChar32 start = 0;
      UChar32 end = 0;
      UChar text[64] = {};
      UErrorCode itemStatus = U_ZERO_ERROR;
      const std::int32_t length = uset_getItem(set, k, &start, &end, text, 64, &itemStatus);
      if (length <= 0) continue;  // a range of single code points
      if (U_FAILURE(itemStatus)) {
        FUsable = false;
        break;
      }
      FTable[text[0]] |= kConverter;
    }
  }
  if (set != nullptr) uset_close(set);
}

const TDoubleByteEncoder* TDoubleByteEncoder::For(int codePage) {
  return tableForCodePage<TDoubleByteEncoder>(codePage, [](int page) {
    std::unique_ptr<TDoubleByteEncoder> table;
    if (platform::isCodePageSupported(page)) {
      const platform::Codec codec(page);
      if (!codec.isStateful() && codec.maxCharSize() >= 2) {
        table = std::make_unique<TDoubleByteEncoder>(page);
        if (!table->Usable()) table.reset();
      }
    }
    return table;
  });
}

namespace {

/** For each choice of which of eight units take two bytes (bit k for unit k), the shuffle that
 *  keeps, of the eight units' byte pairs, the first byte of each and the second of those. */
struct TCompaction {
  alignas(16) std::uint8_t Shuffle[256][16] = {};
};
constexpr TCompaction makeCompaction() {
  TCompaction result;
  for (unsigned two = 0; two < 256; ++two) {
    unsigned n = 0;
    for (unsigned k = 0; k < 8; ++k) {
      result.Shuffle[two][n++] = static_cast<std::uint8_t>(2 * k);
      if (((two >> k) & 1) != 0) result.Shuffle[two][n++] = static_cast<std::uint8_t>(2 * k + 1);
    }
    while (n < 16) result.Shuffle[two][n++] = 0x80;
  }
  return result;
}
constexpr TCompaction kCompaction = makeCompaction();

/** Both bytes of each entry stored, the second kept only when the entry has it. */
inline char* lookUpUnits(const std::uint32_t* table, const char16_t* text, std::size_t count, char* at,
                         std::uint32_t& flags, std::size_t& lost) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t entry = table[text[i]];
    if ((entry & TDoubleByteEncoder::kLong) != 0) [[unlikely]] {
      const std::uint32_t sequence = table[kLongBytes + text[i]];
      std::memcpy(at, &sequence, sizeof sequence);
      at += entry & 0xFF;
      flags |= entry;
      continue;
    }
    const auto pair = static_cast<std::uint16_t>(entry);
    std::memcpy(at, &pair, sizeof pair);
    at += 1 + ((entry >> 16) & 1);
    lost += (entry >> 17) & 1;
    flags |= entry;
  }
  return at;
}

/** ASCII 16 units at a time where the page writes it as itself. */
inline bool asciiStep(const char16_t* text, char* at) noexcept {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
  const __m128i others = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(others, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, b));
  return true;
}

/** `count` units one by one, ASCII 16 at a time where it can be. */
inline char* encodeUnitByUnit(const std::uint32_t* table, const char16_t* text, std::size_t count, char* at,
                              bool asciiSame, std::uint32_t& flags, std::size_t& lost) noexcept {
  std::size_t i = 0;
  if (asciiSame) {
    for (; i + 16 <= count; i += 16) {
      if (asciiStep(text + i, at)) {
        at += 16;
      } else {
        at = lookUpUnits(table, text + i, 16, at, flags, lost);
      }
    }
  }
  return lookUpUnits(table, text + i, count - i, at, flags, lost);
}

#define WEXO_PACK_TARGET __attribute__((target("avx2,popcnt")))

// Loaded from element 8 - n: the first n lanes set.
alignas(32) constexpr std::int32_t kLaneMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

/** The first `valid` of eight units (the others are read but left out): their entries looked up
 *  one by one (faster here than a gather instruction), their byte pairs closed up by one shuffle.
 *  16 bytes are stored. */
WEXO_PACK_TARGET inline char* packStep(const std::uint32_t* table, const char16_t* units, unsigned valid, char* at,
                                       __m256i& any, std::size_t& lost) noexcept {
  __m256i entries = _mm256_setr_epi32(
      static_cast<int>(table[units[0]]), static_cast<int>(table[units[1]]), static_cast<int>(table[units[2]]),
      static_cast<int>(table[units[3]]), static_cast<int>(table[units[4]]), static_cast<int>(table[units[5]]),
      static_cast<int>(table[units[6]]), static_cast<int>(table[units[7]]));
  if (valid < 8) entries = _mm256_and_si256(entries, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMask + 8 - valid)));
  any = _mm256_or_si256(any, entries);
  if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(entries, 12))) != 0) {
    // A sequence of three or four bytes among them (GB18030): these one by one.
    std::uint32_t flags = 0;
    at = lookUpUnits(table, units, valid, at, flags, lost);
    any = _mm256_or_si256(any, _mm256_set1_epi32(static_cast<int>(flags)));
    return at;
  }
  // Bit 16 (two bytes) and bit 17 (a substitute) moved to each lane's sign.
  const auto two = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(entries, 15))));
  const auto substituted = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(entries, 14))));
  lost += static_cast<std::size_t>(_mm_popcnt_u32(substituted));
  const __m256i packed = _mm256_packus_epi32(_mm256_and_si256(entries, _mm256_set1_epi32(0xFFFF)), _mm256_setzero_si256());
  const __m128i pairs = _mm_unpacklo_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
  const __m128i bytes = _mm_shuffle_epi8(pairs, _mm_load_si128(reinterpret_cast<const __m128i*>(kCompaction.Shuffle[two])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
  return at + valid + static_cast<unsigned>(_mm_popcnt_u32(two));
}

/** `count` units, of `readable` that may be read from `text` on: a row's last step reads into the
 *  next row's units where there are enough of them, and leaves them out. */
WEXO_PACK_TARGET inline char* encodePacked(const std::uint32_t* table, const char16_t* text, std::size_t count,
                                           std::size_t readable, char* at, bool asciiSame, __m256i& any,
                                           std::size_t& lost) noexcept {
  std::size_t i = 0;
  if (asciiSame) {
    // Source text is mostly ASCII with words of other scripts: a half of 16 units that is all
    // ASCII is stored as it is.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 16 <= count; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      const __m128i aOthers = _mm_cmpeq_epi16(_mm_and_si128(a, high), _mm_setzero_si128());
      const __m128i bOthers = _mm_cmpeq_epi16(_mm_and_si128(b, high), _mm_setzero_si128());
      // One byte of mask a unit's half: the low eight bits tell a, the high eight b.
      const auto ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(aOthers, bOthers)));
      if (ascii == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, b));
        at += 16;
        continue;
      }
      if ((ascii & 0xFF) == 0xFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, a));
        at += 8;
      } else {
        at = packStep(table, text + i, 8, at, any, lost);
      }
      if ((ascii >> 8) == 0xFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(b, b));
        at += 8;
      } else {
        at = packStep(table, text + i + 8, 8, at, any, lost);
      }
    }
  } else {
    for (; i + 8 <= count; i += 8) at = packStep(table, text + i, 8, at, any, lost);
  }
  for (; i < count && i + 8 <= readable; i += 8) {
    at = packStep(table, text + i, static_cast<unsigned>(std::min<std::size_t>(count - i, 8)), at, any, lost);
  }
  if (i >= count) return at;
  std::uint32_t flags = 0;
  at = lookUpUnits(table, text + i, count - i, at, flags, lost);
  any = _mm256_or_si256(any, _mm256_set1_epi32(static_cast<int>(flags)));
  return at;
}

WEXO_PACK_TARGET std::uint32_t foldFlags(__m256i any) noexcept {
  __m128i folded = _mm_or_si128(_mm256_castsi256_si128(any), _mm256_extracti128_si256(any, 1));
  folded = _mm_or_si128(folded, _mm_srli_si128(folded, 8));
  folded = _mm_or_si128(folded, _mm_srli_si128(folded, 4));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(folded));
}

WEXO_PACK_TARGET char* encodeTextPacked(const std::uint32_t* table, const char16_t* text, std::size_t count, char* at,
                                        bool asciiSame, std::uint32_t& flags, std::size_t& lost) noexcept {
  __m256i any = _mm256_setzero_si256();
  std::size_t lostHere = 0;
  at = encodePacked(table, text, count, count, at, asciiSame, any, lostHere);
  flags |= foldFlags(any);
  lost += lostHere;
  return at;
}

WEXO_PACK_TARGET char* encodeRowsPacked(const std::uint32_t* table, const char16_t* text, const std::uint32_t* lengths,
                                        std::size_t rows, std::size_t units, std::uint64_t lineBreak,
                                        std::size_t breakLength, char* at, bool asciiSame, std::uint32_t& flags,
                                        std::size_t& lost) noexcept {
  // Kept here, where the stores through `at` cannot touch them.
  __m256i any = _mm256_setzero_si256();
  std::size_t lostHere = 0;
  std::size_t readable = units;
  for (std::size_t k = 0; k < rows; ++k) {
    std::memcpy(at, &lineBreak, sizeof lineBreak);
    at += breakLength;
    at = encodePacked(table, text, lengths[k], readable, at, asciiSame, any, lostHere);
    text += lengths[k];
    readable -= lengths[k];
  }
  flags |= foldFlags(any);
  lost += lostHere;
  return at;
}

bool packingAvailable() noexcept {
  __builtin_cpu_init();  // set up before the constructors that would ask it otherwise
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

std::atomic<bool> gPacking{packingAvailable()};

}  // namespace

bool test_hooks::exchangeDoubleBytePacking(bool on) noexcept {
  return gPacking.exchange(on && packingAvailable());
}

std::optional<std::size_t> TDoubleByteEncoder::Encode(const char16_t* text, std::size_t count, char* out,
                                                      std::size_t& lost) const noexcept {
  std::uint32_t flags = 0;
  std::size_t lostHere = 0;
  char* const at = gPacking.load(std::memory_order_relaxed)
                       ? encodeTextPacked(FTable.get(), text, count, out, FAsciiSame, flags, lostHere)
                       : encodeUnitByUnit(FTable.get(), text, count, out, FAsciiSame, flags, lostHere);
  if ((flags & kConverter) != 0) return std::nullopt;
  lost += lostHere;
  return static_cast<std::size_t>(at - out);
}

std::optional<std::size_t> TDoubleByteEncoder::EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                          std::size_t rows, const char* breakBytes,
                                                          std::size_t breakLength, char* out,
                                                          TRowsLoss& loss) const noexcept {
  loss = {};
  if (breakLength > 8) return std::nullopt;
  std::uint64_t lineBreak = 0;
  std::memcpy(&lineBreak, breakBytes, breakLength);
  std::uint32_t flags = 0;
  std::size_t lost = 0;
  char* at = out;
  if (gPacking.load(std::memory_order_relaxed)) {
    std::size_t units = 0;
    for (std::size_t k = 0; k < rows; ++k) units += lengths[k];
    at = encodeRowsPacked(FTable.get(), text, lengths, rows, units, lineBreak, breakLength, at, FAsciiSame, flags, lost);
  } else {
    const char16_t* from = text;
    for (std::size_t k = 0; k < rows; ++k) {
      std::memcpy(at, &lineBreak, sizeof lineBreak);
      at += breakLength;
      at = encodeUnitByUnit(FTable.get(), from, lengths[k], at, FAsciiSame, flags, lost);
      from += lengths[k];
    }
  }
  if ((flags & kConverter) != 0) return std::nullopt;
  if (lost != 0) {
    loss.Count = lost;
    const char16_t* from = text;
    for (std::size_t k = 0; k < rows; from += lengths[k], ++k) {
      std::size_t column = 0;
      while (column < lengths[k] && (FTable[from[column]] & kNotHeld) == 0) ++column;
      if (column == lengths[k]) continue;
      loss.Row = k;
      loss.Column = column;
      break;
    }
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace wexo
