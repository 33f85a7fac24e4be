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

  /** The bytes of `count` units into `out` (room for `count` bytes), a character the page does
   *  not hold written as the converter's substitute. Returns how many were substituted, with the
   *  index of the first in `firstLost`; nothing (and `out` holds garbage) when the text holds a
   *  surrogate, which the converter must write (a pair is one character). */
  [[nodiscard]] std::optional<std::size_t> Encode(const char16_t* text, std::size_t count, char* out,
                                                  std::size_t& firstLost) const noexcept;

  /** What EncodeRows found beyond the bytes. */
  struct TRowsLoss {
    std::size_t Count = 0;  // characters substituted
    std::size_t Row = 0;    // the first one's row among the rows given, and its column
    std::size_t Column = 0;
  };
  /** Rows whose texts lie one after another from `text` on, each after the `breakLength` bytes at
   *  `breakBytes`, into `out` (room for the breaks, twice the text's units and 64 bytes: what
   *  follows the written bytes is scratch space). Returns the bytes written, or nothing when the
   *  text holds a surrogate. */
  [[nodiscard]] std::optional<std::size_t> EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                      std::size_t rows, const char* breakBytes,
                                                      std::size_t breakLength, char* out, TRowsLoss& loss) const noexcept;

  explicit TSingleByteEncoder(int codePage);

private:
  // The byte of each unit in the low half (the substitute where the page does not hold it); 0x100
  // set where it does not, 0x200 for the surrogates.
  std::array<std::uint16_t, 0x10000> FTable{};
  // The page writes U+0000 .. U+007F as the bytes 00 .. 7F, which lets ASCII go eight at a time.
  bool FAsciiSame = false;
};

}  // namespace wexo
