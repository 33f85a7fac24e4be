/** @file RoundTrip.cpp
 *  Probing walks the converter's sequences as a tree: every byte from the start of a sequence,
 *  and after a byte that leaves the sequence open, every next byte. Each sequence that decodes is
 *  encoded again and compared with itself. The tree becomes the scanner's state table. */
#include "platform/RoundTrip.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <emmintrin.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "platform/Codec.h"

namespace wexo::platform {

namespace {

constexpr int kCodePageGb18030 = 54936;
// Enough for every double-byte page and for EUC-JP; a page that needs more is compared by
// encoding its text again instead.
constexpr std::size_t kMostStates = 2048;

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using ConverterPointer = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPointer openStrict(int codePage) {
  const char* name = icuConverterName(codePage);
  if (name == nullptr) throw UnsupportedCodePage(codePage);
  UErrorCode error = U_ZERO_ERROR;
  ConverterPointer converter(ucnv_open(name, &error));
  if (U_FAILURE(error) || !converter) throw UnsupportedCodePage(codePage);
  // Stop at what does not convert: the probe wants to see it, not a substitute.
  ucnv_setFallback(converter.get(), false);
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error)) throw UnsupportedCodePage(codePage);
  return converter;
}

[[nodiscard]] bool isUnicodeForm(UConverterType type) noexcept {
  switch (type) {
    case UCNV_UTF8:
    case UCNV_UTF16:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF32:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
    case UCNV_CESU8: return true;
    default: return false;
  }
}

}  // namespace

bool isStatefulConverter(const UConverter* converter) noexcept {
  switch (ucnv_getType(converter)) {
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_ISCII: return true;
    default: return false;
  }
}

namespace {

[[nodiscard]] constexpr std::uint16_t endOfSequence(std::size_t taken, bool changes) noexcept {
  return static_cast<std::uint16_t>(taken | (changes ? taken << 3 : 0));
}

/** What the converter makes of `bytes`, the start of a sequence with nothing after it. */
struct Outcome {
  enum class Kind { Open, Character, Invalid, Unexpected } kind = Kind::Unexpected;
  std::size_t taken = 0;  // Character, Invalid: the bytes the unit takes
  std::u16string text;    // Character
};

Outcome decodeAlone(UConverter* decoder, std::string_view bytes) {
  ucnv_resetToUnicode(decoder);
  UChar units[16];
  UChar* target = units;
  const char* source = bytes.data();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_toUnicode(decoder, &target, units + 16, &source, bytes.data() + bytes.size(), nullptr, false, &error);
  Outcome outcome;
  if (error == U_ILLEGAL_CHAR_FOUND || error == U_INVALID_CHAR_FOUND) {
    // The unit reported; a byte the converter backed out starts the next sequence.
    char invalid[32];
    int8_t length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(decoder, invalid, &length, &ignored);
    if (U_SUCCESS(ignored) && length > 0 && static_cast<std::size_t>(length) <= bytes.size() && target == units) {
      outcome.kind = Outcome::Kind::Invalid;
      outcome.taken = static_cast<std::size_t>(length);
    }
    return outcome;
  }
  if (U_FAILURE(error)) return outcome;
  const int32_t pending = ucnv_toUCountPending(decoder, &error);
  if (U_FAILURE(error)) return outcome;
  if (target == units && static_cast<std::size_t>(pending) == bytes.size()) {
    outcome.kind = Outcome::Kind::Open;
  } else if (target != units && pending == 0 && source == bytes.data() + bytes.size()) {
    outcome.kind = Outcome::Kind::Character;
    outcome.taken = bytes.size();
    outcome.text.assign(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(target - units));
  }
  return outcome;
}

/** True when `text` encodes to exactly `bytes`. */
bool comesBack(UConverter* encoder, std::u16string_view text, std::string_view bytes) {
  ucnv_resetFromUnicode(encoder);
  char out[32];
  char* target = out;
  const auto* source = reinterpret_cast<const UChar*>(text.data());
  UErrorCode error = U_ZERO_ERROR;
  ucnv_fromUnicode(encoder, &target, out + sizeof out, &source, source + text.size(), nullptr, true, &error);
  return U_SUCCESS(error) && std::string_view(out, static_cast<std::size_t>(target - out)) == bytes;
}

RoundTripProfile probe(int codePage) {
  RoundTripProfile profile;
  profile.CodePage = codePage;
  const ConverterPointer decoder = openStrict(codePage);
  const UConverterType type = ucnv_getType(decoder.get());
  if (isUnicodeForm(type)) return profile;  // what is well-formed maps both ways by definition
  if (isStatefulConverter(decoder.get())) {
    profile.Check = RoundTripCheck::Reencode;
    return profile;
  }
  const ConverterPointer encoder = openStrict(codePage);
  // The four-byte forms of GB18030 are Unicode code points by formula, both ways; only its one-
  // and two-byte forms come from tables.
  const std::size_t probedLength =
      codePage == kCodePageGb18030 ? 2 : static_cast<std::size_t>(ucnv_getMaxCharSize(decoder.get()));
  bool trustedRest = false;
  bool complete = true;
  std::vector<std::string> prefixes{std::string()};
  std::vector<std::uint16_t>& table = profile.Table;
  for (std::size_t state = 0; state < prefixes.size(); ++state) {
    table.resize(prefixes.size() * 256);
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::string sequence = prefixes[state] + static_cast<char>(byte);
      const Outcome outcome = decodeAlone(decoder.get(), sequence);
      std::uint16_t entry = endOfSequence(1, false);
      switch (outcome.kind) {
        case Outcome::Kind::Open:
          if (sequence.size() >= probedLength) {
            trustedRest = true;
          } else if (prefixes.size() >= kMostStates) {
            complete = false;
          } else {
            entry = static_cast<std::uint16_t>(kRoundTripNextState | prefixes.size());
            prefixes.push_back(sequence);
          }
          break;
        case Outcome::Kind::Character: {
          const bool changes = !comesBack(encoder.get(), outcome.text, sequence);
          if (changes) ++profile.ChangingSequences;
          entry = endOfSequence(outcome.taken, changes);
          break;
        }
        case Outcome::Kind::Invalid: entry = endOfSequence(outcome.taken, false); break;
        case Outcome::Kind::Unexpected: complete = false; break;
      }
      table[state * 256 + byte] = entry;
    }
  }
  table.resize(prefixes.size() * 256);
  if (!complete || (trustedRest && profile.ChangingSequences > 0)) {
    // The table cannot follow every sequence: compare the text written back instead.
    profile.Check = RoundTripCheck::Reencode;
  } else if (profile.ChangingSequences > 0) {
    profile.Check = RoundTripCheck::Scan;
  }
  if (profile.Check != RoundTripCheck::Scan) {
    table.clear();
    table.shrink_to_fit();
    return profile;
  }
  profile.AsciiComesBack = std::all_of(table.begin(), table.begin() + 0x80,
                                       [](std::uint16_t entry) { return entry == endOfSequence(1, false); });
  return profile;
}

}  // namespace

