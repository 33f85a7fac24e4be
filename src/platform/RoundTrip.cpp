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
  // States come after the state that leads to them: the last ones first tells each state whether
  // a changing sequence goes through it.
  std::vector<bool> leadsToChange(prefixes.size(), false);
  for (std::size_t state = prefixes.size(); state-- > 0;) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t entry = table[state * 256 + byte];
      const bool next = (entry & kRoundTripNextState) != 0;
      if (next) profile.Inner[byte] = true;
      const bool change = next ? leadsToChange[entry & ~kRoundTripNextState] : (entry >> 3) != 0;
      if (!change) continue;
      leadsToChange[state] = true;
      if (state == 0) profile.FirstBytes.push_back(static_cast<unsigned char>(byte));
    }
  }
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

namespace {

// Looking for more first bytes than this costs more than following every sequence.
constexpr std::size_t kMostFirstBytes = 8;

}  // namespace

RoundTripScanner::RoundTripScanner(const RoundTripProfile& profile) noexcept
    : FProfile(profile), FByFirstBytes(profile.FirstBytes.size() <= kMostFirstBytes) {}

std::size_t RoundTripScanner::follow(const unsigned char* bytes, std::size_t count, std::size_t start,
                                     std::size_t limit, std::uint64_t& changed, bool& open) const noexcept {
  const std::uint16_t* const table = FProfile.Table.data();
  const bool skipAscii = FProfile.AsciiComesBack;
  std::size_t state = 0;
  std::size_t i = start;
  while (start <= limit) {
    if (i == count) {
      open = true;
      return start;
    }
    if (state == 0 && skipAscii && bytes[i] < 0x80 && i + 16 <= count) {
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

std::size_t RoundTripScanner::followFirstBytes(const unsigned char* bytes, std::size_t count, std::size_t start,
                                               std::uint64_t& changed, bool& open) const noexcept {
  const std::vector<unsigned char>& firstBytes = FProfile.FirstBytes;
  const std::array<bool, 256>& inner = FProfile.Inner;
  const std::uint16_t* const table = FProfile.Table.data();
  __m128i wanted[kMostFirstBytes];
  for (std::size_t k = 0; k < firstBytes.size(); ++k) wanted[k] = _mm_set1_epi8(static_cast<char>(firstBytes[k]));
  // Sequences surely start at `start` and after every byte that is no inner byte: from the
  // nearest such place before a first byte, the table tells whether the byte starts a sequence.
  auto followTo = [&](std::size_t limit) {
    std::size_t from = limit;
    while (from > start && inner[bytes[from - 1]]) --from;
    return follow(bytes, count, from, limit, changed, open);
  };
  // Whether the sequence that would start at `at` does not come back. Most first bytes found are
  // inner bytes of other sequences; this tells them apart without finding where sequences start.
  auto wouldChange = [&](std::size_t at) {
    std::size_t state = 0;
    for (std::size_t i = at; i < count; ++i) {
      const std::uint16_t entry = table[state * 256 + bytes[i]];
      if ((entry & kRoundTripNextState) == 0) return (entry >> 3) != 0;
      state = entry & ~kRoundTripNextState;
    }
    return true;  // cut by the end: the next piece decides
  };
  // The same for two bytes without a branch: a sequence longer than two bytes counts as changing.
  auto mayChange = [&](std::size_t at) -> unsigned {
    const std::uint16_t first = table[bytes[at]];
    const unsigned next = first >> 15;
    const std::uint16_t second = table[(next * (first & ~kRoundTripNextState)) * 256 + bytes[at + 1]];
    return next != 0 ? (second >> 3) : (first >> 3);
  };
  auto candidates = [&](std::size_t at) -> unsigned {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    __m128i any = _mm_setzero_si128();
    for (std::size_t k = 0; k < firstBytes.size(); ++k) any = _mm_or_si128(any, _mm_cmpeq_epi8(data, wanted[k]));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
  };
  auto followCandidates = [&](std::size_t block, std::uint64_t found) {
    for (; found != 0; found &= found - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(found));
      if (at < start || !wouldChange(at)) continue;
      start = followTo(at);
      if (open) return;
    }
  };
  // Blocks of 64 bytes with a byte to spare after them, so that two bytes can be read at every place.
  std::size_t block = start;
  for (; block + 65 <= count; block += 64) {
    const std::uint64_t found = candidates(block) | std::uint64_t{candidates(block + 16)} << 16 |
                                std::uint64_t{candidates(block + 32)} << 32 | std::uint64_t{candidates(block + 48)} << 48;
    if (found == 0) continue;
    unsigned suspect = 0;
    for (std::uint64_t rest = found; rest != 0; rest &= rest - 1) {
      suspect |= mayChange(block + static_cast<std::size_t>(std::countr_zero(rest)));
    }
    if (suspect == 0) continue;
    followCandidates(block, found);
    if (open) return start;
  }
  for (; block < count; ++block) {
    if (std::find(firstBytes.begin(), firstBytes.end(), bytes[block]) == firstBytes.end()) continue;
    followCandidates(block, 1);
    if (open) return start;
  }
  // The last bytes decide what waits for the next piece.
  return start < count ? followTo(count - 1) : start;
}

std::uint64_t RoundTripScanner::scan(std::string_view piece, bool last) {
  std::uint64_t changed = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t count = piece.size();
  std::size_t start = 0;
  bool open = false;
  if (FCarryCount > 0) {
    // Finish the sequences that begin in the carried bytes: none is longer than four bytes.
    unsigned char joined[16];
    std::memcpy(joined, FCarry, FCarryCount);
    const std::size_t taken = std::min<std::size_t>(count, 8);
    if (taken > 0) std::memcpy(joined + FCarryCount, bytes, taken);
    const std::size_t joinedCount = FCarryCount + taken;
    const std::size_t at = follow(joined, joinedCount, 0, FCarryCount - 1, changed, open);
    if (open) {
      // The whole piece was too short to finish it.
      FCarryCount = last ? 0 : joinedCount - at;
      if (!last) std::memmove(FCarry, joined + at, FCarryCount);
      return changed;
    }
    start = at - FCarryCount;
    FCarryCount = 0;
  }
  const std::size_t rest = FByFirstBytes ? followFirstBytes(bytes, count, start, changed, open)
                                         : (start < count ? follow(bytes, count, start, count - 1, changed, open) : start);
  if (open && !last) {
    FCarryCount = std::min<std::size_t>(count - rest, sizeof FCarry);
    std::memcpy(FCarry, bytes + rest, FCarryCount);
  }
  return changed;
}

}  // namespace wexo::platform
