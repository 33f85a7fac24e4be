/** @file SingleByteEncoder.h
 *  A code page that writes each character it holds as one byte, kept as a table: text becomes
 *  bytes by one look-up a unit instead of a converter call a row, so that saving unchanged rows
 *  in such a page costs about what UTF-8 does. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace wexo {

class TSingleByteEncoder {
public:
  /** The table of `codePage`; null for a page that is not a stateless one-byte page (or that has
   *  no converter here). Built once per page and kept for the process. */
  [[nodiscard]] static const TSingleByteEncoder* For(int codePage);

  /** The bytes of `count` units into `out` (room for `count` bytes). False, with `out` holding
   *  garbage, when one of them is a unit the page does not hold (a surrogate among them): the
   *  converter must then write it with its substitute and count it. */
  [[nodiscard]] bool Encode(const char16_t* text, std::size_t count, char* out) const noexcept;

  /** Rows whose texts lie one after another from `text` on, each after the `breakLength` bytes at
   *  `breakBytes`, into `out` (room for the text's units and the breaks). Returns the bytes
   *  written, or nothing when a unit is not held. */
  [[nodiscard]] std::optional<std::size_t> EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                      std::size_t rows, const char* breakBytes,
                                                      std::size_t breakLength, char* out) const noexcept;

  explicit TSingleByteEncoder(int codePage);

private:
  // The byte of each unit in the low half; 0x100 set where the page does not hold the unit.
  std::array<std::uint16_t, 0x10000> FTable{};
  // The page writes U+0000 .. U+007F as the bytes 00 .. 7F, which lets ASCII go eight at a time.
  bool FAsciiSame = false;
};

}  // namespace wexo