const RoundTripProfile& roundTripProfile(int codePage) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<const RoundTripProfile>> profiles;
  const std::lock_guard lock(mutex);
  auto& slot = profiles[codePage];
  if (!slot) {
    try {
      slot = std::make_unique<const RoundTripProfile>(probe(codePage));
    } catch (...) {
      profiles.erase(codePage);
      throw;
    }
  }
  return *slot;
}

RoundTripScanner::RoundTripScanner(const RoundTripProfile& profile) noexcept
    : FTable(profile.Table.data()), FAsciiComesBack(profile.AsciiComesBack) {}

std::size_t RoundTripScanner::run(const unsigned char* bytes, std::size_t count, std::size_t start,
                                  std::uint64_t& changed) const noexcept {
  const std::uint16_t* const table = FTable;
  std::size_t state = 0;
  std::size_t i = start;
  while (i < count) {
    if (state == 0 && FAsciiComesBack && bytes[i] < 0x80 && i + 16 <= count) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
      i += high == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(high));
      start = i;
      continue;
    }
    const std::uint16_t entry = table[state * 256 + bytes[i]];
    if ((entry & kRoundTripNextState) != 0) {
      state = entry & ~kRoundTripNextState;
      ++i;
      continue;
    }
    changed += (entry >> 3) & 7u;
    start += entry & 7u;
    i = start;
    state = 0;
  }
  return start;
}

std::uint64_t RoundTripScanner::scan(std::string_view piece, bool last) {
  std::uint64_t changed = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t count = piece.size();
  std::size_t start = 0;
  if (FCarryCount > 0) {
    // Finish the sequences that begin in the carried bytes: none is longer than four bytes.
    unsigned char joined[16];
    std::memcpy(joined, FCarry, FCarryCount);
    const std::size_t taken = std::min<std::size_t>(count, 8);
    if (taken > 0) std::memcpy(joined + FCarryCount, bytes, taken);
    const std::size_t joinedCount = FCarryCount + taken;
    std::size_t at = 0;
    while (at < FCarryCount) {
      std::size_t state = 0;
      std::size_t i = at;
      for (;;) {
        if (i == joinedCount) {
          // Still open: the whole piece was too short to finish it.
          FCarryCount = last ? 0 : joinedCount - at;
          if (!last) std::memmove(FCarry, joined + at, FCarryCount);
          return changed;
        }
        const std::uint16_t entry = FTable[state * 256 + joined[i]];
        if ((entry & kRoundTripNextState) != 0) {
          state = entry & ~kRoundTripNextState;
          ++i;
          continue;
        }
        changed += (entry >> 3) & 7u;
        at += entry & 7u;
        break;
      }
    }
    start = at - FCarryCount;
    FCarryCount = 0;
  }
  const std::size_t open = run(bytes, count, start, changed);
  if (!last && open < count) {
    FCarryCount = std::min<std::size_t>(count - open, sizeof FCarry);
    std::memcpy(FCarry, bytes + open, FCarryCount);
  }
  return changed;
}

}  // namespace wexo::platform
