/** @file QXFindOptions.h
 *  The options of the editor's find, a set stored as one byte (frCase bit 0 … frUpward bit 7). */
#pragma once

#include <cstdint>

namespace wexo {

// Packs the find options into one byte, where an enumerator's position is its bit number, so
// reordering the enumerators changes what a stored byte means.
enum class TQXFindOption : std::uint8_t { frCase, frWord, frSkipTags, frSkipStrings, frSkipComments, frRegExp, frDownward, frUpward };

class TQXFindOptions {
public:
  constexpr TQXFindOptions() noexcept = default;
  constexpr TQXFindOptions(TQXFindOption o) noexcept : FBits(Bit(o)) {}  // NOLINT(google-explicit-constructor)
  // Takes the byte unchecked: eight options fill it, so every value is a set, even one with both
  // directions.
  [[nodiscard]] static constexpr TQXFindOptions FromByte(std::uint8_t bits) noexcept {
    TQXFindOptions r;
    r.FBits = bits;
    return r;
  }
  [[nodiscard]] constexpr std::uint8_t Byte() const noexcept { return FBits; }
  [[nodiscard]] constexpr bool Has(TQXFindOption o) const noexcept { return (FBits & Bit(o)) != 0; }
  constexpr TQXFindOptions& operator|=(TQXFindOptions o) noexcept {
    FBits = static_cast<std::uint8_t>(FBits | o.FBits);
    return *this;
  }
  friend constexpr TQXFindOptions operator|(TQXFindOptions a, TQXFindOptions b) noexcept { return a |= b; }
  friend constexpr bool operator==(TQXFindOptions, TQXFindOptions) = default;

private:
  // frSkipTags is 2, giving 1 << 2 = 4; together with frWord the byte is 6. A ninth option would
  // be lost in the cast.
  static constexpr std::uint8_t Bit(TQXFindOption o) noexcept { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(o)); }
  std::uint8_t FBits = 0;
};

// Two bare enumerators need this overload, because the friend operator is found only through a
// TQXFindOptions argument.
constexpr TQXFindOptions operator|(TQXFindOption a, TQXFindOption b) noexcept { return TQXFindOptions(a) | b; }

}  // namespace wexo
