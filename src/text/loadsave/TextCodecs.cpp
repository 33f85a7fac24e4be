/** @file TextCodecs.cpp
 *  The UTF-8 paths run ASCII stretches 16 bytes at a time; everything else is one branch per
 *  character. Ill-formed UTF-8 is replaced by the maximal-subpart rule, as ICU does. */
#include "text/loadsave/TextCodecs.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>

namespace wexo {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

[[nodiscard]] inline bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
[[nodiscard]] inline bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
[[nodiscard]] inline bool isContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

void copyUnits(const unsigned char* bytes, std::size_t units, char16_t* out, bool bigEndian) noexcept {
  constexpr bool hostLittle = std::endian::native == std::endian::little;
  if (units == 0) return;
  std::memcpy(out, bytes, units * 2);
  if (bigEndian == hostLittle) SwapUtf16ByteOrder(out, static_cast<std::ptrdiff_t>(units));
}

}  // namespace

void SwapUtf16ByteOrder(char16_t* units, std::ptrdiff_t count) noexcept {
  if (count <= 0) {
    count = 0;
    while (units[count] != 0) ++count;
  }
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const auto u = static_cast<std::uint16_t>(units[i]);
    units[i] = static_cast<char16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
  }
}

TTextForm TextFormOfCodePage(int codePage) noexcept {
  switch (codePage) {
    case platform::kCodePageUtf16LE: return TTextForm::Utf16LE;
    case platform::kCodePageUtf16BE: return TTextForm::Utf16BE;
    case platform::kCodePageUtf8: return TTextForm::Utf8;
    default: return TTextForm::CodePage;
  }
}

std::size_t DecodeUtf8(const unsigned char* s, std::size_t n, char16_t* out, bool flush,
                       std::size_t& consumed, std::uint64_t& invalidBytes) noexcept {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  char16_t* o = out;
  // One U+FFFD for an ill-formed stretch of `length` bytes.
  auto bad = [&](std::size_t length) {
    *o++ = kReplacement;
    invalidBytes += length;
    i += length;
  };
  while (i < n) {
    if (s[i] < 0x80 && i + 16 <= n) {
      // Units written never outrun bytes read, so the 16-unit store stays inside the caller's room.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (mask == 0) {
        i += 16;
        o += 16;
        continue;
      }
      const unsigned ascii = static_cast<unsigned>(std::countr_zero(mask));
      i += ascii;
      o += ascii;
    }
    const unsigned char b = s[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
      continue;
    }
    // The well-formed two- and three-byte characters straight away; anything else, and any
    // sequence the input cuts off, takes the general path below.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && isContinuation(s[i + 1])) {
      *o++ = static_cast<char16_t>(((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
      i += 2;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n && isContinuation(s[i + 1]) && isContinuation(s[i + 2])) {
      const std::uint32_t cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      // Overlong forms and surrogates are ill-formed.
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *o++ = static_cast<char16_t>(cp);
        i += 3;
        continue;
      }
    }
    // A lead byte: how many continuation bytes follow, and the range its first one must lie in.
    std::size_t need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::uint32_t cp = 0;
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
      bad(1);
      continue;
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
      if (k == left && !flush) break;
      bad(k);
      continue;
    }
    if (cp >= 0x10000) {
      *o++ = static_cast<char16_t>(0xD7C0 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += need + 1;
  }
  consumed = i;
  return static_cast<std::size_t>(o - out);
}

std::size_t EncodeUtf8(const char16_t* text, std::size_t n, char* out, bool flush, std::size_t& consumed,
                       std::uint64_t& unencodable) noexcept {
  const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  auto* o = reinterpret_cast<unsigned char*>(out);
  while (i < n) {
    // An ASCII stretch, 8 units at a time; the room of 3 bytes per unit covers the 8-byte stores.
    while (i + 8 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
      const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, highBits), zero)));
      if (ascii == 0xFFFF) {
        i += 8;
        o += 8;
        continue;
      }
      const unsigned run = static_cast<unsigned>(std::countr_one(ascii)) / 2;
      i += run;
      o += run;
      break;
    }
    // Characters one by one until the next ASCII stretch that the wide path can take.
    while (i < n) {
      const char16_t c = text[i];
      if (c < 0x80) {
        if (i + 8 <= n) break;
        *o++ = static_cast<unsigned char>(c);
        ++i;
      } else if (c < 0x800) {
        *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        ++i;
      } else if (c < 0xD800 || c > 0xDFFF) {
        *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        ++i;
      } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(text[i + 1])) {
        const std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) +
                                 (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
        *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        i += 2;
      } else if (isHighSurrogate(c) && i + 1 == n && !flush) {
        consumed = i;  // its partner may come with the next piece
        return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
      } else {
        // A lone surrogate has no UTF-8 form.
        *o++ = 0xEF;
        *o++ = 0xBF;
        *o++ = 0xBD;
        ++unencodable;
        ++i;
      }
    }
  }
  consumed = i;
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

