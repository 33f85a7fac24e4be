/** @file Codec.cpp
 *  ICU-backed code-page conversion and the ANSI/OEM code-page settings. */
#include "platform/Codec.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uloc.h>

#include "platform/RoundTrip.h"

namespace wexo::platform {

namespace {

// Converts between code pages and UTF-16 with ICU, and picks the default pages from the locale.
// The defaults sit in atomics that are filled at first use and can be overridden by the setters. A
// Codec owns one converter whose callbacks replace what cannot be converted and count it; input
// may come in pieces, with flush set on the last one. On request, decoding also counts the bytes
// that would be written back differently. The free functions at the end convert whole texts with
// codecs cached per thread, reset before each use.
std::atomic<int> gAnsiCodePage{0};
// In both code-page settings 0 means not derived yet.
std::atomic<int> gOemCodePage{0};
std::atomic<int> gLocaleUtf8{-1};  // -1: not read yet

std::string defaultLocaleName() {
  return uloc_getDefault();
}

// Compares only the part before the first separator: "sr_RS.UTF-8" is tested as "sr". A name
// without a separator is compared whole, and case matters.
bool localeIs(std::string_view locale, std::initializer_list<std::string_view> languages) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
  return std::find(languages.begin(), languages.end(), language) != languages.end();
}

// Searches the whole name, since the script or region may stand at different places: "zh_TW" and
// "zh_Hant_HK" both match.
bool localeRegionIs(std::string_view locale, std::initializer_list<std::string_view> regions) {
  return std::any_of(regions.begin(), regions.end(), [&](std::string_view region) {
    return locale.find(region) != std::string_view::npos;
  });
}

// ICU calls this for each byte sequence it cannot decode. The context is the address of the
// codec's FInvalidBytes, which grows by the length of the sequence, while the text gets a single
// U+FFFD.
void substituteOnDecode(const void* context, UConverterToUnicodeArgs* args, const char*,
                        int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to substitute
  *static_cast<std::size_t*>(const_cast<void*>(context)) += static_cast<std::size_t>(length);
  *error = U_ZERO_ERROR;
  // The error must be cleared before the write: the callback writers do nothing when they are
  // entered with a failure, and a failure left standing would end the conversion.
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Counts characters, not code units: an unmappable character made of a surrogate pair adds 1 and
// is written as one question mark.
void substituteOnEncode(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                        int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *static_cast<std::size_t*>(const_cast<void*>(context)) += 1;
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

}  // namespace

// The tests compare languages, and a locale that matches none, an empty one included, gets 1252.
// Only Chinese needs more than the language: "zh_CN" gives 936, "zh_TW" gives 950.
int ansiCodePageForLocale(std::string_view locale) noexcept {
  if (localeIs(locale, {"ru", "uk", "bg", "sr", "be", "mk"})) return 1251;
  if (localeIs(locale, {"pl", "cs", "sk", "hu", "ro", "hr", "sl"})) return 1250;
  if (localeIs(locale, {"el"})) return 1253;
  if (localeIs(locale, {"tr"})) return 1254;
  if (localeIs(locale, {"he"})) return 1255;
  if (localeIs(locale, {"ar", "fa"})) return 1256;
  if (localeIs(locale, {"et", "lv", "lt"})) return 1257;
  if (localeIs(locale, {"vi"})) return 1258;
  if (localeIs(locale, {"th"})) return 874;
  if (localeIs(locale, {"ja"})) return 932;
  if (localeIs(locale, {"ko"})) return 949;
  if (localeIs(locale, {"zh"})) {
    return localeRegionIs(locale, {"TW", "HK", "Hant", "MO"}) ? 950 : 936;
  }
  return 1252;
}

// Goes by way of the ANSI page, so a language is listed only once: "uk" gives 1251 and from there
// 866. ANSI pages without a case of their own give 437.
int oemCodePageForLocale(std::string_view locale) noexcept {
  switch (ansiCodePageForLocale(locale)) {
    case 1251: return 866;
    case 874: return 874;
    case 932: return 932;
    case 936: return 936;
    case 949: return 949;
    case 950: return 950;
    default: break;
  }
  return 437;
}

// Takes what stands between the dot and an "@" modifier, without hyphens, underscores and case:
// "de_DE.UTF-8@euro" is reduced to "utf8". A value without a dot, such as "C", names no charset
// and gives false. Letters are lowered by hand, so the result does not depend on the C library's
// current locale.
bool localeValueIsUtf8(std::string_view value) noexcept {
  const std::size_t dot = value.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view charset = value.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  std::string lower;
  for (const char c : charset) {
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "utf8";
}

// Reads the environment until a value is stored, then answers from the atomic; later changes of
// the variables have no effect.
bool localeUsesUtf8() noexcept {
  int value = gLocaleUtf8.load(std::memory_order_relaxed);
  if (value < 0) {
    // The C library's order: the first of these that is set and not empty names the locale.
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* set = std::getenv(name);
      if (set != nullptr && *set != '\0') {
        locale = set;
        break;
      }
    }
    int expected = -1;
    // Stores only if the value is still -1. If setLocaleUsesUtf8 or another thread stored one
    // meanwhile, that one stays, and the load below returns it. With no variable set the answer is
    // 0.
    gLocaleUtf8.compare_exchange_strong(expected, locale != nullptr && localeValueIsUtf8(locale) ? 1 : 0);
    value = gLocaleUtf8.load(std::memory_order_relaxed);
  }
  return value == 1;
}

// Overrides the environment, whether it has been read already or not.
void setLocaleUsesUtf8(bool value) noexcept { gLocaleUtf8.store(value ? 1 : 0, std::memory_order_relaxed); }

// Worked out on each call, so it follows later calls of the setters.
int defaultEncoding() noexcept { return localeUsesUtf8() ? kCodePageUtf8 : ansiCodePage(); }

// Derives the page from the locale at first use. The exchange stores it only over a 0, so a page
// set at the same moment by setAnsiCodePage is kept and returned.
int ansiCodePage() noexcept {
  int codePage = gAnsiCodePage.load(std::memory_order_relaxed);
  if (codePage == 0) {
    codePage = ansiCodePageForLocale(defaultLocaleName());
    int expected = 0;
    gAnsiCodePage.compare_exchange_strong(expected, codePage);
    codePage = gAnsiCodePage.load(std::memory_order_relaxed);
  }
  return codePage;
}

// The number is stored unchecked; an unknown one shows up only when a Codec is made for it.
// Storing 0 makes the next ansiCodePage() derive the page from the locale again.
void setAnsiCodePage(int codePage) noexcept {
  gAnsiCodePage.store(codePage, std::memory_order_relaxed);
}

// Same scheme as ansiCodePage(). It starts from the locale, not from the ANSI setting, so
// setAnsiCodePage does not change it.
int oemCodePage() noexcept {
  int codePage = gOemCodePage.load(std::memory_order_relaxed);
  if (codePage == 0) {
    codePage = oemCodePageForLocale(defaultLocaleName());
    int expected = 0;
    gOemCodePage.compare_exchange_strong(expected, codePage);
    codePage = gOemCodePage.load(std::memory_order_relaxed);
  }
  return codePage;
}

void setOemCodePage(int codePage) noexcept {
  gOemCodePage.store(codePage, std::memory_order_relaxed);
}

UnsupportedCodePage::UnsupportedCodePage(int codePage)
    : std::runtime_error("Code page " + std::to_string(codePage) + " is not supported"),
      FCodePage(codePage) {}

void Codec::ConverterDeleter::operator()(UConverter* converter) const noexcept {
  ucnv_close(converter);
}

/** The bytes decoded so far that would be written back differently. A stateful page keeps the
 *  bytes of the line being decoded and its text encoded again until the line ends, where both
 *  streams are in the same state; lines that differ are counted by their differing middle. */
struct Codec::RoundTripCount {
  // Exactly one of scanner and encoder is set, and decodeInto chooses its path by that. The
  // encoder is a second Codec, so encoding the text again leaves the state of the decoding one
  // alone.
  explicit RoundTripCount(const RoundTripProfile& profile) {
    if (profile.Check == RoundTripCheck::Scan) scanner.emplace(profile);
    else encoder = std::make_unique<Codec>(profile.CodePage);
  }
  // The encoder's shift state and the two kept strings belong to the same line, so they have to be
  // dropped together.
  void reset() noexcept {
    changed = 0;
    if (scanner) scanner->reset();
    if (encoder) encoder->reset();
    source.clear();
    encoded.clear();
  }
  // Gathers the bytes and the text encoded again until a line end or the end of the input, and
  // only then compares them: within a line the two streams may be in different shift states or
  // hold back different bytes.
  void compareLine(std::string_view bytes, std::u16string_view text, bool lineEnds, bool last) {
    source.append(bytes);
    encoder->encode(text, encoded, last);
    if (lineEnds || last) {
      settle();
      return;
    }
    // Up to 65536 bytes a line is simply kept.
    if (source.size() < kLongLine) return;
    // A long line: what both sides agree on so far can go.
    const auto differs = std::mismatch(source.begin(), source.end(), encoded.begin(), encoded.end()).first;
    const std::size_t same = static_cast<std::size_t>(differs - source.begin());
    source.erase(0, same);
    encoded.erase(0, same);
    // After a difference the common start no longer shrinks the strings. Above 262144 bytes in
    // total they are settled in mid-line, which bounds the memory a file without line ends can
    // take.
    if (source.size() + encoded.size() > 4 * kLongLine) settle();
  }
  // Adds the size of the differing middle, measured on the longer side. For "abXYcd" against
  // "abZcd" the common start is 2 and the common end 2, so 6 - 4 = 2 bytes are added.
  void settle() {
    if (source != encoded) {
      const std::size_t shorter = std::min(source.size(), encoded.size());
      std::size_t prefix = 0;
      while (prefix < shorter && source[prefix] == encoded[prefix]) ++prefix;
      // The common end may not reach into the common start: for "aa" against "aaa" the start takes
      // both characters, the end stays 0 and 1 byte is counted, not fewer.
      std::size_t suffix = 0;
      while (suffix < shorter - prefix && source[source.size() - 1 - suffix] == encoded[encoded.size() - 1 - suffix]) ++suffix;
      changed += std::max(source.size(), encoded.size()) - prefix - suffix;
    }
    source.clear();
    encoded.clear();
  }

  static constexpr std::size_t kLongLine = 1 << 16;
  std::optional<RoundTripScanner> scanner;
  std::unique_ptr<Codec> encoder;
  std::string source;
  std::string encoded;
  std::size_t changed = 0;
};

// The counters live on the heap because the converter keeps their addresses as callback context:
// moving a Codec, as the cache does, leaves them where they are. A page without a table entry and
// a converter that fails to open raise the same exception.
Codec::Codec(int codePage)
    : FCodePage(codePage),
      FInvalidBytes(std::make_unique<std::size_t>(0)),
      FUnmappableChars(std::make_unique<std::size_t>(0)) {
  const char* name = icuConverterName(codePage);
  if (name == nullptr) throw UnsupportedCodePage(codePage);
  UErrorCode error = U_ZERO_ERROR;
  FConverter.reset(ucnv_open(name, &error));
  if (U_FAILURE(error) || !FConverter) throw UnsupportedCodePage(codePage);
  // No best-fit mappings: a character the page cannot hold is substituted and counted.
  ucnv_setFallback(FConverter.get(), false);
  error = U_ZERO_ERROR;
  ucnv_setToUCallBack(FConverter.get(), substituteOnDecode, FInvalidBytes.get(), nullptr, nullptr, &error);
  ucnv_setFromUCallBack(FConverter.get(), substituteOnEncode, FUnmappableChars.get(), nullptr, nullptr, &error);
  if (U_FAILURE(error)) throw UnsupportedCodePage(codePage);
  // Marks HZ, whose encoder may open its output with a shift to ASCII that dropNeedlessShift
  // removes.
  FAnnouncesAscii = ucnv_getType(FConverter.get()) == UCNV_HZ;
  FStateful = isStatefulConverter(FConverter.get());
}

Codec::~Codec() = default;
Codec::Codec(Codec&&) noexcept = default;
Codec& Codec::operator=(Codec&&) noexcept = default;

// Makes the codec ready for an unrelated text. ucnv_reset also calls the two callbacks, which
// return at once for that reason. The round-trip check stays switched on; only its count and kept
// line are cleared.
void Codec::reset() noexcept {
  ucnv_reset(FConverter.get());
  *FInvalidBytes = 0;
  *FUnmappableChars = 0;
  FEncodedAny = false;
  if (FRoundTrip) FRoundTrip->reset();
}

// Switching on twice keeps the count gathered so far, while switching off discards it. For a page
// whose profile needs no check nothing is created, and changedBytes() stays 0.
void Codec::checkRoundTrip(bool on) {
  if (!on) {
    FRoundTrip.reset();
    return;
  }
  if (FRoundTrip) return;
  const RoundTripProfile& profile = roundTripProfile(FCodePage);
  if (profile.Check != RoundTripCheck::None) FRoundTrip = std::make_unique<RoundTripCount>(profile);
}

std::size_t Codec::changedBytes() const noexcept {
  return FRoundTrip ? FRoundTrip->changed : 0;
}

namespace {

// Conversions run through a small buffer that stays in the first-level cache and is appended to
// the result: cheaper than growing the result with zero-filled space ICU then overwrites.
constexpr std::size_t kBlockSize = 8192;
// ICU refuses a source or target of a gigabyte or more in one call.
constexpr std::size_t kMaxPiece = std::size_t{1} << 28;

[[noreturn]] void conversionFailed(const char* what, UErrorCode error) {
  throw std::runtime_error(std::string(what) + u_errorName(error));
}

template <typename Pointer>
Pointer pieceEnd(Pointer begin, Pointer end) noexcept {
  // Limits a piece by its length: an input of 600 MiB goes through as pieces of 256, 256 and 88
  // MiB.
  return begin + std::min(static_cast<std::size_t>(end - begin), kMaxPiece);
}

}  // namespace

// Appends to `out`. Without flush, an incomplete character at the end stays in the converter and
// is completed by the next call.
void Codec::decode(std::string_view bytes, std::u16string& out, bool flush) {
  if (FRoundTrip) {
    // The check needs the decoded text in one stretch, so the string is grown to the upper bound,
    // filled in place and then cut to what was written.
    const std::size_t size = out.size();
    out.resize(size + maxDecodedUnits(bytes.size()));
    out.resize(size + decodeInto(bytes, std::span<char16_t>(out).subspan(size), flush));
    return;
  }
  const char* source = bytes.data();
  const char* const sourceEnd = source + bytes.size();
  out.reserve(out.size() + bytes.size());
  UChar block[kBlockSize];
  for (;;) {
    const char* const limit = pieceEnd(source, sourceEnd);
    const bool last = limit == sourceEnd;
    UChar* target = block;
    UErrorCode error = U_ZERO_ERROR;
    // The flush is held back until the last piece; otherwise a character lying across a piece
    // boundary would be taken for a truncated one.
    ucnv_toUnicode(FConverter.get(), &target, block + kBlockSize, &source, limit, nullptr, flush && last, &error);
    out.append(reinterpret_cast<const char16_t*>(block), static_cast<std::size_t>(target - block));
    // The block is full. ICU has moved `source` on and keeps surplus output in the converter, so
    // the next round simply goes on.
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(error)) conversionFailed("Decoding failed: ", error);
    if (last) return;
  }
}

void Codec::encode(std::u16string_view text, std::string& out, bool flush) {
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* const sourceEnd = source + text.size();
  out.reserve(out.size() + text.size());
  char block[kBlockSize * 2];
  for (;;) {
    const UChar* const limit = pieceEnd(source, sourceEnd);
    const bool last = limit == sourceEnd;
    char* target = block;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(FConverter.get(), &target, block + sizeof block, &source, limit, nullptr, flush && last, &error);
    // Only the first output can hold the needless shift, and it must be looked at before it is
    // appended.
    if (!FEncodedAny && target != block) target -= dropNeedlessShift(block, target);
    out.append(block, static_cast<std::size_t>(target - block));
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(error)) conversionFailed("Encoding failed: ", error);
    if (last) return;
  }
}

