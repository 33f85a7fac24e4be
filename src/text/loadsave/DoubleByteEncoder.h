/** @file DoubleByteEncoder.h
 *  A stateless code page that writes the characters of the basic plane in one to four bytes each
 *  (932, 936, 949, 950, GB18030, EUC), kept as a table of each unit's bytes: saving in
 *  such a page costs a look-up a unit instead of the converter's work. Whatever the table cannot
 *  answer alone (surrogates, longer sequences, a mapping of several characters) sends the text
 *  back to the converter. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "text/loadsave/SingleByteEncoder.h"

namespace wexo {

class TDoubleByteEncoder {
public:
  /** The table of `codePage`; null for a page the table does not serve (one-byte, stateful or
   *  without a converter here). Built once per page and kept for the process. */
  [[nodiscard]] static const TDoubleByteEncoder* For(int codePage);

  /** The bytes of `count` units into `out` (RoomFor(count, 0) bytes), a character the
   *  page does not hold written as the converter's substitute ("?"). Returns the bytes written
   *  and adds the substitutes to `lost`; nothing (and `out` holds garbage) when a unit must go
   *  through the converter. */
  [[nodiscard]] std::optional<std::size_t> Encode(const char16_t* text, std::size_t count, char* out,
                                                  std::size_t& lost) const noexcept;

  using TRowsLoss = TSingleByteEncoder::TRowsLoss;
  /** Rows whose texts lie one after another from `text` on, each after the `breakLength` (at most
   *  8) bytes at `breakBytes`, into `out` (RoomFor(units, rows) bytes). Returns the bytes written,
   *  or nothing when a unit must go through the converter. */
  [[nodiscard]] std::optional<std::size_t> EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                      std::size_t rows, const char* breakBytes,
                                                      std::size_t breakLength, char* out, TRowsLoss& loss) const noexcept;

  /** The room EncodeRows needs for `rows` rows of `units` units in all. */
  [[nodiscard]] std::size_t RoomFor(std::size_t units, std::size_t rows) const noexcept {
    return FMaxUnitBytes * units + 8 * rows + 16;
  }

  /** The page's table; Usable() tells whether the converter let it be built. */
  explicit TDoubleByteEncoder(int codePage);
  [[nodiscard]] bool Usable() const noexcept { return FUsable; }

  // An entry: the first byte in bits 0-7, the second in 8-15, then these flags.
  static constexpr std::uint32_t kTwoBytes = 1U << 16;
  static constexpr std::uint32_t kNotHeld = 1U << 17;
  static constexpr std::uint32_t kConverter = 1U << 18;
  // Three or four bytes (their count in bits 0-7), kept apart.
  static constexpr std::uint32_t kLong = 1U << 19;
  /** The entry of `unit`, for tests. */
  [[nodiscard]] std::uint32_t Entry(char16_t unit) const noexcept { return FTable[unit]; }

private:
  bool BuildInOneConversion(int codePage);
  void MarkSequenceStarts(int codePage);

  std::unique_ptr<std::uint32_t[]> FTable;
  bool FUsable = false;
  std::size_t FMaxUnitBytes = 2;
  // The page writes U+0000 .. U+007F as the bytes 00 .. 7F, which lets ASCII go 16 at a time.
  bool FAsciiSame = false;
};

namespace test_hooks {
/** Whether Encode packs eight units a step with AVX2 (where the processor has it) or takes them
 *  one by one; returns the previous choice. */
bool exchangeDoubleBytePacking(bool on) noexcept;
}  // namespace test_hooks

}  // namespace wexo
