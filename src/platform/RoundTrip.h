/** @file RoundTrip.h
 *  Whether the bytes of a code page come back as they were when they are decoded and encoded
 *  again. Some pages read several byte sequences as one character and write it back with one of
 *  them only (the NEC and IBM duplicates of Shift-JIS, a few Big5 codes); stateful pages may
 *  spell the same text with other escapes. The converter is asked once per page which of its
 *  sequences do not come back, so that a load can count them and a save never changes them
 *  silently. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct UConverter;

namespace wexo::platform {

/** How the bytes of a code page are checked while they are decoded. */
enum class RoundTripCheck : std::uint8_t {
  None,      // every sequence that decodes comes back: nothing to check
  Scan,      // stateless, with sequences that do not come back: the bytes are scanned for them
  Reencode,  // stateful (ISO-2022, HZ): the decoded text is encoded again and compared
};

/** What probing a code page found. One sequence of bytes is a character or what the converter
 *  takes as one invalid unit; `table` holds 256 entries per state, state 0 being the start of a
 *  sequence. An entry either goes on to another state with the next byte, or ends the sequence:
 *  bits 0-2 are the bytes it takes (the converter may leave the last byte seen to start the next
 *  sequence), bits 3-5 the bytes of it that would be written back differently (0 or all). */
struct RoundTripProfile {
  int CodePage = 0;
  RoundTripCheck Check = RoundTripCheck::None;
  /** Sequences that decode to characters the page writes back as other bytes. */
  std::size_t ChangingSequences = 0;
  std::vector<std::uint16_t> Table;
  /** Bytes that leave a sequence open (lead and middle bytes): after any other byte a new
   *  sequence starts, whatever came before. */
  std::array<bool, 256> Inner{};
  /** The bytes the sequences that do not come back start with. */
  std::vector<unsigned char> FirstBytes;
  /** Bytes 00-7F are single characters that come back: runs of them are skipped wholesale. */
  bool AsciiComesBack = false;
};

inline constexpr std::uint16_t kRoundTripNextState = 0x8000;

/** A converter whose bytes depend on a shift state (ISO-2022, HZ, UTF-7, ...). */
[[nodiscard]] bool isStatefulConverter(const UConverter* converter) noexcept;

/** The profile of a supported code page, probed on its first use (a few milliseconds for a
 *  double-byte page) and kept for the life of the process; safe to call from any thread.
 *  Throws UnsupportedCodePage. */
[[nodiscard]] const RoundTripProfile& roundTripProfile(int codePage);

/** Counts, in a stream of bytes of a page whose check is Scan, the bytes of the sequences that
 *  would be written back differently. A sequence cut by the end of a piece is completed by the
 *  next piece. Where those sequences start with a few distinct bytes, only the places of those
 *  bytes are looked at: each is traced back to the nearest byte after which a sequence surely
 *  starts, and the sequences from there are followed through the table. */
class RoundTripScanner {
public:
  explicit RoundTripScanner(const RoundTripProfile& profile) noexcept;
  /** The changing bytes of `bytes`; with `last` a sequence left incomplete is dropped (the
   *  decoder reports it as invalid). */
  [[nodiscard]] std::uint64_t scan(std::string_view bytes, bool last);
  void reset() noexcept { FCarryCount = 0; }

private:
  /** Follows the sequences from `start` (where one starts) until one starts after `limit`, and
   *  returns where that one starts; `open` when the bytes end inside a sequence, whose start is
   *  returned then. The changing bytes are added to `changed`. */
  std::size_t follow(const unsigned char* bytes, std::size_t count, std::size_t start, std::size_t limit,
                     std::uint64_t& changed, bool& open) const noexcept;
  /** As follow to the end, looking only at the places of the first bytes. */
  std::size_t followFirstBytes(const unsigned char* bytes, std::size_t count, std::size_t start,
                               std::uint64_t& changed, bool& open) const noexcept;

  const RoundTripProfile& FProfile;
  bool FByFirstBytes;
  unsigned char FCarry[8] = {};  // the start of a sequence that the last piece cut
  std::size_t FCarryCount = 0;
};

}  // namespace wexo::platform
