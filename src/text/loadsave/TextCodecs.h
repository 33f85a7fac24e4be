/** @file TextCodecs.h
 *  Streaming conversion between the bytes of a document file and UTF-16 text: fast UTF-8 and
 *  UTF-16 paths of our own, every other code page through platform::Codec. A decoder keeps an
 *  incomplete character between chunks, so chunk edges never cut one; bytes that do not decode,
 *  bytes whose text would be written back as other bytes, and characters that cannot be encoded
 *  are counted, never dropped silently. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Codec.h"

namespace wexo {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BEMark = "\xFE\xFF";
inline constexpr std::string_view kUtf32LEMark{"\xFF\xFE\0\0", 4};
inline constexpr std::string_view kUtf32BEMark{"\0\0\xFE\xFF", 4};

/** Swaps the two bytes of every unit in place; a count of 0 or less swaps up to the first zero unit. */
void SwapUtf16ByteOrder(char16_t* units, std::ptrdiff_t count) noexcept;

/** How the bytes of a document become text. */
enum class TTextForm : std::uint8_t {
  Utf16LE,
  Utf16BE,
  Utf8,
  CodePage,     // any code page of the platform table, streamed through platform::Codec
  BytePerChar,  // binary and ASCII modes: byte b is the character U+00bb
};

/** The form of a code page number: 1200, 1201 and 65001 have their own paths. */
[[nodiscard]] TTextForm TextFormOfCodePage(int codePage) noexcept;

/** Decodes UTF-8 into `out`, which must have room for bytes.size() + 16 units. Returns the units
 *  written. `consumed` receives the bytes used: an incomplete sequence at the end is left unless
 *  `flush`. Every maximal ill-formed subsequence becomes one U+FFFD and its bytes are added to
 *  `invalidBytes`. */
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t count, char16_t* out, bool flush,
                       std::size_t& consumed, std::uint64_t& invalidBytes) noexcept;

/** The ways DecodeUtf8 can go: sixteen bytes of ASCII a step and everything else one character
 *  at a time, or mixed text up to sixteen characters a step with a byte shuffle (AVX2), or
 *  sixteen bytes a step decoded at every byte and packed (AVX2). DecodeUtf8 takes the fastest the
 *  processor has; all write the same units and count the same bytes. */
enum class TUtf8Decoder : std::uint8_t { Plain, Shuffle, Spread };
[[nodiscard]] bool Utf8DecoderAvailable(TUtf8Decoder decoder) noexcept;
/** DecodeUtf8 the given way (the plain one where the processor lacks it). */
std::size_t DecodeUtf8Using(TUtf8Decoder decoder, const unsigned char* bytes, std::size_t count, char16_t* out,
                            bool flush, std::size_t& consumed, std::uint64_t& invalidBytes) noexcept;
/** DecodeUtf8 the plain way: the same units, for processors without the wide steps and as the
 *  measure of them. */
std::size_t DecodeUtf8Plain(const unsigned char* bytes, std::size_t count, char16_t* out, bool flush,
                            std::size_t& consumed, std::uint64_t& invalidBytes) noexcept;

/** Encodes UTF-16 as UTF-8 into `out`, which must have room for 3 bytes per unit. Returns the
 *  bytes written. A lone surrogate becomes U+FFFD and is counted in `unencodable`; a high
 *  surrogate that ends the text is left unconsumed unless `flush` (`consumed` tells). */
std::size_t EncodeUtf8(const char16_t* text, std::size_t count, char* out, bool flush,
                       std::size_t& consumed, std::uint64_t& unencodable) noexcept;
/** EncodeUtf8 into `room` bytes (at least 3 per unit): the more room beyond that, up to 64
 *  bytes, the fewer characters go one at a time or through a masked store. Bytes of the room
 *  past the ones returned may be overwritten. */
std::size_t EncodeUtf8WithRoom(const char16_t* text, std::size_t count, char* out, std::size_t room, bool flush,
                               std::size_t& consumed, std::uint64_t& unencodable) noexcept;
/** The ways EncodeUtf8 can go: one character at a time, eight units a step with a byte shuffle
 *  (SSSE3), thirty-two a step with a byte compress (AVX-512 VBMI2), sixteen a step with a wide
 *  byte shuffle (AVX2). EncodeUtf8 takes the fastest the processor has; all write the same bytes. */
enum class TUtf8Encoder : std::uint8_t { Plain, Shuffle, Compress, WideShuffle };
[[nodiscard]] bool Utf8EncoderAvailable(TUtf8Encoder encoder) noexcept;
/** EncodeUtf8WithRoom the given way (the next slower one where the processor lacks it: Compress,
 *  WideShuffle, Shuffle, Plain). */