// With a scanner the text is decoded first and the bytes scanned afterwards, so a target that is
// too small throws before anything is counted.
std::size_t Codec::decodeInto(std::string_view bytes, std::span<char16_t> target, bool flush) {
  if (!FRoundTrip) return toUnicode(bytes, target, flush);
  if (!FRoundTrip->scanner) return toUnicodeByLines(bytes, target, flush);
  const std::size_t written = toUnicode(bytes, target, flush);
  FRoundTrip->changed += FRoundTrip->scanner->scan(bytes, flush);
  return written;
}

std::size_t Codec::toUnicodeByLines(std::string_view bytes, std::span<char16_t> target, bool flush) {
  // A line ends in the same state on both sides: there the bytes and the text written back must agree.
  std::size_t written = 0;
  // Runs at least once, so that an empty input with flush set still ends the converter and settles
  // the kept line.
  do {
    const std::size_t cut = bytes.find('\n');
    const std::string_view line = bytes.substr(0, cut == std::string_view::npos ? bytes.size() : cut + 1);
    bytes.remove_prefix(line.size());
    const bool last = flush && bytes.empty();
    const std::size_t units = toUnicode(line, target.subspan(written), last);
    const std::u16string_view text(target.data() + written, units);
    // A newline byte alone does not end a line: the decoded text must end in a newline too, and no
    // byte may be waiting in the converter. Otherwise the next stretch is compared together with
    // this one.
    const bool lineEnds = !text.empty() && text.back() == u'\n' && pendingBytes() == 0;
    FRoundTrip->compareLine(line, text, lineEnds, last);
    written += units;
  } while (!bytes.empty());
  return written;
}

