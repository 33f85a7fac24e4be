/** @file Codec.h
 *  Code-page conversion by Windows code-page number, over ICU converters. One table maps the
 *  numbers we support to ICU converter names; a number outside it is refused, never replaced. */
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct UConverter;

namespace wexo::platform {

inline constexpr int kCodePageUtf16LE = 1200;
inline constexpr int kCodePageUtf16BE = 1201;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf32LE = 12000;
inline constexpr int kCodePageUtf32BE = 12001;
inline constexpr int kCodePageAutoDetect = 50001;

/** The "system ANSI code page": derived from the locale at first use, settable (tests fix it). */
[[nodiscard]] int ansiCodePage() noexcept;
void setAnsiCodePage(int codePage) noexcept;
/** The OEM code page: 437 unless the locale says otherwise. */
[[nodiscard]] int oemCodePage() noexcept;
void setOemCodePage(int codePage) noexcept;
/** Whether the locale's character set is UTF-8, as the C library reads LC_ALL, LC_CTYPE and
 *  LANG at first use; settable (tests fix it). */
[[nodiscard]] bool localeUsesUtf8() noexcept;
void setLocaleUsesUtf8(bool value) noexcept;
/** Whether a locale value ("de_DE.UTF-8", "C.utf8", "ru_RU.KOI8-R") names the UTF-8 character set. */
[[nodiscard]] bool localeValueIsUtf8(std::string_view value) noexcept;
/** The encoding the editor takes when nothing else decides: for new documents, empty files and
 *  files of plain ASCII. UTF-8 (without a mark) where the locale's character set is UTF-8, the
 *  ANSI code page elsewhere. 8-bit text that is not UTF-8 is read in the ANSI code page always. */
[[nodiscard]] int defaultEncoding() noexcept;
/** The ANSI code page a locale name ("ru_RU", "zh_TW", ...) implies. */
[[nodiscard]] int ansiCodePageForLocale(std::string_view localeName) noexcept;
[[nodiscard]] int oemCodePageForLocale(std::string_view localeName) noexcept;

/** ICU converter name of a supported code page, nullptr when the page is outside our table.
 *  The table and its listing live in CodePages.cpp (see CodePageList.h). */
[[nodiscard]] const char* icuConverterName(int codePage) noexcept;
[[nodiscard]] bool isCodePageSupported(int codePage) noexcept;
/** The number our table lists an encoding under: another number for the same encoding (20878 for
 *  KOI8-R, 20866 here) converts as that one; any other number comes back unchanged. */
[[nodiscard]] int canonicalCodePage(int codePage) noexcept;
/** Every code page of the table, ascending. */
[[nodiscard]] std::span<const int> supportedCodePages() noexcept;

/** Upper bounds of a conversion's output, for callers that convert into buffers of their own. */
[[nodiscard]] std::size_t maxDecodedUnits(std::size_t byteCount) noexcept;
[[nodiscard]] std::size_t maxEncodedBytes(int codePage, std::size_t unitCount);  // throws UnsupportedCodePage

/** A code page outside our table, refused where it was asked for; what() is the message to show. */
class UnsupportedCodePage : public std::runtime_error {
public:
  explicit UnsupportedCodePage(int codePage);
  [[nodiscard]] int codePage() const noexcept { return FCodePage; }
  /** The most bytes one character takes in this code page. */
  [[nodiscard]] int maxCharSize() const noexcept;

private:
  int FCodePage;
};

/** A streaming converter for one code page. State is kept between calls until a call with
 *  flush = true, so a multi-byte character may straddle two chunks. Decoding substitutes
 *  U+FFFD for bytes that do not decode; encoding substitutes "?" for characters the code page
 *  cannot hold. Both are counted so that callers can warn instead of losing text silently; on
 *  request decoding also counts the bytes that would not come back (see checkRoundTrip).
 *  One Codec belongs to one thread at a time. */
class Codec {
public:
  explicit Codec(int codePage);  // throws UnsupportedCodePage
  ~Codec();
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
  Codec(Codec&&) noexcept;
  Codec& operator=(Codec&&) noexcept;