std::size_t EncodeUtf8Using(TUtf8Encoder encoder, const char16_t* text, std::size_t count, char* out, std::size_t room,
                            bool flush, std::size_t& consumed, std::uint64_t& unencodable) noexcept;
/** The most units EncodeUtf8Rows takes at a time. */
inline constexpr std::size_t kUtf8RowsUnits = 8192;
/** Bytes of the scratch space EncodeUtf8Rows needs. */
inline constexpr std::size_t kUtf8RowsScratch = 3 * kUtf8RowsUnits + 192 + (kUtf8RowsUnits / 16 + 2) * 16;
/** Whether EncodeUtf8Rows can take rows on this processor (a byte compress or AVX2). */
[[nodiscard]] bool Utf8RowsEncoderAvailable() noexcept;
/** UTF-8 of rows whose texts lie one after another from `text` on (`lengths[k]` units each,
 *  `units` in all, at most kUtf8RowsUnits), each after the `breakLength` (at most 8) bytes at
 *  `breakBytes`, into `out`, which has room for 3 bytes a unit, 8 a row and 128 more. The text is
 *  encoded in one stretch and the rows are then cut from it, so that rows of any length cost
 *  about the same. `scratch` holds kUtf8RowsScratch bytes. Returns the bytes written, or nothing
 *  (and `out` holds garbage) when the text holds a surrogate or the processor lacks the wide
 *  steps (see Utf8RowsEncoderAvailable): the caller then encodes the rows one by one. */
[[nodiscard]] std::optional<std::size_t> EncodeUtf8Rows(const char16_t* text, const std::uint32_t* lengths,
                                                        std::size_t rows, std::size_t units, const char* breakBytes,
                                                        std::size_t breakLength, char* out, char* scratch) noexcept;
/** EncodeUtf8 one character at a time: the same bytes, for processors without the byte shuffle
 *  and as the measure of the fast path. */
std::size_t EncodeUtf8Plain(const char16_t* text, std::size_t count, char* out, bool flush,
                            std::size_t& consumed, std::uint64_t& unencodable) noexcept;

/** Each byte becomes one character U+0000-U+00FF; `out` needs room for count + 16 units. */
void WidenBytes(const unsigned char* bytes, std::size_t count, char16_t* out) noexcept;

/** The low byte of each character; returns the index of the first character above U+00FF, or
 *  count when there is none (the bytes up to it are written). */
std::size_t NarrowToBytes(const char16_t* text, std::size_t count, char* out) noexcept;

/** A streaming decoder for one load: feed it the file chunk by chunk. */
class TTextDecoder {
public:
  /** `codePage` matters only for TTextForm::CodePage. Throws platform::UnsupportedCodePage. */
  TTextDecoder(TTextForm form, int codePage);
  ~TTextDecoder();
  TTextDecoder(const TTextDecoder&) = delete;
  TTextDecoder& operator=(const TTextDecoder&) = delete;

  /** The bytes to come continue a text read before (a log file's tail): a stateful code page
   *  starts in the state a line ends in, past the header it writes once at the very start. */
  void ContinueText();
  /** Decodes the next chunk; with `last` nothing is held back. The view stays valid until the
   *  next call. A UTF-16 high surrogate or an incomplete character at the end waits for more. */
  std::u16string_view Decode(std::string_view bytes, bool last);

  [[nodiscard]] TTextForm Form() const noexcept { return FForm; }
  /** The code page's bytes depend on a shift state (ISO-2022, HZ). */
  [[nodiscard]] bool IsStateful() const noexcept { return FCodec && FCodec->isStateful(); }
  /** Bytes that did not decode and were shown as U+FFFD. */
  [[nodiscard]] std::uint64_t InvalidBytes() const noexcept;
  /** Bytes that decoded to characters the code page writes back as other bytes (the duplicate
   *  codes of Shift-JIS, say, or escapes of a stateful page that are not the converter's own). */
  [[nodiscard]] std::uint64_t ChangedBytes() const noexcept;
  /** Bytes of an incomplete character (or of a high surrogate) held for the next chunk. */
  [[nodiscard]] std::size_t PendingBytes() const noexcept;
  /** UTF-16: the byte that was left over at the end of an input of odd length. */
  [[nodiscard]] std::optional<unsigned char> OddTrailingByte() const noexcept { return FOddByte; }

private:
  char16_t* Reserve(std::size_t units);

  TTextForm FForm;
  std::unique_ptr<platform::Codec> FCodec;
  std::unique_ptr<char16_t[]> FBuffer;
  std::size_t FCapacity = 0;
  unsigned char FPending[4] = {};  // the start of a character cut by the chunk's end
  std::size_t FPendingCount = 0;
  char16_t FHeldSurrogate = 0;
  std::uint64_t FInvalidBytes = 0;
  std::optional<unsigned char> FOddByte;
};

}  // namespace wexo