// Writes into the caller's buffer and returns the units written. Unlike decode it cannot grow the
// target, so running out of room is an error.
std::size_t Codec::toUnicode(std::string_view bytes, std::span<char16_t> target, bool flush) {
  const char* source = bytes.data();
  const char* const sourceEnd = source + bytes.size();
  UChar* const targetStart = reinterpret_cast<UChar*>(target.data());
  UChar* const targetEnd = targetStart + target.size();
  UChar* position = targetStart;
  for (;;) {
    const char* const limit = pieceEnd(source, sourceEnd);
    const bool last = limit == sourceEnd;
    UChar* const targetLimit = pieceEnd(position, targetEnd);
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(FConverter.get(), &position, targetLimit, &source, limit, nullptr, flush && last, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      // Only the piece of the target is full, not the buffer, so the loop goes on with the next
      // piece.
      if (targetLimit != targetEnd) continue;
      // Drops the output ICU still holds, which would otherwise appear at the start of the next
      // text.
      ucnv_resetToUnicode(FConverter.get());
      throw std::length_error("Decoding buffer too small");
    }
    if (U_FAILURE(error)) conversionFailed("Decoding failed: ", error);
    if (last) return static_cast<std::size_t>(position - targetStart);
  }
}

// The encoding twin of toUnicode: returns the bytes written, adds no terminator and throws
// length_error when the target is too small.
std::size_t Codec::encodeInto(std::u16string_view text, std::span<char> target, bool flush) {
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* const sourceEnd = source + text.size();
  char* const targetEnd = target.data() + target.size();
  char* position = target.data();
  for (;;) {
    const UChar* const limit = pieceEnd(source, sourceEnd);
    const bool last = limit == sourceEnd;
    char* const targetLimit = pieceEnd(position, targetEnd);
    UErrorCode error = U_ZERO_ERROR;
    char* const start = position;
    ucnv_fromUnicode(FConverter.get(), &position, targetLimit, &source, limit, nullptr, flush && last, &error);
    // `position` moves back by the removed bytes, so the next round writes directly after the text
    // that was kept.
    if (!FEncodedAny && position != start) position -= dropNeedlessShift(start, position);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      if (targetLimit != targetEnd) continue;
      ucnv_resetFromUnicode(FConverter.get());
      // The reset converter starts a new stream and may announce ASCII again, so the next output
      // has to be examined again.
      FEncodedAny = false;
      throw std::length_error("Encoding buffer too small");
    }
    if (U_FAILURE(error)) conversionFailed("Encoding failed: ", error);
    if (last) return static_cast<std::size_t>(position - target.data());
  }
}