  [[nodiscard]] int codePage() const noexcept { return FCodePage; }
  /** The most bytes one character takes in this code page. */
  [[nodiscard]] int maxCharSize() const noexcept;
  /** An upper bound of the bytes `unitCount` units encode to (see maxEncodedBytes). */
  [[nodiscard]] std::size_t maxEncodedBytes(std::size_t unitCount) const noexcept;

  /** Appends the decoded text of `bytes` to `out`. */
  void decode(std::string_view bytes, std::u16string& out, bool flush);
  /** Appends the encoded bytes of `text` to `out`. */
  void encode(std::u16string_view text, std::string& out, bool flush);
  /** Decodes into a buffer of the caller and returns the units written. A buffer too small throws
   *  std::length_error and drops the converter's state; maxDecodedUnits is always enough. */
  std::size_t decodeInto(std::string_view bytes, std::span<char16_t> target, bool flush);
  /** Encodes into a buffer of the caller and returns the bytes written (maxEncodedBytes is
   *  always enough); as decodeInto otherwise. */
  std::size_t encodeInto(std::u16string_view text, std::span<char> target, bool flush);

  /** Bytes of an incomplete character that decoding holds until more bytes or a flush come. */
  [[nodiscard]] std::size_t pendingBytes() const noexcept;
  /** A page whose bytes depend on a shift state (ISO-2022, HZ): a text must be encoded as one
   *  stream, flushed at its end only, to come out as it was read. */
  [[nodiscard]] bool isStateful() const noexcept { return FStateful; }

  /** From now on decoding also counts the bytes whose text this code page would write back as
   *  other bytes (changedBytes). Pages that bring every sequence back pay nothing; a stateful page
   *  is then decoded line by line and each line compared with its text encoded again. */
  void checkRoundTrip(bool on = true);
  /** Bytes that decoded to text written back differently, since checkRoundTrip or the last reset. */
  [[nodiscard]] std::size_t changedBytes() const noexcept;
  /** Bytes replaced by U+FFFD since construction or the last reset. */
  [[nodiscard]] std::size_t invalidBytes() const noexcept { return *FInvalidBytes; }
  /** Characters replaced by "?" since construction or the last reset. */
  [[nodiscard]] std::size_t unmappableChars() const noexcept { return *FUnmappableChars; }
  /** Drops any partial character and clears the counters. */
  void reset() noexcept;

private:
  struct ConverterDeleter {
    void operator()(UConverter* converter) const noexcept;
  };
  struct RoundTripCount;

  std::size_t toUnicode(std::string_view bytes, std::span<char16_t> target, bool flush);
  std::size_t toUnicodeByLines(std::string_view bytes, std::span<char16_t> target, bool flush);
  std::size_t dropNeedlessShift(char* begin, char* end) noexcept;

  int FCodePage = 0;
  std::unique_ptr<UConverter, ConverterDeleter> FConverter;
  std::unique_ptr<RoundTripCount> FRoundTrip;
  // HZ announces ASCII before a text that starts with it, although every text starts there.
  bool FAnnouncesAscii = false;
  bool FEncodedAny = false;
  bool FStateful = false;
  // Heap-held so ICU's callback context stays valid when the Codec moves.
  std::unique_ptr<std::size_t> FInvalidBytes;
  std::unique_ptr<std::size_t> FUnmappableChars;
};

/** One-shot conversions; the counters report what was substituted (and, when asked for, the bytes
 *  whose text would be written back differently). They reuse a converter per code page and
 *  thread, so that converting many short strings costs no converter set-up. */
[[nodiscard]] std::u16string decodeBytes(int codePage, std::string_view bytes,
                                         std::size_t* invalidBytes = nullptr, std::size_t* changedBytes = nullptr);
[[nodiscard]] std::string encodeText(int codePage, std::u16string_view text,
                                     std::size_t* unmappableChars = nullptr);
/** One-shot conversions into buffers of the caller; they return the units or bytes written. */
std::size_t decodeBytesInto(int codePage, std::string_view bytes, std::span<char16_t> target,
                            std::size_t* invalidBytes = nullptr);
std::size_t encodeTextInto(int codePage, std::u16string_view text, std::span<char> target,
                           std::size_t* unmappableChars = nullptr);

}  // namespace wexo::platform
