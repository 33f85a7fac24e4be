/** @file DoubleByteEncoder.cpp */
#include "text/loadsave/DoubleByteEncoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <emmintrin.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>

#include "platform/Codec.h"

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

TDoubleByteEncoder::TDoubleByteEncoder(int codePage) : FTable(new std::uint32_t[0x10000]) {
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
  // Asked for every stretch of a save: the page asked last is at hand without the lock.
  thread_local int lastPage = -1;
  thread_local const TDoubleByteEncoder* lastTable = nullptr;
  if (codePage == lastPage) return lastTable;
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TDoubleByteEncoder>> tables;
  const std::lock_guard guard(lock);
  const auto known = tables.find(codePage);
  if (known != tables.end()) {
    lastPage = codePage;
    lastTable = known->second.get();
    return lastTable;
  }
  std::unique_ptr<TDoubleByteEncoder>& table = tables[codePage];
  try {
    if (platform::isCodePageSupported(codePage)) {
      const platform::Codec codec(codePage);
      if (!codec.isStateful() && codec.maxCharSize() >= 2) {
        table = std::make_unique<TDoubleByteEncoder>(codePage);
        if (!table->Usable()) table.reset();
      }
    }
  } catch (const std::exception&) {
    table.reset();  // the converter writes it, as before
  }
  lastPage = codePage;
  lastTable = table.get();
  return lastTable;
}

std::optional<std::size_t> TDoubleByteEncoder::Encode(const char16_t* text, std::size_t count, char* out,
                                                      std::size_t& lost) const noexcept {
  const std::uint32_t* const table = FTable.get();
  std::uint32_t flags = 0;
  std::size_t lostHere = 0;
  char* at = out;
  // Without branches: both bytes are stored, the second kept only when the entry has it.
  const auto lookUp = [&](std::size_t from, std::size_t to) noexcept {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t entry = table[text[i]];
      const auto pair = static_cast<std::uint16_t>(entry);
      std::memcpy(at, &pair, sizeof pair);
      at += 1 + ((entry >> 16) & 1);
      lostHere += (entry >> 17) & 1;
      flags |= entry;
    }
  };
  std::size_t i = 0;
  if (FAsciiSame) {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 16 <= count; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
      const __m128i others = _mm_and_si128(_mm_or_si128(a, b), high);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(others, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, b));
        at += 16;
        continue;
      }
      lookUp(i, i + 16);
    }
  }
  lookUp(i, count);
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
  char* at = out;
  const char16_t* from = text;
  std::size_t lost = 0;
  for (std::size_t k = 0; k < rows; ++k) {
    std::memcpy(at, &lineBreak, sizeof lineBreak);
    at += breakLength;
    const std::optional<std::size_t> written = Encode(from, lengths[k], at, lost);
    if (!written) return std::nullopt;
    at += *written;
    from += lengths[k];
  }
  if (lost != 0) {
    loss.Count = lost;
    from = text;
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