// Returns how many bytes were removed at the front: "~}abc" becomes "abc" and gives 2. The flag is
// set even if nothing is removed, since a later "~}" really ends a stretch of Chinese text and
// must stay.
std::size_t Codec::dropNeedlessShift(char* begin, char* end) noexcept {
  FEncodedAny = true;
  const auto size = static_cast<std::size_t>(end - begin);
  if (!FAnnouncesAscii || size < 2 || begin[0] != '~' || begin[1] != '}') return 0;
  std::memmove(begin, begin + 2, size - 2);
  return 2;
}

// Bytes of an unfinished character that the converter has taken in but not yet decoded; 0 also
// when ICU cannot tell.
std::size_t Codec::pendingBytes() const noexcept {
  UErrorCode error = U_ZERO_ERROR;
  const int32_t pending = ucnv_toUCountPending(FConverter.get(), &error);
  return U_SUCCESS(error) && pending > 0 ? static_cast<std::size_t>(pending) : 0;
}

int Codec::maxCharSize() const noexcept {
  return ucnv_getMaxCharSize(FConverter.get());
}

namespace {

// Opening a converter costs far more than converting a short string; each thread keeps the few
// it used last. A cached Codec is reset before every use.
Codec& cachedCodec(int codePage) {
  constexpr std::size_t kCacheSize = 6;
  // The returned reference is good only until the next call on the same thread, which may swap,
  // move or drop the entry. Codecs are not shared between threads, so no lock is needed.
  thread_local std::vector<Codec> cache;
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (cache[i].codePage() == codePage) {
      // A swap is enough to bring the page to the front; the former first entry takes its place,
      // so the order is only roughly that of last use.
      if (i != 0) std::swap(cache[i], cache[0]);
      cache[0].reset();
      return cache[0];
    }
  }
  // Made before an old entry is dropped: if the page is not supported, the exception leaves the
  // cache as it was.
  Codec codec(codePage);
  if (cache.size() == kCacheSize) cache.pop_back();
  cache.insert(cache.begin(), std::move(codec));
  return cache[0];
}

}  // namespace

