/** @file Utf8Character.h
 *  One UTF-8 character decoded the long way: what every fast decoding path falls back on, so that
 *  all of them replace ill-formed bytes alike. */
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexo::utf8 {

inline constexpr char16_t kReplacement = 0xFFFD;

[[nodiscard]] inline bool isContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

/** The character at `i` the long way, for any lead byte: a well-formed one is written, an
 *  ill-formed stretch becomes one U+FFFD. False when a well-formed start that the input cuts off
 *  must wait for more bytes (never with `flush`). */
inline bool decodeOneUtf8(const unsigned char* s, std::size_t n, std::size_t& i, char16_t*& o, bool flush,
                          std::uint64_t& invalidBytes) noexcept {
  const unsigned char b = s[i];
  // A lead byte: how many continuation bytes follow, and the range its first one must lie in.
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::uint32_t cp = 0;
  if (b < 0x80) {
    *o++ = b;
    ++i;
    return true;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0Fu;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07u;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    *o++ = kReplacement;
    ++invalidBytes;
    ++i;
    return true;
  }
  const std::size_t left = n - i;
  std::size_t k = 1;
  for (; k <= need && k < left; ++k) {
    const unsigned char c = s[i + k];
    if (k == 1 ? (c < low || c > high) : !isContinuation(c)) break;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  if (k <= need) {
    // A well-formed start that the input cuts off waits for more, unless this is the end.
    if (k == left && !flush) return false;
    *o++ = kReplacement;
    invalidBytes += k;
    i += k;
    return true;
  }
  if (cp >= 0x10000) {
    *o++ = static_cast<char16_t>(0xD7C0 + (cp >> 10));
    *o++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  } else {
    *o++ = static_cast<char16_t>(cp);
  }
  i += need + 1;
  return true;
}

}  // namespace wexo::utf8
