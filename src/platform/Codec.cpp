/** @file Codec.cpp
 *  ICU-backed code-page conversion and the ANSI/OEM code-page settings. */
#include "platform/Codec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uloc.h>

namespace wexo::platform {

namespace {

struct CodePageName {
  int codePage;
  const char* icuName;
};

// Canonical ICU names, so that no alias is ambiguous. Sorted by code page.
constexpr std::array kCodePageNames{
    CodePageName{437, "ibm-437_P100-1995"},
    CodePageName{850, "ibm-850_P100-1995"},
    CodePageName{866, "ibm-866_P100-1995"},
    CodePageName{874, "windows-874-2000"},
    CodePageName{932, "ibm-943_P15A-2003"},
    CodePageName{936, "windows-936-2000"},
    CodePageName{949, "windows-949-2000"},
    CodePageName{950, "windows-950-2000"},
    CodePageName{1200, "UTF-16LE"},
    CodePageName{1201, "UTF-16BE"},
    CodePageName{1250, "ibm-5346_P100-1998"},
    CodePageName{1251, "ibm-5347_P100-1998"},
    CodePageName{1252, "ibm-5348_P100-1997"},
    CodePageName{1253, "ibm-5349_P100-1998"},
    CodePageName{1254, "ibm-5350_P100-1998"},
    CodePageName{1255, "ibm-9447_P100-2002"},
    CodePageName{1256, "ibm-9448_X100-2005"},
    CodePageName{1257, "ibm-9449_P100-2002"},
    CodePageName{1258, "ibm-5354_P100-1998"},
    CodePageName{65001, "UTF-8"},
};

constexpr std::array<int, kCodePageNames.size()> makeCodePageList() {
  std::array<int, kCodePageNames.size()> list{};
  for (std::size_t i = 0; i < kCodePageNames.size(); ++i) list[i] = kCodePageNames[i].codePage;
  return list;
}
constexpr auto kCodePageList = makeCodePageList();

std::atomic<int> gAnsiCodePage{0};
std::atomic<int> gOemCodePage{0};

std::string defaultLocaleName() {
  return uloc_getDefault();
}

bool localeIs(std::string_view locale, std::initializer_list<std::string_view> languages) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
  return std::find(languages.begin(), languages.end(), language) != languages.end();
}

bool localeRegionIs(std::string_view locale, std::initializer_list<std::string_view> regions) {
  return std::any_of(regions.begin(), regions.end(), [&](std::string_view region) {
    return locale.find(region) != std::string_view::npos;
  });
}

void substituteOnDecode(const void* context, UConverterToUnicodeArgs* args, const char*,
                        int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to substitute
  *static_cast<std::size_t*>(const_cast<void*>(context)) += static_cast<std::size_t>(length);
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

void substituteOnEncode(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                        int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *static_cast<std::size_t*>(const_cast<void*>(context)) += 1;
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

}  // namespace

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

void setAnsiCodePage(int codePage) noexcept {
  gAnsiCodePage.store(codePage, std::memory_order_relaxed);
}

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

const char* icuConverterName(int codePage) noexcept {
  const auto it = std::lower_bound(kCodePageNames.begin(), kCodePageNames.end(), codePage,
                                   [](const CodePageName& entry, int value) { return entry.codePage < value; });
  return it != kCodePageNames.end() && it->codePage == codePage ? it->icuName : nullptr;
}

bool isCodePageSupported(int codePage) noexcept {
  return icuConverterName(codePage) != nullptr;
}

std::span<const int> supportedCodePages() noexcept {
  return kCodePageList;
}

UnsupportedCodePage::UnsupportedCodePage(int codePage)
    : std::runtime_error("Code page " + std::to_string(codePage) + " is not supported"),
      FCodePage(codePage) {}

void Codec::ConverterDeleter::operator()(UConverter* converter) const noexcept {
  ucnv_close(converter);
}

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
}

Codec::~Codec() = default;
Codec::Codec(Codec&&) noexcept = default;
Codec& Codec::operator=(Codec&&) noexcept = default;

void Codec::reset() noexcept {
  ucnv_reset(FConverter.get());
  *FInvalidBytes = 0;
  *FUnmappableChars = 0;
}

void Codec::decode(std::string_view bytes, std::u16string& out, bool flush) {
  const char* source = bytes.data();
  const char* const sourceEnd = source + bytes.size();
  std::size_t used = out.size();
  // A byte gives at most one code unit in every page of the table, plus what was pending.
  out.resize(used + bytes.size() + 8);
  for (;;) {
    UChar* target = reinterpret_cast<UChar*>(out.data()) + used;
    UChar* const targetStart = target;
    UChar* const targetEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(FConverter.get(), &target, targetEnd, &source, sourceEnd, nullptr, flush, &error);
    used += static_cast<std::size_t>(target - targetStart);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() + static_cast<std::size_t>(sourceEnd - source) + 64);
      continue;
    }
    out.resize(used);
    if (U_FAILURE(error)) throw std::runtime_error(std::string("Decoding failed: ") + u_errorName(error));
    return;
  }
}

void Codec::encode(std::u16string_view text, std::string& out, bool flush) {
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* const sourceEnd = source + text.size();
  std::size_t used = out.size();
  out.resize(used + static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(
                        static_cast<int32_t>(std::min<std::size_t>(text.size(), 1u << 26)),
                        ucnv_getMaxCharSize(FConverter.get()))) + 16);
  for (;;) {
    char* target = out.data() + used;
    char* const targetStart = target;
    char* const targetEnd = out.data() + out.size();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(FConverter.get(), &target, targetEnd, &source, sourceEnd, nullptr, flush, &error);
    used += static_cast<std::size_t>(target - targetStart);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() + static_cast<std::size_t>(sourceEnd - source) * 4 + 64);
      continue;
    }
    out.resize(used);
    if (U_FAILURE(error)) throw std::runtime_error(std::string("Encoding failed: ") + u_errorName(error));
    return;
  }
}

std::u16string decodeBytes(int codePage, std::string_view bytes, std::size_t* invalidBytes) {
  Codec codec(codePage);
  std::u16string text;
  codec.decode(bytes, text, true);
  if (invalidBytes != nullptr) *invalidBytes = codec.invalidBytes();
  return text;
}

std::string encodeText(int codePage, std::u16string_view text, std::size_t* unmappableChars) {
  Codec codec(codePage);
  std::string bytes;
  codec.encode(text, bytes, true);
  if (unmappableChars != nullptr) *unmappableChars = codec.unmappableChars();
  return bytes;
}

}  // namespace wexo::platform