std::size_t maxDecodedUnits(std::size_t byteCount) noexcept {
  // At most one unit per byte in every page of the table; the slack covers a pending partial
  // character of a streaming converter.
  return byteCount + 16;
}

// With a maxCharSize of 3, 100 units give (100 + 10) * 3 = 330 bytes.
std::size_t Codec::maxEncodedBytes(std::size_t unitCount) const noexcept {
  // The slack covers the shift sequences of the stateful pages.
  return (unitCount + 10) * static_cast<std::size_t>(maxCharSize());
}

// Needs a converter to know the character size, so it throws UnsupportedCodePage for an unknown
// page.
std::size_t maxEncodedBytes(int codePage, std::size_t unitCount) {
  return cachedCodec(codePage).maxEncodedBytes(unitCount);
}

std::u16string decodeBytes(int codePage, std::string_view bytes, std::size_t* invalidBytes, std::size_t* changedBytes) {
  Codec& codec = cachedCodec(codePage);
  // Set on each call, because a cached codec keeps the check from its last use. Passing no
  // changedBytes saves the cost of the check.
  codec.checkRoundTrip(changedBytes != nullptr);
  std::u16string text;
  codec.decode(bytes, text, true);
  // Read after the flush, so that a character cut off at the end of the input is counted too.
  if (invalidBytes != nullptr) *invalidBytes = codec.invalidBytes();
  if (changedBytes != nullptr) *changedBytes = codec.changedBytes();
  return text;
}

