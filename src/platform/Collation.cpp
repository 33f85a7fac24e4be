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

CollatorPtr openCollator(UColAttributeValue strength) {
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

}  // namespace

int collateIgnoreCase(std::u16string_view a, std::u16string_view b) {
  thread_local const CollatorPtr collator = openCollator(UCOL_SECONDARY);
  return compareWith(collator.get(), a, b);
}

int collate(std::u16string_view a, std::u16string_view b) {
  thread_local const CollatorPtr collator = openCollator(UCOL_TERTIARY);
  return compareWith(collator.get(), a, b);
}

}  // namespace wexo::platform
