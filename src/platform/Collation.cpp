/** @file Collation.cpp */
#include "platform/Collation.h"

#include <memory>

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace wexo::platform {

namespace {

struct CollatorDeleter {
  void operator()(UCollator* collator) const noexcept { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorDeleter>;

CollatorPtr openCollator(UColAttributeValue strength, bool numeric = false) {
  UErrorCode error = U_ZERO_ERROR;
  // The C/POSIX locale's collation is code-point order; the root collation is what users expect.
  const std::string_view locale = uloc_getDefault();
  CollatorPtr collator(ucol_open(locale == "en_US_POSIX" ? "" : nullptr, &error));
  if (U_FAILURE(error)) {
    error = U_ZERO_ERROR;
    collator.reset(ucol_open("", &error));  // root collation as the last resort
  }
  if (collator) {
    ucol_setStrength(collator.get(), strength);
    if (numeric) {
      error = U_ZERO_ERROR;
      ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &error);
    }
  }
  return collator;
}

int compareWith(UCollator* collator, std::u16string_view a, std::u16string_view b) {
  if (collator == nullptr) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  const UCollationResult result =
      ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                   reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
  return static_cast<int>(result);
}

UCollator* ignoreCaseCollator() {
  thread_local const CollatorPtr collator = openCollator(UCOL_SECONDARY);
  return collator.get();
}

UCollator* numericCollator() {
  thread_local const CollatorPtr collator = openCollator(UCOL_SECONDARY, true);
  return collator.get();
}

std::string keyWith(UCollator* collator, std::u16string_view text) {
  if (collator == nullptr) {
    // Code-unit order, as compareWith falls back to: each unit as two bytes, high byte first.
    std::string key;
    key.reserve(text.size() * 2);
    for (const char16_t c : text) {
      key.push_back(static_cast<char>(c >> 8));
      key.push_back(static_cast<char>(c & 0xFF));
    }
    return key;
  }
  std::string key(text.size() * 4 + 16, '\0');
  const auto source = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t needed = ucol_getSortKey(collator, source, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator, source, length, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  // The key ends with a zero byte, which takes no part in the order.
  key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);
  return key;
}

}  // namespace

int collateIgnoreCase(std::u16string_view a, std::u16string_view b) { return compareWith(ignoreCaseCollator(), a, b); }

std::string collationKeyIgnoreCase(std::u16string_view text) { return keyWith(ignoreCaseCollator(), text); }

int collateNumeric(std::u16string_view a, std::u16string_view b) { return compareWith(numericCollator(), a, b); }

std::string collationKeyNumeric(std::u16string_view text) { return keyWith(numericCollator(), text); }

int collate(std::u16string_view a, std::u16string_view b) {
  thread_local const CollatorPtr collator = openCollator(UCOL_TERTIARY);
  return compareWith(collator.get(), a, b);
}

}  // namespace wexo::platform