void WidenBytes(const unsigned char* bytes, std::size_t count, char16_t* out) noexcept {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
  for (; i < count; ++i) out[i] = bytes[i];
}

std::size_t NarrowToBytes(const char16_t* text, std::size_t count, char* out) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] > 0xFF) return i;
    out[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
  }
  return count;
}

TTextDecoder::TTextDecoder(TTextForm form, int codePage) : FForm(form) {
  if (form == TTextForm::CodePage) {
    FCodec = std::make_unique<platform::Codec>(codePage);
    FCodec->checkRoundTrip();
  }
}

TTextDecoder::~TTextDecoder() = default;

std::uint64_t TTextDecoder::InvalidBytes() const noexcept {
  return FCodec ? FCodec->invalidBytes() : FInvalidBytes;
}

void TTextDecoder::ContinueText() {
  if (!FCodec || !FCodec->isStateful()) return;
  const std::string lineEnd = platform::encodeText(FCodec->codePage(), u"\n");
  char16_t discarded[64];
  (void)FCodec->decodeInto(lineEnd, discarded, false);
}

std::uint64_t TTextDecoder::ChangedBytes() const noexcept {
  return FCodec ? FCodec->changedBytes() : 0;
}

std::size_t TTextDecoder::PendingBytes() const noexcept {
  if (FCodec) return FCodec->pendingBytes();
  return FPendingCount + (FHeldSurrogate != 0 ? 2 : 0);
}

char16_t* TTextDecoder::Reserve(std::size_t units) {
  if (units > FCapacity) {
    FCapacity = std::max(units, FCapacity + FCapacity / 2);
    FBuffer.reset(new char16_t[FCapacity]);  // default-initialised: no page is touched before use
  }
  return FBuffer.get();
}

std::u16string_view TTextDecoder::Decode(std::string_view input, bool last) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t count = input.size();
  switch (FForm) {
    case TTextForm::CodePage: {
      const std::size_t room = platform::maxDecodedUnits(count);
      char16_t* out = Reserve(room);
      return {out, FCodec->decodeInto(input, {out, room}, last)};
    }

    case TTextForm::BytePerChar: {
      char16_t* out = Reserve(count + 16);
      WidenBytes(bytes, count, out);
      return {out, count};
    }

    case TTextForm::Utf8: {
      char16_t* out = Reserve(count + FPendingCount + 16);
      std::size_t written = 0;
      if (FPendingCount > 0) {
        // Finish the character the last chunk cut off, from at most three further bytes.
        unsigned char joined[8] = {};
        std::memcpy(joined, FPending, FPendingCount);
        const std::size_t taken = std::min<std::size_t>(count, 4 - FPendingCount);
        if (taken > 0) std::memcpy(joined + FPendingCount, bytes, taken);
        const std::size_t joinedCount = FPendingCount + taken;
        std::size_t used = 0;
        char16_t units[8];
        const std::size_t made = DecodeUtf8(joined, joinedCount, units, last && taken == count, used, FInvalidBytes);
        if (used == 0) {  // still incomplete: every byte so far waits
          std::memcpy(FPending, joined, joinedCount);
          FPendingCount = joinedCount;
          return {out, 0};
        }
        std::copy_n(units, made, out);
        written = made;
        const std::size_t fromInput = used > FPendingCount ? used - FPendingCount : 0;
        bytes += fromInput;
        count -= fromInput;
        FPendingCount = 0;
      }
      std::size_t used = 0;
      written += DecodeUtf8(bytes, count, out + written, last, used, FInvalidBytes);
      FPendingCount = count - used;
      if (FPendingCount > 0) std::memcpy(FPending, bytes + used, FPendingCount);
      return {out, written};
    }

    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE: {
      const bool bigEndian = FForm == TTextForm::Utf16BE;
      char16_t* out = Reserve(count / 2 + 4);
      std::size_t written = 0;
      if (FHeldSurrogate != 0) {
        out[written++] = FHeldSurrogate;
        FHeldSurrogate = 0;
      }
      if (FPendingCount == 1 && count > 0) {
        const unsigned char pair[2] = {FPending[0], bytes[0]};
        copyUnits(pair, 1, out + written, bigEndian);
        ++written;
        ++bytes;
        --count;
        FPendingCount = 0;
      }
      const std::size_t units = count / 2;
      copyUnits(bytes, units, out + written, bigEndian);
      written += units;
      if (count % 2 != 0) {
        FPending[0] = bytes[count - 1];
        FPendingCount = 1;
      }
      if (last) {
        if (FPendingCount == 1) FOddByte = FPending[0];
        FPendingCount = 0;
      } else if (written > 0 && isHighSurrogate(out[written - 1])) {
        FHeldSurrogate = out[--written];
      }
      return {out, written};
    }
  }
  return {};
}

}  // namespace wexo