std::string encodeText(int codePage, std::u16string_view text, std::size_t* unmappableChars) {
  Codec& codec = cachedCodec(codePage);
  std::string bytes;
  codec.encode(text, bytes, true);
  if (unmappableChars != nullptr) *unmappableChars = codec.unmappableChars();
  return bytes;
}

// Size the target with maxDecodedUnits; one that is too small throws length_error. The check is
// switched off because an earlier decodeBytes may have left it on.
std::size_t decodeBytesInto(int codePage, std::string_view bytes, std::span<char16_t> target,
                            std::size_t* invalidBytes) {
  Codec& codec = cachedCodec(codePage);
  codec.checkRoundTrip(false);
  const std::size_t written = codec.decodeInto(bytes, target, true);
  if (invalidBytes != nullptr) *invalidBytes = codec.invalidBytes();
  return written;
}

// Size the target with maxEncodedBytes for the same page. A round-trip check left on in the cached
// codec does not matter here, as encoding does not use it.
std::size_t encodeTextInto(int codePage, std::u16string_view text, std::span<char> target,
                           std::size_t* unmappableChars) {
  Codec& codec = cachedCodec(codePage);
  const std::size_t written = codec.encodeInto(text, target, true);
  if (unmappableChars != nullptr) *unmappableChars = codec.unmappableChars();
  return written;
}

}  // namespace wexo::platform
